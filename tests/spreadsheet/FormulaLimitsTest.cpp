// Formulas at the limits of what is read: nesting far beyond what any spreadsheet writes is
// refused with a message wherever a formula is read (instead of exhausting the stack), and
// areas written from their last corner to their first are the areas they span.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One shape of nesting: the formula text of N levels around A1 (which holds 2), and the
// value it has.
struct Nesting {
  const char* Name;
  std::function<std::string(int)> Text;
  std::function<double(int)> Value;
  int Huge;  // far beyond the bound, as seen crashing the program
};

const Nesting kNestings[] = {
    {"brackets", [](int n) { return "=" + Repeat("(", n) + "A1" + Repeat(")", n); },
     [](int) { return 2.0; }, 3000},
    {"signs", [](int n) { return "=" + Repeat("-", n) + "A1"; },
     [](int n) { return n % 2 ? -2.0 : 2.0; }, 50000},
    {"functions", [](int n) { return "=" + Repeat("ABS(", n) + "A1" + Repeat(")", n); },
     [](int) { return 2.0; }, 3000},
    {"signed brackets", [](int n) { return "=" + Repeat("-(", n / 2) + "A1" + Repeat(")", n / 2); },
     [](int n) { return n / 2 % 2 ? -2.0 : 2.0; }, 6000},
    {"arguments", [](int n) { return "=" + Repeat("IF(1,", n) + "A1" + Repeat(",0)", n); },
     [](int) { return 2.0; }, 3000},
};

class DeepFormulas : public ::testing::TestWithParam<Nesting> {
 protected:
  DeepFormulas() { s.GetCell(0, 0).SetText("2"); }
  Workbook book;
  Sheet& s = book.GetSheet(0);
};

// Each way a formula is read: typed into a cell, entered as an array formula, defined as a
// name, pasted as text. `Value` is what the cell holds afterwards.
void ExpectAcceptedEverywhere(Sheet& s, Workbook& book, const std::string& text, double value) {
  Cell typed = s.GetCell(1, 0);
  ASSERT_NO_THROW(typed.SetText(text));
  EXPECT_EQ(typed.Value().Number, value);
  EXPECT_EQ(typed.Text(), text);  // printed back as read
  ASSERT_NO_THROW(s.SetArrayFormula(Rect{1, 1, 1, 1}, text));
  EXPECT_EQ(s.GetCell(1, 1).Value().Number, value);
  // A name's relative references move with the cell using it: this one names A1 itself.
  std::string named = text;
  named.replace(named.find("A1"), 2, "$A$1");
  ASSERT_NO_THROW(book.DefineName("deep", named));
  s.GetCell(1, 2).SetText("=deep");
  EXPECT_EQ(s.GetCell(1, 2).Value().Number, value);
  s.PasteText(Rect{1, 3, 1, 3}, text + "\tx\n");
  EXPECT_EQ(s.GetCell(1, 3).Value().Number, value);
}

void ExpectRefusedEverywhere(Sheet& s, Workbook& book, const std::string& text) {
  const std::string why = "more than 100 levels deep";
  Cell typed = s.GetCell(1, 0);
  typed.SetText("7");
  try {
    typed.SetText(text);
    ADD_FAILURE() << "typed text was read";
  } catch (const SheetError& e) {
    EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
  }
  EXPECT_EQ(typed.Text(), "7");  // the cell keeps what it had
  EXPECT_THROW(s.SetArrayFormula(Rect{1, 1, 1, 1}, text), SheetError);
  EXPECT_THROW(book.DefineName("deep", text), SheetError);
  // A pasted formula that cannot be read stays the text it was.
  s.PasteText(Rect{1, 3, 1, 3}, text + "\tx\n");
  EXPECT_EQ(s.GetCell(1, 3).Value().Kind, ValueKind::Text);
  EXPECT_EQ(s.GetCell(1, 3).Value().Text, text);
}

TEST_P(DeepFormulas, CalculateAtTheBound) {
  const Nesting& n = GetParam();
  ExpectAcceptedEverywhere(s, book, n.Text(100), n.Value(100));
}

TEST_P(DeepFormulas, AreRefusedBeyondTheBoundByEveryReader) {
  const Nesting& n = GetParam();
  ExpectRefusedEverywhere(s, book, n.Text(n.Name == std::string("signed brackets") ? 102 : 101));
  ExpectRefusedEverywhere(s, book, n.Text(n.Huge));
}

TEST_P(DeepFormulas, AreRefusedInR1C1Too) {
  const Nesting& n = GetParam();
  book.SetR1C1ReferenceStyle(true);
  std::string text = n.Text(n.Huge);
  text.replace(text.find("A1"), 2, "R1C1");
  EXPECT_THROW(s.GetCell(1, 0).SetText(text), SheetError);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepFormulas, ::testing::ValuesIn(kNestings),
                         [](const auto& info) {
                           std::string name = info.param.Name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(DeepFormulas, LevelsEndWithTheirOperand) {
  // A sign ends with its operand, a bracket when it closes: long formulas whose nesting
  // stays shallow are read, however many brackets and signs they hold in all.
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  std::string text = "=" + Repeat("-A1+(A1)*-(-A1)+", 2000) + "0";
  ASSERT_NO_THROW(s.GetCell(1, 0).SetText(text));
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 2000 * (-2 + 2 * 2));
  ASSERT_NO_THROW(s.GetCell(2, 0).SetText("=" + Repeat("1+", 30000) + "1"));
  EXPECT_EQ(s.GetCell(2, 0).Value().Number, 30001);
}

TEST(DeepFormulas, NamesWithinNamesStopAtTheNamesBound) {
  // Each name is within the bound of brackets; together they nest far deeper, which a
  // calculation follows (it keeps no stack of its own per bracket). A chain of names longer
  // than any workbook needs (a name using itself through others) stops with #NAME?.
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  book.DefineName("nest_0", "$A$1");
  for (int i = 1; i <= 20; ++i)
    book.DefineName("nest_" + std::to_string(i),
                    Repeat("(", 60) + "nest_" + std::to_string(i - 1) + Repeat(")", 60));
  s.GetCell(1, 0).SetText("=nest_8+1");
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 3);
  s.GetCell(1, 1).SetText("=nest_20+1");
  EXPECT_EQ(s.GetCell(1, 1).Value(), CellValue::FromError(ErrorCode::Name));
  // The walk goes on after an error raised inside a name: INDIRECT reads a name's text.
  s.GetCell(1, 2).SetText("=SUM(INDIRECT(\"nest_20\"),A1,3)");
  EXPECT_EQ(s.GetCell(1, 2).Value().Kind, ValueKind::Error);
  s.GetCell(1, 3).SetText("=IFERROR(nest_20,10)+A1");
  EXPECT_EQ(s.GetCell(1, 3).Value().Number, 12);
}

// ---- areas from their last corner to their first ----

struct ReversedArea {
  const char* Typed;
  const char* Printed;
  double Value;  // as gnumeric 1.12.55 computes it (ssconvert --recalc)
};

class ReversedAreas : public ::testing::TestWithParam<ReversedArea> {};

// B2:D5 holds 1 to 12 row by row; F2:G4 holds 1, "x" and 2 among three blanks.
void FillBlocks(Sheet& s) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) s.GetCell(1 + c, 1 + r).SetText(std::to_string(r * 3 + c + 1));
  s.GetCell(5, 1).SetText("1");
  s.GetCell(6, 2).SetText("x");
  s.GetCell(6, 3).SetText("2");
}

TEST_P(ReversedAreas, AreTheAreasTheySpan) {
  const ReversedArea& c = GetParam();
  Workbook book;
  Sheet& s = book.GetSheet(0);
  FillBlocks(s);
  Cell cell = s.GetCell(8, 0);
  cell.SetText(c.Typed);
  EXPECT_EQ(cell.Text(), c.Printed);
  ASSERT_EQ(cell.Value().Kind, ValueKind::Number) << c.Typed << " " << cell.DisplayText();
  EXPECT_DOUBLE_EQ(cell.Value().Number, c.Value) << c.Typed;
}

INSTANTIATE_TEST_SUITE_P(
    Functions, ReversedAreas,
    ::testing::Values(ReversedArea{"=SUMPRODUCT(D5:B2)", "=SUMPRODUCT(B2:D5)", 78},
                      ReversedArea{"=SUMPRODUCT(G2:C13)", "=SUMPRODUCT(C2:G13)", 59},
                      ReversedArea{"=SUMPRODUCT(D2:B5,B5:D2)", "=SUMPRODUCT(B2:D5,B2:D5)", 650},
                      ReversedArea{"=ROWS(B5:D2)", "=ROWS(B2:D5)", 4},
                      ReversedArea{"=ROWS(A12:C2)", "=ROWS(A2:C12)", 11},
                      ReversedArea{"=COLUMNS(D2:B5)", "=COLUMNS(B2:D5)", 3},
                      ReversedArea{"=COUNTBLANK(G4:F2)", "=COUNTBLANK(F2:G4)", 3},
                      ReversedArea{"=COUNTBLANK(G13:C2)", "=COUNTBLANK(C2:G13)", 49},
                      ReversedArea{"=SUM($D5:B$2)", "=SUM(B$2:$D5)", 78},
                      ReversedArea{"=INDEX(TRANSPOSE(D5:B2),3,4)", "=INDEX(TRANSPOSE(B2:D5),3,4)",
                                   12},
                      ReversedArea{"=INDEX(MMULT(D5:B2,TRANSPOSE(B2:D5)),2,3)",
                                   "=INDEX(MMULT(B2:D5,TRANSPOSE(B2:D5)),2,3)", 122},
                      ReversedArea{"=SUMPRODUCT(MMULT(TRANSPOSE(D5:B2),B5:D2))",
                                   "=SUMPRODUCT(MMULT(TRANSPOSE(B2:D5),B2:D5))", 1926},
                      ReversedArea{"=SUM(Sheet1!D5:B2)", "=SUM(B2:D5)", 78},
                      ReversedArea{"=COUNT(D5:B2)", "=COUNT(B2:D5)", 12},
                      ReversedArea{"=AVERAGE(G4:F2)", "=AVERAGE(F2:G4)", 1.5},
                      ReversedArea{"=INDEX(D5:B2,2,3)", "=INDEX(B2:D5,2,3)", 6},
                      ReversedArea{"=SUM(D:B)", "=SUM(B:D)", 78},
                      ReversedArea{"=SUM(5:2)", "=SUM(2:5)", 81}));

TEST(ReversedAreas, R1C1OffsetsAreOrderedByTheCellsTheyName) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  FillBlocks(s);
  book.SetR1C1ReferenceStyle(true);
  Cell cell = s.GetCell(4, 5);  // E6
  cell.SetText("=SUM(R[-1]C[-1]:R[-4]C[-3])");
  EXPECT_EQ(cell.Text(), "=SUM(R[-4]C[-3]:R[-1]C[-1])");
  EXPECT_EQ(cell.Value().Number, 78);
  book.SetR1C1ReferenceStyle(false);
  EXPECT_EQ(cell.Text(), "=SUM(B2:D5)");
}

}  // namespace
