#include "numora/conversion/NmConversion.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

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

namespace {

// Unsigned integers of any size, least significant 32 bits first: just what an exact affine
// map of an extended value needs.
class TBigUnsigned {
 public:
  explicit TBigUnsigned(uint64_t V = 0)
      : FLimbs{static_cast<uint32_t>(V), static_cast<uint32_t>(V >> 32)} {
    Trim();
  }
  int BitLength() const {
    if (FLimbs.empty()) return 0;
    return static_cast<int>(FLimbs.size() - 1) * 32 + 32 - __builtin_clz(FLimbs.back());
  }
  bool Bit(int I) const {
    const size_t L = static_cast<size_t>(I) / 32;
    return L < FLimbs.size() && ((FLimbs[L] >> (I % 32)) & 1u);
  }
  bool AnyBitBelow(int I) const {
    for (int B = 0; B < I; ++B)
      if (Bit(B)) return true;
    return false;
  }
  void ShiftLeft(int Bits) {
    if (FLimbs.empty() || Bits <= 0) return;
    // Whole limbs first, as zeros in front (built by push_back: GCC 12 at -O3 warns falsely
    // about vector::insert at the front).
    if (const auto Words = static_cast<size_t>(Bits / 32); Words > 0) {
      std::vector<uint32_t> Shifted(Words, 0u);
      Shifted.reserve(Words + FLimbs.size());
      for (const uint32_t L : FLimbs) Shifted.push_back(L);
      FLimbs.swap(Shifted);
    }
    const int Rest = Bits % 32;
    if (Rest == 0) return;
    uint32_t Carry = 0;
    for (uint32_t& L : FLimbs) {
      const uint32_t Next = L >> (32 - Rest);
      L = (L << Rest) | Carry;
      Carry = Next;
    }
    if (Carry != 0) FLimbs.push_back(Carry);
  }
  void Multiply(uint32_t F) {
    uint64_t Carry = 0;
    for (uint32_t& L : FLimbs) {
      const uint64_t P = static_cast<uint64_t>(L) * F + Carry;
      L = static_cast<uint32_t>(P);
      Carry = P >> 32;
    }
    if (Carry != 0) FLimbs.push_back(static_cast<uint32_t>(Carry));
    Trim();
  }
  uint32_t DivideWithRemainder(uint32_t D) {
    uint64_t Rest = 0;
    for (size_t I = FLimbs.size(); I-- > 0;) {
      const uint64_t Cur = (Rest << 32) | FLimbs[I];
      FLimbs[I] = static_cast<uint32_t>(Cur / D);
      Rest = Cur % D;
    }
    Trim();
    return static_cast<uint32_t>(Rest);
  }
  int Compare(const TBigUnsigned& O) const {
    if (FLimbs.size() != O.FLimbs.size()) return FLimbs.size() < O.FLimbs.size() ? -1 : 1;
    for (size_t I = FLimbs.size(); I-- > 0;)
      if (FLimbs[I] != O.FLimbs[I]) return FLimbs[I] < O.FLimbs[I] ? -1 : 1;
    return 0;
  }
  void Add(const TBigUnsigned& O) {
    if (FLimbs.size() < O.FLimbs.size()) FLimbs.resize(O.FLimbs.size(), 0u);
    uint64_t Carry = 0;
    for (size_t I = 0; I < FLimbs.size(); ++I) {
      const uint64_t S =
          static_cast<uint64_t>(FLimbs[I]) + (I < O.FLimbs.size() ? O.FLimbs[I] : 0) + Carry;
      FLimbs[I] = static_cast<uint32_t>(S);
      Carry = S >> 32;
    }
    if (Carry != 0) FLimbs.push_back(static_cast<uint32_t>(Carry));
  }
  void Subtract(const TBigUnsigned& O) {  // needs *this >= O
    int64_t Borrow = 0;
    for (size_t I = 0; I < FLimbs.size(); ++I) {
      int64_t D =
          static_cast<int64_t>(FLimbs[I]) - (I < O.FLimbs.size() ? O.FLimbs[I] : 0) - Borrow;
      Borrow = D < 0;
      if (D < 0) D += int64_t{1} << 32;
      FLimbs[I] = static_cast<uint32_t>(D);
    }
    Trim();
  }
  // The top 64 bits from bit From downwards.
  uint64_t Top64(int From) const {
    uint64_t V = 0;
    for (int B = From; B > From - 64; --B) V = (V << 1) | (B >= 0 && Bit(B));
    return V;
  }

 private:
  void Trim() {
    while (!FLimbs.empty() && FLimbs.back() == 0) FLimbs.pop_back();
  }
  std::vector<uint32_t> FLimbs;
};

// Kelvin from a temperature T in a unit: (A * T + B) / C, with whole A, B and C.
struct TKelvinMap {
  uint32_t A;
  int64_t B;
  uint32_t C;
};
constexpr TKelvinMap KelvinMaps[] = {
    {500, 229835, 900},  // Fahrenheit: (F + 459.67) * 5 / 9
    {100, 27315, 100},   // Celsius: C + 273.15
    {1, 0, 1},           // Kelvin
    {125, 27315, 100},   // Réaumur: Re * 5 / 4 + 273.15
    {5, 0, 9},           // Rankine: R * 5 / 9
};

// (P * X + R) / Q, exactly, rounded once to nearest (ties to even).
extended ExactAffine(uint32_t P, int64_t R, uint32_t Q, extended X) {
  if (!std::isfinite(X)) return (P * X + static_cast<extended>(R)) / Q;
  int Exponent = 0;
  const extended Fraction = std::frexp(std::fabs(X), &Exponent);  // |X| = M * 2^(Exponent - 64)
  const uint64_t M = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int E = Exponent - 64;
  // Everything times 2^K, K large enough that both terms are whole and the quotient by Q
  // has more than 64 bits.
  int K = (E < 0 ? -E : 0) + 100;
  TBigUnsigned Term(M);
  Term.Multiply(P);
  Term.ShiftLeft(E + K);
  TBigUnsigned Offset(static_cast<uint64_t>(R < 0 ? -R : R));
  Offset.ShiftLeft(K);
  const bool TermNegative = std::signbit(X) && M != 0;
  const bool OffsetNegative = R < 0;
  bool Negative;
  if (TermNegative == OffsetNegative) {
    Term.Add(Offset);
    Negative = TermNegative;
  } else if (Term.Compare(Offset) >= 0) {
    Term.Subtract(Offset);
    Negative = TermNegative;
  } else {
    Offset.Subtract(Term);
    Term = Offset;
    Negative = OffsetNegative;
  }
  if (Term.BitLength() == 0) return 0;
  const int Short = 90 - Term.BitLength();  // Q < 2^19: the quotient keeps 70 bits
  if (Short > 0) {
    Term.ShiftLeft(Short);
    K += Short;
  }
  const bool Remainder = Term.DivideWithRemainder(Q) != 0;
  const int Top = Term.BitLength() - 1;
  uint64_t Significand = Term.Top64(Top);
  const int Drop = Top - 63;  // bits below the 64 kept
  const bool Half = Term.Bit(Drop - 1);
  const bool Sticky = Remainder || Term.AnyBitBelow(Drop - 1);
  int Scale = Drop - K;
  if (Half && (Sticky || (Significand & 1u))) {
    if (++Significand == 0) {
      Significand = uint64_t{1} << 63;
      ++Scale;
    }
  }
  const extended Result = std::ldexp(static_cast<extended>(Significand), Scale);
  return Negative ? -Result : Result;
}

}  // namespace

extended ConvertTemperature(TNmTempType From, TNmTempType To, extended Value) {
  // The guards of both sides, with their messages; their results are not used.
  const extended Celsius = ToBase(From, Value);
  FromBase(To, Celsius);
  if (From == To || From >= TempNames.size() || To >= TempNames.size()) return Value;
  // Kelvin = (A1 x + B1) / C1 and To = (C2 Kelvin - B2) / A2, so
  // To = (C2 A1 x + C2 B1 - B2 C1) / (C1 A2).
  const TKelvinMap& In = KelvinMaps[From];
  const TKelvinMap& Out = KelvinMaps[To];
  return ExactAffine(Out.C * In.A, static_cast<int64_t>(Out.C) * In.B - Out.B * In.C, In.C * Out.A,
                     Value);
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
