#pragma once
// Unit conversion for 25 unit types. Every unit converts to the base unit of its type and
// back; a conversion from A to B goes A -> base -> B. All values are extended and every
// step of a conversion is rounded to extended.
//
// Only temperature and fuel consumption can fail: their guards raise EMathError with a
// fixed message. Everything else is a pure scale factor.

#include <cstdint>
#include <string>
#include <string_view>

#include "numora/engine/NmMath.h"

namespace numora {

// The unit enumerations. Ordinals are stored by the convertors and attached to the
// window's list entries, so the order of the values never changes.

// Temperature, base: Celsius (ordinal 1).
enum TNmTempType : uint8_t { ettFahrenheit, ettCelsius, ettKelvin, ettReaumur, ettRankine };

// Distance, base: Metres.
enum TNmDistType : uint8_t {
  edtMetres,
  edtCentimetres,
  edtMillimetres,
  edtMicrons,
  edtMicrometres,
  edtNanometres,
  edtAngstroms,
  edtKilometres,
  edtFeet,
  edtMils,
  edtInches,
  edtYards,
  edtMiles,
  edtFathoms,
  edtNauticalMilesUK,
  edtNauticalMilesUS,
  edtNauticalMilesInt,
  edtAdmiraltyMiles,
  edtRomanMiles,
  edtRomanFeet,
  edtUnciae,
  edtScottishMiles,
  edtIrishMiles,
  edtChains,
  edtEngChains,
  edtRods,
  edtLinks,
  edtEngLinks,
  edtHands,
  edtFeetUSSurvey,
  edtThous,
  edtFurlongs,
  edtLeaguesUKLand,
  edtLeaguesUKSea,
  edtLeaguesUS,
  edtAstronomicalUnits,
  edtLightYears,
  edtLightYears365,
  edtParsecs,
  edtPoints,
  edtPicas,
  edtLightSeconds,
  edtLightMinutes,
  edtLightHours,
  edtLightDays
};

// Mass, base: Kilograms.
enum TNmMassType : uint8_t {
  emtKilograms,
  emtGrams,
  emtMilligrams,
  emtTonnes,
  emtPounds,
  emtOunces,
  emtStones,
  emtQuarters,
  emtShortQuarters,
  emtTons,
  emtShortTons,
  emtHundredWeights,
  emtShortHundredWeights,
  emtDrams,
  emtGrains,
  emtScruples,
  emtMetricGrains,
  emtCarats,
  emtPoints,
  emtTroyPounds,
  emtTroyOunces,
  emtRomanOunces,
  emtRomanPounds,
  emtPennyweights,
  emtSlugs,
  emtZentners,
  emtPfund,
  emtLivre,
  emtMicrograms,
  emtNanograms,
  emtPicograms
};

// Area, base: Square Metres.
enum TNmAreaType : uint8_t {
  eatSqMetres,
  eatSqCentimetres,
  eatSqMillimetres,
  eatSqKilometres,
  eatSqInches,
  eatSqFeet,
  eatSqYards,
  eatSqMiles,
  eatHectares,
  eatAres,
  eatAcres,
  eatRood,
  eatDunams,
  eatTsubo,
  eatTatami,
  eatPerches,
  eatSqMicrons,
  eatSqChains,
  eatSqLinks,
  eatSqRods,
  eatSqFurlongs
};

// Volume, base: Litres.
enum TNmVolType : uint8_t {
  evtLitres,
  evtMillilitres,
  evtKilolitres,
  evtDeciLitres,
  evtCentilitres,
  evtPintsUK,
  evtPintsUS,
  evtQuartsUK,
  evtQuartsUS,
  evtGallonsUK,
  evtGallonsUS,
  evtGillsUK,
  evtGillsUS,
  evtFluidOuncesUK,
  evtFluidOuncesUS,
  evtFluidDramsUK,
  evtFluidDramsUS,
  evtTeaspoonUS,
  evtTeaspoonUK,
  evtTeaspoonMetric,
  evtDessertspoonUS,
  evtDessertspoonUK,
  evtDessertspoonMetric,
  evtTablespoonUS,
  evtTablespoonUK,
  evtTablespoonMetricAus,
  evtTablespoonMetricOther,
  evtCubicCentimetres,
  evtCubicMetres,
  evtPintsUKDry,
  evtPintsUSDry,
  evtQuartsUKDry,
  evtQuartsUSDry,
  evtGallonsUKdry,
  evtGallonsUSDry,
  evtPecksUK,
  evtPecksUS,
  evtBushellsUK,
  evtBushellsUS,
  evtBarrelsOil,
  evtBarrelsDry,
  evtBarrelsLiquid,
  evtBarrelsBeer,
  evtCubicInches,
  evtCubicFeet,
  evtCubicYards,
  evtCupsMetric,
  evtCupsUS,
  evtMegaGallonsUK,
  evtMegaGallonsUS,
  evtAcreFeet,
  evtAcreInches,
  evtCubicMicrons
};

// Pressure, base: Pascals.
enum TNmPressureType : uint8_t {
  eptPascals,
  eptKilopascals,
  eptMegapascals,
  eptBars,
  eptMillibars,
  eptHectobars,
  eptAtmospheres,
  eptMillimetresOfMercury0C,
  eptCentimetresOfMercury0C,
  eptInchesOfMercury0C,
  eptTorrs,
  eptPoundsPerSqInch,
  eptPSI,
  eptPoundsPerSqFoot,
  eptShortTonsPerSqFoot,
  eptShortTonsPerSqInch,
  eptTonsPerSqFoot,
  eptTonsPerSqInch,
  eptDynesPerSqCentimetre,
  eptDynesPerSqMetre,
  eptGramsPerSqCentimetre,
  eptGramsPerSqMetre,
  eptKilogramsPerSqCentimetre,
  eptKilogramsPerSqMetre,
  eptTonnesPerSqCentimetre,
  eptTonnesPerSqMetre,
  eptNewtonsPerSqMetre,
  eptMillimetresOfWater4C,
  eptCentimetresOfWater4C,
  eptMetresOfWater4C,
  eptFeetOfWater4C,
  eptFeetOfSeaWater,
  eptMetresOfSeaWater,
  eptInchesOfWater4C,
  eptGigapascals,
  eptNanonewtonsPerSqMicron
};

// Velocity, base: Metres per Second.
enum TNmVelocityType : uint8_t {
  evtMetresPerSec,
  evtMetresPerMin,
  evtMetresPerHr,
  evtCentimetresPerSec,
  evtCentimetresPerMin,
  evtCentimetresPerHr,
  evtKilometresPerSec,
  evtKilometresPerMin,
  evtKilometresPerHr,
  evtKPH,
  evtMilesPerSec,
  evtMilesPerMin,
  evtMilesPerHr,
  evtMPH,
  evtFeetPerSec,
  evtFeetPerMin,
  evtFeetPerHr,
  evtKnotsUK,
  evtKnotsUS,
  evtInchesPerSec,
  evtInchesPerMin,
  evtInchesPerHr,
  evtSpeedOfLight,
  evtSpeedOfSound,
  evtMach,
  evtMicronsPerSec,
  evtMicronsPerMicrosecond
};

// Acceleration, base: Metres per Second Squared.
enum TNmAccelerationtype : uint8_t {
  eatMetresPerSec2,
  eatCentimetresPerSec2,
  eatFeetPerSec2,
  eatInchesPerSec2,
  eatGravity
};

// Force, base: Newtons.
enum TNmForceType : uint8_t {
  eftNewtons,
  eftMillinewtons,
  eftKilonewtons,
  eftMeganewtons,
  eftGiganewtons,
  eftDynes,
  eftKilogramsForce,
  eftGramsForce,
  eftPoundsForce,
  eftOuncesForce,
  eftPoundals,
  eftTonnesForce,
  eftTonsForce,
  eftShortTonsForce,
  eftJoulesPerMetre,
  eftNanonewtons
};

// Energy, base: Joules.
enum TNmEnergyType : uint8_t {
  eetJoules,
  eetMillijoules,
  eetKilojoules,
  eetMegajoules,
  eetGigajoules,
  eetErgs,
  eetCaloriesIT,
  eetCaloriesTh,
  eetCaloriesMean,
  eetCalories15C,
  eetCalories20C,
  eetKilocaloriesIT,
  eetKilocaloriesTh,
  eetKilocaloriesMean,
  eetKilocalories15C,
  eetKilocalories20C,
  eetBritishThermalUnitsIT,
  eetBritishThermalUnitsTh,
  eetBritishThermalUnitsMean,
  eetThermsIT,
  eetThermsTh,
  eetThermsMean,
  eetThermies,
  eetNewtonMetres,
  eetFootPounds,
  eetFootPoundals,
  eetKilogramMetres,
  eetWattSeconds,
  eetWattMinutes,
  eetWattHours,
  eetKilowattSeconds,
  eetKilowattMinutes,
  eetKilowattHours,
  eetElectronVolts,
  eetKiloElectronVolts,
  eetMegaElectronVolts,
  eetGigaElectronVolts,
  eetHorsepowerSeconds,
  eetHorsepowerMinutes,
  eetHorsepowerHours
};

// Power, base: Watts.
enum TNmPowerType : uint8_t {
  eptWatts,
  eptKilowatts,
  eptMegawatts,
  eptGigawatts,
  eptHorsepower,
  eptHorsepowerMetric,
  eptFootPoundsPerSecond,
  eptKilogramMetresPerSecond,
  eptJoulesPerSecond,
  eptJoulesPerMinute,
  eptJoulesPerHour,
  eptCaloriesITPerSecond,
  eptCaloriesITPerMinute,
  eptCaloriesITPerHour,
  eptCaloriesThPerSecond,
  eptCaloriesThPerMinute,
  eptCaloriesThPerHour,
  eptKilocaloriesITPerSecond,
  eptKilocaloriesITPerMinute,
  eptKilocaloriesITPerHour,
  eptKilocaloriesThPerSecond,
  eptKilocaloriesThPerMinute,
  eptKilocaloriesThPerHour
};

// Fuel consumption, base: kilometres per litre.
enum TNmFuelType : uint8_t {
  eftKPL,
  eftKilometresPerLitre,
  eftLitresPer100Kilometres,
  eftMilesPerLitre,
  eftMilesPerGallonUK,
  eftMilesPerGallonUS,
  eftMPGUK,
  eftMPGUS
};

// Volume flow, base: Litres per Second.
enum TNmFlowType : uint8_t {
  eftLitresPerSecond,
  eftLitresPerMinute,
  eftLitresPerHour,
  eftMillilitresPerSecond,
  eftMillilitresPerMinute,
  eftMillilitresPerHour,
  eftKilolitresPerSecond,
  eftKilolitresPerMinute,
  eftKilolitresPerHour,
  eftGallonsUKPerSecond,
  eftGallonsUKPerMinute,
  eftGallonsUKPerHour,
  eftGallonsUSPerSecond,
  eftGallonsUSPerMinute,
  eftGallonsUSPerHour,
  eftFluidOuncesUKPerSecond,
  eftFluidOuncesUKPerMinute,
  eftFluidOuncesUKPerHour,
  eftFluidOuncesUSPerSecond,
  eftFluidOuncesUSPerMinute,
  eftFluidOuncesUSPerHour,
  eftCubicCentimetresPerSecond,
  eftCubicCentimetresPerMinute,
  eftCubicCentimetresPerHour,
  eftCubicMetresPerSecond,
  eftCubicMetresPerMinute,
  eftCubicMetresPerHour,
  eftCubicInchesPerSecond,
  eftCubicInchesPerMinute,
  eftCubicInchesPerHour,
  eftCubicFeetPerSecond,
  eftCubicFeetPerMinute,
  eftCubicFeetPerHour,
  eftCubicYardsPerSecond,
  eftCubicYardsPerMinute,
  eftCubicYardsPerHour,
  eftMegaGallonsUKPerYear,
  eftMegaGallonsUSPerYear,
  eftAcreFeetPerYear,
  eftAcreFeetPerDay,
  eftAcreInchesPerDay
};

// Mass flow, base: Kilograms per Second.
enum TNmFlowMassType : uint8_t {
  eftKilogramsPerSecond,
  eftKilogramsPerMinute,
  eftKilogramsPerHour,
  eftGramsPerSecond,
  eftGramsPerMinute,
  eftGramsPerHour,
  eftPoundsPerSecond,
  eftPoundsPerMinute,
  eftPoundsPerHour,
  eftOuncesPerSecond,
  eftOuncesPerMinute,
  eftOuncesPerHour,
  eftSlugsPerSecond,
  eftSlugsPerMinute,
  eftSlugsPerHour
};

// Torque, base: Newton Metres.
enum TNmTorqueType : uint8_t {
  ettNewtonMetres,
  ettDyneCentimetres,
  ettGramCentimetres,
  ettKilogramMetres,
  ettOunceInches,
  ettPoundInches,
  ettPoundFeet,
  ettPoundalFeet,
  ettTonFeet,
  ettShortTonFeet,
  ettTonneMetres,
  ettNewtonMicrons,
  ettNanonewtonMetres,
  ettNanonewtonMicrons
};

// Radioactivity, base: Becquerels.
enum TNmRActiveType : uint8_t {
  ertBecquerels,
  ertKilobecquerels,
  ertMegabecquerels,
  ertGigabecquerels,
  ertCuries,
  ertMillicuries
};

// Angles, base: Radians.
enum TNmAngleType : uint8_t {
  eatRadians,
  eatMilliradians,
  eatDegrees,
  eatGrads,
  eatMinutes,
  eatSeconds
};

// Time, base: Days.
enum TNmTimeType : uint8_t {
  ettDays,
  ettHours,
  ettMinutes,
  ettSeconds,
  ettWeeks,
  ettFortnights,
  ettMonths,
  ettMonths28,
  ettMonths30,
  ettSiderealDays,
  ettYears,
  ettYears360,
  ettYears365,
  ettYearsGregorian,
  ettYearsJulian,
  ettMicroseconds,
  ettMilliseconds
};

// Illumination, base: Lux.
enum TNmIlluminationtype : uint8_t {
  eitLux,
  eitLumensPerSqM,
  eitMetreCandles,
  eitFootCandles,
  eitPhots,
  eitMilliPhots,
  eitNoonSun,
  eitLumensPerSqFt,
  eitNox
};

// Luminous intensity, base: Candela.
enum TNmLuminousType : uint8_t {
  eltCandela,
  eltCandles,
  eltHefnerUnits,
  eltViolle,
  eltLumensPerSteradian
};

// Luminance, base: Candela per Sq Metre.
enum TNmLuminanceType : uint8_t {
  eltCandelaPerSqM,
  eltCandelaPerSqCm,
  eltCandelaPerSqFt,
  eltLamberts,
  eltMillilamberts,
  eltFootLamberts,
  eltNits,
  eltStilbs
};

// Luminous flux, base: Lumens.
enum TNmLumFluxType : uint8_t { eltLumens, eltCandelaSteradians, eltCandlepowerSpherical };

// Angular velocity, base: Radians per Second.
enum TNmAngVelType : uint8_t {
  eatRadiansPerSec,
  eatRadiansPerMin,
  eatRadiansPerHr,
  eatDegreesPerSec,
  eatDegreesPerMin,
  eatDegreesPerHr,
  eatRevPerSec,
  eatRevPerMin,
  eatRevPerHr,
  eatRPM,
  eatRadiansPerMillisecond,
  eatRadiansPerMicrosecond,
  eatDegreesPerMillisecond,
  eatDegreesPerMicrosecond
};

// Density, base: Kilograms per Cubic Metre.
enum TNmDensityType : uint8_t {
  edtKgPerCuM,
  edtKgPerCuCm,
  edtGPerCuM,
  edtGPerCuCm,
  edtLbsPerCuFt,
  edtLbsPerCuIn,
  edtOzsPerCuFt,
  edtOzsPerCuIn,
  edtPgPerCuMicron
};

// Computer storage, base: Bytes.
enum TNmComputerType : uint8_t {
  ectBytes,
  ectOctets,
  ectBits,
  ectNibbles,
  ectBlocks,
  ectKiloBytes,
  ectMegaBytes,
  ectGigaBytes,
  ectTeraBytes,
  ectKibiBytes,
  ectMebiBytes,
  ectGibiBytes,
  ectTebiBytes,
  ectKiloBytes10,
  ectMegaBytes10,
  ectGigaBytes10,
  ectTeraBytes10,
  ectKilobits,
  ectMegabits,
  ectGigabits,
  ectTerabits,
  ectKibibits,
  ectMebibits,
  ectGibibits,
  ectTebibits,
  ectKilobits10,
  ectMegabits10,
  ectGigabits10,
  ectTerabits10,
  ectAudioMinutes
};

// Number of units and base unit of each enumeration.
template <class E>
struct TNmUnitTraits {
  static constexpr uint8_t Count = 0;
  static constexpr uint8_t Base = 0;
};

#define NUMORA_UNIT_TRAITS(E, Last, BaseUnit)  \
  template <>                                  \
  struct TNmUnitTraits<E> {                    \
    static constexpr uint8_t Count = Last + 1; \
    static constexpr uint8_t Base = BaseUnit;  \
  }
NUMORA_UNIT_TRAITS(TNmTempType, ettRankine, ettCelsius);
NUMORA_UNIT_TRAITS(TNmDistType, edtLightDays, edtMetres);
NUMORA_UNIT_TRAITS(TNmMassType, emtPicograms, emtKilograms);
NUMORA_UNIT_TRAITS(TNmAreaType, eatSqFurlongs, eatSqMetres);
NUMORA_UNIT_TRAITS(TNmVolType, evtCubicMicrons, evtLitres);
NUMORA_UNIT_TRAITS(TNmPressureType, eptNanonewtonsPerSqMicron, eptPascals);
NUMORA_UNIT_TRAITS(TNmVelocityType, evtMicronsPerMicrosecond, evtMetresPerSec);
NUMORA_UNIT_TRAITS(TNmAccelerationtype, eatGravity, eatMetresPerSec2);
NUMORA_UNIT_TRAITS(TNmForceType, eftNanonewtons, eftNewtons);
NUMORA_UNIT_TRAITS(TNmEnergyType, eetHorsepowerHours, eetJoules);
NUMORA_UNIT_TRAITS(TNmPowerType, eptKilocaloriesThPerHour, eptWatts);
NUMORA_UNIT_TRAITS(TNmFuelType, eftMPGUS, eftKPL);
NUMORA_UNIT_TRAITS(TNmFlowType, eftAcreInchesPerDay, eftLitresPerSecond);
NUMORA_UNIT_TRAITS(TNmFlowMassType, eftSlugsPerHour, eftKilogramsPerSecond);
NUMORA_UNIT_TRAITS(TNmTorqueType, ettNanonewtonMicrons, ettNewtonMetres);
NUMORA_UNIT_TRAITS(TNmRActiveType, ertMillicuries, ertBecquerels);
NUMORA_UNIT_TRAITS(TNmAngleType, eatSeconds, eatRadians);
NUMORA_UNIT_TRAITS(TNmTimeType, ettMilliseconds, ettDays);
NUMORA_UNIT_TRAITS(TNmIlluminationtype, eitNox, eitLux);
NUMORA_UNIT_TRAITS(TNmLuminousType, eltLumensPerSteradian, eltCandela);
NUMORA_UNIT_TRAITS(TNmLuminanceType, eltStilbs, eltCandelaPerSqM);
NUMORA_UNIT_TRAITS(TNmLumFluxType, eltCandlepowerSpherical, eltLumens);
NUMORA_UNIT_TRAITS(TNmAngVelType, eatDegreesPerMicrosecond, eatRadiansPerSec);
NUMORA_UNIT_TRAITS(TNmDensityType, edtPgPerCuMicron, edtKgPerCuM);
NUMORA_UNIT_TRAITS(TNmComputerType, ectAudioMinutes, ectBytes);
#undef NUMORA_UNIT_TRAITS

// The 25 enumerations in the order of the conversion window's type list.
#define NUMORA_UNIT_TYPES(X) \
  X(TNmTempType)             \
  X(TNmDistType)             \
  X(TNmMassType)             \
  X(TNmAreaType)             \
  X(TNmVolType)              \
  X(TNmPressureType)         \
  X(TNmVelocityType)         \
  X(TNmAccelerationtype)     \
  X(TNmForceType)            \
  X(TNmEnergyType)           \
  X(TNmPowerType)            \
  X(TNmFuelType)             \
  X(TNmFlowType)             \
  X(TNmFlowMassType)         \
  X(TNmTorqueType)           \
  X(TNmRActiveType)          \
  X(TNmAngleType)            \
  X(TNmTimeType)             \
  X(TNmIlluminationtype)     \
  X(TNmLuminousType)         \
  X(TNmLuminanceType)        \
  X(TNmLumFluxType)          \
  X(TNmAngVelType)           \
  X(TNmDensityType)          \
  X(TNmComputerType)

// ToBase(Unit, Value): Value, given in Unit, expressed in the base unit of its type.
// FromBase(Unit, Value): a base-unit value expressed in Unit.
// UnitName(Unit): the unit's display name (UTF-8).
// An ordinal outside the enumeration converts as the base unit and has an empty name.
#define NUMORA_DECLARE_UNIT_OPERATIONS(E)    \
  extended ToBase(E Unit, extended Value);   \
  extended FromBase(E Unit, extended Value); \
  std::string UnitName(E Unit);
NUMORA_UNIT_TYPES(NUMORA_DECLARE_UNIT_OPERATIONS)
#undef NUMORA_DECLARE_UNIT_OPERATIONS

// A temperature in From expressed in To: one affine map per pair, computed exactly from the
// value and rounded once (through Celsius the offsets cancelled: 0 K came out as 2.8e-17 R);
// the identity returns its input. Both units' guards against values below absolute zero
// apply as in ToBase and FromBase.
extended ConvertTemperature(TNmTempType From, TNmTempType To, extended Value);

// The type list of the conversion window: 25 names; the index is the window index.
inline constexpr int UnitTypeCount = 25;
// The name of the type at WindowIndex ("Temperature", "Distance", ...); empty outside 0..24.
std::string_view UnitTypeName(int WindowIndex);

}  // namespace numora
