// Disks.h - the disks mini-game (game type 5): a target disk lies on the computer's half, the player
// scores by landing returns on it, two hits clear a disk, and after 3 to 5 disks the next computer
// person comes. A timer runs during rallies; when it is out the player loses one of three lives.
//
// One Disks, owned by the Game. The match calls it at the first bounce of the player's returns, at the
// end of each point, at a new match and every tick; the scene draws its disk model (slot 4) and its
// banner and floating texts. The scoring rules are DisksRules'. The run ends with a timed end (the
// game-over texts show for a few seconds while the game keeps running), then the end scene.
// Main thread only.
#pragma once

#include <string>

#include "DisksRules.h"
#include "Object.h"
#include "ScoresPair.h"

class Game;

constexpr double DISKS_GAME_OVER_SECONDS = 3.0;
constexpr float DISKS_TIMER_LIMIT = 6.2831853f;  // 2 pi

class Disks
{
public:
  explicit Disks(Game* game);
  ~Disks();
  Disks(const Disks&) = delete;
  Disks& operator=(const Disks&) = delete;

  // The computer serves, score 0, lives 3, a banner with the opponent's name, a new disk.
  void StartNewMatch();
  // The first bounce of a ball the player returned; false when the run has just ended.
  bool BallBounce(float x, float y);
  void PointOver();
  void Tick();
  // Rebuilds the disk model (its rings show the disks left) and shows it; links it to the disk.
  void ShowDiskModel();
  void UpdateDiskModel();
  // The banner and the floating text over the scene.
  void RenderTexts();
  void RefreshScoreTexts() { UpdateScore(0, 1.0f, false, false, false); }

  // Points with the award's factors; shotBonus adds the last shot's bonus; atBall places the floating
  // text at the last bounce; showText shows it.
  void UpdateScore(int points, float multiplier, bool shotBonus, bool atBall, bool showText);
  // Places a new disk (place: at a random spot on the far half of the computer's side).
  void NewDisk(bool place);
  void NextOpponentOrLoseLife(bool nextOpponent);
  // Ends the run: the score into the local list, the end texts for a few seconds, then the end scene.
  void GameOver(bool won);
  // The run's score into the local list, once a run (the run ends through GameOver, or is ended from the
  // pause screen with its score as it stands).
  void KeepScore();

  int GetScore() const { return score.score; }
  int GetLives() const { return score.lives; }
  int GetHits() const { return hits; }
  int GetDisksForOpponent() const { return disksForOpponent; }
  int GetDisksCleared() const { return disksCleared; }
  float GetTimerAngle() const { return timerAngle; }
  float GetShownAngle() const { return shownAngle; }
  bool IsGameOverWaiting() const { return gameOverWaiting; }
  bool HasWon() const { return won; }
  const Object& GetDisk() const { return disk; }
  const std::string& GetBanner() const { return banner; }
  const std::string& GetFloatingText() const { return floatText; }
  DisksScores& GetScores() { return scores; }
  // The disk option in use (0..3) and its radius.
  int GetOption() const;
  float GetRadius() const { return DisksGetOption(GetOption()).radius; }
  // Test hooks.
  void SetDiskPosition(float x, float y)
  {
    disk.position.x = x;
    disk.position.y = y;
  }
  void SetTimerAngle(float a) { timerAngle = shownAngle = a; }
  void SetScoreForTest(int value) { score.score = value; }

private:
  int Opponent() const;
  void SetBanner(bool opponent);
  void UpdateDiskColour();
  void SetDiskColour(float r, float g, float b);
  void PrepareComputerServe();
  void PlaySound(int slot);

  Game* game;
  int disksForOpponent = 3;
  int disksCleared = 0;
  DisksScore score;
  Object disk;
  int hits = 0;
  float shownAngle = 0.0f, timerAngle = 0.0f;
  float blinkPhase = 0.0f;
  signed char blinkDirection = 1;
  // The floating text and its life (seconds); empty when none.
  std::string floatText;
  float floatLife = 0.0f;
  bool fadeIn = false;
  float fade = 0.0f;
  std::string banner;
  bool bannerShown = false, bannerOpponent = false;
  float bannerTime = 0.0f;
  bool gameOverWaiting = false;
  double gameOverAt = 0.0;
  bool won = false;
  bool scoreKept = true;  // the run's score is in the local list (no run yet: nothing to keep)
  DisksScores scores;
};

// Releases the score lists and goes to the start screen.
void DisksBackToMainMenu();
// The 'DISK' screen lets go of its lists (before they are destroyed).
void DisksScreenRelease();
// The 'DISK' screen's Start button.
void DisksStartGame();
// The Disks score set of the current options (control mode, disk option, game speed).
unsigned DisksCurrentScoreSet();
