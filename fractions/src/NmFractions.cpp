#include "numora/fractions/NmFractions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora {

namespace {

constexpr uint64_t MaxWhole = std::numeric_limits<uint32_t>::max();

bool IsBlankOrControl(char C) {
  return static_cast<unsigned char>(C) <= ' ';
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlankOrControl(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlankOrControl(S.back())) S.remove_suffix(1);
  return S;
}

// A number of the text: optional sign and decimal digits, thousands separators ignored.
// The magnitude saturates at 2^32, one past what the record holds.
struct TTextNumber {
  bool Valid = false;
  bool Minus = false;
  uint64_t Magnitude = 0;
};

TTextNumber ReadNumber(std::string_view S) {
  const std::string T = RemoveAll(Trim(S), ThousandSeparator());
  TTextNumber N;
  size_t I = 0;
  if (I < T.size() && (T[I] == '+' || T[I] == '-')) N.Minus = T[I++] == '-';
  if (I == T.size()) return {};
  for (; I < T.size(); ++I) {
    if (T[I] < '0' || T[I] > '9') return {};
    N.Magnitude = std::min(N.Magnitude * 10 + static_cast<uint64_t>(T[I] - '0'), MaxWhole + 1);
  }
  N.Valid = true;
  return N;
}

void CheckDenominator(uint32_t Denominator) {
  if (Denominator == 0) throw EMathError(DenominatorZeroMessage);
}

}  // namespace

TFraction MakeMixedFraction(int32_t Whole, uint32_t Numerator, uint32_t Denominator) {
  CheckDenominator(Denominator);
  // The magnitude of -2^31 fits the unsigned field.
  const uint32_t Magnitude =
      Whole < 0 ? 0u - static_cast<uint32_t>(Whole) : static_cast<uint32_t>(Whole);
  return TFraction{Magnitude, Numerator, Denominator, Whole < 0};
}

TFraction MakeFraction(int32_t Numerator, uint32_t Denominator) {
  CheckDenominator(Denominator);
  const uint32_t Magnitude =
      Numerator < 0 ? 0u - static_cast<uint32_t>(Numerator) : static_cast<uint32_t>(Numerator);
  return TFraction{0, Magnitude, Denominator, Numerator < 0};
}

extended FractionToFloat(TFraction F) {
  const extended X =
      static_cast<extended>(F.Numerator) / static_cast<extended>(F.Denominator) + F.Whole;
  return F.Negative ? -X : X;
}

TFraction FloatToFraction(uint8_t Decimals, extended Value) {
  if (!std::isfinite(Value)) throw EMathError(NotAFractionMessage);
  const extended A = std::fabs(Value);
  const extended Whole = std::trunc(A);
  if (Whole > static_cast<extended>(MaxWhole)) throw EMathError(WholeTooLargeMessage);
  const int64_t D = Int64Power(10, std::min<uint8_t>(Decimals, 9));
  // The default rounding mode rounds halves to even.
  const extended N = std::nearbyint((A - Whole) * static_cast<extended>(D));
  TFraction F{static_cast<uint32_t>(Whole), static_cast<uint32_t>(N), static_cast<uint32_t>(D),
              Value < 0};
  return ReduceFraction(F);
}

std::string FractionToText(TFraction F) {
  const bool Zero = FractionIsZero(F);
  if (Zero && BlankWhenZero) return {};
  if (Zero) return "0";
  std::string T = std::to_string(F.Numerator) + "/" + std::to_string(F.Denominator);
  if (F.Whole != 0)
    T = F.Numerator != 0 ? std::to_string(F.Whole) + " " + T : std::to_string(F.Whole);
  return F.Negative ? "-" + T : T;
}

namespace {

// One number of a fraction's text: digits (thousands separators ignored), no sign. The
// magnitude saturates at 2^32, one past what the record holds; TooLarge names the part.
uint32_t ReadPart(std::string_view S, const char* TooLarge) {
  const TTextNumber N = ReadNumber(S);
  if (!N.Valid || N.Minus || S.empty() || S.front() == '+')
    throw EMathError(NotAFractionTextMessage);
  if (N.Magnitude > MaxWhole) throw EMathError(TooLarge);
  return static_cast<uint32_t>(N.Magnitude);
}

// A sign in front of a number that must not carry one gives that number's own message.
void CheckNoSign(std::string_view S, const char* Message) {
  if (!S.empty() && (S.front() == '-' || S.front() == '+')) throw EMathError(Message);
}

}  // namespace

TFraction TextToFraction(std::string_view S) {
  S = Trim(S);
  if (S.empty()) return MakeFraction(0, 1);
  // Blanks around the slash are read as typed: "3 / 4" is 3/4. Runs of blanks count as one.
  std::string T;
  for (size_t I = 0; I < S.size(); ++I) {
    if (IsBlankOrControl(S[I])) {
      size_t J = I;
      while (J < S.size() && IsBlankOrControl(S[J])) ++J;
      const bool BySlash = (!T.empty() && T.back() == '/') || (J < S.size() && S[J] == '/');
      if (!BySlash) T += ' ';
      I = J - 1;
    } else {
      T += S[I];
    }
  }
  if (std::count(T.begin(), T.end(), '/') > 1) throw EMathError(MoreThanOneSlashMessage);
  if (std::count(T.begin(), T.end(), ' ') > 1) throw EMathError(NotAFractionTextMessage);
  const size_t Slash = T.find('/');
  const size_t Space = T.find(' ');
  if (Slash != std::string::npos && Space != std::string::npos && Slash < Space)
    throw EMathError(NotAFractionTextMessage);  // "1/2 3"

  // The first number carries the sign: the whole part, or the numerator of "N/D".
  std::string_view Text = T;
  bool Negative = false;
  if (Text.front() == '-' || Text.front() == '+') {
    Negative = Text.front() == '-';
    Text.remove_prefix(1);
  }
  const size_t Cut = Space != std::string::npos   ? Space - (T.size() - Text.size())
                     : Slash != std::string::npos ? Slash - (T.size() - Text.size())
                                                  : std::string_view::npos;
  TFraction F{0, 0, 1, Negative};
  std::string_view Fraction;
  if (Space != std::string::npos || Slash == std::string::npos) {
    const std::string_view W = Text.substr(0, Cut);
    CheckNoSign(W, NotAFractionTextMessage);
    F.Whole = ReadPart(W, WholeTooLargeMessage);
    if (Space != std::string::npos) Fraction = Text.substr(Cut + 1);
  } else {
    Fraction = Text;
  }
  if (Fraction.empty()) return F;
  CheckNoSign(Fraction, NegativeNumeratorMessage);
  const size_t FSlash = Fraction.find('/');
  if (FSlash == std::string_view::npos) {  // "12 5": five wholes' worth of ones
    F.Numerator = ReadPart(Fraction, NumeratorTooLargeMessage);
    return F;
  }
  const std::string_view N = Fraction.substr(0, FSlash);
  const std::string_view D = Fraction.substr(FSlash + 1);
  if (N.empty()) throw EMathError(NumeratorMissingMessage);
  if (D.empty()) throw EMathError(DenominatorMissingMessage);
  CheckNoSign(N, NegativeNumeratorMessage);
  CheckNoSign(D, NegativeDenominatorMessage);
  F.Numerator = ReadPart(N, NumeratorTooLargeMessage);
  F.Denominator = ReadPart(D, DenominatorTooLargeMessage);
  CheckDenominator(F.Denominator);
  return F;
}

TFraction ReduceFraction(TFraction F) {
  if (F.Denominator == 0) return F;
  if (F.Numerator == 0) {
    F.Denominator = 1;
    return F;
  }
  if (F.Numerator >= F.Denominator) {
    const uint64_t Whole = uint64_t{F.Whole} + F.Numerator / F.Denominator;
    if (Whole > MaxWhole) throw EMathError(WholeTooLargeMessage);
    F.Whole = static_cast<uint32_t>(Whole);
    F.Numerator %= F.Denominator;
  }
  const uint32_t G = GreatestCommonDivisor(F.Numerator, F.Denominator);
  if (G >= 2) {
    F.Numerator /= G;
    F.Denominator /= G;
  }
  return F;
}

bool FractionIsZero(TFraction F) {
  return F.Numerator == 0 && F.Whole == 0;
}

bool FractionsEqual(TFraction A, TFraction B, bool Exact) {
  if (!Exact && FractionIsZero(A) && FractionIsZero(B)) return true;  // zero has no sign
  if (A.Negative != B.Negative) return false;
  if (Exact || A.Denominator == 0 || B.Denominator == 0)
    return A.Whole == B.Whole && A.Numerator == B.Numerator && A.Denominator == B.Denominator;
  // Equal values have equal lowest terms; comparing the cross products needs no reduction,
  // which could overflow the whole part.
  using Wide = unsigned __int128;
  const Wide AOver = Wide{A.Whole} * A.Denominator + A.Numerator;
  const Wide BOver = Wide{B.Whole} * B.Denominator + B.Numerator;
  return AOver * B.Denominator == BOver * A.Denominator;
}

}  // namespace numora
