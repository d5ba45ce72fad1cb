// Dates and times typed into cells: "2026-12-13", "13/12/2026" in the locale's order of day,
// month and year, "13-Dec-2026", "2/1" (this year), "14:30", "3:43 PM", "2026-12-13 14:30:15". They
// become day serials (1 = 1900-01-01, counting the 29 February 1900 spreadsheets have always
// counted) with a date format that shows them as typed.

#include <atomic>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "SheetInternal.h"
#include "numora/sheet/DateSerial.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet {

namespace {

std::atomic<DateOrder> gOrder{DateOrder::MonthDayYear};

constexpr const char* kMonths[12] = {"january",   "february", "march",    "april",
                                     "may",       "june",     "july",     "august",
                                     "september", "october",  "november", "december"};

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 1 to 12 for an English month name or its first three letters, else 0.
int MonthName(std::string_view name) {
  const std::string s = AsciiLower(name);
  if (s.size() < 3) return 0;
  for (int m = 0; m < 12; ++m) {
    std::string full = kMonths[m];
    if (s == full || s == full.substr(0, 3)) return m + 1;
  }
  return 0;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// "h:mm", "h:mm:ss", with or without " AM"/" PM" after them ("3 PM" too), as a fraction of a
// day; `code` gets its format.
bool Time(std::string s, double& fraction, std::string& code) {
  int half = -1;  // 0 AM, 1 PM
  if (s.size() > 2) {
    std::string end = AsciiLower(s.substr(s.size() - 2));
    if (end == "am" || end == "pm") {
      half = end == "pm";
      s.erase(s.size() - 2);
      while (!s.empty() && s.back() == ' ') s.pop_back();
    }
  }
  std::vector<std::string> parts = Split(s, ':');
  if (parts.size() > 3 || (parts.size() < 2 && half < 0)) return false;
  int v[3] = {0, 0, 0};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!AllDigits(parts[i]) || parts[i].size() > 2 || (i > 0 && parts[i].size() != 2))
      return false;
    v[i] = std::stoi(parts[i]);
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
  if (half >= 0) {
    if (v[0] > 12) return false;
    v[0] = v[0] % 12 + 12 * half;  // 12 AM is midnight, 12 PM noon
  }
  fraction = (v[0] * 3600.0 + v[1] * 60.0 + v[2]) / 86400.0;
  code = parts.size() == 3 ? "h:mm:ss" : "h:mm";
  if (half >= 0) code += " AM/PM";
  return true;
}

// The year today, for dates typed without one.
int ThisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// "2/1", "1-Feb", "Feb-1": a day of this year, month and day in the locale's order.
bool DayOfThisYear(const std::vector<std::string>& parts, double& serial, std::string& code) {
  int m = 0, d = 0;
  const std::string &a = parts[0], &b = parts[1];
  if (AllDigits(a) && AllDigits(b)) {
    if (a.size() > 2 || b.size() > 2) return false;
    bool dayFirst = CurrentDateOrder() == DateOrder::DayMonthYear;
    m = std::stoi(dayFirst ? b : a);
    d = std::stoi(dayFirst ? a : b);
  } else if (AllDigits(a) && a.size() <= 2 && MonthName(b)) {
    d = std::stoi(a), m = MonthName(b);
  } else if (AllDigits(b) && b.size() <= 2 && MonthName(a)) {
    d = std::stoi(b), m = MonthName(a);
  } else {
    return false;
  }
  if (!ExactSerialOf(ThisYear(), m, d, serial)) return false;
  code = "d-mmm";
  return true;
}

bool Date(const std::string& s, double& serial, std::string& code) {
  size_t sepAt = s.find_first_of("/-.");
  if (sepAt == std::string::npos) return false;
  char sep = s[sepAt];
  std::vector<std::string> parts = Split(s, sep);
  if (parts.size() == 2 && sep != '.') return DayOfThisYear(parts, serial, code);
  if (parts.size() != 3) return false;
  // Which part is which: a four-digit first part is a year (ISO order), a month name is the
  // month, otherwise the locale's order.
  int named = -1;
  for (int i = 0; i < 3; ++i) {
    if (!AllDigits(parts[static_cast<size_t>(i)])) {
      if (named >= 0 || !MonthName(parts[static_cast<size_t>(i)])) return false;
      named = i;
    }
  }
  int yi, mi, di;
  DateOrder order = CurrentDateOrder();
  if (parts[0].size() == 4 || order == DateOrder::YearMonthDay) {
    yi = 0, mi = 1, di = 2;
  } else if (named == 0 || (named < 0 && order == DateOrder::MonthDayYear)) {
    mi = 0, di = 1, yi = 2;
  } else {
    di = 0, mi = 1, yi = 2;
  }
  if (named >= 0 && named != mi) return false;
  const std::string& ys = parts[static_cast<size_t>(yi)];
  const std::string& ds = parts[static_cast<size_t>(di)];
  if (!AllDigits(ys) || (ys.size() != 2 && ys.size() != 4) || ds.size() > 2) return false;
  int y = std::stoi(ys);
  if (ys.size() == 2) y += y < 30 ? 2000 : 1900;
  int m = named >= 0 ? MonthName(parts[static_cast<size_t>(mi)]) : 0;
  if (named < 0) {
    if (parts[static_cast<size_t>(mi)].size() > 2) return false;
    m = std::stoi(parts[static_cast<size_t>(mi)]);
  }
  if (!ExactSerialOf(y, m, std::stoi(ds), serial)) return false;
  // The format shows the date the way it was typed.
  std::string field[3];
  field[yi] = ys.size() == 4 ? "yyyy" : "yy";
  field[mi] = named >= 0 ? "mmm" : (parts[static_cast<size_t>(mi)].size() == 2 ? "mm" : "m");
  field[di] = ds.size() == 2 ? "dd" : "d";
  // A point in a format is a decimal point unless escaped.
  const std::string between = sep == '.' ? std::string("\\.") : std::string(1, sep);
  code = field[0] + between + field[1] + between + field[2];
  return true;
}

}  // namespace

void SetDateOrder(DateOrder order) {
  gOrder = order;
}

DateOrder CurrentDateOrder() {
  return gOrder;
}

bool RecogniseDate(std::string_view text, double& serial, std::string& code) {
  std::string s(text);
  double day = 0, time = 0;
  std::string dateCode, timeCode;
  size_t space = s.find(' ');
  std::string datePart = space == std::string::npos ? s : s.substr(0, space);
  std::string timePart = space == std::string::npos ? "" : s.substr(space + 1);
  if (Time(s, time, timeCode)) {
    serial = time;
    code = timeCode;
    return true;
  }
  if (!Date(datePart, day, dateCode)) return false;
  if (!timePart.empty() && !Time(timePart, time, timeCode)) return false;
  serial = day + time;
  code = dateCode == "m/d/yy" && timeCode == "h:mm"
             ? "m/d/yy h:mm"
             : dateCode + (timeCode.empty() ? "" : " " + timeCode);
  return true;
}

std::string DateEditText(double serial) {
  const char* date = "m/d/yyyy";
  if (CurrentDateOrder() == DateOrder::DayMonthYear) date = "d/m/yyyy";
  if (CurrentDateOrder() == DateOrder::YearMonthDay) date = "yyyy-mm-dd";
  double day = std::floor(serial);
  bool hasTime = serial != day;
  if (serial >= 0 && serial < 1) return FormatNumber(serial, "h:mm:ss");
  if (!hasTime) return FormatNumber(serial, date);
  return FormatNumber(serial, std::string(date) + " h:mm:ss");
}

}  // namespace numora::sheet
