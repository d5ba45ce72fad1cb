// Reads "function angle-unit argument [argument]" lines (arguments in C hexadecimal
// floating-point notation, exact for extended values) and prints each result the same way,
// or "error". Drives the engine through its public interface, as a user's keys do, so that
// scripts/ulp-report.py can hold the digits against an arbitrary-precision reference.
// "fixed D argument" prints FixedText(D, argument) instead, for the number-text check.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmNumText.h"

namespace {

using numora::extended;
using numora::INmCalcEngine;

bool Apply(INmCalcEngine& E, std::string_view F) {
  auto Inv = [&E](void (INmCalcEngine::*Key)()) {
    E.ToggleInverse();
    (E.*Key)();
  };
  auto Hyp = [&E](void (INmCalcEngine::*Key)(), bool Inverse) {
    E.ToggleHyperbolic();
    if (Inverse) E.ToggleInverse();
    (E.*Key)();
  };
  if (F == "sin")
    E.Sin();
  else if (F == "cos")
    E.Cos();
  else if (F == "tan")
    E.Tan();
  else if (F == "asin")
    Inv(&INmCalcEngine::Sin);
  else if (F == "acos")
    Inv(&INmCalcEngine::Cos);
  else if (F == "atan")
    Inv(&INmCalcEngine::Tan);
  else if (F == "sinh")
    Hyp(&INmCalcEngine::Sin, false);
  else if (F == "cosh")
    Hyp(&INmCalcEngine::Cos, false);
  else if (F == "tanh")
    Hyp(&INmCalcEngine::Tan, false);
  else if (F == "asinh")
    Hyp(&INmCalcEngine::Sin, true);
  else if (F == "acosh")
    Hyp(&INmCalcEngine::Cos, true);
  else if (F == "atanh")
    Hyp(&INmCalcEngine::Tan, true);
  else if (F == "log10")
    E.Log();
  else if (F == "ln")
    E.Ln();
  else if (F == "log2")
    E.Log2();
  else if (F == "exp10")
    Inv(&INmCalcEngine::Log);
  else if (F == "exp")
    Inv(&INmCalcEngine::Ln);
  else if (F == "exp2")
    Inv(&INmCalcEngine::Log2);
  else if (F == "sqrt")
    E.SquareRoot();
  else if (F == "gamma")
    E.Gamma();
  else if (F == "lngamma")
    E.LnGamma();
  else
    return false;
  return true;
}

}  // namespace

int main() {
  auto Engine = numora::CreateCalcEngine();
  std::string Line;
  while (std::getline(std::cin, Line)) {
    char F[32], U[8], X[64], Y[64];
    const int Fields = std::sscanf(Line.c_str(), "%31s %7s %63s %63s", F, U, X, Y);
    if (Fields < 3) continue;
    if (std::string_view(F) == "fixed") {
      const auto Decimals = static_cast<uint8_t>(std::atoi(U));
      std::printf("%s\n", numora::FixedText(Decimals, std::strtold(X, nullptr)).c_str());
      continue;
    }
    Engine->AllClear();  // also empties the trail
    const std::string_view Unit(U);
    Engine->SetAngleMode(Unit == "deg"    ? numora::amDegrees
                         : Unit == "grad" ? numora::amGradians
                                          : numora::amRadians);
    Engine->EnterValue(std::strtold(X, nullptr));
    if (std::string_view(F) == "pow" && Fields == 4) {
      Engine->Power();
      Engine->EnterValue(std::strtold(Y, nullptr));
      Engine->Equals();
    } else if (!Apply(*Engine, F)) {
      std::printf("unknown\n");
      continue;
    }
    if (!Engine->GetErrorMessage().empty())
      std::printf("error\n");
    else
      std::printf("%La\n", Engine->GetCurrentValue());
  }
  return 0;
}
