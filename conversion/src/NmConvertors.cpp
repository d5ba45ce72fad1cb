#include "numora/conversion/NmConvertors.h"

namespace numora {

void TNmBaseConvertor::SetValueIn(extended Value) {
  if (Value == FValueIn) return;
  FValueIn = Value;
  Calculate();
}

void TNmBaseConvertor::SetInputs(extended Value, int, int) {
  SetValueIn(Value);
}

std::unique_ptr<TNmBaseConvertor> CreateConvertor(int WindowIndex) {
  switch (WindowIndex) {
    case 0:
      return std::make_unique<TNmTempConvertor>();
    case 1:
      return std::make_unique<TNmDistConvertor>();
    case 2:
      return std::make_unique<TNmMassConvertor>();
    case 3:
      return std::make_unique<TNmAreaConvertor>();
    case 4:
      return std::make_unique<TNmVolConvertor>();
    case 5:
      return std::make_unique<TNmPressureConvertor>();
    case 6:
      return std::make_unique<TNmVelocityConvertor>();
    case 7:
      return std::make_unique<TNmAccelConvertor>();
    case 8:
      return std::make_unique<TNmForceConvertor>();
    case 9:
      return std::make_unique<TNmEnergyConvertor>();
    case 10:
      return std::make_unique<TNmPowerConvertor>();
    case 11:
      return std::make_unique<TNmFuelConvertor>();
    case 12:
      return std::make_unique<TNmFlowConvertor>();
    case 13:
      return std::make_unique<TNmFlowMassConvertor>();
    case 14:
      return std::make_unique<TNmTorqueConvertor>();
    case 15:
      return std::make_unique<TNmRActiveConvertor>();
    case 16:
      return std::make_unique<TNmAngleConvertor>();
    case 17:
      return std::make_unique<TNmTimeConvertor>();
    case 18:
      return std::make_unique<TNmIlluminationConvertor>();
    case 19:
      return std::make_unique<TNmLuminousConvertor>();
    case 20:
      return std::make_unique<TNmLuminanceConvertor>();
    case 21:
      return std::make_unique<TNmLumFluxConvertor>();
    case 22:
      return std::make_unique<TNmAngVelConvertor>();
    case 23:
      return std::make_unique<TNmDensityConvertor>();
    case 24:
      return std::make_unique<TNmComputerConvertor>();
    default:
      return nullptr;
  }
}

}  // namespace numora
