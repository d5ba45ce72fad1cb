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

double Pmt(double r, double n, double pv, double fv, double type) {
  if (n == 0) Fail(ErrorCode::Num);
  if (r == 0) return -(pv + fv) / n;
  double g = std::pow(1 + r, n);
  return -(pv * g + fv) * r / ((1 + r * type) * (g - 1));
}

double Ipmt(double r, double per, double n, double pv, double fv, double type) {
  if (per < 1 || per > n) Fail(ErrorCode::Num);
  double pmt = Pmt(r, n, pv, fv, type);
  double ip;
  if (per == 1) {
    ip = type != 0 ? 0 : -pv;
  } else {
    ip = type != 0 ? Fv(r, per - 2, pmt, pv, 1) - pmt : Fv(r, per - 1, pmt, pv, 0);
  }
  return ip * r;
}

double Type(Evaluator& ev, const Args& a, size_t i) {
  return ev.Num(a, i, 0) != 0 ? 1 : 0;
}

// Newton's method from a guess; #NUM! when it does not settle.
template <typename F, typename D>
double Newton(double x, F f, D df) {
  for (int i = 0; i < 100; ++i) {
    double y = f(x), d = df(x);
    if (!std::isfinite(y) || !std::isfinite(d) || d == 0) break;
    double next = x - y / d;
    if (std::fabs(next - x) < 1e-10 * std::max(1.0, std::fabs(x))) return next;
    x = next;
  }
  Fail(ErrorCode::Num);
}

// The numbers of cash flows: in references only numbers count.
std::vector<double> Flows(Evaluator& ev, const Val& v) {
  return ev.Numbers(Args{v.T == Val::Ref || v.T == Val::Array ? v : Val::Of(ev.ToMatrix(v))});
}

double Npv(double r, const std::vector<double>& v, int first = 1) {
  double s = 0;
  for (size_t i = 0; i < v.size(); ++i) s += v[i] / std::pow(1 + r, static_cast<double>(i) + first);
  return s;
}

}  // namespace

Val FnPv(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), n = ev.Num(a[1]), pmt = ev.Num(a[2]), fv = ev.Num(a, 3, 0),
         type = Type(ev, a, 4);
  if (r == 0) return Val::Number(-(fv + pmt * n));
  double g = std::pow(1 + r, n);
  return Val::Number(-(fv + pmt * (1 + r * type) * (g - 1) / r) / g);
}
Val FnFv(Evaluator& ev, const Args& a) {
  return Val::Number(Fv(ev.Num(a[0]), ev.Num(a[1]), ev.Num(a[2]), ev.Num(a, 3, 0), Type(ev, a, 4)));
}
Val FnPmt(Evaluator& ev, const Args& a) {
  return Val::Number(
      Pmt(ev.Num(a[0]), ev.Num(a[1]), ev.Num(a[2]), ev.Num(a, 3, 0), Type(ev, a, 4)));
}
Val FnNper(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), pmt = ev.Num(a[1]), pv = ev.Num(a[2]), fv = ev.Num(a, 3, 0),
         type = Type(ev, a, 4);
  if (r == 0) {
    if (pmt == 0) Fail(ErrorCode::Num);
    return Val::Number(-(pv + fv) / pmt);
  }
  double num = pmt * (1 + r * type) - fv * r, den = pmt * (1 + r * type) + pv * r;
  if (num / den <= 0 || r <= -1) Fail(ErrorCode::Num);
  return Val::Number(std::log(num / den) / std::log(1 + r));
}
Val FnRate(Evaluator& ev, const Args& a) {
  double n = ev.Num(a[0]), pmt = ev.Num(a[1]), pv = ev.Num(a[2]), fv = ev.Num(a, 3, 0),
         type = Type(ev, a, 4);
  double guess = ev.Num(a, 5, 0.1);
  auto f = [&](double r) {
    if (std::fabs(r) < 1e-12) return pv + pmt * n + fv;
    double g = std::pow(1 + r, n);
    return pv * g + pmt * (1 + r * type) * (g - 1) / r + fv;
  };
  auto df = [&](double r) {
    double h = 1e-7 * std::max(1.0, std::fabs(r));
    return (f(r + h) - f(r - h)) / (2 * h);
  };
  return Val::Number(Newton(guess, f, df));
}
Val FnIpmt(Evaluator& ev, const Args& a) {
  return Val::Number(Ipmt(ev.Num(a[0]), ev.Num(a[1]), ev.Num(a[2]), ev.Num(a[3]), ev.Num(a, 4, 0),
                          Type(ev, a, 5)));
}
Val FnPpmt(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), per = ev.Num(a[1]), n = ev.Num(a[2]), pv = ev.Num(a[3]),
         fv = ev.Num(a, 4, 0);
  double type = Type(ev, a, 5);
  return Val::Number(Pmt(r, n, pv, fv, type) - Ipmt(r, per, n, pv, fv, type));
}
Val FnIspmt(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), per = ev.Num(a[1]), n = ev.Num(a[2]), pv = ev.Num(a[3]);
  if (n == 0) Fail(ErrorCode::Div0);
  return Val::Number(pv * r * (per / n - 1));
}
Val FnNpv(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]);
  if (r == -1) Fail(ErrorCode::Div0);
  Args rest(a.begin() + 1, a.end());
  return Val::Number(Npv(r, ev.Numbers(rest)));
}
Val FnIrr(Evaluator& ev, const Args& a) {
  std::vector<double> v = Flows(ev, a[0]);
  double guess = ev.Num(a, 1, 0.1);
  auto f = [&](double r) { return Npv(r, v, 0); };
  auto df = [&](double r) {
    double s = 0;
    for (size_t i = 1; i < v.size(); ++i)
      s -= static_cast<double>(i) * v[i] / std::pow(1 + r, static_cast<double>(i) + 1);
    return s;
  };
  return Val::Number(Newton(guess, f, df));
}
Val FnMirr(Evaluator& ev, const Args& a) {
  std::vector<double> v = Flows(ev, a[0]);
  double fr = ev.Num(a[1]), rr = ev.Num(a[2]);
  double n = static_cast<double>(v.size());
  double pos = 0, neg = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    double k = static_cast<double>(i);
    if (v[i] > 0) pos += v[i] * std::pow(1 + rr, n - 1 - k);
    if (v[i] < 0) neg += v[i] / std::pow(1 + fr, k);
  }
  if (pos == 0 || neg == 0 || n < 2) Fail(ErrorCode::Div0);
  return Val::Number(std::pow(-pos / neg, 1 / (n - 1)) - 1);
}
Val FnXnpv(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]);
  Matrix v = ev.ToMatrix(a[1]), d = ev.ToMatrix(a[2]);
  if (v.Cells.size() != d.Cells.size()) Fail(ErrorCode::Num);
  double s = 0, d0 = ev.Num(d.Cells[0]);
  for (size_t i = 0; i < v.Cells.size(); ++i)
    s += ev.Num(v.Cells[i]) /
         std::pow(1 + r, (std::floor(ev.Num(d.Cells[i])) - std::floor(d0)) / 365);
  return Val::Number(s);
}
Val FnXirr(Evaluator& ev, const Args& a) {
  Matrix vm = ev.ToMatrix(a[0]), dm = ev.ToMatrix(a[1]);
  if (vm.Cells.size() != dm.Cells.size()) Fail(ErrorCode::Num);
  std::vector<double> v, t;
  for (size_t i = 0; i < vm.Cells.size(); ++i) {
    v.push_back(ev.Num(vm.Cells[i]));
    t.push_back((std::floor(ev.Num(dm.Cells[i])) - std::floor(ev.Num(dm.Cells[0]))) / 365);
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
  return Val::Number(Newton(ev.Num(a, 2, 0.1), f, df));
}
Val FnEffect(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), p = std::trunc(ev.Num(a[1]));
  if (r <= 0 || p < 1) Fail(ErrorCode::Num);
  return Val::Number(std::pow(1 + r / p, p) - 1);
}
Val FnNominal(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), p = std::trunc(ev.Num(a[1]));
  if (r <= 0 || p < 1) Fail(ErrorCode::Num);
  return Val::Number(p * (std::pow(1 + r, 1 / p) - 1));
}
Val FnCumipmt(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), n = ev.Num(a[1]), pv = ev.Num(a[2]);
  double s = std::trunc(ev.Num(a[3])), e = std::trunc(ev.Num(a[4])), type = ev.Num(a[5]);
  if (r <= 0 || n <= 0 || pv <= 0 || s < 1 || e < s || e > n || (type != 0 && type != 1))
    Fail(ErrorCode::Num);
  double sum = 0;
  for (double p = s; p <= e; ++p) sum += Ipmt(r, p, n, pv, 0, type);
  return Val::Number(sum);
}
Val FnCumprinc(Evaluator& ev, const Args& a) {
  double r = ev.Num(a[0]), n = ev.Num(a[1]), pv = ev.Num(a[2]);
  double s = std::trunc(ev.Num(a[3])), e = std::trunc(ev.Num(a[4])), type = ev.Num(a[5]);
  if (r <= 0 || n <= 0 || pv <= 0 || s < 1 || e < s || e > n || (type != 0 && type != 1))
    Fail(ErrorCode::Num);
  double pmt = Pmt(r, n, pv, 0, type), sum = 0;
  for (double p = s; p <= e; ++p) sum += pmt - Ipmt(r, p, n, pv, 0, type);
  return Val::Number(sum);
}
Val FnSln(Evaluator& ev, const Args& a) {
  double life = ev.Num(a[2]);
  if (life == 0) Fail(ErrorCode::Div0);
  return Val::Number((ev.Num(a[0]) - ev.Num(a[1])) / life);
}
Val FnSyd(Evaluator& ev, const Args& a) {
  double cost = ev.Num(a[0]), salvage = ev.Num(a[1]), life = ev.Num(a[2]), per = ev.Num(a[3]);
  if (life <= 0 || per <= 0 || per > life) Fail(ErrorCode::Num);
  return Val::Number((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}
Val FnDdb(Evaluator& ev, const Args& a) {
  double cost = ev.Num(a[0]), salvage = ev.Num(a[1]), life = ev.Num(a[2]), per = ev.Num(a[3]);
  double factor = ev.Num(a, 4, 2);
  if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || per > life || factor <= 0)
    Fail(ErrorCode::Num);
  double rate = std::min(factor / life, 1.0);
  // Book value after per - 1 periods, then this period's share, never below the salvage.
  double before = cost * std::pow(1 - rate, per - 1);
  double after = cost * std::pow(1 - rate, per);
  double dep = std::min(before - after, std::max(0.0, before - salvage));
  return Val::Number(std::max(0.0, dep));
}
Val FnDb(Evaluator& ev, const Args& a) {
  double cost = ev.Num(a[0]), salvage = ev.Num(a[1]), life = std::trunc(ev.Num(a[2]));
  double per = std::trunc(ev.Num(a[3])), month = std::trunc(ev.Num(a, 4, 12));
  if (cost < 0 || salvage < 0 || life <= 0 || per <= 0 || month < 1 || month > 12 ||
      per > life + (month < 12 ? 1 : 0))
    Fail(ErrorCode::Num);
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
  double cost = ev.Num(a[0]), salvage = ev.Num(a[1]), life = ev.Num(a[2]);
  double start = ev.Num(a[3]), end = ev.Num(a[4]), factor = ev.Num(a, 5, 2);
  bool noSwitch = ev.Bool(a, 6, false);
  if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life || factor <= 0)
    Fail(ErrorCode::Num);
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

FrenchDepreciation ReadFrenchDepreciation(Evaluator& ev, const Args& a) {
  FrenchDepreciation d{};
  d.Cost = ev.Num(a[0]);
  double purchased = ev.Num(a[1]), firstEnd = ev.Num(a[2]);
  d.Salvage = ev.Num(a[3]);
  double period = std::trunc(ev.Num(a[4]));
  d.Rate = ev.Num(a[5]);
  double basis = std::trunc(ev.Num(a, 6, 0));
  if (d.Cost < 0 || d.Salvage < 0 || d.Salvage > d.Cost || period < 0 || d.Rate <= 0 ||
      (basis != 0 && basis != 1 && basis != 3 && basis != 4))
    Fail(ErrorCode::Num);
  d.Period = static_cast<int>(std::min(period, 1e6));
  d.FirstYears = ev.Num(
      FnYearfrac(ev, Args{Val::Number(purchased), Val::Number(firstEnd), Val::Number(basis)}));
  return d;
}

}  // namespace

// AMORLINC: straight line at cost × rate a period, the first period in proportion to its
// length, the last one what is left down to the salvage value.
Val FnAmorlinc(Evaluator& ev, const Args& a) {
  FrenchDepreciation d = ReadFrenchDepreciation(ev, a);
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
  FrenchDepreciation d = ReadFrenchDepreciation(ev, a);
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
  double x = ev.Num(a[0]), f = std::trunc(ev.Num(a[1]));
  if (f < 0) Fail(ErrorCode::Num);
  if (f == 0) Fail(ErrorCode::Div0);
  double whole = std::trunc(x), frac = x - whole;
  return Val::Number(whole + frac * std::pow(10, std::ceil(std::log10(f))) / f);
}
Val FnDollarfr(Evaluator& ev, const Args& a) {
  double x = ev.Num(a[0]), f = std::trunc(ev.Num(a[1]));
  if (f < 0) Fail(ErrorCode::Num);
  if (f == 0) Fail(ErrorCode::Div0);
  double whole = std::trunc(x), frac = x - whole;
  return Val::Number(whole + frac * f / std::pow(10, std::ceil(std::log10(f))));
}
namespace {

// A settlement or maturity date: the serial truncated; negative ones are refused.
double DateArg(Evaluator& ev, const Val& v) {
  double d = std::trunc(ev.Num(v));
  if (d < 0) Fail(ErrorCode::Num);
  return d;
}

// The year fraction between two dates by the day-count basis (0 US 30/360, 1 actual/actual,
// 2 actual/360, 3 actual/365, 4 European 30/360): days over the basis' year, as YEARFRAC
// counts them, except that actual/actual takes the days of the first date's year.
double Years(Evaluator& ev, double from, double to, const Args& a, size_t basisArg) {
  double basis = std::trunc(ev.Num(a, basisArg, 0));
  if (basis < 0 || basis > 4) Fail(ErrorCode::Num);
  if (basis == 1) return (to - from) / (IsLeapYear(DateOf(from).Year) ? 366 : 365);
  return ev.Num(FnYearfrac(ev, Args{Val::Number(from), Val::Number(to), Val::Number(basis)}));
}

// Settlement and maturity of a security (a[0], a[1]): settlement before maturity.
void Term(Evaluator& ev, const Args& a, double& settlement, double& maturity) {
  settlement = DateArg(ev, a[0]);
  maturity = DateArg(ev, a[1]);
  if (settlement >= maturity) Fail(ErrorCode::Num);
}

double Positive(Evaluator& ev, const Val& v) {
  double x = ev.Num(v);
  if (x <= 0) Fail(ErrorCode::Num);
  return x;
}

// Treasury bills: settlement to maturity in days, at most one year.
double BillDays(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  if (m - s > 365) Fail(ErrorCode::Num);
  return m - s;
}

}  // namespace

// Discounted securities (Excel's documented formulas, B / DSM as the year fraction).
Val FnDisc(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double pr = Positive(ev, a[2]), redemption = Positive(ev, a[3]);
  return Val::Number((redemption - pr) / redemption / Years(ev, s, m, a, 4));
}
Val FnIntrate(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double investment = Positive(ev, a[2]), redemption = Positive(ev, a[3]);
  return Val::Number((redemption - investment) / investment / Years(ev, s, m, a, 4));
}
Val FnReceived(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double investment = Positive(ev, a[2]), discount = Positive(ev, a[3]);
  double left = 1 - discount * Years(ev, s, m, a, 4);
  if (left <= 0) Fail(ErrorCode::Num);
  return Val::Number(investment / left);
}
Val FnPricedisc(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double discount = Positive(ev, a[2]), redemption = Positive(ev, a[3]);
  return Val::Number(redemption * (1 - discount * Years(ev, s, m, a, 4)));
}
Val FnYielddisc(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double pr = Positive(ev, a[2]), redemption = Positive(ev, a[3]);
  return Val::Number((redemption / pr - 1) / Years(ev, s, m, a, 4));
}
// Securities paying interest at maturity: issue a[2], rate a[3].
Val FnPricemat(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double issue = DateArg(ev, a[2]), rate = ev.Num(a[3]), yld = ev.Num(a[4]);
  if (rate < 0 || yld < 0 || issue > s) Fail(ErrorCode::Num);
  double dim = Years(ev, issue, m, a, 5), dsm = Years(ev, s, m, a, 5),
         ais = Years(ev, issue, s, a, 5);
  return Val::Number((100 + dim * rate * 100) / (1 + dsm * yld) - ais * rate * 100);
}
Val FnYieldmat(Evaluator& ev, const Args& a) {
  double s, m;
  Term(ev, a, s, m);
  double issue = DateArg(ev, a[2]), rate = ev.Num(a[3]), pr = Positive(ev, a[4]);
  if (rate < 0 || issue > s) Fail(ErrorCode::Num);
  double dim = Years(ev, issue, m, a, 5), dsm = Years(ev, s, m, a, 5),
         ais = Years(ev, issue, s, a, 5);
  return Val::Number(((1 + dim * rate) / (pr / 100 + ais * rate) - 1) / dsm);
}
Val FnAccrintm(Evaluator& ev, const Args& a) {
  double issue = DateArg(ev, a[0]), settlement = DateArg(ev, a[1]);
  double rate = Positive(ev, a[2]), par = Evaluator::Given(a, 3) ? Positive(ev, a[3]) : 1000;
  if (issue >= settlement) Fail(ErrorCode::Num);
  return Val::Number(par * rate * Years(ev, issue, settlement, a, 4));
}
Val FnTbillprice(Evaluator& ev, const Args& a) {
  double days = BillDays(ev, a), discount = Positive(ev, a[2]);
  double price = 100 * (1 - discount * days / 360);
  if (price <= 0) Fail(ErrorCode::Num);
  return Val::Number(price);
}
Val FnTbillyield(Evaluator& ev, const Args& a) {
  double days = BillDays(ev, a), pr = Positive(ev, a[2]);
  return Val::Number((100 - pr) / pr * 360 / days);
}
Val FnTbilleq(Evaluator& ev, const Args& a) {
  double days = BillDays(ev, a), discount = Positive(ev, a[2]);
  double price = 100 * (1 - discount * days / 360);
  if (price <= 0) Fail(ErrorCode::Num);
  return Val::Number(365 * discount / (360 - discount * days));
}

// FVSCHEDULE(principal, rates): the principal grown by each rate in turn; blank rates are 0.
Val FnFvschedule(Evaluator& ev, const Args& a) {
  double v = ev.Num(a[0]);
  for (const Val& r : ev.ToMatrix(a[1]).Cells) {
    if (r.T == Val::Err) Fail(r.E);
    if (r.T != Val::Num && !r.IsBlank()) Fail(ErrorCode::Value);
    v *= 1 + (r.T == Val::Num ? r.N : 0);
  }
  return Val::Number(v);
}

}  // namespace numora::sheet::formula
