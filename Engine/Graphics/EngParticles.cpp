// EngParticles.cpp - the particle system's life cycle, emission and simulation, and its render states
// (the quads themselves are written and drawn in EngParticlesGL.cpp).
//
//   1. Life cycle
//   2. Tick: oscillation, ageing, emission
//   3. One particle: creation and update
//   4. Render
#include "EngParticles.h"

#include "EngBlend.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngRandom.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// "No spread entries" is logged at most this often in a run.
constexpr int kSpreadWarnings = 3;
// Shared by all particle systems, so the limit is for the whole run and not per system.
int g_spreadWarningsLeft = kSpreadWarnings;

// For directionCone, the one angle given in degrees; the other angles of the record are radians.
constexpr float kDegreesToRadians = ENG_MATH_PI / 180.0f;

// The value of an oscillation function at angle (0 for functions without a meaning).
float Oscillation(char function, float angle)
{
  switch (function)
  {
  case 1: return sinf(angle);
  case 2: return cosf(angle);
  case 3: return tanf(angle);
  case 4: return sinf(angle) * sinf(angle);
  case 5: return -sinf(angle) * sinf(angle);
  default: return 0.0f;
  }
}

// Without a valid box the vector is zero, which for rates and acceleration means no effect.
void RandomPointOrZero(char valid, const float* box, _Vector3d* out)
{
  if (valid)
    EngMathRandomPointInBox(out, box);
  else
    *out = {0, 0, 0};
}

// Works on its own copy of value, so limiting a field of the record never changes the record.
float Limited(float value, float min, float max) { return *EngMiscLimitFloat(&value, min, max); }

// Turns v in place about the origin of its space; rates holds yaw, pitch and roll in x, y and z,
// and scale is the time step.
void Rotate(_Vector3d* v, const _Vector3d& rates, float scale)
{
  EngMatrix m;
  EngParticlesYawPitchRoll(&m, rates.x * scale, rates.y * scale, rates.z * scale);
  m.TransformPoint(v->x, v->y, v->z, v);
}
}  // namespace

// The three turns do not commute, so another order gives another orientation for the same angles.
EngMatrix* EngParticlesYawPitchRoll(EngMatrix* out, float yaw, float pitch, float roll)
{
  EngMatrix r;
  out->SetRotationZ(roll);
  out->Multiply(r.SetRotationX(pitch));
  out->Multiply(r.SetRotationY(yaw));
  return out;
}

void EngParticles::TestResetSpreadWarnings() { g_spreadWarningsLeft = kSpreadWarnings; }

// ================================================================================================
// 1. Life cycle
// ================================================================================================
EngParticles::EngParticles() { memset(&parms, 0, sizeof(parms)); }

EngParticles::~EngParticles()
{
  // Tested before Destroy, which releases the buffer. As Destroy is called with 0, its own message
  // about the buffer follows this one.
  if (array.Exists())
    DebugError(ENG_FN, "Graphics not destroyed.");
  Destroy(0);
}

// The arguments and the recreate flag are checked before anything is changed, so a call refused
// for them leaves a running system as it was. With recreate the old system is gone before the new
// pool is allocated, and a failed allocation leaves none.
char EngParticles::Create(int maximum, const _EngParticleSystemParms* newParms, char recreate)
{
  if (!newParms)
  {
    DebugError(ENG_FN, "No parms");
    return 0;
  }
  if (maximum <= 0 || maximum > ENG_PARTICLES_MAX)
  {
    DebugError(ENG_FN, "Bad num max particles [%d]", maximum);
    return 0;
  }
  if (created)
  {
    if (!recreate)
    {
      DebugError(ENG_FN, "System already created");
      return 0;
    }
    Destroy(1);
  }
  parms = *newParms;
  // The table is the caller's; the system keeps its own copy so that it may be freed after Create.
  if (parms.spreadTable && parms.spreadTableCount)
    spreadCopy.assign(parms.spreadTable, parms.spreadTable + parms.spreadTableCount);
  else
    spreadCopy.clear();
  // The record must point into spreadCopy, never at the caller's table. The pointer holds because
  // the vector is changed only by Create and Destroy.
  parms.spreadTable = spreadCopy.empty() ? nullptr : spreadCopy.data();
  parms.spreadTableCount = unsigned(spreadCopy.size());
  maxParticles = maximum;
  // Makes the emitter's path start where the emitter is; otherwise the first particles could be
  // placed on a line from (0, 0, 0).
  previousEmitter = parms.emitter;

  pool = static_cast<_EngParticle*>(EngMalloc(unsigned(sizeof(_EngParticle) * size_t(maximum)), "EngParticles::Create", 1));
  if (!pool)
  {
    maxParticles = 0;
    return 0;
  }
  created = 1;
  InitAllParticles();
  // Overwrites the Valid bytes the caller passed. The boxes are judged once, here: a box changed
  // later through GetParms keeps its old verdict. The same goes for oscillationOn below.
  parms.velocityScaleValid = EngMathIsBoxValid(parms.velocityScale);
  parms.accelerationValid = EngMathIsBoxValid(parms.acceleration);
  parms.orbitValid = EngMathIsBoxValid(parms.orbit);
  parms.spinValid = EngMathIsBoxValid(parms.spin);
  parms.velocityTurnValid = EngMathIsBoxValid(parms.velocityTurn);
  parms.oscillationOn =
    (parms.oscillationFunction[0] || parms.oscillationFunction[1] || parms.oscillationFunction[2]) ? 1 : 0;
  // Optional: the result is not checked, and the simulation runs without graphics.
  if (EngDeviceGetCurrent())
    CreateGraphics();
  return 1;
}

void EngParticles::Destroy(char releaseGraphics)
{
  if (pool && !created)
    DebugError(ENG_FN, "EngParticles exist, but not created");
  EngFree(pool, 0, ENG_FN);
  pool = nullptr;
  if (!releaseGraphics && array.Exists())
    DebugError(ENG_FN, "Vertex buffer was not released.");
  // Released in either case: a buffer nobody points to any more would only be lost.
  DestroyGraphics();
  maxParticles = 0;
  memset(&parms, 0, sizeof(parms));
  spreadCopy.clear();
  created = 0;
  live = 0;
  // A system created again starts its clock at 0, so the step of its first Tick is the whole time
  // passed in.
  lastTick = lastEmission = remainder = 0;
  previousEmitter = {0, 0, 0};
  stepWarned = 0;
}

char EngParticles::InitAllParticles()
{
  if (!pool)
    return 0;
  memset(pool, 0, sizeof(_EngParticle) * size_t(maxParticles));
  // Needed after the memset, because an age of 0 marks a living particle.
  for (int i = 0; i < maxParticles; ++i)
    pool[i].age = -1.0f;
  return 1;
}

// Uses the same test as Tick but also sees particles emitted since the last ageing Tick, which
// live does not include yet.
int EngParticles::CountLive() const
{
  int n = 0;
  for (int i = 0; pool && i < maxParticles; ++i)
    n += pool[i].age > -1.0f;
  return n;
}

// ================================================================================================
// 2. Tick
// ================================================================================================
char EngParticles::Tick(float time, char mode)
{
  if (!created || !pool)
    return -1;
  const int extra = mode ? parms.burstCount : parms.tickCount;
  // Taken before lastTick moves below. A burst leaves lastTick alone, so its step runs from the
  // last ageing Tick.
  const float step = time - lastTick;

  for (int axis = 0; axis < 3; ++axis)
  {
    if (parms.oscillationFunction[axis] <= 0)
      continue;
    float& angle = parms.oscillationAngle[axis];
    // Kept near 0 to 2 pi by taking off or adding one turn per Tick; negative speeds run
    // backwards. For example 6.2 + 0.2 = 6.4 wraps to about 0.117.
    angle += parms.oscillationSpeed[axis][0] * step;
    if (angle > ENG_MATH_TWO_PI)
      angle -= ENG_MATH_TWO_PI;
    else if (angle < 0.0f)
      angle += ENG_MATH_TWO_PI;
  }

  // Only here do particles age and move, and only here does the last tick time change.
  if (mode == 0 && (parms.emissionMode == 1 || parms.emissionMode == 2))
  {
    lastTick = time;
    live = 0;
    for (int i = 0; i < maxParticles; ++i)
      if (pool[i].age > -1.0f && UpdateParticle(&pool[i], step))
        ++live;
    // This answer comes before any emission, so a mode 2 system with an empty pool is not refilled
    // by Ticks with mode 0. A burst has to start it.
    if (live == 0)
      return 0;
  }

  // A system with emission mode 1 emits for a Tick mode of exactly 1; with emission modes 0 and 2
  // every Tick that gets this far may emit.
  const bool emit = mode == 1 || parms.emissionMode == 0 || parms.emissionMode == 2;
  if (!emit)
    return 1;
  // lastEmission is 0 until something was emitted, so the first emission is never held back. An
  // emission refused here also drops its burstCount or tickCount.
  if (lastEmission > 0.0f && time - lastEmission < parms.minEmissionGap)
    return 1;
  // Written as a negation so that a NaN step is refused too. A burst therefore needs a later time
  // than the last ageing Tick.
  if (!(step > 0.0f))
  {
    // Every particle would be refused ("time counter<= 0"): emit nothing and say so once.
    if (!stepWarned)
      DebugError(ENG_FN, "Time step <= 0 (%f) - nothing emitted", double(step));
    stepWarned = 1;
    return 1;
  }
  lastEmission = time;
  // The fraction left over is carried to the next emission, so low rates still come out right. At
  // 30 per second, a step of 0.05, a remainder of 0.25 and no extra, amount is 1.75: one particle
  // now and 0.75 kept; the next such Tick has 2.25 and makes two.
  float amount = float(parms.emissionRate) * step + remainder + float(extra);
  // The cap is a whole number, so it leaves no remainder: the surplus is dropped, not saved up. It
  // also keeps the conversion to int in range.
  if (amount > float(maxParticles))
    amount = float(maxParticles);
  const int n = amount > 0.0f ? int(amount) : 0;
  remainder = amount - float(n);
  if (n == 0)
  {
    // No particle is made, so the path start is moved on here; the next particle then covers only
    // the emitter's latest movement.
    previousEmitter = parms.emitter;
    return 1;
  }
  int made = 0;
  // Takes the first free slots in pool order. When fewer than n are free, the rest of the emission
  // is dropped.
  for (int i = 0; i < maxParticles && made < n; ++i)
  {
    if (pool[i].age <= -1.0f)
    {
      CreateParticle(step, &pool[i]);
      ++made;
    }
  }
  return 1;
}

// ================================================================================================
// 3. One particle
// ================================================================================================
char EngParticles::CreateParticle(float step, _EngParticle* p)
{
  // A particle's draws are the show's (EngRandom.h): a match's do not depend on the frames drawn.
  const EngMiscShowRandScope show;
  if (!p)
  {
    DebugError(ENG_FN, "No EngParticle");
    return 0;
  }
  if (!created || !pool)
  {
    DebugError(ENG_FN, "Bad Parent");
    return 0;
  }
  if (parms.spreadDivisor <= 0.0f)
  {
    DebugError(ENG_FN, "Parent spread factor <= 0");
    return 0;
  }
  // The step divides the emitter's movement below, so zero must not get through.
  if (step <= 0.0f)
  {
    DebugError(ENG_FN, "time counter<= 0");
    return 0;
  }

  // Takes the slot. It comes after the checks, so a refused call leaves the slot free.
  p->age = 0;
  parms.baseLife = EngMiscRandFloatBetween(parms.lifeMin, parms.lifeMax, 0);
  // The lower limit keeps the divisions by life below from dividing by zero.
  p->life = Limited(parms.baseLife, 0.001f, 10000.0f);

  RandomPointOrZero(parms.accelerationValid, parms.acceleration, &p->acceleration);
  // The velocity is multiplied by this vector further down, so without a valid velocityScale box
  // the particle starts at rest.
  RandomPointOrZero(parms.velocityScaleValid, parms.velocityScale, &p->velocityScale);
  RandomPointOrZero(parms.orbitValid, parms.orbit, &p->orbitRates);
  RandomPointOrZero(parms.velocityTurnValid, parms.velocityTurn, &p->turnRates);
  RandomPointOrZero(parms.spinValid, parms.spin, &p->spinRates);

  float* colour[3] = {&p->colour.red, &p->colour.green, &p->colour.blue};
  float* rate[3] = {&p->colourRate.red, &p->colourRate.green, &p->colourRate.blue};
  for (int c = 0; c < 3; ++c)
  {
    // The random draw sorts its two limits, so startColourA may be above startColourB. The order
    // of draws in this method is part of what a seeded run repeats; moving one changes those after
    // it.
    const float a = parms.startColourA[c], b = parms.startColourB[c];
    *colour[c] = Limited(parms.startColourRandom ? EngMiscRandFloatBetween(fminf(a, b), fmaxf(a, b), 0) : a, 0, 1);
  }
  p->colour.alpha = 1.0f;
  p->plainColour = {1, 1, 1, 1};
  // Needs the start colour and life from above. The rate brings the channel to its end value when
  // the age reaches life: from 0.2 to 1.0 over 4 seconds is 0.2 per second.
  for (int c = 0; c < 3; ++c)
  {
    const float end = parms.endColourRandom ? EngMiscRandFloatBetween(parms.endColourA[c], parms.endColourB[c], 0)
                                            : parms.endColourA[c];
    *rate[c] = (end - *colour[c]) / p->life;
  }
  p->colourRate.alpha = 0;

  p->alpha = Limited(parms.startAlpha, 0, 1);
  p->alphaRate = (parms.endAlpha - p->alpha) / p->life;
  p->size = Limited(parms.startSize, 0.0001f, 10000.0f);
  p->sizeRate = (parms.endSize - p->size) / p->life;

  // Somewhere on the emitter's path since the last emission.
  const float from[3] = {previousEmitter.x, previousEmitter.y, previousEmitter.z};
  const float to[3] = {parms.emitter.x, parms.emitter.y, parms.emitter.z};
  // Each axis gets its own draw. With the emitter moved from 2 to 6 in a step of 0.1, a draw of
  // 0.025 gives 2 + 4 / 0.1 * 0.025 = 3.
  float* position[3] = {&p->position.x, &p->position.y, &p->position.z};
  for (int i = 0; i < 3; ++i)
    *position[i] = from[i] + (to[i] - from[i]) / step * EngMiscRandFloat(step, 0);
  AddSpread(&p->position);
  // The first particle of an emission uses up the path: for the later ones from and to are equal,
  // and they start at the emitter before spread and oscillation.
  previousEmitter = parms.emitter;
  p->previousPosition = p->position;

  // The cone opens along +x: a2 is the angle away from that axis and a1 the turn around it. With
  // a2 at 30 degrees, speed 2 and scales of 1, x gets 1.73 and y and z share a length of 1
  // according to a1.
  const float a1 = EngMiscRandFloat(ENG_MATH_TWO_PI, 0);
  const float a2 = EngMiscRandFloat(parms.directionCone, 0) * kDegreesToRadians;
  const float speed = Limited(parms.speed, 0.001f, 10000.0f);
  p->velocity = {cosf(a2) * p->velocityScale.x * speed, cosf(a1) * sinf(a2) * p->velocityScale.y * speed,
                 sinf(a1) * sinf(a2) * p->velocityScale.z * speed};
  p->attraction = EngMiscRandFloatBetween(parms.attractionMin, parms.attractionMax, 0);

  // Oscillation moves only the starting point, not the flight. The angles are advanced by Tick, so
  // all particles of one emission get the same shift: amplitude 3 with function 1 at a quarter
  // turn adds 3.
  if (parms.oscillationOn)
  {
    for (int axis = 0; axis < 3; ++axis)
      if (parms.oscillationFunction[axis] > 0)
        *position[axis] +=
          parms.oscillationAmplitude[axis][0] * Oscillation(parms.oscillationFunction[axis], parms.oscillationAngle[axis]);
  }
  // While this is set, UpdateParticle uses fadeInAlpha, and the alpha and alphaRate computed above
  // wait.
  p->fadingIn = parms.fadeIn;
  p->fadeInAlpha = 0;
  return 1;
}

// The spread offset of shape 0..8 (d the divisor, lo / hi the range).
void EngParticles::AddSpread(_Vector3d* p)
{
  // CreateParticle has already refused a divisor of 0 or less, so the divisions below are sound.
  const float d = parms.spreadDivisor, lo = parms.spreadMin, hi = parms.spreadMax;
  auto between = [&] { return EngMiscRandFloatBetween(lo, hi, 0); };
  switch (parms.spreadShape)
  {
  case 0:
    p->x += between() / d;
    p->y += between() / d;
    p->z += between() / d;
    break;
  case 1:
  case 2:
  {
    // A disc (shape 1) or the rim of a circle (shape 2) in the x-y plane around the starting
    // point. Only the width of the range counts: lo -1, hi 3 and d 2 give a radius of 2. The disc
    // draws its radius evenly, so it is denser towards the middle.
    const float angle = EngMiscRandFloat(ENG_MATH_TWO_PI, 0);
    const float radius = parms.spreadShape == 1 ? EngMiscRandFloat((hi - lo) / d, 0) : (hi - lo) / d;
    p->x += cosf(angle) * radius;
    p->y += sinf(angle) * radius;
    break;
  }
  case 3:
    // The outline of a square in x and y: one draw picks the side, a second the place along it.
    // With lo -1, hi 1 and d 2 the sides lie at -0.5 and 0.5.
    switch (EngMiscRand() % 4)
    {
    case 0: p->x += lo / d, p->y += between() / d; break;
    case 1: p->x += hi / d, p->y += between() / d; break;
    case 2: p->x += between() / d, p->y += lo / d; break;
    default: p->x += between() / d, p->y += hi / d; break;
    }
    break;
  // Shapes 4 to 7 spread along x, along y, over x and z, and over y and z, with a separate draw
  // for each axis.
  case 4: p->x += EngMiscRandFloatBetween(lo, hi, 1) / d; break;
  case 5: p->y += EngMiscRandFloatBetween(lo, hi, 1) / d; break;
  case 6:
    p->x += EngMiscRandFloatBetween(lo, hi, 1) / d;
    p->z += EngMiscRandFloatBetween(lo, hi, 1) / d;
    break;
  case 7:
    p->y += EngMiscRandFloatBetween(lo, hi, 1) / d;
    p->z += EngMiscRandFloatBetween(lo, hi, 1) / d;
    break;
  case 8:
    // Width and height are divisors and must be above 0. A table with a single entry counts as
    // none.
    if (parms.spreadTableCount > 1 && parms.spreadTable && parms.spreadTableWidth > 0 && parms.spreadTableHeight > 0)
    {
      const _EngParticleSpreadEntry& e = parms.spreadTable[unsigned(EngMiscRand()) % parms.spreadTableCount];
      // Maps the picture point linearly onto lo..hi. With a table x of 0, width 100, entry x 25,
      // lo -2, hi 2 and d 1 the offset is -2 + 0.25 * 4 = -1.
      p->x += (lo + float(e.x - parms.spreadTableX) / float(parms.spreadTableWidth) * (hi - lo)) / d;
      p->y += (lo + float(e.y - parms.spreadTableY) / float(parms.spreadTableHeight) * (hi - lo)) / d;
    }
    else if (g_spreadWarningsLeft > 0)
    {
      // The particle is still created, without an offset; once the count is used up this happens
      // silently.
      --g_spreadWarningsLeft;
      DebugError(ENG_FN, "No spread entries");
    }
    break;
  default: break;
  }
}

char EngParticles::UpdateParticle(_EngParticle* p, float step)
{
  if (!created || !pool)
  {
    DebugError(ENG_FN, "Bad Parent");
    return 0;
  }
  if (!p)
    return 0;
  p->age += step;
  // A particle dies as soon as its age equals its life. The negated test also frees a slot whose
  // age has become NaN.
  if (!(p->age < p->life))
  {
    p->age = -1.0f;
    return 0;
  }
  p->previousPosition = p->position;
  // Moves with the velocity from before this step's acceleration. With velocity 2, acceleration 10
  // and a step of 0.1 the particle moves 0.2 and then has velocity 3; swapping the blocks would
  // move it 0.3.
  p->position.x += p->velocity.x * step;
  p->position.y += p->velocity.y * step;
  p->position.z += p->velocity.z * step;
  p->velocity.x += p->acceleration.x * step;
  p->velocity.y += p->acceleration.y * step;
  p->velocity.z += p->acceleration.z * step;

  if (parms.attractionOn)
  {
    _Vector3d towards = {parms.attractX ? parms.emitter.x - p->position.x : 0.0f,
                         parms.attractY ? parms.emitter.y - p->position.y : 0.0f,
                         parms.attractZ ? parms.emitter.z - p->position.z : 0.0f};
    // Only the direction is kept, so the pull does not depend on the distance. An axis that is
    // switched off contributes 0, and the emitter's present position is used, so particles follow
    // a moving one.
    EngMathNormalise3d(&towards);
    p->velocity.x += towards.x * p->attraction * step;
    p->velocity.y += towards.y * p->attraction * step;
    p->velocity.z += towards.z * p->attraction * step;
  }
  // Orbits about the origin of the particles' coordinates, not about the emitter. It changes only
  // the position; the velocity has its own turn below.
  if (parms.orbitValid)
    Rotate(&p->position, p->orbitRates, step);
  if (parms.velocityTurnValid)
    Rotate(&p->velocity, p->turnRates, step);

  p->colour.red += p->colourRate.red * step;
  p->colour.green += p->colourRate.green * step;
  p->colour.blue += p->colourRate.blue * step;
  p->size += p->sizeRate * step;

  if (p->fadingIn)
  {
    // Adding the step itself gives the rise of 1 per second: a startAlpha of 0.5 is reached after
    // half a second.
    p->fadeInAlpha += step;
    if (p->fadeInAlpha >= parms.startAlpha)
    {
      p->fadingIn = 0;
      p->alpha = p->fadeInAlpha;
      // The fade-in used up part of the life, so the rate is worked out again for the rest: from
      // 0.5 to 0 with 2 seconds left is -0.25 per second.
      if (p->life > p->age)
        p->alphaRate = (parms.endAlpha - p->alpha) / (p->life - p->age);
    }
  }
  else
    p->alpha += p->alphaRate * step;
  // Both colours carry the same alpha, so the particle fades alike whether or not its own colour
  // is used.
  p->colour.alpha = p->plainColour.alpha = p->fadingIn ? p->fadeInAlpha : p->alpha;

  // A negative end colour can take a channel below 0. Only this side is limited here.
  p->colour.red = fmaxf(p->colour.red, 0.0f);
  p->colour.green = fmaxf(p->colour.green, 0.0f);
  p->colour.blue = fmaxf(p->colour.blue, 0.0f);
  return 1;
}

// ================================================================================================
// 4. Render
// ================================================================================================
char EngParticles::Render(float alphaScale)
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device || !created || !pool)
    return 0;
  // Remembers whether the depth test was really switched off, so that it is switched on again only
  // then. Lighting is handled the same way.
  const bool depthOff = !parms.depthFlag && device->TurnOffZBufferIfOn();
  const bool lightingOff = device->TurnOffLightingIfOn();
  const bool twoSided = parms.twoSided != 0;
  const bool cullChanged = twoSided != device->IsShowingTwoSidedPolygons();
  if (cullChanged)
    device->ShowTwoSidedPolygons(twoSided);

  // Blending modes 0..5 as (source, destination) factors.
  const int* const kModes[6][2] = {
    {&EngBlendSrcAlpha, &EngBlendOne},         {&EngBlendDestColour, &EngBlendOne},
    {&EngBlendInvDestColour, &EngBlendSrcColour}, {&EngBlendZero, &EngBlendInvSrcColour},
    {&EngBlendSrcAlpha, &EngBlendInvSrcAlpha}, {&EngBlendSrcAlphaSat, &EngBlendInvSrcAlpha},
  };
  // The range check guards the index into kModes.
  if (parms.blendMode >= 0 && parms.blendMode < 6)
    device->SetBlendingFactors(*kModes[int(parms.blendMode)][0], *kModes[int(parms.blendMode)][1]);
  else
    device->EnableBlendingType(99);  // refused by the device with its message; blending stays as it was

  // With another device type nothing is drawn, but the states are still set and put back and the
  // answer is 1.
  if (EngMainGetDeviceType() == ENG_DEVICE_MAIN)
    Render_GL(alphaScale);

  // Culling has two states and was changed only because it differed, so the opposite of twoSided
  // is the former setting.
  if (cullChanged)
    device->ShowTwoSidedPolygons(!twoSided);
  // Blending is switched off whatever it was before; the caller's blending is not restored.
  device->DisableBlending();
  if (depthOff)
    device->TurnOnZBuffer();
  if (lightingOff)
    device->TurnOnLighting();
  return 1;
}
