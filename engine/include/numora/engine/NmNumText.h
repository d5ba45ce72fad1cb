#pragma once
// Number texts: the display format of every number and the reading of typed and pasted
// text. Texts are UTF-8; separators come from the locale hook at each call.
// Formatting never raises; parsing never fails (unreadable text is 0).

#include <cstdint>
#include <string>
#include <string_view>

#include "numora/engine/NmMath.h"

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

// A decimal as digits: X = 0.D1D2... * 10^PointPos (0 is "0" with PointPos 1).
struct TNmDecimalDigits {
  std::string Digits;
  int PointPos = 0;
};

// The digits of |X| as the shortest decimal text that reads back as X in its own precision
// ("1.005" for the value nearest 1.005). Every number text rounds these digits, so what is
// shown rounds the decimal the user sees, never the binary value's tail. Finite X only.
TNmDecimalDigits ShortestDigits(extended X);
TNmDecimalDigits ShortestDigits(double X);
// Rounds to Keep significant digits, ties away from zero; a carry adds a digit in front.
void RoundDigits(TNmDecimalDigits& D, int Keep);
// Rounds to Places digits after the point (negative: before it), ties away from zero.
void RoundDigitsToPlaces(TNmDecimalDigits& D, int Places);

// The calculation engine's display text of X. A text longer than MaxDisplayLength switches to
// exponent form (with fewer decimals where needed) rather than lose digits to a cut.
std::string FormatValue(const TNmDisplayOptions& Options, extended X);

// Every number text is rounded once, from the shortest digits of X (ShortestDigits): to the
// decimals asked for (at most 18) or to 18 significant digits where that comes first, ties
// away from zero (0.125 and 1.005 with 2 decimals are 0.13 and 1.01, the value just below
// 0.125 is 0.12). A value that rounds to
// zero has no sign; INF and NAN carry "-" when their sign bit is set.
std::string FixedText(uint8_t Decimals, extended X);
std::string FixedTextStripped(uint8_t Decimals, extended X);
std::string GroupedText(uint8_t Decimals, bool Lakh, extended X);
std::string GroupedTextStripped(uint8_t Decimals, bool Lakh, extended X);
std::string ExponentText(uint8_t Decimals, extended X);
void GroupDigits(std::string& S, bool Lakh);

extended ParseValue(std::string_view S);
// True when S is a number too large for extended (ParseValue reads it as 0): "1E5000".
bool IsValueTextOutOfRange(std::string_view S);
int32_t ParseInteger(std::string_view S);

std::string IntegerText(int32_t N);
std::string Int64Text(int64_t N);
std::string Int64PaddedText(uint8_t Width, int64_t N);

// Small text helpers. Positions and counts are 1-based and count characters, not bytes: a
// multi-byte UTF-8 character (a separator such as U+202F) is one unit, and so is the
// character argument C.
int TextLength(std::string_view S);
std::string LeftText(std::string_view S, int N);
std::string StripTrailing(std::string_view S, std::string_view C);
std::string RemoveAll(std::string_view S, std::string_view C);

}  // namespace numora
