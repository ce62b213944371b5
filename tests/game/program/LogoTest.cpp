// LogoTest.cpp - the start-up logo's states and timings on a fake clock, skipping it, and what it asks
// of the game (headless: the pictures are not drawn, the timing runs all the same).
#include "EngTextureGL.h"
#include "Game.h"
#include "GameParts.h"
#include "Logo.h"
#include "Program.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
struct LogoParts : GameParts
{
  using GameParts::GameParts;
  std::vector<std::string> calls;
  void IntroStart(int type) override { calls.push_back("IntroStart " + std::to_string(type)); }
  void TextsHide() override { calls.push_back("TextsHide"); }
  void ForceFullClears() override { calls.push_back("ForceFullClears"); }
  void TextsRefresh(char force) override { calls.push_back("TextsRefresh " + std::to_string(force)); }
};

class LogoTest : public testing::Test
{
protected:
  void SetUp() override
  {
    clock.Set(100);
    game = new Game(&program, nullptr, 0);
    main_game = game;
    parts = new LogoParts(game);
    game->SetParts(parts);
  }
  void TearDown() override
  {
    if (LogoIsRunning())
      LogoEnd();
    delete game;
    delete parts;
    main_game = nullptr;
  }
  // One tick at the given clock time.
  char TickAt(double t)
  {
    clock.Set(t);
    return LogoTick();
  }

  TestFakeClock clock;
  Program program;
  Game* game = nullptr;
  LogoParts* parts = nullptr;
};
}  // namespace

TEST_F(LogoTest, DoesNothingBeforeItStarts)
{
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(TickAt(130), 1);
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_TRUE(parts->calls.empty());
}

TEST_F(LogoTest, AGameThatGoesWhileItsLogoShowsLeavesNoLogoRunning)
{
  LogoStart();
  ASSERT_TRUE(LogoIsRunning());
  delete game;
  game = nullptr;
  main_game = nullptr;
  EXPECT_FALSE(LogoIsRunning());
}

TEST_F(LogoTest, BlackFadeInShownFadeOutThenTheIntro)
{
  LogoStart();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_LOGO);
  EXPECT_EQ(parts->calls, (std::vector<std::string>{"ForceFullClears", "TextsHide"}));
  EXPECT_FALSE(LogoTexturesCreated());  // no device here
  parts->calls.clear();

  // The first tick takes the start time (100); each row is the next tick.
  const struct
  {
    double t;
    int state;
    float fade;
  } ticks[] = {
    {100.0, LOGO_STATE_FADING_IN, 0},     // black for 0.8 s
    {100.79, LOGO_STATE_FADING_IN, 0},
    {101.2, LOGO_STATE_FADING_IN, 0.5f},  // fading in for the next 0.8 s
    {101.61, LOGO_STATE_SHOWN, 1},        // shown from 101.61 for 2 s
    {103.6, LOGO_STATE_SHOWN, 1},
    {103.61, LOGO_STATE_FADING_OUT, 1},   // fading out from 103.61 for 0.8 s
    {104.01, LOGO_STATE_FADING_OUT, 0.5f},
    {104.42, LOGO_STATE_DONE, 0},
  };
  for (const auto& row : ticks)
  {
    EXPECT_EQ(TickAt(row.t), 1) << row.t;
    EXPECT_EQ(LogoGetState(), row.state) << row.t;
    EXPECT_NEAR(LogoGetFade(), row.fade, 1e-3) << row.t;
  }
  EXPECT_TRUE(parts->calls.empty());
  EXPECT_EQ(TickAt(104.43), 0);  // the end: the intro scene takes over
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(parts->calls, (std::vector<std::string>{"IntroStart 0", "TextsRefresh 1"}));
  EXPECT_EQ(TickAt(110), 1);
  EXPECT_EQ(parts->calls.size(), 2u);
}

TEST_F(LogoTest, SkippingStartsTheIntroAtOnce)
{
  LogoStart();
  TickAt(100);
  TickAt(101.2);
  parts->calls.clear();
  LogoEnd();
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(parts->calls, (std::vector<std::string>{"IntroStart 0", "TextsRefresh 1"}));
  EXPECT_EQ(TickAt(102), 1);
  EXPECT_EQ(parts->calls.size(), 2u);
}

// A new device during the logo (the game's graphics made again in state 1) loads the pictures again;
// they go with the graphics.
TEST_F(LogoTest, TheGamesGraphicsStepReloadsThePictures)
{
  char oldDir[4096];
  ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
  ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
  game->SetGameState(GAME_STATE_LOGO);
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  EngTextureGL::TestSetMemoryOnly(true);
  EXPECT_TRUE(game->CreateGraphicsObjects());
  EXPECT_TRUE(LogoTexturesCreated());
  game->DestroyGraphicsObjects();
  EXPECT_FALSE(LogoTexturesCreated());
  game->SetGameState(GAME_STATE_INTRO);
  EXPECT_TRUE(game->CreateGraphicsObjects());
  EXPECT_FALSE(LogoTexturesCreated());
  game->DestroyGraphicsObjects();
  EngTextureGL::TestSetMemoryOnly(false);
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  EXPECT_EQ(chdir(oldDir), 0);
}
