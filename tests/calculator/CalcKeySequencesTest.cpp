// The engine's key sequence tables driven through the calculator window's own keys: every
// key of a sequence is typed as the window offers it (its letter, character or shortcut),
// and the window must end on the display and the tape the engine ends on. So the window and
// numora-cli, both over the one engine, agree on every sequence.

#include <QKeySequence>
#include <sstream>

#include "CalcWindowDriver.h"
#include "NmKeySequenceCases.h"
#include "numora/engine/NmCalcKeys.h"

using namespace numora;
using numora::test::CalcWindowDriver;

Q_DECLARE_METATYPE(const numora::test::TKeyCase*)

namespace {

// Types one calculator key the way a user does: the first of its keyboard keys.
bool TypeKey(QWidget* Window, const TNmCalcKey& Key) {
  const QString Keys = QString::fromLatin1(Key.Keyboard.data(), qsizetype(Key.Keyboard.size()));
  const QString First = Keys.section(QLatin1Char(' '), 0, 0);
  if (Key.Name == ".") {
    QTest::keyClicks(Window, QString::fromStdString(DecimalSeparator()));
  } else if (First == QLatin1String("Enter")) {
    QTest::keyClick(Window, Qt::Key_Return);
  } else if (First == QLatin1String("Backspace")) {
    QTest::keyClick(Window, Qt::Key_Backspace);
  } else if (First == QLatin1String("Delete")) {
    QTest::keyClick(Window, Qt::Key_Delete);
  } else if (First.size() > 1 && First.contains(QLatin1Char('+'))) {
    const QKeyCombination Combo = QKeySequence(First, QKeySequence::PortableText)[0];
    QTest::keyClick(Window, Combo.key(), Combo.keyboardModifiers());
  } else if (First.size() == 1) {
    QTest::keyClicks(Window, First.toLower());
  } else {
    return false;
  }
  return true;
}

QStringList Expected(const numora::test::TKeyCase& Case) {
  QStringList Lines;
  // The window's tape writes the percent line as "% of".
  for (const std::string& L : Case.Tape)
    Lines << (L == "%" ? QStringLiteral("% of") : QString::fromStdString(L));
  return Lines;
}

}  // namespace

class CalcKeySequencesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }

  void theWindowEndsWhereTheEngineEnds_data() {
    QTest::addColumn<const numora::test::TKeyCase*>("testCase");
    int Row = 0;
    for (const auto* Table : numora::test::AllKeyCases)
      for (const numora::test::TKeyCase& Case : *Table) {
        // The window offers no gradians: its angle key switches radians and degrees.
        if (std::string(Case.Setup).find("grad") != std::string::npos) continue;
        const QByteArray Name = QByteArray::number(++Row) + " [" + Case.Setup + "] " + Case.Keys;
        QTest::newRow(Name.constData()) << &Case;
      }
  }

  void theWindowEndsWhereTheEngineEnds() {
    QFETCH(const numora::test::TKeyCase*, testCase);
    const numora::test::TKeyCase& Case = *testCase;
    const std::string Setup = Case.Setup;
    auto On = [&](const char* Word) { return Setup.find(Word) != std::string::npos ? "1" : "0"; };
    CalcWindow::ScreenHeightOverride = 0;
    CalcWindowDriver D;
    QVERIFY(D.Valid());
    QVERIFY(numora::test::WriteText(
        D.IniPath(), QByteArray("[Defaults]\nInitial=0\nDecimals=2\nUsePrefix=") + On("prefix") +
                         "\nUseMemoryHistory=" + On("memhist") + "\nRadians=" +
                         (Setup.find("deg") != std::string::npos ? "0" : "1") + "\n"));
    D.Start();
    QWidget* Window = &D.W();
    std::istringstream In(Case.Keys);
    std::string Token;
    while (In >> Token) {
      if (const TNmCalcKey* Key = FindNmCalcKey(Token)) {
        QVERIFY2(TypeKey(Window, *Key), Token.c_str());
        continue;
      }
      for (char Ch : Token) {  // a number such as 200 is typed digit by digit
        const TNmCalcKey* Single = FindNmCalcKey(std::string_view(&Ch, 1));
        QVERIFY2(Single && TypeKey(Window, *Single), Token.c_str());
      }
    }
    QCOMPARE(D.Display(), QString::fromLatin1(Case.Display));
    QStringList Tape = D.Tape();
    Tape.removeAll(QString());
    QCOMPARE(Tape, Expected(Case));
  }

  // Every key of the key table has a keyboard key in the window (the decimal point's is the
  // locale's separator), and it performs that key: after "4", typing it leaves the window
  // where the key leaves an engine.
  void everyKeyOfTheTableHasAWorkingKeyboardKey_data() {
    QTest::addColumn<QString>("Name");
    for (const TNmCalcKey& Key : NmCalcKeys())
      QTest::newRow(std::string(Key.Name).c_str())
          << QString::fromLatin1(Key.Name.data(), Key.Name.size());
  }
  void everyKeyOfTheTableHasAWorkingKeyboardKey() {
    QFETCH(QString, Name);
    const TNmCalcKey* Key = FindNmCalcKey(Name.toStdString());
    QVERIFY(Key);
    CalcWindow::ScreenHeightOverride = 0;
    CalcWindowDriver D;
    QVERIFY(numora::test::WriteText(D.IniPath(), "[Defaults]\nInitial=0\nDecimals=2\n"));
    D.Start();
    TNmEngineSettings Settings;  // the first run's, as the window read them
    auto Engine = CreateCalcEngine();
    QStringList EngineTape;
    Engine->SetOnTrailAdd(
        [&](INmCalcEngine& E) { EngineTape << QString::fromStdString(E.GetLastTrailLine()); });
    StartCalcEngine(*Engine, Settings);
    for (const TNmCalcKey* K : {FindNmCalcKey("4"), Key}) K->Run(*Engine);

    QVERIFY(TypeKey(&D.W(), *FindNmCalcKey("4")));
    QVERIFY2(TypeKey(&D.W(), *Key), "the key has no keyboard key");
    if (Name == QLatin1String("rand")) {  // a new random number: only its shape can agree
      QCOMPARE(D.Display().size(), 4);
      return;
    }
    QCOMPARE(D.Display(), QString::fromStdString(Engine->GetDisplay()));
    QStringList Tape = D.Tape();
    Tape.removeAll(QString());
    for (QString& L : EngineTape)
      if (L == QLatin1String("%")) L = QStringLiteral("% of");
    QCOMPARE(Tape, EngineTape);
  }
};

QTEST_MAIN(CalcKeySequencesTest)
#include "CalcKeySequencesTest.moc"
