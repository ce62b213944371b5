// ModeScreenTest.cpp - the control-mode screen: the list shows the four modes at player 1's mode, the
// aspect labels follow the mode's flags, a new choice is stored, the tutorial button opens the tutorial
// and the back action closes a finished first-time set-up.
#include "ScreensTestSupport.h"

#include "DesignServices.h"
#include "ModeScreen.h"
#include "ControlModes.h"
#include "EngLanguages.h"
#include "PlayerOptions.h"

#include <memory>
#include <string>

namespace
{
class ModeScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    saved = Design().options[0];
    Design().options[0] = options.get();
    options->ModeSettings.ControlMode = 2;
    screens->GoToScreen(SCREEN_MODE);
    cc = ModeCollectionController::singleton;
    ASSERT_NE(cc, nullptr);
  }
  void TearDown() override
  {
    Design().options[0] = saved;
    ScreensTest::TearDown();
  }
  std::unique_ptr<PlayerOptions> options = std::make_unique<PlayerOptions>();
  PlayerOptions* saved = nullptr;
  ModeCollectionController* cc = nullptr;
};
}  // namespace

TEST(ModeAspects, LabelsFollowTheModesFlags)
{
  const struct
  {
    int mode;
    const char* tokens[4];
    bool enabled[4];
  } rows[] = {
    {0, {"Automatic", "Common_Disabled", "UserControlled", "Common_Disabled"}, {false, false, true, false}},
    {1, {"Automatic", "UserControlled", "UserControlled", "Common_Disabled"}, {false, true, true, false}},
    {2, {"UserControlled", "UserControlled", "UserControlled", "Common_Disabled"}, {true, true, true, false}},
    {3, {"UserControlled", "UserControlled", "UserControlled", "UserControlled"}, {true, true, true, true}},
  };
  for (const auto& r : rows)
    for (int aspect = 1; aspect <= 4; ++aspect)
    {
      EXPECT_STREQ(ModeAspectToken(r.mode, aspect), r.tokens[aspect - 1]) << r.mode << " " << aspect;
      EXPECT_EQ(ModeAspectEnabled(r.mode, aspect), r.enabled[aspect - 1]) << r.mode << " " << aspect;
    }
}

TEST_F(ModeScreenTest, ListsTheModesAndStoresANewChoice)
{
  MWinButton* list = cc->Get(ModeW::Mode);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ListGetNumEntries(), 4);
  EXPECT_EQ(list->ListGetPos(), 2);
  EXPECT_TRUE(cc->Get(ModeW::BatMovement)->IsEnabled());
  EXPECT_FALSE(cc->Get(ModeW::ShotSpin)->IsEnabled());
  EXPECT_FALSE(cc->Get(ModeW::NewUserMsg2)->IsVisible());

  _MWinButtonCallbackInfo info{};
  info.button = list;
  info.listEvent = 1;
  info.listPos = 0;
  list->CallCallbacks(&info);
  EXPECT_EQ(options->ModeSettings.ControlMode, 0);
  EXPECT_FALSE(cc->Get(ModeW::BatMovement)->IsEnabled());
  // A highlight that moved without a choice changes nothing.
  info.listEvent = 0;
  info.listPos = 3;
  list->CallCallbacks(&info);
  EXPECT_EQ(options->ModeSettings.ControlMode, 0);
}

TEST_F(ModeScreenTest, TheTutorialButtonOpensTheTutorialAndBackReturns)
{
  cc->Get(ModeW::Test)->CallCallbacks();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_MTUT);
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_MODE);
  ModeScreenBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
}

// The modes' names are the ones the other texts use: a new player starts in "Beginner", the mode the
// Mode screen's first-time message names, and the statistics note's "Junior or Beginner" are the two
// lowest modes.
TEST(ModeNames, TheNewPlayersModeIsTheOneTheTextsName)
{
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  auto options = std::make_unique<PlayerOptions>();
  ModeSettingsSetDefaults(options.get());
  const char* const names[NUM_CONTROL_MODES] = {"Junior", "Beginner", "Normal", "Professional"};
  for (int mode = 0; mode < NUM_CONTROL_MODES; ++mode)
    EXPECT_STREQ(EngLanguagesGetString("ControlModesList", mode), names[mode]) << mode;
  const std::string name = EngLanguagesGetString("ControlModesList", options->ModeSettings.ControlMode);
  EXPECT_NE(std::string(EngLanguagesGetString("Mode_StartBeginnerControlModeMessage")).find('"' + name + '"'),
            std::string::npos);
  EXPECT_NE(std::string(EngLanguagesGetString("TUserInfo_Note")).find("Junior or Beginner"), std::string::npos);
  EngLanguagesExit();
}
