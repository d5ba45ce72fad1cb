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

// Constants rounded correctly to extended precision.
inline constexpr extended Pi = 3.14159265358979323846264338327950288L;
inline constexpr extended PiOn2 = 1.57079632679489661923132169163975144L;
inline constexpr extended OneOnPi = 0.318309886183790671537767526745028724L;
inline constexpr extended PiOn180 = 0.0174532925199432957692369076848861271L;
inline constexpr extended OneEightyOnPi = 57.2957795130823208767981548141051703L;
inline constexpr extended LnSqrt2Pi = 0.918938533204672741780329736405617640L;
inline constexpr extended MaxTanArgument = 9223372036854775808.0L;  // 2^63

bool IsZero(extended X);
bool IsNegative(extended X);
int8_t Sign(extended X);
extended Floor(extended X);
extended Ceiling(extended X);
extended RoundToPlaces(int8_t Places, extended X);

extended DegToRad(extended X);
extended RadToDeg(extended X);
extended GradToRad(extended X);
extended RadToGrad(extended X);

extended Tan(extended X);

// Sine, cosine and tangent of an angle in radians, degrees or grads. Degrees and grads are
// reduced exactly in their own unit first (the remainder by 360 or 400 is exact), so whole
// multiples of a right angle give exactly 0, 1 and -1 and large angles keep their digits.
// As in radians, an angle of 2^63 radians or more has sine and cosine 0 and its tangent
// raises "Angle Magnitude too large"; the tangent at its poles raises "Not defined for that
// value".
enum TNmAngleUnit : uint8_t { auRadians, auDegrees, auGrads };
extended SinOfAngle(extended X, TNmAngleUnit Unit);
extended CosOfAngle(extended X, TNmAngleUnit Unit);
extended TanOfAngle(extended X, TNmAngleUnit Unit);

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
