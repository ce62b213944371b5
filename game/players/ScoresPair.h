// ScoresPair.h - one mini-game's pair of high-score lists (the local list and the world list) for its
// current score set and period, and the check that offers a new record for submission.
//
// DisksScores and BlocksScores are the two games' pairs; they differ only in their set and where their
// period and list choice are kept (BlocksScores keeps them in a 20-byte block stored in the options).
#pragma once

#include <memory>
#include <string>

#include "Scores.h"

constexpr unsigned short SCORES_GAME_VERSION = 300;
constexpr int SCORES_LOCAL_MAXIMUM = 1000;
constexpr int SCORES_WORLD_MAXIMUM = 100;
constexpr unsigned SCORES_REFRESH_MINUTES = 60;

// The player the lists are for.
struct ScoresPlayer
{
  std::string name;
  unsigned short userId = 0;
  std::string cc;
  std::string fb;
};

class ScoresPair
{
public:
  virtual ~ScoresPair() = default;

  // Sets the lists up for set and period (again only when either changed); the local list for player.
  // localFile: null for the default file. False when the local list cannot be set up.
  bool CheckInstances(unsigned set, _ScoresRange range, const ScoresPlayer& player, const char* localFile = nullptr);
  // Throws both lists away; the last added local score still waits for its submission.
  void Destroy();

  int AddLocalScore(int score);
  // A finished run's score into the local list of set and period for player: the last added score is
  // cleared, then a score above 0 is added (a score of 0 is no score). Every way a score above 0 is not
  // kept is logged with its reason (no player, the list not set up, the file not written). The score's
  // place in the list, else -1.
  int KeepScore(unsigned set, _ScoresRange range, const ScoresPlayer& player, int score);
  ScoresLocal* GetLocal() { return local.get(); }
  ScoresMain* GetWorld() { return world.get(); }
  const _ScoresScore* GetLocalScores() const { return local ? local->GetScoresList() : nullptr; }
  int GetNumLocalScores() const { return local ? local->GetNumScores() : 0; }
  const _ScoresScore* GetWorldScores() const { return world ? world->GetScoresList(0) : nullptr; }
  int GetNumWorldScores() const { return world ? world->GetNumScores() : 0; }
  unsigned GetSet() const { return set; }
  bool IsUpdating() const { return world && world->IsUpdating(); }
  bool UpdateWorldScores();
  int UpdateWorldScoresIfNeeded();
  // ScoresMain::IsUpdateFinished; after a new list f1..f4 of every entry are 0. message: the web
  // service's text for the player, or the out-of-date text.
  int IsUpdateFinished(int* result, std::string* message);
  // Deletes the caches of all four periods so the next look downloads.
  void ResetWorldScores();
  bool RemoveAllLocalScoresForUser();
  void ClearLastAddedLocalScore();

  // The player's best local score of a period (the period is switched for the look-up and restored).
  bool GetBestLocalScoreForRange(_ScoresRange range, _ScoresScore* out);
  // The first of all time, year, month, week whose best equals the last added score; -1 none. A last
  // added score of another player logs "Internal error." and gives -1.
  int FindNewRecordRange(const ScoresPlayer& player);
  // "You have a new yearly high score of 1200!\n\nSubmit it online?"
  static std::string MakeRecordOffer(int range, int score);

  // Submits the last added local score; mwin may be null.
  _ScoresSubmitResult SubmitLastAddedLocalScore(MWin* mwin);

protected:
  std::unique_ptr<ScoresLocal> local;
  std::unique_ptr<ScoresMain> world;
  unsigned set = 0;
  _ScoresRange range = SCORES_RANGE_YEAR;
  ScoresPlayer player;
  std::string localFile;
};

class DisksScores : public ScoresPair
{
};

class BlocksScores : public ScoresPair
{
public:
  static constexpr int kSettingsSize = 20;
  // Byte 0 the list shown (0 local, 1 world), byte 1 the period (default 1).
  void GetSettings(unsigned char* out) const;
  void SetSettings(const unsigned char* in);

private:
  unsigned char settings[kSettingsSize] = {0, 1};
};
