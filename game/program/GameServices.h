// GameServices.h - the match core's services as the running game answers them.
//
// The game installs one GameServices on its match context: the computer opponent and the control
// modes come from ComputerServices; the players' options, the time base, the input swallowing, the
// sounds and the game-won sequence come from the game. Until the players' profiles exist the options
// are the values kept here (a player's control mode, the points of a game), which the screens that set
// up a match may change. Main thread only.
#pragma once

#include "ComputerServices.h"
#include "MpMatchServices.h"

class Game;
struct PlayerOptions;

class GameServices : public MpMatchServices<ComputerServices>
{
public:
  explicit GameServices(Game* owner) : owner(owner) {}

  Game* owner;
  // The options used while no player profile is loaded.
  int controlMode[2] = {2, 2};
  int shortGamePoints = 0;         // a scripted test's short game in place of the game length (0: none)
  int gameSpeedOption = 7;        // 0..9, the first player's game-speed option
  char ballShadow = 1;            // the ball casts its shadow
  int roomChoice[2] = {0, 0};     // 0 random, else room + 1
  int ballColourChoice[2] = {0, 0};
  int ballColourInUse = 0;

  // The first player's game length (11 without a loaded player), or a test's short game.
  int PointsPerGame() override;
  int ControlMode(char player) override;
  // The loaded players' names ("Player1" / "Player2" for a player not loaded).
  void GetUserName(char player, char* out, int size) override;
  // The first player's name is known once a player is loaded; the second's stand-in "Player2" is the
  // guest's own.
  bool UserNameIsKnown(char player) override;
  // The first player's game-speed option 0..9 (out-of-range values are the caller's to repair).
  int GameSpeedOption();
  int GameSpeedOption(int fallback) override { return GameSpeedOption(); }
  // The loaded first player's trail setting and aim-guide options.
  int TrailSetting(int fallback) override;
  void AimGuideOptions(GuideOptions* options) override;
  // Two players on a split screen (the scene's mode): player 2's moves then follow player 2's own view.
  bool IsSplitScreen() override;
  // The split screen's view being drawn, and the objects as drawn (a playing replay's).
  int DrawnView() override;
  const Object* DisplayedObjects() override;
  // From the bat each player holds (zero until a bat is loaded).
  float LoadedBatAngle(char player) override;
  int BatSurfaceType(char player) override;
  void UpdateTickRate() override;
  void SetTickRate(float rate) override;
  void ApplyGameSpeed() override;
  void PollInput() override;
  void ResetInputState(int ticks, char mode) override;
  void DemoIdleResetTimer() override;
  void EndDemo() override;
  void HideWonSequenceModels() override;
  void SetSoundVolume(int slot, float volume) override;
  void PlaySound(int slot, const EngVector& at) override;
  void RefreshScoreText() override;
  void ShowNamesAndScores(const char* name1, int points1, const char* name0, int points0) override;
  void RefreshScene() override;
  void HideMatchTexts() override;
  void PlayGameWonSequence(char winner) override;
  void StartGameOverScene() override;
  void ResetTrail() override;
  void HideTrail() override;
  void TrailGameSpeed(float factor) override;
  void ReplayNewPathShot(const Object& start, char kind, char hitter) override;
  Object* ReplayBall() override;
  float ReplaySpeedFactor() override;
  void ReplayNoteHit(const EngVector& ball, const EngVector& firstBounce) override;
  bool IsInstantReplayPlaying() override;
  void StartInstantReplay() override;
  bool ReplayBatOf(int bat, ReplayBat* out) override;
  bool ReplayBatsGive(const ReplayContents& replay) override;
  void InstantReplayCamera(const EngVector& hit, const EngVector& bounce) override;
  void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints) override;
  // Tournament games: counted by the tournament.
  void TournamentGameOver(int winnerPerson) override;
  // The league's or the tournament's speed setting for the computer opponent.
  int CompetitionSpeedSetting() override;
  // The running score of a simulated game on its progress button, with a frame drawn now and then (at
  // most twenty a second) so the screen shows the game going on.
  void ShowSimulationProgress(MWinButton* button, const char* first, const char* second) override;
  // The mini-games, through the game's parts.
  void BlocksWallHit() override;
  void BlocksPointOver() override;
  bool DisksCheckBounce(float x, float y) override;
  void DisksPointOver() override;
  void DisksStartNewMatch() override;

  // The options of a loaded player; null while none is loaded (the fields above serve then).
  const PlayerOptions* LoadedOptions(char player);

private:
  float nextVolume[64] = {};
  bool volumeSet[64] = {};
};
