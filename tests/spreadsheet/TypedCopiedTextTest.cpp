// Numbers as other spreadsheets copy them to the clipboard are typed as numbers: a "$"
// sign (the cell then shows a currency format), accounting parentheses and U+2212 minus;
// amounts in the user's currency format lose its symbol.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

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

// Amounts as Qt's locales format them (no-break space U+00A0 and narrow no-break space
// U+202F included), with the locale's separators and symbol.
struct LocalCase {
  const char* Decimal;
  const char* Thousands;
  const char* Currency;
  const char* Text;
  double Value;  // NaN: stays text
};

class LocalCurrencyText : public ::testing::TestWithParam<LocalCase> {
 protected:
  void TearDown() override { SetLocaleHook({}); }
};

TEST_P(LocalCurrencyText, ReadsAsANumberWithoutTheSymbol) {
  const LocalCase& c = GetParam();
  SetLocaleHook([c] { return TNmSeparators{c.Decimal, c.Thousands, c.Currency}; });
  Workbook book;
  Cell cell = book.ActiveSheet().GetCell(0, 0);
  cell.SetText(c.Text);
  if (std::isnan(c.Value)) {
    EXPECT_EQ(cell.Value().Kind, ValueKind::Text) << c.Text;
    return;
  }
  ASSERT_EQ(cell.Value().Kind, ValueKind::Number) << c.Text;
  EXPECT_DOUBLE_EQ(cell.Value().Number, c.Value) << c.Text;
}

constexpr double kText = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Locales, LocalCurrencyText,
    ::testing::Values(LocalCase{",", ".", "\u20AC", "1.199,10\u00A0\u20AC", 1199.1},
                      LocalCase{",", ".", "\u20AC", "-1.234,50\u00A0\u20AC", -1234.5},
                      LocalCase{",", ".", "\u20AC", "\u20AC\u00A0-3,50", -3.5},
                      LocalCase{",", "\u202F", "\u20AC", "(1\u202F234,50\u00A0\u20AC)", -1234.5},
                      LocalCase{".", ",", "\u00A3", "\u00A31,199.10", 1199.1},
                      LocalCase{".", ",", "\u00A3", "(\u00A31,234.50)", -1234.5},
                      LocalCase{".", ",", "CHF", "CHF\u00A012.5", 12.5},
                      LocalCase{",", ".", "\u20AC", "\u20AC", kText},
                      LocalCase{",", ".", "\u20AC", "5 \u20AC 5", kText},
                      LocalCase{",", ".", "\u20AC", "5 \u00A3", kText}));

}  // namespace
}  // namespace numora::sheet
