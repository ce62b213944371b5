// The trophy's particle effects: the particle budget, the life and texture rules of the parameter
// record, the first advance, and the restart once every particle has died. The particles simulate
// without a device.
#include <gtest/gtest.h>

#include "CupEffect.h"
#include "EngMain.h"
#include "EngParticles.h"
#include "EngTexture.h"

TEST(CupEffect, ParticleBudget)
{
  struct Case
  {
    int count, league, tour;
  };
  for (const Case& c : {Case{100, 303, 498}, Case{0, 303, 498}, Case{1, 3, 4}, Case{50, 151, 249}})
  {
    EXPECT_EQ(CupEffect::MaxParticlesFor(c.count, 303), c.league) << c.count;
    EXPECT_EQ(CupEffect::MaxParticlesFor(c.count, 498), c.tour) << c.count;
  }
  LeagueCupEffect league;
  ASSERT_TRUE(league.SetupParameters(1, 1.0f, nullptr));
  ASSERT_TRUE(league.CreateSystem(0, 0));
  EXPECT_EQ(league.GetSystem()->GetMaxParticles(), 3);
}

TEST(CupEffect, LifeFactorAndTexture)
{
  LeagueCupEffect league;
  TourCupEffect tour;
  ASSERT_TRUE(league.SetupParameters(100, 0.0f, nullptr));
  EXPECT_FLOAT_EQ(league.GetParms()->lifeMin, 3.059103f);
  EXPECT_FLOAT_EQ(league.GetParms()->lifeMax, 3.059103f);
  ASSERT_TRUE(tour.SetupParameters(100, 2.0f, nullptr));
  EXPECT_FLOAT_EQ(tour.GetParms()->lifeMin, 2.0f * 3.46093f);
  EXPECT_EQ(league.GetParms()->emissionRate, 101u);
  EXPECT_EQ(tour.GetParms()->emissionRate, 68u);
  EXPECT_EQ(league.GetParms()->emissionMode, 2);
  // A texture that was never loaded is not handed to the system.
  EngTexture empty;
  ASSERT_FALSE(empty.IsCreated());
  ASSERT_TRUE(tour.SetupParameters(100, 1.0f, &empty));
  EXPECT_EQ(tour.GetParms()->texture, nullptr);
}

TEST(CupEffect, CreateAdvanceRecreateAndRefusals)
{
  LeagueCupEffect effect;
  effect.Tick(1);  // no system yet: reported, nothing happens
  ASSERT_TRUE(effect.SetupParameters(100, 1.0f, nullptr));
  ASSERT_TRUE(effect.CreateSystem(1, 1));
  EXPECT_FLOAT_EQ(effect.GetTime(), 0.1f);
  EngParticles* first = effect.GetSystem();
  EXPECT_FALSE(effect.CreateSystem(1, 0));  // kept
  EXPECT_EQ(effect.GetSystem(), first);
  EXPECT_TRUE(effect.CreateSystem(0, 1));
  EXPECT_FLOAT_EQ(effect.GetTime(), 0.0f);
  effect.Release();
  EXPECT_EQ(effect.GetParms(), nullptr);
  EXPECT_FALSE(effect.SetupParameters(100, 1.0f, nullptr));
  EXPECT_FALSE(effect.CreateSystem(1, 1));
}

TEST(CupEffect, RunsWithoutEndRestartingWhenAllParticlesDied)
{
  const float savedFrame = EngMainFrameTime;
  EngMainFrameTime = 1.0f / 60.0f;
  TourCupEffect effect;
  ASSERT_TRUE(effect.SetupParameters(100, 1.0f, nullptr));
  ASSERT_TRUE(effect.CreateSystem(1, 1));
  EXPECT_GT(effect.GetSystem()->CountLive(), 0);  // the first advance emitted
  for (int i = 0; i < 120; ++i)
    effect.Tick(1);
  EXPECT_GT(effect.GetSystem()->CountLive(), 0);
  EXPECT_NEAR(effect.GetTime(), 0.1f + 2.0f, 0.01f);
  // Every particle dies: the next tick makes the system again, advanced to 0.1 s, and it goes on.
  EngParticles* system = effect.GetSystem();
  for (int s = 0; s < system->GetMaxParticles(); ++s)
    system->GetParticle(s)->age = -1.0f;
  effect.Tick(1);
  EXPECT_FLOAT_EQ(effect.GetTime(), 0.1f);
  EXPECT_GT(effect.GetSystem()->CountLive(), 0);
  EngMainFrameTime = savedFrame;
}
