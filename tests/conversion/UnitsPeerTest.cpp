// The conversion factors of units with an exact definition, checked against GNU units
// (the "units" program, Debian package units), an independent table of definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "numora/conversion/NmConversion.h"

namespace numora {
namespace {

// 1 Expression in Base as GNU units computes it, to its 15 significant digits; NaN when the
// program is missing or does not know the expression.
long double UnitsValue(const std::string& Expression, const std::string& Base) {
  const std::string Command = "units -d 15 -t '1 " + Expression + "' '" + Base + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
  if (!Pipe) return NAN;
  char Line[256] = {};
  if (!std::fgets(Line, sizeof Line, Pipe.get())) return NAN;
  char* End = nullptr;
  const long double Value = std::strtold(Line, &End);
  return End == Line ? NAN : Value;
}

bool UnitsInstalled() {
  return std::system("units -d 15 -t '1 m' 'cm' >/dev/null 2>&1") == 0;
}

struct PeerCase {
  const char* Name;
  long double Ours;  // one of the unit in the type's base unit
  const char* Expression;
  const char* Base;
};

std::ostream& operator<<(std::ostream& Out, const PeerCase& C) {
  return Out << C.Name;
}

class UnitsPeer : public ::testing::TestWithParam<PeerCase> {};

TEST_P(UnitsPeer, FactorAgreesWithGnuUnits) {
  if (!UnitsInstalled()) GTEST_SKIP() << "GNU units is not installed (Debian package units)";
  const PeerCase& C = GetParam();
  const long double Theirs = UnitsValue(C.Expression, C.Base);
  ASSERT_FALSE(std::isnan(Theirs)) << "units does not know " << C.Expression;
  // GNU units prints 15 significant digits: agreement to their last digit.
  EXPECT_NEAR(static_cast<double>(C.Ours / Theirs), 1.0, 1e-14)
      << C.Name << ": ours " << static_cast<double>(C.Ours) << ", GNU units "
      << static_cast<double>(Theirs);
}

const PeerCase Cases[] = {
    {"Foot-Pounds", ToBase(eetFootPounds, 1), "ft lbf", "J"},
    {"Foot-Poundals", ToBase(eetFootPoundals, 1), "ft poundal", "J"},
    {"British Thermal Units (IT)", ToBase(eetBritishThermalUnitsIT, 1), "btu_IT", "J"},
    {"British Thermal Units (Thermo-Chemical)", ToBase(eetBritishThermalUnitsTh, 1), "btu_th", "J"},
    {"Therms (IT)", ToBase(eetThermsIT, 1), "100000 btu_IT", "J"},
    {"Thermies", ToBase(eetThermies, 1), "thermie", "J"},
    {"Horsepower Hours", ToBase(eetHorsepowerHours, 1), "hp hr", "J"},
    {"Horsepower", ToBase(eptHorsepower, 1), "hp", "W"},
    {"Foot-Pounds per Second", ToBase(eptFootPoundsPerSecond, 1), "ft lbf / s", "W"},
    {"Kilocalories (IT)", ToBase(eetKilocaloriesIT, 1), "kcal_IT", "J"},
    {"Electron Volts", ToBase(eetElectronVolts, 1), "eV", "J"},
    {"Millimetres of Mercury at 0 C", ToBase(eptMillimetresOfMercury0C, 1), "mmHg", "Pa"},
    {"Centimetres of Mercury at 0 C", ToBase(eptCentimetresOfMercury0C, 1), "cm Hg", "Pa"},
    {"Inches of Mercury at 0 C", ToBase(eptInchesOfMercury0C, 1), "inHg", "Pa"},
    {"Torrs", ToBase(eptTorrs, 1), "torr", "Pa"},
    {"Atmospheres", ToBase(eptAtmospheres, 1), "atm", "Pa"},
    {"Pounds per Sq Inch", ToBase(eptPoundsPerSqInch, 1), "psi", "Pa"},
    {"Light Years", ToBase(edtLightYears, 1), "lightyear", "m"},
    {"Miles", ToBase(edtMiles, 1), "mile", "m"},
    {"Pounds", ToBase(emtPounds, 1), "lb", "kg"},
};
INSTANTIATE_TEST_SUITE_P(ExactFactors, UnitsPeer, ::testing::ValuesIn(Cases));

}  // namespace
}  // namespace numora
