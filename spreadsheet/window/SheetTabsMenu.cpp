#include "SheetTabsMenu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <algorithm>

#include "MoveCopySheetDialog.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/sheet/Workbook.h"

namespace numora {

SheetTabsMenu::SheetTabsMenu(SheetWindow& Window)
    : QObject(&Window), FWindow(Window), FMenu(new QMenu(&Window)) {
  FMenu->setObjectName(QStringLiteral("pmSheetTabs"));
  FMenu->setAccessibleName(QStringLiteral("Sheet menu"));
  FAskName = [this](const QString& Current) {
    bool Ok = false;
    const QString Name =
        QInputDialog::getText(&FWindow, QStringLiteral("Rename Sheet"),
                              QStringLiteral("Sheet name:"), QLineEdit::Normal, Current, &Ok);
    return Ok ? Name : QString();
  };
  QAction* Rename = FMenu->addAction(QStringLiteral("&Rename..."));
  Rename->setObjectName(QStringLiteral("actRenameSheet"));
  connect(Rename, &QAction::triggered, this, [this] { RenameSheet(FMenuSheet); });
  FMenu->addSeparator();
  if (QAction* Insert = FWindow.Action(QStringLiteral("actSheet"))) {
    QAction* Add = FMenu->addAction(QStringLiteral("&Insert Sheet"));
    Add->setObjectName(QStringLiteral("actInsertSheetTab"));
    connect(Add, &QAction::triggered, Insert, &QAction::trigger);
  }
  if (QAction* Delete = FWindow.Action(QStringLiteral("DeleteSheetItem"))) {
    QAction* Remove = FMenu->addAction(QStringLiteral("&Delete Sheet"));
    Remove->setObjectName(QStringLiteral("actDeleteSheetTab"));
    connect(Remove, &QAction::triggered, this, [this, Delete] {
      // The sheet the menu was opened on is the one deleted.
      if (FMenuSheet >= 0 && FMenuSheet < FWindow.Book().SheetCount())
        FWindow.Book().SetActiveSheet(FMenuSheet);
      Delete->trigger();
    });
  }

  QAction* MoveCopy =
      FWindow.AddAction("actMoveCopySheet", QStringLiteral("&Move or Copy Sheet..."),
                        QStringLiteral("Move or copy the active sheet"));
  connect(MoveCopy, &QAction::triggered, this,
          [this] { MoveOrCopySheet(FWindow.Book().ActiveSheetIndex()); });
  QAction* MoveCopyTab = FMenu->addAction(QStringLiteral("&Move or Copy..."));
  MoveCopyTab->setObjectName(QStringLiteral("actMoveCopySheetTab"));
  connect(MoveCopyTab, &QAction::triggered, this, [this] { MoveOrCopySheet(FMenuSheet); });
  // Edit > Move or Copy Sheet, beside Delete Current Sheet.
  if (QMenu* Edit = FWindow.Menu(QStringLiteral("EditMenu"))) {
    const QList<QAction*> Items = Edit->actions();
    QAction* Delete = FWindow.Action(QStringLiteral("DeleteSheetItem"));
    const qsizetype At = Items.indexOf(Delete);
    Edit->insertAction(At >= 0 && At + 1 < Items.size() ? Items[At + 1] : nullptr, MoveCopy);
  }
  FAskPlace = [](MoveCopySheetDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };

  FAskSheet = [this](const QStringList& Hidden) {
    bool Ok = false;
    const QString Name = QInputDialog::getItem(
        &FWindow, QStringLiteral("Unhide"), QStringLiteral("Unhide sheet:"), Hidden, 0, false, &Ok);
    return Ok ? Name : QString();
  };
  QAction* Hide = FWindow.AddAction("actHideSheet", QStringLiteral("&Hide"),
                                    QStringLiteral("Hide the active sheet"));
  connect(Hide, &QAction::triggered, this,
          [this] { HideSheet(FWindow.Book().ActiveSheetIndex()); });
  QAction* Unhide = FWindow.AddAction("actUnhideSheet", QStringLiteral("&Unhide..."),
                                      QStringLiteral("Show a hidden sheet"));
  connect(Unhide, &QAction::triggered, this, [this] { UnhideSheet(); });
  auto HasHidden = [this] {
    const sheet::Workbook& Book = FWindow.Book();
    for (int I = 0; I < Book.SheetCount(); ++I)
      if (Book.GetSheet(I).Visibility() == sheet::SheetVisibility::Hidden) return true;
    return false;
  };
  FMenu->addSeparator();
  QAction* HideTab = FMenu->addAction(QStringLiteral("&Hide"));
  HideTab->setObjectName(QStringLiteral("actHideSheetTab"));
  connect(HideTab, &QAction::triggered, this, [this] { HideSheet(FMenuSheet); });
  FMenu->addAction(Unhide);
  connect(FMenu, &QMenu::aboutToShow, this,
          [Unhide, HasHidden] { Unhide->setEnabled(HasHidden()); });
  // Format > Sheet; the Format menu is made here unless the window has one already.
  QMenu* Format = FWindow.Menu(QStringLiteral("FormatMenu"));
  if (!Format) {
    Format = new QMenu(QStringLiteral("F&ormat"), &FWindow);
    Format->setObjectName(QStringLiteral("FormatMenu"));
    QMenuBar* Bar = FWindow.menuBar();
    const QList<QAction*> Menus = Bar->actions();
    QAction* Before = nullptr;  // the menu after View, so Format follows it
    if (QMenu* View = FWindow.Menu(QStringLiteral("ViewMenu"))) {
      const qsizetype At = Menus.indexOf(View->menuAction());
      if (At >= 0 && At + 1 < Menus.size()) Before = Menus[At + 1];
    }
    Bar->insertMenu(Before, Format);
  }
  QMenu* SheetMenu = Format->addMenu(QStringLiteral("&Sheet"));
  SheetMenu->setObjectName(QStringLiteral("FormatSheetMenu"));
  SheetMenu->addAction(Hide);
  SheetMenu->addAction(Unhide);
  connect(SheetMenu, &QMenu::aboutToShow, this,
          [Unhide, HasHidden] { Unhide->setEnabled(HasHidden()); });

  QTabBar* Tabs = FWindow.SheetTabs();
  connect(Tabs, &QTabBar::tabBarDoubleClicked, this, [this](int Index) {
    if (Index >= 0) RenameSheet(Index);
  });
  // A tab dragged along the bar moves its sheet (tab I stays sheet I): the bar moves the tab
  // past each neighbour in turn, the sheet follows each step, and when the tab is let go the
  // steps become one move of the history.
  Tabs->setMovable(true);
  Tabs->installEventFilter(this);
  connect(Tabs, &QTabBar::tabMoved, this, [this, Tabs](int From, int To) {
    sheet::Workbook& Book = FWindow.Book();
    Book.MoveSheet(From, To);
    ++FDragSteps;
    // The tab dragged stays the current one, whichever neighbour stepped aside.
    if (Tabs->currentIndex() >= 0) Book.SetActiveSheet(Tabs->currentIndex());
  });
  Tabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tabs, &QWidget::customContextMenuRequested, this, [this, Tabs](const QPoint& At) {
    const int Index = Tabs->tabAt(At);
    FMenuSheet = Index >= 0 ? Index : FWindow.Book().ActiveSheetIndex();
    FMenu->popup(Tabs->mapToGlobal(At));
  });
}

void SheetTabsMenu::RenameSheet(int Index) {
  sheet::Workbook& Book = FWindow.Book();
  if (Index < 0 || Index >= Book.SheetCount()) Index = Book.ActiveSheetIndex();
  const QString Name = FAskName(QString::fromStdString(Book.GetSheet(Index).Name())).trimmed();
  if (Name.isEmpty()) return;
  try {
    Book.RenameSheet(Index, Name.toStdString());
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

bool SheetTabsMenu::eventFilter(QObject* Watched, QEvent* Event) {
  // Only the tab bar is watched; the window is not asked for it, since events still come while
  // the window is being destroyed.
  if (auto* Tabs = qobject_cast<QTabBar*>(Watched)) {
    if (Event->type() == QEvent::MouseButtonPress) {
      FDragSteps = 0;
      FDragged = Tabs->tabAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
    } else if (Event->type() == QEvent::MouseButtonRelease) {
      // After the bar has handled the release.
      QTimer::singleShot(0, this, &SheetTabsMenu::FinishDrag);
    }
  }
  return QObject::eventFilter(Watched, Event);
}

void SheetTabsMenu::FinishDrag() {
  sheet::Workbook& Book = FWindow.Book();
  const int Steps = FDragSteps, Dragged = FDragged;
  const int Now = FWindow.SheetTabs()->currentIndex();
  FDragSteps = 0;
  FDragged = -1;
  if (Steps < 2 || Dragged < 0 || Now < 0 || Book.InUpdate()) return;
  const std::vector<std::string> Done = Book.UndoList();
  if (Done.size() < size_t(Steps) ||
      std::any_of(Done.begin(), Done.begin() + Steps,
                  [](const std::string& D) { return D != "Move sheet"; }))
    return;
  Book.Undo(Steps);
  Book.MoveSheet(Dragged, Now);
}

void SheetTabsMenu::MoveOrCopySheet(int Index) {
  sheet::Workbook& Book = FWindow.Book();
  if (Index < 0 || Index >= Book.SheetCount()) Index = Book.ActiveSheetIndex();
  MoveCopySheetDialog Dialog(Book, Index, &FWindow);
  if (!FAskPlace(Dialog)) return;
  try {
    MoveCopySheetDialog::Apply(Book, Index, Dialog.Before(), Dialog.MakeCopy());
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

void SheetTabsMenu::HideSheet(int Index) {
  sheet::Workbook& Book = FWindow.Book();
  if (Index < 0 || Index >= Book.SheetCount()) Index = Book.ActiveSheetIndex();
  try {
    Book.GetSheet(Index).SetVisibility(sheet::SheetVisibility::Hidden);
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

void SheetTabsMenu::UnhideSheet() {
  sheet::Workbook& Book = FWindow.Book();
  QStringList Hidden;  // very hidden sheets are not offered
  for (int I = 0; I < Book.SheetCount(); ++I)
    if (Book.GetSheet(I).Visibility() == sheet::SheetVisibility::Hidden)
      Hidden << QString::fromStdString(Book.GetSheet(I).Name());
  if (Hidden.isEmpty()) return;
  const QString Name = FAskSheet(Hidden);
  const int Index = Name.isEmpty() ? -1 : Book.FindSheet(Name.toStdString());
  if (Index < 0 || Book.GetSheet(Index).Visibility() != sheet::SheetVisibility::Hidden) return;
  sheet::UpdateBatch Batch(Book);
  Book.GetSheet(Index).SetVisibility(sheet::SheetVisibility::Visible);
  Book.SetActiveSheet(Index);
}

}  // namespace numora
