#pragma once
// Number texts: the display format of every number and the reading of typed and pasted
// text. Texts are UTF-8; separators come from the locale hook at each call.
// Formatting never raises; parsing never fails (unreadable text is 0).

#include <cstdint>
#include <string>
#include <string_view>

#include "numora/NmMath.h"

namespace numora {

// Process-wide switches, both off; the engine and the windows never turn them on.
extern bool BlankWhenZero;
extern bool ShowPlusSign;

// The engine's display options that choose the display format.
struct TNmDisplayOptions {
  bool ScientificDisplay = false;
  bool AutoScientific = false;
  extended SmallLimit = 0.0001L;
  extended LargeLimit = 1000000.0L;
  uint8_t Decimals = 4;
  bool UseThousandsSep = true;
  bool UseLakhFormatting = false;
  bool StripTrailingZeros = false;
  uint8_t MaxDisplayLength = 26;
};

// The calculation engine's display text of X. A text longer than MaxDisplayLength switches to
// exponent form (with fewer decimals where needed) rather than lose digits to a cut.
std::string FormatValue(const TNmDisplayOptions& Options, extended X);

// Every number text is rounded once, from the exact binary value of X: to the decimals
// asked for (at most 18) or to 18 significant digits where that comes first, ties away from
// zero (0.125 with 2 decimals is 0.13, the value just below it 0.12). A value that rounds to
// zero has no sign; INF and NAN carry "-" when their sign bit is set.
std::string FixedText(uint8_t Decimals, extended X);
std::string FixedTextStripped(uint8_t Decimals, extended X);
std::string GroupedText(uint8_t Decimals, bool Lakh, extended X);
std::string GroupedTextStripped(uint8_t Decimals, bool Lakh, extended X);
std::string ExponentText(uint8_t Decimals, extended X);
void GroupDigits(std::string& S, bool Lakh);

extended ParseValue(std::string_view S);
int32_t ParseInteger(std::string_view S);

std::string IntegerText(int32_t N);
std::string Int64Text(int64_t N);
std::string Int64PaddedText(uint8_t Width, int64_t N);

// Small text helpers. Positions and counts are 1-based and count characters, not bytes: a
// multi-byte UTF-8 character (a separator such as U+202F) is one unit, and so is the
// character argument C.
int TextLength(std::string_view S);
int CharPos(std::string_view C, std::string_view S, int Start = 1);  // 0 when absent
std::string LeftText(std::string_view S, int N);
std::string RightText(std::string_view S, int N);
std::string TextAfter(std::string_view S, int N);  // everything after position N
std::string StripTrailing(std::string_view S, std::string_view C);
std::string RemoveAll(std::string_view S, std::string_view C);
std::string RepeatText(std::string_view C, int N);
std::string PadLeft(std::string_view S, std::string_view C, int Width);

}  // namespace numora
