// ModeTutorial.h - the control-mode tutorial's play ('MTUT'): the ball machine at the far end feeds one
// ball at a time and the player works through the control mode's short checklist on it (2, 3 or 5
// items); an attempt ends in success (every item done and the ball returned) or failure (the ball lost or
// an item skipped), and the next ball follows. In the first-time control-mode set-up it also runs the
// guided course: three good balls each with lob, fast and smash.
//
// The state machine (ModeTutStep, one step per game tick in game state 10) reads the match (ball object
// 2, bat object 0, the game variables and shot state) and acts through a ModeTutWorld: the ball machine,
// the automatic bat movement, the sounds and the screen. The game's own world drives the real game;
// tests give a scripted one. The options and the game variables are saved when the screen comes and put
// back when it goes, except the tutorial speed the player chose. Main thread only.
#pragma once

#include "EngMath.h"

struct MatchContext;
struct PlayerOptions;
struct PracticeSettings;

constexpr int MODE_TUT_MAX_ITEMS = 5;
constexpr float MODE_TUT_TARGET_RADIUS = 0.1125f;

// The tutorial's shot types (the ShotType choice).
enum
{
  MODE_TUT_LOB = 0,
  MODE_TUT_FAST = 1,
  MODE_TUT_SMASH = 2,
};

// Steps of one ball.
enum
{
  MODE_TUT_STEP_PREPARE = 0,
  MODE_TUT_STEP_WAIT_LAUNCH = 1,
  MODE_TUT_STEP_LAUNCHED = 2,
  MODE_TUT_STEP_AUTO_MOVE = 3,
  MODE_TUT_STEP_TARGET = 4,
  MODE_TUT_STEP_SHOT_TYPE = 5,
  MODE_TUT_STEP_RETURN = 6,
  MODE_TUT_STEP_POWER = 7,
  MODE_TUT_STEP_RELEASE = 8,
  MODE_TUT_STEP_SPIN = 9,
  MODE_TUT_STEP_SPIN_RETURN = 10,
  MODE_TUT_STEP_FAILED = 11,
  MODE_TUT_STEP_SUCCEEDED = 12,
  MODE_TUT_STEP_AFTER_SUCCESS = 13,
  MODE_TUT_STEP_NEXT_BALL = 14,
  MODE_TUT_STEP_CHANGE_TYPE = 15,
};

// One checklist item: its picture (0..10) and its action (an entry of "Mode_ActionsList").
struct ModeTutItem
{
  int picture;
  int action;
};
int ModeTutItemCount(int mode);
ModeTutItem ModeTutGetItem(int mode, int item);
// The picture shown for an item: pictures 2, 5 and 8 have fast and smash forms (3, 4; 6, 7; 9, 10).
int ModeTutPictureFor(int picture, int shotType);
// The action text's entry: action 4 shows entry 5 while the shot type is smash.
int ModeTutActionEntry(int action, int shotType);

// What the tutorial asks of the game and the screen.
class ModeTutWorld
{
public:
  virtual ~ModeTutWorld() = default;
  virtual MatchContext& Match() = 0;
  virtual double Now() = 0;
  // The ball machine (practice of game state 9).
  virtual void PracticeSetup() {}
  virtual void PracticeTick() {}
  virtual bool PracticeIsLaunching() = 0;
  virtual void PracticeChooseNextBall() {}
  virtual PracticeSettings* MachineSettings() { return nullptr; }
  // Player 0's automatic movement.
  virtual void AutoMoveStart() {}
  virtual void AutoMoveStop() {}
  virtual bool AutoMoveUpdate(char swing, float speed) = 0;
  virtual void ComputerResetForPoint() {}
  virtual void ApplyGameSpeed() {}
  virtual void StopBallPath() {}
  virtual void PlaySound(int slot) {}
  virtual int Random() = 0;
  // The screen: the checklist's rows and marks, the hold-down warning, the progress marks.
  virtual void ShowChecklist() {}
  virtual void ShowHoldDown(bool shown) {}
  virtual void ShowProgress() {}
  // The play stops (back to the waiting form); then either the course is complete or the next shot type
  // is asked for.
  virtual void Stop() {}
  virtual void CourseComplete() {}
  virtual void TryNextShotType(int shotType) {}
};

struct ModeTutState
{
  int step = MODE_TUT_STEP_PREPARE;
  int shotType = MODE_TUT_LOB;
  float speedMultiplier = 1.0f;
  EngVector target{};
  char targetShown = 0;
  char targetReached = 0;
  EngVector launchPoint{};
  float flightAngle = 0;
  char ballLaunched = 0;
  int current = -1;   // the checklist's current item (-1 none)
  int passPos = -1;   // items 0..passPos passed
  int failPos = -1;   // the failure mark (-1 none)
  int progress = 0;   // the first-time course's good balls (0..10)
  double nextAttempt = 0;
  double nextTypeChange = 0;
  float brightness = 1.0f, brightnessChange = -1.0f;
};
ModeTutState& ModeTutGetState();
void ModeTutResetState();

// The selection code of a tutorial shot type: 3 lob, 2 fast, 1 smash.
int ModeTutExpectedSelection(int shotType);
// The checklist's current item: -1 clears the marks, n >= 0 passes items 0..n-1 (n = item count: all).
void ModeTutShowChecklist(ModeTutWorld& world, int count);
// The flight angle of a ball's horizontal velocity, and the target 1.4 half lengths down the flight.
float ModeTutFlightAngle(float vx, float vy);
EngVector ModeTutCalcTarget(const EngVector& launch, float angle, float halfLength);
// Aims the machine at a random half of the player's side (smash: nearer the net).
void ModeTutAimBallMachine(PracticeSettings* settings, bool smash, int randomValue);
// The ball has gone: the point is over, it bounced twice, passed behind the bat or fell under the table.
bool ModeTutIsBallLost(const MatchContext& match);
bool ModeTutIsWaitingForBall();
// One step of the machine (game state 10). setupStage: the first-time set-up's stage (2: the course).
void ModeTutStepWith(ModeTutWorld& world, int mode, int tutorialSpeed, char setupStage);

// ---- Saved options and game variables ----
// Copies the options, the game variables and the match's room (a second save logs "State already saved"
// and keeps the first); then the options' room and the room on show become the black room (the last of
// roomCount) and the match's phase rally.
bool ModeTutSaveState(PlayerOptions* options, MatchContext* match, int roomCount);
// Puts them back, keeping the control mode's tutorial speed as it is now; game state 6, type 0. Without a
// save "State not saved" and false.
bool ModeTutRestoreState(PlayerOptions* options, MatchContext* match);
bool ModeTutIsStateSaved();
