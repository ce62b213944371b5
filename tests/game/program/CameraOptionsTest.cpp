// CameraOptionsTest.cpp - the camera options screen's rules: the aspect slider at 0, the time label's
// plural, the stay-on-side cycle, the highest held F-key, and the screen coming up and going back with
// no camera to edit.
#include "ScreensTestSupport.h"

#include "CameraOptions.h"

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
