// ScoresPair.cpp - a mini-game's local and world lists and the offer of a new record.
#include "ScoresPair.h"

#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "MWin.h"

// Joins a local and a world list for one set and period and passes the game's calls on to them.
// CheckInstances creates both when needed and sets the local one up again only if the set, period
// or file changed. KeepScore runs it first and then stores the score, which stays pending in the
// local list. FindNewRecordRange looks for a period in which that pending score is the player's
// best, and SubmitLastAddedLocalScore sends it. A submitted score makes the cached world lists
// stale, so their files are deleted.
bool ScoresPair::CheckInstances(unsigned newSet, _ScoresRange newRange, const ScoresPlayer& who, const char* file)
{
  // The file as it is named now: the default list's path follows the data folder (another player's
  // folder, a test's), so a list read from an older path is set up again.
  char defaultFile[512] = "";
  if (!file || !file[0])
    ScoresLocal_GetFileName(newSet, defaultFile, int(sizeof defaultFile));
  const std::string fileName = file && file[0] ? file : defaultFile;
  // Compared before the members below take the new values; afterwards no change could be seen.
  const bool changed = !local || !local->IsSetUp() || newSet != set || newRange != range || fileName != localFile;
  set = newSet;
  range = newRange;
  player = who;
  localFile = fileName;
  if (!local)
    local = std::make_unique<ScoresLocal>();
  if (changed && !local->Setup(SCORES_GAME_VERSION, 1, SCORES_LOCAL_MAXIMUM, set, range, file))
    return false;
  // Runs even when the list is unchanged, because the player can change alone. Without a name or
  // id it is skipped, and the lists can still be shown.
  if (!player.name.empty() && player.userId != 0)
    local->SetUsersDetails(player.name.c_str(), player.userId, player.cc.c_str(), player.fb.c_str());
  if (!world)
    world = std::make_unique<ScoresMain>();
  if (changed || world->GetSet() != set || world->GetRange() != range)
  {
    // The world list never shows all time.
    const _ScoresRange worldRange = range == SCORES_RANGE_ALL ? SCORES_RANGE_YEAR : range;
    world->Setup(SCORES_PROGRAM_ZORVIK, SCORES_GAME_VERSION, SCORES_WORLD_MAXIMUM, set, worldRange, nullptr, 1,
                 SCORES_REFRESH_MINUTES);
  }
  return true;
}

// The local object itself stays but is no longer set up, so the next CheckInstances loads it
// again. The world object goes completely and is created anew on demand.
void ScoresPair::Destroy()
{
  // The local list's last added score outlives its list: it waits for its submission (the screens'
  // Submit button) until it is sent, another set is chosen or another player plays.
  if (local)
    local->Shutdown();
  world.reset();
}

int ScoresPair::AddLocalScore(int score)
{
  if (!local)
  {
    DebugErrorCode("ScoresPair::AddLocalScore", NSTP);
    return -1;
  }
  return local->AddScore(score, 0, 0, 0, 0);
}

int ScoresPair::KeepScore(unsigned newSet, _ScoresRange newRange, const ScoresPlayer& who, int score)
{
  const char* fn = "ScoresPair::KeepScore";
  // A score without a player cannot be stored, as a record needs both a name and an id. Only a
  // score above 0 is worth a warning.
  if (who.name.empty() || who.userId == 0)
  {
    if (score > 0)
      DebugWarningFn(fn, "Score %d of set %u not kept: no player (name and id) to keep it for.", score, newSet);
    return -1;
  }
  if (!CheckInstances(newSet, newRange, who))
  {
    DebugError(fn, "Score %d of set %u not kept: the local list could not be set up.", score, newSet);
    return -1;
  }
  // Comes before the score test on purpose of order: a game that ends with 0 must also drop the
  // earlier pending score, or that one would be offered as if it were new.
  ClearLastAddedLocalScore();
  if (score <= 0)
    return -1;
  const int index = AddLocalScore(score);
  if (index < 0)
    DebugError(fn, "Score %d of set %u not kept.", score, newSet);
  else
    DebugInfo("Score %d kept in the local list of set %u at place %d", score, newSet, index + 1);
  // The index counts from 0, while the log line above gives the place from 1: index 0 is place 1.
  return index;
}

bool ScoresPair::UpdateWorldScores()
{
  // After Destroy there is no world object, so one is set up from the remembered set and period,
  // with all time again replaced by the year.
  if (!world)
  {
    world = std::make_unique<ScoresMain>();
    world->Setup(SCORES_PROGRAM_ZORVIK, SCORES_GAME_VERSION, SCORES_WORLD_MAXIMUM, set,
                 range == SCORES_RANGE_ALL ? SCORES_RANGE_YEAR : range, nullptr, 1, SCORES_REFRESH_MINUTES);
  }
  return world->Update();
}

int ScoresPair::UpdateWorldScoresIfNeeded()
{
  return world ? world->UpdateIfNeeded(0) : 0;
}

int ScoresPair::IsUpdateFinished(int* result, std::string* message)
{
  if (!world)
  {
    DebugError("ScoresPair::IsUpdateFinished", "Class not setup.");
    return 0;
  }
  int r = 0;
  const char* text = nullptr;
  const int finished = world->IsUpdateFinished(&r, &text);
  if (result)
    *result = r;
  // The text is copied into the caller's string, because the pointer is good only until the next
  // download reuses the receive buffer.
  if (message)
  {
    if (text)
      *message = text;
    else if (r == SCORES_READ_NEWER_GAME)
      *message = EngLanguagesGetStringOrDefault(
          "Scores_OldVersionNormal", "This game is out of date - you need to download the latest version.");
    else
      message->clear();
  }
  if (finished == 1)
  {
    // The entries are cleared in the world list's own array, hence the const_cast. This happens
    // only when a new list is in place.
    _ScoresScore* entries = const_cast<_ScoresScore*>(world->GetScoresList(0));
    for (int i = 0; i < world->GetNumScores(); i++)
      std::memset(entries[i].f, 0, sizeof entries[i].f);
  }
  return finished;
}

void ScoresPair::ResetWorldScores()
{
  char path[512];
  // Goes through every period, since one new score can belong to all four lists. A path that does
  // not fit the buffer is skipped.
  for (int r = 0; r < SCORES_NUM_RANGES; r++)
    if (ScoresMain_GetFileName(SCORES_PROGRAM_ZORVIK, set, _ScoresRange(r), path, sizeof path))
      EngFileDeleteIfExists(path, 0);
}

bool ScoresPair::RemoveAllLocalScoresForUser()
{
  return local && local->RemoveAllLocalScoresForUser();
}

void ScoresPair::ClearLastAddedLocalScore()
{
  if (local)
    local->ClearLastAddedScore();
}

bool ScoresPair::GetBestLocalScoreForRange(_ScoresRange wanted, _ScoresScore* out)
{
  if (!local || !local->IsSetUp())
    return false;
  // A fresh list of the same file with the wanted period: the shown list and its last added score stay.
  ScoresLocal look;
  // The path is passed explicitly so that both lists read the same file even if it is not the
  // default one. The player is the one CheckInstances remembered.
  if (!look.Setup(SCORES_GAME_VERSION, 1, SCORES_LOCAL_MAXIMUM, set, wanted, local->GetFileName()) ||
      !look.SetUsersDetails(player.name.c_str(), player.userId, player.cc.c_str(), player.fb.c_str()))
    return false;
  // Points into the array of look, which is freed on return, so the record is copied to out.
  const _ScoresScore* best = look.GetBestScoreForUser();
  if (!best)
    return false;
  *out = *best;
  return true;
}

int ScoresPair::FindNewRecordRange(const ScoresPlayer& who)
{
  const _ScoresScore* last = local ? local->GetLastAddedScoreForUser() : nullptr;
  if (!last)
    return -1;
  // The pending score must belong to the player asked about; otherwise one player would be offered
  // another's record.
  if (last->userId != who.userId || who.name != last->name || who.cc != last->cc)
  {
    DebugErrorCode("ScoresPair::FindNewRecordRange", IERR);
    return -1;
  }
  // Tries the widest period first and returns the first match. If the player has 900 from last
  // year and now makes 500, the best of this year, all time fails and the result is 1, the year.
  for (int r = 0; r < SCORES_NUM_RANGES; r++)
  {
    _ScoresScore best;
    if (GetBestLocalScoreForRange(_ScoresRange(r), &best) &&
        std::memcmp(&best, last, SCORES_SCORE_IDENTITY_BYTES) == 0)
      return r;
  }
  return -1;
}

std::string ScoresPair::MakeRecordOffer(int r, int score)
{
  static const char* const kNames[SCORES_NUM_RANGES] = {"all time", "yearly", "monthly", "weekly"};
  char buf[160];
  // A period out of range falls back to "all time". Period 2 with a score of 1200 gives "You have
  // a new monthly high score of 1200!".
  std::snprintf(buf, sizeof buf, "You have a new %s high score of %d!\n\nSubmit it online?",
                kNames[r >= 0 && r < SCORES_NUM_RANGES ? r : 0], score);
  return buf;
}

_ScoresSubmitResult ScoresPair::SubmitLastAddedLocalScore(MWin* mwin)
{
  const _ScoresScore* last = local ? local->GetLastAddedScoreForUser() : nullptr;
  if (!last)
  {
    DebugErrorCode("ScoresPair::SubmitLastAddedLocalScore", IERR);
    // A popup is raised only if the window is on and shows none already, so an open message is not
    // replaced.
    if (mwin && mwin->IsOn() && !mwin->IsPopupOn())
      mwin->PopupError("Internal Error");
    return SCORES_SUBMIT_FAILED;
  }
  if (last->v1 == 0)
  {
    if (mwin && mwin->IsOn() && !mwin->IsPopupOn())
      mwin->PopupMessageNoTitle("No score to submit.");
    return SCORES_SUBMIT_FAILED;
  }
  int minimum = 0;
  const _ScoresSubmitResult result = ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, SCORES_GAME_VERSION, set, last, mwin,
                                                       &minimum);
  // Only an accepted score changes the online lists; after the other results the cache files are
  // still good to use.
  if (result == SCORES_SUBMIT_SUBMITTED)
    ResetWorldScores();
  return result;
}

void BlocksScores::GetSettings(unsigned char* out) const
{
  // The caller's buffer must have room for kSettingsSize bytes; null leaves everything untouched.
  if (out)
    std::memcpy(out, settings, kSettingsSize);
}

void BlocksScores::SetSettings(const unsigned char* in)
{
  // Reads exactly kSettingsSize bytes, so a shorter block must not be passed; null keeps the
  // present settings.
  if (in)
    std::memcpy(settings, in, kSettingsSize);
}
