// Object.cpp - the object record's constructor and the helpers that turn, spin and place objects.
#include "Object.h"

#include "BallCollisions.h"
#include "BallPath.h"
#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchContext.h"

#include <cmath>

Object::Object() : position{}, rotation{}, velocity{}, spin{}, spinAngles{}, matrix{}, kind(0)
{
  // The braces leave the matrix all zero, which would flatten a model to a point, so the identity
  // is set on top.
  matrix.SetIdentity();
}

namespace
{
// One wrap step: the deltas and rates the game adds are far below a full turn.
float WrapOnce(float angle)
{
  // An angle of exactly one turn becomes 0. One step is not enough for larger values: 13.0 becomes
  // about 6.72, still above 2 pi.
  if (angle >= ENG_MATH_TWO_PI)
    return angle - ENG_MATH_TWO_PI;
  if (angle < 0.0f)
    return angle + ENG_MATH_TWO_PI;
  return angle;
}

void AddWrapped(float* angle, float delta)
{
  if (delta != 0.0f)
    *angle = WrapOnce(*angle + delta);
}

// Takes the caller's function name so that the error is reported under the public function.
// Callers must test for null.
Object* GameObject(MatchContext* game, int index, const char* fn)
{
  if (!game || index < 0 || index >= NUM_OBJECTS)
  {
    DebugErrorCode(fn, BAPA);
    return nullptr;
  }
  return &game->objects[index];
}
}  // namespace

void ObjectSetRotation(Object* object, float x, float y, float z)
{
  // Absolute angles may be several turns out, so these go through the full wrap and not WrapOnce.
  object->rotation = {x, y, z};
  EngMathWrapAngle(&object->rotation.x);
  EngMathWrapAngle(&object->rotation.y);
  EngMathWrapAngle(&object->rotation.z);
}

void ObjectSetRotationByIndex(MatchContext* game, int index, float x, float y, float z)
{
  if (Object* object = GameObject(game, index, ENG_FN))
    ObjectSetRotation(object, x, y, z);
}

void ObjectAddRotation(Object* object, float dx, float dy, float dz)
{
  AddWrapped(&object->rotation.x, dx);
  AddWrapped(&object->rotation.y, dy);
  AddWrapped(&object->rotation.z, dz);
}

void ObjectRotateByRates(const MatchContext* game, Object* object, float rx, float ry, float rz)
{
  const float dt = game->tickTime;
  AddWrapped(&object->rotation.x, rx * dt);
  AddWrapped(&object->rotation.y, ry * dt);
  AddWrapped(&object->rotation.z, rz * dt);
}

void ObjectRotateByRatesByIndex(MatchContext* game, int index, float rx, float ry, float rz)
{
  if (Object* object = GameObject(game, index, ENG_FN))
    ObjectRotateByRates(game, object, rx, ry, rz);
}

void ObjectRandomiseSpinAngles(Object* object)
{
  // Testing x and z is enough for a spin set by SetBallSpin without add, because its y is z with
  // or without a changed sign.
  if (object->spin.x == 0.0f && object->spin.z == 0.0f)
  {
    object->spinAngles.x = EngMiscRandFloat(ENG_MATH_TWO_PI, 0);
    object->spinAngles.y = EngMiscRandFloat(ENG_MATH_TWO_PI, 0);
    object->spinAngles.z = EngMiscRandFloat(ENG_MATH_TWO_PI, 0);
  }
  else
    object->spinAngles = {};
}

void SetBallSpin(Object* ball, const EngVector* spinInput, float yPower, char add, char check)
{
  if (check && spinInput->y != 0.0f)
    DebugError(ENG_FN, "Expected a zero Y Spin value");
  // Only reported: the work goes on, and a zero power leaves y with the sign of input z.
  if (yPower == 0.0f)
    DebugError(ENG_FN, "Zero Y power");
  // Spin inputs are per path frame; the flight takes them per second.
  const float rate = float(BALL_PATH_FRAMES_PER_SECOND);
  // Input z feeds both y and z; input y is not used. With input (0.02, 0, 0.01) and a negative
  // yPower the spin becomes (10, -5, 5).
  EngVector spin = {spinInput->x * rate, spinInput->z * rate, spinInput->z * rate};
  if (yPower < 0.0f)
    spin.y = -spin.y;
  // Added after the sign change, so the old spin keeps its own direction.
  if (add)
  {
    spin.x += ball->spin.x;
    spin.y += ball->spin.y;
    spin.z += ball->spin.z;
  }
  ball->spin = spin;
}

void ObjectPlaceForServe(Object* object, const Object* from)
{
  object->position = from->position;
  // Player 1 stands at positive y, so towards the net means a smaller y there. A y of exactly 0
  // counts as player 0's side.
  if (from->position.y > 0.0f)
    object->position.y -= BALL_RADIUS;
  else
    object->position.y += BALL_RADIUS;
  object->position.z += BALL_DIAMETER + 0.075f;
}

void ObjectNudgeY(const Object* from, Object* to)
{
  to->position.y = from->position.y > 0.0f ? from->position.y + BALL_RADIUS : from->position.y - BALL_RADIUS;
}

void ObjectHoverBeforeServe(MatchContext* game, Object* ball, const Object* from)
{
  ball->velocity = {};
  ObjectPlaceForServe(ball, from);
  const float angle = game->serveHoverAngle;
  // The placement above starts afresh from the bat each tick, so the offsets do not add up and the
  // ball stays on the circle.
  ball->position.x += cosf(angle) * 0.045f;
  ball->position.y += sinf(angle) * 0.045f;
  // At 12 radians a second a full turn takes about 0.52 s, so one wrap is enough for any shorter
  // tick.
  game->serveHoverAngle = WrapOnce(angle + 12.0f * game->tickTime);
}

bool LinePlaneIntersect(EngVector* out, const EngVector* dir, const EngVector* linePoint, const EngVector* normal,
                        const EngVector* planePoint, float* t)
{
  const float along = dir->x * normal->x + dir->y * normal->y + dir->z * normal->z;
  // Also taken when the line lies in the plane. The test is exact, so a nearly parallel line gives
  // a very large t.
  if (along == 0.0f)
  {
    *out = *linePoint;
    if (t)
      *t = 0.0f;
    return false;
  }
  const float offset = (linePoint->x - planePoint->x) * normal->x + (linePoint->y - planePoint->y) * normal->y +
                       (linePoint->z - planePoint->z) * normal->z;
  // The sign runs against dir: from height 1 with dir z = -2 to the plane z = 0, k is 1 / -2 =
  // -0.5, so a point ahead on the line has a negative t. The length of the normal cancels out.
  const float k = offset / along;
  *out = {linePoint->x - k * dir->x, linePoint->y - k * dir->y, linePoint->z - k * dir->z};
  if (t)
    *t = k;
  return true;
}
