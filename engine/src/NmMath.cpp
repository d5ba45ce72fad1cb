#include "numora/engine/NmMath.h"

#include <cmath>
#include <limits>
#include <vector>

namespace numora {

namespace {

constexpr extended kLog10OfE = 0.434294481903251827651128918916605082L;
constexpr extended kLog2OfE = 1.44269504088896340735992468100189214L;

extended Frac(extended X) {
  return X - std::trunc(X);
}

// Gamma has poles at 0 and the negative integers; a value within rounding (1e-15 relative)
// of one is taken as the pole itself.
void CheckGammaArgument(extended X) {
  if (IsZero(X) || (X < 0 && std::fabs(X - std::trunc(X)) <= 1.0E-15L * std::fabs(std::trunc(X))))
    throw EMathError("Not defined for that value");
}

}  // namespace

bool IsZero(extended X) {
  return std::fabs(X) < ZeroTolerance;
}
bool IsNegative(extended X) {
  return X <= -ZeroTolerance;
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

namespace {

// sin and cos of an angle in degrees or grads: Quarter is its right angle (90 or 100),
// Step its size in radians split in two parts (pi / 180 or pi / 200 as Hi + Lo), so that the
// radian argument after reduction carries the error of one rounding only.
struct TAngleScale {
  extended Quarter;
  extended StepHi;
  extended StepLo;
  extended RadiansPerUnit;
};

// pi / 180 and pi / 200 as the nearest extended value plus the remainder (from mpmath).
constexpr TAngleScale kDegrees{90, 0x8efa351294e9c8aep-69L, 9.776144252033726049940294e-23L,
                               PiOn180};
constexpr TAngleScale kGrads{100, 0x80adfc90b938ce36p-69L, 4.267984771700236700767916e-22L,
                             Pi / 200};

struct TSinCos {
  extended Sin;
  extended Cos;
};

// X in radians from a reduced angle A in [0, Quarter / 2].
extended ToRadiansExactly(extended A, const TAngleScale& S) {
  const extended P = A * S.StepHi;
  const extended Error = std::fma(A, S.StepHi, -P);  // A * StepHi - P, exactly
  return P + (Error + A * S.StepLo);
}

// sin 30 degrees is one half exactly, as people check first.
bool IsThirtyDegrees(extended A, const TAngleScale& S) {
  return S.Quarter == 90 && A == 30;
}

TSinCos SinCosInUnit(extended X, const TAngleScale& S) {
  const extended FullTurn = 4 * S.Quarter;
  const bool Negative = std::signbit(X);
  // |X| mod a full turn, exactly; then the quadrant and the angle within it, exactly too
  // (the subtraction of a multiple of the right angle cancels no digit that matters).
  extended A = std::fmod(std::fabs(X), FullTurn);
  int Quadrant = static_cast<int>(A / S.Quarter);
  if (Quadrant > 3) Quadrant = 3;
  A -= Quadrant * S.Quarter;
  if (A >= S.Quarter) {  // A / Quarter rounded up to the next quadrant's start
    A -= S.Quarter;
    ++Quadrant;
  }
  if (A < 0) {
    A += S.Quarter;
    --Quadrant;
  }
  // sin and cos of A in [0, Quarter), from the nearer end of the range.
  extended SinA, CosA;
  if (A == 0) {
    SinA = 0;
    CosA = 1;
  } else if (2 * A == S.Quarter) {  // one value for both, so that tan 45 degrees is 1
    SinA = CosA = std::cos(ToRadiansExactly(A, S));
  } else if (2 * A < S.Quarter) {
    const extended R = ToRadiansExactly(A, S);
    SinA = IsThirtyDegrees(A, S) ? 0.5L : std::sin(R);
    CosA = std::cos(R);
  } else {
    const extended B = S.Quarter - A;
    const extended R = ToRadiansExactly(B, S);
    SinA = std::cos(R);
    CosA = IsThirtyDegrees(B, S) ? 0.5L : std::sin(R);
  }
  TSinCos Result;
  switch (Quadrant & 3) {
    case 0:
      Result = {SinA, CosA};
      break;
    case 1:
      Result = {CosA, -SinA};
      break;
    case 2:
      Result = {-SinA, -CosA};
      break;
    default:
      Result = {-CosA, SinA};
      break;
  }
  if (Negative) Result.Sin = -Result.Sin;
  return Result;
}

const TAngleScale& ScaleOf(TNmAngleUnit Unit) {
  return Unit == auGrads ? kGrads : kDegrees;
}

bool BeyondMeaningfulAngle(extended X, TNmAngleUnit Unit) {
  if (Unit == auRadians) return std::fabs(X) >= MaxTanArgument;
  return std::fabs(X) * ScaleOf(Unit).RadiansPerUnit >= MaxTanArgument;
}

}  // namespace

extended SinOfAngle(extended X, TNmAngleUnit Unit) {
  if (BeyondMeaningfulAngle(X, Unit)) return 0;
  if (Unit == auRadians || !std::isfinite(X)) return std::sin(X);
  return SinCosInUnit(X, ScaleOf(Unit)).Sin;
}

extended CosOfAngle(extended X, TNmAngleUnit Unit) {
  if (BeyondMeaningfulAngle(X, Unit)) return 0;
  if (Unit == auRadians || !std::isfinite(X)) return std::cos(X);
  return SinCosInUnit(X, ScaleOf(Unit)).Cos;
}

extended TanOfAngle(extended X, TNmAngleUnit Unit) {
  if (BeyondMeaningfulAngle(X, Unit)) throw EMathError("Angle Magnitude too large");
  if (Unit == auRadians || !std::isfinite(X)) return Tan(X);
  const TSinCos SC = SinCosInUnit(X, ScaleOf(Unit));
  if (SC.Cos == 0) throw EMathError("Not defined for that value");
  return SC.Sin / SC.Cos;
}

extended ArcTan2(extended X, extended Y) {
  if (IsZero(X)) {
    if (IsZero(Y)) return 0;
    return Y > 0 ? PiOn2 : -PiOn2;
  }
  if (IsZero(Y)) return X > 0 ? 0 : Pi;
  return std::atan2(Y, X);
}

// The library forms: 1 - X * X loses half the digits next to 1 (arccos 0.9999999999 was
// wrong from the 11th digit).
extended ArcCos(extended X) {
  if (std::fabs(X) > 1) throw EMathError("Value must be <= 1");
  if (X == 0) return PiOn2;
  return std::acos(X);
}

extended ArcSin(extended X) {
  if (std::fabs(X) > 1) throw EMathError("Value must be <= 1");
  if (X == 0) return 0;
  return std::asin(X);
}

extended Log10(extended X) {
  if (!(X >= ZeroTolerance)) throw EMathError("Value must be > 0");
  if (std::fabs(X - 1) < 0.1L) return std::log1p(X - 1) * kLog10OfE;
  const extended R = std::log10(X);
  // The x87 logarithm's last bit differs between processors (AMD's gives 3.0000000000000000002
  // for 1000): an exact power of ten, 10^0 to 10^27 in extended precision, gives its exponent.
  const extended N = std::nearbyint(R);
  if (N != R && N >= 1 && N <= 27 && std::fabs(R - N) < 1.0E-15L) {
    extended P = 1;
    for (int I = 0; I < int(N); ++I) P *= 10;
    if (P == X) return N;
  }
  return R;
}

extended Log2(extended X) {
  if (!(X >= ZeroTolerance)) throw EMathError("Value must be > 0");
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
  // The library's power within an ulp or so, where repeated squaring lost a digit per
  // doubling of N. A negative power is the reciprocal of the positive one when that is a
  // normal number, so that exact powers (10^-2) give correctly rounded reciprocals; the
  // magnitude is taken as unsigned, so that the most negative exponent works too.
  if (N > 0) return std::pow(X, static_cast<extended>(N));
  const extended Positive = std::pow(X, static_cast<extended>(0u - static_cast<uint32_t>(N)));
  if (std::isnormal(Positive)) return 1 / Positive;
  return std::pow(X, static_cast<extended>(N));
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
  // Whole powers of a negative base keep their sign (odd Y), as the library's power does.
  return std::pow(X, Y);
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

namespace {

// (N - 1)! for whole N from 1 to 1755, rounded once to extended: the product is kept exactly
// in 32-bit limbs, then its top 64 bits are rounded to nearest, ties to even.
extended WholeGamma(unsigned N) {
  std::vector<uint32_t> Limbs{1};  // least significant first
  for (uint32_t K = 2; K < N; ++K) {
    uint64_t Carry = 0;
    for (uint32_t& L : Limbs) {
      const uint64_t P = static_cast<uint64_t>(L) * K + Carry;
      L = static_cast<uint32_t>(P);
      Carry = P >> 32;
    }
    if (Carry != 0) Limbs.push_back(static_cast<uint32_t>(Carry));
  }
  // Bit length, then the top 64 bits and whether anything below them is set.
  const int TopBits = 32 - __builtin_clz(Limbs.back());
  const int Bits = static_cast<int>(Limbs.size() - 1) * 32 + TopBits;
  auto BitAt = [&Limbs](int I) { return (Limbs[I / 32] >> (I % 32)) & 1u; };
  if (Bits <= 64) {
    uint64_t V = 0;
    for (int I = Bits - 1; I >= 0; --I) V = (V << 1) | BitAt(I);
    return static_cast<extended>(V);
  }
  uint64_t Top = 0;
  for (int I = Bits - 1; I >= Bits - 64; --I) Top = (Top << 1) | BitAt(I);
  const int Shift = Bits - 64;
  const bool Half = BitAt(Shift - 1) != 0;
  bool Below = false;
  for (int I = Shift - 2; I >= 0 && !Below; --I) Below = BitAt(I) != 0;
  if (Half && (Below || (Top & 1u))) {
    if (++Top == 0) return std::ldexp(0x1p64L, Shift);  // carried into a new bit
  }
  return std::ldexp(static_cast<extended>(Top), Shift);
}

constexpr extended kLargestWholeGamma = 1755;  // 1754! is the largest factorial below INF

}  // namespace

// Gamma and its logarithm from the C library's long double functions (a few ulps of the
// extended value), whole arguments exactly rounded; the double-precision series lost up to
// five digits.
extended InvGamma(extended X) {
  if (X == 0) return 0;
  if (std::isnan(X)) return X;
  if (X < 0 && X == std::trunc(X)) return 0;  // the poles of Gamma
  const extended G = X > 0 && X == std::trunc(X) && X <= kLargestWholeGamma
                         ? WholeGamma(static_cast<unsigned>(X))
                         : std::tgamma(X);
  if (std::isfinite(G)) return 1 / G;
  // Beyond the range Gamma is INF but 1 / Gamma is a number, perhaps below the smallest.
  int Sign = 1;
  return Sign * std::exp(-lgammal_r(X, &Sign));
}

extended Gamma(extended X) {
  CheckGammaArgument(X);
  if (std::isnan(X)) return X;
  if (X > 0 && X == std::trunc(X))
    return X <= kLargestWholeGamma ? WholeGamma(static_cast<unsigned>(X))
                                   : std::numeric_limits<extended>::infinity();
  const extended G = std::tgamma(X);
  // Between the negative poles Gamma is finite; INF there means 1 / Gamma was zero.
  if (X < 0 && !std::isfinite(G)) throw EMathError("Not defined for that value");
  return G;
}

extended LnGamma(extended X) {
  CheckGammaArgument(X);
  // The logarithm of |Gamma|: real also where Gamma is negative.
  int Sign = 1;
  return lgammal_r(X, &Sign);
}

uint32_t GreatestCommonDivisor(uint32_t A, uint32_t B) {
  while (B != 0) {
    const uint32_t R = A % B;
    A = B;
    B = R;
  }
  return A;
}

}  // namespace numora
