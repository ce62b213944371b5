// ScoresWorld.cpp - the world high-score list: the web service's replies, the list's fetching and
// cache, and submitting a score (see Scores.h).
//
// Index
//   1. World-list replies
//   2. The world list
//   3. Submitting a score
#include "Scores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "AccountWeb.h"
#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngInternetThread.h"
#include "EngJson.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngText.h"
#include "MWin.h"

// ================================================================================================
// 1. World-list replies
// ================================================================================================

ScoresReplyKind ScoresMainGetReplyKind(const char* data, unsigned size)
{
  // The kind is told by the first three bytes, so a shorter reply cannot be judged. The data need
  // not end in a zero.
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
// Both limits are included, and out is left untouched on failure.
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
  *s = ScoresZeroScore();
  // The caller makes sure of at least ten fields; further ones are ignored. The limits follow the
  // types the values are stored in, and an id of 0 is refused because it stands for no player. The
  // limit 0xffffffff needs a long of 64 bits.
  long v1, v2, v3, v4, uid, year, month, day;
  if (!ParseLong(f[0], 0, 0x7fffffffL, &v1) || !ParseLong(f[1], -0x7fffffffL - 1, 0x7fffffffL, &v2) ||
      !ParseLong(f[2], 0, 0xffffffffL, &v3) || !ParseLong(f[3], 0, 0xffffffffL, &v4) ||
      !ParseLong(f[4], 1, 0xffff, &uid))
    return false;
  // A text that is too long makes the whole entry invalid instead of being cut.
  if (f[5].empty() || f[5].size() > 31 || !IsTwoLetterCode(f[6]) || f[7].empty() || f[7].size() > 19)
    return false;
  // Read by position, with the separators at 4 and 7 not looked at: 2031-04-09 gives year 2031,
  // month 4 and day 9.
  const std::string& d = f[8];
  if (d.size() != 10 || !ParseLong(d.substr(0, 4), 2000, 9999, &year) || !ParseLong(d.substr(5, 2), 1, 12, &month) ||
      !ParseLong(d.substr(8, 2), 1, 31, &day) || f[9].empty())
    return false;
  s->v1 = int(v1);
  s->v2 = int(v2);
  s->v3 = unsigned(v3);
  s->v4 = unsigned(v4);
  s->userId = (unsigned short)uid;
  // Blanks separate the fields of a line, so a name carries underscores in their place: Red_Fox
  // becomes Red Fox.
  std::string name = f[5];
  std::replace(name.begin(), name.end(), '_', ' ');
  ScoresCopyText(s->name, name.c_str(), sizeof s->name);
  ScoresCopyText(s->cc, f[6].c_str(), sizeof s->cc);
  ScoresCopyText(s->fb, f[7].c_str(), sizeof s->fb);
  s->date.year = int(year);
  s->date.month = char(month);
  s->date.day = char(day);
  s->platform = f[9][0];
  return true;
}
}  // namespace

// Fills out from the front and returns how many entries it holds, at most maximum. A faulty line
// is skipped without ending the list; count then stays put, so the next good line overwrites the
// same slot.
int ScoresMainParseList(const char* data, unsigned size, _ScoresScore* out, int maximum)
{
  if (ScoresMainGetReplyKind(data, size) != SCORES_REPLY_LIST || !out || maximum <= 0)
    return 0;
  int count = 0;
  // Skips the three bytes that mark a list reply.
  unsigned pos = 3;
  while (pos < size && count < maximum)
  {
    const char* start = data + pos;
    const void* nl = std::memchr(start, '\n', size - pos);
    if (!nl)
      break;  // a last line without a line feed ends the list
    const std::string line(start, static_cast<const char*>(nl));
    // One more for the line feed, which is not part of the line.
    pos += unsigned(line.size()) + 1;
    // Each of these ends the whole list, not just this line.
    if (line.empty() || line[0] == '*' || line.find('\0') != std::string::npos)
      break;
    std::vector<std::string> fields;
    size_t from = 0;
    // Splits at every single blank, so two blanks in a row give an empty field between them and a
    // blank at the end gives an empty last field.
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
      // At most 64 characters go to the log, as the line comes from the network and may be long.
      DebugError("ScoresMainParseList", "Invalid line received: <%.64s>", line.c_str());
      continue;
    }
    if (ParseEntryLine(fields, &out[count]))
      count++;
  }
  return count;
}

// Builds the address of a list request into the caller's buffer. A maximum of 100 ends it with
// sp=1&ep=99.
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
  // snprintf returns the length the full text would have, so a value of length or more means the
  // address was cut and must not be used.
  return n > 0 && n < length;
}

// ================================================================================================
// 2. The world list
// ================================================================================================

namespace
{
// LoadCache and SaveCache share these offsets: the version at 0, the date and time at 2 and the
// count at 18. The entries follow as raw _ScoresScore bytes, so a change to that struct changes
// the file format too.
constexpr int kCacheHeader = 22;  // u16 version, date and time (16), i32 count

// A setting outside 1 to 120 falls back to 15 and is not moved to the nearer limit: 300 gives 15,
// not 120.
int ReadTimeoutSeconds()
{
  const int seconds = EngSettingsGetInt("WebServiceTimeout", 15);
  return seconds >= 1 && seconds <= 120 ? seconds : 15;
}
}  // namespace

// The 512 bytes must match the length that Update passes to ScoresMainBuildRequest. A failed
// allocation shows up in Setup, which refuses to work without the buffer.
ScoresMain::ScoresMain()
{
  address = static_cast<char*>(EngMalloc(512, "ScoresMain::ScoresMain", 1));
}

ScoresMain::~ScoresMain()
{
  // Comes before the readers are deleted, because stopping a running update still works on them.
  Shutdown();
  for (auto*& reader : readers)
  {
    delete reader;  // its destructor ends the transfer and waits for the worker
    reader = nullptr;
  }
  EngFree(address, 0, "ScoresMain::~ScoresMain");
}

// Brings the object back to its state before Setup but keeps the readers and the address buffer,
// so it can be set up again. The pointers are cleared so that a second call, such as the
// destructor's, does not free them twice.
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
  // The old list goes first, before the parameters are checked, so a failed Setup leaves the
  // object not set up and without the earlier list.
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
  // The size of the scores array in entries. ScoresMainParseList and LoadCache both stop within
  // it.
  maxScores = maximum;
  set = newSet;
  range = newRange;
  validity = cb;
  automaticUpdate = automatic;
  refreshMinutes = refresh;
  // The file name depends on program, set and range but not on the game version, which is why the
  // version is stored in the file and compared by LoadCache.
  if (!ScoresMain_GetFileName(program, set, range, cacheName, sizeof cacheName))
    return false;
  // Set last, so the other methods refuse to work until everything above has succeeded.
  setUp = 1;
  return true;
}

// Leaves readers[current] null, ready for a new reader. A finished reader is deleted on the spot.
// One still running is told to cancel and stays in its slot while current moves on, so a new
// download need not wait for it. This needs at least two slots; with one, next would be the
// running reader itself.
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
  // The next slot may still hold a reader cancelled on an earlier round. It has to end before the
  // slot is used again.
  if (readers[next])
  {
    readers[next]->Destroy();
    delete readers[next];
    readers[next] = nullptr;
  }
  slot->CancelReading();
  current = next;
}

// Gives up the current download together with its buffer. nextUpdate is left alone, so after a
// failure the next automatic attempt waits for the time that Update had set.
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
  // A download already on its way counts as success, and no second one is started.
  if (updating)
    return true;
  // Clears the current slot, so a new reader is created below instead of reusing one that has
  // already run.
  AdvanceRing();
  receivedSize = 0;
  // The buffer of the previous reply is kept after a finished update and is used again here.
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
  // Set at the start as well as at the end, so a failed download is not repeated at once: with 60
  // minutes the next try is 3600 seconds away.
  nextUpdate = EngMainTime + double(refreshMinutes) * 60.0;
  return true;
}

// True means that the cache was taken, even when it holds no entries. The list is emptied first,
// so on false the old scores are gone as well.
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
  // Stays false for a cache that is too old or from another game version, without a word in the
  // log. A file of the wrong size is logged as damaged below.
  bool ok = false;
  unsigned short version = 0;
  _EngMiscDateAndTime when{};
  // Stays -1 when the file is shorter than its header, which fails the count check below.
  int count = -1;
  if (size >= kCacheHeader)
  {
    std::memcpy(&version, data, 2);
    std::memcpy(&when, data + 2, 16);
    std::memcpy(&count, data + 18, 4);
  }
  _EngMiscDateAndTime now;
  EngMiscGetCurrentDateAndTime(&now);
  // An invalid date becomes 0, which the check below refuses.
  const long long fileMinutes = EngMiscIsDateValid(&when.date, 0) ? EngMiscGetMinutesFromDateAndTime(&when) : 0;
  const long long nowMinutes = EngMiscGetMinutesFromDateAndTime(&now);
  // With a refresh time of 60 minutes a file 45 minutes old is taken and one of 61 is not. The
  // size must fit the count exactly, so the loop below cannot read past the data.
  if (version == gameVersion && fileMinutes > 0 && nowMinutes - fileMinutes <= (long long)refreshMinutes &&
      count >= 0 && count < maxScores && size == kCacheHeader + unsigned(count) * sizeof(_ScoresScore))
  {
    ok = true;
    for (int i = 0; i < count; i++)
    {
      _ScoresScore s;
      // Copied out because the entries begin at byte 22, which need not suit the struct's
      // alignment. The closing zeros are then forced, as the file's bytes may lack them.
      std::memcpy(&s, data + kCacheHeader + size_t(i) * sizeof s, sizeof s);
      s.name[sizeof s.name - 1] = 0;
      s.cc[sizeof s.cc - 1] = 0;
      s.fb[sizeof s.fb - 1] = 0;
      if (validity && !validity(&s))
        continue;
      // Refused entries leave no gap, so numScores can end up below count.
      scores[numScores++] = s;
    }
    // The next look falls due when this cache expires: 60 minutes of refresh less an age of 45
    // leaves 15, or 900 seconds. At an age of exactly 60 it is due at once, and without the
    // deletion below the next look would find the same file again.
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

// Stamps the list with the present time, from which LoadCache works out its age. An empty list is
// saved too, so it also lasts for the refresh time. A failed save is only logged; the list in
// memory stays usable.
void ScoresMain::SaveCache()
{
  if (program == SCORES_PROGRAM_TEST)
    return;
  std::vector<unsigned char> out(kCacheHeader + size_t(numScores) * sizeof(_ScoresScore));
  _EngMiscDateAndTime now;
  // Sixteen raw bytes of this go into the file, so those the call below does not set are written
  // as 0.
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

// Meant to be called again and again. Returns 1 while a download runs, 2 when the cache has just
// filled the list, and 0 when nothing is due or nothing could be started.
int ScoresMain::UpdateIfNeeded(char force)
{
  if (!setUp)
    return 0;
  if (updating)
    return 1;
  // Puts the due time just behind the present, which also skips the first wait below. A cache that
  // is still fresh is used even then.
  if (force)
    nextUpdate = EngMainTime - 0.001;
  // 0 means that nobody has looked since Setup. The first look only sets a time 0.2 seconds ahead,
  // so a list replaced sooner than that starts no download.
  if (nextUpdate == 0.0)
  {
    nextUpdate = EngMainTime + 0.2;
    return 0;
  }
  if (EngMainTime < nextUpdate)
    return 0;
  if (LoadCache())
    return 2;
  // Without automatic updates the list stays empty here until Update is called directly.
  if (automaticUpdate)
    return Update() ? 1 : 0;
  return 0;
}

// Returns 0 while the download runs or without a Setup, 1 for a new list, and -1 or -2 when it
// ended without one. Each end is reported once: updating is then off and a further call gives -1
// with result 0, so the caller must stop polling at the first value other than 0.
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
  // The reader has nothing under way, which gives -2 and no message for the player.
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
  // The data is ours from here on, so each path below has to free it.
  char* data = reader->GetDataReadFreeWhenDone(&size);
  // A size equal to kReceiveSize is refused too, because the closing zero added below needs one
  // byte.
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
  // The finished reader is let go before the reply is judged, so whatever the reply says, the
  // object is ready for another Update.
  AdvanceRing();
  updating = 0;
  // Counts the refresh time anew from the end of the download.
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
      // A list without a single valid entry still counts as a success and is cached.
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
      // Skips the three bytes that mark a message. The pointer leads into the receive buffer, so
      // the caller must copy the text before the next Update or Shutdown. The return value stays
      // -1, since no list came.
      if (message)
        *message = received + 3;
      *result = ENG_INTERNET_READ_DONE;
      break;
    case SCORES_REPLY_VERSION:
    {
      // The first number must be our own version and the second a higher one: with version 300,
      // the numbers 300 310 1 mean a newer game, while 300 300 1 is a bad reply. The third must be
      // present but is merely logged.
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

// Removes the file alone. The list in memory and the time of the next look stay as they are.
bool ScoresMain::DeleteScoresFile()
{
  return setUp && EngFileDeleteIfExists(cacheName, 0);
}

// The pointer leads into the list itself, so it must not be kept across an update, a new Setup or
// Shutdown.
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

// After Setup the array exists even without scores, so a caller must go by the number of scores
// and not by a null pointer.
const _ScoresScore* ScoresMain::GetScoresList(char logWhenEmpty) const
{
  if (numScores <= 0 && logWhenEmpty)
    DebugError("ScoresMain::GetScoresList", "No scores");
  return scores;
}

// ================================================================================================
// 3. Submitting a score
// ================================================================================================

namespace
{
const char* const kSubmitPath = "/cgi-bin/common/scores/Scores.fcgi";

const char* SubmitText(const char* token, const char* english)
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
    // A time above 0 gives a popup that closes by itself, with or without a title. Otherwise it
    // stays until the player closes it.
    if (autoClose > 0.0)
      mwin->PopupMessageForTime(title.empty() ? nullptr : title.c_str(), message.c_str(), autoClose, 1);
    else if (title.empty())
      mwin->PopupMessageNoTitle(message.c_str());
    else
      mwin->PopupMessage(title.c_str(), message.c_str());
  }
};
}  // namespace

// Returns the text of one submission, or an empty string on any failure, so the caller has a
// single case to test.
std::string ScoresBuildSubmissionJson(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* s)
{
  if (!s)
    return std::string();
  // The JSON library may throw. Nothing derived from std::exception gets past this function.
  try
  {
    json::Object o;
    const char plat[2] = {SCORES_PLATFORM_LETTER, 0};
    char name[sizeof s->name], cc[sizeof s->cc], fb[sizeof s->fb];
    // The copies are sure to end in a zero, which the fields of a score handed in from elsewhere
    // may lack.
    ScoresCopyText(name, s->name, sizeof name);
    ScoresCopyText(cc, s->cc, sizeof cc);
    ScoresCopyText(fb, s->fb, sizeof fb);
    // The chain stops at the first value that cannot be added, and ok then also skips the loop and
    // the last fields.
    bool ok = EngJsonAddStringToObject(o, "ac", "Sub") && EngJsonAddInt32ToObject(o, "ver", 1) &&
              EngJsonAddInt32ToObject(o, "prog", int(program)) && EngJsonAddInt32ToObject(o, "gver", gameVersion) &&
              EngJsonAddUInt32ToObject(o, "set", set) && EngJsonAddInt32ToObject(o, "uid", s->userId) &&
              EngJsonAddStringToObject(o, "name", name) && EngJsonAddStringToObject(o, "cc", cc) &&
              EngJsonAddStringToObject(o, "fb", fb) && EngJsonAddInt32ToObject(o, "v1", s->v1) &&
              EngJsonAddInt32ToObject(o, "v2", s->v2) && EngJsonAddUInt32ToObject(o, "v3", s->v3) &&
              EngJsonAddUInt32ToObject(o, "v4", s->v4);
    static const char* const kF[4] = {"f1", "f2", "f3", "f4"};
    // The bytes are sent as signed numbers: 255 goes out as -1.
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
    // Copied so that the library's buffer can be freed here and the caller owns a plain string.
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

// Turns the service's reply into a result and the player's texts, without touching the network or
// the screen. The title and message are overwritten whenever their pointers are given, and an
// empty title means a popup without one.
_ScoresSubmitResult ScoresJudgeSubmitReply(const char* reply, unsigned size, unsigned short gameVersion,
                                           int* minimumScore, std::string* title, std::string* message)
{
  const char* fn = "ScoresSubmitScore";
  std::string t, m;
  _ScoresSubmitResult result = SCORES_SUBMIT_FAILED;
  // At most 16 bytes are looked at and copied, so the reply needs no closing zero. That leaves up
  // to 13 characters after the three-byte mark.
  const std::string text = reply ? std::string(reply, std::min(size, 16u)) : std::string();
  const std::string arg = text.size() > 3 ? text.substr(3) : std::string();
  // No reply at all lands here too, as it became an empty text above.
  if (text.size() < 3)
  {
    DebugError(fn, "Problem submitting [%s].", text.empty() ? "(no data)" : text.c_str());
    m = SubmitText("Score_InternetProblemCommunicating",
                   "Your score could not be sent: the score server could not be reached.\n\nPress Submit later to send it.");
    result = SCORES_SUBMIT_COMMS;
  }
  else if (text[0] == ' ' && text[1] == 'A')
  {
    t = SubmitText("Scores_Congratulations", "Congratulations!");
    m = SubmitText("Score_SubmittedScore", "Your score was submitted successfully!");
    result = SCORES_SUBMIT_SUBMITTED;
  }
  else if (text[0] == ' ' && text[1] == 'B')
  {
    // A reply of B with 1200 gives 1200; without a number atoi gives 0. This is the one place that
    // writes minimumScore, so the caller must set a starting value.
    const int minimum = std::atoi(arg.c_str());
    if (minimumScore)
      *minimumScore = minimum;
    t = SubmitText("Common_Sorry", "Sorry");
    m = std::string(SubmitText("Score_InternetScoreTooLowMinIs",
                         "Your score is too low for the internet high scores list.\n\nThe current minimum score "
                         "needed is:")) +
        " " + std::to_string(minimum);
    result = SCORES_SUBMIT_TOO_LOW;
  }
  else if (text[0] == ' ' && text[1] == 'D')
  {
    m = SubmitText("Score_BetterScoreExists", "You have already submitted as good a score or better.");
    result = SCORES_SUBMIT_BETTER_EXISTS;
  }
  else if (text[0] == ' ' && text[1] == 'V')
  {
    // Numbers that cannot be read stay 0 and lead to the first error text below. For game version
    // 300, a reply of 300 310 means out of date. With 290 310 the service saw another version than
    // ours, and 300 300 contradicts itself; both keep SCORES_SUBMIT_FAILED.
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
    // An empty buf marks the one plain case: our version was seen correctly and a later one
    // exists.
    if (buf[0])
    {
      t = SubmitText("Common_Error", "Error");
      m = buf;
    }
    else
    {
      m = SubmitText("Scores_OldVersionNormal", "This game is out of date - you need to download the latest version.");
      result = SCORES_SUBMIT_OUT_OF_DATE;
    }
  }
  else if (text[0] == ' ' && text[1] == 'X')
  {
    // The service's refusals that have a meaning for the player; the score waits to be sent again.
    static const struct
    {
      const char* code;
      _ScoresSubmitResult result;
      const char* token;
      const char* english;
    } kRefusals[] = {
        {"NOTK", SCORES_SUBMIT_SIGN_IN_ENDED, "Score_SignInEnded",
         "Your score was not sent: the server no longer accepts your sign-in (the account's password may have "
         "changed).\n\nSign in again (Network Game offers it), then press Submit to send the score."},
        {"NODB", SCORES_SUBMIT_FAILED, "Score_ServerNotStoring",
         "The server could not store scores just now.\n\nPress Submit later to send your score."},
        {"LIMT", SCORES_SUBMIT_FAILED, "Score_TooManyLists",
         "Your score was not sent: your account has scores in as many lists as the server keeps for one "
         "player."},
    };
    DebugError(fn, "CE: %s", arg.c_str());
    t = SubmitText("Common_Sorry", "Sorry");
    // The general text, which stays together with SCORES_SUBMIT_FAILED when no code in the table
    // matches.
    m = SubmitText("Score_NotSubmitted", "There was a problem submitting your score.\n\nPress Submit later to try again.");
    // The code is compared as the beginning of the argument, so a line feed or more text behind it
    // does no harm.
    for (const auto& r : kRefusals)
      if (arg.compare(0, std::strlen(r.code), r.code) == 0)
      {
        m = SubmitText(r.token, r.english);
        result = r.result;
      }
  }
  else
  {
    DebugError(fn, "CE: Unknown [%s].", text.c_str());
    t = SubmitText("Common_Sorry", "Sorry");
    m = "Unknown problem while submitting.";
  }
  if (title)
    *title = t;
  if (message)
    *message = m;
  return result;
}

// Checks the score, the connection and the body in turn, sends the body and shows the outcome. It
// works on the caller's thread and returns only when the transfer has ended or failed. Each way
// out tries to show a popup, which needs an interface that is free to show one.
_ScoresSubmitResult ScoresSubmitScore(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* score, MWin* mwin, int* minimumScore)
{
  const char* fn = "ScoresSubmitScore";
  const SubmitMessages ui{mwin};
  if (!score)
  {
    DebugError(fn, "Parameters error");
    ui.Show(SubmitText("Common_InternalError", "Internal Error"), SubmitText("Common_InternalError", "Internal Error"));
    return SCORES_SUBMIT_FAILED;
  }
  if (!ScoresMainIsScoreValid(score, 0))
  {
    ui.Show("Error", "Internal Error 1");
    return SCORES_SUBMIT_FAILED;
  }
  if (!EngInternetIsConnected())
  {
    ui.Show("", SubmitText("Misc_NoInternetConnection", "No connection to internet found"));
    return SCORES_SUBMIT_NO_INTERNET;
  }
  const std::string body = ScoresBuildSubmissionJson(program, gameVersion, set, score);
  if (body.empty())
  {
    ui.Show("Error", "Internal Error 2");
    return SCORES_SUBMIT_FAILED;
  }
  const std::string key = EngSettingsGetString("KeyScores", "MATCHK_R73");
  // The result is a text of its own that ends in a zero: its length is measured below, and it must
  // be freed after the transfer.
  char* encoded = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), body.data(), unsigned(body.size()), 0, 0,
                                                             nullptr);
  if (!encoded)
  {
    ui.Show("Error", "Internal Error 4");
    return SCORES_SUBMIT_FAILED;
  }
  // CanShow also rules out a null mwin, which is used directly here.
  if (ui.CanShow())
    mwin->PopupFlashMessage(nullptr, SubmitText("Score_SubmittingScore", "Submitting your score..."));
  const std::string url = EngSettingsGetWebServiceAddress() + kSubmitPath;
  CurlInterface curl("ScoresSub");
  // The length includes the closing zero, so that byte is sent along with the text.
  const char ok = curl.DownloadFromUrlWithPost(url.c_str(), nullptr, 17, encoded, unsigned(std::strlen(encoded)) + 1, 0,
                                               ReadTimeoutSeconds(), nullptr);
  EngFree(encoded, 0, fn);
  // A failed transfer becomes null with size 0, which ScoresJudgeSubmitReply reports as
  // SCORES_SUBMIT_COMMS. The data is read while curl still exists.
  const char* data = ok ? curl.GetDownloadedData() : nullptr;
  const unsigned size = data ? curl.GetDownloadedDataSize() : 0;
  std::string title, message;
  const _ScoresSubmitResult result = ScoresJudgeSubmitReply(data, size, gameVersion, minimumScore, &title, &message);
  // The account code is told which name's session was refused. It is the name under which
  // ScoresBuildSubmissionJson fetched the session token.
  if (result == SCORES_SUBMIT_SIGN_IN_ENDED)
  {
    char name[sizeof score->name];
    ScoresCopyText(name, score->name, sizeof name);
    Account_SessionRefused(name);
  }
  // Outcomes that ask nothing of the player close after 3 seconds. The others stay open, as they
  // say what went wrong or what to do next.
  const double autoClose = result == SCORES_SUBMIT_SUBMITTED || result == SCORES_SUBMIT_BETTER_EXISTS ? 3.0 : 0.0;
  ui.Show(title, message, autoClose);
  return result;
}
