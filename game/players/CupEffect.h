// CupEffect.h - the sparkle that rises around the trophy of a won league or tournament.
//
// LeagueCupEffect and TourCupEffect are twins: one particle system each, differing only in the values
// given to the system, the particle budget and the scale at which it is drawn. Lifecycle: construct
// (the parameter record is allocated) -> SetupParameters -> CreateSystem (advanced to 0.1 s) -> Tick and
// Render every frame; whenever every particle has died the system is made again in place, so the effect
// runs without end -> DestroySystem -> destruction. Operations on an effect without its record or
// without a created system report NSTP and do nothing.
//
// CupEffectShow is the whole display as the league and the tournament run it: the cup texture
// "Data/Main/3258.dat", the effect, ticking and drawing. Main thread only.
#pragma once

#include "EngTypes.h"

class EngParticles;
class EngTexture;
struct _EngParticleSystemParms;

// The values of one of the two effects.
struct CupEffectStyle
{
  const char* allocationName;
  float drawScale[3];
  float baseLife;      // seconds
  int particleFactor;  // particles per 100 of the budget
  bool tournament;     // which row of the effects' values
};

class CupEffect
{
public:
  ~CupEffect();
  CupEffect(const CupEffect&) = delete;
  CupEffect& operator=(const CupEffect&) = delete;

  // Destroys the system and frees the record (both absent afterwards).
  void Release();
  // Stores the budget and fills the record; the texture is used only when given and created. A life
  // factor of 0 means the base life.
  bool SetupParameters(int count, float lifeFactor, EngTexture* texture);
  // A new system of MaxParticles(); an existing one is kept ("System already created", false) unless
  // recreate. advance: one first advance to 0.1 s.
  bool CreateSystem(char advance, char recreate);
  // Advances by the engine's frame time; restarts the system once every particle has died.
  void Tick(char unused);
  // transformMode 2: scaled by the draw scale (x also by the interface's horizontal scale), 1: by the
  // draw scale, 0: identity; used only with ownTransform. factor multiplies the particles' alpha.
  void Render(char ownTransform, char in2D, char unused, char transformMode, const void* unusedPosition,
              float factor);
  void DestroySystem(char releaseGraphics);
  bool Restart() { return CreateSystem(1, 1); }

  // The pool size for the stored budget: count x factor / 100, at least 1; the factor itself for 0.
  int MaxParticles() const;
  static int MaxParticlesFor(int count, int particleFactor);

  // ---- Inspection ----
  EngParticles* GetSystem() const { return system; }
  const _EngParticleSystemParms* GetParms() const { return parms; }
  float GetTime() const { return time; }
  int GetCount() const { return count; }
  const CupEffectStyle& GetStyle() const { return style; }

protected:
  explicit CupEffect(const CupEffectStyle& style);

private:
  const CupEffectStyle& style;
  EngParticles* system = nullptr;
  _EngParticleSystemParms* parms = nullptr;
  float drawScale[3];
  float time = 0.0f;
  int count = 0;
};

class LeagueCupEffect : public CupEffect
{
public:
  LeagueCupEffect();
};

class TourCupEffect : public CupEffect
{
public:
  TourCupEffect();
};

// The cup texture of both effects.
constexpr const char* CUP_EFFECT_TEXTURE_FILE = "Data/Main/3258.dat";

// The effect of a won competition with its texture: Start (stops a running one first, loads the
// texture, makes the effect with budget 100, life factor 1 and its first advance), Tick, Render (own
// transform, 2-D, mode 2) and Stop (effect and texture destroyed). Tick and Render do nothing while
// stopped.
class CupEffectShow
{
public:
  explicit CupEffectShow(bool tournament) : tournament(tournament) {}
  ~CupEffectShow() { Stop(); }
  CupEffectShow(const CupEffectShow&) = delete;
  CupEffectShow& operator=(const CupEffectShow&) = delete;

  bool Start();
  void Stop();
  void Tick();
  void Render(float factor);
  bool IsRunning() const { return effect != nullptr; }
  CupEffect* GetEffect() const { return effect; }

private:
  bool tournament;
  CupEffect* effect = nullptr;
  EngTexture* texture = nullptr;
};
