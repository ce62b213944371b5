// ControlIndicators.cpp - the aim guide: which guides are shown, the guide from a shot's aim and spins,
// the bent and coloured arrow, and its drawing.
#include "ControlIndicators.h"

#include "EngDevice.h"
#include "EngMemory.h"
#include "EngTriangleList.h"
#include "MatchServices.h"
#include "Play.h"

#include <algorithm>
#include <cmath>

namespace
{
// Base speed (m/s) of a human player's shot type 0..3.
constexpr float SHOT_BASE_SPEED[4] = {5.089231f, 10.246015f, 6.581612f, 5.086236f};
// The rows sit at 0, 1 .. 10 tenths of the length, so with a spacing of 0.1 row 10 lies exactly at
// the full length.
constexpr int ROWS = 11;
// The ribbon takes vertices 0..21, two to a row; the head's three follow as 22..24.
constexpr int HEAD = 2 * ROWS;
}  // namespace

ControlIndicators::ControlIndicators(MatchContext* context) : match(context) {}

ControlIndicators::~ControlIndicators() { DestroyGraphics(); }

// Frees earlier lists first, so it can be called again. If either list fails, both are released
// and 0 is returned, so no half-made pair remains.
char ControlIndicators::CreateGraphics()
{
  DestroyGraphics();
  for (EngTriangleList*& list : triangles)
  {
    list = new EngTriangleList();
    if (!list->Create(ETLT_POS_COL, nullptr, GUIDE_TRIANGLES))
    {
      DestroyGraphics();
      return 0;
    }
  }
  // Every build must write its triangles again.
  for (auto& c : cached)
    std::fill(std::begin(c), std::end(c), -1.0f);
  return 1;
}

void ControlIndicators::DestroyGraphics()
{
  for (EngTriangleList*& list : triangles)
  {
    delete list;
    list = nullptr;
  }
}

// Both copies are written so that Options() reports the change at once, before the next Render.
void ControlIndicators::SetOptions(char guideMode, float scale, float guideOpacity, char opponent)
{
  fallback = GuideOptions{guideMode, scale, guideOpacity, opponent};
  options = fallback;
}

bool ControlIndicators::IsComputer(int player) const { return match->vars.computer[player] != 0; }

void ControlIndicators::ClearSendCopy()
{
  if (!sendCopySet)
    return;
  sendCopy = GuideValues{};
  sendCopySet = 0;
}

void ControlIndicators::Render()
{
  // Starting again from the fallback keeps last frame's values from lingering in a field the
  // services leave untouched.
  options = fallback;
  MatchServicesOf(match)->options->AimGuideOptions(&options);
  const char mode = options.mode;
  if (match->gameType == GAME_TYPE_NETWORK)
  {
    // A received length of 0, its starting value, means the peer has no guide to draw. Half a turn
    // is added because the peer worked out the angle from its own side of the table.
    if (options.showOpponent && received.length > 0.0f)
      Draw(1, received.angle + ENG_MATH_PI, received.length, received.sideAngle, received.spinAngle, received.spin, 0);
    // The local guide is always worked out for the peer, and drawn when human guides are shown.
    const char valuesOnly = mode == GUIDE_BOTH || mode == GUIDE_HUMAN_ONLY ? 0 : 1;
    // A successful update stores the send copy inside Draw. On failure it is cleared here, or a
    // stale guide would stay on offer to the peer.
    if (!UpdatePlayer(0, valuesOnly))
      ClearSendCopy();
    return;
  }
  if (mode == GUIDE_OFF)
    return;
  UpdatePlayer(0, 0);
  UpdatePlayer(1, 0);
}

char ControlIndicators::UpdatePlayer(char player, char valuesOnly)
{
  const GameVariables& v = match->vars;
  // No guide is computed once the point has ended or the ball has bounced twice since the last
  // hit.
  if (v.pointEnd != 0 || v.bounceCounter > 1)
    return 0;
  const int p = player & 1;
  if (IsComputer(p))
  {
    // The mode check is skipped for valuesOnly, so a guide meant only for the peer does not depend
    // on what is shown locally.
    if (!valuesOnly && options.mode != GUIDE_BOTH && options.mode != GUIDE_COMPUTER_ONLY)
      return 0;
    const MatchStateRecord* c = match->computer;
    if (!c || !c->shotChosen[p] || !c->active[p])
      return 0;
    const ComputerShotRecord& shot = c->shot[p];
    const bool rally = v.phase == MATCH_PHASE_RALLY;
    if (rally && (shot.kind == 0 || (match->play && match->play->HasBallPassedBat(char(p)))))
      return 0;
    const EngVector& w = shot.shotVelocity;
    // Outside a rally the speed is 0, so the length then comes from the computer's aim alone.
    const float speed = rally ? std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) : 0.0f;
    const float x = c->shot[p].aimCurrent[0], y = c->shot[p].aimCurrent[1];
    // While the spins are still being set and one is wanted, the guide shows the aim with the
    // spins reached so far. Otherwise it shows the aim without spin until the angle is ready, and
    // after that nothing.
    if (!c->spinsReady[p] && (shot.spins.x != 0.0f || shot.spins.z != 0.0f))
      return Compute(player, -x, y, speed, shot.spinCurrent[0], shot.spinCurrent[1], valuesOnly);
    if (!c->angleReady[p] && (x != 0.0f || y != 0.0f))
      return Compute(player, -x, y, speed, 0.0f, 0.0f, valuesOnly);
    return 0;
  }
  if (!valuesOnly && options.mode != GUIDE_BOTH && options.mode != GUIDE_HUMAN_ONLY)
    return 0;
  // Type 0 means no shot is chosen, and a type above 3 would read past the end of SHOT_BASE_SPEED.
  const int type = v.shotType[p];
  if (type <= 0 || type > 3)
    return 0;
  const PhysicsSettings& ph = match->physics;
  const float s = ph.shotInputScale;
  const EngVector shotInput = v.shotInput[p], spinInput = v.spinInput[p];
  const float x = shotInput.x * s;
  float y = shotInput.y * s;
  // The side limit is symmetric, but back and top spin have separate limits, both held as positive
  // sizes. Clamping keeps the later angles within 36 degrees and the colour ratio within -1..1.
  const float side = std::clamp(spinInput.x * s, -ph.shotInputLimitX, ph.shotInputLimitX);
  const float spin = std::clamp(spinInput.z * s, -ph.shotInputLimitYNegative, ph.shotInputLimitYPositive);
  if (p == 1)
    y = -y;
  return Compute(player, x, y, SHOT_BASE_SPEED[type], -side, spin, valuesOnly);
}

// Turns the aim into a polar guide: forward power is the base speed plus 1.5 times y, and x is the
// sideways part. A human player 0 with shot type 1 and no aim has f = 10.246, so before the camera
// is added the angle is pi, and the drawn length is 10.246 * 0.15 = 1.54 at scale 1.
char ControlIndicators::Compute(char player, float x, float y, float speed, float side, float spin, char valuesOnly)
{
  const int p = player & 1;
  const float f = 1.5f * y + speed;
  // With no power in either direction there is no angle to show. When only f is 0 the angle stays
  // 0, which avoids dividing by it.
  if (x == 0.0f && f == 0.0f)
    return 0;
  float angle = 0.0f;
  if (f < 0.0f)
    angle = std::atan(-x / f);
  else if (f > 0.0f)
    angle = std::atan(-x / f) + ENG_MATH_PI;
  const float length = std::sqrt(f * f + x * x);
  const bool computer = IsComputer(p);
  if (p == 1 && !computer)
  {
    // Player 1 faces the other way, so the angle and the side spin are mirrored; straight ahead
    // becomes 0 instead of pi.
    angle = ENG_MATH_PI - angle;
    side = -side;
  }
  else if (p == 0 && computer)
    side = -side;
  if (!computer && match->play)
  {
    // A human's aim is relative to the camera, so its turn is added; a computer's aim is left as
    // it is. The sign flips for a nonzero view and again for player 1, so the two together cancel.
    const int view = MatchServicesOf(match)->scene->DrawnView();
    float camera = match->play->GetCameraAngle(view);
    if (view)
      camera = -camera;
    if (p == 1)
      camera = -camera;
    angle += camera;
  }
  const PhysicsSettings& ph = match->physics;
  // Full side spin bends the guide by pi / 5, or 36 degrees, and half of it by 18; the sign is
  // reversed.
  const float sideAngle = side * (-ENG_MATH_PI / 5.0f) / ph.shotInputLimitX;
  const float spinAngle =
    spin * (ENG_MATH_PI / 5.0f) / (spin < 0.0f ? ph.shotInputLimitYNegative : ph.shotInputLimitYPositive);
  Draw(player, angle, length * 0.15f * options.lengthScale, sideAngle, spinAngle, spin, valuesOnly);
  return 1;
}

void ControlIndicators::Rebuild(int p, float length, float sideAngle, float spinAngle, float spin)
{
  const PhysicsSettings& ph = match->physics;
  const float r = spin / (spin < 0.0f ? ph.shotInputLimitYNegative : ph.shotInputLimitYPositive);
  float c = 1.0f, b = 1.0f, a = 1.0f;
  if (r < 0.0f)
  {
    c = 1.0f - r;
    b = 1.0f + r;
    a = 1.0f + r;
  }
  else if (r > 0.0f)
  {
    c = 1.0f - r;
    b = 1.0f - r;
    a = 1.0f + r;
  }
  // Clamping leaves 1 for whatever rose above it. At the far end no spin gives (0.5, 1, 0.5), a
  // pale green, full negative spin (0.5, 0, 0), a red, and full positive spin (0, 0, 0.5), a blue.
  c = std::clamp(c, 0.0f, 1.0f);
  b = std::clamp(b, 0.0f, 1.0f);
  a = std::clamp(a, 0.0f, 1.0f);
  EngVector* vx = vertices[p];
  float(*col)[4] = colours[p];
  for (int o = 0; o < ROWS; ++o)
  {
    const float y = rowSpacing * length * float(o);
    const float w = widthStep * float(o);
    vx[2 * o] = {0.1f, y, 0.0f};
    vx[2 * o + 1] = {-0.1f, y, 0.0f};
    // Colour and opacity both grow from 0 at the bat to their full values at row 10, so the arrow
    // fades in.
    const float rgba[4] = {c * w * 0.5f, b * w, a * w * 0.5f, options.opacity * float(o) / 10.0f};
    std::copy(rgba, rgba + 4, col[2 * o]);
    std::copy(rgba, rgba + 4, col[2 * o + 1]);
  }
  vx[HEAD] = {0.2f, length, 0.0f};
  vx[HEAD + 1] = {-0.2f, length, 0.0f};
  vx[HEAD + 2] = {0.0f, length + 0.1f, 0.0f};
  for (int i = 0; i < 3; ++i)
    std::copy(col[2 * (ROWS - 1)], col[2 * (ROWS - 1)] + 4, col[HEAD + i]);

  // Bend the ribbon: it widens away from the bat, curls sideways by the side spin and up or down by
  // the top or back spin, more the further from the bat.
  const float cs = std::cos(sideAngle), ss = std::sin(sideAngle), cp = std::cos(spinAngle), sp = std::sin(spinAngle);
  // k is 0 at the bat and 1 at the ribbon's end, blending each vertex from its straight place to
  // its fully turned one. The half width 0.1 shrinks to 0.02 at the bat. Draw passes only lengths
  // above 0, which the division by length needs.
  for (int i = 0; i < GUIDE_VERTICES; ++i)
  {
    const EngVector v = vx[i];
    const float k = v.y / length;
    const float s = v.x * (0.8f * v.y + 0.2f);
    const float x1 = s * cs + v.y * ss;
    const float y1 = v.y * cs - s * ss;
    const float y2 = y1 * cp + v.z * sp;
    const float z2 = y1 * sp - v.z * cp;
    vx[i] = {s + k * (x1 - s), v.y + k * (y2 - v.y), v.z + k * (z2 - v.z)};
  }

  // The vertices and colours are already stored, so Vertices() and Colour() give the new shape
  // even without a triangle list.
  EngTriangleList* list = triangles[p];
  if (!list)
    return;
  auto corner = [&](unsigned t, unsigned k, int vertex) {
    _ColourRGBA colour;
    EngSetColourRGBA(&colour, col[vertex][0], col[vertex][1], col[vertex][2], col[vertex][3]);
    list->SetVertexColour(t, k, &colour);
  };
  auto triangle = [&](unsigned t, int v0, int v1, int v2) {
    list->SetPositions(t, vx[v0].x, vx[v0].y, vx[v0].z, vx[v1].x, vx[v1].y, vx[v1].z, vx[v2].x, vx[v2].y, vx[v2].z);
    corner(t, 0, v0);
    corner(t, 1, v1);
    corner(t, 2, v2);
  };
  // Each pair of neighbouring rows makes two triangles: rows 0 and 1 give 0, 1, 2 and 1, 3, 2.
  // That fills triangles 0..19, leaving 20 for the head.
  for (int o = 0; o + 1 < ROWS; ++o)
  {
    triangle(unsigned(2 * o), 2 * o, 2 * o + 1, 2 * o + 2);
    triangle(unsigned(2 * o + 1), 2 * o + 1, 2 * o + 3, 2 * o + 2);
  }
  triangle(GUIDE_TRIANGLES - 1, HEAD, HEAD + 1, HEAD + 2);
}

void ControlIndicators::Draw(char player, float angle, float length, float sideAngle, float spinAngle, float spin,
                             char valuesOnly)
{
  const int p = player & 1;
  // The send copy is updated before the valuesOnly test, so the peer gets the guide even when it
  // is not drawn here.
  if (p == 0 && match->gameType == GAME_TYPE_NETWORK)
  {
    if (length <= 0.0f)
    {
      ClearSendCopy();
      return;
    }
    sendCopy = {angle, length, sideAngle, spinAngle, spin};
    sendCopySet = 1;
  }
  if (valuesOnly || length <= 0.0f)
    return;
  const float values[4] = {angle, length, sideAngle, spinAngle};
  // Only lengths above 0 get this far, so the -1 written by CreateGraphics cannot match and the
  // first draw afterwards rebuilds.
  if (!std::equal(values, values + 4, cached[p]))
  {
    std::copy(values, values + 4, cached[p]);
    Rebuild(p, length, sideAngle, spinAngle, spin);
  }
  EngTriangleList* list = triangles[p];
  EngDevice* device = EngDeviceGetCurrent();
  if (!list || !list->IsCreated() || !device)
    return;
  const EngVector& bat = match->objects[p].position;
  EngMatrix world, move;
  // The arrow is built from the origin along positive y, so an angle of pi means no turn; it is
  // then moved to the bat.
  world.SetRotationZ(ENG_MATH_PI - angle);
  move.SetTranslation(bat.x, bat.y, bat.z);
  world.Multiply(&move);
  device->SetTransformMatrix(&world);
  // Without the depth test the table cannot hide the arrow, and showing both sides keeps it
  // visible where the bend turns it over.
  device->TurnOffZBuffer();
  device->TurnOffLighting();
  device->ShowTwoSidedPolygons(true);
  device->EnableBlendingType(0);
  list->DrawAll();
  // The device keeps its states between draws, so the four changes are undone here.
  device->ShowTwoSidedPolygons(false);
  device->DisableBlending();
  device->TurnOnZBuffer();
  device->TurnOnLighting();
}
