#pragma once
// The spreadsheet window: a view of the spreadsheet document (its workbook of sheets shown
// as a grid) with the edit bar, sheet tabs, menus, toolbars, undo and redo lists, the
// status bar, the file commands, the clipboard and printing. Once made it lives to the end
// and is only hidden; the tools write into the document's workbook, which the window shows.

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/Workbook.h"
#include "numora/ui/UserPrompts.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTabBar;
class QToolBar;

namespace numora {

class RecentFilesMenu;
class SheetFormatting;
class SheetTableModel;
class SheetTools;
class SheetView;
class TNmStoreCtrl;
class UndoListMenu;

class SheetWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Shows Document (which outlives the window) and asks through its prompts; the window
  // stands beside its parent (the calculator) when there is room.
  explicit SheetWindow(SheetDocument& Document, QWidget* Parent = nullptr);
  ~SheetWindow() override;

  SheetDocument& Document() { return FDocument; }
  sheet::Workbook& Book() { return *FBook; }
  SheetView* View() const { return FView; }
  // Shows the window (modeless) in front of the others.
  void ShowInFront();

  bool Modified() const { return FDocument.Modified(); }
  // Text typed in the edit bar goes into the cell now.
  void CommitCellEdit();
  bool Updating() const { return FUpdating; }
  bool CellEditing() const { return FCellEditing; }

  // The actions, menus and toolbars by object name (actNew, FileMenu, StandardBar, ...),
  // for the cell commands that join them and for tests.
  QAction* Action(const QString& Name) const;
  QMenu* Menu(const QString& Name) const;
  QToolBar* ToolBar(const QString& Name) const;
  // A new action of the window, found again by Action(Name).
  QAction* AddAction(const char* Name, const QString& Caption, const QString& Hint,
                     const QKeySequence& Shortcut = {}, bool Checkable = false,
                     bool Checked = false);
  // The settings file that keeps the recent files list (null: kept nowhere).
  void SetSettingsStore(TNmStoreCtrl* Store);
  RecentFilesMenu* RecentFiles() const { return FRecentFiles; }
  // Tells the user an error.
  void ReportError(const QString& Text);
  UserPrompts& Prompts() { return FDocument.Prompts(); }
  // Adds an action that is enabled only while no cell is being edited.
  void EnableWhileNotEditing(QAction* A);
  UndoListMenu* UndoMenu() const { return FUndoMenu; }
  // The cell commands: formatting, borders, summaries, insert/delete, hide/show, merge, sort.
  SheetFormatting* Formatting() const { return FFormatting; }
  UndoListMenu* RedoMenu() const { return FRedoMenu; }
  // The Tools menu: Check Workbook and Plot Selection.
  SheetTools* Tools() const { return FTools; }
  QLineEdit* CellEdit() const { return FCellEdit; }
  QLabel* CellPositionLabel() const { return FCellRect; }
  QString StatusText(int Panel) const;
  QTabBar* SheetTabs() const { return FTabs; }

  // Printing: the printer keeps the page setup between jobs.
  QPrinter& Printer();
  std::optional<sheet::Rect> PrintArea() const { return FPrintArea; }
  QString PrintStyle() const { return FPrintStyle; }
  void SetPrintStyle(const QString& Style);
  void SetPrintArea();
  void ClearPrintArea();
  // Draws the active sheet's print area (or used area) on Printer's pages.
  void PrintSheet(QPrinter& Printer);

 signals:
  // The controls are being refreshed from a new selection (Updating is true).
  void SyncingControls();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void PlaceBesideCalculator();
  class TObserver;

  // Building (SheetWindowLayout.cpp).
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildEditBar();
  void BuildStatusBar();

  // Events of the workbook and the grid (SheetWindow.cpp).
  void BookChanged(unsigned What, int SheetIndex);
  void SelectionChanged();
  void SyncControls();
  void ActiveSheetChanged();
  void RebuildTabs();
  void UpdateStatus();
  void DocumentStateChanged();
  void DocumentReplaced();
  void UpdateActions();
  void CellEditChanged(const QString& Text);
  void ToggleView(QAction* A, const std::function<void(bool)>& Apply);
  void DeleteCurrentSheet();
  void SelectAll();
  void ClearSelection(bool WithFormatting);
  void ClearAll();
  void Undo(int Count);
  void Redo(int Count);
  sheet::Rect Selection();

  // Clipboard (SheetWindowClipboard.cpp).
  void CopySelection(bool Cut);
  void PasteClipboard();

  // Printing (SheetWindowPrint.cpp).
  void PrintPreview();
  void PrintWithDialog();
  void PageSetup();

  SheetDocument& FDocument;
  sheet::Workbook* FBook;
  SheetTableModel* FModel;
  SheetView* FView;
  QTabBar* FTabs;
  QLabel* FCellRect;
  QLabel* FCellTextLabel;
  QLineEdit* FCellEdit;
  QLabel* FStatus[3];
  UndoListMenu* FUndoMenu;
  UndoListMenu* FRedoMenu;
  SheetFormatting* FFormatting;
  SheetTools* FTools;
  RecentFilesMenu* FRecentFiles;
  std::map<QString, QAction*> FActions;
  std::vector<QAction*> FNotWhileEditing;

  bool FUpdating = false;
  bool FPlaced = false;  // placed beside the calculator at its first showing
  bool FCellEditing = false;
  bool FCellEditPending = false;
  std::unique_ptr<QPrinter> FPrinter;
  std::optional<sheet::Rect> FPrintArea;
  int FPrintAreaSheet = -1;
  QString FPrintStyle = QStringLiteral("Landscape");
  std::string FClipboardText;  // the text our last copy put on the clipboard
};

}  // namespace numora
