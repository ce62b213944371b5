// MpMatchScreensTest.cpp - the network match's paused and match-over screens on the toolkit (device
// type 0) with a game made as the program makes it: play again by agreement, the replay name, the
// game awarded when the connection goes, the resume countdown and who may resume. The network is a
// link that keeps what was sent.
#include "ScreensTestSupport.h"

#include "Bats.h"
#include "EngMath.h"
#include "Game.h"
#include "GamePreGame.h"
#include "MpBase.h"
#include "MpOptions.h"
#include "MpPreGameControl.h"
#include "KeptMatchLink.h"
#include "MpControl.h"
#include "MpMatchScreens.h"
#include "MpPreGameScreen.h"
#include "MpMatchWire.h"
#include "MpWorkings.h"
#include "Program.h"
#include "TestSupport.h"
#include "ZorvikMpGame.h"

#include <memory>

namespace
{
class MpMatchScreensTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    // The game first: the test's screen manager then takes the layouts over.
    game = std::make_unique<Game>(&program, nullptr, 0);
    main_game = game.get();
    ScreensTest::SetUp();
    clock.Set(100.0);
    game->GetMpWorkings()->Setup(&link, 0);
    Control()->Init();
    Control()->SetHost(1);
    Control()->SetState(MPC_OK);
  }
  void TearDown() override
  {
    ScreensTest::TearDown();
    main_game = nullptr;
    game.reset();
  }
  MpControl* Control() { return game->GetMpControl(); }
  template <class CC>
  CC* Go(EngUInt32 id)
  {
    screens->GoToScreen(id);
    return dynamic_cast<CC*>(screens->GetController(id));
  }
  std::string Status(MWinButton* status) { return status && status->GetTextP() ? status->GetTextP() : ""; }

  TestFakeClock clock;
  Program program;
  std::unique_ptr<Game> game;
  KeptLink link;
};
}  // namespace

TEST_F(MpMatchScreensTest, PlayAgainNeedsBothAndIsSentOnce)
{
  auto* over = Go<ZorvikMpGameOverCC>(SCREEN_tmGO);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(Control()->vars.state, MPC_GAME_OVER);
  over->PlayAgain(0);  // the opponent first
  over->TickCB();
  EXPECT_EQ(over->alertPending, 0);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_tmGO);
  over->PlayAgainCB();
  over->PlayAgainCB();  // a second press sends nothing more
  EXPECT_EQ(link.Count(MPM_PLAY_AGAIN), 1);
  over->TickCB();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_tmPG);
  EXPECT_EQ(Control()->vars.state, MPC_OK);
  EXPECT_EQ(Control()->vars.playState, MPP_WAITING);
}

TEST_F(MpMatchScreensTest, AReplayNeedsANameWithoutFolders)
{
  const struct
  {
    const char* name;
    bool safe;
  } names[] = {{"Final", true}, {"", false}, {"../x", false}, {"a/b", false}, {"a\\b", false}, {"a..b", false}};
  for (const auto& n : names)
    EXPECT_EQ(MpMatchReplayNameIsSafe(n.name), n.safe) << n.name;

  auto* over = Go<ZorvikMpGameOverCC>(SCREEN_tmGO);
  ASSERT_NE(over, nullptr);
  over->SaveReplayCB();
  over->SaveReplayOkCB();
  EXPECT_EQ(Status(over->Get(ZorvikMpGameOverW::Status)), "STATUS___PLEASE_ENTER_A_FILENAME");
  over->Get(ZorvikMpGameOverW::SaveReplayName)->SetText("../escape");
  over->SaveReplayOkCB();
  EXPECT_NE(Status(over->Get(ZorvikMpGameOverW::Status)).find("escape"), std::string::npos);
  EXPECT_EQ(over->panelOpen, 1);
}

TEST_F(MpMatchScreensTest, TheGameIsAwardedOnceWhenTheOpponentLeavesAWonMatch)
{
  const struct
  {
    int mine, theirs;
    const char* status;
  } cases[] = {{6, 3, "STATUS___CONNECTION_LOST__GAME_AWARDED"}, {4, 3, "STATUS___CONNECTION_LOST"}};
  for (const auto& c : cases)
  {
    auto* paused = Go<ZorvikMpGamePausedCC>(SCREEN_tmPU);
    ASSERT_NE(paused, nullptr);
    game->match.vars.points[0] = c.mine;
    game->match.vars.points[1] = c.theirs;
    Control()->SetState(MPC_OK);
    game->GetMpWorkings()->opponentReadyLogged = 1;
    game->GetMpWorkings()->gameAwarded = 0;
    game->match.gameState = GAME_STATE_INTRO;
    paused->connectionLossShown = 0;
    game->GetMpWorkings()->OpponentGone();
    EXPECT_EQ(game->GetMpWorkings()->gameAwarded, 1);
    paused->DoUpdate();
    EXPECT_EQ(Status(paused->Get(ZorvikMpGamePausedW::Status)), c.status) << c.mine;
    paused->DoUpdate();  // later updates only say the game is over
    EXPECT_EQ(Status(paused->Get(ZorvikMpGamePausedW::Status)), "STATUS___CONNECTION_LOST__GAME_OVER");
    // The game over that follows asks again: the award is the one already counted.
    EXPECT_EQ(game->GetMpWorkings()->awardResult, c.mine >= 5 ? 1 : 0);
    EXPECT_EQ(MpMatchAwardAbandonedGame(game.get()), c.mine >= 5 ? 1 : 0);
  }
}

TEST_F(MpMatchScreensTest, OnlyThePausingPlayerResumesAndEachSideCountsThreeSeconds)
{
  Control()->SetState(MPC_OPPONENT_PAUSED);
  auto* paused = Go<ZorvikMpGamePausedCC>(SCREEN_tmPU);
  ASSERT_NE(paused, nullptr);
  EXPECT_FALSE(Frame()->GetStartButton()->IsVisible());
  paused->ResumeCB();  // not ours to resume
  EXPECT_EQ(link.Count(MPM_RESUME), 0);

  Control()->SetState(MPC_LOCAL_PAUSED);
  paused->DoUpdate();
  EXPECT_TRUE(Frame()->GetStartButton()->IsVisible());
  paused->ResumeCB();
  EXPECT_EQ(link.Count(MPM_RESUME), 1);
  std::vector<std::string> shown;
  for (int ms = 0; ms < 3000; ms += 500)
  {
    paused->TickCB();
    shown.push_back(paused->Get(ZorvikMpGamePausedW::ResumeText)->GetTextP());
    clock.Advance(0.5);
  }
  EXPECT_NE(shown.front().find(" 3 "), std::string::npos);
  EXPECT_NE(shown.back().find(" 1 "), std::string::npos);
  EXPECT_EQ(Control()->vars.state, MPC_LOCAL_PAUSED);
  paused->TickCB();  // 3000 ms
  EXPECT_EQ(Control()->vars.state, MPC_OK);
  EXPECT_EQ(paused->countdownRunning, 0);
}

// Every way from the match screens back to the start screen ends the network session the same way: the
// session goes and the peer with it, so the player's port is free for the next lobby login (a session
// left running kept the port, and its watch later pulled the player back to a "CONNECTION LOST").
TEST_F(MpMatchScreensTest, EveryWayBackToTheStartScreenEndsTheSessionAndFreesItsPort)
{
  ASSERT_TRUE(MpBaseInit(false));
  const struct
  {
    EngUInt32 screen;
    int state;
  } ways[] = {{SCREEN_tmGO, MPC_OK}, {SCREEN_tmPU, MPC_CONNECTION_LOST}};
  for (const auto& way : ways)
  {
    SCOPED_TRACE(way.screen);
    _MpSystemConnectedGame record;
    ASSERT_TRUE(MpBaseSetupPeer(&record.peer, 0, 2));
    const uint16_t port = record.peer.peer->GetBoundAddress().port;
    record.hosting = 1;
    record.localPlayer = 0;
    record.numPlayers = 1;
    record.players[0].playerId = 1001;
    record.players[0].userId = 1;
    std::snprintf(record.players[0].name, sizeof record.players[0].name, "Hosting");
    GamePreGame* session = game->GetPreGame();
    // The session answered by the test's own pre-game screen (the game's screens are not started here).
    ASSERT_TRUE(session->Begin(MP_GAME_TYPE_PRIVATE, &record, nullptr, nullptr, 0,
                               dynamic_cast<ZorvikMpPreGameCC*>(screens->GetController(SCREEN_tmPG))));
    ASSERT_TRUE(session->HasSession());
    // The session's watch can tell the player's own lost connection from the opponent's.
    EXPECT_TRUE(session->Control()->watch.HasInternetProbe());
    Control()->SetState(MPC_OK);
    game->match.gameState = GAME_STATE_INTRO;
    screens->GoToScreen(way.screen);
    ASSERT_EQ(screens->GetCurrentScreen(), way.screen);
    Control()->SetState(way.state);
    if (way.screen == SCREEN_tmGO)
      dynamic_cast<ZorvikMpGameOverCC*>(screens->GetController(SCREEN_tmGO))->MainMenuCB();
    else
      dynamic_cast<ZorvikMpGamePausedCC*>(screens->GetController(SCREEN_tmPU))->EndGameCB();
    EXPECT_FALSE(session->HasSession());
    session->Tick();  // the ended control goes
    MpBasePeer again;
    EXPECT_TRUE(MpBaseSetupPeer(&again, port, 1)) << "the session's port is still taken";
    if (again.peer)
      MpBaseSafelyDestroyPeer(&again);
  }
}

// The opponent's bat is seen at an angle: its loaded design takes that angle, so the replay records it
// and the tilt reset at the opponent's hit leaves the bat where it was seen. A position on the near
// side (not the sender's) changes nothing.
TEST_F(MpMatchScreensTest, TheOpponentsBatDesignTakesTheAngleItsBatWasSeenAt)
{
  Bats* bats = game->GetBats();
  ASSERT_NE(bats, nullptr);
  MpPosRotMsg msg;
  msg.position = {0.1f, -1.5f, 0.2f};
  msg.rotation = {0.0f, 0.5f, 0.0f};
  game->GetMpGame()->IncomingObjPosAndRot(msg);
  const float seen = game->match.objects[OBJECT_BAT_1].rotation.y;
  EXPECT_FLOAT_EQ(bats->GetLoadedBatAngle(1), -seen);
  EXPECT_NEAR(bats->GetLoadedBatAngle(1), 0.5f - 2.0f * ENG_MATH_PI, 1e-5f);

  msg.position.y = 0.5f;
  msg.rotation.y = 1.0f;
  game->GetMpGame()->IncomingObjPosAndRot(msg);
  EXPECT_FLOAT_EQ(bats->GetLoadedBatAngle(1), -seen);
}

// Copying the bats into the replay while a loaded replay is watched takes nothing: its bats must be
// the replay's own, and bats of a game are refused.
TEST_F(MpMatchScreensTest, AWatchedReplayKeepsItsOwnBats)
{
  Bats* bats = game->GetBats();
  ASSERT_NE(bats, nullptr);
  const int gameType = game->match.gameType;
  game->match.gameType = GAME_TYPE_REPLAY_FILE;
  EXPECT_FALSE(bats->SetupReplayBatsFromCurrentGame());
  EXPECT_TRUE(TestLogContains("Replay bats not setup for viewing"));
  game->match.gameType = gameType;
}
