#pragma once
// The tool windows' kept state with its defaults, beside the calculator's options: each
// read and written here under the keys older versions wrote, so the windows only move
// values between these structs and their controls.

#include <optional>
#include <string>

#include "numora/settings/NmColors.h"
#include "numora/settings/NmStoreCtrl.h"

namespace numora {

// The home loan window's entries; the results are worked out from them.
struct TNmLoanOptions {
  double AnnualIncome = 0;
  double DownPayment = 0;
  double HouseAmount = 0;
  double AnnualInterestRate = 0;
  int LoanTermYears = 0;  // 0 to 999,999,999; a term outside that reads as none
  double OtherMonthlyDebt = 0;
  double YearlyPropertyTax = 0;
  double YearlyHomeownersInsurance = 0;
  double MortgageInsuranceRate = 0;
};

TNmLoanOptions ReadLoanOptions(TNmStoreCtrl& Store);
void WriteLoanOptions(TNmStoreCtrl& Store, const TNmLoanOptions& Options);

// The unit conversion window's choice. The unit positions are within the type's list;
// none kept leaves the list's own first choices.
struct TNmConversionOptions {
  int UnitType = 0;
  std::optional<int> FromUnit;
  std::optional<int> ToUnit;
  int Decimals = 2;
};

TNmConversionOptions ReadConversionOptions(TNmStoreCtrl& Store);
void WriteConversionOptions(TNmStoreCtrl& Store, const TNmConversionOptions& Options);

enum class TNmPlotDrawMode { Wireframe, Filled, Both };

struct TNmPlotOptions {
  // A blank equation is kept as the example below, so the window never opens empty.
  static constexpr const char* DefaultEquation = "x^3-y^3";
  static constexpr const char* BlankEquation = "cos(x+pi*sin(y))";

  std::string Equation = DefaultEquation;
  bool Smooth = true;
  TNmPlotDrawMode DrawMode = TNmPlotDrawMode::Wireframe;
  bool HideShadows = false;
  bool ShowAxes = false;
  bool ColorByHeight = false;
  TNmColor GraphColor = clSilver;
  TNmColor BackgroundColor = clBlack;
  int MinX = 1, MinY = 1;
  int StepX = 10, StepY = 10;
  int Interval = 10;  // the turning timer's step, in milliseconds
};

TNmPlotOptions ReadPlotOptions(TNmStoreCtrl& Store);
void WritePlotOptions(TNmStoreCtrl& Store, const TNmPlotOptions& Options);

// The names the settings file keeps for the draw modes.
const char* DrawModeName(TNmPlotDrawMode Mode);

}  // namespace numora
