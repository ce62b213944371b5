// Particle systems: creation rules, emission counts and gaps, ageing, fades, oscillation, spreads, and
// the quads drawn under GL. Random numbers are seeded, so every run sees the same particles.
#include "EngParticles.h"
#include "EngRandom.h"

#include "EngDebug.h"
#include "EngMath.h"

#include "GraphicsTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// A burst-or-tick system (emission mode 2) of long-lived, still, white particles at the origin.
_EngParticleSystemParms StillParms()
{
  _EngParticleSystemParms p;
  memset(&p, 0, sizeof(p));
  p.emissionMode = 2;
  p.emissionRate = 26;
  p.lifeMin = p.lifeMax = 100;
  p.speed = 1;
  p.startAlpha = p.endAlpha = 1;
  p.startSize = p.endSize = 0.5f;
  p.spreadDivisor = 1;
  for (int c = 0; c < 3; ++c)
    p.startColourA[c] = p.endColourA[c] = 1;
  return p;
}

// Spread range 1 .. 3 over divisor 2: offsets from 0.5 up to 1.5.
bool inRange(float v) { return v >= 0.5f && v < 1.5f; }

int CountLines(const char* text)
{
  int n = 0;
  for (const std::string& line : TestLogLines())
    n += line.find(text) != std::string::npos;
  return n;
}

class Particles : public testing::Test
{
protected:
  void SetUp() override
  {
    EngMiscSeedRand(1234);
    TestClearLog();
  }
};
}  // namespace

TEST_F(Particles, CreateRefusesBadArgumentsAndKeepsTheFirstSystem)
{
  EngParticles system;
  EXPECT_EQ(system.Tick(1, 1), char(-1));
  _EngParticleSystemParms p = StillParms();
  EXPECT_FALSE(system.Create(10, nullptr, 0));
  EXPECT_TRUE(TestLogContains("No parms"));
  EXPECT_FALSE(system.Create(0, &p, 0));
  EXPECT_TRUE(TestLogContains("Bad num max particles [0]"));

  p.acceleration[4] = p.acceleration[5] = -1;  // z from -1 to -1: a valid box
  p.orbit[0] = 1;                              // minimum above maximum: not valid
  p.oscillationFunction[2] = 1;
  ASSERT_TRUE(system.Create(10, &p, 0));
  EXPECT_EQ(system.GetParms()->accelerationValid, 1);
  EXPECT_EQ(system.GetParms()->orbitValid, 0);
  EXPECT_EQ(system.GetParms()->spinValid, 0);
  EXPECT_EQ(system.GetParms()->oscillationOn, 1);
  EXPECT_EQ(system.CountLive(), 0);

  EXPECT_FALSE(system.Create(5, &p, 0));
  EXPECT_TRUE(TestLogContains("System already created"));
  EXPECT_EQ(system.GetMaxParticles(), 10);
  EXPECT_TRUE(system.Create(5, &p, 1));
  EXPECT_EQ(system.GetMaxParticles(), 5);
  system.Destroy(1);
  EXPECT_FALSE(system.IsCreated());
  EXPECT_EQ(system.Tick(1, 1), char(-1));
}

TEST_F(Particles, EmissionCarriesItsRemainderAndRespectsTheGap)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.minEmissionGap = 0.15f;
  ASSERT_TRUE(system.Create(50, &p, 0));
  // A burst 0.1 s after the start: 26 per second gives 2.6, so two particles and 0.6 carried.
  EXPECT_EQ(system.Tick(0.1f, 1), 1);
  EXPECT_EQ(system.CountLive(), 2);
  EXPECT_NEAR(system.GetEmissionRemainder(), 0.6f, 1e-5f);
  // Too soon after that emission: the particles age (the step runs from the last ageing tick, 0) but
  // nothing is emitted.
  EXPECT_EQ(system.Tick(0.2f, 0), 1);
  EXPECT_EQ(system.GetNumLive(), 2);
  EXPECT_EQ(system.CountLive(), 2);
  EXPECT_NEAR(system.GetParticle(0)->age, 0.2f, 1e-6f);
  EXPECT_NEAR(system.GetEmissionRemainder(), 0.6f, 1e-5f);
  // Past the gap: 26 x 0.1 + 0.6 = 3.2, three more and 0.2 carried.
  EXPECT_EQ(system.Tick(0.3f, 0), 1);
  EXPECT_EQ(system.CountLive(), 5);
  EXPECT_NEAR(system.GetEmissionRemainder(), 0.2f, 1e-4f);
  EXPECT_NEAR(system.GetParticle(0)->age, 0.3f, 1e-6f);
  EXPECT_NEAR(system.GetParticle(4)->age, 0.0f, 1e-6f);
}

TEST_F(Particles, BurstSystemsAgeOnlyOnPlainTicksAndReportWhenAllHaveDied)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionMode = 1;
  p.emissionRate = 0;
  p.burstCount = 4;
  p.lifeMin = p.lifeMax = 1;
  ASSERT_TRUE(system.Create(10, &p, 0));
  // Nothing alive yet: a plain tick answers 0 and emits nothing.
  EXPECT_EQ(system.Tick(0.1f, 0), 0);
  EXPECT_EQ(system.CountLive(), 0);
  EXPECT_EQ(system.Tick(0.2f, 1), 1);
  EXPECT_EQ(system.CountLive(), 4);
  // Plain ticks move and age but never emit for mode 1.
  EXPECT_EQ(system.Tick(0.6f, 0), 1);
  EXPECT_EQ(system.CountLive(), 4);
  EXPECT_EQ(system.Tick(1.5f, 0), 0);
  EXPECT_EQ(system.CountLive(), 0);
}

TEST_F(Particles, StillSystemsMeasureFromZeroAndFillThePool)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionMode = 0;
  p.emissionRate = 100;
  ASSERT_TRUE(system.Create(5, &p, 0));
  EXPECT_EQ(system.Tick(1, 0), 1);
  EXPECT_EQ(system.CountLive(), 5);
  EXPECT_EQ(system.Tick(2, 0), 1);
  EXPECT_EQ(system.CountLive(), 5);
  EXPECT_EQ(system.GetParticle(0)->age, 0.0f);
}

TEST_F(Particles, AStepNotAboveZeroEmitsNothingAndIsLoggedOnce)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.burstCount = 3;
  ASSERT_TRUE(system.Create(10, &p, 0));
  EXPECT_EQ(system.Tick(0, 1), 1);
  EXPECT_EQ(system.Tick(-1, 1), 1);
  EXPECT_EQ(system.CountLive(), 0);
  EXPECT_EQ(CountLines("nothing emitted"), 1);
  EXPECT_EQ(CountLines("time counter<= 0"), 0);
  EXPECT_EQ(system.Tick(0.5f, 1), 1);
  EXPECT_EQ(system.CountLive(), 10);  // 13 + 3 limited to the pool
}

TEST_F(Particles, OscillationAnglesWrapOnceIntoOneTurn)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionMode = 0;
  p.emissionRate = 0;
  p.oscillationFunction[0] = 1;
  p.oscillationFunction[1] = 2;
  p.oscillationSpeed[0][0] = 6.5f;
  p.oscillationSpeed[1][0] = -0.2f;
  p.oscillationSpeed[2][0] = 3;  // function 0: this angle stays
  ASSERT_TRUE(system.Create(4, &p, 0));
  system.Tick(1, 0);
  EXPECT_NEAR(system.GetParms()->oscillationAngle[0], 6.5f - ENG_MATH_TWO_PI, 1e-5f);
  EXPECT_NEAR(system.GetParms()->oscillationAngle[1], ENG_MATH_TWO_PI - 0.2f, 1e-5f);
  EXPECT_EQ(system.GetParms()->oscillationAngle[2], 0.0f);

  // New particles are offset by amplitude x function(angle).
  p.oscillationFunction[1] = 0;
  p.oscillationSpeed[0][0] = ENG_MATH_HALF_PI;
  p.oscillationAmplitude[0][0] = 2;
  p.burstCount = 1;
  ASSERT_TRUE(system.Create(4, &p, 1));
  system.Tick(1, 1);
  EXPECT_NEAR(system.GetParticle(0)->position.x, 2.0f, 1e-5f);
}

TEST_F(Particles, FadeInRisesOnePerSecondThenFallsToTheEndAlpha)
{
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionRate = 0;
  p.burstCount = 1;
  p.fadeIn = 1;
  p.startAlpha = 0.5f;
  p.endAlpha = 0;
  p.lifeMin = p.lifeMax = 2;
  ASSERT_TRUE(system.Create(1, &p, 0));
  system.Tick(0.25f, 1);
  _EngParticle* particle = system.GetParticle(0);
  ASSERT_EQ(particle->age, 0.0f);
  EXPECT_TRUE(system.UpdateParticle(particle, 0.25f));
  EXPECT_EQ(particle->colour.alpha, 0.25f);
  EXPECT_EQ(particle->plainColour.alpha, 0.25f);
  EXPECT_TRUE(system.UpdateParticle(particle, 0.25f));
  EXPECT_EQ(particle->fadingIn, 0);
  EXPECT_EQ(particle->colour.alpha, 0.5f);
  // Over the remaining 1.5 s down to 0.
  EXPECT_TRUE(system.UpdateParticle(particle, 0.75f));
  EXPECT_NEAR(particle->colour.alpha, 0.25f, 1e-6f);
  EXPECT_FALSE(system.UpdateParticle(particle, 0.75f));
  EXPECT_EQ(particle->age, -1.0f);

  // Without fading in, alpha moves from the start to the end over the life from the first tick.
  p.fadeIn = 0;
  p.startAlpha = 1;
  ASSERT_TRUE(system.Create(1, &p, 1));
  system.Tick(0.25f, 1);
  EXPECT_TRUE(system.UpdateParticle(system.GetParticle(0), 0.5f));
  EXPECT_NEAR(system.GetParticle(0)->colour.alpha, 0.75f, 1e-6f);
}

TEST_F(Particles, SpreadShapesPlaceParticlesOnTheirFigure)
{
  const _EngParticleSpreadEntry entries[2] = {{10, 20}, {30, 40}};
  struct Case
  {
    char shape;
    bool (*fits)(const _Vector3d& p);
  };
  const Case cases[] = {
    {0, [](const _Vector3d& p) { return inRange(p.x) && inRange(p.y) && inRange(p.z); }},
    {1, [](const _Vector3d& p) { return std::hypot(p.x, p.y) < 1.0f && p.z == 0; }},
    {2, [](const _Vector3d& p) { return std::fabs(std::hypot(p.x, p.y) - 1.0f) < 1e-5f && p.z == 0; }},
    {3, [](const _Vector3d& p) {
       return ((p.x == 0.5f || p.x == 1.5f) && inRange(p.y)) || ((p.y == 0.5f || p.y == 1.5f) && inRange(p.x));
     }},
    {4, [](const _Vector3d& p) { return inRange(std::fabs(p.x)) && p.y == 0 && p.z == 0; }},
    {5, [](const _Vector3d& p) { return inRange(std::fabs(p.y)) && p.x == 0 && p.z == 0; }},
    {6, [](const _Vector3d& p) { return inRange(std::fabs(p.x)) && p.y == 0 && inRange(std::fabs(p.z)); }},
    {7, [](const _Vector3d& p) { return p.x == 0 && inRange(std::fabs(p.y)) && inRange(std::fabs(p.z)); }},
    {8, [](const _Vector3d& p) { return (p.x == 0.5f && p.y == 0.5f) || (p.x == 1.5f && p.y == 1.5f); }},
    {9, [](const _Vector3d& p) { return p.x == 0 && p.y == 0 && p.z == 0; }},
  };
  for (const Case& c : cases)
  {
    EngParticles system;
    _EngParticleSystemParms p = StillParms();
    p.emissionRate = 0;
    p.burstCount = 40;
    p.spreadShape = c.shape;
    p.spreadMin = 1;
    p.spreadMax = 3;
    p.spreadDivisor = 2;
    // The table is the caller's: freed before the system uses it.
    _EngParticleSpreadEntry* table = new _EngParticleSpreadEntry[2]{entries[0], entries[1]};
    p.spreadTable = table;
    p.spreadTableCount = 2;
    p.spreadTableX = 10;
    p.spreadTableWidth = 20;
    p.spreadTableY = 20;
    p.spreadTableHeight = 20;
    ASSERT_TRUE(system.Create(40, &p, 0));
    delete[] table;
    system.Tick(0.5f, 1);
    ASSERT_EQ(system.CountLive(), 40);
    for (int i = 0; i < 40; ++i)
    {
      const _Vector3d& at = system.GetParticle(i)->position;
      EXPECT_TRUE(c.fits(at)) << "shape " << int(c.shape) << ": (" << at.x << ", " << at.y << ", " << at.z << ")";
    }
  }
}

TEST_F(Particles, AnUnusableSpreadTableIsReportedThreeTimesInARun)
{
  EngParticles::TestResetSpreadWarnings();
  const _EngParticleSpreadEntry one = {5, 5};
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionRate = 0;
  p.burstCount = 5;
  p.spreadShape = 8;
  p.spreadTable = &one;
  p.spreadTableCount = 1;
  p.spreadTableWidth = p.spreadTableHeight = 10;
  ASSERT_TRUE(system.Create(10, &p, 0));
  system.Tick(0.5f, 1);
  system.Tick(0.6f, 1);
  EXPECT_EQ(system.CountLive(), 10);
  EXPECT_EQ(CountLines("No spread entries"), 3);
  EXPECT_EQ(system.GetParticle(9)->position.x, 0.0f);
}

TEST_F(Particles, MovementAttractionAndTurns)
{
  // Yaw about y, pitch about x, roll about z; roll acts first.
  struct Turn
  {
    float yaw, pitch, roll;
    _Vector3d from, to;
  } turns[] = {
    {ENG_MATH_HALF_PI, 0, 0, {1, 0, 0}, {0, 0, -1}},
    {0, ENG_MATH_HALF_PI, 0, {0, 1, 0}, {0, 0, 1}},
    {0, 0, ENG_MATH_HALF_PI, {1, 0, 0}, {0, 1, 0}},
    {0, ENG_MATH_HALF_PI, ENG_MATH_HALF_PI, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Turn& t : turns)
  {
    EngMatrix m;
    _Vector3d out;
    EngParticlesYawPitchRoll(&m, t.yaw, t.pitch, t.roll)->TransformPoint(t.from.x, t.from.y, t.from.z, &out);
    EXPECT_NEAR(out.x, t.to.x, 1e-6f);
    EXPECT_NEAR(out.y, t.to.y, 1e-6f);
    EXPECT_NEAR(out.z, t.to.z, 1e-6f);
  }

  // A particle sent along x at speed 2 (cone 0), pulled back along x by strength 4.
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionRate = 0;
  p.burstCount = 1;
  p.speed = 2;
  p.velocityScale[0] = p.velocityScale[1] = 1;
  p.attractionOn = 1;
  p.attractX = 1;
  p.attractionMin = p.attractionMax = 4;
  p.acceleration[4] = p.acceleration[5] = -10;
  ASSERT_TRUE(system.Create(1, &p, 0));
  system.Tick(0.5f, 1);
  _EngParticle* particle = system.GetParticle(0);
  EXPECT_EQ(particle->velocity.x, 2.0f);
  EXPECT_TRUE(system.UpdateParticle(particle, 0.5f));
  EXPECT_NEAR(particle->position.x, 1.0f, 1e-6f);
  EXPECT_NEAR(particle->velocity.x, 2.0f - 4 * 0.5f, 1e-6f);  // the pull, towards the emitter
  EXPECT_NEAR(particle->velocity.z, -5.0f, 1e-6f);            // the acceleration
  EXPECT_NEAR(particle->previousPosition.x, 0.0f, 1e-6f);
}

// ================================================================================================
// Drawing
// ================================================================================================
TEST_F(GraphicsGL, ParticlesDrawOneQuadEachAndPutTheStatesBack)
{
  EngMiscSeedRand(99);
  EngParticles system;
  _EngParticleSystemParms p = StillParms();
  p.emissionRate = 0;
  p.burstCount = 1;
  p.blendMode = 4;
  p.twoSided = 1;
  p.useColours = 1;
  for (int c = 0; c < 3; ++c)
    p.startColourA[c] = p.endColourA[c] = c == 0 ? 1.0f : 0.0f;
  p.emitter = {0, 0, 0.5f};
  ASSERT_TRUE(system.Create(4, &p, 0));
  system.Tick(0.5f, 1);
  ASSERT_EQ(system.CountLive(), 1);

  device->SetClearColour(0, 0, 0);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  // Identity matrices: the quad of edge 0.5 covers the middle quarter of the frame.
  device->PrepareFor2D(false);
  device->TurnOnLighting();
  ASSERT_TRUE(system.Render(1));
  EXPECT_TRUE(device->IsLightingOn());
  EXPECT_TRUE(gl->IsZBufferOn() == false);  // 2-D mode had it off; Render leaves it as it found it
  EXPECT_FALSE(device->IsShowingTwoSidedPolygons());
  char blending = 1;
  device->GetBlendingState(&blending, nullptr, nullptr);
  EXPECT_EQ(blending, 0);
  device->RestoreAfter2D();
  device->EndRendering();
  device->SwapBuffers();

  EXPECT_EQ(system.GetDrawnCount(), 1u);
  EXPECT_EQ(VertexField<float>(system, 0, 0), -0.25f);
  EXPECT_EQ(VertexField<float>(system, 0, 4), 0.25f);
  EXPECT_EQ(VertexField<float>(system, 0, 8), 0.5f);
  EXPECT_EQ(VertexField<EngUInt32>(system, 0, 12), 0xFFFF0000u);
  EXPECT_EQ(VertexField<float>(system, 5, 0), 0.25f);   // the strip's corner 3 ends the second triangle
  EXPECT_EQ(VertexField<float>(system, 5, 20), 1.0f);  // with v = 1
  const std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 160, 120), {255, 0, 0}, 2));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 60, 60), {0, 0, 0}, 0));

  // Blending mode 1 premultiplies the colour by the (scaled) alpha; an unknown mode is the device's
  // refusal and the quads are still drawn.
  system.GetParms()->blendMode = 1;
  system.GetParticle(0)->alpha = 0.5f;
  ASSERT_TRUE(device->BeginRendering());
  ASSERT_TRUE(system.Render(0.5f));
  EXPECT_EQ(VertexField<EngUInt32>(system, 0, 12), 0x3F3F0000u);
  TestClearLog();
  system.GetParms()->blendMode = 6;
  ASSERT_TRUE(system.Render(1));
  EXPECT_TRUE(TestLogContains("Invalid Blending Type 99"));
  EXPECT_EQ(system.GetDrawnCount(), 1u);
  device->EndRendering();

  system.DestroyGraphics();
  system.Destroy(1);
}
