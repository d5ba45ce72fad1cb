// Dates and times as day serials of the 1900 system (numora/DateSerial.h), with the Analysis
// ToolPak's EDATE, EOMONTH, NETWORKDAYS, WORKDAY, WEEKNUM and YEARFRAC.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

#include "SheetInternal.h"
#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/UnicodeText.h"
#include "numora/sheet/DateSerial.h"

namespace numora::sheet::formula {

namespace {

// A date argument: a serial's whole days, 0 to 9999-12-31.
Expected<double> Serial(Evaluator& ev, const Val& v) {
  NM_TRY(double x, ev.Num(v));
  double s = std::floor(x);
  if (s < 0 || s > kLastDateSerial) return Fail(ErrorCode::Num);
  return s;
}

// Fraction of a day rounded to the second.
Expected<long long> Seconds(Evaluator& ev, const Val& v) {
  NM_TRY(double x, ev.Num(v));
  if (x < 0) return Fail(ErrorCode::Num);
  double frac = x - std::floor(x);
  return std::llround(frac * 86400) % 86400;
}

double Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<double>(timegm(&local)) / 86400.0 + 25569.0;
}

Expected<double> AddMonths(double start, double months, bool endOfMonth) {
  CivilDate d = DateOf(start);
  long long total = static_cast<long long>(d.Year) * 12 + (d.Month - 1) +
                    static_cast<long long>(std::trunc(months));
  int y = static_cast<int>(total / 12), m = static_cast<int>(total % 12) + 1;
  int dim = DaysInMonth(y, m);
  double s = SerialOf(y, m, endOfMonth ? dim : std::min(d.Day, dim));
  if (s < 0 || s > kLastDateSerial || y < 1900) return Fail(ErrorCode::Num);
  return s;
}

Expected<std::set<double>> Holidays(Evaluator& ev, const Args& a, size_t i) {
  std::set<double> out;
  if (!Evaluator::Given(a, i)) return out;
  Args one{a[i]};
  Expected<void> ok;  // the first error met
  Expected<void> walked = ev.EachValue(one, [&](const Val& v, bool) {
    if (!ok) return;
    if (v.T == Val::Err) {
      ok = Fail(v.E);
    } else if (v.T == Val::Num) {
      out.insert(std::floor(v.N));
    } else if (v.T == Val::Str) {
      Expected<double> n = ev.Num(v);
      if (n) {
        out.insert(std::floor(*n));
      } else {
        ok = Fail(n.error());
      }
    }
  });
  NM_CHECK(ok);
  NM_CHECK(walked);
  return out;
}

bool Weekend(double s) {
  int d = DayOfWeek(s);
  return d == 0 || d == 6;
}

// Days between two dates on a 360-day year: the US (NASD) method or the European one.
double Days360(CivilDate a, CivilDate b, bool european, bool lastOfFebruaryUS) {
  if (european) {
    a.Day = std::min(a.Day, 30);
    b.Day = std::min(b.Day, 30);
  } else {
    bool aLastFeb = a.Month == 2 && a.Day == DaysInMonth(a.Year, 2);
    bool bLastFeb = b.Month == 2 && b.Day == DaysInMonth(b.Year, 2);
    if (lastOfFebruaryUS && aLastFeb && bLastFeb) b.Day = 30;
    if (lastOfFebruaryUS && aLastFeb) a.Day = 30;
    if (b.Day == 31 && a.Day >= 30) b.Day = 30;
    if (a.Day == 31) a.Day = 30;
  }
  return (b.Year - a.Year) * 360.0 + (b.Month - a.Month) * 30.0 + (b.Day - a.Day);
}

}  // namespace

// ---- functions ----

Val FnDate(Evaluator& ev, const Args& a) {
  NM_TRY(double y, ev.Int(a[0]));
  NM_TRY(double m, ev.Int(a[1]));
  NM_TRY(double d, ev.Int(a[2]));
  if (y < 0 || y >= 10000) return Fail(ErrorCode::Num);
  if (y < 1900) y += 1900;
  if (std::fabs(m) > 1e6 || std::fabs(d) > 1e8) return Fail(ErrorCode::Num);
  double s = SerialOf(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  if (s < 0 || s > kLastDateSerial) return Fail(ErrorCode::Num);
  return Val::Number(s);
}
Val FnTime(Evaluator& ev, const Args& a) {
  NM_TRY(double h, ev.Int(a[0]));
  NM_TRY(double m, ev.Int(a[1]));
  NM_TRY(double s, ev.Int(a[2]));
  double total = h * 3600 + m * 60 + s;
  if (total < 0 || h > 32767 || m > 32767 || s > 32767) return Fail(ErrorCode::Num);
  return Val::Number(std::fmod(total, 86400) / 86400);
}
Val FnYear(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  return Val::Number(DateOf(s).Year);
}
Val FnMonth(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  return Val::Number(DateOf(s).Month);
}
Val FnDay(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  return Val::Number(DateOf(s).Day);
}
Val FnHour(Evaluator& ev, const Args& a) {
  NM_TRY(long long s, Seconds(ev, a[0]));
  return Val::Number(static_cast<double>(s / 3600));
}
Val FnMinute(Evaluator& ev, const Args& a) {
  NM_TRY(long long s, Seconds(ev, a[0]));
  return Val::Number(static_cast<double>(s / 60 % 60));
}
Val FnSecond(Evaluator& ev, const Args& a) {
  NM_TRY(long long s, Seconds(ev, a[0]));
  return Val::Number(static_cast<double>(s % 60));
}
Val FnWeekday(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  int d = DayOfWeek(s);  // 0 Sunday
  NM_TRY(double type, ev.Int(a, 1, 1));
  switch (static_cast<int>(type)) {
    case 1:
      return Val::Number(d + 1);
    case 2:
      return Val::Number((d + 6) % 7 + 1);
    case 3:
      return Val::Number((d + 6) % 7);
    default:
      return Fail(ErrorCode::Num);
  }
}
Val FnNow(Evaluator&, const Args&) {
  return Val::Number(Now());
}
Val FnToday(Evaluator&, const Args&) {
  return Val::Number(std::floor(Now()));
}
Val FnDatevalue(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  double serial;
  std::string code;
  if (!RecogniseDate(s, serial, code) || serial < 1) return Fail(ErrorCode::Value);
  return Val::Number(std::floor(serial));
}
Val FnTimevalue(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  double serial;
  std::string code;
  if (!RecogniseDate(s, serial, code)) return Fail(ErrorCode::Value);
  return Val::Number(serial - std::floor(serial));
}
Val FnDays360(Evaluator& ev, const Args& a) {
  NM_TRY(double start, Serial(ev, a[0]));
  NM_TRY(double end, Serial(ev, a[1]));
  NM_TRY(bool european, ev.Bool(a, 2, false));
  return Val::Number(Days360(DateOf(start), DateOf(end), european, true));
}
Val FnDatedif(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double e, Serial(ev, a[1]));
  NM_TRY(std::string unitArg, ev.Str(a[2]));
  std::string unit = UnicodeUpper(unitArg);
  if (s > e) return Fail(ErrorCode::Num);
  CivilDate x = DateOf(s), y = DateOf(e);
  int months = (y.Year - x.Year) * 12 + (y.Month - x.Month) - (y.Day < x.Day ? 1 : 0);
  if (unit == "D") return Val::Number(e - s);
  if (unit == "M") return Val::Number(months);
  if (unit == "Y") return Val::Number(months / 12);
  if (unit == "YM") return Val::Number(months % 12);
  if (unit == "MD") {
    if (y.Day >= x.Day) return Val::Number(y.Day - x.Day);
    int pm = y.Month == 1 ? 12 : y.Month - 1, py = y.Month == 1 ? y.Year - 1 : y.Year;
    return Val::Number(DaysInMonth(py, pm) - x.Day + y.Day);
  }
  if (unit == "YD") {
    int year = y.Year;
    if (y.Month < x.Month || (y.Month == x.Month && y.Day < x.Day)) --year;
    double anniversary = SerialOf(year, x.Month, std::min(x.Day, DaysInMonth(year, x.Month)));
    return Val::Number(e - anniversary);
  }
  return Fail(ErrorCode::Num);
}
Val FnEdate(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double months, ev.Num(a[1]));
  NM_TRY(double d, AddMonths(s, months, false));
  return Val::Number(d);
}
Val FnEomonth(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double months, ev.Num(a[1]));
  NM_TRY(double d, AddMonths(s, months, true));
  return Val::Number(d);
}
Val FnNetworkdays(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double e, Serial(ev, a[1]));
  NM_TRY(std::set<double> off, Holidays(ev, a, 2));
  double sign = 1;
  if (s > e) {
    std::swap(s, e);
    sign = -1;
  }
  double count = 0;
  for (double d = s; d <= e; ++d) {
    if (!Weekend(d) && !off.count(d)) ++count;
  }
  return Val::Number(sign * count);
}
Val FnWorkday(Evaluator& ev, const Args& a) {
  NM_TRY(double d, Serial(ev, a[0]));
  NM_TRY(double n, ev.Int(a[1]));
  NM_TRY(std::set<double> off, Holidays(ev, a, 2));
  double step = n < 0 ? -1 : 1;
  for (double left = std::fabs(n); left > 0;) {
    d += step;
    if (d < 0 || d > kLastDateSerial) return Fail(ErrorCode::Num);
    if (!Weekend(d) && !off.count(d)) --left;
  }
  return Val::Number(d);
}
Val FnWeeknum(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double typeArg, ev.Int(a, 1, 1));
  int type = static_cast<int>(typeArg);
  if (type != 1 && type != 2) return Fail(ErrorCode::Num);
  CivilDate d = DateOf(s);
  double jan1 = SerialOf(d.Year, 1, 1);
  int firstDow = DayOfWeek(jan1);                         // 0 Sunday
  int start = type == 1 ? firstDow : (firstDow + 6) % 7;  // days of week 1 before Jan 1
  return Val::Number(std::floor((s - jan1 + start) / 7) + 1);
}
// YEARFRAC(start, end, basis): 0 US 30/360, 1 actual/actual, 2 actual/360, 3 actual/365,
// 4 European 30/360.
Val FnYearfrac(Evaluator& ev, const Args& a) {
  NM_TRY(double s, Serial(ev, a[0]));
  NM_TRY(double e, Serial(ev, a[1]));
  NM_TRY(double basisArg, ev.Int(a, 2, 0));
  int basis = static_cast<int>(basisArg);
  if (basis < 0 || basis > 4) return Fail(ErrorCode::Num);
  if (s > e) std::swap(s, e);
  CivilDate x = DateOf(s), y = DateOf(e);
  switch (basis) {
    case 0: {
      // NASD: the last day of February counts as the 30th only when both dates are.
      bool xLastFeb = x.Month == 2 && x.Day == DaysInMonth(x.Year, 2);
      bool yLastFeb = y.Month == 2 && y.Day == DaysInMonth(y.Year, 2);
      if (xLastFeb && yLastFeb) y.Day = 30;
      if (xLastFeb) x.Day = 30;
      if (y.Day == 31 && x.Day >= 30) y.Day = 30;
      if (x.Day == 31) x.Day = 30;
      return Val::Number(
          ((y.Year - x.Year) * 360.0 + (y.Month - x.Month) * 30.0 + (y.Day - x.Day)) / 360);
    }
    case 2:
      return Val::Number((e - s) / 360);
    case 3:
      return Val::Number((e - s) / 365);
    case 4:
      return Val::Number(Days360(x, y, true, false) / 360);
    default: {
      bool withinYear =
          y.Year == x.Year ||
          (y.Year == x.Year + 1 && (y.Month < x.Month || (y.Month == x.Month && y.Day <= x.Day)));
      if (withinYear) {
        bool leapDay = false;
        if (y.Year == x.Year) {
          leapDay = IsLeapYear(x.Year);
        } else {
          // A 29th of February between the two dates.
          leapDay = (IsLeapYear(x.Year) && (x.Month < 3)) ||
                    (IsLeapYear(y.Year) && (y.Month > 2 || (y.Month == 2 && y.Day == 29)));
        }
        return Val::Number((e - s) / (leapDay ? 366.0 : 365.0));
      }
      double years = y.Year - x.Year + 1;
      double days = SerialOf(y.Year + 1, 1, 1) - SerialOf(x.Year, 1, 1);
      return Val::Number((e - s) / (days / years));
    }
  }
}

}  // namespace numora::sheet::formula
