// Day serials over std::chrono's civil calendar. chrono holds years -32767 to 32767 only,
// while carried-over months and days (DATE(9999, 1000000, -99999999)) reach far beyond:
// the Gregorian calendar repeats every 400 years, so whole cycles are taken out first.

#include "numora/sheet/DateSerial.h"

#include <chrono>
#include <cmath>

namespace numora::sheet {

namespace {

namespace ch = std::chrono;

constexpr long long kDaysPer400Years = 146097;
// Serials from 61 on count days from here.
const ch::sys_days kDayZero{ch::year{1899} / ch::December / 30};

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1899-12-30 to the first of a month of any year.
long long DaysToMonthStart(long long year, int month) {
  long long cycles = FloorDiv(year - 2000, 400);
  int y = static_cast<int>(year - cycles * 400);  // 2000 to 2399
  ch::sys_days first{ch::year{y} / ch::month{static_cast<unsigned>(month)} / 1};
  return (first - kDayZero).count() + cycles * kDaysPer400Years;
}

// The civil date some days from 1899-12-30.
CivilDate CivilAt(long long days) {
  long long cycles = FloorDiv(days, kDaysPer400Years);
  ch::year_month_day ymd{kDayZero + ch::days{days - cycles * kDaysPer400Years}};
  return {static_cast<int>(ymd.year()) + static_cast<int>(cycles * 400),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

bool IsLeapYear(int year) {
  long long y = year - FloorDiv(static_cast<long long>(year) - 2000, 400) * 400;
  return ch::year{static_cast<int>(y)}.is_leap();
}

int DaysInMonth(int year, int month) {
  if (year == 1900 && month == 2) return 29;
  long long y = year - FloorDiv(static_cast<long long>(year) - 2000, 400) * 400;
  ch::year_month_day_last last{ch::year{static_cast<int>(y)} /
                               ch::month_day_last{ch::month{static_cast<unsigned>(month)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

double SerialOf(int year, int month, int day) {
  long long total = static_cast<long long>(year) * 12 + (month - 1);
  long long y = FloorDiv(total, 12);
  int m = static_cast<int>(total - y * 12) + 1;
  long long first = DaysToMonthStart(y, m);
  if (first < 61) --first;  // before the 29th of February 1900 that serials count
  return static_cast<double>(first + day - 1);
}

bool ExactSerialOf(int year, int month, int day, double& serial) {
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  serial = SerialOf(year, month, day);
  return true;
}

CivilDate DateOf(double serial) {
  long long s = static_cast<long long>(std::floor(serial));
  if (s == 0) return {1900, 1, 0};
  if (s == 60) return {1900, 2, 29};
  return CivilAt(s > 60 ? s : s + 1);
}

int DayOfWeek(double serial) {
  long long s = static_cast<long long>(std::floor(serial));
  return static_cast<int>(((s + 6) % 7 + 7) % 7);
}

}  // namespace numora::sheet
