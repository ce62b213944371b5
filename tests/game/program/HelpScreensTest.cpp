// HelpScreensTest.cpp - the help screens: the shot examples' tables (converted once per run), the camera
// groups, the short-way turning of the bat, Prev and Next at the ends of the list, and the help menu's
// and credits' buttons.
#include "ScreensTestSupport.h"

#include "DesignServices.h"
#include "Game.h"
#include "Intro.h"
#include "Play.h"
#include "Program.h"
#include "TestSupport.h"
#include "HelpScreens.h"
#include "Main.h"
#include "PlayerOptions.h"

#include <cmath>

namespace
{
class HelpScreensTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    saved = Design().options[0];
    Design().options[0] = options.get();
  }
  void TearDown() override
  {
    Design().options[0] = saved;
    ScreensTest::TearDown();
  }
  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  PlayerOptions* saved = nullptr;
};
constexpr float kPi = 3.14159265f;
}  // namespace

TEST(HelpShots, TablesAndTheOneConversionOfTheFirstAngle)
{
  EXPECT_STREQ(HelpGetShot(0).name, "Lob Shot");
  EXPECT_STREQ(HelpGetShot(27).name, "Power & Spin Combo (5)");
  EXPECT_EQ(HelpGetShot(22).difficulty, 3);
  EXPECT_EQ(HelpGetShot(15).controlMode, 3);
  EXPECT_STREQ(HelpGetShot(32).name, "Lob Shot");  // outside: shot 0

  const HelpShotMotion& m = HelpGetShotMotion(3);
  const int conversions = HelpShotMotionConversions();
  EXPECT_EQ(conversions, 1);
  // -0.084 wrapped into the engine's range.
  EXPECT_NEAR(m.batAngles[0], 2 * kPi - 0.084f, 1e-4);
  EXPECT_NEAR(m.batAngles[1], 5.288f, 1e-6);
  EXPECT_NEAR(m.velocity.x, -1.3f, 1e-6);
  EXPECT_NEAR(HelpGetShotMotion(13).spin.x, -18.48f, 1e-5);
  // Asking again converts nothing more.
  EXPECT_NEAR(HelpGetShotMotion(3).batAngles[0], 2 * kPi - 0.084f, 1e-4);
  EXPECT_EQ(HelpShotMotionConversions(), 1);
}

TEST(HelpShots, CameraGroups)
{
  EXPECT_FLOAT_EQ(HelpShotCamera(21).eye[0], 6.25882f);
  EXPECT_FLOAT_EQ(HelpShotCamera(20).eye[0], 5.25882f);
  EXPECT_FLOAT_EQ(HelpShotCamera(31).fov, 16.6265f);
  EXPECT_FLOAT_EQ(HelpShotCamera(28).lookAt[0], 1.32353f);
  EXPECT_FLOAT_EQ(HelpShotCamera(3).eye[1], -4.5f);
  EXPECT_FLOAT_EQ(HelpShotCamera(3).aspect, 1.29f);
}

TEST(HelpShots, TheBatTurnsTheShortWayAndStopsAtItsTarget)
{
  // 6.1 and 0.1 lie 0.28 apart across zero: the step goes up through 2 pi, not down by 6.
  const float a = HelpTurnAngle(6.1f, 0.1f, 0.05f);
  EXPECT_NEAR(std::remainder(a - (6.1f + 0.05f), 2 * kPi), 0, 1e-4);
  EXPECT_NEAR(HelpTurnAngle(0.0f, 0.03f, 0.05f), 0.03f, 1e-6);
  EXPECT_NEAR(HelpTurnAngle(0.0f, -4.102f, 0.05f), 0.05f, 1e-6);  // -4.102 is +2.18: turn up
}

TEST_F(HelpScreensTest, PrevAndNextStopAtTheEndsOfTheList)
{
  options->HelpShotChoice = 200;  // outside the table: shot 0
  screens->GoToScreen(SCREEN_HSHT);
  HelpShotsCollectionController* cc = HelpShotsCollectionController::singleton;
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(options->HelpShotChoice, 0);
  EXPECT_EQ(cc->Get(HelpShotsW::Shot)->ListGetNumEntries(), HELP_NUM_SHOTS);
  EXPECT_FALSE(cc->Get(HelpShotsW::ShotPrev)->IsEnabled());
  EXPECT_TRUE(cc->Get(HelpShotsW::ShotNext)->IsEnabled());
  cc->ButtonsCallback(cc->Get(HelpShotsW::ShotPrev), nullptr);
  EXPECT_EQ(options->HelpShotChoice, 0);
  cc->ButtonsCallback(cc->Get(HelpShotsW::ShotNext), nullptr);
  EXPECT_EQ(options->HelpShotChoice, 1);
  EXPECT_TRUE(cc->Get(HelpShotsW::ShotPrev)->IsEnabled());
  options->HelpShotChoice = 30;
  cc->ButtonsCallback(cc->Get(HelpShotsW::ShotNext), nullptr);
  EXPECT_EQ(options->HelpShotChoice, 31);
  EXPECT_FALSE(cc->Get(HelpShotsW::ShotNext)->IsEnabled());
  cc->ButtonsCallback(cc->Get(HelpShotsW::ShotNext), nullptr);
  EXPECT_EQ(options->HelpShotChoice, 31);
  EXPECT_STREQ(cc->Get(HelpShotsW::Shot)->ListGetStringAtPos(31), "Long Play Combo Shot (4)");
}

TEST_F(HelpScreensTest, MenuButtonsAndCredits)
{
  screens->GoToScreen(SCREEN_HELP);
  HelpCollectionController* help = HelpCollectionController::singleton;
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->ButtonsCallback(help->Get(HelpW::Credits), nullptr), 1);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_HCRE);
  HelpCreditsCollectionController* credits = HelpCreditsCollectionController::singleton;
  EXPECT_STREQ(credits->Get(HelpCreditsW::GameName)->GetTextP(), MainGetTitleCapitals());
  EXPECT_STREQ(credits->Get(HelpCreditsW::Version)->GetTextP(), "V 3.00");
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_HELP);
  help->ButtonsCallback(help->Get(HelpW::Shots), nullptr);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_HSHT);
  HelpShotsBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_HELP);
  EXPECT_EQ(HelpShotsSavedHold(), -1);
}

namespace
{
// The shot examples over a real game (no display): the scene's ball flies the chosen shot.
class HelpShotsFlightTest : public HelpScreensTest
{
protected:
  void SetUp() override
  {
    // The game first: the screens made after it hold the layouts.
    clock.Set(50);
    game = std::make_unique<Game>(&program, nullptr, 0);
    main_game = game.get();
    HelpScreensTest::SetUp();
    game->match.gameState = GAME_STATE_INTRO;
    game->match.holdTickRate = 1;
    options->HelpShotChoice = 1;
  }
  void TearDown() override
  {
    HelpScreensTest::TearDown();
    main_game = nullptr;
    game.reset();
  }
  TestFakeClock clock;
  Program program;
  std::unique_ptr<Game> game;
};
}  // namespace

TEST_F(HelpShotsFlightTest, TheShotFliesOneSecondAfterOpeningAndAgainAfterItsFlight)
{
  screens->GoToScreen(SCREEN_HSHT);
  HelpShotsCollectionController* cc = HelpShotsCollectionController::singleton;
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(HelpShotsSavedHold(), 1);
  EXPECT_EQ(game->match.holdTickRate, 0);
  EXPECT_DOUBLE_EQ(HelpShotsNextStart(), 51.0);
  // The camera looks at the shot from its group's place.
  EXPECT_FLOAT_EQ(game->GetCamera()->screenSettings[12].fixed.eye[0], HelpShotCamera(1).eye[0]);

  const HelpShotMotion& m = HelpGetShotMotion(1);
  clock.Set(50.9);
  cc->TickCB();
  EXPECT_NE(HelpShotsNextStart(), 0.0);
  // Two seconds after opening the ball has left the bat and flies down the table over it.
  clock.Set(51.0);
  cc->TickCB();
  EXPECT_EQ(HelpShotsNextStart(), 0.0);
  EXPECT_EQ(game->match.holdTickRate, 1);
  for (int i = 0; i < 60; ++i)
    cc->TickCB();
  // The shot is the intro scene's ball and bat (the scene behind the screens shows them).
  const Object* objects = game->GetIntro()->GetObjects();
  const Object& ball = objects[OBJECT_BALL];
  EXPECT_GT(ball.position.y, m.position.y + 0.3f);
  EXPECT_GT(ball.position.z, 0.0f);
  EXPECT_LT(std::fabs(ball.position.x), 0.7625f);
  // The bat waits at the start of the shot.
  EXPECT_NEAR(objects[OBJECT_BAT_0].position.y, m.position.y - 0.019f, 1e-5);

  // After the flight the same shot is armed again, one second later.
  for (int i = 0; i < 5000 && HelpShotsNextStart() == 0.0; ++i)
    cc->TickCB();
  EXPECT_DOUBLE_EQ(HelpShotsNextStart(), 52.0);

  // Leaving gives the game its hold flag back.
  HelpShotsBack();
  EXPECT_EQ(game->match.holdTickRate, 1);
  EXPECT_EQ(HelpShotsSavedHold(), -1);
}
