#pragma once
// The keys every spreadsheet user reaches for, joined to the window's actions: Ctrl+Z and
// Ctrl+Y (with Undo and Redo at the top of the Edit menu), Ctrl+B/I/U, Ctrl+D and Ctrl+R
// (Edit > Fill), Ctrl+PgUp and Ctrl+PgDn between sheets. The grid's own keys (Ctrl+Arrow,
// Ctrl+End, Enter after Tab, F2, Esc) are the sheet view's.

#include <QObject>

namespace numora {

class SheetWindow;

class SheetKeys : public QObject {
  Q_OBJECT
 public:
  explicit SheetKeys(SheetWindow& Window);

 private:
  void Fill(bool Down);
  void StepSheet(int Step);

  SheetWindow& FWindow;
};

}  // namespace numora
