// Maths: arithmetic, rounding, trigonometry, sums and products, matrices, Analysis ToolPak
// maths.
#include <algorithm>
#include <boost/math/special_functions/erf.hpp>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/MathHelpers.h"

namespace numora::sheet::formula {

namespace {

Val Unary(Evaluator& ev, const Args& a, double (*f)(double)) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(f(x));
}

double RoundTo(double x, double digits, int mode) {  // 0 nearest, 1 away from 0, 2 toward 0
  double d = std::trunc(digits);
  if (d > 308 || d < -308) return d > 0 ? x : 0;
  double scale = std::pow(10.0, std::fabs(d));
  double v = d >= 0 ? Significant15(x * scale) : Significant15(x / scale);
  double r = mode == 0   ? std::round(v)
             : mode == 1 ? (v < 0 ? std::floor(v) : std::ceil(v))
                         : std::trunc(v);
  double out = d >= 0 ? r / scale : r * scale;
  return std::isfinite(out) ? out : x;
}

// ROUND and its kin: the number and the digits (0 when left out, as TRUNC allows).
Val Rounded(Evaluator& ev, const Args& a, int mode) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double digits, ev.Num(a, 1, 0));
  return Val::Number(RoundTo(x, digits, mode));
}

Expected<double> FactorialOf(double n) {
  if (n < 0) return Fail(ErrorCode::Num);
  n = std::floor(n);
  if (n > 170) return Fail(ErrorCode::Num);
  return Factorial(static_cast<int>(n));
}

Expected<double> Combin(double n, double k) {
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0 || k < 0 || k > n || n >= 9007199254740992.0) return Fail(ErrorCode::Num);
  double c = Binomial(n, k);
  if (!std::isfinite(c)) return Fail(ErrorCode::Num);
  return c;
}

Expected<Matrix> NumericMatrix(Evaluator& ev, const Val& v) {
  NM_TRY(Matrix m, ev.ToMatrix(v));
  for (const Val& x : m.Cells) {
    if (x.T == Val::Err) return Fail(x.E);
    if (x.T != Val::Num) return Fail(ErrorCode::Value);
  }
  return m;
}

// Pairs of the two arrays of SUMX2MY2 and its kin: both numbers, else skipped.
template <typename Fn>
Val SumPairs(Evaluator& ev, const Args& a, Fn fn) {
  // An argument that is an error (a name into a deleted sheet) is that error, whatever its
  // size would have been.
  for (const Val& v : a) {
    if (v.T == Val::Err) return v;
  }
  NM_TRY(Matrix x, ev.ToMatrix(a[0]));
  NM_TRY(Matrix y, ev.ToMatrix(a[1]));
  if (x.Rows * x.Cols != y.Rows * y.Cols) return Val::Error(ErrorCode::NA);
  Accumulator s;
  for (size_t i = 0; i < x.Cells.size(); ++i) {
    if (x.Cells[i].T == Val::Err) return Fail(x.Cells[i].E);
    if (y.Cells[i].T == Val::Err) return Fail(y.Cells[i].E);
    if (x.Cells[i].T == Val::Num && y.Cells[i].T == Val::Num)
      s.Add(fn(static_cast<long double>(x.Cells[i].N), static_cast<long double>(y.Cells[i].N)));
  }
  return Val::Number(static_cast<double>(s.Value()));
}

double Gcd(double a, double b) {
  while (b > 0.5) {
    double t = std::fmod(a, b);
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

Val FnAbs(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::fabs(x); });
}
Val FnSign(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(x > 0 ? 1 : x < 0 ? -1 : 0);
}
Val FnInt(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::floor(x); });
}
Val FnSqrt(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x < 0) return Fail(ErrorCode::Num);
  return Val::Number(std::sqrt(x));
}
Val FnSqrtpi(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x < 0) return Fail(ErrorCode::Num);
  return Val::Number(std::sqrt(x * std::numbers::pi));
}
Val FnExp(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::exp(x); });
}
Val FnLn(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x <= 0) return Fail(ErrorCode::Num);
  return Val::Number(std::log(x));
}
Val FnLog10(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x <= 0) return Fail(ErrorCode::Num);
  return Val::Number(std::log10(x));
}
Val FnLog(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double b, ev.Num(a, 1, 10));
  if (x <= 0 || b <= 0) return Fail(ErrorCode::Num);
  if (b == 1) return Fail(ErrorCode::Div0);
  return Val::Number(std::log(x) / std::log(b));
}
Val FnSin(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::sin(x); });
}
Val FnCos(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::cos(x); });
}
Val FnTan(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::tan(x); });
}
Val FnAtan(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::atan(x); });
}
Val FnAsin(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x < -1 || x > 1) return Fail(ErrorCode::Num);
  return Val::Number(std::asin(x));
}
Val FnAcos(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x < -1 || x > 1) return Fail(ErrorCode::Num);
  return Val::Number(std::acos(x));
}
Val FnAtan2(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double y, ev.Num(a[1]));
  if (x == 0 && y == 0) return Fail(ErrorCode::Div0);
  return Val::Number(std::atan2(y, x));
}
Val FnSinh(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::sinh(x); });
}
Val FnCosh(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::cosh(x); });
}
Val FnTanh(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::tanh(x); });
}
Val FnAsinh(Evaluator& ev, const Args& a) {
  return Unary(ev, a, [](double x) { return std::asinh(x); });
}
Val FnAcosh(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x < 1) return Fail(ErrorCode::Num);
  return Val::Number(std::acosh(x));
}
Val FnAtanh(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x <= -1 || x >= 1) return Fail(ErrorCode::Num);
  return Val::Number(std::atanh(x));
}
Val FnPi(Evaluator&, const Args&) {
  return Val::Number(std::numbers::pi);
}
Val FnDegrees(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(x * 180 / std::numbers::pi);
}
Val FnRadians(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(x * std::numbers::pi / 180);
}
Val FnPower(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double y, ev.Num(a[1]));
  if (x == 0 && y <= 0) return Fail(ErrorCode::Num);
  double r = std::pow(x, y);
  if (!std::isfinite(r)) return Fail(ErrorCode::Num);
  return Val::Number(r);
}
Val FnMod(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double y, ev.Num(a[1]));
  if (y == 0) return Fail(ErrorCode::Div0);
  double r = x - y * std::floor(x / y);
  if (r != 0 && std::fabs(r - y) < std::fabs(y) * 1e-15) r = 0;
  return Val::Number(r);
}
Val FnQuotient(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double y, ev.Num(a[1]));
  if (y == 0) return Fail(ErrorCode::Div0);
  return Val::Number(std::trunc(x / y));
}
Val FnRound(Evaluator& ev, const Args& a) {
  return Rounded(ev, a, 0);
}
Val FnRoundup(Evaluator& ev, const Args& a) {
  return Rounded(ev, a, 1);
}
Val FnRounddown(Evaluator& ev, const Args& a) {
  return Rounded(ev, a, 2);
}
Val FnTrunc(Evaluator& ev, const Args& a) {
  return Rounded(ev, a, 2);
}
Val FnMround(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double m, ev.Num(a[1]));
  if (m == 0) return Val::Number(0);
  if ((x > 0 && m < 0) || (x < 0 && m > 0)) return Fail(ErrorCode::Num);
  return Val::Number(std::round(Significant15(x / m)) * m);
}
// CEILING and FLOOR: multiples of the significance; signs must agree (Excel 97).
Val FnCeiling(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double s, ev.Num(a[1]));
  if (x == 0 || s == 0) return Val::Number(0);
  if (x > 0 && s < 0) return Fail(ErrorCode::Num);
  return Val::Number(std::ceil(Significant15(x / s)) * s);
}
Val FnFloor(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double s, ev.Num(a[1]));
  if (x == 0) return Val::Number(0);
  if (s == 0) return Fail(ErrorCode::Div0);
  if (x > 0 && s < 0) return Fail(ErrorCode::Num);
  return Val::Number(std::floor(Significant15(x / s)) * s);
}
Val FnEven(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  double r = std::ceil(std::fabs(x) / 2) * 2;
  return Val::Number(x < 0 ? -r : r);
}
Val FnOdd(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  double r = std::ceil((std::fabs(x) - 1) / 2) * 2 + 1;
  if (std::fabs(x) <= 1) r = 1;
  return Val::Number(x < 0 ? -r : r);
}
Val FnIseven(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Boolean(std::fmod(std::trunc(std::fabs(x)), 2) == 0);
}
Val FnIsodd(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Boolean(std::fmod(std::trunc(std::fabs(x)), 2) == 1);
}
Val FnFact(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double f, FactorialOf(x));
  return Val::Number(f);
}
Val FnFactdouble(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  double n = std::floor(x);
  if (n < -1) return Fail(ErrorCode::Num);
  double f = 1;
  for (double k = n; k > 1; k -= 2) f *= k;
  if (!std::isfinite(f)) return Fail(ErrorCode::Num);
  return Val::Number(f);
}
Val FnCombin(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Num(a[0]));
  NM_TRY(double k, ev.Num(a[1]));
  NM_TRY(double c, Combin(n, k));
  return Val::Number(c);
}
Val FnPermut(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  NM_TRY(double k, ev.Int(a[1]));
  if (n <= 0 || k < 0 || k > n || n >= 9007199254740992.0) return Fail(ErrorCode::Num);
  double p = Falling(n, k);
  if (!std::isfinite(p)) return Fail(ErrorCode::Num);
  return Val::Number(p);
}
Val FnMultinomial(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double sum = 0, r = 1;
  for (double x : v) {
    x = std::trunc(x);
    if (x < 0) return Fail(ErrorCode::Num);
    sum += x;
    NM_TRY(double c, Combin(sum, x));
    r *= c;
  }
  return Val::Number(r);
}
Val FnGcd(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double g = 0;
  for (double x : v) {
    if (x < 0) return Fail(ErrorCode::Num);
    g = Gcd(std::trunc(x), g);
  }
  return Val::Number(g);
}
Val FnLcm(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double l = 1;
  for (double x : v) {
    x = std::trunc(x);
    if (x < 0) return Fail(ErrorCode::Num);
    if (x == 0) return Val::Number(0);
    l = l / Gcd(std::max(l, x), std::min(l, x)) * x;
  }
  return Val::Number(l);
}
Val FnRand(Evaluator& ev, const Args&) {
  return Val::Number(ev.Random());
}
Val FnRandbetween(Evaluator& ev, const Args& a) {
  NM_TRY(double from, ev.Num(a[0]));
  NM_TRY(double to, ev.Num(a[1]));
  double lo = std::ceil(from), hi = std::floor(to);
  if (lo > hi) return Fail(ErrorCode::Num);
  return Val::Number(lo + std::floor(ev.Random() * (hi - lo + 1)));
}
Val FnSum(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  return Val::Number(static_cast<double>(SumOf(v)));
}
Val FnProduct(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double p = v.empty() ? 0 : 1;
  for (double x : v) p *= x;
  return Val::Number(p);
}
Val FnSumsq(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  Accumulator s;
  for (long double x : v) s.Add(x * x);
  return Val::Number(static_cast<double>(s.Value()));
}
Val FnSumproduct(Evaluator& ev, const Args& a) {
  std::vector<Matrix> m;
  for (const Val& v : a) {
    if (v.T == Val::Omitted) return Fail(ErrorCode::Value);
    NM_TRY(Matrix x, ev.ToMatrix(v));
    m.push_back(std::move(x));
    if (m.back().Rows != m.front().Rows || m.back().Cols != m.front().Cols)
      return Fail(ErrorCode::Value);
  }
  Accumulator s;
  for (size_t i = 0; i < m.front().Cells.size(); ++i) {
    long double p = 1;
    for (const Matrix& x : m) {
      const Val& c = x.Cells[i];
      if (c.T == Val::Err) return Fail(c.E);
      p *= c.T == Val::Num ? c.N : 0;  // texts, booleans and blanks count 0
    }
    s.Add(p);
  }
  return Val::Number(static_cast<double>(s.Value()));
}
Val FnSumx2my2(Evaluator& ev, const Args& a) {
  return SumPairs(ev, a, [](long double x, long double y) { return x * x - y * y; });
}
Val FnSumx2py2(Evaluator& ev, const Args& a) {
  return SumPairs(ev, a, [](long double x, long double y) { return x * x + y * y; });
}
Val FnSumxmy2(Evaluator& ev, const Args& a) {
  return SumPairs(ev, a, [](long double x, long double y) { return (x - y) * (x - y); });
}
Val FnSeriessum(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double m, ev.Num(a[2]));
  NM_TRY(std::vector<double> coefficients, ev.Numbers({a[3]}));
  double s = 0;
  int i = 0;
  for (double c : coefficients) s += c * std::pow(x, n + m * i++);
  return Val::Number(s);
}

// SUBTOTAL(function, refs...): 1-11 as AVERAGE, COUNT, COUNTA, MAX, MIN, PRODUCT, STDEV,
// STDEVP, SUM, VAR, VARP; other SUBTOTAL cells in the references are left out.
Val FnSubtotal(Evaluator& ev, const Args& a) {
  NM_TRY(double function, ev.Int(a[0]));
  int f = static_cast<int>(function);
  if (f > 100) f -= 100;
  static constexpr const char* kNames[] = {"AVERAGE", "COUNT",  "COUNTA", "MAX", "MIN", "PRODUCT",
                                           "STDEV",   "STDEVP", "SUM",    "VAR", "VARP"};
  if (f < 1 || f > 11) return Fail(ErrorCode::Value);
  Args rest;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i].T != Val::Ref) return Fail(ErrorCode::Value);
    NM_TRY(std::vector<Val> areas, ev.WithoutSubtotals(a[i]));
    for (Val& v : areas) rest.push_back(std::move(v));
  }
  return FindFunction(kNames[f - 1])->Impl(ev, rest);
}

Val FnMdeterm(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix m, NumericMatrix(ev, a[0]));
  if (m.Rows != m.Cols) return Fail(ErrorCode::Value);
  return Val::Number(Determinant(m));
}
Val FnMinverse(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix m, NumericMatrix(ev, a[0]));
  if (m.Rows != m.Cols) return Fail(ErrorCode::Value);
  Matrix inv;
  if (!Invert(m, inv)) return Fail(ErrorCode::Num);
  return Val::Of(std::move(inv));
}
Val FnMmult(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix x, NumericMatrix(ev, a[0]));
  NM_TRY(Matrix y, NumericMatrix(ev, a[1]));
  if (x.Cols != y.Rows) return Fail(ErrorCode::Value);
  Matrix out(x.Rows, y.Cols);
  for (int r = 0; r < x.Rows; ++r) {
    for (int c = 0; c < y.Cols; ++c) {
      double s = 0;
      for (int k = 0; k < x.Cols; ++k) s += x.At(r, k).N * y.At(k, c).N;
      out.At(r, c) = Val::Number(s);
    }
  }
  return Val::Of(std::move(out));
}

Val FnDelta(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double y, ev.Num(a, 1, 0));
  return Val::Number(x == y ? 1 : 0);
}
Val FnGestep(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double step, ev.Num(a, 1, 0));
  return Val::Number(x >= step ? 1 : 0);
}
Val FnErf(Evaluator& ev, const Args& a) {
  NM_TRY(double lo, ev.Num(a[0]));
  if (!Evaluator::Given(a, 1)) return Val::Number(boost::math::erf(lo));
  NM_TRY(double hi, ev.Num(a[1]));
  return Val::Number(boost::math::erf(hi) - boost::math::erf(lo));
}
Val FnErfc(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(boost::math::erfc(x));
}

}  // namespace numora::sheet::formula
