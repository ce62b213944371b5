// BatControl.cpp - a human player's bat control: device events into the three input blocks, the
// per-tick movement from held keys, pads and sticks, the routing of each delta to the bat, the shot
// input or the spin input, the shot buttons, the bat's limits and its height.
//
// Sections
//   1. Input blocks
//   2. Per-tick movement
//   3. Routing and building power and spin
//   4. Limits and height
//   5. Shot buttons
#include "Play.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "MatchServices.h"

#include <algorithm>
#include <cmath>

namespace
{
// Per-tick rates, times the frame time (seconds): keys and pads, and absolute sticks (whose positions
// are already halved by the / 6000), for movement and power; the spin controls' own rates.
constexpr float KEY_RATE = 0.3f;
constexpr float STICK_RATE = 0.6f;
constexpr float SPIN_KEY_RATE = 0.5f;
constexpr float SPIN_STICK_RATE = 1.0f;

// Power and spin are built at a tenth of the delta; the bat turns 65 radians per unit of power.
constexpr float BUILD_SCALE = 0.1f;
constexpr float BAT_TURN_PER_POWER = 65.0f;
// Spin input per unit: top spin (a positive build) a little faster than back spin.
constexpr float TOP_SPIN_RATE = 0.011f;
constexpr float BACK_SPIN_RATE = 0.009f;
constexpr float SIDE_SPIN_RATE = 0.014f;

// Keys, pads and sticks move the bat at a steady rate, with no feel of where it is: they take it no further
// sideways than this from the table's middle line, the table's half width and a long reach, which the
// player's own view (a split screen's too) always shows. A bat already further out (a mouse took it there)
// is only held, not moved in.
constexpr float BAT_STEERED_SIDE_LIMIT = TABLE_HALF_WIDTH + 0.6f;

bool ValidPlayer(char player)
{
  if (player == 0 || player == 1)
    return true;
  DebugErrorCode("Play", BAPA);
  return false;
}

bool IsHuman(const MatchContext* game, char player) { return !game->vars.computer[int(player)]; }

// The block's keys and pad as a direction (x, y), each -1, 0 or 1; forwardKey is the key the block
// reads as forward. A pad direction overrides the keys (its "back" keeps the keys' x).
void KeyDirection(const PlayInputBlock& b, int p, int forwardKey, float* x, float* y)
{
  *x = b.keys[p][PLAY_KEY_LEFT] ? -1.0f : b.keys[p][PLAY_KEY_RIGHT] ? 1.0f : 0.0f;
  *y = b.keys[p][forwardKey] ? 1.0f : b.keys[p][PLAY_KEY_BACK] ? -1.0f : 0.0f;
  switch (b.direction[p])
  {
    case PLAY_DIRECTION_FORWARD: *x = 0.0f; *y = 1.0f; break;
    case PLAY_DIRECTION_BACK: *y = -1.0f; break;
    case PLAY_DIRECTION_LEFT: *x = -1.0f; *y = 0.0f; break;
    case PLAY_DIRECTION_RIGHT: *x = 1.0f; *y = 0.0f; break;
    case PLAY_DIRECTION_FORWARD_LEFT: *x = -1.0f; *y = 1.0f; break;
    case PLAY_DIRECTION_FORWARD_RIGHT: *x = 1.0f; *y = 1.0f; break;
    case PLAY_DIRECTION_BACK_LEFT: *x = -1.0f; *y = -1.0f; break;
    case PLAY_DIRECTION_BACK_RIGHT: *x = 1.0f; *y = -1.0f; break;
    default: break;
  }
}

// Invert codes: movement inverts with 1 or 2, power and spin with 1 or 3.
bool InvertsMove(char code) { return code == 1 || code == 2; }
bool InvertsBuild(char code) { return code == 1 || code == 3; }

void ResetBatAngle(MatchContext* game, char player)
{
  const float angle = MatchServicesOf(game)->options->LoadedBatAngle(player);
  ObjectSetRotation(&game->objects[int(player)], 0.0f, player == 1 ? -angle : angle, 0.0f);
}
}  // namespace

// ================================================================================================
// 1. Input blocks
// ================================================================================================

namespace
{
// Stores an absolute axis position (negated when asked), or reports a bad axis.
bool StoreAxis(PlayInputBlock& b, char player, char axis, float value, char invert, bool negate, const char* fn)
{
  if (axis == 0)
  {
    b.analogX[int(player)] = value / PLAY_AXIS_DIVISOR;
    b.invertX[int(player)] = EngUInt8(invert);
  }
  else if (axis == 1)
  {
    b.analogY[int(player)] = (negate ? -value : value) / PLAY_AXIS_DIVISOR;
    b.invertY[int(player)] = EngUInt8(invert);
  }
  else
  {
    DebugError(fn, "Invalid Axis %d", axis);
    return false;
  }
  return true;
}

bool RelativeDelta(char axis, float value, float* dx, float* dy, const char* fn)
{
  *dx = *dy = 0.0f;
  if (axis == 0)
    *dx = value * PLAY_MOUSE_SCALE;
  else if (axis == 1)
    *dy = -value * PLAY_MOUSE_SCALE;
  else
  {
    DebugError(fn, "Invalid Axis %d", axis);
    return false;
  }
  return true;
}

enum AxisTarget
{
  AXIS_MOVE,
  AXIS_POWER,
  AXIS_SPIN,
};

// An axis event of one of the three blocks: an absolute position is stored (the power block keeps y
// negated), a relative motion is applied at once with the invert code of its axis.
void AxisEvent(Play& play, AxisTarget target, char player, char axis, float value, char invert, char absolute,
               const char* fn)
{
  if (!ValidPlayer(player))
    return;
  PlayInputBlock& block = target == AXIS_MOVE ? play.inputMove : target == AXIS_POWER ? play.inputPower : play.inputSpin;
  if (absolute)
  {
    StoreAxis(block, player, axis, value, invert, target == AXIS_POWER, fn);
    return;
  }
  float dx, dy;
  if (!RelativeDelta(axis, value, &dx, &dy, fn))
    return;
  const char invertX = axis == 0 ? invert : 0, invertY = axis == 1 ? invert : 0;
  if (target == AXIS_SPIN)
    play.MoveSpin(player, dx, dy, invertX, invertY);
  else
    play.MoveBat(target == AXIS_MOVE ? 1 : 0, player, dx, dy, invertX, invertY);
}
}  // namespace

void Play::MoveAxisFloat(char player, char axis, float value, char invert, char absolute)
{
  AxisEvent(*this, AXIS_MOVE, player, axis, value, invert, absolute, ENG_FN);
}

void Play::PowerAxisFloat(char player, char axis, float value, char invert, char absolute)
{
  AxisEvent(*this, AXIS_POWER, player, axis, value, invert, absolute, ENG_FN);
}

void Play::SpinAxisFloat(char player, char axis, float value, char invert, char absolute)
{
  AxisEvent(*this, AXIS_SPIN, player, axis, value, invert, absolute, ENG_FN);
}

namespace
{
void SetKey(PlayInputBlock& b, char player, char key, char held)
{
  if ((player == 0 || player == 1) && key >= 0 && key < NUM_PLAY_KEYS)
    b.keys[int(player)][int(key)] = held ? 1 : 0;
  else
    DebugErrorCode("Play::SetKey", BAPA);
}

void SetDirection(PlayInputBlock& b, char player, char direction)
{
  if ((player == 0 || player == 1) && direction >= PLAY_DIRECTION_NONE && direction <= PLAY_DIRECTION_BACK_RIGHT)
    b.direction[int(player)] = EngUInt8(direction);
  else
    DebugErrorCode("Play::SetDirection", BAPA);
}
}  // namespace

void Play::SetMoveKey(char player, char key, char held) { SetKey(inputMove, player, key, held); }
void Play::SetPowerKey(char player, char key, char held) { SetKey(inputPower, player, key, held); }
void Play::SetSpinKey(char player, char key, char held) { SetKey(inputSpin, player, key, held); }
void Play::SetMoveDirection(char player, char direction) { SetDirection(inputMove, player, direction); }
void Play::SetPowerDirection(char player, char direction) { SetDirection(inputPower, player, direction); }
void Play::SetSpinDirection(char player, char direction) { SetDirection(inputSpin, player, direction); }

void Play::ResetAxes()
{
  inputMove = PlayInputBlock{};
  inputPower = PlayInputBlock{};
  inputSpin = PlayInputBlock{};
}

// ================================================================================================
// 2. Per-tick movement
// ================================================================================================

void Play::TickAxes()
{
  const float f = EngMainFrameTime;
  const MatchServices* services = MatchServicesOf(game);
  for (char p = 0; p < 2; ++p)
  {
    if (!IsHuman(game, p))
      continue;
    const int i = p;
    // A block's keys or pad, then its stick, each as one delta of this tick.
    auto tick = [&](const PlayInputBlock& b, int forwardKey, float keyRate, float stickRate, auto&& send) {
      float x, y;
      KeyDirection(b, i, forwardKey, &x, &y);
      if (x != 0.0f || y != 0.0f)
        send(x * keyRate * f, y * keyRate * f, char(0), char(0));
      x = b.analogX[i] * stickRate * f;
      y = -b.analogY[i] * stickRate * f;
      if (x != 0.0f || y != 0.0f)
        send(x, y, char(b.invertX[i]), char(b.invertY[i]));
    };
    tick(inputMove, PLAY_KEY_FORWARD, KEY_RATE, STICK_RATE, [&](float dx, float dy, char ix, char iy) {
      float& x = game->objects[i].position.x;
      const float before = x;
      MoveBat(1, p, dx, dy, ix, iy);
      const float limit = std::max(BAT_STEERED_SIDE_LIMIT, std::fabs(before));
      if (std::fabs(x) > limit)
        x = std::copysign(limit, x);
    });
    if (services->options->SeparatePowerControls(p))
      tick(inputPower, PLAY_KEY_FORWARD, KEY_RATE, STICK_RATE,
           [&](float dx, float dy, char ix, char iy) { MoveBat(0, p, dx, dy, ix, iy); });
    if (services->options->SeparateSpinControls(p))
      tick(inputSpin, PLAY_KEY_SPIN_FORWARD, SPIN_KEY_RATE, SPIN_STICK_RATE,
           [&](float dx, float dy, char ix, char iy) { MoveSpin(p, dx, dy, ix, iy); });
  }
}

// ================================================================================================
// 3. Routing and building power and spin
// ================================================================================================

void Play::MoveBat(char move, char player, float dx, float dy, char invertX, char invertY)
{
  if (!ValidPlayer(player) || !IsHuman(game, player))
    return;
  const MatchServices* services = MatchServicesOf(game);
  if (services->input->IsInputLocked() || (dx == 0.0f && dy == 0.0f))
    return;
  if (services->scene->IsCameraAdjustMode())
  {
    services->scene->CameraAdjust(dx, dy);
    return;
  }
  if (MatchIsPaused(game) || services->replay->IsInstantReplayPlaying())
    return;
  const bool split = services->scene->IsSplitScreen();
  if (player == 1)
  {
    dy = -dy;
    if (split)
      dx = -dx;
  }

  // Where the delta goes.
  enum Target
  {
    NOWHERE,
    BAT,
    POWER,
    SPIN
  } target = NOWHERE;
  const GameVariables& v = game->vars;
  const bool selected = v.shotType[int(player)] != SHOT_TYPE_NORMAL;
  const bool held = game->shot.pressed[int(player)] != 0;
  const bool spinOn = services->options->SpinControlsOn(player);
  const bool separatePower = services->options->SeparatePowerControls(player);
  const bool separateSpin = services->options->SeparateSpinControls(player);
  if (move)
  {
    if (!separatePower && !(spinOn && separateSpin))
      target = !selected ? BAT : (held || !spinOn) ? POWER : SPIN;
    else
      target = selected ? NOWHERE : BAT;
  }
  else if (selected)
    target = (!held && spinOn && !separateSpin) ? SPIN : POWER;

  if (target == BAT)
  {
    if (!services->computer->ControlModeIsUserMoved(player))
      return;
    Object& bat = game->objects[int(player)];
    const float oldX = bat.position.x, oldY = bat.position.y;
    const float sensitivity = services->options->Sensitivity(player, SENSITIVITY_MOVE);
    float mx = dx * sensitivity, my = dy * sensitivity;
    if (InvertsMove(invertX))
      mx = -mx;
    if (InvertsMove(invertY))
      my = -my;
    if (player == 1 && !split)
      my = -my;
    bat.position.x += mx;
    bat.position.y += my;
    ClampBat(player, oldX, oldY);
  }
  else if (target == POWER || target == SPIN)
  {
    float forward = dy * services->options->Sensitivity(player, SENSITIVITY_SHOT_POWER);
    float aim = dx * services->options->Sensitivity(player, SENSITIVITY_SHOT_SIDE);
    if (InvertsBuild(invertY))
      forward = -forward;
    if (InvertsBuild(invertX))
      aim = -aim;
    forward *= BUILD_SCALE;
    aim *= BUILD_SCALE;
    if (player == 0 || split)
      forward = -forward;
    if (target == POWER)
      AddPower(player, forward, aim);
    else
      AddSpin(player, forward, aim);
  }
}

void Play::AddPower(char player, float forward, float aim)
{
  if (!ValidPlayer(player) || !IsHuman(game, player))
    return;
  const MatchServices* services = MatchServicesOf(game);
  if (MatchIsPaused(game) || services->input->IsInputLocked())
    return;
  GameVariables& v = game->vars;
  const int p = player;
  if (forward == 0.0f && aim == 0.0f)
  {
    ResetBatAngle(game, player);
    v.shotInput[p] = EngVector{};
    v.shotType[p] = SHOT_TYPE_NORMAL;
    v.shotTypeTime[p] = 0;
    if (services->options->SpinControlsOn(player))
      AddSpin(player, 0.0f, 0.0f);
    return;
  }
  Object& bat = game->objects[p];
  if (forward != 0.0f)
  {
    ObjectSetRotation(&bat, bat.rotation.x + forward * BAT_TURN_PER_POWER, bat.rotation.y, bat.rotation.z);
    v.shotInput[p].y += forward;
  }
  if (aim != 0.0f)
  {
    const float turn = aim * (player == 1 ? -BAT_TURN_PER_POWER : BAT_TURN_PER_POWER);
    ObjectSetRotation(&bat, bat.rotation.x, bat.rotation.y, bat.rotation.z + turn);
    v.shotInput[p].x += aim;
  }
}

void Play::MoveSpin(char player, float dx, float dy, char invertX, char invertY)
{
  if (!ValidPlayer(player) || !IsHuman(game, player))
    return;
  const MatchServices* services = MatchServicesOf(game);
  if (!services->options->SpinControlsOn(player) || game->vars.shotType[int(player)] == SHOT_TYPE_NORMAL ||
      MatchIsPaused(game) || services->replay->IsInstantReplayPlaying())
    return;
  const bool split = services->scene->IsSplitScreen();
  if (player == 1)
  {
    dy = -dy;
    if (split)
      dx = -dx;
  }
  float topBack = dy * services->options->Sensitivity(player, SENSITIVITY_SPIN_Y) * BUILD_SCALE;
  if (player == 0 || split)
    topBack = -topBack;
  const float side = dx * services->options->Sensitivity(player, SENSITIVITY_SPIN_X) * BUILD_SCALE;
  AddSpin(player, topBack, side);
}

void Play::AddSpin(char player, float topBack, float side)
{
  if (!ValidPlayer(player) || !IsHuman(game, player))
    return;
  const MatchServices* services = MatchServicesOf(game);
  if (!services->options->SpinControlsOn(player) || MatchIsPaused(game))
    return;
  GameVariables& v = game->vars;
  const int p = player;
  if (topBack == 0.0f && side == 0.0f)
  {
    v.spinInput[p] = EngVector{};
    return;
  }
  float t = topBack * services->options->Sensitivity(player, SENSITIVITY_SPIN_Y) * (topBack < 0.0f ? BACK_SPIN_RATE : TOP_SPIN_RATE);
  if (player == 1)
    t = -t;
  const float s = side * services->options->Sensitivity(player, SENSITIVITY_SPIN_X) * SIDE_SPIN_RATE;
  v.spinInput[p].x -= s;
  v.spinInput[p].z += t;
}

// ================================================================================================
// 4. Limits and height
// ================================================================================================

void Play::ClampBat(char player, float oldX, float oldY)
{
  if (!ValidPlayer(player))
    return;
  const GameVariables& v = game->vars;
  Object& bat = game->objects[int(player)];
  // The server stays behind the end line while serving; otherwise the bat keeps off the net plane.
  const float limit = (v.phase == MATCH_PHASE_SERVE && v.server == player) ? TABLE_HALF_LENGTH : BAT_NET_CLEARANCE;
  if (player == 0 && bat.position.y > -limit)
    bat.position.y = -limit;
  else if (player == 1 && bat.position.y < limit)
    bat.position.y = limit;
  EngVector position = bat.position, velocity{}, spin{};
  if (CollideBallWithRoom(&position, &velocity, &spin, 1))
  {
    bat.position.x = oldX;
    bat.position.y = oldY;
  }
}

bool Play::ReportBadPassedPlayer(char player)
{
  ValidPlayer(player);  // reports it
  return true;
}

void Play::UpdateBatHeight(char player)
{
  if (!ValidPlayer(player))
    return;
  Object& bat = game->objects[int(player)];
  const Object& ball = *game->Ball();
  float target = BAT_PLAY_HEIGHT;
  if (!(game->vars.bounceCounter < 1 || HasBallPassedBat(player) || game->vars.pointEnd != POINT_END_NONE))
  {
    target = ball.position.z;
    const bool overTable = fabsf(bat.position.y) < TABLE_HALF_LENGTH && fabsf(bat.position.x) < TABLE_HALF_WIDTH;
    if (overTable && target < BAT_PLAY_HEIGHT)
      target = BAT_PLAY_HEIGHT;
  }
  const float d = target - bat.position.z;
  if (fabsf(d) > batHeightStep)
    bat.position.z += d > 0.0f ? batHeightStep : -batHeightStep;
  else if (fabsf(d) > batHeightHalfStep)
    bat.position.z += d > 0.0f ? batHeightHalfStep : -batHeightHalfStep;
  else
    bat.position.z = target;
}

void Play::SetBatHeightSteps()
{
  batHeightStep = game->physics.batHeightStep * game->scaledTickDt;
  batHeightHalfStep = batHeightStep * 0.5f;
}

// ================================================================================================
// 5. Shot buttons
// ================================================================================================

bool Play::ShotButton(char player, char shotType, char pressed, char source)
{
  if (!ValidPlayer(player))
    return false;
  const MatchServices* services = MatchServicesOf(game);
  GameVariables& v = game->vars;
  const int p = player;
  if (services->scene->IsCameraAdjustMode() && source != SHOT_SOURCE_CAMERA)
  {
    services->scene->CameraShotButton(player, shotType, pressed);
    return false;
  }
  if (MatchIsPaused(game))
    return false;
  if (player == 1 && v.phase == MATCH_PHASE_RALLY && services->options->ControlMode(player) == 0)
    return false;
  if (!pressed)
  {
    game->shot.pressed[p] = 0;
    return true;
  }
  game->shot.pressed[p] = shotType;
  if (services->input->IsHoldingInput() || services->replay->IsInstantReplayPlaying())
    return false;

  const EngUInt32 now = EngUInt32(EngMainTime * 1000.0);
  if (v.phase == MATCH_PHASE_RALLY && v.shotType[p] != SHOT_TYPE_NORMAL && now - v.shotTypeTime[p] > SHOT_PRESS_CANCEL_MS)
  {
    // A late second press cancels the prepared shot.
    game->shot.pressed[p] = 0;
    v.shotType[p] = SHOT_TYPE_NORMAL;
    v.shotTypeTime[p] = 0;
    v.shotInput[p] = EngVector{};
    v.spinInput[p] = EngVector{};
    ResetBatAngle(game, player);
    if (services->options->SpinControlsOn(player))
      AddSpin(player, 0.0f, 0.0f);
    return false;
  }
  v.shotTypeTime[p] = now;
  if (v.phase != MATCH_PHASE_SERVE && HasBallPassedBat(player))
  {
    v.shotType[p] = SHOT_TYPE_NORMAL;
    v.shotTypeTime[p] = 0;
    return true;
  }

  const char current = v.shotType[p];
  if ((shotType == SHOT_TYPE_LOB && current == SHOT_TYPE_FAST) || (shotType == SHOT_TYPE_FAST && current == SHOT_TYPE_LOB))
    v.shotType[p] = SHOT_TYPE_SMASH;
  else if (current != SHOT_TYPE_SMASH && shotType > SHOT_TYPE_NORMAL && shotType < NUM_SHOT_TYPES)
    v.shotType[p] = shotType;
  return true;
}
