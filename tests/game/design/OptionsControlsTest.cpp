// OptionsControlsTest.cpp - the game-speed controls bound to player 1's options, and the room list.
#include "OptionsControls.h"

#include "../../Engine/MWin/MWinButtonTestSupport.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "MWinHorzScrollbar.h"

#include <memory>

namespace
{
struct SpeedServices : DesignServices
{
  int applied = 0;
  void ApplyGameSpeed() override { ++applied; }
  int NumRooms() override { return 2; }
  const char* RoomName(int room) override { return room == 0 ? "Hall" : "Garden"; }
};

class OptionsControls : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    const std::string dir = TestMakeTempDir("SpeedTexts");
    TestWriteFile(dir + "/English.txt", "Language=English\nFlagCountryCode=GB\nGAME_SPEED_=Game Speed:\n"
                                        "Misc_NumbersFrom1To40List=1#2#3#4#5#6#7#8#9#10\nRANDOM=Random\n");
    ASSERT_TRUE(EngLanguagesInit(dir.c_str(), "English", 0) && EngLanguagesInitFinished());
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    services.options[0] = options.get();
    DesignServicesInstall(&services);
  }
  void TearDown() override
  {
    DesignServicesInstall(nullptr);
    EngLanguagesExit();
    MWinButtonTest::TearDown();
  }
  SpeedServices services;
  std::unique_ptr<PlayerOptions> options;
};
}  // namespace

TEST_F(OptionsControls, GameSpeedControlsBoundToTheOptions)
{
  MWinHorzScrollbar* slider = window->AddHorzScrollbar("Speed", MWIN_TEXBUT_DEFAULT, "", 10, 10, 200, 20);
  MWinButton* list = Add(MWIN_BUTTON_LIST, "SpeedList", 10, 40, 100, 20);
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "SpeedChoice", 10, 70, 300, 20);
  ASSERT_TRUE(slider && list && choice);

  // A stored speed out of range becomes 5 the first time the controls are bound to it.
  options->Settings.GameSpeed = 12;
  SettingsSetupGameSpeedButtons(slider, list, choice, 2, true, -1, false);
  EXPECT_EQ(options->Settings.GameSpeed, 5);
  EXPECT_EQ(slider->GetPosInt(), 5);
  EXPECT_EQ(list->ListGetPos(), 5);
  EXPECT_EQ(choice->ChoiceGetSel(), 5);
  EXPECT_EQ(slider->GetMax(), 9);
  EXPECT_EQ(list->ListGetNumEntries(), 10);
  EXPECT_STREQ(slider->GetTextP(), "Game Speed: 6");

  // Moving the slider stores the speed, applies it and rewrites the text.
  slider->SetPosInt(3, 1);
  mwin->Tick();
  EXPECT_EQ(options->Settings.GameSpeed, 3);
  EXPECT_GE(services.applied, 1);
  EXPECT_STREQ(slider->GetTextP(), "Game Speed: 4");

  // Not bound: the position only; the options keep their speed.
  SettingsSetupGameSpeedButtons(slider, nullptr, nullptr, 1, false, 8, true);
  EXPECT_EQ(slider->GetPosInt(), 8);
  EXPECT_STREQ(slider->GetTextP(), "9");

  // A speed above 9 shows the text of 9.
  SettingsSetGameSpeedText(slider, 12, false);
  EXPECT_STREQ(slider->GetTextP(), "10");
}

TEST_F(OptionsControls, RoomList)
{
  MWinButton* list = Add(MWIN_BUTTON_LIST, "Rooms", 10, 40, 100, 20);
  options->Settings.RoomChoice = 2;
  SettingsInitRoomTypeList(list);
  EXPECT_EQ(list->ListGetNumEntries(), 3);
  EXPECT_STREQ(list->ListGetStringAtPos(0), "Random");
  EXPECT_STREQ(list->ListGetStringAtPos(2), "Garden");
  EXPECT_EQ(list->ListGetPos(), 2);
  SettingsInitRoomTypeList(nullptr);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}
