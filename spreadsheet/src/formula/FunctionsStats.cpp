// Statistics of samples: counts, means, spread, order statistics, pairs (correlation and
// regression), frequency and the least-squares array functions.
#include <algorithm>
#include <cmath>
#include <map>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/MathHelpers.h"

namespace numora::sheet::formula {

namespace {

double Mean(const std::vector<double>& v) {
  return static_cast<double>(MeanOf(v));
}

// Sum of squared deviations from the mean.
double SumSquares(const std::vector<double>& v) {
  return static_cast<double>(SquaredDeviations(v));
}

// The variance family over the numbers of the arguments (`all`: texts and booleans too).
Val Variance(Evaluator& ev, const Args& a, bool all, bool sample, bool root) {
  NM_TRY(std::vector<double> v, ev.Numbers(a, all));
  size_t n = v.size();
  if (n < (sample ? 2u : 1u)) return Fail(ErrorCode::Div0);
  long double var = SquaredDeviations(v) / static_cast<long double>(sample ? n - 1 : n);
  return Val::Number(static_cast<double>(root ? std::sqrt(var) : var));
}

std::vector<double> Sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Pairs of two equally sized arrays where both are numbers.
Expected<void> Pairs(Evaluator& ev, const Val& a, const Val& b, std::vector<double>& x,
                     std::vector<double>& y) {
  NM_TRY(Matrix ma, ev.ToMatrix(a));
  NM_TRY(Matrix mb, ev.ToMatrix(b));
  if (ma.Cells.size() != mb.Cells.size()) return Fail(ErrorCode::NA);
  for (size_t i = 0; i < ma.Cells.size(); ++i) {
    const Val &p = ma.Cells[i], &q = mb.Cells[i];
    if (p.T == Val::Err) return Fail(p.E);
    if (q.T == Val::Err) return Fail(q.E);
    if (p.T == Val::Num && q.T == Val::Num) {
      x.push_back(p.N);
      y.push_back(q.N);
    }
  }
  return {};
}

Expected<PairMoments> PairArgs(Evaluator& ev, const Val& ys, const Val& xs) {
  std::vector<double> x, y;
  NM_CHECK(Pairs(ev, xs, ys, x, y));
  if (x.empty()) return Fail(ErrorCode::Div0);
  return MomentsOf(x, y);
}

// The straight line through the pairs of SLOPE, INTERCEPT, STEYX and FORECAST: the same
// fit as LINEST's.
Expected<LeastSquares> Line(Evaluator& ev, const Val& ys, const Val& xs) {
  std::vector<double> x, y;
  NM_CHECK(Pairs(ev, xs, ys, x, y));
  // No line through points that all have the same x.
  if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x.front(); }))
    return Fail(ErrorCode::Div0);
  LeastSquares fit;
  if (!FitLeastSquares({x}, y, true, fit)) return Fail(ErrorCode::Div0);
  return fit;
}

Expected<double> Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty() || p < 0 || p > 1) return Fail(ErrorCode::Num);
  double pos = p * static_cast<double>(sorted.size() - 1);
  size_t lo = static_cast<size_t>(std::floor(pos));
  double frac = pos - static_cast<double>(lo);
  if (lo + 1 >= sorted.size()) return sorted[lo];
  return sorted[lo] + frac * (sorted[lo + 1] - sorted[lo]);
}

// Numbers of a range or array argument (the data of LARGE, PERCENTILE, ...).
Expected<std::vector<double>> Data(Evaluator& ev, const Val& v) {
  return ev.Numbers(Args{v});
}
// The same in ascending order.
Expected<std::vector<double>> SortedData(Evaluator& ev, const Val& v) {
  NM_TRY(std::vector<double> data, ev.Numbers(Args{v}));
  return Sorted(std::move(data));
}

// The x columns (or rows) and y of the regression functions.
Expected<void> Regression(Evaluator& ev, const Args& a, bool logY,
                          std::vector<std::vector<double>>& xs, std::vector<double>& y, int& yRows,
                          int& yCols) {
  NM_TRY(Matrix my, ev.ToMatrix(a[0]));
  yRows = my.Rows;
  yCols = my.Cols;
  for (const Val& v : my.Cells) {
    if (v.T != Val::Num) return Fail(ErrorCode::Value);
    if (logY && v.N <= 0) return Fail(ErrorCode::Num);
    y.push_back(logY ? std::log(v.N) : v.N);
  }
  size_t n = y.size();
  if (!Evaluator::Given(a, 1)) {
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i + 1);
    xs.push_back(x);
    return {};
  }
  NM_TRY(Matrix mx, ev.ToMatrix(a[1]));
  for (const Val& v : mx.Cells) {
    if (v.T != Val::Num) return Fail(ErrorCode::Value);
  }
  if (mx.Rows * mx.Cols == static_cast<int>(n)) {
    std::vector<double> x;
    for (const Val& v : mx.Cells) x.push_back(v.N);
    xs.push_back(x);
  } else if (yCols == 1 && mx.Rows == yRows) {
    for (int c = 0; c < mx.Cols; ++c) {
      std::vector<double> x;
      for (int r = 0; r < mx.Rows; ++r) x.push_back(mx.At(r, c).N);
      xs.push_back(x);
    }
  } else if (yRows == 1 && mx.Cols == yCols) {
    for (int r = 0; r < mx.Rows; ++r) {
      std::vector<double> x;
      for (int c = 0; c < mx.Cols; ++c) x.push_back(mx.At(r, c).N);
      xs.push_back(x);
    }
  } else {
    return Fail(ErrorCode::Ref);
  }
  return {};
}

Val Linest(Evaluator& ev, const Args& a, bool log) {
  std::vector<std::vector<double>> xs;
  std::vector<double> y;
  int rows, cols;
  NM_CHECK(Regression(ev, a, log, xs, y, rows, cols));
  NM_TRY(bool constant, ev.Bool(a, 2, true));
  NM_TRY(bool stats, ev.Bool(a, 3, false));
  LeastSquares fit;
  if (!FitLeastSquares(xs, y, constant, fit)) return Fail(ErrorCode::Num);
  int k = static_cast<int>(xs.size());
  Matrix out(stats ? 5 : 1, k + 1, Val::Error(ErrorCode::NA));
  auto put = [&](int r, int c, long double v) {
    out.At(r, c) = Val::Number(static_cast<double>(log && r == 0 ? std::exp(v) : v));
  };
  // Coefficients in reverse order of the x columns, the constant last.
  for (int j = 0; j < k; ++j) put(0, j, fit.Coef[static_cast<size_t>(k - j)]);
  put(0, k, fit.Coef[0]);
  if (stats) {
    for (int j = 0; j < k; ++j) out.At(1, j) = Val::Number(fit.StdErr[static_cast<size_t>(k - j)]);
    out.At(1, k) = constant ? Val::Number(fit.StdErr[0]) : Val::Error(ErrorCode::NA);
    out.At(2, 0) = Val::Number(fit.R2);
    out.At(2, 1) = Val::Number(fit.SeY);
    out.At(3, 0) = Val::Number(fit.F);
    out.At(3, 1) = Val::Number(fit.Df);
    out.At(4, 0) = Val::Number(fit.SsReg);
    out.At(4, 1) = Val::Number(fit.SsResid);
  }
  return Val::Of(std::move(out));
}

Val Trend(Evaluator& ev, const Args& a, bool log) {
  std::vector<std::vector<double>> xs;
  std::vector<double> y;
  int rows, cols;
  NM_CHECK(Regression(ev, a, log, xs, y, rows, cols));
  NM_TRY(bool constant, ev.Bool(a, 3, true));
  LeastSquares fit;
  if (!FitLeastSquares(xs, y, constant, fit)) return Fail(ErrorCode::Num);
  size_t k = xs.size();
  Matrix nx;
  if (Evaluator::Given(a, 2)) {
    NM_TRY(nx, ev.ToMatrix(a[2]));
  } else if (Evaluator::Given(a, 1)) {
    NM_TRY(nx, ev.ToMatrix(a[1]));
  } else {
    nx = Matrix(rows, cols);
    for (size_t i = 0; i < nx.Cells.size(); ++i)
      nx.Cells[i] = Val::Number(static_cast<double>(i + 1));
  }
  auto predict = [&](const std::vector<double>& x) {
    long double v = fit.Predict(x);
    return Val::Number(static_cast<double>(log ? std::exp(v) : v));
  };
  if (k == 1) {
    Matrix out(nx.Rows, nx.Cols);
    for (size_t i = 0; i < nx.Cells.size(); ++i) {
      NM_TRY(double x, ev.Num(nx.Cells[i]));
      out.Cells[i] = predict({x});
    }
    return Val::Of(std::move(out));
  }
  // Several x columns: each row of the new x is one point (or each column, for row data).
  bool byRow = cols == 1;
  int points = byRow ? nx.Rows : nx.Cols;
  Matrix out(byRow ? points : 1, byRow ? 1 : points);
  for (int p = 0; p < points; ++p) {
    std::vector<double> x;
    for (size_t j = 0; j < k; ++j) {
      NM_TRY(double xj,
             ev.Num(byRow ? nx.At(p, static_cast<int>(j)) : nx.At(static_cast<int>(j), p)));
      x.push_back(xj);
    }
    out.Cells[static_cast<size_t>(p)] = predict(x);
  }
  return Val::Of(std::move(out));
}

}  // namespace

Val FnCount(Evaluator& ev, const Args& a) {
  double n = 0;
  NM_CHECK(ev.EachValue(a, [&](const Val& v, bool fromRef) {
    double d;
    if (v.T == Val::Num || (!fromRef && v.T == Val::Bool) ||
        (!fromRef && v.T == Val::Str && TextToNumber(v.S, d)) || (!fromRef && v.T == Val::Omitted))
      ++n;
  }));
  return Val::Number(n);
}
Val FnCounta(Evaluator& ev, const Args& a) {
  double n = 0;
  NM_CHECK(ev.EachValue(a, [&](const Val& v, bool fromRef) {
    if (!(fromRef && v.IsBlank())) ++n;
  }));
  return Val::Number(n);
}
Val FnCountblank(Evaluator& ev, const Args& a) {
  if (a[0].T != Val::Ref) return Fail(ErrorCode::Value);
  double filled = 0;
  NM_CHECK(ev.EachCell(a[0], [&](const Val& v, int, int, int) {
    if (!(v.T == Val::Str && v.S.empty())) ++filled;
  }));
  const abs_range_t& r = a[0].R;
  return Val::Number(static_cast<double>(Rows(r)) * Cols(r) * (r.last.sheet - r.first.sheet + 1) -
                     filled);
}
Val FnAverage(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Div0);
  return Val::Number(Mean(v));
}
Val FnAveragea(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a, true));
  if (v.empty()) return Fail(ErrorCode::Div0);
  return Val::Number(Mean(v));
}
Val FnMax(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  return Val::Number(v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
}
Val FnMin(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  return Val::Number(v.empty() ? 0 : *std::min_element(v.begin(), v.end()));
}
Val FnMaxa(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a, true));
  return Val::Number(v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
}
Val FnMina(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a, true));
  return Val::Number(v.empty() ? 0 : *std::min_element(v.begin(), v.end()));
}
Val FnMedian(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Num);
  NM_TRY(double median, Percentile(Sorted(std::move(v)), 0.5));
  return Val::Number(median);
}
Val FnMode(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  // The first value (in order of appearance) among those that occur most often.
  std::map<double, int> counts;
  for (double x : v) ++counts[x];
  int best = 1;
  double mode = 0;
  for (double x : v) {
    if (counts[x] > best) {
      best = counts[x];
      mode = x;
    }
  }
  if (best < 2) return Fail(ErrorCode::NA);
  return Val::Number(mode);
}
Val FnLarge(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double x, ev.Num(a[1]));
  double k = std::ceil(x);
  if (k < 1 || k > static_cast<double>(v.size())) return Fail(ErrorCode::Num);
  return Val::Number(v[v.size() - static_cast<size_t>(k)]);
}
Val FnSmall(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double x, ev.Num(a[1]));
  double k = std::ceil(x);
  if (k < 1 || k > static_cast<double>(v.size())) return Fail(ErrorCode::Num);
  return Val::Number(v[static_cast<size_t>(k) - 1]);
}
Val FnRank(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (a[1].T != Val::Ref) return Fail(ErrorCode::Value);
  NM_TRY(std::vector<double> v, Data(ev, a[1]));
  NM_TRY(double order, ev.Num(a, 2, 0));
  bool ascending = order != 0;
  if (std::find(v.begin(), v.end(), x) == v.end()) return Fail(ErrorCode::NA);
  double rank = 1;
  for (double y : v) rank += ascending ? y < x : y > x;
  return Val::Number(rank);
}
Val FnPercentile(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double p, ev.Num(a[1]));
  NM_TRY(double x, Percentile(v, p));
  return Val::Number(x);
}
Val FnQuartile(Evaluator& ev, const Args& a) {
  NM_TRY(double q, ev.Int(a[1]));
  if (q < 0 || q > 4) return Fail(ErrorCode::Num);
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double x, Percentile(v, q / 4));
  return Val::Number(x);
}
Val FnPercentrank(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double x, ev.Num(a[1]));
  NM_TRY(double digits, ev.Int(a, 2, 3));
  if (v.empty() || digits < 1) return Fail(ErrorCode::Num);
  if (x < v.front() || x > v.back()) return Fail(ErrorCode::NA);
  double n = static_cast<double>(v.size());
  double rank;
  if (v.size() == 1) {
    rank = 1;
  } else {
    auto lower = std::lower_bound(v.begin(), v.end(), x);
    double below = static_cast<double>(lower - v.begin());
    if (*lower == x) {
      rank = below / (n - 1);
    } else {
      // Between two values: in proportion.
      double hi = *lower, lo = *(lower - 1);
      rank = (below - 1 + (x - lo) / (hi - lo)) / (n - 1);
    }
  }
  double scale = std::pow(10, digits);
  return Val::Number(std::floor(rank * scale + 1e-9) / scale);
}
Val FnTrimmean(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, SortedData(ev, a[0]));
  NM_TRY(double p, ev.Num(a[1]));
  if (p < 0 || p >= 1 || v.empty()) return Fail(ErrorCode::Num);
  size_t cut = static_cast<size_t>(std::floor(static_cast<double>(v.size()) * p / 2));
  std::vector<double> kept(v.begin() + static_cast<long>(cut), v.end() - static_cast<long>(cut));
  return Val::Number(Mean(kept));
}
Val FnStdev(Evaluator& ev, const Args& a) {
  return Variance(ev, a, false, true, true);
}
Val FnStdevp(Evaluator& ev, const Args& a) {
  return Variance(ev, a, false, false, true);
}
Val FnStdeva(Evaluator& ev, const Args& a) {
  return Variance(ev, a, true, true, true);
}
Val FnStdevpa(Evaluator& ev, const Args& a) {
  return Variance(ev, a, true, false, true);
}
Val FnVar(Evaluator& ev, const Args& a) {
  return Variance(ev, a, false, true, false);
}
Val FnVarp(Evaluator& ev, const Args& a) {
  return Variance(ev, a, false, false, false);
}
Val FnVara(Evaluator& ev, const Args& a) {
  return Variance(ev, a, true, true, false);
}
Val FnVarpa(Evaluator& ev, const Args& a) {
  return Variance(ev, a, true, false, false);
}
Val FnDevsq(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Num);
  return Val::Number(SumSquares(v));
}
Val FnAvedev(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Num);
  long double m = MeanOf(v);
  Accumulator s;
  for (double x : v) s.Add(std::fabs(x - m));
  return Val::Number(static_cast<double>(s.Value() / static_cast<long double>(v.size())));
}
Val FnGeomean(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Num);
  double s = 0;
  for (double x : v) {
    if (x <= 0) return Fail(ErrorCode::Num);
    s += std::log(x);
  }
  return Val::Number(std::exp(s / static_cast<double>(v.size())));
}
Val FnHarmean(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  if (v.empty()) return Fail(ErrorCode::Num);
  double s = 0;
  for (double x : v) {
    if (x <= 0) return Fail(ErrorCode::Num);
    s += 1 / x;
  }
  return Val::Number(static_cast<double>(v.size()) / s);
}
Val FnKurt(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double n = static_cast<double>(v.size());
  if (n < 4) return Fail(ErrorCode::Div0);
  double m = Mean(v), s = std::sqrt(SumSquares(v) / (n - 1));
  if (s == 0) return Fail(ErrorCode::Div0);
  double q = 0;
  for (double x : v) q += std::pow((x - m) / s, 4);
  return Val::Number(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * q -
                     3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}
Val FnSkew(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(a));
  double n = static_cast<double>(v.size());
  if (n < 3) return Fail(ErrorCode::Div0);
  double m = Mean(v), s = std::sqrt(SumSquares(v) / (n - 1));
  if (s == 0) return Fail(ErrorCode::Div0);
  double c = 0;
  for (double x : v) c += std::pow((x - m) / s, 3);
  return Val::Number(n / ((n - 1) * (n - 2)) * c);
}
Val FnStandardize(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(double s, ev.Num(a[2]));
  if (s <= 0) return Fail(ErrorCode::Num);
  return Val::Number((x - m) / s);
}
Val FnFisher(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  if (x <= -1 || x >= 1) return Fail(ErrorCode::Num);
  return Val::Number(0.5 * std::log((1 + x) / (1 - x)));
}
Val FnFisherinv(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Val::Number(std::tanh(x));
}
Val FnCorrel(Evaluator& ev, const Args& a) {
  NM_TRY(PairMoments s, PairArgs(ev, a[1], a[0]));
  if (s.Sxx == 0 || s.Syy == 0) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(s.Sxy / std::sqrt(s.Sxx * s.Syy)));
}
Val FnPearson(Evaluator& ev, const Args& a) {
  return FnCorrel(ev, a);
}
Val FnRsq(Evaluator& ev, const Args& a) {
  NM_TRY(PairMoments s, PairArgs(ev, a[0], a[1]));
  if (s.Sxx == 0 || s.Syy == 0) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(s.Sxy * s.Sxy / (s.Sxx * s.Syy)));
}
Val FnCovar(Evaluator& ev, const Args& a) {
  NM_TRY(PairMoments s, PairArgs(ev, a[1], a[0]));
  return Val::Number(static_cast<double>(s.Sxy / s.N));
}
Val FnCovarianceS(Evaluator& ev, const Args& a) {
  NM_TRY(PairMoments s, PairArgs(ev, a[1], a[0]));
  if (s.N < 2) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(s.Sxy / (s.N - 1)));
}
Val FnSlope(Evaluator& ev, const Args& a) {
  NM_TRY(LeastSquares fit, Line(ev, a[0], a[1]));
  return Val::Number(static_cast<double>(fit.Coef[1]));
}
Val FnIntercept(Evaluator& ev, const Args& a) {
  NM_TRY(LeastSquares fit, Line(ev, a[0], a[1]));
  return Val::Number(static_cast<double>(fit.Coef[0]));
}
Val FnSteyx(Evaluator& ev, const Args& a) {
  NM_TRY(LeastSquares fit, Line(ev, a[0], a[1]));
  if (fit.Df < 1) return Fail(ErrorCode::Div0);
  return Val::Number(fit.SeY);
}
Val FnForecast(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(LeastSquares fit, Line(ev, a[1], a[2]));
  return Val::Number(static_cast<double>(fit.Predict({x})));
}
Val FnFrequency(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> data, Data(ev, a[0]));
  NM_TRY(std::vector<double> bins, Data(ev, a[1]));
  std::vector<double> sortedBins = Sorted(bins);
  Matrix out(static_cast<int>(bins.size()) + 1, 1);
  std::vector<double> counts(bins.size() + 1, 0);
  for (double x : data) {
    size_t k = static_cast<size_t>(std::lower_bound(sortedBins.begin(), sortedBins.end(), x) -
                                   sortedBins.begin());
    counts[k] += 1;
  }
  // Counts follow the bins in the order given.
  for (size_t i = 0; i < bins.size(); ++i) {
    size_t k = static_cast<size_t>(std::lower_bound(sortedBins.begin(), sortedBins.end(), bins[i]) -
                                   sortedBins.begin());
    bool first =
        std::find(bins.begin(), bins.end(), bins[i]) - bins.begin() == static_cast<long>(i);
    out.At(static_cast<int>(i), 0) = Val::Number(first ? counts[k] : 0);
  }
  out.At(static_cast<int>(bins.size()), 0) = Val::Number(counts.back());
  return Val::Of(std::move(out));
}
Val FnLinest(Evaluator& ev, const Args& a) {
  return Linest(ev, a, false);
}
Val FnLogest(Evaluator& ev, const Args& a) {
  return Linest(ev, a, true);
}
Val FnTrend(Evaluator& ev, const Args& a) {
  return Trend(ev, a, false);
}
Val FnGrowth(Evaluator& ev, const Args& a) {
  return Trend(ev, a, true);
}

}  // namespace numora::sheet::formula
