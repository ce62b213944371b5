// OptionMenuScreensTest.cpp - the options menu and the settings screen driven by pointer input: where
// the menu leads, what the settings controls store, and that leaving the menu writes the options.
#include "../program/ScreensTestSupport.h"

#include "DesignTestFixture.h"
#include "EngLanguages.h"
#include "GraphicsCollectionController.h"
#include "MWinHorzScrollbar.h"
#include "OptionsCollectionController.h"
#include "PlayerOptions.h"
#include "SettingsCollectionController.h"
#include "ServesCollectionController.h"

namespace
{
// Each test starts from a zeroed record given the default options and installed as
// Design().options[0], so the screens and the test body work on the same memory. Tests set fields
// first, then open a screen, because the controls take their opening state from the record;
// afterwards they read the record to see what a control stored.
class OptionScreensTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    // The counter is static because gtest builds a new fixture object for each test. Every test
    // thus gets a preference folder name of its own, and options saved by one are not loaded by
    // the next.
    PrefFolderSetFolderName(("OptionScreensTest" + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("OptionScreensKey"));
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    Design().options[0] = options.get();
    // The call takes no record, so options[0] has to point at one before it runs.
    OptionsSetDefaults();
  }
  void TearDown() override
  {
    // The screens end while options[0] still points at a live record. The pointer is cleared next,
    // before the fixture's destruction frees that record.
    screens->End(1);
    Design().options[0] = nullptr;
    ScreensTest::TearDown();
  }
  SettingsCollectionController* Settings() { return SettingsCollectionController::singleton; }
  OptionsCollectionController* Menu() { return OptionsCollectionController::singleton; }

  std::unique_ptr<PlayerOptions> options;
  static inline int runs = 0;
};
}  // namespace

TEST_F(OptionScreensTest, MenuLeadsToTheOptionScreensAndBack)
{
  screens->GoToScreen(SCREEN_OPTS);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  struct Case
  {
    OptionsW button;
    EngUInt32 screen;
  };
  for (const Case& c : {Case{OptionsW::Settings, SCREEN_SETT}, Case{OptionsW::Graphics, SCREEN_GRAP},
                        Case{OptionsW::Controls, SCREEN_CTRL}, Case{OptionsW::Tables, SCREEN_TBLS}})
  {
    ClickOn(Menu()->Get(c.button));
    EXPECT_EQ(screens->GetCurrentScreen(), c.screen);
    ClickOn(Frame()->GetBackButton());
    // Fatal, because the next round clicks a button of the menu and means nothing from another
    // screen.
    ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  }
}

TEST_F(OptionScreensTest, GameLengthChosenOnTheSettingsScreenIsSavedWhenTheMenuIsLeft)
{
  // Starting from 11 makes the later click on "21" a real change; with 21 stored the test would
  // pass without the click doing anything.
  options->Settings.GameLength = 11;
  screens->GoToScreen(SCREEN_OPTS);
  ClickOn(Menu()->Get(OptionsW::Settings));
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_SETT);
  MWinButton* length = Settings()->Get(SettingsW::GameLength);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length->ChoiceGetSel(), 1);  // "11"

  ClickOn(length, 0.2f);  // the "21" half
  EXPECT_EQ(length->ChoiceGetSel(), 0);
  // The record changes at the click itself; the file is written only later, when the menu is left.
  EXPECT_EQ(options->Settings.GameLength, 21);

  ClickOn(Frame()->GetBackButton());
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_OPTS);
  ClickOn(Frame()->GetBackButton());  // leaving the menu writes the options
  EXPECT_NE(screens->GetCurrentScreen(), SCREEN_OPTS);

  // Overwriting the record in memory ensures that the 21 checked below can come only from the
  // file.
  options->Settings.GameLength = 0;
  ASSERT_TRUE(OptionsLoad());
  EXPECT_EQ(options->Settings.GameLength, 21);
}

// The number on the game-speed slider follows the slider as it moves.
TEST_F(OptionScreensTest, TheGameSpeedNumberFollowsItsSlider)
{
  // The slider's number is a language text, so the texts are loaded before the screen opens.
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  options->Settings.GameSpeed = 1;
  screens->GoToScreen(SCREEN_SETT);
  auto* speed = Settings()->Get<MWinHorzScrollbar>(SettingsW::GameSpeed);
  ASSERT_NE(speed, nullptr);
  // Copied into a string, so that the comparison at the end does not depend on the control's own
  // text buffer.
  const std::string before = speed->GetTextP();
  speed->SetPosInt(3, 1);
  EXPECT_EQ(options->Settings.GameSpeed, 3);
  // The list is indexed from zero, so speed 3 picks its fourth entry.
  EXPECT_STREQ(speed->GetTextP(), EngLanguagesGetString("Misc_NumbersFrom1To40List", 3));
  EXPECT_NE(before, speed->GetTextP());
  EngLanguagesExit();
}

TEST_F(OptionScreensTest, SettingsShowDependentControlsOnlyWhenTheyApply)
{
  options->Settings.InstantReplay = 0;
  options->Settings.Arrows = 0;
  screens->GoToScreen(SCREEN_SETT);
  EXPECT_FALSE(Settings()->Get(SettingsW::InstantReplayWho)->IsVisible());
  EXPECT_FALSE(Settings()->Get(SettingsW::IndicatorsLength)->IsVisible());
  EXPECT_TRUE(Settings()->Get(SettingsW::GameLength)->IsVisible());
  // The screen is left and opened again so that its controls are set up from the new values.
  screens->GoBack();

  options->Settings.InstantReplay = 3;
  options->Settings.Arrows = 2;
  OptionsSetOpenedFrom(false, true);  // from the league: the match's length and speed are fixed
  screens->GoToScreen(SCREEN_SETT);
  EXPECT_TRUE(Settings()->Get(SettingsW::InstantReplayWho)->IsVisible());
  EXPECT_TRUE(Settings()->Get(SettingsW::IndicatorsTransparency)->IsVisible());
  EXPECT_FALSE(Settings()->Get(SettingsW::GameLength)->IsVisible());
  EXPECT_FALSE(Settings()->Get(SettingsW::GameSpeed)->IsVisible());
  // The flags are set through a free function and not kept in the fixture, so they are put back
  // here by hand.
  OptionsSetOpenedFrom(false, false);
}

TEST_F(OptionScreensTest, GraphicsOpensAStoredTrailOfNoneAtHalfAndWritesItsText)
{
  options->BallTrail = 0;
  options->Settings.Room = 3;
  screens->GoToScreen(SCREEN_GRAP);
  auto* trail = GraphicsCollectionController::singleton->Get<MWinHorzScrollbar>(GraphicsW::BallTrail);
  ASSERT_NE(trail, nullptr);
  // Opening the screen is enough to change the record: a stored 0 becomes 51. The stored value is
  // the percentage plus one, so 51 reads "50%" and 1 reads "Off".
  EXPECT_EQ(options->BallTrail, 51);
  EXPECT_STREQ(trail->GetTextP(), "50%");

  trail->SetPosInt(1, 1);
  EXPECT_EQ(options->BallTrail, 1);
  EXPECT_STREQ(trail->GetTextP(), "Off");

  // The "RANDOM" row keeps the room in use.
  MWinButton* room = GraphicsCollectionController::singleton->Get(GraphicsW::RoomType);
  room->ListSetPos(0, 1);
  EXPECT_EQ(options->Settings.RoomChoice, 0);
  EXPECT_EQ(options->Settings.Room, 3);
  EXPECT_FALSE(GraphicsCollectionController::singleton->Get(GraphicsW::GTests)->IsEnabled());
}

TEST_F(OptionScreensTest, ServesEditTheShotTypeShownAndHideSpinWithoutSpinControls)
{
  options->Serves.ServesOn = 1;
  options->Serves.EditShotType = 0;
  options->ModeSettings.ControlMode = 1;
  options->Serves.Serve[3].Height = -0.2f;
  screens->GoToScreen(SCREEN_SRVS);
  ServesCollectionController* c = ServesCollectionController::singleton;
  // Type 0 has no place in the choice, so opening the screen stores 3 instead. The choice counts
  // from zero and the types from one, which puts type 3 at selection 2.
  EXPECT_EQ(options->Serves.EditShotType, 3);
  EXPECT_EQ(c->Get(ServesW::ShotChoice)->ChoiceGetSel(), 2);
  EXPECT_FALSE(c->Get(ServesW::YSpin)->IsVisible());
  EXPECT_TRUE(c->Get(ServesW::Power)->IsVisible());

  auto* height = c->Get<MWinHorzScrollbar>(ServesW::Height);
  // The slider shows the stored height with its sign turned: -0.2 appears as 0.2, and moving to
  // 0.4 stores -0.4.
  EXPECT_NEAR(height->GetPosFloat(), 0.2f, 1e-6f);
  height->SetPosFloat(0.4f, 1);
  EXPECT_NEAR(options->Serves.Serve[3].Height, -0.4f, 1e-6f);

  c->Get(ServesW::ShotChoice)->ChoiceSetSel(0, 1);  // the lob: its own record
  EXPECT_EQ(options->Serves.EditShotType, 1);
  // The sliders write to the serve of the type now shown, so after the switch to type 1 the power
  // lands in Serve[1], not Serve[3].
  c->Get<MWinHorzScrollbar>(ServesW::Power)->SetPosFloat(1.5f, 1);
  EXPECT_FLOAT_EQ(options->Serves.Serve[1].Power, 1.5f);
  screens->GoBack();

  // Control mode 3 has spin controls and mode 1 has not; the screen is reopened for the spin
  // slider to appear.
  options->ModeSettings.ControlMode = 3;
  screens->GoToScreen(SCREEN_SRVS);
  EXPECT_TRUE(ServesCollectionController::singleton->Get(ServesW::YSpin)->IsVisible());
}
