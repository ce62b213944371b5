// CupEffect.cpp - the trophy's particle effects (see CupEffect.h).
#include "CupEffect.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngParticles.h"
#include "EngTexture.h"
#include "EngWindow.h"

#include <new>

namespace
{
// Runs the particle effect around a trophy in a league and a tournament variant, chosen by a style
// record that also selects the row of differing values. SetupParameters fills the parameter
// record, CreateSystem builds a particle system from it, and Tick feeds that system a running
// total of time and rebuilds it when it reports 0. CupEffectShow owns one effect and its texture,
// takes these steps in order and undoes them on failure or stop.
const CupEffectStyle kLeagueStyle = {
  "LeagueCupEffect::LeagueCupEffect", {0.563165f, 0.425568f, 0.763074f}, 3.059103f, 303, false};
const CupEffectStyle kTourStyle = {
  "TourCupEffect::TourCupEffect", {2.20681f, 1.66762f, 2.99017f}, 3.46093f, 498, true};

void Set3(float* out, float a, float b, float c)
{
  out[0] = a;
  out[1] = b;
  out[2] = c;
}

// The values in which the two effects differ, one row each (league, tournament); SetupParameters sets
// the rest, and every field named in neither stays 0.
struct EffectValues
{
  unsigned emissionRate;
  float minEmissionGap;
  int attract[3];  // x, y, z
  float attractionMin, attractionMax;
  float startColourA[3];
  float startAlpha, endAlpha, startSize, endSize;
  char spreadShape;
  float spreadDivisor, spreadMin, spreadMax;
  float emitterHeight;
  float velocityScale[2];
  float acceleration[2];
};

// SetupParameters picks row 1 for a tournament style and row 0 otherwise, so the rows must not be
// swapped.
constexpr EffectValues kEffectValues[2] = {
  {.emissionRate = 101, .minEmissionGap = 0.011536f, .attract = {1, 1, 0},
   .attractionMin = 0.165067f, .attractionMax = 0.165067f, .startColourA = {0.124536f, 0.09559f, 0.293388f},
   .startAlpha = 0.222308f, .endAlpha = 1.0f, .startSize = 0.0f, .endSize = 0.259805f,
   .spreadShape = 2, .spreadDivisor = 1.93972f, .spreadMin = -0.5f, .spreadMax = 0.5f,
   .emitterHeight = 0.276593f, .velocityScale = {0.0f, 0.0f}, .acceleration = {0.289602f, 0.550671f}},
  {.emissionRate = 68, .minEmissionGap = 0.013947f, .attract = {1, 0, 0},
   .attractionMin = -0.133f, .attractionMax = 0.09466f, .startColourA = {0.293388f, 0.283969f, 0.09559f},
   .startAlpha = 1.0f, .endAlpha = 1.0f, .startSize = 0.029462f, .endSize = 0.858999f,
   .spreadShape = 1, .spreadDivisor = 50.0f, .spreadMin = -0.699741f, .spreadMax = 0.299706f,
   .emitterHeight = 0.127658f, .velocityScale = {-0.025858f, 0.377129f}, .acceleration = {0.0f, 0.0f}},
};

// Must run after the record has been reset, or the reset would wipe these values.
void Fill(_EngParticleSystemParms* p, const EffectValues& v)
{
  p->emissionRate = v.emissionRate;
  p->minEmissionGap = v.minEmissionGap;
  p->attractX = v.attract[0];
  p->attractY = v.attract[1];
  p->attractZ = v.attract[2];
  p->attractionMin = v.attractionMin;
  p->attractionMax = v.attractionMax;
  Set3(p->startColourA, v.startColourA[0], v.startColourA[1], v.startColourA[2]);
  p->startAlpha = v.startAlpha;
  p->endAlpha = v.endAlpha;
  p->startSize = v.startSize;
  p->endSize = v.endSize;
  p->spreadShape = v.spreadShape;
  p->spreadDivisor = v.spreadDivisor;
  p->spreadMin = v.spreadMin;
  p->spreadMax = v.spreadMax;
  p->emitter = {0.0f, v.emitterHeight, 0.0f};
  p->velocityScale[0] = v.velocityScale[0];
  p->velocityScale[1] = v.velocityScale[1];
  p->acceleration[0] = v.acceleration[0];
  p->acceleration[1] = v.acceleration[1];
}
}  // namespace

// ================================================================================================
// The effect
// ================================================================================================
CupEffect::CupEffect(const CupEffectStyle& style_) : style(style_)
{
  // The record gets its values only in SetupParameters, which must therefore run before
  // CreateSystem: that method checks just that the record exists.
  parms = static_cast<_EngParticleSystemParms*>(EngMalloc(sizeof(_EngParticleSystemParms), style.allocationName, 1));
  for (int i = 0; i < 3; ++i)
    drawScale[i] = style.drawScale[i];
}

CupEffect::~CupEffect() { Release(); }

LeagueCupEffect::LeagueCupEffect() : CupEffect(kLeagueStyle) {}
TourCupEffect::TourCupEffect() : CupEffect(kTourStyle) {}

// The system goes before the record it was created from. Clearing both pointers lets this run
// twice, as it does when CupEffectShow::Stop calls it and the destructor follows. Only the
// constructor allocates the record, so a released effect cannot be set up again.
void CupEffect::Release()
{
  if (system)
  {
    system->Destroy(1);
    delete system;
    system = nullptr;
  }
  if (parms)
  {
    EngFree(parms, 1, ENG_FN);
    parms = nullptr;
  }
}

int CupEffect::MaxParticlesFor(int count, int particleFactor)
{
  if (count == 0)
    return particleFactor;
  // Multiplying before dividing keeps small budgets from rounding to 0: a count of 50 with factor
  // 303 gives 15150 / 100 = 151, while 50 / 100 taken first would give 0.
  const int n = count * particleFactor / 100;
  return n < 1 ? 1 : n;
}

int CupEffect::MaxParticles() const { return MaxParticlesFor(count, style.particleFactor); }

bool CupEffect::SetupParameters(int count_, float lifeFactor, EngTexture* texture)
{
  if (!parms)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // MaxParticles reads the stored count later, when the system is created. Resetting the whole
  // record next keeps values of an earlier setup from surviving a repeated call.
  count = count_;
  *parms = _EngParticleSystemParms{};
  _EngParticleSystemParms* p = parms;
  p->burstCount = 0;
  p->tickCount = 0;
  p->emissionMode = 2;
  // A texture whose image failed to load becomes null here, which lets CupEffectShow::Start carry
  // on after a failed load.
  p->texture = texture && texture->IsCreated() ? texture : nullptr;
  p->useColours = 1;
  p->fadeIn = 0;
  p->blendMode = 0;
  // Both bounds are equal, so the life does not vary between particles. A factor of 0.5 gives the
  // league effect about 1.53 seconds.
  p->lifeMin = p->lifeMax = lifeFactor == 0.0f ? style.baseLife : style.baseLife * lifeFactor;
  p->speed = 2.91257f;
  p->attractionOn = 1;
  Set3(p->startColourB, 0.115702f, 0.115702f, 0.115702f);
  p->startColourRandom = 1;
  p->endColourRandom = 0;
  p->directionCone = 360.0f;
  p->depthFlag = 1;
  p->twoSided = 0;
  Fill(p, kEffectValues[style.tournament ? 1 : 0]);
  return true;
}

bool CupEffect::CreateSystem(char advance, char recreate)
{
  if (!parms)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The test is for the object, not for a created system: after DestroySystem the object is still
  // there, so a call without recreate is refused then as well.
  if (system)
  {
    if (!recreate)
    {
      DebugError(ENG_FN, "System already created");
      return false;
    }
    system->Destroy(1);
    delete system;
    system = nullptr;
  }
  system = new (std::nothrow) EngParticles();
  if (!system)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return false;
  }
  // If Create fails, the object stays in place uncreated. Tick and Render then report NSTP, and
  // another attempt needs recreate.
  const bool made = system->Create(MaxParticles(), parms, 1) != 0;
  time = 0.0f;
  if (made && advance)
  {
    system->Tick(0.1f, 1);
    // Keeps the running total in step with the system. With a frame of 0.02 seconds the next Tick
    // passes 0.12; without this line it would pass 0.02, a time before the one already reached.
    time = 0.1f;
  }
  return made;
}

void CupEffect::Tick(char)
{
  if (!system || !system->IsCreated())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  time += EngMainFrameTime;
  // Restart replaces the system object and sets the time back to 0.1, so a pointer taken from
  // GetSystem must not be kept across a Tick.
  if (system->Tick(time, 0) == 0)
    Restart();
}

void CupEffect::Render(char ownTransform, char in2D, char, char transformMode, const void*, float factor)
{
  if (!system || !system->IsCreated())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  if (in2D)
    device->PrepareFor2D(true);
  // Without its own transform the effect is drawn under whatever transform the device holds, and
  // transformMode is ignored. The push and pop leave the caller's matrix as it was.
  if (ownTransform)
  {
    device->PushTransformMatrix();
    if (transformMode == 2)
      device->SetTransformMatrixScale(drawScale[0] * EngScreenWidthFactor, drawScale[1], drawScale[2]);
    else if (transformMode == 1)
      device->SetTransformMatrixScale(drawScale[0], drawScale[1], drawScale[2]);
    else
      device->ResetTransformMatrix();
    system->Render(factor);
    device->PopTransformMatrix();
  }
  else
    system->Render(factor);
  if (in2D)
    device->RestoreAfter2D();
}

void CupEffect::DestroySystem(char releaseGraphics)
{
  if (!system)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // The object itself remains, so GetSystem still returns it; Release deletes it.
  system->Destroy(releaseGraphics);
}

// ================================================================================================
// The display of a won competition
// ================================================================================================
bool CupEffectShow::Start()
{
  // Both pointers are overwritten below, so a running effect and its texture would be lost without
  // this.
  Stop();
  texture = new (std::nothrow) EngTexture();
  if (texture && !texture->LoadFromFile(CUP_EFFECT_TEXTURE_FILE, 1, 2, 0))
    DebugError(ENG_FN, "Cup texture <%s> not loaded", CUP_EFFECT_TEXTURE_FILE);
  if (tournament)
    effect = new (std::nothrow) TourCupEffect();
  else
    effect = new (std::nothrow) LeagueCupEffect();
  // The checks stop at the first failing step, and Stop then removes whatever was made, so
  // IsRunning is false after a failure. A budget of 100 yields the full particle factor: 303 for
  // the league, 498 for a tournament.
  if (!effect || !effect->SetupParameters(100, 1.0f, texture) || !effect->CreateSystem(1, 1))
  {
    Stop();
    return false;
  }
  return true;
}

void CupEffectShow::Stop()
{
  // The effect goes first because its parameter record points at the texture.
  if (effect)
  {
    if (effect->GetSystem())
      effect->DestroySystem(1);
    effect->Release();
    delete effect;
    effect = nullptr;
  }
  if (texture)
  {
    texture->Destroy();
    delete texture;
    texture = nullptr;
  }
}

void CupEffectShow::Tick()
{
  if (effect)
    effect->Tick(1);
}

void CupEffectShow::Render(float factor)
{
  if (effect)
    effect->Render(1, 1, 1, 2, nullptr, factor);
}
