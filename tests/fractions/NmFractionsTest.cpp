#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"
#include "numora/fractions/NmFractions.h"

namespace numora {
namespace {

using ::testing::ThrowsMessage;

// What a typed text reads as (not reduced), how it prints, and how it prints reduced.
struct TextCase {
  const char* Input;
  uint32_t Whole, Numerator, Denominator;
  bool Negative;
  const char* Text;
  const char* Reduced;
  long double Value;
};

std::ostream& operator<<(std::ostream& Out, const TextCase& C) {
  return Out << '"' << C.Input << '"';
}

class TextToFractionTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToFractionTest, ReadsPrintsAndReduces) {
  const TextCase& C = GetParam();
  const TFraction F = TextToFraction(C.Input);
  EXPECT_EQ(F.Whole, C.Whole);
  EXPECT_EQ(F.Numerator, C.Numerator);
  EXPECT_EQ(F.Denominator, C.Denominator);
  EXPECT_EQ(F.Negative, C.Negative);
  EXPECT_EQ(FractionToText(F), C.Text);
  EXPECT_EQ(FractionToText(ReduceFraction(F)), C.Reduced);
  EXPECT_EQ(FractionToFloat(F), C.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TextToFractionTest,
    ::testing::Values(
        TextCase{"12 1/4", 12, 1, 4, false, "12 1/4", "12 1/4", 12.25L},
        TextCase{"-3/4", 0, 3, 4, true, "-3/4", "-3/4", -0.75L},
        TextCase{"6/8", 0, 6, 8, false, "6/8", "3/4", 0.75L},
        TextCase{"10/4", 0, 10, 4, false, "10/4", "2 1/2", 2.5L},
        TextCase{"8/4", 0, 8, 4, false, "8/4", "2", 2.0L},
        TextCase{"12 5", 12, 5, 1, false, "12 5/1", "17", 17.0L},
        TextCase{"-7", 7, 0, 1, true, "-7", "-7", -7.0L},
        TextCase{"", 0, 0, 1, false, "0", "0", 0.0L},
        TextCase{" \t12   3/9\r\n", 12, 3, 9, false, "12 3/9", "12 1/3", 12.0L + 3.0L / 9.0L},
        // Blanks around the slash are read as typed.
        TextCase{"2 1 / 4", 2, 1, 4, false, "2 1/4", "2 1/4", 2.25L},
        TextCase{"3 / 4", 0, 3, 4, false, "3/4", "3/4", 0.75L},
        TextCase{"-3 /4", 0, 3, 4, true, "-3/4", "-3/4", -0.75L},
        TextCase{"1,234 1/2", 1234, 1, 2, false, "1234 1/2", "1234 1/2", 1234.5L},
        // A minus sign before a zero whole part still signs the fraction after it.
        TextCase{"-0 3/4", 0, 3, 4, true, "-3/4", "-3/4", -0.75L},
        // Zero never shows a sign.
        TextCase{"-0", 0, 0, 1, true, "0", "0", 0.0L},
        // The whole part uses all 32 bits of the record, so every printed fraction reads back.
        TextCase{"-4294967295 1/2", 4294967295u, 1, 2, true, "-4294967295 1/2", "-4294967295 1/2",
                 -4294967295.5L},
        TextCase{"3000000000/7", 0, 3000000000u, 7, false, "3000000000/7", "428571428 4/7",
                 3000000000.0L / 7.0L},
        TextCase{"1 4294967295/4294967295", 1, 4294967295u, 4294967295u, false,
                 "1 4294967295/4294967295", "2", 2.0L}));

// Every text that is no fraction, or one the record cannot hold, is refused with its own
// reason: nothing is read as 0 or cut to fit.
TEST(TextToFraction, EachBadTextHasItsOwnMessage) {
  const std::pair<const char*, const char*> Cases[] = {
      {"abc", NotAFractionTextMessage},
      {"x 1/2", NotAFractionTextMessage},
      {"1.5", NotAFractionTextMessage},
      {"1/2 3", NotAFractionTextMessage},
      {"1 2 3", NotAFractionTextMessage},
      {"-", NotAFractionTextMessage},
      {"1/2/3", MoreThanOneSlashMessage},
      {"1 1/2/3", MoreThanOneSlashMessage},
      {"/4", NumeratorMissingMessage},
      {"5/", DenominatorMissingMessage},
      {"-2 4/", DenominatorMissingMessage},
      {"1 -1/2", NegativeNumeratorMessage},
      {"1 -3/4", NegativeNumeratorMessage},
      {"7/-8", NegativeDenominatorMessage},
      {"1 2/-5", NegativeDenominatorMessage},
      {"99999999999/3", NumeratorTooLargeMessage},
      {"-99999999999/2", NumeratorTooLargeMessage},
      {"1 99999999999/5", NumeratorTooLargeMessage},
      {"1/99999999999", DenominatorTooLargeMessage},
      {"3/0", DenominatorZeroMessage},
      {"1 1/0", DenominatorZeroMessage},
      {"0/0", DenominatorZeroMessage},
  };
  for (const auto& Case : Cases) {
    const char* Text = Case.first;
    EXPECT_THAT([Text] { TextToFraction(Text); }, ThrowsMessage<EMathError>(Case.second)) << Text;
  }
}

TEST(TextToFraction, WholePartBeyondThirtyTwoBitsIsRefused) {
  for (const char* Text : {"4294967296", "-4294967296 1/2", "99999999999999999999999 1"}) {
    EXPECT_THAT([&] { TextToFraction(Text); }, ThrowsMessage<EMathError>(WholeTooLargeMessage))
        << Text;
  }
}

TEST(TextToFraction, UsesTheLocaleThousandsSeparator) {
  SetLocaleHook([] { return TNmSeparators{",", "."}; });
  const TFraction F = TextToFraction("1.234 5/1.000");
  SetLocaleHook({});
  EXPECT_EQ(F.Whole, 1234u);
  EXPECT_EQ(F.Numerator, 5u);
  EXPECT_EQ(F.Denominator, 1000u);
}

TEST(MakeFraction, TakesMagnitudeAndSign) {
  const TFraction M = MakeMixedFraction(std::numeric_limits<int32_t>::min(), 1, 2);
  EXPECT_EQ(M.Whole, 2147483648u);
  EXPECT_TRUE(M.Negative);
  const TFraction F = MakeFraction(-5, 9);
  EXPECT_EQ(F.Whole, 0u);
  EXPECT_EQ(F.Numerator, 5u);
  EXPECT_EQ(F.Denominator, 9u);
  EXPECT_TRUE(F.Negative);
  EXPECT_THAT([] { MakeMixedFraction(1, 1, 0); },
              ThrowsMessage<EMathError>("Denominator cannot be 0"));
  EXPECT_THAT([] { MakeFraction(-1, 0); }, ThrowsMessage<EMathError>("Denominator cannot be 0"));
}

struct FloatCase {
  uint8_t Decimals;
  long double Value;
  const char* Text;  // of the reduced fraction
};

TEST(FloatToFraction, RoundsToTheDecimalsAndReduces) {
  const FloatCase Cases[] = {
      {9, 0.75L, "3/4"},
      {9, 12.25L, "12 1/4"},
      {9, 1.0L / 3.0L, "333333333/1000000000"},
      {9, 0.9999999999L, "1"},
      {9, -0.5L, "-1/2"},
      {0, 2.6L, "3"},
      {0, -2.6L, "-3"},
      {200, 0.1234567891L, "123456789/1000000000"},  // at most nine decimals
      {2, 0.125L, "3/25"},                           // 12.5 hundredths round to even 12
      {2, 0.375L, "19/50"},                          // 37.5 hundredths round to even 38
      {0, 4294967295.5L, "4294967295"},
      {9, 4294967295.25L, "4294967295 1/4"},
      {9, 0.0L, "0"},
  };
  for (const FloatCase& C : Cases) {
    const TFraction F = FloatToFraction(C.Decimals, C.Value);
    EXPECT_EQ(FractionToText(F), C.Text) << C.Value << " with " << int{C.Decimals};
    EXPECT_LT(F.Numerator, F.Denominator);
  }
  const TFraction Half = FloatToFraction(9, -0.5L);
  EXPECT_TRUE(Half.Negative);
  EXPECT_EQ(Half.Numerator, 1u);
  EXPECT_EQ(Half.Denominator, 2u);
}

TEST(FloatToFraction, RefusesWhatTheRecordCannotHold) {
  // The carry of the rounded fraction would take the whole part past 32 bits.
  EXPECT_THAT([] { FloatToFraction(0, 4294967295.6L); },
              ThrowsMessage<EMathError>(WholeTooLargeMessage));
  for (long double V : {4294967296.0L, -5.0E9L, 1.0E30L}) {
    EXPECT_THAT([&] { FloatToFraction(9, V); }, ThrowsMessage<EMathError>(WholeTooLargeMessage))
        << V;
  }
  for (long double V :
       {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN()}) {
    EXPECT_THAT([&] { FloatToFraction(9, V); }, ThrowsMessage<EMathError>(NotAFractionMessage));
  }
}

TEST(ReduceFraction, LowestTermsWithCarry) {
  const TFraction Zero = ReduceFraction({5, 0, 8, true});
  EXPECT_EQ(Zero.Whole, 5u);
  EXPECT_EQ(Zero.Numerator, 0u);
  EXPECT_EQ(Zero.Denominator, 1u);
  EXPECT_TRUE(Zero.Negative);
  const TFraction Carried = ReduceFraction({1, 12, 4, false});  // 1 + 3 exactly: ends 0/1
  EXPECT_EQ(Carried.Whole, 4u);
  EXPECT_EQ(Carried.Numerator, 0u);
  EXPECT_EQ(Carried.Denominator, 1u);
  const TFraction Top = ReduceFraction({4294967294u, 3, 2, false});
  EXPECT_EQ(Top.Whole, 4294967295u);
  EXPECT_EQ(Top.Numerator, 1u);
  EXPECT_EQ(Top.Denominator, 2u);
  const TFraction NoDenominator{3, 4, 0, false};
  const TFraction Same = ReduceFraction(NoDenominator);
  EXPECT_TRUE(FractionsEqual(Same, NoDenominator, true));
  EXPECT_THAT(
      [] {
        ReduceFraction({4294967294u, 5, 2, false});
      },
      ThrowsMessage<EMathError>(WholeTooLargeMessage));
  EXPECT_EQ(ReduceFraction({0, 4294967295u, 1, false}).Whole, 4294967295u);
}

TEST(FractionsEqual, ExactComparesFieldsOtherwiseValues) {
  const TFraction SixEighths = TextToFraction("6/8");
  const TFraction ThreeQuarters = TextToFraction("3/4");
  EXPECT_TRUE(FractionsEqual(SixEighths, ThreeQuarters, false));
  EXPECT_FALSE(FractionsEqual(SixEighths, ThreeQuarters, true));
  EXPECT_TRUE(FractionsEqual(TextToFraction("1 1/2"), TextToFraction("3/2"), false));
  EXPECT_FALSE(FractionsEqual(TextToFraction("-3/4"), ThreeQuarters, false));
  EXPECT_FALSE(FractionsEqual(TextToFraction("1/3"), FloatToFraction(9, 1.0L / 3.0L), false));
  // Zero has no sign as a value, but the records differ.
  EXPECT_TRUE(FractionsEqual(TextToFraction("-0"), TextToFraction("0/5"), false));
  EXPECT_FALSE(FractionsEqual(TextToFraction("-0"), TextToFraction("0"), true));
  // Values whose reduction would not fit are still compared.
  const TFraction Big{4294967295u, 3, 2, false};
  EXPECT_TRUE(FractionsEqual(Big, {4294967296u - 1, 6, 4, false}, false));
  EXPECT_FALSE(FractionsEqual(Big, {4294967295u, 4, 3, false}, false));
}

TEST(FractionToText, ZeroAndBlankWhenZero) {
  EXPECT_EQ(FractionToText({0, 0, 7, true}), "0");
  EXPECT_EQ(FractionToText({5, 0, 7, true}), "-5");
  EXPECT_TRUE(FractionIsZero({0, 0, 7, true}));
  EXPECT_FALSE(FractionIsZero({0, 1, 7, false}));
  BlankWhenZero = true;
  const std::string Blank = FractionToText({0, 0, 1, false});
  const std::string NotBlank = FractionToText({0, 1, 2, false});
  BlankWhenZero = false;
  EXPECT_EQ(Blank, "");
  EXPECT_EQ(NotBlank, "1/2");
}

TEST(FractionToFloat, UsesExtendedPrecision) {
  const TFraction F{4294967295u, 4294967294u, 4294967295u, true};
  EXPECT_EQ(FractionToFloat(F), -(4294967295.0L + 4294967294.0L / 4294967295.0L));
  EXPECT_EQ(FractionToFloat(FloatToFraction(9, 1.0L / 3.0L)), 0.333333333L);
}

}  // namespace
}  // namespace numora
