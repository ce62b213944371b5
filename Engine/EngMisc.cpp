// EngMisc.cpp - small general services: dates, file-name pieces, text checks, random numbers, blends.
//
// Index
//   1. Dates and times
//   2. File names and text
//   3. Numbers, points and colours
//   4. Random numbers
//   5. Blend variable and throb
#include "EngMisc.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ================================================================================================
// 1. Dates and times
// ================================================================================================

namespace
{
tm LocalNow()
{
  time_t now = time(nullptr);
  tm local{};
  // localtime_r writes into the caller's own struct, so threads asking for the time do not share
  // the C library's static buffer.
  localtime_r(&now, &local);
  return local;
}

// Normalises the date at noon local time: noon keeps daylight-saving changes (which happen at night)
// from moving the date to a neighbouring day. False when the C library cannot place it.
bool NormaliseDate(int year, int month, int day, tm* out)
{
  // mktime rolls values outside their range over (30 February 2023 becomes 2 March) and fills in
  // the weekday and the day of the year, which the two helpers below depend on.
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  // -1 lets the C library find out whether daylight saving applies on that date.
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
  return atoi(buf);
}

// 0 is Sunday and 6 is Saturday, as in tm_wday; -1 on failure.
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

// One reading of the clock fills both halves. Separate calls for date and time could fall on
// either side of midnight and give a moment a day off.
void EngMiscGetCurrentDateAndTime(_EngMiscDateAndTime* dateAndTime)
{
  if (!dateAndTime)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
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
  // The month has to pass before the day is looked at: EngMiscGetNumberOfDaysInMonth logs an error
  // for a bad month even when report is 0.
  if (date->month < 1 || date->month > 12)
  {
    if (report)
      DebugError(ENG_FN, "Invalid month %d.", date->month);
    return false;
  }
  int days = EngMiscGetNumberOfDaysInMonth(date->month, unsigned(date->year));
  if (date->day < 1 || date->day > days)
  {
    if (report)
      DebugError(ENG_FN, "Invalid day %d (%d).", date->day, days);
    return false;
  }
  return true;
}

// Compares the most significant part first and does not validate the dates. Equal dates give 0, so
// they are neither before nor after each other.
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
  // 2000 and 2024 give 29 days; 1900 and 2100 fall through to the table's 28.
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
  int day = date->day;
  // Adds the full months before this one: 1 March 2024 is 1 + 31 + 29 = 61. The day itself is
  // taken unchecked.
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
  // A key for ordering dates, with 366 days reserved for each year. After a common year the
  // numbers skip one: 31 December 2023 and 1 January 2024 differ by 2, so differences across years
  // are not exact day counts.
  return unsigned(EngMiscGetDayOfYearForDate(date)) + unsigned(date->year) * 366u;
}

unsigned EngMiscGetMinutesFromDateAndTime(const _EngMiscDateAndTime* dt)
{
  if (!dt)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // 1440 minutes a day and 366 x 1440 = 527040 a year, so it orders moments as
  // EngMiscGetDaysFromDate orders dates; seconds are ignored. The year 2024 alone contributes
  // 1066728960, and 32 bits last into the year 8149.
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
  // ISO week 1 is the week holding the year's first Thursday, while %W counts from the first
  // Monday. The weekdays of 1 January and 31 December tell how far the two differ.
  int week = MondayWeekOfYear(date->year, date->month, date->day);
  int jan1 = WeekdayOf(date->year, 1, 1);
  int dec31 = WeekdayOf(date->year, 12, 31);
  if (week < 0 || jan1 < 0 || dec31 < 0)
  {
    DebugError(ENG_FN, "Could not get the week num.");
    return 0;
  }
  // With 1 January on Tuesday to Thursday, the days before the first Monday already form ISO week
  // 1, so every %W number is one too low. On a Monday both counts agree.
  if (jan1 == kTuesday || jan1 == kWednesday || jan1 == kThursday)
    week++;
  else if (jan1 != kMonday && week == 0)
  {
    // The first days belong to the last week of the year before.
    _EngMiscDate lastYear = {date->year - 1, 12, 31};
    // 1 January 2021, a Friday, is in %W week 0. The call for 31 December 2020 finds 52, adds 1
    // because 2020 began on a Wednesday, and returns 53. 31 December is never in week 0, so the
    // recursion goes one level deep.
    return EngMiscGetWeekNumberForDateISO(&lastYear);
  }
  // A last week with its Thursday in January belongs to the next year: 31 December 2024, a
  // Tuesday, comes out as 53 and becomes week 1.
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
  // Only the first of a month touches month and year: 1 March 2024 becomes 29 February 2024, and 1
  // January 2024 becomes 31 December 2023.
  if (date->day > 1)
  {
    date->day--;
    return;
  }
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

// ================================================================================================
// 2. File names and text
// ================================================================================================

// The first len characters of text in a new block (free with EngFree).
static char* NewTextBlock(const char* text, size_t len, const char* tag)
{
  // The extra byte holds the closing zero. Exactly len bytes are copied, so text may go on behind
  // them.
  char* block = (char*)EngMalloc(unsigned(len + 1), tag, 0);
  if (!block)
    return nullptr;
  memcpy(block, text, len);
  block[len] = 0;
  return block;
}

// The dot that starts an extension: the last one, neither first nor last character.
static const char* ExtensionDot(const char* name, const char* fn)
{
  if (!name || !name[0])
  {
    DebugError(fn, "No filename.");
    return nullptr;
  }
  const char* dot = strrchr(name, '.');
  // A leading dot as in ".config" and a trailing dot as in "name." do not count; "archive.tar.gz"
  // yields the dot before "gz". The search covers the whole string, so callers pass a bare file
  // name without folders. fn is the caller's name, which the error message then shows.
  if (!dot || dot == name || dot[1] == 0)
  {
    DebugError(fn, "No extension in [%s].", name);
    return nullptr;
  }
  return dot;
}

// The result points into name: it lives as long as name does and must not be freed.
const char* EngMiscGetExtensionFromFilename(const char* name)
{
  const char* dot = ExtensionDot(name, ENG_FN);
  return dot ? dot + 1 : nullptr;
}

// Unlike the extension, the result is a block of its own that the caller frees with EngFree.
char* EngMiscGetBasenameFromFilename(const char* name)
{
  const char* dot = ExtensionDot(name, ENG_FN);
  if (!dot)
    return nullptr;
  return NewTextBlock(name, size_t(dot - name), "EngMiscGetBasenameFromFilename");
}

const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* separatorIndex, int* length,
                                                       char report)
{
  // The outputs are set before any check, so they hold defined values on failure too. length is
  // that of the whole path, not of the file name.
  if (separatorIndex)
    *separatorIndex = -1;
  if (length)
    *length = 0;
  if (!path || !path[0])
  {
    if (report)
      DebugError(ENG_FN, "No path");
    return nullptr;
  }
  int len = int(strlen(path));
  if (length)
    *length = len;
  if (len < 2)
  {
    if (report)
      DebugError(ENG_FN, "Path too small");
    return nullptr;
  }
  // Starting at the last character but one ignores a closing separator and guarantees a name of at
  // least one character: "maps/a.txt" gives index 4 and "a.txt", while "maps/" gives null.
  for (int i = len - 2; i >= 0; --i)
  {
    if (path[i] == '/' || path[i] == '\\')
    {
      if (separatorIndex)
        *separatorIndex = i;
      return path + i + 1;
    }
  }
  if (report)
    DebugError(ENG_FN, "No path/filename found");
  return nullptr;
}

// info->position is the cursor between calls. The answer is 0 when nothing is left, 1 for a line,
// and 2 for a line whose feed ends the data. A carriage return before the feed stays in the line;
// EngMiscRemoveTrailingNewLines can cut it.
char EngMiscGetLineFromData(_EngMiscGetLineFromDataInfo* info, char* buffer, unsigned size)
{
  if (!info || !info->data)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return 0;
  }
  if (!buffer || size == 0)
  {
    DebugError(ENG_FN, "No line.");
    return 0;
  }
  const char* start = info->data + info->position;
  buffer[0] = 0;
  if (!start[0])
    return 0;
  const char* lf = strchr(start, '\n');
  if (!lf)
  {
    // Without a line feed the position moves only by what was copied, so text that did not fit is
    // delivered by the next call.
    EngSafeStrcpy(buffer, start, size);
    info->position += int(strlen(buffer));
    return 1;
  }
  // A line longer than the buffer is cut; the rest of it is skipped with its line feed.
  size_t len = size_t(lf - start);
  // size is at least 1 here, so size - 1 cannot wrap round and one byte remains for the closing
  // zero.
  if (len > size - 1)
    len = size - 1;
  memcpy(buffer, start, len);
  buffer[len] = 0;
  // For "ab\ncd" the first call delivers "ab" and leaves the position at 3, the start of "cd".
  info->position = int(lf + 1 - info->data);
  return lf[1] ? 1 : 2;
}

bool EngMiscGetLongFromString(const char* text, long* value)
{
  if (!text || !value)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // Refuses what strtol would accept, such as leading blanks or a plus sign. Empty text and a lone
  // "-" pass this loop; the end == text test below catches them.
  for (const char* p = text[0] == '-' ? text + 1 : text; *p; ++p)
  {
    if (*p < '0' || *p > '9')
    {
      DebugError(ENG_FN, "String is not valid.");
      return false;
    }
  }
  // strtol rather than "%ld": a number beyond the range of long is refused, not undefined.
  errno = 0;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end || errno == ERANGE)
  {
    DebugError(ENG_FN, "Could not parse string.");
    return false;
  }
  *value = v;
  return true;
}

// Looks at the characters only: a row of thirty digits is a number here, though
// EngMiscGetLongFromString refuses it as out of range.
bool EngMiscIsStringANumber(const char* text, char allowMinus)
{
  if (!text || !text[0])
    return false;
  if (text[0] == '-')
  {
    if (!allowMinus || !text[1])
      return false;
    text++;
  }
  for (; *text; ++text)
    if (*text < '0' || *text > '9')
      return false;
  return true;
}

static bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool EngMiscIsStringValid(const char* text, char blank, char dot, char comma, char minus)
{
  if (!text || !text[0])
    return false;
  // The four flags admit one extra character each. Bytes outside ASCII, accented letters among
  // them, are refused whatever the flags say.
  for (; *text; ++text)
  {
    char c = *text;
    if (IsAsciiAlnum(c) || (blank && c == ' ') || (dot && c == '.') || (comma && c == ',') || (minus && c == '-'))
      continue;
    return false;
  }
  return true;
}

bool EngMiscIsEmailAddressValid(const char* text, int maximum)
{
  if (!text || !text[0])
    return false;
  size_t len = strlen(text);
  // The length must stay below maximum, so 64 admits up to 63 characters; 0 or a negative maximum
  // sets no limit.
  if (len < 3 || (maximum > 0 && len >= size_t(maximum)))
    return false;
  const char* at = nullptr;
  for (const char* p = text; *p; ++p)
  {
    // Read as unsigned, bytes from 128 up are refused by the upper bound instead of appearing
    // negative.
    unsigned char c = (unsigned char)*p;
    if (c <= ' ' || c >= 127)
      return false;
    if (c == '@')
    {
      if (at)
        return false;
      at = p;
    }
  }
  // Tests the shape only: a single @ that is neither first nor last, with a dot somewhere behind
  // it.
  return at && at != text && at[1] && strchr(at + 1, '.');
}

void EngMiscMakeStringUpperCase(char* text)
{
  if (!text)
    return;
  for (; *text; ++text)
  {
    // Expects one byte per character; capitals sit 0x20 below their small letters, so 0xE9 becomes
    // 0xC9. As a signed char an accented letter would be negative and miss the ranges.
    unsigned char c = (unsigned char)*text;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF9 && c <= 0xFE))
      c = (unsigned char)(c - 0x20);
    else if (c == 0xFF)
      c = 0x9F;  // y with diaeresis: its capital sits at 0x9F in Windows-1252
    *text = char(c);
  }
}

// True says that there was text, not that something was cut; a text of line ends alone becomes
// empty and still gives true.
bool EngMiscRemoveTrailingNewLines(char* text)
{
  if (!text || !text[0])
    return false;
  size_t len = strlen(text);
  while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n'))
    text[--len] = 0;
  return true;
}

const char* EngMiscMatchStringInString(const char* text, const char* search, char after)
{
  if (!search || !search[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  if (!text || !text[0])
    return nullptr;
  const char* p = strstr(text, search);
  if (!p)
    return nullptr;
  // Both answers point into text. For "key=5" and the search "key=", after gives "5"; when the
  // match closes the text it gives the empty string at its end.
  return after ? p + strlen(search) : p;
}

char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end)
{
  if (!text || !text[0])
    return nullptr;
  if (!start || !start[0] || !end || !end[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  const char* from = strstr(text, start);
  if (!from)
    return nullptr;
  // The end marker is searched for behind the start marker, so both may be the same string: "|a|"
  // between "|" and "|" gives "a". Adjacent markers give an empty block, not null; the caller
  // frees it with EngFree.
  from += strlen(start);
  // An end marker that closes the text exactly counts as found.
  const char* to = strstr(from, end);
  if (!to)
    return nullptr;
  return NewTextBlock(from, size_t(to - from), "EngMiscGetStringInBetweenStrings");
}

// The mask drops everything above the low four bits, so EngMiscURLEncode can pass a whole byte for
// its second digit.
char EngMiscHexDigit(int value) { return "0123456789abcdef"[value & 15]; }

char* EngMiscURLEncode(const char* text)
{
  if (!text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  size_t len = strlen(text);
  // In the worst case each byte becomes three characters, plus the closing zero. The caller frees
  // the block with EngFree.
  char* out = (char*)EngMalloc(unsigned(len * 3 + 1), "EngMiscURLEncode", 0);
  if (!out)
    return nullptr;
  char* o = out;
  for (const char* p = text; *p; ++p)
  {
    char c = *p;
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      *o++ = c;
    else
    {
      // Unsigned, so the shift yields the upper four bits and no sign bits: 0xE9 becomes %e9 and a
      // blank becomes %20.
      unsigned char b = (unsigned char)c;
      *o++ = '%';
      *o++ = EngMiscHexDigit(b >> 4);
      *o++ = EngMiscHexDigit(b);
    }
  }
  *o = 0;
  return out;
}

// ================================================================================================
// 3. Numbers, points and colours
// ================================================================================================

bool EngMiscFloatsAlmostEqual(float a, float b)
{
  if (a == b)
    return true;
  // The difference is relative, mainly to b: 1000 and 1000.5 count as equal. The equality test
  // above has dealt with both being zero, so the divisor is not 0. Against 0 the quotient is 1, so
  // nothing but 0 equals 0.
  float divisor = b != 0.0f ? b : a;
  return fabsf((b - a) / divisor) < 0.001f;
}

float* EngMiscLimitFloat(float* value, float min, float max)
{
  if (!value)
    return nullptr;
  if (*value < min)
    *value = min;
  if (*value > max)
    *value = max;
  return value;
}

// True means the target is reached. An overshoot is cut, so 0.9 moving to 1 by 0.25 ends at
// exactly 1. step has to be positive, as the direction comes from the comparison.
bool EngMiscMoveFloatTowards(float* value, float target, float step)
{
  if (!value)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (*value == target)
    return true;
  if (*value < target)
  {
    *value += step;
    if (*value >= target)
    {
      *value = target;
      return true;
    }
  }
  else
  {
    *value -= step;
    if (*value <= target)
    {
      *value = target;
      return true;
    }
  }
  return false;
}

bool EngMiscMovePointTowards(EngVector* point, const EngVector* target, float step, float* fraction)
{
  if (!point || !target)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  float dx = target->x - point->x, dy = target->y - point->y, dz = target->z - point->z;
  // The longest axis sets the pace, not the true distance: from (0, 0, 0) to (10, 5, 0) with step
  // 2 the fraction is 0.2 and the point moves by (2, 1, 0). The path is straight, but a diagonal
  // covers more than step.
  float d = fmaxf(fabsf(dx), fmaxf(fabsf(dy), fabsf(dz)));
  if (d == 0.0f)
  {
    if (fraction)
      *fraction = 1.0f;
    return true;
  }
  float f = step / d;
  if (f > 1.0f)
    f = 1.0f;
  if (fraction)
    *fraction = f;
  // On arrival the target is copied, not added up, so rounding cannot leave the point just beside
  // it.
  if (f == 1.0f)
  {
    *point = *target;
    return true;
  }
  point->x += dx * f;
  point->y += dy * f;
  point->z += dz * f;
  return false;
}

void EngMiscDesaturateColour(_ColourRGB* colour, float amount)
{
  if (!colour || amount < 0.0f || amount > 1.0f)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The lowest channel stays and the others sink towards it: (1, 0.5, 0) by 0.5 becomes (0.5,
  // 0.25, 0). At 1 the colour is a grey as dark as its lowest channel.
  float m = fminf(colour->red, fminf(colour->green, colour->blue));
  colour->red = (colour->red - m) * (1.0f - amount) + m;
  colour->green = (colour->green - m) * (1.0f - amount) + m;
  colour->blue = (colour->blue - m) * (1.0f - amount) + m;
}

void EngMiscConvertRGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value)
{
  float hi = fmaxf(r, fmaxf(g, b));
  float lo = fminf(r, fminf(g, b));
  float range = hi - lo;
  // A grey has no hue, so 0.5 is reported for it and the division by range is skipped.
  float h = 0.5f;
  if (range != 0.0f)
  {
    // The largest channel picks a third of the colour circle and the other two the place within
    // it. Adding 6 keeps the red third positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, which is 0.917
    // after the division by 6.
    if (hi == r)
      h = (g - b) / range + (g < b ? 6.0f : 0.0f);
    else if (hi == g)
      h = (b - r) / range + 2.0f;
    else
      h = (r - g) / range + 4.0f;
    h /= 6.0f;
  }
  if (hue)
    *hue = h;
  if (saturation)
    *saturation = hi == 0.0f ? 0.0f : range / hi;
  if (value)
    *value = hi;
}

// ================================================================================================
// 4. Random numbers
// ================================================================================================

bool EngMiscRandChance(int n)
{
  if (n < 1)
    return false;
  // True in n of n + 1 cases: evenly for n = 1, three times in four for n = 3.
  return EngMiscRand() % (n + 1) != 0;
}

EngMiscRandBelow::EngMiscRandBelow(float max)
{
  // The grid coarsens with the size, so EngMiscRand()'s range covers every size it is asked for.
  static const struct
  {
    float below;
    float steps;  // steps per unit
  } kGrid[] = {{0.01f, 1000000.0f}, {0.1f, 100000.0f}, {1.0f, 10000.0f}, {10.0f, 1000.0f}, {100.0f, 100.0f}};
  const float c = fabsf(max);
  // The first row above the size wins: max 5 takes 1000 steps per unit, hence steps of 0.001 and a
  // modulus of 5000. From 100 up no row matches and steps and stepSize keep the values they had.
  for (const auto& g : kGrid)
  {
    if (c < g.below)
    {
      steps = g.steps;
      stepSize = 1.0f / g.steps;
      break;
    }
  }
  if (!(c > 0.0f))  // also NaN
    return;
  // The limit is tested in double because converting a value beyond int would be undefined. A max
  // smaller than one step truncates to modulus 0, for which EngMiscRandFloat answers 0.
  const double grid = trunc(double(c) * double(steps));
  modulus = grid >= double(INT_MAX) ? INT_MAX : EngUInt32(std::max(int(grid), 0));
  magic = EngMiscModMagic(modulus);
}

EngMiscRandJump::EngMiscRandJump(int count)
{
  // This needs EngMiscRandAdvance to be linear under XOR: advancing a state must equal the XOR of
  // advancing its set bits one by one. Changing the generator to a step that is not linear breaks
  // every jump.
  EngUInt64 column[64];  // where each single bit goes
  for (int b = 0; b < 64; ++b)
  {
    column[b] = EngUInt64(1) << b;
    for (int s = 0; s < count; ++s)
      EngMiscRandAdvance(column[b]);
  }
  // Groups the 64 columns by four bits, so a jump can combine table entries instead of single
  // bits. piece[2][5] stands for bits 8 and 10 being set and is the XOR of those two columns.
  for (int n = 0; n < 16; ++n)
    for (int v = 0; v < 16; ++v)
    {
      EngUInt64 r = 0;
      for (int i = 0; i < 4; ++i)
        if ((v >> i) & 1)
          r ^= column[4 * n + i];
      piece[n][v] = r;
    }
}

namespace
{
// The jumps of 2^k steps, k = 0 .. 6.
constexpr int RAND_JUMPS = 7;

const EngMiscRandJump* RandJumps()
{
  // Built on the first call; C++ makes other threads wait until the table is complete, and
  // afterwards it is only read.
  static const std::array<EngMiscRandJump, RAND_JUMPS> jumps{
    EngMiscRandJump(1), EngMiscRandJump(2), EngMiscRandJump(4), EngMiscRandJump(8), EngMiscRandJump(16),
    EngMiscRandJump(32), EngMiscRandJump(64)};
  return jumps.data();
}

// The state count (below 2^RAND_JUMPS) steps on.
EngUInt64 RandJumpAhead(const EngMiscRandJump* jumps, EngUInt64 x, int count)
{
  // The binary digits of count choose the tables: 5 steps are the jump of 1 and then the jump of
  // 4. A count of 128 or more would lose its higher bits.
  for (int k = 0; k < RAND_JUMPS; ++k)
    if ((count >> k) & 1)
      x = jumps[k](x);
  return x;
}
}  // namespace

// Writes the count states that follow x, in the order that single steps would give. It works on a
// copy and leaves x alone.
void EngMiscRandBurst::Ahead(EngUInt64* states, int count) const
{
  // Four stretches keep every lane and its output in registers; more only spill.
  constexpr int LANES = 4, LONGEST = 1 << (RAND_JUMPS - 1);
  const EngMiscRandJump* jumps = RandJumps();
  EngUInt64 s = x;
  while (count >= LANES)
  {
    // With 300 states the first round takes 4 x 64 and the second 4 x 11, which leaves none; with
    // 10 it takes 4 x 2 and the loop at the end adds two. The cap of 64 also stays within what
    // RandJumpAhead can do.
    const int length = std::min(LONGEST, count / LANES);
    EngUInt64 lane[LANES];
    // Lane l starts l x length steps ahead and fills the l-th stretch of the output, so the lanes
    // advance side by side while the result stays in sequence.
    lane[0] = s;
    for (int l = 1; l < LANES; ++l)
      lane[l] = RandJumpAhead(jumps, lane[l - 1], length);
    EngUInt64* out[LANES];
    for (int l = 0; l < LANES; ++l)
      out[l] = states + l * length;
    for (int t = 0; t < length; ++t)
      for (int l = 0; l < LANES; ++l)
      {
        EngMiscRandAdvance(lane[l]);
        out[l][t] = lane[l];
      }
    // The last lane stops on the last state written, which is where the next round must continue.
    s = lane[LANES - 1];
    states += LANES * length;
    count -= LANES * length;
  }
  for (; count > 0; --count)
  {
    EngMiscRandAdvance(s);
    *states++ = s;
  }
}

// starts[l] is the state l x length steps after x, before the first draw of that lane, so
// advancing each lane length times covers the sequence without gaps or overlap. length must be
// below 128 for RandJumpAhead.
void EngMiscRandBurst::LaneStarts(EngUInt64* starts, int lanes, int length) const
{
  const EngMiscRandJump* jumps = RandJumps();
  EngUInt64 s = x;
  for (int l = 0; l < lanes; ++l)
  {
    starts[l] = s;
    s = RandJumpAhead(jumps, s, length);
  }
}

float EngMiscRandFloat(float max, char randomSign)
{
  const EngMiscRandBelow below(max);
  if (below.modulus == 0)
    return 0.0f;
  float result = below();
  // The result must lie in [0, |max|). A breach is only logged; the value is still returned.
  if (result < 0.0f || result >= fabsf(max))
    DebugError(ENG_FN, "Function not working properly");
  // The sign takes a further draw, so switching randomSign on shifts the numbers that later calls
  // receive.
  if (randomSign && EngMiscRand() % 2 == 0)
    result = -result;
  return result;
}

float EngMiscRandFloatBetween(float min, float max, char randomSign)
{
  float result = min;
  bool ordered = min < max;
  if (ordered)
    result = min + EngMiscRandFloat(max - min, 0);
  // EngMiscRandChance(1) is an even chance, so comparing it with ordered changes which outcome
  // negates, not the odds. For 2 to 5 the result lies in [2, 5) or (-5, -2]. Without min < max it
  // is min or -min.
  if (randomSign && EngMiscRandChance(1) == ordered)
    result = -result;
  return result;
}

int EngMiscRandIntBetween(int min, int max, char randomSign)
{
  int result = min;
  bool ordered = min < max;
  // max is excluded: 1 to 4 gives 1, 2 or 3. The span is formed in long long because max - min can
  // exceed int, for example from -2000000000 to 2000000000.
  if (ordered)
    result = int(min + EngMiscRand() % ((long long)max - min));
  if (randomSign && EngMiscRandChance(1) == ordered)
    result = -result;
  return result;
}

int EngMiscRandSign() { return (EngMiscRand() & 1) ? 1 : -1; }

// ================================================================================================
// 5. Blend variable and throb
// ================================================================================================

bool EngMiscSetBlendVarDefaultValues(_EngMiscBlendVarStruct* var, float rise, double holdTop, float fall,
                                     float holdBottom)
{
  if (!var)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  *var = _EngMiscBlendVarStruct{};
  // The reset above removes what an earlier run left, so it has to come before the arguments are
  // stored. With repeat and fall set the variable keeps cycling up to 1 and down to lowValue.
  var->risePerSecond = rise;
  var->holdTop = holdTop;
  var->fallPerSecond = fall;
  var->holdBottom = holdBottom;
  var->highValue = 1.0f;
  var->repeat = 1;
  var->fall = 1;
  return true;
}

// Meant to run once per frame, as it adds EngMainFrameTime; a call advances at most one phase. The
// phases are 0 start, 1 set the delay, 2 delay, 3 rise, 4 hold at the top, 5 fall, 6 hold at the
// bottom and 7 finished. True marks the end of a cycle and, without repeat, each later call.
bool EngMiscUpdateBlendVar(_EngMiscBlendVarStruct* var)
{
  if (!var)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  const double now = EngMainTime;
  // speed scales the whole cycle: it multiplies the rates and divides the waits, so 2 turns a hold
  // of 3 seconds into 1.5. Zero or a negative speed counts as 1, which also keeps the divisions
  // valid.
  const float s = var->speed > 0.0f ? var->speed : 1.0f;
  const float t = EngMainFrameTime;
  switch (var->phase)
  {
  case 0:
    var->value = var->startValue;
    var->waitEnd = now;
    var->phase = 1;
    break;
  case 1:
    // A repeating variable comes back here and not to phase 0, so the delay applies to each cycle
    // but startValue only to the first.
    var->waitEnd = now + var->delay / s;
    var->phase = 2;
    break;
  case 2:
    if (now > var->waitEnd)
      var->phase = 3;
    break;
  case 3:
    var->value += var->risePerSecond * s * t;
    if (var->value >= var->highValue)
    {
      var->value = var->highValue;
      var->waitEnd = now + var->holdTop / s;
      var->phase = 4;
    }
    break;
  case 4:
    // Without fall the value stays at highValue. waitEnd is then already past, so phase 6 ends on
    // the next call and holdBottom is not waited for.
    if (now > var->waitEnd)
      var->phase = var->fall ? 5 : 6;
    break;
  case 5:
    var->value -= var->fallPerSecond * s * t;
    if (var->value <= var->lowValue)
    {
      var->value = var->lowValue;
      var->waitEnd = now + double(var->holdBottom) / s;
      var->phase = 6;
    }
    break;
  case 6:
    if (now > var->waitEnd)
    {
      var->phase = var->repeat ? 1 : 7;
      return true;
    }
    break;
  default:
    return true;
  }
  return false;
}

float EngMiscThrobUpdate(float* angle, float speed, char* cycleDone)
{
  if (cycleDone)
    *cycleDone = 0;
  if (!angle)
    return 0.0f;
  constexpr float kFourPi = 2.0f * ENG_MATH_TWO_PI;
  float old = *angle;
  *angle += 2.0f * speed;
  // The angle runs over two turns and a throb ends after each: at 4 pi through the wrap, at 2 pi
  // through the comparison with old. From 6.2 a speed of 0.05 leads to 6.3, past 6.283, and
  // reports the end.
  bool done;
  if (*angle >= kFourPi)
  {
    *angle -= kFourPi;
    done = true;
  }
  else if (*angle < -ENG_MATH_HALF_PI)
  {
    *angle += kFourPi;
    done = true;
  }
  else
    done = *angle < old || (old < ENG_MATH_TWO_PI && *angle >= ENG_MATH_TWO_PI);
  if (cycleDone)
    *cycleDone = done;
  // sin(angle + 3 pi/2) is -cos(angle), so the result is 0 at angle 0, 1 at pi and 0 again at 2
  // pi.
  return (sinf(*angle + 3.0f * ENG_MATH_HALF_PI) + 1.0f) * 0.5f;
}

// ---- Random numbers ------------------------------------------------------------------------------
constinit thread_local EngUInt64 g_engMiscRandState = 0x853C49E6748FEA9BULL;

namespace
{
// One value for the whole process, while the generator states are kept per thread.
unsigned g_sessionSeed = 0;
}

unsigned EngMiscSeedRandForSession()
{
  const char* given = getenv("ZORVIK_RANDOM_SEED");
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = given && *given ? strtoull(given, &end, 10) : 0;
  // Only a complete decimal number that fits in unsigned is taken, and "0" counts as one. Trailing
  // characters, overflow or a larger value fall back to the clock. A given seed makes a run's
  // random sequence repeatable.
  if (given && *given && end && *end == 0 && errno == 0 && value <= UINT_MAX)
    g_sessionSeed = unsigned(value);
  else
  {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    g_sessionSeed = unsigned(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
  }
  // Seeds the calling thread only, because the states are thread_local; other threads keep their
  // own.
  EngMiscSeedRand(g_sessionSeed);
  return g_sessionSeed;
}

// 0 until EngMiscSeedRandForSession has run.
unsigned EngMiscSessionSeed() { return g_sessionSeed; }

namespace
{
// The show's sequence while no scope is alive, the match's while one is (they trade places).
constinit thread_local EngUInt64 g_showRandState = 0x2545F4914F6CDD1DULL;
// Counts nested scopes on this thread, so that only the outermost one swaps the states.
constinit thread_local int g_showScopeDepth = 0;

// splitmix64 of the seed, so neighbouring seeds give unrelated sequences (never the all-zero state).
EngUInt64 SeededState(EngUInt64 seed)
{
  EngUInt64 z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  // The final | 1 rules out the state 0, which a generator linear under XOR could never leave.
  return (z ^ (z >> 31)) | 1;
}
}  // namespace

void EngMiscSeedRand(unsigned seed)
{
  // Inside a scope the two states have traded places, so the references are crossed as well. The
  // swap at the scope's end then puts both new states where they belong.
  EngUInt64& match = g_showScopeDepth > 0 ? g_showRandState : g_engMiscRandState;
  EngUInt64& show = g_showScopeDepth > 0 ? g_engMiscRandState : g_showRandState;
  match = SeededState(seed);
  // Bit 32 lies above any 32-bit seed, so the show's starting value differs from that of every
  // match seed.
  show = SeededState(EngUInt64(seed) | (EngUInt64(1) << 32));
}

// Draws made while a scope lives advance the show's sequence and leave the match's untouched, so
// the match draws the same numbers however many the show uses.
EngMiscShowRandScope::EngMiscShowRandScope()
{
  if (g_showScopeDepth++ == 0)
    std::swap(g_engMiscRandState, g_showRandState);
}

EngMiscShowRandScope::~EngMiscShowRandScope()
{
  // The swap back must happen on the thread that opened the scope, as the depth and both states
  // are per thread.
  if (--g_showScopeDepth == 0)
    std::swap(g_engMiscRandState, g_showRandState);
}
