// Numbers shown by a section: digit placeholders, grouping, scaling, percent, scientific
// notation and fractions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "NumberFormatSections.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet::detail {

namespace {

// Digits of a non-negative integer value (already rounded).
std::string IntegerDigits(double v) {
  if (v < 1) return "";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(v));
  return buf;
}

// The fraction nearest to X (X >= 0) with a denominator of at most MAXDEN: answers the
// numerator and sets DEN. From the continued fraction of X's exact value: the last
// convergent within the bound or the best semiconvergent after it, whichever is nearer,
// so 9 denominator digits cost what 1 does.
double NearestFraction(double x, long long maxDen, long long& den) {
  den = 1;
  if (!(x > 0) || !std::isfinite(x)) return 0;
  const double whole = std::floor(x);
  const double f = x - whole;  // exact
  // Below half the smallest step the nearest fraction is whole/1.
  if (f * 2 * static_cast<double>(maxDen) < 1) return whole;
  // f = a / b exactly: a 53-bit mantissa over a power of two (f >= 2^-51 here).
  using U = unsigned __int128;
  int e = 0;
  const double m = std::frexp(f, &e);
  U a = static_cast<U>(std::ldexp(m, 53));
  U b = static_cast<U>(1) << (53 - e);
  while ((a & 1) == 0 && b > 1) a >>= 1, b >>= 1;
  if (b <= static_cast<U>(maxDen)) {
    den = static_cast<long long>(b);
    return whole * static_cast<double>(den) + static_cast<double>(a);
  }
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  U n = a, d = b;
  for (;;) {
    const U k = n / d;
    if (q1 != 0 && k > static_cast<U>((maxDen - q0) / q1)) break;
    const long long q2 = q0 + static_cast<long long>(k) * q1;
    const long long p2 = p0 + static_cast<long long>(k) * p1;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    const U r = n - k * d;
    n = d, d = r;
    if (d == 0) break;
  }
  const long long k = (maxDen - q0) / q1;
  const long long sp = p0 + k * p1, sq = q0 + k * q1;
  const long double lf = f;
  auto gap = [&](long long p, long long q) {
    return std::fabs(static_cast<long double>(p) / static_cast<long double>(q) - lf);
  };
  long long p = p1, q = q1;
  if (gap(sp, sq) < gap(p1, q1)) p = sp, q = sq;
  den = q;
  return whole * static_cast<double>(q) + static_cast<double>(p);
}

}  // namespace

std::string RenderNumber(const Section& sec, double value, bool negative) {
  const auto& t = sec.Tokens;
  // Layout of the section.
  int firstDigit = -1, lastDigit = -1, point = -1, exponent = -1, slash = -1;
  int percents = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    int k = static_cast<int>(i);
    switch (t[i].Kind) {
      case Tok::Digit:
        if (firstDigit < 0) firstDigit = k;
        lastDigit = k;
        break;
      case Tok::Point:
        if (point < 0 && exponent < 0) point = k;
        break;
      case Tok::Exponent:
        if (exponent < 0) exponent = k;
        break;
      case Tok::Slash:
        if (slash < 0 && firstDigit >= 0) slash = k;
        break;
      case Tok::Percent:
        ++percents;
        break;
      default:
        break;
    }
  }
  // Commas: grouping when between digits of the integer part, scaling when right after the
  // last integer digit.
  bool grouping = false;
  int scale = 0;
  int intEnd = point >= 0 ? point : exponent >= 0 ? exponent : lastDigit + 1;
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    if (t[static_cast<size_t>(i)].Kind != Tok::Comma) continue;
    bool digitBefore = false, digitAfterInInt = false, digitAfter = false;
    for (int j = 0; j < i; ++j) digitBefore |= t[static_cast<size_t>(j)].Kind == Tok::Digit;
    for (int j = i + 1; j < static_cast<int>(t.size()); ++j) {
      bool d = t[static_cast<size_t>(j)].Kind == Tok::Digit;
      digitAfter |= d;
      digitAfterInInt |= d && j < intEnd;
    }
    if (digitBefore && digitAfterInInt && i < intEnd) {
      grouping = true;
    } else if (digitBefore && !digitAfter) {
      ++scale;
    }
  }
  double v = std::fabs(value) * std::pow(100.0, percents) / std::pow(1000.0, scale);
  std::string dec = DecimalSeparator();
  std::string out;
  if (negative) out += '-';

  if (slash >= 0) {
    // Fraction: [integer placeholders] [literal] numerator / denominator.
    int numStart = slash - 1;
    while (numStart > 0 && t[static_cast<size_t>(numStart - 1)].Kind == Tok::Digit) --numStart;
    bool hasInteger = false;
    for (int i = 0; i < numStart; ++i) hasInteger |= t[static_cast<size_t>(i)].Kind == Tok::Digit;
    int denDigits = 0, fixedDen = 0;
    std::string denText;
    int denEnd = slash + 1;
    while (denEnd < static_cast<int>(t.size()) &&
           (t[static_cast<size_t>(denEnd)].Kind == Tok::Digit ||
            (t[static_cast<size_t>(denEnd)].Kind == Tok::Literal &&
             std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(denEnd)].Text[0]))))) {
      if (t[static_cast<size_t>(denEnd)].Kind == Tok::Digit) {
        ++denDigits;
      } else {
        denText += t[static_cast<size_t>(denEnd)].Text;
      }
      ++denEnd;
    }
    if (!denText.empty()) fixedDen = std::atoi(denText.c_str());
    double whole = hasInteger ? std::floor(v) : 0;
    double frac = v - whole;
    double bestN = 0;
    long long bestD = 1;
    if (fixedDen > 0) {
      bestD = fixedDen;
      bestN = std::round(frac * fixedDen);
    } else {
      // Beyond 15 digits a double has no more to show.
      long long maxDen = 9;
      for (int i = 1; i < std::min(denDigits, 15); ++i) maxDen = maxDen * 10 + 9;
      bestN = NearestFraction(frac, maxDen, bestD);
    }
    if (hasInteger && bestN == static_cast<double>(bestD)) {
      whole += 1;
      bestN = 0;
    }
    // Integer part and its literals.
    std::string head;
    if (hasInteger) {
      std::string digits = IntegerDigits(whole);
      int count = 0;
      for (int i = 0; i < numStart; ++i) count += t[static_cast<size_t>(i)].Kind == Tok::Digit;
      int placed = 0;
      for (int i = 0; i < numStart; ++i) {
        const Token& k = t[static_cast<size_t>(i)];
        if (k.Kind == Tok::Literal) {
          head += k.Text;
        } else if (k.Kind == Tok::Digit) {
          int idx = static_cast<int>(digits.size()) - count + placed;
          if (placed == 0 && idx > 0) head += digits.substr(0, static_cast<size_t>(idx));
          if (idx >= 0 && idx < static_cast<int>(digits.size())) {
            head += digits[static_cast<size_t>(idx)];
          } else if (k.Text == "0" && (bestN == 0 || whole > 0)) {
            head += '0';
          } else if (k.Text == "?") {
            head += ' ';
          }
          ++placed;
        }
      }
    }
    if (bestN == 0 && hasInteger) {
      // No fraction part: Excel shows the integer and blanks for the fraction.
      if (whole == 0) head = "0";
      std::string blanks(static_cast<size_t>(denEnd - numStart), ' ');
      out += head + blanks;
    } else {
      std::string num = bestN >= 1 ? IntegerDigits(bestN) : "0", den = std::to_string(bestD);
      int numDigits = slash - numStart;
      while (static_cast<int>(num.size()) < numDigits) num = " " + num;
      if (fixedDen == 0) {
        while (static_cast<int>(den.size()) < denDigits) den += " ";
      }
      out += head;
      out += num + "/" + den;
    }
    for (int i = denEnd; i < static_cast<int>(t.size()); ++i) {
      if (t[static_cast<size_t>(i)].Kind == Tok::Literal) out += t[static_cast<size_t>(i)].Text;
      if (t[static_cast<size_t>(i)].Kind == Tok::Percent) out += '%';
    }
    if (!hasInteger) {
      std::string prefix;
      for (int i = 0; i < numStart; ++i) {
        if (t[static_cast<size_t>(i)].Kind == Tok::Literal)
          prefix += t[static_cast<size_t>(i)].Text;
      }
      out = (negative ? "-" : "") + prefix + out.substr(negative ? 1 : 0);
    }
    return out;
  }

  // Digits before and after the point.
  int intCount = 0, decCount = 0;
  int decEnd = exponent >= 0 ? exponent : static_cast<int>(t.size());
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    if (t[static_cast<size_t>(i)].Kind != Tok::Digit) continue;
    if (i < intEnd) {
      ++intCount;
    } else if (i < decEnd) {
      ++decCount;
    }
  }

  // The decimal and exponent forms work in extended precision: a percent or a division by
  // ten may carry a double beyond its range, and the exponent of the smallest doubles too.
  long double w = std::fabs(static_cast<long double>(value)) *
                  std::pow(100.0L, static_cast<long double>(percents)) /
                  std::pow(1000.0L, static_cast<long double>(scale));
  if (!std::isfinite(w)) return std::string(11, '#');  // beyond any number a cell can show
  int exp10 = 0;
  if (exponent >= 0 && w != 0) {
    exp10 = static_cast<int>(std::floor(std::log10(w)));
    bool engineering = intCount > 1 && t[static_cast<size_t>(firstDigit)].Text == "#";
    if (engineering) {
      exp10 = static_cast<int>(std::floor(static_cast<double>(exp10) / intCount)) * intCount;
    } else if (intCount > 1) {
      exp10 -= intCount - 1;
    }
    w /= std::pow(10.0L, static_cast<long double>(exp10));
    // Rounding may carry into another digit.
    long double rounded = std::round(w * std::pow(10.0L, static_cast<long double>(decCount))) /
                          std::pow(10.0L, static_cast<long double>(decCount));
    if (rounded >=
        std::pow(10.0L, static_cast<long double>(engineering ? intCount : std::max(1, intCount)))) {
      w = rounded / (engineering ? std::pow(10.0L, static_cast<long double>(intCount)) : 10.0L);
      exp10 += engineering ? intCount : 1;
    }
  }
  // Round half away from zero to the shown decimals (printf would round half to even).
  std::string intDigits, decDigits;
  if (exponent < 0 && w * std::pow(10.0L, static_cast<long double>(decCount)) < 9e15L) {
    // The same rounding as the calculator's display: the shortest decimal that reads back
    // as the value (1.005, not the binary value just below it), moved by the percent and
    // thousands scaling, rounded at the shown decimals. (Beyond 15 digits the value's exact
    // digits are shown, as below.)
    TNmDecimalDigits d = ShortestDigits(value);
    d.PointPos += 2 * percents - 3 * scale;
    RoundDigitsToPlaces(d, decCount);
    std::string all = d.Digits;
    const int len = static_cast<int>(all.size());
    if (d.PointPos <= 0) {
      intDigits = "0";
      decDigits = std::string(static_cast<size_t>(-d.PointPos), '0') + all;
    } else {
      if (d.PointPos > len) all.append(static_cast<size_t>(d.PointPos - len), '0');
      intDigits = all.substr(0, static_cast<size_t>(d.PointPos));
      decDigits = all.substr(static_cast<size_t>(d.PointPos));
    }
    decDigits.resize(static_cast<size_t>(decCount), '0');
  } else {
    long double scaled = w * std::pow(10.0L, static_cast<long double>(decCount));
    if (scaled < 9e15L) {
      char buf[64];
      scaled = std::round(static_cast<double>(scaled) *
                          (1 + 4 * std::numeric_limits<double>::epsilon()));
      std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
      std::string all = buf;
      if (static_cast<int>(all.size()) <= decCount)
        all = std::string(static_cast<size_t>(decCount) + 1 - all.size(), '0') + all;
      intDigits = all.substr(0, all.size() - static_cast<size_t>(decCount));
      decDigits = all.substr(all.size() - static_cast<size_t>(decCount));
    } else {
      // As long as the digits need: up to 4933 integer digits and every decimal asked for.
      std::string fixed(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", decCount, w)), '\0');
      std::snprintf(fixed.data(), fixed.size() + 1, "%.*Lf", decCount, w);
      size_t dot = fixed.find('.');
      intDigits = fixed.substr(0, dot);
      decDigits = dot == std::string::npos ? "" : fixed.substr(dot + 1);
    }
  }
  if (intDigits == "0") intDigits.clear();
  if (negative && intDigits.empty() && decDigits.find_first_not_of('0') == std::string::npos &&
      exponent < 0) {
    out.clear();  // -0.001 shown as 0.00 is no negative number
  }

  // Integer placeholders: right to left alignment.
  int placed = 0;
  int totalInt = std::max(static_cast<int>(intDigits.size()), 0);
  // Pad with zeros for '0' placeholders beyond the digits.
  int zerosNeeded = 0;
  {
    int k = 0;
    for (int i = 0; i < intEnd; ++i) {
      if (t[static_cast<size_t>(i)].Kind != Tok::Digit) continue;
      int fromRight = intCount - k;  // 1-based position from the right
      if (t[static_cast<size_t>(i)].Text == "0" && fromRight > totalInt)
        zerosNeeded = std::max(zerosNeeded, fromRight - totalInt);
      ++k;
    }
  }
  std::string padded = std::string(static_cast<size_t>(zerosNeeded), '0') + intDigits;
  int nDigits = static_cast<int>(padded.size());
  const std::string thousands = grouping ? ThousandSeparator() : std::string();
  auto emitDigits = [&](int from, int to) {  // padded[from, to)
    for (int j = from; j < to; ++j) {
      out += padded[static_cast<size_t>(j)];
      int left = nDigits - 1 - j;
      if (grouping && left > 0 && left % 3 == 0) out += thousands;
    }
  };
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    const Token& k = t[static_cast<size_t>(i)];
    if (i < intEnd) {
      if (k.Kind == Tok::Digit) {
        int fromRight = intCount - placed;  // position of this placeholder from the right
        int idx = nDigits - fromRight;      // digit that lands here
        if (placed == 0 && idx > 0) emitDigits(0, idx);
        if (idx >= 0) {
          emitDigits(idx, idx + 1);
        } else if (k.Text == "?") {
          out += ' ';
        }
        ++placed;
      } else if (k.Kind == Tok::Literal) {
        out += k.Text;
      } else if (k.Kind == Tok::Percent) {
        out += '%';
      } else if (k.Kind == Tok::General) {
        out += GeneralNumberText(value);
      }
      continue;
    }
    if (i == point) {
      out += dec;
      continue;
    }
    if (i == exponent) {
      out += 'E';
      char sign = exp10 < 0 ? '-' : (k.Text == "+" ? '+' : '\0');
      if (sign) out += sign;
      int expDigits = 0;
      for (int j = i + 1;
           j < static_cast<int>(t.size()) && t[static_cast<size_t>(j)].Kind == Tok::Digit; ++j)
        ++expDigits;
      std::string e = std::to_string(std::abs(exp10));
      while (static_cast<int>(e.size()) < expDigits) e = "0" + e;
      out += e;
      i += expDigits;
      continue;
    }
    if (k.Kind == Tok::Digit) {
      // Decimal placeholder: the next decimal digit; trailing zeros vanish for # and turn into
      // spaces for ?.
      int index = 0;
      for (int j = intEnd; j < i; ++j) index += t[static_cast<size_t>(j)].Kind == Tok::Digit;
      char d =
          index < static_cast<int>(decDigits.size()) ? decDigits[static_cast<size_t>(index)] : '0';
      bool restZero =
          decDigits.find_first_not_of('0', static_cast<size_t>(index)) == std::string::npos;
      if (k.Text == "0" || !restZero) {
        out += d;
      } else if (k.Text == "?") {
        out += ' ';
      }
      continue;
    }
    if (k.Kind == Tok::Literal) out += k.Text;
    if (k.Kind == Tok::Percent) out += '%';
  }
  return out;
}

}  // namespace numora::sheet::detail
