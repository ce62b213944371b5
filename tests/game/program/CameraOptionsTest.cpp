// CameraOptionsTest.cpp - the camera options screen's rules: the aspect slider at 0, the time label's
// plural, the stay-on-side cycle, the highest held F-key, and the screen coming up and going back with
// no camera to edit.
#include "ScreensTestSupport.h"

#include "Camera.h"
#include "CameraOptions.h"
#include "DesignServices.h"
#include "Game.h"
#include "GameScene.h"
#include "Intro.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "TestSupport.h"

#include <cstring>

TEST(CameraOptions, AspectSliderAtZeroGivesOne)
{
  EXPECT_FLOAT_EQ(CameraOptionsAspectFromSlider(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(CameraOptionsAspectFromSlider(0.0000005f), 1.0f);
  EXPECT_FLOAT_EQ(CameraOptionsAspectFromSlider(0.5f), 2.0f);
}

TEST(CameraOptions, TimeLabelHasNoPluralForOneSecond)
{
  char text[64];
  CameraOptionsTimeLabel("Time", 1, text, sizeof text);
  EXPECT_STREQ(text, "Time - 1 sec");
  CameraOptionsTimeLabel("Time", 2, text, sizeof text);
  EXPECT_STREQ(text, "Time - 2 secs");
  CameraOptionsTimeLabel("Time", 60, text, sizeof text);
  EXPECT_STREQ(text, "Time - 60 secs");
}

TEST(CameraOptions, StayOnSideCyclesZeroOneTwo)
{
  EXPECT_EQ(CameraOptionsNextStaySide(0, true), 1);
  EXPECT_EQ(CameraOptionsNextStaySide(1, true), 2);
  EXPECT_EQ(CameraOptionsNextStaySide(2, true), 0);
  EXPECT_EQ(CameraOptionsNextStaySide(-3, false), 0);
  EXPECT_EQ(CameraOptionsNextStaySide(2, false), 2);
}

TEST(CameraOptions, TheHighestHeldFKeyWins)
{
  unsigned char keys[256];
  std::memset(keys, 0, sizeof keys);
  EXPECT_EQ(CameraOptionsHeldFKey(keys), -1);
  keys[112 + 2] = 2;  // F3
  keys[112 + 6] = 2;  // F7
  EXPECT_EQ(CameraOptionsHeldFKey(keys), 6);
  keys[112 + 6] = 1;  // a state of 1 is not held
  EXPECT_EQ(CameraOptionsHeldFKey(keys), 2);
}

namespace
{
class CameraOptionsScreenTest : public ScreensTest
{
};
}  // namespace

TEST_F(CameraOptionsScreenTest, WithoutACameraTheScreenComesUpAndGoesBack)
{
  CameraOptionsRequestWatchSet(true);
  screens->GoToScreen(SCREEN_CAMS);
  CameraCollectionController* cc = CameraCollectionController::singleton;
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(CameraOptionsEditedSet(), 1);
  EXPECT_EQ(cc->Get(CameraW::KeyList)->ListGetNumEntries(), 12);
  EXPECT_STREQ(cc->Get(CameraW::KeyList)->ListGetStringAtPos(11), "F12");
  EXPECT_FALSE(cc->Get(CameraW::FastInfo)->IsVisible());
  // The kinds' controls share the left column.
  EXPECT_FLOAT_EQ(cc->Get(CameraW::BvHeight)->GetDimensionP()->x, 15.0f);
  EXPECT_FLOAT_EQ(cc->Get(CameraW::BvHeight)->GetDimensionP()->width, 200.0f);
  // The Default button does nothing without a setting.
  CameraOptionsDefault();
  CameraOptionsBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  EXPECT_EQ(CameraOptionsSavedHold(), -1);
  CameraOptionsSetEditedSet(0);
}

namespace
{
// The screen over a real game (no display) editing an entry of the play set.
class CameraOptionsGameTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    clock.Set(20);
    game = std::make_unique<Game>(&program, nullptr, 0);
    main_game = game.get();
    ScreensTest::SetUp();
    saved = Design().options[0];
    Design().options[0] = options.get();
    game->match.gameState = GAME_STATE_INTRO;
    game->match.holdTickRate = 0;
    camera = game->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->screenSettingIndex = -1;  // the camera shows the entry being edited
    *game->GetScene()->ChoiceIndex(0, 0) = 4;
  }
  void TearDown() override
  {
    CameraOptionsBack();
    Design().options[0] = saved;
    ScreensTest::TearDown();
    main_game = nullptr;
    game.reset();
  }
  CameraSetting& Entry(int i) { return game->GetScene()->PlaySet(0)[i]; }
  // One scene tick of the screens over the game's own scene (the one its screen manager made).
  void TickScene()
  {
    ZorvikScreens* own = game->GetScreens(1);
    ASSERT_NE(own, nullptr);
    screens->SetScene(own->GetScene());
    screens->TickScene();
    screens->SetScene(&scene);
  }

  TestFakeClock clock;
  Program program;
  std::unique_ptr<Game> game;
  Camera* camera = nullptr;
  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  PlayerOptions* saved = nullptr;
};
}  // namespace

TEST_F(CameraOptionsGameTest, DefaultDoesNothingWithTheIndexOutsideTheSet)
{
  screens->GoToScreen(SCREEN_CAMS);
  camera->ChooseSetting(0);
  ASSERT_EQ(camera->CurrentSetting(), &Entry(4));
  Entry(4).kind = CAMERA_ROTATING;
  Entry(4).rotating.radius = 9.5f;
  *game->GetScene()->ChoiceIndex(0, 0) = 12;
  CameraOptionsDefault();
  EXPECT_EQ(Entry(4).kind, CAMERA_ROTATING);
  EXPECT_FLOAT_EQ(Entry(4).rotating.radius, 9.5f);
  // Inside the set the entry gets its designed default back.
  *game->GetScene()->ChoiceIndex(0, 0) = 4;
  CameraOptionsDefault();
  EXPECT_FALSE(Entry(4).kind == CAMERA_ROTATING && Entry(4).rotating.radius == 9.5f);
}

TEST_F(CameraOptionsGameTest, LeavingWhileATestBallFliesGivesTheHoldFlagBack)
{
  Entry(4).kind = CAMERA_FROM_BEHIND_BALL;
  screens->GoToScreen(SCREEN_CAMS);
  camera->ChooseSetting(0);
  CameraCollectionController* cc = CameraCollectionController::singleton;
  ASSERT_NE(cc, nullptr);
  TickScene();  // launch
  EXPECT_EQ(CameraOptionsTestState(), 1);
  EXPECT_EQ(game->match.holdTickRate, 1);
  EXPECT_EQ(CameraOptionsSavedHold(), 0);
  // The test ball is the intro scene's (the scene behind the screens shows it), not the match's.
  const Object* ball = &game->GetIntro()->GetObjects()[OBJECT_BALL];
  const EngVector start = ball->position, matchBall = game->match.objects[OBJECT_BALL].position;
  for (int i = 0; i < 20; ++i)
    TickScene();
  EXPECT_NE(ball->position.y, start.y);
  EXPECT_EQ(game->match.objects[OBJECT_BALL].position.y, matchBall.y);
  CameraOptionsBack();
  EXPECT_EQ(game->match.holdTickRate, 0);
  EXPECT_EQ(CameraOptionsSavedHold(), -1);
  EXPECT_EQ(CameraOptionsTestState(), 0);
}

TEST_F(CameraOptionsGameTest, TheSceneTickMovesTheTestBatsBehindTheCameraAndGraphicsScreensAndTheDemoBats)
{
  Object* introObjects = game->GetIntro()->GetObjects();
  const struct
  {
    EngUInt32 screen;
    bool testBats, demoBats;
  } rows[] = {
    {SCREEN_CAMS, true, false}, {SCREEN_GRAP, true, false}, {SCREEN_CPLY, false, true},
    {SCREEN_OPTS, false, false}, {SCREEN_STAR, false, false},
  };
  for (const auto& r : rows)
  {
    const EngVector away = {5, 5, 5};
    introObjects[0].position = introObjects[1].position = away;
    ASSERT_TRUE(screens->SetCurrentScreen(r.screen));
    TickScene();
    // The far test bat stands behind the far end; the Demo screen's bats hang before the camera.
    EXPECT_EQ(introObjects[1].position.y == TABLE_HALF_LENGTH + 0.3f, r.testBats) << r.screen;
    if (r.demoBats)
    {
      EXPECT_FLOAT_EQ(introObjects[0].position.x, 0.62f * EngScreenWidthFactor);
      EXPECT_FLOAT_EQ(introObjects[0].position.y, -12.01f);
      EXPECT_FLOAT_EQ(introObjects[0].position.z, 9.33f);
      EXPECT_FLOAT_EQ(introObjects[1].position.x, 0.6f * EngScreenWidthFactor);
      EXPECT_FLOAT_EQ(introObjects[1].position.y, -12.445f);
      EXPECT_FLOAT_EQ(introObjects[1].position.z, 8.93f);
    }
    else if (!r.testBats)
    {
      EXPECT_EQ(introObjects[1].position.y, 5.0f) << r.screen;
    }
  }
}
