// BallCollisions.cpp - what happens to the ball when it meets anything but a bat: the net, the table top,
// its edge band, underside and end faces, the Blocks wall, and the room's floor, ceiling and walls.
//
// Sections
//   1. Rooms' table
//   2. Crossing points and regions
//   3. Net
//   4. Table: bounces, spin, edge band, end faces, Blocks wall
//   5. Room
//
// The table and net responses run inside the path simulation (BallPath.cpp) and must stay plain
// single-precision float code like it; the room runs during playback only.
#include "Play.h"

#include "EngDebug.h"
#include "EngMath.h"
#include "MatchServices.h"

#include <cmath>

// ================================================================================================
// 1. Rooms' table
// ================================================================================================

const RoomCollisionInfo ROOM_COLLISION_TABLE[NUM_ROOMS] = {
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_SPECIAL, 1, 5.37f, 6.94f},   // oval with eight pillars
  {ROOM_COLLISION_ROUND, 0, 8.17f, 8.17f},     // lowered ground outside a circle
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_SPECIAL, 0, 6.0f, 7.32f},    // plain oval
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_SPECIAL, 1, 4.09f, 6.465f},  // oval with sloped walls
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_SPECIAL, 0, 4.62f, 7.17f},   // hall: oval with a corridor
  {ROOM_COLLISION_BOX, 1, BOX_ROOM_HALF_X, BOX_ROOM_HALF_Y},
  {ROOM_COLLISION_NONE, 0, 0.0f, 0.0f},
};

namespace
{
constexpr float DEGREES_PER_RADIAN = 180.0f / ENG_MATH_PI;
constexpr float RADIANS_PER_DEGREE = ENG_MATH_PI / 180.0f;
}  // namespace

// ================================================================================================
// 2. Crossing points and regions
// ================================================================================================

void Play::CrossingPoint(const EngVector* current, const EngVector* previous, int axis, float plane,
                         EngVector* out)
{
  const float a = axis == 0 ? previous->x : (axis == 1 ? previous->y : previous->z);
  const float b = axis == 0 ? current->x : (axis == 1 ? current->y : current->z);
  EngVector point = *current;
  if (a != plane)
  {
    // t is how many times farther the step ran past the plane than it had to go to reach it.
    const float t = (b - plane) / (plane - a);
    if (t != -1.0f)
    {
      point.x = (t * previous->x + current->x) / (t + 1.0f);
      point.y = (t * previous->y + current->y) / (t + 1.0f);
      point.z = (t * previous->z + current->z) / (t + 1.0f);
      if (axis == 0)
        point.x = plane;
      else if (axis == 1)
        point.y = plane;
      else
        point.z = plane;
    }
  }
  *out = point;
}

char Play::NetRegion(float x, float z)
{
  constexpr float reach = NET_HALF_LENGTH + BALL_RADIUS;
  if (x >= -reach && x <= reach && z > -0.1f && z <= NET_HEIGHT + NET_CORD_BAND)
    return z < NET_HEIGHT ? NET_RESULT_BODY : NET_RESULT_CORD;
  return NET_RESULT_CLEAR;
}

char Play::TableRegion(const Object* ball)
{
  const float x = fabsf(ball->position.x), y = fabsf(ball->position.y), vz = ball->velocity.z;
  if (x <= TABLE_HALF_WIDTH + TABLE_EDGE_BAND && y <= TABLE_HALF_LENGTH + TABLE_EDGE_BAND)
  {
    if (vz > 0.0f)
      return TABLE_REGION_UNDERSIDE;
    return x <= TABLE_HALF_WIDTH && y <= TABLE_HALF_LENGTH ? TABLE_REGION_TABLE : TABLE_REGION_EDGE;
  }
  return vz < 0.0f ? TABLE_REGION_MISSED : TABLE_REGION_NOTHING;
}

char Play::Table90Region(const Object* ball)
{
  // The Blocks wall is the table turned upright in the net plane: 1.525 wide, 1.37 high.
  const float x = fabsf(ball->position.x), z = ball->position.z;
  if (x <= TABLE_HALF_WIDTH + TABLE_EDGE_BAND && z >= BALL_RADIUS - TABLE_EDGE_BAND &&
      z <= TABLE_HALF_LENGTH + TABLE_EDGE_BAND)
  {
    return x <= TABLE_HALF_WIDTH && z >= BALL_RADIUS && z <= TABLE_HALF_LENGTH ? TABLE_REGION_TABLE
                                                                                : TABLE_REGION_EDGE;
  }
  return TABLE_REGION_MISSED;
}

// ================================================================================================
// 3. Net
// ================================================================================================

void Play::CollideBallWithNet(Object* ball, char result)
{
  if (!ball)
  {
    DebugError(ENG_FN, "No ball");
    return;
  }
  EngVector& v = ball->velocity;
  if (result == NET_RESULT_BODY)
  {
    v.y = -v.y * 0.2f;
    return;
  }
  if (result != NET_RESULT_CORD)
    return;

  // Depth of the contact: 1 at the net's top, 0 at the band's upper end. A path rebuilt from a peer's
  // events meets the cord at its own, slightly different height, so keep the depth inside 0..1 (a
  // negative one would make the square root below NaN).
  float depth = 1.0f - (ball->position.z - NET_HEIGHT) / NET_CORD_BAND;
  if (!(depth >= 0.0f && depth <= 1.0f))
  {
    DebugGameError(game->logId, ENG_FN, "Got PP of %f", double(depth));
    depth = depth > 1.0f ? 1.0f : 0.0f;
  }
  const float e = sqrtf(depth);
  const float vy = v.y, vz = v.z;

  float incidence = vy == 0.0f ? 90.0f : atanf(vz / vy) * DEGREES_PER_RADIAN;
  if (vy < 0.0f)
    incidence = -incidence;
  float out = (180.0f - (90.0f - incidence)) * (1.0f - depth) + depth * 30.0f;

  // Back spin lifts the ball off the cord and slows it; top spin pushes it down and speeds it.
  const float lift = ball->spin.z;
  float speedFactor = 1.0f;
  if (lift < 0.0f)
  {
    const float m = fminf(1.0f, -lift * 0.125f);
    out += m * 20.0f;
    speedFactor = 1.0f - m * 0.2f;
  }
  else if (lift > 0.0f)
  {
    const float m = fminf(1.0f, lift * 0.125f);
    out = fmaxf(5.0f, out - m * 20.0f);
    speedFactor = 1.0f + m * 0.2f;
  }

  const float speed = sqrtf(vy * vy + vz * vz);
  const float kept = speed * speedFactor * (1.0f - fminf(0.95f, e * 0.6f + 0.2f));
  const float turn = (90.0f - out) * RADIANS_PER_DEGREE;
  const float newVy = vy < 0.0f ? -fabsf(cosf(turn) * kept) : fabsf(cosf(turn) * kept);
  const float newVz = sinf(turn) * kept;
  if (vy != 0.0f)
    v.x *= newVy / vy;
  v.y = newVy;
  v.z = newVz;
}

// ================================================================================================
// 4. Table
// ================================================================================================

void Play::CollideBallWithTable(Object* ball, char region)
{
  if (!ball)
  {
    DebugError(ENG_FN, "No ball");
    return;
  }
  if (region == TABLE_REGION_TABLE || region == TABLE_REGION_UNDERSIDE)
    BounceBallZ(ball);
  else if (region == TABLE_REGION_MISSED)
    DebugError(ENG_FN, "Invalid collision value %d", region);
  else
    CollideBallWithTableEdge(ball);
}

void Play::BounceBallZ(Object* ball)
{
  ball->velocity.z = -ball->velocity.z * restitution;
  ExchangeSpinOnBounce(&ball->spin.x, &ball->spin.y, &ball->spin.z, &ball->velocity.x, &ball->velocity.y);
}

void Play::BounceBallY(Object* ball)
{
  ball->velocity.y = -ball->velocity.y * restitution;
  ExchangeSpinOnBounce(&ball->spin.x, &ball->spin.y, &ball->spin.z, &ball->velocity.x, &ball->velocity.y);
}

void Play::ExchangeSpinOnBounce(float* spinX, float* spinY, float* spinZ, float* velocityX, float* velocityY)
{
  if (velocityX)
    *velocityX += 0.25f * *spinX;
  if (velocityY && *velocityY != 0.0f && *spinY != 0.0f)
  {
    // Spin with the ball's travel grips harder than spin against it.
    const bool sameSign = (*spinY > 0.0f) == (*velocityY > 0.0f);
    *velocityY -= (sameSign ? 0.35f : 0.25f) * *spinY;
  }
}

namespace
{
// The edge band on one horizontal axis: how far into the band the ball struck (0..99 %) turns it from
// a plain bounce towards a glancing blow outwards. Sets the new horizontal speed and returns the new
// vertical speed, or 0 when the ball is not within the band on this axis.
float DeflectOffEdge(float position, float halfSize, float* horizontal, float vertical, float restitution)
{
  const float into = (fabsf(position) - halfSize) * 100.0f / TABLE_EDGE_BAND;
  if (!(into > -1.0f))
    return 0.0f;
  // At the band's very end (or, rebuilding a peer's path, just past it) count 99 %, never 100 %.
  const int r = into >= 99.0f ? 99 : int(into);

  const float h = *horizontal;
  const float d = h == 0.0f ? ENG_MATH_HALF_PI : fabsf(atanf(vertical / h));
  const float w0 = ENG_MATH_HALF_PI - d;
  const float w = (ENG_MATH_PI - 2.0f * w0) * float(r) * 0.01f + 2.0f * w0;
  const float angle = ENG_MATH_PI - d - w;
  const float force = sqrtf(vertical * vertical + h * h) * restitution;
  const float away = fabsf(cosf(angle) * force);
  *horizontal = position < 0.0f ? -away : away;
  float up = sinf(angle) * force;
  if (up > 0.0f && w + d < ENG_MATH_PI)
    up = -up;
  return up;
}
}  // namespace

void Play::CollideBallWithTableEdge(Object* ball)
{
  EngVector& v = ball->velocity;
  const float vz = v.z;
  const float a = DeflectOffEdge(ball->position.x, TABLE_HALF_WIDTH, &v.x, vz, restitution);
  const float b = DeflectOffEdge(ball->position.y, TABLE_HALF_LENGTH, &v.y, vz, restitution);
  if (a != 0.0f && b != 0.0f)
    v.z = (a + b) / 2.0f;
  else if (a != 0.0f)
    v.z = a;
  else if (b != 0.0f)
    v.z = b;
}

bool Play::CollideBallWithTableEnd(Object* ball)
{
  const EngVector p = ball->position;
  const float vy = ball->velocity.y;
  if (!(BallAtTableEndHeight(p.z) && fabsf(p.x) <= TABLE_HALF_WIDTH + BALL_RADIUS))
    return false;
  const bool intoNearEnd = vy > 0.0f && p.y >= -(TABLE_HALF_LENGTH + BALL_RADIUS) && p.y < -0.8f * TABLE_HALF_LENGTH;
  const bool intoFarEnd = vy < 0.0f && p.y > 0.8f * TABLE_HALF_LENGTH && p.y <= TABLE_HALF_LENGTH + BALL_RADIUS;
  if (!intoNearEnd && !intoFarEnd)
    return false;
  ball->velocity.y = -vy * restitution;
  return true;
}

void Play::CollideBallWithTable90(Object* ball, char region)
{
  if (!ball)
  {
    DebugError(ENG_FN, "No ball");
    return;
  }
  if (region == TABLE_REGION_MISSED)
  {
    DebugError(ENG_FN, "Invalid collision value %d", region);
    return;
  }
  if (region == TABLE_REGION_TABLE)
  {
    BounceBallY(ball);
    return;
  }
  // The wall's edge band: a weak rebound pushed outwards by the ball's mean speed.
  EngVector& v = ball->velocity;
  const float oldVy = v.y;
  v.y = -v.y * 0.4f;
  const float push = (fabsf(v.x) + fabsf(oldVy) + fabsf(v.z)) / 3.0f * 0.4f;
  const float x = ball->position.x, z = ball->position.z;
  if (fabsf(x) > TABLE_HALF_WIDTH && fabsf(x) <= TABLE_HALF_WIDTH + TABLE_EDGE_BAND)
    v.x += x > 0.0f ? push : -push;
  if (fabsf(z) > TABLE_HALF_LENGTH && fabsf(z) <= TABLE_HALF_LENGTH + TABLE_EDGE_BAND)
    v.z += z > 0.0f ? push : -push;
}

// ================================================================================================
// 5. Room
// ================================================================================================

namespace
{
struct PillarCentre
{
  float x, y;
};
// Pillars 0..3 stand at x < -2.5, 4..7 at x > 2.5.
constexpr PillarCentre PILLARS[8] = {{-2.96f, 3.98f},   {-4.17f, 1.486f}, {-4.168f, -1.436f}, {-2.94f, -3.992f},
                                     {3.005f, 3.98f},   {4.177f, 1.486f}, {4.177f, -1.436f},  {3.026f, -3.992f}};

bool MovingOutwards(float position, float velocity)
{
  return (position > 0.0f && velocity > 0.0f) || (position < 0.0f && velocity < 0.0f);
}
}  // namespace

void Play::CollideBallWithOval(float radiusX, float radiusY, const EngVector* position, const EngVector* velocity,
                               char testOnly, RoomHit* hit)
{
  const float a = radiusX - BALL_RADIUS, b = radiusY - BALL_RADIUS;
  float a2 = a * a, b2 = b * b;
  if (a2 == 0.0f)
    a2 = 0.00001f;
  if (b2 == 0.0f)
    b2 = 0.00001f;
  const float x = position->x, y = position->y;
  if (y * y / b2 + x * x / a2 < 1.0f)
    return;
  if (testOnly)
  {
    hit->hit = 1;
    return;
  }
  if (EngMathSameSign(x, velocity->x))
    hit->hit = hit->flipX = 1;
  if (EngMathSameSign(y, velocity->y))
    hit->hit = hit->flipY = 1;
}

void Play::CollideBallWithSlopedOval(const RoomCollisionInfo* room, const EngVector* position,
                                     const EngVector* velocity, char testOnly, RoomHit* hit)
{
  float radiusX = room->radiusX - BALL_RADIUS, radiusY = room->radiusY - BALL_RADIUS;
  // Below the slope's top the wall leans outwards: the oval widens towards the floor.
  const float top = 0.586f - BALL_RADIUS;
  const float z = position->z;
  if (z <= top)
  {
    const float reduce = ((z - top) / ((0.76f - BALL_RADIUS) - top)) * (BALL_RADIUS + 0.24f);
    radiusX -= reduce;
    radiusY -= reduce;
  }
  RoomHit oval{};
  CollideBallWithOval(radiusX, radiusY, position, velocity, testOnly, &oval);
  if (oval.hit && z <= top && velocity->z < 0.0f)
    oval.flipZ = 1;
  hit->hit |= oval.hit;
  hit->flipX |= oval.flipX;
  hit->flipY |= oval.flipY;
  hit->flipZ |= oval.flipZ;
}

void Play::CollideBallWithPillars(const RoomCollisionInfo* room, const EngVector* position, EngVector* velocity,
                                  char testOnly, RoomHit* hit)
{
  const float x = position->x, y = position->y;
  if (position->z <= -1.14f)
    return;
  const float r = position->z > 0.67f ? 0.38f : 0.3f;  // the pillars are wider at the top
  const float ovalX = room->radiusX - BALL_RADIUS, ovalY = room->radiusY - BALL_RADIUS;
  if (x >= -2.5f && x <= 2.5f)
  {
    CollideBallWithOval(ovalX, ovalY, position, velocity, testOnly, hit);
    return;
  }
  const int first = x < -2.5f ? 0 : 4;
  int found = -1;
  for (int k = first; k < first + 4; ++k)
    if (fabsf(x - PILLARS[k].x) <= r && fabsf(y - PILLARS[k].y) <= r)
      found = k;
  if (found < 0)
  {
    CollideBallWithOval(ovalX, ovalY, position, velocity, testOnly, hit);
    return;
  }
  if (testOnly)
  {
    hit->hit = 1;
    return;
  }

  const float dx = x - PILLARS[found].x, dy = y - PILLARS[found].y;
  const float vx = velocity->x, vy = velocity->y;
  const bool leaving = dx * vx > 0.0f && dy * vy > 0.0f;
  if (leaving || sqrtf(dx * dx + dy * dy) > r)
    return;
  hit->hit = 1;
  // The cell of a 3 by 3 grid round the centre decides: a face reverses one component, a corner
  // swaps them.
  const float third = r / 3.0f;
  const int column = dx < -third ? 0 : (dx > third ? 2 : 1);
  const int row = dy < -third ? 0 : (dy > third ? 2 : 1);
  if (column == 1)
    velocity->y = -vy;
  else if (row == 1)
    velocity->x = -vx;
  else if ((column == 0) == (row == 0))
    *velocity = {-vy, -vx, velocity->z};  // bottom left, top right
  else
    *velocity = {vy, vx, velocity->z};    // top left, bottom right
}

void Play::CollideBallWithHall(const RoomCollisionInfo* room, const EngVector* position, const EngVector* velocity,
                               char testOnly, RoomHit* hit)
{
  if (fabsf(position->x) >= 1.19f)
  {
    CollideBallWithOval(room->radiusX - BALL_RADIUS, room->radiusY - BALL_RADIUS, position, velocity, testOnly,
                        hit);
    return;
  }
  // The corridor runs on along y to |y| = 10.
  if (fabsf(position->y) > 10.0f && MovingOutwards(position->y, velocity->y))
    hit->hit = hit->flipY = 1;
}

bool Play::CollideBallWithRoom(EngVector* position, EngVector* velocity, EngVector* spin, char testOnly)
{
  if (game->room < 0 || game->room >= NUM_ROOMS)
    return false;
  const RoomCollisionInfo& room = ROOM_COLLISION_TABLE[game->room];
  if (room.kind == ROOM_COLLISION_NONE)
    return false;
  EngVector& p = *position;
  EngVector& v = *velocity;
  RoomHit hit{};

  if ((p.z <= BALL_RADIUS + FLOOR_HEIGHT && v.z < 0.0f) || (room.ceiling && p.z >= CEILING_HEIGHT + BALL_RADIUS && v.z > 0.0f))
    hit.hit = hit.flipZ = 1;

  // The walls stand well away from the table.
  if (fabsf(p.x) > TABLE_WIDTH || fabsf(p.y) > TABLE_LENGTH)
  {
    switch (room.kind)
    {
    case ROOM_COLLISION_BOX:
      if (fabsf(p.x) >= BOX_ROOM_HALF_X)
      {
        if (testOnly)
          return true;
        if (MovingOutwards(p.x, v.x))
          hit.hit = hit.flipX = 1;
      }
      if (fabsf(p.y) >= BOX_ROOM_HALF_Y)
      {
        if (testOnly)
          return true;
        if (MovingOutwards(p.y, v.y))
          hit.hit = hit.flipY = 1;
      }
      break;
    case ROOM_COLLISION_ROUND:
    {
      const float r2 = p.x * p.x + p.y * p.y;
      const float wall = room.radiusX - BALL_RADIUS;
      if (r2 >= wall * wall)
      {
        if (testOnly)
          return true;
        hit.hit = 1;
        hit.flipX = EngMathSameSign(p.x, v.x);
        hit.flipY = EngMathSameSign(p.y, v.y);
      }
      // Outside a circle of radius 6.92 the ground lies 0.11 m lower than the floor.
      if (game->room == ROOM_ROUND && r2 >= 47.886f && p.z <= BALL_RADIUS - 0.65f)
      {
        if (!testOnly)
          p.z = BALL_RADIUS - 0.65f;
        if (v.z < 0.0f)
          hit.hit = hit.flipZ = 1;
      }
      break;
    }
    case ROOM_COLLISION_SPECIAL:
      if (game->room == ROOM_SLOPED_OVAL)
        CollideBallWithSlopedOval(&room, &p, &v, testOnly, &hit);
      else if (game->room == ROOM_PILLARS)
        CollideBallWithPillars(&room, &p, &v, testOnly, &hit);
      else if (game->room == ROOM_HALL)
        CollideBallWithHall(&room, &p, &v, testOnly, &hit);
      else
        CollideBallWithOval(room.radiusX, room.radiusY, &p, &v, testOnly, &hit);
      break;
    default:
      break;
    }
  }

  if (testOnly)
    return hit.hit != 0;

  char* rolling = path ? &path->header.rolling : nullptr;
  if (hit.hit)
  {
    v.x *= 0.5f;
    v.y *= 0.5f;
    v.z *= 0.5f;
    if (hit.flipX)
      v.x = -v.x;
    if (hit.flipY)
      v.y = -v.y;
    if (hit.flipZ)
    {
      v.z = -v.z;
      if (fabsf(v.z) < 0.25f)
      {
        // Too slow to bounce again: the ball rests on the floor and rolls.
        v.z = 0.0f;
        p.z = BALL_RADIUS + FLOOR_HEIGHT;
        if (rolling)
          *rolling = 1;
      }
    }
  }
  const bool isRolling = rolling && *rolling;
  if (isRolling && fabsf(v.x) < 0.1f && fabsf(v.y) < 0.1f)
    v.x = v.y = 0.0f;
  if (!hit.hit)
    return false;
  if (!isRolling && !(game->vars.phase == MATCH_PHASE_SERVE && p.z > 0.0f))
    MatchServicesOf(game)->presentation->PlaySound(SOUND_SLOT_GROUND, p);
  return true;
}
