// GameLinksTest.cpp - the return to the main screen from every screen and state, through the game's own
// screens, intro and their own ways out (headless), and the network game's callbacks.
#include "GameTestFixture.h"
#include "EngDebug.h"
#include "Intro.h"
#include "TestSupport.h"
#include "ZorvikScreenIds.h"


namespace
{
using Screens = std::vector<EngUInt32>;

struct ReturnCase
{
  const char* name;
  int state;
  Screens screens;  // the way the player went, current last; empty: screens off
  bool complaint;   // the routine logs a screen it has no way out of (and goes home all the same)
};

// The game with its own parts: nothing of it is faked but the clock.
class GameLinks : public GameFixture
{
protected:
  GameLinks() { game->SetParts(nullptr); }
};

class ReturnToMain : public GameLinks, public testing::WithParamInterface<ReturnCase>
{
};

// Whatever the screen or state, the player ends on the start screen with the screens on, and the
// routine finds nothing to complain about. Each screen leaves by its own action (the one the player's
// own click runs): were one missing from the game's table, the player would stay on it.
TEST_P(ReturnToMain, LeavesEachScreenAndStateByItsOwnWayForTheStartScreen)
{
  const ReturnCase& c = GetParam();
  StartMatch(0, 12, c.state);
  ShowScreens(c.screens);
  if (!c.screens.empty())
  {
    ASSERT_EQ(CurrentScreen(), c.screens.back());
  }
  TestClearLog();
  game->ReturnToMainScreenCB();
  EXPECT_EQ(CurrentScreen(), SCREEN_STAR);
  EXPECT_EQ(TestLogContains("ReturnToMainScreenCB"), c.complaint);
  EXPECT_FALSE(TestLogContains("is not showing"));
  EXPECT_FALSE(TestLogContains("Already a ball path saved"));
}

INSTANTIATE_TEST_SUITE_P(
  Game, ReturnToMain,
  testing::Values(
    ReturnCase{"Start", GAME_STATE_INTRO, {SCREEN_STAR}, false},
    ReturnCase{"Pause", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_SING, SCREEN_PAUS}, false},
    ReturnCase{"Single", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_SING}, false},
    ReturnCase{"TwoPlayers", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_TWOP}, false},
    ReturnCase{"Practice", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_PRAC}, false},
    ReturnCase{"Disks", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_DISK}, false},
    ReturnCase{"SettingsOverOptions", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_SING, SCREEN_OPTS, SCREEN_SETT}, false},
    ReturnCase{"CamerasOverOptions", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_OPTS, SCREEN_CAMS}, false},
    ReturnCase{"ServesOverOptions", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_OPTS, SCREEN_SRVS}, false},
    ReturnCase{"Options", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_OPTS}, false},
    ReturnCase{"Help", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_HELP}, false},
    ReturnCase{"HelpCredits", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_HELP, SCREEN_HCRE}, false},
    ReturnCase{"HelpShots", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_HELP, SCREEN_HSHT}, false},
    ReturnCase{"Tutorial", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_MODE, SCREEN_MTUT}, false},
    ReturnCase{"Replays", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_REPL}, false},
    ReturnCase{"LeagueSlots", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_lSEL}, false},
    ReturnCase{"Other", GAME_STATE_INTRO, {SCREEN_STAR, SCREEN_tSEL}, true},
    // The idle demo called home: DemoIdleTest (it needs a player for the demo to run).
    ReturnCase{"MatchWithScreensOff", GAME_STATE_MATCH, {}, false},
    ReturnCase{"PracticeWithScreensOff", GAME_STATE_PRACTICE, {}, false},
    ReturnCase{"BlocksWithScreensOff", GAME_STATE_BLOCKS, {}, false}),
  [](const testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// Called home from a match, the player leaves it as the pause screen's own Main Menu does: the match
// is over, the start screen shows.
TEST_F(GameLinks, AMatchCalledHomeEndsThroughThePauseScreensMainMenu)
{
  StartMatch(0, 12);
  Match().info.inProgress = 1;
  ShowScreens({});
  game->ReturnToMainScreenCB();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(Match().info.inProgress, 0);
  EXPECT_EQ(CurrentScreen(), SCREEN_STAR);
}

TEST_F(GameLinks, FromTheStartScreenNothingHappensAndNothingIsLogged)
{
  ShowScreens({GAME_START_SCREEN});
  const int before = DebugGetNumMessages();
  game->ReturnToMainScreenCB();
  EXPECT_EQ(CurrentScreen(), GAME_START_SCREEN);
  EXPECT_EQ(DebugGetNumMessages(), before);
}

// A network callback's screen is shown after the way home; from the lobby the game goes straight there.
TEST_F(GameLinks, GoingToAScreenFromTheNetworkCallbacks)
{
  ShowScreens({GAME_START_SCREEN, SCREEN_SING, SCREEN_PAUS});
  game->GoToScreenCB(SCREEN_HELP);
  EXPECT_EQ(CurrentScreen(), SCREEN_HELP);
  EXPECT_EQ(game->GetScreens(0)->GetPreviousScreen(), GAME_START_SCREEN);
  ShowScreens({SCREEN_OPTS});
  game->GoToScreenAfterNetworkCB(SCREEN_HELP);
  EXPECT_EQ(CurrentScreen(), SCREEN_HELP);
  EXPECT_EQ(game->GetScreens(0)->GetPreviousScreen(), GAME_START_SCREEN);
}

TEST_F(GameLinks, ANetworkMatchRunsOnlyInANetworkGame)
{
  StartMatch(0, 12, GAME_STATE_NETWORK_MATCH);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);
  game->SetGameType(GAME_TYPE_NETWORK);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 1);
  game->SetGameState(GAME_STATE_INTRO);
  ShowScreens({SCREEN_tmPU});
  ASSERT_EQ(CurrentScreen(), SCREEN_tmPU);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 1);  // paused: it goes on after the resume
  ShowScreens({SCREEN_tmGO});
  ASSERT_EQ(CurrentScreen(), SCREEN_tmGO);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);  // over
  ShowScreens({});
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);  // screens off
  EXPECT_EQ(game->MpPunishIfQuitsCB(), 0);
  game->SetMpCB(0);
  EXPECT_EQ(game->GetMp(1), nullptr);
}
}  // namespace
