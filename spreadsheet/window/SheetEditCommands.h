#pragma once
// The everyday commands of the spreadsheet window beyond the cell formatting: Find and
// Replace (Ctrl+F, Ctrl+H), the fill handle and Edit > Fill > Series, and the Sort dialog
// (Data > Sort). Each is a thin layer over the workbook's own operations.

#include <QObject>
#include <functional>

class QDialog;

namespace numora {

class FillHandle;
class FindReplaceDialog;
class SheetDocument;
class SheetWindow;

class SheetEditCommands : public QObject {
  Q_OBJECT
 public:
  explicit SheetEditCommands(SheetWindow& Window);
  ~SheetEditCommands() override;

  // Shows a modal dialog and answers whether it was accepted; tests replace it to fill the
  // dialog in and press its buttons.
  using TDialogRunner = std::function<bool(QDialog&)>;
  void SetDialogRunner(TDialogRunner Run) { FRun = std::move(Run); }

  FindReplaceDialog* FindDialog();
  FillHandle* Handle() const { return FHandle; }

  void ShowFind(bool Replace);
  void FillSeriesDialog();
  void SortDialog();

 private:
  SheetWindow& FWindow;
  SheetDocument& FDocument;  // outlives the window: it forgets our CSV question with us
  FindReplaceDialog* FFind = nullptr;
  FillHandle* FHandle;
  TDialogRunner FRun;
};

}  // namespace numora
