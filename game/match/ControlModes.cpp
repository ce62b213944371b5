// ControlModes.cpp - the control modes' table and the ready and move-to-ball machines of human bats.
#include "ControlModes.h"

#include "BallCollisions.h"
#include "ComputerBat.h"
#include "EngBlend.h"
#include "EngMain.h"
#include "MatchServices.h"
#include "MatchStep.h"
#include "Play.h"

#include <cmath>

namespace
{
constexpr float HL = TABLE_HALF_LENGTH;
// The ready point and the retreat point behind the end line (fractions of the half length).
constexpr float READY_DEPTH = 1.2f;
// Farther back than the ready point, to leave room after a stroke.
constexpr float RETREAT_DEPTH = 1.4f;
constexpr float RETREAT_HEIGHT = -0.1125f;
// The look-ahead's shot height for a human bat: below the table, so that class 0 is the first state
// after the bounce.
constexpr float AUTO_SHOT_HEIGHT = -0.1875f;
// Beyond this |y| the nearest state is too far behind the table: class 2 is taken instead.
constexpr float FAR_BEHIND = 2.74f;
constexpr float TO_BALL_SPEED = 1.5f;

// Anything other than 1 counts as bat 0 here, so an odd number cannot index past the two-element
// arrays.
int B(char bat) { return bat == 1 ? 1 : 0; }
// Bat 0 plays from the negative y side of the net, bat 1 from the positive side.
float SideOf(char bat) { return bat == 0 ? -1.0f : 1.0f; }

// One step of at most step towards target (the largest axis difference limits it); true on arrival.
bool MoveTowards(MatchContext* game, char bat, const EngVector& target, float step)
{
  return EngMiscMovePointTowards(&game->objects[B(bat)].position, &target, step, nullptr);
}
}  // namespace

const char CONTROL_MODE_FLAGS[NUM_CONTROL_MODES][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};

bool ControlModeIsUserMoved(const MatchContext* game, char bat)
{
  int mode = MatchServicesOf(game)->options->ControlMode(bat);
  if (mode < 0 || mode >= NUM_CONTROL_MODES)
    mode = 2;
  return CONTROL_MODE_FLAGS[mode][0] != 0;
}

// State 0 sets the target, 1 walks and 2 has arrived. The target and the first step happen in the
// same call, and state 2 holds until ControlModeAutoMoveStart sets it back to 0.
void ControlModeAutoMoveToReadyPos(MatchContext* game, char bat)
{
  if (ControlModeIsUserMoved(game, bat))
    return;
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (st.autoReadyState[b] == 0)
  {
    st.autoReadyTarget[b] = {0.0f, SideOf(bat) * READY_DEPTH * HL, 0.0f};
    st.autoReadyState[b] = 1;
  }
  if (st.autoReadyState[b] != 1)
    return;
  // The height is the bat-height control's: the walk moves over the floor plane only.
  EngVector& position = game->objects[b].position;
  const float height = position.z;
  position.z = 0.0f;
  const bool arrived = MoveTowards(game, bat, st.autoReadyTarget[b], EngMainFrameTime);
  position.z = height;
  if (arrived)
    st.autoReadyState[b] = 2;
}

bool ControlModeIsAtReadyPos(const MatchContext* game, char bat) { return ComputerState(game).autoReadyState[B(bat)] == 2; }

bool ControlModeAutoMoveCalcTarget(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  ComputerPrepareIncomingBall(game);
  if (st.predictionState == 0)
    return false;
  // The height must be set and the ready flag cleared before CalcBallHitBatPos, since the hit
  // positions are wanted for this height.
  st.shotHeight[b] = AUTO_SHOT_HEIGHT;
  st.hitPositionsReady[b] = 0;
  if (!CalcBallHitBatPos(game, bat, 0, -1))
    return false;
  const EngVector* classes = st.classPosition[b];
  // A position is taken here only at or beyond the end line, |y| >= HL, so that the bat is not
  // sent over the table.
  if (fabsf(classes[0].y) >= HL)
    st.autoMoveTarget[b] = classes[0];
  else if (fabsf(classes[4].y) >= HL)
    st.autoMoveTarget[b] = classes[4];
  else if (fabsf(classes[2].y) >= HL || fabsf(classes[4].y) >= FAR_BEHIND)
    st.autoMoveTarget[b] = classes[2];
  // The state is set here as well, so callers that ignore the result still move on. On a false
  // return it is left as it was.
  st.autoMoveState[b] = AUTO_MOVE_TO_BALL;
  return true;
}

bool ControlModeAutoMoveUpdate(MatchContext* game, char bat, char swing, float speed)
{
  if (ControlModeIsUserMoved(game, bat))
    return true;
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  const GameVariables& v = game->vars;
  // A reference into the match record: assignments below persist, and
  // ControlModeAutoMoveCalcTarget writes the same byte.
  char& state = st.autoMoveState[b];
  switch (state)
  {
    case AUTO_MOVE_RETREAT:
      // The target takes the bat's present height before each step, so the retreat is level and
      // arrival depends on x and y alone.
      st.autoMoveTarget[b].z = game->objects[b].position.z;
      if (MoveTowards(game, bat, st.autoMoveTarget[b], EngMainFrameTime * speed))
      {
        // On arrival the next state depends on who hits next. A waiting bat stays put until
        // ControlModeAutoMoveStart runs again; a bat due to hit waits for the counter to leave -1
        // or looks for a target at once.
        if (v.nextHitter != bat)
          state = AUTO_MOVE_WAITING;
        else if (v.bounceCounter < 0)
          state = AUTO_MOVE_BEFORE_BOUNCE;
        else
          state = ControlModeAutoMoveCalcTarget(game, bat) ? AUTO_MOVE_TO_BALL : AUTO_MOVE_NO_TARGET;
      }
      return false;

    case AUTO_MOVE_BEFORE_BOUNCE:
      if (v.bounceCounter >= 0)
      {
        // The earlier look-ahead is dropped, because the ball's flight has changed since it was
        // made.
        st.predictionState = 0;
        st.hitPositionsReady[0] = st.hitPositionsReady[1] = 0;
        // This must come before the call: on success the call sets AUTO_MOVE_TO_BALL, which a
        // later assignment would overwrite.
        state = AUTO_MOVE_NO_TARGET;
        ControlModeAutoMoveCalcTarget(game, bat);
      }
      return false;

    // Tries again at each step until the look-ahead yields a target.
    case AUTO_MOVE_NO_TARGET:
      ControlModeAutoMoveCalcTarget(game, bat);
      return false;

    case AUTO_MOVE_TO_BALL:
      // The approach is half as fast again as the retreat: at speed 2 and a frame of 0.02 s the
      // step is 2 * 1.5 * 0.02 = 0.06 m.
      if (MoveTowards(game, bat, st.autoMoveTarget[b], EngMainFrameTime * speed * TO_BALL_SPEED))
        state = AUTO_MOVE_SWING;
      return false;

    case AUTO_MOVE_SWING:
      // Mode 1 leaves the stroke to the player.
      if (swing && MatchServicesOf(game)->options->ControlMode(bat) != 1 && game->play)
        game->play->ShotButton(bat, SHOT_TYPE_LOB, 1, SHOT_SOURCE_AUTOMATIC);
      // The state moves on whether or not a stroke was made, so one approach presses the button at
      // most once.
      state = AUTO_MOVE_DONE;
      return true;

    case AUTO_MOVE_DONE:
      return true;

    // The idle and waiting states do nothing and report that the machine has not finished.
    default:
      return false;
  }
}

void ControlModeAutoMoveStart(MatchContext* game)
{
  MatchStateRecord& st = ComputerState(game);
  const GameVariables& v = game->vars;
  for (char bat = 0; bat < 2; ++bat)
  {
    const int b = bat;
    // Computer bats and bats moved by their player keep their states untouched.
    if (v.computer[b] || ControlModeIsUserMoved(game, bat))
      continue;
    // Only a finished walk is rearmed; one under way keeps its target.
    if (st.autoReadyState[b] == 2)
      st.autoReadyState[b] = 0;
    // The other bat hit last and no serve is pending, so the ball is coming to this bat.
    if (v.lastHitter != bat && v.phase != MATCH_PHASE_SERVE)
    {
      st.predictionState = 0;
      // Only the other bat's flag needs clearing here, as ControlModeAutoMoveCalcTarget clears
      // this bat's own.
      st.hitPositionsReady[1 - b] = 0;
      if (v.bounceCounter < 0)
        st.autoMoveState[b] = AUTO_MOVE_BEFORE_BOUNCE;
      else
        st.autoMoveState[b] = ControlModeAutoMoveCalcTarget(game, bat) ? AUTO_MOVE_TO_BALL : AUTO_MOVE_NO_TARGET;
    }
    else
    {
      // After its own hit, or during a serve, the bat goes back to 1.4 half lengths on its own
      // side, y = -1.4 * HL for bat 0.
      st.autoMoveTarget[b] = {0.0f, SideOf(bat) * RETREAT_DEPTH * HL, RETREAT_HEIGHT};
      st.autoMoveState[b] = AUTO_MOVE_RETREAT;
    }
  }
}

void ControlModeAutoMoveResetAll(MatchContext* game)
{
  MatchStateRecord& st = ComputerState(game);
  // Clearing first matters because ControlModeAutoMoveStart skips some bats; those then stay idle
  // rather than keep an old state.
  for (int b = 0; b < 2; ++b)
    st.autoReadyState[b] = st.autoMoveState[b] = 0;
  ControlModeAutoMoveStart(game);
}

void ControlModeAutoMoveStop(MatchContext* game, char bat)
{
  // Other bat numbers are ignored rather than mapped to bat 0 as B would do. The ready walk is not
  // affected.
  if (bat == 0 || bat == 1)
    ComputerState(game).autoMoveState[int(bat)] = AUTO_MOVE_IDLE;
}
