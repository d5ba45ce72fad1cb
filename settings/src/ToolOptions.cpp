#include "numora/settings/ToolOptions.h"

#include <cstdint>
#include <limits>

namespace numora {

TNmLoanOptions ReadLoanOptions(TNmStoreCtrl& S) {
  TNmStoreBatch Batch(S);
  TNmLoanOptions O;
  O.AnnualIncome = S.ReadFloat("AnlIncm", 0);
  O.DownPayment = S.ReadFloat("DownPmt", 0);
  O.HouseAmount = S.ReadFloat("HouseAmt", 0);
  O.AnnualInterestRate = S.ReadFloat("AnlIntRate", 0);
  const int32_t Term = S.ReadInteger("LoanTerm", 0);
  O.LoanTermYears = Term >= 0 && Term <= 999999999 ? Term : 0;
  O.OtherMonthlyDebt = S.ReadFloat("OMDebt", 0);
  O.YearlyPropertyTax = S.ReadFloat("YrPropTax", 0);
  O.YearlyHomeownersInsurance = S.ReadFloat("YrHoIns", 0);
  O.MortgageInsuranceRate = S.ReadFloat("MtgRateIns", 0);
  return O;
}

void WriteLoanOptions(TNmStoreCtrl& S, const TNmLoanOptions& O) {
  TNmStoreBatch Batch(S);
  S.WriteFloat("AnlIncm", O.AnnualIncome);
  S.WriteFloat("DownPmt", O.DownPayment);
  S.WriteFloat("HouseAmt", O.HouseAmount);
  S.WriteFloat("AnlIntRate", O.AnnualInterestRate);
  S.WriteInteger("LoanTerm", O.LoanTermYears);
  S.WriteFloat("OMDebt", O.OtherMonthlyDebt);
  S.WriteFloat("YrPropTax", O.YearlyPropertyTax);
  S.WriteFloat("YrHoIns", O.YearlyHomeownersInsurance);
  S.WriteFloat("MtgRateIns", O.MortgageInsuranceRate);
}

TNmConversionOptions ReadConversionOptions(TNmStoreCtrl& S) {
  TNmStoreBatch Batch(S);
  TNmConversionOptions O;
  constexpr int32_t Missing = std::numeric_limits<int32_t>::min();
  O.UnitType = S.ReadInteger("Units", O.UnitType);
  if (const int32_t From = S.ReadInteger("FromUnits", Missing); From != Missing) O.FromUnit = From;
  if (const int32_t To = S.ReadInteger("ToUnits", Missing); To != Missing) O.ToUnit = To;
  O.Decimals = S.ReadInteger("UnitDec", O.Decimals);
  return O;
}

void WriteConversionOptions(TNmStoreCtrl& S, const TNmConversionOptions& O) {
  TNmStoreBatch Batch(S);
  S.WriteInteger("Units", O.UnitType);
  if (O.FromUnit) S.WriteInteger("FromUnits", *O.FromUnit);
  if (O.ToUnit) S.WriteInteger("ToUnits", *O.ToUnit);
  S.WriteInteger("UnitDec", O.Decimals);
}

const char* DrawModeName(TNmPlotDrawMode Mode) {
  switch (Mode) {
    case TNmPlotDrawMode::Filled:
      return "Filled";
    case TNmPlotDrawMode::Both:
      return "Both";
    case TNmPlotDrawMode::Wireframe:
      break;
  }
  return "Wireframe";
}

TNmPlotOptions ReadPlotOptions(TNmStoreCtrl& S) {
  TNmStoreBatch Batch(S);
  TNmPlotOptions O;
  O.Equation = S.ReadString("Equation", O.Equation);
  O.Smooth = S.ReadBool("CK1", O.Smooth);
  // "CK2" is the older wireframe switch; "DrawMode" adds the third way, lines over the fill.
  O.DrawMode = S.ReadBool("CK2", true) ? TNmPlotDrawMode::Wireframe : TNmPlotDrawMode::Filled;
  const std::string Mode = S.ReadString("DrawMode", "");
  for (TNmPlotDrawMode M :
       {TNmPlotDrawMode::Wireframe, TNmPlotDrawMode::Filled, TNmPlotDrawMode::Both})
    if (Mode == DrawModeName(M)) O.DrawMode = M;
  O.HideShadows = S.ReadBool("CK3", O.HideShadows);
  O.ShowAxes = S.ReadBool("CK4", O.ShowAxes);
  O.ColorByHeight = S.ReadBool("ColorByHeight", O.ColorByHeight);
  O.GraphColor = S.ReadColor("Color1", O.GraphColor);
  O.BackgroundColor = S.ReadColor("Color2", O.BackgroundColor);
  O.MinX = S.ReadInteger("MinX", O.MinX);
  O.MinY = S.ReadInteger("MinY", O.MinY);
  O.StepX = S.ReadInteger("PasX", O.StepX);
  O.StepY = S.ReadInteger("PasY", O.StepY);
  O.Interval = S.ReadInteger("Interval", O.Interval);
  return O;
}

void WritePlotOptions(TNmStoreCtrl& S, const TNmPlotOptions& O) {
  TNmStoreBatch Batch(S);
  const bool Blank = O.Equation.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
  S.WriteString("Equation", Blank ? TNmPlotOptions::BlankEquation : O.Equation);
  S.WriteBool("CK1", O.Smooth);
  S.WriteBool("CK2", O.DrawMode == TNmPlotDrawMode::Wireframe);
  S.WriteString("DrawMode", DrawModeName(O.DrawMode));
  S.WriteBool("CK3", O.HideShadows);
  S.WriteBool("CK4", O.ShowAxes);
  S.WriteBool("ColorByHeight", O.ColorByHeight);
  S.WriteColor("Color1", O.GraphColor);
  S.WriteColor("Color2", O.BackgroundColor);
  S.WriteInteger("MinX", O.MinX);
  S.WriteInteger("MinY", O.MinY);
  S.WriteInteger("PasX", O.StepX);
  S.WriteInteger("PasY", O.StepY);
  S.WriteInteger("Interval", O.Interval);
}

}  // namespace numora
