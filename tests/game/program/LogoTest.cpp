// LogoTest.cpp - the start-up logo's states and timings on a fake clock, skipping it, and what it does
// to the game's own scene and intro (headless: the pictures are not drawn, the timing runs all the same).
#include "EngTextureGL.h"
#include "Game.h"
#include "GameScene.h"
#include "Logo.h"
#include "MatchTexts.h"
#include "Program.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class LogoTest : public testing::Test
{
protected:
  void SetUp() override
  {
    clock.Set(100);
    game = new Game(&program, nullptr, 0);
    main_game = game;
    // A match's score box showing and the scene's clearing settled: the logo's effects show on both.
    TextsSet(game->GetScene(), "Player", "3", nullptr, nullptr, 0);
    game->GetScene()->Pass()->ResetRenderState();
    game->SetGameState(GAME_STATE_MATCH);
    TestClearLog();
  }
  void TearDown() override
  {
    if (LogoIsRunning())
      LogoEnd();
    delete game;
    main_game = nullptr;
    TextsHide();
  }
  // One tick at the given clock time.
  char TickAt(double t)
  {
    clock.Set(t);
    return LogoTick();
  }
  // The scene's full clears still to come (8 once forced).
  int FullClears() { return game->GetScene()->Pass()->FullClearCounter(); }
  // How often the intro scene was started.
  int IntroStarts()
  {
    int n = 0;
    for (const std::string& line : TestLogLines())
      n += line.find("Intro start 0:") != std::string::npos;
    return n;
  }

  TestFakeClock clock;
  Program program;
  Game* game = nullptr;
};
}  // namespace

TEST_F(LogoTest, DoesNothingBeforeItStarts)
{
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(TickAt(130), 1);
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
  EXPECT_EQ(TextsLineCount(), 1);
  EXPECT_EQ(FullClears(), 1);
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
  EXPECT_EQ(FullClears(), 8);
  EXPECT_EQ(TextsLineCount(), 0);  // the score box hidden
  EXPECT_FALSE(LogoTexturesCreated());  // no device here
  game->GetScene()->Pass()->ResetRenderState();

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
  EXPECT_EQ(game->GetGameState(), GAME_STATE_LOGO);
  EXPECT_EQ(IntroStarts(), 0);
  EXPECT_EQ(FullClears(), 1);
  EXPECT_EQ(TickAt(104.43), 0);  // the end: the intro scene takes over, the scene cleared in full
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(IntroStarts(), 1);
  EXPECT_EQ(FullClears(), 8);
  EXPECT_EQ(TickAt(110), 1);
  EXPECT_EQ(IntroStarts(), 1);
}

TEST_F(LogoTest, SkippingStartsTheIntroAtOnce)
{
  LogoStart();
  TickAt(100);
  TickAt(101.2);
  game->GetScene()->Pass()->ResetRenderState();
  LogoEnd();
  EXPECT_FALSE(LogoIsRunning());
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(IntroStarts(), 1);
  EXPECT_EQ(FullClears(), 8);
  EXPECT_EQ(TickAt(102), 1);
  EXPECT_EQ(IntroStarts(), 1);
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
