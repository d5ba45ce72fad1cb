// Number format codes against the texts a spreadsheet shows for them.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"
#include "numora/sheet/NumberFormat.h"

using namespace numora::sheet;

namespace {

struct FormatCase {
  double Value;
  const char* Code;
  const char* Shown;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, ShowWhatASpreadsheetShows) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.Value, c.Code), c.Shown) << c.Value << " with " << c.Code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Formats,
    ::testing::Values(
        FormatCase{1234.5678, "General", "1234.5678"},
        FormatCase{1.0 / 3, "General", "0.333333333"},
        FormatCase{-2.0 / 3, "General", "-0.666666667"},
        FormatCase{123456789012.0, "General", "1.23457E+11"},
        FormatCase{0.00000000012, "General", "1.2E-10"}, FormatCase{0, "General", "0"},
        FormatCase{1234.5678, "0", "1235"}, FormatCase{1234.5678, "0.00", "1234.57"},
        FormatCase{1234.5678, "#,##0", "1,235"},
        FormatCase{-1234567.891, "#,##0.00", "-1,234,567.89"}, FormatCase{0.5, "#.##", ".5"},
        FormatCase{5, "000", "005"}, FormatCase{1.5, "0.0#", "1.5"},
        FormatCase{1.256, "0.0#", "1.26"}, FormatCase{2.5, "?.??", "2.5 "},
        FormatCase{0.256, "0%", "26%"}, FormatCase{0.25678, "0.00%", "25.68%"},
        FormatCase{12345.678, "0.00E+00", "1.23E+04"}, FormatCase{0.00012, "0.00E+00", "1.20E-04"},
        FormatCase{12345, "##0.0E+0", "12.3E+3"}, FormatCase{1.25, "# ?/?", "1 1/4"},
        FormatCase{0.3333, "# ?\?/??", "  1/3 "}, FormatCase{2.0, "# ?/?", "2    "},
        FormatCase{0.5, "?/8", "4/8"}, FormatCase{1234.5, "$#,##0_);($#,##0)", "$1,235 "},
        FormatCase{-1234.5, "$#,##0_);($#,##0)", "($1,235)"},
        FormatCase{-5, "_($#,##0.00_);[Red]($#,##0.00)", "($5.00)"},
        FormatCase{5, "_($#,##0.00_);[Red]($#,##0.00)", " $5.00 "},
        FormatCase{0, "0.00;-0.00;\"zero\"", "zero"}, FormatCase{-3, "0;0", "3"},
        FormatCase{123456789, "000-00-0000", "123-45-6789"},
        FormatCase{1500000, "0.0,,\"M\"", "1.5M"}, FormatCase{12000, "#,", "12"},
        FormatCase{50, "[<100]\"low\";\"high\"", "low"},
        FormatCase{150, "[<100]\"low\";\"high\"", "high"}, FormatCase{39448, "m/d/yy", "1/1/08"},
        FormatCase{39448, "d-mmm-yy", "1-Jan-08"},
        FormatCase{39448, "dddd, mmmm d, yyyy", "Tuesday, January 1, 2008"},
        FormatCase{39448.75, "h:mm AM/PM", "6:00 PM"}, FormatCase{0.5, "h:mm:ss", "12:00:00"},
        FormatCase{1.5, "[h]:mm:ss", "36:00:00"}, FormatCase{0.000123, "mm:ss.0", "00:10.6"},
        FormatCase{60, "yyyy-mm-dd", "1900-02-29"}, FormatCase{61, "yyyy-mm-dd", "1900-03-01"},
        FormatCase{1, "yyyy-mm-dd", "1900-01-01"}, FormatCase{45000.0, "mmm yy", "Mar 23"},
        FormatCase{0.99999999, "h:mm", "0:00"}, FormatCase{7, "\"No. \"0", "No. 7"},
        FormatCase{7, "0\\%", "7%"},
        // _ and * take a whole character, also one of several bytes (Russian currency).
        FormatCase{1234.5, "#,##0.00_\xD1\x80_.", "1,234.50  "},
        FormatCase{5,
                   "*\xD1\x80"
                   "0\" \xD1\x80.\"",
                   "5 \xD1\x80."}));

// Values at the ends of the double range; the digits are Python's exact int(1e308) and
// 1e308 * 100, the smallest double 4.94065645841246544e-324, and 9999-12-31, the last date.
class FormatsAtTheRangeEnds : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatsAtTheRangeEnds, ShowTheExactDigitsOrHashes) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatNumber(c.Value, c.Code), c.Shown) << c.Value << " with " << c.Code;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatsAtTheRangeEnds,
    ::testing::Values(
        FormatCase{1e308, "0.0E+0%", "1.0E+310%"}, FormatCase{-1e308, "0.00E+00", "-1.00E+308"},
        FormatCase{4.9406564584124654e-324, "0.00E+00", "4.94E-324"},
        FormatCase{1e-320, "##0.0E+0", "10.0E-321"},
        FormatCase{1e308, "0",
                   "1000000000000000010979063629440455417404923096773118463368106829031575854049114"
                   "9153716332897849468889906124966972117251561159028374314008832830700919814604603"
                   "1271664502933027185697489699588559043338384466165001178426897626212945177628091"
                   "195786707458122783970171784415105291802893207873272974885715430223118336"},
        FormatCase{1e308, "0%",
                   "1000000000000000010979063629440455417404923096773118463368106829031575854049114"
                   "9153716332897849468889906124966972117251561159028374314008832830700919814604603"
                   "1271664502933027185697489699588559043338384466165001178426897626212945177628091"
                   "19578670745812278397017178441510529180289320787327297488571543022311833600%"},
        FormatCase{2958465, "yyyy-mm-dd", "9999-12-31"},
        FormatCase{2958465.5, "yyyy-mm-dd h:mm", "9999-12-31 12:00"},
        FormatCase{2958466, "yyyy-mm-dd", "###########"},
        FormatCase{1e300, "yyyy-mm-dd", "###########"}, FormatCase{1e300, "[h]:mm", "###########"},
        FormatCase{-1, "d-mmm-yy", "###########"}));

// A typed number shows the same in a cell as on the calculator: both round the decimal the
// user typed (1.005 is 1.01 at two places, though the binary value lies just below it).
TEST(FormatsText, RoundsTheTypedDecimalAsTheCalculatorDoes) {
  const struct {
    const char* Typed;
    const char* Code;
    const char* Shown;
    int Decimals;
  } Cases[] = {
      {"1.005", "0.00", "1.01", 2},           {"2.675", "0.00", "2.68", 2},
      {"-2.675", "0.00", "-2.68", 2},         {"1.0049999", "0.00", "1.00", 2},
      {"0.125", "0.00", "0.13", 2},           {"8.345", "0.00", "8.35", 2},
      {"1.115", "0.00", "1.12", 2},           {"0.0005", "0.000", "0.001", 3},
      {"123456.785", "0.00", "123456.79", 2},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FormatNumber(std::strtod(C.Typed, nullptr), C.Code), C.Shown) << C.Typed;
    EXPECT_EQ(numora::FixedText(static_cast<uint8_t>(C.Decimals), numora::ParseValue(C.Typed)),
              C.Shown)
        << C.Typed;
  }
  // Percent scaling moves the typed decimal's point: 0.01005 is 1.01%.
  EXPECT_EQ(FormatNumber(0.01005, "0.00%"), "1.01%");
}

TEST(FormatsText, ACodeEndingInAnEscapeIsRefused) {
  // "0\" once reached the renderer with no section at all.
  EXPECT_THROW(CheckFormatCode("0\\"), std::invalid_argument);
  EXPECT_THROW(CheckFormatCode("0;0\\"), std::invalid_argument);
  NumberFormats f;
  EXPECT_THROW(f.Add("0\\"), std::invalid_argument);
  EXPECT_EQ(FormatNumber(5, "0\\"), "5");  // shown as General
  EXPECT_EQ(FormatNumber(5, "0\\\\"), "5\\");
  EXPECT_NO_THROW(CheckFormatCode("\"\\\""));
}

TEST(FormatsText, AnOverflowingScaleShowsHashes) {
  // Every percent multiplies by 100: 3000 of them leave even the extended range.
  EXPECT_EQ(FormatNumber(1e308, "0" + std::string(3000, '%')), "###########");
}

TEST(FormatsText, TextSectionAndColours) {
  FormattedText t = FormatValue(CellValue::FromText("abc"), "0;0;0;\"<\"@\">\"");
  EXPECT_EQ(t.Text, "<abc>");
  t = FormatValue(CellValue::FromText("abc"), "0.00");
  EXPECT_EQ(t.Text, "abc");
  t = FormatValue(CellValue::FromNumber(-1), "0;[Red]-0");
  EXPECT_EQ(t.Text, "-1");
  EXPECT_EQ(t.Color, 2);
  t = FormatValue(CellValue::FromNumber(1), "[Color10]0");
  EXPECT_EQ(t.Color, 9);
  EXPECT_EQ(FormatValue(CellValue::FromBoolean(true), "0.00").Text, "TRUE");
  EXPECT_EQ(FormatValue(CellValue::FromError(ErrorCode::Div0), "0.00").Text, "#DIV/0!");
}

// A General number in a cell narrower than its text: fewer decimals, then the exponent
// form, and nothing (the cell shows "###") when not even that fits; never the number cut.
struct NarrowCase {
  double Value;
  size_t Chars;
  const char* Shown;
};

class GeneralInNarrowCells : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(GeneralInNarrowCells, NarrowsButNeverCuts) {
  const NarrowCase& c = GetParam();
  EXPECT_EQ(
      GeneralNumberTextFitting(c.Value, [&](const std::string& s) { return s.size() <= c.Chars; }),
      c.Shown)
      << c.Value << " in " << c.Chars << " characters";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneralInNarrowCells,
    ::testing::Values(NarrowCase{-98765.4321, 11, "-98765.4321"},
                      NarrowCase{-98765.4321, 8, "-98765.4"}, NarrowCase{-98765.4321, 6, "-98765"},
                      NarrowCase{-98765.4321, 5, ""}, NarrowCase{3141592.654, 7, "3141593"},
                      NarrowCase{3141592.654, 5, "3E+06"}, NarrowCase{99999.99, 5, "1E+05"},
                      NarrowCase{123456789012.0, 8, "1.23E+11"},
                      NarrowCase{0.000123456789, 8, "0.000123"},
                      NarrowCase{0.000123456789, 6, "0.0001"}, NarrowCase{1e-10, 5, "1E-10"},
                      NarrowCase{2.0 / 3, 4, "0.67"}));

// Whatever the width, a shown text is the number to the digits it shows: parsed back it lies
// within half a unit of its last digit.
TEST(GeneralInNarrowCells, ShownDigitsAreTheNumbersOwn) {
  const double Values[] = {-98765.4321,      3141592.654, 0.000123456789, 2.0 / 3,
                           12345678901234.5, -7.25e-7,    1e10 - 0.5,     42};
  for (double v : Values)
    for (size_t chars = 1; chars <= 12; ++chars) {
      const std::string s =
          GeneralNumberTextFitting(v, [&](const std::string& t) { return t.size() <= chars; });
      if (s.empty()) continue;
      ASSERT_LE(s.size(), chars);
      const size_t e = s.find('E');
      const std::string mant = s.substr(0, e);
      const size_t dot = mant.find('.');
      const int decimals = dot == std::string::npos ? 0 : int(mant.size() - dot - 1);
      const int exponent = e == std::string::npos ? 0 : std::stoi(s.substr(e + 1));
      const double unit = std::pow(10.0, exponent - decimals);
      EXPECT_LE(std::fabs(std::stod(s) - v), unit / 2 * (1 + 1e-9)) << v << " shown " << s;
    }
}

TEST(FormatsText, LocaleSeparatorsAreUsed) {
  numora::SetLocaleHook([] { return numora::TNmSeparators{",", "."}; });
  EXPECT_EQ(FormatNumber(1234567.891, "#,##0.00"), "1.234.567,89");
  EXPECT_EQ(GeneralNumberText(0.5), "0,5");
  numora::SetLocaleHook({});
  EXPECT_EQ(FormatNumber(1234567.891, "#,##0.00"), "1,234,567.89");
}

// A number in CSV is written as the C library's printf writes it with 15 significant
// digits ("%.15G" in the C locale): checked against printf itself, on chosen numbers and on
// bit patterns of every magnitude (subnormal ones too).
TEST(PlainNumbers, AreWhatPrintfWrites) {
  std::vector<double> values = {0.1,       1.0 / 3,  1e15,   1e16, 123456789012345678.0, 1e-5,
                                1e-4,      5e-324,   -2.5,   1e21, 999999999999999.9,    DBL_MAX,
                                0.1 + 0.2, 65535.75, -1e-300};
  // Short numbers on both sides of where %G turns to an exponent, and of where it rounds.
  for (int e = -9; e <= 22; ++e)
    for (double m : {1.0, 2.5, -7.25, 123456789012345.0, 1234567890123456.0, 0.001})
      values.push_back(m * std::pow(10.0, e));
  std::mt19937_64 random(29);
  for (int i = 0; i < 20000; ++i) {  // decimals of 1 to 16 digits at every scale
    const double digits = double(random() % 10000000000000000ull) / std::pow(10.0, random() % 16);
    values.push_back(digits * std::pow(10.0, int(random() % 60) - 30));
  }
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && v != 0) values.push_back(v);
  }
  for (double v : values) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%.15G", v);
    ASSERT_EQ(PlainNumberText(v), printed) << v;
  }
  EXPECT_EQ(PlainNumberText(-0.0), "0");
  EXPECT_EQ(PlainNumberText(std::nan("")), "#NUM!");
}

TEST(FormatRegistry, BuiltInAndCustomIndices) {
  NumberFormats f;
  EXPECT_EQ(f.Code(0), "General");
  EXPECT_EQ(f.Code(1), "0");
  EXPECT_EQ(f.Code(8), "_($#,##0.00_);[Red]($#,##0.00)");
  EXPECT_EQ(f.Code(10), "0.00%");
  EXPECT_EQ(f.Code(49), "@");
  EXPECT_EQ(f.Find("0.00%"), 10);
  int a = f.Add("0.000");
  EXPECT_EQ(a, NumberFormats::kFirstCustom);
  EXPECT_EQ(f.Add("0.000"), a);
  EXPECT_EQ(f.Add("0.00"), 2);
  EXPECT_EQ(f.Code(a), "0.000");
  EXPECT_TRUE(f.Contains(a));
  EXPECT_FALSE(f.Contains(a + 1));
  EXPECT_THROW(f.Add("0\"unclosed"), std::invalid_argument);
  EXPECT_THROW(f.Add("[Bogus]0"), std::invalid_argument);
  EXPECT_EQ(f.Custom().size(), 1u);
  EXPECT_TRUE(IsDateTimeFormat(f.Code(14)));
  EXPECT_FALSE(IsDateTimeFormat(f.Code(11)));
}

}  // namespace

// Fractions with up to ten denominator digits: the nearest fraction whose denominator has
// at most that many digits, as Python's Fraction.limit_denominator(10**digits - 1) finds it
// for the part after the whole number (the expected numbers come from there).
TEST(FractionFormats, NearestFractionWithinTheDenominatorDigits) {
  struct Case {
    double Value;
    int Digits;
    const char* Shown;
  } cases[] = {
      {std::numbers::pi, 9, "3 121642183/859099536"},
      {std::numbers::e, 9, "2 272854277/379870778"},
      {0.3, 9, "         3/10       "},
      {std::numbers::sqrt2, 9, "1 161080969/388883860"},
      {1.0 / 7, 9, "         1/7        "},
      {0.999999999999, 9, "1                    "},
      {123.456789, 9, "123 456382408/999109891"},
      {1e-10, 9, "0                   "},
      {std::numbers::pi, 10, "3 1021071915/7211333986"},
      {std::numbers::e, 10, "2 3180812004/4428362069"},
      {0.3, 10, "          3/10        "},
      {std::numbers::sqrt2, 10, "1 3888562793/9387821033"},
      {1.0 / 7, 10, "          1/7         "},
      {0.999999999999, 10, "1                      "},
      {123.456789, 10, "123 4109981618/8997549455"},
      {1e-10, 10, "          1/9999999999"},
      {std::numbers::pi, 3, "3  16/113"},
      {123.456789, 3, "123  37/81 "},
  };
  for (const Case& c : cases) {
    const std::string places(static_cast<size_t>(c.Digits), '?');
    const std::string code = "# " + places + "/" + places;
    EXPECT_EQ(FormatNumber(c.Value, code), c.Shown) << c.Value << " with " << code;
  }
}

// Without an integer part the whole value goes into the fraction; a fixed denominator
// rounds the numerator, however large the value.
TEST(FractionFormats, ImproperAndFixedDenominators) {
  EXPECT_EQ(FormatNumber(2.5, "?/?"), "5/2");
  EXPECT_EQ(FormatNumber(std::numbers::pi, "?\?/?\?"), "311/99");  // limit_denominator(99) of pi
  EXPECT_EQ(FormatNumber(1e20, "?/8"), "800000000000000000000/8");
}
