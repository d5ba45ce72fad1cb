#include "numora/loan/HomeLoanWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

#include "numora/settings/ToolOptions.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmNumberEdit.h"
#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

// A money field's pale green of the two totals.
constexpr TNmColor clMoneyGreen = NmRGB(192, 220, 192);
// The read-only background of a ratio within its bound.
constexpr TNmColor RatioGoodColor = 13417909;  // RGB(181, 189, 204)

// A field's label: its caption, the field's accessible name and its buddy. A label with a
// buddy reads "&" as a mnemonic: the caption's own ampersand is doubled.
QLabel* AddLabel(QWidget* Parent, const QString& Caption, QWidget* Field) {
  auto* L = new QLabel(QString(Caption).replace(QLatin1Char('&'), QStringLiteral("&&")), Parent);
  if (Field) {
    L->setBuddy(Field);
    Field->setAccessibleName(Caption);
  }
  return L;
}

template <class TEdit>
TEdit* MakeField(QWidget* Parent, const char* Name, const QString& Hint) {
  auto* F = new TEdit(Parent);
  F->setObjectName(QString::fromLatin1(Name));
  if (!Hint.isEmpty()) {
    F->setToolTip(Hint);
    F->setAccessibleDescription(Hint);
  }
  return F;
}

// Results are shown, not typed: read-only, but Tab reaches them so that they can be read
// (a screen reader reads a focused field) and copied.
void MakeResult(QLineEdit* Field) {
  Field->setReadOnly(true);
  Field->setFocusPolicy(Qt::StrongFocus);
}

// The loan term takes a decimal point too, so that "15.5" stays as typed and is refused
// whole instead of reading as 155.
class TNmTermEdit : public TNmPositiveEdit {
 public:
  using TNmPositiveEdit::TNmPositiveEdit;
  bool AcceptsChar(QChar C) const override {
    return C.isDigit() || C == DecimalChar() || C == QLatin1Char('.') || C == QLatin1Char(',');
  }
};

bool IsWholeNumber(const QString& Text) {
  const QString T = Text.trimmed();
  return std::all_of(T.begin(), T.end(), [](QChar C) { return C.isDigit(); });
}

void SetColors(QLineEdit* Field, TNmColor Back, TNmColor Text) {
  QPalette P = Field->palette();
  P.setColor(QPalette::Base, ToQColor(Back));
  P.setColor(QPalette::Text, ToQColor(Text));
  Field->setPalette(P);
}

}  // namespace

HomeLoanWindow::HomeLoanWindow(DataModule& Data, sheet::Workbook& Book,
                               std::function<void()> ShowSheet, UserPrompts& Prompts,
                               QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      FData(Data),
      FBook(Book),
      FShowSheet(std::move(ShowSheet)),
      FPrompts(Prompts) {
  setObjectName(QStringLiteral("HomeLoanWindow"));
  setWindowTitle(QStringLiteral("Home Loan Caculator"));

  auto* Inputs = new QWidget(this);
  auto* Results = new QFrame(this);
  auto* Buttons = new QWidget(this);
  BuildInputs(Inputs);
  BuildResults(Results);
  BuildButtons(Buttons);

  auto* Top = new QHBoxLayout;
  Top->addWidget(Inputs);
  Top->addWidget(Results, 1);
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(6, 6, 6, 6);
  Main->addLayout(Top);
  Main->addWidget(Buttons);
  setFixedSize(sizeHint().expandedTo(QSize(547, 320)));

  // The Tab key goes down the inputs, then the results, then the buttons.
  QWidget* Order[] = {FAnnualIncome,  FDownPayment,      FHouseAmt,    FLoanAmt,     FAnnualIntRate,
                      FLoanTermYears, FOtherMonthlyDebt, FYrlyPropTax, FYrlyHoIns,   FMortRateIns,
                      FLoanResults,   FPmtAndInt,        FMortIns,     FMoPropTax,   FMoHoIns,
                      FPITI,          FIntPerPeriod,     FHLTtlPaid,   FHLTtlInt,    FFrontEnd,
                      FBackEnd,       FCalculateBtn,     FCopyBtn,     FScheduleBtn, FExitBtn};
  for (size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);

  for (QLineEdit* F :
       {static_cast<QLineEdit*>(FAnnualIncome), static_cast<QLineEdit*>(FDownPayment),
        static_cast<QLineEdit*>(FHouseAmt), static_cast<QLineEdit*>(FAnnualIntRate),
        static_cast<QLineEdit*>(FLoanTermYears), static_cast<QLineEdit*>(FOtherMonthlyDebt),
        static_cast<QLineEdit*>(FYrlyPropTax), static_cast<QLineEdit*>(FYrlyHoIns),
        static_cast<QLineEdit*>(FMortRateIns)}) {
    Data.UICtrl->Link(F);
    connect(F, &QLineEdit::textEdited, this, &HomeLoanWindow::LoanChange);
  }
  connect(FCalculateBtn, &QPushButton::clicked, this, &HomeLoanWindow::CalculateClicked);
  connect(FCopyBtn, &QPushButton::clicked, this, &HomeLoanWindow::CopyClicked);
  connect(FScheduleBtn, &QPushButton::clicked, this, &HomeLoanWindow::ScheduleClicked);
  connect(FExitBtn, &QPushButton::clicked, this, &QDialog::close);
  LoanChange();
}

void HomeLoanWindow::ReportError(const QString& Message) {
  FPrompts.Message(TMessageKind::Error, QStringLiteral("Numora Pro"), Message);
}

void HomeLoanWindow::BuildInputs(QWidget* Panel) {
  auto* Grid = new QGridLayout(Panel);
  Grid->setContentsMargins(0, 0, 0, 0);
  Grid->setVerticalSpacing(2);
  auto* Heading = new QLabel(QStringLiteral("Income & Loan Information"), Panel);
  Heading->setObjectName(QStringLiteral("InputsHeading"));
  QFont HeadingFont(QStringLiteral("Times New Roman"), 12);
  HeadingFont.setBold(true);
  Heading->setFont(HeadingFont);
  Grid->addWidget(Heading, 0, 0, 1, 2);

  FAnnualIncome = MakeField<TNmCurrencyEdit>(Panel, "AnnualIncome",
                                             QStringLiteral("Your Total Household Income"));
  FDownPayment = MakeField<TNmCurrencyEdit>(Panel, "DownPayment",
                                            QStringLiteral("The Amount Of Your Down Payment"));
  FHouseAmt = MakeField<TNmCurrencyEdit>(Panel, "HouseAmt",
                                         QStringLiteral("The Actual Price Of The Property"));
  FLoanAmt = MakeField<TNmCurrencyEdit>(Panel, "LoanAmt", QString());
  FLoanAmt->setReadOnly(true);
  FAnnualIntRate = MakeField<TNmPercentEdit>(Panel, "AnnualIntRate",
                                             QStringLiteral("Annual Interest Rate On Your Loan"));
  // Rates go in eighths of a percent (6.125 %): three places show them, and the rate used is
  // the one shown, never a hidden further digit.
  FAnnualIntRate->SetDecimalPlaces(3);
  FAnnualIntRate->SetFullAccuracy(false);
  FLoanTermYears =
      MakeField<TNmTermEdit>(Panel, "LoanTermYears", QStringLiteral("Enter in YEARS Only"));
  FOtherMonthlyDebt = MakeField<TNmCurrencyEdit>(Panel, "OtherMonthlyDebt",
                                                 QStringLiteral("Other Monthly Debts You Pay"));
  FYrlyPropTax =
      MakeField<TNmCurrencyEdit>(Panel, "YrlyPropTax", QStringLiteral("Annual Property Taxes"));
  FYrlyHoIns = MakeField<TNmCurrencyEdit>(Panel, "YrlyHoIns",
                                          QStringLiteral("Yearly Home Owners Insurance"));
  FMortRateIns = MakeField<TNmPercentEdit>(Panel, "MortRateIns",
                                           QStringLiteral("Annual Rate for Mortgage Insurance"));

  const std::pair<QString, QLineEdit*> Rows[] = {
      {QStringLiteral("Annual Income"), FAnnualIncome},
      {QStringLiteral("Down Payment"), FDownPayment},
      {QStringLiteral("House Amt."), FHouseAmt},
      {QStringLiteral("Loan Amount"), FLoanAmt},
      {QStringLiteral("Annual Interest Rate"), FAnnualIntRate},
      {QStringLiteral("Loan Term (YRS)"), FLoanTermYears},
      {QStringLiteral("Other Monthly Debt"), FOtherMonthlyDebt},
      {QStringLiteral("Yearly Prop Tax"), FYrlyPropTax},
      {QStringLiteral("Yearly HO Ins."), FYrlyHoIns},
      {QStringLiteral("Mortgage Rate Ins"), FMortRateIns}};
  int Row = 1;
  for (const auto& [Caption, Field] : Rows) {
    Grid->addWidget(AddLabel(Panel, Caption, Field), Row, 0);
    Field->setFixedWidth(120);
    Grid->addWidget(Field, Row++, 1);
  }
  Grid->setRowStretch(Row, 1);
}

void HomeLoanWindow::BuildResults(QWidget* Panel) {
  auto* Frame = static_cast<QFrame*>(Panel);
  Frame->setObjectName(QStringLiteral("ResultsPanel"));
  Frame->setFrameShape(QFrame::StyledPanel);
  Frame->setAutoFillBackground(true);
  QPalette P = Frame->palette();
  P.setColor(QPalette::Window, ToQColor(clInfoBk));
  P.setColor(QPalette::WindowText, ToQColor(clInfoText));
  Frame->setPalette(P);

  auto* Grid = new QGridLayout(Frame);
  Grid->setContentsMargins(6, 4, 6, 4);
  Grid->setVerticalSpacing(2);
  auto* Heading = new QLabel(QStringLiteral("Loan Information Results"), Frame);
  Heading->setObjectName(QStringLiteral("ResultsHeading"));
  QFont Bold = Heading->font();
  Bold.setBold(true);
  Heading->setFont(Bold);
  Grid->addWidget(Heading, 0, 0, 1, 3, Qt::AlignHCenter);

  FLoanResults =
      MakeField<TNmCurrencyEdit>(Frame, "LoanResults", QStringLiteral("Total Loan Amount"));
  FPmtAndInt =
      MakeField<TNmCurrencyEdit>(Frame, "PmtAndInt", QStringLiteral("Payment And Interest"));
  FMortIns = MakeField<TNmCurrencyEdit>(Frame, "MortIns",
                                        QStringLiteral("Monthly Mortgage Insurance Costs"));
  FMoPropTax =
      MakeField<TNmCurrencyEdit>(Frame, "MoPropTax", QStringLiteral("Monthly Property Taxes"));
  FMoHoIns =
      MakeField<TNmCurrencyEdit>(Frame, "MoHoIns", QStringLiteral("Monthly Home Owner Insurance"));
  FPITI = MakeField<TNmCurrencyEdit>(
      Frame, "PITI",
      QStringLiteral("Payment, Interest, Taxes and Insurance\nYour Total Payment Monthly Payment"));
  const std::pair<QString, TNmCurrencyEdit*> Money[] = {
      {QStringLiteral("Loan Amount"), FLoanResults},
      {QStringLiteral("Pmt & Int."), FPmtAndInt},
      {QStringLiteral("Mortgage Ins."), FMortIns},
      {QStringLiteral("Monthly Prop Tax"), FMoPropTax},
      {QStringLiteral("Monthly HO Ins."), FMoHoIns},
      {QStringLiteral("PITI"), FPITI}};
  int Row = 1;
  for (const auto& [Caption, Field] : Money) {
    MakeResult(Field);
    Field->setFixedWidth(100);
    Grid->addWidget(AddLabel(Frame, Caption, Field), Row, 0);
    Grid->addWidget(Field, Row++, 1);
  }

  // The rate per payment and the two totals, each under its caption.
  FIntPerPeriod = MakeField<TNmPercentEdit>(Frame, "IntPerPeriod", QString());
  FIntPerPeriod->SetDecimalPlaces(3);
  FHLTtlPaid = MakeField<TNmCurrencyEdit>(Frame, "HLTtlPaid", QString());
  FHLTtlInt = MakeField<TNmCurrencyEdit>(Frame, "HLTtlInt", QString());
  const std::pair<QString, QLineEdit*> Above[] = {
      {QStringLiteral("Interest Rate Per Pmt Period"), FIntPerPeriod},
      {QStringLiteral("Total Payback for Term"), FHLTtlPaid},
      {QStringLiteral("Total Interest for Term"), FHLTtlInt}};
  Row = 1;
  for (const auto& [Caption, Field] : Above) {
    MakeResult(Field);
    Field->setFixedWidth(110);
    Grid->addWidget(AddLabel(Frame, Caption, Field), Row++, 2, Qt::AlignHCenter);
    Grid->addWidget(Field, Row++, 2, Qt::AlignHCenter);
  }
  SetColors(FHLTtlPaid, clMoneyGreen, clBlack);
  SetColors(FHLTtlInt, clMoneyGreen, clBlack);
  FHLTtlPaid->SetSignColors(ToQColor(clBlack), ToQColor(clBlack));
  FHLTtlInt->SetSignColors(ToQColor(clBlack), ToQColor(clBlack));

  // The two ratios, each with its heading above and its rule below.
  FFrontEnd = MakeField<TNmPercentEdit>(Frame, "FrontEnd", QString());
  FBackEnd = MakeField<TNmPercentEdit>(Frame, "BackEnd", QString());
  auto* Ratios = new QGridLayout;
  Ratios->setVerticalSpacing(1);
  const std::tuple<QString, QString, TNmPercentEdit*> RatioRows[] = {
      {QStringLiteral("Front End Ratio"), QStringLiteral("28% or Less is Good"), FFrontEnd},
      {QStringLiteral("Back End Ratio"), QStringLiteral("38% or Less is Good"), FBackEnd}};
  int Col = 0;
  for (const auto& [Caption, Rule, Field] : RatioRows) {
    MakeResult(Field);
    Field->setFixedWidth(90);
    QLabel* Heading2 = AddLabel(Frame, Caption, Field);
    Heading2->setFont(Bold);
    Ratios->addWidget(Heading2, 0, Col, Qt::AlignHCenter);
    Ratios->addWidget(Field, 1, Col, Qt::AlignHCenter);
    Ratios->addWidget(new QLabel(Rule, Frame), 2, Col, Qt::AlignHCenter);
    ++Col;
  }
  Grid->addLayout(Ratios, 7, 0, 3, 3);
  Grid->setRowStretch(10, 1);
}

void HomeLoanWindow::BuildButtons(QWidget* Panel) {
  auto* Row = new QHBoxLayout(Panel);
  Row->setContentsMargins(0, 4, 0, 0);
  auto AddButton = [&](const char* Name, const QString& Caption, const QString& Hint) {
    auto* B = new QPushButton(Caption, Panel);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
    if (!Hint.isEmpty()) {
      B->setToolTip(Hint);
      B->setAccessibleDescription(Hint);
    }
    B->setAutoDefault(false);
    Row->addWidget(B);
    return B;
  };
  FCalculateBtn = AddButton("CalculateBtn", QStringLiteral("&Calculate"), QString());
  FCalculateBtn->setDefault(true);
  FCopyBtn = AddButton("CopyToSheetBtn", QStringLiteral("Copy to Spreadsheet"),
                       QStringLiteral("Transfer to spreadsheet."));
  FScheduleBtn =
      AddButton("ScheduleBtn", QStringLiteral("Amortization &Schedule"),
                QStringLiteral("Write the monthly payments into a new sheet of the spreadsheet."));
  Row->addStretch(1);
  FExitBtn = AddButton("ExitBtn", QStringLiteral("e&Xit"), QString());
}

void HomeLoanWindow::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centred on the desktop, whatever its parent.
  if (const QScreen* S = screen()) {
    QRect Frame = frameGeometry();
    Frame.moveCenter(S->availableGeometry().center());
    move(Frame.topLeft());
  }
  // Typing replaces what the field holds, as when Tab enters it.
  FAnnualIncome->setFocus();
  FAnnualIncome->selectAll();
}

void HomeLoanWindow::ReadSettings() {
  const TNmLoanOptions O = ReadLoanOptions(FData.StoreCtrl);
  FAnnualIncome->SetAsFloat(O.AnnualIncome);
  FDownPayment->SetAsFloat(O.DownPayment);
  FHouseAmt->SetAsFloat(O.HouseAmount);
  FAnnualIntRate->SetAsFloat(O.AnnualInterestRate);
  FLoanTermYears->SetAsInteger(uint32_t(O.LoanTermYears));
  FOtherMonthlyDebt->SetAsFloat(O.OtherMonthlyDebt);
  FYrlyPropTax->SetAsFloat(O.YearlyPropertyTax);
  FYrlyHoIns->SetAsFloat(O.YearlyHomeownersInsurance);
  FMortRateIns->SetAsFloat(O.MortgageInsuranceRate);
  LoanChange();
}

void HomeLoanWindow::WriteSettings() {
  TNmLoanOptions O;
  O.AnnualIncome = double(FAnnualIncome->AsFloat());
  O.DownPayment = double(FDownPayment->AsFloat());
  O.HouseAmount = double(FHouseAmt->AsFloat());
  O.AnnualInterestRate = double(FAnnualIntRate->AsFloat());
  O.LoanTermYears = int(FLoanTermYears->AsInteger());
  O.OtherMonthlyDebt = double(FOtherMonthlyDebt->AsFloat());
  O.YearlyPropertyTax = double(FYrlyPropTax->AsFloat());
  O.YearlyHomeownersInsurance = double(FYrlyHoIns->AsFloat());
  O.MortgageInsuranceRate = double(FMortRateIns->AsFloat());
  WriteLoanOptions(FData.StoreCtrl, O);
}

void HomeLoanWindow::ZeroResults() {
  for (TNmCurrencyEdit* F :
       {FLoanResults, FMortIns, FPmtAndInt, FMoPropTax, FMoHoIns, FPITI, FHLTtlInt, FHLTtlPaid})
    F->SetAsFloat(0);
  for (TNmPercentEdit* F : {FIntPerPeriod, FFrontEnd, FBackEnd}) F->SetAsFloat(0);
  FSchedule.reset();
  FCopyBtn->setEnabled(false);
  FScheduleBtn->setEnabled(false);
}

void HomeLoanWindow::LoanChange() {
  const extended House = FHouseAmt->AsFloat();
  FLoanAmt->SetAsFloat(House != 0 ? House - FDownPayment->AsFloat() : 0);
  ZeroResults();
}

void HomeLoanWindow::SetMoney(TNmCurrencyEdit* Field, extended Value) {
  Field->SetAsFloat(LongCurrToFloat(FloatToLongCurr(Value)));
}

void HomeLoanWindow::ShowRatio(TNmPercentEdit* Field, extended Ratio, extended Bound) {
  const bool Good = Ratio < Bound;
  const TNmColor Text = Good ? clWindowText : clYellow;
  SetColors(Field, Good ? RatioGoodColor : clRed, Text);
  Field->SetSignColors(ToQColor(Text), ToQColor(Text));
  Field->SetAsFloat(Ratio);
}

void HomeLoanWindow::CalculateClicked() {
  // Each failing check replaces the message of an earlier one: the last is shown.
  QString Message;
  if (FLoanTermYears->AsInteger() == 0)
    Message = QStringLiteral("You must enter the term in years of the loan");
  if (FAnnualIntRate->AsFloat() == 0)
    Message = QStringLiteral("You must enter the amount of the annual interest rate");
  if (FHouseAmt->AsFloat() == 0)
    Message = QStringLiteral("You must enter the amount of your house");
  if (FAnnualIncome->AsFloat() == 0)
    Message = QStringLiteral("You must enter the amount of your Annual Income");
  // Besides a missing amount: a term that is no whole number, and a down payment that leaves
  // no loan, would give a wrong payment without a word.
  if (!IsWholeNumber(FLoanTermYears->text()))
    Message = QStringLiteral("The loan term must be a whole number of years");
  if (FHouseAmt->AsFloat() != 0 && FDownPayment->AsFloat() >= FHouseAmt->AsFloat())
    Message = QStringLiteral("The down payment must be less than the price of the house");
  if (!Message.isEmpty()) {
    ReportError(Message);
    return;
  }

  try {
    const uint64_t Periods = uint64_t(FLoanTermYears->AsInteger()) * 12;
    const extended Rate = FAnnualIntRate->AsFloat() / 12;
    // A term beyond 32 bits of periods is refused by the schedule's own bound.
    TNmAmortization Loan = LoanAmortization(uint32_t(std::min<uint64_t>(Periods, UINT32_MAX)), Rate,
                                            FloatToLongCurr(FLoanAmt->AsFloat()));
    SetMoney(FLoanResults, FLoanAmt->AsFloat());
    SetMoney(FMortIns, FLoanResults->AsFloat() * FMortRateIns->AsFloat() / 12);
    FPmtAndInt->SetAsFloat(LongCurrToFloat(Loan.Payment));
    SetMoney(FMoPropTax, FYrlyPropTax->AsFloat() / 12);
    SetMoney(FMoHoIns, FYrlyHoIns->AsFloat() / 12);
    SetMoney(FPITI, FMortIns->AsFloat() + FPmtAndInt->AsFloat() + FMoPropTax->AsFloat() +
                        FMoHoIns->AsFloat());
    const extended MonthlyIncome = FAnnualIncome->AsFloat() / 12;
    const extended FrontEnd = FPITI->AsFloat() / MonthlyIncome;
    const extended BackEnd = (FPITI->AsFloat() + FOtherMonthlyDebt->AsFloat()) / MonthlyIncome;
    FIntPerPeriod->SetAsFloat(Rate);
    FHLTtlInt->SetAsFloat(LongCurrToFloat(Loan.TotalInterest));
    FHLTtlPaid->SetAsFloat(LongCurrToFloat(Loan.TotalPaid));
    ShowRatio(FFrontEnd, FrontEnd, FrontEndBound);
    ShowRatio(FBackEnd, BackEnd, BackEndBound);
    FSchedule = std::move(Loan);
  } catch (const std::exception& E) {
    ZeroResults();
    ReportError(QString::fromUtf8(E.what()));
    return;
  }
  FCopyBtn->setEnabled(true);
  FScheduleBtn->setEnabled(true);
}

}  // namespace numora
