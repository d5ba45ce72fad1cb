// Securities that pay periodic coupons (the Analysis ToolPak's bond functions): the coupon
// dates around a settlement date and the day counts between them (COUP*), price and yield
// (PRICE, YIELD), duration (DURATION, MDURATION), the interest accrued since the issue
// (ACCRINT) and bonds whose first or last period is odd (ODDFPRICE, ODDFYIELD, ODDLPRICE,
// ODDLYIELD).
#include <algorithm>
#include <cmath>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "numora/sheet/DateSerial.h"

namespace numora::sheet::formula {

namespace {

// Days from a to b by the day-count basis (30/360 US or European, else actual days).
Expected<double> BasisDays(Evaluator& ev, int basis, double a, double b) {
  if (basis == 0 || basis == 4)
    return ev.Num(FnDays360(ev, Args{Val::Number(a), Val::Number(b), Val::Boolean(basis == 4)}));
  return b - a;
}

// Days of a coupon period from a to b by the basis: actual/actual counts the period's own.
double PeriodDays(int basis, int frequency, double a, double b) {
  if (basis == 1) return b - a;
  return (basis == 3 ? 365.0 : 360.0) / frequency;
}

// Settlement, maturity, frequency and basis of a bond, with the coupon dates around the
// settlement: the one before (or on) it and the one after.
struct Bond {
  double Settlement = 0, Maturity = 0;
  int Frequency = 1, Basis = 0;
  double Previous = 0, Next = 0;
  int Coupons = 0;  // coupon dates after the settlement, up to the maturity

  // Days of the coupon period holding the settlement.
  double PeriodDays() const { return formula::PeriodDays(Basis, Frequency, Previous, Next); }
  Expected<double> DaysBefore(Evaluator& ev) const {
    return BasisDays(ev, Basis, Previous, Settlement);
  }
  Expected<double> DaysAfter(Evaluator& ev) const {
    // On a 30/360 basis the rest of the period, so that the two parts make it whole.
    if (Basis == 0 || Basis == 4) {
      NM_TRY(double before, DaysBefore(ev));
      return PeriodDays() - before;
    }
    return Next - Settlement;
  }
};

// The coupon date `monthsBack` months before the maturity (after it when negative): the same
// day of the month (the last day when the maturity falls on one).
double CouponDate(const CivilDate& maturity, int monthsBack) {
  bool endOfMonth = maturity.Day == DaysInMonth(maturity.Year, maturity.Month);
  int months = maturity.Year * 12 + (maturity.Month - 1) - monthsBack;
  int y = months / 12, m = months % 12 + 1;
  int d = endOfMonth ? DaysInMonth(y, m) : std::min(maturity.Day, DaysInMonth(y, m));
  return SerialOf(y, m, d);
}

// A date of a bond's schedule: whole days from 1900 to 9999; any other is not a valid date
// (#VALUE!, as Excel documents).
Expected<double> BondDate(Evaluator& ev, const Val& v) {
  NM_TRY(double d, ev.Int(v));
  if (d < 0 || d > kLastDateSerial) return Fail(ErrorCode::Value);
  return d;
}

// Frequency (1, 2 or 4 coupons a year) at a[freqArg] and basis (0 to 4) after it.
Expected<void> ReadTerms(Evaluator& ev, const Args& a, size_t freqArg, int& frequency, int& basis) {
  NM_TRY(double f, ev.Int(a[freqArg]));
  NM_TRY(double b, ev.Int(a, freqArg + 1, 0));
  if ((f != 1 && f != 2 && f != 4) || b < 0 || b > 4) return Fail(ErrorCode::Num);
  frequency = static_cast<int>(f);
  basis = static_cast<int>(b);
  return {};
}

// Coupon dates every 12 / frequency months from an anchor date (the first or last coupon of a
// bond with an odd period), and the coupon periods between two dates counted by the basis.
struct Schedule {
  CivilDate Anchor;
  int Frequency, Basis;

  // The k-th coupon date from the anchor (before it when k is negative).
  double At(int k) const { return CouponDate(Anchor, -k * (12 / Frequency)); }
  // The period [At(k), At(k + 1)) that holds the date.
  int Holding(double date) const {
    int k = 0;
    while (At(k) > date) --k;
    while (At(k + 1) <= date) ++k;
    return k;
  }
  // From one date to a later one: each period's days counted by the basis over its length.
  Expected<double> Periods(Evaluator& ev, double from, double to) const {
    double sum = 0;
    for (int k = Holding(from); At(k) < to; ++k) {
      double a = std::max(from, At(k)), b = std::min(to, At(k + 1));
      NM_TRY(double days, BasisDays(ev, Basis, a, b));
      sum += days / PeriodDays(Basis, Frequency, At(k), At(k + 1));
    }
    return sum;
  }
};

// The yield at which a price function of the yield (falling as the yield rises) gives `pr`:
// bracket the root, then narrow it by halves. Yields go down to -frequency.
template <typename PriceOf>
Expected<double> SolveYield(PriceOf price, double pr, double frequency) {
  double lo = 0, hi = 1;
  NM_TRY(double atZero, price(lo));
  if (atZero < pr) lo = -frequency + 1e-9;
  for (;;) {
    NM_TRY(double atHi, price(hi));
    if (!(atHi > pr)) break;
    hi *= 2;
    if (hi > 1e6) return Fail(ErrorCode::Num);
  }
  for (int i = 0; i < 200 && hi - lo > 1e-15 * std::max(1.0, std::fabs(hi)); ++i) {
    double mid = (lo + hi) / 2;
    NM_TRY(double atMid, price(mid));
    (atMid > pr ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// BOND(settlement, maturity, ..., frequency at `freqArg`, basis after it).
Expected<Bond> ReadBond(Evaluator& ev, const Args& a, size_t freqArg) {
  Bond b;
  NM_TRY(b.Settlement, ev.Int(a[0]));
  NM_TRY(b.Maturity, ev.Int(a[1]));
  NM_CHECK(ReadTerms(ev, a, freqArg, b.Frequency, b.Basis));
  if (b.Settlement < 0 || b.Settlement >= b.Maturity) return Fail(ErrorCode::Num);
  CivilDate m = DateOf(b.Maturity);
  int step = 12 / b.Frequency;
  int n = 1;
  while (CouponDate(m, n * step) > b.Settlement) ++n;
  b.Coupons = n;
  b.Previous = CouponDate(m, n * step);
  b.Next = CouponDate(m, (n - 1) * step);
  return b;
}

// Price per 100 of face value at a yield (Excel's documented formula).
Expected<double> Price(Evaluator& ev, const Bond& b, double rate, double yld, double redemption) {
  double e = b.PeriodDays();
  NM_TRY(double dsc, b.DaysAfter(ev));
  NM_TRY(double a, b.DaysBefore(ev));
  double f = b.Frequency, coupon = 100 * rate / f;
  if (b.Coupons == 1) return (redemption + coupon) / (1 + dsc / e * yld / f) - coupon * a / e;
  double base = 1 + yld / f, p = redemption / std::pow(base, b.Coupons - 1 + dsc / e);
  for (int k = 1; k <= b.Coupons; ++k) p += coupon / std::pow(base, k - 1 + dsc / e);
  return p - coupon * a / e;
}

// Macaulay duration in years.
Expected<double> Duration(Evaluator& ev, const Bond& b, double rate, double yld) {
  double e = b.PeriodDays(), f = b.Frequency;
  NM_TRY(double dsc, b.DaysAfter(ev));
  double base = 1 + yld / f, weighted = 0, total = 0;
  for (int k = 1; k <= b.Coupons; ++k) {
    double t = k - 1 + dsc / e;
    double flow = 100 * rate / f + (k == b.Coupons ? 100 : 0);
    double pv = flow / std::pow(base, t);
    weighted += t * pv;
    total += pv;
  }
  if (total == 0) return Fail(ErrorCode::Num);
  return weighted / total / f;
}

Expected<double> NonNegative(Evaluator& ev, const Val& v) {
  NM_TRY(double x, ev.Num(v));
  if (x < 0) return Fail(ErrorCode::Num);
  return x;
}

}  // namespace

Val FnCoupdaybs(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  NM_TRY(double days, b.DaysBefore(ev));
  return Val::Number(days);
}
Val FnCoupdays(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  return Val::Number(b.PeriodDays());
}
Val FnCoupdaysnc(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  NM_TRY(double days, b.DaysAfter(ev));
  return Val::Number(days);
}
Val FnCoupncd(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  return Val::Number(b.Next);
}
Val FnCouppcd(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  return Val::Number(b.Previous);
}
Val FnCoupnum(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 2));
  return Val::Number(b.Coupons);
}

// PRICE(settlement, maturity, rate, yld, redemption, frequency, [basis])
Val FnPrice(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 5));
  NM_TRY(double rate, NonNegative(ev, a[2]));
  NM_TRY(double yld, NonNegative(ev, a[3]));
  NM_TRY(double redemption, ev.Num(a[4]));
  if (redemption <= 0) return Fail(ErrorCode::Num);
  NM_TRY(double price, Price(ev, b, rate, yld, redemption));
  return Val::Number(price);
}

// YIELD(settlement, maturity, rate, pr, redemption, frequency, [basis]): the yield at which
// PRICE gives pr, closed form for one coupon left, else by bisection and Newton steps.
Val FnYield(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 5));
  NM_TRY(double rate, NonNegative(ev, a[2]));
  NM_TRY(double pr, ev.Num(a[3]));
  NM_TRY(double redemption, ev.Num(a[4]));
  if (pr <= 0 || redemption <= 0) return Fail(ErrorCode::Num);
  double f = b.Frequency;
  if (b.Coupons == 1) {
    double e = b.PeriodDays();
    NM_TRY(double dsr, b.DaysAfter(ev));
    NM_TRY(double before, b.DaysBefore(ev));
    double ae = before / e;
    double paid = pr / 100 + ae * rate / f;
    return Val::Number((redemption / 100 + rate / f - paid) / paid * f * e / dsr);
  }
  NM_TRY(double yield,
         SolveYield([&](double y) { return Price(ev, b, rate, y, redemption); }, pr, f));
  return Val::Number(yield);
}

// DURATION(settlement, maturity, coupon, yld, frequency, [basis]) and MDURATION.
Val FnDuration(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 4));
  NM_TRY(double coupon, NonNegative(ev, a[2]));
  NM_TRY(double yld, NonNegative(ev, a[3]));
  NM_TRY(double duration, Duration(ev, b, coupon, yld));
  return Val::Number(duration);
}
Val FnMduration(Evaluator& ev, const Args& a) {
  NM_TRY(Bond b, ReadBond(ev, a, 4));
  NM_TRY(double yld, NonNegative(ev, a[3]));
  NM_TRY(double coupon, NonNegative(ev, a[2]));
  NM_TRY(double duration, Duration(ev, b, coupon, yld));
  return Val::Number(duration / (1 + yld / b.Frequency));
}

// ACCRINT(issue, first_interest, settlement, rate, par, frequency, [basis], [calc_method]):
// par × rate / frequency × the sum, over the coupon periods (counted back and forth from the
// first interest date) that the accrual spans, of the days accrued in each over its length
// (Excel's documented formula). The accrual runs from the issue, or with calc_method FALSE
// from the first interest date once the settlement is past it.
Val FnAccrint(Evaluator& ev, const Args& a) {
  NM_TRY(double issue, BondDate(ev, a[0]));
  NM_TRY(double first, BondDate(ev, a[1]));
  NM_TRY(double settlement, BondDate(ev, a[2]));
  NM_TRY(double rate, ev.Num(a[3]));
  NM_TRY(double par, ev.Num(a, 4, 1000));
  int frequency = 1, basis = 0;
  NM_CHECK(ReadTerms(ev, a, 5, frequency, basis));
  NM_TRY(bool fromIssue, ev.Bool(a, 7, true));
  if (rate <= 0 || par <= 0 || issue >= settlement) return Fail(ErrorCode::Num);
  double start = fromIssue || settlement <= first ? issue : first;
  Schedule coupons{DateOf(first), frequency, basis};
  NM_TRY(double periods, coupons.Periods(ev, start, settlement));
  return Val::Number(par * rate / frequency * periods);
}

namespace {

// A bond with an odd (short or long) first period: ODDFPRICE(settlement, maturity, issue,
// first_coupon, rate, yld, redemption, frequency, [basis]) and ODDFYIELD, whose price takes
// the yield's place. Issue < settlement < first coupon < maturity.
struct OddFirst {
  double Settlement, Maturity, Issue, First, Rate, Redemption;
  int Frequency = 1, Basis = 0;
};

Expected<OddFirst> ReadOddFirst(Evaluator& ev, const Args& a) {
  OddFirst b{};
  NM_TRY(b.Settlement, BondDate(ev, a[0]));
  NM_TRY(b.Maturity, BondDate(ev, a[1]));
  NM_TRY(b.Issue, BondDate(ev, a[2]));
  NM_TRY(b.First, BondDate(ev, a[3]));
  NM_TRY(b.Rate, NonNegative(ev, a[4]));
  NM_TRY(b.Redemption, ev.Num(a[6]));
  NM_CHECK(ReadTerms(ev, a, 7, b.Frequency, b.Basis));
  if (b.Issue >= b.Settlement || b.Settlement >= b.First || b.First >= b.Maturity ||
      b.Redemption <= 0)
    return Fail(ErrorCode::Num);
  return b;
}

// Excel's documented price of a bond with an odd first period, short or long alike: every
// payment discounted over the whole periods from the settlement's next (quasi-)coupon date
// plus that date's fraction of its period; the odd coupon counts the days from the issue
// in each (quasi-)period it spans, and the interest accrued since the issue is taken off.
Expected<double> OddFirstPrice(Evaluator& ev, const OddFirst& b, double yld) {
  Schedule s{DateOf(b.First), b.Frequency, b.Basis};
  double f = b.Frequency, coupon = 100 * b.Rate / f, base = 1 + yld / f;
  int k = s.Holding(b.Settlement);
  double before = -(k + 1);  // whole quasi-periods from the next date to the first coupon
  NM_TRY(double toNext, s.Periods(ev, b.Settlement, s.At(k + 1)));
  double lead = before + toNext;
  int regular = 0;  // coupons after the first, up to the maturity
  while (s.At(regular) < b.Maturity) ++regular;
  NM_TRY(double oddPeriods, s.Periods(ev, b.Issue, b.First));
  double price =
      b.Redemption / std::pow(base, regular + lead) + coupon * oddPeriods / std::pow(base, lead);
  for (int n = 1; n <= regular; ++n) price += coupon / std::pow(base, n + lead);
  NM_TRY(double accrued, s.Periods(ev, b.Issue, b.Settlement));
  return price - coupon * accrued;
}

// A bond with an odd last period: ODDLPRICE(settlement, maturity, last_interest, rate, yld,
// redemption, frequency, [basis]) and ODDLYIELD. Last interest < settlement < maturity. The
// (quasi-)periods run on from the last interest date; dc counts the odd period in them,
// accrued the part before the settlement and left the part after it.
struct OddLast {
  double Rate, Redemption, Frequency, Dc, Accrued, Left;
};

Expected<OddLast> ReadOddLast(Evaluator& ev, const Args& a) {
  NM_TRY(double settlement, BondDate(ev, a[0]));
  NM_TRY(double maturity, BondDate(ev, a[1]));
  NM_TRY(double last, BondDate(ev, a[2]));
  OddLast b{};
  NM_TRY(b.Rate, NonNegative(ev, a[3]));
  NM_TRY(b.Redemption, ev.Num(a[5]));
  int frequency = 1, basis = 0;
  NM_CHECK(ReadTerms(ev, a, 6, frequency, basis));
  if (last >= settlement || settlement >= maturity || b.Redemption <= 0)
    return Fail(ErrorCode::Num);
  Schedule s{DateOf(last), frequency, basis};
  b.Frequency = frequency;
  NM_TRY(b.Dc, s.Periods(ev, last, maturity));
  NM_TRY(b.Accrued, s.Periods(ev, last, settlement));
  NM_TRY(b.Left, s.Periods(ev, settlement, maturity));
  return b;
}

}  // namespace

Val FnOddfprice(Evaluator& ev, const Args& a) {
  NM_TRY(OddFirst b, ReadOddFirst(ev, a));
  NM_TRY(double yld, NonNegative(ev, a[5]));
  NM_TRY(double price, OddFirstPrice(ev, b, yld));
  return Val::Number(price);
}
// ODDFYIELD(settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency,
// [basis]): the yield at which ODDFPRICE gives pr.
Val FnOddfyield(Evaluator& ev, const Args& a) {
  NM_TRY(OddFirst b, ReadOddFirst(ev, a));
  NM_TRY(double pr, ev.Num(a[5]));
  if (pr <= 0) return Fail(ErrorCode::Num);
  NM_TRY(double yield,
         SolveYield([&](double y) { return OddFirstPrice(ev, b, y); }, pr, b.Frequency));
  return Val::Number(yield);
}

// Excel's documented formulas: the redemption and the odd coupon discounted simply over the
// part of the period left, less the accrued interest; the yield solves the same in closed form.
Val FnOddlprice(Evaluator& ev, const Args& a) {
  NM_TRY(OddLast b, ReadOddLast(ev, a));
  NM_TRY(double yld, NonNegative(ev, a[4]));
  double coupon = 100 * b.Rate / b.Frequency;
  return Val::Number((b.Redemption + b.Dc * coupon) / (1 + b.Left * yld / b.Frequency) -
                     b.Accrued * coupon);
}
Val FnOddlyield(Evaluator& ev, const Args& a) {
  NM_TRY(OddLast b, ReadOddLast(ev, a));
  NM_TRY(double pr, ev.Num(a[4]));
  double coupon = 100 * b.Rate / b.Frequency;
  if (pr <= 0) return Fail(ErrorCode::Num);
  double paid = pr + b.Accrued * coupon;
  return Val::Number((b.Redemption + b.Dc * coupon - paid) / paid * b.Frequency / b.Left);
}

}  // namespace numora::sheet::formula
