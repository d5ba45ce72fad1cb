// The calculator window's keys and displays: typed keys click their buttons, calculations
// show on the display and the tape, the clipboard, the modifiers, the angle unit,
// decimals, memory, the special functions and the locale's separators.

#include <QClipboard>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <clocale>
#include <vector>

#include "CalcWindowDriver.h"
#include "numora/engine/NmLocale.h"
#include "numora/ui/NmQtColors.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using numora::test::CalcWindowDriver;
using numora::test::Child;

class CalcKeysTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void theLocaleHookKeepsTheCNumberNotation() {
    // Stands for the system locale QApplication adopts; only "C" writes 1.5 with a point
    // whatever the regional settings are.
    QVERIFY(std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr);
    InstallQtLocaleHook();
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
  }

  void typingACalculationShowsTheResultAndTheTape() {
    D->Type(QStringLiteral("12+3*2"));
    QTest::keyClick(&D->W(), Qt::Key_Return);
    QCOMPARE(D->Display(), QStringLiteral("18.00"));
    QCOMPARE(D->TapeEnd(7), (QStringList{"12.00", "+", "3.00", "*", "2.00", "=", "18.00"}));
    QCOMPARE(D->Tape().size(), 10);  // seven lines took the places of seven blank ones
    QCOMPARE(D->Tape().first(), QString());
    QCOMPARE(D->TapeList()->currentRow(), 9);
  }

  void everyKeyClicksItsButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button");
    struct Row {
      int Key;
      const char* Text;
      int Mods;
      const char* Button;
    };
    const Row Rows[] = {
        {Qt::Key_Backspace, "\b", 0, "BackspaceBtn"},
        {Qt::Key_Return, "\r", 0, "EqualsBtn"},
        {Qt::Key_Equal, "=", 0, "EqualsBtn"},
        {Qt::Key_Percent, "%", 0, "PercentBtn"},
        {Qt::Key_ParenLeft, "(", 0, "LeftBracketBtn"},
        {Qt::Key_ParenRight, ")", 0, "RightBracketBtn"},
        {Qt::Key_Asterisk, "*", 0, "MultiplyBtn"},
        {Qt::Key_Plus, "+", 0, "AddBtn"},
        {Qt::Key_Minus, "-", 0, "SubtractBtn"},
        {Qt::Key_Slash, "/", 0, "DivideBtn"},
        {Qt::Key_0, "0", 0, "ZeroBtn"},
        {Qt::Key_7, "7", 0, "SevenBtn"},
        {Qt::Key_A, "a", 0, "AllClearBtn"},
        {Qt::Key_C, "C", 0, "ClearBtn"},
        {Qt::Key_G, "g", 0, "Log2Btn"},
        {Qt::Key_H, "h", 0, "HypBtn"},
        {Qt::Key_I, "i", 0, "InvBtn"},
        {Qt::Key_L, "l", 0, "LogBtn"},
        {Qt::Key_M, "m", 0, "MemoryAddBtn"},
        {Qt::Key_N, "n", 0, "LnBtn"},
        {Qt::Key_O, "o", 0, "CosBtn"},
        {Qt::Key_P, "p", 0, "PiBtn"},
        {Qt::Key_R, "r", 0, "MemoryRecallBtn"},
        {Qt::Key_S, "s", 0, "SinBtn"},
        {Qt::Key_S, "S", 0, "SinBtn"},
        {Qt::Key_T, "t", 0, "TanBtn"},
        {Qt::Key_AsciiCircum, "^", 0, "PowerBtn"},
        {Qt::Key_Underscore, "_", 0, "ChangeSignBtn"},
        {Qt::Key_Period, ".", 0, "PointBtn"},
        {Qt::Key_C, "c", Qt::ControlModifier, "CopyBtn"},
        {Qt::Key_Insert, "", Qt::ControlModifier, "CopyBtn"},
        {Qt::Key_V, "v", Qt::ControlModifier, "PasteBtn"},
        {Qt::Key_Insert, "", Qt::ShiftModifier, "PasteBtn"},
        {Qt::Key_X, "x", 0, ""},  // no button
        {Qt::Key_V, "v", 0, ""},
        {Qt::Key_C, "c", Qt::ControlModifier | Qt::ShiftModifier, ""},
    };
    for (const Row& R : Rows)
      QTest::addRow("%s%s%d", R.Text[0] >= ' ' ? R.Text : "ctl", R.Button, R.Mods)
          << R.Key << QString::fromLatin1(R.Text) << R.Mods << QString::fromLatin1(R.Button);
  }

  void everyKeyClicksItsButton() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> Spies;
    for (QToolButton* B : Child(D->W(), "MainPanel")->findChildren<QToolButton*>())
      Spies.emplace_back(B->objectName(), std::make_unique<QSignalSpy>(B, &QToolButton::clicked));
    QVERIFY(Spies.size() > 50);
    QKeyEvent Press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&D->W(), &Press);
    for (auto& [Name, Spy] : Spies)
      QVERIFY2(Spy->count() == (Name == button ? 1 : 0), qPrintable(Name));
  }

  void keysReachTheWindowAfterAMouseClick() {
    D->W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&D->W()));
    D->Click("SevenBtn");
    QTest::mouseClick(Child<QSpinBox>(D->W(), "DecimalsSpin"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Child(D->W(), "CalcPanel"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("+1="));
    QCOMPARE(D->Display(), QStringLiteral("8.00"));
  }

  void escapeAndCtrlXCloseTheWindow() {
    QVERIFY(D->W().isVisible());
    QTest::keyClick(&D->W(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!D->W().isVisible());
    D->W().show();
    QTest::keyClick(&D->W(), Qt::Key_Escape);
    QVERIFY(!D->W().isVisible());
  }

  void aSecondOperatorReentersTheValueAboveTheLastLine() {
    D->Type(QStringLiteral("5+"));
    QVERIFY(D->W().OperatorPending());
    D->Type(QStringLiteral("*"));
    QVERIFY(D->W().OperatorPending());
    QCOMPARE(D->TapeEnd(4), (QStringList{"5.00", "+", "5.00", "*"}));
    D->Type(QStringLiteral("2="));
    QCOMPARE(D->Display(), QStringLiteral("15.00"));  // 5 + 5 * 2
  }

  void powerDoesNotMarkAnOperatorPending() {
    D->Type(QStringLiteral("2^3="));
    QVERIFY(!D->W().OperatorPending());
    QCOMPARE(D->Display(), QStringLiteral("8.00"));
    QCOMPARE(D->TapeEnd(5), (QStringList{"2.00", "x ^ y", "3.00", "=", "8.00"}));
  }

  void aSecondOperatorWithASingleTapeLineEntersNothing() {
    D->Type(QStringLiteral("5+"));
    QVERIFY(D->W().OperatorPending());
    // No line above the last one to re-enter: nothing is read outside the tape.
    D->SetTape({QStringLiteral("7.00")});
    D->Type(QStringLiteral("*"));
    QVERIFY(D->W().OperatorPending());
    QCOMPARE(D->Tape(), (QStringList{"7.00", "*"}));
    QCOMPARE(D->Display(), QStringLiteral("5.00"));
  }

  void pasteTakesTextOnly() {
    QGuiApplication::clipboard()->setText(QStringLiteral(" 1,234.5 "));
    D->Type(QStringLiteral("5+"));
    QTest::keyClick(&D->W(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(D->Display(), QStringLiteral("1,234.50"));
    QCOMPARE(D->TapeEnd(2), (QStringList{"Paste from Clipboard", "1,234.50"}));
    QVERIFY(!D->W().OperatorPending());

    // Text that is no number enters nothing and adds no tape line; the line under the
    // display says why until the next key.
    const QStringList Kept = D->Tape();
    for (const char* Text : {"abc", "12abc", "1,2,3.4.5", "", "--1"}) {
      QGuiApplication::clipboard()->setText(QString::fromLatin1(Text));
      D->Click("PasteBtn");
      QCOMPARE(D->Display(), QStringLiteral("1,234.50"));
      QCOMPARE(D->Tape(), Kept);
      QCOMPARE(D->Label("ClockLabel")->text(), QStringLiteral("The clipboard holds no number"));
    }
    D->Type(QStringLiteral("7"));
    QVERIFY(D->Label("ClockLabel")->text() != QStringLiteral("The clipboard holds no number"));
    D->Type(QStringLiteral("="));

    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(Picture);
    D->Type(QStringLiteral("+"));
    const QStringList Before = D->Tape();
    D->Click("PasteBtn");
    QCOMPARE(D->Tape(), Before);
    QVERIFY(D->W().OperatorPending());
  }

  void copyPutsTheDisplayedTextOnTheClipboard() {
    D->Type(QStringLiteral("1234.5"));
    QTest::keyClick(&D->W(), Qt::Key_Return);
    QTest::keyClick(&D->W(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,234.50"));
    QCOMPARE(D->Tape().last(), QStringLiteral("Copy to Clipboard"));
    D->Click("CopyMemoryBtn");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0.00"));
  }

  // Both buttons show what the engine holds: both pressed when both flags are on.
  void inverseAndHyperbolicShowTheEnginesFlags() {
    QToolButton* Inv = D->Button("InvBtn");
    QToolButton* Hyp = D->Button("HypBtn");
    D->Click("InvBtn");
    D->Click("HypBtn");
    QVERIFY(Inv->isChecked());
    QVERIFY(Hyp->isChecked());
    D->Click("InvBtn");  // pressing a pressed one releases it, in the engine too
    QVERIFY(!Inv->isChecked());
    QVERIFY(Hyp->isChecked());
    D->Click("InvBtn");
    QVERIFY(Inv->isChecked());
    // The engine keeps both: the next function is the inverse hyperbolic one.
    D->Click("SinBtn");
    QCOMPARE(D->Tape().last(), QStringLiteral("arsinh"));
    D->Type(QStringLiteral("1"));  // the engine clears its flags: both buttons are released
    QVERIFY(!Inv->isChecked());
    QVERIFY(!Hyp->isChecked());
    D->Click("SinBtn");
    QCOMPARE(D->Tape().last(), QStringLiteral("sin"));
  }

  void angleToggleDecimalsAndMemory() {
    D->Click("RadBtn");
    QCOMPARE(D->Button("RadBtn")->text(), QStringLiteral("deg"));
    QCOMPARE(D->Label("ValueDisplay")->palette().color(QPalette::Window),
             ToQColor(clInactiveCaption));
    QCOMPARE(D->Tape().last(), QStringLiteral("deg"));
    Child<QSpinBox>(D->W(), "DecimalsSpin")->stepBy(2);
    QCOMPARE(D->Display(), QStringLiteral("0.0000"));
    QCOMPARE(D->Memory(), QStringLiteral("0.0000"));
    D->Type(QStringLiteral("2+3m"));
    QCOMPARE(D->Memory(), QStringLiteral("5.0000"));
    QCOMPARE(D->TapeEnd(2), (QStringList{"M+", "[M: 5.0000 ]"}));
    QTest::mouseDClick(D->Label("MemoryDisplay"), Qt::LeftButton);
    QCOMPARE(D->Tape().last(), QStringLiteral("[M: 5.0000 ]"));
    QCOMPARE(D->Tape().at(D->Tape().size() - 2), QStringLiteral("MR"));
  }

  void specialFunctionsMenu() {
    auto* Menu = Child<QMenu>(D->W(), "FunctionsMenu");
    QCOMPARE(Menu->actions().size(), 10);
    QCOMPARE(Menu->actions().at(4)->text(), QStringLiteral("Ln of Gamma (x)"));
    D->Click("FunctionsBtn");
    QTRY_VERIFY(Menu->isVisible());
    D->Type(QStringLiteral("5+2.5"));
    Menu->actions().at(9)->trigger();  // round, ties to even
    Menu->close();
    QCOMPARE(D->Display(), QStringLiteral("2.00"));
    QVERIFY(!D->W().OperatorPending());
    D->Type(QStringLiteral("="));
    QCOMPARE(D->Display(), QStringLiteral("7.00"));
    Menu->actions().at(7)->trigger();
    QCOMPARE(D->Display(), QStringLiteral("299,792,458.00"));
  }

  void commaLocale() {
    D->Stop();
    SetLocaleHook([] { return TNmSeparators{",", "."}; });
    D->Start();
    QCOMPARE(D->Button("PointBtn")->text(), QStringLiteral(","));
    D->Type(QStringLiteral("1,5"));
    QCOMPARE(D->Display(), QStringLiteral("1,5"));
    D->Type(QStringLiteral("."));
    QCOMPARE(D->Display(), QStringLiteral("1,5"));
    D->Click("ClearBtn");
    QTest::keyClick(&D->W(), Qt::Key_Period, Qt::KeypadModifier);
    QCOMPARE(D->Display(), QStringLiteral("0,"));
  }

  // Run once more under a German locale by ctest: the hook reads the system's separators.
  void systemLocaleSeparators() {
    const QLocale System = QLocale::system();
    const QString Point = System.decimalPoint();
    QCOMPARE(D->Button("PointBtn")->text(), Point);
    D->Type(QStringLiteral("1234") + Point + QStringLiteral("5="));
    QCOMPARE(D->Display(), QStringLiteral("1") + System.groupSeparator() + QStringLiteral("234") +
                               Point + QStringLiteral("50"));
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("de_DE")))
      QCOMPARE(Point, QStringLiteral(","));
  }
};

QTEST_MAIN(CalcKeysTest)
#include "CalcKeysTest.moc"
