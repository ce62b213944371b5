// ServeTest.cpp - a human serve played tick by tick through the match step, from the ball waiting on
// the bat to the end of the point, for each serve kind and from either end.
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
struct ServeFixture : PlayFixture
{
  void NewMatch(char server)
  {
    GameSetupNewMatch(&game);
    GameSetServer(&game, server);
    play.ResetForPoint();
  }

  // Ticks until the server's ball waits on the bat, presses the shot button, and ticks until the
  // serve is struck. Returns the ticks from the press to the strike (-1 when it was not struck).
  int ServeWith(char server, char shotType)
  {
    Run(10, [&] { return game.shot.serveStage[int(server)] == SERVE_STAGE_WAITING; });
    EXPECT_EQ(+game.shot.serveStage[int(server)], SERVE_STAGE_WAITING);
    EngMainTime += 1.0;
    play.ShotButton(server, shotType, 1, SHOT_SOURCE_INPUT);
    const int ticks = Run(600, [&] { return Vars().phase == MATCH_PHASE_RALLY; });
    play.ShotButton(server, shotType, 0, SHOT_SOURCE_INPUT);
    return Vars().phase == MATCH_PHASE_RALLY ? ticks : -1;
  }

  // The serve's path: its first bounce on the server's half, the next on the receiver's.
  void ExpectLegalServe(char server, const char* what)
  {
    const BallPathHeader& h = Header();
    const float side = server == 0 ? 1.0f : -1.0f;  // + towards the receiver
    const EngVector serveBounce = h.serveBouncePosition, firstBounce = h.firstBouncePosition;
    EXPECT_EQ(+h.kind, BALL_PATH_SERVE) << what;
    EXPECT_EQ(+h.hitter, server) << what;
    EXPECT_EQ(+h.serveBounceGood, 1) << what;
    EXPECT_EQ(+h.serveBounceRegion, TABLE_REGION_TABLE) << what;
    EXPECT_LT(serveBounce.y * side, 0.0f) << what;
    EXPECT_EQ(+h.bounceGood[0], 1) << what;
    EXPECT_GT(firstBounce.y * side, 0.0f) << what;
    EXPECT_LT(+h.serveBounceFrame, +h.bounceFrame[0]) << what;
    EXPECT_EQ(+h.endReason, END_REASON_NONE) << what;
  }
};

TEST_F(ServeFixture, HumanServeBouncesOnEachHalfForEachServeKind)
{
  for (char server = 0; server < 2; ++server)
    for (char type : {SHOT_TYPE_SMASH, SHOT_TYPE_FAST, SHOT_TYPE_LOB})
    {
      const std::string what = "server " + std::to_string(server) + " shot type " + std::to_string(type);
      NewMatch(server);
      ASSERT_GT(ServeWith(server, type), 0) << what;
      ExpectLegalServe(server, what.c_str());
      // Struck at the serve height from in front of the bat, and tossed at the button's toss speed.
      EXPECT_FLOAT_EQ(Start().position.z, BAT_SERVE_HEIGHT) << what;
      EXPECT_EQ(Start().velocity.z, game.physics.serveVerticalSpeed[int(type)]) << what;
      EXPECT_EQ(+Vars().lastShotType, type) << what;
      EXPECT_EQ(+Vars().bounceCounter, -1) << what;
      EXPECT_EQ(+Vars().lastHitter, server) << what;
      EXPECT_EQ(+Vars().nextHitter, 1 - server) << what;
      // The serve consumed the prepared shot.
      EXPECT_EQ(+Vars().shotType[int(server)], SHOT_TYPE_NORMAL) << what;
    }
}

TEST_F(ServeFixture, NormalServeFromTheBuilderBouncesOnEachHalf)
{
  // No button selects a normal serve; the shot builder makes it from the ready bat.
  for (char server = 0; server < 2; ++server)
  {
    NewMatch(server);
    Bat(server).position.z = BAT_SERVE_HEIGHT;
    GameSetHitter(&game, server);
    play.HitBall(server, 1, 0.0f);
    ExpectLegalServe(server, server == 0 ? "normal from 0" : "normal from 1");
    const EngVector first = Header().firstBouncePosition;
    EXPECT_NEAR(fabsf(first.y), 0.72f, 0.03f);
  }
}

TEST_F(ServeFixture, TossStartsAtOnceAtTheReadyHeightAndAfterRisingWithAdvancedServes)
{
  NewMatch(0);
  Run(10, [&] { return game.shot.serveStage[0] == SERVE_STAGE_WAITING; });
  play.ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT);
  GameMatchStep(&game);  // waiting -> toss
  GameMatchStep(&game);  // the bat is at the toss height already: tossed
  EXPECT_EQ(+game.shot.serveStage[0], SERVE_STAGE_STRIKE);
  EXPECT_EQ(+Header().kind, BALL_PATH_TOSS);
  EXPECT_FLOAT_EQ(Start().velocity.z, game.physics.tossSpeed[SHOT_TYPE_LOB]);

  options.advancedServes = true;
  options.advancedServe[1] = -0.4f;  // toss height 0.4
  NewMatch(0);
  Run(10, [&] { return game.shot.serveStage[0] == SERVE_STAGE_WAITING; });
  play.ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT);
  GameMatchStep(&game);
  // 0.175 m at 2 m/s and 60 ticks a second: five full steps and a last part step.
  const int ticks = Run(20, [&] { return game.shot.serveStage[0] == SERVE_STAGE_STRIKE; });
  EXPECT_EQ(ticks, 6);
  EXPECT_FLOAT_EQ(Bat(0).position.z, 0.4f);
}

TEST_F(ServeFixture, AdvancedServeTakesItsSpeedsFromTheRecord)
{
  options.advancedServes = true;
  options.advancedServe[0] = -0.5f;  // vertical speed
  options.advancedServe[5] = 4.2f;   // forward base speed
  NewMatch(0);
  Bat(0).position.z = BAT_SERVE_HEIGHT;
  play.HitBall(0, 1, 0.0f);
  EXPECT_EQ(Start().velocity.z, -0.5f);
  EXPECT_FLOAT_EQ(Start().velocity.y, 4.2f);
}

TEST_F(ServeFixture, ReceiverWhoStepsAsideLosesThePoint)
{
  for (char server = 0; server < 2; ++server)
  {
    const char receiver = char(1 - server);
    NewMatch(server);
    ASSERT_GT(ServeWith(server, SHOT_TYPE_FAST), 0);
    // The receiver holds the right key: the game's keys move the bat each tick, then the match steps.
    play.SetMoveKey(receiver, PLAY_KEY_RIGHT, 1);
    int ticks = 0;
    for (; ticks < 2000 && Vars().phase != MATCH_PHASE_SERVE; ++ticks)
    {
      play.TickAxes();
      GameMatchStep(&game);
    }
    play.SetMoveKey(receiver, PLAY_KEY_RIGHT, 0);
    ASSERT_LT(ticks, 2000) << "the point never ended";
    EXPECT_GT(fabsf(Bat(receiver).position.x), 0.3f);
    EXPECT_EQ(+Vars().points[int(server)], 1);
    EXPECT_EQ(+Vars().points[int(receiver)], 0);
    EXPECT_EQ(+Vars().server, server);  // one point played: the serve stays
    EXPECT_EQ(+Vars().previousPointEnd, POINT_END_NONE);
    // The next serve waits for the countdown: the serve machine starts again meanwhile.
    EXPECT_GT(+Vars().countdown, 0);
    Run(100, [&] { return Vars().countdown == 0; });
    EXPECT_EQ(+Vars().countdown, 0);
    EXPECT_EQ(+game.shot.serveStage[int(server)], SERVE_STAGE_WAITING);
  }
}

TEST_F(ServeFixture, BatsThatMeetEveryBallKeepTheRallyGoing)
{
  // Both bats stand still in the ball's line: every return is struck by the bat it reaches.
  NewMatch(0);
  ASSERT_GT(ServeWith(0, SHOT_TYPE_FAST), 0);
  int hits = 0;
  char last = Vars().lastHitter;
  for (int tick = 0; tick < 600; ++tick)
  {
    GameMatchStep(&game);
    if (Vars().lastHitter != last)
    {
      ++hits;
      last = Vars().lastHitter;
      EXPECT_EQ(+Header().bounceGood[0], 1) << "hit " << hits;
    }
  }
  EXPECT_GE(hits, 4);
  EXPECT_EQ(+Vars().points[0] + Vars().points[1], 0);
}
}  // namespace
