// BallPath.cpp - the ball's flight step, a whole path simulated with its events, its playback by time,
// saving and restoring it (a network peer's header is rebuilt by the network match, BallPathFromPeer.cpp,
// with the lanes and plane tests of BallPath.h).
//
// Sections
//   1. Flight step
//   2. Path storage
//   3. Simulation: BallPathSet and the per-frame event tests
//   4. Playback
//   5. Saving and restoring
//
// Every frame is a pure function of the start state and the few settings named in Play.h. Keep this
// file plain single-precision float code: replays, the opponent's look-ahead, saved matches and the
// network peer all simulate the same flights again and rely on getting the same bits.
#include "Play.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "MatchServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Flight step
// ================================================================================================

bool CurrentPathIsRolling(const MatchContext* game)
{
  return game->play && game->play->path && game->play->path->header.rolling;
}

void BallFlightStepAxis(const MatchContext* game, int axis, float* position, float* velocity, float* spin,
                        char rollingCheck)
{
  const float dt = game->tickTime, keep = game->physics.spinKeep;
  if (axis == 0)
    BallFlightStepAxisWith<0>(dt, keep, *position, *velocity, *spin);
  else if (axis == 1)
    BallFlightStepAxisWith<1>(dt, keep, *position, *velocity, *spin);
  else if (!(rollingCheck && CurrentPathIsRolling(game)))
    BallFlightStepAxisWith<2>(dt, keep, *position, *velocity, *spin);
}


void BallFlightStep(const MatchContext* game, Object* ball, char rollingCheck)
{
  BallFlightStepAxis(game, 0, &ball->position.x, &ball->velocity.x, &ball->spin.x, rollingCheck);
  BallFlightStepAxis(game, 1, &ball->position.y, &ball->velocity.y, &ball->spin.y, rollingCheck);
  BallFlightStepAxis(game, 2, &ball->position.z, &ball->velocity.z, &ball->spin.z, rollingCheck);
  SetDisplayedRotation(ball);
}

// ================================================================================================
// 2. Path storage
// ================================================================================================

Play::Play(MatchContext* owner) : game(owner)
{
  // The flight step finds the current path (its rolling byte) through the game.
  if (!game->play)
    game->play = this;
  BallPathInit();
  restitution = BALL_RESTITUTION;
}

Play::~Play()
{
  if (game->play == this)
    game->play = nullptr;
  BallPathFree();
}

void Play::BallPathInit()
{
  BallPathFree();
  // Allocated once: simulating a path allocates nothing.
  path = static_cast<BallPath*>(EngMalloc(sizeof(BallPath), "CPlay::BallPathInit", 1));
  pathHitter = -1;
  bpi = bpni = 0;
  startState = Object();
  startKind = 0;
  startHitter = 0;
  pathActive = 0;
  pathSaved = 0;
  savedPath = BallPathStorage{};
  ForgetPathNotes(false);
}

void Play::BallPathFree()
{
  if (path)
    EngFree(path, 0, "CPlay::BallPathFree");
  path = nullptr;
}

// ================================================================================================
// 3. Simulation
// ================================================================================================

namespace
{
// The entry conditions of the per-frame tests (the simulation checks them before calling a test).
// The ball went from one side of the net plane y = 0 to the other, or onto it.
bool NetPlaneCrossed(float before, float now) { return (before > 0.0f && now <= 0.0f) || (before < 0.0f && now >= 0.0f); }

// After a flight step, below the floor and not rising, with a top spin whose lift is below gravity and a
// spin that does not grow: every later step keeps z from rising (vz stays at most 0), so no table plane,
// end face or net (all above the floor) is met again.
bool FallsFreely(const BallLaneStep& k, const BallLanes& p, const BallLanes& v, const BallLanes& w)
{
  return p[2] <= FLOOR_HEIGHT && v[2] <= 0.0f && k.liftDt[2] * w[2] <= k.gravityDt[2] && k.keep[2] >= 0.0f &&
         k.keep[2] <= 1.0f;
}

// The Blocks wall: the ball reached the wall's face plane moving towards it.
constexpr float WALL_PLANE = -BALL_RADIUS;
bool WallCrossed(float before, float now, float vy) { return before < WALL_PLANE && now >= WALL_PLANE && vy > 0.0f; }

}  // namespace

// The working state of one path simulation.
struct BallPathSim
{
  Object s;            // the ball
  EngVector previous;  // its position at the end of the previous frame
  int frame;
  int bounce;          // -1 before a serve's first bounce, 0 before the first receiving bounce, then 1, 2 ...
  float startY;        // the hitter's end: the sides of the good bounces follow from it
  char kind;
  char blocks;         // the Blocks mini-game: the wall replaces the net, every bounce is good
  char stop;           // the point is decided: the tail of the path runs out
  char netMet;
  char missSeen;       // the first miss or underside touch of the point was handled
};

void Play::BallPathSet(const Object* start, char kind, char hitter)
{
  if (!start)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (!path)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // The start may be a frame of the path about to be overwritten.
  const Object first = *start;
  MatchContext& g = *game;
  if (!g.simulating && (g.gameState == GAME_STATE_MATCH || g.gameState == GAME_STATE_NETWORK_MATCH))
    MatchServicesOf(&g)->replay->ReplayNewPathShot(first, kind, hitter);

  BallPathResimulate(&first, kind, hitter);

  if (g.gameState != GAME_STATE_REPLAY && g.gameState != GAME_STATE_LAST_SHOT_REPLAY &&
      g.gameType == GAME_TYPE_NETWORK && hitter == 0)
  {
    const BallPathHeader condensed = path->header;
    MatchServicesOf(&g)->network->SendCondensedBallPath(condensed);
    BallPathCalcNetRate();
  }
  MatchServicesOf(&g)->scene->ResetTrail();
}

void Play::BallPathResimulate(const Object* start, char kind, char hitter)
{
  if (!start || !path)
  {
    DebugErrorCode(ENG_FN, start ? NSTP : BAPA);
    return;
  }
  const Object first = *start;
  MatchContext& g = *game;
  const float keptRate = g.tickRate, keptSpeed = g.gameSpeed, keptScaledDt = g.scaledTickDt;

  pathActive = 1;
  path->header.start = first;
  path->header.kind = kind;
  path->header.hitter = hitter;
  startState = first;
  startKind = kind;
  startHitter = hitter;
  serverAtStart = g.vars.server;
  nextHitterAtStart = g.vars.nextHitter;

  // The flight step reads the game's time base: 500 steps a second while simulating.
  g.tickRate = float(BALL_PATH_FRAMES_PER_SECOND);
  g.tickTime = BALL_PATH_STEP;
  g.gameSpeed = 1.0f;
  g.scaledTickDt = BALL_PATH_STEP;
  BallPathSimulate(&first, kind);
  g.tickRate = keptRate;
  g.gameSpeed = keptSpeed;
  g.scaledTickDt = keptScaledDt;
  g.tickTime = 1.0f / g.tickRate;

  g.vars.pathTick = 0;
  bpi = bpni = 0;
  lastHandledFrame = 0;
  pathHitter = hitter;
}

void Play::BallPathSimulate(const Object* start, char kind)
{
  BallPathHeader& h = path->header;
  h.frameCount = 0;
  h.endFrame = BALL_PATH_NO_FRAME;
  for (int b = 0; b < BALL_PATH_MAX_BOUNCES; ++b)
    h.bounceFrame[b] = BALL_PATH_NO_FRAME;
  h.missFrame = h.serveBounceFrame = h.netFrame = BALL_PATH_NO_FRAME;
  h.endFaceFrame = h.wallFrame = h.undersideFrame = BALL_PATH_NO_FRAME;
  std::memset(&h.endFound, 0, offsetof(BallPathHeader, rolling) - offsetof(BallPathHeader, endFound) + 1);
  h.toss = kind == BALL_PATH_TOSS;
  h.serveBouncePosition = EngVector{0.0f, 0.0f, BALL_PATH_UNSET_Z};
  h.firstBouncePosition = EngVector{0.0f, 0.0f, BALL_PATH_UNSET_Z};
  h.startPosition = start->position;

  const bool toss = kind == BALL_PATH_TOSS;
  BallPathSim sim{};
  sim.s = *start;
  sim.previous = start->position;
  sim.bounce = kind != BALL_PATH_RALLY ? -1 : 0;
  sim.startY = start->position.y;
  sim.kind = kind;
  sim.blocks = game->gameState == GAME_STATE_BLOCKS;

  // Most frames cross nothing: each test's entry condition is checked here before it is called, so
  // such a frame costs the flight step and its copy alone. The time base is the simulation's (set by
  // the caller) and only a test's collision could set the path rolling.
  //
  // The moving parts of the ball (position, rotation, velocity, spin) live in lanes between the tests
  // (BallInLanes): written to sim.s and read back as a whole Object each frame, the frame's wide copy
  // waited on the narrow stores just made.
  const BallLaneStep step(game->tickTime, game->physics.spinKeep);
  bool rolling = CurrentPathIsRolling(game);
  int tail = 0;
  ForgetPathNotes(true);
  BallInLanes ball(sim.s);
  // The tests move the ball and change its velocity and spin, never its spin angles. The position at
  // the end of the frame before stays in lanes too: sim.frame and sim.previous are set for a test only.
  const BallLanes spinAngles = LanesOf(sim.s.spinAngles);
  BallLanes previous = LanesOf(sim.previous);
  for (int i = 0; i < BALL_PATH_MAX_FRAMES; ++i)
  {
    bool touched = rolling;
    ball.Step(step, rolling, spinAngles);
    const float y = ball.p[1], z = ball.p[2];

    if (i > 0)
    {
      float plane;
      const bool wall = sim.blocks && !toss && WallCrossed(previous[1], y, ball.v[1]);
      const bool net = !sim.blocks && !sim.netMet && NetPlaneCrossed(previous[1], y);
      const bool table = !toss && TablePlaneCrossed(previous[2], z, ball.v[2], &plane);
      if (wall || net || table)
      {
        sim.frame = i;
        sim.previous = VectorOf(previous);
        ball.To(sim.s);
        if (wall)
          BallPathWallTest(sim);
        else if (net)
          BallPathNetTest(sim);
        // A net or wall test may have moved the ball: the table's crossing is judged after it.
        if (!toss && TablePlaneCrossed(sim.previous.z, sim.s.position.z, sim.s.velocity.z, &plane))
          BallPathTableTest(sim);
        ball.From(sim.s);
        rolling = CurrentPathIsRolling(game);
        touched = true;
      }
    }
    if (toss && ball.p[2] < -1.65f)
    {
      // A toss nobody hit: it ends as soon as it has fallen well below the floor.
      sim.stop = 1;
      tail = BALL_PATH_TAIL_FRAMES;
    }

    // Outside the end faces' height band the ball cannot meet them (and is above the floor inside it).
    if (!toss && BallAtTableEndHeight(ball.p[2]))
    {
      ball.To(sim.s);
      const bool met = CollideBallWithTableEnd(&sim.s);
      ball.From(sim.s);
      if (met)
        h.endFaceFrame = i;
      touched = true;
    }
    else if (ball.p[2] <= FLOOR_HEIGHT && !sim.stop)
      sim.stop = 1;  // once: a byte stored every frame of the tail stalled the next frame's wider read of the flags
    if (touched)
      NoteTouchedFrame(i);

    ball.Write(path->frames[i], sim.s);

    if (sim.stop && ++tail > BALL_PATH_TAIL_FRAMES)
    {
      h.frameCount = i;
      h.finished = 1;
      break;
    }
    // Falling freely below the floor, the ball meets nothing more: the rest of the tail, frames i + 1 to
    // its end, is owed and written when played.
    if (sim.stop && writeFallWhenPlayed && !toss && !sim.blocks && !rolling &&
        FallsFreely(step, ball.p, ball.v, ball.w))
    {
      const int last = i + BALL_PATH_TAIL_FRAMES + 1 - tail;
      if (last < BALL_PATH_MAX_FRAMES)
      {
        owedFall.p = ball.p;
        owedFall.v = ball.v;
        owedFall.w = ball.w;
        owedFall.rotation = ball.r;
        owedFall.s = sim.s;
        owedFall.dt = game->tickTime;
        owedFall.spinKeep = game->physics.spinKeep;
        owedFall.rolling = rolling;
        owedFall.next = i + 1;
        owedFall.last = last;
        h.frameCount = last;
        h.finished = 1;
        break;
      }
    }
    previous = ball.p;
  }

  if (h.frameCount == 0)
  {
    DebugGameError(game->logId, ENG_FN, "Path did not end");
    h.frameCount = 2000;
  }
}

void Play::BallPathWriteOwedFrames(int frame)
{
  OwedFall& o = owedFall;
  const int to = std::min(frame, o.last);
  if (!path || o.next > to)
    return;
  const BallLaneStep step(o.dt, o.spinKeep);
  BallInLanes ball(o.s);
  ball.p = o.p;
  ball.v = o.v;
  ball.w = o.w;
  ball.r = o.rotation;
  const BallLanes spinAngles = LanesOf(o.s.spinAngles);
  for (int i = o.next; i <= to; ++i)
  {
    ball.Step(step, o.rolling, spinAngles);
    ball.Write(path->frames[i], o.s);
  }
  o.p = ball.p;
  o.v = ball.v;
  o.w = ball.w;
  o.rotation = ball.r;
  o.next = to + 1;
}

int Play::BallPathPlainStepsEnd(int f) const
{
  if (!path || f < 0)
    return f;
  const BallPathHeader& h = path->header;
  int end = owedFall.next <= owedFall.last ? owedFall.next - 1 : std::min(int(h.frameCount), BALL_PATH_MAX_FRAMES - 1);
  bool known = !touchedFramesFull;
  for (int t = 0; t < numTouchedFrames; ++t)
    if (touchedFrames[t] > f)
    {
      end = std::min(end, touchedFrames[t] - 1);
      known = true;
      break;
    }
  return known ? std::max(end, f) : f;
}

void Play::BallPathWriteFallWhenPlayed(bool on)
{
  if (!on)
    BallPathWriteOwedFrames(BALL_PATH_MAX_FRAMES);
  writeFallWhenPlayed = on;
}

void Play::BallPathRecordEnd(char reason, int frame)
{
  BallPathHeader& h = path->header;
  if (h.endFound)
    return;
  h.endFound = 1;
  h.endReason = reason;
  h.endFrame = frame;
}

void Play::BallPathNetTest(BallPathSim& sim)
{
  Object& s = sim.s;
  if (!NetPlaneCrossed(sim.previous.y, s.position.y))
    return;

  const EngVector kept = s.position;
  // At frame 1 the position itself stands for the crossing point.
  if (sim.frame >= 2)
    CrossingPoint(&kept, &sim.previous, 1, 0.0f, &s.position);

  BallPathHeader& h = path->header;
  const char result = NetRegion(s.position.x, s.position.z);
  if (result == NET_RESULT_BODY)
  {
    h.netResult = NET_RESULT_BODY;
    BallPathRecordEnd(sim.kind == BALL_PATH_RALLY ? END_REASON_NET : END_REASON_SERVE_NET, sim.frame);
    h.netFrame = sim.frame;
    CollideBallWithNet(&s, NET_RESULT_BODY);
    sim.stop = 1;
    sim.netMet = 1;
  }
  else if (result == NET_RESULT_CORD)
  {
    h.netFrame = sim.frame;
    h.netResult = NET_RESULT_CORD;
    CollideBallWithNet(&s, NET_RESULT_CORD);
    sim.netMet = 1;
  }
  else
    s.position = kept;
}

void Play::BallPathTableTest(BallPathSim& sim)
{
  Object& s = sim.s;
  float plane;
  if (!TablePlaneCrossed(sim.previous.z, s.position.z, s.velocity.z, &plane))
    return;

  const EngVector kept = s.position;
  CrossingPoint(&kept, &sim.previous, 2, plane, &s.position);
  const char region = TableRegion(&s);
  if (region == TABLE_REGION_NOTHING)
  {
    s.position = kept;
    return;
  }

  BallPathHeader& h = path->header;
  const int i = sim.frame;
  const float y = s.position.y;

  if (region == TABLE_REGION_TABLE || region == TABLE_REGION_EDGE)
  {
    CollideBallWithTable(&s, region);
    if (sim.bounce == -1)
    {
      // A serve's first bounce belongs on the server's side.
      h.serveBouncePosition = s.position;
      h.serveBounceRegion = region;
      h.serveBounceFrame = i;
      const bool good = sim.blocks || (sim.startY < 0.0f ? y < 0.0f : y > 0.0f);
      h.serveBounceGood = good;
      if (!good)
      {
        sim.stop = 1;
        BallPathRecordEnd(END_REASON_SERVE_WRONG_SIDE, i);
      }
      sim.bounce = 0;
    }
    else if (sim.bounce == 0)
    {
      // The first bounce on the receiving side: the far side from the hitter's end.
      h.firstBouncePosition = s.position;
      const bool good = sim.blocks || (sim.startY < 0.0f ? y > 0.0f : y < 0.0f);
      h.bounceGood[0] = good;
      if (!good)
      {
        sim.stop = 1;
        BallPathRecordEnd(END_REASON_OWN_SIDE, i);
      }
      h.bounceRegion[0] = region;
      h.bounceFrame[0] = i;
      if (sim.kind != BALL_PATH_RALLY && h.netResult == NET_RESULT_CORD)
      {
        sim.stop = 1;
        BallPathRecordEnd(END_REASON_SERVE_LET, i);
      }
      sim.bounce = 1;
    }
    else
    {
      // Later bounces decide nothing; bounces past the tenth (in the tail) are not recorded.
      if (sim.bounce < BALL_PATH_MAX_BOUNCES)
      {
        h.bounceGood[sim.bounce] = 1;
        h.bounceRegion[sim.bounce] = region;
        h.bounceFrame[sim.bounce] = i;
      }
      ++sim.bounce;
      if (sim.bounce > 4)
        sim.stop = 1;
    }
    return;
  }

  // Missed the table (region 0) or met its underside (region 3).
  if (region == TABLE_REGION_UNDERSIDE)
  {
    CollideBallWithTable(&s, TABLE_REGION_UNDERSIDE);
    h.undersideFrame = i;
  }
  else if (sim.bounce == 0)
  {
    h.missFrame = i;
    s.position = kept;
  }

  if (sim.bounce >= 1)
  {
    if (sim.bounce < BALL_PATH_MAX_BOUNCES)
    {
      h.bounceGood[sim.bounce] = 0;
      h.bounceRegion[sim.bounce] = region;
    }
    return;
  }
  if (sim.missSeen)
    return;
  sim.missSeen = 1;
  if (sim.bounce == -1)
  {
    h.serveBounceGood = 0;
    h.serveBounceRegion = region;
    BallPathRecordEnd(END_REASON_SERVE_MISSED, i);
  }
  else
  {
    h.bounceGood[0] = 0;
    h.bounceRegion[0] = region;
    BallPathRecordEnd(END_REASON_MISSED, i);
  }
  h.firstBouncePosition = s.position;
  sim.stop = 1;
}

void Play::BallPathWallTest(BallPathSim& sim)
{
  Object& s = sim.s;
  const float plane = WALL_PLANE;
  if (!WallCrossed(sim.previous.y, s.position.y, s.velocity.y))
    return;

  const EngVector kept = s.position;
  CrossingPoint(&kept, &sim.previous, 1, plane, &s.position);
  BallPathHeader& h = path->header;
  const char region = Table90Region(&s);
  if (region != TABLE_REGION_MISSED)
  {
    CollideBallWithTable90(&s, region);
    h.wallHit = 1;
    h.wallRegion = region;
    h.wallFrame = sim.frame;
    sim.bounce = 0;
  }
  else
  {
    s.position = kept;
    h.wallHit = 0;
    h.wallRegion = 0;
    BallPathRecordEnd(END_REASON_MISSED, sim.frame);
    sim.stop = 1;
  }
}

// ================================================================================================
// 4. Playback
// ================================================================================================

void Play::BallPathCalcIndii()
{
  MatchContext& g = *game;
  const float ticks = float(g.vars.pathTick);
  bpi = int(ticks * float(BALL_PATH_FRAMES_PER_SECOND) * g.scaledTickDt);
  bpni = int((ticks + 1.0f) * float(BALL_PATH_FRAMES_PER_SECOND) * g.scaledTickDt);
  if (g.gameState == GAME_STATE_NETWORK_MATCH && g.vars.phase == MATCH_PHASE_RALLY && g.vars.nextHitter == 1)
  {
    const float rate = MatchServicesOf(&g)->network->GetNetPlaybackRate();
    bpi = int(float(bpi) * rate);
    bpni = int(float(bpni) * rate);
  }
  if (bpi < 0)
  {
    DebugGameError(g.logId, ENG_FN, "Bad bpi: %d", bpi);
    bpi = 0;
  }
  if (bpni < 0)
  {
    DebugGameError(g.logId, ENG_FN, "Bad bpni: %d", bpni);
    bpni = 0;
  }
}

void Play::BallPathCalcNetRate()
{
  if (!path)
    return;
  const BallPathHeader& h = path->header;
  const int b = h.kind != BALL_PATH_RALLY ? 1 : 0;
  const int reference = h.bounceGood[b] ? h.bounceFrame[b] : h.endFrame;
  const float oneWay = MatchServicesOf(game)->network->NetworkRoundTripMs() / 2000.0f;
  const float speed = game->gameSpeed;
  if (reference > 1 && speed > 0.0f)
  {
    const float t = (float(reference) / (powf(speed, 0.8f) * float(BALL_PATH_FRAMES_PER_SECOND))) * 0.5f;
    if (oneWay > 0.0f && t > 0.0f)
      MatchServicesOf(game)->network->SetNetPlaybackRate(t / (t + oneWay));
  }
}

namespace
{
// Replay speed slows the free flight after a room hit: each component moves back towards where it was,
// unless it changed sign.
void DampTowards(float* value, float kept, float factor)
{
  if (EngMathSameSign(*value, kept))
    *value = (*value - kept) * factor + kept;
}
}  // namespace

void Play::BallPathSetCurrentFrame(char replaySpeed, char updateGameFlow)
{
  MatchContext& g = *game;
  const bool replaying = g.gameState == GAME_STATE_REPLAY || g.gameState == GAME_STATE_LAST_SHOT_REPLAY;
  Object* ball = replaying ? MatchServicesOf(&g)->replay->ReplayBall() : nullptr;
  if (!ball)
    ball = g.Ball();

  if (!path || !pathActive || g.vars.pathTick < 0)
  {
    if (g.gameState != GAME_STATE_REPLAY)
      BallFlightStep(game, ball, 1);
    CollideBallWithRoom(&ball->position, &ball->velocity, &ball->spin, 0);
    BallPathStop();
    return;
  }

  BallPathCalcIndii();
  BallPathHeader& h = path->header;
  if (bpi < h.frameCount)
  {
    if (!h.roomHit)
    {
      BallPathWriteOwedFrames(bpi);
      const Object& frame = path->frames[bpi];
      ball->position = frame.position;
      ball->velocity = frame.velocity;
      ball->spin = frame.spin;
      ball->rotation = frame.rotation;
      // From the next tick on the ball flies freely off whatever it met.
      if (CollideBallWithRoom(&ball->position, &ball->velocity, &ball->spin, 0))
        h.roomHit = 1;
    }
    else
    {
      const EngVector keptPosition = ball->position, keptVelocity = ball->velocity;
      const float factor = replaySpeed ? MatchServicesOf(&g)->replay->ReplaySpeedFactor() : 1.0f;
      BallFlightStep(game, ball, 1);
      CollideBallWithRoom(&ball->position, &ball->velocity, &ball->spin, 0);
      if (replaySpeed)
      {
        DampTowards(&ball->position.x, keptPosition.x, factor);
        DampTowards(&ball->position.y, keptPosition.y, factor);
        DampTowards(&ball->position.z, keptPosition.z, factor);
        DampTowards(&ball->velocity.x, keptVelocity.x, factor);
        DampTowards(&ball->velocity.y, keptVelocity.y, factor);
        DampTowards(&ball->velocity.z, keptVelocity.z, factor);
      }
    }
    ++g.vars.pathTick;
    if (updateGameFlow && !replaying)
      BallPathUpdateGameFlow();
    return;
  }

  if (!h.finished)
    DebugGameError(g.logId, ENG_FN, "Ball Path does not finish");
  if (updateGameFlow && !replaying)
    PointOver();
  BallPathStop();
}

void Play::BallPathStop()
{
  pathActive = 0;
  game->vars.pathTick = -1;
}

bool Play::HasBallPathEnded() const
{
  const int count = path ? path->header.frameCount : 0;
  return !(game->vars.pathTick >= 0 && bpni < count);
}

// ================================================================================================
// 5. Saving and restoring
// ================================================================================================

void Play::BallPathSaveToStruct(BallPathStorage* storage) const
{
  if (!storage)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  storage->start = startState;
  storage->kind = startKind;
  storage->hitter = char(startHitter);
  storage->gap[0] = storage->gap[1] = 0;
  storage->bpi = bpi;
  storage->bpni = bpni;
  storage->pathTick = game->vars.pathTick;
}

void Play::BallPathRestoreFromStruct(const BallPathStorage* storage)
{
  if (!storage)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The storage may be our own: take what it holds before the path is rebuilt.
  const BallPathStorage saved = *storage;
  BallPathResimulate(&saved.start, saved.kind, saved.hitter);
  bpi = saved.bpi;
  bpni = saved.bpni;
  game->vars.pathTick = saved.pathTick;
}

void Play::BallPathSave()
{
  if (pathSaved)
  {
    DebugError(ENG_FN, "Already a ball path saved - returning");
    return;
  }
  BallPathSaveToStruct(&savedPath);
  pathSaved = 1;
}

void Play::BallPathRestore(char quiet)
{
  if (!pathSaved)
  {
    if (!quiet)
      DebugError(ENG_FN, "No Ball Path Saved");
    return;
  }
  BallPathRestoreFromStruct(&savedPath);
  pathSaved = 0;
}
