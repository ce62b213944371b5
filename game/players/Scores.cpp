// Scores.cpp - the local high-score list and the world list's names, dates and reply parsing.
#include "Scores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "AccountWeb.h"
#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngText.h"

namespace
{
constexpr int kLocalHeader = 6;   // u16 version, i32 count
constexpr char kRangeLetters[SCORES_NUM_RANGES] = {'A', 'Y', 'M', 'W'};
const char* const kRangeNames[SCORES_NUM_RANGES] = {"All", "Year", "Month", "Week"};

const char* ScoresFolder()
{
  return PrefFolderGetSubFolder("Scores", 1);
}

void CopyText(char* dest, const char* src, unsigned size)
{
  std::memset(dest, 0, size);
  if (src)
    EngSafeStrcpy(dest, src, size);
}

// A fresh record with all bytes (padding too) zero, so the identity compare is exact.
_ScoresScore ZeroScore()
{
  _ScoresScore s;
  std::memset(&s, 0, sizeof s);
  return s;
}
}  // namespace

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
  if (a->year != b->year)
    return true;
  out->sameYear = 1;
  out->sameMonth = a->month == b->month;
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
  if (range == SCORES_RANGE_ALL)
    return true;
  ScoresMainDateRanges r;
  if (!ScoresMainGetRangesFromDate(today, date, &r))
    return false;
  return ScoresMainIsRangeSetInRanges(range, r);
}

unsigned ScoresDateAsNumber(const _EngMiscDate* d)
{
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

// ================================================================================================
// World-list replies
// ================================================================================================

ScoresReplyKind ScoresMainGetReplyKind(const char* data, unsigned size)
{
  if (!data || size < 3)
    return SCORES_REPLY_INVALID;
  if (data[0] == 'Y' && data[1] == ' ' && data[2] == '\n')
    return SCORES_REPLY_LIST;
  if (data[0] == ' ' && data[2] == ' ')
  {
    if (data[1] == 'X')
      return SCORES_REPLY_ERROR;
    if (data[1] == 'M')
      return SCORES_REPLY_MESSAGE;
    if (data[1] == 'V')
      return SCORES_REPLY_VERSION;
  }
  return SCORES_REPLY_INVALID;
}

namespace
{
bool ParseLong(const std::string& text, long lo, long hi, long* out)
{
  long v;
  if (!EngMiscGetLongFromString(text.c_str(), &v) || v < lo || v > hi)
    return false;
  *out = v;
  return true;
}

bool IsTwoLetterCode(const std::string& cc)
{
  return cc.size() == 2 && cc[0] >= 'A' && cc[0] <= 'Z' && cc[1] >= 'A' && cc[1] <= 'Z';
}

// One entry line; false when its values break the limits.
bool ParseEntryLine(const std::vector<std::string>& f, _ScoresScore* s)
{
  *s = ZeroScore();
  long v1, v2, v3, v4, uid, year, month, day;
  if (!ParseLong(f[0], 0, 0x7fffffffL, &v1) || !ParseLong(f[1], -0x7fffffffL - 1, 0x7fffffffL, &v2) ||
      !ParseLong(f[2], 0, 0xffffffffL, &v3) || !ParseLong(f[3], 0, 0xffffffffL, &v4) ||
      !ParseLong(f[4], 1, 0xffff, &uid))
    return false;
  if (f[5].empty() || f[5].size() > 31 || !IsTwoLetterCode(f[6]) || f[7].empty() || f[7].size() > 19)
    return false;
  const std::string& d = f[8];
  if (d.size() != 10 || !ParseLong(d.substr(0, 4), 2000, 9999, &year) || !ParseLong(d.substr(5, 2), 1, 12, &month) ||
      !ParseLong(d.substr(8, 2), 1, 31, &day) || f[9].empty())
    return false;
  s->v1 = int(v1);
  s->v2 = int(v2);
  s->v3 = unsigned(v3);
  s->v4 = unsigned(v4);
  s->userId = (unsigned short)uid;
  std::string name = f[5];
  std::replace(name.begin(), name.end(), '_', ' ');
  CopyText(s->name, name.c_str(), sizeof s->name);
  CopyText(s->cc, f[6].c_str(), sizeof s->cc);
  CopyText(s->fb, f[7].c_str(), sizeof s->fb);
  s->date.year = int(year);
  s->date.month = char(month);
  s->date.day = char(day);
  s->platform = f[9][0];
  return true;
}
}  // namespace

int ScoresMainParseList(const char* data, unsigned size, _ScoresScore* out, int maximum)
{
  if (ScoresMainGetReplyKind(data, size) != SCORES_REPLY_LIST || !out || maximum <= 0)
    return 0;
  int count = 0;
  unsigned pos = 3;
  while (pos < size && count < maximum)
  {
    const char* start = data + pos;
    const void* nl = std::memchr(start, '\n', size - pos);
    if (!nl)
      break;  // a last line without a line feed ends the list
    const std::string line(start, static_cast<const char*>(nl));
    pos += unsigned(line.size()) + 1;
    if (line.empty() || line[0] == '*' || line.find('\0') != std::string::npos)
      break;
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;)
    {
      const size_t blank = line.find(' ', from);
      fields.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
      if (blank == std::string::npos)
        break;
      from = blank + 1;
    }
    if (fields.size() < 10)
    {
      DebugError("ScoresMainParseList", "Invalid line received: <%.64s>", line.c_str());
      continue;
    }
    if (ParseEntryLine(fields, &out[count]))
      count++;
  }
  return count;
}

bool ScoresMainBuildRequest(const char* host, unsigned short gameVersion, _ScoresProgram program, unsigned set,
                            _ScoresRange range, int maximum, char* buffer, int length)
{
  if (!host || !buffer || length < 2 || maximum <= 0)
  {
    DebugError("ScoresMainBuildRequest", "Bad parameters.");
    return false;
  }
  const int n = std::snprintf(buffer, size_t(length), "%s/cgi-bin/common/scores/%s?zz=%d&gv=%u&pr=%d&st=%u&ra=%d&sp=%d&ep=%d",
                              host, "Scores.fcgi", 1, unsigned(gameVersion), int(program), set, int(range), 1,
                              maximum - 1);
  return n > 0 && n < length;
}

// ================================================================================================
// The local list
// ================================================================================================

bool ScoresLocal::SortsBefore(const _ScoresScore& a, const _ScoresScore& b)
{
  if (a.v1 != b.v1)
    return a.v1 > b.v1;
  if (a.v2 != b.v2)
    return a.v2 < b.v2;
  if (a.v3 != b.v3)
    return a.v3 > b.v3;
  if (a.v4 != b.v4)
    return a.v4 > b.v4;
  return strncasecmp(a.name, b.name, sizeof a.name) < 0;
}

void ScoresLocal::Shutdown()
{
  EngFree(scores, 0, "ScoresLocal::Shutdown");
  EngFree(fileName, 0, "ScoresLocal::Shutdown");
  scores = nullptr;
  fileName = nullptr;
  numScores = 0;
  setUp = 0;
}

bool ScoresLocal::Setup(unsigned short version, char keepOther, int maximum, unsigned newSet, _ScoresRange newRange,
                        const char* name)
{
  const char* fn = "ScoresLocal::Setup";
  if (maximum <= 0 || version == 0 || maximum > 100000 || int(newRange) < 0 || int(newRange) >= SCORES_NUM_RANGES)
  {
    DebugError(fn, "Bad parameters.");
    Shutdown();
    return false;
  }
  if (setUp && newSet != set)
    ClearLastAddedScore();
  Shutdown();
  scores = static_cast<_ScoresScore*>(EngMalloc(unsigned(maximum) * sizeof(_ScoresScore), fn, 1));
  fileName = static_cast<char*>(EngMalloc(512, fn, 1));
  if (!scores || !fileName)
  {
    DebugErrorCode(fn, OMEM);
    Shutdown();
    return false;
  }
  fileVersion = version;
  keepOtherYears = keepOther;
  maxScores = maximum;
  set = newSet;
  range = newRange;
  if (name && name[0])
    EngSafeStrcpy(fileName, name, 512);
  else if (!ScoresLocal_GetFileName(set, fileName, 512))
  {
    Shutdown();
    return false;
  }
  setUp = 1;
  return ReadScoresFromFile(1);
}

bool ScoresLocal::SetUsersDetails(const char* name, unsigned short userId, const char* cc, const char* fb)
{
  const char* fn = "ScoresLocal::SetUsersDetails";
  if (!name || !name[0])
  {
    DebugError(fn, "No user name.");
    return false;
  }
  if (userId == 0)
  {
    DebugError(fn, "No user id.");
    return false;
  }
  user = ZeroScore();
  CopyText(user.name, name, sizeof user.name);
  user.userId = userId;
  CopyText(user.cc, cc, sizeof user.cc);
  CopyText(user.fb, fb, sizeof user.fb);
  user.platform = SCORES_PLATFORM_LETTER;
  if (lastAdded.userId != 0 &&
      (lastAdded.userId != user.userId || std::strcmp(lastAdded.name, user.name) != 0 ||
       std::strcmp(lastAdded.cc, user.cc) != 0 || lastAdded.platform != user.platform))
    ClearLastAddedScore();
  return true;
}

void ScoresLocal::ClearLastAddedScore()
{
  lastAdded = ZeroScore();
}

const _ScoresScore* ScoresLocal::GetLastAddedScoreForUser() const
{
  return lastAdded.userId != 0 ? &lastAdded : nullptr;
}

int ScoresLocal::GetLastAddedScoreIndex() const
{
  if (lastAdded.userId == 0 || !scores)
    return -1;
  for (int i = 0; i < numScores; i++)
    if (std::memcmp(&scores[i], &lastAdded, SCORES_SCORE_IDENTITY_BYTES) == 0)
      return i;
  return -1;
}

const _ScoresScore* ScoresLocal::GetBestScoreForUser() const
{
  if (!setUp || user.userId == 0)
    return nullptr;
  const _ScoresScore* best = nullptr;
  for (int i = 0; i < numScores; i++)
  {
    const _ScoresScore& s = scores[i];
    if (s.userId == user.userId && std::strcmp(s.name, user.name) == 0 && std::strcmp(s.cc, user.cc) == 0 &&
        (!best || s.v1 >= best->v1))
      best = &s;
  }
  return best;
}

void ScoresLocal::RefuseFile(const char* why)
{
  // A damaged file is kept aside rather than deleted: the list starts empty, the bytes stay on disk.
  EngFileSetAside(fileName, why);
}

bool ScoresLocal::ReadScoresFromFile(char filterByRange)
{
  const char* fn = "ScoresLocal::ReadScoresFromFile";
  if (!setUp)
  {
    DebugErrorCode(fn, NSTP);
    return false;
  }
  numScores = 0;
  // No file yet: an empty list (nothing was ever saved here). One that is there but cannot be read
  // (a folder, no permission) is neither damaged nor empty: it stays as it is.
  const EngFileState state = EngFileGetState(fileName);
  if (state == ENG_FILE_MISSING)
    return true;
  if (state == ENG_FILE_UNREADABLE)
  {
    DebugError(fn, "Scores file <%s> cannot be read: kept as it is.", fileName);
    return false;
  }
  unsigned size = 0;
  unsigned char* data = static_cast<unsigned char*>(EngFileReadFileContentsToMemory(fileName, 0, 0, &size));
  if (!data)
  {
    // An empty file (a write cut short) is damaged like a short one: set aside, the list starts empty,
    // and new scores can be saved again.
    if (EngFileGetFileSize(fileName, 0) == 0)
    {
      RefuseFile("Scores file empty.");
      return true;
    }
    DebugError(fn, "Could not read <%s>.", fileName);
    return false;
  }
  if (size < kLocalHeader)
    RefuseFile("Scores file too short.");
  else
  {
    unsigned short version;
    int count;
    std::memcpy(&version, data, 2);
    std::memcpy(&count, data + 2, 4);
    if (version != fileVersion)
      RefuseFile((std::string("Bad version ") + std::to_string(version) + " found (not " +
                  std::to_string(fileVersion) + ").").c_str());
    else if (count < 0)
    {
      DebugError(fn, "Bad num scores (%d) in file.", count);
      RefuseFile("Bad count.");
    }
    else if (size - kLocalHeader != unsigned(count) * sizeof(_ScoresScore) ||
             unsigned(count) > (size - kLocalHeader) / sizeof(_ScoresScore))
      RefuseFile("Scores file size does not match its count.");
    else
    {
      _EngMiscDate today;
      EngMiscGetTodaysDate(&today);
      for (int i = 0; i < count; i++)
      {
        _ScoresScore s;
        std::memcpy(&s, data + kLocalHeader + size_t(i) * sizeof s, sizeof s);
        s.name[sizeof s.name - 1] = 0;
        s.cc[sizeof s.cc - 1] = 0;
        s.fb[sizeof s.fb - 1] = 0;
        if (!ScoresMainIsScoreValid(&s, 1))
          continue;
        if (filterByRange && !ScoresMainIsDateInRange(&today, &s.date, range))
          continue;
        if (!keepOtherYears && s.date.year != today.year)
          continue;
        if (numScores >= maxScores)
        {
          DebugError(fn, "Too many scores in file.");
          continue;
        }
        scores[numScores++] = s;
      }
    }
  }
  EngFree(data, 0, fn);
  return true;
}

int ScoresLocal::AddScore(int v1, int v2, unsigned v3, unsigned v4, char)
{
  const char* fn = "ScoresLocal::AddScore";
  if (!setUp)
  {
    DebugErrorCode(fn, NSTP);
    return -1;
  }
  if (user.userId == 0)
  {
    DebugError(fn, "User not setup.");
    return -1;
  }
  if (v1 <= 0)
  {
    DebugError(fn, "Bad value 1.");
    return -1;
  }
  ClearLastAddedScore();
  _ScoresScore s = user;
  s.v1 = v1;
  s.v2 = v2;
  s.v3 = v3;
  s.v4 = v4;
  EngMiscGetTodaysDate(&s.date);
  std::memset(s.f, 0, sizeof s.f);
  if (!SaveScoresWithNewScoreToFile(&s, 0))
    return -1;
  lastAdded = s;
  const int index = GetLastAddedScoreIndex();
  if (index < 0)
    DebugErrorCode(fn, IERR);
  return index;
}

bool ScoresLocal::RemoveAllLocalScoresForUser()
{
  if (!setUp)
  {
    DebugErrorCode("ScoresLocal::RemoveAllLocalScoresForUser", NSTP);
    return false;
  }
  if (user.userId == 0)
  {
    DebugError("ScoresLocal::RemoveAllLocalScoresForUser", "User not setup.");
    return false;
  }
  return SaveScoresWithNewScoreToFile(nullptr, 1);
}

bool ScoresLocal::SaveScoresWithNewScoreToFile(const _ScoresScore* score, char removeUser)
{
  const char* fn = "ScoresLocal::SaveScoresWithNewScoreToFile";
  if (!ReadScoresFromFile(0))
    return false;
  if (score)
  {
    if (!ScoresMainIsScoreValid(score, 1))
      return false;
    if (numScores < maxScores)
      scores[numScores++] = *score;
    else
    {
      int low = 0;
      for (int i = 1; i < numScores; i++)
        if (scores[i].v1 < scores[low].v1 ||
            (scores[i].v1 == scores[low].v1 && EngMiscIsDateBeforeDate(&scores[i].date, &scores[low].date)))
          low = i;
      scores[low] = *score;
    }
    std::stable_sort(scores, scores + numScores, SortsBefore);
  }
  else if (removeUser)
  {
    int kept = 0;
    for (int i = 0; i < numScores; i++)
      if (!(scores[i].userId == user.userId && std::strcmp(scores[i].name, user.name) == 0))
        scores[kept++] = scores[i];
    numScores = kept;
  }
  std::vector<unsigned char> out(kLocalHeader + size_t(numScores) * sizeof(_ScoresScore));
  std::memcpy(out.data(), &fileVersion, 2);
  std::memcpy(out.data() + 2, &numScores, 4);
  if (numScores > 0)
    std::memcpy(out.data() + kLocalHeader, scores, size_t(numScores) * sizeof(_ScoresScore));
  const bool saved = EngFileSaveAtomically(fileName, out.data(), unsigned(out.size()));
  if (!saved)
    DebugError(fn, "Could not save <%s>.", fileName);
  // The list shown is the period's: read the file again with the filter.
  ReadScoresFromFile(1);
  return saved;
}

// ================================================================================================
// The world list
// ================================================================================================

#include "EngInternetThread.h"
#include "EngMain.h"
#include "EngSettings.h"

namespace
{
constexpr int kCacheHeader = 22;  // u16 version, date and time (16), i32 count

int ReadTimeoutSeconds()
{
  const int seconds = EngSettingsGetInt("WebServiceTimeout", 15);
  return seconds >= 1 && seconds <= 120 ? seconds : 15;
}
}  // namespace

ScoresMain::ScoresMain()
{
  address = static_cast<char*>(EngMalloc(512, "ScoresMain::ScoresMain", 1));
}

ScoresMain::~ScoresMain()
{
  Shutdown();
  for (auto*& reader : readers)
  {
    delete reader;  // its destructor ends the transfer and waits for the worker
    reader = nullptr;
  }
  EngFree(address, 0, "ScoresMain::~ScoresMain");
}

void ScoresMain::Shutdown()
{
  if (updating)
    StopUpdating();
  EngFree(scores, 0, "ScoresMain::Shutdown");
  EngFree(received, 0, "ScoresMain::Shutdown");
  scores = nullptr;
  received = nullptr;
  numScores = 0;
  nextUpdate = 0.0;
  setUp = 0;
}

bool ScoresMain::Setup(_ScoresProgram prog, unsigned short version, int maximum, unsigned newSet, _ScoresRange newRange,
                       ScoresValidityCB cb, char automatic, unsigned refresh)
{
  const char* fn = "ScoresMain::Setup";
  Shutdown();
  if (maximum <= 0 || maximum > 10000 || prog == SCORES_PROGRAM_NONE || version == 0 || int(newRange) < 0 ||
      int(newRange) > 3 || refresh == 0 || !address)
  {
    DebugError(fn, "Bad parameters.");
    return false;
  }
  scores = static_cast<_ScoresScore*>(EngMalloc(unsigned(maximum) * sizeof(_ScoresScore), fn, 1));
  if (!scores)
  {
    DebugErrorCode(fn, OMEM);
    return false;
  }
  program = prog;
  gameVersion = version;
  maxScores = maximum;
  set = newSet;
  range = newRange;
  validity = cb;
  automaticUpdate = automatic;
  refreshMinutes = refresh;
  if (!ScoresMain_GetFileName(program, set, range, cacheName, sizeof cacheName))
    return false;
  setUp = 1;
  return true;
}

void ScoresMain::AdvanceRing()
{
  EngInternetThread*& slot = readers[current];
  if (!slot)
    return;
  if (!slot->IsThreadRunning())
  {
    delete slot;
    slot = nullptr;
    return;
  }
  const int next = (current + 1) % kNumReaders;
  if (readers[next])
  {
    readers[next]->Destroy();
    delete readers[next];
    readers[next] = nullptr;
  }
  slot->CancelReading();
  current = next;
}

void ScoresMain::StopUpdating()
{
  EngFree(received, 0, "ScoresMain::StopUpdating");
  received = nullptr;
  AdvanceRing();
  updating = 0;
}

bool ScoresMain::Update()
{
  const char* fn = "ScoresMain::Update";
  if (!setUp)
  {
    DebugErrorCode(fn, NSTP);
    return false;
  }
  if (updating)
    return true;
  AdvanceRing();
  receivedSize = 0;
  if (!received)
    received = static_cast<char*>(EngMalloc(kReceiveSize, fn, 1));
  if (!received)
  {
    DebugErrorCode(fn, OMEM);
    return false;
  }
  const std::string host = EngSettingsGetWebServiceAddress();
  if (!ScoresMainBuildRequest(host.c_str(), gameVersion, program, set, range, maxScores, address, 512))
  {
    StopUpdating();
    return false;
  }
  char name[16];
  std::snprintf(name, sizeof name, "SCMT%d", current);
  if (!readers[current])
    readers[current] = new EngInternetThread(name, 0);
  if (!readers[current]->StartReading(address, kReceiveSize, ReadTimeoutSeconds()))
  {
    DebugError(fn, "StartReading() failed");
    StopUpdating();
    return false;
  }
  updating = 1;
  nextUpdate = EngMainTime + double(refreshMinutes) * 60.0;
  return true;
}

bool ScoresMain::LoadCache()
{
  const char* fn = "ScoresMain::LoadCache";
  numScores = 0;
  if (program == SCORES_PROGRAM_TEST || !EngFilePathExists(cacheName))
    return false;
  unsigned size = 0;
  unsigned char* data = static_cast<unsigned char*>(EngFileReadFileContentsToMemory(cacheName, 0, 0, &size));
  if (!data)
    return false;
  bool ok = false;
  unsigned short version = 0;
  _EngMiscDateAndTime when{};
  int count = -1;
  if (size >= kCacheHeader)
  {
    std::memcpy(&version, data, 2);
    std::memcpy(&when, data + 2, 16);
    std::memcpy(&count, data + 18, 4);
  }
  _EngMiscDateAndTime now;
  EngMiscGetCurrentDateAndTime(&now);
  const long long fileMinutes = EngMiscIsDateValid(&when.date, 0) ? EngMiscGetMinutesFromDateAndTime(&when) : 0;
  const long long nowMinutes = EngMiscGetMinutesFromDateAndTime(&now);
  if (version == gameVersion && fileMinutes > 0 && nowMinutes - fileMinutes <= (long long)refreshMinutes &&
      count >= 0 && count < maxScores && size == kCacheHeader + unsigned(count) * sizeof(_ScoresScore))
  {
    ok = true;
    for (int i = 0; i < count; i++)
    {
      _ScoresScore s;
      std::memcpy(&s, data + kCacheHeader + size_t(i) * sizeof s, sizeof s);
      s.name[sizeof s.name - 1] = 0;
      s.cc[sizeof s.cc - 1] = 0;
      s.fb[sizeof s.fb - 1] = 0;
      if (validity && !validity(&s))
        continue;
      scores[numScores++] = s;
    }
    nextUpdate = EngMainTime + double((long long)refreshMinutes + fileMinutes - nowMinutes) * 60.0;
    // A cache exactly as old as the refresh time is used once, then thrown away.
    if (nowMinutes - fileMinutes >= (long long)refreshMinutes)
      EngFileDeleteIfExists(cacheName, 0);
  }
  else if (size > 0 && (size < kCacheHeader || (version == gameVersion && count >= 0 && count < maxScores &&
                                                size != kCacheHeader + unsigned(count) * sizeof(_ScoresScore))))
    DebugWarningFn(fn, "Damaged cache <%s> ignored.", cacheName);
  EngFree(data, 0, fn);
  return ok;
}

void ScoresMain::SaveCache()
{
  if (program == SCORES_PROGRAM_TEST)
    return;
  std::vector<unsigned char> out(kCacheHeader + size_t(numScores) * sizeof(_ScoresScore));
  _EngMiscDateAndTime now;
  std::memset(&now, 0, sizeof now);
  EngMiscGetCurrentDateAndTime(&now);
  std::memcpy(out.data(), &gameVersion, 2);
  std::memcpy(out.data() + 2, &now, 16);
  std::memcpy(out.data() + 18, &numScores, 4);
  if (numScores > 0)
    std::memcpy(out.data() + kCacheHeader, scores, size_t(numScores) * sizeof(_ScoresScore));
  if (!EngFileSaveAtomically(cacheName, out.data(), unsigned(out.size())))
    DebugError("ScoresMain::SaveCache", "Could not save <%s>.", cacheName);
}

int ScoresMain::UpdateIfNeeded(char force)
{
  if (!setUp)
    return 0;
  if (updating)
    return 1;
  if (force)
    nextUpdate = EngMainTime - 0.001;
  if (nextUpdate == 0.0)
  {
    nextUpdate = EngMainTime + 0.2;
    return 0;
  }
  if (EngMainTime < nextUpdate)
    return 0;
  if (LoadCache())
    return 2;
  if (automaticUpdate)
    return Update() ? 1 : 0;
  return 0;
}

int ScoresMain::IsUpdateFinished(int* result, const char** message)
{
  const char* fn = "ScoresMain::IsUpdateFinished";
  int dummy;
  if (!result)
    result = &dummy;
  if (message)
    *message = nullptr;
  if (!setUp)
  {
    *result = 0;
    return 0;
  }
  EngInternetThread* reader = readers[current];
  if (!updating || !reader)
  {
    *result = 0;
    return -1;
  }
  const int status = reader->GetReadingStatus(0.0);
  if (status == ENG_INTERNET_READ_IN_PROGRESS)
  {
    *result = 1;
    return 0;
  }
  if (status == ENG_INTERNET_READ_NONE)
  {
    *result = 0;
    StopUpdating();
    return -2;
  }
  if (status != ENG_INTERNET_READ_DONE)
  {
    DebugError(fn, "Update failed [%d]", status);
    *result = status;
    StopUpdating();
    // The list stays empty: the player is told why.
    if (message)
      *message = EngLanguagesGetStringOrDefault(
        "Scores_WorldListFailed", 0, "The world scores could not be read: the score server could not be reached.");
    return -1;
  }
  unsigned size = 0;
  char* data = reader->GetDataReadFreeWhenDone(&size);
  if (!data || size == 0 || size >= kReceiveSize)
  {
    DebugError(fn, !data || size == 0 ? "Update failed" : "Too much data read.");
    EngFree(data, 0, fn);
    *result = ENG_INTERNET_READ_ERROR;
    StopUpdating();
    return -2;
  }
  std::memcpy(received, data, size);
  received[size] = 0;
  receivedSize = size;
  EngFree(data, 0, fn);
  char* keep = received;
  received = nullptr;  // StopUpdating must not free the reply we are about to read
  AdvanceRing();
  updating = 0;
  nextUpdate = EngMainTime + double(refreshMinutes) * 60.0;
  received = keep;

  int ret = -1;
  if (size < 3)
  {
    DebugError(fn, "No data received");
    *result = ENG_INTERNET_READ_ERROR;
    return -2;
  }
  switch (ScoresMainGetReplyKind(received, size))
  {
    case SCORES_REPLY_LIST:
      numScores = ScoresMainParseList(received, size, scores, maxScores);
      SaveCache();
      *result = ENG_INTERNET_READ_DONE;
      ret = 1;
      break;
    case SCORES_REPLY_ERROR:
      DebugError(fn, "Error received: <%.64s>", received);
      *result = SCORES_READ_BAD_REPLY;
      break;
    case SCORES_REPLY_MESSAGE:
      DebugInfo("Main scores message received: <%.64s>", received);
      if (message)
        *message = received + 3;
      *result = ENG_INTERNET_READ_DONE;
      break;
    case SCORES_REPLY_VERSION:
    {
      int a = 0, b = 0, c = 0;
      if (std::sscanf(received + 3, "%d %d %d", &a, &b, &c) == 3 && a == int(gameVersion) && a < b)
        *result = SCORES_READ_NEWER_GAME;
      else
      {
        DebugError(fn, "Version problem: <%.64s>  <%d,%d> <%d> <%d>", received, a, b, c, int(gameVersion));
        *result = SCORES_READ_BAD_REPLY;
      }
      break;
    }
    default:
      DebugError(fn, "Invalid data received: <%.64s>", received);
      *result = SCORES_READ_BAD_REPLY;
      break;
  }
  return ret;
}

bool ScoresMain::DeleteScoresFile()
{
  return setUp && EngFileDeleteIfExists(cacheName, 0);
}

const _ScoresScore* ScoresMain::GetScore(int number) const
{
  if (numScores <= 0)
  {
    DebugError("ScoresMain::GetScore", "No scores");
    return nullptr;
  }
  if (number < 0 || number >= numScores)
  {
    DebugError("ScoresMain::GetScore", "Bad num %d (%d)", number, numScores);
    return nullptr;
  }
  return &scores[number];
}

const _ScoresScore* ScoresMain::GetScoresList(char logWhenEmpty) const
{
  if (numScores <= 0 && logWhenEmpty)
    DebugError("ScoresMain::GetScoresList", "No scores");
  return scores;
}

// ================================================================================================
// Submitting a score
// ================================================================================================

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngJson.h"
#include "MWin.h"

namespace
{
const char* const kSubmitPath = "/cgi-bin/common/scores/Scores.fcgi";

const char* Text(const char* token, const char* english)
{
  return EngLanguagesGetStringOrDefault(token, english);
}

// Shows a popup when an interface is given, is on and shows no other popup.
struct SubmitMessages
{
  MWin* mwin;
  bool CanShow() const { return mwin && mwin->IsOn() && !mwin->IsPopupOn(); }
  void Show(const std::string& title, const std::string& message, double autoClose = 0.0) const
  {
    if (!CanShow())
      return;
    if (autoClose > 0.0)
      mwin->PopupMessageForTime(title.empty() ? nullptr : title.c_str(), message.c_str(), autoClose, 1);
    else if (title.empty())
      mwin->PopupMessageNoTitle(message.c_str());
    else
      mwin->PopupMessage(title.c_str(), message.c_str());
  }
};
}  // namespace

std::string ScoresBuildSubmissionJson(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* s)
{
  if (!s)
    return std::string();
  try
  {
    json::Object o;
    const char plat[2] = {SCORES_PLATFORM_LETTER, 0};
    char name[sizeof s->name], cc[sizeof s->cc], fb[sizeof s->fb];
    CopyText(name, s->name, sizeof name);
    CopyText(cc, s->cc, sizeof cc);
    CopyText(fb, s->fb, sizeof fb);
    bool ok = EngJsonAddStringToObject(o, "ac", "Sub") && EngJsonAddInt32ToObject(o, "ver", 1) &&
              EngJsonAddInt32ToObject(o, "prog", int(program)) && EngJsonAddInt32ToObject(o, "gver", gameVersion) &&
              EngJsonAddUInt32ToObject(o, "set", set) && EngJsonAddInt32ToObject(o, "uid", s->userId) &&
              EngJsonAddStringToObject(o, "name", name) && EngJsonAddStringToObject(o, "cc", cc) &&
              EngJsonAddStringToObject(o, "fb", fb) && EngJsonAddInt32ToObject(o, "v1", s->v1) &&
              EngJsonAddInt32ToObject(o, "v2", s->v2) && EngJsonAddUInt32ToObject(o, "v3", s->v3) &&
              EngJsonAddUInt32ToObject(o, "v4", s->v4);
    static const char* const kF[4] = {"f1", "f2", "f3", "f4"};
    for (int i = 0; i < 4 && ok; i++)
      ok = EngJsonAddInt32ToObject(o, kF[i], int((signed char)s->f[i]));
    // Signed with the session of the player's account ("tk", empty when not signed in): the service
    // takes a score under a name only from that name's session.
    ok = ok && EngJsonAddUInt32ToObject(o, "date", ScoresDateAsNumber(&s->date)) &&
         EngJsonAddStringToObject(o, "plat", plat) &&
         EngJsonAddStringToObject(o, "tk", Account_GetSessionToken(name).c_str());
    if (!ok)
      return std::string();
    char* text = EngJsonWriteObjectToString(o);
    if (!text)
      return std::string();
    std::string out(text);
    EngFree(text, 0, "ScoresBuildSubmissionJson");
    return out;
  }
  catch (const std::exception& e)
  {
    DebugError("ScoresBuildSubmissionJson", "json::Exception <%s>", e.what());
    return std::string();
  }
}

_ScoresSubmitResult ScoresJudgeSubmitReply(const char* reply, unsigned size, unsigned short gameVersion,
                                           int* minimumScore, std::string* title, std::string* message)
{
  const char* fn = "ScoresSubmitScore";
  std::string t, m;
  _ScoresSubmitResult result = SCORES_SUBMIT_FAILED;
  const std::string text = reply ? std::string(reply, std::min(size, 16u)) : std::string();
  const std::string arg = text.size() > 3 ? text.substr(3) : std::string();
  if (text.size() < 3)
  {
    DebugError(fn, "Problem submitting [%s].", text.empty() ? "(no data)" : text.c_str());
    m = Text("Score_InternetProblemCommunicating", "Problem encountered communicating with Korrin");
    result = SCORES_SUBMIT_COMMS;
  }
  else if (text[0] == ' ' && text[1] == 'A')
  {
    t = Text("Scores_Congratulations", "Congratulations!");
    m = Text("Score_SubmittedScore", "Your score was submitted successfully!");
    result = SCORES_SUBMIT_SUBMITTED;
  }
  else if (text[0] == ' ' && text[1] == 'B')
  {
    const int minimum = std::atoi(arg.c_str());
    if (minimumScore)
      *minimumScore = minimum;
    t = Text("Common_Sorry", "Sorry");
    m = std::string(Text("Score_InternetScoreTooLowMinIs",
                         "Your score is too low for the internet high scores list.\n\nThe current minimum score "
                         "needed is:")) +
        " " + std::to_string(minimum);
    result = SCORES_SUBMIT_TOO_LOW;
  }
  else if (text[0] == ' ' && text[1] == 'D')
  {
    m = Text("Score_BetterScoreExists", "You have already submitted as good a score or better.");
    result = SCORES_SUBMIT_BETTER_EXISTS;
  }
  else if (text[0] == ' ' && text[1] == 'V')
  {
    unsigned seen = 0, latest = 0;
    std::sscanf(arg.c_str(), "%u %u", &seen, &latest);
    char buf[128];
    if (seen != gameVersion)
      std::snprintf(buf, sizeof buf, "Problem reading high scores list  [GV%d > CGV%d]", gameVersion, seen);
    else if (latest == gameVersion)
      std::snprintf(buf, sizeof buf, "Problem reading high scores list  [V SAME %d]", gameVersion);
    else if (latest < gameVersion)
      std::snprintf(buf, sizeof buf, "Problem reading high scores list  [V%d > V%u]", gameVersion, latest);
    else
      buf[0] = 0;
    if (buf[0])
    {
      t = Text("Common_Error", "Error");
      m = buf;
    }
    else
    {
      m = Text("Scores_OldVersionNormal", "This game is out of date - you need to download the latest version.");
      result = SCORES_SUBMIT_OUT_OF_DATE;
    }
  }
  else if (text[0] == ' ' && text[1] == 'X')
  {
    DebugError(fn, "CE: %s", arg.c_str());
    t = Text("Common_Sorry", "Sorry");
    m = "There was a problem submitting your score.";
  }
  else
  {
    DebugError(fn, "CE: Unknown [%s].", text.c_str());
    t = Text("Common_Sorry", "Sorry");
    m = "Unknown problem while submitting.";
  }
  if (title)
    *title = t;
  if (message)
    *message = m;
  return result;
}

_ScoresSubmitResult ScoresSubmitScore(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* score, MWin* mwin, int* minimumScore)
{
  const char* fn = "ScoresSubmitScore";
  const SubmitMessages ui{mwin};
  if (!score)
  {
    DebugError(fn, "Parameters error");
    ui.Show(Text("Common_InternalError", "Internal Error"), Text("Common_InternalError", "Internal Error"));
    return SCORES_SUBMIT_FAILED;
  }
  if (!ScoresMainIsScoreValid(score, 0))
  {
    ui.Show("Error", "Internal Error 1");
    return SCORES_SUBMIT_FAILED;
  }
  if (!EngInternetIsConnected())
  {
    ui.Show("", Text("Misc_NoInternetConnection", "No connection to internet found"));
    return SCORES_SUBMIT_NO_INTERNET;
  }
  const std::string body = ScoresBuildSubmissionJson(program, gameVersion, set, score);
  if (body.empty())
  {
    ui.Show("Error", "Internal Error 2");
    return SCORES_SUBMIT_FAILED;
  }
  const std::string key = EngSettingsGetString("KeyScores", "MATCHK_R73");
  char* encoded = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), body.data(), unsigned(body.size()), 0, 0,
                                                             nullptr);
  if (!encoded)
  {
    ui.Show("Error", "Internal Error 4");
    return SCORES_SUBMIT_FAILED;
  }
  if (ui.CanShow())
    mwin->PopupFlashMessage(nullptr, Text("Score_SubmittingScore", "Submitting your score..."));
  const std::string url = EngSettingsGetWebServiceAddress() + kSubmitPath;
  CurlInterface curl("ScoresSub");
  const char ok = curl.DownloadFromUrlWithPost(url.c_str(), nullptr, 17, encoded, unsigned(std::strlen(encoded)) + 1, 0,
                                               ReadTimeoutSeconds(), nullptr);
  EngFree(encoded, 0, fn);
  const char* data = ok ? curl.GetDownloadedData() : nullptr;
  const unsigned size = data ? curl.GetDownloadedDataSize() : 0;
  std::string title, message;
  const _ScoresSubmitResult result = ScoresJudgeSubmitReply(data, size, gameVersion, minimumScore, &title, &message);
  const double autoClose = result == SCORES_SUBMIT_SUBMITTED || result == SCORES_SUBMIT_BETTER_EXISTS ? 3.0 : 0.0;
  ui.Show(title, message, autoClose);
  return result;
}
