// A number changed on the calculator window's tape: double-click or F2 on an operand line,
// a new value typed, the calculation and those that went on from its result recalculated and
// marked, failures on their result lines, Undo Change, and the change kept in the tape file.

#include <QAction>
#include <QLineEdit>

#include "CalcWindowDriver.h"
#include "TapeList.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using numora::test::CalcWindowDriver;
using numora::test::Child;
using numora::test::ReadTapeLines;

class CalcTapeEditTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

  // The row of the N-th line (from 0) reading Text.
  int Row(const QString& Text, int N = 0) const {
    const QStringList Tape = D->Tape();
    for (int I = 0; I < Tape.size(); ++I)
      if (Tape[I] == Text && N-- == 0) return I;
    qFatal("no tape line %s", qPrintable(Text));
  }

  QStringList Marked() const {
    QStringList Lines;
    for (int I = 0; I < D->TapeList()->count(); ++I)
      if (D->TapeList()->item(I)->data(TapeList::RecalculatedRole).toBool())
        Lines << D->TapeList()->item(I)->text();
    return Lines;
  }

  void DoubleClick(int Row) const {
    QListWidget* List = D->TapeList();
    List->scrollToItem(List->item(Row));
    const QPoint At = List->visualItemRect(List->item(Row)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, At);
  }

  QLineEdit* Editor() const { return D->TapeList()->findChild<QLineEdit*>("TapeLineEditor"); }

  // Types Text into the open field and presses Enter.
  void TypeNewValue(const QString& Text) const {
    QLineEdit* Field = Editor();
    QVERIFY(Field);
    QCOMPARE(Field->accessibleName(), QStringLiteral("New value"));
    QTest::keyClicks(Field, Text);
    QTest::keyClick(Field, Qt::Key_Return);
  }

  QString Message() const { return D->Label("ClockLabel")->text(); }

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void aChangedOperandRecalculatesWhatWentOnFromItAndUndoPutsItBack() {
    // 2 + 3 = 5, + 4 on that result = 9, then a calculation of its own, 7 * 2 = 14.
    D->Type(QStringLiteral("2+3=+4=7*2="));
    const QStringList Typed{"2.00", "+",    "3.00", "=", "5.00", "+", "4.00",
                            "=",    "9.00", "7.00", "*", "2.00", "=", "14.00"};
    QCOMPARE(D->TapeEnd(14), Typed);
    const QStringList Before = D->Tape();
    const int Three = Row(QStringLiteral("3.00"));

    DoubleClick(Three);
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("10"));
    QTRY_COMPARE(D->TapeEnd(14), (QStringList{"2.00", "+", "10.00", "=", "12.00", "+", "4.00", "=",
                                              "16.00", "7.00", "*", "2.00", "=", "14.00"}));
    QCOMPARE(D->Tape().size(), Before.size());  // nothing pasted by the double-click
    QCOMPARE(Marked(), (QStringList{"10.00", "12.00", "16.00"}));
    QCOMPARE(Message(), QStringLiteral("Recalculated: Ctrl+Z undoes"));
    auto* Undo = Child<QAction>(D->W(), "UndoChangeAction");
    QVERIFY(Undo->isEnabled());
    QVERIFY(!Child<QAction>(D->W(), "UndoClearAction")->isEnabled());
    // The file follows, keys and all.
    QTRY_VERIFY(ReadTapeLines(D->TapeFile()).contains(QStringLiteral("=\r\n16.00\r\n")));

    QTest::keyClick(&D->W(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(D->Tape(), Before);
    QCOMPARE(Marked(), QStringList());
    QVERIFY(!Undo->isEnabled());
    QTRY_VERIFY(ReadTapeLines(D->TapeFile()).contains(QStringLiteral("=\r\n9.00\r\n")));
  }

  void theCalculatorGoesOnFromTheNewResult() {
    D->Type(QStringLiteral("2+3="));
    DoubleClick(Row(QStringLiteral("3.00")));
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("10"));
    QTRY_COMPARE(D->Display(), QStringLiteral("12.00"));
    D->Type(QStringLiteral("+1="));
    QCOMPARE(D->TapeEnd(4), (QStringList{"+", "1.00", "=", "13.00"}));
    // A new line ends the chance to undo the change; the new lines replay with the rest.
    QVERIFY(!Child<QAction>(D->W(), "UndoChangeAction")->isEnabled());
    D->TapeList()->setCurrentRow(Row(QStringLiteral("10.00")));
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("1"));
    QTRY_COMPARE(D->TapeEnd(4), (QStringList{"+", "1.00", "=", "4.00"}));
  }

  void aFailedReplayShowsTheErrorOnItsResultLine() {
    D->Type(QStringLiteral("8/2="));
    D->TapeList()->setCurrentRow(Row(QStringLiteral("2.00")));
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("0"));
    QTRY_COMPARE(D->TapeEnd(6),
                 (QStringList{"8.00", "/", "0.00", "- - - - ERROR - - - -", "=", "Error!"}));
    QCOMPARE(Message(), QStringLiteral("Division by Zero"));
    QVERIFY(Marked().contains(QStringLiteral("Error!")));
    QCOMPARE(D->Display(), QStringLiteral("Error!"));
    // Undo brings the result back, in the calculator too.
    QTest::keyClick(&D->W(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(D->TapeEnd(5), (QStringList{"8.00", "/", "2.00", "=", "4.00"}));
    QCOMPARE(D->Display(), QStringLiteral("4.00"));
  }

  void otherLinesAreNotChangedAndStillPaste() {
    D->Type(QStringLiteral("2+3="));
    // F2 on a result: told why, no field.
    D->TapeList()->setCurrentRow(Row(QStringLiteral("5.00")));
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QVERIFY(!Editor() || !Editor()->isVisible());
    QCOMPARE(Message(),
             QStringLiteral("Only a number typed into a finished calculation can be changed"));
    // A double-click on it pastes its value, as before.
    DoubleClick(Row(QStringLiteral("5.00")));
    QCOMPARE(D->TapeEnd(3), (QStringList{"=", "5.00", "5.00"}));
    // An unfinished calculation's operand is not changed either; not a number is refused.
    D->Type(QStringLiteral("4*"));
    D->TapeList()->setCurrentRow(Row(QStringLiteral("4.00")));
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QVERIFY(!Editor() || !Editor()->isVisible());
    D->TapeList()->setCurrentRow(Row(QStringLiteral("3.00")));
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("abc"));
    QTRY_COMPARE(Message(), QStringLiteral("Not a number"));
    QCOMPARE(D->Tape()[Row(QStringLiteral("3.00"))], QStringLiteral("3.00"));
  }

  void aTapeReadAtStartCanBeChanged() {
    D->Type(QStringLiteral("1.5*4="));
    D->Stop();
    D->Start();
    QCOMPARE(D->TapeEnd(6), (QStringList{"1.50", "*", "4.00", "=", "6.00", "--End--"}));
    DoubleClick(Row(QStringLiteral("1.50")));
    QTRY_VERIFY(Editor());
    TypeNewValue(QStringLiteral("2.25"));
    QTRY_COMPARE(D->TapeEnd(6), (QStringList{"2.25", "*", "4.00", "=", "9.00", "--End--"}));
  }
};

QTEST_MAIN(CalcTapeEditTest)
#include "CalcTapeEditTest.moc"
