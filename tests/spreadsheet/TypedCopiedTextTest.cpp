// Numbers as other spreadsheets copy them to the clipboard are typed as numbers: a "$"
// sign (the cell then shows a currency format), accounting parentheses and U+2212 minus.

#include <gtest/gtest.h>

#include "numora/Workbook.h"

namespace numora::sheet {
namespace {

struct TypedCase {
  const char* Text;
  double Value;
  const char* Shown;
};

class TypedCopiedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCopiedText, ReadsAsANumber) {
  const TypedCase& c = GetParam();
  Workbook book;
  Cell cell = book.ActiveSheet().GetCell(0, 0);
  cell.SetText(c.Text);
  ASSERT_EQ(cell.Value().Kind, ValueKind::Number) << c.Text;
  EXPECT_DOUBLE_EQ(cell.Value().Number, c.Value) << c.Text;
  EXPECT_EQ(cell.DisplayText(), c.Shown) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(OtherSpreadsheets, TypedCopiedText,
                         ::testing::Values(TypedCase{" $1,200.50 ", 1200.5, "$1,200.50 "},
                                           TypedCase{"($20.00)", -20, "($20.00)"},
                                           TypedCase{"$-3", -3, "($3)"},
                                           TypedCase{"-$1,000", -1000, "($1,000)"},
                                           TypedCase{"\xE2\x88\x92"
                                                     "1.15%",
                                                     -0.0115, "-1.15%"},
                                           TypedCase{"\xE2\x88\x92"
                                                     "20",
                                                     -20, "-20"},
                                           TypedCase{"(7)", -7, "-7"}));

TEST(TypedCopiedText, OddSignsStayText) {
  Workbook book;
  for (const char* text : {"(-5)", "$", "($)", "1$", "$$5", "(5"}) {
    Cell cell = book.ActiveSheet().GetCell(0, 0);
    cell.SetText(text);
    EXPECT_EQ(cell.Value().Kind, ValueKind::Text) << text;
  }
}

TEST(TypedCopiedText, KeepsACurrencyFormatTheCellHas) {
  Workbook book;
  Cell cell = book.ActiveSheet().GetCell(0, 0);
  cell.SetFormat(8);
  cell.SetText("$5");
  EXPECT_EQ(cell.Style().Format, 8);
}

}  // namespace
}  // namespace numora::sheet
