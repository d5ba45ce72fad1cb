// CONVERT(number, from_unit, to_unit): Excel's unit names, with metric prefixes ("km",
// "mg") and binary ones for information ("kibyte"). The factors are those the Analysis
// ToolPak has always used (a slug of 14593.84 g, an atmosphere of 760 of its mmHg), so that
// workbooks give the figures they gave in Excel; the newer units of later Excel versions
// (area, speed, information, more masses and volumes) are kept as well.
#include <cmath>
#include <string>
#include <string_view>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"

namespace numora::sheet::formula {

namespace {

enum class Quantity {
  Mass,
  Distance,
  Time,
  Pressure,
  Force,
  Energy,
  Power,
  Magnetism,
  Temperature,
  Volume,
  Area,
  Information,
  Speed
};

struct Unit {
  const char* Name;  // case matters: "mi" is a mile, "Mi" no unit
  Quantity Of;
  double Factor;  // value of one unit in the quantity's base unit (temperatures: see below)
};

constexpr double kInch = 0.0254, kPoint = kInch / 72, kLightYear = 9460730472580800;
constexpr double kMile = 1609.344, kNauticalMile = 1852, kYard = 0.9144, kFoot = 0.3048;
constexpr double kUsGallonLitres = 3.785411784;

// Base units: gram, metre, second, pascal, newton, joule, watt, tesla, kelvin, litre, square
// metre, bit, metre per second.
const Unit kUnits[] = {
    {"g", Quantity::Mass, 1},
    {"sg", Quantity::Mass, 14593.842417937898469},
    {"lbm", Quantity::Mass, 453.59237},
    {"u", Quantity::Mass, 1.6605310046046524757e-24},
    {"ozm", Quantity::Mass, 28.349523125},
    {"grain", Quantity::Mass, 0.06479891},
    {"cwt", Quantity::Mass, 45359.237},
    {"shweight", Quantity::Mass, 45359.237},
    {"uk_cwt", Quantity::Mass, 50802.34544},
    {"lcwt", Quantity::Mass, 50802.34544},
    {"stone", Quantity::Mass, 6350.29318},
    {"ton", Quantity::Mass, 907184.74},
    {"uk_ton", Quantity::Mass, 1016046.9088},
    {"LTON", Quantity::Mass, 1016046.9088},
    {"brton", Quantity::Mass, 1016046.9088},

    {"m", Quantity::Distance, 1},
    {"mi", Quantity::Distance, kMile},
    {"Nmi", Quantity::Distance, kNauticalMile},
    {"in", Quantity::Distance, kInch},
    {"ft", Quantity::Distance, kFoot},
    {"yd", Quantity::Distance, kYard},
    {"ang", Quantity::Distance, 1e-10},
    {"Pica", Quantity::Distance, kPoint},  // Excel 97's name of the point
    {"Picapt", Quantity::Distance, kPoint},
    {"pica", Quantity::Distance, kInch / 6},
    {"ell", Quantity::Distance, 1.143},
    {"ly", Quantity::Distance, kLightYear},
    {"parsec", Quantity::Distance, 30856776000000000},
    {"pc", Quantity::Distance, 30856776000000000},
    {"survey_mi", Quantity::Distance, 1609.347218694},

    {"yr", Quantity::Time, 31557600},
    {"day", Quantity::Time, 86400},
    {"hr", Quantity::Time, 3600},
    {"mn", Quantity::Time, 60},
    {"sec", Quantity::Time, 1},

    {"Pa", Quantity::Pressure, 1},
    {"p", Quantity::Pressure, 1},
    {"atm", Quantity::Pressure, 101324.99658281448425},
    {"at", Quantity::Pressure, 101324.99658281448425},
    {"mmHg", Quantity::Pressure, 133.32236392475590996},
    {"psi", Quantity::Pressure, 6894.7572803431342168},

    {"N", Quantity::Force, 1},
    {"dyn", Quantity::Force, 1e-5},
    {"dy", Quantity::Force, 1e-5},
    {"lbf", Quantity::Force, 4.4482219931803064442},

    {"J", Quantity::Energy, 1},
    {"e", Quantity::Energy, 1.0000004807002310756e-7},
    {"c", Quantity::Energy, 4.1839910219251212277},
    {"cal", Quantity::Energy, 4.186794839864119686},
    {"eV", Quantity::Energy, 1.6091140218195861359e-19},
    {"ev", Quantity::Energy, 1.6091140218195861359e-19},
    {"HPh", Quantity::Energy, 2684523.6},
    {"hh", Quantity::Energy, 2684523.6},
    {"Wh", Quantity::Energy, 3600},
    {"wh", Quantity::Energy, 3600},
    {"flb", Quantity::Energy, 0.042140000322337288278},
    {"BTU", Quantity::Energy, 1055.0582128368933157},
    {"btu", Quantity::Energy, 1055.0582128368933157},

    {"HP", Quantity::Power, 745.701},
    {"h", Quantity::Power, 745.701},
    {"PS", Quantity::Power, 735.49875},
    {"W", Quantity::Power, 1},
    {"w", Quantity::Power, 1},

    {"T", Quantity::Magnetism, 1},
    {"ga", Quantity::Magnetism, 1e-4},

    // Factor unused: each scale has its own offset (Kelvins()).
    {"C", Quantity::Temperature, 0},
    {"cel", Quantity::Temperature, 0},
    {"F", Quantity::Temperature, 0},
    {"fah", Quantity::Temperature, 0},
    {"K", Quantity::Temperature, 0},
    {"kel", Quantity::Temperature, 0},
    {"Rank", Quantity::Temperature, 0},
    {"Reau", Quantity::Temperature, 0},

    {"tsp", Quantity::Volume, kUsGallonLitres / 768},
    {"tspm", Quantity::Volume, 0.005},
    {"tbs", Quantity::Volume, kUsGallonLitres / 256},
    {"oz", Quantity::Volume, kUsGallonLitres / 128},
    {"cup", Quantity::Volume, kUsGallonLitres / 16},
    {"pt", Quantity::Volume, kUsGallonLitres / 8},
    {"us_pt", Quantity::Volume, kUsGallonLitres / 8},
    {"uk_pt", Quantity::Volume, 4.54609 / 8},
    {"qt", Quantity::Volume, kUsGallonLitres / 4},
    {"uk_qt", Quantity::Volume, 4.54609 / 4},
    {"gal", Quantity::Volume, kUsGallonLitres},
    {"uk_gal", Quantity::Volume, 4.54609},
    {"l", Quantity::Volume, 1},
    {"L", Quantity::Volume, 1},
    {"lt", Quantity::Volume, 1},
    {"barrel", Quantity::Volume, kUsGallonLitres * 42},
    {"bushel", Quantity::Volume, 2150.42 * kInch* kInch* kInch * 1000},
    {"GRT", Quantity::Volume, 100 * kFoot* kFoot* kFoot * 1000},
    {"regton", Quantity::Volume, 100 * kFoot* kFoot* kFoot * 1000},
    {"MTON", Quantity::Volume, 40 * kFoot* kFoot* kFoot * 1000},

    {"uk_acre", Quantity::Area, 4046.8564224},
    {"us_acre", Quantity::Area, 4046.8726098742520063},
    {"ar", Quantity::Area, 100},
    {"ha", Quantity::Area, 10000},
    {"Morgen", Quantity::Area, 2500},

    {"bit", Quantity::Information, 1},
    {"byte", Quantity::Information, 8},

    {"admkn", Quantity::Speed, 1853.184 / 3600},
    {"kn", Quantity::Speed, kNauticalMile / 3600},
    {"m/h", Quantity::Speed, 1.0 / 3600},
    {"m/hr", Quantity::Speed, 1.0 / 3600},
    {"m/s", Quantity::Speed, 1},
    {"m/sec", Quantity::Speed, 1},
    {"mph", Quantity::Speed, kMile / 3600},
};

// Lengths whose squares and cubes are areas and volumes: "ft2", "ft^2", "m3", "m^3".
struct Length {
  const char* Name;
  double Metres;
};
const Length kLengths[] = {
    {"m", 1},      {"mi", kMile},  {"Nmi", kNauticalMile}, {"in", kInch},      {"ft", kFoot},
    {"yd", kYard}, {"ang", 1e-10}, {"Pica", kPoint},       {"Picapt", kPoint}, {"ly", kLightYear},
};

struct Prefix {
  const char* Name;
  double Factor;
  bool Binary;
};
// "da" and Excel 97's "e" are both deka; binary prefixes only for information.
const Prefix kPrefixes[] = {
    {"Y", 1e24, false},   {"Z", 1e21, false},   {"E", 1e18, false},   {"P", 1e15, false},
    {"T", 1e12, false},   {"G", 1e9, false},    {"M", 1e6, false},    {"k", 1e3, false},
    {"h", 1e2, false},    {"da", 1e1, false},   {"e", 1e1, false},    {"d", 1e-1, false},
    {"c", 1e-2, false},   {"m", 1e-3, false},   {"u", 1e-6, false},   {"n", 1e-9, false},
    {"p", 1e-12, false},  {"f", 1e-15, false},  {"a", 1e-18, false},  {"z", 1e-21, false},
    {"y", 1e-24, false},  {"ki", 0x1p10, true}, {"Mi", 0x1p20, true}, {"Gi", 0x1p30, true},
    {"Ti", 0x1p40, true}, {"Pi", 0x1p50, true}, {"Ei", 0x1p60, true}, {"Zi", 0x1p70, true},
    {"Yi", 0x1p80, true},
};

struct Found {
  Quantity Of;
  double Factor;      // in the base unit, prefix included
  const char* Scale;  // temperatures: the scale's name
};

// A unit without prefix: a row of the table, or a length squared or cubed.
bool Plain(std::string_view name, double prefix, bool binary, Found& out) {
  for (const Unit& u : kUnits) {
    if (name != u.Name) continue;
    // Prefixes for all but times and temperatures; binary ones for information only.
    if (prefix != 1 && (u.Of == Quantity::Time || u.Of == Quantity::Temperature ||
                        (binary && u.Of != Quantity::Information)))
      return false;
    out = {u.Of, u.Factor * prefix, u.Name};
    return true;
  }
  for (int power : {2, 3}) {
    for (const Length& l : kLengths) {
      std::string plain = l.Name + std::to_string(power),
                  caret = l.Name + ("^" + std::to_string(power));
      if (name != plain && name != caret) continue;
      if (binary) return false;
      // The prefix scales the side: "cm3" is (0.01 m)^3.
      double side = l.Metres * prefix;
      // Areas in square metres, volumes in litres.
      out = {power == 2 ? Quantity::Area : Quantity::Volume,
             power == 2 ? side * side : side * side * side * 1000, l.Name};
      return true;
    }
  }
  return false;
}

bool Lookup(std::string_view name, Found& out) {
  if (Plain(name, 1, false, out)) return true;
  for (const Prefix& p : kPrefixes) {
    std::string_view pn = p.Name;
    if (name.size() > pn.size() && name.substr(0, pn.size()) == pn &&
        Plain(name.substr(pn.size()), p.Factor, p.Binary, out))
      return true;
  }
  return false;
}

double Kelvins(std::string_view scale, double x) {
  if (scale == "C" || scale == "cel") return x + 273.15;
  if (scale == "F" || scale == "fah") return (x - 32) * 5 / 9 + 273.15;
  if (scale == "Rank") return x * 5 / 9;
  if (scale == "Reau") return x * 5 / 4 + 273.15;
  return x;
}

double FromKelvins(std::string_view scale, double k) {
  if (scale == "C" || scale == "cel") return k - 273.15;
  if (scale == "F" || scale == "fah") return (k - 273.15) * 9 / 5 + 32;
  if (scale == "Rank") return k * 9 / 5;
  if (scale == "Reau") return (k - 273.15) * 4 / 5;
  return k;
}

}  // namespace

// Units unknown, or of different quantities, answer #N/A.
Val FnConvert(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  Found from{}, to{};
  NM_TRY(std::string fromUnit, ev.Str(a[1]));
  if (!Lookup(fromUnit, from)) return Fail(ErrorCode::NA);
  NM_TRY(std::string toUnit, ev.Str(a[2]));
  if (!Lookup(toUnit, to) || from.Of != to.Of) return Fail(ErrorCode::NA);
  if (from.Of == Quantity::Temperature)
    return Val::Number(FromKelvins(to.Scale, Kelvins(from.Scale, x)));
  return Val::Number(x * from.Factor / to.Factor);
}

}  // namespace numora::sheet::formula
