// BallCollisions.h - the geometry of the playing area and the codes its collision tests return.
//
// The world constants are the scene's fixed sizes (metres; table top z = 0, net plane y = 0). They are
// compiled in so the physics needs no meshes and both peers of a network match share them exactly.
// The collision responses themselves are methods of `Play` (BallCollisions.cpp).
#pragma once

#include "EngTypes.h"

// ---- World constants ---------------------------------------------------------------------------
constexpr float BALL_RADIUS = 0.019f;            // R
constexpr float BALL_DIAMETER = 0.038f;
constexpr float TABLE_HALF_WIDTH = 0.7625f;      // W
constexpr float TABLE_HALF_LENGTH = 1.37f;       // L
constexpr float TABLE_WIDTH = 1.525f;
constexpr float TABLE_LENGTH = 2.74f;
constexpr float TABLE_EDGE_BAND = 0.0057f;       // E
constexpr float TABLE_THICKNESS = 0.04f;         // T
constexpr float NET_HEIGHT = 0.1525f;            // N
constexpr float NET_CORD_BAND = 0.0076f;         // C: 0.2 x the ball's diameter above the net
constexpr float NET_HALF_LENGTH = 0.915f;
constexpr float FLOOR_HEIGHT = -0.76f;
constexpr float CEILING_HEIGHT = 2.24f;
constexpr float BOX_ROOM_HALF_X = 4.0f;
constexpr float BOX_ROOM_HALF_Y = 6.5f;

// Speed kept when the ball rebounds off the table, the end faces or a wall (the Play's restitution).
constexpr float BALL_RESTITUTION = 0.9f;

// The height band of the table's end faces (below the top, above the underside): a ball outside it
// cannot meet them (Play::CollideBallWithTableEnd).
inline bool BallAtTableEndHeight(float z) { return z > -TABLE_THICKNESS && z <= 0.0f; }
// The ball's centre came down through the table top's plane or up through its underside's.
inline bool TablePlaneCrossed(float before, float now, float vz, float* plane)
{
  const float top = BALL_RADIUS, bottom = BALL_RADIUS - TABLE_THICKNESS;
  if (before > top && now <= top && vz < 0.0f)
    *plane = top;
  else if (before < bottom && now >= bottom && vz > 0.0f)
    *plane = bottom;
  else
    return false;
  return true;
}

// ---- Codes -------------------------------------------------------------------------------------
// Where the ball met the table plane (Play::TableRegion) or the Blocks wall (Play::Table90Region).
enum
{
  TABLE_REGION_MISSED = 0,     // outside while moving down / outside the wall
  TABLE_REGION_TABLE = 1,      // on the table (wall) proper
  TABLE_REGION_EDGE = 2,       // in the edge band
  TABLE_REGION_UNDERSIDE = 3,  // inside the outline while moving up (table plane only)
  TABLE_REGION_NOTHING = 4,    // outside while not moving down (table plane only)
};

// Where the ball crossed the net plane (Play::NetRegion).
enum
{
  NET_RESULT_BODY = 0,
  NET_RESULT_CLEAR = 1,
  NET_RESULT_CORD = 2,  // a let-type touch of the band just above the net
};

// The end of the point a path records, once, from the first event that ends it.
enum
{
  END_REASON_NONE = 0,
  END_REASON_MISSED = 1,             // the first bounce due on the receiving side missed or met the underside
                                     // (Blocks: the ball missed the wall)
  END_REASON_SERVE_MISSED = 2,       // a serve's first bounce, due on the server's side, missed or met the underside
  END_REASON_OWN_SIDE = 3,           // a rally shot's first bounce (a serve's second) on the hitter's own side
  END_REASON_SERVE_WRONG_SIDE = 4,   // a serve's first bounce on the receiver's side
  END_REASON_NET = 5,                // a rally shot hit the net body
  END_REASON_SERVE_LET = 6,          // a serve touched the net cord, then bounced correctly
  END_REASON_SERVE_NET = 7,          // a serve hit the net body
};

// ---- Rooms -------------------------------------------------------------------------------------
enum
{
  ROOM_COLLISION_NONE = 0,
  ROOM_COLLISION_BOX = 1,      // walls at x = +-4, y = +-6.5
  ROOM_COLLISION_ROUND = 2,    // a round wall, lowered ground outside a circle
  ROOM_COLLISION_SPECIAL = 3,  // an oval; rooms 1, 7 and 9 have their own shapes inside it
};

constexpr int NUM_ROOMS = 12;
constexpr int ROOM_PILLARS = 1;
constexpr int ROOM_ROUND = 2;
constexpr int ROOM_SLOPED_OVAL = 7;
constexpr int ROOM_HALL = 9;

// What the ball collision needs of a room (the rooms' table of the scene set-up).
struct RoomCollisionInfo
{
  char kind;      // ROOM_COLLISION_*
  char ceiling;   // the ball meets a ceiling at 2.24 m
  float radiusX;  // of the round wall or the oval
  float radiusY;
};

// Indexed by the room option.
extern const RoomCollisionInfo ROOM_COLLISION_TABLE[NUM_ROOMS];

// Flags a room shape test sets (Play::CollideBallWithOval and its kin).
struct RoomHit
{
  char hit;
  char flipX;
  char flipY;
  char flipZ;
};

// Sound bank slot of the ball meeting the floor or a wall.
constexpr int SOUND_SLOT_GROUND = 19;
