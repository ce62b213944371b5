// Object.h - the state of one moving thing of the match (a bat, the ball, its shadow, a prop), and the
// small helpers that turn, spin and place objects.
//
// `Object` is a format: frames of the ball path, network messages, replays and saved matches hold it
// byte for byte (little-endian, IEEE single floats, 128 bytes).
// World conventions: metres and seconds; x across the table, y along it (player 0 at negative y), z up;
// z = 0 is the playing surface, the origin the table's centre. Angles in radians.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

#include <cstddef>
#include <cstring>

struct MatchContext;

// The game's seventeen objects: 0 and 1 the bats of players 0 and 1, 2 the ball, 3 its shadow, then props
// (the ball machine of practice, the force fields of the game-won sequence).
enum
{
  OBJECT_BAT_0 = 0,
  OBJECT_BAT_1 = 1,
  OBJECT_BALL = 2,
  OBJECT_SHADOW = 3,
  OBJECT_FIRST_PROP = 4,
  NUM_OBJECTS = 17,
};

struct Object
{
  EngVector position;    // metres
  EngVector rotation;    // angles, each kept in [0, 2 pi) by the rotation helpers
  EngVector velocity;    // metres per second
  EngVector spin;        // the ball: accelerations on x, y and z (see BallFlightStep)
  EngVector spinAngles;  // the displayed ball's spin orientation
  EngMatrix matrix;      // world matrix of the object's model
  int kind;              // bats: who plays it (0, 1 a human player, 2..32 a computer person)

  // Zero vectors, identity matrix, kind 0.
  Object();
};
static_assert(sizeof(Object) == 128, "Object is a 128-byte format");
static_assert(offsetof(Object, position) == 0 && offsetof(Object, rotation) == 12 &&
              offsetof(Object, velocity) == 24 && offsetof(Object, spin) == 36 &&
              offsetof(Object, spinAngles) == 48 && offsetof(Object, matrix) == 60 && offsetof(Object, kind) == 124,
              "Object field offsets are a format");

#pragma pack(push, 1)
// An EngVector inside a packed record (at any address): read and written by value.
// Assign a braced list as EngVector{x, y, z}.
struct PackedVector
{
  float x, y, z;

  PackedVector& operator=(const EngVector& v)
  {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
  }
  operator EngVector() const { return {x, y, z}; }
};

// An Object inside a packed record (at any address): read and written whole, by value.
struct PackedObject
{
  EngUInt8 bytes[sizeof(Object)];

  PackedObject& operator=(const Object& object)
  {
    std::memcpy(bytes, &object, sizeof object);
    return *this;
  }
  operator Object() const
  {
    Object object;
    std::memcpy(static_cast<void*>(&object), bytes, sizeof object);
    return object;
  }
};
#pragma pack(pop)
static_assert(sizeof(PackedVector) == 12 && alignof(PackedVector) == 1 && sizeof(PackedObject) == 128);

// Each angle is wrapped into [0, 2 pi) and stored.
void ObjectSetRotation(Object* object, float x, float y, float z);
// The same on one of the game's seventeen objects (BAPA for an index outside 0..16).
void ObjectSetRotationByIndex(MatchContext* game, int index, float x, float y, float z);
// Each non-zero delta is added and the angle wrapped once (at or above 2 pi: - 2 pi; below 0: + 2 pi).
void ObjectAddRotation(Object* object, float dx, float dy, float dz);
// Each non-zero rate (radians a second) times the game's tick time is added, wrapped as above.
void ObjectRotateByRates(const MatchContext* game, Object* object, float rx, float ry, float rz);
void ObjectRotateByRatesByIndex(MatchContext* game, int index, float rx, float ry, float rz);
// With spin x = 0 and z = 0 the three spin angles become random values in [0, 2 pi); otherwise 0.
void ObjectRandomiseSpinAngles(Object* object);
// Spin from a shot's spin input: x = input x x 500, y = input z x 500 with the sign of yPower, z = input
// z x 500; with add the old spin is added. check: a non-zero input y is reported. yPower 0 is reported.
void SetBallSpin(Object* ball, const EngVector* spinInput, float yPower, char add, char check);
// The ball in front of a server's bat: from's position, one ball radius towards the net, raised by the
// ball's diameter plus 0.075.
void ObjectPlaceForServe(Object* object, const Object* from);
// to's y = from's y moved one ball radius away from the net.
void ObjectNudgeY(const Object* from, Object* to);
// The ball waiting before a serve: still, placed for the serve, moved round a circle of 0.045 m whose
// angle (game->serveHoverAngle) then advances by 12 x tick time.
void ObjectHoverBeforeServe(MatchContext* game, Object* ball, const Object* from);
// Where the line (point linePoint, direction dir) meets the plane (normal, planePoint):
// t = ((linePoint - planePoint) . normal) / (dir . normal), out = linePoint - t x dir; t written when
// asked. A line parallel to the plane gives false, out = linePoint and t = 0.
bool LinePlaneIntersect(EngVector* out, const EngVector* dir, const EngVector* linePoint, const EngVector* normal,
                        const EngVector* planePoint, float* t);
