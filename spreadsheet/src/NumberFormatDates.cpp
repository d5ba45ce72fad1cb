// Dates and times shown by a section.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "NumberFormatSections.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/DateSerial.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet::detail {

namespace {

struct DateParts {
  int Year, Month, Day, Weekday;
  int Hour, Minute, Second;
  double SubSecond;  // fraction of a second
  double Serial;
};

DateParts SplitSerial(double serial, int subDigits) {
  DateParts p{};
  p.Serial = serial;
  double days = std::floor(serial);
  double unit = 86400.0 * std::pow(10.0, subDigits);
  double t = std::round((serial - days) * unit);
  if (t >= unit) {
    days += 1;
    t -= unit;
  }
  double secondsTotal = t / std::pow(10.0, subDigits);
  long long whole = static_cast<long long>(std::floor(secondsTotal));
  p.SubSecond = secondsTotal - static_cast<double>(whole);
  p.Hour = static_cast<int>(whole / 3600);
  p.Minute = static_cast<int>(whole / 60 % 60);
  p.Second = static_cast<int>(whole % 60);
  CivilDate date = DateOf(days);
  p.Year = date.Year;
  p.Month = date.Month;
  p.Day = date.Day;
  p.Weekday = DayOfWeek(days);
  return p;
}

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

std::string RenderDate(const Section& sec, double serial) {
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
  const auto& t = sec.Tokens;
  int subDigits = 0;
  bool twelve = false;
  for (const Token& k : t) {
    if (k.Kind == Tok::SubSecond) subDigits = std::max(subDigits, static_cast<int>(k.Text.size()));
    if (k.Kind == Tok::Date && (k.Text == "am/pm" || k.Text == "a/p")) twelve = true;
  }
  // Before 1900 or after 9999-12-31 there is no date to show.
  if (!(serial >= 0 && serial < kLastDateSerial + 1)) return std::string(11, '#');
  DateParts p = SplitSerial(serial, subDigits);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    if (k.Kind == Tok::Literal) {
      out += k.Text;
      continue;
    }
    if (k.Kind == Tok::SubSecond) {
      char b[32];
      std::snprintf(b, sizeof b, "%.*f", static_cast<int>(k.Text.size()), p.SubSecond);
      out += DecimalSeparator() + std::string(b + 2);
      continue;
    }
    if (k.Kind != Tok::Date) {
      if (k.Kind == Tok::General) out += GeneralNumberText(serial);
      continue;
    }
    const std::string& c = k.Text;
    if (c == "[h]") {
      out += std::to_string(static_cast<long long>(std::floor(serial)) * 24 + p.Hour);
    } else if (c == "[m]") {
      out += std::to_string((static_cast<long long>(std::floor(serial)) * 24 + p.Hour) * 60 +
                            p.Minute);
    } else if (c == "[s]") {
      out += std::to_string(
          ((static_cast<long long>(std::floor(serial)) * 24 + p.Hour) * 60 + p.Minute) * 60 +
          p.Second);
    } else if (c[0] == 'y') {
      out += c.size() <= 2 ? Two(p.Year % 100) : std::to_string(p.Year);
    } else if (c[0] == 'd') {
      if (c.size() == 1)
        out += std::to_string(p.Day);
      else if (c.size() == 2)
        out += Two(p.Day);
      else if (c.size() == 3)
        out += std::string(days[p.Weekday]).substr(0, 3);
      else
        out += days[p.Weekday];
    } else if (c[0] == 'h') {
      int h = p.Hour;
      if (twelve) h = h % 12 == 0 ? 12 : h % 12;
      out += c.size() == 1 ? std::to_string(h) : Two(h);
    } else if (c[0] == 's') {
      out += c.size() == 1 ? std::to_string(p.Second) : Two(p.Second);
    } else if (c[0] == 'm') {
      // Minutes right after hours or right before seconds, months otherwise.
      bool minute = false;
      for (size_t j = i; j-- > 0;) {
        if (t[j].Kind == Tok::Date) {
          minute = t[j].Text[0] == 'h' || t[j].Text == "[h]";
          break;
        }
      }
      for (size_t j = i + 1; j < t.size() && !minute; ++j) {
        if (t[j].Kind == Tok::Date) {
          minute = t[j].Text[0] == 's' || t[j].Text == "[s]";
          break;
        }
      }
      if (minute && c.size() <= 2) {
        out += c.size() == 1 ? std::to_string(p.Minute) : Two(p.Minute);
      } else if (c.size() == 1) {
        out += std::to_string(p.Month);
      } else if (c.size() == 2) {
        out += Two(p.Month);
      } else if (c.size() == 3) {
        out += std::string(months[p.Month - 1]).substr(0, 3);
      } else if (c.size() == 5) {
        out += months[p.Month - 1][0];
      } else {
        out += months[p.Month - 1];
      }
    } else if (c == "am/pm") {
      out += p.Hour < 12 ? "AM" : "PM";
    } else if (c == "a/p") {
      out += p.Hour < 12 ? "A" : "P";
    }
  }
  return out;
}

}  // namespace numora::sheet::detail
