#pragma once
// Stateless numeric routines on 80-bit extended values: tolerant comparisons, rounding,
// angle conversions, elementary functions with domain checks, gamma.
// Domain errors raise EMathError with a fixed message; overflow and invalid arithmetic
// give INF and NaN without raising.

#include <cfloat>
#include <cstdint>
#include <stdexcept>

namespace numora {

using extended = long double;
static_assert(LDBL_MANT_DIG == 64, "extended must be the 80-bit x87 format");

class EMathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr extended ZeroTolerance = 5.0E-324L;

bool IsZero(extended X);
bool IsPositive(extended X);
bool IsNegative(extended X);
bool SameFloat(extended A, extended B);
int8_t Sign(extended X);
extended Floor(extended X);
extended Ceiling(extended X);
extended RoundToPlaces(int8_t Places, extended X);

extended DegToRad(extended X);
extended RadToDeg(extended X);
extended GradToRad(extended X);
extended RadToGrad(extended X);

extended Tan(extended X);
extended ArcSin(extended X);
extended ArcCos(extended X);
extended ArcTan2(extended X, extended Y);  // angle of the point (X, Y)
extended Log10(extended X);
extended Log2(extended X);
extended Pow2(extended X);
extended IntPower(extended X, int32_t N);
extended Power(extended X, extended Y);
int64_t Int64Power(int32_t Base, uint8_t Exponent);

extended Sinh(extended X);
extended Cosh(extended X);
extended Tanh(extended X);
extended ArcSinh(extended X);
extended ArcCosh(extended X);
extended ArcTanh(extended X);

extended InvGamma(extended X);
extended Gamma(extended X);
extended LnGamma(extended X);

uint32_t GreatestCommonDivisor(uint32_t A, uint32_t B);

}  // namespace numora
