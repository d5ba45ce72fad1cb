#include "numora/NmMath.h"

#include <cmath>

namespace numora {

namespace {

// Reciprocal gamma as a power series around 0 (Abramowitz and Stegun 6.1.34), good for
// arguments of magnitude up to 1.
constexpr extended kRecipGamma[26] = {
    1.0000000000000000L,  0.5772156649015329L,  -0.6558780715202538L, -0.0420026350340952L,
    0.1665386113822915L,  -0.0421977345555443L, -0.0096219715278770L, 0.0072189432466630L,
    -0.0011651675918591L, -0.0002152416741149L, 0.0001280502823882L,  -0.0000201348547807L,
    -0.0000012504934821L, 0.0000011330272320L,  -0.0000002056338417L, 0.0000000061160950L,
    0.0000000050020075L,  -0.0000000011812746L, 0.0000000001043427L,  0.0000000000077823L,
    -0.0000000000036968L, 0.0000000000005100L,  -0.0000000000000206L, -0.0000000000000054L,
    0.0000000000000014L,  0.0000000000000001L};

constexpr extended kLog10OfE = 0.434294481903251827651128918916605082L;
constexpr extended kLog2OfE = 1.44269504088896340735992468100189214L;

extended Frac(extended X) {
  return X - std::trunc(X);
}

// Gamma has poles at 0 and the negative integers.
void CheckGammaArgument(extended X) {
  if (IsZero(X) || (X < 0 && SameFloat(X, std::trunc(X))))
    throw EMathError("Not defined for that value");
}

}  // namespace

bool IsZero(extended X) {
  return std::fabs(X) < ZeroTolerance;
}
bool IsPositive(extended X) {
  return X >= ZeroTolerance;
}
bool IsNegative(extended X) {
  return X <= -ZeroTolerance;
}

bool SameFloat(extended A, extended B) {
  const extended T = (A == 0 || B == 0)
                         ? SameFloatTolerance
                         : SameFloatTolerance * std::fmin(std::fabs(A), std::fabs(B));
  return std::fabs(A - B) <= T;
}

int8_t Sign(extended X) {
  if (IsNegative(X)) return -1;
  if (IsZero(X)) return 0;
  return 1;
}

extended Floor(extended X) {
  const extended T = std::trunc(X);
  return X < T ? T - 1 : T;
}

extended Ceiling(extended X) {
  const extended T = std::trunc(X);
  return X > T ? T + 1 : T;
}

extended RoundToPlaces(int8_t Places, extended X) {
  if (IsZero(X)) return 0;
  const extended F = IntPower(10, Places);
  const extended Scaled = X * F;
  // Beyond 2^63 the product is already whole at that scale; beyond the range it is X itself.
  if (std::isinf(Scaled) && std::isfinite(X)) return X;
  return std::nearbyint(Scaled) / F;  // ties go to the even neighbour
}

extended DegToRad(extended X) {
  return X * PiOn180;
}
extended RadToDeg(extended X) {
  return X * OneEightyOnPi;
}
extended GradToRad(extended X) {
  return (0.005L * Pi) * X;
}
extended RadToGrad(extended X) {
  return (OneOnPi * 200) * X;
}

extended Tan(extended X) {
  if (std::fabs(X) >= MaxTanArgument) throw EMathError("Angle Magnitude too large");
  return std::tan(X);
}

extended ArcTan2(extended X, extended Y) {
  if (IsZero(X)) {
    if (IsZero(Y)) return 0;
    return Y > 0 ? PiOn2 : -PiOn2;
  }
  if (IsZero(Y)) return X > 0 ? 0 : Pi;
  return std::atan2(Y, X);
}

extended ArcCos(extended X) {
  if (std::fabs(X) > 1) throw EMathError("Value must be <= 1");
  if (X == 0) return PiOn2;
  const extended S = std::sqrt(1 - X * X);
  if (IsZero(S)) return X > 0 ? 0 : Pi;
  return ArcTan2(X, S);
}

extended ArcSin(extended X) {
  if (std::fabs(X) > 1) throw EMathError("Value must be <= 1");
  if (X == 0) return 0;
  const extended S = std::sqrt(1 - X * X);
  if (IsZero(S)) return X > 0 ? PiOn2 : -PiOn2;
  return ArcTan2(S, X);
}

extended Log10(extended X) {
  if (!IsPositive(X)) throw EMathError("Value must be > 0");
  if (std::fabs(X - 1) < 0.1L) return std::log1p(X - 1) * kLog10OfE;
  return std::log10(X);
}

extended Log2(extended X) {
  if (!IsPositive(X)) throw EMathError("Value must be > 0");
  if (std::fabs(X - 1) < 0.1L) return std::log1p(X - 1) * kLog2OfE;
  return std::log2(X);
}

extended Pow2(extended X) {
  return std::exp2(X);
}

extended IntPower(extended X, int32_t N) {
  if (N == 0) return 1;
  if (X == 0) {
    if (N < 0) throw EMathError("Cannot Raise 0 to a negative power");
    return 0;
  }
  if (X == 1) return 1;
  if (X == -1) return (N & 1) ? -1 : 1;
  // The magnitude as unsigned, so that the most negative exponent works too.
  uint32_t Bits = N < 0 ? 0u - static_cast<uint32_t>(N) : static_cast<uint32_t>(N);
  extended Result = 1;
  extended Square = X;
  while (Bits != 0) {
    if (Bits & 1u) Result *= Square;
    Bits >>= 1;
    if (Bits != 0) Square *= Square;
  }
  return N < 0 ? 1 / Result : Result;
}

extended Power(extended X, extended Y) {
  if (IsZero(Y)) return 1;
  if (IsZero(X)) {
    if (Y < 0) throw EMathError("Cannot Raise 0 to a negative power");
    return 0;
  }
  const bool Whole = IsZero(Frac(Y));
  if (Whole && Y >= -2147483648.0L && Y <= 2147483647.0L)
    return IntPower(X, static_cast<int32_t>(std::llround(Y)));
  if (!Whole && !(X > 0)) throw EMathError("Invalid XtoY");
  const extended Magnitude = std::fabs(X);
  extended Exponent;
  try {
    Exponent = Y * Log2(Magnitude);
  } catch (const EMathError&) {
    if ((Magnitude > 1) == (Y > 0)) throw;
    return 0;
  }
  const extended Result = Pow2(Exponent);
  if (Whole && X < 0 && !IsZero(Frac(Y / 2))) return -Result;
  return Result;
}

int64_t Int64Power(int32_t Base, uint8_t Exponent) {
  if (Exponent > 62) throw EMathError("Power would cause Int64 overflow");
  if (Exponent == 0) return 1;
  if (Base == 0 || Base == 1) return Base;
  if (Base == -1) return (Exponent & 1) ? -1 : 1;
  // Unsigned arithmetic wraps on overflow, as the callers expect.
  const uint64_t Factor = static_cast<uint64_t>(static_cast<int64_t>(Base));
  uint64_t Result = Factor;
  for (int I = 1; I < Exponent; ++I) Result *= Factor;
  return static_cast<int64_t>(Result);
}

// The library forms keep their accuracy where the textbook formulas cancel (small
// arguments, large negative ArcSinh) or overflow in between (Tanh of a large argument).
extended Sinh(extended X) {
  return std::sinh(X);
}
extended Cosh(extended X) {
  return std::cosh(X);
}
extended Tanh(extended X) {
  return std::tanh(X);
}
extended ArcSinh(extended X) {
  return std::asinh(X);
}

extended ArcCosh(extended X) {
  if (X < 1) throw EMathError("Not defined for that value");
  return std::acosh(X);
}

extended ArcTanh(extended X) {
  if (std::fabs(X) >= 1) throw EMathError("Not defined for that value");
  return std::atanh(X);
}

extended InvGamma(extended X) {
  if (X > 0) return std::exp(-LnGamma(X));
  if (X == 0) return 0;
  if (std::isnan(X)) return X;
  extended F = Frac(X);
  if (F == 0) return 0;  // the poles of Gamma
  extended Sum = 0;
  extended FPower = 1;
  for (extended C : kRecipGamma) {
    FPower *= F;
    Sum += C * FPower;
  }
  // Step down with 1/Gamma(F - 1) = (F - 1) / Gamma(F) until F reaches X.
  while (X < F) {
    F -= 1;
    Sum *= F;
    if (std::isinf(Sum)) {
      // Further steps only flip the sign: one flip per step still to go.
      const extended StepsLeft = F - X;
      if (std::fmod(StepsLeft, 2.0L) != 0) Sum = -Sum;
      break;
    }
  }
  return Sum;
}

extended Gamma(extended X) {
  CheckGammaArgument(X);
  if (X > 0) return std::exp(LnGamma(X));
  if (X < 0) {
    const extended R = InvGamma(X);
    if (IsZero(R)) throw EMathError("Not defined for that value");
    return 1 / R;
  }
  return X;  // NaN
}

extended LnGamma(extended X) {
  CheckGammaArgument(X);
  extended Z = X < 0 ? 1 - X : X;
  extended P = 1;
  while (Z <= 10) {
    P *= Z;
    Z += 1;
  }
  Z -= 0.5L;
  const extended T = 1 / (Z * Z);
  const extended A = Z * (std::log(Z) - 1 +
                          T * (-0.04166666666554424L +
                               T * (0.002430554511376954L +
                                    T * (-0.0007685928044064347L + T * 0.0005660478426014386L)))) +
                     LnSqrt2Pi;
  const extended Result = A - std::log(P);
  // Reflection; the magnitude keeps the logarithm real where Gamma is negative.
  if (X < 0) return std::log(std::fabs(Pi / std::sin(Pi * X))) - Result;
  return Result;
}

uint32_t GreatestCommonDivisor(uint32_t A, uint32_t B) {
  while (B != 0) {
    const uint32_t R = A % B;
    A = B;
    B = R;
  }
  return A;
}

int32_t Min(int32_t A, int32_t B) {
  return A < B ? A : B;
}
int32_t Max(int32_t A, int32_t B) {
  return A > B ? A : B;
}
uint8_t Min(uint8_t A, uint8_t B) {
  return A < B ? A : B;
}
uint8_t Max(uint8_t A, uint8_t B) {
  return A > B ? A : B;
}
extended Min(extended A, extended B) {
  return A < B ? A : B;
}
extended Max(extended A, extended B) {
  return A > B ? A : B;
}

}  // namespace numora
