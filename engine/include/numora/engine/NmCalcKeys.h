#pragma once
// The calculator's keys as one closed set: each key's name, the engine operation it
// performs, and what it does to a pending operator. The window, numora-cli and the tests
// read this one table; and one start-up routine sets an engine up the way the window does.

#include <cstdint>
#include <span>
#include <string_view>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmNumText.h"

namespace numora {

// What a key does to the window's "operator pending" state (set by a binary operator,
// so that a second operator in a row replaces the first instead of taking its result).
enum class TNmPendingRule : uint8_t {
  Keep,      // leaves it as it is (backspace, memory store, angle unit)
  Clear,     // enters or changes an operand, so nothing is pending afterwards
  Operator,  // a binary operator: sets it
  Equals,    // completes the calculation: clears it
};

struct TNmCalcKey {
  std::string_view Name;  // as typed in key sequences: "7", "+", "sin", "AC", "M+"
  void (*Run)(INmCalcEngine& Engine);
  TNmPendingRule Pending;
  // The keyboard keys that press it in the calculator window, blank-separated: a character
  // (letters in upper case, either case typed), "Enter", "Backspace", "Delete", or a
  // combination such as "Ctrl+B" (QKeySequence's text form). Every key has one, but the
  // decimal point, whose key is the locale's decimal separator.
  std::string_view Keyboard = {};
  std::string_view Help = {};  // what it does, for the key list of the help
};

// Every key, digits first.
std::span<const TNmCalcKey> NmCalcKeys();
// The key of that name, or nullptr.
const TNmCalcKey* FindNmCalcKey(std::string_view Name);

// The engine's part of the calculator's settings, with the defaults of a first run.
struct TNmEngineSettings {
  uint8_t Decimals = 2;  // 0 to 10
  bool Radians = true;   // else degrees
  extended Memory = 0;
  bool UseMemoryHistory = true;
  bool UseThousandsSep = true;
  bool UseLakhFormatting = false;
  bool UsePrefix = true;
};

// How the engine shows values now, from its Get operations.
TNmDisplayOptions DisplayOptionsOf(const INmCalcEngine& Engine);

void ApplyEngineSettings(INmCalcEngine& Engine, const TNmEngineSettings& Settings);
TNmEngineSettings EngineSettingsOf(const INmCalcEngine& Engine);

// The calculator's start: a cleared engine in plain display, the settings applied, and an
// empty trail. Event handlers attached before see every change.
void StartCalcEngine(INmCalcEngine& Engine, const TNmEngineSettings& Settings);

}  // namespace numora
