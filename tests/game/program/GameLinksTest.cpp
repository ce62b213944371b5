// GameLinksTest.cpp - the return to the main screen from every screen and state, with a fake screen
// manager (which screen's own action runs, and when), and the network game's callbacks.
#include "GameTestFixture.h"
#include "EngDebug.h"
#include "TestSupport.h"

#include <initializer_list>

namespace
{
using Screens = std::vector<EngUInt32>;
using Log = std::vector<std::string>;

EngUInt32 Id(const char (&text)[5]) { return EngFourCC(text); }

struct ReturnCase
{
  const char* name;
  int state;
  Screens screens;  // the stack, current last; empty: screens off
  Log actions;
  EngUInt32 endsOn;
};

class ReturnToMain : public GameFixture, public testing::WithParamInterface<ReturnCase>
{
};

TEST_P(ReturnToMain, LeavesEachScreenAndStateByItsOwnWay)
{
  const ReturnCase& c = GetParam();
  StartMatch(0, 12, c.state);
  parts->screens = c.screens;
  parts->log.clear();
  game->ReturnToMainScreenCB();
  EXPECT_EQ(parts->log, c.actions);
  EXPECT_EQ(parts->CurrentScreen(), c.endsOn);
}

const EngUInt32 STAR = Id("STAR");

INSTANTIATE_TEST_SUITE_P(
  Game, ReturnToMain,
  testing::Values(
    ReturnCase{"Start", GAME_STATE_INTRO, {STAR}, {}, STAR},
    // The screens' own actions only note here (they are the program's, tested with its real screens):
    // the routine asks each screen on the way for its action once and, when it stays, goes home.
    ReturnCase{"Pause", GAME_STATE_INTRO, {STAR, Id("PAUS")}, {"Action PAUS"}, Id("PAUS")},
    ReturnCase{"Single", GAME_STATE_INTRO, {STAR, Id("SING")}, {"Action SING"}, Id("SING")},
    ReturnCase{"SettingsOverOptions", GAME_STATE_INTRO, {STAR, Id("SING"), Id("OPTS"), Id("SETT")},
               {"Action SETT", "GoTo STAR"}, STAR},
    ReturnCase{"CamerasOverOptions", GAME_STATE_INTRO, {STAR, Id("OPTS"), Id("CAMS")}, {"Action CAMS", "GoTo STAR"}, STAR},
    ReturnCase{"Options", GAME_STATE_INTRO, {STAR, Id("OPTS")}, {"Action OPTS", "GoTo STAR"}, STAR},
    ReturnCase{"HelpCredits", GAME_STATE_INTRO, {STAR, Id("HELP"), Id("HCRE")}, {"GoBack", "Action HELP", "GoTo STAR"}, STAR},
    ReturnCase{"Tutorial", GAME_STATE_INTRO, {STAR, Id("MODE"), Id("MTUT")},
               {"TutorialEndIfRunning", "Action MTUT", "Action MODE"}, Id("MTUT")},
    ReturnCase{"Replays", GAME_STATE_INTRO, {STAR, Id("REPL")}, {"GoTo STAR"}, STAR},
    ReturnCase{"Unknown", GAME_STATE_INTRO, {STAR, Id("ABCD")}, {"GoTo STAR"}, STAR},
    ReturnCase{"MatchWithScreensOff", GAME_STATE_MATCH, {}, {"IntroPauseMatch"}, 0},
    ReturnCase{"DemoWithScreensOff", GAME_STATE_IDLE_DEMO, {}, {"DemoIdleStop"}, 0},
    ReturnCase{"PracticeWithScreensOff", GAME_STATE_PRACTICE, {}, {"PracticeEnd", "IntroStart 18"}, 0},
    ReturnCase{"BlocksWithScreensOff", GAME_STATE_BLOCKS, {}, {"IntroStart 17"}, 0}),
  [](const testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST_F(GameFixture, FromTheStartScreenNothingHappensAndNothingIsLogged)
{
  parts->screens = {GAME_START_SCREEN};
  const int before = DebugGetNumMessages();
  game->ReturnToMainScreenCB();
  EXPECT_TRUE(parts->log.empty());
  EXPECT_EQ(DebugGetNumMessages(), before);
}

TEST_F(GameFixture, GoingToAScreenAfterTheNetworkScreenGoesStraightThere)
{
  parts->screens = {GAME_START_SCREEN, EngFourCC("mpNW")};
  game->GoToScreenAfterNetworkCB(SCREEN_tmPG);
  EXPECT_EQ(parts->log, Log{"GoTo tmPG"});
  parts->log.clear();
  parts->screens = {GAME_START_SCREEN, EngFourCC("PAUS")};
  game->GoToScreenCB(SCREEN_tmPG);
  EXPECT_EQ(parts->log, (Log{"Action PAUS", "GoTo tmPG"}));
}

TEST_F(GameFixture, ANetworkMatchRunsOnlyInANetworkGame)
{
  StartMatch(0, 12, GAME_STATE_NETWORK_MATCH);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);
  game->SetGameType(GAME_TYPE_NETWORK);
  EXPECT_EQ(game->IsNetworkMatchRunning(), 1);
  game->SetGameState(GAME_STATE_INTRO);
  parts->screens = {SCREEN_tmPU};
  EXPECT_EQ(game->IsNetworkMatchRunning(), 1);  // paused: it goes on after the resume
  parts->screens = {SCREEN_tmGO};
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);  // over
  parts->screens = {};
  EXPECT_EQ(game->IsNetworkMatchRunning(), 0);  // screens off
  EXPECT_EQ(game->MpPunishIfQuitsCB(), 0);
  game->SetMpCB(0);
  EXPECT_EQ(game->GetMp(1), nullptr);
}
}  // namespace
