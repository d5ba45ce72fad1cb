#pragma once
// Dates as day serials of the 1900 date system, the one workbooks count in: 1 is
// 1900-01-01, 60 is 1900-02-29 (a day that never was, kept by every spreadsheet since
// Lotus 1-2-3), and from 61 (1900-03-01) on a serial counts days from 1899-12-30. The last
// date is 9999-12-31. One place for the rule: formulas, typed dates and number formats.

namespace numora::sheet {

struct CivilDate {
  int Year, Month, Day;
};

inline constexpr double kLastDateSerial = 2958465;  // 9999-12-31

// Proleptic Gregorian leap years (1900 is not one, though its serials count a 29 February).
bool IsLeapYear(int year);
// Days of a month as serials count them: February 1900 has 29.
int DaysInMonth(int year, int month);
// The serial of a year, month and day; months and days out of range carry over (month 13
// is January of the next year, day 0 the last day of the month before). Any year; the
// result may lie outside the date range.
double SerialOf(int year, int month, int day);
// The serial of a date that exists as serials count them (1900-02-29 included), in years
// 1900 to 9999; false for anything else.
bool ExactSerialOf(int year, int month, int day, double& serial);
// The date of a serial's whole part (0 is 1900-01-00, 60 is 1900-02-29).
CivilDate DateOf(double serial);
// 0 Sunday to 6 Saturday, as serials count them: 1 (1900-01-01) is a Sunday, since the
// missing leap day shifts January and February 1900 by one.
int DayOfWeek(double serial);

}  // namespace numora::sheet
