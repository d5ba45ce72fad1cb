// The guards of the conversions that are not one factor: temperature (through Celsius, and
// the absolute-zero limits) and fuel consumption (a reciprocal that must not divide by zero).

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "ExtendedNear.h"
#include "numora/conversion/NmConversion.h"
#include "numora/conversion/NmConvertors.h"

namespace numora {
namespace {

// Temperature: conversions and the absolute-zero guards, through Celsius and as one map.
struct TempCase {
  TNmTempType From;
  long double Value;
  TNmTempType To;
  long double Expected;  // ignored when Error is set
  const char* Error;
};

void PrintTo(const TempCase& C, std::ostream* Out) {
  *Out << static_cast<int>(C.From) << " " << static_cast<double>(C.Value) << " -> "
       << static_cast<int>(C.To);
}

class TemperatureCase : public ::testing::TestWithParam<TempCase> {};

TEST_P(TemperatureCase, ConvertsOrRaisesItsMessage) {
  const TempCase& C = GetParam();
  const std::function<extended()> Ways[] = {
      [&] { return FromBase(C.To, ToBase(C.From, C.Value)); },
      [&] { return ConvertTemperature(C.From, C.To, C.Value); }};
  for (const auto& Convert : Ways) {
    if (C.Error == nullptr) {
      EXPECT_EXT_NEAR(Convert(), C.Expected, 1e-15L);
      continue;
    }
    try {
      Convert();
      ADD_FAILURE() << "no error for " << static_cast<double>(C.Value);
    } catch (const EMathError& E) {
      EXPECT_STREQ(E.what(), C.Error);
    }
  }
}

const char* const BelowF = "Temperature cannot be below -459.67 F";
const char* const BelowC = "Temperature cannot be below -273.15 C";
const char* const BelowK = "Temperature cannot be below 0 Kelvin";
const char* const BelowR = "Temperature cannot be below 0 Rankine";
const char* const BelowRe =
    "Temperature cannot be below -218.52 R\xC3\xA9"
    "aumur";

INSTANTIATE_TEST_SUITE_P(
    Guards, TemperatureCase,
    ::testing::Values(
        TempCase{ettFahrenheit, 32, ettCelsius, 0, nullptr},
        TempCase{ettCelsius, 0, ettKelvin, 273.15L, nullptr},
        TempCase{ettKelvin, 0, ettFahrenheit, -459.67L, nullptr},
        TempCase{ettCelsius, 100, ettReaumur, 80, nullptr},
        TempCase{ettRankine, 0, ettCelsius, -273.15L, nullptr},
        TempCase{ettCelsius, 100, ettRankine, 671.67L, nullptr},
        TempCase{ettReaumur, -218.52L, ettCelsius, -273.15L, nullptr},
        // Within the 0.01 tolerance below absolute zero.
        TempCase{ettFahrenheit, -459.68L, ettCelsius, -273.15555555555555556L, nullptr},
        TempCase{ettFahrenheit, -459.68L, ettKelvin, -0.0055555555555555556L, nullptr},
        TempCase{ettKelvin, -0.005L, ettCelsius, -273.155L, nullptr},
        TempCase{ettReaumur, -218.525L, ettCelsius, -273.15625L, nullptr},
        TempCase{ettRankine, -0.005L, ettCelsius, -273.15277777777777778L, nullptr},
        // Celsius passes unguarded both ways.
        TempCase{ettCelsius, -300, ettCelsius, -300, nullptr},
        // Beyond the tolerance.
        TempCase{ettFahrenheit, -459.69L, ettCelsius, 0, BelowF},
        TempCase{ettKelvin, -0.011L, ettCelsius, 0, BelowK},
        TempCase{ettKelvin, -500, ettFahrenheit, 0, BelowK},
        TempCase{ettRankine, -0.011L, ettCelsius, 0, BelowR},
        TempCase{ettReaumur, -219, ettCelsius, 0, BelowRe},
        TempCase{ettReaumur, -218.531L, ettKelvin, 0, BelowRe},
        TempCase{ettCelsius, -300, ettFahrenheit, 0, BelowC},
        TempCase{ettCelsius, -273.161L, ettKelvin, 0, BelowC},
        TempCase{ettCelsius, -273.161L, ettReaumur, 0, BelowC},
        TempCase{ettCelsius, -273.161L, ettRankine, 0, BelowC}));

// Each pair is one affine map of the exact binary value, rounded once: the expected values
// are Python's fractions of the same maps, rounded half-even to 64 bits.
TEST(TemperaturePairs, AreOneExactMapRoundedOnce) {
  struct Case {
    TNmTempType From;
    extended Value;
    TNmTempType To;
    extended Expected;
  } const Cases[] = {
      {ettKelvin, 0, ettRankine, 0},                           // through Celsius: 2.8e-17
      {ettKelvin, 0.1L, ettRankine, 0xb851eb851eb851ecp-66L},  // 0.18, not 0.180000000000000021
      {ettKelvin, 0.1L, ettKelvin, 0.1L},                      // the identity returns its input
      {ettCelsius, -273.15L, ettCelsius, -273.15L},
      {ettCelsius, 100, ettFahrenheit, 212},
      {ettCelsius, -40, ettFahrenheit, -40},
      {ettFahrenheit, 98.6L, ettCelsius, 37},
      {ettReaumur, 80, ettFahrenheit, 212},
      // The stored -459.67 lies 1.2e-17 below the real one: its image is that far below 0 K.
      {ettFahrenheit, -459.67L, ettKelvin, -0xfa4fa4fa4fa4fa50p-121L},
      {ettRankine, 491.67L, ettCelsius, 0xfa4fa4fa4fa4fa50p-121L},
      {ettCelsius, -273.15L, ettKelvin, 0xcccccccccccccccdp-121L},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ConvertTemperature(C.From, C.To, C.Value), C.Expected)
        << static_cast<int>(C.From) << " " << static_cast<double>(C.Value) << " -> "
        << static_cast<int>(C.To);
  TNmTempConvertor Convertor;
  Convertor.SetInputs(0.1L, ettKelvin, ettKelvin);
  EXPECT_EQ(Convertor.ValueOut(), 0.1L);
  Convertor.SetInputs(0, ettKelvin, ettRankine);
  EXPECT_EQ(Convertor.ValueOut(), 0);
}

TEST(FuelConsumption, LitresPer100KmIsReciprocalAndGuardsZero) {
  EXPECT_EQ(ToBase(eftLitresPer100Kilometres, 8), 12.5L);
  EXPECT_EQ(FromBase(eftLitresPer100Kilometres, 12.5L), 8);
  EXPECT_EXT_NEAR(FromBase(eftLitresPer100Kilometres, ToBase(eftMPGUK, 40)), 7.0620234082955539653L,
                  1e-15L);
  EXPECT_EQ(ToBase(eftMilesPerGallonUK, 0), 0);

  auto Message = [](auto Convert) -> std::string {
    try {
      Convert();
    } catch (const EMathError& E) {
      return E.what();
    }
    return "no error";
  };
  const std::string InputZero = "Litres per 100 Km cannot be 0!";
  const std::string OutputZero = "Kilometres per Litre cannot be 0!";
  EXPECT_EQ(Message([] { ToBase(eftLitresPer100Kilometres, 0); }), InputZero);
  EXPECT_EQ(Message([] { ToBase(eftLitresPer100Kilometres, -0.0L); }), InputZero);
  // Below 5E-324 counts as zero; the extended range goes further than that.
  EXPECT_EQ(Message([] { ToBase(eftLitresPer100Kilometres, 1e-4000L); }), InputZero);
  EXPECT_EQ(Message([] { FromBase(eftLitresPer100Kilometres, ToBase(eftMilesPerGallonUK, 0)); }),
            OutputZero);
  EXPECT_EXT_NEAR(ToBase(eftLitresPer100Kilometres, 1e-300L), 1e302L, 1e285L);
}

}  // namespace
}  // namespace numora
