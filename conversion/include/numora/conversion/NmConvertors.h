#pragma once
// Convertors: one small object per unit type that holds an input value, an input unit and
// an output unit and keeps the output value up to date. Every setter that changes
// something converts at once; a setter given the value it already holds does nothing.
// A guard error (EMathError) leaves the new input stored and the last output in place.
// An out-of-range unit ordinal counts as the base unit of the type.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "numora/conversion/NmConversion.h"

namespace numora {

// One entry per unit: its display name and its ordinal.
struct TNmUnitNameEntry {
  std::string Name;
  int Ordinal;
};
using TNmUnitNameList = std::vector<TNmUnitNameEntry>;

class TNmBaseConvertor {
 public:
  virtual ~TNmBaseConvertor() = default;

  int NoUnits() const { return GetNoUnits(); }

  extended ValueIn() const { return FValueIn; }
  void SetValueIn(extended Value);
  extended ValueOut() const { return FValueOut; }

  // The unit properties by ordinal, for callers that treat all types alike.
  virtual int UnitsInOrdinal() const { return 0; }
  virtual void SetUnitsInOrdinal(int) {}
  virtual int UnitsOutOrdinal() const { return 0; }
  virtual void SetUnitsOutOrdinal(int) {}

  // Sets value and both units, then converts once if any of them changed, so that no
  // guard sees the new value with the old units.
  virtual void SetInputs(extended Value, int UnitsIn, int UnitsOut);

  // A new list of the units' display names in ordinal order (not sorted).
  virtual TNmUnitNameList CreateUnitNameList() const { return {}; }

  virtual int GetNoUnits() const { return 0; }
  virtual void Calculate() {}

 protected:
  extended FValueIn = 0;
  extended FValueOut = 0;
};

// The shared body of the 25 convertors; E is the unit enumeration.
template <class E>
class TNmUnitConvertor : public TNmBaseConvertor {
 public:
  using Traits = TNmUnitTraits<E>;

  E UnitsIn() const { return FUnitsIn; }
  void SetUnitsIn(E Unit) {
    if (Unit == FUnitsIn) return;
    FUnitsIn = Unit;
    Calculate();
  }
  E UnitsOut() const { return FUnitsOut; }
  void SetUnitsOut(E Unit) {
    if (Unit == FUnitsOut) return;
    FUnitsOut = Unit;
    Calculate();
  }

  int UnitsInOrdinal() const override { return FUnitsIn; }
  void SetUnitsInOrdinal(int Ordinal) override { SetUnitsIn(static_cast<E>(Ordinal)); }
  int UnitsOutOrdinal() const override { return FUnitsOut; }
  void SetUnitsOutOrdinal(int Ordinal) override { SetUnitsOut(static_cast<E>(Ordinal)); }

  void SetInputs(extended Value, int UnitsIn, int UnitsOut) override {
    const E In = static_cast<E>(UnitsIn), Out = static_cast<E>(UnitsOut);
    if (Value == FValueIn && In == FUnitsIn && Out == FUnitsOut) return;
    FValueIn = Value;
    FUnitsIn = In;
    FUnitsOut = Out;
    Calculate();
  }

  TNmUnitNameList CreateUnitNameList() const override {
    TNmUnitNameList List;
    List.reserve(Traits::Count);
    for (int I = 0; I < Traits::Count; ++I) List.push_back({UnitName(static_cast<E>(I)), I});
    return List;
  }

  int GetNoUnits() const override { return Traits::Count; }

  // The input side's guard runs first; the output changes only when both sides succeed.
  void Calculate() override {
    if constexpr (std::is_same_v<E, TNmTempType>) {
      if (Valid(FUnitsIn) && Valid(FUnitsOut)) {
        FValueOut = ConvertTemperature(FUnitsIn, FUnitsOut, FValueIn);
        return;
      }
    }
    const extended Base = Valid(FUnitsIn) ? ToBase(FUnitsIn, FValueIn) : FValueIn;
    FValueOut = Valid(FUnitsOut) ? FromBase(FUnitsOut, Base) : Base;
  }

 private:
  static bool Valid(E Unit) { return static_cast<int>(Unit) < Traits::Count; }

  E FUnitsIn = static_cast<E>(0);
  E FUnitsOut = static_cast<E>(0);
};

// Each convertor names its unit pair after its type: DistUnitsIn, DistUnitsOut, ...
#define NUMORA_CONVERTOR(Class, E, Prefix)                    \
  class Class : public TNmUnitConvertor<E> {                  \
   public:                                                    \
    E Prefix##UnitsIn() const { return UnitsIn(); }           \
    void Set##Prefix##UnitsIn(E Unit) { SetUnitsIn(Unit); }   \
    E Prefix##UnitsOut() const { return UnitsOut(); }         \
    void Set##Prefix##UnitsOut(E Unit) { SetUnitsOut(Unit); } \
  }

NUMORA_CONVERTOR(TNmTempConvertor, TNmTempType, Temp);
NUMORA_CONVERTOR(TNmDistConvertor, TNmDistType, Dist);
NUMORA_CONVERTOR(TNmMassConvertor, TNmMassType, Mass);
NUMORA_CONVERTOR(TNmVolConvertor, TNmVolType, Vol);
NUMORA_CONVERTOR(TNmAreaConvertor, TNmAreaType, Area);
NUMORA_CONVERTOR(TNmPressureConvertor, TNmPressureType, Pressure);
NUMORA_CONVERTOR(TNmVelocityConvertor, TNmVelocityType, Velocity);
NUMORA_CONVERTOR(TNmAccelConvertor, TNmAccelerationtype, Accel);
NUMORA_CONVERTOR(TNmForceConvertor, TNmForceType, Force);
NUMORA_CONVERTOR(TNmEnergyConvertor, TNmEnergyType, Energy);
NUMORA_CONVERTOR(TNmPowerConvertor, TNmPowerType, Power);
NUMORA_CONVERTOR(TNmFuelConvertor, TNmFuelType, Fuel);
NUMORA_CONVERTOR(TNmFlowConvertor, TNmFlowType, Flow);
NUMORA_CONVERTOR(TNmTorqueConvertor, TNmTorqueType, Torque);
NUMORA_CONVERTOR(TNmRActiveConvertor, TNmRActiveType, RActive);
// Named FlowUnitsIn/FlowUnitsOut like the volume-flow convertor, though of the mass-flow type.
NUMORA_CONVERTOR(TNmFlowMassConvertor, TNmFlowMassType, Flow);
NUMORA_CONVERTOR(TNmAngleConvertor, TNmAngleType, Angle);
NUMORA_CONVERTOR(TNmTimeConvertor, TNmTimeType, Time);
NUMORA_CONVERTOR(TNmIlluminationConvertor, TNmIlluminationtype, Illumination);
NUMORA_CONVERTOR(TNmLuminousConvertor, TNmLuminousType, Luminous);
NUMORA_CONVERTOR(TNmLuminanceConvertor, TNmLuminanceType, Luminance);
NUMORA_CONVERTOR(TNmLumFluxConvertor, TNmLumFluxType, LumFlux);
NUMORA_CONVERTOR(TNmAngVelConvertor, TNmAngVelType, AngVel);
NUMORA_CONVERTOR(TNmDensityConvertor, TNmDensityType, Density);
NUMORA_CONVERTOR(TNmComputerConvertor, TNmComputerType, Computer);
#undef NUMORA_CONVERTOR

// A new convertor of the type at WindowIndex (the order of UnitTypeName); null outside 0..24.
std::unique_ptr<TNmBaseConvertor> CreateConvertor(int WindowIndex);

}  // namespace numora
