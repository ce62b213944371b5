// BallPath.h - a struck ball's whole flight, simulated at once at 500 steps a second and stored as
// frames with the frame indices of its events, and the flight step itself.
//
// `BallPathHeader` is a format (269 packed bytes): it is the body of a network shot message and is read
// by the computer's look-ahead. `BallPathStorage` (144 bytes) is the saved form of a path inside a saved
// match: a path is rebuilt by simulating its start state again, so the storage holds no frames.
// `Play` (Play.h) owns the one path buffer and runs the simulation and the playback.
#pragma once

#include "Object.h"

#include <cstddef>
#include <cmath>
#include <cstring>

constexpr int BALL_PATH_MAX_FRAMES = 10000;
constexpr int BALL_PATH_FRAMES_PER_SECOND = 500;
constexpr float BALL_PATH_STEP = 0.002f;        // seconds per frame
constexpr int BALL_PATH_TAIL_FRAMES = 375;      // 0.75 s played from the frame the point was decided
constexpr int BALL_PATH_MAX_BOUNCES = 10;
constexpr int BALL_PATH_NO_FRAME = -1;

// Flight model.
constexpr float BALL_DRAG = 0.15f;
constexpr float BALL_GRAVITY = 9.81f;
constexpr float BALL_SPIN_LIFT = 0.3f;          // share of spin z that acts against gravity

// What started a path.
enum
{
  BALL_PATH_RALLY = 0,
  BALL_PATH_SERVE = 1,
  BALL_PATH_TOSS = 2,
};

// z of a header position not yet set.
constexpr float BALL_PATH_UNSET_Z = -9999.0f;

#pragma pack(push, 1)
// Fields follow each other without gaps. The record is packed and may sit at any address (a network
// buffer): its object and vectors are read and written by value.
struct BallPathHeader
{
  EngInt32 frameCount;          // frames 0 .. frameCount - 1 are played
  PackedObject start;           // start state
  char kind;                    // BALL_PATH_*
  char hitter;                  // 0 or 1
  EngInt32 endFrame;            // the point's end; -1 none
  EngInt32 bounceFrame[BALL_PATH_MAX_BOUNCES];  // table bounces; bounce 0 is the first on the receiving side
  EngInt32 missFrame;           // the ball passed outside the table where the first receiving bounce was due
  EngInt32 serveBounceFrame;    // a serve's first bounce (on the server's side)
  EngInt32 netFrame;
  EngInt32 endFaceFrame;        // the hit on a table end face
  EngInt32 wallFrame;           // the hit on the Blocks wall
  EngInt32 undersideFrame;
  char endFound;                // the end of the point has been recorded
  char endReason;               // END_REASON_*
  char bounceGood[BALL_PATH_MAX_BOUNCES];
  char bounceRegion[BALL_PATH_MAX_BOUNCES];  // TABLE_REGION_* (0 missed, 1 table, 2 edge band, 3 underside)
  char netResult;               // NET_RESULT_BODY or NET_RESULT_CORD
  char wallHit;
  char wallRegion;
  char serveBounceGood;
  char serveBounceRegion;
  char toss;                    // kind is BALL_PATH_TOSS
  char finished;                // the path ended normally
  char roomHit;                 // set during playback: the ball has met the room and flies freely
  char rolling;                 // set during playback: the ball rolls on the floor; the flight leaves z alone
  PackedVector serveBouncePosition;  // (0, 0, -9999) until set
  PackedVector firstBouncePosition;  // first bounce on the receiving side; (0, 0, -9999) until set
  PackedVector startPosition;
};
#pragma pack(pop)

static_assert(sizeof(BallPathHeader) == 269, "BallPathHeader is a 269-byte format");
static_assert(offsetof(BallPathHeader, start) == 4 && offsetof(BallPathHeader, kind) == 132 &&
                offsetof(BallPathHeader, hitter) == 133 && offsetof(BallPathHeader, endFrame) == 134 &&
                offsetof(BallPathHeader, bounceFrame) == 138 && offsetof(BallPathHeader, missFrame) == 178 &&
                offsetof(BallPathHeader, serveBounceFrame) == 182 && offsetof(BallPathHeader, netFrame) == 186 &&
                offsetof(BallPathHeader, endFaceFrame) == 190 && offsetof(BallPathHeader, wallFrame) == 194 &&
                offsetof(BallPathHeader, undersideFrame) == 198 && offsetof(BallPathHeader, endFound) == 202 &&
                offsetof(BallPathHeader, endReason) == 203 && offsetof(BallPathHeader, bounceGood) == 204 &&
                offsetof(BallPathHeader, bounceRegion) == 214 && offsetof(BallPathHeader, netResult) == 224 &&
                offsetof(BallPathHeader, wallHit) == 225 && offsetof(BallPathHeader, wallRegion) == 226 &&
                offsetof(BallPathHeader, serveBounceGood) == 227 &&
                offsetof(BallPathHeader, serveBounceRegion) == 228 && offsetof(BallPathHeader, toss) == 229 &&
                offsetof(BallPathHeader, finished) == 230 && offsetof(BallPathHeader, roomHit) == 231 &&
                offsetof(BallPathHeader, rolling) == 232 && offsetof(BallPathHeader, serveBouncePosition) == 233 &&
                offsetof(BallPathHeader, firstBouncePosition) == 245 &&
                offsetof(BallPathHeader, startPosition) == 257,
              "BallPathHeader field offsets are a format");

// The path buffer: the header and up to 10,000 frames, frame i being the state 0.002 x (i + 1) s after
// the start. Three bytes after the header keep the frames aligned for direct use as `Object`s.
struct BallPath
{
  BallPathHeader header;
  char gap[3];
  Object frames[BALL_PATH_MAX_FRAMES];
};
static_assert(offsetof(BallPath, frames) == 272, "frames follow the header, aligned");

// A saved path: enough to simulate it again and resume its playback.
struct BallPathStorage
{
  Object start;
  char kind;
  char hitter;
  char gap[2];
  EngInt32 bpi;
  EngInt32 bpni;
  EngInt32 pathTick;  // the game's path tick counter
};
static_assert(sizeof(BallPathStorage) == 144, "BallPathStorage is a 144-byte format");
static_assert(offsetof(BallPathStorage, kind) == 128 && offsetof(BallPathStorage, hitter) == 129 &&
                offsetof(BallPathStorage, bpi) == 132 && offsetof(BallPathStorage, bpni) == 136 &&
                offsetof(BallPathStorage, pathTick) == 140,
              "BallPathStorage field offsets are a format");

// ---- Flight ------------------------------------------------------------------------------------
// One integration step of one axis (0 x, 1 y, 2 z) over the game's tick time: drag, gravity on z, spin
// as an acceleration, then the spin decays by the physics settings' spin keep. With rollingCheck the z
// axis is left alone while the current path's rolling byte is set.
void BallFlightStepAxis(const MatchContext* game, int axis, float* position, float* velocity, float* spin,
                        char rollingCheck);
// The same step with the tick time and spin keep given: inlined into the searches, which run it
// hundreds of thousands of times a match (the rolling check is the caller's).
template <int Axis>
inline void BallFlightStepAxisWith(float dt, float spinKeep, float& p, float& v, float& w)
{
  if constexpr (Axis == 0)
  {
    // Across the table the drag on the position grows with the speed.
    p += dt * (2.0f * v - BALL_DRAG * fabsf(v) * v * dt) / 2.0f;
    v += dt * w;
  }
  else if constexpr (Axis == 1)
  {
    p += dt * (2.0f * v - BALL_DRAG * v * dt) / 2.0f;
    v -= dt * w;
  }
  else
  {
    p += dt * ((2.0f * v - BALL_GRAVITY * dt) - BALL_DRAG * v * dt) / 2.0f;
    v -= BALL_GRAVITY * dt - BALL_SPIN_LIFT * dt * w;
  }
  w *= spinKeep;
  v -= dt * BALL_DRAG * v;
}
// The three axes' steps at once, x, y and z in lanes 0, 1 and 2 (lane 3 is carried along unused): lane by
// lane the same operations in the same order as BallFlightStepAxisWith<0>, <1> and <2>, so the same bits
// (a path of 900 frames is mostly these steps; one vector of the three axes is a third of the work).
// GCC's generic vectors: plain IEEE single precision per lane on any target.
typedef float BallLanes __attribute__((vector_size(16)));
typedef EngInt32 BallLaneBits __attribute__((vector_size(16)));
struct BallLaneStep
{
  BallLanes dt, gravityDt, drag, liftDt, keep, dragDt;
  BallLaneStep(float t, float spinKeep)
    : dt{t, t, t, t}, gravityDt{0.0f, 0.0f, BALL_GRAVITY * t, 0.0f}, drag{BALL_DRAG, BALL_DRAG, BALL_DRAG, BALL_DRAG},
      liftDt{t, t, BALL_SPIN_LIFT * t, t}, keep{spinKeep, spinKeep, spinKeep, spinKeep},
      dragDt{t * BALL_DRAG, t * BALL_DRAG, t * BALL_DRAG, t * BALL_DRAG}
  {
  }
};
inline void BallFlightStepLanes(const BallLaneStep& k, BallLanes& p, BallLanes& v, BallLanes& w)
{
  constexpr EngInt32 SIGN = EngInt32(0x80000000u), ONE = 0x3f800000;  // 1.0f
  // The drag on x grows with |v|; on y and z it is times 1 (exact).
  const BallLanes a = (BallLanes)(((BallLaneBits)v & BallLaneBits{~SIGN, 0, 0, 0}) | BallLaneBits{0, ONE, ONE, ONE});
  p += k.dt * ((2.0f * v - k.gravityDt) - k.drag * a * v * k.dt) / 2.0f;
  // x: v + dt w = v - (-(dt w)); y: v - dt w; z: v - (g dt - lift dt w).
  const BallLanes t = k.liftDt * w;
  const BallLaneBits n = (((BallLaneBits)t ^ BallLaneBits{SIGN, 0, 0, 0}) & BallLaneBits{-1, -1, 0, -1}) |
                         ((BallLaneBits)(k.gravityDt - t) & BallLaneBits{0, 0, -1, 0});
  v -= (BallLanes)n;
  w *= k.keep;
  v -= k.dragDt * v;
}
// The displayed rotation follows the spin angles and the spin.
inline EngVector DisplayedRotation(const EngVector& spinAngles, const EngVector& spin)
{
  return {spinAngles.x + 2.0f * spin.y, spinAngles.y, spinAngles.z - 2.0f * spin.x};
}
inline void SetDisplayedRotation(Object* ball) { ball->rotation = DisplayedRotation(ball->spinAngles, ball->spin); }

// ---- The path's loops: the ball's moving parts in lanes --------------------------------------------
// Shared by the simulation (BallPath.cpp) and the network match's rebuild of a peer's path, which must
// give the same bits.
inline BallLanes LanesOf(const EngVector& e) { return BallLanes{e.x, e.y, e.z, 0.0f}; }
inline EngVector VectorOf(const BallLanes& l) { return {l[0], l[1], l[2]}; }

// DisplayedRotation in lanes (lane 3 unused): x + 2 spin y, y itself, z - 2 spin x; the same operations
// and the angle y copied, so the same bits. (__builtin_shufflevector: GCC's and clang's, whose fuzz
// build compiles this too.)
inline BallLanes DisplayedRotationLanes(const BallLanes& spinAngles, const BallLanes& spin)
{
  const BallLanes twice = 2.0f * __builtin_shufflevector(spin, spin, 1, 1, 0, 3);
  const BallLanes sums = __builtin_shufflevector(spinAngles + twice, spinAngles - twice, 0, 1, 6, 7);
  return (BallLanes)(((BallLaneBits)sums & BallLaneBits{-1, 0, -1, -1}) |
                     ((BallLaneBits)spinAngles & BallLaneBits{0, -1, 0, 0}));
}

// A ball's position, velocity and spin held in lanes between the events of a path: the frames are
// written from them, and the ball itself (s) is brought up to date only for an event's test.
struct BallInLanes
{
  BallLanes p, v, w;
  BallLanes r;  // the displayed rotation

  explicit BallInLanes(const Object& s)
    : p(LanesOf(s.position)), v(LanesOf(s.velocity)), w(LanesOf(s.spin)), r(LanesOf(s.rotation))
  {
  }
  // One flight step; a rolling ball keeps its height (its z axis is not stepped). The spin angles in
  // lanes (LanesOf): a path's tests never change them, so its loop takes them once.
  void Step(const BallLaneStep& k, bool rolling, const BallLanes& spinAngles)
  {
    const float pz = p[2], vz = v[2], wz = w[2];
    BallFlightStepLanes(k, p, v, w);
    if (rolling)
    {
      p[2] = pz;
      v[2] = vz;
      w[2] = wz;
    }
    r = DisplayedRotationLanes(spinAngles, w);
  }
  void Step(const BallLaneStep& k, bool rolling, const EngVector& spinAngles) { Step(k, rolling, LanesOf(spinAngles)); }
  void To(Object& s) const
  {
    s.position = VectorOf(p);
    s.rotation = VectorOf(r);
    s.velocity = VectorOf(v);
    s.spin = VectorOf(w);
  }
  void From(const Object& s) { *this = BallInLanes(s); }
  // The frame: the moving parts from the lanes, the rest (spin angles, matrix, kind) from the ball.
  void Write(Object& f, const Object& s) const
  {
    char* b = reinterpret_cast<char*>(&f);
    // Whole lanes, in this order: each lane 3 lands on the next field, written after it. Through copies:
    // the lanes' own addresses handed out would keep them in memory for the whole loop, and each frame's
    // step would wait on reloading the last one's stores.
    const BallLanes position = p, rotation = r, velocity = v, spin = w;
    std::memcpy(b + offsetof(Object, position), &position, sizeof position);
    std::memcpy(b + offsetof(Object, rotation), &rotation, sizeof rotation);
    std::memcpy(b + offsetof(Object, velocity), &velocity, sizeof velocity);
    std::memcpy(b + offsetof(Object, spin), &spin, sizeof spin);
    std::memcpy(b + offsetof(Object, spinAngles), &s.spinAngles, sizeof(Object) - offsetof(Object, spinAngles));
  }
};
static_assert(offsetof(Object, rotation) == offsetof(Object, position) + 12 &&
                offsetof(Object, velocity) == offsetof(Object, rotation) + 12 &&
                offsetof(Object, spin) == offsetof(Object, velocity) + 12 &&
                offsetof(Object, spinAngles) == offsetof(Object, spin) + 12,
              "BallInLanes::Write's lane 3 of each field lands on the next one");
// Whether the game's current path is set rolling (its z axis is not stepped).
bool CurrentPathIsRolling(const MatchContext* game);
// The three axes in the order x, y, z, then the displayed rotation from the spin angles and the spin.
void BallFlightStep(const MatchContext* game, Object* ball, char rollingCheck);
