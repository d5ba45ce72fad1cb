#pragma once
// The cell commands of the spreadsheet window: font name, size and style, alignment, the
// border presets with their drop-down of pictures, summary formulas, the insert/delete
// dialog, hiding and showing, merging, splitting and sorting. Each acts on the active
// sheet's selection as one undoable step; where the model refuses, the user is told and
// nothing changes.

#include <QObject>
#include <QString>
#include <functional>

#include "numora/sheet/Workbook.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QMenu;
class QToolButton;

namespace numora {

class FormatCellsDialog;
class InsertDeleteDialog;
class SheetWindow;

class SheetFormatting : public QObject {
  Q_OBJECT
 public:
  explicit SheetFormatting(SheetWindow& Window);

  QFontComboBox* FontBox() const { return FFont; }
  QComboBox* SizeBox() const { return FSize; }
  QToolButton* BorderButton() const { return FBorderButton; }
  QMenu* BorderMenu() const { return FBorderMenu; }
  // The preset the border button applies (the last one chosen).
  int BorderTag() const { return FBorderTag; }

  // The flagged properties of every selected cell (flags of sheet::CellFormatFlags).
  void ApplyCellFormat(uint8_t Flags, sheet::HAlign Align, uint8_t StyleBits,
                       const QString& FontName, int FontSize);
  void ApplyBorderPreset(int Tag);
  void InsertSummary(int Index);
  // The insert (Tag 1) or delete (Tag 0) dialog, then the change on the selection.
  void CellsExecute(int Tag);

  // Replaces running the dialog (tests answer it); answers whether OK was pressed.
  using TDialogRunner = std::function<bool(InsertDeleteDialog&)>;
  void SetDialogRunner(TDialogRunner Runner) { FRunDialog = std::move(Runner); }
  // The format cells dialog for the selection; Run replaces exec() (tests answer it).
  void FormatCells();
  using TFormatRunner = std::function<bool(FormatCellsDialog&)>;
  void SetFormatRunner(TFormatRunner Runner) { FRunFormat = std::move(Runner); }

 private:
  void BuildActions();
  void BuildBorders();
  void BuildToolBars();
  void BuildMenus();
  // Runs a change of the model; a refusal is told to the user.
  void Run(const std::function<void(sheet::Sheet&, const sheet::Rect&)>& Change);
  void SyncControls();

  SheetWindow& FWindow;
  QFontComboBox* FFont = nullptr;
  QComboBox* FSize = nullptr;
  QToolButton* FBorderButton = nullptr;
  QMenu* FBorderMenu = nullptr;
  QAction* FBorderAction = nullptr;
  int FBorderTag = 0;
  bool FSyncing = false;
  QString FFontApplied;         // the name just applied, until the events settle
  bool FSizeActivated = false;  // the Return that activated a listed size is handled
  TDialogRunner FRunDialog;
  TFormatRunner FRunFormat;
};

}  // namespace numora
