#include "numora/loan/LoanSheet.h"

#include <optional>
#include <utility>
#include <vector>

#include "numora/sheet/SheetCommands.h"

namespace numora {

using namespace sheet;

namespace {

// One cell of the block: its column, its row below the title, its text and its look.
struct TBlockCell {
  int Col;
  int Row;  // 1 for the row under the title
  std::string Text;
  int Format;
  HAlign Align;
  std::optional<uint8_t> Fill;
  uint8_t Font = kColorBlack;
};

std::vector<TBlockCell> BlockCells(const TLoanBlock& B) {
  std::vector<TBlockCell> Cells;
  // Labels stay in the format they have; amounts take the money or percent format.
  const auto Label = [&](int Col, int Row, const std::string& Text, HAlign Align,
                         std::optional<uint8_t> Fill) {
    Cells.push_back({Col, Row, Text, kKeepFormat, Align, Fill});
  };
  const auto Value = [&](int Col, int Row, const std::string& Text, int Format,
                         std::optional<uint8_t> Fill) {
    Cells.push_back({Col, Row, Text, Format, HAlign::Right, Fill});
  };

  // The inputs: captions in column A, values in column B.
  const char* const InputLabels[] = {
      "Annual Income",        "Down Payment",     "House Amt.",         "Loan Amount",
      "Annual Interest Rate", "Loan Term (YRS)",  "Other Monthly Debt", "Yearly Prop Tax",
      "Yearly HO Ins.",       "Mortgage Rate Ins"};
  for (int I = 0; I < 10; ++I) Label(0, I + 1, InputLabels[I], HAlign::Right, {});
  const std::pair<const std::string*, int> Inputs[] = {
      {&B.AnnualIncome, kFormatMoney},     {&B.DownPayment, kFormatMoney},
      {&B.HouseAmount, kFormatMoney},      {&B.LoanAmount, kFormatMoney},
      {&B.AnnualRate, kFormatPercent},     {&B.TermYears, kFormatInteger},
      {&B.OtherMonthlyDebt, kFormatMoney}, {&B.YearlyPropertyTax, kFormatMoney},
      {&B.YearlyInsurance, kFormatMoney},  {&B.MortgageInsuranceRate, kFormatPercent}};
  int Row = 1;
  for (const auto& [Text, Format] : Inputs) Value(1, Row++, *Text, Format, {});

  // The monthly results: captions in D and amounts in E on light yellow and silver, the
  // empty cells around the ratios filled too so that the block reads as one panel.
  const char* const ResultLabels[] = {"Loan Amount",      "Pmt & Int",       "Mortgage Ins.",
                                      "Monthly Prop Tax", "Monthly HO Ins.", "PITI"};
  for (int I = 0; I < 6; ++I) Label(3, I + 1, ResultLabels[I], HAlign::Right, kColorLightYellow);
  for (int Col = 3; Col <= 5; ++Col) Label(Col, 7, {}, HAlign::Right, kColorLightYellow);
  for (int R = 8; R <= 10; ++R) Label(4, R, {}, HAlign::Right, kColorLightYellow);
  const std::string* Results[] = {&B.ResultLoanAmount,  &B.PaymentAndInterest,
                                  &B.MortgageInsurance, &B.MonthlyPropertyTax,
                                  &B.MonthlyInsurance,  &B.PITI};
  for (int I = 0; I < 6; ++I) Value(4, I + 1, *Results[I], kFormatMoney, kColorSilver);

  // The rate per payment and the term's totals in F, each under its caption.
  Label(5, 1, "Int Rate Per Pmt", HAlign::Center, kColorLightYellow);
  Value(5, 2, B.RatePerPayment, kFormatPercent, kColorSilver);
  Label(5, 3, "Term Payback", HAlign::Center, kColorLightYellow);
  Value(5, 4, B.TermPayback, kFormatMoney, kColorLightGreen);
  Label(5, 5, "Total Term Interest", HAlign::Center, kColorLightYellow);
  Value(5, 6, B.TermInterest, kFormatMoney, kColorLightGreen);

  // The ratios in D and F: caption, value and the rule of thumb it is held against.
  const struct {
    int Col;
    const char* Caption;
    const std::string& Ratio;
    bool Over;
    const char* Rule;
  } Ratios[] = {{3, "Front End Ratio", B.FrontEndRatio, B.FrontEndOver, "28% or Less is Good"},
                {5, "Back End Ratio", B.BackEndRatio, B.BackEndOver, "38% or Less is Good"}};
  for (const auto& R : Ratios) {
    Label(R.Col, 8, R.Caption, HAlign::Center, kColorLightYellow);
    Value(R.Col, 9, R.Ratio, kFormatPercent, R.Over ? kColorRed : kColorSilver);
    if (R.Over) Cells.back().Font = kColorYellow;
    Label(R.Col, 10, R.Rule, HAlign::Center, kColorLightYellow);
  }
  return Cells;
}

double Money(TNmLongCurrency C) {
  return double(LongCurrToFloat(C));
}

}  // namespace

int WriteLoanBlock(Workbook& Book, const TLoanBlock& Block) {
  const std::vector<TBlockCell> Cells = BlockCells(Block);
  Sheet& S = Book.ActiveSheet();
  const int Top = S.UsedRows() + 1;
  {
    UpdateBatch Batch(Book);
    SetCellText(S, 0, Top, "Loan information for a " + Block.TermYears + " year mortgage loan", {},
                kFormatGeneral);
    for (const TBlockCell& C : Cells)
      SetCellStyled(S, C.Col, Top + C.Row, C.Text, C.Format, C.Align, false, false, C.Fill, C.Font);
  }
  S.SetSelection(CellRect(0, Top));
  return Top;
}

int WriteAmortisationSheet(Workbook& Book, const std::string& Name, const TNmAmortization& Loan) {
  const int Periods = int(Loan.Balance.size()) - 1;
  // A header, the opening balance, the periods and the totals.
  if (Periods + 3 > kMaxRows)
    throw SheetError("The schedule of " + std::to_string(Periods) +
                     " payments does not fit on a sheet of " + std::to_string(kMaxRows) + " rows");
  UpdateBatch Batch(Book);
  Book.AppendSheet(Book.UniqueSheetName(Name));
  const int Index = Book.SheetCount() - 1;
  Book.SetActiveSheet(Index);
  Sheet& S = Book.GetSheet(Index);
  S.SetSelection(CellRect(0, 0));
  const char* const Headers[] = {"Period", "Payment", "Interest", "Principal", "Balance"};
  for (int Col = 0; Col < 5; ++Col)
    SetCellStyled(S, Col, 0, Headers[Col], kKeepFormat, HAlign::Center, true, true, {});
  SetCellNumber(S, 4, 1, Money(Loan.Balance[0]), kFormatMoney, false);
  SetCellNumber(S, 0, 1, 0, kFormatInteger, false);
  for (int I = 1; I <= Periods; ++I) {
    const auto P = size_t(I);
    SetCellNumber(S, 0, I + 1, I, kFormatInteger, false);
    SetCellNumber(S, 1, I + 1, Money(Loan.Payment), kFormatMoney, false);
    SetCellNumber(S, 2, I + 1, Money(Loan.Interest[P]), kFormatMoney, false);
    SetCellNumber(S, 3, I + 1, Money(Loan.Payment - Loan.Interest[P]), kFormatMoney, false);
    SetCellNumber(S, 4, I + 1, Money(Loan.Balance[P]), kFormatMoney, false);
  }
  const int Total = Periods + 2;
  SetCellStyled(S, 0, Total, "Total", kKeepFormat, HAlign::Left, false, true, {});
  SetCellNumber(S, 1, Total, Money(Loan.TotalPaid), kFormatMoney, true);
  SetCellNumber(S, 2, Total, Money(Loan.TotalInterest), kFormatMoney, true);
  SetCellNumber(S, 3, Total, Money(Loan.TotalPaid - Loan.TotalInterest), kFormatMoney, true);
  return Index;
}

}  // namespace numora
