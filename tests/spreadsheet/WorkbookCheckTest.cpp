// The workbook audit: which saved formula results agree with the recalculated ones (15
// significant digits for numbers, exact for the rest), and the reason given for each kind
// of difference.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"

using namespace numora::sheet;

namespace {

CellValue N(double v) {
  return CellValue::FromNumber(v);
}
CellValue T(const char* s) {
  return CellValue::FromText(s);
}
CellValue B(bool b) {
  return CellValue::FromBoolean(b);
}
CellValue E(ErrorCode e) {
  return CellValue::FromError(e);
}

struct AgreeCase {
  const char* What;
  CellValue Saved, Ours;
  bool Agree;
};

TEST(WorkbookCheck, ValuesAgreeAtFifteenDigitsAndExactlyOtherwise) {
  const AgreeCase cases[] = {
      {"same number", N(6), N(6), true},
      {"a third, 15 digits saved", N(0.333333333333333), N(1.0 / 3), true},
      {"a third, 15th digit off", N(0.333333333333334), N(1.0 / 3), false},
      {"16th digit differs", N(6.000000000000001), N(6), true},
      {"15th digit differs", N(6.00000000000001), N(6), false},
      {"0.1 + 0.2 against 0.3", N(0.3), N(0.1 + 0.2), true},
      {"large, 16th digit", N(1234567890123456.0), N(1234567890123457.0), true},
      {"large, 15th digit", N(1234567890123400.0), N(1234567890123500.0), false},
      {"tiny numbers", N(1e-300), N(1.0000000000000001e-300), true},
      {"zero and minus zero", N(0.0), N(-0.0), true},
      {"sign", N(2), N(-2), false},
      {"zero against tiny", N(0), N(1e-300), false},
      {"number against its text", N(6), T("6"), false},
      {"same text", T("abc"), T("abc"), true},
      {"text case differs", T("abc"), T("ABC"), false},
      {"text trailing space", T("abc"), T("abc "), false},
      {"empty text", T(""), T(""), true},
      {"same boolean", B(true), B(true), true},
      {"boolean differs", B(true), B(false), false},
      {"boolean against 1", B(true), N(1), false},
      {"same error", E(ErrorCode::Div0), E(ErrorCode::Div0), true},
      {"error differs", E(ErrorCode::Div0), E(ErrorCode::Value), false},
      {"error against its text", E(ErrorCode::NA), T("#N/A"), false},
  };
  for (const AgreeCase& c : cases) EXPECT_EQ(ValuesAgree(c.Saved, c.Ours), c.Agree) << c.What;
}

SavedResult Saved(int sheet, int col, int row, const char* formula, CellValue value,
                  const char* note = "") {
  return {{sheet, col, row}, formula, value, note};
}

const CheckFinding* FindingAt(const CheckReport& r, int sheet, int col, int row) {
  for (const CheckFinding& f : r.Findings)
    if (f.Pos == CellPos{sheet, col, row}) return &f;
  return nullptr;
}

TEST(WorkbookCheck, ListsTheDifferingCellsWithTheirReasons) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  s.GetCell(1, 0).SetText("=A1*3");       // B1 = 6, saved 6: agrees
  s.GetCell(1, 1).SetText("=A1/3");       // B2 = 0.666..., saved to 15 digits: agrees
  s.GetCell(1, 2).SetText("=A1+1");       // B3 = 3, saved 4: differs, no known reason
  s.GetCell(1, 3).SetText("=RAND()+A1");  // B4: volatile
  s.GetCell(1, 4).SetText("=C5+1");       // B5 and C5 read each other: circular
  s.GetCell(2, 4).SetText("=B5");
  s.GetCell(1, 5).SetText("=\"RAND()\"&A1");  // B6: a text that only looks like a call
  s.GetCell(1, 6).SetValue(N(7));             // B7: a formula this workbook could not take
  s.GetCell(1, 7).SetValue(N(8));             // B8: a formula reading another workbook
  s.GetCell(1, 8).SetValue(N(9));             // B9: tokens the reader could not read
  s.GetCell(1, 9).SetValue(N(10));            // B10: a formula refused for another reason
  s.GetCell(1, 10).SetText("=A1>1");          // B11 = TRUE, saved TRUE
  s.GetCell(1, 11).SetText("=1/0");           // B12 = #DIV/0!, saved #DIV/0!
  book.Recalculate();

  const std::vector<SavedResult> saved = {
      Saved(0, 1, 0, "A1*3", N(6)),
      Saved(0, 1, 1, "A1/3", N(0.666666666666667)),
      Saved(0, 1, 2, "A1+1", N(4)),
      Saved(0, 1, 3, "RAND()+A1", N(2.5)),
      Saved(0, 1, 4, "C5+1", N(1)),
      Saved(0, 2, 4, "B5", N(0)),
      Saved(0, 1, 5, "\"RAND()\"&A1", T("RAND()3")),
      Saved(0, 1, 6, "EUROCONVERT(A1,\"DEM\",\"EUR\")", N(7)),
      Saved(0, 1, 7, "[Prices.xls]Sheet1!A1", N(8)),
      Saved(0, 1, 8, "", N(9), "formula refers to an unknown sheet (reference entry 2)"),
      Saved(0, 1, 9, "", N(10), "damaged formula: too few arguments"),
      Saved(0, 1, 10, "A1>1", B(true)),
      Saved(0, 1, 11, "1/0", E(ErrorCode::Div0)),
  };
  const CheckReport r = CheckWorkbook(book, saved);
  EXPECT_EQ(r.Checked, saved.size());
  EXPECT_EQ(r.Agreeing, 4u);  // B1, B2, B11, B12
  ASSERT_EQ(r.Findings.size(), 9u);

  struct Expected {
    int Col, Row;
    CheckReason Reason;
    bool Calculated;
  };
  const Expected expected[] = {
      {1, 2, CheckReason::Unknown, true},
      {1, 3, CheckReason::Volatile, true},
      {1, 4, CheckReason::Circular, true},
      {2, 4, CheckReason::Circular, true},
      {1, 5, CheckReason::Unknown, true},
      {1, 6, CheckReason::FunctionUnavailable, false},
      {1, 7, CheckReason::ExternalReference, false},
      {1, 8, CheckReason::ExternalReference, false},
      {1, 9, CheckReason::NotCalculated, false},
  };
  for (const Expected& e : expected) {
    const CheckFinding* f = FindingAt(r, 0, e.Col, e.Row);
    ASSERT_NE(f, nullptr) << ColumnName(e.Col) << e.Row + 1;
    EXPECT_EQ(f->Reason, e.Reason) << ColumnName(e.Col) << e.Row + 1;
    EXPECT_EQ(f->Calculated, e.Calculated) << ColumnName(e.Col) << e.Row + 1;
    EXPECT_EQ(f->Sheet, "Sheet1");
  }
  // Listed sheet by sheet, column by column, top to bottom.
  for (size_t i = 1; i < r.Findings.size(); ++i)
    EXPECT_LT(r.Findings[i - 1].Pos, r.Findings[i].Pos);

  const CheckFinding* b3 = FindingAt(r, 0, 1, 2);
  EXPECT_EQ(b3->Formula, "=A1+1");
  EXPECT_EQ(b3->Saved, N(4));
  EXPECT_EQ(b3->Ours, N(3));
  EXPECT_EQ(CheckValueText(b3->Ours), "3");
  // A formula not calculated shows the file's text and value.
  const CheckFinding* b8 = FindingAt(r, 0, 1, 7);
  EXPECT_EQ(b8->Formula, "=[Prices.xls]Sheet1!A1");
  EXPECT_EQ(b8->Ours, N(8));
  EXPECT_EQ(FindingAt(r, 0, 1, 8)->Note, "formula refers to an unknown sheet (reference entry 2)");
}

TEST(WorkbookCheck, OneSheetAndEditedCells) {
  Workbook book;
  book.AppendSheet("Data");
  book.GetSheet(0).GetCell(0, 0).SetText("=1+1");
  book.GetSheet(1).GetCell(0, 0).SetText("=2+2");
  book.Recalculate();
  const std::vector<SavedResult> saved = {Saved(0, 0, 0, "1+1", N(3)), Saved(1, 0, 0, "2+2", N(5))};
  EXPECT_EQ(CheckWorkbook(book, saved).Findings.size(), 2u);
  const CheckReport second = CheckWorkbook(book, saved, 1);
  EXPECT_EQ(second.Checked, 1u);
  ASSERT_EQ(second.Findings.size(), 1u);
  EXPECT_EQ(second.Findings[0].Sheet, "Data");

  // A formula overwritten by a constant since the file was read is no longer calculated.
  book.GetSheet(1).GetCell(0, 0).SetText("5");
  const CheckReport edited = CheckWorkbook(book, saved, 1);
  ASSERT_EQ(edited.Findings.size(), 1u);
  EXPECT_FALSE(edited.Findings[0].Calculated);

  // Saved results of sheets the workbook no longer has are passed over.
  book.DeleteSheet(1);
  EXPECT_EQ(CheckWorkbook(book, saved).Checked, 1u);
}

TEST(WorkbookCheck, ReasonTexts) {
  EXPECT_EQ(CheckReasonText(CheckReason::Volatile), "volatile function");
  EXPECT_EQ(CheckReasonText(CheckReason::ExternalReference), "external reference");
  EXPECT_EQ(CheckReasonText(CheckReason::FunctionUnavailable), "function not available");
  EXPECT_EQ(CheckReasonText(CheckReason::Circular), "circular");
  EXPECT_EQ(CheckReasonText(CheckReason::Unknown), "");
}

}  // namespace
