// The fraction window and its field driven as a user drives them, against a recording
// calculator. Expected values are exact fractions (Python's fractions module).

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CalcLinkRecorder.h"
#include "PromptRecorder.h"
#include "numora/fractions/FractionWindow.h"
#include "numora/fractions/NmFractEdit.h"
#include "numora/ui/DataModule.h"

using namespace numora;

namespace {

struct TRig {
  QTemporaryDir Dir;
  DataModule Data{Dir.path()};
  test::CalcLinkRecorder Calc;
  test::PromptRecorder Prompts;
  std::unique_ptr<FractionWindow> Window;

  // Opens the window as the calculator's fraction button does, with its current value.
  explicit TRig(extended Value) {
    Calc.Value = Value;
    Window = std::make_unique<FractionWindow>(Data, Calc, Prompts);
    Window->SetValue(Calc.CurrentValue());
    Window->show();
  }
  // What the window told the user, in order (each an error message).
  QStringList Errors() const {
    QStringList Texts;
    for (const auto& M : Prompts.Messages()) {
      if (M.Kind == TMessageKind::Error) Texts << M.Text;
    }
    return Texts;
  }
  template <class T>
  T* Get(const char* Name) const {
    T* W = Window->findChild<T*>(QString::fromLatin1(Name));
    if (!W) qFatal("no control %s", Name);
    return W;
  }
  TNmFractEdit* Field() const { return Get<TNmFractEdit>("FractionEdit"); }
  QString DecimalLabel() const { return Get<QLabel>("DecimalValueLabel")->text(); }
  QString FractionLabel() const { return Get<QLabel>("FractionLabel")->text(); }
  void Click(const char* Name) const {
    QTest::mouseClick(Get<QAbstractButton>(Name), Qt::LeftButton);
  }
  void Type(const QString& Text) const {
    Field()->selectAll();
    QTest::keyClicks(Field(), Text);
  }
};

}  // namespace

class FractionWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void OpensWithTheCalculatorsValueAsAReducedFraction() {
    TRig R(0.75L);
    QCOMPARE(R.Window->windowTitle(), QStringLiteral("Fraction to Decimal"));
    QVERIFY(R.Get<QRadioButton>("FractionDisplayRadio")->isChecked());
    QCOMPARE(R.Field()->text(), QStringLiteral("3/4"));
    QCOMPARE(R.DecimalLabel(), QStringLiteral("0.75000000"));
    QCOMPARE(R.FractionLabel(), QStringLiteral("3/4"));
    R.Click("DecimalDisplayRadio");
    QCOMPARE(R.Field()->text(), QStringLiteral("0.75000000"));
    R.Click("FractionDisplayRadio");
    QCOMPARE(R.Field()->text(), QStringLiteral("3/4"));
  }

  void CheckReducesWhatWasTyped() {
    struct TCase {
      const char* Typed;
      const char* Decimal;  // the label while typing, before reduction
      const char* Reduced;
      long double Sent;
    };
    const TCase Cases[] = {
        {"6/8", "0.75000000", "3/4", 0.75L}, {"10/4", "2.50000000", "2 1/2", 2.5L},
        {"8/4", "2.00000000", "2", 2},       {"-12 6/4", "-13.50000000", "-13 1/2", -13.5L},
        {"12 5", "17.00000000", "17", 17},
    };
    for (const TCase& C : Cases) {
      TRig R(0);
      R.Type(QString::fromLatin1(C.Typed));
      // The labels follow the typing; the field keeps the text as typed.
      QCOMPARE(R.DecimalLabel(), QString::fromLatin1(C.Decimal));
      QCOMPARE(R.FractionLabel(), QString::fromLatin1(C.Typed));
      R.Click("CheckBtn");
      QCOMPARE(R.Field()->text(), QString::fromLatin1(C.Reduced));
      QCOMPARE(R.FractionLabel(), QString::fromLatin1(C.Reduced));
      R.Click("AcceptBtn");
      QCOMPARE(R.Calc.Entered, std::vector<extended>{C.Sent});
      QVERIFY(R.Window->Accepted());
      QVERIFY(R.Window->isHidden());
      QVERIFY(R.Errors().isEmpty());
    }
  }

  void OneThirdIsSentAsShownOrInFull() {
    // In fraction display every read takes the shown text over: 333333333/1000000000.
    TRig Fraction(1.0L / 3);
    QCOMPARE(Fraction.Field()->text(), QStringLiteral("333333333/1000000000"));
    Fraction.Click("AcceptBtn");
    QCOMPARE(Fraction.Calc.Entered, std::vector<extended>{333333333.0L / 1000000000});
    // In decimal display the unchanged 0.33333333 keeps the full value...
    TRig Decimal(1.0L / 3);
    Decimal.Click("DecimalDisplayRadio");
    QCOMPARE(Decimal.Field()->text(), QStringLiteral("0.33333333"));
    Decimal.Click("AcceptBtn");
    QCOMPARE(Decimal.Calc.Entered, std::vector<extended>{1.0L / 3});
    // ...and a typed 0.33333334 replaces it.
    TRig Typed(1.0L / 3);
    Typed.Click("DecimalDisplayRadio");
    Typed.Type(QStringLiteral("0.33333334"));
    QCOMPARE(Typed.FractionLabel(), QStringLiteral("16666667/50000000"));
    Typed.Click("AcceptBtn");
    QCOMPARE(Typed.Calc.Entered, std::vector<extended>{0.33333334L});
  }

  // Each bad text is told with its own reason: in place of the value while typing (no
  // message box interrupts the typing), aloud on Check and Accept; nothing is sent.
  void EachBadTextIsToldAndNothingIsSent() {
    const std::pair<const char*, const char*> Cases[] = {
        {"3/0", "Denominator cannot be 0"},
        {"1 3/0", "Denominator cannot be 0"},
        {"3/-4", "Denominator cannot be negative"},
        {"7/-8", "Denominator cannot be negative"},
        {"1/2/3", "A fraction has only one /"},
        {"5/", "Denominator missing after /"},
        {"1 -1/2", "Only the first number of a fraction takes a sign"},
        {"99999999999/3", "Numerator of a fraction cannot exceed 4294967295"},
        {"3/99999999999", "Denominator of a fraction cannot exceed 4294967295"},
    };
    for (const auto& [Typed, Reason] : Cases) {
      TRig R(0.75L);
      R.Type(QString::fromLatin1(Typed));
      QVERIFY(R.Errors().isEmpty());
      QCOMPARE(R.Field()->text(), QString::fromLatin1(Typed));  // stays as typed, not cut
      QCOMPARE(R.DecimalLabel(), QString::fromLatin1(Reason));
      QCOMPARE(R.FractionLabel(), QString());
      R.Click("CheckBtn");
      QCOMPARE(R.Errors(), QStringList{QString::fromLatin1(Reason)});
      R.Click("AcceptBtn");
      QCOMPARE(R.Errors().size(), 2);
      QCOMPARE(R.Errors().last(), QString::fromLatin1(Reason));
      QVERIFY(R.Calc.Entered.empty());
      QVERIFY(!R.Window->Accepted());
      QVERIFY(R.Window->isVisible());
    }
  }

  // Blanks around the slash are read as typed.
  void SpacesAroundTheSlashReadAsTyped() {
    TRig R(0);
    R.Type(QStringLiteral("3 / 4"));
    QVERIFY(R.Errors().isEmpty());
    QCOMPARE(R.DecimalLabel(), QStringLiteral("0.75000000"));
    R.Click("AcceptBtn");
    QCOMPARE(R.Calc.Entered, std::vector<extended>{0.75L});
  }

  void CancelSendsNothing() {
    TRig R(0.75L);
    R.Type(QStringLiteral("5/8"));
    R.Click("CancelBtn");
    QVERIFY(R.Calc.Entered.empty());
    QVERIFY(R.Calc.Tape.empty());
    QVERIFY(!R.Window->Accepted());
    QCOMPARE(R.Calc.Value, 0.75L);
  }

  void ValueNoFractionHoldsIsToldAndStartsAtZero() {
    TRig R(1e20L);
    QCOMPARE(R.Errors(), QStringList{"Whole part of a fraction cannot exceed 4294967295"});
    QCOMPARE(R.Field()->text(), QStringLiteral("0"));
    R.Click("AcceptBtn");
    QCOMPARE(R.Calc.Entered, std::vector<extended>{0});
  }

  void FieldTakesOnlyWhatAFractionIsWrittenWith() {
    TRig R(0);
    R.Type(QStringLiteral("1a2 b3/x4=;"));
    QCOMPARE(R.Field()->text(), QStringLiteral("12 3/4"));
  }

  void TextColourFollowsTheSign() {
    TRig R(0.5L);
    const QColor Positive = R.Field()->palette().color(QPalette::Text);
    QSignalSpy Spy(R.Field(), &TNmFractEdit::SignChanged);
    R.Type(QStringLiteral("-3/4"));
    QCOMPARE(R.Field()->palette().color(QPalette::Text), QColor(Qt::red));
    R.Type(QStringLiteral("3/4"));
    QCOMPARE(R.Field()->palette().color(QPalette::Text), Positive);
    QCOMPARE(Spy.count(), 2);
  }

  void FieldPropertiesShapeTheDisplay() {
    TNmFractEdit F;
    F.SetDecimalPlaces(4);
    F.SetAsFloat(2.5L);
    QCOMPARE(F.text(), QStringLiteral("2 1/2"));
    F.SetFractionDisplay(eftFloat);
    QCOMPARE(F.text(), QStringLiteral("2.5000"));
    F.SetTrimTrailingZeroes(true);
    QCOMPARE(F.text(), QStringLiteral("2.5"));
    QCOMPARE(F.AsFloat(), 2.5L);
    F.SetDecimalsFract(1);
    F.SetAsFloat(0.26L);
    F.SetFractionDisplay(eftExpr);
    QCOMPARE(F.text(), QStringLiteral("3/10"));  // 0.26 to one decimal
    F.SetAsFloat(0);
    F.SetBlankWhenZero(true);
    QCOMPARE(F.text(), QString());
    F.Clear();
    QVERIFY(F.IsNull());
    QCOMPARE(F.AsExpr(), QStringLiteral("0"));  // a null field reads as zero
    QVERIFY(!F.IsNull());
    F.SetAsExpr(QStringLiteral("12 5"));
    QCOMPARE(F.AsFloat(), 17.0L);
    QCOMPARE(F.text(), QStringLiteral("12 5"));
  }

  void EveryControlHasAnAccessibleName() {
    TRig R(0);
    int Controls = 0;
    for (QWidget* W : R.Window->findChildren<QWidget*>()) {
      if (qobject_cast<QLabel*>(W) || W->focusPolicy() == Qt::NoFocus) continue;
      QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
      QVERIFY(A);
      QVERIFY2(!A->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(W->objectName()));
      ++Controls;
    }
    QCOMPARE(Controls, 6);  // the field, two radio buttons, three buttons
  }
};

QTEST_MAIN(FractionWindowTest)
#include "FractionWindowTest.moc"
