// ComputerPowerSearch.cpp - the flight's time base for scratch simulations, the flight time to the
// table, the one-axis speed search and the whole launch-velocity search with its net check.
//
// Keep this file plain single-precision float code like the flight step itself: the generated grids
// were made by these searches and the property tests re-simulate their results.
#include "ComputerPowerSearch.h"

#include "BallPath.h"
#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchContext.h"
#include "Play.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// The speed each axis's last search ended with (0 side, 1 forward), the calling thread's: a round's
// games are simulated on worker threads side by side, each starting its searches afresh.
constinit thread_local float g_remembered[2] = {0.0f, 0.0f};

float SignTowards(float distance) { return distance < 0.0f ? -1.0f : 1.0f; }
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

namespace
{
// The flights of the returns searched lately. A return's flight to the table follows from its vertical
// speed, height and top spin and the time base alone, and one shot's velocities search the same flights
// again (its straight and plain versions share one; its spun and plain ones differ in the top spin only).
// Kept by their inputs, compared bit for bit; the calling thread's own (Flights).
struct ReturnFlight
{
  struct Key
  {
    float vz, z, topSpin, dt, keep, rate;
  } key;
  int steps;     // FlightToTable's result
  bool landed;   // whether endVz was set (a flight may land on its first step, with 0 steps)
  float endVz;
  float heights[BALL_PATH_MAX_FRAMES];
};
constexpr int KEPT_FLIGHTS = 4;
struct KeptFlights
{
  ReturnFlight flight[KEPT_FLIGHTS];
  int kept = 0, next = 0;
};
// Made on a thread's first search: on the heap, so threads that never search pay nothing for it.
KeptFlights& Flights()
{
  thread_local std::unique_ptr<KeptFlights> flights;
  if (!flights)
    flights = std::make_unique<KeptFlights>();
  return *flights;
}

ReturnFlight::Key FlightKey(const MatchContext* game, float vz, float z, float topSpin)
{
  return {vz, z, topSpin, game->tickTime, game->physics.spinKeep, game->tickRate};
}

ReturnFlight* KeptFlight(const ReturnFlight::Key& key)
{
  KeptFlights& kept = Flights();
  for (int n = 0; n < kept.kept; ++n)
    if (std::memcmp(&kept.flight[n].key, &key, sizeof key) == 0)
      return &kept.flight[n];
  return nullptr;
}

// The slot the next flight is kept in (the oldest goes).
ReturnFlight& NewFlight(const ReturnFlight::Key& key)
{
  KeptFlights& kept = Flights();
  ReturnFlight& f = kept.flight[kept.next];
  kept.next = (kept.next + 1) % KEPT_FLIGHTS;
  kept.kept = std::max(kept.kept, kept.next == 0 ? KEPT_FLIGHTS : kept.next);
  f.key = key;
  return f;
}

// ComputerFlightToTable's return flights (which end at their first landing and never bounce) for the keys of n
// slots, side by side: each step waits on the one before, and the flights' steps fill each other's waits.
void SimulateFlights(ReturnFlight* const* flight, int n)
{
  float p[KEPT_FLIGHTS], v[KEPT_FLIGHTS], w[KEPT_FLIGHTS];
  bool running[KEPT_FLIGHTS];
  for (int m = 0; m < n; ++m)
  {
    const ReturnFlight::Key& k = flight[m]->key;
    p[m] = k.z;
    v[m] = k.vz;
    w[m] = k.topSpin * k.rate;
    running[m] = true;
    flight[m]->steps = 0;
    flight[m]->landed = false;
  }
  int left = n;
  for (int s = 1; s <= BALL_PATH_MAX_FRAMES && left > 0; ++s)
    for (int m = 0; m < n; ++m)
    {
      if (!running[m])
        continue;
      BallFlightStepAxisWith<2>(flight[m]->key.dt, flight[m]->key.keep, p[m], v[m], w[m]);
      flight[m]->heights[s - 1] = p[m];
      if (!(p[m] > BALL_RADIUS) && !(v[m] >= 0.0f))
      {
        flight[m]->endVz = v[m];
        flight[m]->steps = s - 1;
        flight[m]->landed = true;
        running[m] = false;
        --left;
      }
    }
}

// A return's flight, kept or simulated (under the flight's time base).
const ReturnFlight& ReturnFlightOf(MatchContext* game, float vz, float z, float topSpin)
{
  const ReturnFlight::Key key = FlightKey(game, vz, z, topSpin);
  if (ReturnFlight* kept = KeptFlight(key))
    return *kept;
  ReturnFlight* f = &NewFlight(key);
  SimulateFlights(&f, 1);
  return *f;
}
}  // namespace

namespace
{
// ComputerFlightToTable of a serve.
int ServeFlightToTable(MatchContext* game, float vz, float z, float topSpin, int* bounceStep, float* endVz, float* peak)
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
    if (bounced && !peakFound && before > 0.0f && v <= 0.0f)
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
}  // namespace

int ComputerFlightToTable(MatchContext* game, char serve, float vz, float z, float topSpin, int* bounceStep,
                          float* endVz, float* peak)
{
  if (serve)
    return ServeFlightToTable(game, vz, z, topSpin, bounceStep, endVz, peak);
  if (peak)
    *peak = 0.0f;
  const ReturnFlight& flight = ReturnFlightOf(game, vz, z, topSpin);
  if (flight.landed)
    *endVz = flight.endVz;
  return flight.steps;
}

void ComputerPlanReturnFlights(MatchContext* game, float z, const float* vz, const float* topSpin, int count)
{
  ComputerTimeBase timeBase(game, true);
  // Those not kept yet, at most a slot each.
  ReturnFlight* flight[KEPT_FLIGHTS];
  int n = 0;
  for (int i = 0; i < count && n < KEPT_FLIGHTS; ++i)
  {
    const ReturnFlight::Key key = FlightKey(game, vz[i], z, topSpin[i]);
    bool planned = KeptFlight(key) != nullptr;
    for (int m = 0; m < n && !planned; ++m)
      planned = std::memcmp(&flight[m]->key, &key, sizeof key) == 0;
    if (!planned)
      flight[n++] = &NewFlight(key);
  }
  SimulateFlights(flight, n);
}

// ================================================================================================
// One axis
// ================================================================================================

namespace
{
// One axis's search as steps a caller drives: a trial simulates the axis at Speed(), Feed() judges it
// and chooses the next speed. The forward and side searches of a launch do not wait on each other's
// trials, so the launch runs them side by side (two flights in one loop: each step is a chain of
// dependent operations, and two chains fill the time of one). The remembered speed is the search's own
// until the caller keeps it (a side search run ahead of a forward search that fails is forgotten).
struct AxisSearch
{
  enum State
  {
    RUNNING,
    FOUND,
    FAILED
  };

  // The setup.
  bool forward;
  char serve;
  float start, wanted, axisSpin;
  int steps, bounceStep;
  float rate;
  float remembered;
  // The search's place.
  State state = RUNNING;
  bool touchedRemembered = false;
  int pass = 0, trial = 0;
  float v = 0.0f, multiplier = 2.0f, low = 0.0f, high = 0.0f, previous = 0.0f;
  bool haveLow = false, haveHigh = false, havePrevious = false;
  // The last trial's results (a side trial's positions by step: the net step is known only later).
  float tried = 0.0f, endSpeed = 0.0f, endSpin = 0.0f, bounce = 0.0f;
  int found = -1;
  float before = 0.0f, at = 0.0f;

  // Remembers the axis's last speed. One search from a NaN start or towards an absurd target must not
  // poison every later search: only a finite speed is kept, and no faster than a first guess.
  void Remember(float speed)
  {
    remembered = !std::isfinite(speed) ? 0.0f : std::clamp(speed, -FIRST_SPEED, FIRST_SPEED);
    touchedRemembered = true;
  }
  void BeginPass()
  {
    v = remembered == 0.0f ? FIRST_SPEED : remembered;
    v = fabsf(v) * SignTowards(wanted);
    multiplier = 2.0f;
    haveLow = haveHigh = havePrevious = false;
    low = high = previous = 0.0f;
  }
  // Judges the trial at v that covered `covered`.
  void Feed(float covered)
  {
    tried = v;
    if (covered == 0.0f)
    {
      state = FAILED;
      return;
    }
    const float error = wanted - covered;
    if (fabsf(error) < BALL_RADIUS)
    {
      Remember(v);
      // A serve first bounces on the server's own half, clear of its end line.
      state = serve && forward &&
                  (bounceStep >= steps || !(bounce * start > 0.0f) || fabsf(bounce) > TABLE_HALF_LENGTH - BALL_RADIUS)
                ? FAILED
                : FOUND;
      return;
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
    if (++trial < TRIALS_PER_PASS)
      return;
    Remember(v);
    trial = 0;
    if (++pass < PASSES)
      BeginPass();
    else
      state = FAILED;
  }
};

// One trial's flight of one axis, from a relative position of 0, to the search's step count.
template <bool Forward>
struct AxisTrial
{
  float p = 0.0f, vel, w, bounce = 0.0f, last;
  int found = -1;
  float before, at;
  float* positions;  // the side axis: its position after each step

  AxisTrial(const AxisSearch& s, float* sidePositions)
    : vel(s.v), w(s.axisSpin * s.rate), last(s.start), before(s.start), at(s.start), positions(sidePositions)
  {
  }
  // Spin false: the trial has no spin and no bounce (the spin's term and its decay left out, as
  // SpinlessStepLanes below explains: the same bits).
  template <bool Spin = true>
  [[gnu::always_inline]] void Step(const AxisSearch& s, int i, float dt, float keep)
  {
    if constexpr (Spin)
      BallFlightStepAxisWith<Forward ? 1 : 0>(dt, keep, p, vel, w);
    else
    {
      p += Forward ? dt * (2.0f * vel - BALL_DRAG * vel * dt) / 2.0f
                   : dt * (2.0f * vel - BALL_DRAG * fabsf(vel) * vel * dt) / 2.0f;
      vel -= dt * BALL_DRAG * vel;
    }
    if (Spin && s.serve && i == s.bounceStep)
      Bounce(s);
    Note(s, i);
  }
  // The trial's steps to the search's step count, without the spin's terms where it has neither spin
  // nor a bounce.
  void Run(const AxisSearch& s, float dt, float keep)
  {
    if (w == 0.0f && !s.serve)
      for (int i = 0; i < s.steps; ++i)
        Step<false>(s, i, dt, keep);
    else
      for (int i = 0; i < s.steps; ++i)
        Step(s, i, dt, keep);
  }
  // A serve's bounce on its own half, after the flight step of its step.
  void Bounce(const AxisSearch& s)
  {
    bounce = s.start + p;
    float unused = 0.0f;  // a trial bounces once: as the unused spins of the whole trial, still 0
    // Through copies: the speed and spin handed out by address would live in memory for the whole
    // loop, reloaded after every position stored.
    float spin = w, speed = vel;
    if (Forward)
      Play::ExchangeSpinOnBounce(&unused, &spin, &unused, nullptr, &speed);
    else
      Play::ExchangeSpinOnBounce(&spin, &unused, &unused, &speed, nullptr);
    w = spin;
    vel = speed;
  }
  // The step's position judged: the net plane's crossing (forward), the position kept (side).
  [[gnu::always_inline]] void Note(const AxisSearch& s, int i)
  {
    const float now = s.start + p;
    if (Forward)
    {
      if ((last > 0.0f && now <= 0.0f) || (last < 0.0f && now >= 0.0f))
      {
        found = i;
        before = last;
        at = now;
      }
    }
    else
      positions[i] = now;
    last = now;
  }
  // Hands the trial to its search.
  void Finish(AxisSearch& s)
  {
    s.endSpeed = vel;
    s.endSpin = w / s.rate;
    s.bounce = bounce;
    if (Forward)
    {
      s.found = found;
      s.before = before;
      s.at = at;
    }
    s.Feed(p);
  }
};

// BallFlightStepLanes's side and forward lanes (0 and 1) for a ball without spin on either: their spin
// terms are then 0 (dt x +-0), and taking 0 from the speed changes nothing after the drag that follows
// (only a -0 speed would become +0 there, and the drag's v - dt x drag x v makes any zero speed +0
// anyway); the spin stays +-0; and these lanes' gravity term is +0, which taken from 2 v leaves it as
// it is. So the same bits in those lanes, with two operations fewer on the chain each step waits for.
// Lanes 2 and 3 are not stepped as the flight's.
inline void SpinlessStepLanes(const BallLaneStep& k, BallLanes& p, BallLanes& v)
{
  constexpr EngInt32 SIGN = EngInt32(0x80000000u), ONE = 0x3f800000;  // 1.0f
  const BallLanes a = (BallLanes)(((BallLaneBits)v & BallLaneBits{~SIGN, 0, 0, 0}) | BallLaneBits{0, ONE, ONE, ONE});
  p += k.dt * (2.0f * v - k.drag * a * v * k.dt) / 2.0f;
  v -= k.dragDt * v;
}

// Both trials' flights to their step count, side and forward in the lanes of x and y, their positions
// judged one by one after each step as AxisTrial::Note judges them.
void RunTrialsSideBySide(const BallLaneStep& lanes, AxisSearch& forward, AxisSearch& side, AxisTrial<true>& f,
                         AxisTrial<false>& x)
{
  BallLanes p{0.0f, 0.0f, 0.0f, 0.0f}, v{x.vel, f.vel, 0.0f, 0.0f}, w{x.w, f.w, 0.0f, 0.0f};
  const int bounceAt = forward.serve ? forward.bounceStep : -1;
  for (int i = 0; i < forward.steps; ++i)
  {
    BallFlightStepLanes(lanes, p, v, w);
    f.p = p[1];
    x.p = p[0];
    if (i == bounceAt)
    {
      f.vel = v[1], f.w = w[1], x.vel = v[0], x.w = w[0];
      f.Bounce(forward);
      x.Bounce(side);
      v = BallLanes{x.vel, f.vel, 0.0f, 0.0f};
      w = BallLanes{x.w, f.w, 0.0f, 0.0f};
    }
    f.Note(forward, i);
    x.Note(side, i);
  }
  f.vel = v[1], f.w = w[1], x.vel = v[0], x.w = w[0];
}

// The same for two trials without spin and without a bounce (most of a return's: the straight, plain
// and late-swing searches have none), their positions from the starts in one addition.
void RunSpinlessTrialsSideBySide(const BallLaneStep& lanes, const AxisSearch& forward, const AxisSearch& side,
                                 AxisTrial<true>& f, AxisTrial<false>& x)
{
  BallLanes p{0.0f, 0.0f, 0.0f, 0.0f}, v{x.vel, f.vel, 0.0f, 0.0f};
  const BallLanes start{side.start, forward.start, 0.0f, 0.0f};
  float* const positions = x.positions;
  float last = f.last;
  int found = f.found;
  float before = f.before, at = f.at;
  const int steps = forward.steps;
  for (int i = 0; i < steps; ++i)
  {
    SpinlessStepLanes(lanes, p, v);
    const BallLanes now = start + p;
    positions[i] = now[0];
    const float y = now[1];
    if ((last > 0.0f && y <= 0.0f) || (last < 0.0f && y >= 0.0f))
    {
      found = i;
      before = last;
      at = y;
    }
    last = y;
  }
  f.p = p[1], x.p = p[0];
  f.last = last;
  f.found = found, f.before = before, f.at = at;
  f.vel = v[1], x.vel = v[0];
}

// Runs a forward search and a side search (either may be null or done) to their ends, their trials side
// by side while both run. sidePositions: room for the side trials' positions (steps).
void RunSearches(AxisSearch* forward, AxisSearch* side, float dt, float keep, float* sidePositions)
{
  const auto running = [](const AxisSearch* s) { return s && s->state == AxisSearch::RUNNING; };
  // Both trials' flights in one vector (BallFlightStepLanes: lane by lane the operations of
  // BallFlightStepAxisWith<0> and <1>, so the same bits). Both searches have the same steps and bounce
  // step. The searches without spin (most of a return's: the straight, plain and late-swing ones)
  // step without it.
  const BallLaneStep lanes(dt, keep);
  while (running(forward) && running(side))
  {
    AxisTrial<true> f(*forward, nullptr);
    AxisTrial<false> x(*side, sidePositions);
    if (f.w == 0.0f && x.w == 0.0f && !forward->serve)
      RunSpinlessTrialsSideBySide(lanes, *forward, *side, f, x);
    else
      RunTrialsSideBySide(lanes, *forward, *side, f, x);
    f.Finish(*forward);
    x.Finish(*side);
  }
  while (running(forward))
  {
    AxisTrial<true> f(*forward, nullptr);
    f.Run(*forward, dt, keep);
    f.Finish(*forward);
  }
  while (running(side))
  {
    AxisTrial<false> x(*side, sidePositions);
    x.Run(*side, dt, keep);
    x.Finish(*side);
  }
}

// A search's setup; false when there is nothing to search (result set: true for a zero side distance
// without spin, false for a zero forward one or a place that is no number, logged unless quiet).
bool SetUpSearch(MatchContext* game, int axis, char serve, float start, float destination, const EngVector& spins,
                 int steps, int bounceStep, AxisSearch* s, bool* result, bool quiet = false)
{
  const bool forward = axis == 1;
  const float wanted = destination - start;
  if (!std::isfinite(wanted) || !std::isfinite(spins.x) || !std::isfinite(spins.y) || !std::isfinite(spins.z))
  {
    if (!quiet)
      DebugGameError(game->logId, "ComputerSearchAxisPower", "Not a place to search for [%f, %f]", double(start),
                     double(destination));
    *result = false;
    return false;
  }
  const bool noSpin = forward ? (spins.y == 0.0f && spins.z == 0.0f) : spins.x == 0.0f;
  if (wanted == 0.0f && noSpin)
  {
    *result = !forward;
    return false;
  }
  s->forward = forward;
  s->serve = serve;
  s->start = start;
  s->wanted = wanted;
  s->axisSpin = forward ? spins.y : spins.x;
  s->steps = steps;
  s->bounceStep = bounceStep;
  s->rate = game->tickRate;
  s->remembered = g_remembered[axis];
  s->BeginPass();
  return true;
}

// A finished search's results handed out as ComputerSearchAxisPower hands them; netStep: the forward
// search's (a side search's positions before and at it are looked up).
bool HandOut(const AxisSearch& s, int axis, const float* sidePositions, float* speed, float* endSpeed,
             EngVector* endSpins, int* netStep, float* beforeNet, float* atNet)
{
  if (s.touchedRemembered)
    g_remembered[axis] = s.remembered;
  *endSpeed = s.endSpeed;
  (s.forward ? endSpins->y : endSpins->x) = s.endSpin;
  *speed = s.tried;
  if (s.forward)
  {
    *netStep = s.found;
    *beforeNet = s.before;
    *atNet = s.at;
  }
  else
  {
    const int n = *netStep;
    *beforeNet = n - 1 >= 0 && n - 1 < s.steps ? sidePositions[n - 1] : s.start;
    *atNet = n >= 0 && n < s.steps ? sidePositions[n] : s.start;
  }
  return s.state == AxisSearch::FOUND;
}
}  // namespace

bool ComputerSearchAxisPower(MatchContext* game, int axis, char serve, float start, float destination,
                             const EngVector& spins, int steps, int bounceStep, float* speed, float* endSpeed,
                             EngVector* endSpins, int* netStep, float* beforeNet, float* atNet)
{
  AxisSearch search;
  bool result;
  if (!SetUpSearch(game, axis, serve, start, destination, spins, steps, bounceStep, &search, &result))
  {
    *speed = 0.0f;
    return result;
  }
  std::vector<float> positions(size_t(std::max(steps, 0)));
  const bool forward = axis == 1;
  RunSearches(forward ? &search : nullptr, forward ? nullptr : &search, game->tickTime, game->physics.spinKeep,
              positions.data());
  return HandOut(search, axis, positions.data(), speed, endSpeed, endSpins, netStep, beforeNet, atNet);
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

  // A return's heights by step, for the net check below (a serve's bounce there is its own).
  const float* heights = nullptr;
  int bounceStep = -1, steps;
  if (serve)
    steps = ServeFlightToTable(game, vz, from->z, spins->z, &bounceStep, &endVelocity->z, peak);
  else
  {
    const ReturnFlight& flight = ReturnFlightOf(game, vz, from->z, spins->z);
    steps = flight.steps;
    if (flight.landed)
      endVelocity->z = flight.endVz;
    heights = flight.heights;
    *peak = 0.0f;
  }
  velocity->z = vz;
  if (steps == 0)
  {
    DebugError(ENG_FN, "Never got to table");
    return 0;
  }

  // The forward and side searches side by side; the side's result counts only after a forward found.
  AxisSearch forward, side;
  bool forwardResult, sideResult;
  const bool forwardRuns =
    SetUpSearch(game, 1, serve, from->y, to->y, *spins, steps, bounceStep, &forward, &forwardResult);
  const bool sideRuns = SetUpSearch(game, 0, serve, from->x, to->x, *spins, steps, bounceStep, &side, &sideResult, true);
  float sidePositions[BALL_PATH_MAX_FRAMES];
  RunSearches(forwardRuns ? &forward : nullptr, sideRuns ? &side : nullptr, game->tickTime, game->physics.spinKeep,
              sidePositions);

  int netStep = -1;
  float yBefore = from->y, yAt = from->y;
  velocity->y = 0.0f;
  const bool forwardFound =
    forwardRuns ? HandOut(forward, 1, nullptr, &velocity->y, &endVelocity->y, endSpins, &netStep, &yBefore, &yAt)
                : forwardResult;
  // A forward speed beyond any shot counts as not found.
  if (!forwardFound || fabsf(velocity->y) > FORWARD_FAIL_LIMIT)
  {
    if (fabsf(velocity->y) > FORWARD_FAIL_LIMIT)
      velocity->y = (7.0f + EngMiscRandFloat(3.0f, 0)) * (to->y < 0.0f ? -1.0f : 1.0f);
    return 0;
  }
  float xBefore = from->x, xAt = from->x;
  velocity->x = 0.0f;
  if (!sideRuns)
    SetUpSearch(game, 0, serve, from->x, to->x, *spins, steps, bounceStep, &side, &sideResult);  // its log line
  const bool sideFound =
    sideRuns ? HandOut(side, 0, sidePositions, &velocity->x, &endVelocity->x, endSpins, &netStep, &xBefore, &xAt)
             : sideResult;
  if (!sideFound)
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
    if (!serve)
    {
      // The same steps as the flight's, which a return takes unchanged up to its landing: the net step
      // comes before it.
      zBefore = heights[netStep - 1];
      p = heights[netStep];
    }
    else
      for (int i = 0; i <= netStep; ++i)
      {
        zBefore = p;
        BallFlightStepAxisWith<2>(dt, keep, p, v, w);
        if (p <= BALL_RADIUS && v < 0.0f)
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
