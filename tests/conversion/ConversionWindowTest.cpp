// The unit conversion window driven as a user drives it, against a recording calculator.
// Expected values come from the units' definitions (1 ft = 0.3048 m exactly, °F = °C x 9/5
// + 32), worked out with Python's fractions and decimal modules.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "CalcLinkRecorder.h"
#include "PromptRecorder.h"
#include "numora/conversion/ConversionWindow.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmNumberEdit.h"

using namespace numora;

namespace {

// One window over a fresh settings folder (optionally with an ini file already in it).
struct TRig {
  QTemporaryDir Dir;
  std::unique_ptr<DataModule> Data;
  test::CalcLinkRecorder Calc;
  test::PromptRecorder Prompts;
  std::unique_ptr<ConversionWindow> Window;

  explicit TRig(const QByteArray& Ini = {}) {
    if (!Ini.isEmpty()) {
      QFile F(Dir.filePath(QStringLiteral("numora.ini")));
      F.open(QIODevice::WriteOnly);
      F.write(Ini);
    }
    Data = std::make_unique<DataModule>(Dir.path());
    Open();
  }
  void Open() { Window = std::make_unique<ConversionWindow>(*Data, Calc, Prompts); }
  // What the window told the user, in order (each an error message).
  QStringList Errors() const {
    QStringList Texts;
    for (const auto& M : Prompts.Messages()) {
      if (M.Kind == TMessageKind::Error) Texts << M.Text;
    }
    return Texts;
  }
  // Ends the window as the program's end does (it writes its settings) and makes a new one.
  void Reopen() {
    Window.reset();
    Data = std::make_unique<DataModule>(Dir.path());
    Open();
  }
  QString IniText() const {
    QFile F(Dir.filePath(QStringLiteral("numora.ini")));
    F.open(QIODevice::ReadOnly);
    return QString::fromUtf8(F.readAll());
  }

  template <class T>
  T* Get(const char* Name) const {
    T* W = Window->findChild<T*>(QString::fromLatin1(Name));
    if (!W) qFatal("no control %s", Name);
    return W;
  }
  QComboBox* Types() const { return Get<QComboBox>("UnitsCombo"); }
  QComboBox* From() const { return Get<QComboBox>("FromUnitsCombo"); }
  QComboBox* To() const { return Get<QComboBox>("ToUnitsCombo"); }
  TNmFloatEdit* Value() const { return Get<TNmFloatEdit>("ValueEdit"); }
  TNmFloatEdit* Result() const { return Get<TNmFloatEdit>("ResultEdit"); }
  QSpinBox* Decimals() const { return Get<QSpinBox>("DecimalsSpin"); }

  // Picks an entry as a user does: the list's activation, not a silent index change.
  static void Pick(QComboBox* Combo, const QString& Text) {
    const int I = Combo->findText(Text);
    if (I < 0) qFatal("no entry %s", qPrintable(Text));
    Combo->setCurrentIndex(I);
    emit Combo->activated(I);
  }
  void Click(const char* Name) const { QTest::mouseClick(Get<QToolButton>(Name), Qt::LeftButton); }
  void TypeValue(const QString& Text) const {
    Value()->selectAll();
    QTest::keyClicks(Value(), Text);
  }
};

QStringList Entries(const QComboBox* Combo) {
  QStringList L;
  for (int I = 0; I < Combo->count(); ++I) L << Combo->itemText(I);
  return L;
}

bool CloseTo(long double A, long double B) {
  return std::fabs(A - B) <= 8 * LDBL_EPSILON * std::fabs(B);
}

}  // namespace

class ConversionWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void FirstStartConvertsOneCelsiusToFahrenheit() {
    TRig R;
    QCOMPARE(R.Types()->currentText(), QStringLiteral("Temperature"));
    QCOMPARE(Entries(R.From()), (QStringList{"Celsius", "Fahrenheit", "Kelvin", "Rankine",
                                             QString::fromUtf8("Réaumur")}));
    QCOMPARE(R.From()->currentText(), QStringLiteral("Celsius"));
    QCOMPARE(R.To()->currentText(), QStringLiteral("Fahrenheit"));
    QCOMPARE(R.Value()->text(), QStringLiteral("1.00"));
    QCOMPARE(R.Result()->text(), QStringLiteral("33.80"));
    QCOMPARE(R.Decimals()->value(), 2);
    QVERIFY(R.Errors().isEmpty());
    // Opened from a calculator that shows 0, as at the first start, the window keeps its 1.
    R.Calc.Value = 0;
    R.Window->OpenFromCalculator();
    QCOMPARE(R.Value()->text(), QStringLiteral("1.00"));
    QCOMPARE(R.Result()->text(), QStringLiteral("33.80"));
  }

  // Nothing typed converts nothing, and a number beyond the range is no 0: the result goes
  // and says why, and Transfer enters nothing.
  void EmptyOrOutOfRangeValueConvertsNothing_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Reason");
    QTest::addColumn<bool>("Told");
    QTest::newRow("empty") << QString() << QStringLiteral("Enter a value to convert") << false;
    QTest::newRow("1e5000") << QStringLiteral("1e5000") << QStringLiteral("Number out of range")
                            << true;
    QTest::newRow("-1e5000") << QStringLiteral("-1e5000") << QStringLiteral("Number out of range")
                             << true;
  }
  void EmptyOrOutOfRangeValueConvertsNothing() {
    QFETCH(QString, Typed);
    QFETCH(QString, Reason);
    QFETCH(bool, Told);
    TRig R;
    R.Window->show();
    R.Value()->setFocus();
    R.Value()->selectAll();
    if (Typed.isEmpty())
      QTest::keyClick(R.Value(), Qt::Key_Delete);
    else
      R.TypeValue(Typed);
    QCOMPARE(R.Result()->text(), QString());
    QCOMPARE(R.Result()->placeholderText(), Reason);
    QVERIFY(R.Errors().isEmpty());  // typing is not interrupted by a message box
    R.Click("TransferBtn");
    QCOMPARE(R.Errors(), Told ? QStringList{Reason} : QStringList{});
    QVERIFY(R.Calc.Tape.empty());
    QVERIFY(R.Calc.Entered.empty());
    // A good value brings the result back.
    R.TypeValue(QStringLiteral("100"));
    QCOMPARE(R.Result()->text(), QStringLiteral("212.00"));
    QCOMPARE(R.Result()->placeholderText(), QString());
  }

  void UnitListsAreSortedCaseInsensitively() {
    // Python's sorted(key=str.casefold) gives this order; a byte-wise sort would put "KPL"
    // before "Kilometres" and "MPG" before "Miles".
    TRig R;
    TRig::Pick(R.Types(), QStringLiteral("Fuel Consumption"));
    QCOMPARE(Entries(R.From()),
             (QStringList{"Kilometres per Litre", "KPL", "Litres per 100 Kilometres",
                          "Miles per Gallon (UK)", "Miles per Gallon (US)", "Miles per Litre",
                          "MPG (UK)", "MPG (US)"}));
    // A new type starts from its first unit to its second and converts at once:
    // 1 degree = pi/180 rad = 10/9 grad.
    TRig::Pick(R.Types(), QStringLiteral("Angles"));
    QCOMPARE(R.From()->currentText(), QStringLiteral("Degrees"));
    QCOMPARE(R.To()->currentText(), QStringLiteral("Grads"));
    QCOMPARE(R.Result()->text(), QStringLiteral("1.11"));
  }

  void TransferWritesTwoTapeLinesAndEntersTheFullResult() {
    TRig R;
    TRig::Pick(R.Types(), QStringLiteral("Distance"));
    TRig::Pick(R.From(), QStringLiteral("Metres"));
    TRig::Pick(R.To(), QStringLiteral("Feet"));
    R.TypeValue(QStringLiteral("100"));
    R.Click("TransferBtn");
    QCOMPARE(R.Calc.Tape, (std::vector<std::string>{"100 Metres", "to Feet ="}));
    QCOMPARE(R.Calc.Entered.size(), size_t(1));
    // 100 / 0.3048 = 328.08398950131233595800524934...
    QVERIFY(CloseTo(R.Calc.Entered[0], 328.083989501312335958005249343832L));
    QCOMPARE(R.Result()->text(), QStringLiteral("328.08"));
    QVERIFY(R.Window->isHidden());  // Transfer never shows or hides the window itself
  }

  void ResultFollowsTypingEnterAndLeavingTheField() {
    TRig R;
    R.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(R.Window.get()));
    R.Value()->setFocus();
    R.TypeValue(QStringLiteral("1x0/0"));                    // letters are not typed
    QCOMPARE(R.Value()->text(), QStringLiteral("100"));      // the typed text is left alone
    QCOMPARE(R.Result()->text(), QStringLiteral("212.00"));  // while typing
    R.TypeValue(QStringLiteral("-40"));
    QTest::keyClick(R.Value(), Qt::Key_Return);
    QCOMPARE(R.Result()->text(), QStringLiteral("-40.00"));
    QCOMPARE(QApplication::focusWidget(), R.Value());
    // Leaving the field formats its value.
    R.TypeValue(QStringLiteral("1234.5"));
    QTest::keyClick(R.Value(), Qt::Key_Tab);
    QCOMPARE(R.Value()->text(), QStringLiteral("1,234.50"));
    QCOMPARE(R.Result()->text(), QStringLiteral("2,254.10"));
    QVERIFY(R.Errors().isEmpty());
  }

  void GuardErrorIsToldAndKeepsThePreviousResult() {
    TRig R;
    TRig::Pick(R.From(), QStringLiteral("Kelvin"));
    QCOMPARE(R.Result()->text(), QStringLiteral("-457.87"));  // 1 K = -272.15 C
    R.TypeValue(QStringLiteral("-300"));
    // Typing does not interrupt with a message box, but the result of the last value the
    // typing could convert ("-" or "-30") goes at once and the reason shows in its place.
    const QString Reason = QStringLiteral("Temperature cannot be below 0 Kelvin");
    QVERIFY(R.Errors().isEmpty());
    QCOMPARE(R.Result()->text(), QString());
    QCOMPARE(R.Result()->placeholderText(), Reason);
    QTest::keyClick(R.Value(), Qt::Key_Return);
    QCOMPARE(R.Errors(), QStringList{Reason});
    QCOMPARE(R.Result()->text(), QString());
    // Go again: the refusal is told again, not replaced by the last good result.
    R.Click("GoBtn");
    QCOMPARE(R.Errors().size(), 2);
    // A Transfer that meets the refusal writes and enters nothing.
    R.Click("TransferBtn");
    QCOMPARE(R.Errors().size(), 3);
    QVERIFY(R.Calc.Tape.empty());
    QVERIFY(R.Calc.Entered.empty());
  }

  void NewUnitsMeetNoGuardOfTheOldOnes() {
    // The temperature convertor last held Kelvin. Back on Temperature the lists restart at
    // Celsius to Fahrenheit, and -10 C is converted as such, never checked against 0 K.
    TRig R;
    TRig::Pick(R.From(), QStringLiteral("Kelvin"));
    TRig::Pick(R.Types(), QStringLiteral("Distance"));
    R.TypeValue(QStringLiteral("-10"));
    TRig::Pick(R.Types(), QStringLiteral("Temperature"));
    QVERIFY2(R.Errors().isEmpty(), qPrintable(R.Errors().join('|')));
    QCOMPARE(R.Result()->text(), QStringLiteral("14.00"));  // -10 x 9/5 + 32
  }

  void DecimalsShapeBothFields() {
    TRig R;
    R.Decimals()->setValue(0);
    QCOMPARE(R.Value()->text(), QStringLiteral("1"));
    QCOMPARE(R.Result()->text(), QStringLiteral("34"));
    R.Decimals()->setValue(10);
    // The full value survived the whole-number display.
    QCOMPARE(R.Result()->text(), QStringLiteral("33.8000000000"));
    R.Decimals()->setValue(11);
    QCOMPARE(R.Decimals()->value(), 10);
    R.Decimals()->setValue(-1);
    QCOMPARE(R.Decimals()->value(), 0);
  }

  void SwapExchangesTheUnits() {
    TRig R;
    R.Click("SwapBtn");
    QCOMPARE(R.From()->currentText(), QStringLiteral("Fahrenheit"));
    QCOMPARE(R.To()->currentText(), QStringLiteral("Celsius"));
    QCOMPARE(R.Result()->text(), QStringLiteral("-17.22"));  // (1 - 32) x 5/9
  }

  void CopyingTheResultGivesItsFullPrecision() {
    TRig R;
    TRig::Pick(R.Types(), QStringLiteral("Distance"));
    TRig::Pick(R.From(), QStringLiteral("Metres"));
    TRig::Pick(R.To(), QStringLiteral("Feet"));
    R.TypeValue(QStringLiteral("100"));
    QTest::keyClick(R.Value(), Qt::Key_Return);
    R.Result()->selectAll();
    QTest::keySequence(R.Result(), QKeySequence::Copy);
    // 18 significant digits of 328.0839895013123359580...
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("328.083989501312336"));
  }

  void ListsFindAUnitByItsFirstLetters() {
    TRig R;
    R.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(R.Window.get()));
    R.From()->setFocus();
    QTest::keyClicks(R.From(), QStringLiteral("ra"));
    QCOMPARE(R.From()->currentText(), QStringLiteral("Rankine"));
    // The choice converts: 1 R = 1 - 459.67 F.
    QCOMPARE(R.Result()->text(), QStringLiteral("-458.67"));
  }

  void TabOrderAndMnemonicsReachEveryControl() {
    TRig R;
    R.Window->show();
    R.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(R.Window.get()));
    R.Types()->setFocus();
    const char* Order[] = {"ValueEdit",    "FromUnitsCombo", "ResultEdit",
                           "ToUnitsCombo", "DecimalsSpin",   "SwapBtn",
                           "GoBtn",        "TransferBtn",    "HideBtn"};
    for (const char* Name : Order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(Name));
    }
    // Each label's mnemonic reaches its control, the read-only result among them.
    const std::pair<char, const char*> Mnemonics[] = {
        {'Y', "UnitsCombo"}, {'U', "ValueEdit"},    {'N', "FromUnitsCombo"},
        {'Q', "ResultEdit"}, {'I', "ToUnitsCombo"}, {'D', "DecimalsSpin"}};
    for (const auto& [Key, Name] : Mnemonics) {
      QTest::keyClick(R.Window.get(), Qt::Key(Key), Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(Name));
    }
    QTest::keyClick(R.Window.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(R.Window->isHidden());  // a button's mnemonic clicks it after a short flash
  }

  void EveryControlHasAnAccessibleName() {
    TRig R;
    R.Window->show();
    // The two value fields share a hint but not a name.
    QCOMPARE(R.Value()->accessibleName(), QStringLiteral("Value to convert"));
    QCOMPARE(R.Result()->accessibleName(), QStringLiteral("Converted value"));
    int Controls = 0;
    QWidget* Panel = R.Get<QWidget>("ConversionPanel");
    for (QWidget* W : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (qobject_cast<QLabel*>(W) || W->focusPolicy() == Qt::NoFocus) continue;
      QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
      QVERIFY(A);
      QVERIFY2(!A->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(W->objectName()));
      ++Controls;
    }
    QVERIFY(Controls >= 10);
  }

  void SettingsPersistAndHideKeepsEverything() {
    TRig R;
    TRig::Pick(R.Types(), QStringLiteral("Distance"));
    TRig::Pick(R.From(), QStringLiteral("Metres"));
    TRig::Pick(R.To(), QStringLiteral("Feet"));
    R.Decimals()->setValue(4);
    R.TypeValue(QStringLiteral("45"));
    QTest::keyClick(R.Value(), Qt::Key_Return);
    R.Window->show();
    R.Click("HideBtn");
    QVERIFY(R.Window->isHidden());
    R.Window->show();
    QCOMPARE(R.Types()->currentText(), QStringLiteral("Distance"));
    QCOMPARE(R.From()->currentText(), QStringLiteral("Metres"));
    QCOMPARE(R.To()->currentText(), QStringLiteral("Feet"));
    QCOMPARE(R.Value()->text(), QStringLiteral("45"));
    QCOMPARE(R.Result()->text(), QStringLiteral("147.6378"));  // 45 / 0.3048
    // Opening from the calculator takes its value and keeps the rest.
    R.Calc.Value = 2;
    R.Window->hide();
    R.Window->OpenFromCalculator();
    QCOMPARE(R.Value()->text(), QStringLiteral("2.0000"));
    QCOMPARE(R.Result()->text(), QStringLiteral("6.5617"));

    const int FromIndex = R.From()->currentIndex(), ToIndex = R.To()->currentIndex();
    R.Reopen();  // the program's end writes the four keys; the next start reads them
    const QString Ini = R.IniText();
    QVERIFY2(Ini.contains(QStringLiteral("Units=1")), qPrintable(Ini));
    QVERIFY(Ini.contains(QStringLiteral("FromUnits=%1").arg(FromIndex)));
    QVERIFY(Ini.contains(QStringLiteral("ToUnits=%1").arg(ToIndex)));
    QVERIFY(Ini.contains(QStringLiteral("UnitDec=4")));
    QCOMPARE(R.Types()->currentText(), QStringLiteral("Distance"));
    QCOMPARE(R.From()->currentText(), QStringLiteral("Metres"));
    QCOMPARE(R.To()->currentText(), QStringLiteral("Feet"));
    QCOMPARE(R.Decimals()->value(), 4);
    // The value is not kept: a new window converts 1 (metre) again.
    QCOMPARE(R.Result()->text(), QStringLiteral("3.2808"));
  }

  void StoredIndicesBeyondTheListsLeaveThemUnselected() {
    struct TCase {
      const char* Ini;
      int Type, From, To;
    };
    const TCase Cases[] = {
        {"[Defaults]\nUnits=0\nFromUnits=99\nToUnits=2\n", 0, -1, 2},
        {"[Defaults]\nUnits=0\nFromUnits=-3\nToUnits=4\n", 0, -1, 4},
        {"[Defaults]\nUnits=25\nFromUnits=0\nToUnits=1\n", -1, -1, -1},
        {"[Defaults]\nUnits=-1\n", -1, -1, -1},
    };
    for (const TCase& C : Cases) {
      TRig R(C.Ini);
      QCOMPARE(R.Types()->currentIndex(), C.Type);
      QCOMPARE(R.From()->currentIndex(), C.From);
      QCOMPARE(R.To()->currentIndex(), C.To);
      // Nothing converts and nothing is transferred until the user picks a unit.
      const QString Before = R.Result()->text();
      R.TypeValue(QStringLiteral("5"));
      R.Click("GoBtn");
      R.Click("TransferBtn");
      QCOMPARE(R.Result()->text(), Before);
      QVERIFY(R.Calc.Tape.empty());
      QVERIFY(R.Calc.Entered.empty());
      QVERIFY(R.Errors().isEmpty());
    }
  }

  // The window stands beside its parent, the calculator window.
  void PlacementSnapsToTheCalculator() {
    struct TCase {
      QRect Calc;
      int X, Y;
    };
    QWidget Calculator;  // outlives the window it parents
    TRig R;
    R.Window = std::make_unique<ConversionWindow>(*R.Data, R.Calc, R.Prompts, &Calculator);
    R.Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(R.Window.get()));
    const QSize Size = R.Window->frameGeometry().size();
    const QRect Screen = R.Window->screen()->availableGeometry();
    const int Bottom = Screen.bottom() + 1 - Size.height();
    const TCase Cases[] = {
        {{100, 400, 250, 480}, 100, 400 - Size.height()},  // room above: above
        {{100, 100, 250, 100}, 100, 200},                  // no room above: below
        {{-40, 400, 250, 480}, 0, 400 - Size.height()},    // left edge
        {{Screen.right() - 100, 400, 250, 480},
         Screen.right() + 1 - Size.width(),
         400 - Size.height()},  // right edge
        // Room neither above nor below (a tall calculator at the top of a low screen): the
        // window stays on the screen, over the calculator, never below the screen's edge.
        {{0, 30, 250, Screen.height() - 40}, 0, Bottom},
        {{0, 0, 250, Screen.height()}, 0, Bottom},
    };
    for (const TCase& C : Cases) {
      // The case gives the calculator's frame, title bar included.
      Calculator.setGeometry(C.Calc);
      const QRect Inner = Calculator.geometry(), Frame = Calculator.frameGeometry();
      Calculator.setGeometry(C.Calc.marginsRemoved(
          QMargins(Inner.left() - Frame.left(), Inner.top() - Frame.top(),
                   Frame.right() - Inner.right(), Frame.bottom() - Inner.bottom())));
      QCOMPARE(Calculator.frameGeometry(), C.Calc);
      R.Window->hide();
      R.Window->show();
      QCOMPARE(R.Window->frameGeometry().topLeft(), QPoint(C.X, C.Y));
      QVERIFY(Screen.contains(R.Window->frameGeometry()));
    }
    QVERIFY(R.Errors().isEmpty());
  }
};

QTEST_MAIN(ConversionWindowTest)
#include "ConversionWindowTest.moc"
