// Scores.h - the mini-games' high-score lists: the local list kept in a file of the user-data folder
// (all players of this computer) and the pieces of the world list read from the web service (the reply
// parser and the cache and file names).
//
// A score record is written byte for byte into the local file and the world-list cache, so its layout
// below is a file format (little-endian, 88 bytes). Both files come from the disk and are checked as
// outside input: a file whose size does not match its count, or of another version, is refused with a
// log line and moved aside (".bad") so the player's data is never silently destroyed.
// Scores.cpp holds what both lists share, ScoresLocal.cpp the local list, ScoresWorld.cpp the world list.
// Main thread only.
#pragma once

#include <cstddef>
#include <bit>

#include <string>

#include "EngTypes.h"

#pragma pack(push, 4)
struct _ScoresScore
{
  int v1;                // the score; above 0
  int v2;                // 0 or more
  unsigned v3;
  unsigned v4;
  _EngMiscDate date;     // the day the score was made (8 bytes with its padding)
  unsigned short userId; // not 0
  char name[32];
  char cc[3];
  char fb[20];
  char platform;
  unsigned char f[4];    // each 0..9
  char padding[2];
};
#pragma pack(pop)

static_assert(sizeof(_EngMiscDate) == 8);
static_assert(sizeof(_ScoresScore) == 88);
static_assert(offsetof(_ScoresScore, date) == 16 && offsetof(_ScoresScore, userId) == 24);
static_assert(offsetof(_ScoresScore, name) == 26 && offsetof(_ScoresScore, cc) == 58);
static_assert(offsetof(_ScoresScore, fb) == 61 && offsetof(_ScoresScore, platform) == 81);
static_assert(offsetof(_ScoresScore, f) == 82);
static_assert(std::endian::native == std::endian::little, "score files are little-endian");

// A fresh record with all bytes (padding too) zero, so the identity compare is exact.
_ScoresScore ScoresZeroScore();
// Copies text into a record's field of size bytes: zero-filled, always terminated; null gives "".
void ScoresCopyText(char* dest, const char* src, unsigned size);

// Bytes of a record that identify a score (everything but f1..f4 and the padding).
constexpr int SCORES_SCORE_IDENTITY_BYTES = 84;
// The platform letter of this build.
constexpr char SCORES_PLATFORM_LETTER = 'W';

// Period of a list.
enum _ScoresRange
{
  SCORES_RANGE_ALL = 0,
  SCORES_RANGE_YEAR = 1,
  SCORES_RANGE_MONTH = 2,
  SCORES_RANGE_WEEK = 3,
};
constexpr int SCORES_NUM_RANGES = 4;
// 'A', 'Y', 'M', 'W'; '?' out of range.
char ScoresGetRangeLetter(int range);
// "All", "Year", "Month", "Week" (or the language's "Scores_RangeListShort" sub-texts).
const char* ScoresGetRangeName(int range);

// Which periods two dates share.
struct ScoresMainDateRanges
{
  char sameDay;
  char sameWeek;
  char sameMonth;
  char sameYear;
};

// The program identifiers the web service files scores under.
enum _ScoresProgram
{
  SCORES_PROGRAM_NONE = 0,
  SCORES_PROGRAM_ZORVIK = 41,
  SCORES_PROGRAM_TEST = 99,  // never reads or writes a cache
};

// Result of a score submission.
enum _ScoresSubmitResult
{
  SCORES_SUBMIT_SIGN_IN_ENDED = -4,  // the service no longer takes the player's sign-in (" X NOTK")
  SCORES_SUBMIT_COMMS = -3,
  SCORES_SUBMIT_NO_INTERNET = -2,
  SCORES_SUBMIT_FAILED = -1,
  SCORES_SUBMIT_TOO_LOW = 3,
  SCORES_SUBMIT_SUBMITTED = 4,
  SCORES_SUBMIT_BETTER_EXISTS = 6,
  SCORES_SUBMIT_OUT_OF_DATE = 7,
};

// ---- Validity and dates ------------------------------------------------------------------------------
// v1 > 0, v2 >= 0, a name, a user id, f1..f4 at most 9, a valid date and (checkPlatform) a platform
// letter that is a capital letter.
bool ScoresMainIsScoreValid(const _ScoresScore* score, char checkPlatform);
// False ("Invalid date.") for a year of 1900 or less in either date. Dates of different years share
// nothing.
bool ScoresMainGetRangesFromDate(const _EngMiscDate* first, const _EngMiscDate* second, ScoresMainDateRanges* out);
bool ScoresMainIsRangeSetInRanges(_ScoresRange range, const ScoresMainDateRanges& ranges);
bool ScoresMainIsDateInRange(const _EngMiscDate* today, const _EngMiscDate* date, _ScoresRange range);
// The date as the web service takes it: year x 750 + month x 50 + day.
unsigned ScoresDateAsNumber(const _EngMiscDate* date);

// ---- File names ----------------------------------------------------------------------------------------
// The cache of a world list: <scores folder>/Scores_<program>_<set>_<letter>.sco ("ScoresMainTest.sco"
// for the test program). False ("Bad parameters.") for a null buffer or a length below 2.
bool ScoresMain_GetFileName(_ScoresProgram program, unsigned set, _ScoresRange range, char* buffer, int length);
// The local list: <scores folder>/LocalScores_<set>.sco.
bool ScoresLocal_GetFileName(unsigned set, char* buffer, int length);

// ---- World-list replies ----------------------------------------------------------------------------
// The kinds of reply the web service sends for a world list (the first three bytes decide).
enum ScoresReplyKind
{
  SCORES_REPLY_INVALID = 0,
  SCORES_REPLY_LIST = 1,      // "Y \n" and one line per entry
  SCORES_REPLY_ERROR = 2,     // " X " and a text
  SCORES_REPLY_MESSAGE = 3,   // " M " and a text for the player
  SCORES_REPLY_VERSION = 4,   // " V " and three numbers
};
ScoresReplyKind ScoresMainGetReplyKind(const char* data, unsigned size);
// Parses the entries of a "Y " reply into out (at most maximum); lines with fewer than ten fields are
// logged and skipped, lines whose values break the limits are skipped silently. Returns the count.
int ScoresMainParseList(const char* data, unsigned size, _ScoresScore* out, int maximum);
// The request address of a world list.
bool ScoresMainBuildRequest(const char* host, unsigned short gameVersion, _ScoresProgram program, unsigned set,
                            _ScoresRange range, int maximum, char* buffer, int length);

// ---- The local list ----------------------------------------------------------------------------------
class ScoresLocal
{
public:
  ScoresLocal() = default;
  ~ScoresLocal() { Shutdown(); }
  ScoresLocal(const ScoresLocal&) = delete;
  ScoresLocal& operator=(const ScoresLocal&) = delete;

  // Needs a maximum above 0 and a version other than 0 ("Bad parameters."). A null or empty file name
  // gives the default path. A change of set clears the last added score (which a Shutdown keeps). Loads the file (period filter on).
  bool Setup(unsigned short version, char keepOtherYears, int maximum, unsigned set, _ScoresRange range,
             const char* fileName);
  bool SetUsersDetails(const char* name, unsigned short userId, const char* cc, const char* fb);
  // Index of the new score in the list, or -1.
  int AddScore(int v1, int v2, unsigned v3, unsigned v4, char unused);
  const _ScoresScore* GetBestScoreForUser() const;
  const _ScoresScore* GetLastAddedScoreForUser() const;
  int GetLastAddedScoreIndex() const;
  void ClearLastAddedScore();
  bool ReadScoresFromFile(char filterByRange);
  bool RemoveAllLocalScoresForUser();
  const _ScoresScore* GetScoresList() const { return scores; }
  int GetNumScores() const { return numScores; }
  unsigned GetSet() const { return set; }
  _ScoresRange GetRange() const { return range; }
  const char* GetFileName() const { return fileName; }
  bool IsSetUp() const { return setUp != 0; }
  void Shutdown();

  // The sort order of a list: the scores' one rank order (EngScoreOrder.h).
  static bool SortsBefore(const _ScoresScore& a, const _ScoresScore& b);

private:
  bool SaveScoresWithNewScoreToFile(const _ScoresScore* score, char removeUser);
  void RefuseFile(const char* why);

  unsigned char setUp = 0;
  unsigned short fileVersion = 0;
  char keepOtherYears = 1;
  int maxScores = 0;
  _ScoresScore user{};
  _ScoresScore lastAdded{};
  int numScores = 0;
  _ScoresScore* scores = nullptr;
  unsigned set = 0;
  _ScoresRange range = SCORES_RANGE_ALL;
  char* fileName = nullptr;
};

// ---- The world list ------------------------------------------------------------------------------------
class EngInternetThread;
using ScoresValidityCB = bool (*)(const _ScoresScore*);

// IsUpdateFinished's extra results besides the reader's own codes.
enum
{
  SCORES_READ_BAD_REPLY = -4,   // an error reply, or one that could not be parsed
  SCORES_READ_NEWER_GAME = -5,  // the web service knows a newer game version
};

// One world list: read from the web service on a reader thread polled each frame, kept in a cache file
// for the refresh time. The address is the setting WebServiceAddress.
class ScoresMain
{
public:
  static constexpr int kNumReaders = 20;
  static constexpr unsigned kReceiveSize = 8192;

  ScoresMain();
  ~ScoresMain();
  ScoresMain(const ScoresMain&) = delete;
  ScoresMain& operator=(const ScoresMain&) = delete;

  bool Setup(_ScoresProgram program, unsigned short gameVersion, int maximum, unsigned set, _ScoresRange range,
             ScoresValidityCB validity, char automaticUpdate, unsigned refreshMinutes);
  // Starts a download unless one runs.
  bool Update();
  // 0 nothing done, 1 a download runs, 2 the list came from its cache file.
  int UpdateIfNeeded(char force);
  // 1 a new list is in place, 0 still reading (or not set up), -2 nothing read, -1 failure or a message
  // (the message, when given, points into the list's receive buffer until the next download).
  int IsUpdateFinished(int* result, const char** message);
  bool IsUpdating() const { return updating != 0; }
  void StopUpdating();
  bool DeleteScoresFile();
  const _ScoresScore* GetScore(int number) const;
  const _ScoresScore* GetScoresList(char logWhenEmpty) const;
  int GetNumScores() const { return numScores; }
  unsigned GetSet() const { return set; }
  _ScoresRange GetRange() const { return range; }
  const char* GetRequestAddress() const { return address; }
  double GetNextUpdateTime() const { return nextUpdate; }
  void Shutdown();

private:
  void AdvanceRing();
  bool LoadCache();
  void SaveCache();

  unsigned char setUp = 0;
  _ScoresProgram program = SCORES_PROGRAM_NONE;
  unsigned set = 0;
  _ScoresRange range = SCORES_RANGE_ALL;
  ScoresValidityCB validity = nullptr;
  unsigned short gameVersion = 0;
  int maxScores = 0;
  char automaticUpdate = 0;
  unsigned refreshMinutes = 0;
  int numScores = 0;
  _ScoresScore* scores = nullptr;
  double nextUpdate = 0.0;
  unsigned char updating = 0;
  char* received = nullptr;
  char cacheName[512] = {};
  unsigned receivedSize = 0;
  char* address = nullptr;
  EngInternetThread* readers[kNumReaders] = {};
  int current = 0;
};

// ---- Submitting a score ----------------------------------------------------------------------------
class MWin;
// The submission body before encryption (the JSON text); empty on failure.
std::string ScoresBuildSubmissionJson(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* score);
// Judges a submission reply. minimumScore receives the number of a "too low" reply; message (may be
// null) the text to show, title its title (empty: a popup without title).
_ScoresSubmitResult ScoresJudgeSubmitReply(const char* reply, unsigned size, unsigned short gameVersion,
                                           int* minimumScore, std::string* title, std::string* message);
// Posts the score to the web service (blocking, with a flash popup first). mwin may be null (no
// messages); minimumScore may be null.
_ScoresSubmitResult ScoresSubmitScore(_ScoresProgram program, unsigned short gameVersion, unsigned set,
                                      const _ScoresScore* score, MWin* mwin, int* minimumScore);
