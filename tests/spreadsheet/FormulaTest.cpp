// Formulas typed into cells: values, errors, references across sheets, recalculation.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

struct FormulaCase {
  const char* Formula;
  ValueKind Kind;
  double Number;
  const char* Text;  // text value, or the error text
};

class FormulaValues : public ::testing::TestWithParam<FormulaCase> {};

// A1:A5 = 1, 2, 3, "x", empty; B1 = TRUE; C1 = 0; D1 = "5".
void Fill(Sheet& s) {
  s.GetCell(0, 0).SetText("1");
  s.GetCell(0, 1).SetText("2");
  s.GetCell(0, 2).SetText("3");
  s.GetCell(0, 3).SetText("x");
  s.GetCell(1, 0).SetText("TRUE");
  s.GetCell(2, 0).SetText("0");
  s.GetCell(3, 0).SetTextRaw("5");
}

void ExpectValue(const CellValue& v, const FormulaCase& c) {
  ASSERT_EQ(static_cast<int>(v.Kind), static_cast<int>(c.Kind)) << c.Formula;
  if (c.Kind == ValueKind::Number || c.Kind == ValueKind::Boolean) {
    EXPECT_NEAR(v.Number, c.Number, 1e-12) << c.Formula;
  } else if (c.Kind == ValueKind::Text) {
    EXPECT_EQ(v.Text, c.Text) << c.Formula;
  } else if (c.Kind == ValueKind::Error) {
    EXPECT_STREQ(ErrorText(v.Error), c.Text) << c.Formula;
  }
}

TEST_P(FormulaValues, GiveWhatASpreadsheetGives) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  Fill(s);
  const FormulaCase& c = GetParam();
  Cell cell = s.GetCell(5, 5);
  cell.SetText(c.Formula);
  ExpectValue(cell.Value(), c);
}

constexpr auto N = ValueKind::Number;
constexpr auto T = ValueKind::Text;
constexpr auto B = ValueKind::Boolean;
constexpr auto E = ValueKind::Error;

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaValues,
    ::testing::Values(
        FormulaCase{"=SUM(A1:A5)", N, 6, ""}, FormulaCase{"=AVERAGE(A1:A5)", N, 2, ""},
        FormulaCase{"=COUNT(A1:A5)", N, 3, ""}, FormulaCase{"=COUNTA(A1:A5)", N, 4, ""},
        FormulaCase{"=MAX(A1:A5)", N, 3, ""}, FormulaCase{"=MIN(A1:A5)", N, 1, ""},
        FormulaCase{"=MAX(A1:A3,10)", N, 10, ""}, FormulaCase{"=MIN(A4:A5)", N, 0, ""},
        FormulaCase{"=AVERAGE(A4:A5)", E, 0, "#DIV/0!"}, FormulaCase{"=1+2*3", N, 7, ""},
        FormulaCase{"=(1+2)*3", N, 9, ""}, FormulaCase{"=-2^2", N, 4, ""},
        FormulaCase{"=2^3^2", N, 64, ""}, FormulaCase{"=10/4", N, 2.5, ""},
        FormulaCase{"=A1/C1", E, 0, "#DIV/0!"}, FormulaCase{"=A1+A4", E, 0, "#VALUE!"},
        FormulaCase{"=A1+D1", N, 6, ""}, FormulaCase{"=A1+B1", N, 2, ""},
        FormulaCase{"=A1&\"-\"&A4", T, 0, "1-x"}, FormulaCase{"=A2>A1", B, 1, ""},
        FormulaCase{"=A1=1", B, 1, ""}, FormulaCase{"=A1<>1", B, 0, ""},
        FormulaCase{"=\"a\"<\"B\"", B, 1, ""}, FormulaCase{"=1<\"a\"", B, 1, ""},
        FormulaCase{"=IF(A1>0,\"pos\",\"neg\")", T, 0, "pos"}, FormulaCase{"=IF(A1<0,1)", B, 0, ""},
        FormulaCase{"=IF(A1/C1,1,2)", E, 0, "#DIV/0!"}, FormulaCase{"=IF(1,2,A1/C1)", N, 2, ""},
        FormulaCase{"=SUM(A1:A3)/0", E, 0, "#DIV/0!"}, FormulaCase{"=FOO(1)", E, 0, "#NAME?"},
        FormulaCase{"=#REF!+1", E, 0, "#REF!"}, FormulaCase{"=10%", N, 0.1, ""},
        FormulaCase{"=A2*50%", N, 1, ""}, FormulaCase{"=ROUND(2.675,2)", N, 2.68, ""},
        FormulaCase{"=ROUND(-1.5,0)", N, -2, ""}, FormulaCase{"=ABS(-3)", N, 3, ""},
        FormulaCase{"=SQRT(-1)", E, 0, "#NUM!"}, FormulaCase{"=MOD(-7,3)", N, 2, ""},
        FormulaCase{"=AND(A1,B1)", B, 1, ""}, FormulaCase{"=OR(C1,0)", B, 0, ""},
        FormulaCase{"=NOT(C1)", B, 1, ""}, FormulaCase{"=LEN(\"abc\")", N, 3, ""},
        FormulaCase{"=LEFT(\"abc\",2)", T, 0, "ab"},
        FormulaCase{"=MID(\"abcdef\",2,3)", T, 0, "bcd"},
        FormulaCase{"=CONCATENATE(\"a\",A1,\"b\")", T, 0, "a1b"},
        FormulaCase{"=ISBLANK(A5)", B, 1, ""}, FormulaCase{"=SUM(A:A)", N, 6, ""},
        FormulaCase{"=A1*TRUE", N, 1, ""}, FormulaCase{"=COUNT(1,\"2\",\"x\",TRUE)", N, 3, ""},
        FormulaCase{"=PRODUCT(A1:A3)", N, 6, ""}, FormulaCase{"=INT(-2.5)", N, -3, ""},
        FormulaCase{"=A5", N, 0, ""}, FormulaCase{"=A5&\"\"", T, 0, ""}));

TEST(Formulas, BadSyntaxIsRefusedAndLeavesTheCell) {
  Workbook book;
  Cell c = book.GetSheet(0).GetCell(0, 0);
  c.SetText("7");
  for (const char* bad : {"=1+", "=(1", "=SUM(1", "=1)", "=Nowhere!A1"}) {
    EXPECT_THROW(c.SetText(bad), SheetError) << bad;
    EXPECT_EQ(c.Value(), CellValue::FromNumber(7)) << bad;
  }
}

TEST(Formulas, ADependentChainFollowsEveryChange) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  s.GetCell(0, 1).SetText("=A1*10");
  s.GetCell(0, 2).SetText("=A2+A1");
  s.GetCell(1, 0).SetText("=SUM(A1:A3)");
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 2 + 20 + 22);
  s.GetCell(0, 0).SetText("3");
  EXPECT_EQ(s.GetCell(0, 2).Value().Number, 33);
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 3 + 30 + 33);
  // Replacing a formula by a constant cuts the chain.
  s.GetCell(0, 1).SetText("1");
  EXPECT_EQ(s.GetCell(0, 2).Value().Number, 4);
  s.GetCell(0, 0).SetText("100");
  EXPECT_EQ(s.GetCell(0, 2).Value().Number, 101);
}

TEST(Formulas, ReferencesToOtherSheetsFollowRenames) {
  Workbook book;
  book.AppendSheet("Data 2");
  book.GetSheet(1).GetCell(1, 1).SetText("5");
  Cell f = book.GetSheet(0).GetCell(0, 0);
  f.SetText("='Data 2'!B2*2");
  EXPECT_EQ(f.Value().Number, 10);
  book.GetSheet(1).GetCell(1, 1).SetText("6");
  EXPECT_EQ(f.Value().Number, 12);
  book.RenameSheet(1, "Other");
  EXPECT_EQ(f.Text(), "=Other!B2*2");
  EXPECT_EQ(f.Value().Number, 12);
}

// Formula texts quote sheet names that would otherwise read as something else, and the
// quoted text reads back to the same sheet.
TEST(Formulas, SheetNamesAreQuotedWhereTheyWouldReadAsSomethingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"Other", "Other"},
      {"Sheet_2", "Sheet_2"},
      {"\xc3\x9c"
       "bersicht",
       "\xc3\x9c"
       "bersicht"},
      {"A1", "'A1'"},
      {"iv65536", "'iv65536'"},
      {"TRUE", "'TRUE'"},
      {"false", "'false'"},
      {"R1C1", "'R1C1'"},
      {"RC", "'RC'"},
      {"C3", "'C3'"},
      {"R", "'R'"},
      {"2024", "'2024'"},
      {"Data 2", "'Data 2'"},
      {"It's", "'It''s'"},
      {"Sheet.1", "'Sheet.1'"},
      {"Plan-B", "'Plan-B'"},
      {"Rate", "Rate"},
      {"CR1", "'CR1'"},
  };
  for (const auto& [name, quoted] : cases) {
    EXPECT_EQ(QuotedSheetName(name), quoted) << name;
    Workbook book;
    book.AppendSheet("Data");
    book.GetSheet(1).GetCell(1, 1).SetText("6");
    Cell f = book.GetSheet(0).GetCell(0, 0);
    f.SetText("=Data!B2*2");
    book.RenameSheet(1, name);
    EXPECT_EQ(f.Text(), std::string("=") + quoted + "!B2*2");
    f.SetText(f.Text());
    EXPECT_EQ(f.Value().Number, 12) << name;
  }
}

TEST(Formulas, DeletingAReferencedSheetGivesRef) {
  Workbook book;
  book.AppendSheet("B");
  book.AppendSheet("C");
  book.GetSheet(2).GetCell(0, 0).SetText("4");
  book.GetSheet(1).GetCell(0, 0).SetText("3");
  Cell f = book.GetSheet(0).GetCell(0, 0);
  f.SetText("=C!A1+1");
  Cell g = book.GetSheet(0).GetCell(0, 1);
  g.SetText("=B!A1+1");
  book.DeleteSheet(1);
  EXPECT_EQ(f.Value().Number, 5);  // still C!A1, now the second sheet
  EXPECT_EQ(g.Value().Kind, ValueKind::Error);
  EXPECT_EQ(g.Value().Error, ErrorCode::Ref);
  book.Undo();
  EXPECT_EQ(book.SheetCount(), 3);
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 1).Value().Number, 4);
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 1).Text(), "=B!A1+1");
  // A formula on a sheet after the deleted one keeps its data through delete, undo, redo.
  book.GetSheet(2).GetCell(1, 0).SetText("=A1+B!A1");
  book.DeleteSheet(1);
  EXPECT_EQ(book.GetSheet(1).GetCell(1, 0).Text(), "=A1+#REF!");
  book.Undo();
  EXPECT_EQ(book.GetSheet(2).GetCell(1, 0).Text(), "=A1+B!A1");
  EXPECT_EQ(book.GetSheet(2).GetCell(1, 0).Value().Number, 7);
  book.Redo();
  EXPECT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 0).Value().Number, 5);
  book.Undo();
  book.RenameSheet(1, "Bee");
  EXPECT_EQ(book.GetSheet(2).GetCell(1, 0).Text(), "=A1+Bee!A1");
  book.Undo();
  EXPECT_EQ(book.GetSheet(2).GetCell(1, 0).Text(), "=A1+B!A1");
  EXPECT_EQ(book.UndoList().front(), "Typing");
}

TEST(Formulas, R1C1InputAndDisplay) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("4");
  book.SetR1C1ReferenceStyle(true);
  Cell c = s.GetCell(1, 2);  // B3
  c.SetText("=R1C1+R[-2]C[-1]");
  EXPECT_EQ(c.Value().Number, 8);
  EXPECT_EQ(c.Text(), "=R1C1+R[-2]C[-1]");
  EXPECT_EQ(c.FormulaText(), "$A$1+A1");
  book.SetR1C1ReferenceStyle(false);
  EXPECT_EQ(c.Text(), "=$A$1+A1");
  EXPECT_EQ(c.FormulaText(true), "R1C1+R[-2]C[-1]");
  EXPECT_EQ(s.GetCell(0, 0).FormulaText(), "");
}

// Each reference typed in one style reads in the other as the two styles define it: R1C1
// numbers rows and columns from 1, brackets hold offsets from the formula's cell (C3 here),
// and a lone R or C part is a whole row or column.
TEST(Formulas, ReferencesReadTheSameInBothStyles) {
  struct Case {
    const char* A1;
    const char* R1C1;
  };
  const Case cases[] = {
      {"A1", "R[-2]C[-2]"},
      {"$A$1", "R1C1"},
      {"C3", "RC"},
      {"B$2:$D4", "R2C[-1]:R[1]C4"},
      {"$IV$65536", "R65536C256"},
      {"A:B", "C[-2]:C[-1]"},
      {"$C:$C", "C3"},
      {"2:$4", "R[-1]:R4"},
      {"$3:$3", "R3"},
      {"Sheet2!A$1", "Sheet2!R1C[-2]"},
      {"SUM(Sheet1:Sheet2!$B$2:C3)", "SUM(Sheet1:Sheet2!R2C2:RC)"},
  };
  Workbook book;
  book.AppendSheet("Sheet2");
  Cell c = book.GetSheet(0).GetCell(2, 2);
  for (const Case& k : cases) {
    book.SetR1C1ReferenceStyle(false);
    c.SetText(std::string("=") + k.A1);
    EXPECT_EQ(c.FormulaText(true), k.R1C1) << k.A1;
    book.SetR1C1ReferenceStyle(true);
    c.SetText(std::string("=") + k.R1C1);
    EXPECT_EQ(c.FormulaText(false), k.A1) << k.R1C1;
  }
  // Not references in R1C1 style but names, which no name defines: row or column 0, more
  // after the reference.
  for (const char* name : {"R0C1", "RC0", "R1C1R"}) {
    c.SetText(std::string("=") + name);
    EXPECT_EQ(c.Value(), CellValue::FromError(ErrorCode::Name)) << name;
  }
}

// A function the table does not know reads, prints back and answers #NAME?, with up to as
// many arguments as a file can store; more are refused, not miscounted.
TEST(Formulas, UnknownFunctionsKeepTheirArguments) {
  Workbook book;
  Cell c = book.GetSheet(0).GetCell(0, 0);
  auto call = [](int n) {
    std::string text = "=NOSUCH(";
    for (int i = 0; i < n; ++i) text += i ? ",1" : "1";
    return text + ")";
  };
  for (int n : {0, 1, 255}) {
    c.SetText(call(n));
    EXPECT_EQ(c.Text(), call(n));
    EXPECT_EQ(c.Value(), CellValue::FromError(ErrorCode::Name));
  }
  EXPECT_THROW(c.SetText(call(40000)), SheetError);
}

TEST(Formulas, ManualRecalculationWaitsForRecalculate) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("1");
  Cell f = s.GetCell(0, 1);
  f.SetText("=A1+1");
  book.SetAutoRecalc(false);
  s.GetCell(0, 0).SetText("5");
  EXPECT_EQ(f.Value().Number, 2);
  book.Recalculate();
  EXPECT_EQ(f.Value().Number, 6);
  s.GetCell(0, 0).SetText("7");
  book.SetAutoRecalc(true);
  EXPECT_EQ(f.Value().Number, 8);
  // Renaming and adding sheets while changes wait keeps them waiting, not lost.
  book.AppendSheet("Rates");
  book.GetSheet(1).GetCell(0, 0).SetText("2");
  Cell g = s.GetCell(1, 1);
  g.SetText("=Rates!A1*A1");
  EXPECT_EQ(g.Value().Number, 14);
  book.SetAutoRecalc(false);
  s.GetCell(0, 0).SetText("9");
  book.GetSheet(1).GetCell(0, 0).SetText("3");
  book.RenameSheet(1, "Factors");
  book.AppendSheet("Notes");
  EXPECT_EQ(g.Value().Number, 14);
  book.SetAutoRecalc(true);
  EXPECT_EQ(f.Value().Number, 10);
  EXPECT_EQ(g.Value().Number, 27);
  EXPECT_EQ(g.Text(), "=Factors!A1*A1");
}

TEST(Formulas, ACircularReferenceIsAnErrorAndIsListed) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("=A2+1");
  s.GetCell(0, 1).SetText("=A1+1");
  s.GetCell(0, 2).SetText("3");
  EXPECT_EQ(s.GetCell(0, 2).Value().Number, 3);
  // The cells of a circle show #VALUE! however often it is calculated; readers see it.
  s.GetCell(1, 0).SetText("=A1*2+1");
  s.GetCell(1, 1).SetText("=SUM(B1:B3)");  // reads itself
  s.GetCell(2, 0).SetText("=C2+1");
  s.GetCell(2, 1).SetText("=C3+1");
  s.GetCell(2, 2).SetText("=C1+C4");  // a circle of three, entered anywhere
  s.GetCell(2, 3).SetText("=C2*0+2");
  const CellValue circular = CellValue::FromError(ErrorCode::Value);
  for (int i = 0; i < 3; ++i) {
    for (auto [c, r] : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {2, 3}})
      EXPECT_EQ(s.GetCell(c, r).Value(), circular) << c << "," << r << " " << i;
    if (i == 0) book.Recalculate();
    if (i == 1) s.GetCell(3, 3).SetText("1");
  }
  // The circles themselves are listed (B1 only reads one).
  std::vector<CellPos> expected{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 2, 0},
                                {0, 2, 1}, {0, 2, 2}, {0, 2, 3}};
  EXPECT_EQ(book.CircularReferences(), expected);
  s.GetCell(0, 1).SetText("5");  // the cycle is broken
  EXPECT_EQ(s.GetCell(0, 0).Value(), CellValue::FromNumber(6));
  expected = {{0, 1, 1}, {0, 2, 0}, {0, 2, 1}, {0, 2, 2}, {0, 2, 3}};
  EXPECT_EQ(book.CircularReferences(), expected);
}

TEST(Formulas, PositionOfOwnCellIsNoCircle) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(3, 0).SetText("=ROW(D1)");
  s.GetCell(3, 1).SetText("=COLUMN(D1:D5)+ROWS(A1:D9)");
  EXPECT_EQ(s.GetCell(3, 0).Value(), CellValue::FromNumber(1));
  EXPECT_EQ(s.GetCell(3, 1).Value(), CellValue::FromNumber(13));
  EXPECT_TRUE(book.CircularReferences().empty());
}

// OFFSET's start and CELL's reference are places, not values read: the cell may name itself.
// The values OFFSET then reads still follow their changes.
TEST(Formulas, OffsetAndCellStartingAtTheirOwnCellAreNoCircle) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("4");
  s.GetCell(1, 1).SetText("=SUM(OFFSET(B2,-1,-1))");
  s.GetCell(2, 2).SetText("=CELL(\"row\",C3)+ISREF(C3)");
  s.GetCell(3, 0).SetText("=B2*10");
  EXPECT_EQ(s.GetCell(1, 1).Value(), CellValue::FromNumber(4));
  EXPECT_EQ(s.GetCell(2, 2).Value(), CellValue::FromNumber(4));
  EXPECT_EQ(s.GetCell(3, 0).Value(), CellValue::FromNumber(40));
  EXPECT_TRUE(book.CircularReferences().empty());
  s.GetCell(0, 0).SetText("7");
  EXPECT_EQ(s.GetCell(1, 1).Value(), CellValue::FromNumber(7));
  EXPECT_EQ(s.GetCell(3, 0).Value(), CellValue::FromNumber(70));
  // An OFFSET whose other arguments name the cell still reads them: a circle.
  s.GetCell(1, 1).SetText("=SUM(OFFSET(A1,B2,0))");
  EXPECT_EQ(book.CircularReferences(), (std::vector<CellPos>{{0, 1, 1}}));
}

// INDEX gives a cell of its area: reading cells of its own column through it is no circle,
// and a circle it does close is found when calculated.
TEST(Formulas, IndexIntoItsOwnColumnIsACircleOnlyWhenItReadsItself) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(2, 0).SetText("10");
  // Running totals, entered bottom up: C(n) = C1 + ... + C(n-1) + A(n).
  for (int r = 4; r >= 1; --r) {
    s.GetCell(0, r).SetText(std::to_string(r));
    s.GetCell(2, r).SetText("=SUM(C$1:INDEX(C:C,ROW()-1))+A" + std::to_string(r + 1));
  }
  s.GetCell(3, 2).SetText("=INDEX(D:D,1)*2");
  s.GetCell(3, 0).SetText("5");
  auto column = [&](int col, int rows) {
    std::vector<double> out;
    for (int r = 0; r < rows; ++r) out.push_back(s.GetCell(col, r).Value().Number);
    return out;
  };
  EXPECT_EQ(column(2, 5), (std::vector<double>{10, 11, 23, 47, 95}));
  EXPECT_EQ(s.GetCell(3, 2).Value(), CellValue::FromNumber(10));
  EXPECT_TRUE(book.CircularReferences().empty());
  s.GetCell(2, 0).SetText("20");
  EXPECT_EQ(column(2, 5), (std::vector<double>{20, 21, 43, 87, 175}));
  book.Recalculate();
  EXPECT_EQ(column(2, 5), (std::vector<double>{20, 21, 43, 87, 175}));
  s.GetCell(0, 1).SetText("101");  // read by C2 alone; the others choose C2 through INDEX
  EXPECT_EQ(column(2, 5), (std::vector<double>{20, 121, 143, 287, 575}));

  // E1 reads itself through INDEX; E2 and E3 read each other; F1 reads the circle.
  s.GetCell(4, 0).SetText("=INDEX(E1:E3,1)");
  s.GetCell(4, 1).SetText("=INDEX(E1:E3,3)");
  s.GetCell(4, 2).SetText("=E2+1");
  s.GetCell(5, 0).SetText("=E3*2");
  const CellValue circular = CellValue::FromError(ErrorCode::Value);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(s.GetCell(4, r).Value(), circular) << r;
  EXPECT_EQ(s.GetCell(5, 0).Value(), circular);
  EXPECT_EQ(book.CircularReferences(), (std::vector<CellPos>{{0, 4, 0}, {0, 4, 1}, {0, 4, 2}}));
  s.GetCell(4, 1).SetText("=INDEX(E1:E3,1)+7");  // E2 no longer reads E3; E1 still itself
  EXPECT_EQ(book.CircularReferences(), (std::vector<CellPos>{{0, 4, 0}}));
  s.GetCell(4, 0).SetText("1");
  EXPECT_TRUE(book.CircularReferences().empty());
  EXPECT_EQ(column(4, 3), (std::vector<double>{1, 8, 9}));
  EXPECT_EQ(s.GetCell(5, 0).Value(), CellValue::FromNumber(18));
}

// OFFSET and INDIRECT choose cells the order of calculation does not know of: a formula they
// reach that changes in the same calculation is calculated before it is read, and reaching
// the own cell is a circle.
TEST(Formulas, CellsChosenByOffsetOrIndirectAreReadWhenCalculated) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("1");
  for (int r = 0; r < 3; ++r) s.GetCell(6, r).SetText("=$A$1*" + std::to_string(10 + r));
  s.GetCell(5, 0).SetText("=SUM(OFFSET(G1,0,0,3))");
  s.GetCell(5, 1).SetText("=INDIRECT(\"G3\")+0");
  EXPECT_EQ(s.GetCell(5, 0).Value(), CellValue::FromNumber(33));
  for (double a : {2.0, 5.0}) {
    s.GetCell(0, 0).SetText(std::to_string(static_cast<int>(a)));
    EXPECT_EQ(s.GetCell(5, 0).Value(), CellValue::FromNumber(33 * a));
    EXPECT_EQ(s.GetCell(5, 1).Value(), CellValue::FromNumber(12 * a));
  }
  s.GetCell(7, 0).SetText("=SUM(OFFSET(H1,0,0))+1");
  EXPECT_EQ(s.GetCell(7, 0).Value(), CellValue::FromError(ErrorCode::Value));
  EXPECT_EQ(book.CircularReferences(), (std::vector<CellPos>{{0, 7, 0}}));
}

}  // namespace

namespace {

TEST(Recalculation, ALongChainIsCalculatedInOrder) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  book.BeginUpdate();
  s.GetCell(0, 0).SetText("1");
  for (int r = 1; r < 20000; ++r) s.GetCell(0, r).SetText("=A" + std::to_string(r) + "+1");
  book.EndUpdate();
  EXPECT_EQ(s.GetCell(0, 19999).Value().Number, 20000);
  s.GetCell(0, 0).SetText("101");
  EXPECT_EQ(s.GetCell(0, 19999).Value().Number, 20100);
}

TEST(Recalculation, ShiftingPartOfARangeRecalculatesItsReaders) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  for (int r = 0; r < 3; ++r) {
    s.GetCell(0, r).SetText("1");
    s.GetCell(1, r).SetText("10");
  }
  Cell total = s.GetCell(3, 0);
  total.SetText("=SUM(A1:B3)");
  Cell whole = s.GetCell(4, 0);
  whole.SetText("=SUM(B:B)");
  EXPECT_EQ(total.Value().Number, 33);
  // Column B alone shifts down by two: B3 leaves the range, the reference stays.
  s.InsertCells(Rect{1, 0, 1, 1}, ShiftMode::Vertically);
  EXPECT_EQ(total.Text(), "=SUM(A1:B3)");
  EXPECT_EQ(total.Value().Number, 13);
  EXPECT_EQ(whole.Value().Number, 30);
  Cell row = s.GetCell(5, 5);
  row.SetText("=ROW()*10");
  s.InsertCells(Rect{5, 0, 5, 0}, ShiftMode::Rows);
  EXPECT_EQ(s.GetCell(5, 6).Value().Number, 70);
}

TEST(Recalculation, FormulasOnOtherSheetsFollowEdits) {
  Workbook book;
  book.AppendSheet();
  Cell src = book.GetSheet(1).GetCell(0, 0);
  Cell dst = book.GetSheet(0).GetCell(0, 0);
  src.SetText("2");
  dst.SetText("=Sheet2!A1*Sheet2!A1");
  src.SetText("3");
  EXPECT_EQ(dst.Value().Number, 9);
  book.GetSheet(1).InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
  EXPECT_EQ(dst.Text(), "=Sheet2!A2*Sheet2!A2");
  book.GetSheet(1).GetCell(0, 1).SetText("4");
  EXPECT_EQ(dst.Value().Number, 16);
}

// Long column ranges, whole columns and tall wide blocks are filed apart from short ranges
// in the index of readers: each kind still hears of an edit anywhere inside it, and of none
// once its formula is gone.
// Formulas of one shape share their tokens; formulas that differ only in a constant, a text,
// an absolute part, a function, a name or an operator must not. Each case is filled down
// three rows ("#" is the row) beside a column of 10, 11, 12, ...
struct ShapeCase {
  const char* Text;
  double (*Expected)(double a);  // the value in a row whose A holds a
};

TEST(Recalculation, FormulasSharingTokensDifferOnlyWhereTheyMay) {
  const ShapeCase cases[] = {
      {"=A#+1", [](double a) { return a + 1; }},
      {"=A#+2", [](double a) { return a + 2; }},
      {"=$A$1*1", [](double) { return 10.0; }},
      {"=A#*1", [](double a) { return a; }},
      {"=LEN(\"ab\"&A#)", [](double) { return 4.0; }},
      {"=LEN(\"abc\"&A#)", [](double) { return 5.0; }},
      {"=SUM(A#,1)", [](double a) { return a + 1; }},
      {"=MAX(A#,1)", [](double a) { return a; }},
      {"=A#+One", [](double a) { return a + 1; }},
      {"=A#+Two", [](double a) { return a + 2; }},
      {"=A#+A#", [](double a) { return 2 * a; }},
      {"=A#-A#", [](double) { return 0.0; }},
  };
  Workbook book;
  Sheet& s = book.GetSheet(0);
  book.DefineName("One", "=1");
  book.DefineName("Two", "=2");
  const int n = static_cast<int>(std::size(cases));
  for (int r = 0; r < 3 * n; ++r) s.GetCell(0, r).SetValue(CellValue::FromNumber(r + 10));
  auto at = [](std::string text, int row) {
    for (size_t i; (i = text.find('#')) != std::string::npos;)
      text.replace(i, 1, std::to_string(row + 1));
    return text;
  };
  // All in column B, case after case: equal relative parts wherever the rest allows.
  for (int r = 0; r < 3 * n; ++r) s.GetCell(1, r).SetText(at(cases[r / 3].Text, r));
  for (int r = 0; r < 3 * n; ++r) {
    EXPECT_EQ(s.GetCell(1, r).Value().Number, cases[r / 3].Expected(r + 10))
        << cases[r / 3].Text << " row " << r + 1;
    EXPECT_EQ(s.GetCell(1, r).Text(), at(cases[r / 3].Text, r));
  }
}

TEST(Recalculation, LongAndWholeColumnRangesFollowEditsAnywhere) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  book.BeginUpdate();
  for (int r = 0; r < 3000; ++r) s.GetCell(0, r).SetValue(CellValue::FromNumber(1));
  s.GetCell(1, 0).SetText("=SUM(A1:A3000)");      // a long column range
  s.GetCell(2, 0).SetText("=SUM(A:A)");           // a whole column
  s.GetCell(3, 0).SetText("=SUM($A$2:$L$3000)");  // tall and wide
  s.GetCell(4, 0).SetText("=SUM(A2000:A2100)");   // short
  s.GetCell(5, 0).SetText("=SUM(A1:A3000)*2");    // the same range twice in one pass
  book.EndUpdate();
  auto sums = [&] {
    std::vector<double> v;
    for (int c = 1; c <= 5; ++c) v.push_back(s.GetCell(c, 0).Value().Number);
    return v;
  };
  EXPECT_EQ(sums(), (std::vector<double>{3000, 3000, 2999, 101, 6000}));
  s.GetCell(0, 2049).SetValue(CellValue::FromNumber(11));  // A2050
  EXPECT_EQ(sums(), (std::vector<double>{3010, 3010, 3009, 111, 6020}));
  s.GetCell(0, 2999).SetText("=A1+1");  // a formula inside the ranges, calculated first
  EXPECT_EQ(sums(), (std::vector<double>{3011, 3011, 3010, 111, 6022}));
  for (int c = 1; c <= 5; ++c) s.GetCell(c, 0).SetText("0");
  s.GetCell(0, 0).SetText("5");  // no former reader is left to calculate
  EXPECT_EQ(sums(), (std::vector<double>{0, 0, 0, 0, 0}));
  EXPECT_EQ(s.GetCell(0, 2999).Value().Number, 6);
}

}  // namespace

// Literals the formula reader must take as a spreadsheet user types them, and the text the
// cell shows back (which must read back to the same formula).
struct LiteralCase {
  const char* Typed;
  ValueKind Kind;
  double Number;
  const char* Text;     // text value
  const char* Printed;  // the cell's text afterwards
};

class FormulaLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(FormulaLiterals, AreReadAndPrintedBack) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("4");
  const LiteralCase& c = GetParam();
  Cell cell = s.GetCell(2, 2);
  cell.SetText(c.Typed);
  CellValue v = cell.Value();
  ASSERT_EQ(static_cast<int>(v.Kind), static_cast<int>(c.Kind)) << c.Typed;
  if (c.Kind == ValueKind::Number) {
    EXPECT_DOUBLE_EQ(v.Number, c.Number) << c.Typed;
  } else {
    EXPECT_EQ(v.Text, c.Text) << c.Typed;
  }
  EXPECT_EQ(cell.Text(), c.Printed) << c.Typed;
  // What the cell shows reads back to the same value and text.
  Cell again = s.GetCell(3, 2);
  again.SetText(cell.Text());
  EXPECT_EQ(again.Value(), v) << c.Typed;
  EXPECT_EQ(again.Text(), c.Printed) << c.Typed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaLiterals,
    ::testing::Values(LiteralCase{"=\"say \"\"hi\"\"\"", T, 0, "say \"hi\"", "=\"say \"\"hi\"\"\""},
                      LiteralCase{"=\"\"\"\"", T, 0, "\"", "=\"\"\"\""},
                      LiteralCase{"=\"a\"\"\"&\"b\"", T, 0, "a\"b", "=\"a\"\"\"&\"b\""},
                      LiteralCase{"=LEN(\"x\"\"y\")", N, 3, "", "=LEN(\"x\"\"y\")"},
                      LiteralCase{"=1e3", N, 1000, "", "=1000"},
                      LiteralCase{"=2.5E-3*A1", N, 0.01, "", "=0.0025*A1"},
                      LiteralCase{"=1E+20+1", N, 1e20 + 1, "", "=1E+20+1"},
                      LiteralCase{"=.5+A1", N, 4.5, "", "=0.5+A1"},
                      LiteralCase{"=1234567.891", N, 1234567.891, "", "=1234567.891"},
                      LiteralCase{"=0.1+0.2", N, 0.1 + 0.2, "", "=0.1+0.2"},
                      LiteralCase{"=SUM(1e1,A1)", N, 14, "", "=SUM(10,A1)"},
                      LiteralCase{"=E3+1", N, 1, "", "=E3+1"}));

TEST(Formulas, LiteralsInR1C1AndOtherLocales) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  book.SetR1C1ReferenceStyle(true);
  Cell c = s.GetCell(1, 1);
  c.SetText("=R[-1]C[-1]*1e2&\"\"\"\"");
  EXPECT_EQ(c.Value(), CellValue::FromText("200\""));
  EXPECT_EQ(c.Text(), "=R[-1]C[-1]*100&\"\"\"\"");
  EXPECT_THROW(c.SetText("=1e+"), SheetError);
}

// Text functions count characters: "Réaumur" has 7, the euro sign is one.
class TextFunctions : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(TextFunctions, CountCharactersNotBytes) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetTextRaw("Réaumur");
  s.GetCell(0, 1).SetTextRaw("€ 5 – ½");
  const FormulaCase& c = GetParam();
  Cell cell = s.GetCell(4, 4);
  cell.SetText(c.Formula);
  ExpectValue(cell.Value(), c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFunctions,
    ::testing::Values(
        FormulaCase{"=LEN(A1)", N, 7, ""}, FormulaCase{"=LEN(A2)", N, 7, ""},
        FormulaCase{"=LEFT(A1,2)", T, 0, "Ré"}, FormulaCase{"=RIGHT(A1,6)", T, 0, "éaumur"},
        FormulaCase{"=RIGHT(A2)", T, 0, "½"}, FormulaCase{"=LEFT(A2,20)", T, 0, "€ 5 – ½"},
        FormulaCase{"=MID(A1,2,3)", T, 0, "éau"}, FormulaCase{"=MID(A2,5,1)", T, 0, "–"},
        FormulaCase{"=MID(A1,8,2)", T, 0, ""}, FormulaCase{"=MID(A1,0,2)", E, 0, "#VALUE!"},
        FormulaCase{"=FIND(\"a\",A1)", N, 3, ""}, FormulaCase{"=FIND(\"u\",A1,5)", N, 6, ""},
        FormulaCase{"=FIND(\"A\",A1)", E, 0, "#VALUE!"}, FormulaCase{"=FIND(\"½\",A2)", N, 7, ""},
        FormulaCase{"=FIND(\"\",A1,3)", N, 3, ""},
        FormulaCase{"=FIND(\"a\",A1,9)", E, 0, "#VALUE!"},
        FormulaCase{"=SEARCH(\"A\",A1)", N, 3, ""}, FormulaCase{"=SEARCH(\"?u\",A1)", N, 3, ""},
        FormulaCase{"=SEARCH(\"e*r\",\"the error\")", N, 3, ""},
        FormulaCase{"=SEARCH(\"~?\",\"why? yes\")", N, 4, ""},
        FormulaCase{"=SEARCH(\"a*b*c\",\"xxaXbYc\")", N, 3, ""},
        FormulaCase{"=SEARCH(\"*\",\"abc\",2)", N, 2, ""},
        FormulaCase{"=SEARCH(\"b?\",\"ab\")", E, 0, "#VALUE!"},
        FormulaCase{"=SEARCH(\"ü*r\",\"Grüße vor\")", N, 3, ""},
        FormulaCase{"=SEARCH(\"x\",A1)", E, 0, "#VALUE!"},
        FormulaCase{"=REPLACE(A1,2,1,\"e\")", T, 0, "Reaumur"},
        FormulaCase{"=REPLACE(A2,1,1,\"EUR\")", T, 0, "EUR 5 – ½"},
        FormulaCase{"=SUBSTITUTE(\"a-b-c\",\"-\",\"–\")", T, 0, "a–b–c"},
        FormulaCase{"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", T, 0, "a-b+c"},
        FormulaCase{"=REPT(\"é\",3)", T, 0, "ééé"}, FormulaCase{"=LEN(REPT(\"é\",3))", N, 3, ""},
        FormulaCase{"=EXACT(\"é\",\"é\")", B, 1, ""},
        FormulaCase{"=EXACT(\"a\",\"A\")", B, 0, ""}));
