// StartScreenTest.cpp - the start screen's behaviour: the focus follows the player's last main-menu
// choice, a bad control mode is repaired, the menu buttons store the choice and go to their screens, and
// the name of the player the game takes when nobody is loaded.
#include "ScreensTestSupport.h"

#include "DesignServices.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "MainRoadScreens.h"
#include "MWinWindow.h"
#include "Resolution.h"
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

// Player asks which way (change player, view the online profile, or nothing); Network Game explains a
// failed internet test only in full screen, once (the next press goes on), then with no server set says
// where to set one, and otherwise asks for an online account first (nobody here has one). The texts are the language tokens: the test has no language file.
TEST_F(StartScreenTest, PlayerAndNetworkGameAskTheirQuestions)
{
  const struct
  {
    StartupW button;
    char windowed;
    EngUInt8 internetTest;
    const char* message;
    const char* okText;  // the first button's text (null: the standard one)
    const char* noText;  // the middle button's text (null: no middle button)
    const char* server;  // the Server field
  } rows[] = {
    {StartupW::Player, 1, 255, "PlayerOrProfileMsg", "ChangePlayer", "ViewProfile", ""},
    {StartupW::Multiplayer, 0, 0, "MainRoad_FirewallCheck", nullptr, nullptr, "play.example.org"},
    {StartupW::Multiplayer, 0, 255, "MainRoad_ConnectAccount", nullptr, nullptr, "play.example.org"},
    {StartupW::Multiplayer, 1, 0, "MainRoad_ConnectAccount", nullptr, nullptr, "play.example.org"},
    {StartupW::Multiplayer, 0, 1, "MainRoad_ConnectAccount", nullptr, nullptr, "http://10.0.0.1:8080"},
    {StartupW::Multiplayer, 1, 1, "MainRoad_NoServer", nullptr, nullptr, ""},
    {StartupW::Multiplayer, 1, 1, "MainRoad_NoServer", nullptr, nullptr, "not a server"},
  };
  const char savedWindowed = EngScreenWindowed;
  const EngUInt8 savedTest = ResolutionGetSettings()->internetTest[0];
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.message);
    EngScreenWindowed = r.windowed;
    ResolutionGetSettings()->internetTest[0] = r.internetTest;
    EngSettingsSetServerField(r.server);
    screens->GoToScreen(SCREEN_STAR);
    StartupCC* cc = Start();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->ButtonsCallback(cc->Get(r.button), nullptr), 1);
    EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
    ASSERT_TRUE(mwin->IsPopupOn());
    MWinWindow* popup = mwin->GetPopupWindow();
    ASSERT_NE(popup, nullptr);
    MWinButton* message = popup->GetButtonFromID("MSG", 0);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(std::string(message->GetTextP()).find(r.message), std::string::npos) << message->GetTextP();
    if (r.okText)
    {
      EXPECT_STREQ(popup->GetButtonFromID("OK", 0)->GetTextP(), r.okText);
    }
    MWinButton* no = popup->GetButtonFromID("NO", 0);
    EXPECT_EQ(no != nullptr, r.noText != nullptr);
    if (no && r.noText)
    {
      EXPECT_STREQ(no->GetTextP(), r.noText);
    }
    mwin->PopupCloseIfOn();
    // The failed test is told once: it is then not done, so the next press goes on (no dead end).
    if (r.message == std::string("MainRoad_FirewallCheck"))
    {
      EXPECT_EQ(ResolutionGetSettings()->internetTest[0], RESOLUTION_TEST_NOT_DONE);
      EXPECT_EQ(cc->ButtonsCallback(cc->Get(r.button), nullptr), 1);
      ASSERT_TRUE(mwin->IsPopupOn());
      EXPECT_NE(std::string(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextP()).find("MainRoad_ConnectAccount"),
                std::string::npos);
      mwin->PopupCloseIfOn();
    }
  }
  EngScreenWindowed = savedWindowed;
  ResolutionGetSettings()->internetTest[0] = savedTest;
  EngSettingsSetServerField(nullptr);
  EXPECT_EQ(options.StartScreenChoice, 0);  // no network game was entered
}

// Player 2 of the two-player screen among the stored players.
TEST(TwoPlayersScreen, Player2IsTheRememberedPlayerElseTheLastOtherPlayer)
{
  const std::vector<std::string> players = {"Ann", "Anna", "Bob", "Carla", "LongNameOfSixte", "Zed"};
  const struct
  {
    std::vector<std::string> names;
    const char* remembered;
    const char* player1;
    int entry;
  } rows[] = {
    {{}, "Ann", "Bob", -1},                     // nobody stored
    {{"Bob"}, "", "Bob", 0},                    // only player 1: that same player
    {players, "", "Zed", 4},                    // the last player other than player 1
    {players, "", "Bob", 5},
    {players, "Bob", "Zed", 2},                 // remembered, wherever the list puts it
    {{"Aaron", "Bob", "Zed"}, "Bob", "Zed", 1},
    {players, "Ann", "Zed", 0},                 // the exact name, not a longer one beginning with it
    {players, "LongNameOfSixte", "Zed", 4},     // remembered shortened to 15 characters
    {players, "Gone", "Zed", 4},                // a remembered player who was deleted
    {{"Bob", "Bob2"}, "", "Bob2", 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(MainRoadPlayer2Entry(r.names, r.remembered, r.player1), r.entry)
      << (r.remembered ? r.remembered : "") << " / " << r.player1 << " of " << r.names.size();
}

TEST(SinglesScreen, StoredOpponentsOutsideTheComputerPersonsBecomeFour)
{
  EXPECT_EQ(MainRoadValidOpponent(1), 4);
  EXPECT_EQ(MainRoadValidOpponent(33), 4);
  EXPECT_EQ(MainRoadValidOpponent(32), 32);
  EXPECT_EQ(MainRoadValidOpponent(2), 2);
}
