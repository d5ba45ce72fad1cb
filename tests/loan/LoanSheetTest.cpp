// The home loan's cells in a workbook, without a window: the block as the fields show it and
// the schedule sheet.

#include <gtest/gtest.h>

#include "LoanBookBlock.h"
#include "numora/engine/NmLocale.h"
#include "numora/loan/LoanSheet.h"

namespace numora {
namespace {

class LoanSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLocaleHook([] { return TNmSeparators{".", ","}; });
  }
  void TearDown() override { SetLocaleHook({}); }
};

// The book's case as the fields show it after Calculate.
TLoanBlock BookCase() {
  TLoanBlock B;
  B.AnnualIncome = "60,000.00";
  B.DownPayment = "50,000.00";
  B.HouseAmount = "250,000.00";
  B.LoanAmount = "200,000.00";
  B.AnnualRate = "6.000%";
  B.TermYears = "30";
  B.OtherMonthlyDebt = "0.00";
  B.YearlyPropertyTax = "0.00";
  B.YearlyInsurance = "0.00";
  B.MortgageInsuranceRate = "0.000%";
  B.ResultLoanAmount = "200,000.00";
  B.PaymentAndInterest = "1,199.10";
  B.MortgageInsurance = "0.00";
  B.MonthlyPropertyTax = "0.00";
  B.MonthlyInsurance = "0.00";
  B.PITI = "1,199.10";
  B.RatePerPayment = "0.500%";
  B.TermPayback = "431,676.38";
  B.TermInterest = "231,676.38";
  B.FrontEndRatio = "23.98%";
  B.BackEndRatio = "23.98%";
  return B;
}

TEST_F(LoanSheet, BlockGoesBelowTheDataAsOneStep) {
  sheet::Workbook Book;
  sheet::Sheet& S = Book.ActiveSheet();
  // The last used row is row 4 (index 3): the block's title goes on index 5.
  S.GetCell(2, 3).SetText("existing");
  const size_t History = Book.UndoList().size();
  EXPECT_EQ(WriteLoanBlock(Book, BookCase()), 5);
  EXPECT_EQ(S.Selection(), sheet::CellRect(0, 5));
  for (const test::TCell& E : test::BookBlock()) {
    SCOPED_TRACE("cell " + std::to_string(E.Col) + "," + std::to_string(E.Row + 5));
    const sheet::Cell Cell = S.GetCell(E.Col, E.Row + 5);
    const sheet::CellValue V = Cell.Value();
    if (E.IsNumber) {
      EXPECT_EQ(V.Kind, sheet::ValueKind::Number);
      EXPECT_NEAR(V.Number, E.Number, 1e-9);
    } else if (E.Text) {
      EXPECT_EQ(V.Text, E.Text);
    } else {
      EXPECT_TRUE(Cell.IsEmpty());
    }
    const sheet::CellStyle St = Cell.Style();
    EXPECT_EQ(St.Format, E.Format);
    if (E.Row > 0) {
      EXPECT_EQ(St.Align, E.Align);
      EXPECT_EQ(St.FontStyle, 0);
      EXPECT_EQ(St.Edges[sheet::esBottom].Style, sheet::LineStyle::Default);
    }
    EXPECT_EQ(St.Fill == sheet::fsSolid, E.Fill >= 0);
    if (E.Fill >= 0) {
      EXPECT_EQ(St.BrushBackground, E.Fill);
    }
    EXPECT_EQ(St.FontColor, E.Font);
  }
  EXPECT_EQ(S.UsedRows(), 5 + 11);
  // One step of the history takes the whole block away.
  EXPECT_EQ(Book.UndoList().size(), History + 1);
  Book.Undo(1);
  EXPECT_EQ(S.UsedRows(), 4);
}

TEST_F(LoanSheet, ARatioBeyondItsBoundIsYellowOnRed) {
  for (const bool FrontOver : {false, true}) {
    sheet::Workbook Book;
    TLoanBlock B = BookCase();
    B.FrontEndOver = FrontOver;
    B.BackEndOver = !FrontOver;
    // An empty sheet gets the block from its second row.
    EXPECT_EQ(WriteLoanBlock(Book, B), 1);
    for (const auto& [Col, Over] : {std::pair{3, FrontOver}, std::pair{5, !FrontOver}}) {
      const sheet::CellStyle St = Book.ActiveSheet().GetCell(Col, 10).Style();
      EXPECT_EQ(St.BrushBackground, Over ? sheet::kColorRed : sheet::kColorSilver) << Col;
      EXPECT_EQ(St.FontColor, Over ? sheet::kColorYellow : sheet::kColorBlack) << Col;
    }
  }
}

// A schedule of three payments in whole millionths: 100.5 a month on 300, 1 % a month.
TNmAmortization ThreePayments() {
  TNmAmortization L;
  L.Payment = 100500000;
  L.Interest = {0, 3000000, 2025000, 1040250};
  L.Balance = {300000000, 202500000, 104025000, 4565250};
  L.TotalInterest = 6065250;
  L.TotalPaid = 301500000;
  return L;
}

TEST_F(LoanSheet, ScheduleOnANewSheetAsOneStep) {
  sheet::Workbook Book;
  Book.AppendSheet("Loan 300");
  const size_t History = Book.UndoList().size();
  const int Index = WriteAmortisationSheet(Book, "Loan 300", ThreePayments());
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(Book.ActiveSheetIndex(), Index);
  sheet::Sheet& S = Book.GetSheet(Index);
  EXPECT_EQ(S.Name(), "Loan 300 (2)");
  EXPECT_EQ(S.Selection(), sheet::CellRect(0, 0));
  const char* const Headers[] = {"Period", "Payment", "Interest", "Principal", "Balance"};
  for (int Col = 0; Col < 5; ++Col) {
    const sheet::Cell H = S.GetCell(Col, 0);
    EXPECT_EQ(H.Value().Text, Headers[Col]);
    EXPECT_EQ(H.Style().Align, sheet::HAlign::Center);
    EXPECT_EQ(H.Style().FontStyle, sheet::fsBold);
    EXPECT_EQ(H.Style().Edges[sheet::esBottom].Style, sheet::LineStyle::Medium);
  }
  // Each row: period, payment, interest, principal (payment - interest), balance.
  const double Rows[][5] = {{0, 0, 0, 0, 300},
                            {1, 100.5, 3, 97.5, 202.5},
                            {2, 100.5, 2.025, 98.475, 104.025},
                            {3, 100.5, 1.04025, 99.45975, 4.56525}};
  for (int Row = 0; Row < 4; ++Row)
    for (int Col = 0; Col < 5; ++Col) {
      if (Row == 0 && (Col == 1 || Col == 2 || Col == 3)) {
        EXPECT_TRUE(S.GetCell(Col, 1).IsEmpty()) << Col;
        continue;
      }
      const sheet::Cell Cell = S.GetCell(Col, Row + 1);
      EXPECT_EQ(Cell.Value().Kind, sheet::ValueKind::Number) << Row << "," << Col;
      EXPECT_NEAR(Cell.Value().Number, Rows[Row][Col], 1e-9) << Row << "," << Col;
      EXPECT_EQ(Cell.Style().Format, Col == 0 ? sheet::kFormatInteger : sheet::kFormatMoney);
      EXPECT_EQ(Cell.Style().FontStyle, 0);
    }
  EXPECT_EQ(S.GetCell(0, 5).Value().Text, "Total");
  const double Totals[] = {301.5, 6.06525, 295.43475};
  for (int Col = 1; Col <= 3; ++Col) {
    EXPECT_NEAR(S.GetCell(Col, 5).Value().Number, Totals[Col - 1], 1e-9) << Col;
    EXPECT_EQ(S.GetCell(Col, 5).Style().FontStyle, sheet::fsBold) << Col;
  }
  EXPECT_TRUE(S.GetCell(4, 5).IsEmpty());
  // The new sheet and its cells are one step of the history.
  EXPECT_EQ(Book.UndoList().size(), History + 1);
  Book.Undo(1);
  EXPECT_EQ(Book.SheetCount(), 2);
}

// A header, the opening balance, the payments and the totals must fit in 65536 rows.
TEST_F(LoanSheet, AScheduleLongerThanASheetWritesNothing) {
  for (const int Periods : {65533, 65534}) {
    sheet::Workbook Book;
    TNmAmortization L;
    L.Interest.assign(size_t(Periods) + 1, 0);
    L.Balance.assign(size_t(Periods) + 1, 0);
    if (Periods + 3 <= sheet::kMaxRows) {
      WriteAmortisationSheet(Book, "Long", L);
      EXPECT_EQ(Book.ActiveSheet().GetCell(0, Periods + 2).Value().Text, "Total");
      continue;
    }
    try {
      WriteAmortisationSheet(Book, "Long", L);
      ADD_FAILURE() << "no error";
    } catch (const sheet::SheetError& E) {
      EXPECT_STREQ(E.what(),
                   "The schedule of 65534 payments does not fit on a sheet of 65536 rows");
    }
    EXPECT_EQ(Book.SheetCount(), 1);
    EXPECT_TRUE(Book.UndoList().empty());
  }
}

}  // namespace
}  // namespace numora
