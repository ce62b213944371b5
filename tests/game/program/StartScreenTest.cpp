// StartScreenTest.cpp - the start screen's behaviour: the focus follows the player's last main-menu
// choice, a bad control mode is repaired, the menu buttons store the choice and go to their screens, and
// the name of the player the game takes when nobody is loaded.
#include "ScreensTestSupport.h"

#include "DesignServices.h"
#include "MainRoadScreens.h"
#include "MWinWindow.h"
#include "User.h"

#include <set>
#include <string>

namespace
{
class StartScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    saved = Design().options[0];
    Design().options[0] = &options;
  }
  void TearDown() override
  {
    Design().options[0] = saved;
    ScreensTest::TearDown();
  }
  StartupCC* Start()
  {
    auto* cc = dynamic_cast<StartupCC*>(screens->GetController(SCREEN_STAR));
    EXPECT_NE(cc, nullptr);
    if (cc)
      cc->StartingCB(nullptr);
    return cc;
  }
  PlayerOptions options{};
  PlayerOptions* saved = nullptr;
};
}  // namespace

TEST_F(StartScreenTest, FocusFollowsTheLastChoiceAndABadControlModeIsRepaired)
{
  options.StartScreenChoice = 8;
  options.ModeSettings.ControlMode = 7;
  StartupCC* cc = Start();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(options.ModeSettings.ControlMode, 1);
  MWinButton* practice = cc->Get(StartupW::Practice);
  ASSERT_NE(practice, nullptr);
  EXPECT_EQ(practice->GetWindow()->GetFocusButton(), practice);
  EXPECT_FALSE(cc->Get(StartupW::NewUserMsg1)->IsVisible());
  EXPECT_FALSE(cc->Get(StartupW::ControlWarning)->IsVisible());
  // One Player at the top, Exit at the bottom of the spaced column, and no main button lies on another.
  EXPECT_EQ(cc->Get(StartupW::OnePlayer)->GetDimensionP()->y, 62);
  EXPECT_EQ(cc->Get(StartupW::ExitGame)->GetDimensionP()->y, 374);
  const StartupW column[] = {StartupW::OnePlayer, StartupW::TwoPlayers, StartupW::Multiplayer, StartupW::League,
                             StartupW::Tournament, StartupW::Disks, StartupW::Blocks, StartupW::Practice,
                             StartupW::ReplayView, StartupW::Demo, StartupW::Stats, StartupW::Player,
                             StartupW::ExitGame};
  float lastBottom = 0;
  for (StartupW id : column)
  {
    const _Dimension* d = cc->Get(id)->GetDimensionP();
    EXPECT_GE(d->y, lastBottom) << int(id);
    lastBottom = d->y + d->height;
  }

  EXPECT_EQ(cc->ButtonOfChoice(1), cc->Get(StartupW::OnePlayer));
  EXPECT_EQ(cc->ButtonOfChoice(4), cc->Get(StartupW::League));
  EXPECT_EQ(cc->ButtonOfChoice(9), cc->Get(StartupW::Demo));
  EXPECT_EQ(cc->ButtonOfChoice(0), nullptr);
  EXPECT_EQ(cc->ButtonOfChoice(10), nullptr);
}

TEST_F(StartScreenTest, MenuButtonsStoreTheChoiceAndGoToTheirScreens)
{
  const struct
  {
    StartupW button;
    EngUInt32 screen;
    int choice;
  } rows[] = {
    {StartupW::OnePlayer, SCREEN_SING, 1},
    {StartupW::Practice, EngFourCC("PRAC"), 8},
    {StartupW::Demo, EngFourCC("CPLY"), 9},
    {StartupW::Stats, EngFourCC("tUIN"), 9},  // keeps the last choice
  };
  for (const auto& r : rows)
  {
    screens->GoToScreen(SCREEN_STAR);
    StartupCC* cc = Start();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->ButtonsCallback(cc->Get(r.button), nullptr), 1);
    EXPECT_EQ(screens->GetCurrentScreen(), r.screen) << int(r.button);
    EXPECT_EQ(options.StartScreenChoice, r.choice) << int(r.button);
  }
}

TEST(SinglesScreen, StoredOpponentsOutsideTheComputerPersonsBecomeFour)
{
  EXPECT_EQ(MainRoadValidOpponent(1), 4);
  EXPECT_EQ(MainRoadValidOpponent(33), 4);
  EXPECT_EQ(MainRoadValidOpponent(32), 32);
  EXPECT_EQ(MainRoadValidOpponent(2), 2);
}
