// Trail.cpp - the ball's trail: start, the points a tick adds, the fade, and the camera-facing drawing.
#include "Trail.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngTriangleList.h"
#include "MatchServices.h"
#include "Play.h"

#include <algorithm>
#include <cmath>

namespace
{
// By the game-speed option 0..9.
constexpr int POINTS_PER_TICK[10] = {1, 2, 2, 2, 3, 3, 4, 4, 4, 6};
// Both tables are indexed by the same option. More points a tick need not mean a faster fade:
// options 1 to 3 all add two points, with rates falling from 2.4 to 2.0.
constexpr float FADE_RATE[10] = {1.5f, 2.4f, 2.2f, 2.0f, 3.0f, 2.8f, 3.2f, 3.0f, 2.8f, 4.0f};
// The speed at which the trail is at its strongest (m/s).
constexpr float FULL_STRENGTH_SPEED = 14.0f;
constexpr float FADE_GROWTH = 0.0002f;
constexpr float BASE_ALPHA = 0.12f;
}  // namespace

Trail::Trail(MatchContext* context) : match(context)
{
  // With capacity 0 the trail is inert: CreateGraphics still reports success and Start returns
  // before activating anything.
  Init(EngMainGetDeviceType() == 1 ? TRAIL_CAPACITY : 0);
}

Trail::Trail(MatchContext* context, int count) : match(context) { Init(count); }

void Trail::Init(int count)
{
  capacity = std::max(0, count);
  if (capacity > 0)
  {
    points = static_cast<TrailPoint*>(EngMalloc(unsigned(capacity) * sizeof(TrailPoint), "Trail::Trail", 1));
    // A failed allocation falls back to the capacity-0 trail, so the loops over the points never
    // reach the null array.
    if (!points)
      capacity = 0;
    fadeGrowth = FADE_GROWTH;
    baseAlpha = BASE_ALPHA;
  }
  NewGameSpeedSet(1.0f);
}

Trail::~Trail()
{
  DestroyGraphics();
  if (points)
    EngFree(points, 0, ENG_FN);
}

char Trail::CreateGraphics()
{
  DestroyGraphics();
  if (capacity == 0)
    return 1;
  texture = new EngTexture();
  if (!texture->LoadFromFile(TRAIL_TEXTURE, 1, 0, 0))
  {
    DebugError(ENG_FN, "Could not load trail pic");
    delete texture;
    texture = nullptr;
    return 0;
  }
  triangles = new EngTriangleList();
  if (!triangles->Create(ETLT_POS_COL_TEX, texture, unsigned(capacity)))
  {
    delete triangles;
    triangles = nullptr;
    return 0;
  }
  // Each triangle is built around the origin with its tip down and fully transparent. Render moves
  // it into place with a world matrix, so only its colour changes while the trail runs.
  for (int i = 0; i < capacity; ++i)
  {
    triangles->SetPositions(unsigned(i), -halfWidth, height, 0.0f, 0.0f, -height, 0.0f, halfWidth, height, 0.0f);
    triangles->SetTextureCoordinates(unsigned(i), 0.0f, 0.8f, 0.9f, 0.8f, 0.45f, 0.0f);
    triangles->SetColour(unsigned(i), 0.0f, 0.0f, 0.0f, 0.0f);
  }
  return 1;
}

void Trail::DestroyGraphics()
{
  // The list was created with the texture's pointer, so it goes first. Clearing both pointers
  // makes a second call harmless.
  delete triangles;
  triangles = nullptr;
  delete texture;
  texture = nullptr;
}

int Trail::SpeedOption() const { return MatchServicesOf(match)->options->GameSpeedOption(speedOption); }

int Trail::Setting() const { return MatchServicesOf(match)->options->TrailSetting(setting); }

// Example: option 7 with factor 0.5 rounds 3.5 up to 4, which gives 3 points and rate 3.0. The
// slow-motion branch then makes that 4 points and rate 1.5, so step is 0.25. A long trail would
// halve the rate once more to 0.75.
void Trail::NewGameSpeedSet(float factor)
{
  int speed = SpeedOption();
  if (speed < 0 || speed > 9)
  {
    DebugError(ENG_FN, "Bad game speed: %d", speed);
    return;
  }
  if (factor != 1.0f)
    speed = std::clamp(int(std::lround(float(speed) * factor)), 0, 9);
  pointsPerTick = POINTS_PER_TICK[speed];
  fadeRate = FADE_RATE[speed];
  if (factor != 1.0f || longTrail)
  {
    ++pointsPerTick;
    fadeRate = std::max(1.0f, fadeRate * 0.5f);
    if (longTrail)
      fadeRate *= 0.5f;
  }
  step = 1.0f / float(pointsPerTick);
}

void Trail::SetLongTrail(char on)
{
  longTrail = on ? 1 : 0;
  NewGameSpeedSet(1.0f);
}

const Object& Trail::ShownBall() const
{
  const Object* shown = MatchServicesOf(match)->scene->DisplayedObjects();
  return (shown ? shown : match->objects)[OBJECT_BALL];
}

const EngVector& Trail::BallPosition() const { return ShownBall().position; }

const EngVector& Trail::BallVelocity() const { return ShownBall().velocity; }

void Trail::Start()
{
  // The setting is frozen here for the whole run; changing it later affects the next start, not
  // the trail in flight.
  runSetting = Setting();
  if (!enabled || runSetting <= 1 || capacity == 0)
    return;
  if (fadeGrowth == FADE_GROWTH)
    fade = EngMainFrameTime * 0.02f;
  lastPosition = BallPosition();
  // Colours are filled in for the whole array because Tick writes only place, alpha and life into
  // the points it adds.
  for (int i = 0; i < capacity; ++i)
  {
    TrailPoint& p = points[i];
    p.live = 1;
    p.position = lastPosition;
    p.red = colourScale * colour[0];
    p.green = colourScale * colour[1];
    p.blue = colourScale * colour[2];
    p.alpha = p.remaining = baseAlpha;
  }
  firstLive = 0;
  used = 0;
  // The first Tick after a start just takes the ball's place. Without this, points could be strung
  // between the place seen here and where the new path has the ball.
  restart = 1;
  active = 1;
}

// Example: with the first bounce at frame 200, the factor is 1 up to frame 200, 0.5 at frame 350
// and 0 from frame 500 on. Without a bounce the miss frame is used, and an event at frame 0 or
// below leaves the factor at 1.
float Trail::PathFactor() const
{
  const Play* play = match->play;
  if (!play || !play->path || !play->BallPathInUse())
    return 1.0f;
  const BallPathHeader& h = play->path->header;
  const int event = h.bounceFrame[0] != BALL_PATH_NO_FRAME ? h.bounceFrame[0] : h.missFrame;
  if (event <= 0 || play->bpi <= event)
    return 1.0f;
  return 1.0f - float(std::min(play->bpi - event, TRAIL_BOUNCE_FADE_FRAMES)) / float(TRAIL_BOUNCE_FADE_FRAMES);
}

void Trail::ColourTriangle(int i)
{
  // Without graphics the points still age; only the colouring is skipped.
  if (!triangles)
    return;
  const TrailPoint& p = points[i];
  if (p.alpha > 0.0f)
    triangles->SetColour(unsigned(i), p.red, p.green, p.blue, p.alpha);
  else
    triangles->SetColour(unsigned(i), 0.0f, 0.0f, 0.0f, 0.0f);
  trianglesChanged = true;
}

// Alpha is what shows, remaining is the life left. After a bounce alpha starts lower: strength
// 0.06 with path factor 0.5 gives alpha 0.03, so after 0.04 of fading the point is invisible but
// still has 0.02 of life.
void Trail::FadePoint(int i, float amount)
{
  TrailPoint& p = points[i];
  if (amount < p.remaining)
  {
    p.remaining -= amount;
    p.alpha = std::max(0.0f, p.alpha - amount);
  }
  else
    p.remaining = p.alpha = 0.0f;
  ColourTriangle(i);
}

void Trail::Tick()
{
  if (!active)
    return;
  const EngVector ball = BallPosition();
  if (restart)
  {
    lastPosition = ball;
    restart = 0;
    return;
  }
  trianglesChanged = false;
  const float rate = fade * fadeRate;
  // Points are added only if the whole tick's share fits. Slots are not reused within a run, so at
  // 4 points a tick the 500 slots last 125 ticks.
  if (used <= capacity - pointsPerTick)
  {
    const EngVector v = BallVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Runs from 0.2 for a ball at rest to 1 at full speed: 7 m/s gives 0.6.
    const float speedFactor = std::min(FULL_STRENGTH_SPEED, speed) / FULL_STRENGTH_SPEED * 0.8f + 0.2f;
    const float pathFactor = PathFactor();
    const float strength = baseAlpha * (float(runSetting) / 101.0f) * speedFactor;
    if (strength > 0.0f && pathFactor > 0.0f)
    {
      // The tick's points fill the stretch the ball flew since the last tick: the first at the ball,
      // each further one nearer the last place and already faded as far as its age.
      const EngVector travel = {ball.x - lastPosition.x, ball.y - lastPosition.y, ball.z - lastPosition.z};
      for (int i = 0; i < pointsPerTick; ++i)
      {
        TrailPoint& p = points[used + i];
        // With 4 points a tick the points sit 0, 0.25, 0.5 and 0.75 of the way back. The last
        // place itself is left out because the previous tick put its first point there.
        const float back = float(i) * step;
        p.live = 1;
        p.position = {ball.x - back * travel.x, ball.y - back * travel.y, ball.z - back * travel.z};
        p.alpha = strength * pathFactor;
        p.remaining = strength;
        if (i > 0)
          FadePoint(used + i, float(i) * rate);
      }
      used += pointsPerTick;
      lastPosition = ball;
    }
  }
  // The fade amount grows while the trail runs, by 0.000006 a tick at rate 3 and a tick time of
  // 0.01. The points just added above were aged with the value from before this step.
  fade += fadeGrowth * fadeRate * match->tickTime;
  const float amount = fade * fadeRate;
  for (int i = firstLive; i < used; ++i)
    if (points[i].live)
      FadePoint(i, amount);
  // Only the front of the array is trimmed, which keeps the live points within firstLive..used,
  // the range that fading and drawing walk.
  while (firstLive < used && points[firstLive].remaining <= 0.0f)
    points[firstLive++].live = 0;
  if (firstLive >= capacity)
    active = 0;
  if (trianglesChanged && triangles)
    triangles->DoneUpdating();
}

// Cuts the line through point and eye with the plane z = 0 and tests the hit against the table's
// half sizes, edges included. When no intersection is found the point counts as visible.
bool Trail::PointHiddenByTable(const EngVector& point, const EngVector& eye)
{
  const EngVector dir = {eye.x - point.x, eye.y - point.y, eye.z - point.z};
  const EngVector normal = {0.0f, 0.0f, 1.0f}, origin = {0.0f, 0.0f, 0.0f};
  EngVector hit;
  float t = 0.0f;
  if (!LinePlaneIntersect(&hit, &dir, &point, &normal, &origin, &t))
    return false;
  return t <= 0.0f && std::fabs(hit.x) <= TABLE_HALF_WIDTH && std::fabs(hit.y) <= TABLE_HALF_LENGTH;
}

void Trail::Render()
{
  if (!active || !texture || !triangles || !triangles->IsCreated() || used <= 0 || firstLive >= used)
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  EngVector eye{}, target{};
  const MatchServices* services = MatchServicesOf(match);
  services->scene->GetCameraView(services->scene->DrawnView(), &eye, &target);
  const EngVector ball = BallPosition();
  const float dx = eye.x - ball.x, dy = eye.y - ball.y, dz = eye.z - ball.z;
  // One turn, worked out from the ball, serves every triangle. The arctangent covers only half a
  // circle, so the sign of dx picks the offset; 270 and -270 degrees lie half a turn apart.
  float yaw = 0.0f;
  if (dx > 0.0f)
    yaw = std::atan(dy / dx) + 3.0f * ENG_MATH_HALF_PI;
  else if (dx < 0.0f)
    yaw = std::atan(dy / dx) - 3.0f * ENG_MATH_HALF_PI;
  const float h = std::sqrt(dx * dx + dy * dy);
  const float pitch = h != 0.0f && dz != 0.0f ? std::atan(dz / h) + ENG_MATH_HALF_PI : 0.0f;
  EngMatrix billboard, turn;
  billboard.SetRotationZ(yaw);
  turn.SetRotationX(pitch);
  billboard.Multiply(&turn);

  device->TurnOffZBuffer();
  device->TurnOffLighting();
  device->EnableBlendingType(0);
  device->SetAlphaModulate();
  // The billboard turn may leave the sprite's back towards the camera.
  const bool twoSided = device->IsShowingTwoSidedPolygons();
  // This flag is put back to its earlier value after drawing, whereas depth test, lighting and
  // blending are set to fixed states.
  device->ShowTwoSidedPolygons(true);
  triangles->StartDrawing();
  for (int i = firstLive; i < used; ++i)
  {
    const TrailPoint& p = points[i];
    if (!p.live || p.alpha <= 0.0f || PointHiddenByTable(p.position, eye))
      continue;
    // The triangle is turned about its own origin and then moved to the point; the other order
    // would swing it around the table's centre.
    EngMatrix world = billboard, move;
    move.SetTranslation(p.position.x, p.position.y, p.position.z);
    world.Multiply(&move);
    device->SetTransformMatrix(&world);
    triangles->Draw(unsigned(i), 1);
  }
  triangles->AfterDrawing();
  device->ShowTwoSidedPolygons(twoSided);
  device->SetTextureBlendModeAlpha();
  device->DisableBlending();
  device->TurnOnZBuffer();
  device->TurnOnLighting();
}

void Trail::SetColour(float red, float green, float blue)
{
  colour[0] = red;
  colour[1] = green;
  colour[2] = blue;
  // Alpha and remaining are left alone, so a running trail keeps its fade, and the stored colour
  // is what the next Start uses.
  for (int i = 0; i < capacity; ++i)
  {
    points[i].red = colourScale * red;
    points[i].green = colourScale * green;
    points[i].blue = colourScale * blue;
    ColourTriangle(i);
  }
}
