#pragma once
// Day serials of the 1900 date system: 1 is 1900-01-01, and 60 is 1900-02-29, a day that
// never was and that spreadsheets keep for compatibility; from 61 on, days count from
// 1899-12-30.

namespace numora::sheet::formula {

struct CivilDate {
  int Year, Month, Day;
};

// The serial of a year, month and day; months and days out of range carry over (month 13
// is January of the next year, day 0 the last day of the month before).
double SerialOf(int year, int month, int day);
// The date of a serial's whole part (0 is 1900-01-00, 60 is 1900-02-29).
CivilDate DateOf(double serial);
int DaysInMonth(int year, int month);
// 0 Sunday to 6 Saturday.
int DayOfWeek(double serial);

}  // namespace numora::sheet::formula
