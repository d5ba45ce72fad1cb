#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "numora/loan/NmFinancials.h"

namespace numora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::ThrowsMessage;

constexpr TNmLongCurrency Units = LongCurrScale;  // millionths in one currency unit

struct Entry {
  size_t Period;
  TNmLongCurrency Interest, Balance;
};

struct LoanCase {
  uint32_t Periods;
  extended Rate;
  TNmLongCurrency Principal, Payment, TotalInterest, TotalPaid;
  std::vector<Entry> Entries;
};

// Expected values from tests/loan/annuity_reference.py, which computes the annuity and its
// schedule in exact rational arithmetic (Python's fractions) with the rate as an exact
// decimal, rounding each amount half to even to a millionth; its output is pasted here.
const LoanCase LoanCases[] = {
    // clang-format off
    // 3 interest amounts fall on a half millionth
    {360, 0.005L, 100000000000, 599550525, 115838189144, 215838189000,
     {{1, 500000000, 99900449475}, {2, 499502247, 99800401197}, {180, 356459677, 71048844491}, {359, 5950838, 596567830}, {360, 2982839, 144}}},
    // 0 interest amounts fall on a half millionth
    {1, 0.01L, 1000000000, 1010000000, 10000000, 1010000000,
     {{1, 10000000, 0}}},
    // 1 interest amounts fall on a half millionth
    {12, 0.0125L, 5000000000, 451291562, 415498741, 5415498744,
     {{1, 62500000, 4611208438}, {2, 57640105, 4217556981}, {6, 37585399, 2593125788}, {11, 11074218, 445720058}, {12, 5571501, -3}}},
    // 0 interest amounts fall on a half millionth
    {6, 0.02L, -1500000000, -267788719, -106732311, -1606732314,
     {{1, -30000000, -1262211281}, {2, -25244226, -1019666788}, {3, -20393336, -772271405}, {5, -10398562, -262537957}, {6, -5250759, 3}}},
    // 0 interest amounts fall on a half millionth
    {360, 0.055L / 12, 250000750000, 1419476762, 261010884122, 511011634320,
     {{1, 1145836771, 249727110009}, {2, 1144582588, 249452215835}, {180, 799082234, 173724820065}, {359, 12922956, 1413000313}, {360, 6476251, -198}}},
    // 0 interest amounts fall on a half millionth
    {240, 0.03L / 12, 123456789, 684688, 40868447, 164325120,
     {{1, 308642, 123080743}, {2, 307702, 122703757}, {120, 178534, 70907579}, {239, 3411, 683096}, {240, 1708, 116}}},
    // 0 interest amounts fall on a half millionth
    {120, 0.0075L, 987654321098765, 12511187532296, 513688182776824, 1501342503875520,
     {{1, 7407407408241, 982550540974710}, {2, 7369129057310, 977408482499724}, {60, 4579781372579, 602706110184162}, {119, 185577466553, 12418052141305}, {120, 93135391060, 69}}},
    // 5 interest amounts fall on a half millionth
    {5, 0.5L, 1000001, 575830, 1879150, 2879150,
     {{1, 500000, 924171}, {2, 462086, 810427}, {4, 319906, 383887}, {5, 191944, 1}}},
    // clang-format on
};

TEST(LoanAmortization, MatchesExactRationalSchedules) {
  for (const LoanCase& C : LoanCases) {
    SCOPED_TRACE(testing::Message()
                 << C.Periods << " periods at " << C.Rate << " on " << C.Principal);
    EXPECT_EQ(LoanPayment(C.Periods, C.Rate, C.Principal), C.Payment);
    const TNmAmortization A = LoanAmortization(C.Periods, C.Rate, C.Principal);
    EXPECT_EQ(A.Payment, C.Payment);
    EXPECT_EQ(A.TotalInterest, C.TotalInterest);
    EXPECT_EQ(A.TotalPaid, C.TotalPaid);
    ASSERT_EQ(A.Interest.size(), C.Periods + size_t{1});
    ASSERT_EQ(A.Balance.size(), C.Periods + size_t{1});
    EXPECT_EQ(A.Interest[0], 0);
    EXPECT_EQ(A.Balance[0], C.Principal);
    for (const Entry& E : C.Entries) {
      EXPECT_EQ(A.Interest[E.Period], E.Interest) << "period " << E.Period;
      EXPECT_EQ(A.Balance[E.Period], E.Balance) << "period " << E.Period;
    }
  }
}

TEST(LoanAmortization, WholeScheduleOfAYear) {
  // From the same script: 5000 units at 1.25 % for 12 periods, (interest, balance) pairs.
  const std::pair<TNmLongCurrency, TNmLongCurrency> Expected[] = {
      {0, 5000000000},        {62500000, 4611208438}, {57640105, 4217556981},
      {52719462, 3818984881}, {47737311, 3415430630}, {42692883, 3006831951},
      {37585399, 2593125788}, {32414072, 2174248298}, {27178104, 1750134840},
      {21876686, 1320719964}, {16509000, 885937402},  {11074218, 445720058},
      {5571501, -3}};
  const TNmAmortization A = LoanAmortization(12, 0.0125L, 5000 * Units);
  std::vector<std::pair<TNmLongCurrency, TNmLongCurrency>> Got;
  for (size_t I = 0; I < A.Interest.size(); ++I) Got.emplace_back(A.Interest[I], A.Balance[I]);
  EXPECT_THAT(Got, ElementsAreArray(Expected));
}

TEST(LoanPayment, RateMustBePositive) {
  for (extended Rate : {0.0L, -0.0L, -0.01L, 1.0E-330L}) {
    EXPECT_THAT([&] { LoanPayment(12, Rate, 1000 * Units); },
                ThrowsMessage<EMathError>("Rate cannot be <= 0"))
        << Rate;
    EXPECT_THAT([&] { LoanAmortization(12, Rate, 1000 * Units); },
                ThrowsMessage<EMathError>("Rate cannot be <= 0"))
        << Rate;
  }
}

TEST(LoanPayment, PeriodsMustBeAtLeastOne) {
  EXPECT_THAT([] { LoanPayment(0, 0.005L, 1000 * Units); },
              ThrowsMessage<EMathError>("Periods must be at least 1"));
  EXPECT_THAT([] { LoanAmortization(0, 0.005L, 1000 * Units); },
              ThrowsMessage<EMathError>("Periods must be at least 1"));
}

TEST(LoanPayment, ManyPeriodsApproachInterestOnly) {
  // (1 + r)^-n vanishes: the payment is the interest of the principal.
  EXPECT_EQ(LoanPayment(4294967295u, 0.001L, 1000 * Units), 1 * Units);
  EXPECT_EQ(LoanPayment(1, 0.001L, 0), 0);
}

TEST(LoanAmortization, ScheduleLengthIsBounded) {
  EXPECT_EQ(LoanAmortization(MaxSchedulePeriods, 0.001L, 1000 * Units).Balance.size(),
            size_t{MaxSchedulePeriods} + 1);
  EXPECT_THAT([] { LoanAmortization(MaxSchedulePeriods + 1, 0.001L, 1000 * Units); },
              ThrowsMessage<EMathError>("Periods must be at most 1000000"));
}

TEST(LoanAmortization, AmountsBeyondSixtyFourBitsAreInvalid) {
  const TNmLongCurrency Max = std::numeric_limits<TNmLongCurrency>::max();
  // The payment itself: twice the principal in one period at 100 %.
  EXPECT_THAT([&] { LoanPayment(1, 1.0L, Max / 2 + 1); },
              ThrowsMessage<ECurrencyError>("Invalid Value"));
  // Each balance fits, 100 payments of about 0.0105 x 9e18 do not.
  const TNmLongCurrency Principal = 9000000000000000000;
  EXPECT_GT(LoanPayment(100, 0.001L, Principal), Max / 100);
  EXPECT_THAT([&] { LoanAmortization(100, 0.001L, Principal); },
              ThrowsMessage<ECurrencyError>("Invalid Value"));
  // The interest total overflows first at 50 % over ten periods.
  EXPECT_THAT([] { LoanAmortization(10, 0.5L, 4000000000000000000); },
              ThrowsMessage<ECurrencyError>("Invalid Value"));
  // A rate that gives no number.
  EXPECT_THAT([] { LoanPayment(12, std::numeric_limits<extended>::infinity(), 0); },
              ThrowsMessage<ECurrencyError>("Invalid Value"));
}

TEST(LongCurrency, ConversionsRoundHalfToEven) {
  EXPECT_EQ(FloatToLongCurr(2.5L), 2500000);
  EXPECT_EQ(FloatToLongCurr(-1.5L), -1500000);
  // 2^-7 and 3 x 2^-7 units are exactly 7812.5 and 23437.5 millionths.
  EXPECT_EQ(FloatToLongCurr(0.0078125L), 7812);
  EXPECT_EQ(FloatToLongCurr(0.0234375L), 23438);
  EXPECT_EQ(FloatToLongCurr(-0.0078125L), -7812);
  EXPECT_EQ(LongCurrToFloat(1500000), 1.5L);
  EXPECT_EQ(LongCurrToFloat(-1), -0.000001L);
  EXPECT_EQ(MultiplyLongCurr(0.5L, 5), 2);
  EXPECT_EQ(MultiplyLongCurr(0.5L, 7), 4);
  EXPECT_EQ(MultiplyLongCurr(0.5L, -5), -2);
  EXPECT_EQ(MultiplyLongCurr(0.005L, 599550525), 2997753);
}

TEST(LongCurrency, ValuesThatDoNotFitAreInvalid) {
  const TNmLongCurrency Max = std::numeric_limits<TNmLongCurrency>::max();
  const TNmLongCurrency Min = std::numeric_limits<TNmLongCurrency>::min();
  EXPECT_EQ(MultiplyLongCurr(1.0L, Max), Max);
  EXPECT_EQ(MultiplyLongCurr(1.0L, Min), Min);
  EXPECT_EQ(MultiplyLongCurr(-1.0L, Max), -Max);
  const long double Huge = std::numeric_limits<long double>::infinity();
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  for (long double X : {1.0E13L, -1.0E13L, 9223372036854.775808L, Huge, -Huge, NaN}) {
    EXPECT_THAT([&] { FloatToLongCurr(X); }, ThrowsMessage<ECurrencyError>("Invalid Value")) << X;
  }
  const std::pair<long double, TNmLongCurrency> Products[] = {
      {2.0L, Max}, {-1.0L, Min}, {NaN, 1}, {Huge, 0}};
  for (const auto& [Factor, C] : Products) {
    // Structured bindings are captured by copy: C++20 compilers differ on capturing them.
    EXPECT_THAT(([Factor = Factor, C = C] { MultiplyLongCurr(Factor, C); }),
                ThrowsMessage<ECurrencyError>("Invalid Value"))
        << Factor << " x " << C;
  }
  EXPECT_EQ(MultiplyLongCurr(1.0E-6L, Max), 9223372036855);
}

}  // namespace
}  // namespace numora
