// EngDate.cpp - calendar dates and times of day (see EngDate.h).
#include "EngDate.h"

#include "EngDebug.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
// Fills the engine's date and time structs from the local clock and does calendar arithmetic on
// dates. The clock functions each take one LocalNow snapshot and shift tm's bases, years from 1900
// and months from 0. Weekdays and week numbers go through mktime in NormaliseDate, while month
// lengths, the day of the year and the day before come from a table and the Gregorian leap rule.
// No state is kept between calls.
tm LocalNow()
{
  time_t now = time(nullptr);
  tm local{};
  // localtime_r fills a tm of our own; the static one behind localtime could be overwritten by
  // another thread.
  localtime_r(&now, &local);
  return local;
}

// Normalises the date at noon local time: noon keeps daylight-saving changes (which happen at night)
// from moving the date to a neighbouring day. False when the C library cannot place it.
bool NormaliseDate(int year, int month, int day, tm* out)
{
  // mktime folds days past the end of a month into the next one (31 April becomes 1 May) and fills
  // in tm_wday and tm_yday, which WeekdayOf and the "%W" format depend on.
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  // Minus one lets mktime work out whether daylight saving applies; with 0, noon on a summer date
  // would come back as 13:00.
  t.tm_isdst = -1;
  if (mktime(&t) == time_t(-1) && t.tm_wday < 0)
    return false;
  *out = t;
  return true;
}

// The "%W" week of a date: weeks start on Monday, days before the first Monday are week 0. -1 on failure.
int MondayWeekOfYear(int year, int month, int day)
{
  tm t;
  if (!NormaliseDate(year, month, day, &t))
    return -1;
  char buf[8];
  if (strftime(buf, sizeof(buf), "%W", &t) == 0)
    return -1;
  // atoi reads decimal whatever the leading zero, so "08" gives 8.
  return atoi(buf);
}

int WeekdayOf(int year, int month, int day)
{
  tm t;
  if (!NormaliseDate(year, month, day, &t) || t.tm_wday < 0 || t.tm_wday > 6)
    return -1;
  return t.tm_wday;
}

constexpr int kMonday = 1, kTuesday = 2, kWednesday = 3, kThursday = 4;
}  // namespace

void EngMiscGetTodaysDate(_EngMiscDate* date)
{
  if (!date)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  tm t = LocalNow();
  date->year = t.tm_year + 1900;
  date->month = char(t.tm_mon + 1);
  date->day = char(t.tm_mday);
}

void EngMiscGetCurrentTimeOfDay(_EngMiscTimeOfDay* time)
{
  if (!time)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  tm t = LocalNow();
  time->hour = t.tm_hour;
  time->minute = char(t.tm_min);
  time->second = char(t.tm_sec);
}

void EngMiscGetTimeOfDay(int* hour, int* minute, int* second)
{
  tm t = LocalNow();
  if (hour)
    *hour = t.tm_hour;
  if (minute)
    *minute = t.tm_min;
  if (second)
    *second = t.tm_sec;
}

void EngMiscGetCurrentDateAndTime(_EngMiscDateAndTime* dateAndTime)
{
  if (!dateAndTime)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // One snapshot serves both halves: two clock reads around midnight could pair the old date with
  // the new time.
  tm t = LocalNow();
  dateAndTime->date.year = t.tm_year + 1900;
  dateAndTime->date.month = char(t.tm_mon + 1);
  dateAndTime->date.day = char(t.tm_mday);
  dateAndTime->hour = t.tm_hour;
  dateAndTime->minute = char(t.tm_min);
  dateAndTime->second = char(t.tm_sec);
}

bool EngMiscIsDateValid(const _EngMiscDate* date, char report)
{
  if (!date)
  {
    if (report)
      DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (date->year < 1900)
  {
    if (report)
      DebugError(ENG_FN, "Invalid year %d.", date->year);
    return false;
  }
  if (date->month < 1 || date->month > 12)
  {
    if (report)
      DebugError(ENG_FN, "Invalid month %d.", date->month);
    return false;
  }
  // The month is known to be 1..12 by now, so this lookup cannot log an error of its own when
  // report is 0.
  int days = EngMiscGetNumberOfDaysInMonth(date->month, unsigned(date->year));
  if (date->day < 1 || date->day > days)
  {
    if (report)
      DebugError(ENG_FN, "Invalid day %d (%d).", date->day, days);
    return false;
  }
  return true;
}

// Gives -1, 0 or 1 from the first field that differs. The dates are not validated and must not be
// null; both callers check that. Equal dates give 0, so they are neither before nor after each
// other.
static int CompareDates(const _EngMiscDate* a, const _EngMiscDate* b)
{
  if (a->year != b->year)
    return a->year < b->year ? -1 : 1;
  if (a->month != b->month)
    return a->month < b->month ? -1 : 1;
  if (a->day != b->day)
    return a->day < b->day ? -1 : 1;
  return 0;
}

bool EngMiscIsDateBeforeDate(const _EngMiscDate* a, const _EngMiscDate* b)
{
  if (!a || !b)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  return CompareDates(a, b) < 0;
}

bool EngMiscIsDateAfterDate(const _EngMiscDate* a, const _EngMiscDate* b)
{
  if (!a || !b)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  return CompareDates(a, b) > 0;
}

int EngMiscGetNumberOfDaysInMonth(char month, unsigned year)
{
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
  {
    DebugError(ENG_FN, "Invalid month %d", month);
    return 0;
  }
  // 2024 and 2000 give 29; 1900 divides by 100 but not by 400, so it falls through to the table's
  // 28.
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
    return 29;
  return kDays[month - 1];
}

int EngMiscGetNumberOfDaysInMonthForDate(const _EngMiscDate* date)
{
  if (!date)
    return 0;
  return EngMiscGetNumberOfDaysInMonth(date->month, unsigned(date->year));
}

int EngMiscGetDayOfYearForDate(const _EngMiscDate* date)
{
  if (!date)
  {
    DebugError(ENG_FN, "No date.");
    return 0;
  }
  if (date->month < 1 || date->month > 12)
  {
    DebugError(ENG_FN, "Invalid month %d.", date->month);
    return 0;
  }
  // Adds the full months before this one: 1 March 2024 is 1 + 31 + 29 = 61. The day itself is not
  // range-checked.
  int day = date->day;
  for (char m = 1; m < date->month; ++m)
    day += EngMiscGetNumberOfDaysInMonth(m, unsigned(date->year));
  return day;
}

unsigned EngMiscGetDaysFromDate(const _EngMiscDate* date)
{
  if (!date)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // Later valid dates get larger stamps, but the gaps are uneven: 31 December 2023 gives 740783
  // and 1 January 2024 gives 740785.
  return unsigned(EngMiscGetDayOfYearForDate(date)) + unsigned(date->year) * 366u;
}

unsigned EngMiscGetMinutesFromDateAndTime(const _EngMiscDateAndTime* dt)
{
  if (!dt)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // Seconds are left out, so two times within one minute compare equal. The sum fits 32 bits
  // through the year 8148.
  return unsigned(dt->minute) + unsigned(dt->hour) * 60u + unsigned(EngMiscGetDayOfYearForDate(&dt->date)) * 1440u +
         unsigned(dt->date.year) * 527040u;
}

char EngMiscGetDayOfWeekNumberForDate(const _EngMiscDate* date)
{
  if (!date)
  {
    DebugErrorCode(ENG_FN, IERR);
    return -1;
  }
  int wday = WeekdayOf(date->year, date->month, date->day);
  if (wday < 0)
  {
    DebugError(ENG_FN, "Bad weekday %d.", wday);
    return -1;
  }
  return char(wday);
}

int EngMiscGetWeekNumberForDateISO(const _EngMiscDate* date)
{
  if (!date)
  {
    DebugError(ENG_FN, "No date.");
    return 0;
  }
  int week = MondayWeekOfYear(date->year, date->month, date->day);
  int jan1 = WeekdayOf(date->year, 1, 1);
  int dec31 = WeekdayOf(date->year, 12, 31);
  if (week < 0 || jan1 < 0 || dec31 < 0)
  {
    DebugError(ENG_FN, "Could not get the week num.");
    return 0;
  }
  // An ISO week belongs to the year that holds its Thursday. With 1 January on Tuesday to
  // Thursday, the days "%W" calls week 0 are already ISO week 1, so every week moves up by one;
  // from a Monday both counts agree.
  if (jan1 == kTuesday || jan1 == kWednesday || jan1 == kThursday)
    week++;
  else if (jan1 != kMonday && week == 0)
  {
    // The first days belong to the last week of the year before.
    _EngMiscDate lastYear = {date->year - 1, 12, 31};
    // 31 December is never in week 0, so this recurses only once. 1 January 2021, a Friday, takes
    // the number of 31 December 2020: "%W" 52, plus one, is 53.
    return EngMiscGetWeekNumberForDateISO(&lastYear);
  }
  // A last week whose final December day is before Thursday belongs to the next year: Tuesday 31
  // December 2024 gives 1, not 53. The result does not say which year it counts in.
  if (week == 53 && (dec31 == kMonday || dec31 == kTuesday || dec31 == kWednesday))
    week = 1;
  return week;
}

void EngMiscGetPreviousDay(_EngMiscDate* date)
{
  if (!date)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31)
  {
    DebugError(ENG_FN, "Invalid date %04d:%02d:%02d", date->year, date->month, date->day);
    return;
  }
  if (date->day > 1)
  {
    date->day--;
    return;
  }
  // The month, and for January the year, must step back before the length is looked up: 1 March
  // 2024 turns to month 2, whose length 29 becomes the day.
  if (date->month == 1)
  {
    date->year--;
    date->month = 12;
  }
  else
    date->month--;
  // The Gregorian length of the month (1900 and 2100 are not leap years).
  date->day = char(EngMiscGetNumberOfDaysInMonth(date->month, unsigned(date->year)));
}
