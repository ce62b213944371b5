// ScoresLocal.cpp - the local high-score list: the file of all players of this computer (see Scores.h).
#include "Scores.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngScoreOrder.h"

namespace
{
// Keeps one set's scores in memory as a view of a file that also holds scores outside the chosen
// period. Setup allocates the array and loads the view, and SetUsersDetails must name the player
// before a score can be added or removed. Adding and removing both go through
// SaveScoresWithNewScoreToFile, which reads the file without the period filter, changes and writes
// it whole, then loads the filtered view again. Saving the view directly would lose the scores it
// hides. The last added score is kept apart from the array, so it survives a Shutdown.
constexpr int kLocalHeader = 6;  // u16 version, i32 count
}  // namespace
bool ScoresLocal::SortsBefore(const _ScoresScore& a, const _ScoresScore& b)
{
  // strnlen stops at the field's end, so a name without a terminator is not read past its 32
  // bytes. The view points into the record, which must outlive the rank.
  auto rank = [](const _ScoresScore& s) {
    return EngScoreRank{s.v1, s.v2, s.v3, s.v4, std::string_view(s.name, strnlen(s.name, sizeof s.name))};
  };
  return EngScoreRanksBefore(rank(a), rank(b));
}

// Leaves user, lastAdded, set and range as they are; Setup relies on this when it compares the old
// set with the new one. The pointers are nulled so that a second call, such as the destructor's,
// does not free them twice.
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
  // The upper limit keeps the allocation small: 100000 records of 88 bytes are 8.8 million bytes.
  // Bad parameters also close a list that was open before.
  if (maximum <= 0 || version == 0 || maximum > 100000 || int(newRange) < 0 || int(newRange) >= SCORES_NUM_RANGES)
  {
    DebugError(fn, "Bad parameters.");
    Shutdown();
    return false;
  }
  // Must run before set is overwritten below, as the old value is needed for the comparison.
  if (newSet != set)
    ClearLastAddedScore();
  // Frees the old fileName, so name must not point into this same list's buffer.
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
  // Has to be set before the read, which refuses a list that is not set up. If the read fails,
  // Setup returns false but the list stays set up and empty.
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
  user = ScoresZeroScore();
  ScoresCopyText(user.name, name, sizeof user.name);
  user.userId = userId;
  ScoresCopyText(user.cc, cc, sizeof user.cc);
  ScoresCopyText(user.fb, fb, sizeof user.fb);
  user.platform = SCORES_PLATFORM_LETTER;
  // The same player may be set again without losing the pending score; a different id, name, cc or
  // platform drops it. A changed fb alone does not.
  if (lastAdded.userId != 0 &&
      (lastAdded.userId != user.userId || std::strcmp(lastAdded.name, user.name) != 0 ||
       std::strcmp(lastAdded.cc, user.cc) != 0 || lastAdded.platform != user.platform))
    ClearLastAddedScore();
  return true;
}

void ScoresLocal::ClearLastAddedScore()
{
  // A userId of 0 is what marks "no score" here, since a real record cannot have it.
  lastAdded = ScoresZeroScore();
}

const _ScoresScore* ScoresLocal::GetLastAddedScoreForUser() const
{
  return lastAdded.userId != 0 ? &lastAdded : nullptr;
}

int ScoresLocal::GetLastAddedScoreIndex() const
{
  if (lastAdded.userId == 0 || !scores)
    return -1;
  // The index counts within the loaded view, so a score that the period filter hides gives -1. Of
  // identical records the first is returned.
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
    // With >= the later of two equal entries wins: for v1 values 700, 700 and 500 the second 700
    // is returned.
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

// Returns true for a missing or refused file as well, with an empty list, so that saving can start
// a new one. False means that the list is not set up or that the file could not be read.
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
  // This check must come first: size is unsigned, and size - 6 would wrap to a huge number for a
  // shorter file.
  if (size < kLocalHeader)
    RefuseFile("Scores file too short.");
  else
  {
    unsigned short version;
    int count;
    // Copied with memcpy because the count starts at byte 2, where an int is not aligned.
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
      // From here the size is known to fit the count exactly, for example 6 + 3 x 88 = 270 bytes
      // for 3 records, so the copies below stay inside data.
      _EngMiscDate today;
      EngMiscGetTodaysDate(&today);
      for (int i = 0; i < count; i++)
      {
        _ScoresScore s;
        std::memcpy(&s, data + kLocalHeader + size_t(i) * sizeof s, sizeof s);
        // The three texts are terminated before anything treats them as strings; the strcmp calls
        // elsewhere depend on it.
        s.name[sizeof s.name - 1] = 0;
        s.cc[sizeof s.cc - 1] = 0;
        s.fb[sizeof s.fb - 1] = 0;
        // One bad record is skipped and the rest still load.
        if (!ScoresMainIsScoreValid(&s, 1))
          continue;
        if (filterByRange && !ScoresMainIsDateInRange(&today, &s.date, range))
          continue;
        // Applies to the unfiltered read too, so with keepOtherYears at 0 the next save writes the
        // file without the other years' scores.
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
  // Cleared before the attempt, so a failed save does not leave an older score pending.
  ClearLastAddedScore();
  // Starting from user brings in the name, id, cc, fb and platform, with the unused bytes already
  // zero.
  _ScoresScore s = user;
  s.v1 = v1;
  s.v2 = v2;
  s.v3 = v3;
  s.v4 = v4;
  EngMiscGetTodaysDate(&s.date);
  std::memset(s.f, 0, sizeof s.f);
  if (!SaveScoresWithNewScoreToFile(&s, 0))
    return -1;
  // Set only once the file is written. The save has reloaded the array by now, so the lookup gives
  // the place in the view as it is shown.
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
  // Stops when the file exists but cannot be read; going on would replace it with a nearly empty
  // list.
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
      // The list is full, so the new score overwrites the lowest v1, and among equals the one with
      // the earliest date. With 300, 200 of 3 May and 200 of 1 May, the last one goes.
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
    // Closes the gaps in place: kept never passes i, so no entry is overwritten before it has been
    // looked at. Here id and name decide, and cc does not.
    int kept = 0;
    for (int i = 0; i < numScores; i++)
      if (!(scores[i].userId == user.userId && std::strcmp(scores[i].name, user.name) == 0))
        scores[kept++] = scores[i];
    numScores = kept;
  }
  // The whole file is built in memory and written in one call. An empty list still gives a valid
  // file of 6 bytes with a count of 0.
  std::vector<unsigned char> out(kLocalHeader + size_t(numScores) * sizeof(_ScoresScore));
  std::memcpy(out.data(), &fileVersion, 2);
  std::memcpy(out.data() + 2, &numScores, 4);
  if (numScores > 0)
    std::memcpy(out.data() + kLocalHeader, scores, size_t(numScores) * sizeof(_ScoresScore));
  const bool saved = EngFileSaveAtomically(fileName, out.data(), unsigned(out.size()));
  // A failed save does not return early: the read below replaces the changed array with what the
  // file really holds.
  if (!saved)
    DebugError(fn, "Could not save <%s>.", fileName);
  // The list shown is the period's: read the file again with the filter.
  ReadScoresFromFile(1);
  return saved;
}
