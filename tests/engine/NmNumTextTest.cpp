#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora {
namespace {

constexpr extended kInf = std::numeric_limits<extended>::infinity();
constexpr extended kNaN = std::numeric_limits<extended>::quiet_NaN();
const std::string kNarrowNbsp = "\u202F";

// Restores the process-wide switches and the locale hook after each test.
class NumText : public ::testing::Test {
 protected:
  void TearDown() override {
    BlankWhenZero = false;
    ShowPlusSign = false;
    SetLocaleHook({});
  }
  static void UseSeparators(std::string Decimal, std::string Thousands) {
    SetLocaleHook([=] { return TNmSeparators{Decimal, Thousands}; });
  }
};

// Exact-digit cases. Each value is built exactly as Significand * 2^Exponent (the extended
// value nearest to the number in the comment). The expected texts were computed with
// Python's fractions module from that exact binary value, rounded once: half away from zero
// at the requested decimals, or at the 18th significant digit where that comes first. Where
// the value is the one nearest a short decimal (1.005, -2.675), that decimal is what rounds:
// the text a user typed and sees, not the binary value's tail.
struct ExactCase {
  bool Negative;
  unsigned long long Significand;
  int Exponent;
  uint8_t Decimals;
  const char* Text;
};

const ExactCase kExactCases[] = {
    {false, 0x80A3D70A3D70A3D7ULL, -63, 2, "1.01"},  // 1.005, stored 4.3e-21 below it
    {true, 0xAB33333333333333ULL, -62, 2, "-2.68"},  // -2.675, stored 4.3e-20 nearer 0
    {false, 0x80A3D70A3D70A3D6ULL, -63, 2, "1.00"},  // the value below the one nearest 1.005
    {false, 0xFFFFFFFFFFFFFFFFULL, -67, 2, "0.12"},  // the value just below 0.125
    {false, 0x8000000000000000ULL, -66, 2, "0.13"},  // 0.125 itself, a tie
    {false, 0xCCCCCCCCCCCCCCCDULL, -67, 18, "0.100000000000000000"},   // 0.1
    {false, 0xAAAAAAAAAAAAAAABULL, -65, 18, "0.333333333333333333"},   // 1/3
    {false, 0xAAAAAAAAAAAAAAABULL, -65, 5, "0.33333"},                 // 1/3
    {false, 0xAAAAAAAAAAAAAAABULL, -64, 18, "0.666666666666666667"},   // 2/3
    {false, 0xAAAAAAAAAAAAAAABULL, -64, 2, "0.67"},                    // 2/3
    {false, 0xC90FDAA22168C235ULL, -62, 18, "3.141592653589793240"},   // pi
    {false, 0xC90FDAA22168C235ULL, -62, 10, "3.1415926536"},           // pi
    {false, 0xCB032035736DB6DBULL, -10, 4, "14285714285714285.7000"},  // 1e17/7
    {false, 0xCB032035736DB6DBULL, -10, 0, "14285714285714286"},       // 1e17/7
    {false, 0xAF715175AD2E1F33ULL, -10, 10, "12345678901234567.8000000000"},
    {false, 0xFFFFFFFFFFFFFFFEULL, -64, 18, "1.000000000000000000"},  // 0.9999999999999999999
    {false, 0xA7C5AC471B478423ULL, -80, 18, "0.000010000000000000"},  // 1e-5
    {false, 0xEB79A2A3F35BA6E7ULL, -37, 9, "123456789.123456789"},
    {false, 0xEB79A2A3F35BA6E7ULL, -37, 18, "123456789.123456789000000000"},
    {false, 0x8000000000000000ULL, 1, 2, "1.84467440737095516E19"},     // 2^64
    {false, 0x8000000000000000ULL, 1, 4, "1.84467440737095516E0019"},   // 2^64
    {false, 0x8000000000000000ULL, 1, 5, "1.84467440737095516E19"},     // 2^64
    {false, 0xFED7DB0004E67C3CULL, 931, 2, "3.33333333333333333E299"},  // 1e300/3
    // Ties at the 19th digit go away from zero, like any other tie.
    {false, 0xB1A2BC2EC5000140ULL, -7, 2, "100000000000000003.00"},        // 100000000000000002.5
    {false, 0xB1A2BC2EC50001C0ULL, -7, 2, "100000000000000004.00"},        // 100000000000000003.5
    {false, 0xFFFFFFFFFFFFFFFFULL, 16320, 2, "1.18973149535723177E4932"},  // largest finite
};

TEST_F(NumText, FixedTextMatchesExactDecimalExpansion) {
  for (const ExactCase& C : kExactCases) {
    extended X = std::ldexp(static_cast<extended>(C.Significand), C.Exponent);
    if (C.Negative) X = -X;
    EXPECT_EQ(FixedText(C.Decimals, X), C.Text) << C.Text;
  }
  // The table's values are the ones the compiler stores for these literals.
  EXPECT_EQ(std::ldexp(static_cast<extended>(0x80A3D70A3D70A3D7ULL), -63), 1.005L);
  EXPECT_EQ(std::ldexp(static_cast<extended>(0xAAAAAAAAAAAAAAABULL), -64), 2.0L / 3);
}

TEST_F(NumText, FixedTextCases) {
  struct Case {
    uint8_t Decimals;
    extended X;
    const char* Text;
  } const Cases[] = {
      {2, 0.125L, "0.13"},  // ties round away from zero at the requested place
      {0, 2.5L, "3"},
      {0, -2.5L, "-3"},
      {2, -0.001L, "0.00"},  // no sign when nothing is left
      {2, -0.375L, "-0.38"},
      {2, -0.005L, "-0.01"},  // stored 1.0e-22 nearer zero, but typed and shown -0.005
      {2, 0, "0.00"},
      {0, 0, "0"},
      {2, -0.0L, "0.00"},
      {2, 1.0E-330L, "0.00"},
      {2, 9.999L, "10.00"},
      {0, 0.5L, "1"},
      {2, 0.00999L, "0.01"},
      {3, 0.0625L, "0.063"},
      {3, 0.0005L, "0.001"},  // stored 2.1e-23 below 0.0005, shown 0.0005
      {2, 2.675L, "2.68"},
      {2, 1.005L, "1.01"},
      {2, 1.0049999999999999L, "1.00"},
      {2, 1234567.891L, "1234567.89"},
      {2, 999999999999999999.0L, "999999999999999999.00"},
      {2, 1.0E18L, "1E18"},
      {2, -1.0E18L, "-1E18"},
      {2, 1.5E20L, "1.5E20"},
      {4, 1.5E20L, "1.5E0020"},
      {5, 1.5E20L, "1.5E20"},
      {0, 1.5E20L, "1.5E20"},
      {25, 1.5L, "1.500000000000000000"},  // more than 18 decimals count as 18
      {2, kInf, "INF"},
      {2, -kInf, "-INF"},
      {2, kNaN, "NAN"},
      {2, -kNaN, "-NAN"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FixedText(C.Decimals, C.X), C.Text) << static_cast<double>(C.X);
}

TEST_F(NumText, NaNOfInvalidArithmeticPrintsWithSign) {
  volatile extended Zero = 0;
  const extended NaN = Zero / Zero;
  EXPECT_EQ(FixedText(2, NaN), "-NAN");
  EXPECT_EQ(GroupedText(2, false, NaN), "-NAN");
}

TEST_F(NumText, StrippedTexts) {
  struct Case {
    uint8_t Decimals;
    extended X;
    const char* Fixed;
    const char* Grouped;
  } const Cases[] = {
      {2, 1.5L, "1.5", "1.5"},    {4, 1234.5L, "1234.5", "1,234.5"},
      {2, 1000, "1000", "1,000"}, {0, 100, "100", "100"},
      {2, -0.001L, "0", "0"},     {4, 1.0E20L, "1E0020", "1E0020"},  // exponent texts stay whole
      {2, -kInf, "-INF", "-INF"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(FixedTextStripped(C.Decimals, C.X), C.Fixed) << C.Fixed;
    EXPECT_EQ(GroupedTextStripped(C.Decimals, false, C.X), C.Grouped) << C.Grouped;
  }
}

TEST_F(NumText, GroupDigitsWesternAndLakh) {
  struct Case {
    const char* In;
    const char* Western;
    const char* Lakh;
  } const Cases[] = {
      {"", "", ""},
      {"12", "12", "12"},
      {"123", "123", "123"},
      {"1234", "1,234", "1,234"},
      {"123456", "123,456", "1,23,456"},
      {"1234567", "1,234,567", "12,34,567"},
      {"12345678", "12,345,678", "1,23,45,678"},
      {"INF", "INF", "INF"},
  };
  for (const Case& C : Cases) {
    std::string Western = C.In, Lakh = C.In;
    GroupDigits(Western, false);
    GroupDigits(Lakh, true);
    EXPECT_EQ(Western, C.Western);
    EXPECT_EQ(Lakh, C.Lakh);
  }
}

TEST_F(NumText, GroupedTextCases) {
  struct Case {
    uint8_t Decimals;
    bool Lakh;
    extended X;
    const char* Text;
  } const Cases[] = {
      {2, false, 1234567.891L, "1,234,567.89"},
      {2, false, -0.001L, "0.00"},  // rounds to zero: no sign, as in FixedText
      {2, false, -0.005L, "-0.01"},
      {2, false, -0.5L, "-0.50"},
      {0, false, -1000, "-1,000"},
      {0, false, 999, "999"},
      {2, true, 12345678.5L, "1,23,45,678.50"},
      {2, false, 1.0E20L, "1E20"},
      {2, false, -1.5E25L, "-1.5E25"},
      {2, false, kInf, "INF"},
      {2, false, -kInf, "-INF"},
      {2, false, kNaN, "NAN"},  // the sign bit decides, as in FixedText
      {2, false, -kNaN, "-NAN"},
      {10, false, 12345678901234567.8L, "12,345,678,901,234,567.8000000000"},
  };
  for (const Case& C : Cases) EXPECT_EQ(GroupedText(C.Decimals, C.Lakh, C.X), C.Text) << C.Text;
}

TEST_F(NumText, ExponentTextCases) {
  struct Case {
    uint8_t Decimals;
    extended X;
    const char* Text;
  } const Cases[] = {
      {4, 1234.5678L, "1.2346E+3"},
      {4, -1234.5678L, "-1.2346E+3"},
      {4, 0, "0.0000E+0"},
      {0, 0, "0.0E+0"},  // at least two digits
      {0, 3.14159L, "3.1E+0"},
      {1, 9.99L, "1.0E+1"},             // carry out of the first digit
      {1, 1.25L, "1.3E+0"},             // a tie goes away from zero
      {1, 1.25L - 0x1p-62L, "1.2E+0"},  // one rounding: the value just below 1.25 stays below
      {2, 0.00012345L, "1.23E-4"},
      {1, 1.25L, "1.3E+0"},  // first dropped digit 5 rounds up
      {17, 2.0L / 3, "6.66666666666666667E-1"},
      {30, 2.0L / 3, "6.66666666666666667E-1"},  // at most 18 digits
      {2, 1.0E4000L, "1.00E+4000"},
      {2, -kInf, "-INF"},
      {2, kNaN, "NAN"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ExponentText(C.Decimals, C.X), C.Text) << C.Text;
}

TEST_F(NumText, FormatValueChoosesTheForm) {
  TNmDisplayOptions Plain;
  Plain.Decimals = 2;
  TNmDisplayOptions NoGrouping = Plain;
  NoGrouping.UseThousandsSep = false;
  TNmDisplayOptions Stripped = Plain;
  Stripped.StripTrailingZeros = true;
  TNmDisplayOptions Scientific;
  Scientific.ScientificDisplay = true;
  TNmDisplayOptions Auto = Scientific;
  Auto.AutoScientific = true;
  TNmDisplayOptions Ten = Plain;
  Ten.Decimals = 10;
  TNmDisplayOptions Lakh = Plain;
  Lakh.UseLakhFormatting = true;
  TNmDisplayOptions Eighteen = Plain;
  Eighteen.Decimals = 18;

  struct Case {
    const TNmDisplayOptions* Options;
    extended X;
    const char* Text;
  } const Cases[] = {
      {&Plain, 1234567.891L, "1,234,567.89"},
      {&Plain, -0.5L, "-0.50"},
      {&Plain, 0, "0.00"},
      {&Plain, 1.0E20L, "1E20"},
      {&Plain, 1.5E25L, "1.5E25"},
      // Texts longer than 26 characters switch to exponent form rather than lose digits.
      {&Ten, 12345678901234567.8L, "1.2345678901E+16"},
      {&Lakh, -123456789012345678.0L, "-1.23E+17"},
      {&Lakh, 1234567890123456.0L, "1,23,45,67,89,01,23,456.00"},  // 26 characters
      {&Eighteen, 12345678.123456789L, "1.23456781234567890E+7"},
      {&Eighteen, 1234.123456789L, "1,234.123456789000000000"},
      {&NoGrouping, 1234567.891L, "1234567.89"},
      {&Stripped, 1234.5L, "1,234.5"},
      {&Scientific, 1234.5678L, "1.2346E+3"},
      {&Auto, 1234.5678L, "1,234.5678"},
      {&Auto, 1.0E6L, "1.0000E+6"},
      {&Auto, 0.0001L, "1.0000E-4"},
      {&Auto, 0, "0.0000"},
  };
  for (const Case& C : Cases) EXPECT_EQ(FormatValue(*C.Options, C.X), C.Text) << C.Text;
}

TEST_F(NumText, FormatValueNeverExceedsTheDisplayLength) {
  for (bool Lakh : {false, true}) {
    for (const std::string& Thousands : {std::string(","), kNarrowNbsp}) {
      UseSeparators(".", Thousands);
      TNmDisplayOptions Options;
      Options.Decimals = 10;
      Options.UseLakhFormatting = Lakh;
      for (extended X : {-999999999999999999.0L, 1.0E17L / 7, -1.18E4932L, -kNaN, 1.0L / 3}) {
        const std::string Text = FormatValue(Options, X);
        EXPECT_LE(TextLength(Text), 26) << Text;
      }
    }
  }
}

TEST_F(NumText, MultiByteSeparatorsAreOneUnit) {
  UseSeparators(",", kNarrowNbsp);
  const std::string N = kNarrowNbsp;
  EXPECT_EQ(GroupedText(2, false, 1234567.891L), "1" + N + "234" + N + "567,89");
  EXPECT_EQ(GroupedText(2, true, -12345678.5L), "-1" + N + "23" + N + "45" + N + "678,50");
  EXPECT_EQ(FixedText(2, 0.125L), "0,13");
  EXPECT_EQ(FixedText(2, 1.5E20L), "1,5E20");
  EXPECT_EQ(ExponentText(4, 1234.5678L), "1,2346E+3");
  EXPECT_EQ(FixedTextStripped(2, 2.5L), "2,5");
  EXPECT_EQ(FixedTextStripped(2, 2), "2");
  EXPECT_EQ(GroupedTextStripped(2, false, 1000), "1" + N + "000");

  // 26 characters, counting the three bytes of each separator as one: the text fits whole.
  TNmDisplayOptions Seven;
  Seven.Decimals = 7;
  const std::string Whole = FormatValue(Seven, 12345678901234.5L);
  EXPECT_EQ(Whole, "12" + N + "345" + N + "678" + N + "901" + N + "234,5000000");
  EXPECT_EQ(TextLength(Whole), 26);
  Seven.Decimals = 8;
  EXPECT_EQ(FormatValue(Seven, 12345678901234.5L), "1,23456789E+13");

  EXPECT_EQ(ParseValue("1" + N + "234" + N + "567,89"), 1234567.89L);
  EXPECT_EQ(ParseValue("-0,5"), -0.5L);
  EXPECT_EQ(ParseValue("12,"), 12);
  EXPECT_EQ(ParseValue("1.5"), 0);  // "." is no separator here
  EXPECT_EQ(ParseInteger(" 1" + N + "234 "), 1234);
  // A lone byte of the separator is not the separator.
  EXPECT_EQ(ParseValue("1\xE2"
                       "234"),
            0);
}

TEST_F(NumText, SeparatorsAreReadAtEachCall) {
  EXPECT_EQ(FixedText(1, 2.5L), "2.5");
  UseSeparators(",", ".");
  EXPECT_EQ(FixedText(1, 2.5L), "2,5");
  EXPECT_EQ(ParseValue("1.234,5"), 1234.5L);
  SetLocaleHook({});
  EXPECT_EQ(ParseValue("1,234.5"), 1234.5L);
}

TEST_F(NumText, ParseValueCases) {
  struct Case {
    const char* Text;
    extended Value;
  } const Cases[] = {
      {"", 0},
      {"-", 0},
      {"E", 0},
      {"  42  ", 42},
      {"\t3\r\n", 3},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-3", 0.0025L},
      {"12.5%", 12.5L},
      {"%50", 50},
      {"5%%", 0},  // only the first percent sign goes
      {"1,234.5", 1234.5L},
      {"1.5E-", 1.5L},
      {"1.5e+.", 1.5L},
      {"7.", 7},
      {"-.5", -0.5L},
      {"+7", 7},
      {"- 7", 0},
      {"1.2.3", 0},
      {"abc", 0},
      {"12abc", 0},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
      {".", 0},
      {"E5", 0},
      {"1e4000", 1.0E4000L},
      {"1E5000", 0},  // beyond the extended range
      {"-1E5000", 0},
      {"1E-5000", 0},
      {"0.1", 0.1L},  // correctly rounded, as the compiler rounds the literal
      {"1.005", 1.005L},
      {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
  };
  for (const Case& C : Cases) EXPECT_EQ(ParseValue(C.Text), C.Value) << '"' << C.Text << '"';
  EXPECT_EQ(ParseValue(std::string_view("1\0"
                                        "2",
                                        3)),
            0);
  EXPECT_EQ(ParseValue(std::string(6000, '9')), 0);
  EXPECT_EQ(ParseValue("0." + std::string(6000, '0') + "1"), 0);
}

TEST_F(NumText, ParseIntegerCases) {
  struct Case {
    const char* Text;
    int32_t Value;
  } const Cases[] = {
      {"42", 42},
      {" -42 ", -42},
      {"+5", 5},
      {"1,234", 1234},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483648},
      {"2147483648", 2147483647},
      {"99999999999999999999", 0},  // not a 64-bit integer
      {"12.5", 0},
      {"", 0},
      {"-", 0},
      {"+-5", 0},
      {"abc", 0},
      {"1e3", 0},
  };
  for (const Case& C : Cases) EXPECT_EQ(ParseInteger(C.Text), C.Value) << '"' << C.Text << '"';
}

TEST_F(NumText, IntegerTexts) {
  EXPECT_EQ(IntegerText(-42), "-42");
  EXPECT_EQ(IntegerText(0), "0");
  EXPECT_EQ(Int64Text(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(Int64PaddedText(5, 42), "00042");
  EXPECT_EQ(Int64PaddedText(5, -42), "-0042");
  EXPECT_EQ(Int64PaddedText(2, 12345), "12345");
  EXPECT_EQ(Int64PaddedText(0, -5), "-5");
  EXPECT_EQ(Int64PaddedText(3, INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(Int64PaddedText(4, 0), "0000");
}

TEST_F(NumText, ProcessWideSwitches) {
  ShowPlusSign = true;
  EXPECT_EQ(IntegerText(5), "+5");
  EXPECT_EQ(Int64Text(-5), "-5");
  EXPECT_EQ(Int64PaddedText(5, 42), "+0042");
  EXPECT_EQ(FixedText(2, 1.5L), "+1.50");
  EXPECT_EQ(FixedText(2, 0), "0.00");
  EXPECT_EQ(GroupedText(2, false, 1234), "+1,234.00");  // one sign, not grouped with digits
  EXPECT_EQ(GroupedText(0, false, 123), "+123");
  EXPECT_EQ(GroupedText(2, false, -1234), "-1,234.00");

  ShowPlusSign = false;
  BlankWhenZero = true;
  EXPECT_EQ(FixedText(2, 0), "");
  EXPECT_EQ(FixedText(2, 1.0E-330L), "");
  EXPECT_EQ(GroupedText(2, false, 0), "");
  EXPECT_EQ(ExponentText(2, 0), "");
  EXPECT_EQ(IntegerText(0), "");
  EXPECT_EQ(Int64PaddedText(4, 0), "    ");
  EXPECT_EQ(FixedText(2, 0.001L), "0.00");  // not zero, only rounds to it
}

TEST_F(NumText, TextHelpers) {
  const std::string N = kNarrowNbsp;
  const std::string S = "a" + N + "bc" + N;
  EXPECT_EQ(TextLength(S), 5);
  EXPECT_EQ(LeftText(S, 2), "a" + N);
  EXPECT_EQ(LeftText(S, 99), S);
  EXPECT_EQ(StripTrailing("12.500", "0"), "12.5");
  EXPECT_EQ(StripTrailing(S + N, N), "a" + N + "bc");
  EXPECT_EQ(RemoveAll(S, N), "abc");
}

}  // namespace
}  // namespace numora
