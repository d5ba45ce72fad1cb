// The tape sent to the spreadsheet: a new sheet, one calculation per row, numbers as
// numbers in the tape's format, comments and memory lines as text, one undo step.

#include <gtest/gtest.h>

#include "numora/calc/TapeSheet.h"
#include "numora/engine/NmLocale.h"

namespace numora {
namespace {

class TapeSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLocaleHook([] { return TNmSeparators{".", ","}; });
  }
  void TearDown() override { SetLocaleHook({}); }
};

TEST_F(TapeSheet, ThreeCalculationsACommentAndAMemoryLine) {
  sheet::Workbook Book;
  Book.GetSheet(0).GetCell(0, 0).SetText("kept");
  const size_t History = Book.UndoList().size();
  const std::vector<std::string> Tape = {"12.00",        "+",
                                         "3.00",         "=",
                                         "15.00",        "- - - - - - - - - - -",
                                         "1,000.00",     "/",
                                         "8.00",         "=",
                                         "125.00",       "M+",
                                         "[M: 125.00 ]", "---Comment---",
                                         "rent, May",    "-------------",
                                         "2.00",         "x ^ y",
                                         "10.00",        "=",
                                         "1,024.00",     "--End--"};
  const int Index = WriteTapeSheet(Book, "2026-12-13 05.30.00", Tape, {3, true});
  EXPECT_EQ(Book.SheetCount(), 2);
  EXPECT_EQ(Book.ActiveSheetIndex(), Index);
  sheet::Sheet& S = Book.GetSheet(Index);
  EXPECT_EQ(S.Name(), "Tape 2026-12-13 05.30.00");
  auto Number = [&S](int Col, int Row) {
    const sheet::CellValue V = S.GetCell(Col, Row).Value();
    return V.Kind == sheet::ValueKind::Number ? V.Number : -1e300;
  };
  auto Text = [&S](int Col, int Row) { return S.GetCell(Col, Row).DisplayText(); };
  // Row by row: the calculation, its result last, shown with three decimals.
  EXPECT_EQ(Number(0, 0), 12.0);
  EXPECT_EQ(Text(1, 0), "+");
  EXPECT_EQ(Number(2, 0), 3.0);
  EXPECT_EQ(Text(3, 0), "=");
  EXPECT_EQ(Number(4, 0), 15.0);
  EXPECT_EQ(Text(4, 0), "15.000");
  EXPECT_EQ(Number(0, 1), 1000.0);
  EXPECT_EQ(Text(0, 1), "1,000.000");
  EXPECT_EQ(Number(4, 1), 125.0);
  EXPECT_EQ(Text(0, 2), "M+");
  EXPECT_EQ(Text(0, 3), "[M: 125.00 ]");
  EXPECT_EQ(S.GetCell(0, 3).Value().Kind, sheet::ValueKind::Text);
  EXPECT_EQ(Text(0, 4), "rent, May");
  EXPECT_EQ(Number(4, 5), 1024.0);
  EXPECT_EQ(Text(1, 5), "x ^ y");
  EXPECT_EQ(S.GetCell(0, 6).Value().Kind, sheet::ValueKind::Empty);
  // One step of the history; undoing it leaves the book as it was.
  EXPECT_EQ(Book.UndoList().size(), History + 1);
  Book.Undo();
  EXPECT_EQ(Book.SheetCount(), 1);
  EXPECT_EQ(Book.GetSheet(0).GetCell(0, 0).DisplayText(), "kept");
}

TEST_F(TapeSheet, AnEmptyTapeGivesAnEmptySheet) {
  sheet::Workbook Book;
  const int Index = WriteTapeSheet(Book, "x", {"", "--End--"}, {2, false});
  EXPECT_EQ(Book.SheetCount(), 2);
  EXPECT_EQ(Book.GetSheet(Index).GetCell(0, 0).Value().Kind, sheet::ValueKind::Empty);
}

// Two tapes sent within the same second get their own sheets.
TEST_F(TapeSheet, ASecondTapeOfTheSameSecondGetsItsOwnSheet) {
  sheet::Workbook Book;
  WriteTapeSheet(Book, "2026-12-13 05.30.00", {"1.00", "--End--"}, {2, false});
  const int Index = WriteTapeSheet(Book, "2026-12-13 05.30.00", {"2.00", "--End--"}, {2, false});
  EXPECT_EQ(Book.GetSheet(Index).Name(), "Tape 2026-12-13 05.30.00 (2)");
  EXPECT_EQ(Book.ActiveSheetIndex(), Index);
  EXPECT_EQ(Book.GetSheet(Index).GetCell(0, 0).Value().Number, 2.0);
}

}  // namespace
}  // namespace numora
