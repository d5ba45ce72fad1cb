#pragma once
// Mixed fractions such as "12 1/4": the record, its conversions to and from floating-point
// values and text, and reduction to lowest terms. Failures raise EMathError.

#include <cstdint>
#include <string>
#include <string_view>

#include "numora/NmMath.h"

namespace numora {

// The value is Whole + Numerator / Denominator, negated when Negative. The numerator may
// exceed the denominator until the fraction is reduced.
struct TFraction {
  uint32_t Whole = 0;
  uint32_t Numerator = 0;
  uint32_t Denominator = 1;  // never 0 in a fraction made by these routines
  bool Negative = false;
};

inline constexpr const char* DenominatorZeroMessage = "Denominator cannot be 0";
// A whole part beyond the record's 32 bits is refused instead of being cut to fit.
inline constexpr const char* WholeTooLargeMessage =
    "Whole part of a fraction cannot exceed 4294967295";
inline constexpr const char* NotAFractionMessage = "Infinity or NAN cannot be a fraction";

TFraction MakeMixedFraction(int32_t Whole, uint32_t Numerator, uint32_t Denominator);
TFraction MakeFraction(int32_t Numerator, uint32_t Denominator);

extended FractionToFloat(TFraction F);
// Value rounded to min(Decimals, 9) decimal places, then reduced. A whole part beyond
// 4294967295, infinity and NaN raise EMathError.
TFraction FloatToFraction(uint8_t Decimals, extended Value);

// "N/D", "W N/D" or "W", with "-" in front when negative; zero is "0".
std::string FractionToText(TFraction F);
// Reads the forms FractionToText writes; the result is not reduced. Text that is no
// number reads as 0, numerators and denominators beyond 32 bits as 4294967295; a whole
// part beyond 4294967295 and a denominator of 0 or below raise EMathError.
TFraction TextToFraction(std::string_view S);

// Lowest terms with Numerator < Denominator; a fraction with denominator 0 is returned as
// is. A carry that takes the whole part beyond 4294967295 raises EMathError.
TFraction ReduceFraction(TFraction F);
bool FractionIsZero(TFraction F);
// Exact: the signs and fields are equal; otherwise the values are (zero equals zero
// whatever its sign).
bool FractionsEqual(TFraction A, TFraction B, bool Exact);

}  // namespace numora
