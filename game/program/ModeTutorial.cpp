// ModeTutorial.cpp - the control-mode tutorial's state machine (see ModeTutorial.h).
#include "ModeTutorial.h"

#include "BallCollisions.h"
#include "BatControl.h"
#include "EngDebug.h"
#include "MatchContext.h"
#include "PlayerOptions.h"
#include "Practice.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float kPi = 3.14159265f;
constexpr int kSoundItem = 24;
constexpr int kSoundSuccess = 26;
constexpr int kSoundFailure = 27;
// How fast the ball comes in each control mode (times the chosen tutorial speed).
constexpr float kModeSpeedFactor[4] = {1.2f, 1.0f, 1.0f, 0.8f};

// One row per control mode, in the order the player has to do the items. Unfilled entries are
// zero, so kItemCounts must be kept in step with the rows.
const ModeTutItem kItems[4][MODE_TUT_MAX_ITEMS] = {
  {{0, 0}, {1, 2}},
  {{2, 3}, {1, 2}},
  {{1, 1}, {2, 3}, {1, 2}},
  {{1, 1}, {2, 3}, {8, 2}, {5, 4}, {1, 6}},
};
constexpr int kItemCounts[4] = {2, 2, 3, 5};

ModeTutState g_state;

// Snapshot taken by ModeTutSaveState and put back by ModeTutRestoreState. The options buffer is
// allocated at the first save and reused afterwards; the saved flag, not the pointer, tells
// whether the snapshot is valid.
struct Saved
{
  bool saved = false;
  std::unique_ptr<PlayerOptions> options;
  GameVariables vars;
  int room = 0;  // the room on show (the scene draws the match's room)
};
Saved g_saved;

// Modes out of range go to the nearest end (-1 to 0, 7 to 3), which keeps the table lookups in
// bounds.
int ClampMode(int mode) { return mode < 0 ? 0 : mode > 3 ? 3 : mode; }
}  // namespace

int ModeTutItemCount(int mode) { return kItemCounts[ClampMode(mode)]; }

// An item out of range gives {0, 0}, which is also the real first item of mode 0, so callers must
// go by ModeTutItemCount to tell them apart.
ModeTutItem ModeTutGetItem(int mode, int item)
{
  if (item < 0 || item >= ModeTutItemCount(mode))
    return {0, 0};
  return kItems[ClampMode(mode)][item];
}

// Pictures 2, 5 and 8 have variants for the fast shot and the smash, numbered from the base by
// adding the shot type. Other pictures are the same for each shot type.
int ModeTutPictureFor(int picture, int shotType)
{
  if ((picture == 2 || picture == 5 || picture == 8) && (shotType == MODE_TUT_FAST || shotType == MODE_TUT_SMASH))
    return picture + shotType;
  return picture;
}

// Entry 5 does not occur in kItems; it is reached only here, as the smash form of action 4.
int ModeTutActionEntry(int action, int shotType) { return action == 4 && shotType == MODE_TUT_SMASH ? 5 : action; }

ModeTutState& ModeTutGetState() { return g_state; }
// Clears step, shot type and progress together, but leaves the saved options and match alone.
void ModeTutResetState() { g_state = ModeTutState(); }

// The match numbers its selections in the opposite direction: tutorial type 1 expects selection 2,
// and type 2 expects 1.
int ModeTutExpectedSelection(int shotType) { return 3 - shotType; }

// The count is the number of items done, so 3 makes index 2 the last one passed. -1 clears both
// the pass and the fail mark for a new ball. The item sound plays only when the count changes, so
// showing the same count again is silent.
void ModeTutShowChecklist(ModeTutWorld& world, int count)
{
  ModeTutState& s = g_state;
  const int previous = s.current;
  s.current = count;
  if (count == -1)
  {
    s.passPos = -1;
    s.failPos = -1;
  }
  else if (count >= 0)
    s.passPos = count - 1;
  world.ShowChecklist();
  if (count >= 0 && count != previous && count < MODE_TUT_MAX_ITEMS)
    world.PlaySound(kSoundItem);
}

// Gives the direction opposite to the velocity, plus pi/2. For velocity (-1, -1) the arctangent is
// pi/4 and the result 3 pi/4; for vx > 0 the added pi turns the arctangent around to point back
// along the flight. With vx = 0 there is nothing to divide by, and the ball is taken to fly
// towards negative y.
float ModeTutFlightAngle(float vx, float vy)
{
  if (vx == 0)
    return kPi;
  float a = std::atan(vy / vx);
  if (vx > 0)
    a += kPi;
  return a + kPi / 2;
}

EngVector ModeTutCalcTarget(const EngVector& launch, float angle, float halfLength)
{
  // The distance is negative because the angle points back towards the launch, so the target lies
  // ahead on the flight line. A straight ball (angle pi) from y = 1 with half length 1 gives d =
  // -2.4 and a target at y = -1.4.
  const float d = -halfLength * 1.4f - launch.y;
  return EngVector{launch.x + std::cos(angle - kPi / 2) * d, launch.y + std::sin(angle - kPi / 2) * d, 0.075f};
}

// Only the parity of the random value matters: it picks the side, between 0.4 and 0.8 of the half
// width, so the ball is not aimed at the middle. The y range has equal ends, which fixes the
// depth, shorter for a smash.
void ModeTutAimBallMachine(PracticeSettings* settings, bool smash, int randomValue)
{
  if (!settings)
    return;
  const float w = TABLE_HALF_WIDTH;
  const float y = (smash ? 0.5f : 0.75f) * TABLE_HALF_LENGTH;
  if (randomValue % 2 == 0)
  {
    settings->targetMinX = 0.4f * w;
    settings->targetMaxX = 0.8f * w;
  }
  else
  {
    settings->targetMinX = -0.8f * w;
    settings->targetMaxX = -0.4f * w;
  }
  settings->targetMinY = y;
  settings->targetMaxY = y;
  // The machine stays at its resting place and plays plain lobs without spin.
  settings->placeMin = EngVector{0, 0, 0};
  settings->placeMax = EngVector{0, 0, 0};
  settings->spinMin = settings->spinMax = 0;
  settings->sideMin = settings->sideMax = 0;
  settings->allowType[0] = 0;
  settings->allowType[1] = 0;
  settings->allowType[2] = 1;
}

// The player stands at negative y, so a ball more than 0.075 below the bat's y has passed it. A
// second bounce, an ended point or a fall below z = -0.15 also loses the ball.
bool ModeTutIsBallLost(const MatchContext& match)
{
  const Object& ball = match.objects[OBJECT_BALL];
  const Object& bat = match.objects[OBJECT_BAT_0];
  return match.vars.pointEnd != POINT_END_NONE || match.vars.bounceCounter > 1 ||
         ball.position.y < bat.position.y - 0.075f || ball.position.z < -0.15f;
}

bool ModeTutIsWaitingForBall() { return g_state.step == MODE_TUT_STEP_WAIT_LAUNCH; }

// Runs one step of the machine per call, except that preparing goes straight on to waiting for the
// launch. Mode 0 goes from automatic movement to the return, and mode 1 has the shot type in
// between. Mode 2 replaces the automatic movement with a target to reach, and mode 3 adds power,
// release and spin. Success and failure both lead to the next ball.
void ModeTutStepWith(ModeTutWorld& world, int mode, int tutorialSpeed, char setupStage)
{
  ModeTutState& s = g_state;
  MatchContext& m = world.Match();
  Object& ball = m.objects[OBJECT_BALL];
  Object& bat = m.objects[OBJECT_BAT_0];
  const float half = TABLE_HALF_LENGTH;
  const float r = MODE_TUT_TARGET_RADIUS;
  mode = ClampMode(mode);
  const bool smash = s.shotType == MODE_TUT_SMASH;
  const bool held = m.shot.pressed[0] != 0;
  // While the player is still preparing the shot, a ball no longer flying towards negative y also
  // counts as lost. The two return steps use ModeTutIsBallLost alone, because there that same
  // velocity means the ball was hit back.
  auto ballLost = [&] { return ModeTutIsBallLost(m) || ball.velocity.y >= 0; };
  auto planeDistance2 = [&] {
    const float dx = bat.position.x - s.target.x, dy = bat.position.y - s.target.y;
    return dx * dx + dy * dy;
  };
  auto nextBall = [&] {
    ModeTutAimBallMachine(world.MachineSettings(), s.shotType == MODE_TUT_SMASH, world.Random());
    world.PracticeChooseNextBall();
  };

  if (s.step == MODE_TUT_STEP_PREPARE)
  {
    s.targetShown = 0;
    s.targetReached = 0;
    world.AutoMoveStop();
    world.ComputerResetForPoint();
    bat.position.x = 0;
    bat.position.y = -half * (smash ? 1.7f : 1.2f);
    ModeTutAimBallMachine(world.MachineSettings(), smash, world.Random());
    world.PracticeSetup();
    s.speedMultiplier = 1.0f;
    world.ApplyGameSpeed();
    s.step = MODE_TUT_STEP_WAIT_LAUNCH;
  }
  // Ticked before the switch, so the waiting step sees a launch in the same call.
  world.PracticeTick();

  switch (s.step)
  {
  case MODE_TUT_STEP_WAIT_LAUNCH:
    if (!world.PracticeIsLaunching())
      break;
    // Slows the game once the ball is launched. Tutorial speed 2 in mode 0 gives (0.6 + 0.4) * 0.2
    // * 1.2 = 0.24. The 0.4 keeps the ball moving at speed 0.
    s.speedMultiplier = (float(tutorialSpeed) * 0.3f + 0.4f) * 0.2f * kModeSpeedFactor[mode];
    world.ApplyGameSpeed();
    if (mode >= 2)
      ModeTutShowChecklist(world, 0);
    s.targetShown = 0;
    s.targetReached = 0;
    s.step = MODE_TUT_STEP_LAUNCHED;
    break;

  case MODE_TUT_STEP_LAUNCHED:
    // A y of -10000 stands for a ball that is not in play yet. The launch point and angle are
    // sampled again on each call in this step, so the target is worked out from the latest values.
    if (ball.position.y != -10000.0f)
    {
      s.launchPoint = ball.position;
      s.flightAngle = ModeTutFlightAngle(ball.velocity.x, ball.velocity.y);
      s.ballLaunched = 1;
      m.vars.nextHitter = 0;
      m.vars.lastHitter = 1;
      m.vars.computer[0] = 0;
      m.vars.computer[1] = 1;
      world.AutoMoveStart();
    }
    if (s.ballLaunched && ball.position.y < half * 0.75f)
    {
      if (mode <= 1)
        s.step = MODE_TUT_STEP_AUTO_MOVE;
      else
      {
        s.target = ModeTutCalcTarget(s.launchPoint, s.flightAngle, half);
        s.targetShown = 1;
        s.step = MODE_TUT_STEP_TARGET;
      }
    }
    break;

  case MODE_TUT_STEP_AUTO_MOVE:
    if (world.AutoMoveUpdate(mode == 0 ? 1 : 0, mode == 0 ? 0.5f : 1.0f))
    {
      nextBall();
      // Mode 0 lists the movement as its first item, so it is ticked here. Mode 1 starts with the
      // shot type and has nothing done yet.
      ModeTutShowChecklist(world, mode == 0 ? 1 : 0);
      s.step = mode == 0 ? MODE_TUT_STEP_RETURN : MODE_TUT_STEP_SHOT_TYPE;
    }
    else if (ballLost())
      s.step = MODE_TUT_STEP_FAILED;
    break;

  case MODE_TUT_STEP_TARGET:
    if (planeDistance2() <= r * r)
    {
      s.targetShown = 0;
      nextBall();
      s.step = MODE_TUT_STEP_SHOT_TYPE;
      ModeTutShowChecklist(world, 1);
      // Turns on the check in the shot type step that fails the player for straying from the
      // target by more than the square root of 5, about 2.2 radii. Modes 0 and 1 leave it at 0, as
      // their bat moves by itself.
      s.targetReached = 1;
    }
    else if (ballLost() || held)
      s.step = MODE_TUT_STEP_FAILED;
    break;

  case MODE_TUT_STEP_SHOT_TYPE:
  {
    const int selected = m.vars.shotType[0];
    const int expected = ModeTutExpectedSelection(s.shotType);
    // A normal selection only means the player has not chosen yet. Any other wrong one fails at
    // once, unless a smash is expected, where it is tolerated until the ball is lost.
    if (selected == expected)
    {
      ModeTutShowChecklist(world, mode == 1 ? 1 : 2);
      s.step = mode == 3 ? MODE_TUT_STEP_POWER : MODE_TUT_STEP_RETURN;
    }
    else if ((selected != SHOT_TYPE_NORMAL && expected != SHOT_TYPE_SMASH) || ballLost() ||
             (s.targetReached && planeDistance2() > 5 * r * r))
      s.step = MODE_TUT_STEP_FAILED;
    break;
  }

  case MODE_TUT_STEP_RETURN:
    if (ball.velocity.y >= 0)
    {
      // A ball sent back with no hit input at all was returned without the player's power, and
      // that fails the item.
      const EngVector power = m.vars.hitInput[0];
      if (power.x == 0 && power.y == 0)
        s.step = MODE_TUT_STEP_FAILED;
      else
      {
        // Both counts equal the mode's item count (2 for modes 0 and 1, 3 for mode 2), so the
        // whole list is ticked.
        ModeTutShowChecklist(world, mode <= 1 ? 2 : 3);
        s.step = MODE_TUT_STEP_SUCCEEDED;
      }
    }
    else if (ModeTutIsBallLost(m))
      s.step = MODE_TUT_STEP_FAILED;
    break;

  case MODE_TUT_STEP_POWER:
  {
    const EngVector power = m.vars.shotInput[0];
    if (!held)
    {
      // Letting go before giving any power brings up the hint to hold the button; the next-ball
      // step takes it away again.
      world.ShowHoldDown(true);
      s.step = MODE_TUT_STEP_FAILED;
    }
    else if (std::fabs(power.x) > 0.002f || std::fabs(power.y) > 0.002f)
    {
      ModeTutShowChecklist(world, 3);
      s.step = MODE_TUT_STEP_RELEASE;
    }
    else if (ballLost())
      s.step = MODE_TUT_STEP_FAILED;
    break;
  }

  case MODE_TUT_STEP_RELEASE:
    if (!held)
    {
      ModeTutShowChecklist(world, 4);
      s.step = MODE_TUT_STEP_SPIN;
    }
    else if (ballLost())
      s.step = MODE_TUT_STEP_FAILED;
    break;

  case MODE_TUT_STEP_SPIN:
  {
    const EngVector spin = m.vars.spinInput[0];
    if (std::fabs(spin.x) > 0.00005f || std::fabs(spin.z) > 0.00001f)
    {
      // 5 completes mode 3's list, so the step after this only waits for the ball to go back.
      ModeTutShowChecklist(world, 5);
      s.step = MODE_TUT_STEP_SPIN_RETURN;
    }
    else if (ballLost())
      s.step = MODE_TUT_STEP_FAILED;
    break;
  }

  case MODE_TUT_STEP_SPIN_RETURN:
    if (ball.velocity.y >= 0)
      s.step = MODE_TUT_STEP_SUCCEEDED;
    else if (ModeTutIsBallLost(m))
      s.step = MODE_TUT_STEP_FAILED;
    break;

  case MODE_TUT_STEP_FAILED:
    world.PlaySound(kSoundFailure);
    s.nextAttempt = world.Now() + 2.0;
    // The first item not passed gets the failure mark: with nothing passed yet, -1 + 1 marks item
    // 0.
    s.failPos = s.passPos + 1;
    world.ShowChecklist();
    s.step = MODE_TUT_STEP_NEXT_BALL;
    break;

  case MODE_TUT_STEP_SUCCEEDED:
    world.PlaySound(kSoundSuccess);
    s.step = MODE_TUT_STEP_AFTER_SUCCESS;
    // Progress counts only in set-up stage 2. The third success for a shot type schedules the
    // change to the next one instead of another ball. The failure step leaves progress alone, so
    // the three need not be in a row.
    if (setupStage == 2)
    {
      if (s.progress < 10)
        ++s.progress;
      if (s.progress >= 3)
      {
        s.nextTypeChange = world.Now() + 2.0;
        s.step = MODE_TUT_STEP_CHANGE_TYPE;
      }
      world.ShowProgress();
    }
    break;

  case MODE_TUT_STEP_AFTER_SUCCESS:
    if (m.vars.bounceCounter > 0 || m.vars.pointEnd != POINT_END_NONE)
    {
      s.nextAttempt = world.Now() + 1.0;
      s.step = MODE_TUT_STEP_NEXT_BALL;
    }
    break;

  case MODE_TUT_STEP_NEXT_BALL:
    // The delay lets the player see the result before the ball path is stopped and the bat put
    // back.
    if (world.Now() < s.nextAttempt)
      break;
    world.StopBallPath();
    bat.position.x = 0;
    bat.position.y = -half * 1.2f;
    nextBall();
    s.speedMultiplier = 1.0f;
    world.ApplyGameSpeed();
    s.step = s.nextTypeChange != 0 ? MODE_TUT_STEP_CHANGE_TYPE : MODE_TUT_STEP_WAIT_LAUNCH;
    ModeTutShowChecklist(world, -1);
    world.ShowHoldDown(false);
    break;

  case MODE_TUT_STEP_CHANGE_TYPE:
    // 0 means no change is scheduled. It is cleared below, so a further call in this step does not
    // advance the shot type twice.
    if (s.nextTypeChange == 0 || world.Now() < s.nextTypeChange)
      break;
  {
    ++s.shotType;
    s.nextTypeChange = 0;
    // The last shot type stays the one shown: the stop redraws the checklist's pictures for it.
    const bool complete = mode == 0 || s.shotType > MODE_TUT_SMASH;
    if (complete)
      s.shotType = MODE_TUT_SMASH;
    world.Stop();
    if (complete)
    {
      s.progress = 10;
      world.CourseComplete();
    }
    else
    {
      s.progress = 0;
      world.TryNextShotType(s.shotType);
    }
    break;
  }

  default:
    break;
  }
}

// Refuses a second save, which would overwrite the player's real options with the tutorial's. The
// phase is changed only after the variables are copied, so restoring brings the old phase back.
bool ModeTutSaveState(PlayerOptions* options, MatchContext* match, int roomCount)
{
  if (g_saved.saved)
  {
    DebugError(ENG_FN, "State already saved");
    return false;
  }
  if (!options || !match)
    return false;
  if (!g_saved.options)
    g_saved.options = std::make_unique<PlayerOptions>();
  std::memcpy(g_saved.options.get(), options, sizeof(PlayerOptions));
  g_saved.vars = match->vars;
  g_saved.room = match->room;
  if (roomCount > 0)
  {
    // RoomChoice is one higher than the room's index: with 12 rooms it becomes 12 and Room becomes
    // 11, the last one.
    options->Settings.RoomChoice = EngUInt8(roomCount);
    options->Settings.Room = EngUInt8(roomCount - 1);
    match->room = roomCount - 1;
  }
  g_saved.saved = true;
  match->vars.phase = MATCH_PHASE_RALLY;
  return true;
}

bool ModeTutRestoreState(PlayerOptions* options, MatchContext* match)
{
  if (!g_saved.saved)
  {
    DebugError(ENG_FN, "State not saved");
    return false;
  }
  if (!options || !match)
    return false;
  int mode = options->ModeSettings.ControlMode;
  mode = ClampMode(mode);
  // Read before the copy overwrites the options and written back after it, so the speed chosen
  // during the tutorial survives. Only the current mode's level is kept; other option changes are
  // undone.
  const EngInt32 speed = options->ModeSettings.Level[mode];
  std::memcpy(options, g_saved.options.get(), sizeof(PlayerOptions));
  options->ModeSettings.Level[mode] = speed;
  match->vars = g_saved.vars;
  match->room = g_saved.room;
  // The game state and type are not part of the snapshot, so they are set to fixed values here.
  match->gameState = GAME_STATE_INTRO;
  match->gameType = GAME_TYPE_SINGLE;
  g_saved.saved = false;
  return true;
}

bool ModeTutIsStateSaved() { return g_saved.saved; }
