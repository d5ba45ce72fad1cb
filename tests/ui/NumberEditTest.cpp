// The money, percent and whole-number fields as a user types into them and leaves them,
// in the locale the test runs in (C, en_US or de_DE): the shown forms are the locale's.

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "numora/ui/NmNumberEdit.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;

namespace {

// What a field shows outside editing, by locale.
struct TShown {
  const char* Locale;
  const char* Amount;    // 1234567.891 with 2 decimals
  const char* Negative;  // -1234.5
  const char* Percent;   // 0.065 with 2 decimals
};

const TShown Forms[] = {
    {"C", "1,234,567.89", "-1,234.50", "6.50%"},
    {"en_US", "$1,234,567.89", "($1,234.50)", "6.50%"},
    {"de_DE", "1.234.567,89\u00A0\u20AC", "-1.234,50\u00A0\u20AC", "6,50%"},
};

const TShown& Shown() {
  const QString Name = QLocale::system().name();
  for (const TShown& S : Forms)
    if (Name == QLatin1String(S.Locale)) return S;
  qFatal("no expected forms for the locale %s", qPrintable(Name));
}

// A window of two fields, so that focus can leave the one under test.
template <class TField>
struct TRig {
  QWidget Window;
  TField* Field = new TField(&Window);
  QLineEdit* Other = new QLineEdit(&Window);
  TRig() {
    auto* Layout = new QVBoxLayout(&Window);
    Layout->addWidget(Field);
    Layout->addWidget(Other);
    Window.show();
    Window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Window));
  }
  void TypeAndLeave(const QString& Text) {
    Field->setFocus();
    Field->selectAll();
    QTest::keyClicks(Field, Text);
    Other->setFocus();
  }
};

}  // namespace

class NumberEditTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InstallQtLocaleHook(); }

  void currencyShowsTheLocalesFormOnLeaving() {
    TRig<TNmCurrencyEdit> R;
    const QString Dec = QLocale::system().decimalPoint();
    R.TypeAndLeave(QStringLiteral("1234567") + Dec + QStringLiteral("891"));
    QCOMPARE(R.Field->text(), QString::fromUtf8(Shown().Amount));
    QCOMPARE(R.Field->ShownText(), QString::fromUtf8(Shown().Amount));
    // The full value stays while the shown text is not changed; entering shows the digits.
    QCOMPARE(R.Field->AsFloat(), 1234567.891L);
    R.Field->setFocus();
    QCOMPARE(R.Field->text(), QStringLiteral("1234567") + Dec + QStringLiteral("89"));
    R.Other->setFocus();
    QCOMPARE(R.Field->AsFloat(), 1234567.891L);
    R.Field->SetAsFloat(-1234.5L);
    QCOMPARE(R.Field->text(), QString::fromUtf8(Shown().Negative));
    QCOMPARE(R.Field->palette().color(QPalette::Text), QColor(Qt::red));
  }

  void currencyReadsPastedAmounts_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<double>("Value");
    // Amounts as this locale and as other spreadsheets write them.
    QTest::newRow("the locale's own form") << QString::fromUtf8(Shown().Amount) << 1234567.89;
    QTest::newRow("the locale's negative") << QString::fromUtf8(Shown().Negative) << -1234.5;
    const QString Dec = QLocale::system().decimalPoint();
    QTest::newRow("accounting parentheses") << QStringLiteral("(12") + Dec + "50)" << -12.5;
    QTest::newRow("dollar sign") << QStringLiteral("$7") << 7.0;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0.0;
  }
  void currencyReadsPastedAmounts() {
    QFETCH(QString, Text);
    QFETCH(double, Value);
    TRig<TNmCurrencyEdit> R;
    R.Field->setText(Text);  // as a paste puts it
    QCOMPARE(double(R.Field->AsFloat()), Value);
  }

  void percentIsReadAsAFraction() {
    TRig<TNmPercentEdit> R;
    const QString Dec = QLocale::system().decimalPoint();
    R.TypeAndLeave(QStringLiteral("6") + Dec + QStringLiteral("5"));
    QCOMPARE(R.Field->text(), QString::fromUtf8(Shown().Percent));
    QCOMPARE(R.Field->AsFloat(), 0.065L);
    QCOMPARE(R.Field->AsPercent(), 6.5L);
    R.TypeAndLeave(QStringLiteral("7%"));
    QCOMPARE(R.Field->AsFloat(), 0.07L);
    R.Field->SetDecimalPlaces(3);
    R.Field->SetAsFloat(0.06L / 12);
    QCOMPARE(R.Field->text(), QStringLiteral("0") + Dec + QStringLiteral("500%"));
    QCOMPARE(R.Field->AsFloat(), 0.06L / 12);  // full accuracy behind the three decimals
  }

  void positiveTakesDigitsOnly() {
    TRig<TNmPositiveEdit> R;
    QCOMPARE(R.Field->text(), QStringLiteral("0"));
    R.TypeAndLeave(QStringLiteral("-3a0.5"));
    QCOMPARE(R.Field->text(), QStringLiteral("305"));
    QCOMPARE(R.Field->AsInteger(), 305u);
    R.TypeAndLeave(QStringLiteral("12345678901"));
    QCOMPARE(R.Field->AsInteger(), 123456789u);
    R.Field->clear();
    QCOMPARE(R.Field->AsInteger(), 0u);
  }
};

QTEST_MAIN(NumberEditTest)
#include "NumberEditTest.moc"
