#include "numora/NmConversion.h"

#include <array>
#include <string_view>

#include "NmUnitTables.h"

namespace numora {

namespace {

using detail::TNmChainRow;
using detail::TNmStep;

// Rows must sit at their ordinal and cover every value of the enumeration.
template <class E, std::size_t Capacity, std::size_t N>
constexpr bool RowsInOrdinalOrder(const TNmChainRow<Capacity> (&Rows)[N]) {
  if (N != TNmUnitTraits<E>::Count) return false;
  for (std::size_t I = 0; I < N; ++I)
    if (Rows[I].Ordinal != I) return false;
  return true;
}

// An ordinal outside the table has no row; it converts like the base unit and has no name.
template <std::size_t Capacity, std::size_t N>
const TNmChainRow<Capacity>* RowOf(const TNmChainRow<Capacity> (&Rows)[N], unsigned Unit) {
  return Unit < N ? &Rows[Unit] : nullptr;
}

template <std::size_t Capacity>
extended ApplyChain(const TNmChainRow<Capacity>* Row, extended Value) {
  for (uint8_t I = 0; Row && I < Row->Count; ++I) {
    const TNmStep& Step = Row->Steps[I];
    Value = Step.Divide ? Value / Step.Factor : Value * Step.Factor;
  }
  return Value;
}

template <std::size_t Capacity>
extended ApplyInverseChain(const TNmChainRow<Capacity>* Row, extended Value) {
  for (uint8_t I = Row ? Row->Count : 0; I-- > 0;) {
    const TNmStep& Step = Row->Steps[I];
    Value = Step.Divide ? Value * Step.Factor : Value / Step.Factor;
  }
  return Value;
}

template <std::size_t Capacity>
std::string NameOf(const TNmChainRow<Capacity>* Row) {
  return Row ? Row->Name : "";
}

// Temperature: offsets and absolute-zero guards, with 0.01 of tolerance in the input's unit.
constexpr extended FahrenheitZero = -459.67L;
constexpr extended CelsiusZero = -273.15L;
constexpr extended Tolerance = 0.01L;

constexpr std::array<const char*, 5> TempNames = {"Fahrenheit", "Celsius", "Kelvin", "Réaumur",
                                                  "Rankine"};

void Guard(bool Below, const char* Message) {
  if (Below) throw EMathError(Message);
}

extended FahrenheitToCelsius(extended F) {
  Guard(F < FahrenheitZero - Tolerance, "Temperature cannot be below -459.67 F");
  return (F - 32) * 5 / 9;
}

}  // namespace

extended ToBase(TNmTempType Unit, extended Value) {
  switch (Unit) {
    case ettFahrenheit:
      return FahrenheitToCelsius(Value);
    case ettCelsius:
      return Value;
    case ettKelvin:
      Guard(Value < -Tolerance, "Temperature cannot be below 0 Kelvin");
      return Value + CelsiusZero;
    case ettReaumur:
      Guard(Value < CelsiusZero * 0.8L - Tolerance, "Temperature cannot be below -218.52 Réaumur");
      return Value * 1.25L;
    case ettRankine:
      Guard(Value < -Tolerance, "Temperature cannot be below 0 Rankine");
      return FahrenheitToCelsius(Value + FahrenheitZero);
  }
  return Value;
}

extended FromBase(TNmTempType Unit, extended Value) {
  // Celsius (and an ordinal outside the table) passes unguarded; every other unit refuses
  // a value below absolute zero.
  if (Unit == ettCelsius || Unit >= TempNames.size()) return Value;
  Guard(Value < CelsiusZero - Tolerance, "Temperature cannot be below -273.15 C");
  switch (Unit) {
    case ettFahrenheit:
      return Value * 9 / 5 + 32;
    case ettKelvin:
      return Value - CelsiusZero;
    case ettReaumur:
      return Value * 0.8L;
    case ettRankine:
      return (Value * 9 / 5 + 32) - FahrenheitZero;
    case ettCelsius:
      break;
  }
  return Value;
}

std::string UnitName(TNmTempType Unit) {
  return Unit < TempNames.size() ? TempNames[Unit] : "";
}

// Litres per 100 km is the one reciprocal unit; both directions refuse to divide by zero.
extended ToBase(TNmFuelType Unit, extended Value) {
  if (Unit != eftLitresPer100Kilometres) return ApplyChain(RowOf(detail::FuelRows, Unit), Value);
  Guard(IsZero(Value), "Litres per 100 Km cannot be 0!");
  return 100 / Value;
}

extended FromBase(TNmFuelType Unit, extended Value) {
  if (Unit != eftLitresPer100Kilometres)
    return ApplyInverseChain(RowOf(detail::FuelRows, Unit), Value);
  Guard(IsZero(Value), "Kilometres per Litre cannot be 0!");
  return 100 / Value;
}

std::string UnitName(TNmFuelType Unit) {
  return NameOf(RowOf(detail::FuelRows, Unit));
}
static_assert(RowsInOrdinalOrder<TNmFuelType>(detail::FuelRows));

// Every other type is a pure scale: its table alone defines it.
#define NUMORA_SCALE_UNIT_TYPE(E, Rows)                                            \
  static_assert(RowsInOrdinalOrder<E>(detail::Rows), #Rows " does not match " #E); \
  extended ToBase(E Unit, extended Value) {                                        \
    return ApplyChain(RowOf(detail::Rows, Unit), Value);                           \
  }                                                                                \
  extended FromBase(E Unit, extended Value) {                                      \
    return ApplyInverseChain(RowOf(detail::Rows, Unit), Value);                    \
  }                                                                                \
  std::string UnitName(E Unit) {                                                   \
    return NameOf(RowOf(detail::Rows, Unit));                                      \
  }

NUMORA_SCALE_UNIT_TYPE(TNmDistType, DistRows)
NUMORA_SCALE_UNIT_TYPE(TNmMassType, MassRows)
NUMORA_SCALE_UNIT_TYPE(TNmAreaType, AreaRows)
NUMORA_SCALE_UNIT_TYPE(TNmVolType, VolRows)
NUMORA_SCALE_UNIT_TYPE(TNmPressureType, PressureRows)
NUMORA_SCALE_UNIT_TYPE(TNmVelocityType, VelocityRows)
NUMORA_SCALE_UNIT_TYPE(TNmAccelerationtype, AccelRows)
NUMORA_SCALE_UNIT_TYPE(TNmForceType, ForceRows)
NUMORA_SCALE_UNIT_TYPE(TNmEnergyType, EnergyRows)
NUMORA_SCALE_UNIT_TYPE(TNmPowerType, PowerRows)
NUMORA_SCALE_UNIT_TYPE(TNmFlowType, FlowRows)
NUMORA_SCALE_UNIT_TYPE(TNmFlowMassType, FlowMassRows)
NUMORA_SCALE_UNIT_TYPE(TNmTorqueType, TorqueRows)
NUMORA_SCALE_UNIT_TYPE(TNmRActiveType, RActiveRows)
NUMORA_SCALE_UNIT_TYPE(TNmAngleType, AngleRows)
NUMORA_SCALE_UNIT_TYPE(TNmTimeType, TimeRows)
NUMORA_SCALE_UNIT_TYPE(TNmIlluminationtype, IlluminationRows)
NUMORA_SCALE_UNIT_TYPE(TNmLuminousType, LuminousRows)
NUMORA_SCALE_UNIT_TYPE(TNmLuminanceType, LuminanceRows)
NUMORA_SCALE_UNIT_TYPE(TNmLumFluxType, LumFluxRows)
NUMORA_SCALE_UNIT_TYPE(TNmAngVelType, AngVelRows)
NUMORA_SCALE_UNIT_TYPE(TNmDensityType, DensityRows)
NUMORA_SCALE_UNIT_TYPE(TNmComputerType, ComputerRows)
#undef NUMORA_SCALE_UNIT_TYPE

std::string_view UnitTypeName(int WindowIndex) {
  static constexpr std::array<std::string_view, UnitTypeCount> Names = {"Temperature",
                                                                        "Distance",
                                                                        "Mass",
                                                                        "Area",
                                                                        "Volume",
                                                                        "Pressure",
                                                                        "Velocity",
                                                                        "Acceleration",
                                                                        "Force",
                                                                        "Energy",
                                                                        "Power",
                                                                        "Fuel Consumption",
                                                                        "Flow",
                                                                        "Flow (Mass)",
                                                                        "Torque",
                                                                        "Radioactivity",
                                                                        "Angles",
                                                                        "Time",
                                                                        "Illumination",
                                                                        "Luminous Intensity",
                                                                        "Luminance",
                                                                        "Luminous Flux",
                                                                        "Angular Velocity",
                                                                        "Density",
                                                                        "Computer Storage"};
  if (WindowIndex < 0 || WindowIndex >= UnitTypeCount) return {};
  return Names[WindowIndex];
}

}  // namespace numora
