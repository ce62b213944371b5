// PracticeScreenTest.cpp - the practice set-up screen: the bars' ranges from the table's measures, a
// minimum and its maximum never cross, every way off the screen stores the controls (the robot speed
// as 1.6 minus the bar), and Solo Play is refused in the easy control modes.
#include "ScreensTestSupport.h"

#include "BallCollisions.h"
#include "DesignServices.h"
#include "MWinHorzScrollbar.h"
#include "PlayerOptions.h"
#include "PracticeScreen.h"

namespace
{
// Every test here starts on the practice screen with a PlayerOptions of its own in design slot 0,
// so it can set up and read back settings without touching the ones that were there. Control
// widgets are reached through cc, the screen's singleton controller, which SetUp fetches only
// after the screen has been entered.
class PracticeScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    // The slot holds a plain pointer, so the old one is kept for TearDown. The swap and the robot
    // limits below have to come before GoToScreen, because the bars show the options' values, as
    // the first test checks with -0.2 and 0.1.
    saved = Design().options[0];
    Design().options[0] = options.get();
    ShotPracticeSetDefaults(options.get());
    options->RobotPosMin[0] = -0.2f;
    options->RobotPosMax[0] = 0.2f;
    options->RobotPosMin[1] = 0.0f;
    options->RobotPosMax[1] = 0.5f;
    options->RobotPosMin[2] = 0.05f;
    options->RobotPosMax[2] = 0.1f;
    screens->GoToScreen(EngFourCC("PRAC"));
    cc = PracticeCollectionController::singleton;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use cc without
    // checking it again.
    ASSERT_NE(cc, nullptr);
  }
  void TearDown() override
  {
    // The slot must let go of the fixture's options before the fixture is destroyed and the
    // unique_ptr frees them.
    Design().options[0] = saved;
    ScreensTest::TearDown();
  }
  MWinHorzScrollbar* Bar(PracticeW id) { return cc->Get<MWinHorzScrollbar>(id); }

  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  PlayerOptions* saved = nullptr;
  PracticeCollectionController* cc = nullptr;
};
}  // namespace

TEST_F(PracticeScreenTest, BarsTakeTheirRangesFromTheTable)
{
  const struct
  {
    PracticeW bar;
    float lo, hi;
  } rows[] = {
    {PracticeW::ShotXMin, -TABLE_HALF_WIDTH, TABLE_HALF_WIDTH},
    {PracticeW::ShotYMax, TABLE_HALF_LENGTH / 3, TABLE_HALF_LENGTH},
    {PracticeW::ShotTBSpinMin, -1, 1},
    {PracticeW::RobotXPosMax, 0.114375f - TABLE_HALF_WIDTH, TABLE_HALF_WIDTH - 0.114375f},
    {PracticeW::RobotYPosMin, -TABLE_HALF_LENGTH, TABLE_HALF_LENGTH - 3 * 0.1096f},
    {PracticeW::RobotZPosMax, 0.16775f / 5, 0.16775f},
    {PracticeW::RobotSpeed, 0.1f, 1.5f},
  };
  for (const auto& r : rows)
  {
    MWinHorzScrollbar* bar = Bar(r.bar);
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->GetMin(), r.lo, 1e-5) << int(r.bar);
    EXPECT_NEAR(bar->GetMax(), r.hi, 1e-5) << int(r.bar);
  }
  // Over the spin range of -1 to 1 the big step is a quarter of the span and the small step a
  // twentieth.
  EXPECT_NEAR(Bar(PracticeW::ShotLRSpinMax)->GetBigStep(), 0.5, 1e-6);
  EXPECT_NEAR(Bar(PracticeW::ShotLRSpinMax)->GetSmallStep(), 0.1, 1e-6);
  // The options' values are shown.
  EXPECT_NEAR(Bar(PracticeW::RobotXPosMin)->GetPosFloat(), -0.2f, 1e-5);
  EXPECT_NEAR(Bar(PracticeW::RobotZPosMax)->GetPosFloat(), 0.1f, 1e-5);
}

TEST_F(PracticeScreenTest, AMovedBarDragsItsPartnerAlongWhenTheyCross)
{
  MWinHorzScrollbar* yMin = Bar(PracticeW::ShotYMin);
  MWinHorzScrollbar* yMax = Bar(PracticeW::ShotYMax);
  // The starting positions are set with 0 as the second argument; the moves whose effect on the
  // partner is checked pass 1.
  yMin->SetPosFloat(0.9f, 0);
  yMax->SetPosFloat(1.2f, 0);
  // The maximum moved below the minimum: the minimum comes down to it.
  yMax->SetPosFloat(0.6f, 1);
  EXPECT_NEAR(yMin->GetPosFloat(), 0.6f, 1e-5);
  // The minimum moved above the maximum: the maximum goes up with it.
  yMin->SetPosFloat(1.1f, 1);
  EXPECT_NEAR(yMax->GetPosFloat(), 1.1f, 1e-5);
  // Without crossing the partner stays.
  yMin->SetPosFloat(0.8f, 1);
  EXPECT_NEAR(yMax->GetPosFloat(), 1.1f, 1e-5);

  // The rule by itself: with true the partner at 0.2 is raised to the moved bar's 0.5. With false
  // it is lowered to 0.1, but stays at 0.2 when the moved bar stops at 0.3, since nothing crosses.
  EXPECT_FLOAT_EQ(PracticeFollowBar(true, 0.5f, 0.2f), 0.5f);
  EXPECT_FLOAT_EQ(PracticeFollowBar(false, 0.1f, 0.2f), 0.1f);
  EXPECT_FLOAT_EQ(PracticeFollowBar(false, 0.3f, 0.2f), 0.2f);
}

TEST_F(PracticeScreenTest, ResetButtonsCentreTheirPair)
{
  // The pair is deliberately lopsided: its own midpoint would be 0.1, so ending at 0 shows that
  // the bars go to the centre of their range.
  Bar(PracticeW::ShotTBSpinMin)->SetPosFloat(-0.5f, 0);
  Bar(PracticeW::ShotTBSpinMax)->SetPosFloat(0.7f, 0);
  cc->Get(PracticeW::ShotTBSpinReset)->CallCallbacks();
  EXPECT_NEAR(Bar(PracticeW::ShotTBSpinMin)->GetPosFloat(), 0, 1e-6);
  EXPECT_NEAR(Bar(PracticeW::ShotTBSpinMax)->GetPosFloat(), 0, 1e-6);
}

TEST_F(PracticeScreenTest, LeavingStoresTheControlsWithTheRobotSpeedTurnedRound)
{
  // The top of the bar, 1.5, has to be stored as 1.6 - 1.5 = 0.1. The last check takes the other
  // end, where 0.1 becomes 1.5, so the two ends swap.
  Bar(PracticeW::RobotSpeed)->SetPosFloat(1.5f, 0);
  Bar(PracticeW::ShotXMin)->SetPosFloat(-0.5f, 0);
  Bar(PracticeW::ShotLRSpinMax)->SetPosFloat(0.3f, 0);
  cc->Get(PracticeW::ShotFast)->CheckboxSet(0, 0);
  ASSERT_NE(Frame()->GetHelpButton(), nullptr);
  Frame()->GetHelpButton()->CallCallbacks();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_HELP);
  EXPECT_NEAR(options->ShotPracticeSettings.RobotSpeed, 0.1f, 1e-5);
  EXPECT_NEAR(options->ShotPracticeSettings.MinWidth, -0.5f, 1e-5);
  EXPECT_NEAR(options->ShotPracticeSettings.MaxSideSpin, 0.3f, 1e-5);
  EXPECT_EQ(options->ShotPracticeSettings.Fast, 0);
  EXPECT_FLOAT_EQ(PracticeRobotSpeedStored(0.1f), 1.5f);
}

TEST_F(PracticeScreenTest, SoloPlayIsOnlyForTheAdvancedControlModes)
{
  for (int mode : {0, 1})
  {
    options->ModeSettings.ControlMode = mode;
    cc->Get(PracticeW::Solo)->CallCallbacks();
    EXPECT_TRUE(mwin->IsPopupOn()) << mode;
    EXPECT_EQ(screens->GetCurrentScreen(), EngFourCC("PRAC"));
    // The popup is closed so that the next mode's check can only be met by a popup from its own
    // press.
    mwin->PopupCloseIfOn();
  }
}
