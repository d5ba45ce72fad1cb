#include "SheetTabsMenu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QTabBar>

#include "numora/SheetWindow.h"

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

  QTabBar* Tabs = FWindow.SheetTabs();
  connect(Tabs, &QTabBar::tabBarDoubleClicked, this, [this](int Index) {
    if (Index >= 0) RenameSheet(Index);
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

}  // namespace numora
