// ComputerBat.cpp - the computer bat's look-ahead, movement, waits, aim and spin wind-up, hit and serve.
//
// Sections
//   1. State and helpers
//   2. Preparing the look-ahead
//   3. Look-ahead
//   4. Movement
//   5. Rally and serve ticks
//   6. Resets, speeds, waits, ready position
//   7. Aim and spin
//   8. The hit
#include "ComputerBat.h"

#include "BallPath.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "ComputerShots.h"
#include "EngBlend.h"
#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchStep.h"
#include "Play.h"
#include "SimulatedMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
constexpr float HW = TABLE_HALF_WIDTH;
constexpr float HL = TABLE_HALF_LENGTH;
constexpr float R = BALL_RADIUS;

// A bat over the table never goes below this height (the table top plus the bat's half size).
constexpr float BAT_FLOOR = BAT_PLAY_HEIGHT;
// The follow-through push is used up at this many metres a second.
constexpr float PUSH_SPEED = 2.5f;
// The push is the spins played times this.
constexpr float PUSH_PER_SPIN = 10.0f;
// The forward step is this much longer than the side and height steps.
constexpr float FORWARD_STEP = 1.25f;
// Turning and winding rates (a second) of the larger target.
constexpr float AIM_RATE = 40.0f;
constexpr float SPIN_RATE = 0.3f;
// The lowest shot height: a ball falling below the table top below it is taken where it is.
constexpr float RISING_CLASS_HEIGHT = 0.15f;
constexpr float BELOW_TABLE = -0.075f;
// Speed factors of the league's and tournament's speed settings 0..2.
constexpr float COMPETITION_SPEED[3] = {0.7f, 0.85f, 1.0f};
// Toss speed: 1.5 + 3.5 x a value in the person's range (m/s).
constexpr float TOSS_BASE = 1.5f;
constexpr float TOSS_RANGE = 3.5f;

int B(char bat) { return bat == 1 ? 1 : 0; }
float RandomBetween(float lo, float hi) { return EngMiscRandFloatBetween(lo, hi, 0); }
float SignOf(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Ticks of n half seconds of real time (the game speed does not stretch them).
unsigned RealTicksForHalfSeconds(const MatchContext* game, int n) { return unsigned(float(n) * game->tickRate * 0.5f); }

// A bat over the table (its head reaching over the side lines too) stays at the floor height or above:
// a bat walking in low towards a short ball is lifted as it comes over the end line.
void KeepAboveTable(EngVector* position)
{
  if (position->z < BAT_FLOOR && fabsf(position->x) < HW + BAT_RADIUS && fabsf(position->y) < HL)
    position->z = BAT_FLOOR;
}

// value moves towards zero by at most step, the amount taken added to position.
void FollowPush(float* position, float* push, float step)
{
  if (fabsf(*push) <= step)
  {
    *position += *push;
    *push = 0.0f;
    return;
  }
  const float taken = *push > 0.0f ? step : -step;
  *position += taken;
  *push -= taken;
}
}  // namespace

// ================================================================================================
// 1. State
// ================================================================================================

MatchStateRecord& ComputerState(MatchContext* game)
{
  if (game->computer)
    return *game->computer;
  static MatchStateRecord none;
  DebugErrorCode(ENG_FN, NSTP);
  none = MatchStateRecord{};
  return none;
}

const MatchStateRecord& ComputerState(const MatchContext* game) { return ComputerState(const_cast<MatchContext*>(game)); }

// ================================================================================================
// 2. Preparing the look-ahead
// ================================================================================================

void ComputerTick(MatchContext* game)
{
  ComputerPrepareIncomingBall(game);
  if (ComputerState(game).predictionState != COMPUTER_PREDICTION_NONE)
  {
    CalcBallHitBatPos(game, 0, 1, -1);
    CalcBallHitBatPos(game, 1, 1, -1);
  }
}

void ComputerPrepareIncomingBall(MatchContext* game)
{
  MatchStateRecord& st = ComputerState(game);
  const GameVariables& v = game->vars;
  Play* play = game->play;
  if (st.predictionState != COMPUTER_PREDICTION_NONE || !play || !play->path || v.pathTick < 0 ||
      game->Ball()->velocity.y == 0.0f || v.bounceCounter < 0)
    return;
  if (v.bounceCounter > 1)
  {
    st.predictionState = COMPUTER_PREDICTION_NOTHING;
    return;
  }
  if (v.countdown != 0 || game->Ball()->position.z <= R)
    return;

  const BallPath& path = *play->path;
  const BallPathHeader& h = path.header;
  const int frame = h.bounceFrame[0] >= 0 ? h.bounceFrame[0] : h.missFrame;
  if (frame < 0 || frame >= BALL_PATH_MAX_FRAMES)
  {
    st.predictionState = COMPUTER_PREDICTION_NOTHING;
    return;
  }
  const Object& at = path.frames[frame];
  EngVector position = at.position, velocity = at.velocity, spin = at.spin;
  // A first bounce on the hitter's own half: the ball is taken as if at the far end line.
  const float firstY = path.frames[0].position.y;
  if (firstY <= 0.0f && position.y <= 0.0f)
    position.y = HL;
  else if (firstY >= 0.0f && position.y >= 0.0f)
    position.y = -HL;
  // The edge band's deflection is not a bounce the ball keeps: take the plain bounce of the frame before.
  if (h.bounceRegion[0] == TABLE_REGION_EDGE && frame != 0)
  {
    velocity = path.frames[frame - 1].velocity;
    velocity.z = -velocity.z;
  }
  // A net contact still to come: the ball as if the net were not there, bounced on the table.
  const int net = h.netFrame;
  if (net >= 1 && net < BALL_PATH_MAX_FRAMES && net > play->bpi && h.netResult != NET_RESULT_CLEAR)
  {
    Object s = path.frames[net - 1];
    ComputerTimeBase timeBase(game, false);
    for (int n = 0; n < COMPUTER_LOOKAHEAD_MAX_STEPS && s.position.z > R; ++n)
      BallFlightStep(game, &s, 0);
    play->CollideBallWithTable(&s, TABLE_REGION_TABLE);
    position = s.position;
    velocity = s.velocity;
    spin = s.spin;
  }
  st.preparedPosition = position;
  st.preparedVelocity = velocity;
  st.preparedSpin = spin;
  st.preparedFrame = frame;
  st.predictionState = COMPUTER_PREDICTION_READY;
}

// The movement's steps (section 4), shared by the look-ahead's reach test.
namespace
{
// Whether the bat steps at its wait speed this tick, rather than its play speed: once the ball has passed
// it in the rally.
bool AtWaitSpeed(MatchContext* game, char bat)
{
  return game->vars.phase != MATCH_PHASE_SERVE && game->play && game->play->HasBallPassedBat(bat);
}

// The bat's steps a tick (m) at both speeds, for many ticks of a reach test.
struct TickSteps
{
  float play, wait;
  TickSteps(const MatchContext* game, char bat, const MatchStateRecord& st)
    : play(st.playSpeed[B(bat)]), wait(st.waitSpeed[B(bat)])
  {
    SimulateApplySpeedMult(game, bat, &play);
    SimulateApplySpeedMult(game, bat, &wait);
  }
  // A tick's step for the bat at y while the ball stands still (passed: taken once for the ball), as
  // AtWaitSpeed chooses it.
  float At(bool serve, const Play::BallPassedTest& passed, float y) const
  {
    return !serve && passed.Passed(y) ? wait : play;
  }
};

// After its own shot the bat follows through before anything else: true when this tick went into the
// push (position and push moved on).
[[gnu::always_inline]] inline bool FollowThrough(const MatchContext* game, EngVector* position, EngVector* push)
{
  if (push->x == 0.0f && push->z == 0.0f)
    return false;
  const float step = PUSH_SPEED * game->tickTime;
  FollowPush(&position->x, &push->x, step);
  FollowPush(&position->z, &push->z, step);
  KeepAboveTable(position);
  return true;
}

// A goal never lies in the table.
void KeepGoalAboveTable(EngVector* goal)
{
  if (goal->z == 0.0f || (goal->z < BAT_FLOOR && fabsf(goal->y) < HL))
    goal->z = BAT_FLOOR;
}

// One step of s towards goal (the largest distance sets the pace; near the goal half steps, then the
// rest), kept above the table; false when the bat is at the goal already.
[[gnu::always_inline]] inline bool StepTowards(EngVector* position, const EngVector& goal, float s)
{
  const EngVector d{goal.x - position->x, goal.y - position->y, goal.z - position->z};
  const float D = std::max({fabsf(d.x), fabsf(d.y), fabsf(d.z)});
  if (!(D > 0.0f))
  {
    KeepAboveTable(position);
    return false;
  }
  const float forward = FORWARD_STEP * s;
  if (D >= s)
  {
    position->x += d.x * (s / D);
    position->z += d.z * (s / D);
  }
  else if (D >= s * 0.5f)
  {
    position->x += d.x * (s * 0.5f / D);
    position->z += d.z * (s * 0.5f / D);
  }
  else
  {
    position->x = goal.x;
    position->z = goal.z;
  }
  if (D >= forward)
    position->y += d.y * (forward / D);
  else if (D >= forward * 0.5f)
    position->y += d.y * (forward * 0.5f / D);
  else
    position->y = goal.y;
  KeepAboveTable(position);
  return true;
}
}  // namespace

// ================================================================================================
// 3. Look-ahead
// ================================================================================================

namespace
{
// The classes the main loop looks for (class 4 is the nearest state, found on the way).
constexpr int LOOP_CLASSES[5] = {HIT_CLASS_SHOT_HEIGHT, HIT_CLASS_TOP, HIT_CLASS_DEPTH2, HIT_CLASS_DEPTH3,
                                 HIT_CLASS_RISING};
// The automatic play type: the first of these that is found and reachable.
constexpr int AUTOMATIC_CLASSES[3] = {HIT_CLASS_SHOT_HEIGHT, HIT_CLASS_TOP, HIT_CLASS_NEAREST};

struct ClassState
{
  EngVector position, velocity;
  int steps = 0;
};

// The processor time the calling thread has used, in seconds (the time it waited for a core is not in it).
double ThreadCpuSeconds()
{
  timespec t = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The automatic play type: the first automatic class found and reachable. A ball the bat reaches at none
// of them (a wide or fast return) is still played: the bat goes for the point of the flight nearest to
// it, or the first automatic class found; a class that was never found (its position still the reset's
// zero) is never taken while one was.
int AutomaticPlayType(const bool have[COMPUTER_NUM_HIT_CLASSES], const char reachable[COMPUTER_NUM_HIT_CLASSES])
{
  for (int c : AUTOMATIC_CLASSES)
    if (have[c] && reachable[c])
      return c;
  if (have[HIT_CLASS_NEAREST])
    return HIT_CLASS_NEAREST;
  for (int c : AUTOMATIC_CLASSES)
    if (have[c])
      return c;
  return HIT_CLASS_SHOT_HEIGHT;
}
}  // namespace

namespace
{
// The look-ahead itself, once CalcBallHitBatPos found the bat's classes wanted. Out of line: the match
// asks for both bats every tick and all but a few hundred of those calls a game end in its first checks.
// Its log lines name fn, CalcBallHitBatPos.
[[gnu::noinline]] void LookAhead(MatchContext* game, MatchStateRecord& st, char bat, char reachTest, char type,
                                 const char* fn)
{
  const int b = B(bat);
  const bool all = type < 0;
  const int only = all ? -1 : std::clamp(int(type), 0, COMPUTER_NUM_HIT_CLASSES - 1);
  auto handled = [&](int c) { return all || c == only; };

  const Object& batObject = game->objects[b];
  ClassState found[COMPUTER_NUM_HIT_CLASSES];
  bool have[COMPUTER_NUM_HIT_CLASSES] = {};
  {
    ComputerTimeBase timeBase(game, false);
    EngVector velocity = st.preparedVelocity;
    if (velocity.z < 0.0f)
      velocity.z = -velocity.z * game->play->restitution;
    // The ball's position, velocity and spin in lanes (BallFlightStepLanes: the flight step's bits, without
    // the displayed rotation, which the look-ahead never reads).
    const BallLaneStep flight(game->tickTime, game->physics.spinKeep);
    const EngVector& from = st.preparedPosition;
    const EngVector& spin = st.preparedSpin;
    BallLanes lp{from.x, from.y, from.z, 0.0f}, lv{velocity.x, velocity.y, velocity.z, 0.0f},
      lw{spin.x, spin.y, spin.z, 0.0f};
    // Started on a frame of the current path as it is, the flight is the path's own frames for as long as
    // they are plain steps: read rather than stepped again (the same bits).
    const Play& play = *game->play;
    const int pathFrame = st.preparedFrame;
    int plainEnd = -1;
    if (play.path && pathFrame >= 0 && pathFrame < BALL_PATH_MAX_FRAMES)
    {
      const Object& at = play.path->frames[pathFrame];
      if (std::memcmp(&at.position, &from, sizeof from) == 0 && std::memcmp(&at.velocity, &velocity, sizeof velocity) == 0 &&
          std::memcmp(&at.spin, &spin, sizeof spin) == 0)
        plainEnd = play.BallPathPlainStepsEnd(pathFrame);
    }

    float best = -1.0f;
    ClassState nearest;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadCpuSeconds();
    for (int step = 0;; ++step)
    {
      bool done = best >= 0.0f;
      for (int c : LOOP_CLASSES)
        done = done && have[c];
      if (done)
        break;
      if (step >= COMPUTER_LOOKAHEAD_MAX_STEPS)
      {
        DebugError(fn, "Look-ahead stopped after %d steps", step);
        break;
      }
      // The wall clock first (cheap to read); the thread's own time only once that has passed.
      if (step % 40 == 0 && step > 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            COMPUTER_LOOKAHEAD_MAX_SECONDS &&
          ThreadCpuSeconds() - startCpu > COMPUTER_LOOKAHEAD_MAX_SECONDS)
      {
        DebugError(fn, "Loop Got Caught");
        break;
      }
      const EngVector p{lp[0], lp[1], lp[2]}, v{lv[0], lv[1], lv[2]};
      if (fabsf(p.y) > HL || p.z <= BELOW_TABLE)
      {
        const float dx = p.x - batObject.position.x, dy = p.y - batObject.position.y;
        const float d = dx * dx + dy * dy;
        if (best < 0.0f || d < best)
        {
          best = d;
          nearest = {p, v, step};
        }
      }
      const bool falling = v.z < 0.0f;
      if (p.z >= R)
      {
        const bool test[COMPUTER_NUM_HIT_CLASSES] = {p.z >= st.shotHeight[b] || falling,
                                                      falling,
                                                      fabsf(p.y) >= st.depth2[b],
                                                      fabsf(p.y) >= st.depth3[b],
                                                      false,
                                                      p.z > RISING_CLASS_HEIGHT || falling};
        for (int c : LOOP_CLASSES)
          if (!have[c] && test[c])
          {
            have[c] = true;
            found[c] = {p, v, step};
          }
      }
      else if (falling)
      {
        // Below the table top and falling: what has not been met is met here.
        for (int c : LOOP_CLASSES)
          if (!have[c])
          {
            have[c] = true;
            found[c] = {p, v, step};
          }
      }
      const int next = pathFrame + step + 1;
      if (next <= plainEnd)
      {
        const Object& o = play.path->frames[next];
        lp = BallLanes{o.position.x, o.position.y, o.position.z, 0.0f};
        lv = BallLanes{o.velocity.x, o.velocity.y, o.velocity.z, 0.0f};
        lw = BallLanes{o.spin.x, o.spin.y, o.spin.z, 0.0f};
      }
      else
        BallFlightStepLanes(flight, lp, lv, lw);
      // Down on the table again: a second bounce ends the look.
      if (lv[2] < 0.0f && lp[2] < R && fabsf(lp[1]) < HL)
        break;
    }
    if ((all || only == HIT_CLASS_NEAREST) && !have[HIT_CLASS_NEAREST] && best >= 0.0f)
    {
      have[HIT_CLASS_NEAREST] = true;
      found[HIT_CLASS_NEAREST] = nearest;
    }

    // The classes found, their heights; the reach test.
    for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
    {
      if (!handled(c))
        continue;
      st.classFound[b][c] = have[c];
      st.classReachable[b][c] = 0;
      st.classStepsLeft[b][c] = 0;
      if (!have[c])
        continue;
      st.classPosition[b][c] = found[c].position;
      st.classVelocity[b][c] = found[c].velocity;
      st.classHeight[b][c] = found[c].position.z;
    }
    st.hitPositionsReady[b] = 1;

    if (reachTest)
    {
      // One tick of the bat's movement per flight step, as ComputerDoMoveBat's test steps (real 0) take
      // it, with the position, push and movement state in locals (the ball stands still meanwhile, so
      // whether it has passed the bat follows from the bat's y alone). The classes' walks are
      // independent: they go in step with each other, and classes with the same goal and the same
      // steps share one walk.
      const TickSteps steps(game, bat, st);
      const bool serve = game->vars.phase == MATCH_PHASE_SERVE;
      const Play::BallPassedTest passed = game->play->BallPassedTestNow();
      struct Walk
      {
        EngVector position, goal, push;
        char movement;
        int steps, stepsLeft;
      };
      Walk walks[COMPUTER_NUM_HIT_CLASSES];
      int walkOf[COMPUTER_NUM_HIT_CLASSES];
      int numWalks = 0;
      for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
      {
        walkOf[c] = -1;
        if (!handled(c) || !have[c])
          continue;
        EngVector goal = st.classPosition[b][c];
        KeepGoalAboveTable(&goal);
        for (int w = 0; w < numWalks && walkOf[c] < 0; ++w)
          if (walks[w].steps == found[c].steps && std::memcmp(&walks[w].goal, &goal, sizeof goal) == 0)
            walkOf[c] = w;
        if (walkOf[c] >= 0)
          continue;
        walkOf[c] = numWalks;
        walks[numWalks++] = {batObject.position, goal, st.push[b], st.movementState[b], found[c].steps, 0};
      }
      // The walks still going, in any order (each is its own).
      int going[COMPUTER_NUM_HIT_CLASSES], numGoing = 0;
      for (int w = 0; w < numWalks; ++w)
        if (walks[w].steps > 0)
          going[numGoing++] = w;
      for (int n = 0; numGoing > 0; ++n)
        for (int g = numGoing - 1; g >= 0; --g)
        {
          Walk& k = walks[going[g]];
          if (!FollowThrough(game, &k.position, &k.push))
          {
            k.movement = StepTowards(&k.position, k.goal, steps.At(serve, passed, k.position.y)) ? COMPUTER_MOVING
                                                                                                  : COMPUTER_ARRIVED_TEST;
          }
          if (k.movement == COMPUTER_ARRIVED_TEST)
            k.stepsLeft = k.steps - n;
          if (k.movement == COMPUTER_ARRIVED_TEST || n + 1 >= k.steps)
            going[g] = going[--numGoing];
        }
      for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
        if (walkOf[c] >= 0 && walks[walkOf[c]].stepsLeft > 0)
        {
          st.classStepsLeft[b][c] = walks[walkOf[c]].stepsLeft;
          st.classReachable[b][c] = 1;
        }

      // The automatic play type, and every class the bat cannot use takes the chosen one's state. (Only
      // after a reach test: without it nothing counts as reachable.)
      if (all)
      {
        if (st.playType[b] < 0)
          st.playType[b] = EngInt8(AutomaticPlayType(have, st.classReachable[b]));
        const int chosen = st.playType[b];
        const bool cord = game->play->path && game->play->path->header.netResult == NET_RESULT_CORD;
        if (chosen >= 0 && chosen < COMPUTER_NUM_HIT_CLASSES)
          for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
            if (c != chosen && (!have[c] || !st.classReachable[b][c] || cord))
            {
              st.classPosition[b][c] = st.classPosition[b][chosen];
              st.classVelocity[b][c] = st.classVelocity[b][chosen];
              st.classHeight[b][c] = st.classHeight[b][chosen];
              st.classStepsLeft[b][c] = st.classStepsLeft[b][chosen];
              st.classFound[b][c] = st.classFound[b][chosen];
              st.classReachable[b][c] = 1;
            }
      }
    }
  }

  // The classes lie on the bat's side.
  const float side = SignOf(game->objects[b].position.y);
  for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
    if (handled(c))
      st.classPosition[b][c].y = fabsf(st.classPosition[b][c].y) * side;
}
}  // namespace

char CalcBallHitBatPos(MatchContext* game, char bat, char reachTest, char type)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (!game->vars.computer[b] && MatchServicesOf(game)->computer->ControlModeIsUserMoved(bat))
    return 0;
  if (st.predictionState == COMPUTER_PREDICTION_NONE)
  {
    DebugError(ENG_FN, "Called when bht not done (bat_num = %d)", b);
    return 0;
  }
  // Nothing to return: no state to look ahead from.
  if (st.predictionState != COMPUTER_PREDICTION_READY || st.hitPositionsReady[b] || game->vars.nextHitter != bat ||
      !game->play || game->play->HasBallPassedBat(bat) || game->tickRate == 0.0f)
    return 0;
  LookAhead(game, st, bat, reachTest, type, ENG_FN);
  return 1;
}

// ================================================================================================
// 4. Movement
// ================================================================================================

void ComputerMoveBat(MatchContext* game, char bat) { ComputerDoMoveBat(game, bat, nullptr, 1); }


void ComputerDoMoveBat(MatchContext* game, char bat, const EngVector* target, char real)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  Object& batObject = game->objects[b];
  EngVector& position = batObject.position;
  const GameVariables& v = game->vars;
  const bool servePhase = v.phase == MATCH_PHASE_SERVE;

  // 1. After its own shot the bat follows through before anything else.
  if (FollowThrough(game, &position, &st.push[b]))
    return;

  // 2. The step a tick (only read, so worked out once the follow-through is over).
  float s = AtWaitSpeed(game, bat) ? st.waitSpeed[b] : st.playSpeed[b];
  SimulateApplySpeedMult(game, bat, &s);

  // 3. Where to.
  EngVector goal{};
  bool haveGoal = false, slowed = false;
  if (target)
  {
    goal = *target;
    haveGoal = true;
  }
  else
  {
    st.active[b] = v.nextHitter == bat;
    if (servePhase)
    {
      if (bat == v.server)
      {
        const EngVector start = st.serveStart[b];
        char& stage = game->shot.computerServeStage[b];
        if (stage == 1 && position.x == start.x && position.y == start.y && position.z == start.z)
        {
          stage = 2;
          return;
        }
        goal = start;
        haveGoal = true;
      }
      else if (st.active[b])
        DebugError(ENG_FN, "taking_shot == 1 && serving == 0");
    }
    else if (st.active[b] && st.predictionState == COMPUTER_PREDICTION_READY && st.hitPositionsReady[b])
    {
      if (st.moveWait[b] > 0)
        --st.moveWait[b];
      else
      {
        goal = st.classPosition[b][std::clamp(int(st.playType[b]), 0, COMPUTER_NUM_HIT_CLASSES - 1)];
        haveGoal = true;
      }
    }
    // The practising player's bat holds back while the ball is near.
    if (!st.active[b] && game->gameState == GAME_STATE_PRACTICE && b == 0 && st.readyDepth[b] > 0.0f)
    {
      s *= std::max(0.0f, 1.0f - fabsf(game->Ball()->position.y) / (st.readyDepth[b] * 0.5f));
      slowed = true;
    }
  }

  // 4. Otherwise the ready position.
  if (!haveGoal)
  {
    if (st.readyCountdown[b] == 0 || st.readyPosition[b].y == 0.0f)
      ComputerSetReadyPosition(game, bat, 0);
    else
      --st.readyCountdown[b];
    goal = st.readyPosition[b];
  }

  // 5. Never into the table.
  KeepGoalAboveTable(&goal);

  // 6. The step.
  if (StepTowards(&position, goal, s))
    st.movementState[b] = COMPUTER_MOVING;
  else if (!real)
    st.movementState[b] = COMPUTER_ARRIVED_TEST;
  else if (st.moveWait[b] == 0 && !slowed)
    st.movementState[b] = COMPUTER_ARRIVED;
}

// ================================================================================================
// 5. Rally and serve ticks
// ================================================================================================

void ComputerRallyTick(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (!st.active[b] || st.predictionState != COMPUTER_PREDICTION_READY || !st.hitPositionsReady[b])
    return;
  if (!st.shotChosen[b])
  {
    ComputerShotRecord& shot = st.shot[b];
    shot.straightVelocity = shot.kind2Velocity = shot.kind3Velocity = shot.plainVelocity = EngVector{};
    ComputerGPlayGetShotToPlay(game, bat);
    ComputerCalcShot(game, bat);
    if (st.shotChosen[b])
      st.movementState[b] = COMPUTER_MOVING;
    return;
  }
  if (st.movementState[b] != COMPUTER_ARRIVED)
    return;
  if (st.reactionWait[b] > 0)
  {
    --st.reactionWait[b];
    return;
  }
  if (!st.angleReady[b])
    ComputerTurnBat(game, bat, 0);
  else if (!st.spinsReady[b])
    ComputerRampSpins(game, bat);
}

char ComputerServeTick(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  Object& batObject = game->objects[b];
  Object* ball = game->Ball();
  char& stage = game->shot.computerServeStage[b];
  switch (stage)
  {
    case 0:
      ComputerResetForPoint(game, 0);
      ComputerChooseServe(game, bat);
      ObjectRandomiseSpinAngles(ball);
      stage = 1;
      return 0;

    case 1:
      // The ball waits on the bat while the bat walks to the serve start (ComputerDoMoveBat moves on).
      ObjectHoverBeforeServe(game, ball, &batObject);
      return 0;

    case 2:
    {
      batObject.position = st.serveStart[b];
      ObjectPlaceForServe(ball, &batObject);
      ball->velocity = {};
      game->vars.countdown = int(RealTicksForHalfSeconds(game, game->physics.computerServeValue));
      st.active[b] = 1;
      st.predictionState = COMPUTER_PREDICTION_READY;
      st.hitPositionsReady[b] = 1;
      st.movementState[b] = COMPUTER_ARRIVED;
      st.shotChosen[b] = 0;
      ComputerSetPlayTypeFromPerson(game, bat);
      st.classPosition[b][std::clamp(int(st.playType[b]), 0, COMPUTER_NUM_HIT_CLASSES - 1)] = st.serveStart[b];
      stage = 3;
      return 0;
    }

    case 3:
      if (game->vars.countdown > 0)
      {
        ObjectHoverBeforeServe(game, ball, &batObject);
        for (char p = 0; p < 2; ++p)
          if (!game->vars.computer[int(p)] && game->play)
            game->play->UpdateBatHeight(p);
        return 0;
      }
      ObjectPlaceForServe(ball, &batObject);
      {
        const PersonRecord& person = ComputerPersonOf(game, bat);
        ball->velocity = {0.0f, 0.0f, TOSS_BASE + TOSS_RANGE * RandomBetween(person.toss[0], person.toss[1])};
      }
      ball->spin = {};
      if (game->play)
        game->play->BallPathSet(ball, BALL_PATH_TOSS, bat);
      stage = 4;
      return 0;

    case 4:
    {
      ComputerCalcServe(game, bat);
      ComputerShotRecord& shot = st.shot[b];
      st.angleReady[b] = 0;
      st.spinsReady[b] = 0;
      shot.aimCurrent[0] = shot.aimCurrent[1] = 0.0f;
      ComputerSetTurnRates(game, bat, 1);
      st.shotChosen[b] = 1;
      stage = 5;
      return 0;
    }

    case 5:
      if (ball->velocity.z < 0.0f && ball->position.z <= batObject.position.z)
      {
        st.spinsReady[b] = 1;
        ComputerHitServe(game, bat);
        stage = 0;
        MatchServicesOf(game)->computer->ControlModeAutoMoveStart();
        return 1;
      }
      if (!st.angleReady[b])
        ComputerTurnBat(game, bat, 1);
      else
        ComputerRampSpins(game, bat);
      return 0;

    default:
      DebugGameError(game->logId, ENG_FN, "Bad serve stage %d", stage);
      stage = 0;
      return 0;
  }
}

// ================================================================================================
// 6. Resets, speeds, waits, ready position
// ================================================================================================

void ComputerResetForPoint(MatchContext* game, char drawMoveWait)
{
  MatchStateRecord& st = ComputerState(game);
  st.predictionState = COMPUTER_PREDICTION_NONE;
  st.preparedPosition = st.preparedVelocity = st.preparedSpin = EngVector{};
  st.preparedFrame = 0;
  for (char bat = 0; bat < 2; ++bat)
  {
    const int b = bat;
    if (!game->vars.computer[b])
      continue;
    st.hitPositionsReady[b] = st.active[b] = st.shotChosen[b] = st.movementState[b] = 0;
    st.angleReady[b] = st.spinsReady[b] = st.lastHitWasServe[b] = 0;
    st.moveWait[b] = st.reactionWait[b] = 0;
    ComputerMoveGetShotHeight(game, bat, 0);
    ComputerSetReadyPosition(game, bat, 1);
    if (drawMoveWait)
      ComputerSetMoveWait(game, bat, 0, 0);
    ObjectSetRotation(&game->objects[b], 0.0f, MatchServicesOf(game)->options->LoadedBatAngle(bat), 0.0f);
    st.playType[b] = -1;
    for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
    {
      st.classPosition[b][c] = st.classVelocity[b][c] = EngVector{};
      st.classHeight[b][c] = st.shotHeight[b];
      st.classStepsLeft[b][c] = 0;
      st.classReachable[b][c] = st.classFound[b][c] = 0;
    }
    ComputerSetSpeed(game, bat);
    ComputerSetPlayTypeFromPerson(game, bat);
    ComputerShotRecord& shot = st.shot[b];
    shot.aimCurrent[0] = shot.aimCurrent[1] = 0.0f;
    shot.spinCurrent[0] = shot.spinCurrent[1] = 0.0f;
  }
}

void ComputerSetSpeed(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float base = game->scaledTickDt * 2.0f * game->physics.computerSpeedBase;
  float play = base * RandomBetween(person.playSpeed[0], person.playSpeed[1]);
  float wait = base * RandomBetween(person.waitSpeed[0], person.waitSpeed[1]);
  float factor = 1.0f;
  if (game->gameType == GAME_TYPE_LEAGUE || game->gameType == GAME_TYPE_TOURNAMENT)
    factor *= COMPETITION_SPEED[std::clamp(ComputerServicesOf(game)->CompetitionSpeedSetting(), 0, 2)];
  if (game->vars.phase == MATCH_PHASE_SERVE)
    factor *= 1.3f;
  if (game->gameType == GAME_TYPE_DISKS)
    factor *= 3.0f;
  if (game->gameState == GAME_STATE_IDLE_DEMO)
    factor *= 1.1f;
  play *= factor;
  wait *= factor;
  if (!(play > 0.0f))
  {
    DebugError(ENG_FN, "Invalid Play Speed %f", double(play));
    play = 0.01f;
  }
  if (!(wait > 0.0f))
  {
    DebugError(ENG_FN, "Invalid Wait Speed");
    wait = 0.01f;
  }
  st.playSpeed[b] = play;
  st.waitSpeed[b] = wait;
}

void ComputerSetMoveWait(MatchContext* game, char bat, char clear, char quick)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (clear)
  {
    st.moveWait[b] = 0;
    return;
  }
  if (!game->vars.computer[b])
    return;
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float v = RandomBetween(person.moveDelay[0], person.moveDelay[1]);
  float n = game->tickRate * ((1.0f - v) + 0.1f) * 0.3f / game->gameSpeed;
  if (quick)
    n /= 4.0f;
  st.moveWait[b] = EngUInt32(std::max(0.0f, n * (0.5f + EngMiscRandFloat(0.7f, 0))));
}

void ComputerSetReactionWait(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float v = RandomBetween(person.reaction[0], person.reaction[1]);
  st.reactionWait[B(bat)] = EngUInt32(std::max(0.0f, game->tickRate * (1.0f - v) * 0.1f / game->gameSpeed));
}

void ComputerSetReadyPosition(MatchContext* game, char bat, char clear)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (clear)
  {
    st.readyPosition[b] = EngVector{};
    st.readySide[b] = st.readyDepth[b] = 0.0f;
    return;
  }
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const GameVariables& v = game->vars;
  const Object& batObject = game->objects[b];
  const bool servePhase = v.phase == MATCH_PHASE_SERVE;

  // Depth and side: drawn afresh in the rally, kept once drawn in the serve phase.
  if (!servePhase || st.readyDepth[b] == 0.0f)
    st.readyDepth[b] = ComputerDepthFromFraction(
      person.readyDepth[0] + EngMiscRandFloat(person.readyDepth[1] - person.readyDepth[0], 0), servePhase);
  if (!servePhase || st.readySide[b] == 0.0f)
    st.readySide[b] = HW * EngMiscRandFloat(person.readySide, 0);
  const float Y = st.readyDepth[b] * SignOf(batObject.position.y);
  float X = st.readySide[b] * SignOf(batObject.position.x);
  if (fabsf(X) > fabsf(batObject.position.x))
    X = batObject.position.x;

  // Where the next ball comes from.
  float x0 = X, y0 = Y;
  const EngVector firstBounce = game->play && game->play->path ? EngVector(game->play->path->header.firstBouncePosition)
                                                               : EngVector{0.0f, 0.0f, BALL_PATH_UNSET_Z};
  if (servePhase)
  {
    x0 = game->objects[1 - b].position.x;
    y0 = game->objects[1 - b].position.y;
  }
  else if (v.bounceCounter > 0)
  {
    x0 = game->Ball()->position.x;
    y0 = game->Ball()->position.y;
  }
  else
  {
    const bool unset = firstBounce.z == BALL_PATH_UNSET_Z;
    const bool onOwnHalf = !unset && firstBounce.y * batObject.position.y > 0.0f;
    if (!((v.lastHitter == bat && onOwnHalf) || st.moveWait[b] > 0 || unset))
    {
      x0 = firstBounce.x;
      y0 = firstBounce.y;
    }
  }

  // The middle of the angle the opponent can play into, at the ready depth.
  const float c = y0 > 0.0f ? -HL : HL;
  float d1 = c, d2 = c;
  if (x0 < 0.0f)
    d1 = c * std::max(0.3f, 0.4f * (2.5f * HW + x0) / HW);
  if (x0 > 0.0f)
    d2 = c * std::max(0.3f, 0.4f * (2.5f * HW - x0) / HW);
  float xm = 0.0f;
  if (y0 - d1 != 0.0f && y0 - d2 != 0.0f)
  {
    const float x1 = x0 - (x0 - HW) * (y0 - Y) / (y0 - d1);
    const float x2 = x0 - (x0 + HW) * (y0 - Y) / (y0 - d2);
    xm = (x1 + x2) * 0.5f;
  }
  st.readyPosition[b] = {X + (xm - X) * person.readyMiddle, Y, st.shotHeight[b]};

  if (servePhase)
    st.readyCountdown[b] = 1;
  else
  {
    const float r = person.readyRecompute[0] + EngMiscRandFloat(person.readyRecompute[1] - person.readyRecompute[0], 0);
    const float n = game->tickRate * (1.0f - r) * 5.0f / game->gameSpeed;
    st.readyCountdown[b] = std::max(1u, EngUInt32(std::max(0.0f, n)));
  }
}

float ComputerDepthFromFraction(float fraction, char serve)
{
  return TABLE_HALF_LENGTH + 0.075f + fraction * 0.075f * (serve ? 6.0f : 26.0f);
}

void ComputerMoveGetShotHeight(MatchContext* game, char bat, char serve)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float low = serve ? person.servePrefs[2] : person.shotHeight[0];
  const float high = serve ? person.servePrefs[3] : person.shotHeight[1];
  const float h = low + EngMiscRandFloat(high - low, 0);
  int n = int(h * 15.99f);
  if (n < 0 || n >= NUM_SHOT_HEIGHTS)
  {
    DebugError(ENG_FN, "Not working (bat_num = %d serve = %d  hl = %f hh = %f h = %f ih = %d)", b, int(serve),
               double(low), double(high), double(h), n);
    n = NUM_SHOT_HEIGHTS - 1;
  }
  st.shotHeight[b] = ComputerGridGetTables().shotHeight[n];
  st.depth3[b] = ComputerDepthFromFraction(person.readyDepth[1], serve);
  st.depth2[b] = HL + (st.depth3[b] - HL) * 0.75f;
}

void ComputerSetPlayTypeFromPerson(MatchContext* game, char bat)
{
  ComputerState(game).playType[B(bat)] = ComputerPersonOf(game, bat).preferredClass;
}

void CompCalcsCheckPlayTypeSetupOk(MatchContext* game, char bat)
{
  EngInt8& type = ComputerState(game).playType[B(bat)];
  if (type < 0 || type >= COMPUTER_NUM_HIT_CLASSES)
  {
    DebugError(ENG_FN, "Play Type not setup");
    type = 0;
  }
}

// ================================================================================================
// 7. Aim and spin
// ================================================================================================

namespace
{
// The larger of two targets turns at full rate, the smaller in proportion, so both arrive together.
void ProportionalRates(float a, float b, float full, float* rateA, float* rateB)
{
  a = fabsf(a);
  b = fabsf(b);
  *rateA = *rateB = full;
  if (a > b)
    *rateB = full * b / a;
  else if (b > a)
    *rateA = full * a / b;
}
}  // namespace

void ComputerSetTurnRates(MatchContext* game, char bat, char serve)
{
  ComputerShotRecord& shot = ComputerState(game).shot[B(bat)];
  const PersonRecord& person = ComputerPersonOf(game, bat);
  ProportionalRates(shot.aimTarget[0], shot.aimTarget[1], AIM_RATE, &shot.aimRate[0], &shot.aimRate[1]);
  ProportionalRates(shot.spins.x, shot.spins.z, SPIN_RATE, &shot.spinRate[0], &shot.spinRate[1]);
  if (!serve)
  {
    shot.aimRate[0] *= person.turnRate[0];
    shot.aimRate[1] *= person.turnRate[0];
    shot.spinRate[0] *= person.turnRate[1];
    shot.spinRate[1] *= person.turnRate[1];
  }
}

void ComputerTurnBat(MatchContext* game, char bat, char serve)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  if (!serve && game->play && game->play->HasBallPassedBat(bat))
    return;
  ComputerShotRecord& shot = st.shot[b];
  const float dt = game->scaledTickDt;
  const float side = shot.aimCurrent[0];
  const bool sideDone = EngMiscMoveFloatTowards(&shot.aimCurrent[0], shot.aimTarget[0], shot.aimRate[0] * dt);
  const bool forwardDone = EngMiscMoveFloatTowards(&shot.aimCurrent[1], shot.aimTarget[1], shot.aimRate[1] * dt);
  // The bat's face turns with the side aim (its turn a tick, not a second's, so that it shows).
  if (shot.aimCurrent[0] != side)
  {
    const float turn = (serve ? 0.1f : 0.15f) * game->gameSpeed * shot.aimRate[0] * game->tickTime;
    ObjectAddRotation(&game->objects[b], 0.0f, 0.0f, shot.aimCurrent[0] > side ? -turn : turn);
  }
  if (sideDone && forwardDone)
    st.angleReady[b] = 1;
}

void ComputerRampSpins(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  ComputerShotRecord& shot = st.shot[b];
  const float dt = game->scaledTickDt;
  const bool sideDone = EngMiscMoveFloatTowards(&shot.spinCurrent[0], shot.spins.x, shot.spinRate[0] * dt);
  const bool topDone = EngMiscMoveFloatTowards(&shot.spinCurrent[1], shot.spins.z, shot.spinRate[1] * dt);
  if (sideDone && topDone)
    st.spinsReady[b] = 1;
}

// ================================================================================================
// 8. The hit
// ================================================================================================

namespace
{
// t: how far the slower of two values got towards its target (1 for a zero target).
float Progress(const float current[2], float targetA, float targetB)
{
  const float t0 = targetA != 0.0f ? current[0] / targetA : 1.0f;
  const float t1 = targetB != 0.0f ? current[1] / targetB : 1.0f;
  return std::min(t0, t1);
}

// The bat was not turned in time: a kind 1 shot becomes kind 2, a kind 2 shot kind 3, or the shot
// lies between its straight and plain versions, all slowed by how late the swing is.
void ComputerLateSwing(MatchContext* game, char bat, EngVector* velocity, int* kind)
{
  ComputerShotRecord& shot = ComputerState(game).shot[B(bat)];
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float t = Progress(shot.aimCurrent, shot.aimTarget[0], shot.aimTarget[1]);
  if (t >= 1.0f)
    return;
  const float g = t + (1.0f - t) * person.lateSwingBlend * 0.4f - 0.1f * t + 0.1f;
  auto scaled = [g](const EngVector& from, float base) {
    return EngVector{from.x * g, base + (from.y - base) * g, from.z};
  };
  if (t < person.lateSwing[0] && *kind == 1)
  {
    *kind = 2;
    *velocity = scaled(shot.kind2Velocity, shot.forwardBase2);
  }
  else if (t <= person.lateSwing[1] && *kind == 2)
  {
    *kind = 3;
    *velocity = scaled(shot.kind3Velocity, shot.forwardBase3);
  }
  else
  {
    shot.straightVelocity = scaled(shot.straightVelocity, shot.forwardBase);
    shot.plainVelocity = scaled(shot.plainVelocity, shot.forwardBase);
    const EngVector& s = shot.straightVelocity;
    const EngVector& p = shot.plainVelocity;
    *velocity = {s.x + (p.x - s.x) * t, s.y + (p.y - s.y) * t, s.z + (p.z - s.z) * t};
  }
}

// The spins were not wound up in time: the shot lies between the plain one and the one meant.
void ComputerLateSpin(MatchContext* game, char bat, EngVector* velocity)
{
  const ComputerShotRecord& shot = ComputerState(game).shot[B(bat)];
  const float t = Progress(shot.spinCurrent, shot.spins.x, shot.spins.z);
  if (t >= 1.0f)
    return;
  const EngVector& p = shot.plainVelocity;
  *velocity = {p.x + (velocity->x - p.x) * t, p.y + (velocity->y - p.y) * t, p.z + (velocity->z - p.z) * t};
}

// Struck off the bat's centre, or from a ball that bounced near the table's edges, the shot strays.
void ComputerAddHitError(MatchContext* game, char bat, EngVector* velocity)
{
  const Object& batObject = game->objects[B(bat)];
  const Object& ball = *game->Ball();
  const float dx = ball.position.x - batObject.position.x, dz = ball.position.z - batObject.position.z;
  const float d = std::clamp(sqrtf(dx * dx + dz * dz), 0.05f, 0.075f);
  const EngVector bounce = game->vars.lastBounce;
  auto nearEdge = [](float margin, float half) {
    return margin < 0.3f * half ? 1.0f - margin / (0.3f * half) * 0.04f : 1.0f;
  };
  const float q = (1.0f - (d - 0.05f) / 0.025f * 0.08f) * nearEdge(HW - fabsf(bounce.x), HW) *
                  nearEdge(HL - fabsf(bounce.y), HL);
  const float m = ComputerScaleBySkill(ComputerPersonOf(game, bat).acc.skill, q, 0);
  velocity->x += EngMiscRandFloat(2.0f * (1.0f - m), 1);
  velocity->y += EngMiscRandFloat(2.0f * (1.0f - m), 1);
}
}  // namespace

void ComputerTakeShot(MatchContext* game, char bat, float edgeAmount)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  ComputerShotRecord& shot = st.shot[b];
  const Object& batObject = game->objects[b];
  Object* ball = game->Ball();
  const float towards = batObject.position.y > 0.0f ? -1.0f : 1.0f;

  EngVector velocity;
  int kind;
  if (!st.shotChosen[b])
  {
    // Nothing chosen in time: an emergency lob, lifted like any return when the ball is met low.
    velocity = {0.0f, COMPUTER_FORWARD_BASE[3] * towards, ComputerReturnVerticalSpeed(game, 3, ball->position.z)};
    shot.spinCurrent[0] = shot.spinCurrent[1] = 0.0f;
    kind = 3;
  }
  else
  {
    velocity = {shot.aimCurrent[0], shot.forwardBase + shot.aimCurrent[1], shot.shotVelocity.z};
    kind = shot.kind;
    if (!st.angleReady[b])
      ComputerLateSwing(game, bat, &velocity, &kind);
    else if (!st.spinsReady[b])
      ComputerLateSpin(game, bat, &velocity);
  }
  ComputerAddHitError(game, bat, &velocity);
  EngVector spin{shot.spinCurrent[0], 0.0f, shot.spinCurrent[1]};
  if (edgeAmount > 0.0f)
  {
    Play::DeflectBallOffBatEdge(&batObject, ball, &velocity, edgeAmount);
    Play::ReduceSpinForBatEdge(&spin, edgeAmount);
    shot.spinCurrent[0] = spin.x;
    shot.spinCurrent[1] = spin.z;
  }
  ball->velocity = velocity;
  SetBallSpin(ball, &spin, velocity.y, 0, 1);
  ball->position.y += towards * R;
  shot.kind = char(kind);
  game->vars.lastShotType = char(kind);
  game->vars.lastShotTypeOf[b] = char(kind);
  ComputerAfterHit(game, bat, 0);
}

void ComputerHitServe(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  const ComputerShotRecord& shot = st.shot[b];
  Object* ball = game->Ball();
  ball->position = st.serveStart[b];
  ball->velocity = {shot.aimCurrent[0], shot.aimCurrent[1], shot.shotVelocity.z};
  const EngVector spin{shot.spinCurrent[0], 0.0f, shot.spinCurrent[1]};
  SetBallSpin(ball, &spin, ball->velocity.y, 0, 1);
  GameVariables& v = game->vars;
  v.lastShotType = SHOT_TYPE_LOB;
  v.lastShotTypeOf[b] = SHOT_TYPE_LOB;
  v.lastBounceSide[b] = EngVector{};
  v.ffAmount[b] = 0.0f;
  v.bounceCounter = -1;
  ComputerAfterHit(game, bat, 1);
  GameSetHitter(game, bat);
}

void ComputerAfterHit(MatchContext* game, char bat, char serve)
{
  MatchStateRecord& st = ComputerState(game);
  const int b = B(bat);
  GameVariables& v = game->vars;
  // The spins played, before the reset clears them.
  const float side = st.shot[b].spinCurrent[0], top = st.shot[b].spinCurrent[1];
  v.hitPosition[b] = game->objects[b].position;
  (b == 0 ? v.hitSpin : v.hitSpin2) = EngVector{side, 0.0f, top};
  if (game->play)
    game->play->BallPathSet(game->Ball(), serve ? BALL_PATH_SERVE : BALL_PATH_RALLY, bat);
  GamePlayBatSounds(game, bat);
  ComputerResetForPoint(game, 0);
  st.lastHitWasServe[b] = serve;
  st.push[b] = {side * PUSH_PER_SPIN, 0.0f, top * PUSH_PER_SPIN};
  ComputerMoveGetShotHeight(game, bat, 0);
  ComputerSetReadyPosition(game, bat, 1);
  ComputerSetMoveWait(game, char(1 - b), 0, serve);
  ComputerSetMoveWait(game, bat, 1, 0);
}
