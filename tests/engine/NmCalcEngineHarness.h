#pragma once
// Test harness for the calculation engine: an engine set up as the calculator window sets
// it up, a recorder of its eight events, and key sequences written as text.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "numora/NmCalcEngine.h"

namespace numora::test {

// Every event in firing order; display and trail events carry what a handler reads back.
class TEventRecorder {
 public:
  explicit TEventRecorder(INmCalcEngine& Engine) {
    Engine.SetOnFlagsCleared([this](INmCalcEngine&) { Events.push_back("flags-cleared"); });
    Engine.SetOnFlagSet([this](INmCalcEngine&) { Events.push_back("flag-set"); });
    Engine.SetOnTrailAdd([this](INmCalcEngine& E) {
      Events.push_back("trail " + E.GetLastTrailLine());
      Tape.push_back(E.GetLastTrailLine());
    });
    Engine.SetOnDisplayChange(
        [this](INmCalcEngine& E) { Events.push_back("display " + E.GetDisplay()); });
    Engine.SetOnError(
        [this](INmCalcEngine& E) { Events.push_back("error " + E.GetErrorMessage()); });
    Engine.SetOnMemoryChange(
        [this](INmCalcEngine& E) { Events.push_back("memory " + E.GetMemoryText()); });
    Engine.SetOnDecimalsChange([this](INmCalcEngine& E) {
      Events.push_back("decimals " + std::to_string(E.GetDecimals()));
    });
    Engine.SetOnAngleModeChange(
        [this](INmCalcEngine& E) { Events.push_back("angle " + E.GetAngleModeText()); });
  }
  void Reset() {
    Events.clear();
    Tape.clear();
  }
  std::vector<std::string> Events;
  std::vector<std::string> Tape;  // every trail line reported, as a window's tape receives it
};

// Key names of the sequences; a name that is not listed is typed character by character.
inline const std::map<std::string, std::function<void(INmCalcEngine&)>>& KeyTable() {
  using E = INmCalcEngine;
  static const std::map<std::string, std::function<void(INmCalcEngine&)>> Table = {
      {"0", [](E& e) { e.EnterDigit(0); }},
      {"1", [](E& e) { e.EnterDigit(1); }},
      {"2", [](E& e) { e.EnterDigit(2); }},
      {"3", [](E& e) { e.EnterDigit(3); }},
      {"4", [](E& e) { e.EnterDigit(4); }},
      {"5", [](E& e) { e.EnterDigit(5); }},
      {"6", [](E& e) { e.EnterDigit(6); }},
      {"7", [](E& e) { e.EnterDigit(7); }},
      {"8", [](E& e) { e.EnterDigit(8); }},
      {"9", [](E& e) { e.EnterDigit(9); }},
      {".", &E::EnterPoint},
      {",", &E::EnterThousandSeparator},
      {"E", &E::EnterExponent},
      {"+", &E::Add},
      {"-", &E::Subtract},
      {"*", &E::Multiply},
      {"/", &E::Divide},
      {"^", &E::Power},
      {"%", &E::Percent},
      {"(", &E::OpenBracket},
      {")", &E::CloseBracket},
      {"=", &E::Equals},
      {"+/-", &E::ChangeSign},
      {"BS", &E::Backspace},
      {"C", &E::Clear},
      {"AC", &E::AllClear},
      {"inv", &E::ToggleInverse},
      {"hyp", &E::ToggleHyperbolic},
      {"sin", &E::Sin},
      {"cos", &E::Cos},
      {"tan", &E::Tan},
      {"log", &E::Log},
      {"ln", &E::Ln},
      {"log2", &E::Log2},
      {"sqrt", &E::SquareRoot},
      {"x^2", &E::Square},
      {"1/x", &E::Reciprocal},
      {"abs", &E::AbsValue},
      {"floor", &E::Floor},
      {"ceil", &E::Ceiling},
      {"sign", &E::Sign},
      {"gamma", &E::Gamma},
      {"lngamma", &E::LnGamma},
      {"round", [](E& e) { e.Round(0); }},
      {"pi", &E::EnterPi},
      {"e", &E::EnterE},
      {"c", &E::EnterSpeedOfLight},
      {"g", &E::EnterGravity},
      {"MC", &E::MemoryClear},
      {"M+", &E::MemoryAdd},
      {"M-", &E::MemorySubtract},
      {"MR", &E::MemoryRecall},
      {"rad", &E::ToggleAngleMode},
  };
  return Table;
}

inline void Press(INmCalcEngine& Engine, const std::string& Sequence) {
  std::istringstream In(Sequence);
  std::string Token;
  while (In >> Token) {
    auto It = KeyTable().find(Token);
    if (It != KeyTable().end()) {
      It->second(Engine);
      continue;
    }
    for (char Ch : Token) {
      auto Single = KeyTable().find(std::string(1, Ch));
      ASSERT_NE(Single, KeyTable().end()) << "no key " << Token;
      Single->second(Engine);
    }
  }
}

// An engine as the window sets it up on a first run: 2 decimals, radians, immediate mode
// unless a test asks for prefix mode.
class CalcEngineTest : public ::testing::Test {
 protected:
  CalcEngineTest() : Engine(CreateCalcEngine()), Recorder(*Engine) {
    Engine->AllClear();
    Engine->SetDecimals(2);
    Recorder.Reset();
  }
  std::string Display() const { return Engine->GetDisplay(); }
  std::vector<std::string> TrailBuffer() const {
    std::vector<std::string> Lines;
    for (int32_t I = 0; I < Engine->GetTrailCount(); ++I)
      Lines.push_back(Engine->GetTrailLine(static_cast<uint16_t>(I)));
    return Lines;
  }
  void Keys(const std::string& Sequence) { Press(*Engine, Sequence); }

  std::shared_ptr<INmCalcEngine> Engine;
  TEventRecorder Recorder;
};

inline const char* const ErrorLine = "- - - - ERROR - - - -";

}  // namespace numora::test
