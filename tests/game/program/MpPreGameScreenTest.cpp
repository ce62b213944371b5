// MpPreGameScreenTest.cpp - the network pre-game screen on the toolkit (device type 0) with a game made
// as the program makes it: the set-up exchange's order on host and guest, bat designs refused or
// refused with the version popup, and the status line and Start button by the settings both players
// chose, and the survivor's own column when the opponent leaves. The network is a link that keeps what
// was sent.
#include "ScreensTestSupport.h"

#include "CommonCC.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "Game.h"
#include "MpBase.h"
#include "MpOptions.h"
#include "MpPreGameControl.h"
#include "KeptMatchLink.h"
#include "MWin.h"
#include "MWinWindow.h"
#include "MpControl.h"
#include "MpPreGameScreen.h"
#include "MpWorkings.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "TestSupport.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <memory>

namespace
{
class MpPreGameScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    game = std::make_unique<Game>(&program, nullptr, 0);
    main_game = game.get();
    ScreensTest::SetUp();
    clock.Set(100.0);
    EngMainUpdateTime();  // the engine's time is the clock's, not what a test before left it at
  }
  void TearDown() override
  {
    ScreensTest::TearDown();
    main_game = nullptr;
    game.reset();
  }
  // The screen shown for a session of this side, in the state given.
  ZorvikMpPreGameCC* Open(char host, int state)
  {
    game->GetMpWorkings()->Setup(&link, host ? 0 : 1);
    Control()->Init();
    Control()->SetHost(host);
    game->SetGameState(GAME_STATE_INTRO);
    screens->GoToScreen(SCREEN_tmPG);
    auto* cc = dynamic_cast<ZorvikMpPreGameCC*>(screens->GetController(SCREEN_tmPG));
    Control()->SetState(state);
    return cc;
  }
  MpControl* Control() { return game->GetMpControl(); }
  std::string Text(MWinButton* b) { return b && b->GetTextP() ? b->GetTextP() : ""; }
  static MpBatDesignWire Design(uint8_t model, float light)
  {
    MpBatDesignWire d;
    d.model = model;
    for (int i = 0; i < 10; ++i)
      d.values[i] = 0.5f;
    d.values[7] = light;
    return d;
  }
  // The opponent's details with this player's own settings, then the one change asked for.
  MpDetailsMsg SameAsOurs()
  {
    const PlayerOptions* o = DesignGetOptions(0);
    MpDetailsMsg d;
    std::snprintf(d.name, sizeof d.name, "Rival");
    d.gameSpeed = o->Settings.GameSpeed;
    d.pointsPerGame = o->Settings.GameLength == 21 ? 21 : 11;
    d.instantReplay = o->Settings.InstantReplay;
    return d;
  }

  TestFakeClock clock;
  Program program;
  std::unique_ptr<Game> game;
  KeptLink link;
};
}  // namespace

// A bat design must come from version 3.0 with a model up to 20 and light colours within 0..1; the
// host's state then goes to 4 and the guest's to 3. The opponent's texture confirmation moves the host
// on to 3; in any other state it is ignored.
TEST_F(MpPreGameScreenTest, TheExchangeRunsInEachSidesOrderAndRefusesBadDesigns)
{
  for (char host : {char(1), char(0)})
  {
    SCOPED_TRACE(host ? "host" : "guest");
    ZorvikMpPreGameCC* cc = Open(host, MPC_WAITING_FOR_BAT_DESIGN);
    ASSERT_NE(cc, nullptr);
    MpBatDesignWire bad = Design(21, 0.5f);
    cc->IncomingOpponentsBatDesign("Rival", MPM_NETWORK_VERSION, &bad);
    bad = Design(1, 1.5f);
    cc->IncomingOpponentsBatDesign("Rival", MPM_NETWORK_VERSION, &bad);
    bad = Design(1, -0.1f);
    cc->IncomingOpponentsBatDesign("Rival", MPM_NETWORK_VERSION, &bad);
    EXPECT_EQ(Control()->vars.state, MPC_WAITING_FOR_BAT_DESIGN);
    cc->OpponentGotBatTexture();  // out of turn: ignored
    EXPECT_EQ(Control()->vars.state, MPC_WAITING_FOR_BAT_DESIGN);

    MpBatDesignWire good = Design(20, 1.0f);
    cc->IncomingOpponentsBatDesign("Rival", MPM_NETWORK_VERSION, &good);
    EXPECT_EQ(Control()->vars.state, host ? MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE : MPC_WAITING_FOR_BAT_TEXTURE);
    EXPECT_STREQ(cc->opponentNameFromBat, "Rival");
    cc->IncomingOpponentsBatDesign("Rival", MPM_NETWORK_VERSION, &good);  // a second one changes nothing
    EXPECT_EQ(Control()->vars.state, host ? MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE : MPC_WAITING_FOR_BAT_TEXTURE);
    if (host)
    {
      cc->OpponentGotBatTexture();
      EXPECT_EQ(Control()->vars.state, MPC_WAITING_FOR_BAT_TEXTURE);
    }
    EXPECT_FALSE(cc->HasOpponentBatTexture());

  }
}

TEST_F(MpPreGameScreenTest, AnotherVersionEndsTheSessionWithItsPopup)
{
  struct Row
  {
    uint32_t version;
    const char* says;
  };
  for (const Row& row : {Row{2999, "Your opponents version of Zorvik is too old"},
                         Row{3001, "Your version of the game is too old to connect to your opponent."}})
  {
    ZorvikMpPreGameCC* cc = Open(1, MPC_WAITING_FOR_BAT_DESIGN);
    ASSERT_NE(cc, nullptr);
    ASSERT_EQ(cc->active, 1);
    MpBatDesignWire good = Design(1, 0.5f);
    cc->IncomingOpponentsBatDesign("Rival", row.version, &good);
    EXPECT_EQ(cc->active, 0);
    ASSERT_TRUE(mwin->IsPopupOn());
    MWinButton* message = mwin->GetPopupWindow()->GetButtonFromID("MSG", 0);
    const std::string text = message && message->GetTextP() ? message->GetTextP() : "";
    EXPECT_NE(text.find(row.says), std::string::npos) << text;
    mwin->PopupCloseIfOn();
  }
}

// Game speed, length and instant replay must agree: the first that differs is named and Start is off;
// the other settings may differ (shown in red). Both presses with agreement start the match. (No
// language texts here: the status shows its token.)
TEST_F(MpPreGameScreenTest, TheStatusAndStartFollowTheSettingsBothChose)
{
  ZorvikMpPreGameCC* cc = Open(1, MPC_WAITING_FOR_OPP_DETAILS);
  ASSERT_NE(cc, nullptr);
  MWinButton* status = cc->Get(ZorvikMpPreGameW::Status);
  MWinButton* start = Frame()->GetStartButton();
  ASSERT_TRUE(status && start);
  struct Row
  {
    int speed, length, replay, forceField;
    const char* status;
    bool startOn;
  };
  const PlayerOptions* o = DesignGetOptions(0);
  const int otherLength = o->Settings.GameLength == 21 ? 11 : 21;
  const Row rows[] = {
    {1, 0, 0, 0, "STATUS___PLEASE_AGREE_ON_GAME_SPEED_SETTING", false},
    {0, otherLength, 1, 0, "STATUS___PLEASE_AGREE_ON_GAME_LENGTH_SETTING", false},
    {0, 0, 1, 0, "STATUS___PLEASE_AGREE_ON_INSTANT_REPLAY_SETTING", false},
    {0, 0, 0, 2, "STATUS___OK", true},
  };
  for (const Row& row : rows)
  {
    MpDetailsMsg d = SameAsOurs();
    d.gameSpeed = uint8_t((d.gameSpeed + row.speed) % 10);
    if (row.length)
      d.pointsPerGame = uint8_t(row.length);
    d.instantReplay = uint8_t((d.instantReplay + row.replay) % 6);
    d.forceField = uint8_t((SettingsGetForceField(0) + row.forceField) % 3);
    Control()->SetState(MPC_WAITING_FOR_OPP_DETAILS);
    cc->IncomingOpponentsDetails(d);
    EXPECT_EQ(Control()->vars.state, MPC_OK);
    cc->DoUpdate();
    EXPECT_EQ(Text(status), row.status);
    EXPECT_EQ(start->IsEnabled(), row.startOn) << row.status;
  }
  // The opponent presses first, then we: the match begins in the next tick, outside the update.
  cc->StartPressed(0);
  cc->DoUpdate();
  EXPECT_EQ(Text(status), "STATUS___WAITING_FOR_YOU_TO_PRESS_START");
  link.ids.clear();
  Frame()->StartCB();
  EXPECT_EQ(link.Count(MPM_START_PRESS), 1);
  cc->DoUpdate();
  EXPECT_EQ(cc->active, 0);
}

// The opponent leaving the match, or the pre-game before it, tells the player with a popup, without
// waiting the popup's time out: this runs in the network's tick, and a wait there stopped both games on
// the match-over screen. The fake clock stands still through the call; the toolkit's tick closes the
// popup once its time has passed.
TEST_F(MpPreGameScreenTest, TheOpponentLeavingShowsItsPopupWithoutWaiting)
{
  ASSERT_TRUE(MpBaseInit(false));
  for (EngUInt32 screen : {SCREEN_tmGO, SCREEN_tmPG})
  {
    _MpSystemConnectedGame record;
    ASSERT_TRUE(MpBaseSetupPeer(&record.peer, 0, 2));
    record.hosting = 1;
    record.localPlayer = 0;
    record.numPlayers = 1;
    record.players[0].playerId = 1001;
    record.players[0].userId = 1;
    std::snprintf(record.players[0].name, sizeof record.players[0].name, "Hosting");
    ZorvikMpPreGameCC* cc = Open(1, MPC_OK);
    ASSERT_NE(cc, nullptr);
    MpPreGameControl pregame;
    ASSERT_TRUE(cc->SetupCallbacks(&pregame));
    ASSERT_TRUE(pregame.SetupFromConnectedGame(MP_GAME_TYPE_PRIVATE, &record, nullptr, nullptr));
    screens->GoToScreen(screen);
    ASSERT_EQ(screens->GetCurrentScreen(), screen);
    mwin->PopupCloseIfOn();

    const double before = clock.Now();
    pregame.watch.PlayerLeft(1, MP_PG_LEFT_FROM_EXIT, 1);  // the host's word that its guest has gone
    EXPECT_EQ(clock.Now(), before);
    ASSERT_TRUE(mwin->IsPopupOn()) << screen;
    MWinButton* message = mwin->GetPopupWindow()->GetButtonFromID("MSG", 0);
    EXPECT_STREQ(message && message->GetTextP() ? message->GetTextP() : "", "Your opponent has left.") << screen;
    clock.Advance(4.5);
    EngMainUpdateTime();
    mwin->Tick();
    EXPECT_FALSE(mwin->IsPopupOn()) << screen;
    pregame.Exit();
  }
}

// The survivor of an opponent who left, in the pre-game or after a match (the details are fetched again
// then), still sees their own column: level, network level, flag and platform. Only the opponent's go.
TEST_F(MpPreGameScreenTest, TheSurvivorKeepsItsOwnDetailsWhenTheOpponentLeaves)
{
  ASSERT_TRUE(MpBaseInit(false));
  // The level names are language texts.
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  for (EngUInt32 screen : {SCREEN_tmPG, SCREEN_tmGO})
  {
    SCOPED_TRACE(EngIDToString(screen));
    _MpSystemConnectedGame record;
    ASSERT_TRUE(MpBaseSetupPeer(&record.peer, 0, 2));
    record.hosting = 1;
    record.localPlayer = 0;
    record.numPlayers = 1;
    record.players[0].playerId = 1001;
    record.players[0].userId = 1;
    std::snprintf(record.players[0].name, sizeof record.players[0].name, "Hosting");
    std::snprintf(record.players[0].country, sizeof record.players[0].country, "DE");
    record.players[0].platform = 'W';
    ZorvikMpPreGameCC* cc = Open(1, MPC_OK);
    ASSERT_NE(cc, nullptr);
    MpPreGameControl pregame;
    ASSERT_TRUE(cc->SetupCallbacks(&pregame));
    ASSERT_TRUE(pregame.SetupFromConnectedGame(MP_GAME_TYPE_PRIVATE, &record, nullptr, nullptr));
    game->GetMpWorkings()->SendReady();  // our first message: the local player is ready
    ASSERT_TRUE(game->GetMpWorkings()->localReadyLogged);
    screens->GoToScreen(SCREEN_tmPG);  // entered with the session set up
    ASSERT_EQ(cc->active, 1);
    cc->DoUpdate();
    const std::string level = Text(cc->Get(ZorvikMpPreGameW::Level1));
    const std::string networkLevel = Text(cc->Get(ZorvikMpPreGameW::MpLevel1));
    ASSERT_NE(level, " ");
    ASSERT_NE(networkLevel, " ");
    screens->GoToScreen(screen);

    pregame.watch.PlayerLeft(1, MP_PG_LEFT_FROM_EXIT, 1);
    // From the match-over screen the game's own screens go back to the pre-game (this fixture's are
    // another manager: it goes there itself).
    if (screens->GetCurrentScreen() != SCREEN_tmPG)
      screens->GoToScreen(SCREEN_tmPG);
    EXPECT_EQ(Control()->vars.state, MPC_CONNECTION_LOST);
    cc->DoUpdate();
    EXPECT_EQ(Text(cc->Get(ZorvikMpPreGameW::Level1)), level);
    EXPECT_EQ(Text(cc->Get(ZorvikMpPreGameW::MpLevel1)), networkLevel);
    EXPECT_EQ(ZorvikMpPreGameCC::Identity(&pregame, 0).country, "DE");
    EXPECT_EQ(ZorvikMpPreGameCC::Identity(&pregame, 0).platform, 'W');
    EXPECT_EQ(ZorvikMpPreGameCC::Identity(&pregame, 1).country, "");
    mwin->PopupCloseIfOn();
    pregame.Exit();
  }
  EngLanguagesExit();
}
