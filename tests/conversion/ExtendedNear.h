#pragma once
// EXPECT_NEAR works in double; extended results need their own comparison.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace numora::testing {

inline ::testing::AssertionResult NearExtended(const char* ActualText, const char* ExpectedText,
                                               const char*, long double Actual,
                                               long double Expected, long double Tolerance) {
  if (std::fabs(Actual - Expected) <= Tolerance) return ::testing::AssertionSuccess();
  char Text[256];
  std::snprintf(Text, sizeof Text, "%s = %.21Lg\n%s = %.21Lg\ndiffer by %.3Lg, more than %.3Lg",
                ActualText, Actual, ExpectedText, Expected, std::fabs(Actual - Expected),
                Tolerance);
  return ::testing::AssertionFailure() << Text;
}

}  // namespace numora::testing

#define EXPECT_EXT_NEAR(Actual, Expected, Tolerance) \
  EXPECT_PRED_FORMAT3(::numora::testing::NearExtended, Actual, Expected, Tolerance)
