// The scene's render pass: how much is cleared, the split viewports, the force-field flash and the snow.
#include "SceneTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for each test, so a setting or flash changed on the host in one
// test can't reach the next.
class ScenePassTest : public testing::Test
{
protected:
  // A failed ASSERT in SetUp keeps the test body from running in the wrong folder.
  void SetUp() override { ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0); }
  SceneTestHost host;
};
}  // namespace

TEST_F(ScenePassTest, FullClearsDecayToDepthOnlyForAStillCameraInACoveringRoom)
{
  host.camera.ChooseSetting(0);  // play set F1: fixed
  ASSERT_EQ(host.camera.CurrentSettingKind(), CAMERA_FIXED);
  struct Case
  {
    int room, state, kind;
    bool interfaceOn;
    // 0 means the pass has dropped to clearing depth only, 1 that it goes on clearing fully each
    // frame.
    int expectAfter;  // counter after the eight forced full clears and one more frame
  } cases[] = {
    {0, GAME_STATE_MATCH, CAMERA_FIXED, false, 0},
    {0, GAME_STATE_PRACTICE, CAMERA_FIXED, false, 0},
    {9, GAME_STATE_MATCH, CAMERA_FIXED, false, 1},   // the stadium shows its sky
    {11, GAME_STATE_MATCH, CAMERA_FIXED, false, 1},  // the BLACK room has no walls
    {0, GAME_STATE_MATCH, CAMERA_ROTATING, false, 1},
    {0, GAME_STATE_REPLAY, CAMERA_FIXED, false, 1},
  };
  for (const Case& c : cases)
  {
    // Packs the case into one number for the failure message: room 9 adds 900, the state its value
    // times ten, the kind its own value.
    SCOPED_TRACE(c.room * 100 + c.state * 10 + c.kind);
    host.match.room = c.room;
    host.match.gameState = c.state;
    host.camera.CurrentSetting()->kind = c.kind;
    host.pass.ForceFullClears();
    for (int frame = 0; frame < 7; ++frame)
      host.pass.ClearForRender();
    EXPECT_EQ(host.pass.FullClearCounter(), 1);  // still clearing fully
    host.pass.ClearForRender();                 // the eighth full clear decides
    EXPECT_EQ(host.pass.FullClearCounter(), c.expectAfter);
    // One frame more shows that the counter rests at its value: 0 doesn't go below zero and 1
    // isn't used up.
    host.pass.ClearForRender();
    EXPECT_EQ(host.pass.FullClearCounter(), c.expectAfter);
  }
  host.camera.CurrentSetting()->kind = CAMERA_FIXED;
  host.pass.ResetRenderState();
  EXPECT_EQ(host.pass.FullClearCounter(), 1);
  EXPECT_FALSE(host.pass.SecondView());
}

TEST(ScenePassViewports, SplitScreenHalvesGiveTheOddPixelToTheSecond)
{
  // Mode 2 splits the width: 641 / 2 gives 320, so the second half starts at x = 320 and takes the
  // remaining 321. Mode 1 does the same with the height, 481 into 240 and 241. Mode 0 gives the
  // whole screen even for half 1.
  const struct
  {
    int mode, width, height, half;
    SceneViewport want;
  } cases[] = {
    {2, 641, 480, 0, {0, 0, 320, 480}},   {2, 641, 480, 1, {320, 0, 321, 480}},
    {1, 640, 481, 0, {0, 0, 640, 240}},   {1, 640, 481, 1, {0, 240, 640, 241}},
    {0, 800, 600, 1, {0, 0, 800, 600}},
  };
  for (const auto& c : cases)
  {
    const SceneViewport v = ScenePass::SplitViewport(c.mode, c.width, c.height, c.half);
    EXPECT_EQ(v.x, c.want.x);
    EXPECT_EQ(v.y, c.want.y);
    EXPECT_EQ(v.width, c.want.width);
    EXPECT_EQ(v.height, c.want.height);
  }
}

TEST(ScenePassFlash, RisesOverAHundredAndFiftyMillisecondsAndEndsAtFiveHundred)
{
  float level = -1;
  ASSERT_TRUE(ScenePass::FlashLevel(1075, 1000, &level));
  EXPECT_FLOAT_EQ(level, 0.5f);
  // 200 ms in, the rise is over and 50 of the 350 ms of fall have passed, which leaves about
  // 0.857.
  ASSERT_TRUE(ScenePass::FlashLevel(1200, 1000, &level));
  EXPECT_FLOAT_EQ(level, 1.0f - 50.0f / 350.0f);
  ASSERT_TRUE(ScenePass::FlashLevel(1499, 1000, &level));
  EXPECT_NEAR(level, 1.0f / 350.0f, 1e-5f);
  // The end is exclusive: 499 ms still gives a level, 500 ms gives none.
  EXPECT_FALSE(ScenePass::FlashLevel(1500, 1000, &level));
}

TEST_F(ScenePassTest, FlashEndsItselfWhenItsTimeIsOver)
{
  host.pass.StartFlash(1, 0);
  host.time = 0.2;
  // FlashOn is read after a draw because the draw call is what compares the time and ends the
  // flash.
  host.pass.DrawForceFieldFlash(1);
  EXPECT_TRUE(host.pass.FlashOn(1));
  host.time = 0.5;
  host.pass.DrawForceFieldFlash(1);
  EXPECT_FALSE(host.pass.FlashOn(1));
}

TEST_F(ScenePassTest, SnowOnlyInTheBackRoomWithTheOptionOn)
{
  srand(7);
  const struct
  {
    int room;
    bool option, drifts;
  } cases[] = {{3, true, true}, {3, false, false}, {0, true, false}, {11, true, false}};
  for (const auto& c : cases)
  {
    // A fresh host per case starts the snow offsets anew, so drift from the first case can't show
    // up in the cases that expect none.
    SceneTestHost h;
    h.match.room = c.room;
    h.snow = c.option;
    h.time = 1.0;
    for (int i = 0; i < 30; ++i)
      h.pass.TickSnow();
    // Movement on either axis counts as drift; the bounds below hold the offsets in the range from
    // 0 up to but not including 1.
    EXPECT_EQ(h.pass.SnowU() != 0 || h.pass.SnowV() != 0, c.drifts) << c.room;
    EXPECT_GE(h.pass.SnowU(), 0.0f);
    EXPECT_LT(h.pass.SnowU(), 1.0f);
    EXPECT_GE(h.pass.SnowV(), 0.0f);
    EXPECT_LT(h.pass.SnowV(), 1.0f);
    // Without a device the texture is never made, whatever the room.
    EXPECT_FALSE(h.pass.SnowLoaded());
  }
}
