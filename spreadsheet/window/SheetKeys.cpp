#include "SheetKeys.h"

#include <QAction>
#include <QMenu>

#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

SheetKeys::SheetKeys(SheetWindow& Window) : QObject(&Window), FWindow(Window) {
  SheetWindow& W = FWindow;
  W.Action(QStringLiteral("actUndo"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
  W.Action(QStringLiteral("actRedo"))
      ->setShortcuts(
          {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
  for (auto [Name, Key] : {std::pair{"actBold", "Ctrl+B"}, std::pair{"actItalic", "Ctrl+I"},
                           std::pair{"actUnderline", "Ctrl+U"}})
    if (QAction* A = W.Action(QString::fromLatin1(Name)))
      A->setShortcut(QKeySequence(QString::fromLatin1(Key)));

  QAction* Down = W.AddAction("actFillDown", QStringLiteral("&Down"), QStringLiteral("Fill Down"),
                              QKeySequence(QStringLiteral("Ctrl+D")));
  QAction* Right =
      W.AddAction("actFillRight", QStringLiteral("&Right"), QStringLiteral("Fill Right"),
                  QKeySequence(QStringLiteral("Ctrl+R")));
  W.EnableWhileNotEditing(Down);
  W.EnableWhileNotEditing(Right);
  connect(Down, &QAction::triggered, this, [this] { Fill(true); });
  connect(Right, &QAction::triggered, this, [this] { Fill(false); });
  QAction* Next =
      W.AddAction("actNextSheet", QStringLiteral("Next Sheet"), QStringLiteral("Next Sheet"),
                  QKeySequence(QStringLiteral("Ctrl+PgDown")));
  QAction* Previous =
      W.AddAction("actPreviousSheet", QStringLiteral("Previous Sheet"),
                  QStringLiteral("Previous Sheet"), QKeySequence(QStringLiteral("Ctrl+PgUp")));
  connect(Next, &QAction::triggered, this, [this] { StepSheet(1); });
  connect(Previous, &QAction::triggered, this, [this] { StepSheet(-1); });
  // Shortcuts of actions in no menu work only when the window holds them.
  W.addActions({Next, Previous});

  if (QMenu* Edit = W.Menu(QStringLiteral("EditMenu"))) {
    QAction* First = Edit->actions().value(0);
    Edit->insertActions(First,
                        {W.Action(QStringLiteral("actUndo")), W.Action(QStringLiteral("actRedo"))});
    Edit->insertSeparator(First);
    QMenu* FillMenu = new QMenu(QStringLiteral("F&ill"), Edit);
    FillMenu->setObjectName(QStringLiteral("FillMenu"));
    FillMenu->addActions({Down, Right});
    Edit->insertMenu(First, FillMenu);
    Edit->insertSeparator(First);
  }
}

// With one row (or column) selected, the cell above (or on the left) is the source, as in
// every spreadsheet.
void SheetKeys::Fill(bool Down) {
  if (FWindow.CellEditing()) return;
  Sheet& S = FWindow.Book().ActiveSheet();
  Rect R = S.Selection();
  if (Down && R.Height() == 1 && R.Top > 0) --R.Top;
  if (!Down && R.Width() == 1 && R.Left > 0) --R.Left;
  try {
    S.Fill(R, Down);
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
}

void SheetKeys::StepSheet(int Step) {
  Workbook& Book = FWindow.Book();
  // Hidden sheets have no tab to step onto.
  for (int To = Book.ActiveSheetIndex() + Step; To >= 0 && To < Book.SheetCount(); To += Step) {
    if (Book.GetSheet(To).Visibility() == sheet::SheetVisibility::Visible) {
      Book.SetActiveSheet(To);
      return;
    }
  }
}

}  // namespace numora
