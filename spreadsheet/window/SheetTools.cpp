// The Tools menu of the spreadsheet window: the workbook check in its dock, and a block of
// the sheet plotted as a surface.

#include "numora/sheet/SheetTools.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "SheetTableModel.h"
#include "SheetView.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {
constexpr int kWidestColumn = 320;  // pixels
}  // namespace

CheckWorkbookDock::CheckWorkbookDock(QWidget* Parent)
    : QDockWidget(QStringLiteral("Check Workbook"), Parent) {
  setObjectName(QStringLiteral("CheckWorkbookDock"));
  setAccessibleName(windowTitle());
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  Layout->setContentsMargins(4, 4, 4, 4);
  FSummary = new QLabel(Body);
  FSummary->setObjectName(QStringLiteral("CheckSummary"));
  FSummary->setWordWrap(true);
  FList = new QTreeWidget(Body);
  FList->setObjectName(QStringLiteral("CheckList"));
  FList->setAccessibleName(QStringLiteral("Formulas whose values differ"));
  FList->setRootIsDecorated(false);
  FList->setUniformRowHeights(true);
  FList->setHeaderLabels({QStringLiteral("Cell"), QStringLiteral("Formula"),
                          QStringLiteral("Saved"), QStringLiteral("Ours"),
                          QStringLiteral("Reason")});
  FList->header()->setStretchLastSection(true);
  Layout->addWidget(FSummary);
  Layout->addWidget(FList);
  setWidget(Body);
}

void CheckWorkbookDock::closeEvent(QCloseEvent* Event) {
  QDockWidget::closeEvent(Event);
  emit Closed();
}

SheetTools::SheetTools(SheetWindow& Window) : QObject(&Window), FWindow(Window) {
  QAction* Check = Window.AddAction(
      "actCheckWorkbook", QStringLiteral("Check &Workbook"),
      QStringLiteral("Compare each formula's value with the value saved in the file"));
  QAction* Plot = Window.AddAction("actPlotSelection", QStringLiteral("&Plot Selection"),
                                   QStringLiteral("Draw the selected numbers as a 3D surface"));
  QMenu* Tools = Window.menuBar()->addMenu(QStringLiteral("&Tools"));
  Tools->setObjectName(QStringLiteral("ToolsMenu"));
  Tools->addAction(Check);
  Tools->addAction(Plot);
  Window.EnableWhileNotEditing(Check);
  Plot->setEnabled(false);
  connect(Check, &QAction::triggered, this, &SheetTools::CheckWorkbook);
  connect(Plot, &QAction::triggered, this, &SheetTools::PlotSelection);
  // A list of another workbook's cells means nothing here.
  connect(&Window.Document(), &SheetDocument::Replaced, this, &SheetTools::CloseCheck);
}

void SheetTools::SetPlotOpener(TPlotOpener Opener) {
  FPlotOpener = std::move(Opener);
  FWindow.Action(QStringLiteral("actPlotSelection"))->setEnabled(bool(FPlotOpener));
}

void SheetTools::CheckWorkbook() {
  FWindow.CommitCellEdit();
  FReport = sheet::CheckWorkbook(FWindow.Book(), FWindow.Document().SavedResults());
  if (!FDock) {
    FDock = new CheckWorkbookDock(&FWindow);
    FWindow.addDockWidget(Qt::BottomDockWidgetArea, FDock);
    connect(FDock, &CheckWorkbookDock::Closed, this, [this] {
      if (SheetView* View = FWindow.View()) View->SetMarkedCells({});
    });
    connect(FDock->List(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item) {
      GoToFinding(FDock->List()->indexOfTopLevelItem(Item));
    });
    connect(FDock->List(), &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Item) {
      GoToFinding(FDock->List()->indexOfTopLevelItem(Item));
    });
  }
  ShowReport();
  FDock->show();
  FDock->raise();
}

void SheetTools::ShowReport() {
  QTreeWidget* List = FDock->List();
  List->clear();
  QList<QTreeWidgetItem*> Items;
  std::set<CellPos> Marks;
  for (const CheckFinding& F : FReport.Findings) {
    const QString Cell = QString::fromStdString(
        QuotedSheetName(F.Sheet) + "!" + ColumnName(F.Pos.Col) + std::to_string(F.Pos.Row + 1));
    const QString Formula = F.Formula.empty() ? QStringLiteral("(formula not read)")
                                              : QString::fromStdString(F.Formula);
    const QString Ours = F.Calculated ? QString::fromStdString(CheckValueText(F.Ours))
                                      : QStringLiteral("(not calculated)");
    QString Reason = QString::fromUtf8(CheckReasonText(F.Reason).data(),
                                       static_cast<int>(CheckReasonText(F.Reason).size()));
    auto* Item = new QTreeWidgetItem(
        {Cell, Formula, QString::fromStdString(CheckValueText(F.Saved)), Ours, Reason});
    Item->setToolTip(1, Formula);
    if (!F.Note.empty()) Item->setToolTip(4, QString::fromStdString(F.Note));
    Items << Item;
    Marks.insert(F.Pos);
  }
  List->addTopLevelItems(Items);
  // Long formulas are cut to a width that leaves the values in sight (the tip shows all).
  for (int C = 0; C < 4; ++C) {
    List->resizeColumnToContents(C);
    List->setColumnWidth(C, std::min(List->columnWidth(C), kWidestColumn));
  }
  const size_t Differ = FReport.Findings.size();
  QString Text;
  if (FWindow.Document().SavedResults().empty())
    Text = QStringLiteral(
        "The workbook holds no saved formula results to compare with: open "
        "a file to check it.");
  else
    Text = QStringLiteral("%1 formulas checked: %2 agree, %3 differ.")
               .arg(FReport.Checked)
               .arg(FReport.Agreeing)
               .arg(Differ);
  if (FWindow.Document().SavedResultsMoved())
    Text += QStringLiteral(
        " Cells were inserted, deleted or sorted since the file was read: the "
        "saved results are compared where the file had them.");
  FDock->Summary()->setText(Text);
  FDock->Summary()->setAccessibleName(Text);
  FWindow.View()->SetMarkedCells(std::move(Marks));
}

void SheetTools::CloseCheck() {
  if (FDock && FDock->isVisible()) FDock->close();
  if (SheetView* View = FWindow.View()) View->SetMarkedCells({});
}

void SheetTools::GoToFinding(int Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= FReport.Findings.size()) return;
  const CellPos P = FReport.Findings[static_cast<size_t>(Index)].Pos;
  Workbook& Book = FWindow.Book();
  if (P.Sheet >= Book.SheetCount()) return;
  if (Book.ActiveSheetIndex() != P.Sheet) Book.SetActiveSheet(P.Sheet);
  Book.GetSheet(P.Sheet).SetSelection(Rect{P.Col, P.Row, P.Col, P.Row});
  SheetView* View = FWindow.View();
  View->scrollTo(View->Model().index(P.Row, P.Col));
}

void SheetTools::PlotSelection() {
  if (!FPlotOpener) return;
  FWindow.CommitCellEdit();
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect Area = S.Selection();
  const RangeGrid Grid = GridFromRange(S, Area);
  if (!Grid.IsSurface()) {
    FWindow.ReportError(QStringLiteral(
        "Select a block of numbers to plot: at least two columns and two rows, optionally "
        "with the x values in its first row and the y values in its first column."));
    return;
  }
  const QString Title =
      QString::fromStdString(QuotedSheetName(S.Name()) + "!" + RangeReferenceText(Area));
  FPlotOpener(&FWindow, Grid, Title);
}

}  // namespace numora
