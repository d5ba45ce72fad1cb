// Day serials of the 1900 date system. From 61 on, the dates and weekdays are Python's
// date(1899, 12, 30) + timedelta(serial) and its isoweekday(); 0 to 60 are the serials
// every spreadsheet has counted since Lotus 1-2-3 (1 = 1900-01-01 a Sunday, 60 = the
// 29 February 1900 that never was).

#include <gtest/gtest.h>

#include <array>

#include "numora/sheet/DateSerial.h"
#include "numora/sheet/NumberFormat.h"

using namespace numora::sheet;

namespace {

struct SerialCase {
  int Serial, Year, Month, Day;
  int Weekday;  // 0 Sunday
};

constexpr SerialCase kSerials[] = {
    {0, 1900, 1, 0, 6},       {1, 1900, 1, 1, 0},         {31, 1900, 1, 31, 2},
    {59, 1900, 2, 28, 2},     {60, 1900, 2, 29, 3},       {61, 1900, 3, 1, 4},
    {366, 1900, 12, 31, 1},   {367, 1901, 1, 1, 2},       {1462, 1904, 1, 1, 5},
    {25569, 1970, 1, 1, 4},   {36526, 2000, 1, 1, 6},     {39448, 2008, 1, 1, 2},
    {43890, 2020, 2, 29, 6},  {45291, 2023, 12, 31, 0},   {45292, 2024, 1, 1, 1},
    {73051, 2100, 1, 1, 5},   {146097, 2299, 12, 30, 6},  {1000000, 4637, 11, 26, 0},
    {2415020, 8512, 2, 5, 5}, {2958465, 9999, 12, 31, 5},
};

TEST(DateSerial, MatchesTheReferenceDatesBothWays) {
  for (const SerialCase& c : kSerials) {
    SCOPED_TRACE(c.Serial);
    CivilDate d = DateOf(c.Serial + 0.75);  // the time of day does not move the date
    EXPECT_EQ(d.Year, c.Year);
    EXPECT_EQ(d.Month, c.Month);
    EXPECT_EQ(d.Day, c.Day);
    EXPECT_EQ(DayOfWeek(c.Serial), c.Weekday);
    EXPECT_EQ(SerialOf(c.Year, c.Month, c.Day), c.Serial);
    double exact = -1;
    EXPECT_EQ(ExactSerialOf(c.Year, c.Month, c.Day, exact), c.Day != 0);
    if (c.Day != 0) {
      EXPECT_EQ(exact, c.Serial);
    }
  }
  EXPECT_EQ(kLastDateSerial, 2958465);
}

// Every serial of the range round-trips, and consecutive serials are consecutive days.
TEST(DateSerial, EverySerialRoundTrips) {
  CivilDate before = DateOf(0);
  for (int s = 1; s <= kLastDateSerial; ++s) {
    CivilDate d = DateOf(s);
    ASSERT_EQ(SerialOf(d.Year, d.Month, d.Day), s);
    bool nextDay = d.Year == before.Year && d.Month == before.Month && d.Day == before.Day + 1;
    bool nextMonth = d.Day == 1 && before.Day == DaysInMonth(before.Year, before.Month) &&
                     (d.Month == before.Month + 1 ||
                      (d.Month == 1 && before.Month == 12 && d.Year == before.Year + 1));
    ASSERT_TRUE(nextDay || nextMonth) << s;
    before = d;
  }
}

struct CarryCase {
  int Year, Month, Day;
  double Serial;
};

// Months and days out of range carry over as DATE carries them; days carried from before
// March 1900 count its 29 February (DATE(1900, 1, 100) is 100, 1900-04-09). 48000 years are
// 120 cycles of 400 Gregorian years of 146097 days each, past what a calendar type holds.
TEST(DateSerial, CarriesMonthsAndDaysOver) {
  constexpr CarryCase kCases[] = {
      {1900, 3, 0, 60},
      {1900, 2, 30, 61},
      {1900, 1, 0, 0},
      {2000, 13, 1, 36892},
      {2000, 1, 0, 36525},
      {2000, 0, 1, 36495},
      {2000, -11, 1, 36161},
      {1899, 12, 31, 0},
      {1899, 12, 1, -30},
      {9999, 12, 32, 2958466},
      {50000, 1, 1 - 120 * 146097, 36526},
      {-46000, 1, 1 + 120 * 146097, 36525},
      {1900, 1, 100, 100},
  };
  for (const CarryCase& c : kCases)
    EXPECT_EQ(SerialOf(c.Year, c.Month, c.Day), c.Serial)
        << c.Year << "-" << c.Month << "-" << c.Day;
}

TEST(DateSerial, ExactDatesOnlyWithinTheRange) {
  double s = 0;
  EXPECT_TRUE(ExactSerialOf(1900, 2, 29, s));
  EXPECT_EQ(s, 60);
  EXPECT_TRUE(ExactSerialOf(2000, 2, 29, s));
  EXPECT_EQ(s, 36585);
  for (auto [y, m, d] : {std::array{2100, 2, 29}, std::array{2023, 4, 31}, std::array{1899, 12, 31},
                         std::array{10000, 1, 1}, std::array{2023, 13, 1}, std::array{2023, 0, 1},
                         std::array{2023, 1, 0}})
    EXPECT_FALSE(ExactSerialOf(y, m, d, s)) << y << "-" << m << "-" << d;
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInMonth(1900, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
}

// Formats show the same date and weekday as the date functions: 0 is 1900-01-00 and
// 1900-01-01 a Sunday, as in Excel (WEEKDAY(1) is 1).
TEST(DateSerial, FormatsShowTheSerialsDates) {
  EXPECT_EQ(FormatNumber(0, "yyyy-mm-dd"), "1900-01-00");
  EXPECT_EQ(FormatNumber(1, "dddd yyyy-mm-dd"), "Sunday 1900-01-01");
  EXPECT_EQ(FormatNumber(59, "ddd d mmm"), "Tue 28 Feb");
  EXPECT_EQ(FormatNumber(60, "dddd"), "Wednesday");
  EXPECT_EQ(FormatNumber(61, "dddd"), "Thursday");
  EXPECT_EQ(FormatNumber(2958465.5, "yyyy-mm-dd"), "9999-12-31");
}

}  // namespace
