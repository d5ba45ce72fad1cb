#include "numora/engine/NmCalcKeys.h"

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
    {"0", Digit<0>, R::Clear, "0", "digit"},
    {"1", Digit<1>, R::Clear, "1", "digit"},
    {"2", Digit<2>, R::Clear, "2", "digit"},
    {"3", Digit<3>, R::Clear, "3", "digit"},
    {"4", Digit<4>, R::Clear, "4", "digit"},
    {"5", Digit<5>, R::Clear, "5", "digit"},
    {"6", Digit<6>, R::Clear, "6", "digit"},
    {"7", Digit<7>, R::Clear, "7", "digit"},
    {"8", Digit<8>, R::Clear, "8", "digit"},
    {"9", Digit<9>, R::Clear, "9", "digit"},
    {".", Call<&E::EnterPoint>, R::Clear, "", "decimal point"},
    {",", Call<&E::EnterThousandSeparator>, R::Clear, "'", "thousands separator"},
    {"E", Call<&E::EnterExponent>, R::Clear, "E", "exponent: 1 E 3 is 1000"},
    {"+", Call<&E::Add>, R::Operator, "+", "add"},
    {"-", Call<&E::Subtract>, R::Operator, "-", "subtract, or the sign of the next number"},
    {"*", Call<&E::Multiply>, R::Operator, "*", "multiply"},
    {"/", Call<&E::Divide>, R::Operator, "/", "divide"},
    {"^", Call<&E::Power>, R::Clear, "^", "x to the power y (with inv: the y-th root)"},
    {"%", Call<&E::Percent>, R::Clear, "%",
     "x percent of y; before = a percent: see Percent below"},
    {"(", Call<&E::OpenBracket>, R::Clear, "(", "open bracket"},
    {")", Call<&E::CloseBracket>, R::Clear, ")", "close bracket"},
    {"=", Call<&E::Equals>, R::Equals, "= Enter", "equals"},
    {"+/-", Call<&E::ChangeSign>, R::Clear, "_", "change sign"},
    {"BS", Call<&E::Backspace>, R::Keep, "Backspace", "delete the last typed character"},
    {"C", Call<&E::Clear>, R::Clear, "C Delete", "clear the entry"},
    // The tape shows where the calculation restarted.
    {"AC",
     [](E& Engine) {
       Engine.AllClear();
       Engine.AddTrailSeparator();
     },
     R::Clear, "A", "all clear"},
    {"inv", Call<&E::ToggleInverse>, R::Clear, "I", "inverse function"},
    {"hyp", Call<&E::ToggleHyperbolic>, R::Clear, "H", "hyperbolic function"},
    {"rad", Call<&E::ToggleAngleMode>, R::Keep, "D", "radians or degrees"},
    {"sin", Call<&E::Sin>, R::Clear, "S", "sine"},
    {"cos", Call<&E::Cos>, R::Clear, "O", "cosine"},
    {"tan", Call<&E::Tan>, R::Clear, "T", "tangent"},
    {"log", Call<&E::Log>, R::Clear, "L", "logarithm to base 10"},
    {"ln", Call<&E::Ln>, R::Clear, "N", "natural logarithm"},
    {"log2", Call<&E::Log2>, R::Clear, "G", "logarithm to base 2"},
    {"sqrt", Call<&E::SquareRoot>, R::Clear, "@", "square root"},
    {"x^2", Call<&E::Square>, R::Clear, "Q", "square"},
    {"1/x", Call<&E::Reciprocal>, R::Clear, "Ctrl+R", "reciprocal"},
    {"abs", Call<&E::AbsValue>, R::Clear, "Ctrl+B", "absolute value"},
    {"floor", Call<&E::Floor>, R::Clear, "Ctrl+F", "floor"},
    {"ceil", Call<&E::Ceiling>, R::Clear, "Ctrl+I", "ceiling"},
    {"sign", Call<&E::Sign>, R::Clear, "Ctrl+S", "sign"},
    {"gamma", Call<&E::Gamma>, R::Clear, "Ctrl+G", "gamma function"},
    {"lngamma", Call<&E::LnGamma>, R::Clear, "Ctrl+Shift+G", "ln of gamma"},
    {"round", [](E& Engine) { Engine.Round(0); }, R::Clear, "Ctrl+N", "round to a whole number"},
    {"pi", Call<&E::EnterPi>, R::Clear, "P", "pi"},
    {"e", Call<&E::EnterE>, R::Clear, "Ctrl+E", "e, the natural constant"},
    {"euler", Call<&E::EnterEulerGamma>, R::Clear, "Ctrl+Shift+E", "Euler's constant"},
    {"c", Call<&E::EnterSpeedOfLight>, R::Clear, "Ctrl+L", "speed of light"},
    {"g", Call<&E::EnterGravity>, R::Clear, "Ctrl+W", "standard gravity"},
    {"rand", Call<&E::EnterRandom>, R::Clear, "Ctrl+Shift+R", "a random number"},
    {"MC", Call<&E::MemoryClear>, R::Keep, "Ctrl+Shift+M", "clear the memory"},
    {"M+", Call<&E::MemoryAdd>, R::Keep, "M", "add to the memory"},
    {"M-", Call<&E::MemorySubtract>, R::Keep, "Ctrl+M", "subtract from the memory"},
    {"MR", Call<&E::MemoryRecall>, R::Clear, "R", "recall the memory"},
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

TNmDisplayOptions DisplayOptionsOf(const INmCalcEngine& Engine) {
  TNmDisplayOptions O;
  O.ScientificDisplay = Engine.GetScientificDisplay();
  O.AutoScientific = Engine.GetAutoScientific();
  O.SmallLimit = Engine.GetSmallLimit();
  O.LargeLimit = Engine.GetLargeLimit();
  O.Decimals = Engine.GetDecimals();
  O.UseThousandsSep = Engine.GetUseThousandsSep();
  O.UseLakhFormatting = Engine.GetUseLakhFormatting();
  O.StripTrailingZeros = Engine.GetStripTrailingZeros();
  O.MaxDisplayLength = Engine.GetMaxDisplayLength();
  return O;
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
