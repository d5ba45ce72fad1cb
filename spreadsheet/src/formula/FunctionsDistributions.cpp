// Probability distributions and tests, computed by Boost.Math (its domain errors become
// #NUM!).
#include <algorithm>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/negative_binomial.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/distributions/weibull.hpp>
#include <cmath>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"

namespace numora::sheet::formula {

namespace bm = boost::math;

namespace {

template <typename F>
Val Compute(F f) {
  double v;
  try {
    v = f();
  } catch (const std::exception&) {
    return Fail(ErrorCode::Num);
  }
  if (!std::isfinite(v)) return Fail(ErrorCode::Num);
  return Val::Number(v);
}

Expected<double> Probability(Evaluator& ev, const Val& v, bool openEnds = false) {
  NM_TRY(double p, ev.Num(v));
  if (p < 0 || p > 1 || (openEnds && (p == 0 || p == 1))) return Fail(ErrorCode::Num);
  return p;
}

Expected<double> Positive(Evaluator& ev, const Val& v) {
  NM_TRY(double x, ev.Num(v));
  if (x <= 0) return Fail(ErrorCode::Num);
  return x;
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

double SampleVariance(const std::vector<double>& v) {
  double m = Mean(v), s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return s / static_cast<double>(v.size() - 1);
}

}  // namespace

Val FnNormdist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(double s, Positive(ev, a[2]));
  NM_TRY(bool cum, ev.Bool(a[3]));
  return Compute([&] {
    bm::normal n(m, s);
    return cum ? bm::cdf(n, x) : bm::pdf(n, x);
  });
}
Val FnNormsdist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  return Compute([&] { return bm::cdf(bm::normal(), x); });
}
Val FnNorminv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0], true));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(double s, Positive(ev, a[2]));
  return Compute([&] { return bm::quantile(bm::normal(m, s), p); });
}
Val FnNormsinv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0], true));
  return Compute([&] { return bm::quantile(bm::normal(), p); });
}
Val FnLognormdist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, Positive(ev, a[0]));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(double s, Positive(ev, a[2]));
  return Compute([&] { return bm::cdf(bm::lognormal(m, s), x); });
}
Val FnLoginv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0], true));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(double s, Positive(ev, a[2]));
  return Compute([&] { return bm::quantile(bm::lognormal(m, s), p); });
}
Val FnBetadist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double al, Positive(ev, a[1]));
  NM_TRY(double be, Positive(ev, a[2]));
  NM_TRY(double lo, ev.Num(a, 3, 0));
  NM_TRY(double hi, ev.Num(a, 4, 1));
  if (x < lo || x > hi || lo == hi) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::cdf(bm::beta_distribution<>(al, be), (x - lo) / (hi - lo)); });
}
Val FnBetainv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0]));
  NM_TRY(double al, Positive(ev, a[1]));
  NM_TRY(double be, Positive(ev, a[2]));
  NM_TRY(double lo, ev.Num(a, 3, 0));
  NM_TRY(double hi, ev.Num(a, 4, 1));
  if (lo >= hi) return Fail(ErrorCode::Num);
  return Compute([&] { return lo + (hi - lo) * bm::quantile(bm::beta_distribution<>(al, be), p); });
}
Val FnBinomdist(Evaluator& ev, const Args& a) {
  NM_TRY(double k, ev.Int(a[0]));
  NM_TRY(double n, ev.Int(a[1]));
  NM_TRY(double p, Probability(ev, a[2]));
  NM_TRY(bool cum, ev.Bool(a[3]));
  if (k < 0 || k > n) return Fail(ErrorCode::Num);
  return Compute([&] {
    bm::binomial b(n, p);
    return cum ? bm::cdf(b, k) : bm::pdf(b, k);
  });
}
Val FnCritbinom(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  NM_TRY(double p, Probability(ev, a[1]));
  NM_TRY(double alpha, Probability(ev, a[2]));
  if (n < 0) return Fail(ErrorCode::Num);
  bm::binomial b(n, p);
  for (double k = 0; k <= n; ++k) {
    if (bm::cdf(b, k) >= alpha * (1 - 1e-15)) return Val::Number(k);
  }
  return Val::Number(n);
}
Val FnNegbinomdist(Evaluator& ev, const Args& a) {
  NM_TRY(double f, ev.Int(a[0]));
  NM_TRY(double s, ev.Int(a[1]));
  NM_TRY(double p, Probability(ev, a[2]));
  if (f < 0 || s < 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::pdf(bm::negative_binomial(s, p), f); });
}
Val FnHypgeomdist(Evaluator& ev, const Args& a) {
  NM_TRY(double k, ev.Int(a[0]));
  NM_TRY(double n, ev.Int(a[1]));
  NM_TRY(double succ, ev.Int(a[2]));
  NM_TRY(double pop, ev.Int(a[3]));
  if (k < 0 || n <= 0 || succ <= 0 || pop <= 0 || n > pop || succ > pop || k > n || k > succ ||
      n - k > pop - succ)
    return Fail(ErrorCode::Num);
  return Compute([&] {
    bm::hypergeometric h(static_cast<unsigned>(succ), static_cast<unsigned>(n),
                         static_cast<unsigned>(pop));
    return bm::pdf(h, static_cast<unsigned>(k));
  });
}
Val FnPoisson(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Int(a[0]));
  NM_TRY(double m, ev.Num(a[1]));
  NM_TRY(bool cum, ev.Bool(a[2]));
  if (x < 0 || m < 0) return Fail(ErrorCode::Num);
  if (m == 0) return Val::Number(cum || x == 0 ? 1 : 0);
  return Compute([&] {
    bm::poisson p(m);
    return cum ? bm::cdf(p, x) : bm::pdf(p, x);
  });
}
Val FnExpondist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double l, Positive(ev, a[1]));
  NM_TRY(bool cum, ev.Bool(a[2]));
  if (x < 0) return Fail(ErrorCode::Num);
  return Val::Number(cum ? 1 - std::exp(-l * x) : l * std::exp(-l * x));
}
Val FnGammadist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double al, Positive(ev, a[1]));
  NM_TRY(double be, Positive(ev, a[2]));
  NM_TRY(bool cum, ev.Bool(a[3]));
  if (x < 0) return Fail(ErrorCode::Num);
  return Compute([&] {
    bm::gamma_distribution<> g(al, be);
    return cum ? bm::cdf(g, x) : bm::pdf(g, x);
  });
}
Val FnGammainv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0]));
  NM_TRY(double al, Positive(ev, a[1]));
  NM_TRY(double be, Positive(ev, a[2]));
  if (p == 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::quantile(bm::gamma_distribution<>(al, be), p); });
}
Val FnGammaln(Evaluator& ev, const Args& a) {
  NM_TRY(double x, Positive(ev, a[0]));
  return Val::Number(std::lgamma(x));
}
Val FnWeibull(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double al, Positive(ev, a[1]));
  NM_TRY(double be, Positive(ev, a[2]));
  NM_TRY(bool cum, ev.Bool(a[3]));
  if (x < 0) return Fail(ErrorCode::Num);
  return Compute([&] {
    bm::weibull w(al, be);
    return cum ? bm::cdf(w, x) : bm::pdf(w, x);
  });
}
Val FnChidist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double df, ev.Int(a[1]));
  if (x < 0 || df < 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::cdf(bm::complement(bm::chi_squared(df), x)); });
}
Val FnChiinv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0]));
  NM_TRY(double df, ev.Int(a[1]));
  if (df < 1 || p == 0) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::quantile(bm::complement(bm::chi_squared(df), p)); });
}
Val FnFdist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double d1, ev.Int(a[1]));
  NM_TRY(double d2, ev.Int(a[2]));
  if (x < 0 || d1 < 1 || d2 < 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::cdf(bm::complement(bm::fisher_f(d1, d2), x)); });
}
Val FnFinv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0]));
  NM_TRY(double d1, ev.Int(a[1]));
  NM_TRY(double d2, ev.Int(a[2]));
  if (d1 < 1 || d2 < 1 || p == 0) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::quantile(bm::complement(bm::fisher_f(d1, d2), p)); });
}
Val FnTdist(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double df, ev.Int(a[1]));
  NM_TRY(double tails, ev.Int(a[2]));
  if (x < 0 || df < 1 || (tails != 1 && tails != 2)) return Fail(ErrorCode::Num);
  return Compute([&] { return tails * bm::cdf(bm::complement(bm::students_t(df), x)); });
}
Val FnTinv(Evaluator& ev, const Args& a) {
  NM_TRY(double p, Probability(ev, a[0], true));
  NM_TRY(double df, ev.Int(a[1]));
  if (df < 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::quantile(bm::complement(bm::students_t(df), p / 2)); });
}
Val FnConfidence(Evaluator& ev, const Args& a) {
  NM_TRY(double alpha, Probability(ev, a[0], true));
  NM_TRY(double s, Positive(ev, a[1]));
  NM_TRY(double n, ev.Int(a[2]));
  if (n < 1) return Fail(ErrorCode::Num);
  return Compute([&] { return bm::quantile(bm::normal(), 1 - alpha / 2) * s / std::sqrt(n); });
}
Val FnChitest(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix obs, ev.ToMatrix(a[0]));
  NM_TRY(Matrix exp, ev.ToMatrix(a[1]));
  if (obs.Rows != exp.Rows || obs.Cols != exp.Cols) return Fail(ErrorCode::NA);
  double chi = 0;
  for (size_t i = 0; i < obs.Cells.size(); ++i) {
    if (obs.Cells[i].T != Val::Num || exp.Cells[i].T != Val::Num) continue;
    double e = exp.Cells[i].N;
    if (e == 0) return Fail(ErrorCode::Div0);
    chi += (obs.Cells[i].N - e) * (obs.Cells[i].N - e) / e;
  }
  double df = obs.Rows > 1 && obs.Cols > 1 ? (obs.Rows - 1.0) * (obs.Cols - 1.0)
                                           : static_cast<double>(std::max(obs.Rows, obs.Cols)) - 1;
  if (df < 1) return Fail(ErrorCode::NA);
  return Compute([&] { return bm::cdf(bm::complement(bm::chi_squared(df), chi)); });
}
Val FnFtest(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> x, ev.Numbers(Args{a[0]}));
  NM_TRY(std::vector<double> y, ev.Numbers(Args{a[1]}));
  if (x.size() < 2 || y.size() < 2) return Fail(ErrorCode::Div0);
  double vx = SampleVariance(x), vy = SampleVariance(y);
  if (vx == 0 || vy == 0) return Fail(ErrorCode::Div0);
  double f = vx / vy, d1 = static_cast<double>(x.size() - 1),
         d2 = static_cast<double>(y.size() - 1);
  return Compute([&] {
    bm::fisher_f dist(d1, d2);
    double p = bm::cdf(bm::complement(dist, f));
    return 2 * std::min(p, 1 - p);
  });
}
Val FnTtest(Evaluator& ev, const Args& a) {
  NM_TRY(double tails, ev.Int(a[2]));
  NM_TRY(double type, ev.Int(a[3]));
  if ((tails != 1 && tails != 2) || type < 1 || type > 3) return Fail(ErrorCode::Num);
  double t, df;
  if (type == 1) {
    NM_TRY(Matrix x, ev.ToMatrix(a[0]));
    NM_TRY(Matrix y, ev.ToMatrix(a[1]));
    if (x.Cells.size() != y.Cells.size()) return Fail(ErrorCode::NA);
    std::vector<double> d;
    for (size_t i = 0; i < x.Cells.size(); ++i) {
      if (x.Cells[i].T == Val::Num && y.Cells[i].T == Val::Num)
        d.push_back(x.Cells[i].N - y.Cells[i].N);
    }
    if (d.size() < 2) return Fail(ErrorCode::Div0);
    double n = static_cast<double>(d.size());
    t = Mean(d) / std::sqrt(SampleVariance(d) / n);
    df = n - 1;
  } else {
    NM_TRY(std::vector<double> x, ev.Numbers(Args{a[0]}));
    NM_TRY(std::vector<double> y, ev.Numbers(Args{a[1]}));
    if (x.size() < 2 || y.size() < 2) return Fail(ErrorCode::Div0);
    double nx = static_cast<double>(x.size()), ny = static_cast<double>(y.size());
    double vx = SampleVariance(x), vy = SampleVariance(y);
    if (type == 2) {
      double pooled = ((nx - 1) * vx + (ny - 1) * vy) / (nx + ny - 2);
      t = (Mean(x) - Mean(y)) / std::sqrt(pooled * (1 / nx + 1 / ny));
      df = nx + ny - 2;
    } else {
      double sx = vx / nx, sy = vy / ny;
      t = (Mean(x) - Mean(y)) / std::sqrt(sx + sy);
      df = (sx + sy) * (sx + sy) / (sx * sx / (nx - 1) + sy * sy / (ny - 1));
    }
  }
  return Compute([&] { return tails * bm::cdf(bm::complement(bm::students_t(df), std::fabs(t))); });
}
Val FnZtest(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, ev.Numbers(Args{a[0]}));
  NM_TRY(double mu, ev.Num(a[1]));
  if (v.size() < 2) return Fail(ErrorCode::Div0);
  double s = 0;
  if (Evaluator::Given(a, 2)) {
    NM_TRY(s, ev.Num(a[2]));
  } else {
    s = std::sqrt(SampleVariance(v));
  }
  if (s <= 0) return Fail(ErrorCode::Div0);
  double z = (Mean(v) - mu) / (s / std::sqrt(static_cast<double>(v.size())));
  return Compute([&] { return 1 - bm::cdf(bm::normal(), z); });
}
Val FnProb(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix x, ev.ToMatrix(a[0]));
  NM_TRY(Matrix p, ev.ToMatrix(a[1]));
  if (x.Cells.size() != p.Cells.size()) return Fail(ErrorCode::NA);
  NM_TRY(double lo, ev.Num(a[2]));
  NM_TRY(double hi, ev.Num(a, 3, lo));
  double total = 0, in = 0;
  for (size_t i = 0; i < x.Cells.size(); ++i) {
    if (p.Cells[i].T != Val::Num || x.Cells[i].T != Val::Num) continue;
    double q = p.Cells[i].N;
    if (q < 0 || q > 1) return Fail(ErrorCode::Num);
    total += q;
    if (x.Cells[i].N >= lo && x.Cells[i].N <= hi) in += q;
  }
  if (std::fabs(total - 1) > 1e-7) return Fail(ErrorCode::Num);
  return Val::Number(in);
}

}  // namespace numora::sheet::formula
