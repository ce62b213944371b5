// EngDate.h - calendar dates and times of day, in local time.
//
// Every function checks its arguments, reports misuse through the log and returns a neutral value.
#pragma once

#include "EngTypes.h"

struct _EngMiscTimeOfDay
{
  int hour;     // 0..23
  char minute;  // 0..59
  char second;  // 0..59
};

struct _EngMiscDateAndTime
{
  _EngMiscDate date;
  int hour;
  char minute;
  char second;
};

// ---- Dates and times (local time) ---------------------------------------------------------------
void EngMiscGetTodaysDate(_EngMiscDate* date);
void EngMiscGetCurrentTimeOfDay(_EngMiscTimeOfDay* time);
void EngMiscGetTimeOfDay(int* hour, int* minute, int* second);
void EngMiscGetCurrentDateAndTime(_EngMiscDateAndTime* dateAndTime);
// Year 1900 or later, month 1..12, day 1..days in month; with report the failure is logged.
bool EngMiscIsDateValid(const _EngMiscDate* date, char report);
// Compared by year, then month, then day.
bool EngMiscIsDateBeforeDate(const _EngMiscDate* a, const _EngMiscDate* b);
bool EngMiscIsDateAfterDate(const _EngMiscDate* a, const _EngMiscDate* b);
// Gregorian; 0 and a log line for a month outside 1..12.
int EngMiscGetNumberOfDaysInMonth(char month, unsigned year);
int EngMiscGetNumberOfDaysInMonthForDate(const _EngMiscDate* date);
// 1 for 1 January; 0 for a null date or a bad month.
int EngMiscGetDayOfYearForDate(const _EngMiscDate* date);
// Day of year + year x 366 (every year counted as 366 days: a sortable day stamp, not a day count).
unsigned EngMiscGetDaysFromDate(const _EngMiscDate* date);
// minute + hour x 60 + day of year x 1440 + year x 527040 (366-day years, as above).
unsigned EngMiscGetMinutesFromDateAndTime(const _EngMiscDateAndTime* dateAndTime);
// 0 Sunday .. 6 Saturday; -1 on failure.
char EngMiscGetDayOfWeekNumberForDate(const _EngMiscDate* date);
// The ISO 8601 week number (1..53); 0 on failure.
int EngMiscGetWeekNumberForDateISO(const _EngMiscDate* date);
// In place: the day before.
void EngMiscGetPreviousDay(_EngMiscDate* date);
