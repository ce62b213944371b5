// Scores.cpp - what both high-score lists share: the record's helpers, periods, validity, dates and file
// names. The local list is in ScoresLocal.cpp, the world list in ScoresWorld.cpp.
#include "Scores.h"

#include <cstdio>
#include <cstring>

#include "EngDate.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"

namespace
{
// Holds the rules that both lists apply to a record: how text enters it, when its values are
// acceptable, which periods two dates share and which file a list belongs to. A period test has
// two steps: a pair of dates becomes a set of flags, then the flags are asked about one period.
// The functions here hold no state of their own. Both tables are indexed by the period's number,
// so their order must follow _ScoresRange.
constexpr char kRangeLetters[SCORES_NUM_RANGES] = {'A', 'Y', 'M', 'W'};
const char* const kRangeNames[SCORES_NUM_RANGES] = {"All", "Year", "Month", "Week"};

const char* ScoresFolder()
{
  return PrefFolderGetSubFolder("Scores", 1);
}

}  // namespace

void ScoresCopyText(char* dest, const char* src, unsigned size)
{
  // The bytes behind the text must be zero too: records are compared with memcmp, and leftovers
  // after the terminator would make equal names differ.
  std::memset(dest, 0, size);
  if (src)
    EngSafeStrcpy(dest, src, size);
}

_ScoresScore ScoresZeroScore()
{
  _ScoresScore s;
  std::memset(&s, 0, sizeof s);
  return s;
}

char ScoresGetRangeLetter(int range)
{
  return range >= 0 && range < SCORES_NUM_RANGES ? kRangeLetters[range] : '?';
}

const char* ScoresGetRangeName(int range)
{
  if (range < 0 || range >= SCORES_NUM_RANGES)
    return "?";
  return EngLanguagesGetStringOrDefault("Scores_RangeListShort", range, kRangeNames[range]);
}

// ================================================================================================
// Validity and dates
// ================================================================================================

bool ScoresMainIsScoreValid(const _ScoresScore* s, char checkPlatform)
{
  const char* fn = "ScoresMainIsScoreValid";
  if (!s)
  {
    DebugErrorCode(fn, BAPA);
    return false;
  }
  if (s->v1 <= 0 || s->v2 < 0 || s->name[0] == 0 || s->userId == 0)
  {
    DebugError(fn, "IE_IS [%ld %ld %s %d]", long(s->v1), long(s->v2), s->name[0] ? "name" : "(no name)", s->userId);
    return false;
  }
  // The fields are unsigned, so the upper limit is the only test needed; a byte of 255 from a
  // damaged file fails just as 10 does.
  if (s->f[0] > 9 || s->f[1] > 9 || s->f[2] > 9 || s->f[3] > 9)
  {
    DebugError(fn, "IS_IF [%d %d %d %d]", s->f[0], s->f[1], s->f[2], s->f[3]);
    return false;
  }
  if (!EngMiscIsDateValid(&s->date, 1))
    return false;
  if (checkPlatform && !(s->platform >= 'A' && s->platform <= 'Z'))
  {
    DebugError(fn, "Bad platform %d.", s->platform);
    return false;
  }
  return true;
}

bool ScoresMainGetRangesFromDate(const _EngMiscDate* a, const _EngMiscDate* b, ScoresMainDateRanges* out)
{
  if (!a || !b || !out)
  {
    DebugErrorCode("ScoresMainGetRangesFromDate", BAPA);
    return false;
  }
  *out = {};
  if (a->year <= 1900 || b->year <= 1900)
  {
    DebugError("ScoresMainGetRangesFromDate", "Invalid date.");
    return false;
  }
  // The flags are still all zero, so the call succeeds with nothing shared: 31 December 2024 and 1
  // January 2025 do not count as one week, although they are neighbours.
  if (a->year != b->year)
    return true;
  out->sameYear = 1;
  out->sameMonth = a->month == b->month;
  // The day number alone is not enough: 5 March and 5 April have the same one.
  out->sameDay = out->sameMonth && a->day == b->day;
  out->sameWeek = EngMiscGetWeekNumberForDateISO(a) == EngMiscGetWeekNumberForDateISO(b);
  return true;
}

bool ScoresMainIsRangeSetInRanges(_ScoresRange range, const ScoresMainDateRanges& r)
{
  switch (range)
  {
    case SCORES_RANGE_ALL: return true;
    case SCORES_RANGE_YEAR: return r.sameYear;
    case SCORES_RANGE_MONTH: return r.sameMonth;
    case SCORES_RANGE_WEEK: return r.sameWeek;
  }
  return false;
}

bool ScoresMainIsDateInRange(const _EngMiscDate* today, const _EngMiscDate* date, _ScoresRange range)
{
  // All time is answered before the dates are looked at, so neither a null nor an invalid date can
  // fail here.
  if (range == SCORES_RANGE_ALL)
    return true;
  ScoresMainDateRanges r;
  if (!ScoresMainGetRangesFromDate(today, date, &r))
    return false;
  return ScoresMainIsRangeSetInRanges(range, r);
}

unsigned ScoresDateAsNumber(const _EngMiscDate* d)
{
  // Later dates give larger numbers because a month and day add at most 12 x 50 + 31 = 631, less
  // than one year's 750. 31 December 2024 gives 1518631 and 1 January 2025 gives 1518801.
  return d ? unsigned(d->year) * 750u + unsigned(d->month) * 50u + unsigned(d->day) : 0u;
}

// ================================================================================================
// File names
// ================================================================================================

bool ScoresMain_GetFileName(_ScoresProgram program, unsigned set, _ScoresRange range, char* buffer, int length)
{
  if (!buffer || length < 2)
  {
    DebugError("ScoresMain_GetFileName", "Bad parameters.");
    return false;
  }
  int n;
  if (program == SCORES_PROGRAM_TEST)
    n = std::snprintf(buffer, size_t(length), "%s%sScoresMainTest.sco", ScoresFolder(), "/");
  else
    n = std::snprintf(buffer, size_t(length), "%s%sScores_%d_%u_%c.sco", ScoresFolder(), "/", int(program), set,
                      ScoresGetRangeLetter(range));
  // snprintf returns the length the full path needs, so n >= length means it was cut; the caller
  // must not use the buffer after false.
  return n > 0 && n < length;
}

bool ScoresLocal_GetFileName(unsigned set, char* buffer, int length)
{
  if (!buffer || length < 2)
  {
    DebugError("ScoresLocal_GetFileName", "Bad parameters.");
    return false;
  }
  const int n = std::snprintf(buffer, size_t(length), "%s%sLocalScores_%u.sco", ScoresFolder(), "/", set);
  return n > 0 && n < length;
}
