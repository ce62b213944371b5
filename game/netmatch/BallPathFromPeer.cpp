// BallPathFromPeer.cpp - a ball path rebuilt from the network peer's header: the header checked
// field by field, then its start state stepped with the simulation's own lanes and its recorded events
// applied at the frames the sender met them, so the frames are the sender's bit for bit.
#include "BallPathFromPeer.h"

#include "EngDebug.h"
#include "MatchServices.h"
#include "Play.h"

#include <cmath>

namespace
{
// Far beyond any real position, speed or spin, yet small enough that a step of the flight stays finite.
constexpr float HEADER_VALUE_LIMIT = 100000.0f;

bool ValueOk(float v) { return std::isfinite(v) && fabsf(v) <= HEADER_VALUE_LIMIT; }
bool VectorOk(EngVector v) { return ValueOk(v.x) && ValueOk(v.y) && ValueOk(v.z); }

const char* HeaderProblem(const BallPathHeader& h)
{
  const EngInt32 count = h.frameCount;
  if (count < 1 || count > BALL_PATH_MAX_FRAMES)
    return "frame count";
  if (h.kind < BALL_PATH_RALLY || h.kind > BALL_PATH_TOSS)
    return "kind";
  if (h.hitter != 0 && h.hitter != 1)
    return "hitter";
  // An event may fall on the last simulated frame, which is stored but not played.
  auto frameOk = [count](EngInt32 f) { return f == BALL_PATH_NO_FRAME || (f >= 0 && f <= count); };
  const EngInt32 frames[] = {h.endFrame,  h.missFrame,    h.serveBounceFrame, h.netFrame,
                             h.endFaceFrame, h.wallFrame, h.undersideFrame};
  for (EngInt32 f : frames)
    if (!frameOk(f))
      return "event frame";
  for (int b = 0; b < BALL_PATH_MAX_BOUNCES; ++b)
  {
    if (!frameOk(h.bounceFrame[b]))
      return "bounce frame";
    if (h.bounceRegion[b] < TABLE_REGION_MISSED || h.bounceRegion[b] > TABLE_REGION_UNDERSIDE)
      return "bounce region";
  }
  if (h.serveBounceRegion < TABLE_REGION_MISSED || h.serveBounceRegion > TABLE_REGION_UNDERSIDE)
    return "serve bounce region";
  if (h.wallRegion < TABLE_REGION_MISSED || h.wallRegion > TABLE_REGION_EDGE)
    return "wall region";
  if (h.netResult < NET_RESULT_BODY || h.netResult > NET_RESULT_CORD)
    return "net result";
  if (h.endReason < END_REASON_NONE || h.endReason > END_REASON_SERVE_NET)
    return "end reason";

  const Object start = h.start;
  if (!VectorOk(start.position) || !VectorOk(start.rotation) || !VectorOk(start.velocity) ||
      !VectorOk(start.spin) || !VectorOk(start.spinAngles))
    return "start state";
  for (const auto& row : start.matrix.m)
    for (float v : row)
      if (!std::isfinite(v))
        return "start matrix";
  if (!VectorOk(h.serveBouncePosition) || !VectorOk(h.firstBouncePosition) || !VectorOk(h.startPosition))
    return "position";
  return nullptr;
}
}  // namespace

bool BallPathHeaderIsValid(const BallPathHeader* header, int logId)
{
  if (!header)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (const char* problem = HeaderProblem(*header))
  {
    DebugGameError(logId, ENG_FN, "Refused ball path header: bad %s", problem);
    return false;
  }
  return true;
}

namespace
{
// The frames of the rebuilt path, by the header's events.
void RebuildFrames(Play& play)
{
  play.BallPathFramesFromElsewhere();
  MatchContext* game = play.game;
  BallPath* path = play.path;
  const BallPathHeader& h = path->header;
  Object s = h.start;
  EngVector previous = s.position;
  int bounce = 0;
  const int count = h.frameCount;
  // At each event the sender moved the ball back to where its step crossed the net or the table's
  // plane before colliding (BallPathNetTest, BallPathTableTest); the rebuild does the same from the
  // same two positions, so its frames are the sender's bit for bit.
  // The crossing of the table's top or bottom plane in this frame's step, if the step crossed one.
  auto tableCrossing = [&](EngVector* out) {
    float plane;
    if (!TablePlaneCrossed(previous.z, s.position.z, s.velocity.z, &plane))
      return false;
    const EngVector kept = s.position;
    Play::CrossingPoint(&kept, &previous, 2, plane, out);
    return true;
  };
  auto toTablePlane = [&] { tableCrossing(&s.position); };
  // As in the simulation, the ball's moving parts live in locals and go through s only on a frame with
  // an event (or a pass of the table's plane after the first bounce); nothing here sets the path rolling.
  const BallLaneStep step(game->tickTime, game->physics.spinKeep);
  const bool rolling = CurrentPathIsRolling(game);
  BallInLanes ball(s);
  for (int i = 0; i < count; ++i)
  {
    ball.Step(step, rolling, s.spinAngles);
    const bool afterBounce =
      h.kind != BALL_PATH_TOSS && i > 0 && bounce >= 1 && i != h.bounceFrame[bounce - 1];
    float plane;
    if (i == h.netFrame || i == h.serveBounceFrame || (bounce < BALL_PATH_MAX_BOUNCES && i == h.bounceFrame[bounce]) ||
        i == h.undersideFrame || i == h.endFaceFrame || (afterBounce && TablePlaneCrossed(previous.z, ball.p[2], ball.v[2], &plane)))
    {
      ball.To(s);
      if (i == h.netFrame)
      {
        const EngVector kept = s.position;
        if (i >= 2)
          Play::CrossingPoint(&kept, &previous, 1, 0.0f, &s.position);
        play.CollideBallWithNet(&s, h.netResult);
      }
      if (i == h.serveBounceFrame)
      {
        toTablePlane();
        play.CollideBallWithTable(&s, h.serveBounceRegion);
      }
      if (bounce < BALL_PATH_MAX_BOUNCES && i == h.bounceFrame[bounce])
      {
        if (bounce == 0)
          s.position = h.firstBouncePosition;
        else
          toTablePlane();
        play.CollideBallWithTable(&s, h.bounceRegion[bounce]);
        ++bounce;
      }
      if (i == h.undersideFrame)
      {
        toTablePlane();
        play.CollideBallWithTable(&s, TABLE_REGION_UNDERSIDE);
      }
      else if (h.kind != BALL_PATH_TOSS && i > 0 && bounce >= 1 && i != h.bounceFrame[bounce - 1])
      {
        // After the first receiving bounce the sender leaves a ball that passes the table's plane beside
        // the table at the crossing point (no event is recorded for it): so does the rebuild.
        Object crossing = s;
        if (tableCrossing(&crossing.position) && Play::TableRegion(&crossing) == TABLE_REGION_MISSED)
          s.position = crossing.position;
      }
      if (i == h.endFaceFrame)
        s.velocity.y = -s.velocity.y;
      ball.From(s);
    }
    ball.Write(path->frames[i], s);
    previous = VectorOf(ball.p);
  }
}
}  // namespace

bool BallPathSetFromHeader(Play& play, const BallPathHeader* header)
{
  if (!play.path)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (!BallPathHeaderIsValid(header, play.game->logId))
    return false;
  const BallPathHeader received = *header;
  const Object start = received.start;
  MatchContext& g = *play.game;

  if (g.gameState == GAME_STATE_MATCH || g.gameState == GAME_STATE_NETWORK_MATCH)
    MatchServicesOf(&g)->replay->ReplayNewPathShot(start, received.kind, received.hitter);

  const float keptRate = g.tickRate;
  g.tickRate = float(BALL_PATH_FRAMES_PER_SECOND);
  g.tickTime = BALL_PATH_STEP;
  play.pathActive = 1;
  play.path->header = received;
  // Playback state is ours to find, not the sender's.
  play.path->header.roomHit = 0;
  play.path->header.rolling = 0;
  // Kept as for a path simulated here, so saving this path saves this shot.
  play.startState = start;
  play.startKind = received.kind;
  play.startHitter = received.hitter;
  play.serverAtStart = g.vars.server;
  play.nextHitterAtStart = g.vars.nextHitter;
  RebuildFrames(play);
  g.tickRate = keptRate;
  g.tickTime = 1.0f / g.tickRate;

  g.vars.pathTick = 0;
  play.bpi = play.bpni = 0;
  play.lastHandledFrame = 0;
  play.pathHitter = received.hitter;
  MatchServicesOf(&g)->scene->ResetTrail();
  return true;
}
