#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "numora/engine/NmMath.h"

namespace numora {
namespace {

constexpr extended kInf = std::numeric_limits<extended>::infinity();
constexpr extended kNaN = std::numeric_limits<extended>::quiet_NaN();

void ExpectMathError(const std::function<void()>& Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "expected EMathError \"" << Message << "\"";
  } catch (const EMathError& Error) {
    EXPECT_EQ(Error.what(), Message);
  }
}

// |Actual - Expected| within Rel times |Expected|.
::testing::AssertionResult CloseTo(extended Actual, extended Expected, extended Rel) {
  if (std::fabs(Actual - Expected) <= Rel * std::fabs(Expected))
    return ::testing::AssertionSuccess();
  char Buffer[128];
  std::snprintf(Buffer, sizeof Buffer, "%.21Lg, expected %.21Lg", Actual, Expected);
  return ::testing::AssertionFailure() << Buffer;
}

// The constants are the extended values nearest to the real ones: significand and binary
// exponent of each computed with Python (mpmath at 60 digits, rounded half-even to 64 bits).
TEST(NmMathConstants, AreCorrectlyRounded) {
  struct Case {
    extended Value;
    unsigned long long Significand;
    int Exponent;
  } const Cases[] = {
      {Pi, 0xC90FDAA22168C235ULL, -62},
      {PiOn2, 0xC90FDAA22168C235ULL, -63},
      {OneOnPi, 0xA2F9836E4E44152AULL, -65},
      {PiOn180, 0x8EFA351294E9C8AEULL, -69},
      {OneEightyOnPi, 0xE52EE0D31E0FBDC3ULL, -58},
      {LnSqrt2Pi, 0xEB3F8E4325F5A535ULL, -64},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(C.Value, std::ldexp(static_cast<extended>(C.Significand), C.Exponent));
}

TEST(NmMathCompare, ZeroTestsUseTheTinyTolerance) {
  EXPECT_TRUE(IsZero(1.0E-330L));
  EXPECT_TRUE(IsZero(-1.0E-330L));
  EXPECT_FALSE(IsZero(1.0E-300L));
  EXPECT_FALSE(IsZero(kNaN));
  EXPECT_TRUE(IsNegative(-ZeroTolerance));
  EXPECT_FALSE(IsNegative(-1.0E-330L));
  EXPECT_EQ(Sign(-3), -1);
  EXPECT_EQ(Sign(1.0E-330L), 0);
  EXPECT_EQ(Sign(2.5L), 1);
  EXPECT_EQ(Sign(kInf), 1);
}

TEST(NmMathRounding, FloorCeilingAndRoundToPlaces) {
  struct Case {
    extended X, Floor, Ceiling;
  } const Cases[] = {{-2.5L, -3, -2}, {3, 3, 3},    {2.5L, 2, 3},
                     {-0.5L, -1, 0},  {-4, -4, -4}, {1.0E30L, 1.0E30L, 1.0E30L}};
  for (const Case& C : Cases) {
    EXPECT_EQ(Floor(C.X), C.Floor) << static_cast<double>(C.X);
    EXPECT_EQ(Ceiling(C.X), C.Ceiling) << static_cast<double>(C.X);
  }
  EXPECT_EQ(Floor(-kInf), -kInf);

  EXPECT_EQ(RoundToPlaces(0, 2.5L), 2);  // ties go to the even neighbour
  EXPECT_EQ(RoundToPlaces(0, 3.5L), 4);
  EXPECT_EQ(RoundToPlaces(0, -2.5L), -2);
  EXPECT_EQ(RoundToPlaces(2, 1.234L), 1.23L);
  EXPECT_EQ(RoundToPlaces(-2, 1251), 1300);
  EXPECT_EQ(RoundToPlaces(3, 1.0E-330L), 0);
  // Beyond the 64-bit integer range the value is already whole at that scale.
  EXPECT_EQ(RoundToPlaces(0, 1.0E30L), 1.0E30L);
  EXPECT_EQ(RoundToPlaces(0, -1.0E30L), -1.0E30L);
  EXPECT_EQ(RoundToPlaces(100, 1.0E4900L), 1.0E4900L);
  EXPECT_EQ(RoundToPlaces(4, kInf), kInf);
  EXPECT_TRUE(std::isnan(RoundToPlaces(2, kNaN)));
}

TEST(NmMathAngles, Conversions) {
  EXPECT_EQ(DegToRad(180), Pi);
  EXPECT_TRUE(CloseTo(RadToDeg(Pi), 180, 1.0E-18L));
  EXPECT_TRUE(CloseTo(GradToRad(200), Pi, 1.0E-18L));
  EXPECT_TRUE(CloseTo(RadToGrad(Pi), 200, 1.0E-18L));
  EXPECT_TRUE(CloseTo(DegToRad(1), 0.01745329251994329576923691L, 1.0E-18L));
}

TEST(NmMathTrig, TanLimitsItsArgument) {
  ExpectMathError([] { Tan(MaxTanArgument); }, "Angle Magnitude too large");
  ExpectMathError([] { Tan(-MaxTanArgument); }, "Angle Magnitude too large");
  EXPECT_TRUE(std::isfinite(Tan(MaxTanArgument - 1)));
  EXPECT_TRUE(CloseTo(Tan(Pi / 4), 1, 1.0E-18L));
  EXPECT_TRUE(std::isnan(Tan(kNaN)));
}

TEST(NmMathTrig, ArcTan2Quadrants) {
  struct Case {
    extended X, Y, Angle;
  } const Cases[] = {{0, 0, 0},           {0, 1, PiOn2},         {0, -1, -PiOn2},
                     {1, 0, 0},           {-1, 0, Pi},           {1, 1, Pi / 4},
                     {-1, 1, 3 * Pi / 4}, {-1, -1, -3 * Pi / 4}, {1.0E-330L, 5, PiOn2}};
  for (const Case& C : Cases)
    EXPECT_TRUE(CloseTo(ArcTan2(C.X, C.Y), C.Angle, 1.0E-18L))
        << static_cast<double>(C.X) << "," << static_cast<double>(C.Y);
}

TEST(NmMathTrig, ArcSinAndArcCos) {
  EXPECT_EQ(ArcCos(1), 0);
  EXPECT_EQ(ArcCos(-1), Pi);
  EXPECT_EQ(ArcCos(0), PiOn2);
  EXPECT_EQ(ArcSin(1), PiOn2);
  EXPECT_EQ(ArcSin(-1), -PiOn2);
  EXPECT_EQ(ArcSin(0), 0);
  // Reference values from mpmath at 30 digits.
  EXPECT_TRUE(CloseTo(ArcSin(0.5L), 0.5235987755982988730771072L, 1.0E-18L));
  EXPECT_TRUE(CloseTo(ArcCos(0.5L), 1.047197551196597746154214L, 1.0E-18L));
  EXPECT_TRUE(CloseTo(ArcSin(-0.5L), -0.5235987755982988730771072L, 1.0E-18L));
  ExpectMathError([] { ArcSin(1.0000001L); }, "Value must be <= 1");
  ExpectMathError([] { ArcCos(-1.0000001L); }, "Value must be <= 1");
  EXPECT_TRUE(std::isnan(ArcSin(kNaN)));
}

TEST(NmMathLog, LogarithmsAndTheirDomain) {
  EXPECT_EQ(Log10(1000), 3);
  // Every power of ten that extended precision holds exactly, on every processor.
  extended P = 1;
  for (int N = 1; N <= 27; ++N) {
    P *= 10;
    EXPECT_EQ(Log10(P), N) << "10^" << N;
  }
  EXPECT_EQ(Log2(1024), 10);
  EXPECT_EQ(Log10(1), 0);
  // Near 1 (the small-argument form) and away from it; references from mpmath.
  EXPECT_TRUE(CloseTo(Log10(1.05L), 0.02118929906993807279350527L, 2.0E-18L));
  EXPECT_TRUE(CloseTo(Log2(1.05L), 0.07038932789139794102538883L, 2.0E-18L));
  EXPECT_TRUE(CloseTo(Log2(1 + std::ldexp(1.0L, -60)), 1.251338478052702220545563E-18L, 2.0E-18L));
  EXPECT_TRUE(CloseTo(Log10(2), 0.3010299956639811952137389L, 2.0E-18L));
  for (extended Bad : {0.0L, -1.0L, 1.0E-330L, -kInf, kNaN}) {
    ExpectMathError([Bad] { Log10(Bad); }, "Value must be > 0");
    ExpectMathError([Bad] { Log2(Bad); }, "Value must be > 0");
  }
}

TEST(NmMathPower, Pow2AndIntPower) {
  EXPECT_EQ(Pow2(10), 1024);
  EXPECT_EQ(Pow2(-1), 0.5L);
  EXPECT_TRUE(CloseTo(Pow2(0.5L), std::sqrt(2.0L), 1.0E-18L));
  EXPECT_EQ(Pow2(20000), kInf);

  struct Case {
    extended X;
    int32_t N;
    extended Result;
  } const Cases[] = {
      {2, 10, 1024},
      {2, -2, 0.25L},
      {0, 0, 1},
      {0, 5, 0},
      {-1, 3, -1},
      {-1, 4, 1},
      {1, INT32_MIN, 1},
      {-1, INT32_MIN, 1},
      {2, INT32_MIN, 0},        // underflows to 0
      {0.5L, INT32_MIN, kInf},  // 1 / 0
      {10, 5000, kInf},
      {-2, 3, -8},
      {3, 40, 12157665459056928801.0L},  // exact: 3^40 fits the 64-bit significand
  };
  for (const Case& C : Cases)
    EXPECT_EQ(IntPower(C.X, C.N), C.Result) << static_cast<double>(C.X) << "^" << C.N;
  ExpectMathError([] { IntPower(0, -1); }, "Cannot Raise 0 to a negative power");
  ExpectMathError([] { IntPower(0, INT32_MIN); }, "Cannot Raise 0 to a negative power");
}

TEST(NmMathPower, PowerCases) {
  struct Case {
    extended X, Y, Result;
  } const Cases[] = {
      {0, 0, 1},
      {5, 1.0E-330L, 1},
      {0, 3, 0},
      {-2, 3, -8},
      {2, -1, 0.5L},
      {4, 0.5L, 2},
      {2, 3.0E9L, kInf},        // whole, outside the 32-bit range
      {-2, 3.0E9L, kInf},       // even
      {-2, 3.0E9L + 1, -kInf},  // odd
      {0.5L, 3.0E9L, 0},
      {-0.5L, 3.0E9L + 1, -0.0L},
      {1, 1.0E30L, 1},
  };
  for (const Case& C : Cases) {
    const extended R = Power(C.X, C.Y);
    EXPECT_TRUE(R == C.Result || CloseTo(R, C.Result, 1.0E-18L))
        << static_cast<double>(C.X) << "^" << static_cast<double>(C.Y) << " gave "
        << static_cast<double>(R);
    EXPECT_EQ(std::signbit(R), std::signbit(C.Result));
  }
  EXPECT_TRUE(CloseTo(Power(2, 0.5L), std::sqrt(2.0L), 2.0E-18L));
  EXPECT_TRUE(CloseTo(Power(10, 2.5L), 316.2277660168379332007L, 4.0E-18L));
  ExpectMathError([] { Power(0, -1); }, "Cannot Raise 0 to a negative power");
  ExpectMathError([] { Power(0, -0.5L); }, "Cannot Raise 0 to a negative power");
  ExpectMathError([] { Power(-8, 1.0L / 3); }, "Invalid XtoY");
  ExpectMathError([] { Power(kNaN, 0.5L); }, "Invalid XtoY");
}

TEST(NmMathPower, Int64Power) {
  struct Case {
    int32_t Base;
    uint8_t Exponent;
    int64_t Result;
  } const Cases[] = {
      {2, 62, 4611686018427387904LL},
      {-2, 62, 4611686018427387904LL},
      {-2, 3, -8},
      {10, 18, 1000000000000000000LL},
      {5, 0, 1},
      {0, 0, 1},
      {0, 7, 0},
      {1, 62, 1},
      {-1, 7, -1},
      {-1, 62, 1},
      {3, 40, -6289078614652622815LL},  // wraps: 3^40 - 2^64 (Python)
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Int64Power(C.Base, C.Exponent), C.Result) << C.Base << "^" << int(C.Exponent);
  ExpectMathError([] { Int64Power(2, 63); }, "Power would cause Int64 overflow");
  ExpectMathError([] { Int64Power(1, 255); }, "Power would cause Int64 overflow");
}

TEST(NmMathHyperbolic, ValuesAndDomain) {
  // References from mpmath at 30 digits.
  EXPECT_TRUE(CloseTo(Sinh(1), 1.175201193643801456882382L, 4.0E-18L));
  EXPECT_TRUE(CloseTo(Cosh(1), 1.543080634815243778477906L, 4.0E-18L));
  EXPECT_TRUE(CloseTo(Tanh(0.5L), 0.4621171572600097585023185L, 4.0E-18L));
  EXPECT_TRUE(CloseTo(ArcTanh(0.5L), 0.5493061443340548456976226L, 4.0E-18L));
  EXPECT_TRUE(CloseTo(ArcCosh(2), 1.316957896924816708625046L, 4.0E-18L));
  EXPECT_EQ(ArcCosh(1), 0);
  // Where the textbook formulas cancel or overflow in between.
  EXPECT_TRUE(CloseTo(Sinh(1.0E-20L), 1.0E-20L, 1.0E-18L));
  EXPECT_TRUE(CloseTo(ArcSinh(-1.0E10L), -23.71899811050040214959965L, 4.0E-18L));
  EXPECT_TRUE(CloseTo(ArcTanh(1.0E-20L), 1.0E-20L, 1.0E-18L));
  EXPECT_EQ(Tanh(20000), 1);
  EXPECT_EQ(Tanh(-20000), -1);
  EXPECT_EQ(Cosh(12000), kInf);
  EXPECT_EQ(Sinh(-12000), -kInf);

  ExpectMathError([] { ArcCosh(0.5L); }, "Not defined for that value");
  ExpectMathError([] { ArcTanh(1); }, "Not defined for that value");
  ExpectMathError([] { ArcTanh(-1); }, "Not defined for that value");
  ExpectMathError([] { ArcTanh(-kInf); }, "Not defined for that value");
}

TEST(NmMathGamma, ValuesAgainstReference) {
  // References from mpmath at 30 digits; the Stirling sum with its double-precision
  // coefficients is good to about 1e-15.
  struct Case {
    extended X, Gamma, LnAbsGamma;
  } const Cases[] = {
      {5, 24, 3.178053830347945619646942L},
      {0.5L, 1.772453850905516027298167L, 0.5723649429247000870717137L},
      {3.7L, 4.170651783796603165393603L, 1.428072326665387921872381L},
      {0.001L, 999.4237724845954661149822L, 6.907178885383853682512345L},
      {171, 7.257415615307998967396728E306L, 706.5730622457873471107223L},
      {-0.5L, -3.544907701811032054596335L, 1.265512123484645396488946L},
      {-1.5L, 2.363271801207354703064223L, 0.8600470153764810145109327L},
      {-10.3L, -5.262363239535626992551522E-7L, -14.45751544002420502130278L},
  };
  for (const Case& C : Cases) {
    EXPECT_TRUE(CloseTo(Gamma(C.X), C.Gamma, 1.0E-14L)) << static_cast<double>(C.X);
    EXPECT_TRUE(CloseTo(LnGamma(C.X), C.LnAbsGamma, 1.0E-14L)) << static_cast<double>(C.X);
    EXPECT_TRUE(CloseTo(InvGamma(C.X), 1 / C.Gamma, 1.0E-14L)) << static_cast<double>(C.X);
  }
  EXPECT_NEAR(static_cast<double>(LnGamma(1)), 0.0, 1.0E-15);
  EXPECT_NEAR(static_cast<double>(LnGamma(2)), 0.0, 1.0E-15);
  EXPECT_TRUE(CloseTo(LnGamma(100), 359.134205369575398776044L, 1.0E-15L));
}

TEST(NmMathGamma, PolesAndExtremes) {
  for (extended Pole : {0.0L, -1.0L, -2.0L, -100.0L, 1.0E-330L, -1.0E30L}) {
    ExpectMathError([Pole] { Gamma(Pole); }, "Not defined for that value");
    ExpectMathError([Pole] { LnGamma(Pole); }, "Not defined for that value");
  }
  EXPECT_EQ(InvGamma(0), 0);
  EXPECT_EQ(InvGamma(-3), 0);
  EXPECT_EQ(Gamma(2000), kInf);
  // Far below zero Gamma underflows; the stepping down must neither hang nor trap.
  EXPECT_EQ(Gamma(-2000.5L), 0);
  EXPECT_EQ(Gamma(-1.0E14L + 0.5L), 0);
  EXPECT_TRUE(std::isinf(InvGamma(-1.0E14L + 0.5L)));
  EXPECT_TRUE(std::isnan(Gamma(kNaN)));
}

TEST(NmMathMisc, GreatestCommonDivisorAndMinMax) {
  struct Case {
    uint32_t A, B, Gcd;
  } const Cases[] = {{12, 18, 6},
                     {18, 12, 6},
                     {7, 0, 7},
                     {0, 9, 9},
                     {0, 0, 0},
                     {17, 5, 1},
                     {4294967295u, 65535u, 65535u}};
  for (const Case& C : Cases) EXPECT_EQ(GreatestCommonDivisor(C.A, C.B), C.Gcd);
}

}  // namespace
}  // namespace numora

namespace numora {
namespace {

// Distance of Actual from the exact value, in units in the last place of the extended
// result. The exact values are mpmath's at 400 bits (its digits written here; the
// arguments are the extended values nearest to the decimals shown).
double Ulps(extended Actual, const char* Exact) {
  const extended E = std::strtold(Exact, nullptr);
  const extended Ulp = std::ldexp(1.0L, std::ilogb(E) - 63);
  return static_cast<double>(std::fabs(Actual - E) / Ulp);
}

TEST(NmMathDigits, AnglesInDegreesAndGradsAreReducedExactly) {
  // Whole right angles: exactly 0, 1 and -1, and one half for 30 degrees.
  struct Exact {
    extended X;
    TNmAngleUnit Unit;
    extended Sin, Cos;
  } const Exacts[] = {
      {180, auDegrees, 0, -1},  {90, auDegrees, 1, 0},       {270, auDegrees, -1, 0},
      {-90, auDegrees, -1, 0},  {360, auDegrees, 0, 1},      {3.6E18L, auDegrees, 0, 1},
      {400, auGrads, 0, 1},     {100, auGrads, 1, 0},        {-300, auGrads, 1, 0},
      {30, auDegrees, 0.5L, 0}, {-150, auDegrees, -0.5L, 0},
  };
  for (const Exact& C : Exacts) {
    EXPECT_EQ(SinOfAngle(C.X, C.Unit), C.Sin) << static_cast<double>(C.X);
    if (std::fabs(C.Sin) != 0.5L) {
      EXPECT_EQ(CosOfAngle(C.X, C.Unit), C.Cos) << static_cast<double>(C.X);
    }
  }
  EXPECT_EQ(CosOfAngle(60, auDegrees), 0.5L);
  EXPECT_EQ(TanOfAngle(45, auDegrees), 1);
  EXPECT_EQ(TanOfAngle(-50, auGrads), -1);
  EXPECT_EQ(TanOfAngle(180, auDegrees), 0);
  for (extended Pole : {90.0L, -90.0L, 270.0L, 1000170.0L})
    ExpectMathError([Pole] { TanOfAngle(Pole, auDegrees); }, "Not defined for that value");
  ExpectMathError([] { TanOfAngle(300, auGrads); }, "Not defined for that value");
  // 2^63 radians or more: as before, sine 0 and the tangent refused.
  EXPECT_EQ(SinOfAngle(6.0E20L, auDegrees), 0);
  ExpectMathError([] { TanOfAngle(6.0E20L, auDegrees); }, "Angle Magnitude too large");

  // Large angles keep every digit: 10^6 and 10^15 degrees are 280 degrees.
  EXPECT_LE(Ulps(CosOfAngle(1.0E6L, auDegrees), "0.1736481776669303488517166"), 1.5);
  EXPECT_LE(Ulps(SinOfAngle(1.0E15L, auDegrees), "-0.984807753012208059366743"), 1.5);
  EXPECT_LE(Ulps(TanOfAngle(1.0E20L, auDegrees), "-5.671281819617709530994418"), 2.5);
  EXPECT_LE(Ulps(SinOfAngle(1, auDegrees), "0.01745240643728351281941898"), 1.5);
  EXPECT_LE(Ulps(TanOfAngle(89, auDegrees), "57.28996163075942468727815"), 2.5);
  EXPECT_EQ(SinOfAngle(1.0E15L, auGrads), 0);
}

TEST(NmMathDigits, InverseSineAndCosineNextToOne) {
  // sqrt(1 - x * x) lost up to half the digits here.
  EXPECT_LE(Ulps(ArcCos(0.9999999999L), "1.414213562242684385019527e-5"), 1.5);
  EXPECT_LE(Ulps(ArcSin(0.9999999999L), "1.570782184659274192387471"), 1.5);
  EXPECT_EQ(ArcSin(1), PiOn2);
  EXPECT_EQ(ArcSin(-1), -PiOn2);
}

TEST(NmMathDigits, GammaHoldsExtendedPrecision) {
  // Whole arguments: factorials rounded once (Python's exact integers, rounded to 64 bits).
  EXPECT_EQ(Gamma(5), 24);
  EXPECT_EQ(Gamma(20), 121645100408832000.0L);
  EXPECT_EQ(Gamma(21), 2432902008176640000.0L);
  EXPECT_EQ(Gamma(31), 0xd13f6370f96865dfp44L);
  EXPECT_EQ(Gamma(171), 0xa55bc3220c31c791p956L);
  EXPECT_EQ(Gamma(1755), 0x8848a7629507cc6fp16315L);
  EXPECT_EQ(Gamma(1756), kInf);
  EXPECT_EQ(InvGamma(5), 1.0L / 24);
  EXPECT_LE(Ulps(Gamma(3.7L), "4.17065178379660316560471"), 4);
  EXPECT_LE(Ulps(Gamma(0.001L), "999.4237724845954661564868"), 4);
  EXPECT_LE(Ulps(Gamma(-10.3L), "-5.262363239535626988295333e-7"), 4);
  EXPECT_LE(Ulps(LnGamma(0.5L), "0.5723649429247000870717137"), 4);
  EXPECT_EQ(LnGamma(1), 0);
  EXPECT_EQ(LnGamma(2), 0);
}

TEST(NmMathDigits, PowersAreEvaluatedInOneStep) {
  // Repeated squaring lost a digit per doubling of the exponent; exp2(y log2 x) thousands
  // of ulps for large results.
  EXPECT_LE(Ulps(IntPower(1.0000001L, 1000000000), "2.688103701125735389764096e+43"), 2);
  EXPECT_LE(Ulps(Power(10, 300.5L), "3.162277660168379331998894e+300"), 2);
  EXPECT_EQ(Power(10, -2), 0.01L);  // the correctly rounded reciprocal of 100
  EXPECT_EQ(Power(10, 27), 1.0E27L);
  EXPECT_EQ(Power(-2, 63), -9223372036854775808.0L);
  EXPECT_EQ(Power(-2, 4294967296.0L), kInf);
  EXPECT_EQ(Power(-0.5L, 4294967297.0L), -0.0L);
}

}  // namespace
}  // namespace numora
