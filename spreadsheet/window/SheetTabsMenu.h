#pragma once
// The sheet tabs as users handle them: a double click renames a sheet, the context menu
// renames, inserts and deletes.

#include <QObject>
#include <QString>
#include <functional>

class QMenu;

namespace numora {

class SheetWindow;

class SheetTabsMenu : public QObject {
  Q_OBJECT
 public:
  explicit SheetTabsMenu(SheetWindow& Window);

  // Asks for a sheet's new name (an input box unless replaced: tests answer it); an empty
  // answer is Cancel.
  using TAskName = std::function<QString(const QString& Current)>;
  void SetNameAsker(TAskName Ask) { FAskName = std::move(Ask); }
  // Renames sheet Index as the user names it; a clash or a bad name is told.
  void RenameSheet(int Index);
  QMenu* Menu() const { return FMenu; }

 private:
  SheetWindow& FWindow;
  QMenu* FMenu;
  int FMenuSheet = -1;
  TAskName FAskName;
};

}  // namespace numora
