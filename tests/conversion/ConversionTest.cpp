// Every unit of every type checked against its accepted definition, written as an exact
// value, and the unit table itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ExactValue.h"
#include "ExtendedNear.h"
#include "numora/conversion/NmConversion.h"
#include "numora/conversion/NmConvertors.h"

namespace numora {
namespace {

using testing::ExactValue;

// The three operations of one unit type, reached by ordinal.
struct TypeOps {
  int Count;
  extended (*To)(int Unit, extended Value);
  extended (*From)(int Unit, extended Value);
  std::string (*Name)(int Unit);
};

template <class E>
constexpr TypeOps OpsOf() {
  return {TNmUnitTraits<E>::Count, [](int U, extended V) { return ToBase(static_cast<E>(U), V); },
          [](int U, extended V) { return FromBase(static_cast<E>(U), V); },
          [](int U) { return UnitName(static_cast<E>(U)); }};
}

#define NUMORA_OPS(E) OpsOf<E>(),
const TypeOps AllTypes[UnitTypeCount] = {NUMORA_UNIT_TYPES(NUMORA_OPS)};
#undef NUMORA_OPS

int TypeIndex(const std::string& TypeName) {
  for (int I = 0; I < UnitTypeCount; ++I)
    if (UnitTypeName(I) == TypeName) return I;
  return -1;
}

int UnitIndex(const TypeOps& Ops, const std::string& Name) {
  for (int U = 0; U < Ops.Count; ++U)
    if (Ops.Name(U) == Name) return U;
  return -1;
}

// Chains of up to ten rounded steps stay within a few units in the last place.
constexpr long double Exact = 1e-17L;

// One unit in base units (Definition) and, for temperatures, the base value of 0 units
// (Offset). A wider tolerance marks a table whose constant is a rounded or older value of
// the definition; "taken as" marks a unit with no agreed definition.
struct Reference {
  const char* Type;
  const char* Unit;
  const char* Definition;
  long double Tolerance = Exact;
  const char* Offset = "0";
  bool Reciprocal = false;  // base = Definition / value
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Reference& R, std::ostream* Out) {
  *Out << R.Type << " / " << R.Unit;
}

// clang-format off
const Reference References[] = {
    // Temperature
    {"Temperature", "Fahrenheit", "5/9", Exact, "-160/9"},
    {"Temperature", "Celsius", "1", Exact, "0"},
    {"Temperature", "Kelvin", "1", Exact, "-273.15"},
    {"Temperature", "Réaumur", "1.25", Exact, "0"},
    {"Temperature", "Rankine", "5/9", Exact, "-273.15"},
    // Distance
    {"Distance", "Metres", "1"},
    {"Distance", "Centimetres", "0.01"},
    {"Distance", "Millimetres", "0.001"},
    {"Distance", "Microns", "1e-6"},
    {"Distance", "Micrometres", "1e-6"},
    {"Distance", "Nanometres", "1e-9"},
    {"Distance", "Angstroms", "1e-10"},
    {"Distance", "Kilometres", "1000"},
    {"Distance", "Feet", "0.3048"},
    {"Distance", "Mils", "0.0000254"},
    {"Distance", "Inches", "0.0254"},
    {"Distance", "Yards", "0.9144"},
    {"Distance", "Miles", "1609.344"},
    {"Distance", "Fathoms", "6*0.3048"},
    {"Distance", "Nautical Miles (UK)", "6080*0.3048"},
    {"Distance", "Nautical Miles (US)", "1852"},
    {"Distance", "Nautical Miles (International)", "1852"},
    {"Distance", "Admiralty Miles", "6080*0.3048"},
    {"Distance", "Roman Miles", "1618*0.9144"},  // taken as 1618 yards
    {"Distance", "Roman Feet", "1618*0.9144/5000"},
    {"Distance", "Unciae (Roman Inches)", "1618*0.9144/60000"},
    {"Distance", "Scottish Miles", "5940*0.3048"},  // taken as 5940 feet
    {"Distance", "Irish Miles", "2240*0.9144"},
    {"Distance", "Chains", "66*0.3048"},
    {"Distance", "Chains (Engineer)", "100*0.3048"},
    {"Distance", "Rods", "16.5*0.3048"},
    {"Distance", "Links", "0.66*0.3048"},
    {"Distance", "Links (Engineer)", "0.3048"},
    {"Distance", "Hands", "4*0.0254"},
    {"Distance", "Feet (US Survey)", "1200/3937"},
    {"Distance", "Thous", "0.0000254"},
    {"Distance", "Furlongs", "660*0.3048"},
    {"Distance", "Leagues (UK Land)", "3*1609.344"},
    {"Distance", "Leagues (UK Sea)", "3*6080*0.3048"},
    {"Distance", "Leagues (US)", "3*1852", 1e-4L},  // 3.452 statute miles, a rounding of three nautical miles
    {"Distance", "Astronomical Units", "149597870700", 5e-6L},  // the value measured before the 1976 constant
    {"Distance", "Light Years", "299792458*86400*365.25"},  // the IAU light-year: a Julian year
    {"Distance", "Light Years (365 Days)", "299792458*86400*365"},
    {"Distance", "Parsecs", "149597870700*648000/pi", 1e-6L},  // rounded to 3.085677e16 m
    {"Distance", "Points", "0.0254/72"},
    {"Distance", "Picas", "0.0254/6"},
    {"Distance", "Light Seconds", "299792458"},
    {"Distance", "Light Minutes", "299792458*60"},
    {"Distance", "Light Hours", "299792458*3600"},
    {"Distance", "Light Days", "299792458*86400"},
    // Mass
    {"Mass", "Kilograms", "1"},
    {"Mass", "Grams", "0.001"},
    {"Mass", "Milligrams", "1e-6"},
    {"Mass", "Tonnes", "1000"},
    {"Mass", "Pounds", "0.45359237"},
    {"Mass", "Ounces", "0.45359237/16"},
    {"Mass", "Stones", "14*0.45359237"},
    {"Mass", "Quarters", "28*0.45359237"},
    {"Mass", "Quarters (Short)", "25*0.45359237"},
    {"Mass", "Tons", "2240*0.45359237"},
    {"Mass", "Tons (Short)", "2000*0.45359237"},
    {"Mass", "HundredWeights", "112*0.45359237"},
    {"Mass", "HundredWeights (Short)", "100*0.45359237"},
    {"Mass", "Drams", "0.45359237/256"},
    {"Mass", "Grains", "0.00006479891"},
    {"Mass", "Scruples", "20*0.00006479891"},
    {"Mass", "Grains (Metric)", "0.00005"},
    {"Mass", "Carats", "0.0002"},
    {"Mass", "Points", "0.000002"},
    {"Mass", "Pounds (Troy)", "5760*0.00006479891"},
    {"Mass", "Ounces (Troy)", "480*0.00006479891"},
    {"Mass", "Roman Ounces", "0.45359237/16"},  // taken as the avoirdupois ounce
    {"Mass", "Roman Pounds", "12*0.45359237/16"},  // taken as twelve avoirdupois ounces
    {"Mass", "Pennyweights", "24*0.00006479891"},
    {"Mass", "Slugs", "0.45359237*9.80665/0.3048", 1e-7L},  // 32.17405 pounds, a rounding
    {"Mass", "Zentners", "50"},
    {"Mass", "Pfund", "0.5"},
    {"Mass", "Livre", "0.4895"},
    {"Mass", "Micrograms", "1e-9"},
    {"Mass", "Nanograms", "1e-12"},
    {"Mass", "Picograms", "1e-15"},
    // Area
    {"Area", "Square Metres", "1"},
    {"Area", "Square Centimetres", "0.0001"},
    {"Area", "Square Millimetres", "0.000001"},
    {"Area", "Square Kilometres", "1000000"},
    {"Area", "Square Inches", "0.0254*0.0254"},
    {"Area", "Square Feet", "0.3048*0.3048"},
    {"Area", "Square Yards", "0.9144*0.9144"},
    {"Area", "Square Miles", "1609.344*1609.344"},
    {"Area", "Hectares", "10000"},
    {"Area", "Ares", "100"},
    {"Area", "Acres", "43560*0.3048*0.3048"},
    {"Area", "Rood", "10890*0.3048*0.3048"},
    {"Area", "Dunams", "1000"},
    {"Area", "Tsubo", "400/121"},
    {"Area", "Tatami", "1.665"},  // mat sizes differ by region; taken as 1.665
    {"Area", "Perches", "272.25*0.3048*0.3048"},
    {"Area", "Square Microns", "1e-12"},
    {"Area", "Square Chains", "4356*0.3048*0.3048"},
    {"Area", "Square Links", "0.4356*0.3048*0.3048"},
    {"Area", "Square Rods", "272.25*0.3048*0.3048"},
    {"Area", "Square Furlongs", "435600*0.3048*0.3048"},
    // Volume
    {"Volume", "Litres", "1"},
    {"Volume", "Millilitres", "0.001"},
    {"Volume", "Kilolitres", "1000"},
    {"Volume", "Decilitres", "0.1"},
    {"Volume", "Centilitres", "0.01"},
    {"Volume", "Pints (UK)", "4.54609/8"},
    {"Volume", "Pints (US)", "28.875*0.016387064"},
    {"Volume", "Quarts (UK)", "4.54609/4"},
    {"Volume", "Quarts (US)", "57.75*0.016387064"},
    {"Volume", "Gallons (UK)", "4.54609"},
    {"Volume", "Gallons (US)", "231*0.016387064"},
    {"Volume", "Gills (UK)", "4.54609/32"},
    {"Volume", "Gills (US)", "7.21875*0.016387064"},
    {"Volume", "Fluid Ounces (UK)", "4.54609/160"},
    {"Volume", "Fluid Ounces (US)", "231*0.016387064/128"},
    {"Volume", "Fluid Drams (UK)", "4.54609/1280"},
    {"Volume", "Fluid Drams (US)", "231*0.016387064/1024"},
    {"Volume", "Teaspoon (US)", "231*0.016387064/768"},
    {"Volume", "Teaspoon (UK)", "1.0208*4.54609/1280"},  // taken as 1.0208 fluid drams
    {"Volume", "Teaspoon (Metric)", "0.005"},
    {"Volume", "Dessertspoon (US)", "231*0.016387064/384"},
    {"Volume", "Dessertspoon (UK)", "2*1.0208*4.54609/1280"},
    {"Volume", "Dessertspoon (Metric)", "0.01"},
    {"Volume", "Tablespoon (US)", "231*0.016387064/256"},
    {"Volume", "Tablespoon (UK)", "4*1.0208*4.54609/1280"},
    {"Volume", "Tablespoon (Metric Australia)", "0.02"},
    {"Volume", "Tablespoon (Metric Other)", "0.015"},
    {"Volume", "Cubic Centimetres", "0.001"},
    {"Volume", "Cubic Metres", "1000"},
    {"Volume", "Pints (UK Dry)", "4.54609/8"},
    {"Volume", "Pints (US Dry)", "2150.42*0.016387064/64"},
    {"Volume", "Quarts (UK Dry)", "4.54609/4"},
    {"Volume", "Quarts (US Dry)", "2150.42*0.016387064/32"},
    {"Volume", "Gallons (UK Dry)", "4.54609"},
    {"Volume", "Gallons (US Dry)", "2150.42*0.016387064/8"},
    {"Volume", "Pecks (UK)", "2*4.54609"},
    {"Volume", "Pecks (US)", "2150.42*0.016387064/4"},
    {"Volume", "Bushels (UK)", "8*4.54609"},
    {"Volume", "Bushels (US)", "2150.42*0.016387064"},
    {"Volume", "Barrels (Oil)", "42*231*0.016387064"},
    {"Volume", "Barrels (Dry)", "7056*0.016387064"},
    {"Volume", "Barrels (Liquid)", "31.5*231*0.016387064"},
    {"Volume", "Barrels (Beer)", "36*4.54609", 2e-4L},  // 43.24 US gallons, near the 36 UK gallons of a beer barrel
    {"Volume", "Cubic Inches", "0.016387064"},
    {"Volume", "Cubic Feet", "1728*0.016387064"},
    {"Volume", "Cubic Yards", "46656*0.016387064"},
    {"Volume", "Cups (Metric)", "0.25"},
    {"Volume", "Cups (US)", "231*0.016387064/16"},
    {"Volume", "MegaGallons (UK)", "1000000*4.54609"},
    {"Volume", "MegaGallons (US)", "1000000*231*0.016387064"},
    {"Volume", "Acre-Feet", "43560*1728*0.016387064"},
    {"Volume", "Acre-Inches", "43560*144*0.016387064"},
    {"Volume", "Cubic Microns", "1e-15"},
    // Pressure
    {"Pressure", "Pascals", "1"},
    {"Pressure", "Kilopascals", "1000"},
    {"Pressure", "Megapascals", "1000000"},
    {"Pressure", "Bars", "100000"},
    {"Pressure", "Millibars", "100"},
    {"Pressure", "Hectobars", "10000000"},
    {"Pressure", "Atmospheres", "101325"},
    {"Pressure", "Millimetres of Mercury at 0 C", "13.5951*9.80665"},  // not a torr
    {"Pressure", "Centimetres of Mercury at 0 C", "13.5951*9.80665*10"},
    {"Pressure", "Inches of Mercury at 0 C", "25.4*13.5951*9.80665"},
    {"Pressure", "Torrs", "101325/760"},
    {"Pressure", "Pounds per Sq Inch", "0.45359237*9.80665/0.00064516"},
    {"Pressure", "PSI", "0.45359237*9.80665/0.00064516"},
    {"Pressure", "Pounds per Sq Foot", "0.45359237*9.80665/0.09290304"},
    {"Pressure", "Tons (Short) per Sq Foot", "2000*0.45359237*9.80665/0.09290304"},
    {"Pressure", "Tons (Short) per Sq Inch", "2000*0.45359237*9.80665/0.00064516"},
    {"Pressure", "Tons per Sq Foot", "2240*0.45359237*9.80665/0.09290304"},
    {"Pressure", "Tons per Sq Inch", "2240*0.45359237*9.80665/0.00064516"},
    {"Pressure", "Dynes per Sq Centimetre", "0.1"},
    {"Pressure", "Dynes per Sq Metre", "0.00001"},
    {"Pressure", "Grams per Sq Centimetre", "98.0665"},
    {"Pressure", "Grams per Sq Metre", "0.00980665"},
    {"Pressure", "Kilograms per Sq Centimetre", "98066.5"},
    {"Pressure", "Kilograms per Sq Metre", "9.80665"},
    {"Pressure", "Tonnes per Sq Centimetre", "98066500"},
    {"Pressure", "Tonnes per Sq Metre", "9806.65"},
    {"Pressure", "Newtons per Sq Metre", "1"},
    {"Pressure", "Millimetres of Water at 4 C", "249.082/25.4", 4e-6L},  // from the inch of water at 4 C, known to six digits
    {"Pressure", "Centimetres of Water at 4 C", "249.082/2.54", 4e-6L},
    {"Pressure", "Metres of Water at 4 C", "249.082/0.0254", 4e-6L},
    {"Pressure", "Feet of Water at 4 C", "12*249.082", 4e-6L},
    {"Pressure", "Feet of Sea Water", "12*249.082/0.97418", 4e-6L},  // a fresh-water foot divided by 0.97418
    {"Pressure", "Metres of Sea Water", "249.082/0.0254/0.97418", 4e-6L},
    {"Pressure", "Inches of Water at 4 C", "249.082", 4e-6L},
    {"Pressure", "Gigapascals", "1000000000"},
    {"Pressure", "Nanonewtons per Sq Micron", "1000"},
    // Velocity
    {"Velocity", "Metres per Second", "1"},
    {"Velocity", "Metres per Minute", "1/60"},
    {"Velocity", "Metres per Hour", "1/3600"},
    {"Velocity", "Centimetres per Second", "0.01"},
    {"Velocity", "Centimetres per Minute", "0.01/60"},
    {"Velocity", "Centimetres per Hour", "0.01/3600"},
    {"Velocity", "Kilometres per Second", "1000"},
    {"Velocity", "Kilometres per Minute", "1000/60"},
    {"Velocity", "Kilometres per Hour", "1000/3600"},
    {"Velocity", "KPH", "1000/3600"},
    {"Velocity", "Miles per Second", "1609.344"},
    {"Velocity", "Miles per Minute", "1609.344/60"},
    {"Velocity", "Miles per Hour", "1609.344/3600"},
    {"Velocity", "MPH", "1609.344/3600"},
    {"Velocity", "Feet per Second", "0.3048"},
    {"Velocity", "Feet per Minute", "0.3048/60"},
    {"Velocity", "Feet per Hour", "0.3048/3600"},
    {"Velocity", "Knots (UK)", "6080*0.3048/3600"},
    {"Velocity", "Knots (US)", "1852/3600"},
    {"Velocity", "Inches per Second", "0.0254"},
    {"Velocity", "Inches per Minute", "0.0254/60"},
    {"Velocity", "Inches per Hour", "0.0254/3600"},
    {"Velocity", "Speed of Light", "299792458"},
    {"Velocity", "Speed of Sound (Dry Air at Sea Level)", "1229000/3600"},  // taken as 1229 km/h
    {"Velocity", "Mach", "1229000/3600"},
    {"Velocity", "Microns per Second", "0.000001"},
    {"Velocity", "Microns per Microsecond", "1"},
    // Acceleration
    {"Acceleration", "Metres per Second Squared", "1"},
    {"Acceleration", "Centimetres per Second Squared", "0.01"},
    {"Acceleration", "Feet per Second Squared", "0.3048"},
    {"Acceleration", "Inches per Second Squared", "0.0254"},
    {"Acceleration", "Gravity", "9.80665"},
    // Force
    {"Force", "Newtons", "1"},
    {"Force", "Millinewtons", "0.001"},
    {"Force", "Kilonewtons", "1000"},
    {"Force", "Meganewtons", "1000000"},
    {"Force", "Giganewtons", "1000000000"},
    {"Force", "Dynes", "0.00001"},
    {"Force", "Kilograms Force", "9.80665"},
    {"Force", "Grams Force", "0.00980665"},
    {"Force", "Pounds Force", "0.45359237*9.80665"},
    {"Force", "Ounces Force", "0.45359237*9.80665/16"},
    {"Force", "Poundals", "0.45359237*0.3048"},
    {"Force", "Tonnes Force", "9806.65"},
    {"Force", "Tons Force", "2240*0.45359237*9.80665"},
    {"Force", "Tons (Short) Force", "2000*0.45359237*9.80665"},
    {"Force", "Joules per Metre", "1"},
    {"Force", "Nanonewtons", "1e-9"},
    // Energy
    {"Energy", "Joules", "1"},
    {"Energy", "Millijoules", "0.001"},
    {"Energy", "Kilojoules", "1000"},
    {"Energy", "Megajoules", "1000000"},
    {"Energy", "Gigajoules", "1000000000"},
    {"Energy", "Ergs", "1e-7"},
    {"Energy", "Calories (IT)", "4.1868"},
    {"Energy", "Calories (Thermo-Chemical)", "4.184"},
    {"Energy", "Calories (Mean)", "4.19002"},
    {"Energy", "Calories (15 C)", "4.1858"},
    {"Energy", "Calories (20 C)", "4.1819"},
    {"Energy", "Kilocalories (IT)", "4186.8"},
    {"Energy", "Kilocalories (Thermo-Chemical)", "4184"},
    {"Energy", "Kilocalories (Mean)", "4190.02"},
    {"Energy", "Kilocalories (15 C)", "4185.8"},
    {"Energy", "Kilocalories (20 C)", "4181.9"},
    {"Energy", "British Thermal Units (IT)", "1055.05585262"},
    {"Energy", "British Thermal Units (Thermo-Chemical)", "4.184*453.59237/1.8"},
    {"Energy", "British Thermal Units (Mean)", "1055.87"},
    {"Energy", "Therms (IT)", "100000*1055.05585262"},
    {"Energy", "Therms (Thermo-Chemical)", "100000*4.184*453.59237/1.8"},
    {"Energy", "Therms (Mean)", "105587000"},
    {"Energy", "Thermies", "4185800"},  // one megacalorie (15 C)
    {"Energy", "Newton Metres", "1"},
    {"Energy", "Foot-Pounds", "0.3048*0.45359237*9.80665"},
    {"Energy", "Foot-Poundals", "0.3048*0.3048*0.45359237"},
    {"Energy", "Kilogram Metres", "9.80665"},
    {"Energy", "Watt Seconds", "1"},
    {"Energy", "Watt Minutes", "60"},
    {"Energy", "Watt Hours", "3600"},
    {"Energy", "Kilowatt Seconds", "1000"},
    {"Energy", "Kilowatt Minutes", "60000"},
    {"Energy", "Kilowatt Hours", "3600000"},
    {"Energy", "Electron Volts", "1.602176634e-19"},
    {"Energy", "Kilo-Electron Volts", "1.602176634e-16"},
    {"Energy", "Mega-Electron Volts", "1.602176634e-13"},
    {"Energy", "Giga-Electron Volts", "1.602176634e-10"},
    {"Energy", "Horsepower Seconds", "550*0.3048*0.45359237*9.80665"},
    {"Energy", "Horsepower Minutes", "60*550*0.3048*0.45359237*9.80665"},
    {"Energy", "Horsepower Hours", "3600*550*0.3048*0.45359237*9.80665"},
    // Power
    {"Power", "Watts", "1"},
    {"Power", "Kilowatts", "1000"},
    {"Power", "Megawatts", "1000000"},
    {"Power", "Gigawatts", "1000000000"},
    {"Power", "Horsepower", "550*0.3048*0.45359237*9.80665"},
    {"Power", "HorsePower, Metric", "75*9.80665"},
    {"Power", "Foot-Pounds per Second", "0.3048*0.45359237*9.80665"},
    {"Power", "Kilogram Metres per Second", "9.80665"},
    {"Power", "Joules per Second", "1"},
    {"Power", "Joules per Minute", "1/60"},
    {"Power", "Joules per Hour", "1/3600"},
    {"Power", "Calories (IT) per Second", "4.1868"},
    {"Power", "Calories (IT) per Minute", "4.1868/60"},
    {"Power", "Calories (IT) per Hour", "4.1868/3600"},
    {"Power", "Calories (Th) per Second", "4.184"},
    {"Power", "Calories (Th) per Minute", "4.184/60"},
    {"Power", "Calories (Th) per Hour", "4.184/3600"},
    {"Power", "Kilocalories (IT) per Second", "4186.8"},
    {"Power", "Kilocalories (IT) per Minute", "4186.8/60"},
    {"Power", "Kilocalories (IT) per Hour", "4186.8/3600"},
    {"Power", "Kilocalories (Th) per Second", "4184"},
    {"Power", "Kilocalories (Th) per Minute", "4184/60"},
    {"Power", "Kilocalories (Th) per Hour", "4184/3600"},
    // Fuel Consumption
    {"Fuel Consumption", "KPL", "1"},
    {"Fuel Consumption", "Kilometres per Litre", "1"},
    {"Fuel Consumption", "Litres per 100 Kilometres", "100", Exact, "0", true},
    {"Fuel Consumption", "Miles per Litre", "1.609344"},
    {"Fuel Consumption", "Miles per Gallon (UK)", "1.609344/4.54609"},
    {"Fuel Consumption", "Miles per Gallon (US)", "1.609344/(231*0.016387064)"},
    {"Fuel Consumption", "MPG (UK)", "1.609344/4.54609"},
    {"Fuel Consumption", "MPG (US)", "1.609344/(231*0.016387064)"},
    // Flow
    {"Flow", "Litres per Second", "1"},
    {"Flow", "Litres per Minute", "1/60"},
    {"Flow", "Litres per Hour", "1/3600"},
    {"Flow", "Millilitres per Second", "0.001"},
    {"Flow", "Millilitres per Minute", "0.001/60"},
    {"Flow", "Millilitres per Hour", "0.001/3600"},
    {"Flow", "Kilolitres per Second", "1000"},
    {"Flow", "Kilolitres per Minute", "1000/60"},
    {"Flow", "Kilolitres per Hour", "1000/3600"},
    {"Flow", "Gallons (UK) per Second", "4.54609"},
    {"Flow", "Gallons (UK) per Minute", "4.54609/60"},
    {"Flow", "Gallons (UK) per Hour", "4.54609/3600"},
    {"Flow", "Gallons (US) per Second", "231*0.016387064"},
    {"Flow", "Gallons (US) per Minute", "231*0.016387064/60"},
    {"Flow", "Gallons (US) per Hour", "231*0.016387064/3600"},
    {"Flow", "Fluid Ounces (UK) per Second", "4.54609/160"},
    {"Flow", "Fluid Ounces (UK) per Minute", "4.54609/160/60"},
    {"Flow", "Fluid Ounces (UK) per Hour", "4.54609/160/3600"},
    {"Flow", "Fluid Ounces (US) per Second", "231*0.016387064/128"},
    {"Flow", "Fluid Ounces (US) per Minute", "231*0.016387064/128/60"},
    {"Flow", "Fluid Ounces (US) per Hour", "231*0.016387064/128/3600"},
    {"Flow", "Cubic Centimetres per Second", "0.001"},
    {"Flow", "Cubic Centimetres per Minute", "0.001/60"},
    {"Flow", "Cubic Centimetres per Hour", "0.001/3600"},
    {"Flow", "Cubic Metres per Second", "1000"},
    {"Flow", "Cubic Metres per Minute", "1000/60"},
    {"Flow", "Cubic Metres per Hour", "1000/3600"},
    {"Flow", "Cubic Inches per Second", "0.016387064"},
    {"Flow", "Cubic Inches per Minute", "0.016387064/60"},
    {"Flow", "Cubic Inches per Hour", "0.016387064/3600"},
    {"Flow", "Cubic Feet per Second", "1728*0.016387064"},
    {"Flow", "Cubic Feet per Minute", "1728*0.016387064/60"},
    {"Flow", "Cubic Feet per Hour", "1728*0.016387064/3600"},
    {"Flow", "Cubic Yards per Second", "46656*0.016387064"},
    {"Flow", "Cubic Yards per Minute", "46656*0.016387064/60"},
    {"Flow", "Cubic Yards per Hour", "46656*0.016387064/3600"},
    {"Flow", "MegaGallons (UK) per Year (365 days)", "1000000*4.54609/31536000"},
    {"Flow", "MegaGallons (US) per Year (365 days)", "1000000*231*0.016387064/31536000"},
    {"Flow", "Acre-Feet per Year (365 days)", "43560*1728*0.016387064/31536000"},
    {"Flow", "Acre-Feet per Day", "43560*1728*0.016387064/86400"},
    {"Flow", "Acre-Inches per Day", "43560*144*0.016387064/86400"},
    // Flow (Mass)
    {"Flow (Mass)", "Kilograms per Second", "1"},
    {"Flow (Mass)", "Kilograms per Minute", "1/60"},
    {"Flow (Mass)", "Kilograms per Hour", "1/3600"},
    {"Flow (Mass)", "Grams per Second", "0.001"},
    {"Flow (Mass)", "Grams per Minute", "0.001/60"},
    {"Flow (Mass)", "Grams per Hour", "0.001/3600"},
    {"Flow (Mass)", "Pounds per Second", "0.45359237"},
    {"Flow (Mass)", "Pounds per Minute", "0.45359237/60"},
    {"Flow (Mass)", "Pounds per Hour", "0.45359237/3600"},
    {"Flow (Mass)", "Ounces per Second", "0.45359237/16"},
    {"Flow (Mass)", "Ounces per Minute", "0.45359237/16/60"},
    {"Flow (Mass)", "Ounces per Hour", "0.45359237/16/3600"},
    {"Flow (Mass)", "Slugs per Second", "0.45359237*9.80665/0.3048", 1e-7L},
    {"Flow (Mass)", "Slugs per Minute", "0.45359237*9.80665/0.3048/60", 1e-7L},
    {"Flow (Mass)", "Slugs per Hour", "0.45359237*9.80665/0.3048/3600", 1e-7L},
    // Torque
    {"Torque", "Newton Metres", "1"},
    {"Torque", "Dyne Centimetres", "1e-7"},
    {"Torque", "Gram Centimetres", "0.00980665*0.01"},
    {"Torque", "Kilogram Metres", "9.80665"},
    {"Torque", "Ounce Inches", "0.45359237*9.80665/16*0.0254"},
    {"Torque", "Pound Inches", "0.45359237*9.80665*0.0254"},
    {"Torque", "Pound Feet", "0.45359237*9.80665*0.3048"},
    {"Torque", "Poundal Feet", "0.45359237*0.3048*0.3048"},
    {"Torque", "Ton Feet", "2240*0.45359237*9.80665*0.3048"},
    {"Torque", "Ton (Short) Feet", "2000*0.45359237*9.80665*0.3048"},
    {"Torque", "Tonne Metres", "9806.65"},
    {"Torque", "Newton Microns", "1e-6"},
    {"Torque", "Nanonewton Metres", "1e-9"},
    {"Torque", "Nanonewton Microns", "1e-15"},
    // Radioactivity
    {"Radioactivity", "Becquerels", "1"},
    {"Radioactivity", "Kilobecquerels", "1000"},
    {"Radioactivity", "Megabecquerels", "1000000"},
    {"Radioactivity", "Gigabecquerels", "1000000000"},
    {"Radioactivity", "Curies", "37000000000"},
    {"Radioactivity", "Millicuries", "37000000"},
    // Angles
    {"Angles", "Radians", "1"},
    {"Angles", "MilliRadians", "0.001"},
    {"Angles", "Degrees", "pi/180"},
    {"Angles", "Grads", "pi/200"},
    {"Angles", "Minutes", "pi/10800"},
    {"Angles", "Seconds", "pi/648000"},
    // Time
    {"Time", "Days", "1"},
    {"Time", "Hours", "1/24"},
    {"Time", "Minutes", "1/1440"},
    {"Time", "Seconds", "1/86400"},
    {"Time", "Weeks", "7"},
    {"Time", "Fortnights", "14"},
    {"Time", "Months (Synodic)", "29.530589", 1e-6L},  // rounded to 29.53059 days
    {"Time", "Months (28 days)", "28"},
    {"Time", "Months (30 days)", "30"},
    {"Time", "Sidereal Days", "86164.0905/86400", 1e-8L},  // 23 h 56 min 4.091 s
    {"Time", "Years (Tropical)", "365.24219", 1e-8L},  // 365.242191 days
    {"Time", "Years (360 days)", "360"},
    {"Time", "Years (365 days)", "365"},
    {"Time", "Years (Gregorian)", "365.2425"},
    {"Time", "Years (Julian)", "365.25"},
    {"Time", "Microseconds", "1/86400000000"},
    {"Time", "Milliseconds", "1/86400000"},
    // Illumination
    {"Illumination", "Lux", "1"},
    {"Illumination", "Lumens per Sq Metre", "1"},
    {"Illumination", "Metre-Candles", "1"},
    {"Illumination", "Foot-Candles", "1/0.09290304"},
    {"Illumination", "Phots", "10000"},
    {"Illumination", "MilliPhots", "10"},
    {"Illumination", "Noon-Day Sun Brightness", "10000/0.09290304"},  // taken as 10000 foot-candles
    {"Illumination", "Lumens per Sq Foot", "1/0.09290304"},
    {"Illumination", "Nox", "0.001"},
    // Luminous Intensity
    {"Luminous Intensity", "Candela", "1"},
    {"Luminous Intensity", "Candles (International)", "1.01937"},  // no exact modern definition; taken as 1.01937 cd
    {"Luminous Intensity", "Hefner Units", "0.903"},  // taken as 0.903 cd
    {"Luminous Intensity", "Violle", "20.4"},  // taken as 20.4 cd
    {"Luminous Intensity", "Lumens per Steradian", "1"},
    // Luminance
    {"Luminance", "Candela per Sq Metre", "1"},
    {"Luminance", "Candela per Sq Centimetre", "10000"},
    {"Luminance", "Candela per Sq Foot", "1/0.09290304"},
    {"Luminance", "Lamberts", "10000/pi"},
    {"Luminance", "Millilamberts", "10/pi"},
    {"Luminance", "Foot-Lamberts", "1/0.09290304/pi"},
    {"Luminance", "Nits", "1"},
    {"Luminance", "Stilbs", "10000"},
    // Luminous Flux
    {"Luminous Flux", "Lumens", "1"},
    {"Luminous Flux", "Candela Steradians", "1"},
    {"Luminous Flux", "Candle Power (Spherical)", "4*pi"},
    // Angular Velocity
    {"Angular Velocity", "Radians per Second", "1"},
    {"Angular Velocity", "Radians per Minute", "1/60"},
    {"Angular Velocity", "Radians per Hour", "1/3600"},
    {"Angular Velocity", "Degrees per Second", "pi/180"},
    {"Angular Velocity", "Degrees per Minute", "pi/10800"},
    {"Angular Velocity", "Degrees per Hour", "pi/648000"},
    {"Angular Velocity", "Revolutions per Second", "2*pi"},
    {"Angular Velocity", "Revolutions per Minute", "pi/30"},
    {"Angular Velocity", "Revolutions per Hour", "pi/1800"},
    {"Angular Velocity", "RPMs", "pi/30"},
    {"Angular Velocity", "Radians per Millisecond", "1000"},
    {"Angular Velocity", "Radians per Microsecond", "1000000"},
    {"Angular Velocity", "Degrees per Millisecond", "1000*pi/180"},
    {"Angular Velocity", "Degrees per Microsecond", "1000000*pi/180"},
    // Density
    {"Density", "Kilograms per Cubic Metre", "1"},
    {"Density", "Kilograms per Cubic Centimetre", "1000000"},
    {"Density", "Grams per Cubic Metre", "0.001"},
    {"Density", "Grams per Cubic Centimetre", "1000"},
    {"Density", "Pounds per Cubic Foot", "0.45359237/(1728*0.000016387064)"},
    {"Density", "Pounds per Cubic Inch", "0.45359237/0.000016387064"},
    {"Density", "Ounces per Cubic Foot", "0.45359237/16/(1728*0.000016387064)"},
    {"Density", "Ounces per Cubic Inch", "0.45359237/16/0.000016387064"},
    {"Density", "Picograms per Cubic Micron", "1000"},
    // Computer Storage
    {"Computer Storage", "Bytes", "1"},
    {"Computer Storage", "Octets", "1"},
    {"Computer Storage", "Bits", "1/8"},
    {"Computer Storage", "Nibbles", "1/2"},
    {"Computer Storage", "Blocks", "512"},
    {"Computer Storage", "Kilobytes", "1024"},
    {"Computer Storage", "Megabytes", "1024*1024"},
    {"Computer Storage", "Gigabytes", "1024*1024*1024"},
    {"Computer Storage", "Terabytes", "1024*1024*1024*1024"},
    {"Computer Storage", "Kibibytes", "1024"},
    {"Computer Storage", "Mebibytes", "1024*1024"},
    {"Computer Storage", "Gibibytes", "1024*1024*1024"},
    {"Computer Storage", "Tebibytes", "1024*1024*1024*1024"},
    {"Computer Storage", "Kilobytes (10)", "1000"},
    {"Computer Storage", "Megabytes (10)", "1000000"},
    {"Computer Storage", "Gigabytes (10)", "1000000000"},
    {"Computer Storage", "Terabytes (10)", "1000000000000"},
    {"Computer Storage", "Kilobits (2)", "1024/8"},
    {"Computer Storage", "Megabits (2)", "1024*1024/8"},
    {"Computer Storage", "Gigabits (2)", "1024*1024*1024/8"},
    {"Computer Storage", "Terabits (2)", "1024*1024*1024*1024/8"},
    {"Computer Storage", "Kibibits", "1024/8"},
    {"Computer Storage", "Mebibits", "1024*1024/8"},
    {"Computer Storage", "Gibibits", "1024*1024*1024/8"},
    {"Computer Storage", "Tebibits", "1024*1024*1024*1024/8"},
    {"Computer Storage", "Kilobits (10)", "1000/8"},
    {"Computer Storage", "Megabits (10)", "1000000/8"},
    {"Computer Storage", "Gigabits (10)", "1000000000/8"},
    {"Computer Storage", "Terabits (10)", "1000000000000/8"},
    {"Computer Storage", "Minutes (Audio CD)", "60*44100*2*2"},
};
// clang-format on

class UnitWalk : public ::testing::TestWithParam<Reference> {};

TEST_P(UnitWalk, AgreesWithDefinitionBothWaysAndRoundTrips) {
  const Reference& R = GetParam();
  const int T = TypeIndex(R.Type);
  ASSERT_GE(T, 0) << R.Type;
  const TypeOps& Ops = AllTypes[T];
  const int U = UnitIndex(Ops, R.Unit);
  ASSERT_GE(U, 0) << R.Unit;

  const long double Scale = ExactValue::Evaluate(R.Definition);
  const long double Offset = ExactValue::Evaluate(R.Offset);
  const long double One = R.Reciprocal ? Scale : Scale + Offset;
  const long double Span = std::max({std::fabs(Scale), std::fabs(Offset), 1.0L});

  // One unit in base units, and the base value of one unit back in the unit.
  EXPECT_EXT_NEAR(Ops.To(U, 1), One, R.Tolerance * std::fabs(One)) << R.Unit;
  const long double BackTolerance = R.Tolerance * (Offset == 0 ? 1 : Span / std::fabs(Scale));
  EXPECT_EXT_NEAR(Ops.From(U, One), 1, BackTolerance) << R.Unit;

  // A value that is not a binary fraction, large and small, survives the round trip.
  for (long double X : {0.7L, -1234.5678L, 3.0e-9L}) {
    if (T == 0 && X < 0) continue;  // below absolute zero
    const long double Back = Ops.From(U, Ops.To(U, X));
    EXPECT_EXT_NEAR(Back, X, 4 * Exact * std::max(std::fabs(X), Offset != 0 ? Span : 0.0L))
        << R.Unit << " " << static_cast<double>(X);
  }
}

std::string RowName(const ::testing::TestParamInfo<Reference>& Info) {
  std::string Name = std::string(Info.param.Type) + "_" + Info.param.Unit;
  for (char& C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
  return Name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryUnit, UnitWalk, ::testing::ValuesIn(References), RowName);

TEST(UnitTable, ReferencesCoverEveryUnitExactlyOnce) {
  std::map<std::pair<int, int>, int> Seen;
  for (const Reference& R : References) {
    const int T = TypeIndex(R.Type);
    ASSERT_GE(T, 0) << R.Type;
    const int U = UnitIndex(AllTypes[T], R.Unit);
    ASSERT_GE(U, 0) << R.Type << ": " << R.Unit;
    ++Seen[{T, U}];
  }
  int Units = 0;
  for (int T = 0; T < UnitTypeCount; ++T)
    for (int U = 0; U < AllTypes[T].Count; ++U, ++Units)
      EXPECT_EQ((Seen[{T, U}]), 1) << UnitTypeName(T) << " ordinal " << U;
  EXPECT_EQ(Units, 487);
}

TEST(UnitTable, TypesInWindowOrderWithTheirUnitCounts) {
  const std::vector<std::pair<const char*, int>> Expected = {{"Temperature", 5},
                                                             {"Distance", 45},
                                                             {"Mass", 31},
                                                             {"Area", 21},
                                                             {"Volume", 53},
                                                             {"Pressure", 36},
                                                             {"Velocity", 27},
                                                             {"Acceleration", 5},
                                                             {"Force", 16},
                                                             {"Energy", 40},
                                                             {"Power", 23},
                                                             {"Fuel Consumption", 8},
                                                             {"Flow", 41},
                                                             {"Flow (Mass)", 15},
                                                             {"Torque", 14},
                                                             {"Radioactivity", 6},
                                                             {"Angles", 6},
                                                             {"Time", 17},
                                                             {"Illumination", 9},
                                                             {"Luminous Intensity", 5},
                                                             {"Luminance", 8},
                                                             {"Luminous Flux", 3},
                                                             {"Angular Velocity", 14},
                                                             {"Density", 9},
                                                             {"Computer Storage", 30}};
  ASSERT_EQ(Expected.size(), static_cast<std::size_t>(UnitTypeCount));
  for (int T = 0; T < UnitTypeCount; ++T) {
    EXPECT_EQ(UnitTypeName(T), Expected[T].first);
    EXPECT_EQ(AllTypes[T].Count, Expected[T].second) << Expected[T].first;
  }
  EXPECT_EQ(UnitTypeName(-1), "");
  EXPECT_EQ(UnitTypeName(UnitTypeCount), "");
  EXPECT_EQ(UnitName(ettReaumur),
            "R\xC3\xA9"
            "aumur");
  EXPECT_EQ(TNmUnitTraits<TNmTempType>::Base, ettCelsius);
  EXPECT_EQ(TNmUnitTraits<TNmFuelType>::Base, eftKPL);
}

// Units that share a definition must give bit-identical results, both ways.
TEST(UnitTable, AliasesAgreeExactly) {
  struct Alias {
    const char* Type;
    const char* A;
    const char* B;
  };
  const Alias Aliases[] = {
      {"Distance", "Microns", "Micrometres"},
      {"Distance", "Mils", "Thous"},
      {"Distance", "Nautical Miles (US)", "Nautical Miles (International)"},
      {"Mass", "Ounces", "Roman Ounces"},
      {"Area", "Perches", "Square Rods"},
      {"Volume", "Pints (UK)", "Pints (UK Dry)"},
      {"Computer Storage", "Bytes", "Octets"},
      {"Computer Storage", "Kilobytes", "Kibibytes"},
      {"Computer Storage", "Megabytes", "Mebibytes"},
      {"Computer Storage", "Gigabytes", "Gibibytes"},
      {"Computer Storage", "Terabytes", "Tebibytes"},
      {"Computer Storage", "Kilobits (2)", "Kibibits"},
      {"Computer Storage", "Terabits (2)", "Tebibits"},
      {"Fuel Consumption", "KPL", "Kilometres per Litre"},
      {"Fuel Consumption", "Miles per Gallon (UK)", "MPG (UK)"},
      {"Fuel Consumption", "Miles per Gallon (US)", "MPG (US)"},
      {"Pressure", "Pascals", "Newtons per Sq Metre"},
      {"Pressure", "Pounds per Sq Inch", "PSI"},
      {"Velocity", "Kilometres per Hour", "KPH"},
      {"Velocity", "Miles per Hour", "MPH"},
      {"Velocity", "Speed of Sound (Dry Air at Sea Level)", "Mach"},
      {"Velocity", "Metres per Second", "Microns per Microsecond"},
      {"Illumination", "Lux", "Metre-Candles"},
      {"Illumination", "Foot-Candles", "Lumens per Sq Foot"},
      {"Luminance", "Candela per Sq Metre", "Nits"},
      {"Angular Velocity", "Revolutions per Minute", "RPMs"},
      {"Energy", "Joules", "Watt Seconds"},
  };
  for (const Alias& A : Aliases) {
    const TypeOps& Ops = AllTypes[TypeIndex(A.Type)];
    const int U = UnitIndex(Ops, A.A), V = UnitIndex(Ops, A.B);
    ASSERT_TRUE(U >= 0 && V >= 0) << A.A << " / " << A.B;
    for (long double X : {1.0L, 0.3L, 987654.321L}) {
      EXPECT_EQ(Ops.To(U, X), Ops.To(V, X)) << A.A << " / " << A.B;
      EXPECT_EQ(Ops.From(U, X), Ops.From(V, X)) << A.A << " / " << A.B;
    }
  }
}

TEST(UnitTable, OrdinalOutsideTheTableActsAsBaseUnit) {
  EXPECT_EQ(ToBase(static_cast<TNmDistType>(45), 5), 5);
  EXPECT_EQ(FromBase(static_cast<TNmComputerType>(255), 5), 5);
  EXPECT_EQ(ToBase(static_cast<TNmFuelType>(8), 0), 0);
  EXPECT_EQ(FromBase(static_cast<TNmTempType>(5), -500), -500);
  EXPECT_EQ(UnitName(static_cast<TNmTempType>(5)), "");
  EXPECT_EQ(UnitName(static_cast<TNmDensityType>(9)), "");
}

// The plain examples a user would try first.
TEST(UnitTable, EverydayConversions) {
  EXPECT_EQ(ToBase(edtFeet, 1), 0.3048L);
  EXPECT_EXT_NEAR(FromBase(edtKilometres, ToBase(edtMiles, 1)), 1.609344L, 1e-18L);
  EXPECT_EXT_NEAR(ToBase(evtGallonsUS, 1), 3.785411784L, 1e-18L);
  EXPECT_EXT_NEAR(FromBase(edtFeet, 100), 328.08398950131233596L, 1e-16L);
  EXPECT_EXT_NEAR(FromBase(eptAtmospheres, ToBase(eptTorrs, 760)), 1, 1e-18L);
  EXPECT_EXT_NEAR(ToBase(eptPSI, 1), 6894.757293168361L, 1e-12L);
  EXPECT_EXT_NEAR(ToBase(evtKnotsUS, 1), 0.51444444444444444444L, 1e-18L);
  EXPECT_EQ(ToBase(eetKilowattHours, 1), 3600000);
  EXPECT_EXT_NEAR(ToBase(eptHorsepowerMetric, 1), 735.49875L, 1e-16L);
  EXPECT_EQ(FromBase(eatRadiansPerMicrosecond, 1000000), 1);
  EXPECT_EXT_NEAR(ToBase(edtLbsPerCuFt, 1), 16.018463373960142L, 1e-14L);
}

}  // namespace
}  // namespace numora
