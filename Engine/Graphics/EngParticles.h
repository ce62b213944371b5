// EngParticles.h - a particle system: a fixed pool of particles emitted from an emitter point that move,
// turn, oscillate and change colour, size and transparency over their lives, drawn as one textured,
// coloured quad each. Everything about a system is one parameter record the caller fills and hands to
// Create; the system keeps its own copy (GetParms gives it back, e.g. to move the emitter).
//
// Time: Tick takes an absolute time in seconds that the caller accumulates (the game adds its frame time
// each frame); the first Tick after Create measures from 0. Emission modes (the record's byte):
// - 0: particles are emitted and stay where they were made (never aged or moved); the pool fills;
// - 1 and 2: a Tick with mode 0 ages and moves the particles and answers 0 once all have died; a Tick
//   with another mode (a burst) emits without moving anything. Mode 1 systems emit only in bursts.
// Random numbers come from the engine's helpers (EngMiscRand), so a seeded run repeats.
//
// Drawing (Render) is the only part that needs the device; simulation runs with device type 0.
#pragma once

#include "EngDeviceGL.h"
#include "EngTypes.h"

#include <vector>

class EngTexture;

// One entry of a spread table: a point of a picture (x, y), mapped into the spread range.
struct _EngParticleSpreadEntry
{
  int x, y;
};

// Boxes are six floats: minimum x, maximum x, minimum y, maximum y, minimum z, maximum z. A box is used
// when valid (EngMathIsBoxValid); Create sets the *Valid bytes.
struct _EngParticleSystemParms
{
  int burstCount;  // particles added to an emission by a Tick with a non-zero mode
  int tickCount;   // particles added to an emission by a Tick with mode 0
  char emissionMode;  // 0, 1 or 2 (see the top of this file)
  EngTexture* texture;  // of every quad, or null; not owned
  char useColours;      // 0: quads are white with the particle's alpha
  char fadeIn;          // new particles start transparent and fade in at 1 per second
  char blendMode;       // 0..5 (see Render)
  unsigned emissionRate;    // particles per second
  float minEmissionGap;     // seconds between two emissions at least
  float lifeMin, lifeMax;   // seconds
  float baseLife;           // working value: the base life of the newest particle
  float speed;
  char attractionOn;  // particles pulled towards the emitter point
  int attractX, attractY, attractZ;  // non-zero: that axis pulls
  float attractionMin, attractionMax;
  float startColourA[3], endColourA[3], startColourB[3], endColourB[3];  // red, green, blue 0..1
  int startColourRandom;  // 0: start colour A; else random between A and B per channel
  int endColourRandom;
  float startAlpha;  // also the alpha a fade-in rises to
  float endAlpha;
  float startSize, endSize;  // edge of the quad
  char spreadShape;  // 0..8 (see CreateParticle in EngParticles.cpp)
  float spreadDivisor;  // must be above 0
  float spreadMin, spreadMax;
  float directionCone;  // degrees
  _Vector3d emitter;    // moved by the caller while running
  char velocityScaleValid;
  float velocityScale[6];
  char accelerationValid;
  float acceleration[6];
  char orbitValid;
  float orbit[6];  // radians per second as yaw, pitch, roll
  char spinValid;
  float spin[6];  // turn of each quad about its centre, radians per second as yaw, pitch, roll
  char velocityTurnValid;
  float velocityTurn[6];  // radians per second as yaw, pitch, roll
  char oscillationOn;  // set by Create when any function is non-zero
  // Per axis x, y, z: 0 off, 1 sine, 2 cosine, 3 tangent, 4 sine squared, 5 minus sine squared.
  char oscillationFunction[3];
  float oscillationSpeed[3][2];      // radians per second (the second of each pair is not used)
  float oscillationAmplitude[3][2];  // (the second of each pair is not used)
  float oscillationAngle[3];         // running angles, kept by the system
  char depthFlag;  // 1 keeps the depth test (and the second vertex order); 0 turns it off while drawing
  char twoSided;   // draw with culling off
  unsigned spreadTableCount;
  const _EngParticleSpreadEntry* spreadTable;  // copied by Create: the caller may free it afterwards
  int spreadTableX, spreadTableWidth, spreadTableY, spreadTableHeight;
};

// One pool slot; an age of -1 (or below) marks a free slot.
struct _EngParticle
{
  _Vector3d previousPosition, position, velocity, acceleration, velocityScale;
  _ColourRGBA colour;       // red, green, blue and the current alpha
  _ColourRGBA plainColour;  // white with the current alpha
  _ColourRGBA colourRate;   // red, green, blue per second
  char fadingIn;
  float fadeInAlpha, alpha, alphaRate, size, sizeRate, age, life;
  float attraction;
  _Vector3d orbitRates, turnRates, spinRates;
};

// The rotation of yaw about y, pitch about x and roll about z (radians), for row vectors: roll acts
// first, then pitch, then yaw (RotZ(roll) x RotX(pitch) x RotY(yaw)). Returns out.
EngMatrix* EngParticlesYawPitchRoll(EngMatrix* out, float yaw, float pitch, float roll);

// Largest pool of one system.
constexpr int ENG_PARTICLES_MAX = 1 << 20;

class EngParticles
{
public:
  EngParticles();
  // Logs "Graphics not destroyed." when the vertex buffer still exists; then Destroy.
  ~EngParticles();
  EngParticles(const EngParticles&) = delete;
  EngParticles& operator=(const EngParticles&) = delete;

  // A pool of maximum particles (1..ENG_PARTICLES_MAX) described by a copy of parms; a created system is
  // refused ("System already created") unless recreate is set. Graphics are made when a device exists.
  char Create(int maximum, const _EngParticleSystemParms* parms, char recreate);
  // The vertex buffer (true without the main back end; false without a live device).
  char CreateGraphics();
  void DestroyGraphics();
  // Frees the pool and clears everything; the vertex buffer is released in either case (without
  // releaseGraphics that is logged, as the caller should have done it).
  void Destroy(char releaseGraphics);
  // Emits and moves particles (see the top of this file): 1 running, 0 all particles have died, -1 not
  // created. A Tick whose step is not above 0 emits nothing (logged once per system).
  char Tick(float time, char mode);
  // Draws the live particles with the record's blending, depth and culling, each alpha times alphaScale;
  // false without a device or a system. Lighting and depth states are put back afterwards.
  char Render(float alphaScale);
  char CreateParticle(float step, _EngParticle* particle);
  // Ages and moves one particle by step seconds; false when it died (its slot is free again).
  char UpdateParticle(_EngParticle* particle, float step);
  // Every slot zeroed and free.
  char InitAllParticles();
  void Render_GL(float alphaScale);

  // ---- Inspection ----------------------------------------------------------------------------------
  char IsCreated() const { return created; }
  int GetMaxParticles() const { return maxParticles; }
  // The system's copy of its record (null when not created).
  _EngParticleSystemParms* GetParms() { return created ? &parms : nullptr; }
  _EngParticle* GetParticle(int slot) { return (pool && slot >= 0 && slot < maxParticles) ? &pool[slot] : nullptr; }
  // Particles counted alive by the last ageing Tick; CountLive counts the pool now.
  int GetNumLive() const { return live; }
  int CountLive() const;
  float GetEmissionRemainder() const { return remainder; }
  // The quads of the last Render_GL: six vertices (two triangles) of 24 bytes per drawn particle.
  const unsigned char* GetVertexData() const { return vertices.data(); }
  unsigned GetStride() const { return 24; }
  unsigned GetDrawnCount() const { return drawn; }

  // Tests: "No spread entries" may be logged three more times.
  static void TestResetSpreadWarnings();

private:
  void AddSpread(_Vector3d* position);

  int maxParticles = 0;
  _EngParticleSystemParms parms;
  std::vector<_EngParticleSpreadEntry> spreadCopy;
  _EngParticle* pool = nullptr;
  char created = 0;
  int live = 0;
  float lastTick = 0, lastEmission = 0, remainder = 0;
  _Vector3d previousEmitter = {0, 0, 0};
  char stepWarned = 0;
  // The GL copy of the quads and their memory image.
  EngGLVertexArray array;
  std::vector<unsigned char> vertices;
  unsigned drawn = 0;
};
