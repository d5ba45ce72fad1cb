#pragma once
// One spreadsheet window over a data folder of its own, driven as a user would, with the
// message boxes answered by the test.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "PromptRecorder.h"
#include "SheetView.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/sheet/Workbook.h"

namespace numora::test {

struct TSheetRig {
  QTemporaryDir Dir;
  PromptRecorder Boxes;  // what the window asked and told, and how the "user" answers
  SheetDocument Document{Dir.path(), Boxes};
  std::unique_ptr<SheetWindow> Window;

  TSheetRig() {
    Window = std::make_unique<SheetWindow>(Document);
    Window->show();
    Window->activateWindow();
    (void)QTest::qWaitForWindowActive(Window.get());
  }
  // The messages and questions shown so far.
  size_t Asked() const { return Boxes.Prompts.size(); }
  SheetWindow& W() { return *Window; }
  SheetView& View() { return *Window->View(); }
  sheet::Sheet& S() { return Window->Book().ActiveSheet(); }
  QString Shown(int Col, int Row) {
    return QString::fromStdString(S().GetCell(Col, Row).DisplayText());
  }
  QPoint CellCentre(int Col, int Row) {
    return View().visualRect(View().model()->index(Row, Col)).center();
  }
  void Click(int Col, int Row, Qt::KeyboardModifiers Mods = {}) {
    View().scrollTo(View().model()->index(Row, Col));
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Mods, CellCentre(Col, Row));
  }
  // A key on the grid, as the focused grid receives it.
  void Key(int Key, Qt::KeyboardModifiers Mods = {}) {
    View().setFocus();
    QTest::keyClick(&View(), Qt::Key(Key), Mods);
    QCoreApplication::processEvents();
  }
  // The open in-place editor of the grid.
  QLineEdit* CellEditor() {
    for (QLineEdit* E : View().viewport()->findChildren<QLineEdit*>())
      if (E->isVisible()) return E;
    return nullptr;
  }
  // Types into the active cell of the grid (the key press opens the cell editor); ends
  // with the key given (Enter, Tab, ...).
  void Type(const QString& Text, int End = Qt::Key_Return) {
    View().setFocus();
    QTest::keyClicks(View().viewport(), Text.left(1));
    QLineEdit* Editor = CellEditor();
    if (!Editor) return;
    QTest::keyClicks(Editor, Text.mid(1));
    QTest::keyClick(Editor, Qt::Key(End));
    QCoreApplication::processEvents();
  }
  void Trigger(const char* Name) {
    QAction* A = W().Action(QString::fromLatin1(Name));
    QVERIFY2(A, Name);
    A->trigger();
  }
};

}  // namespace numora::test
