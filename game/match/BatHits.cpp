// BatHits.cpp - whether a bat meets the ball (its disc, a human player's force field, its rim), and the
// new ball state of a human player's shot or serve built from the shot and spin input.
//
// A bat meets the ball only on the tick the ball passes the bat's y plane, only after the ball bounced
// on the bat's side (no volleys), and not again for the hit cooldown's ticks.
#include "Play.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMath.h"
#include "MatchServices.h"
#include "MatchStep.h"

#include <algorithm>
#include <cmath>

namespace
{
// Forward base speeds (m/s towards the opponent) by shot type: rally shots and serves.
constexpr float RALLY_BASE_SPEED[NUM_SHOT_TYPES] = {5.089231f, 10.246015f, 6.581612f, 5.086236f};
constexpr float SERVE_BASE_SPEED[NUM_SHOT_TYPES] = {4.448958f, 4.311332f, 4.480805f, 4.480805f};

// A player's shot input pointing back towards the own end is weakened.
constexpr float BACKWARD_INPUT_SCALE = 0.75f;
// Bat surfaces: surface 1 keeps more of the incoming speed and plays rally shots slower.
constexpr int BAT_SURFACE_SLOW = 1;
constexpr float KEPT_SPEED_SLOW_SURFACE = 0.3f;
constexpr float KEPT_SPEED = 0.1f;
constexpr float SLOW_SURFACE_RALLY_SCALE = 0.7f;

// The reach of the bat's disc including the ball: its radius plus the ball's.
constexpr float BAT_REACH = BALL_RADIUS + BAT_RADIUS;

int ShotTypeOf(const GameVariables& v, int player)
{
  const int type = v.shotType[player];
  return type >= 0 && type < NUM_SHOT_TYPES ? type : SHOT_TYPE_NORMAL;
}
}  // namespace

void Play::BallBatCollision(char player)
{
  if (player != 0 && player != 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  MatchContext& g = *game;
  GameVariables& v = g.vars;
  ShotState& shot = g.shot;
  const int p = player;
  const Object& bat = g.objects[p];
  Object* ball = g.Ball();

  // The ball passed the bat's y plane this tick when the y distance changed sign.
  const float dy = ball->position.y - bat.position.y;
  const float previous = shot.previousBatDistance[p];
  const bool notPassed = (dy > 0.0f && previous >= 0.0f) || (dy < 0.0f && previous <= 0.0f);
  shot.previousBatDistance[p] = dy;

  if (shot.hitCooldown[p] > 0)
  {
    --shot.hitCooldown[p];
    return;
  }
  if (notPassed || v.countdown != 0 || v.bounceCounter == 0 || ball->velocity.y == 0.0f)
    return;

  const float ddx = ball->position.x - bat.position.x, ddz = ball->position.z - bat.position.z;
  const float d = sqrtf(ddx * ddx + ddz * ddz);
  const bool computer = v.computer[p] != 0;
  const int option = computer ? 0 : std::clamp(MatchServicesOf(game)->options->ForceField(player), 0, 2);
  const float f = computer ? 0.0f : FORCE_FIELD_SIZE[option];
  v.ffUsed[p] = 0;
  v.ffAmount[p] = 0.0f;
  v.edgeAmount[p] = 0.0f;
  if (d >= BAT_REACH + f)
    return;

  // The force field's ring around the bat's reach: how far into it the ball was met.
  if (!computer && option != 0 && d > BAT_REACH && f > 0.0f)
  {
    // Kept in the match variables, not written to the player's log: a line each time a bat touched the
    // ball with its force field or its rim ("FF AMT", "EDGE") only told a developer what the rules did.
    const float amount = (d - BAT_REACH) / f;
    if (amount <= 0.0f || amount > 1.0f)
      DebugGameError(g.logId, ENG_FN, "Bad FF amount: %f", double(amount));
    v.ffUsed[p] = 1;
    v.ffTime[p] = EngUInt32(EngMainTime * 1000.0);
    v.ffAmount[p] = amount;
  }

  if (v.pointEnd != POINT_END_NONE)
  {
    ball->velocity.y = -ball->velocity.y;
    return;
  }

  float edge = 0.0f;
  if (d >= f + BAT_RADIUS)
  {
    edge = (d - (f + BAT_RADIUS)) / BALL_RADIUS;
    v.edgeAmount[p] = edge;
  }
  ball->velocity.y = -ball->velocity.y;

  if (v.bounceCounter == 1 && v.nextHitter == player)
  {
    BatHitsBall(player, edge);
    v.spinInput[p] = EngVector{};
  }
  if (v.nextHitter == player && v.pointEnd == POINT_END_NONE)
  {
    const EngVector firstBounce = path ? path->header.firstBouncePosition : EngVector{};
    MatchServicesOf(game)->replay->ReplayNoteHit(ball->position, firstBounce);
    GameSetHitter(game, player);
    v.bounceCounter = 0;
    MatchServicesOf(game)->computer->ControlModeAutoMoveStart();
  }
  shot.hitCooldown[p] = g.physics.hitCooldownTicks;
}

void Play::BatHitsBall(char player, float edgeAmount)
{
  MatchContext& g = *game;
  const MatchServices* services = MatchServicesOf(game);
  // The tick rate is taken up now, whatever the hold flag says.
  const char hold = g.holdTickRate;
  g.holdTickRate = 0;
  services->input->UpdateTickRate();
  g.holdTickRate = hold;

  if (g.vars.computer[int(player)])
    services->computer->ComputerTakeShot(player, edgeAmount);
  else
    HitBall(player, 0, edgeAmount);
  services->computer->ComputerResetForPoint(0);
}

void Play::HitBall(char player, char serve, float edgeAmount)
{
  if (player != 0 && player != 1)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  MatchContext& g = *game;
  GameVariables& v = g.vars;
  const MatchServices* services = MatchServicesOf(game);
  const int p = player;
  const Object& bat = g.objects[p];
  Object* ball = g.Ball();
  const int type = ShotTypeOf(v, p);

  // 1. Vertical speed and forward base speed.
  float vertical, base;
  float advanced[ADVANCED_SERVE_VALUES] = {};
  const bool advancedServe = serve && services->options->AdvancedServesOn(player);
  if (serve)
  {
    ball->position = bat.position;
    if (advancedServe)
    {
      services->options->AdvancedServe(player, type, advanced);
      vertical = advanced[0];
      base = advanced[5];
    }
    else
    {
      vertical = g.physics.serveVerticalSpeed[type];
      base = SERVE_BASE_SPEED[type];
    }
  }
  else
  {
    vertical = g.physics.shotVerticalSpeed[type];
    base = RALLY_BASE_SPEED[type];
  }

  // 2. The shot input; power towards the own end is weakened.
  EngVector input = v.shotInput[p];
  v.hitInput[p] = input;
  if ((p == 0 && input.y < 0.0f) || (p == 1 && input.y > 0.0f))
    input.y *= BACKWARD_INPUT_SCALE;

  // 3. The bat surface keeps part of the incoming speed.
  float kept;
  if (services->options->BatSurfaceType(player) == BAT_SURFACE_SLOW)
  {
    kept = KEPT_SPEED_SLOW_SURFACE * ball->velocity.y;
    if (!serve)
      base *= SLOW_SURFACE_RALLY_SCALE;
  }
  else
    kept = KEPT_SPEED * ball->velocity.y;

  // 4, 5. The new velocity.
  const float scale = g.physics.shotInputScale;
  input.x *= scale;
  input.y *= scale;
  if (bat.position.y > 0.0f)
    base = -base;
  ball->velocity = {-input.x, kept + input.y + base, vertical};

  // 6, 7. A rim hit; a serve bounces on the server's side first.
  if (edgeAmount > 0.0f)
  {
    EngVector velocity = ball->velocity;
    DeflectBallOffBatEdge(&bat, ball, &velocity, edgeAmount);
    ball->velocity = velocity;
  }
  if (serve)
    v.bounceCounter = -1;

  // 8. The aim follows the camera: player 1's own view on a split screen.
  const int view = (p == 1 && services->scene->IsSplitScreen()) ? 1 : 0;
  AlignToCamera(&ball->velocity.x, &ball->velocity.y, view);

  // 9. Spin. Outside the tutorial the player's spin input is not used (cleared first).
  EngVector spin = v.spinInput[p];
  if (g.gameState != GAME_STATE_TUTORIAL)
    spin = {};
  spin.x *= scale;
  spin.z *= scale;
  if (advancedServe && services->options->SpinControlsOn(player))
  {
    const float extra = advanced[3];
    spin.z += extra * (extra < 0.0f ? g.physics.shotInputLimitYNegative : g.physics.shotInputLimitYPositive);
  }
  spin.x = std::clamp(spin.x, -g.physics.shotInputLimitX, g.physics.shotInputLimitX);
  spin.z = std::clamp(spin.z, -g.physics.shotInputLimitYNegative, g.physics.shotInputLimitYPositive);
  if (serve)
    spin.z *= 0.5f;
  if (edgeAmount > 0.0f)
    ReduceSpinForBatEdge(&spin, edgeAmount);
  spin.y = 0.0f;

  // 10, 11. Spin onto the ball, the ball in front of the bat.
  SetBallSpin(ball, &spin, ball->velocity.y, 1, 0);
  ball->position.y = bat.position.y > 0.0f ? bat.position.y - BALL_RADIUS : bat.position.y + BALL_RADIUS;
  ObjectRandomiseSpinAngles(ball);

  // 12, 13. The hit's records, the path.
  v.hitPosition[p] = bat.position;
  if (p == 0)
    v.hitSpin = spin;
  else
    v.hitSpin2 = spin;
  BallPathSet(ball, serve ? BALL_PATH_SERVE : BALL_PATH_RALLY, player);

  // 14, 15. Sound, then the input is spent; the opponent prepares its return.
  v.lastShotType = char(type);
  v.lastShotTypeOf[p] = char(type);
  GamePlayBatSounds(game, player);
  AddPower(player, 0.0f, 0.0f);
  services->computer->ComputerResetForPoint(0);
  services->computer->ComputerPrepareReturn(char(1 - p));
}

void Play::DeflectBallOffBatEdge(const Object* bat, const Object* ball, EngVector* velocity, float edge)
{
  const float theta = EngMathGetAngle(ball->position.x - bat->position.x, ball->position.z - bat->position.z);
  const float k = 1.0f - (edge * 0.7f + 0.3f) * 0.6f;
  const float m = fabsf((1.0f - k) * velocity->y);
  velocity->x += cosf(theta) * m * 0.8f;
  velocity->z += sinf(theta) * -m * 0.2f;
  velocity->y *= k;
}

void Play::ReduceSpinForBatEdge(EngVector* spin, float edge)
{
  const float keep = 1.0f - edge * 0.6f;
  spin->x *= keep;
  spin->y *= keep;
  spin->z *= keep;
}

float Play::GetCameraAngle(int view)
{
  EngVector eye{}, target{};
  MatchServicesOf(game)->scene->GetCameraView(view, &eye, &target);
  const float dy = eye.y - target.y;
  if (dy == 0.0f)
    return ENG_MATH_HALF_PI;
  return atanf((eye.x - target.x) / dy);
}

void Play::AlignToCamera(float* x, float* y, int view)
{
  const float a = GetCameraAngle(view);
  const float x0 = *x, y0 = *y, c = cosf(a), s = sinf(a);
  // Both sine terms are added: the components are mixed symmetrically, which is how aiming feels
  // with a turned camera; with the camera behind the table (a = 0) nothing changes, exactly.
  *x = c * x0 + s * y0;
  *y = s * x0 + c * y0;
}
