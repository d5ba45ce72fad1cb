#include "SheetEditCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "CsvOptionsDialog.h"
#include "FillHandle.h"
#include "FindReplaceDialog.h"
#include "SeriesDialog.h"
#include "SheetView.h"
#include "SortDialog.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {

// The part of the selection that holds data: a selection of whole columns sorts or
// searches the used rows, not 65536.
Rect UsedPart(Sheet& S, Rect R) {
  R.Bottom = std::max(R.Top, std::min(R.Bottom, S.UsedRows() - 1));
  R.Right = std::max(R.Left, std::min(R.Right, S.UsedColumns() - 1));
  return R;
}

// Around a single cell, the block of data it belongs to (as the peers sort): the used
// area's columns and rows from the first row.
Rect SortRange(Sheet& S, const Rect& Selected) {
  if (!Selected.IsSingleCell()) return UsedPart(S, Selected);
  return Rect{0, 0, std::max(0, S.UsedColumns() - 1), std::max(0, S.UsedRows() - 1)};
}

}  // namespace

SheetEditCommands::SheetEditCommands(SheetWindow& Window)
    : QObject(&Window),
      FWindow(Window),
      FDocument(Window.Document()),
      FRun([](QDialog& D) { return D.exec() == QDialog::Accepted; }) {
  SheetWindow& W = FWindow;
  QAction* Find = W.AddAction("actFind", QStringLiteral("&Find..."), QStringLiteral("Find"),
                              QKeySequence(QStringLiteral("Ctrl+F")));
  QAction* Replace =
      W.AddAction("actReplace", QStringLiteral("R&eplace..."), QStringLiteral("Find and Replace"),
                  QKeySequence(QStringLiteral("Ctrl+H")));
  QAction* Series =
      W.AddAction("actFillSeries", QStringLiteral("&Series..."), QStringLiteral("Fill Series"));
  QAction* Sort = W.AddAction("actSortDialog", QStringLiteral("&Sort..."), QStringLiteral("Sort"));
  for (QAction* A : {Find, Replace, Series, Sort}) W.EnableWhileNotEditing(A);
  connect(Find, &QAction::triggered, this, [this] { ShowFind(false); });
  connect(Replace, &QAction::triggered, this, [this] { ShowFind(true); });
  connect(Series, &QAction::triggered, this, &SheetEditCommands::FillSeriesDialog);
  connect(Sort, &QAction::triggered, this, &SheetEditCommands::SortDialog);

  if (QMenu* Edit = W.Menu(QStringLiteral("EditMenu"))) {
    // After Select All.
    QAction* After = W.Action(QStringLiteral("SelectAllItem"));
    const QList<QAction*> Items = Edit->actions();
    const qsizetype At = Items.indexOf(After);
    QAction* Before = At >= 0 && At + 1 < Items.size() ? Items[At + 1] : nullptr;
    Edit->insertSeparator(Before);
    Edit->insertActions(Before, {Find, Replace});
  }
  if (QMenu* FillMenu = W.Menu(QStringLiteral("FillMenu"))) FillMenu->addAction(Series);
  // View > Freeze Panes at the current cell; the same item unfreezes them.
  QAction* Freeze = W.AddAction("actFreezePanes", QStringLiteral("&Freeze Panes"),
                                QStringLiteral("Freeze Panes"));
  W.EnableWhileNotEditing(Freeze);
  auto FreezeCaption = [this, Freeze] {
    const bool Frozen = FWindow.View()->Frozen();
    Freeze->setText(Frozen ? QStringLiteral("Un&freeze Panes") : QStringLiteral("&Freeze Panes"));
    Freeze->setToolTip(Frozen ? QStringLiteral("Unfreeze Panes") : QStringLiteral("Freeze Panes"));
  };
  connect(Freeze, &QAction::triggered, this, [this, FreezeCaption] {
    SheetView* V = FWindow.View();
    if (V->Frozen())
      V->Unfreeze();
    else
      V->FreezeAtCurrentCell();
    FreezeCaption();
  });
  if (QMenu* View = W.Menu(QStringLiteral("ViewMenu"))) {
    View->addSeparator();
    View->addAction(Freeze);
    connect(View, &QMenu::aboutToShow, this, FreezeCaption);
    // View > Zoom: the grid at a chosen size; Ctrl+wheel steps it by 10 %.
    QMenu* Zoom = View->addMenu(QStringLiteral("&Zoom"));
    Zoom->setObjectName(QStringLiteral("ZoomMenu"));
    auto* Group = new QActionGroup(Zoom);
    for (int Percent : {50, 75, 100, 125, 150, 200}) {
      QAction* A = Zoom->addAction(QStringLiteral("%1 %").arg(Percent));
      A->setObjectName(QStringLiteral("actZoom%1").arg(Percent));
      A->setCheckable(true);
      A->setChecked(Percent == 100);
      Group->addAction(A);
      connect(A, &QAction::triggered, this, [this, Percent] { FWindow.View()->SetZoom(Percent); });
    }
    connect(Zoom, &QMenu::aboutToShow, this, [this, Zoom] {
      for (QAction* A : Zoom->actions())
        A->setChecked(A->objectName() == QStringLiteral("actZoom%1").arg(FWindow.View()->Zoom()));
    });
    auto* Data = new QMenu(QStringLiteral("&Data"), &W);
    Data->setObjectName(QStringLiteral("DataMenu"));
    Data->addAction(Sort);
    W.menuBar()->insertMenu(View->menuAction(), Data);
  }

  FDocument.SetCsvAsker([this](const QString& File, bool Saving) -> std::optional<char> {
    CsvOptionsDialog Dialog(File, Saving, &FWindow);
    if (!FRun(Dialog)) return std::nullopt;
    return Dialog.Separator();
  });

  FHandle =
      new FillHandle(*W.View(), [this](const Rect& Source, FillDirection Direction, int Count) {
        Sheet& S = FWindow.Book().ActiveSheet();
        try {
          AutoFill(S, Source, Direction, Count);
        } catch (const std::exception& E) {
          FWindow.ReportError(QString::fromUtf8(E.what()));
          return;
        }
        Rect All = Source;
        if (Direction == FillDirection::Down) All.Bottom += Count;
        if (Direction == FillDirection::Up) All.Top -= Count;
        if (Direction == FillDirection::Right) All.Right += Count;
        if (Direction == FillDirection::Left) All.Left -= Count;
        S.SetSelection(All);
      });
}

SheetEditCommands::~SheetEditCommands() {
  FDocument.SetCsvAsker({});
}

FindReplaceDialog* SheetEditCommands::FindDialog() {
  if (!FFind) FFind = new FindReplaceDialog(FWindow);
  return FFind;
}

void SheetEditCommands::ShowFind(bool Replace) {
  FindDialog()->ShowFor(Replace);
}

void SheetEditCommands::FillSeriesDialog() {
  FWindow.CommitCellEdit();
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect R = S.Selection();
  SeriesDialog Dialog(R, &FWindow);
  if (!FRun(Dialog)) return;
  const auto Options = Dialog.Options();
  if (!Options) return;
  try {
    FillSeries(S, R, *Options);
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

void SheetEditCommands::SortDialog() {
  FWindow.CommitCellEdit();
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect R = SortRange(S, S.Selection());
  numora::SortDialog Dialog(S, R, &FWindow);
  if (!FRun(Dialog)) return;
  try {
    SortByKeys(S, R, Dialog.Keys(), Dialog.Header());
    S.SetSelection(R);
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

}  // namespace numora
