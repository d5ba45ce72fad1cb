#pragma once
// A number changed on the tape: the calculation it belongs to, and every later calculation
// that went on from its result, is typed again on an engine of its own from the keys kept
// with the tape's lines (TapeKeys.h), so that the new results are exactly what typing the
// changed keys would give.
//
// A calculation runs from a cleared engine (a cleared tape, an all clear, the program's
// start) to the next: within it, each "=" leaves its result for the keys after it, so the
// whole of it is typed again. Lines the window wrote in between (comments, clipboard notes)
// stay where they were among the keys' lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numora {

// Lines of the tape that replace its lines [First, First + Count).
struct TNmTapeBlock {
  size_t First = 0;
  size_t Count = 0;
  std::vector<std::string> Lines;
  std::vector<std::string> Keys;
  // Per new line: recalculated to another text than before (the changed operand too).
  std::vector<bool> Changed;
};

struct TNmTapeReplay {
  // Why the line cannot be changed; empty when it was replayed.
  std::string Refused;
  TNmTapeBlock Block;
  // The message of the first failure met by the replay ("Division by Zero"), if any.
  std::string Failure;
};

// The keys that type Text as a number ("-1.5E-3": 1 . 5 +/- E 3 +/-), with the locale's
// decimal separator and grouping as the tape shows numbers; nothing when it is no number.
std::optional<std::vector<std::string>> EntryKeysOf(std::string_view Text);

// Line is a number the user typed as an operand of a calculation finished by "=", and the
// keys of that calculation are kept.
bool IsReplayableTapeLine(const std::vector<std::string>& Lines,
                          const std::vector<std::string>& Keys, size_t Line);

// Line's number typed as NewValue instead, and the calculation replayed.
TNmTapeReplay ReplayTapeEdit(const std::vector<std::string>& Lines,
                             const std::vector<std::string>& Keys, size_t Line,
                             std::string_view NewValue);

// Types a calculation's lines' keys (a block's Keys) on Engine through Keyboard, from the
// cleared engine and settings the calculation started from; the engine's trail handler
// passes each line to the keyboard. False when the keys cannot be read.
class TNmCalcKeyboard;
class INmCalcEngine;
bool TypeCalculationKeys(INmCalcEngine& Engine, TNmCalcKeyboard& Keyboard,
                         const std::vector<std::string>& Keys);

// Puts Block into the tape; returns the block that puts back what it replaced (for Undo).
TNmTapeBlock ApplyTapeBlock(std::vector<std::string>& Lines, std::vector<std::string>& Keys,
                            const TNmTapeBlock& Block);

}  // namespace numora
