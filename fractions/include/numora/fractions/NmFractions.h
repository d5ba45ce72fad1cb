#pragma once
// Mixed fractions such as "12 1/4": the record, its conversions to and from floating-point
// values and text, and reduction to lowest terms. Failures raise EMathError.

#include <cstdint>
#include <string>
#include <string_view>

#include "numora/engine/NmMath.h"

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
// Texts that are no fraction, each with its own reason.
inline constexpr const char* NotAFractionTextMessage = "A fraction is written as 12 1/4, 1/4 or 12";
inline constexpr const char* MoreThanOneSlashMessage = "A fraction has only one /";
inline constexpr const char* NumeratorMissingMessage = "Numerator missing before /";
inline constexpr const char* DenominatorMissingMessage = "Denominator missing after /";
inline constexpr const char* NegativeNumeratorMessage =
    "Only the first number of a fraction takes a sign";
inline constexpr const char* NegativeDenominatorMessage = "Denominator cannot be negative";
inline constexpr const char* NumeratorTooLargeMessage =
    "Numerator of a fraction cannot exceed 4294967295";
inline constexpr const char* DenominatorTooLargeMessage =
    "Denominator of a fraction cannot exceed 4294967295";

TFraction MakeMixedFraction(int32_t Whole, uint32_t Numerator, uint32_t Denominator);
TFraction MakeFraction(int32_t Numerator, uint32_t Denominator);

extended FractionToFloat(TFraction F);
// Value rounded to min(Decimals, 9) decimal places, then reduced. A whole part beyond
// 4294967295, infinity and NaN raise EMathError.
TFraction FloatToFraction(uint8_t Decimals, extended Value);

// "N/D", "W N/D" or "W", with "-" in front when negative; zero is "0".
std::string FractionToText(TFraction F);
// Reads the forms FractionToText writes ("12 1/4", "-3/4", "12", and "12 5" for 17), blanks
// around "/" as typed; the result is not reduced and an empty text is zero. Every other
// text raises EMathError with its reason: a number the record cannot hold, a sign after
// the first number, a missing or zero denominator, more than one "/", anything else.
TFraction TextToFraction(std::string_view S);

// Lowest terms with Numerator < Denominator; a fraction with denominator 0 is returned as
// is. A carry that takes the whole part beyond 4294967295 raises EMathError.
TFraction ReduceFraction(TFraction F);
bool FractionIsZero(TFraction F);
// Exact: the signs and fields are equal; otherwise the values are (zero equals zero
// whatever its sign).
bool FractionsEqual(TFraction A, TFraction B, bool Exact);

}  // namespace numora
