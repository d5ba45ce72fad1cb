#pragma once
// The keys kept with each tape line, so that a calculation on the tape can be typed again.
// TNmCalcKeyboard presses the calculator's keys on an engine as the calculator window does
// (with the window's one piece of input logic of its own: an operator right after another
// re-enters the operand line above it) and tells, for every line the engine adds to the
// tape, the keys that produced it.
//
// A line's keys are a text: the keys pressed since the line before, the last of them the
// one that wrote this line, blank-separated. Besides the key table's names it holds:
//   "#V"  a value entered from outside (pasted, from a tool, a random number); V is exact
//   "k."  the keypad's decimal point, which leaves a pending operator pending
//   "|S"  first of a calculation that starts on a cleared engine with the settings S
//   "!S"  the settings became S between two keys (decimal places, options)
//   "&"   last: the line is the value of the entry those keys typed, an operand
// A further line written by the same key has the keys "~"; a line the window wrote itself
// (a comment, "Copy to Clipboard") has none.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmCalcKeys.h"

namespace numora {

inline constexpr std::string_view TapeKeysContinued = "~";
inline constexpr std::string_view TapeEntryMark = "&";

// The engine's trail line as the tape shows it ("%" reads "% of").
std::string TapeLineOfTrail(std::string_view Line);

// A value written so that it reads back to the same extended value; and read back.
std::string ExactValueText(extended X);
std::optional<extended> ReadExactValueText(std::string_view Text);

// The engine settings as a key text's "S"; and read back (nothing when malformed).
std::string SettingsKeyText(const TNmEngineSettings& Settings);
std::optional<TNmEngineSettings> ReadSettingsKeyText(std::string_view Text);

// The blank-separated keys of a line's key text.
std::vector<std::string> SplitTapeKeys(std::string_view Keys);
std::string JoinTapeKeys(const std::vector<std::string>& Keys);

// Whether a key changes only the entry being typed (a digit, the point, the exponent, a
// change of sign, backspace, clear).
bool IsEntryKey(std::string_view Key);

class TNmCalcKeyboard {
 public:
  explicit TNmCalcKeyboard(INmCalcEngine& Engine);

  // Where an operator right after another reads the operand it re-enters: the tape's
  // number of lines, and a line by index.
  void SetTape(std::function<size_t()> Count, std::function<std::string(size_t)> Line);

  void Press(const TNmCalcKey& Key);
  // The keypad's decimal point: a pending operator stays pending.
  void PressKeypadPoint();
  // A value from outside (pasted, from a tool): it ends a pending operator.
  void EnterValue(extended X);
  // The engine was cleared (a cleared tape): the next key starts a new calculation.
  void Break();

  bool OperatorPending() const { return FOperatorPending; }
  // Whether the engine is within a calculation: keys were pressed since the last break.
  bool InCalculation() const { return !FChainStart; }
  // Goes on from where Other left the same engine (which typed the engine's calculation
  // again): its pending operator and its calculation.
  void ContinueFrom(const TNmCalcKeyboard& Other);

  // The owner calls this for every line the engine adds to its trail.
  void LineAdded();
  // The keys of each line added since the last call, oldest first.
  std::vector<std::string> TakeKeys();

 private:
  template <typename F>
  void Keyed(std::string Token, F&& Work);
  void RestoreOperand();

  INmCalcEngine& FEngine;
  std::function<size_t()> FTapeCount;
  std::function<std::string(size_t)> FTapeLine;
  bool FOperatorPending = false;
  bool FChainStart = true;
  std::string FSettings;              // the settings after the last key
  std::vector<std::string> FPending;  // keys that have written no line yet
  bool FInKey = false;
  bool FFirstLine = false;  // the next line is the first the current key writes
  uint64_t FLinesAdded = 0;
  std::vector<std::string> FKeys;  // of the lines added, not yet taken
};

}  // namespace numora
