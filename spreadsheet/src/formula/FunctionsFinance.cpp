// Finance: the annuity functions (PV, FV, PMT, NPER, RATE, IPMT, PPMT) on the same level
// payment formula as the loan library, cash flows (NPV, IRR, MIRR, XNPV, XIRR) and
// depreciation (SLN, SYD, DDB, DB, VDB, and the French AMORLINC and AMORDEGRC).
#include <algorithm>
#include <cmath>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "numora/sheet/DateSerial.h"

namespace numora::sheet::formula {

namespace {

double Fv(double r, double n, double pmt, double pv, double type) {
  if (r == 0) return -(pv + pmt * n);
  double g = std::pow(1 + r, n);
  return -(pv * g + pmt * (1 + r * type) * (g - 1) / r);
}

Expected<double> Pmt(double r, double n, double pv, double fv, double type) {
  if (n == 0) return Fail(ErrorCode::Num);
  if (r == 0) return -(pv + fv) / n;
  double g = std::pow(1 + r, n);
  return -(pv * g + fv) * r / ((1 + r * type) * (g - 1));
}

Expected<double> Ipmt(double r, double per, double n, double pv, double fv, double type) {
  if (per < 1 || per > n) return Fail(ErrorCode::Num);
  NM_TRY(double pmt, Pmt(r, n, pv, fv, type));
  double ip;
  if (per == 1) {
    ip = type != 0 ? 0 : -pv;
  } else {
    ip = type != 0 ? Fv(r, per - 2, pmt, pv, 1) - pmt : Fv(r, per - 1, pmt, pv, 0);
  }
  return ip * r;
}

// The payment type argument: 1 at the start of periods, else 0.
Expected<double> Type(Evaluator& ev, const Args& a, size_t i) {
  NM_TRY(double type, ev.Num(a, i, 0));
  return type != 0 ? 1 : 0;
}

// Newton's method from a guess; #NUM! when it does not settle.
template <typename F, typename D>
Expected<double> Newton(double x, F f, D df) {
  for (int i = 0; i < 100; ++i) {
    double y = f(x), d = df(x);
    if (!std::isfinite(y) || !std::isfinite(d) || d == 0) break;
    double next = x - y / d;
    if (std::fabs(next - x) < 1e-10 * std::max(1.0, std::fabs(x))) return next;
    x = next;
  }
  return Fail(ErrorCode::Num);
}

// The numbers of cash flows: in references only numbers count.
Expected<std::vector<double>> Flows(Evaluator& ev, const Val& v) {
  if (v.T == Val::Ref || v.T == Val::Array) return ev.Numbers(Args{v});
  NM_TRY(Matrix m, ev.ToMatrix(v));
  return ev.Numbers(Args{Val::Of(std::move(m))});
}

double Npv(double r, const std::vector<double>& v, int first = 1) {
  double s = 0;
  for (size_t i = 0; i < v.size(); ++i) s += v[i] / std::pow(1 + r, static_cast<double>(i) + first);
  return s;
}

}  // namespace

Val FnPv(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double pmt, ev.Num(a[2]));
  NM_TRY(double fv, ev.Num(a, 3, 0));
  NM_TRY(double type, Type(ev, a, 4));
  if (r == 0) return Val::Number(-(fv + pmt * n));
  double g = std::pow(1 + r, n);
  return Val::Number(-(fv + pmt * (1 + r * type) * (g - 1) / r) / g);
}
Val FnFv(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double pmt, ev.Num(a[2]));
  NM_TRY(double pv, ev.Num(a, 3, 0));
  NM_TRY(double type, Type(ev, a, 4));
  return Val::Number(Fv(r, n, pmt, pv, type));
}
Val FnPmt(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double pv, ev.Num(a[2]));
  NM_TRY(double fv, ev.Num(a, 3, 0));
  NM_TRY(double type, Type(ev, a, 4));
  NM_TRY(double pmt, Pmt(r, n, pv, fv, type));
  return Val::Number(pmt);
}
Val FnNper(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double pmt, ev.Num(a[1]));
  NM_TRY(double pv, ev.Num(a[2]));
  NM_TRY(double fv, ev.Num(a, 3, 0));
  NM_TRY(double type, Type(ev, a, 4));
  if (r == 0) {
    if (pmt == 0) return Fail(ErrorCode::Num);
    return Val::Number(-(pv + fv) / pmt);
  }
  double num = pmt * (1 + r * type) - fv * r, den = pmt * (1 + r * type) + pv * r;
  if (num / den <= 0 || r <= -1) return Fail(ErrorCode::Num);
  return Val::Number(std::log(num / den) / std::log(1 + r));
}
Val FnRate(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Num(a[0]));
  NM_TRY(double pmt, ev.Num(a[1]));
  NM_TRY(double pv, ev.Num(a[2]));
  NM_TRY(double fv, ev.Num(a, 3, 0));
  NM_TRY(double type, Type(ev, a, 4));
  NM_TRY(double guess, ev.Num(a, 5, 0.1));
  auto f = [&](double r) {
    if (std::fabs(r) < 1e-12) return pv + pmt * n + fv;
    double g = std::pow(1 + r, n);
    return pv * g + pmt * (1 + r * type) * (g - 1) / r + fv;
  };
  auto df = [&](double r) {
    double h = 1e-7 * std::max(1.0, std::fabs(r));
    return (f(r + h) - f(r - h)) / (2 * h);
  };
  NM_TRY(double rate, Newton(guess, f, df));
  return Val::Number(rate);
}
Val FnIpmt(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double per, ev.Num(a[1]));
  NM_TRY(double n, ev.Num(a[2]));
  NM_TRY(double pv, ev.Num(a[3]));
  NM_TRY(double fv, ev.Num(a, 4, 0));
  NM_TRY(double type, Type(ev, a, 5));
  NM_TRY(double ipmt, Ipmt(r, per, n, pv, fv, type));
  return Val::Number(ipmt);
}
Val FnPpmt(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double per, ev.Num(a[1]));
  NM_TRY(double n, ev.Num(a[2]));
  NM_TRY(double pv, ev.Num(a[3]));
  NM_TRY(double fv, ev.Num(a, 4, 0));
  NM_TRY(double type, Type(ev, a, 5));
  NM_TRY(double pmt, Pmt(r, n, pv, fv, type));
  NM_TRY(double ipmt, Ipmt(r, per, n, pv, fv, type));
  return Val::Number(pmt - ipmt);
}
Val FnIspmt(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double per, ev.Num(a[1]));
  NM_TRY(double n, ev.Num(a[2]));
  NM_TRY(double pv, ev.Num(a[3]));
  if (n == 0) return Fail(ErrorCode::Div0);
  return Val::Number(pv * r * (per / n - 1));
}
Val FnNpv(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  if (r == -1) return Fail(ErrorCode::Div0);
  Args rest(a.begin() + 1, a.end());
  NM_TRY(std::vector<double> flows, ev.Numbers(rest));
  return Val::Number(Npv(r, flows));
}
Val FnIrr(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, Flows(ev, a[0]));
  NM_TRY(double guess, ev.Num(a, 1, 0.1));
  auto f = [&](double r) { return Npv(r, v, 0); };
  auto df = [&](double r) {
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i)
      s -= static_cast<double>(i) * v[i] / std::pow(1 + r, static_cast<double>(i) + 1);
    return s;
  };
  NM_TRY(double irr, Newton(guess, f, df));
  return Val::Number(irr);
}
Val FnMirr(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, Flows(ev, a[0]));
  NM_TRY(double fr, ev.Num(a[1]));
  NM_TRY(double rr, ev.Num(a[2]));
  double n = static_cast<double>(v.size());
  double pos = 0, neg = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    double k = static_cast<double>(i);
    if (v[i] > 0) pos += v[i] * std::pow(1 + rr, n - 1 - k);
    if (v[i] < 0) neg += v[i] / std::pow(1 + fr, k);
  }
  if (pos == 0 || neg == 0 || n < 2) return Fail(ErrorCode::Div0);
  return Val::Number(std::pow(-pos / neg, 1 / (n - 1)) - 1);
}
Val FnXnpv(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(Matrix v, ev.ToMatrix(a[1]));
  NM_TRY(Matrix d, ev.ToMatrix(a[2]));
  if (v.Cells.size() != d.Cells.size()) return Fail(ErrorCode::Num);
  double s = 0;
  NM_TRY(double d0, ev.Num(d.Cells[0]));
  for (size_t i = 0; i < v.Cells.size(); ++i) {
    NM_TRY(double di, ev.Num(d.Cells[i]));
    NM_TRY(double vi, ev.Num(v.Cells[i]));
    s += vi / std::pow(1 + r, (std::floor(di) - std::floor(d0)) / 365);
  }
  return Val::Number(s);
}
Val FnXirr(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix vm, ev.ToMatrix(a[0]));
  NM_TRY(Matrix dm, ev.ToMatrix(a[1]));
  if (vm.Cells.size() != dm.Cells.size()) return Fail(ErrorCode::Num);
  std::vector<double> v, t;
  for (size_t i = 0; i < vm.Cells.size(); ++i) {
    NM_TRY(double vi, ev.Num(vm.Cells[i]));
    NM_TRY(double d0, ev.Num(dm.Cells[0]));
    NM_TRY(double di, ev.Num(dm.Cells[i]));
    v.push_back(vi);
    t.push_back((std::floor(di) - std::floor(d0)) / 365);
  }
  auto f = [&](double r) {
    double s = 0;
    for (size_t i = 0; i < v.size(); ++i) s += v[i] / std::pow(1 + r, t[i]);
    return s;
  };
  auto df = [&](double r) {
    double s = 0;
    for (size_t i = 0; i < v.size(); ++i) s -= t[i] * v[i] / std::pow(1 + r, t[i] + 1);
    return s;
  };
  NM_TRY(double guess, ev.Num(a, 2, 0.1));
  NM_TRY(double xirr, Newton(guess, f, df));
  return Val::Number(xirr);
}
Val FnEffect(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double p, ev.Int(a[1]));
  if (r <= 0 || p < 1) return Fail(ErrorCode::Num);
  return Val::Number(std::pow(1 + r / p, p) - 1);
}
Val FnNominal(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double p, ev.Int(a[1]));
  if (r <= 0 || p < 1) return Fail(ErrorCode::Num);
  return Val::Number(p * (std::pow(1 + r, 1 / p) - 1));
}
Val FnCumipmt(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double pv, ev.Num(a[2]));
  NM_TRY(double s, ev.Int(a[3]));
  NM_TRY(double e, ev.Int(a[4]));
  NM_TRY(double type, ev.Num(a[5]));
  if (r <= 0 || n <= 0 || pv <= 0 || s < 1 || e < s || e > n || (type != 0 && type != 1))
    return Fail(ErrorCode::Num);
  double sum = 0;
  for (double p = s; p <= e; ++p) {
    NM_TRY(double ipmt, Ipmt(r, p, n, pv, 0, type));
    sum += ipmt;
  }
  return Val::Number(sum);
}
Val FnCumprinc(Evaluator& ev, const Args& a) {
  NM_TRY(double r, ev.Num(a[0]));
  NM_TRY(double n, ev.Num(a[1]));
  NM_TRY(double pv, ev.Num(a[2]));
  NM_TRY(double s, ev.Int(a[3]));
  NM_TRY(double e, ev.Int(a[4]));
  NM_TRY(double type, ev.Num(a[5]));
  if (r <= 0 || n <= 0 || pv <= 0 || s < 1 || e < s || e > n || (type != 0 && type != 1))
    return Fail(ErrorCode::Num);
  NM_TRY(double pmt, Pmt(r, n, pv, 0, type));
  double sum = 0;
  for (double p = s; p <= e; ++p) {
    NM_TRY(double ipmt, Ipmt(r, p, n, pv, 0, type));
    sum += pmt - ipmt;
  }
  return Val::Number(sum);
}
Val FnSln(Evaluator& ev, const Args& a) {
  NM_TRY(double life, ev.Num(a[2]));
  if (life == 0) return Fail(ErrorCode::Div0);
  NM_TRY(double cost, ev.Num(a[0]));
  NM_TRY(double salvage, ev.Num(a[1]));
  return Val::Number((cost - salvage) / life);
}
Val FnSyd(Evaluator& ev, const Args& a) {
  NM_TRY(double cost, ev.Num(a[0]));
  NM_TRY(double salvage, ev.Num(a[1]));
  NM_TRY(double life, ev.Num(a[2]));
  NM_TRY(double per, ev.Num(a[3]));
  if (life <= 0 || per <= 0 || per > life) return Fail(ErrorCode::Num);
  return Val::Number((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}
Val FnDdb(Evaluator& ev, const Args& a) {
  NM_TRY(double cost, ev.Num(a[0]));
  NM_TRY(double salvage, ev.Num(a[1]));
  NM_TRY(double life, ev.Num(a[2]));
  NM_TRY(double per, ev.Num(a[3]));
  NM_TRY(double factor, ev.Num(a, 4, 2));
  if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || per > life || factor <= 0)
    return Fail(ErrorCode::Num);
  double rate = std::min(factor / life, 1.0);
  // Book value after per - 1 periods, then this period's share, never below the salvage.
  double before = cost * std::pow(1 - rate, per - 1);
  double after = cost * std::pow(1 - rate, per);
  double dep = std::min(before - after, std::max(0.0, before - salvage));
  return Val::Number(std::max(0.0, dep));
}
Val FnDb(Evaluator& ev, const Args& a) {
  NM_TRY(double cost, ev.Num(a[0]));
  NM_TRY(double salvage, ev.Num(a[1]));
  NM_TRY(double life, ev.Int(a[2]));
  NM_TRY(double per, ev.Int(a[3]));
  NM_TRY(double month, ev.Int(a, 4, 12));
  if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || month < 1 || month > 12 ||
      per > life + (month < 12 ? 1 : 0))
    return Fail(ErrorCode::Num);
  if (cost == 0) return Val::Number(0);
  double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
  double total = cost * rate * month / 12;
  if (per == 1) return Val::Number(total);
  for (double p = 2; p <= per; ++p) {
    double dep = p == life + 1 ? (cost - total) * rate * (12 - month) / 12 : (cost - total) * rate;
    if (p == per) return Val::Number(dep);
    total += dep;
  }
  return Val::Number(0);
}
// VDB: declining balance over [start, end] (fractions of periods count in proportion),
// switching to straight line once that gives more, unless told not to.
Val FnVdb(Evaluator& ev, const Args& a) {
  NM_TRY(double cost, ev.Num(a[0]));
  NM_TRY(double salvage, ev.Num(a[1]));
  NM_TRY(double life, ev.Num(a[2]));
  NM_TRY(double start, ev.Num(a[3]));
  NM_TRY(double end, ev.Num(a[4]));
  NM_TRY(double factor, ev.Num(a, 5, 2));
  NM_TRY(bool noSwitch, ev.Bool(a, 6, false));
  if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life || factor <= 0)
    return Fail(ErrorCode::Num);
  double book = cost, sum = 0;
  bool straight = false;
  double slAmount = 0;
  for (int i = 0; i < static_cast<int>(std::ceil(end)); ++i) {
    double dep;
    if (straight) {
      dep = slAmount;
    } else {
      dep = std::min(book * factor / life, std::max(0.0, book - salvage));
      double remaining = life - i;
      double sl = remaining > 0 ? (book - salvage) / remaining : 0;
      if (!noSwitch && sl > dep) {
        straight = true;
        slAmount = sl;
        dep = sl;
      }
    }
    dep = std::max(0.0, std::min(dep, book - salvage));
    double lo = std::max(start, static_cast<double>(i)),
           hi = std::min(end, static_cast<double>(i + 1));
    if (hi > lo) sum += dep * (hi - lo);
    book -= dep;
  }
  return Val::Number(sum);
}

namespace {

// The French depreciation functions' arguments: (cost, date_purchased, first_period, salvage,
// period, rate, [basis]). The first period runs from the purchase to the end of the first
// accounting period, a fraction of a year by the basis (0, 1, 3 or 4 as Excel documents).
struct FrenchDepreciation {
  double Cost, Salvage, Rate, FirstYears;
  int Period;
};

Expected<FrenchDepreciation> ReadFrenchDepreciation(Evaluator& ev, const Args& a) {
  FrenchDepreciation d{};
  NM_TRY(d.Cost, ev.Num(a[0]));
  NM_TRY(double purchased, ev.Num(a[1]));
  NM_TRY(double firstEnd, ev.Num(a[2]));
  NM_TRY(d.Salvage, ev.Num(a[3]));
  NM_TRY(double period, ev.Int(a[4]));
  NM_TRY(d.Rate, ev.Num(a[5]));
  NM_TRY(double basis, ev.Int(a, 6, 0));
  if (d.Cost < 0 || d.Salvage < 0 || d.Salvage > d.Cost || period < 0 || d.Rate <= 0 ||
      (basis != 0 && basis != 1 && basis != 3 && basis != 4))
    return Fail(ErrorCode::Num);
  d.Period = static_cast<int>(std::min(period, 1e6));
  NM_TRY(d.FirstYears, ev.Num(FnYearfrac(ev, Args{Val::Number(purchased), Val::Number(firstEnd),
                                                  Val::Number(basis)})));
  return d;
}

}  // namespace

// AMORLINC: straight line at cost × rate a period, the first period in proportion to its
// length, the last one what is left down to the salvage value.
Val FnAmorlinc(Evaluator& ev, const Args& a) {
  NM_TRY(FrenchDepreciation d, ReadFrenchDepreciation(ev, a));
  double full = d.Cost * d.Rate, first = d.FirstYears * full;
  double fullPeriods = std::trunc((d.Cost - d.Salvage - first) / full);
  if (d.Period == 0) return Val::Number(first);
  if (d.Period <= fullPeriods) return Val::Number(full);
  if (d.Period == fullPeriods + 1)
    return Val::Number(d.Cost - d.Salvage - full * fullPeriods - first);
  return Val::Number(0);
}

// AMORDEGRC: declining balance at the rate times a coefficient of the asset's life (1 below
// 3 years, 1.5 below 5, 2 up to 6, 2.5 beyond), each period's amount rounded to a whole
// number; the period whose amount would take the value below the salvage takes half of
// what is left instead, and the periods after it nothing.
Val FnAmordegrc(Evaluator& ev, const Args& a) {
  NM_TRY(FrenchDepreciation d, ReadFrenchDepreciation(ev, a));
  double life = 1 / d.Rate;
  double rate = d.Rate * (life < 3 ? 1 : life < 5 ? 1.5 : life <= 6 ? 2 : 2.5);
  double amount = std::round(d.FirstYears * rate * d.Cost);
  double value = d.Cost - amount, rest = value - d.Salvage;
  for (int n = 0; n < d.Period; ++n) {
    amount = std::round(rate * value);
    rest -= amount;
    if (rest < 0) return Val::Number(d.Period - n <= 1 ? std::round(value / 2) : 0);
    value -= amount;
  }
  return Val::Number(amount);
}

Val FnDollarde(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double f, ev.Int(a[1]));
  if (f < 0) return Fail(ErrorCode::Num);
  if (f == 0) return Fail(ErrorCode::Div0);
  double whole = std::trunc(x), frac = x - whole;
  return Val::Number(whole + frac * std::pow(10, std::ceil(std::log10(f))) / f);
}
Val FnDollarfr(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double f, ev.Int(a[1]));
  if (f < 0) return Fail(ErrorCode::Num);
  if (f == 0) return Fail(ErrorCode::Div0);
  double whole = std::trunc(x), frac = x - whole;
  return Val::Number(whole + frac * f / std::pow(10, std::ceil(std::log10(f))));
}
namespace {

// A settlement or maturity date: the serial truncated; negative ones are refused.
Expected<double> DateArg(Evaluator& ev, const Val& v) {
  NM_TRY(double d, ev.Int(v));
  if (d < 0) return Fail(ErrorCode::Num);
  return d;
}

// The year fraction between two dates by the day-count basis (0 US 30/360, 1 actual/actual,
// 2 actual/360, 3 actual/365, 4 European 30/360): days over the basis' year, as YEARFRAC
// counts them, except that actual/actual takes the days of the first date's year.
Expected<double> Years(Evaluator& ev, double from, double to, const Args& a, size_t basisArg) {
  NM_TRY(double basis, ev.Int(a, basisArg, 0));
  if (basis < 0 || basis > 4) return Fail(ErrorCode::Num);
  if (basis == 1) return (to - from) / (IsLeapYear(DateOf(from).Year) ? 366 : 365);
  return ev.Num(FnYearfrac(ev, Args{Val::Number(from), Val::Number(to), Val::Number(basis)}));
}

// Settlement and maturity of a security (a[0], a[1]): settlement before maturity.
Expected<void> Term(Evaluator& ev, const Args& a, double& settlement, double& maturity) {
  NM_TRY(settlement, DateArg(ev, a[0]));
  NM_TRY(maturity, DateArg(ev, a[1]));
  if (settlement >= maturity) return Fail(ErrorCode::Num);
  return {};
}

Expected<double> Positive(Evaluator& ev, const Val& v) {
  NM_TRY(double x, ev.Num(v));
  if (x <= 0) return Fail(ErrorCode::Num);
  return x;
}

// Treasury bills: settlement to maturity in days, at most one year.
Expected<double> BillDays(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  if (m - s > 365) return Fail(ErrorCode::Num);
  return m - s;
}

}  // namespace

// Discounted securities (Excel's documented formulas, B / DSM as the year fraction).
Val FnDisc(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double pr, Positive(ev, a[2]));
  NM_TRY(double redemption, Positive(ev, a[3]));
  NM_TRY(double years, Years(ev, s, m, a, 4));
  return Val::Number((redemption - pr) / redemption / years);
}
Val FnIntrate(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double investment, Positive(ev, a[2]));
  NM_TRY(double redemption, Positive(ev, a[3]));
  NM_TRY(double years, Years(ev, s, m, a, 4));
  return Val::Number((redemption - investment) / investment / years);
}
Val FnReceived(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double investment, Positive(ev, a[2]));
  NM_TRY(double discount, Positive(ev, a[3]));
  NM_TRY(double years, Years(ev, s, m, a, 4));
  double left = 1 - discount * years;
  if (left <= 0) return Fail(ErrorCode::Num);
  return Val::Number(investment / left);
}
Val FnPricedisc(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double discount, Positive(ev, a[2]));
  NM_TRY(double redemption, Positive(ev, a[3]));
  NM_TRY(double years, Years(ev, s, m, a, 4));
  return Val::Number(redemption * (1 - discount * years));
}
Val FnYielddisc(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double pr, Positive(ev, a[2]));
  NM_TRY(double redemption, Positive(ev, a[3]));
  NM_TRY(double years, Years(ev, s, m, a, 4));
  return Val::Number((redemption / pr - 1) / years);
}
// Securities paying interest at maturity: issue a[2], rate a[3].
Val FnPricemat(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double issue, DateArg(ev, a[2]));
  NM_TRY(double rate, ev.Num(a[3]));
  NM_TRY(double yld, ev.Num(a[4]));
  if (rate < 0 || yld < 0 || issue > s) return Fail(ErrorCode::Num);
  NM_TRY(double dim, Years(ev, issue, m, a, 5));
  NM_TRY(double dsm, Years(ev, s, m, a, 5));
  NM_TRY(double ais, Years(ev, issue, s, a, 5));
  return Val::Number((100 + dim * rate * 100) / (1 + dsm * yld) - ais * rate * 100);
}
Val FnYieldmat(Evaluator& ev, const Args& a) {
  double s = 0, m = 0;
  NM_CHECK(Term(ev, a, s, m));
  NM_TRY(double issue, DateArg(ev, a[2]));
  NM_TRY(double rate, ev.Num(a[3]));
  NM_TRY(double pr, Positive(ev, a[4]));
  if (rate < 0 || issue > s) return Fail(ErrorCode::Num);
  NM_TRY(double dim, Years(ev, issue, m, a, 5));
  NM_TRY(double dsm, Years(ev, s, m, a, 5));
  NM_TRY(double ais, Years(ev, issue, s, a, 5));
  return Val::Number(((1 + dim * rate) / (pr / 100 + ais * rate) - 1) / dsm);
}
Val FnAccrintm(Evaluator& ev, const Args& a) {
  NM_TRY(double issue, DateArg(ev, a[0]));
  NM_TRY(double settlement, DateArg(ev, a[1]));
  NM_TRY(double rate, Positive(ev, a[2]));
  double par = 1000;
  if (Evaluator::Given(a, 3)) {
    NM_TRY(par, Positive(ev, a[3]));
  }
  if (issue >= settlement) return Fail(ErrorCode::Num);
  NM_TRY(double years, Years(ev, issue, settlement, a, 4));
  return Val::Number(par * rate * years);
}
Val FnTbillprice(Evaluator& ev, const Args& a) {
  NM_TRY(double days, BillDays(ev, a));
  NM_TRY(double discount, Positive(ev, a[2]));
  double price = 100 * (1 - discount * days / 360);
  if (price <= 0) return Fail(ErrorCode::Num);
  return Val::Number(price);
}
Val FnTbillyield(Evaluator& ev, const Args& a) {
  NM_TRY(double days, BillDays(ev, a));
  NM_TRY(double pr, Positive(ev, a[2]));
  return Val::Number((100 - pr) / pr * 360 / days);
}
Val FnTbilleq(Evaluator& ev, const Args& a) {
  NM_TRY(double days, BillDays(ev, a));
  NM_TRY(double discount, Positive(ev, a[2]));
  double price = 100 * (1 - discount * days / 360);
  if (price <= 0) return Fail(ErrorCode::Num);
  return Val::Number(365 * discount / (360 - discount * days));
}

// FVSCHEDULE(principal, rates): the principal grown by each rate in turn; blank rates are 0.
Val FnFvschedule(Evaluator& ev, const Args& a) {
  NM_TRY(double v, ev.Num(a[0]));
  NM_TRY(Matrix rates, ev.ToMatrix(a[1]));
  for (const Val& r : rates.Cells) {
    if (r.T == Val::Err) return Fail(r.E);
    if (r.T != Val::Num && !r.IsBlank()) return Fail(ErrorCode::Value);
    v *= 1 + (r.T == Val::Num ? r.N : 0);
  }
  return Val::Number(v);
}

}  // namespace numora::sheet::formula
