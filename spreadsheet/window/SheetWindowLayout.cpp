// Building the spreadsheet window: its actions, menus, toolbars, edit bar and status bar.

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "SheetView.h"
#include "UndoListMenu.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

QAction* SheetWindow::AddAction(const char* Name, const QString& Caption, const QString& Hint,
                                const QKeySequence& Shortcut, bool Checkable, bool Checked) {
  auto* A = new QAction(Caption, this);
  A->setObjectName(QString::fromLatin1(Name));
  if (!Hint.isEmpty()) {
    A->setToolTip(Hint);
    A->setStatusTip(Hint);
  }
  if (!Shortcut.isEmpty()) {
    A->setShortcut(Shortcut);
    // The grid and the edit bar take keys too: the shortcut belongs to this window.
    A->setShortcutContext(Qt::WindowShortcut);
  }
  A->setCheckable(Checkable);
  A->setChecked(Checked);
  FActions[A->objectName()] = A;
  addAction(A);
  return A;
}

void SheetWindow::BuildActions() {
  const QKeySequence None;
  QStyle* S = style();
  auto Icon = [](const char* File) { return QIcon(QStringLiteral(":/numora/icons/") + File); };
  AddAction("actNew", "&New", "New Spread Sheet")->setIcon(S->standardIcon(QStyle::SP_FileIcon));
  AddAction("actOpenSpreadSheet", "&Open", "Open Spread Sheet", QKeySequence("Ctrl+O"))
      ->setIcon(S->standardIcon(QStyle::SP_DialogOpenButton));
  // Save writes the workbook's own file; Save As picks another.
  AddAction("actSave", "&Save", "Save", QKeySequence("Ctrl+S"))
      ->setIcon(S->standardIcon(QStyle::SP_DialogSaveButton));
  AddAction("actSaveSpeadSheet", "Save &As...", "Save Spead Sheet", QKeySequence("Ctrl+Shift+S"));
  AddAction("actExit", "E&xit", "Exit", QKeySequence("Alt+X"));
  AddAction("actAutomaticCalc", "&Automatic calculation", "Automatic calculation", None, true,
            true);
  AddAction("actRecalcFormulas", "&Recalc formulas", "Recalc formulas");
  AddAction("actCut", "Cu&t", "Cut", QKeySequence("Ctrl+X"));
  AddAction("actCopy", "&Copy", "Copy", QKeySequence("Ctrl+C"))->setIcon(Icon("copy.svg"));
  AddAction("actPaste", "&Paste", "Paste", QKeySequence("Ctrl+V"))->setIcon(Icon("paste.svg"));
  AddAction("actShowcaptions", "Show &captions", {}, None, true, true);
  AddAction("actShowgrid", "&Grid", {}, None, true, true);
  AddAction("actShowheaders", "&Headers", {}, None, true, true);
  AddAction("actShowformulas", "&Formulas", {}, None, true, false);
  AddAction("actR1C1Referencestyle", "R1C1 &Reference style", {}, None, true, false);
  AddAction("actSheet", "&Sheet", {});
  AddAction("actUndo", "Undo", "Undo")->setIcon(S->standardIcon(QStyle::SP_ArrowBack));
  AddAction("actRedo", "Redo", "Redo")->setIcon(S->standardIcon(QStyle::SP_ArrowForward));

  // Menu items of the window that are no action of the list.
  AddAction("PrintItem", "Print", "Print Current Sheet")->setIcon(Icon("print.svg"));
  AddAction("PreviewItem", "Print Preview", "Print Preview")
      ->setIcon(S->standardIcon(QStyle::SP_FileDialogContentsView));
  AddAction("PageSetupItem", "Page Setup", "Page Setup")
      ->setIcon(S->standardIcon(QStyle::SP_FileDialogDetailedView));
  AddAction("PrintAreaClearItem", "Clear", {});
  AddAction("PrintAreaSetItem", "Set", {});
  AddAction("SelectAllItem", "Select All", {}, QKeySequence("Ctrl+A"));
  AddAction("ClearAllItem", "Clear All Contents", {}, QKeySequence("Ctrl+Del"));
  AddAction("DeleteSheetItem", "Delete Current Sheet", {});
  AddAction("ClearCellsItem", "Clear Cells", {});
  AddAction("DeleteContentsItem", "Delete Contents", {}, QKeySequence(Qt::Key_Delete));
  // Del and Ctrl+Del act on the grid; in the edit bar they stay the line edit's keys.
  Action("DeleteContentsItem")->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Action("ClearAllItem")->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

void SheetWindow::BuildMenus() {
  auto Add = [this](QMenu* M, std::initializer_list<const char*> Names) {
    for (const char* N : Names) {
      if (*N == '-')
        M->addSeparator();
      else
        M->addAction(Action(QString::fromLatin1(N)));
    }
  };
  auto NewMenu = [this](QMenu* Parent, const char* Name, const QString& Title) {
    QMenu* M = Parent ? Parent->addMenu(Title) : menuBar()->addMenu(Title);
    M->setObjectName(QString::fromLatin1(Name));
    return M;
  };
  menuBar()->setObjectName(QStringLiteral("mnuMain"));
  menuBar()->setAccessibleName(QStringLiteral("Main menu"));
  for (QToolButton* More :
       menuBar()->findChildren<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
    More->setAccessibleName(QStringLiteral("More menus"));

  QMenu* File = NewMenu(nullptr, "FileMenu", "&File");
  Add(File, {"actNew", "-", "actOpenSpreadSheet", "actSave", "actSaveSpeadSheet", "-", "PrintItem",
             "PreviewItem"});
  QMenu* Area = NewMenu(File, "PrintAreaMenu", "Print Area");
  Add(Area, {"PrintAreaClearItem", "PrintAreaSetItem"});
  Add(File, {"PageSetupItem"});
  // The print styles: the current one is checked; showing a sheet makes "Landscape" current.
  QMenu* Styles = NewMenu(File, "PrintStyleMenu", "Print St&yle");
  auto* StyleGroup = new QActionGroup(Styles);
  for (const char* Style : {"Portrait", "Landscape"}) {
    QAction* A = Styles->addAction(QString::fromLatin1(Style));
    A->setObjectName(QStringLiteral("PrintStyle%1").arg(QString::fromLatin1(Style)));
    A->setCheckable(true);
    StyleGroup->addAction(A);
    connect(A, &QAction::triggered, this,
            [this, Style] { SetPrintStyle(QString::fromLatin1(Style)); });
  }
  connect(Styles, &QMenu::aboutToShow, this, [this, Styles] {
    for (QAction* A : Styles->actions()) A->setChecked(A->text() == FPrintStyle);
  });
  Add(File, {"-", "actExit"});

  QMenu* Edit = NewMenu(nullptr, "EditMenu", "&Edit");
  Add(Edit, {"actAutomaticCalc", "actRecalcFormulas", "-", "actCut", "actCopy", "actPaste", "-",
             "SelectAllItem", "-", "ClearAllItem", "DeleteSheetItem", "-"});
  // The cell commands fill these; until then they stay out of sight.
  for (auto [Name, Title] : {std::pair{"CellsMenu", "C&ells"}, std::pair{"ColumnsMenu", "C&olumns"},
                             std::pair{"RowsMenu", "Ro&ws"}}) {
    QMenu* Sub = NewMenu(Edit, Name, QString::fromLatin1(Title));
    Sub->menuAction()->setVisible(false);
  }
  connect(Edit, &QMenu::aboutToShow, this, [this] {
    for (const char* Name : {"CellsMenu", "ColumnsMenu", "RowsMenu"})
      if (QMenu* Sub = Menu(QString::fromLatin1(Name)))
        Sub->menuAction()->setVisible(!Sub->isEmpty());
  });

  QMenu* Insert = NewMenu(nullptr, "InsertMenu", "&Insert");
  Add(Insert, {"-", "actSheet"});

  QMenu* View = NewMenu(nullptr, "ViewMenu", "View");
  Add(View, {"actShowcaptions", "actShowgrid", "actShowheaders", "actShowformulas", "-",
             "actR1C1Referencestyle"});

  auto* Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("pmSheetPopup"));
  Add(Popup, {"actCut", "actCopy", "actPaste", "SelectAllItem", "-", "ClearCellsItem",
              "DeleteContentsItem", "-"});
}

void SheetWindow::BuildToolBars() {
  auto NewBar = [this](const char* Name, const QString& Title) {
    QToolBar* Bar = addToolBar(Title);
    Bar->setObjectName(QString::fromLatin1(Name));
    Bar->setAccessibleName(Title);
    Bar->setIconSize(QSize(18, 18));
    return Bar;
  };
  QToolBar* Standard = NewBar("StandardBar", "Standard");
  for (const char* N : {"actNew", "actOpenSpreadSheet", "actSave", "-", "actCut", "actCopy",
                        "actPaste", "-", "PreviewItem", "PrintItem", "PageSetupItem"}) {
    if (*N == '-')
      Standard->addSeparator();
    else
      Standard->addAction(Action(QString::fromLatin1(N)));
  }

  QToolBar* History = NewBar("HistoryBar", "History");
  FUndoMenu = new UndoListMenu(
      QStringLiteral("Undo list"), QStringLiteral("Undo %1 Actions"),
      [this] {
        QStringList L;
        for (const std::string& S : FBook->UndoList()) L << QString::fromStdString(S);
        return L;
      },
      [this](int Count) { Undo(Count); }, this);
  FUndoMenu->setObjectName(QStringLiteral("pmUndo"));
  FRedoMenu = new UndoListMenu(
      QStringLiteral("Redo list"), QStringLiteral("Redo %1 Actions"),
      [this] {
        QStringList L;
        for (const std::string& S : FBook->RedoList()) L << QString::fromStdString(S);
        return L;
      },
      [this](int Count) { Redo(Count); }, this);
  FRedoMenu->setObjectName(QStringLiteral("pmRedo"));
  for (auto [A, M] :
       {std::pair{Action("actUndo"), FUndoMenu}, std::pair{Action("actRedo"), FRedoMenu}}) {
    History->addAction(A);
    auto* Button = qobject_cast<QToolButton*>(History->widgetForAction(A));
    Button->setMenu(M);
    Button->setPopupMode(QToolButton::MenuButtonPopup);
    Button->setAccessibleName(A->toolTip());
  }

  // The border and formatting commands join these toolbars.
  NewBar("BordersBar", "Borders")->setVisible(false);
  NewBar("FormattingBar", "Formatting")->setVisible(false);
  for (QToolBar* Bar : {Standard, History})
    for (QAction* A : Bar->actions())
      if (QWidget* W = Bar->widgetForAction(A)) W->setAccessibleName(A->toolTip());
  // The button that shows the buttons a narrow window leaves out.
  for (QToolBar* Bar : findChildren<QToolBar*>())
    for (QToolButton* More :
         Bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      More->setAccessibleName(QStringLiteral("More buttons"));
}

void SheetWindow::BuildEditBar() {
  auto* Central = new QWidget(this);
  auto* Column = new QVBoxLayout(Central);
  Column->setContentsMargins(0, 0, 0, 0);
  Column->setSpacing(0);

  auto* Bar = new QWidget(Central);
  Bar->setObjectName(QStringLiteral("pnCell"));
  auto* Row = new QHBoxLayout(Bar);
  Row->setContentsMargins(2, 2, 2, 2);
  FCellRect = new QLabel(QStringLiteral("A1"), Bar);
  FCellRect->setObjectName(QStringLiteral("pnCellRect"));
  FCellRect->setFrameShape(QFrame::Panel);
  FCellRect->setFrameShadow(QFrame::Sunken);
  FCellRect->setAlignment(Qt::AlignCenter);
  FCellRect->setMinimumWidth(90);
  FCellRect->setAutoFillBackground(true);
  QPalette Pal = FCellRect->palette();
  Pal.setColor(QPalette::Window, Pal.color(QPalette::Highlight));
  Pal.setColor(QPalette::WindowText, Pal.color(QPalette::HighlightedText));
  FCellRect->setPalette(Pal);
  FCellRect->setAccessibleName(QStringLiteral("Cell position"));
  FCellTextLabel = new QLabel(QStringLiteral("Cell text = "), Bar);
  FCellTextLabel->setObjectName(QStringLiteral("pnCellText"));
  FCellEdit = new QLineEdit(Bar);
  FCellEdit->setObjectName(QStringLiteral("edtCellEdit"));
  FCellEdit->setFocusPolicy(Qt::ClickFocus);
  FCellEdit->setAccessibleName(QStringLiteral("Cell text"));
  FCellTextLabel->setBuddy(FCellEdit);
  Row->addWidget(FCellRect);
  Row->addWidget(FCellTextLabel);
  Row->addWidget(FCellEdit, 1);
  Column->addWidget(Bar);
  Column->addWidget(FView, 1);
  Column->addWidget(FTabs);
  setCentralWidget(Central);
}

void SheetWindow::BuildStatusBar() {
  const int Widths[3] = {125, 150, 50};
  const char* Names[3] = {"Modified state", "Used area", "Size being resized"};
  for (int I = 0; I < 3; ++I) {
    FStatus[I] = new QLabel(statusBar());
    FStatus[I]->setMinimumWidth(Widths[I]);
    FStatus[I]->setAccessibleName(QString::fromLatin1(Names[I]));
    statusBar()->addWidget(FStatus[I], I == 2 ? 1 : 0);
  }
  statusBar()->setAccessibleName(QStringLiteral("Status"));
}

}  // namespace numora
