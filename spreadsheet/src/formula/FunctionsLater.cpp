// Functions Excel 2010 and 2013 added to maths, text, dates and statistics: reciprocal
// trigonometry (COT, SEC, ...), GAMMA, BASE and DECIMAL, ARABIC, UNICHAR and UNICODE, DAYS
// and ISOWEEKNUM, PERMUTATIONA and COMBINA, RRI, the exclusive percentiles and RANK.AVG.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/MathHelpers.h"
#include "formula/UnicodeText.h"
#include "numora/sheet/DateSerial.h"

namespace numora::sheet::formula {

namespace {

// 1 / f(x), #DIV/0! where f(x) is 0 (x = 0 for the functions that take it).
template <typename Fn>
Val Reciprocal(Evaluator& ev, const Args& a, Fn f) {
  NM_TRY(double x, ev.Num(a[0]));
  if (std::fabs(x) >= 134217728) return Fail(ErrorCode::Num);  // 2^27, as Excel bounds them
  double d = f(x);
  if (d == 0) return Fail(ErrorCode::Div0);
  return Val::Number(1 / d);
}

Expected<std::vector<double>> SortedData(Evaluator& ev, const Val& v) {
  NM_TRY(std::vector<double> d, ev.Numbers(Args{v}));
  std::sort(d.begin(), d.end());
  return d;
}

// The exclusive percentile: rank p (n + 1) between the data, p within 1/(n+1) .. n/(n+1).
Expected<double> PercentileExc(const std::vector<double>& d, double p) {
  double n = static_cast<double>(d.size());
  double rank = p * (n + 1);
  if (d.empty() || rank < 1 || rank > n) return Fail(ErrorCode::Num);
  size_t lo = static_cast<size_t>(std::floor(rank)) - 1;
  double frac = rank - std::floor(rank);
  if (lo + 1 >= d.size()) return d[lo];
  return d[lo] + frac * (d[lo + 1] - d[lo]);
}

}  // namespace

Val FnCot(Evaluator& ev, const Args& a) {
  return Reciprocal(ev, a, [](double x) { return std::tan(x); });
}
Val FnCsc(Evaluator& ev, const Args& a) {
  return Reciprocal(ev, a, [](double x) { return std::sin(x); });
}
Val FnSec(Evaluator& ev, const Args& a) {
  return Reciprocal(ev, a, [](double x) { return std::cos(x); });
}
Val FnCoth(Evaluator& ev, const Args& a) {
  return Reciprocal(ev, a, [](double x) { return std::tanh(x); });
}
Val FnCsch(Evaluator& ev, const Args& a) {
  return Reciprocal(ev, a, [](double x) { return std::sinh(x); });
}
Val FnSech(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (std::fabs(x) >= 134217728) return Fail(ErrorCode::Num);
  return Val::Number(1 / std::cosh(x));
}
Val FnAcot(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(std::numbers::pi / 2 - std::atan(x));
}
Val FnAcoth(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (std::fabs(x) <= 1) return Fail(ErrorCode::Num);
  return Val::Number(0.5 * std::log((x + 1) / (x - 1)));
}
Val FnGamma(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x <= 0 && x == std::trunc(x)) return Fail(ErrorCode::Num);
  double g = std::tgamma(x);
  if (!std::isfinite(g)) return Fail(ErrorCode::Num);
  return Val::Number(g);
}

// BASE(number, radix, [min_length]) and DECIMAL(text, radix): radix 2 to 36.
Val FnBase(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  NM_TRY(double radix, ev.Int(a[1]));
  NM_TRY(double length, ev.Int(a, 2, 0));
  if (n < 0 || n >= 9007199254740992.0 || radix < 2 || radix > 36 || length < 0 || length > 255)
    return Fail(ErrorCode::Num);
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  auto r = static_cast<uint64_t>(radix);
  for (auto v = static_cast<uint64_t>(n); s.empty() || v > 0; v /= r)
    s.insert(s.begin(), kDigits[v % r]);
  if (s.size() < static_cast<size_t>(length))
    s.insert(0, static_cast<size_t>(length) - s.size(), '0');
  return Val::Text(s);
}
Val FnDecimal(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(double radix, ev.Int(a[1]));
  if (radix < 2 || radix > 36 || s.size() > 255) return Fail(ErrorCode::Num);
  double n = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                   : 99;
    if (d >= radix) return Fail(ErrorCode::Num);
    n = n * radix + d;
  }
  if (!std::isfinite(n)) return Fail(ErrorCode::Num);
  return Val::Number(n);
}

// ARABIC(text): a Roman numeral as read left to right, a smaller value before a larger one
// subtracted ("MCMXC" 1990); a leading minus makes it negative.
Val FnArabic(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  if (s.size() > 255) return Fail(ErrorCode::Value);
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  auto value = [](char c) {
    switch (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) {
      case 'I':
        return 1;
      case 'V':
        return 5;
      case 'X':
        return 10;
      case 'L':
        return 50;
      case 'C':
        return 100;
      case 'D':
        return 500;
      case 'M':
        return 1000;
      default:
        return 0;
    }
  };
  double total = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    int v = value(s[i]);
    if (v == 0) return Fail(ErrorCode::Value);
    int next = i + 1 < s.size() ? value(s[i + 1]) : 0;
    total += v < next ? -v : v;
  }
  return Val::Number(negative ? -total : total);
}

// UNICHAR(number) and UNICODE(text): characters by their code points.
Val FnUnichar(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  if (n < 1 || n > 0x10FFFF) return Fail(ErrorCode::Value);
  if (n >= 0xD800 && n <= 0xDFFF) return Fail(ErrorCode::NA);  // half of a surrogate pair
  return Val::Text(CodePointText(static_cast<unsigned>(n)));
}
Val FnUnicode(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  if (s.empty()) return Fail(ErrorCode::Value);
  return Val::Number(FirstCodePoint(s));
}

// DAYS(end, start): whole days between two dates.
Val FnDays(Evaluator& ev, const Args& a) {
  NM_TRY(double e, ev.Int(a[0]));
  NM_TRY(double s, ev.Int(a[1]));
  if (e < 0 || s < 0 || e > kLastDateSerial || s > kLastDateSerial) return Fail(ErrorCode::Num);
  return Val::Number(e - s);
}
// ISOWEEKNUM(date): weeks from Monday, week 1 holding the year's first Thursday.
Val FnIsoweeknum(Evaluator& ev, const Args& a) {
  NM_TRY(double s, ev.Int(a[0]));
  if (s < 0 || s > kLastDateSerial) return Fail(ErrorCode::Num);
  int weekday = (DayOfWeek(s) + 6) % 7;  // 0 Monday
  double thursday = s - weekday + 3;     // the Thursday of the same week decides its year
  double jan1 = SerialOf(DateOf(thursday).Year, 1, 1);
  return Val::Number(std::floor((thursday - jan1) / 7) + 1);
}

Val FnPermutationa(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  NM_TRY(double k, ev.Int(a[1]));
  if (n < 0 || k < 0) return Fail(ErrorCode::Num);
  double p = std::pow(n, k);
  if (!std::isfinite(p)) return Fail(ErrorCode::Num);
  return Val::Number(p);
}
Val FnCombina(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  NM_TRY(double k, ev.Int(a[1]));
  if (n < 0 || k < 0 || n + k >= 9007199254740992.0) return Fail(ErrorCode::Num);
  if (n == 0) return Val::Number(k == 0 ? 1 : 0);
  double c = Binomial(n + k - 1, k);
  if (!std::isfinite(c)) return Fail(ErrorCode::Num);
  return Val::Number(c);
}
// RRI(periods, present, future): the rate of growth per period.
Val FnRri(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Num(a[0]));
  NM_TRY(double pv, ev.Num(a[1]));
  NM_TRY(double fv, ev.Num(a[2]));
  if (n <= 0 || pv == 0) return Fail(ErrorCode::Num);
  double r = std::pow(fv / pv, 1 / n) - 1;
  if (!std::isfinite(r)) return Fail(ErrorCode::Num);
  return Val::Number(r);
}

Val FnPercentileExc(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double p, ev.Num(a[1]));
  NM_TRY(double x, PercentileExc(v, p));
  return Val::Number(x);
}
Val FnQuartileExc(Evaluator& ev, const Args& a) {
  NM_TRY(double q, ev.Int(a[1]));
  if (q < 1 || q > 3) return Fail(ErrorCode::Num);
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double x, PercentileExc(v, q / 4));
  return Val::Number(x);
}
// RANK.AVG(number, ref, [order]): ties share the mean of the ranks they cover.
Val FnRankAvg(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (a[1].T != Val::Ref) return Fail(ErrorCode::Value);
  NM_TRY(std::vector<double> v, ev.Numbers(Args{a[1]}));
  NM_TRY(double order, ev.Num(a, 2, 0));
  bool ascending = order != 0;
  double before = 0, equal = 0;
  for (double y : v) {
    before += ascending ? y < x : y > x;
    equal += y == x;
  }
  if (equal == 0) return Fail(ErrorCode::NA);
  return Val::Number(before + (equal + 1) / 2);
}

}  // namespace numora::sheet::formula
