// The spreadsheet window's wiring: the workbook's notices, the selection and the edit bar,
// the status bar, the view toggles, sheets, undo and redo.

#include "numora/sheet/SheetWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

#include "CellNotesCommands.h"
#include "HeaderPainter.h"
#include "RecentFilesMenu.h"
#include "SelectionSummary.h"
#include "SheetEditCommands.h"
#include "SheetFormatting.h"
#include "SheetKeys.h"
#include "SheetTabBar.h"
#include "SheetTableModel.h"
#include "SheetTabsMenu.h"
#include "SheetValidation.h"
#include "SheetView.h"
#include "UndoListMenu.h"
#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/SheetTools.h"

namespace numora {

using namespace sheet;

namespace {

QString FromStd(const std::string& S) {
  return QString::fromStdString(S);
}

// "A1" or "A1 x C3"; with R1C1 references "R1C1" or "R1C1 x R3C3".
QString PositionText(const Rect& R, bool R1C1) {
  if (!R1C1) return FromStd(CellPositionText(R));
  auto Name = [](int Col, int Row) { return QStringLiteral("R%1C%2").arg(Row + 1).arg(Col + 1); };
  QString Text = Name(R.Left, R.Top);
  if (!R.IsSingleCell()) Text += QStringLiteral(" x ") + Name(R.Right, R.Bottom);
  return Text;
}

}  // namespace

SheetWindow::SheetWindow(SheetDocument& Document, QWidget* Parent)
    : QMainWindow(Parent, Qt::Window), FDocument(Document), FBook(&Document.Book()) {
  setObjectName(QStringLiteral("SheetWindow"));
  resize(610, 415);

  FModel = new SheetTableModel(*FBook, this);
  FModel->SetErrorReporter([this](const QString& Text) { ReportError(Text); });
  FModel->SetRefusalAnswer(
      [this](const sheet::Validation& Rule) { return KeepRefusedEntry(Prompts(), Rule); });
  FView = new SheetView(*FModel, this);
  FView->setObjectName(QStringLiteral("cxSpreadBook"));
  HeaderPainter::Install(*FView);
  FTabs = new SheetTabBar(this);
  FTabs->setObjectName(QStringLiteral("SheetTabs"));
  FTabs->setAccessibleName(QStringLiteral("Sheets"));
  FTabs->setShape(QTabBar::RoundedSouth);
  FTabs->setExpanding(false);
  FTabs->setDrawBase(false);

  BuildActions();
  BuildMenus();
  BuildToolBars();
  BuildEditBar();
  BuildStatusBar();
  FFormatting = new SheetFormatting(*this);
  FTools = new SheetTools(*this);
  new SheetKeys(*this);
  new SelectionSummary(*this);
  new SheetTabsMenu(*this);
  new SheetEditCommands(*this);
  new CellNotesCommands(*this);
  FRecentFiles = new RecentFilesMenu(*this);
  RebuildTabs();

  auto On = [this](const char* Name, auto Handler) {
    connect(Action(QString::fromLatin1(Name)), &QAction::triggered, this, Handler);
  };
  On("actNew", [this] { FDocument.New(); });
  On("actOpenSpreadSheet", [this] { FDocument.ChooseAndOpen(); });
  On("actSave", [this] { FDocument.Save(); });
  On("actSaveSpeadSheet", [this] { FDocument.ChooseAndSaveAs(); });
  On("actExit", [this] { close(); });
  On("actAutomaticCalc", [this](bool On) {
    FBook->SetAutoRecalc(On);
    if (On) FBook->Recalculate();
    FView->viewport()->update();
  });
  On("actRecalcFormulas", [this] {
    FBook->Recalculate();
    FView->viewport()->update();
  });
  On("actCut", [this] { CopySelection(true); });
  On("actCopy", [this] { CopySelection(false); });
  On("actPaste", [this] { PasteClipboard(); });
  On("actShowcaptions", [this] {
    ToggleView(Action("actShowcaptions"), [this](bool On) { FBook->SetShowCaptionBar(On); });
  });
  On("actShowgrid", [this] {
    ToggleView(Action("actShowgrid"), [this](bool On) { FBook->ActiveSheet().SetShowGrid(On); });
  });
  On("actShowheaders", [this] {
    ToggleView(Action("actShowheaders"), [this](bool On) { FBook->SetShowHeaders(On); });
  });
  On("actShowformulas", [this] {
    ToggleView(Action("actShowformulas"), [this](bool On) { FBook->SetShowFormulas(On); });
  });
  On("actR1C1Referencestyle", [this] {
    ToggleView(Action("actR1C1Referencestyle"),
               [this](bool On) { FBook->SetR1C1ReferenceStyle(On); });
    FCellRect->setText(PositionText(Selection(), FBook->R1C1ReferenceStyle()));
  });
  On("actSheet", [this] { FBook->AppendSheet(); });
  On("actUndo", [this] { Undo(1); });
  On("actRedo", [this] { Redo(1); });
  On("PrintItem", [this] { PrintWithDialog(); });
  On("PreviewItem", [this] { PrintPreview(); });
  On("PageSetupItem", [this] { PageSetup(); });
  On("PrintAreaSetItem", [this] { SetPrintArea(); });
  On("PrintAreaClearItem", [this] { ClearPrintArea(); });
  On("SelectAllItem", [this] { SelectAll(); });
  On("ClearAllItem", [this] { ClearAll(); });
  On("DeleteSheetItem", [this] { DeleteCurrentSheet(); });
  On("ClearCellsItem", [this] { ClearSelection(true); });
  On("DeleteContentsItem", [this] { ClearSelection(false); });
  EnableWhileNotEditing(Action("actUndo"));

  connect(FModel, &SheetTableModel::BookChanged, this, &SheetWindow::BookChanged);
  connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) {
    if (Index >= 0 && Index != FBook->ActiveSheetIndex() && !FUpdating) {
      FBook->SetActiveSheet(Index);
      SetPrintStyle(QStringLiteral("Landscape"));
    }
  });
  connect(FView, &SheetView::EditingStarted, this, [this] {
    FCellEditing = true;
    UpdateActions();
  });
  connect(FView, &SheetView::EditingEnded, this, [this] {
    FCellEditing = false;
    UpdateActions();
  });
  connect(FView, &SheetView::ColumnResizing, this,
          [this](int Size) { FStatus[2]->setText(QStringLiteral("Column Width: %1").arg(Size)); });
  connect(FView, &SheetView::RowResizing, this,
          [this](int Size) { FStatus[2]->setText(QStringLiteral("Row height: %1").arg(Size)); });
  connect(FView, &SheetView::MouseReleased, this, [this] { FStatus[2]->clear(); });
  connect(FView, &SheetView::ContextMenuAt, this,
          [this](const QPoint& At) { Menu(QStringLiteral("pmSheetPopup"))->popup(At); });
  connect(FCellEdit, &QLineEdit::textChanged, this, &SheetWindow::CellEditChanged);
  connect(FCellEdit, &QLineEdit::returnPressed, this, [this] {
    CommitCellEdit();
    FView->setFocus();
  });
  FCellEdit->installEventFilter(this);

  connect(&FDocument, &SheetDocument::Committing, this, &SheetWindow::CommitCellEdit);
  connect(&FDocument, &SheetDocument::StateChanged, this, &SheetWindow::DocumentStateChanged);
  connect(&FDocument, &SheetDocument::Replaced, this, &SheetWindow::DocumentReplaced);

  DocumentStateChanged();
  ActiveSheetChanged();
  UpdateActions();
}

SheetWindow::~SheetWindow() {
  // The model leaves the workbook's observers; the workbook stays with the document.
  delete FView;
  delete FModel;
}

void SheetWindow::SetSettingsStore(TNmStoreCtrl* Store) {
  FRecentFiles->SetStore(Store);
}

void SheetWindow::ShowInFront() {
  show();
  raise();
  activateWindow();
}

QAction* SheetWindow::Action(const QString& Name) const {
  auto It = FActions.find(Name);
  return It == FActions.end() ? nullptr : It->second;
}

QMenu* SheetWindow::Menu(const QString& Name) const {
  return findChild<QMenu*>(Name);
}

QToolBar* SheetWindow::ToolBar(const QString& Name) const {
  return findChild<QToolBar*>(Name);
}

void SheetWindow::EnableWhileNotEditing(QAction* A) {
  FNotWhileEditing.push_back(A);
  UpdateActions();
}

QString SheetWindow::StatusText(int Panel) const {
  return Panel >= 0 && Panel < 3 ? FStatus[Panel]->text() : QString();
}

Rect SheetWindow::Selection() {
  return FBook->ActiveSheet().Selection();
}

void SheetWindow::ReportError(const QString& Text) {
  Prompts().Message(TMessageKind::Error, QStringLiteral("Numora Spreadsheet"), Text);
}

void SheetWindow::BookChanged(unsigned What, int) {
  if (What & (chCells | chCleared | chStructure | chSheets | chSheetDeleted)) UpdateStatus();
  if (What & (chSheets | chSheetDeleted)) RebuildTabs();
  if (What & (chActiveSheet | chSheetDeleted)) {
    ActiveSheetChanged();
  } else {
    if (What & (chLayout | chStructure)) FView->ApplyLayout();
    if (What & chSelection) {
      FView->ApplySheetSelection();
      SelectionChanged();
    } else if (What & (chCells | chCleared | chStructure | chValues | chView)) {
      // The active cell's text may have changed under the edit bar.
      if (!FCellEdit->hasFocus()) SyncControls();
    }
  }
  if (What & chView) {
    FTabs->setVisible(FBook->ShowCaptionBar());
    FView->horizontalHeader()->setVisible(FBook->ShowHeaders());
    FView->verticalHeader()->setVisible(FBook->ShowHeaders());
  }
  if (What & chHistory) UpdateActions();
}

void SheetWindow::ActiveSheetChanged() {
  Sheet& S = FBook->ActiveSheet();
  FUpdating = true;
  FTabs->setCurrentIndex(FBook->ActiveSheetIndex());
  FUpdating = false;
  Action("actShowgrid")->setChecked(S.ShowGrid());
  FStatus[1]->setText(QStringLiteral("Cols: %1 x Rows: %2").arg(S.UsedColumns()).arg(S.UsedRows()));
  FView->ApplyLayout();
  FView->ApplySheetSelection(false);
  FTabs->setVisible(FBook->ShowCaptionBar());
  FView->horizontalHeader()->setVisible(FBook->ShowHeaders());
  FView->verticalHeader()->setVisible(FBook->ShowHeaders());
  SelectionChanged();
}

void SheetWindow::RebuildTabs() {
  FUpdating = true;
  while (FTabs->count() > FBook->SheetCount()) FTabs->removeTab(FTabs->count() - 1);
  for (int I = 0; I < FBook->SheetCount(); ++I) {
    // A "&" in a sheet name is a letter, not a mnemonic.
    QString Name = FromStd(FBook->GetSheet(I).Name());
    Name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (I < FTabs->count())
      FTabs->setTabText(I, Name);
    else
      FTabs->addTab(Name);
    // Tab I stays sheet I; a hidden sheet's tab is only out of sight.
    FTabs->setTabVisible(I, FBook->GetSheet(I).Visibility() == sheet::SheetVisibility::Visible);
    const auto Color = FBook->GetSheet(I).TabColor();
    FTabs->setTabData(I, Color ? QVariant(FView->Painter().Color(*Color)) : QVariant());
  }
  FTabs->setCurrentIndex(FBook->ActiveSheetIndex());
  FTabs->update();
  FUpdating = false;
}

void SheetWindow::SelectionChanged() {
  FUpdating = true;
  try {
    SyncControls();
    FCellRect->setText(PositionText(Selection(), FBook->R1C1ReferenceStyle()));
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void SheetWindow::SyncControls() {
  const bool Was = FUpdating;
  FUpdating = true;
  const Rect R = Selection();
  if (FCellEditPending) {
    FModel->ClearPendingText();
    FCellEditPending = false;
  }
  FCellEdit->setText(FromStd(FBook->ActiveSheet().GetCell(R.Left, R.Top).Text()));
  Action("actShowcaptions")->setChecked(FBook->ShowCaptionBar());
  Action("actShowgrid")->setChecked(FBook->ActiveSheet().ShowGrid());
  Action("actShowheaders")->setChecked(FBook->ShowHeaders());
  Action("actShowformulas")->setChecked(FBook->ShowFormulas());
  Action("actR1C1Referencestyle")->setChecked(FBook->R1C1ReferenceStyle());
  Action("actAutomaticCalc")->setChecked(FBook->AutoRecalc());
  emit SyncingControls();
  FUpdating = Was;
}

void SheetWindow::DocumentStateChanged() {
  setWindowTitle(FDocument.Caption());
  setWindowModified(FDocument.Modified());
  UpdateStatus();
}

// A workbook was opened, made new, read again or restored.
void SheetWindow::DocumentReplaced() {
  FCellEditPending = false;
  FModel->ClearPendingText();
  FPrintArea.reset();
  SetPrintStyle(QStringLiteral("Landscape"));
  RebuildTabs();
  ActiveSheetChanged();
}

void SheetWindow::UpdateStatus() {
  FStatus[0]->setText(FDocument.Modified() ? QStringLiteral("Modified") : QString());
  Sheet& S = FBook->ActiveSheet();
  FStatus[1]->setText(QStringLiteral("Cols: %1 x Rows: %2").arg(S.UsedColumns()).arg(S.UsedRows()));
}

void SheetWindow::UpdateActions() {
  for (QAction* A : FNotWhileEditing) A->setEnabled(!FCellEditing);
  Action("actUndo")->setEnabled(!FBook->UndoList().empty() && !FCellEditing);
  Action("actRedo")->setEnabled(!FBook->RedoList().empty());
}

// While typed, the edit bar's text is shown in the active cell as plain text; it is set as
// if typed (numbers and formulas recognised) when the edit bar is left, as one undo step.
void SheetWindow::CellEditChanged(const QString& Text) {
  if (FUpdating) return;
  const Rect R = Selection();
  FModel->SetPendingText(R.Left, R.Top, Text);
  FCellEditPending = true;
}

void SheetWindow::CommitCellEdit() {
  if (!FCellEditPending) return;
  FCellEditPending = false;
  const Rect R = Selection();
  FModel->ClearPendingText();
  FModel->setData(FModel->index(R.Top, R.Left), FCellEdit->text(), Qt::EditRole);
  FView->viewport()->update();
  SelectionChanged();
}

bool SheetWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Expose && parentWidget() &&
      Watched == parentWidget()->windowHandle() && parentWidget()->windowHandle()->isExposed()) {
    Watched->removeEventFilter(this);
    PlaceBesideCalculator();
  }
  if (Watched == FCellEdit && Event->type() == QEvent::FocusOut) CommitCellEdit();
  if (Watched == FCellEdit && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape && FCellEditPending) {
    // Escape gives the cell its text back.
    FModel->ClearPendingText();
    FCellEditPending = false;
    SelectionChanged();
    FView->setFocus();
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void SheetWindow::ToggleView(QAction* A, const std::function<void(bool)>& Apply) {
  if (FUpdating) {
    // The flip came from the window refreshing itself: put the mark back as it was.
    A->setChecked(!A->isChecked());
    return;
  }
  Apply(A->isChecked());
}

void SheetWindow::DeleteCurrentSheet() {
  if (FBook->SheetCount() < 2) {
    Prompts().Message(TMessageKind::Warning, QStringLiteral("Sorry"),
                      QStringLiteral("The WorkBook only contains 1 sheet.\r\nUse Clear All "
                                     "Contents instead."));
    return;
  }
  if (Prompts().Confirm(QStringLiteral("Please Confirm"), QStringLiteral("Delete Current Sheet?")))
    try {
      FBook->DeleteSheet(FBook->ActiveSheetIndex());
    } catch (const std::exception& E) {
      ReportError(QString::fromUtf8(E.what()));  // the last visible sheet
    }
}

void SheetWindow::SelectAll() {
  Sheet& S = FBook->ActiveSheet();
  // An empty sheet has no used area: the first cell stands for it.
  const int Cols = std::max(1, S.UsedColumns()), Rows = std::max(1, S.UsedRows());
  S.SetSelection(Rect{0, 0, Cols - 1, Rows - 1});
}

// Every clearing removes the formatting too, also for "Delete Contents".
void SheetWindow::ClearSelection(bool) {
  FBook->ActiveSheet().ClearCells(Selection(), true);
}

void SheetWindow::ClearAll() {
  FBook->ActiveSheet().ClearSheet();
}

void SheetWindow::Undo(int Count) {
  if (FCellEditing) return;
  FBook->Undo(Count);
  SelectionChanged();
}

void SheetWindow::Redo(int Count) {
  FBook->Redo(Count);
  SelectionChanged();
}

void SheetWindow::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Placed once, at its first showing; after that it stays where the user put it. A
  // calculator not yet on the screen (a workbook opened as the program starts) has no
  // place to go by: the window waits for it.
  if (FPlaced || !parentWidget()) return;
  FPlaced = true;
  QWindow* Calc = parentWidget()->windowHandle();
  if (Calc && !Calc->isExposed())
    Calc->installEventFilter(this);
  else
    PlaceBesideCalculator();
}

void SheetWindow::PlaceBesideCalculator() {
  const QScreen* Screen = parentWidget()->screen() ? parentWidget()->screen() : screen();
  if (!Screen) return;
  // Beside the calculator, right or else left, where the screen has room; on a screen too
  // small for both, over it, but never with the title bar off the screen.
  const QRect Area = Screen->availableGeometry();
  const QRect Calc = parentWidget()->frameGeometry();
  // The window manager frames this window after it is placed: its frame is taken to be the
  // calculator's, and the window is placed by its inside.
  const QRect Inside = parentWidget()->geometry();
  const QMargins Margins(Inside.left() - Calc.left(), Inside.top() - Calc.top(),
                         Calc.right() - Inside.right(), Calc.bottom() - Inside.bottom());
  QRect Frame = geometry().marginsAdded(Margins);
  if (Calc.right() + Frame.width() <= Area.right())
    Frame.moveTopLeft(QPoint(Calc.right() + 1, Calc.top()));
  else if (Calc.left() - Frame.width() >= Area.left())
    Frame.moveTopRight(QPoint(Calc.left() - 1, Calc.top()));
  Frame.moveLeft(std::max(Area.left(), std::min(Frame.left(), Area.right() + 1 - Frame.width())));
  Frame.moveTop(std::max(Area.top(), std::min(Frame.top(), Area.bottom() + 1 - Frame.height())));
  setGeometry(Frame.marginsRemoved(Margins));
}

// The window lives until the program ends: an accepted close only hides it. A workbook
// opened from a file does not keep unsaved changes out of sight: they are saved or dropped
// (the file read again) as the user answers, or the window stays. The scratch workbook
// keeps its changes; it is saved as the program ends.
void SheetWindow::closeEvent(QCloseEvent* Event) {
  CommitCellEdit();
  if (FDocument.Modified() && !FDocument.IsScratch()) {
    const TPromptButton A = Prompts().AskSaveChanges(
        QStringLiteral("Numora Spreadsheet"),
        QStringLiteral("%1 has changes that were not saved. Save them before closing?")
            .arg(QFileInfo(FDocument.FileName()).fileName()));
    // A file that cannot be read again keeps the changes in the document (quitting asks
    // again); the window hides all the same.
    if (A == pbDiscard) FDocument.Revert();
    if (A == pbCancel || (A == pbSave && !FDocument.Save())) {
      Event->ignore();
      return;
    }
  }
  QMainWindow::closeEvent(Event);
}

}  // namespace numora
