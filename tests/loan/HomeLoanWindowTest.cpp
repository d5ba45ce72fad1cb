// The home loan window driven as a user drives it, with the real spreadsheet window behind
// its link. Expected amounts come from exact rational arithmetic (annuity_reference.py,
// Python's fractions); the copied block is read back by xlrd from a saved .xls file.

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <set>

#include "CalcLinkRecorder.h"
#include "LoanBookBlock.h"
#include "PromptRecorder.h"
#include "Session.h"
#include "Tools.h"
#include "numora/loan/HomeLoanWindow.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmNumberEdit.h"
#include "numora/ui/NmQtColors.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using test::BookBlock;
using test::TCell;

namespace {

// The inputs top to bottom as the window lists them, as a user types them ("" leaves a
// field empty).
struct TInputs {
  QString Income, Down, House, Rate, Term, Other = {}, Tax = {}, Ins = {}, MortRate = {};
};

}  // namespace

Q_DECLARE_METATYPE(TInputs)

namespace {

const TInputs BookCase{QStringLiteral("60000"), QStringLiteral("50000"), QStringLiteral("250000"),
                       QStringLiteral("6"), QStringLiteral("30")};

struct TRig {
  QTemporaryDir Dir;
  DataModule Data{Dir.path()};
  test::PromptRecorder Prompts;
  SheetDocument Document{Dir.path(), Prompts};
  std::unique_ptr<SheetWindow> Sheet;
  test::PromptRecorder Told;  // what the loan window tells the user
  std::unique_ptr<HomeLoanWindow> Window;

  TRig() {
    Sheet = std::make_unique<SheetWindow>(Document);
    Window = std::make_unique<HomeLoanWindow>(
        Data, Document.Book(), [this] { Sheet->ShowInFront(); }, Told);
    Window->show();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  // What the window told the user, in order (each an error message).
  QStringList Errors() const {
    QStringList Texts;
    for (const auto& M : Told.Messages()) {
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
  TNmFloatEdit* Number(const char* Name) const { return Get<TNmFloatEdit>(Name); }
  extended Value(const char* Name) const { return Number(Name)->AsFloat(); }
  QString Shown(const char* Name) const { return Number(Name)->text(); }
  bool Enabled(const char* Name) const { return Get<QPushButton>(Name)->isEnabled(); }
  void Type(const char* Name, const QString& Text) const {
    QLineEdit* F = Get<QLineEdit>(Name);
    F->setFocus();
    F->selectAll();
    if (Text.isEmpty())
      QTest::keyClick(F, Qt::Key_Delete);
    else
      QTest::keyClicks(F, Text);
  }
  void Fill(const TInputs& In) const {
    const std::pair<const char*, QString> Fields[] = {
        {"AnnualIncome", In.Income}, {"DownPayment", In.Down},   {"HouseAmt", In.House},
        {"AnnualIntRate", In.Rate},  {"LoanTermYears", In.Term}, {"OtherMonthlyDebt", In.Other},
        {"YrlyPropTax", In.Tax},     {"YrlyHoIns", In.Ins},      {"MortRateIns", In.MortRate}};
    for (const auto& [Name, Text] : Fields) Type(Name, Text);
  }
  void Click(const char* Name) const { QTest::mouseClick(Get<QPushButton>(Name), Qt::LeftButton); }
  sheet::Sheet& Active() { return Sheet->Book().ActiveSheet(); }
};

const char* const ResultNames[] = {"LoanResults", "PmtAndInt", "MortIns",      "MoPropTax",
                                   "MoHoIns",     "PITI",      "IntPerPeriod", "HLTtlPaid",
                                   "HLTtlInt",    "FrontEnd",  "BackEnd"};

bool ResultsZero(const TRig& R) {
  for (const char* Name : ResultNames)
    if (R.Value(Name) != 0) return false;
  return true;
}

// The colour a field's background shows left of its right-aligned text.
QColor Background(QWidget* Field) {
  const QImage Shot = Field->grab().toImage();
  return Shot.pixelColor(6, Shot.height() / 2);
}

QString Run(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return {};
  return QString::fromUtf8(P.readAllStandardOutput());
}

}  // namespace

class HomeLoanWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InstallQtLocaleHook(); }

  void opensAsTheFormWithEveryControlNamedAndTabInFormOrder() {
    TRig R;
    QCOMPARE(R.Window->windowTitle(), QStringLiteral("Home Loan Caculator"));
    QVERIFY(R.Window->width() >= 547 && R.Window->height() >= 320);
    QCOMPARE(QApplication::focusWidget(), R.Get<QWidget>("AnnualIncome"));
    QVERIFY(!R.Enabled("CopyToSheetBtn"));
    QVERIFY(!R.Enabled("ScheduleBtn"));
    for (QWidget* W : R.Window->findChildren<QWidget*>()) {
      if (!qobject_cast<QLineEdit*>(W) && !qobject_cast<QPushButton*>(W)) continue;
      QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
      QVERIFY2(A && !A->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(W->objectName()));
    }
    QCOMPARE(R.Get<QWidget>("PmtAndInt")->accessibleName(), QStringLiteral("Pmt & Int."));
    // The Tab key walks the inputs top to bottom, then the results (read-only, but reached
    // so that a screen reader reads them), then the buttons.
    const QStringList Expected = {
        "AnnualIncome",  "DownPayment",      "HouseAmt",    "LoanAmt",   "AnnualIntRate",
        "LoanTermYears", "OtherMonthlyDebt", "YrlyPropTax", "YrlyHoIns", "MortRateIns",
        "LoanResults",   "PmtAndInt",        "MortIns",     "MoPropTax", "MoHoIns",
        "PITI",          "IntPerPeriod",     "HLTtlPaid",   "HLTtlInt",  "FrontEnd",
        "BackEnd",       "CalculateBtn",     "ExitBtn"};
    QStringList Walked;
    for (int I = 0; I < Expected.size(); ++I) {
      Walked << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(Walked, Expected);
  }

  void computesTheBookCase() {
    TRig R;
    R.Fill(BookCase);
    QCOMPARE(R.Value("LoanAmt"), 200000.0L);
    R.Click("CalculateBtn");
    QVERIFY(R.Errors().isEmpty());
    // Payment 1199.101050 (exact in millionths); the totals of the exact schedule.
    QCOMPARE(R.Value("PmtAndInt"), 1199101050.0L / 1000000);
    QVERIFY(R.Shown("PmtAndInt").endsWith(QStringLiteral("1,199.10")));
    QCOMPARE(R.Value("PITI"), R.Value("PmtAndInt"));
    QCOMPARE(R.Value("LoanResults"), 200000.0L);
    QCOMPARE(R.Value("HLTtlPaid"), 431676378000.0L / 1000000);
    QCOMPARE(R.Value("HLTtlInt"), 231676378308.0L / 1000000);
    QCOMPARE(R.Shown("IntPerPeriod"), QStringLiteral("0.500%"));
    QCOMPARE(R.Shown("FrontEnd"), QStringLiteral("23.98%"));
    QCOMPARE(Background(R.Get<QWidget>("FrontEnd")), ToQColor(13417909));
    QCOMPARE(Background(R.Get<QWidget>("HLTtlPaid")), QColor(192, 220, 192));
    QVERIFY(R.Enabled("CopyToSheetBtn"));
    QVERIFY(R.Enabled("ScheduleBtn"));
  }

  void ratiosShowTheirBounds_data() {
    QTest::addColumn<QString>("Tax");
    QTest::addColumn<QString>("Other");
    QTest::addColumn<bool>("FrontGood");
    QTest::addColumn<bool>("BackGood");
    // Income 12000 a year (1000 a month) and a loan of 1 (its payment, 0.006, moves no ratio
    // across a bound): the ratio is the tax's twelfth plus the other debt, per thousand.
    QTest::newRow("28.5 % and 38.5 %") << "3420"
                                       << "100" << true << true;
    QTest::newRow("29 % and 39 %") << "3480"
                                   << "100" << false << false;
    QTest::newRow("28 % and 39 %") << "3360"
                                   << "110" << true << false;
  }
  void ratiosShowTheirBounds() {
    QFETCH(QString, Tax);
    QFETCH(QString, Other);
    QFETCH(bool, FrontGood);
    QFETCH(bool, BackGood);
    TRig R;
    R.Fill({"12000", "1000", "1001", "6", "30", Other, Tax});
    R.Click("CalculateBtn");
    QVERIFY(R.Errors().isEmpty());
    const std::pair<const char*, bool> Ratios[] = {{"FrontEnd", FrontGood}, {"BackEnd", BackGood}};
    for (const auto& [Name, Good] : Ratios) {
      auto* Field = R.Get<QLineEdit>(Name);
      QCOMPARE(Background(Field), Good ? QColor(181, 189, 204) : QColor(255, 0, 0));
      QCOMPARE(Field->palette().color(QPalette::Text),
               Good ? ToQColor(clWindowText) : QColor(255, 255, 0));
    }
  }

  void refusesMissingInputsWithTheLastMessage_data() {
    QTest::addColumn<TInputs>("In");
    QTest::addColumn<QString>("Message");
    QTest::newRow("all four missing")
        << TInputs{"", "", "", "", ""} << "You must enter the amount of your Annual Income";
    QTest::newRow("term") << TInputs{"60000", "0", "250000", "6", "0"}
                          << "You must enter the term in years of the loan";
    QTest::newRow("rate and term") << TInputs{"60000", "0", "250000", "0", ""}
                                   << "You must enter the amount of the annual interest rate";
    QTest::newRow("house") << TInputs{"60000", "0", "", "6", "30"}
                           << "You must enter the amount of your house";
  }
  void refusesMissingInputsWithTheLastMessage() {
    QFETCH(TInputs, In);
    QFETCH(QString, Message);
    TRig R;
    R.Fill(In);
    R.Click("CalculateBtn");
    QCOMPARE(R.Errors(), QStringList{Message});
    QVERIFY(ResultsZero(R));
    QVERIFY(!R.Enabled("CopyToSheetBtn"));
  }

  void loanRoutineErrorsLeaveTheResultsAtZero_data() {
    QTest::addColumn<TInputs>("In");
    QTest::addColumn<QString>("Message");
    QTest::newRow("negative rate")
        << TInputs{"60000", "0", "250000", "-6", "30"} << "Rate cannot be <= 0";
    QTest::newRow("amount beyond 64-bit millionths")
        << TInputs{"60000", "0", "10000000000000", "6", "30"} << "Invalid Value";
    QTest::newRow("more payments than a schedule holds")
        << TInputs{"60000", "0", "250000", "6", "999999999"} << "Periods must be at most 1000000";
  }
  void loanRoutineErrorsLeaveTheResultsAtZero() {
    QFETCH(TInputs, In);
    QFETCH(QString, Message);
    TRig R;
    R.Fill(In);
    R.Click("CalculateBtn");
    QCOMPARE(R.Errors(), QStringList{Message});
    QVERIFY(ResultsZero(R));
    QVERIFY(!R.Enabled("CopyToSheetBtn"));
    QVERIFY(!R.Enabled("ScheduleBtn"));
  }

  // Inputs that would give a wrong payment without a word are refused with their reason:
  // a down payment that leaves no loan, a term that is no whole number of years.
  void refusesInputsThatGiveNoSoundLoan_data() {
    QTest::addColumn<TInputs>("In");
    QTest::addColumn<QString>("Message");
    const QString Down =
        QStringLiteral("The down payment must be less than the price of the house");
    const QString Term = QStringLiteral("The loan term must be a whole number of years");
    QTest::newRow("down payment above the price")
        << TInputs{"60000", "300000", "250000", "6", "30"} << Down;
    QTest::newRow("down payment equal to the price")
        << TInputs{"60000", "250000", "250000", "6", "30"} << Down;
    QTest::newRow("term with a point") << TInputs{"60000", "0", "250000", "6", "15.5"} << Term;
    QTest::newRow("term with a comma") << TInputs{"60000", "0", "250000", "6", "15,5"} << Term;
  }
  void refusesInputsThatGiveNoSoundLoan() {
    QFETCH(TInputs, In);
    QFETCH(QString, Message);
    TRig R;
    R.Fill(In);
    QCOMPARE(R.Get<QLineEdit>("LoanTermYears")->text(), In.Term);  // kept as typed, not 155
    R.Click("CalculateBtn");
    QCOMPARE(R.Errors(), QStringList{Message});
    QVERIFY(ResultsZero(R));
    QVERIFY(!R.Enabled("CopyToSheetBtn"));
  }

  // The rate field shows the rate the payment is computed with: 6.125 % is no 6.13 %.
  void rateShowsTheRateUsed() {
    TRig R;
    R.Fill({"60000", "50000", "250000", "6.125", "30"});
    R.Click("CalculateBtn");
    QVERIFY(R.Errors().isEmpty());
    QCOMPARE(R.Shown("AnnualIntRate"), QStringLiteral("6.125%"));
    // The payment of 200000 over 360 months at 6.125 % / 12, to the cent (annuity formula).
    const long double I = 0.06125L / 12;
    const long double Payment = 200000 * I / (1 - std::pow(1 + I, -360.0L));
    QVERIFY2(std::fabs(R.Value("PmtAndInt") - Payment) < 0.005L,
             qPrintable(QString::number(double(R.Value("PmtAndInt")), 'f', 6)));
    // A further digit is rounded in the field, and the rounded rate is the one used.
    R.Type("AnnualIntRate", QStringLiteral("6.1254"));
    R.Click("CalculateBtn");
    QCOMPARE(R.Shown("AnnualIntRate"), QStringLiteral("6.125%"));
    QVERIFY(std::fabs(R.Value("PmtAndInt") - Payment) < 0.005L);
  }

  void typingAfterCalculateZeroesTheResults_data() {
    QTest::addColumn<QString>("Field");
    for (const char* Name :
         {"AnnualIncome", "DownPayment", "HouseAmt", "AnnualIntRate", "LoanTermYears",
          "OtherMonthlyDebt", "YrlyPropTax", "YrlyHoIns", "MortRateIns"})
      QTest::newRow(Name) << QString::fromLatin1(Name);
  }
  void typingAfterCalculateZeroesTheResults() {
    QFETCH(QString, Field);
    TRig R;
    R.Fill(BookCase);
    R.Click("CalculateBtn");
    QVERIFY(!ResultsZero(R));
    // Walking through the fields changes nothing.
    for (int I = 0; I < 10; ++I) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!ResultsZero(R));
    QLineEdit* F = R.Get<QLineEdit>(qPrintable(Field));
    F->setFocus();
    F->end(false);
    QTest::keyClick(F, Qt::Key_1);
    QVERIFY(ResultsZero(R));
    QVERIFY(!R.Enabled("CopyToSheetBtn"));
    QVERIFY(!R.Enabled("ScheduleBtn"));
  }

  void copiesTheBlockBelowTheData() {
    TRig R;
    // The sheet's last used row is row 4 (index 3): the block's title goes on index 5.
    R.Active().GetCell(2, 3).SetText("existing");
    const size_t History = R.Sheet->Book().UndoList().size();
    R.Fill(BookCase);
    R.Click("CalculateBtn");
    R.Click("CopyToSheetBtn");
    QVERIFY(R.Errors().isEmpty());
    QVERIFY(!R.Window->isVisible());
    QVERIFY(R.Sheet->isVisible());
    QCOMPARE(R.Active().Selection(), sheet::CellRect(0, 5));
    for (const TCell& E : BookBlock()) {
      const QString Where = QStringLiteral("cell %1,%2").arg(E.Col).arg(E.Row + 5);
      const sheet::Cell Cell = R.Active().GetCell(E.Col, E.Row + 5);
      const sheet::CellValue V = Cell.Value();
      if (E.IsNumber) {
        QVERIFY2(V.Kind == sheet::ValueKind::Number, qPrintable(Where));
        QVERIFY2(qAbs(V.Number - E.Number) < 1e-9, qPrintable(Where));
      } else if (E.Text) {
        QCOMPARE(QString::fromStdString(V.Text), QString::fromUtf8(E.Text));
      } else {
        QVERIFY2(Cell.IsEmpty(), qPrintable(Where));
      }
      const sheet::CellStyle S = Cell.Style();
      QVERIFY2(S.Format == E.Format, qPrintable(Where));
      if (E.Row > 0) {
        QVERIFY2(S.Align == E.Align, qPrintable(Where));
        QVERIFY2(S.FontStyle == 0, qPrintable(Where));
        QVERIFY2(S.Edges[sheet::esBottom].Style == sheet::LineStyle::Default, qPrintable(Where));
      }
      QVERIFY2((S.Fill == sheet::fsSolid) == (E.Fill >= 0), qPrintable(Where));
      if (E.Fill >= 0) QVERIFY2(S.BrushBackground == E.Fill, qPrintable(Where));
      QVERIFY2(S.FontColor == E.Font, qPrintable(Where));
    }
    // One step of the history takes the whole block away, and brings it back.
    QCOMPARE(R.Sheet->Book().UndoList().size(), History + 1);
    R.Sheet->Book().Undo(1);
    QCOMPARE(R.Active().UsedRows(), 4);
    R.Sheet->Book().Redo(1);
    // The money and percent cells hold numbers that formulas use (PITI - payment + rate).
    R.Active().GetCell(7, 0).SetText("=E12-E8+F8");
    QVERIFY(qAbs(R.Active().GetCell(7, 0).Value().Number - 0.005) < 1e-12);
  }

  void copiesARatioBeyondItsBoundInYellowOnRed() {
    TRig R;
    R.Fill({"12000", "1000", "1001", "6", "30", "100", "3480"});
    R.Click("CalculateBtn");
    R.Click("CopyToSheetBtn");
    // An empty sheet gets the block from its second row.
    QCOMPARE(R.Active().Selection(), sheet::CellRect(0, 1));
    for (int Col : {3, 5}) {
      const sheet::CellStyle S = R.Active().GetCell(Col, 10).Style();
      QCOMPARE(S.BrushBackground, uint8_t(2));
      QCOMPARE(S.FontColor, uint8_t(5));
    }
    QCOMPARE(R.Active().GetCell(3, 10).Value().Number, 0.29);
  }

  void xlrdReadsTheCopiedBlock() {
    TRig R;
    R.Fill(BookCase);
    R.Click("CalculateBtn");
    R.Click("CopyToSheetBtn");
    const QString File = R.Dir.filePath(QStringLiteral("loan.xls"));
    QVERIFY(R.Document.SaveAs(File));
    // Every cell xlrd sees: row, column, kind, value, format index, fill, font colour and
    // alignment (xlrd counts palette colours from 8 and calls black 0x7FFF).
    const QString Seen = Run(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, xlrd\n"
             "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
             "s = b.sheet_by_index(0)\n"
             "for r in range(s.nrows):\n"
             "  for c in range(s.ncols):\n"
             "    x = s.cell(r, c)\n"
             "    if x.ctype == xlrd.XL_CELL_EMPTY: continue\n"
             "    xf = b.xf_list[x.xf_index]\n"
             "    v = '%.10g' % x.value if x.ctype == xlrd.XL_CELL_NUMBER else x.value\n"
             "    fill = xf.background.pattern_colour_index if xf.background.fill_pattern else -1\n"
             "    print('%d|%d|%d|%s|%d|%d|%d|%d' % (r, c, x.ctype, v, xf.format_key, fill,\n"
             "          b.font_list[xf.font_index].colour_index, xf.alignment.hor_align))\n"),
         File});
    QVERIFY(!Seen.isEmpty());
    std::set<QString> Expected;
    for (const TCell& E : BookBlock()) {
      const int Kind = E.IsNumber ? 2 : E.Text ? 1 : 6;
      const QString Value =
          E.IsNumber ? QString::number(E.Number, 'g', 10) : QString::fromUtf8(E.Text ? E.Text : "");
      Expected.insert(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                          .arg(E.Row + 1)
                          .arg(E.Col)
                          .arg(Kind)
                          .arg(Value)
                          .arg(E.Format)
                          .arg(E.Fill >= 0 ? E.Fill + 8 : -1)
                          .arg(E.Font == 0 ? 0x7FFF : E.Font + 8)
                          .arg(int(E.Align)));
    }
    const QStringList Lines = Seen.trimmed().split(QLatin1Char('\n'));
    const std::set<QString> Got(Lines.begin(), Lines.end());
    for (const QString& Line : Expected) QVERIFY2(Got.count(Line), qPrintable(Line));
    QCOMPARE(Got.size(), Expected.size());
  }

  void writesTheScheduleOnANewSheet() {
    TRig R;
    R.Fill(BookCase);
    R.Click("CalculateBtn");
    R.Click("ScheduleBtn");
    QVERIFY(R.Errors().isEmpty());
    QVERIFY(!R.Window->isVisible());
    sheet::Workbook& Book = R.Sheet->Book();
    QCOMPARE(Book.SheetCount(), 2);
    QCOMPARE(Book.ActiveSheetIndex(), 1);
    QCOMPARE(QString::fromStdString(R.Active().Name()), QStringLiteral("Loan 200,000 6.000% 30y"));
    const char* Headers[] = {"Period", "Payment", "Interest", "Principal", "Balance"};
    for (int Col = 0; Col < 5; ++Col)
      QCOMPARE(QString::fromStdString(R.Active().GetCell(Col, 0).Value().Text),
               QString::fromLatin1(Headers[Col]));
    const TNmAmortization Loan = LoanAmortization(360, 0.06L / 12, 200000000000);
    auto Number = [&](int Col, int Row) { return R.Active().GetCell(Col, Row).Value().Number; };
    auto Money = [](TNmLongCurrency C) { return double(C) / 1e6; };
    QCOMPARE(Number(4, 1), 200000.0);
    for (int I = 1; I <= 360; ++I) {
      QCOMPARE(Number(0, I + 1), double(I));
      QVERIFY(qAbs(Number(1, I + 1) - Money(Loan.Payment)) < 1e-9);
      QVERIFY(qAbs(Number(2, I + 1) - Money(Loan.Interest[size_t(I)])) < 1e-9);
      QVERIFY(qAbs(Number(3, I + 1) - Money(Loan.Payment - Loan.Interest[size_t(I)])) < 1e-9);
      QVERIFY(qAbs(Number(4, I + 1) - Money(Loan.Balance[size_t(I)])) < 1e-9);
      QCOMPARE(R.Active().GetCell(2, I + 1).Style().Format, uint16_t(8));
    }
    // The exact schedule's figures (annuity_reference.py): first interest 1000.000000, last
    // 5.965678, a residue of 0.000308.
    QVERIFY(qAbs(Number(2, 2) - 1000.0) < 1e-9);
    QVERIFY(qAbs(Number(2, 361) - 5.965678) < 1e-9);
    QVERIFY(qAbs(Number(4, 361) - 0.000308) < 1e-9);
    QCOMPARE(QString::fromStdString(R.Active().GetCell(0, 362).Value().Text),
             QStringLiteral("Total"));
    QVERIFY(qAbs(Number(1, 362) - 431676.378) < 1e-9);
    QVERIFY(qAbs(Number(2, 362) - 231676.378308) < 1e-9);
    QVERIFY(qAbs(Number(3, 362) - 199999.999692) < 1e-9);
    QVERIFY(R.Active().GetCell(1, 362).Style().FontStyle & sheet::fsBold);
    // The new sheet and its cells are one step of the history.
    QCOMPARE(Book.UndoList().size(), size_t(1));
    Book.Undo(1);
    QCOMPARE(Book.SheetCount(), 1);
    Book.Redo(1);
    // The amounts are numbers: a formula sums them to the total interest.
    R.Active().GetCell(6, 0).SetText("=SUM(C3:C362)");
    QVERIFY(qAbs(Number(6, 0) - 231676.378308) < 1e-6);
  }

  void scheduleSheetNamesStayUnique() {
    TRig R;
    R.Sheet->Book().AppendSheet("Loan 200,000 6.000% 30y");
    R.Fill(BookCase);
    R.Click("CalculateBtn");
    R.Click("ScheduleBtn");
    QCOMPARE(QString::fromStdString(R.Active().Name()),
             QStringLiteral("Loan 200,000 6.000% 30y (2)"));
  }

  void toolKeepsItsInputsBetweenOpenings() {
    QTemporaryDir Dir;
    test::PromptRecorder Prompts;
    Session Shared(Dir.path(), Prompts);
    test::CalcLinkRecorder Calc;
    QWidget CalcWindow;
    Tools Program(Shared, Calc, &CalcWindow);
    const auto Open = Program.Opener(TNmTool::HomeLoan);
    QVERIFY(Open);
    QString SeenIncome, SeenRate;
    // First opening: the user types an income and a rate and closes the window.
    QTimer::singleShot(0, [] {
      auto* W = qobject_cast<HomeLoanWindow*>(QApplication::activeModalWidget());
      QVERIFY(W);
      // The income field has the focus with its text selected; the rate is reached by Tab.
      QTest::keyClicks(W->findChild<QLineEdit*>("AnnualIncome"), "72000");
      W->findChild<QLineEdit*>("AnnualIntRate")->selectAll();
      QTest::keyClicks(W->findChild<QLineEdit*>("AnnualIntRate"), "6.5");
      QTest::keyClick(W, Qt::Key_Escape);
    });
    Open();
    // Second opening shows them again.
    QTimer::singleShot(0, [&] {
      auto* W = qobject_cast<HomeLoanWindow*>(QApplication::activeModalWidget());
      QVERIFY(W);
      SeenIncome = W->findChild<QLineEdit*>("AnnualIncome")->text();
      SeenRate = W->findChild<QLineEdit*>("AnnualIntRate")->text();
      W->close();
    });
    Open();
    QCOMPARE(SeenIncome, QStringLiteral("72000.00"));  // it has the focus: no grouping
    QCOMPARE(SeenRate, QStringLiteral("6.500%"));
    QFile Ini(Dir.filePath(QStringLiteral("numora.ini")));
    QVERIFY(Ini.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Ini.readAll());
    QVERIFY2(Text.contains(QStringLiteral("AnlIncm=72000")), qPrintable(Text));
    QVERIFY2(Text.contains(QStringLiteral("AnlIntRate=0.065")), qPrintable(Text));
    QVERIFY2(Text.contains(QStringLiteral("LoanTerm=0")), qPrintable(Text));
  }
};

QTEST_MAIN(HomeLoanWindowTest)
#include "HomeLoanWindowTest.moc"
