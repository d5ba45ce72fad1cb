#include "numora/NmCalcKeys.h"

namespace numora {
namespace {

using R = TNmPendingRule;
using E = INmCalcEngine;

template <uint8_t D>
void Digit(E& Engine) {
  Engine.EnterDigit(D);
}

template <void (E::*Operation)()>
void Call(E& Engine) {
  (Engine.*Operation)();
}

constexpr TNmCalcKey Keys[] = {
    {"0", Digit<0>, R::Clear},
    {"1", Digit<1>, R::Clear},
    {"2", Digit<2>, R::Clear},
    {"3", Digit<3>, R::Clear},
    {"4", Digit<4>, R::Clear},
    {"5", Digit<5>, R::Clear},
    {"6", Digit<6>, R::Clear},
    {"7", Digit<7>, R::Clear},
    {"8", Digit<8>, R::Clear},
    {"9", Digit<9>, R::Clear},
    {".", Call<&E::EnterPoint>, R::Clear},
    {",", Call<&E::EnterThousandSeparator>, R::Clear},
    {"E", Call<&E::EnterExponent>, R::Clear},
    {"+", Call<&E::Add>, R::Operator},
    {"-", Call<&E::Subtract>, R::Operator},
    {"*", Call<&E::Multiply>, R::Operator},
    {"/", Call<&E::Divide>, R::Operator},
    {"^", Call<&E::Power>, R::Clear},
    {"%", Call<&E::Percent>, R::Clear},
    {"(", Call<&E::OpenBracket>, R::Clear},
    {")", Call<&E::CloseBracket>, R::Clear},
    {"=", Call<&E::Equals>, R::Equals},
    {"+/-", Call<&E::ChangeSign>, R::Clear},
    {"BS", Call<&E::Backspace>, R::Keep},
    {"C", Call<&E::Clear>, R::Clear},
    // The tape shows where the calculation restarted.
    {"AC",
     [](E& Engine) {
       Engine.AllClear();
       Engine.AddTrailSeparator();
     },
     R::Clear},
    {"inv", Call<&E::ToggleInverse>, R::Clear},
    {"hyp", Call<&E::ToggleHyperbolic>, R::Clear},
    {"rad", Call<&E::ToggleAngleMode>, R::Keep},
    {"sin", Call<&E::Sin>, R::Clear},
    {"cos", Call<&E::Cos>, R::Clear},
    {"tan", Call<&E::Tan>, R::Clear},
    {"log", Call<&E::Log>, R::Clear},
    {"ln", Call<&E::Ln>, R::Clear},
    {"log2", Call<&E::Log2>, R::Clear},
    {"sqrt", Call<&E::SquareRoot>, R::Clear},
    {"x^2", Call<&E::Square>, R::Clear},
    {"1/x", Call<&E::Reciprocal>, R::Clear},
    {"abs", Call<&E::AbsValue>, R::Clear},
    {"floor", Call<&E::Floor>, R::Clear},
    {"ceil", Call<&E::Ceiling>, R::Clear},
    {"sign", Call<&E::Sign>, R::Clear},
    {"gamma", Call<&E::Gamma>, R::Clear},
    {"lngamma", Call<&E::LnGamma>, R::Clear},
    {"round", [](E& Engine) { Engine.Round(0); }, R::Clear},
    {"pi", Call<&E::EnterPi>, R::Clear},
    {"e", Call<&E::EnterE>, R::Clear},
    {"euler", Call<&E::EnterEulerGamma>, R::Clear},
    {"c", Call<&E::EnterSpeedOfLight>, R::Clear},
    {"g", Call<&E::EnterGravity>, R::Clear},
    {"rand", Call<&E::EnterRandom>, R::Clear},
    {"MC", Call<&E::MemoryClear>, R::Keep},
    {"M+", Call<&E::MemoryAdd>, R::Keep},
    {"M-", Call<&E::MemorySubtract>, R::Keep},
    {"MR", Call<&E::MemoryRecall>, R::Clear},
};

}  // namespace

std::span<const TNmCalcKey> NmCalcKeys() {
  return Keys;
}

const TNmCalcKey* FindNmCalcKey(std::string_view Name) {
  for (const TNmCalcKey& Key : Keys)
    if (Key.Name == Name) return &Key;
  return nullptr;
}

void ApplyEngineSettings(INmCalcEngine& Engine, const TNmEngineSettings& Settings) {
  Engine.SetAngleMode(Settings.Radians ? amRadians : amDegrees);
  Engine.SetDecimals(Settings.Decimals <= 10 ? Settings.Decimals : 2);
  Engine.SetMemory(Settings.Memory);
  Engine.SetUseMemoryHistory(Settings.UseMemoryHistory);
  Engine.SetUseThousandsSep(Settings.UseThousandsSep);
  Engine.SetUseLakhFormatting(Settings.UseLakhFormatting);
  Engine.SetUsePrefix(Settings.UsePrefix);
}

TNmEngineSettings EngineSettingsOf(const INmCalcEngine& Engine) {
  TNmEngineSettings S;
  S.Decimals = Engine.GetDecimals();
  S.Radians = Engine.GetAngleMode() == amRadians;
  S.Memory = Engine.GetMemory();
  S.UseMemoryHistory = Engine.GetUseMemoryHistory();
  S.UseThousandsSep = Engine.GetUseThousandsSep();
  S.UseLakhFormatting = Engine.GetUseLakhFormatting();
  S.UsePrefix = Engine.GetUsePrefix();
  return S;
}

void StartCalcEngine(INmCalcEngine& Engine, const TNmEngineSettings& Settings) {
  Engine.AllClear();
  Engine.SetUseGradians(false);
  Engine.SetAutoScientific(false);
  Engine.SetScientificDisplay(false);
  ApplyEngineSettings(Engine, Settings);
  Engine.ClearTrail();
  Engine.AllClear();
}

}  // namespace numora
