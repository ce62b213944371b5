// DemoScreenTest.cpp - the Demo screen: stored demo players outside the computer persons become 7 and
// 11 when the screen starts, a borrowed game speed is given back, and the lists show the players'
// ladder.
#include "ScreensTestSupport.h"

#include "DemoScreen.h"
#include "DesignServices.h"
#include "GameParts.h"
#include "PlayerOptions.h"

TEST(DemoScreen, InvalidStoredPlayersBecomeSevenAndEleven)
{
  const struct
  {
    int stored, side, shown;
  } rows[] = {{0, 0, 7}, {1, 0, 7}, {33, 0, 7}, {0, 1, 11}, {1, 1, 11}, {33, 1, 11}, {2, 0, 2}, {32, 1, 32}, {17, 0, 17}};
  for (const auto& r : rows)
    EXPECT_EQ(DemoValidPlayer(r.stored, r.side), r.shown) << r.stored << " " << r.side;
}

namespace
{
class DemoScreenTest : public ScreensTest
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
    DemoCC::savedGameSpeed = 0;
    Design().options[0] = saved;
    ScreensTest::TearDown();
  }
  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  PlayerOptions* saved = nullptr;
};
}  // namespace

TEST_F(DemoScreenTest, StartingRepairsThePlayersAndGivesABorrowedSpeedBack)
{
  options->DemoChoiceA = 1;
  options->DemoChoiceB = 33;
  options->Settings.GameSpeed = 8;  // the demo's speed, borrowed
  options->Settings.DemoGameSpeed = 3;
  DemoCC::savedGameSpeed = 5 + 1;
  screens->GoToScreen(SCREEN_CPLY);
  auto* cc = dynamic_cast<DemoCC*>(screens->GetController(SCREEN_CPLY));
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(options->DemoChoiceA, 7);
  EXPECT_EQ(options->DemoChoiceB, 11);
  EXPECT_EQ(options->Settings.GameSpeed, 5);
  EXPECT_EQ(DemoCC::savedGameSpeed, 0);
  // Without a borrowed speed nothing changes.
  DemoCC::RestoreGameSpeed();
  EXPECT_EQ(options->Settings.GameSpeed, 5);
  // The demo speed bar shows the demo's speed; Main Menu leaves for the start screen.
  EXPECT_NEAR(cc->Get<MWinHorzScrollbar>(DemoW::GameSpeed)->GetPosFloat(), 3.0f, 1e-6);
  cc->MainMenuCB();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
}

TEST_F(DemoScreenTest, TheProgramsEndGivesABorrowedSpeedBack)
{
  options->Settings.GameSpeed = 9;
  DemoCC::savedGameSpeed = 2 + 1;
  GameParts parts(nullptr);
  parts.DemoIdleEnd();
  EXPECT_EQ(options->Settings.GameSpeed, 2);
  EXPECT_EQ(DemoCC::savedGameSpeed, 0);
}
