// ComputerPowerSearch.cpp - the flight's time base for scratch simulations, the flight time to the
// table, the one-axis speed search and the whole launch-velocity search with its net check.
//
// Keep this file plain single-precision float code like the flight step itself: the generated grids
// were made by these searches and the property tests re-simulate their results.
#include "ComputerPowerSearch.h"

#include "BallPath.h"
#include "EngDebug.h"
#include "EngMisc.h"
#include "MatchContext.h"
#include "Play.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TRIALS_PER_PASS = 18;
constexpr int PASSES = 2;
constexpr float FIRST_SPEED = 100.0f;  // m/s: where an axis starts before it remembers anything
// A forward search that fails far beyond any shot leaves a plausible speed (7..10 m/s) behind, and a
// side search one below 2 m/s, so a caller that plays the failed result anyway plays a sane ball.
constexpr float FORWARD_FAIL_LIMIT = 15.0f;
constexpr float SIDE_FAIL_LIMIT = 4.0f;
// The ball must pass this much above the net (centre height at the net plane).
constexpr float NET_CLEARANCE_FACTOR = 1.05f;

// The speed each axis's last search ended with (0 side, 1 forward).
float g_remembered[2] = {0.0f, 0.0f};

float SignTowards(float distance) { return distance < 0.0f ? -1.0f : 1.0f; }

// Remembers an axis's last speed. One search from a NaN start or towards an absurd target must not
// poison every later search: only a finite speed is kept, and no faster than a first guess.
void Remember(int axis, float v)
{
  if (!std::isfinite(v))
    g_remembered[axis] = 0.0f;
  else
    g_remembered[axis] = std::clamp(v, -FIRST_SPEED, FIRST_SPEED);
}
}  // namespace

// ================================================================================================
// Time base
// ================================================================================================

ComputerTimeBase::ComputerTimeBase(MatchContext* owner, bool holdIt)
  : game(owner), rate(owner->tickRate), speed(owner->gameSpeed), scaled(owner->scaledTickDt),
    holdFlag(owner->holdTickRate), hold(holdIt)
{
  game->tickRate = float(BALL_PATH_FRAMES_PER_SECOND);
  game->tickTime = BALL_PATH_STEP;
  game->gameSpeed = 1.0f;
  game->scaledTickDt = BALL_PATH_STEP;
  if (hold)
    game->holdTickRate = 1;
}

ComputerTimeBase::~ComputerTimeBase()
{
  game->tickRate = rate;
  game->tickTime = 1.0f / rate;
  game->gameSpeed = speed;
  game->scaledTickDt = scaled;
  if (hold)
    game->holdTickRate = holdFlag;
}

void ComputerPowerSearchReset() { g_remembered[0] = g_remembered[1] = 0.0f; }

// ================================================================================================
// Flight time
// ================================================================================================

int ComputerFlightToTable(MatchContext* game, char serve, float vz, float z, float topSpin, int* bounceStep,
                          float* endVz, float* peak)
{
  if (peak)
    *peak = 0.0f;
  float p = z, v = vz, w = topSpin * game->tickRate;
  const float dt = game->tickTime, keep = game->physics.spinKeep;
  bool bounced = false, justBounced = false, peakFound = false;
  for (int s = 1; s <= BALL_PATH_MAX_FRAMES; ++s)
  {
    const float before = v;
    BallFlightStepAxisWith<2>(dt, keep, p, v, w);
    if (serve && bounced && !peakFound && before > 0.0f && v <= 0.0f)
    {
      peakFound = true;
      if (peak)
        *peak = p;
    }
    if (p > BALL_RADIUS)
    {
      justBounced = false;
      continue;
    }
    if (justBounced)
    {
      justBounced = false;
      continue;
    }
    if (v >= 0.0f)
      continue;
    if (!serve)
    {
      *endVz = v;
      return s - 1;
    }
    if (bounced)
    {
      *endVz = v;
      return s;
    }
    v = -v * BALL_RESTITUTION;
    if (bounceStep)
      *bounceStep = s - 1;
    justBounced = bounced = true;
  }
  return 0;
}

// ================================================================================================
// One axis
// ================================================================================================

bool ComputerSearchAxisPower(MatchContext* game, int axis, char serve, float start, float destination,
                             const EngVector& spins, int steps, int bounceStep, float* speed, float* endSpeed,
                             EngVector* endSpins, int* netStep, float* beforeNet, float* atNet)
{
  const bool forward = axis == 1;
  const float wanted = destination - start;
  if (!std::isfinite(wanted) || !std::isfinite(spins.x) || !std::isfinite(spins.y) || !std::isfinite(spins.z))
  {
    DebugGameError(game->logId, ENG_FN, "Not a place to search for [%f, %f]", double(start), double(destination));
    *speed = 0.0f;
    return false;
  }
  const float axisSpin = forward ? spins.y : spins.x;
  const bool noSpin = forward ? (spins.y == 0.0f && spins.z == 0.0f) : spins.x == 0.0f;
  if (wanted == 0.0f && noSpin)
  {
    *speed = 0.0f;
    return !forward;
  }

  const float rate = game->tickRate, dt = game->tickTime, keep = game->physics.spinKeep;
  float v = *speed;
  for (int pass = 0; pass < PASSES; ++pass)
  {
    v = g_remembered[axis] == 0.0f ? FIRST_SPEED : g_remembered[axis];
    v = fabsf(v) * SignTowards(wanted);
    float multiplier = 2.0f;
    bool haveLow = false, haveHigh = false, havePrevious = false;
    float low = 0.0f, high = 0.0f, previous = 0.0f;
    for (int trial = 0; trial < TRIALS_PER_PASS; ++trial)
    {
      // One trial: the axis alone, from a relative position of 0.
      float p = 0.0f, vel = v, w = axisSpin * rate, unused = 0.0f, bounce = 0.0f;
      int found = -1;
      float before = start, at = start, last = start;
      for (int i = 0; i < steps; ++i)
      {
        if (forward)
          BallFlightStepAxisWith<1>(dt, keep, p, vel, w);
        else
          BallFlightStepAxisWith<0>(dt, keep, p, vel, w);
        if (serve && i == bounceStep)
        {
          if (forward)
          {
            bounce = start + p;
            Play::ExchangeSpinOnBounce(&unused, &w, &unused, nullptr, &vel);
          }
          else
          {
            bounce = start + p;
            Play::ExchangeSpinOnBounce(&w, &unused, &unused, &vel, nullptr);
          }
        }
        const float now = start + p;
        if (forward)
        {
          if ((last > 0.0f && now <= 0.0f) || (last < 0.0f && now >= 0.0f))
          {
            found = i;
            before = last;
            at = now;
          }
        }
        else if (i == *netStep - 1)
          before = now;
        else if (i == *netStep)
          at = now;
        last = now;
      }
      *endSpeed = vel;
      (forward ? endSpins->y : endSpins->x) = w / rate;
      *speed = v;
      if (forward)
        *netStep = found;
      *beforeNet = before;
      *atNet = at;

      const float covered = p;
      if (covered == 0.0f)
        return false;
      const float error = wanted - covered;
      if (fabsf(error) < BALL_RADIUS)
      {
        Remember(axis, v);
        // A serve first bounces on the server's own half, clear of its end line.
        if (serve && forward &&
            (bounceStep >= steps || !(bounce * start > 0.0f) || fabsf(bounce) > TABLE_HALF_LENGTH - BALL_RADIUS))
          return false;
        return true;
      }

      float next;
      if (pass == 0)
      {
        // Secant-like steps inside the brackets of the speeds tried (as signed values: the distance
        // covered grows with the speed).
        if (wanted > covered)
        {
          low = haveLow ? std::max(low, v) : v;
          haveLow = true;
        }
        else
        {
          high = haveHigh ? std::min(high, v) : v;
          haveHigh = true;
        }
        if (havePrevious)
        {
          const float e = fabsf(error), pe = fabsf(previous);
          if (e > pe)
            multiplier *= 0.5f;
          else if (e > pe / 1.5f)
            multiplier *= 1.5f;
          else if (e > pe / 2.0f)
            multiplier *= 2.0f;
          else if (e > pe / 3.0f)
            multiplier *= 3.0f;
        }
        next = v + error * multiplier;
        for (int k = 0; k < 4 && ((haveLow && next < low) || (haveHigh && next > high)); ++k)
        {
          multiplier = multiplier > 1.0f ? multiplier * 0.5f : multiplier * 2.0f;
          next = v + error * multiplier;
        }
      }
      else
        next = v * wanted / covered;
      previous = error;
      havePrevious = true;
      v = next;
    }
    Remember(axis, v);
  }
  return false;
}

// ================================================================================================
// Launch velocity
// ================================================================================================

char ComputerCalcShotPowerUsingZdir(MatchContext* game, char serve, char kind, float zdir, const EngVector* from,
                                    const EngVector* to, EngVector* spins, EngVector* velocity, EngVector* endVelocity,
                                    EngVector* endSpins, float* peak, char netMargin)
{
  float vz = zdir;
  if (kind >= 0)
  {
    if (zdir != 0.0f)
      DebugError(ENG_FN, "zdir_in will be overwritten.");
    vz = game->physics.shotVerticalSpeed[std::min(int(kind), 3)];
  }
  ComputerTimeBase timeBase(game, true);

  // The forward spin follows the direction of travel.
  spins->y = from->y > to->y ? -spins->z : spins->z;
  *endSpins = {};

  int bounceStep = -1;
  const int steps = ComputerFlightToTable(game, serve, vz, from->z, spins->z, &bounceStep, &endVelocity->z, peak);
  velocity->z = vz;
  if (steps == 0)
  {
    DebugError(ENG_FN, "Never got to table");
    return 0;
  }

  int netStep = -1;
  float yBefore = from->y, yAt = from->y;
  // A forward speed beyond any shot counts as not found.
  if (!ComputerSearchAxisPower(game, 1, serve, from->y, to->y, *spins, steps, bounceStep, &velocity->y,
                               &endVelocity->y, endSpins, &netStep, &yBefore, &yAt) ||
      fabsf(velocity->y) > FORWARD_FAIL_LIMIT)
  {
    if (fabsf(velocity->y) > FORWARD_FAIL_LIMIT)
      velocity->y = (7.0f + EngMiscRandFloat(3.0f, 0)) * (to->y < 0.0f ? -1.0f : 1.0f);
    return 0;
  }
  float xBefore = from->x, xAt = from->x;
  if (!ComputerSearchAxisPower(game, 0, serve, from->x, to->x, *spins, steps, bounceStep, &velocity->x,
                               &endVelocity->x, endSpins, &netStep, &xBefore, &xAt))
  {
    if (velocity->x > SIDE_FAIL_LIMIT)
      velocity->x = EngMiscRandFloat(2.0f, 0);
    else if (velocity->x < -SIDE_FAIL_LIMIT)
      velocity->x = -EngMiscRandFloat(2.0f, 0);
    return 0;
  }

  // The net: the height again up to the net step (a serve bouncing on its half), then the crossing of
  // the net plane between the steps before and at it.
  bool netClear = false;
  if (netStep >= 1)
  {
    float p = from->z, v = vz, w = spins->z * game->tickRate, zBefore = p;
    const float dt = game->tickTime, keep = game->physics.spinKeep;
    for (int i = 0; i <= netStep; ++i)
    {
      zBefore = p;
      BallFlightStepAxisWith<2>(dt, keep, p, v, w);
      if (serve && p <= BALL_RADIUS && v < 0.0f)
        v = -v * BALL_RESTITUTION;
    }
    const EngVector before{xBefore, yBefore, zBefore}, at{xAt, yAt, p};
    EngVector cross;
    Play::CrossingPoint(&at, &before, 1, 0.0f, &cross);
    netClear = fabsf(cross.x) >= NET_HALF_LENGTH + BALL_RADIUS ||
               cross.z > NET_CLEARANCE_FACTOR * NET_HEIGHT + float(netMargin) * BALL_RADIUS * 0.5f;
  }

  if (velocity->y * from->y > 0.0f)
  {
    velocity->y = -velocity->y;
    return 0;
  }
  return netClear;
}
