#include "numora/NmFractions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numora/NmLocale.h"
#include "numora/NmNumText.h"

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

uint32_t ClampedMagnitude(const TTextNumber& N) {
  return static_cast<uint32_t>(std::min(N.Magnitude, MaxWhole));
}

// Numerators and denominators after a space or a slash: no number and negative numbers
// read as 0, numbers of 2^32 or more as 4294967295.
uint32_t ReadUnsigned(std::string_view S) {
  const TTextNumber N = ReadNumber(S);
  return N.Valid && !N.Minus ? ClampedMagnitude(N) : 0;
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

TFraction TextToFraction(std::string_view S) {
  S = Trim(S);
  const size_t Slash = S.find('/');
  const size_t Space = S.find(' ');
  uint32_t Numerator = 0;
  uint32_t Denominator = 1;
  // The first number carries the sign: the whole part, or the numerator of "N/D".
  std::string_view First = S;
  if (Space != std::string_view::npos) {
    First = S.substr(0, Space);
    const std::string_view R = Trim(S.substr(Space + 1));
    if (Slash == std::string_view::npos) {
      Numerator = ReadUnsigned(R);
    } else {
      // With the slash before the space the rest is all denominator, the numerator empty.
      const size_t RSlash = R.find('/');
      if (RSlash != std::string_view::npos) Numerator = ReadUnsigned(R.substr(0, RSlash));
      const std::string_view D = Trim(RSlash == std::string_view::npos ? R : R.substr(RSlash + 1));
      if (!D.empty()) Denominator = ReadUnsigned(D);
    }
  } else if (Slash != std::string_view::npos) {
    First = S.substr(0, Slash);
    const std::string_view D = Trim(S.substr(Slash + 1));
    if (!D.empty()) Denominator = ReadUnsigned(D);
  }
  CheckDenominator(Denominator);
  const TTextNumber N = ReadNumber(First);
  TFraction F{0, Numerator, Denominator, N.Valid && N.Minus};
  if (!N.Valid) return F;
  if (Space == std::string_view::npos && Slash != std::string_view::npos) {
    F.Numerator = ClampedMagnitude(N);
  } else {
    // A whole part the record cannot hold is refused rather than cut down.
    if (N.Magnitude > MaxWhole) throw EMathError(WholeTooLargeMessage);
    F.Whole = static_cast<uint32_t>(N.Magnitude);
  }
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
