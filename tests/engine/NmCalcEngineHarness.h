#pragma once
// Test harness for the calculation engine: an engine set up as the calculator window sets
// it up, a recorder of its eight events, and key sequences written with the calculator's
// key names.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmCalcKeys.h"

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

inline void Press(INmCalcEngine& Engine, const std::string& Sequence) {
  std::istringstream In(Sequence);
  std::string Token;
  while (In >> Token) {
    if (const TNmCalcKey* Key = FindNmCalcKey(Token)) {
      Key->Run(Engine);
      continue;
    }
    // A number such as 12.5 is typed character by character.
    for (char Ch : Token) {
      const TNmCalcKey* Single = FindNmCalcKey(std::string_view(&Ch, 1));
      ASSERT_NE(Single, nullptr) << "no key " << Token;
      Single->Run(Engine);
    }
  }
}

// An engine started as the window starts it on a first run, but in immediate mode and
// without memory lines on the tape unless a test asks for them.
class CalcEngineTest : public ::testing::Test {
 protected:
  CalcEngineTest() : Engine(CreateCalcEngine()), Recorder(*Engine) {
    TNmEngineSettings Settings;
    Settings.UsePrefix = false;
    Settings.UseMemoryHistory = false;
    StartCalcEngine(*Engine, Settings);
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
