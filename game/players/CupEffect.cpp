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

// The record of each effect; every field not set here stays 0.
void FillLeague(_EngParticleSystemParms* p)
{
  p->emissionRate = 101;
  p->minEmissionGap = 0.011536f;
  p->attractX = 1;
  p->attractY = 1;
  p->attractZ = 0;
  p->attractionMin = p->attractionMax = 0.165067f;
  Set3(p->startColourA, 0.124536f, 0.09559f, 0.293388f);
  p->startAlpha = 0.222308f;
  p->endAlpha = 1.0f;
  p->startSize = 0.0f;
  p->endSize = 0.259805f;
  p->spreadShape = 2;
  p->spreadDivisor = 1.93972f;
  p->spreadMin = -0.5f;
  p->spreadMax = 0.5f;
  p->emitter = {0.0f, 0.276593f, 0.0f};
  p->acceleration[0] = 0.289602f;
  p->acceleration[1] = 0.550671f;
}

void FillTour(_EngParticleSystemParms* p)
{
  p->emissionRate = 68;
  p->minEmissionGap = 0.013947f;
  p->attractX = 1;
  p->attractY = 0;
  p->attractZ = 0;
  p->attractionMin = -0.133f;
  p->attractionMax = 0.09466f;
  Set3(p->startColourA, 0.293388f, 0.283969f, 0.09559f);
  p->startAlpha = 1.0f;
  p->endAlpha = 1.0f;
  p->startSize = 0.029462f;
  p->endSize = 0.858999f;
  p->spreadShape = 1;
  p->spreadDivisor = 50.0f;
  p->spreadMin = -0.699741f;
  p->spreadMax = 0.299706f;
  p->emitter = {0.0f, 0.127658f, 0.0f};
  p->velocityScale[0] = -0.025858f;
  p->velocityScale[1] = 0.377129f;
}
}  // namespace

// ================================================================================================
// The effect
// ================================================================================================
CupEffect::CupEffect(const CupEffectStyle& style_) : style(style_)
{
  parms = static_cast<_EngParticleSystemParms*>(EngMalloc(sizeof(_EngParticleSystemParms), style.allocationName, 1));
  for (int i = 0; i < 3; ++i)
    drawScale[i] = style.drawScale[i];
}

CupEffect::~CupEffect() { Release(); }

LeagueCupEffect::LeagueCupEffect() : CupEffect(kLeagueStyle) {}
TourCupEffect::TourCupEffect() : CupEffect(kTourStyle) {}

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
  count = count_;
  *parms = _EngParticleSystemParms{};
  _EngParticleSystemParms* p = parms;
  p->burstCount = 0;
  p->tickCount = 0;
  p->emissionMode = 2;
  p->texture = texture && texture->IsCreated() ? texture : nullptr;
  p->useColours = 1;
  p->fadeIn = 0;
  p->blendMode = 0;
  p->lifeMin = p->lifeMax = lifeFactor == 0.0f ? style.baseLife : style.baseLife * lifeFactor;
  p->speed = 2.91257f;
  p->attractionOn = 1;
  Set3(p->startColourB, 0.115702f, 0.115702f, 0.115702f);
  p->startColourRandom = 1;
  p->endColourRandom = 0;
  p->directionCone = 360.0f;
  p->depthFlag = 1;
  p->twoSided = 0;
  if (style.tournament)
    FillTour(p);
  else
    FillLeague(p);
  return true;
}

bool CupEffect::CreateSystem(char advance, char recreate)
{
  if (!parms)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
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
  const bool made = system->Create(MaxParticles(), parms, 1) != 0;
  time = 0.0f;
  if (made && advance)
  {
    system->Tick(0.1f, 1);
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
  system->Destroy(releaseGraphics);
}

// ================================================================================================
// The display of a won competition
// ================================================================================================
bool CupEffectShow::Start()
{
  Stop();
  texture = new (std::nothrow) EngTexture();
  if (texture && !texture->LoadFromFile(CUP_EFFECT_TEXTURE_FILE, 1, 2, 0))
    DebugError(ENG_FN, "Cup texture <%s> not loaded", CUP_EFFECT_TEXTURE_FILE);
  if (tournament)
    effect = new (std::nothrow) TourCupEffect();
  else
    effect = new (std::nothrow) LeagueCupEffect();
  if (!effect || !effect->SetupParameters(100, 1.0f, texture) || !effect->CreateSystem(1, 1))
  {
    Stop();
    return false;
  }
  return true;
}

void CupEffectShow::Stop()
{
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
