#include "numora/engine/NmNumText.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmUtf8.h"

namespace numora {

bool BlankWhenZero = false;
bool ShowPlusSign = false;

namespace {

constexpr int kSignificantDigits = 18;

// ---- characters of UTF-8 text -------------------------------------------------------

// Byte offset where each character starts, plus the text's length as a sentinel.
std::vector<size_t> CharStarts(std::string_view S) {
  std::vector<size_t> Starts;
  for (size_t I = 0; I < S.size(); ++I)
    if (I == 0 || !IsUtf8Continuation(S[I])) Starts.push_back(I);
  Starts.push_back(S.size());
  return Starts;
}

bool IsBlank(char C) {
  const auto B = static_cast<unsigned char>(C);
  return B <= 0x20 || B == 0x7F;
}

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// ---- decimal digits of a value -------------------------------------------------------

using TDigits = TNmDecimalDigits;

// The digits of a to_chars text in scientific form ("1.005e+00").
template <typename T>
TDigits ScientificDigits(T X) {
  char Buffer[128];
  const auto R =
      std::to_chars(Buffer, Buffer + sizeof Buffer - 1, X, std::chars_format::scientific);
  *R.ptr = '\0';
  TDigits Result;
  const char* P = Buffer;
  for (; P != R.ptr && *P != 'e'; ++P)
    if (*P >= '0' && *P <= '9') Result.Digits += *P;
  const int Exponent = (P != R.ptr) ? std::atoi(P + 1) : 0;
  Result.PointPos = Exponent + 1;
  if (Result.Digits.find_first_not_of('0') == std::string::npos) {
    Result.Digits = "0";
    Result.PointPos = 1;
  }
  return Result;
}

bool AllZero(const std::string& Digits) {
  return Digits.find_first_not_of('0') == std::string::npos;
}

std::string SpecialText(extended X) {
  std::string Text = std::signbit(X) ? "-" : "";
  return Text + (std::isnan(X) ? "NAN" : "INF");
}

// Fixed-point text without the process-wide switches.
std::string FixedCore(uint8_t Decimals, extended X) {
  if (!std::isfinite(X)) return SpecialText(X);
  const int D = Decimals > kSignificantDigits ? kSignificantDigits : Decimals;
  const std::string Sep = DecimalSeparator();
  const bool Negative = X < 0;
  TDigits Digits = ShortestDigits(X);

  TDigits Significant = Digits;
  RoundDigits(Significant, kSignificantDigits);
  if (Significant.PointPos > kSignificantDigits) {
    // Too many integer digits for fixed point: scientific form.
    std::string Mantissa = Significant.Digits;
    while (Mantissa.size() > 1 && Mantissa.back() == '0') Mantissa.pop_back();
    std::string Text = Negative ? "-" : "";
    Text += Mantissa[0];
    if (Mantissa.size() > 1) Text += Sep + Mantissa.substr(1);
    const int Exponent = Significant.PointPos - 1;
    std::string ExpDigits = std::to_string(std::abs(Exponent));
    if (D <= 4 && static_cast<int>(ExpDigits.size()) < D)
      ExpDigits.insert(0, D - ExpDigits.size(), '0');
    return Text + "E" + (Exponent < 0 ? "-" : "") + ExpDigits;
  }

  // D decimals, but no digit beyond the 18 significant ones: those places are zero-filled.
  const int Kept = std::min(D, kSignificantDigits - Digits.PointPos);
  RoundDigits(Digits, Digits.PointPos + Kept);
  if (AllZero(Digits.Digits)) return D > 0 ? "0" + Sep + std::string(D, '0') : "0";

  // Zero-fill beyond the kept digits; the string then holds PointPos + D digits.
  std::string All = Digits.Digits;
  const int Total = Digits.PointPos + D;
  if (static_cast<int>(All.size()) < Total) All.append(Total - All.size(), '0');
  std::string IntPart, FracPart;
  if (Digits.PointPos > 0) {
    IntPart = All.substr(0, Digits.PointPos);
    FracPart = All.substr(Digits.PointPos);
  } else {
    IntPart = "0";
    FracPart = std::string(-Digits.PointPos, '0') + All;
  }
  std::string Text = Negative ? "-" : "";
  Text += IntPart;
  if (D > 0) Text += Sep + FracPart;
  return Text;
}

bool EndsWith(std::string_view S, std::string_view Tail) {
  return !Tail.empty() && S.size() >= Tail.size() && S.substr(S.size() - Tail.size()) == Tail;
}

// Removes trailing "0"s and then a trailing decimal separator from a fixed-point text;
// exponent texts are kept whole.
std::string StripFraction(std::string Text) {
  if (Text.find('E') != std::string::npos) return Text;
  const std::string Sep = DecimalSeparator();
  if (Sep.empty() || Text.find(Sep) == std::string::npos) return Text;
  while (!Text.empty() && Text.back() == '0') Text.pop_back();
  if (EndsWith(Text, Sep)) Text.resize(Text.size() - Sep.size());
  return Text;
}

locale_t CLocale() {
  static const locale_t Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return Locale;
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

}  // namespace

// ---- decimal digits ------------------------------------------------------------------

// The decimal the user sees is the shortest text that reads back as the same value: 1.005
// is stored a little below 1.005, but "1.005" is what was typed and what any text of the
// value shows, so it rounds to 1.01 at two places, as it does on paper.
TNmDecimalDigits ShortestDigits(extended X) {
  return ScientificDigits(std::fabs(X));
}

TNmDecimalDigits ShortestDigits(double X) {
  return ScientificDigits(std::fabs(X));
}

// Rounds the digit string to Keep digits, the one rounding of a number text: a first dropped
// digit of 5 or more rounds up, so ties go away from zero. A carry out of the first digit adds
// a digit in front and moves the point.
void RoundDigits(TNmDecimalDigits& D, int Keep) {
  if (Keep >= static_cast<int>(D.Digits.size())) return;
  if (Keep < 0) {
    D.Digits.clear();
    return;
  }
  const bool Up = D.Digits[Keep] >= '5';
  D.Digits.resize(Keep);
  if (!Up) return;
  int I = Keep - 1;
  while (I >= 0 && D.Digits[I] == '9') D.Digits[I--] = '0';
  if (I >= 0) {
    ++D.Digits[I];
  } else {
    D.Digits.insert(D.Digits.begin(), '1');
    ++D.PointPos;
  }
}

void RoundDigitsToPlaces(TNmDecimalDigits& D, int Places) {
  RoundDigits(D, D.PointPos + Places);
  if (D.Digits.empty() || D.Digits.find_first_not_of('0') == std::string::npos) {
    D.Digits = "0";
    D.PointPos = 1;
  }
}

// ---- formatting ----------------------------------------------------------------------

std::string FixedText(uint8_t Decimals, extended X) {
  if (BlankWhenZero && IsZero(X)) return "";
  std::string Text = FixedCore(Decimals, X);
  if (ShowPlusSign && X > 0) Text.insert(0, "+");
  return Text;
}

std::string FixedTextStripped(uint8_t Decimals, extended X) {
  if (Decimals == 0) return FixedText(0, X);
  return StripFraction(FixedText(Decimals, X));
}

void GroupDigits(std::string& S, bool Lakh) {
  const std::vector<size_t> Starts = CharStarts(S);
  const int N = static_cast<int>(Starts.size()) - 1;
  // Character counts of the blocks from the left.
  std::vector<int> Blocks;
  if (!Lakh) {
    if (N <= 0) return;
    Blocks.push_back((N - 1) % 3 + 1);
    for (int K = (N - 1) / 3; K > 0; --K) Blocks.push_back(3);
  } else {
    if (N <= 3) return;
    const int M = N - 3;
    Blocks.push_back((M - 1) % 2 + 1);
    for (int K = (M - 1) / 2; K > 0; --K) Blocks.push_back(2);
    Blocks.push_back(3);
  }
  const std::string Sep = ThousandSeparator();
  std::string Result;
  int Char = 0;
  for (size_t B = 0; B < Blocks.size(); ++B) {
    if (B > 0) Result += Sep;
    Result.append(S, Starts[Char], Starts[Char + Blocks[B]] - Starts[Char]);
    Char += Blocks[B];
  }
  S = std::move(Result);
}

std::string GroupedText(uint8_t Decimals, bool Lakh, extended X) {
  if (BlankWhenZero && IsZero(X)) return "";
  if (!std::isfinite(X)) return SpecialText(X);  // as FixedText: "-" only with the sign bit
  // The digits come from |X|, the sign from X itself; a value that rounds to zero shows no
  // sign, as in FixedText.
  std::string Text = FixedCore(Decimals, std::fabs(X));
  const bool RoundsToZero = Text.find_first_of("123456789") == std::string::npos;
  if (Text.find('E') == std::string::npos) {
    const std::string Sep = DecimalSeparator();
    const size_t P = Sep.empty() ? std::string::npos : Text.find(Sep);
    std::string IntPart = Text.substr(0, P);
    const std::string FracPart = P == std::string::npos ? "" : Text.substr(P);
    GroupDigits(IntPart, Lakh);
    Text = IntPart + FracPart;
  }
  if (X < 0 && !RoundsToZero)
    Text.insert(0, "-");
  else if (X > 0 && ShowPlusSign)
    Text.insert(0, "+");
  return Text;
}

std::string GroupedTextStripped(uint8_t Decimals, bool Lakh, extended X) {
  if (Decimals == 0) return GroupedText(0, Lakh, X);
  return StripFraction(GroupedText(Decimals, Lakh, X));
}

std::string ExponentText(uint8_t Decimals, extended X) {
  if (BlankWhenZero && IsZero(X)) return "";
  if (!std::isfinite(X)) return SpecialText(X);
  int P = Decimals + 1;
  if (P < 2) P = 2;
  if (P > kSignificantDigits) P = kSignificantDigits;
  TDigits Digits = ShortestDigits(X);
  RoundDigits(Digits, P);
  Digits.Digits.resize(P, '0');  // a carry out of the first digit (9.99 -> 10) adds one
  const bool Zero = AllZero(Digits.Digits);
  std::string Text = (X < 0 && !Zero) ? "-" : "";
  Text += Digits.Digits[0];
  Text += DecimalSeparator() + Digits.Digits.substr(1);
  const int Exponent = Zero ? 0 : Digits.PointPos - 1;
  return Text + "E" + (Exponent < 0 ? "-" : "+") + std::to_string(std::abs(Exponent));
}

std::string FormatValue(const TNmDisplayOptions& Options, extended X) {
  const extended Magnitude = std::fabs(X);
  std::string Text;
  if (Options.ScientificDisplay &&
      (!Options.AutoScientific ||
       (!IsZero(X) && (Magnitude <= Options.SmallLimit || Magnitude >= Options.LargeLimit)))) {
    Text = ExponentText(Options.Decimals, X);
  } else if (Options.UseThousandsSep) {
    Text = Options.StripTrailingZeros
               ? GroupedTextStripped(Options.Decimals, Options.UseLakhFormatting, X)
               : GroupedText(Options.Decimals, Options.UseLakhFormatting, X);
  } else {
    Text = Options.StripTrailingZeros ? FixedTextStripped(Options.Decimals, X)
                                      : FixedText(Options.Decimals, X);
  }
  // A text too long for the display is never cut into another number: it switches to
  // exponent form, with fewer decimals if even that is too long.
  for (int D = Options.Decimals; TextLength(Text) > Options.MaxDisplayLength && D >= 0; --D)
    Text = ExponentText(static_cast<uint8_t>(D), X);
  if (TextLength(Text) > Options.MaxDisplayLength && std::isfinite(X) && !IsZero(X)) {
    // A display narrower than two digits and an exponent: one digit, as 1E+6.
    TDigits Digits = ShortestDigits(X);
    RoundDigits(Digits, 1);
    const int Exponent = Digits.PointPos - 1;
    Text = std::string(X < 0 ? "-" : "") + Digits.Digits[0] + "E" + (Exponent < 0 ? "-" : "+") +
           std::to_string(std::abs(Exponent));
  }
  return LeftText(Text, Options.MaxDisplayLength);
}

// ---- parsing -------------------------------------------------------------------------

namespace {

// The one reading of a number text; OutOfRange tells a number beyond the extended range
// (read as 0) from any other text.
extended ReadValueText(std::string_view S, bool& OutOfRange) {
  OutOfRange = false;
  std::string Text(S);
  if (const size_t Percent = Text.find('%'); Percent != std::string::npos) Text.erase(Percent, 1);
  Text = RemoveAll(Text, ThousandSeparator());
  const std::string Sep = DecimalSeparator();
  std::string_view T = Trimmed(Text);
  while (!T.empty()) {
    const char Last = T.back();
    if (Last == '+' || Last == '-' || Last == 'E' || Last == 'e')
      T.remove_suffix(1);
    else if (EndsWith(T, Sep))
      T.remove_suffix(Sep.size());
    else
      break;
    T = Trimmed(T);
  }
  if (T.empty()) return 0;

  // Optional sign, digits with at most one decimal separator, optional exponent; rewritten
  // with "." so that the conversion does not depend on the C library's locale.
  std::string Plain;
  size_t I = 0;
  if (T[I] == '+' || T[I] == '-') Plain += T[I++];
  int MantissaDigits = 0;
  bool SeenPoint = false;
  while (I < T.size()) {
    if (IsDigit(T[I])) {
      Plain += T[I++];
      ++MantissaDigits;
    } else if (!SeenPoint && !Sep.empty() && T.substr(I, Sep.size()) == Sep) {
      Plain += '.';
      I += Sep.size();
      SeenPoint = true;
    } else {
      break;
    }
  }
  if (MantissaDigits == 0) return 0;
  if (I < T.size() && (T[I] == 'E' || T[I] == 'e')) {
    Plain += 'e';
    ++I;
    if (I < T.size() && (T[I] == '+' || T[I] == '-')) Plain += T[I++];
    int ExponentDigits = 0;
    while (I < T.size() && IsDigit(T[I])) {
      Plain += T[I++];
      ++ExponentDigits;
    }
    if (ExponentDigits == 0) return 0;
  }
  while (I < T.size() && (T[I] == ' ' || T[I] == '\t')) ++I;
  if (I != T.size()) return 0;

  const extended Value = strtold_l(Plain.c_str(), nullptr, CLocale());
  // Beyond the extended range (too large, or a non-zero number too small even for a
  // subnormal) the text reads as 0, and says so to those who ask.
  const bool NonZeroDigits =
      Plain.substr(0, Plain.find('e')).find_first_of("123456789") != std::string::npos;
  if (std::isinf(Value) || (Value == 0 && NonZeroDigits)) {
    OutOfRange = true;
    return 0;
  }
  return Value;
}

}  // namespace

extended ParseValue(std::string_view S) {
  bool OutOfRange = false;
  return ReadValueText(S, OutOfRange);
}

bool IsValueTextOutOfRange(std::string_view S) {
  bool OutOfRange = false;
  ReadValueText(S, OutOfRange);
  return OutOfRange;
}

int32_t ParseInteger(std::string_view S) {
  const std::string Text = RemoveAll(Trimmed(S), ThousandSeparator());
  std::string_view T = Text;
  if (!T.empty() && T.front() == '+') {
    T.remove_prefix(1);
    if (!T.empty() && T.front() == '-') return 0;
  }
  if (T.empty()) return 0;
  int64_t Value = 0;
  const auto [End, Error] = std::from_chars(T.data(), T.data() + T.size(), Value);
  if (Error != std::errc() || End != T.data() + T.size()) return 0;
  if (Value < INT32_MIN) return INT32_MIN;
  if (Value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(Value);
}

// ---- integer texts -------------------------------------------------------------------

std::string Int64Text(int64_t N) {
  if (BlankWhenZero && N == 0) return "";
  std::string Text = std::to_string(N);
  if (ShowPlusSign && N > 0) Text.insert(0, "+");
  return Text;
}

std::string IntegerText(int32_t N) {
  return Int64Text(N);
}

std::string Int64PaddedText(uint8_t Width, int64_t N) {
  if (BlankWhenZero && N == 0) return std::string(Width, ' ');
  const uint64_t Magnitude = N < 0 ? 0 - static_cast<uint64_t>(N) : static_cast<uint64_t>(N);
  std::string Sign = N < 0 ? "-" : (N > 0 && ShowPlusSign ? "+" : "");
  const int W = Width - static_cast<int>(Sign.size());
  std::string Digits = std::to_string(Magnitude);
  if (static_cast<int>(Digits.size()) < W) Digits.insert(0, W - Digits.size(), '0');
  return Sign + Digits;
}

// ---- text helpers --------------------------------------------------------------------

int TextLength(std::string_view S) {
  return static_cast<int>(CharStarts(S).size()) - 1;
}

std::string LeftText(std::string_view S, int N) {
  const std::vector<size_t> Starts = CharStarts(S);
  const int Count = static_cast<int>(Starts.size()) - 1;
  if (N <= 0) return "";
  return std::string(S.substr(0, Starts[N < Count ? N : Count]));
}

std::string StripTrailing(std::string_view S, std::string_view C) {
  while (EndsWith(S, C)) S.remove_suffix(C.size());
  return std::string(S);
}

std::string RemoveAll(std::string_view S, std::string_view C) {
  if (C.empty()) return std::string(S);
  std::string Result;
  size_t Pos = 0;
  for (size_t Hit; (Hit = S.find(C, Pos)) != std::string_view::npos; Pos = Hit + C.size())
    Result.append(S.substr(Pos, Hit - Pos));
  Result.append(S.substr(Pos));
  return Result;
}

}  // namespace numora
