// SavedMatchState.cpp - the range checks of a saved match read back from a file (SavedMatchState.h).
#include "SavedMatchState.h"

#include "BatControl.h"
#include "ControlModes.h"
#include "MatchStep.h"

#include <cmath>
#include <cstring>

namespace
{
// The match keeps at most this many ticks on one ball path (hours); beyond it the frame arithmetic
// would leave the range of an int.
constexpr int MAX_PATH_TICK = 1000000;
// The playback frames of a path: past its last frame the path ends, a tick later at most.
constexpr int MAX_PATH_FRAME = 2 * BALL_PATH_MAX_FRAMES;
// The saved match keeps the bats, the ball and its shadow.
constexpr int SAVED_OBJECTS = 4;

bool Player(char p) { return p == 0 || p == 1; }

// Both bounds are inclusive, and the value goes through int first, so one helper serves the char
// and enum fields alike. An upper bound for a table index must therefore be the count less one.
template <typename T>
bool Within(T value, int low, int high)
{
  return int(value) >= low && int(value) <= high;
}

// Every float in the bytes from first up to end (the floats of a record lie side by side).
bool FloatsFinite(const void* first, const void* end)
{
  // The end is exclusive. A tail shorter than one float is not looked at, and an empty range
  // passes.
  const char* at = static_cast<const char*>(first);
  for (; at + sizeof(float) <= static_cast<const char*>(end); at += sizeof(float))
  {
    float value;
    // The bytes are copied out rather than read through a float pointer, which keeps the read
    // valid whatever type the memory holds.
    memcpy(&value, at, sizeof value);
    if (!std::isfinite(value))
      return false;
  }
  return true;
}

template <typename T>
bool FloatsFinite(const T& value)
{
  // Passing two pointers picks the overload above, so a whole array or struct of floats is tested
  // from its first byte to its last.
  return FloatsFinite(&value, &value + 1);
}

const char* ShotRecordProblem(const ComputerShotRecord& s)
{
  if (!Within(s.kind, 0, 3))
    return "computer shot kind";
  // The kind lies between two runs of floats, so each run is tested separately and the kind is
  // stepped over.
  if (!FloatsFinite(&s.shotVelocity, &s.kind) || !FloatsFinite(&s.target, &s + 1))
    return "computer shot values";
  return nullptr;
}
}  // namespace

const char* GameVariablesProblem(const GameVariables& v)
{
  if (!Player(v.server) || !Player(v.nextHitter) || !Player(v.lastHitter) || !Player(v.lastToucher))
    return "players";
  if (!Within(v.phase, MATCH_PHASE_NONE, MATCH_PHASE_RALLY))
    return "phase";
  if (!Within(v.pointEnd, POINT_END_NONE, POINT_END_LET) || !Within(v.previousPointEnd, POINT_END_NONE, POINT_END_LET))
    return "point end";
  for (int p = 0; p < 2; ++p)
  {
    // Games won must stay strictly below half of MATCH_MAX_GAMES, while points have only a lower
    // bound.
    if (v.points[p] < 0 || v.games[p] < 0 || v.games[p] >= MATCH_MAX_GAMES / 2)
      return "score";
    if (!Within(v.shotType[p], 0, NUM_SHOT_TYPES - 1) || !Within(v.lastShotTypeOf[p], 0, NUM_SHOT_TYPES - 1))
      return "shot type";
  }
  if (!Within(v.lastShotType, 0, NUM_SHOT_TYPES - 1))
    return "shot type";
  if (v.matchLength < 0 || v.matchLength > MATCH_MAX_GAMES)
    return "match length";
  // A bounce counter of -1 is accepted, but a countdown must not be negative.
  if (!Within(v.bounceCounter, -1, BALL_PATH_MAX_BOUNCES) || v.countdown < 0)
    return "bounces or countdown";
  if (v.pathTick < -1 || v.pathTick > MAX_PATH_TICK)
    return "path tick";
  // The range runs from shotInput up to, but not including, pathTick, and everything in it is read
  // as a float. An int placed there would be misread: -1 has all its bits set, which is a NaN, so
  // a good save would be refused.
  if (!FloatsFinite(reinterpret_cast<const char*>(&v) + offsetof(GameVariables, shotInput),
                    reinterpret_cast<const char*>(&v) + offsetof(GameVariables, pathTick)))
    return "match values";
  return nullptr;
}

const char* MatchStateRecordProblem(const MatchStateRecord& c)
{
  if (!Within(c.predictionState, COMPUTER_PREDICTION_NONE, COMPUTER_PREDICTION_NOTHING))
    return "computer prediction";
  for (int b = 0; b < 2; ++b)
  {
    if (!Within(c.movementState[b], COMPUTER_MOVING, COMPUTER_ARRIVED_TEST))
      return "computer movement";
    // Unlike the states around it, the play type may be -1.
    if (!Within(c.playType[b], -1, COMPUTER_NUM_HIT_CLASSES - 1))
      return "computer play type";
    if (!Within(c.autoReadyState[b], 0, 2) || !Within(c.autoMoveState[b], AUTO_MOVE_IDLE, AUTO_MOVE_DONE))
      return "automatic movement";
    if (const char* problem = ShotRecordProblem(c.shot[b]))
      return problem;
  }
  // Five separate runs of floats, each ending just before the field named second. A new field that
  // isn't a float must stay outside these runs, and a new float outside them goes untested.
  if (!FloatsFinite(&c.preparedPosition, &c.preparedFrame) || !FloatsFinite(&c.classPosition, &c.classStepsLeft) ||
      !FloatsFinite(&c.shotHeight, &c.moveWait) || !FloatsFinite(&c.push, &c.serveIndexes) ||
      !FloatsFinite(&c.autoReadyTarget, &c.reserved))
    return "computer values";
  return nullptr;
}

const char* ShotStateProblem(const ShotState& s)
{
  for (int p = 0; p < 2; ++p)
    if (!Within(s.serveStage[p], SERVE_STAGE_READY, SERVE_STAGE_STRIKE) || !Within(s.computerServeStage[p], 0, 5))
      return "serve stage";
  if (!FloatsFinite(&s.firstPosition, &s.hitCooldown) || !FloatsFinite(s.previousBatDistance))
    return "shot values";
  return nullptr;
}

const char* SavedObjectProblem(const Object& object, bool bat)
{
  if (bat && (object.kind < 0 || object.kind > LAST_PERSON))
    return "bat's person";
  // The test stops before the kind, which is an integer and has its own check above for bats.
  if (!FloatsFinite(&object.position, &object.kind))
    return "object values";
  return nullptr;
}

const char* BallPathStorageProblem(const BallPathStorage& path)
{
  if (!Within(path.kind, BALL_PATH_RALLY, BALL_PATH_TOSS) || !Player(path.hitter))
    return "ball path kind";
  // Both frame numbers may equal MAX_PATH_FRAME itself, twice BALL_PATH_MAX_FRAMES.
  if (path.bpi < 0 || path.bpi > MAX_PATH_FRAME || path.bpni < 0 || path.bpni > MAX_PATH_FRAME)
    return "ball path frame";
  if (path.pathTick < -1 || path.pathTick > MAX_PATH_TICK)
    return "ball path tick";
  // The path's starting object is tested as a non-bat, so only its floats count and its kind is
  // ignored.
  return SavedObjectProblem(path.start, false);
}

const char* SavedMatchStateProblem(const SavedMatchState& saved)
{
  // The loop stops at SAVED_OBJECTS, not at the array's end, as the later objects are never filled
  // from the match. The first problem found is the one returned, so a record with several faults
  // reports just one.
  for (int i = 0; i < SAVED_OBJECTS; ++i)
    if (const char* problem = SavedObjectProblem(saved.objects[i], i == OBJECT_BAT_0 || i == OBJECT_BAT_1))
      return problem;
  if (const char* problem = GameVariablesProblem(saved.vars))
    return problem;
  if (const char* problem = MatchStateRecordProblem(saved.computer))
    return problem;
  if (const char* problem = ShotStateProblem(saved.shot))
    return problem;
  return BallPathStorageProblem(saved.path);
}
