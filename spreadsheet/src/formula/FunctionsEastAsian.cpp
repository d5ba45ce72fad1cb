// Functions of the East Asian editions of Excel that every edition calculates without listing
// them: DATESTRING (a date in the Japanese era calendar) and NUMBERSTRING (a number in
// Chinese numerals).
#include <cmath>
#include <string>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "numora/sheet/DateSerial.h"

namespace numora::sheet::formula {

namespace {

// The eras of the years a serial reaches, by the Gregorian day each began.
struct Era {
  const char* Name;
  int Year, Month, Day;
};
constexpr Era kEras[] = {{"令和", 2019, 5, 1},
                         {"平成", 1989, 1, 8},
                         {"昭和", 1926, 12, 25},
                         {"大正", 1912, 7, 30},
                         {"明治", 1868, 10, 23}};

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Chinese numerals: the digits 0 to 9, the units of a group of four (ten, hundred,
// thousand) and the units of the groups (ten thousand, hundred million, trillion).
struct Numerals {
  const char* Digits[10];
  const char* Units[3];
  const char* Groups[3];
  bool OneBeforeUnits;  // 10 as 壱拾, not 十
};
constexpr Numerals kPlain = {{"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                             {"十", "百", "千"},
                             {"万", "億", "兆"},
                             false};
constexpr Numerals kFormal = {{"零", "壱", "弐", "参", "四", "伍", "六", "七", "八", "九"},
                              {"拾", "百", "阡"},
                              {"萬", "億", "兆"},
                              true};

// A whole number below 10^16 spelt with units (types 1 and 2).
std::string WithUnits(long long n, const Numerals& d) {
  if (n == 0) return d.Digits[0];
  static constexpr long long kGroupScale[] = {1, 10000, 100000000, 1000000000000};
  static constexpr int kPlaceScale[] = {1, 10, 100, 1000};
  std::string out;
  for (int group = 3; group >= 0; --group) {
    const int four = static_cast<int>(n / kGroupScale[group] % 10000);
    if (four == 0) continue;
    for (int place = 3; place >= 0; --place) {
      const int digit = four / kPlaceScale[place] % 10;
      if (digit == 0) continue;
      if (place == 0 || digit != 1 || d.OneBeforeUnits) out += d.Digits[digit];
      if (place > 0) out += d.Units[place - 1];
    }
    if (group > 0) out += d.Groups[group - 1];
  }
  return out;
}

}  // namespace

// DATESTRING(date): the era, then the year of the era, the month and the day, two digits
// each: 2001-01-01 is 平成13年01月01日.
Val FnDatestring(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  const double serial = std::floor(x);
  if (serial < 0 || serial > kLastDateSerial) return Fail(ErrorCode::Num);
  const CivilDate d = DateOf(serial);
  for (const Era& e : kEras) {
    if (serial < SerialOf(e.Year, e.Month, e.Day)) continue;
    return Val::Text(e.Name + TwoDigits(d.Year - e.Year + 1) + "年" + TwoDigits(d.Month) + "月" +
                     TwoDigits(d.Day) + "日");
  }
  return Fail(ErrorCode::Num);
}

// NUMBERSTRING(number, type): the number rounded to a whole one, in Chinese numerals: type 1
// with units (12345 is 一万二千三百四十五), 2 in the formal characters of documents
// (壱萬弐阡参百四拾伍), 3 digit by digit (一二三四五).
Val FnNumberstring(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double type, ev.Int(a[1]));
  if (type < 1 || type > 3) return Fail(ErrorCode::Value);
  const double r = std::round(x);
  if (std::fabs(r) >= 1e16) return Fail(ErrorCode::Num);
  const long long n = static_cast<long long>(std::fabs(r));
  std::string out = r < 0 ? "-" : "";
  if (type == 3) {
    for (char c : std::to_string(n)) out += kPlain.Digits[c - '0'];
  } else {
    out += WithUnits(n, type == 1 ? kPlain : kFormal);
  }
  return Val::Text(out);
}

}  // namespace numora::sheet::formula
