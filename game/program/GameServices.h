// GameServices.h - the match core's roles (MatchServices.h) as the running game fills them.
//
// One object per role, each reading the part of the game it stands for: the players' options and the
// devices they play with, the computer opponent and the control modes (ComputerServices), the time base
// and input, the scene and camera, texts and sounds, the replay, the network match (MpMatchServices)
// and the competitions. Until the players' profiles exist the options are the values kept in the
// options role (a player's control mode, the points of a game), which the screens that set up a match
// may change. Main thread only.
#pragma once

#include "ComputerServices.h"
#include "MpMatchServices.h"

class Game;
struct PlayerOptions;

// The players' options: the loaded profiles', else the values kept here.
class GameMatchOptions : public MatchOptions
{
public:
  explicit GameMatchOptions(Game* owner) : owner(owner) {}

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
  // The loaded players' own options; a player without a profile plays with them off.
  int ForceField(char player) override;
  bool AdvancedServesOn(char player) override;
  void AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES]) override;
  // Spin controls come with the control mode that has them (Expert).
  bool SpinControlsOn(char player) override;
  // From the device each player plays with, as the controls screen sets it.
  float Sensitivity(char player, int which) override;
  bool SeparatePowerControls(char player) override;
  bool SeparateSpinControls(char player) override;
  void ClearControlsChanged(char player) override;
  // The first player's out calls and instant replay.
  bool UmpireSoundOn() override;
  int InstantReplayLevel() override;
  int InstantReplayFor() override;
  // The loaded players' names ("Player1" / "Player2" for a player not loaded).
  void GetUserName(char player, char* out, int size) override;
  void GetUserFileName(char player, char* out, int size) override;
  // The first player's name is known once a player is loaded; the second's stand-in "Player2" is the
  // guest's own.
  bool UserNameIsKnown(char player) override;
  // The first player's game-speed option 0..9 (out-of-range values are the caller's to repair).
  int GameSpeedOption();
  int GameSpeedOption(int fallback) override { return GameSpeedOption(); }
  // The loaded first player's trail setting and aim-guide options.
  int TrailSetting(int fallback) override;
  void AimGuideOptions(GuideOptions* options) override;
  // From the bat each player holds (zero until a bat is loaded).
  float LoadedBatAngle(char player) override;
  int BatSurfaceType(char player) override;

  // The options of a loaded player; null while none is loaded (the fields above serve then).
  PlayerOptions* LoadedOptions(char player);
};

// The computer opponent, with the competitions' speed setting and the simulated games' progress.
class GameMatchComputer : public ComputerServices
{
public:
  explicit GameMatchComputer(Game* owner) : owner(owner) {}
  Game* owner;
  // The league's or the tournament's speed setting for the computer opponent.
  int CompetitionSpeedSetting() override;
  // The running score of a simulated game on its progress button, with a frame drawn now and then (at
  // most twenty a second) so the screen shows the game going on.
  void ShowSimulationProgress(MWinButton* button, const char* first, const char* second) override;
};

// The time base, the input devices and their locks, the demos.
class GameMatchInput : public MatchTimeAndInput
{
public:
  explicit GameMatchInput(Game* owner) : owner(owner) {}
  Game* owner;
  void UpdateTickRate() override;
  void SetTickRate(float rate) override;
  void ApplyGameSpeed() override;
  void PollInput() override;
  void ResetInputState(int ticks, char mode) override;
  // Bat movement and power are ignored while the game-won sequence runs (it polls the devices for its
  // skip) or all keys are being swallowed; shot buttons while a swallow clears the press flags (a new point or match, the
  // replay viewer left).
  bool IsInputLocked() override;
  bool IsHoldingInput() override;
  void DemoIdleResetTimer() override;
  void EndDemo() override;
  // The program's controller layer of the menus.
  EngControllers* MenuControllers() override;
};

// The scene, the camera and the trail.
class GameMatchScene : public MatchScene
{
public:
  explicit GameMatchScene(Game* owner) : owner(owner) {}
  Game* owner;
  // Shift held in a match the player plays here: the bat's mouse movement and the shot buttons adjust
  // the camera, as the mouse and its buttons do in the replay viewer.
  bool IsCameraAdjustMode() override;
  void CameraAdjust(float dx, float dy) override;
  void CameraShotButton(char player, char shotType, char pressed) override;
  // The camera's eye and look-at point of the view, as last given to the device.
  void GetCameraView(int view, EngVector* eye, EngVector* target) override;
  // Two players on a split screen (the scene's mode): player 2's moves then follow player 2's own view.
  bool IsSplitScreen() override;
  // The split screen's view being drawn, and the objects as drawn (a playing replay's).
  int DrawnView() override;
  const Object* DisplayedObjects() override;
  void RefreshScene() override;
  int SceneTableDesign() override;
  void ShowSceneDesign(int tableDesign, int room, bool load) override;
  void PlayGameWonSequence(char winner) override;
  void StartGameOverScene() override;
  void HideWonSequenceModels() override;
  void ResetTrail() override;
  void HideTrail() override;
  void TrailGameSpeed(float factor) override;

private:
  char cameraButtons = 0;  // the shot buttons held in the camera-adjust mode: bit 0 lob, bit 1 fast
};

// The score box, the match texts and the sound bank.
class GameMatchPresentation : public MatchPresentation
{
public:
  explicit GameMatchPresentation(Game* owner) : owner(owner) {}
  Game* owner;
  void SetSoundVolume(int slot, float volume) override;
  void PlaySound(int slot, const EngVector& at) override;
  void RefreshScoreText() override;
  void ShowNamesAndScores(const char* name1, int points1, const char* name0, int points0) override;
  void HideMatchTexts() override;

private:
  float nextVolume[64] = {};
  bool volumeSet[64] = {};
};

// The replay recorder and player, with the bats it records and hands back.
class GameMatchReplay : public MatchReplay
{
public:
  explicit GameMatchReplay(Game* owner) : owner(owner) {}
  Game* owner;
  void ReplayNewPathShot(const Object& start, char kind, char hitter) override;
  Object* ReplayBall() override;
  float ReplaySpeedFactor() override;
  void ReplayNoteHit(const EngVector& ball, const EngVector& firstBounce) override;
  bool IsInstantReplayPlaying() override;
  void StartInstantReplay() override;
  bool ReplayBatOf(int bat, ReplayBat* out) override;
  bool ReplayBatsGive(const ReplayContents& replay) override;
  void InstantReplayCamera(const EngVector& hit, const EngVector& bounce) override;
};

// The league, the tournament and the mini-games.
class GameMatchCompetitions : public MatchCompetitions
{
public:
  explicit GameMatchCompetitions(Game* owner) : owner(owner) {}
  Game* owner;
  void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints) override;
  // Tournament games: counted by the tournament.
  void TournamentGameOver(int winnerPerson) override;
  void BlocksWallHit() override;
  void BlocksPointOver() override;
  bool DisksCheckBounce(float x, float y) override;
  void DisksPointOver() override;
  void DisksStartNewMatch() override;
};

// Every role of the running game; installed on the game's match context.
struct GameServices
{
  explicit GameServices(Game* owner)
    : options(owner), computer(owner), input(owner), scene(owner), presentation(owner), replay(owner),
      competitions(owner)
  {
  }
  GameMatchOptions options;
  GameMatchComputer computer;
  GameMatchInput input;
  GameMatchScene scene;
  GameMatchPresentation presentation;
  GameMatchReplay replay;
  MpMatchServices network;  // its pointers are the game's network match objects
  GameMatchCompetitions competitions;

  // Serves match with every role.
  void Install(MatchContext* match);
};
