#pragma once
// The factor tables: for every unit its display name and the chain of steps that takes a
// value in that unit to the base unit of its type. Row i describes ordinal i.
//
// A step multiplies (M) or divides (D) by a constant; each step is rounded to extended.
// The way back applies the same constants in reverse order with each step inverted.
// An empty chain is the base unit or an alias of it. A bracketed constant such as
// Gravity / Inch / 12 is formed first and applied as one step.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "numora/conversion/NmConversion.h"

namespace numora::detail {

struct TNmStep {
  extended Factor;
  bool Divide;
};

constexpr TNmStep M(extended Factor) {
  return {Factor, false};
}
constexpr TNmStep D(extended Factor) {
  return {Factor, true};
}

template <std::size_t Capacity>
struct TNmChainRow {
  uint8_t Ordinal;
  const char* Name;
  uint8_t Count = 0;
  std::array<TNmStep, Capacity> Steps{};

  constexpr TNmChainRow(uint8_t AOrdinal, const char* AName, std::initializer_list<TNmStep> AChain)
      : Ordinal(AOrdinal), Name(AName) {
    for (const TNmStep& Step : AChain) Steps[Count++] = Step;
  }
};

// Defining constants shared by the tables.
inline constexpr extended Inch = 0.0254L;                  // metres
inline constexpr extended SqInch = 6.4516L;                // square centimetres
inline constexpr extended CuInch = 16.387064L;             // cubic centimetres
inline constexpr extended Pound = 0.45359237L;             // kilograms
inline constexpr extended UKPint = 0.56826125L;            // litres
inline constexpr extended USPint = 0.473176473L / UKPint;  // UK pints: 28.875 cubic inches
inline constexpr extended USDryPint = 550.6104713575L;     // millilitres: 33.6003125 cubic inches
inline constexpr extended Gravity = 9.80665L;              // metres per second squared
inline constexpr extended Atmosphere = 101325;             // pascals
inline constexpr extended SpeedOfSound = 341.3888888888888889L;  // metres per second
inline constexpr extended ElectronVolt = 1.602176634e-19L;       // joules, exact since 2019
inline constexpr extended Curie = 37000000000;                   // becquerels
// Energy and pressure units defined exactly from the ones above.
inline constexpr extended Foot = 12 * Inch;                         // metres
inline constexpr extended FootPound = Foot * Pound * Gravity;       // joules: 1.3558179483314004
inline constexpr extended FootPoundal = Foot * Pound * Foot;        // joules: 0.0421401100938048
inline constexpr extended MechanicalHorsepower = 550 * FootPound;   // watts: 550 ft lbf / s
inline constexpr extended BtuIT = 1055.05585262L;                   // joules, exact
inline constexpr extended BtuTh = 1054.3502644888888888888888889L;  // joules: 4.184 J/g K lb degF
inline constexpr extended MmHg =
    133.322387415L;  // pascals: 13.5951 g/cm^3 of mercury, standard gravity
inline constexpr extended LightYear = 9460730472580800.0L;  // metres: c times a Julian year
inline constexpr extended Pi = 3.1415926535897932385L;
inline constexpr extended PiOver180 = 0.017453292519943295769L;
inline constexpr extended TwoPi = 6.2831853071795864766L;

// clang-format off
inline constexpr TNmChainRow<4> DistRows[] = {
    {edtMetres, "Metres", {}},
    {edtCentimetres, "Centimetres", {D(100)}},
    {edtMillimetres, "Millimetres", {D(1000)}},
    {edtMicrons, "Microns", {D(1000000)}},
    {edtMicrometres, "Micrometres", {D(1000000)}},
    {edtNanometres, "Nanometres", {D(1000000000)}},
    {edtAngstroms, "Angstroms", {D(10000000000)}},
    {edtKilometres, "Kilometres", {M(1000)}},
    {edtFeet, "Feet", {M(12), M(Inch)}},
    {edtMils, "Mils", {M(Inch), M(0.1L), D(100)}},
    {edtInches, "Inches", {M(Inch)}},
    {edtYards, "Yards", {M(36), M(Inch)}},
    {edtMiles, "Miles", {M(1760), M(36), M(Inch)}},
    {edtFathoms, "Fathoms", {M(2), M(36), M(Inch)}},
    {edtNauticalMilesUK, "Nautical Miles (UK)", {M(6080), D(3), M(36), M(Inch)}},  // 6080 feet
    // 1852 m exactly, the international definition the US adopted in 1954.
    {edtNauticalMilesUS, "Nautical Miles (US)", {M(1852)}},
    {edtNauticalMilesInt, "Nautical Miles (International)", {M(1852)}},
    {edtAdmiraltyMiles, "Admiralty Miles", {M(6080), D(3), M(36), M(Inch)}},
    {edtRomanMiles, "Roman Miles", {M(1618), M(36), M(Inch)}},
    {edtRomanFeet, "Roman Feet", {D(5000), M(1618), M(36), M(Inch)}},
    {edtUnciae, "Unciae (Roman Inches)", {D(60000), M(1618), M(36), M(Inch)}},
    {edtScottishMiles, "Scottish Miles", {M(5940), M(12), M(Inch)}},
    {edtIrishMiles, "Irish Miles", {M(6720), M(12), M(Inch)}},
    {edtChains, "Chains", {M(22), M(36), M(Inch)}},
    {edtEngChains, "Chains (Engineer)", {M(100), D(3), M(36), M(Inch)}},
    {edtRods, "Rods", {M(5.5L), M(36), M(Inch)}},
    {edtLinks, "Links", {M(22), D(100), M(36), M(Inch)}},
    {edtEngLinks, "Links (Engineer)", {D(3), M(36), M(Inch)}},
    {edtHands, "Hands", {M(0.1016L)}},
    {edtFeetUSSurvey, "Feet (US Survey)", {M(12), D(39.37L)}},
    {edtThous, "Thous", {M(Inch), M(0.1L), D(100)}},
    {edtFurlongs, "Furlongs", {M(220), M(36), M(Inch)}},
    {edtLeaguesUKLand, "Leagues (UK Land)", {M(3), M(1760), M(36), M(Inch)}},
    {edtLeaguesUKSea, "Leagues (UK Sea)", {M(6080), M(36), M(Inch)}},  // three UK nautical miles
    {edtLeaguesUS, "Leagues (US)", {M(3.452L), M(1760), M(36), M(Inch)}},
    {edtAstronomicalUnits, "Astronomical Units", {M(149598550000)}},
    {edtLightYears, "Light Years", {M(LightYear)}},
    {edtLightYears365, "Light Years (365 Days)", {M(9454254955488000)}},
    {edtParsecs, "Parsecs", {M(30856770000000000)}},
    {edtPoints, "Points", {D(72), M(Inch)}},
    {edtPicas, "Picas", {D(6), M(Inch)}},
    {edtLightSeconds, "Light Seconds", {M(299792458)}},
    {edtLightMinutes, "Light Minutes", {M(17987547480)}},
    {edtLightHours, "Light Hours", {M(1079252848800)}},
    {edtLightDays, "Light Days", {M(25902068371200)}},
};

inline constexpr TNmChainRow<6> MassRows[] = {
    {emtKilograms, "Kilograms", {}},
    {emtGrams, "Grams", {D(1000)}},
    {emtMilligrams, "Milligrams", {D(1000000)}},
    {emtTonnes, "Tonnes", {M(1000)}},
    {emtPounds, "Pounds", {M(Pound)}},
    {emtOunces, "Ounces", {D(16), M(Pound)}},
    {emtStones, "Stones", {M(14), M(Pound)}},
    {emtQuarters, "Quarters", {M(28), M(Pound)}},
    {emtShortQuarters, "Quarters (Short)", {M(25), M(Pound)}},
    {emtTons, "Tons", {M(2240), M(Pound)}},
    {emtShortTons, "Tons (Short)", {M(2000), M(Pound)}},
    {emtHundredWeights, "HundredWeights", {M(112), M(Pound)}},
    {emtShortHundredWeights, "HundredWeights (Short)", {M(100), M(Pound)}},
    {emtDrams, "Drams", {D(16), D(16), M(Pound)}},
    {emtGrains, "Grains", {D(480), D(12), M(144), D(175), M(Pound)}},
    {emtScruples, "Scruples", {M(20), D(480), D(12), M(144), D(175), M(Pound)}},
    {emtMetricGrains, "Grains (Metric)", {D(20), D(1000)}},
    {emtCarats, "Carats", {D(5), D(1000)}},
    {emtPoints, "Points", {D(500), D(1000)}},  // a hundredth of a carat
    {emtTroyPounds, "Pounds (Troy)", {M(144), D(175), M(Pound)}},
    {emtTroyOunces, "Ounces (Troy)", {D(12), M(144), D(175), M(Pound)}},
    {emtRomanOunces, "Roman Ounces", {D(16), M(Pound)}},
    {emtRomanPounds, "Roman Pounds", {M(12), D(16), M(Pound)}},
    {emtPennyweights, "Pennyweights", {M(24), D(480), D(12), M(144), D(175), M(Pound)}},
    {emtSlugs, "Slugs", {M(32.17405L), M(Pound)}},
    {emtZentners, "Zentners", {M(50)}},
    {emtPfund, "Pfund", {M(0.5L)}},
    {emtLivre, "Livre", {M(0.4895L)}},
    {emtMicrograms, "Micrograms", {D(1000000000)}},
    {emtNanograms, "Nanograms", {D(1000000000000)}},
    {emtPicograms, "Picograms", {D(1000000000000000)}},
};

inline constexpr TNmChainRow<5> AreaRows[] = {
    {eatSqMetres, "Square Metres", {}},
    {eatSqCentimetres, "Square Centimetres", {M(0.0001L)}},
    {eatSqMillimetres, "Square Millimetres", {M(0.000001L)}},
    {eatSqKilometres, "Square Kilometres", {M(1000000)}},
    {eatSqInches, "Square Inches", {M(SqInch), M(0.0001L)}},
    {eatSqFeet, "Square Feet", {M(144), M(SqInch), D(10000)}},
    {eatSqYards, "Square Yards", {M(1296), M(SqInch), D(10000)}},
    {eatSqMiles, "Square Miles", {M(640), M(4840), M(1296), M(SqInch), D(10000)}},
    {eatHectares, "Hectares", {M(10000)}},
    {eatAres, "Ares", {M(0.01L), M(10000)}},
    {eatAcres, "Acres", {M(4840), M(1296), M(SqInch), D(10000)}},
    {eatRood, "Rood", {M(0.25L), M(4840), M(1296), M(SqInch), D(10000)}},
    {eatDunams, "Dunams", {M(1000)}},
    {eatTsubo, "Tsubo", {M(400), D(121)}},  // 400/121 square metres by definition
    {eatTatami, "Tatami", {M(1.665L)}},
    {eatPerches, "Perches", {D(160), M(4840), M(1296), M(SqInch), D(10000)}},
    {eatSqMicrons, "Square Microns", {M(1e-12L)}},
    {eatSqChains, "Square Chains", {M(484), M(1296), M(SqInch), D(10000)}},
    {eatSqLinks, "Square Links", {D(10000), M(484), M(1296), M(SqInch), D(10000)}},
    {eatSqRods, "Square Rods", {D(160), M(4840), M(1296), M(SqInch), D(10000)}},
    {eatSqFurlongs, "Square Furlongs", {M(48400), M(1296), M(SqInch), D(10000)}},
};

inline constexpr TNmChainRow<6> VolRows[] = {
    {evtLitres, "Litres", {}},
    {evtMillilitres, "Millilitres", {M(0.001L)}},
    {evtKilolitres, "Kilolitres", {M(1000)}},
    {evtDeciLitres, "Decilitres", {M(0.1L)}},
    {evtCentilitres, "Centilitres", {M(0.01L)}},
    {evtPintsUK, "Pints (UK)", {M(UKPint)}},
    {evtPintsUS, "Pints (US)", {M(USPint), M(UKPint)}},
    {evtQuartsUK, "Quarts (UK)", {M(2), M(UKPint)}},
    {evtQuartsUS, "Quarts (US)", {M(2), M(USPint), M(UKPint)}},
    {evtGallonsUK, "Gallons (UK)", {M(8), M(UKPint)}},
    {evtGallonsUS, "Gallons (US)", {M(8), M(USPint), M(UKPint)}},
    {evtGillsUK, "Gills (UK)", {M(UKPint), D(4)}},
    {evtGillsUS, "Gills (US)", {D(4), M(USPint), M(UKPint)}},
    {evtFluidOuncesUK, "Fluid Ounces (UK)", {D(20), M(UKPint)}},
    {evtFluidOuncesUS, "Fluid Ounces (US)", {D(16), M(USPint), M(UKPint)}},
    {evtFluidDramsUK, "Fluid Drams (UK)", {D(160), M(UKPint)}},
    {evtFluidDramsUS, "Fluid Drams (US)", {D(128), M(USPint), M(UKPint)}},
    {evtTeaspoonUS, "Teaspoon (US)", {M(4), D(3), D(128), M(USPint), M(UKPint)}},
    {evtTeaspoonUK, "Teaspoon (UK)", {M(1.0208L), D(160), M(UKPint)}},
    {evtTeaspoonMetric, "Teaspoon (Metric)", {D(200)}},
    {evtDessertspoonUS, "Dessertspoon (US)", {M(2), M(4), D(3), D(128), M(USPint), M(UKPint)}},
    {evtDessertspoonUK, "Dessertspoon (UK)", {M(2), M(1.0208L), D(160), M(UKPint)}},
    {evtDessertspoonMetric, "Dessertspoon (Metric)", {M(2), D(200)}},
    {evtTablespoonUS, "Tablespoon (US)", {M(3), M(4), D(3), D(128), M(USPint), M(UKPint)}},
    {evtTablespoonUK, "Tablespoon (UK)", {M(4), M(1.0208L), D(160), M(UKPint)}},
    {evtTablespoonMetricAus, "Tablespoon (Metric Australia)", {M(0.02L)}},
    {evtTablespoonMetricOther, "Tablespoon (Metric Other)", {M(0.015L)}},
    {evtCubicCentimetres, "Cubic Centimetres", {D(1000)}},
    {evtCubicMetres, "Cubic Metres", {M(1000000), D(1000)}},
    {evtPintsUKDry, "Pints (UK Dry)", {M(UKPint)}},
    {evtPintsUSDry, "Pints (US Dry)", {M(USDryPint), D(1000)}},
    {evtQuartsUKDry, "Quarts (UK Dry)", {M(2), M(UKPint)}},
    {evtQuartsUSDry, "Quarts (US Dry)", {M(2), M(USDryPint), D(1000)}},
    {evtGallonsUKdry, "Gallons (UK Dry)", {M(8), M(UKPint)}},
    {evtGallonsUSDry, "Gallons (US Dry)", {M(8), M(USDryPint), D(1000)}},
    {evtPecksUK, "Pecks (UK)", {M(2), M(8), M(UKPint)}},
    {evtPecksUS, "Pecks (US)", {M(2), M(8), M(USDryPint), D(1000)}},
    {evtBushellsUK, "Bushels (UK)", {M(8), M(8), M(UKPint)}},
    {evtBushellsUS, "Bushels (US)", {M(8), M(8), M(USDryPint), D(1000)}},
    {evtBarrelsOil, "Barrels (Oil)", {M(42), M(8), M(USPint), M(UKPint)}},
    {evtBarrelsDry, "Barrels (Dry)", {M(7056), M(CuInch), D(1000)}},
    {evtBarrelsLiquid, "Barrels (Liquid)", {M(31.5L), M(8), M(USPint), M(UKPint)}},
    {evtBarrelsBeer, "Barrels (Beer)", {M(43.24L), M(8), M(USPint), M(UKPint)}},
    {evtCubicInches, "Cubic Inches", {M(CuInch), D(1000)}},
    {evtCubicFeet, "Cubic Feet", {M(1728), M(CuInch), D(1000)}},
    {evtCubicYards, "Cubic Yards", {M(46656), M(CuInch), D(1000)}},
    {evtCupsMetric, "Cups (Metric)", {M(0.25L)}},
    {evtCupsUS, "Cups (US)", {M(8), D(16), M(USPint), M(UKPint)}},
    {evtMegaGallonsUK, "MegaGallons (UK)", {M(1000000), M(8), M(UKPint)}},
    {evtMegaGallonsUS, "MegaGallons (US)", {M(1000000), M(8), M(USPint), M(UKPint)}},
    {evtAcreFeet, "Acre-Feet", {M(43560), M(1728), M(CuInch), D(1000)}},
    {evtAcreInches, "Acre-Inches", {M(3630), M(1728), M(CuInch), D(1000)}},
    {evtCubicMicrons, "Cubic Microns", {M(1e-12L), D(1000)}},
};

inline constexpr TNmChainRow<7> FuelRows[] = {
    {eftKPL, "KPL", {}},
    {eftKilometresPerLitre, "Kilometres per Litre", {}},
    {eftLitresPer100Kilometres, "Litres per 100 Kilometres", {}},
    {eftMilesPerLitre, "Miles per Litre", {M(1760), M(36), M(Inch), D(1000)}},
    {eftMilesPerGallonUK, "Miles per Gallon (UK)", {M(1760), M(36), M(Inch), D(1000), D(UKPint), D(8)}},
    {eftMilesPerGallonUS, "Miles per Gallon (US)", {M(1760), M(36), M(Inch), D(1000), D(UKPint), D(USPint), D(8)}},
    {eftMPGUK, "MPG (UK)", {M(1760), M(36), M(Inch), D(1000), D(UKPint), D(8)}},
    {eftMPGUS, "MPG (US)", {M(1760), M(36), M(Inch), D(1000), D(UKPint), D(USPint), D(8)}},
};

inline constexpr TNmChainRow<2> AngleRows[] = {
    {eatRadians, "Radians", {}},
    {eatMilliradians, "MilliRadians", {D(1000)}},
    {eatDegrees, "Degrees", {M(PiOver180)}},
    {eatGrads, "Grads", {M(0.005L), M(Pi)}},
    {eatMinutes, "Minutes", {D(60), M(PiOver180)}},
    {eatSeconds, "Seconds", {D(3600), M(PiOver180)}},
};

inline constexpr TNmChainRow<2> TimeRows[] = {
    {ettDays, "Days", {}},
    {ettHours, "Hours", {D(24)}},
    {ettMinutes, "Minutes", {D(1440)}},
    {ettSeconds, "Seconds", {D(86400)}},
    {ettWeeks, "Weeks", {M(7)}},
    {ettFortnights, "Fortnights", {M(14)}},
    {ettMonths, "Months (Synodic)", {M(29.53059L)}},
    {ettMonths28, "Months (28 days)", {M(28)}},
    {ettMonths30, "Months (30 days)", {M(30)}},
    {ettSiderealDays, "Sidereal Days", {M(23.93446972222222222L), D(24)}},
    {ettYears, "Years (Tropical)", {M(365.242191L)}},
    {ettYears360, "Years (360 days)", {M(360)}},
    {ettYears365, "Years (365 days)", {M(365)}},
    {ettYearsGregorian, "Years (Gregorian)", {M(365.2425L)}},
    {ettYearsJulian, "Years (Julian)", {M(365.25L)}},
    {ettMicroseconds, "Microseconds", {D(1000000), D(86400)}},
    {ettMilliseconds, "Milliseconds", {D(1000), D(86400)}},
};

inline constexpr TNmChainRow<2> ComputerRows[] = {
    {ectBytes, "Bytes", {}},
    {ectOctets, "Octets", {}},
    {ectBits, "Bits", {D(8)}},
    {ectNibbles, "Nibbles", {D(2)}},
    {ectBlocks, "Blocks", {M(512)}},
    {ectKiloBytes, "Kilobytes", {M(1024)}},
    {ectMegaBytes, "Megabytes", {M(1048576)}},
    {ectGigaBytes, "Gigabytes", {M(1073741824)}},
    {ectTeraBytes, "Terabytes", {M(1099511627776)}},
    {ectKibiBytes, "Kibibytes", {M(1024)}},
    {ectMebiBytes, "Mebibytes", {M(1048576)}},
    {ectGibiBytes, "Gibibytes", {M(1073741824)}},
    {ectTebiBytes, "Tebibytes", {M(1099511627776)}},
    {ectKiloBytes10, "Kilobytes (10)", {M(1000)}},
    {ectMegaBytes10, "Megabytes (10)", {M(1000000)}},
    {ectGigaBytes10, "Gigabytes (10)", {M(1000000000)}},
    {ectTeraBytes10, "Terabytes (10)", {M(1000000000000)}},
    {ectKilobits, "Kilobits (2)", {M(1024), D(8)}},
    {ectMegabits, "Megabits (2)", {M(1048576), D(8)}},
    {ectGigabits, "Gigabits (2)", {M(1073741824), D(8)}},
    {ectTerabits, "Terabits (2)", {M(1099511627776), D(8)}},
    {ectKibibits, "Kibibits", {M(1024), D(8)}},
    {ectMebibits, "Mebibits", {M(1048576), D(8)}},
    {ectGibibits, "Gibibits", {M(1073741824), D(8)}},
    {ectTebibits, "Tebibits", {M(1099511627776), D(8)}},
    {ectKilobits10, "Kilobits (10)", {M(1000), D(8)}},
    {ectMegabits10, "Megabits (10)", {M(1000000), D(8)}},
    {ectGigabits10, "Gigabits (10)", {M(1000000000), D(8)}},
    {ectTerabits10, "Terabits (10)", {M(1000000000000), D(8)}},
    {ectAudioMinutes, "Minutes (Audio CD)", {M(10584000)}},  // 44100 samples/s, 2 channels, 2 bytes, 60 s
};

inline constexpr TNmChainRow<10> PressureRows[] = {
    {eptPascals, "Pascals", {}},
    {eptKilopascals, "Kilopascals", {M(1000)}},
    {eptMegapascals, "Megapascals", {M(1000000)}},
    {eptBars, "Bars", {M(100000)}},
    {eptMillibars, "Millibars", {M(0.001L), M(100000)}},
    {eptHectobars, "Hectobars", {M(100), M(100000)}},
    {eptAtmospheres, "Atmospheres", {M(Atmosphere)}},
    {eptMillimetresOfMercury0C, "Millimetres of Mercury at 0 C", {M(MmHg)}},
    {eptCentimetresOfMercury0C, "Centimetres of Mercury at 0 C", {M(10), M(MmHg)}},
    {eptInchesOfMercury0C, "Inches of Mercury at 0 C", {M(Inch), M(1000), M(MmHg)}},
    {eptTorrs, "Torrs", {D(760), M(Atmosphere)}},
    {eptPoundsPerSqInch, "Pounds per Sq Inch", {M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptPSI, "PSI", {M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptPoundsPerSqFoot, "Pounds per Sq Foot", {D(144), M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptShortTonsPerSqFoot, "Tons (Short) per Sq Foot", {M(2000), D(144), M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptShortTonsPerSqInch, "Tons (Short) per Sq Inch", {M(2000), M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptTonsPerSqFoot, "Tons per Sq Foot", {M(2240), D(144), M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptTonsPerSqInch, "Tons per Sq Inch", {M(2240), M(Pound), D(SqInch), M(10000), M(Gravity)}},
    {eptDynesPerSqCentimetre, "Dynes per Sq Centimetre", {M(0.1L)}},
    {eptDynesPerSqMetre, "Dynes per Sq Metre", {M(0.00001L)}},
    {eptGramsPerSqCentimetre, "Grams per Sq Centimetre", {M(10000), M(0.001L), M(Gravity)}},
    {eptGramsPerSqMetre, "Grams per Sq Metre", {M(0.001L), M(Gravity)}},
    {eptKilogramsPerSqCentimetre, "Kilograms per Sq Centimetre", {M(10000), M(Gravity)}},
    {eptKilogramsPerSqMetre, "Kilograms per Sq Metre", {M(Gravity)}},
    {eptTonnesPerSqCentimetre, "Tonnes per Sq Centimetre", {M(1000), M(10000), M(Gravity)}},
    {eptTonnesPerSqMetre, "Tonnes per Sq Metre", {M(1000), M(Gravity)}},
    {eptNewtonsPerSqMetre, "Newtons per Sq Metre", {}},
    {eptMillimetresOfWater4C, "Millimetres of Water at 4 C", {D(10), D(Inch), D(100), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptCentimetresOfWater4C, "Centimetres of Water at 4 C", {D(Inch), D(100), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptMetresOfWater4C, "Metres of Water at 4 C", {M(100), D(Inch), D(100), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptFeetOfWater4C, "Feet of Water at 4 C", {M(12), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptFeetOfSeaWater, "Feet of Sea Water", {D(0.97418L), M(12), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptMetresOfSeaWater, "Metres of Sea Water", {D(0.97418L), M(100), D(Inch), D(100), M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptInchesOfWater4C, "Inches of Water at 4 C", {M(0.073554L), M(Inch), M(100), M(10), D(760), M(Atmosphere)}},
    {eptGigapascals, "Gigapascals", {M(1000000000)}},
    {eptNanonewtonsPerSqMicron, "Nanonewtons per Sq Micron", {M(1000)}},
};

inline constexpr TNmChainRow<5> VelocityRows[] = {
    {evtMetresPerSec, "Metres per Second", {}},
    {evtMetresPerMin, "Metres per Minute", {D(60)}},
    {evtMetresPerHr, "Metres per Hour", {D(3600)}},
    {evtCentimetresPerSec, "Centimetres per Second", {M(0.01L)}},
    {evtCentimetresPerMin, "Centimetres per Minute", {D(60), M(0.01L)}},
    {evtCentimetresPerHr, "Centimetres per Hour", {D(3600), M(0.01L)}},
    {evtKilometresPerSec, "Kilometres per Second", {M(1000)}},
    {evtKilometresPerMin, "Kilometres per Minute", {D(60), M(1000)}},
    {evtKilometresPerHr, "Kilometres per Hour", {D(3600), M(1000)}},
    {evtKPH, "KPH", {D(3600), M(1000)}},
    {evtMilesPerSec, "Miles per Second", {M(5280), M(12), M(Inch)}},
    {evtMilesPerMin, "Miles per Minute", {M(5280), D(60), M(12), M(Inch)}},
    {evtMilesPerHr, "Miles per Hour", {M(5280), D(3600), M(12), M(Inch)}},
    {evtMPH, "MPH", {M(5280), D(3600), M(12), M(Inch)}},
    {evtFeetPerSec, "Feet per Second", {M(12), M(Inch)}},
    {evtFeetPerMin, "Feet per Minute", {D(60), M(12), M(Inch)}},
    {evtFeetPerHr, "Feet per Hour", {D(3600), M(12), M(Inch)}},
    {evtKnotsUK, "Knots (UK)", {M(6080), D(3), M(36), M(Inch), D(3600)}},  // 6080 feet per hour
    {evtKnotsUS, "Knots (US)", {M(1852), D(3600)}},  // one nautical mile an hour
    {evtInchesPerSec, "Inches per Second", {M(Inch)}},
    {evtInchesPerMin, "Inches per Minute", {D(12), D(60), M(12), M(Inch)}},
    {evtInchesPerHr, "Inches per Hour", {D(3600), M(Inch)}},
    {evtSpeedOfLight, "Speed of Light", {M(299792458)}},
    {evtSpeedOfSound, "Speed of Sound (Dry Air at Sea Level)", {M(SpeedOfSound)}},
    {evtMach, "Mach", {M(SpeedOfSound)}},
    {evtMicronsPerSec, "Microns per Second", {M(0.000001L)}},
    {evtMicronsPerMicrosecond, "Microns per Microsecond", {}},
};

inline constexpr TNmChainRow<2> AccelRows[] = {
    {eatMetresPerSec2, "Metres per Second Squared", {}},
    {eatCentimetresPerSec2, "Centimetres per Second Squared", {M(0.01L)}},
    {eatFeetPerSec2, "Feet per Second Squared", {M(12), M(Inch)}},
    {eatInchesPerSec2, "Inches per Second Squared", {M(Inch)}},
    {eatGravity, "Gravity", {M(Gravity)}},
};

inline constexpr TNmChainRow<3> ForceRows[] = {
    {eftNewtons, "Newtons", {}},
    {eftMillinewtons, "Millinewtons", {M(0.001L)}},
    {eftKilonewtons, "Kilonewtons", {M(1000)}},
    {eftMeganewtons, "Meganewtons", {M(1000000)}},
    {eftGiganewtons, "Giganewtons", {M(1000000000)}},
    {eftDynes, "Dynes", {M(0.00001L)}},
    {eftKilogramsForce, "Kilograms Force", {M(Gravity)}},
    {eftGramsForce, "Grams Force", {M(0.001L), M(Gravity)}},
    {eftPoundsForce, "Pounds Force", {M(Pound), M(Gravity)}},
    {eftOuncesForce, "Ounces Force", {D(16), M(Pound), M(Gravity)}},
    {eftPoundals, "Poundals", {D(Gravity / Inch / 12), M(Pound), M(Gravity)}},
    {eftTonnesForce, "Tonnes Force", {M(1000), M(Gravity)}},
    {eftTonsForce, "Tons Force", {M(2240), M(Pound), M(Gravity)}},
    {eftShortTonsForce, "Tons (Short) Force", {M(2000), M(Pound), M(Gravity)}},
    {eftJoulesPerMetre, "Joules per Metre", {}},
    {eftNanonewtons, "Nanonewtons", {M(1e-9L)}},
};

inline constexpr TNmChainRow<2> EnergyRows[] = {
    {eetJoules, "Joules", {}},
    {eetMillijoules, "Millijoules", {M(0.001L)}},
    {eetKilojoules, "Kilojoules", {M(1000)}},
    {eetMegajoules, "Megajoules", {M(1000000)}},
    {eetGigajoules, "Gigajoules", {M(1000000000)}},
    {eetErgs, "Ergs", {M(0.0000001L)}},
    {eetCaloriesIT, "Calories (IT)", {M(4.1868L)}},
    {eetCaloriesTh, "Calories (Thermo-Chemical)", {M(4.184L)}},
    {eetCaloriesMean, "Calories (Mean)", {M(4.19002L)}},
    {eetCalories15C, "Calories (15 C)", {M(4.1858L)}},
    {eetCalories20C, "Calories (20 C)", {M(4.1819L)}},
    {eetKilocaloriesIT, "Kilocalories (IT)", {M(1000), M(4.1868L)}},
    {eetKilocaloriesTh, "Kilocalories (Thermo-Chemical)", {M(1000), M(4.184L)}},
    {eetKilocaloriesMean, "Kilocalories (Mean)", {M(1000), M(4.19002L)}},
    {eetKilocalories15C, "Kilocalories (15 C)", {M(1000), M(4.1858L)}},
    {eetKilocalories20C, "Kilocalories (20 C)", {M(1000), M(4.1819L)}},
    {eetBritishThermalUnitsIT, "British Thermal Units (IT)", {M(BtuIT)}},
    {eetBritishThermalUnitsTh, "British Thermal Units (Thermo-Chemical)", {M(BtuTh)}},
    {eetBritishThermalUnitsMean, "British Thermal Units (Mean)", {M(1055.87L)}},
    {eetThermsIT, "Therms (IT)", {M(100000), M(BtuIT)}},
    {eetThermsTh, "Therms (Thermo-Chemical)", {M(100000), M(BtuTh)}},
    {eetThermsMean, "Therms (Mean)", {M(100000), M(1055.87L)}},
    {eetThermies, "Thermies", {M(1000000), M(4.1858L)}},
    {eetNewtonMetres, "Newton Metres", {}},
    {eetFootPounds, "Foot-Pounds", {M(FootPound)}},
    {eetFootPoundals, "Foot-Poundals", {M(FootPoundal)}},
    {eetKilogramMetres, "Kilogram Metres", {M(Gravity)}},
    {eetWattSeconds, "Watt Seconds", {}},
    {eetWattMinutes, "Watt Minutes", {M(60)}},
    {eetWattHours, "Watt Hours", {M(3600)}},
    {eetKilowattSeconds, "Kilowatt Seconds", {M(1000)}},
    {eetKilowattMinutes, "Kilowatt Minutes", {M(1000), M(60)}},
    {eetKilowattHours, "Kilowatt Hours", {M(1000), M(3600)}},
    {eetElectronVolts, "Electron Volts", {M(ElectronVolt)}},
    {eetKiloElectronVolts, "Kilo-Electron Volts", {M(1000), M(ElectronVolt)}},
    {eetMegaElectronVolts, "Mega-Electron Volts", {M(1000000), M(ElectronVolt)}},
    {eetGigaElectronVolts, "Giga-Electron Volts", {M(1000000000), M(ElectronVolt)}},
    {eetHorsepowerSeconds, "Horsepower Seconds", {M(MechanicalHorsepower)}},
    {eetHorsepowerMinutes, "Horsepower Minutes", {M(MechanicalHorsepower), M(60)}},
    {eetHorsepowerHours, "Horsepower Hours", {M(MechanicalHorsepower), M(3600)}},
};

inline constexpr TNmChainRow<3> PowerRows[] = {
    {eptWatts, "Watts", {}},
    {eptKilowatts, "Kilowatts", {M(1000)}},
    {eptMegawatts, "Megawatts", {M(1000000)}},
    {eptGigawatts, "Gigawatts", {M(1000000000)}},
    {eptHorsepower, "Horsepower", {M(MechanicalHorsepower)}},
    {eptHorsepowerMetric, "HorsePower, Metric", {M(75), M(Gravity)}},
    {eptFootPoundsPerSecond, "Foot-Pounds per Second", {M(FootPound)}},
    {eptKilogramMetresPerSecond, "Kilogram Metres per Second", {M(Gravity)}},
    {eptJoulesPerSecond, "Joules per Second", {}},
    {eptJoulesPerMinute, "Joules per Minute", {D(60)}},
    {eptJoulesPerHour, "Joules per Hour", {D(3600)}},
    {eptCaloriesITPerSecond, "Calories (IT) per Second", {M(4.1868L)}},
    {eptCaloriesITPerMinute, "Calories (IT) per Minute", {M(4.1868L), D(60)}},
    {eptCaloriesITPerHour, "Calories (IT) per Hour", {M(4.1868L), D(3600)}},
    {eptCaloriesThPerSecond, "Calories (Th) per Second", {M(4.184L)}},
    {eptCaloriesThPerMinute, "Calories (Th) per Minute", {M(4.184L), D(60)}},
    {eptCaloriesThPerHour, "Calories (Th) per Hour", {M(4.184L), D(3600)}},
    {eptKilocaloriesITPerSecond, "Kilocalories (IT) per Second", {M(1000), M(4.1868L)}},
    {eptKilocaloriesITPerMinute, "Kilocalories (IT) per Minute", {M(1000), M(4.1868L), D(60)}},
    {eptKilocaloriesITPerHour, "Kilocalories (IT) per Hour", {M(1000), M(4.1868L), D(3600)}},
    {eptKilocaloriesThPerSecond, "Kilocalories (Th) per Second", {M(1000), M(4.184L)}},
    {eptKilocaloriesThPerMinute, "Kilocalories (Th) per Minute", {M(1000), M(4.184L), D(60)}},
    {eptKilocaloriesThPerHour, "Kilocalories (Th) per Hour", {M(1000), M(4.184L), D(3600)}},
};

inline constexpr TNmChainRow<6> FlowRows[] = {
    {eftLitresPerSecond, "Litres per Second", {}},
    {eftLitresPerMinute, "Litres per Minute", {D(60)}},
    {eftLitresPerHour, "Litres per Hour", {D(3600)}},
    {eftMillilitresPerSecond, "Millilitres per Second", {M(0.001L)}},
    {eftMillilitresPerMinute, "Millilitres per Minute", {M(0.001L), D(60)}},
    {eftMillilitresPerHour, "Millilitres per Hour", {M(0.001L), D(3600)}},
    {eftKilolitresPerSecond, "Kilolitres per Second", {M(1000)}},
    {eftKilolitresPerMinute, "Kilolitres per Minute", {M(1000), D(60)}},
    {eftKilolitresPerHour, "Kilolitres per Hour", {M(1000), D(3600)}},
    {eftGallonsUKPerSecond, "Gallons (UK) per Second", {M(8), M(UKPint)}},
    {eftGallonsUKPerMinute, "Gallons (UK) per Minute", {M(8), M(UKPint), D(60)}},
    {eftGallonsUKPerHour, "Gallons (UK) per Hour", {M(8), M(UKPint), D(3600)}},
    {eftGallonsUSPerSecond, "Gallons (US) per Second", {M(8), M(USPint), M(UKPint)}},
    {eftGallonsUSPerMinute, "Gallons (US) per Minute", {M(8), M(USPint), M(UKPint), D(60)}},
    {eftGallonsUSPerHour, "Gallons (US) per Hour", {M(8), M(USPint), M(UKPint), D(3600)}},
    {eftFluidOuncesUKPerSecond, "Fluid Ounces (UK) per Second", {D(20), M(UKPint)}},
    {eftFluidOuncesUKPerMinute, "Fluid Ounces (UK) per Minute", {D(20), M(UKPint), D(60)}},
    {eftFluidOuncesUKPerHour, "Fluid Ounces (UK) per Hour", {D(20), M(UKPint), D(3600)}},
    {eftFluidOuncesUSPerSecond, "Fluid Ounces (US) per Second", {D(16), M(USPint), M(UKPint)}},
    {eftFluidOuncesUSPerMinute, "Fluid Ounces (US) per Minute", {D(16), M(USPint), M(UKPint), D(60)}},
    {eftFluidOuncesUSPerHour, "Fluid Ounces (US) per Hour", {D(16), M(USPint), M(UKPint), D(3600)}},
    {eftCubicCentimetresPerSecond, "Cubic Centimetres per Second", {D(1000)}},
    {eftCubicCentimetresPerMinute, "Cubic Centimetres per Minute", {D(1000), D(60)}},
    {eftCubicCentimetresPerHour, "Cubic Centimetres per Hour", {D(1000), D(3600)}},
    {eftCubicMetresPerSecond, "Cubic Metres per Second", {M(1000000), D(1000)}},
    {eftCubicMetresPerMinute, "Cubic Metres per Minute", {M(1000000), D(1000), D(60)}},
    {eftCubicMetresPerHour, "Cubic Metres per Hour", {M(1000000), D(1000), D(3600)}},
    {eftCubicInchesPerSecond, "Cubic Inches per Second", {M(CuInch), D(1000)}},
    {eftCubicInchesPerMinute, "Cubic Inches per Minute", {M(CuInch), D(1000), D(60)}},
    {eftCubicInchesPerHour, "Cubic Inches per Hour", {M(CuInch), D(1000), D(3600)}},
    {eftCubicFeetPerSecond, "Cubic Feet per Second", {M(1728), M(CuInch), D(1000)}},
    {eftCubicFeetPerMinute, "Cubic Feet per Minute", {M(1728), M(CuInch), D(1000), D(60)}},
    {eftCubicFeetPerHour, "Cubic Feet per Hour", {M(1728), M(CuInch), D(1000), D(3600)}},
    {eftCubicYardsPerSecond, "Cubic Yards per Second", {M(46656), M(CuInch), D(1000)}},
    {eftCubicYardsPerMinute, "Cubic Yards per Minute", {M(46656), M(CuInch), D(1000), D(60)}},
    {eftCubicYardsPerHour, "Cubic Yards per Hour", {M(46656), M(CuInch), D(1000), D(3600)}},
    {eftMegaGallonsUKPerYear, "MegaGallons (UK) per Year (365 days)", {M(1000000), D(8760), M(8), M(UKPint), D(3600)}},
    {eftMegaGallonsUSPerYear, "MegaGallons (US) per Year (365 days)", {M(1000000), D(8760), M(8), M(USPint), M(UKPint), D(3600)}},
    {eftAcreFeetPerYear, "Acre-Feet per Year (365 days)", {M(43560), M(1728), M(CuInch), D(1000), D(31536000)}},
    {eftAcreFeetPerDay, "Acre-Feet per Day", {M(43560), M(1728), M(CuInch), D(1000), D(86400)}},
    {eftAcreInchesPerDay, "Acre-Inches per Day", {M(3630), M(1728), M(CuInch), D(1000), D(86400)}},
};

inline constexpr TNmChainRow<3> FlowMassRows[] = {
    {eftKilogramsPerSecond, "Kilograms per Second", {}},
    {eftKilogramsPerMinute, "Kilograms per Minute", {D(60)}},
    {eftKilogramsPerHour, "Kilograms per Hour", {D(3600)}},
    {eftGramsPerSecond, "Grams per Second", {M(0.001L)}},
    {eftGramsPerMinute, "Grams per Minute", {M(0.001L), D(60)}},
    {eftGramsPerHour, "Grams per Hour", {M(0.001L), D(3600)}},
    {eftPoundsPerSecond, "Pounds per Second", {M(Pound)}},
    {eftPoundsPerMinute, "Pounds per Minute", {M(Pound), D(60)}},
    {eftPoundsPerHour, "Pounds per Hour", {M(Pound), D(3600)}},
    {eftOuncesPerSecond, "Ounces per Second", {D(16), M(Pound)}},
    {eftOuncesPerMinute, "Ounces per Minute", {D(16), M(Pound), D(60)}},
    {eftOuncesPerHour, "Ounces per Hour", {D(16), M(Pound), D(3600)}},
    {eftSlugsPerSecond, "Slugs per Second", {M(32.17405L), M(Pound)}},
    {eftSlugsPerMinute, "Slugs per Minute", {M(32.17405L), M(Pound), D(60)}},
    {eftSlugsPerHour, "Slugs per Hour", {M(32.17405L), M(Pound), D(3600)}},
};

inline constexpr TNmChainRow<5> TorqueRows[] = {
    {ettNewtonMetres, "Newton Metres", {}},
    {ettDyneCentimetres, "Dyne Centimetres", {M(0.00001L), M(0.01L)}},
    {ettGramCentimetres, "Gram Centimetres", {M(Gravity), M(0.00001L)}},
    {ettKilogramMetres, "Kilogram Metres", {M(Gravity)}},
    {ettOunceInches, "Ounce Inches", {D(16), M(Pound), M(Gravity), M(Inch)}},
    {ettPoundInches, "Pound Inches", {M(Pound), M(Gravity), M(Inch)}},
    {ettPoundFeet, "Pound Feet", {M(Pound), M(Gravity), M(12), M(Inch)}},
    {ettPoundalFeet, "Poundal Feet", {D(Gravity / Inch / 12), M(Pound), M(Gravity), M(12), M(Inch)}},
    {ettTonFeet, "Ton Feet", {M(2240), M(Pound), M(Gravity), M(12), M(Inch)}},
    {ettShortTonFeet, "Ton (Short) Feet", {M(2000), M(Pound), M(Gravity), M(12), M(Inch)}},
    {ettTonneMetres, "Tonne Metres", {M(1000), M(Gravity)}},
    {ettNewtonMicrons, "Newton Microns", {M(0.000001L)}},
    {ettNanonewtonMetres, "Nanonewton Metres", {M(1e-9L)}},
    {ettNanonewtonMicrons, "Nanonewton Microns", {M(1e-15L)}},
};

inline constexpr TNmChainRow<2> RActiveRows[] = {
    {ertBecquerels, "Becquerels", {}},
    {ertKilobecquerels, "Kilobecquerels", {M(1000)}},
    {ertMegabecquerels, "Megabecquerels", {M(1000000)}},
    {ertGigabecquerels, "Gigabecquerels", {M(1000000000)}},
    {ertCuries, "Curies", {M(Curie)}},  // 3.7e10 becquerels by definition
    {ertMillicuries, "Millicuries", {D(1000), M(Curie)}},
};

inline constexpr TNmChainRow<2> IlluminationRows[] = {
    {eitLux, "Lux", {}},
    {eitLumensPerSqM, "Lumens per Sq Metre", {}},
    {eitMetreCandles, "Metre-Candles", {}},
    {eitFootCandles, "Foot-Candles", {M(10000 / SqInch / 144)}},
    {eitPhots, "Phots", {M(10000)}},
    {eitMilliPhots, "MilliPhots", {D(1000), M(10000)}},
    {eitNoonSun, "Noon-Day Sun Brightness", {M(10000 / SqInch / 144), M(10000)}},
    {eitLumensPerSqFt, "Lumens per Sq Foot", {M(10000 / SqInch / 144)}},
    {eitNox, "Nox", {D(1000)}},
};

inline constexpr TNmChainRow<1> LuminousRows[] = {
    {eltCandela, "Candela", {}},
    {eltCandles, "Candles (International)", {M(1.01937L)}},
    {eltHefnerUnits, "Hefner Units", {M(0.903L)}},
    {eltViolle, "Violle", {M(20.4L)}},
    {eltLumensPerSteradian, "Lumens per Steradian", {}},
};

inline constexpr TNmChainRow<3> LuminanceRows[] = {
    {eltCandelaPerSqM, "Candela per Sq Metre", {}},
    {eltCandelaPerSqCm, "Candela per Sq Centimetre", {M(10000)}},
    {eltCandelaPerSqFt, "Candela per Sq Foot", {D(144 * SqInch / 10000)}},
    {eltLamberts, "Lamberts", {M(10000), D(Pi)}},
    {eltMillilamberts, "Millilamberts", {D(1000), M(10000), D(Pi)}},
    {eltFootLamberts, "Foot-Lamberts", {M(0.0001L * 10000 / SqInch / 144), M(10000), D(Pi)}},
    {eltNits, "Nits", {}},
    {eltStilbs, "Stilbs", {M(10000)}},  // one candela per square centimetre
};

inline constexpr TNmChainRow<2> LumFluxRows[] = {
    {eltLumens, "Lumens", {}},
    {eltCandelaSteradians, "Candela Steradians", {}},
    {eltCandlepowerSpherical, "Candle Power (Spherical)", {M(4), M(Pi)}},
};

inline constexpr TNmChainRow<2> AngVelRows[] = {
    {eatRadiansPerSec, "Radians per Second", {}},
    {eatRadiansPerMin, "Radians per Minute", {D(60)}},
    {eatRadiansPerHr, "Radians per Hour", {D(3600)}},
    {eatDegreesPerSec, "Degrees per Second", {M(PiOver180)}},
    {eatDegreesPerMin, "Degrees per Minute", {D(60), M(PiOver180)}},
    {eatDegreesPerHr, "Degrees per Hour", {D(3600), M(PiOver180)}},
    {eatRevPerSec, "Revolutions per Second", {M(TwoPi)}},
    {eatRevPerMin, "Revolutions per Minute", {D(60), M(TwoPi)}},
    {eatRevPerHr, "Revolutions per Hour", {D(3600), M(TwoPi)}},
    {eatRPM, "RPMs", {D(60), M(TwoPi)}},
    {eatRadiansPerMillisecond, "Radians per Millisecond", {M(1000)}},
    {eatRadiansPerMicrosecond, "Radians per Microsecond", {M(1000000)}},
    {eatDegreesPerMillisecond, "Degrees per Millisecond", {M(1000), M(PiOver180)}},
    {eatDegreesPerMicrosecond, "Degrees per Microsecond", {M(1000000), M(PiOver180)}},
};

inline constexpr TNmChainRow<3> DensityRows[] = {
    {edtKgPerCuM, "Kilograms per Cubic Metre", {}},
    {edtKgPerCuCm, "Kilograms per Cubic Centimetre", {M(1000000)}},
    {edtGPerCuM, "Grams per Cubic Metre", {M(0.000001L), M(1000)}},
    {edtGPerCuCm, "Grams per Cubic Centimetre", {M(1000)}},
    {edtLbsPerCuFt, "Pounds per Cubic Foot", {M(Pound), D(1728 * CuInch / 1000000)}},
    {edtLbsPerCuIn, "Pounds per Cubic Inch", {M(1728), M(Pound), D(1728 * CuInch / 1000000)}},
    {edtOzsPerCuFt, "Ounces per Cubic Foot", {D(16), M(Pound), D(1728 * CuInch / 1000000)}},
    {edtOzsPerCuIn, "Ounces per Cubic Inch", {M(108), M(Pound), D(1728 * CuInch / 1000000)}},
    {edtPgPerCuMicron, "Picograms per Cubic Micron", {M(1000)}},  // 1e-15 kg in 1e-18 cubic metres
};
// clang-format on

}  // namespace numora::detail
