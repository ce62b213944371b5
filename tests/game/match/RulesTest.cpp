// RulesTest.cpp - points, games and serve changes of 11- and 21-point games, faults, lets and double
// bounces, the events of real paths as playback reaches them, the instant-replay rating, and the
// network guest's point over from the host.
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <cstring>
#include <string>

namespace
{
// Drives the rules in two ways. WinPoint sets the variables of a finished rally by hand and calls
// PointOver directly, which suits score tests. Serve followed by PlayPathOut has playback raise
// the bounces, faults and the end of the point from a computed path. Both start from player 0 as
// server, and the expected server sequences below count on that.
struct RulesFixture : PlayFixture
{
  RulesFixture()
  {
    // The reset comes first, so that the server chosen next is the one the test starts with.
    play.ResetForMatch();
    GameSetServer(&game, 0);
  }

  // A point without a fault in which the ball bounced on the receiver's side: the last hitter wins.
  void WinPoint(char winner)
  {
    // PointOver leaves the phase at serve, so each simulated point has to put it back to rally.
    Vars().phase = MATCH_PHASE_RALLY;
    Vars().lastHitter = winner;
    Vars().pointEnd = POINT_END_NONE;
    // One bounce is what gives the last hitter the point; with 0 and no fault the other player
    // would win it.
    Vars().bounceCounter = 1;
    play.PointOver();
  }

  // Plays the current path to its end as the match step does (the ball on its frame, the rules told).
  void PlayPathOut()
  {
    // The limit turns a path that never ends into a failed assertion instead of a hang. A failed
    // ASSERT returns from this helper only, and the calling test goes on.
    for (int tick = 0; tick < 2000 && play.IsBallPathActive(); ++tick)
      play.BallPathSetCurrentFrame(0, 1);
    ASSERT_FALSE(play.IsBallPathActive());
  }

  // Player 0 serves the ball from start with velocity.
  void Serve(EngVector start, EngVector velocity)
  {
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&game, 0);
    // A serve starts at -1 because it bounces twice when good: the server's own half brings the
    // count to 0 and the receiver's half to 1, the value that PointOver takes as a good ball.
    Vars().bounceCounter = -1;
    // The start state goes into a copy, which is handed to BallPathSet; these assignments do not
    // write the live ball.
    Object ball = Ball();
    ball.position = start;
    ball.velocity = velocity;
    play.BallPathSet(&ball, BALL_PATH_SERVE, 0);
  }
};

// ---- Scores and serve changes ------------------------------------------------------------------

TEST_F(RulesFixture, ElevenPointGameChangesServeEveryTwoPointsThenEveryPointFromTenAll)
{
  // Points alternate to 10-10, then 11-10, 11-11, 12-11 and 13-11.
  const std::string winners = "01010101010101010101" "0100";
  // The server after each point: every even total changes it, and every point from 10-10.
  const std::string servers = "01100110011001100110" "101";
  for (size_t i = 0; i < winners.size(); ++i)
  {
    // Turns the digit into the player index 0 or 1, since the character '0' itself is not 0.
    WinPoint(char(winners[i] - '0'));
    // The 24th point ends the game, so servers holds only 23 entries and the last point is checked
    // after the loop.
    if (i + 1 < winners.size())
    {
      // Guards against a win by one point: 11-10 after point 21 and 12-11 after point 23 must
      // leave the game open. The unary + makes an int of a small field, so that a failure prints a
      // number and not a character.
      ASSERT_EQ(+Vars().games[0], 0) << "point " << i + 1;
      EXPECT_EQ(+Vars().server, servers[i] - '0') << "after point " << i + 1;
      EXPECT_EQ(+Vars().nextHitter, +Vars().server);
      EXPECT_EQ(+Vars().phase, MATCH_PHASE_SERVE);
    }
  }
  // Winning the game does not clear the points, so the final score can still be read here.
  EXPECT_EQ(+Vars().points[0], 13);
  EXPECT_EQ(+Vars().points[1], 11);
  EXPECT_EQ(+Vars().games[0], 1);
  EXPECT_EQ(scene.gamesWon, std::vector<char>{0});
}

TEST_F(RulesFixture, ElevenPointGameEndsAtElevenNineButNotTenNine)
{
  // The loser's nine points come first, so that player 0 passes through 10-9, where one more point
  // is enough, and the game is counted only at 11-9.
  for (int i = 0; i < 9; ++i)
    WinPoint(1);
  for (int i = 0; i < 10; ++i)
    WinPoint(0);
  EXPECT_EQ(+Vars().games[0], 0);
  EXPECT_TRUE(scene.gamesWon.empty());
  WinPoint(0);
  EXPECT_EQ(+Vars().points[0], 11);
  EXPECT_EQ(+Vars().points[1], 9);
  EXPECT_EQ(+Vars().games[0], 1);
  EXPECT_EQ(+Vars().games[1], 0);
  EXPECT_EQ(scene.gamesWon, std::vector<char>{0});
}

TEST_F(RulesFixture, TwentyOnePointGameChangesServeEveryFivePointsThenEveryPointFromTwentyAll)
{
  options.pointsPerGame = 21;
  for (int total = 1; total <= 40; ++total)
  {
    // Odd totals go to player 1 and even ones to player 0, which gives 20 points each after 40
    // without either side reaching 21.
    WinPoint(char(total % 2));
    // Total 4 gives 0, 5 to 9 give 1 and 10 gives 0 again. Total 40 gives 8 % 2 = 0, so player 0
    // serves at 20-20.
    EXPECT_EQ(+Vars().server, (total / 5) % 2) << "after point " << total;
  }
  ASSERT_EQ(+Vars().points[0], 20);
  ASSERT_EQ(+Vars().points[1], 20);
  const char deuce[] = {1, 0, 1};  // 20-21, 21-21, 21-22: every point changes the serve
  const int expected[] = {1, 0, 1};
  for (int i = 0; i < 3; ++i)
  {
    WinPoint(deuce[i]);
    EXPECT_EQ(+Vars().server, expected[i]) << "deuce point " << i;
  }
  // Player 1 has 22 points here but leads by one only; the next point makes the lead two and ends
  // the game.
  EXPECT_EQ(+Vars().games[1], 0);
  WinPoint(1);  // 20-23
  EXPECT_EQ(+Vars().games[1], 1);
}

// Without a fault, one bounce or more gives the point to the last hitter and none gives it to the
// opponent. With a fault the opponent wins whatever the bounce count, as the third and fourth
// cases show with counts 1 and 0.
TEST_F(RulesFixture, WinnerFollowsFaultsAndBounces)
{
  struct Case
  {
    const char* name;
    char pointEnd;
    int bounceCounter;
    char lastHitter;
    int winner;
  } cases[] = {
    {"receiver missed a good ball", POINT_END_NONE, 1, 0, 0},
    {"double bounce on the receiver's side", POINT_END_NONE, 2, 1, 1},
    {"fault by the last hitter", POINT_END_OUT, 1, 0, 1},
    {"fault before any bounce", POINT_END_OUT, 0, 1, 0},
    {"no bounce on the receiver's side", POINT_END_NONE, 0, 0, 1},
  };
  for (const Case& c : cases)
  {
    // Starting each case from 0-0 means that the single point found afterwards was given by this
    // case.
    Vars().points[0] = Vars().points[1] = 0;
    Vars().phase = MATCH_PHASE_RALLY;
    Vars().pointEnd = c.pointEnd;
    Vars().bounceCounter = EngInt8(c.bounceCounter);
    Vars().lastHitter = c.lastHitter;
    play.PointOver();
    EXPECT_EQ(+Vars().points[c.winner], 1) << c.name;
    EXPECT_EQ(+Vars().points[1 - c.winner], 0) << c.name;
    EXPECT_EQ(+Vars().previousPointEnd, c.pointEnd) << c.name;
  }
}

TEST_F(RulesFixture, LetAndNewMatchCountNothing)
{
  Vars().points[0] = 3;
  Vars().points[1] = 2;
  GameSetServer(&game, 1);
  Vars().phase = MATCH_PHASE_RALLY;
  Vars().pointEnd = POINT_END_LET;
  Vars().lastHitter = 1;
  play.PointOver();
  EXPECT_EQ(+Vars().points[0], 3);
  EXPECT_EQ(+Vars().points[1], 2);
  EXPECT_EQ(+Vars().server, 1);
  EXPECT_EQ(+Vars().previousPointEnd, POINT_END_LET);
  // The reason moves to previousPointEnd and is cleared here, so the next rally does not start
  // with the let still set.
  EXPECT_EQ(+Vars().pointEnd, POINT_END_NONE);
  EXPECT_EQ(+Vars().phase, MATCH_PHASE_SERVE);

  // With this flag set, even a rally that would give player 0 a point leaves the score at 3, and
  // PointOver clears the flag.
  Vars().newMatch = 1;
  WinPoint(0);
  EXPECT_EQ(+Vars().points[0], 3);
  EXPECT_EQ(+Vars().newMatch, 0);  // the next serve is a real one
}

TEST_F(RulesFixture, NextServeWaitsInFrontOfTheServersBat)
{
  Bat(1).position = {0.3f, 1.57f, 0.195f};
  WinPoint(1);  // 0-1: player 0 still serves
  WinPoint(1);  // 0-2: player 1 serves
  ASSERT_EQ(+Vars().server, 1);
  EXPECT_FLOAT_EQ(Ball().position.x, 0.3f);
  // Player 1 stands at positive y, so in front of the bat, towards the net, means a smaller y.
  EXPECT_FLOAT_EQ(Ball().position.y, 1.57f - BALL_DIAMETER);
  EXPECT_EQ(Ball().velocity.y, 0.0f);
  EXPECT_EQ(+Vars().bounceCounter, 0);
  EXPECT_GT(+Vars().countdown, 0);  // half a second before the next serve may start
  EXPECT_EQ(+Vars().countdown, 30);
}

TEST_F(RulesFixture, DemoEndsWhenEitherSideReachesFivePoints)
{
  game.gameState = GAME_STATE_IDLE_DEMO;
  for (int i = 0; i < 4; ++i)
    WinPoint(1);
  EXPECT_EQ(log.Count("EndDemo"), 0);
  WinPoint(1);
  EXPECT_EQ(log.Count("EndDemo"), 1);
  EXPECT_EQ(+Vars().points[1], 5);
}

TEST_F(RulesFixture, LeagueGameWonIsRecordedForTheWinnersPerson)
{
  game.gameType = GAME_TYPE_LEAGUE;
  // The bat's kind is the person playing that side, and the league is told this number, 12, not
  // the player index 1.
  Bat(1).kind = 12;
  Vars().computer[1] = 1;
  Vars().points[1] = 10;
  WinPoint(1);
  EXPECT_EQ(log.Count("LeagueGameOver(12)"), 1);
  EXPECT_EQ(+Vars().games[1], 1);
}

TEST_F(RulesFixture, NetworkHostSendsEveryPointAndTheGuestCountsNone)
{
  game.gameType = GAME_TYPE_NETWORK;
  WinPoint(0);
  EXPECT_EQ(network.pointsSent, std::vector<char>{0});
  EXPECT_EQ(network.playState, 1);
  // Puts player 0 one point from the game, so that the next message reports a won game. An
  // ordinary point is sent as 0, and a game won by player 0 as 0 + 1 = 1.
  Vars().points[0] = 10;
  WinPoint(0);
  EXPECT_EQ(network.pointsSent, (std::vector<char>{0, 1}));  // the game's winner + 1

  network.networkHost = false;
  // WinPoint itself writes the phase, last hitter and bounce count, so only the points are
  // compared with this copy.
  const GameVariables before = Vars();
  WinPoint(1);
  EXPECT_EQ(+Vars().points[1], before.points[1]);
}

// ---- Events of real paths ------------------------------------------------------------------------

TEST_F(RulesFixture, GoodServeNotReturnedIsTheServersPoint)
{
  Serve({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f});
  PlayPathOut();
  EXPECT_EQ(+Vars().points[0], 1);
  EXPECT_EQ(+Vars().points[1], 0);
  EXPECT_EQ(+Vars().previousPointEnd, POINT_END_NONE);
  // Two table sounds (0..6): the serve's bounce and the receiving bounce.
  EXPECT_GE(std::count_if(sounds.played.begin(), sounds.played.end(), [](int s) { return s <= 6; }), 2);
}

TEST_F(RulesFixture, ServeClippingTheNetAndLandingWellIsALet)
{
  Serve({0.0f, -1.55f, 0.2f}, {0.0f, 3.93f, -1.0f});
  // The end reason is known as soon as the path has been computed, before playback has moved the
  // ball, so a start that no longer gives a let fails here.
  ASSERT_EQ(+Header().endReason, END_REASON_SERVE_LET);
  PlayPathOut();
  EXPECT_EQ(+Vars().points[0], 0);
  EXPECT_EQ(+Vars().points[1], 0);
  EXPECT_EQ(+Vars().previousPointEnd, POINT_END_LET);
  EXPECT_EQ(+Vars().server, 0);
  // The net top and the umpire's net call.
  EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), 8), sounds.played.end());
  EXPECT_NE(std::find(sounds.played.begin(), sounds.played.end(), 9), sounds.played.end());
}

TEST_F(RulesFixture, ServeLandingFirstOnTheReceiversSideIsAFault)
{
  // Started higher and faster, and rising, the ball flies over the server's own half; the fault by
  // the last hitter, player 0, gives player 1 the point.
  Serve({0.0f, -1.55f, 0.4f}, {0.0f, 8.0f, 0.5f});
  ASSERT_EQ(+Header().endReason, END_REASON_SERVE_WRONG_SIDE);
  PlayPathOut();
  EXPECT_EQ(+Vars().points[1], 1);
  EXPECT_EQ(+Vars().previousPointEnd, POINT_END_OUT);
}

TEST_F(RulesFixture, EventsAreCountedOnceWhateverTheTickLength)
{
  // At the slowest tick rate and the fastest speed a tick spans 41 frames; at 240 ticks and the slowest
  // speed half a frame. The serve's bounce and the receiving bounce are counted exactly once either way.
  const float tickTimes[] = {1.0f / 15.0f, 1.0f / 240.0f};
  const float speeds[] = {1.23f, 0.24f};
  for (int i = 0; i < 2; ++i)
  {
    // These four values must agree, since scaledTickDt is tickTime times gameSpeed. The first pair
    // gives 0.082 s a tick and the second 0.001 s, so with 41 frames and half a frame a path frame
    // lasts 0.002 s.
    game.tickRate = 1.0f / tickTimes[i];
    game.tickTime = tickTimes[i];
    game.gameSpeed = speeds[i];
    game.scaledTickDt = tickTimes[i] * speeds[i];
    sounds.played.clear();
    Serve({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f});
    int maxCounter = -1;
    // The slow case needs about 82 times as many ticks as the fast one, hence a higher limit than
    // in PlayPathOut.
    for (int tick = 0; tick < 20000 && play.IsBallPathActive(); ++tick)
    {
      play.BallPathSetCurrentFrame(0, 1);
      // The highest count is kept because the end of the point sets the counter back to 0. From
      // -1, two bounces counted once each reach 1; a bounce counted twice would give 2 and a
      // skipped one 0.
      maxCounter = std::max(maxCounter, int(Vars().bounceCounter));
    }
    EXPECT_EQ(maxCounter, 1) << i;
  }
}

// ---- Instant replay ------------------------------------------------------------------------------

TEST_F(RulesFixture, ShotWorthReplayByRating)
{
  struct Case
  {
    const char* name;
    int level;
    float accuracy;
    bool computer;
    bool net;
    EngVector bat;
    bool worth;
  } cases[] = {
    {"replays off", 0, 0.001f, false, false, {0, -1.57f, 0.2f}, false},
    {"hard shot, rating 3", 3, 0.05f, false, false, {0, -1.57f, 0.2f}, true},
    {"easier shot, rating 2", 3, 0.1f, false, false, {0, -1.57f, 0.2f}, false},
    {"the net made it harder", 2, 0.1f, false, true, {0, -1.57f, 0.2f}, true},
    {"computer shots are not replayed for humans-only", 1, 0.001f, true, false, {0, -1.57f, 0.2f}, false},
    // Struck close to the net (|y| < 0.7 L) the same shot is harder: 0.048 x 0.7 rates 4.
    {"struck from behind the end", 4, 0.04f, false, false, {0, -1.57f, 0.2f}, false},
    {"struck close to the net", 4, 0.04f, false, false, {0, -0.137f, 0.2f}, true},
  };
  for (const Case& c : cases)
  {
    options.replayLevel = c.level;
    // This is the fake computer service's answer for the shot, whereas Vars().computer[0] below
    // says whether player 0 is a computer.
    computer.shotAccuracy = c.accuracy;
    Vars().computer[0] = c.computer;
    Vars().netTouched = c.net;
    Vars().hitPosition[0] = c.bat;
    EXPECT_EQ(play.IsShotWorthReplay(0), c.worth) << c.name;
  }
}

TEST_F(RulesFixture, WorthyWinningShotStartsTheInstantReplay)
{
  options.replayLevel = 1;
  computer.shotAccuracy = 0.01f;
  Vars().hitPosition[0] = EngVector{0.0f, -1.57f, 0.2f};
  Vars().lastBounceSide[0] = EngVector{0.1f, 0.6f, BALL_RADIUS};
  WinPoint(0);
  EXPECT_EQ(log.Count("StartInstantReplay"), 1);

  // A force-field shot is never replayed.
  Vars().ffUsed[0] = 1;
  // The bounce position is given again for the second point, so that its absence cannot be what
  // keeps the replay count at 1.
  Vars().lastBounceSide[0] = EngVector{0.1f, 0.6f, BALL_RADIUS};
  WinPoint(0);
  EXPECT_EQ(log.Count("StartInstantReplay"), 1);
}

// ---- The network guest -------------------------------------------------------------------------

struct GuestRules : RulesFixture
{
  // The base constructor has already reset the match, so only the network role is added here.
  GuestRules()
  {
    game.gameType = GAME_TYPE_NETWORK;
    network.networkHost = false;
  }
  GameVariables Received()
  {
    // Fields not set below are zero, which the checks accept, so each refusal test can spoil one
    // value in an otherwise good record.
    GameVariables gv{};
    gv.points[0] = 4;
    gv.points[1] = 7;
    gv.games[0] = 1;
    gv.server = 0;
    gv.nextHitter = 0;
    gv.lastHitter = 1;
    gv.lastToucher = 1;
    return gv;
  }
};

// Each side counts itself as player 0, so the host's 4-7 becomes 7-4 here, and its server 0
// becomes 1. The winner is sent as index + 1: the host's 2 means its player 1, who is player 0
// here and is stored as 1.
TEST_F(GuestRules, HostsPointOverIsTakenCrosswise)
{
  const GameVariables gv = Received();
  ASSERT_TRUE(play.MpIncomingPointOver(&gv, 1, 2));
  EXPECT_EQ(+Vars().points[0], 7);
  EXPECT_EQ(+Vars().points[1], 4);
  EXPECT_EQ(+Vars().games[1], 1);
  EXPECT_EQ(+Vars().server, 1);
  EXPECT_EQ(+Vars().nextHitter, 1);
  EXPECT_EQ(network.networkWinner, 1);
  EXPECT_EQ(network.playState, 7);
  // The replay starts because the host's flag, the second argument, is 1.
  EXPECT_EQ(log.Count("StartInstantReplay"), 1);
}

TEST_F(GuestRules, PointOverWithAFieldOutOfRangeIsRefused)
{
  struct Case
  {
    const char* name;
    // Lambdas without captures convert to this plain function pointer. The last two cases leave
    // the record alone and spoil an argument instead.
    void (*spoil)(GameVariables&);
    char replay;
    char winner;
  } cases[] = {
    {"server", [](GameVariables& g) { g.server = 5; }, 0, 0},
    {"next hitter", [](GameVariables& g) { g.nextHitter = -1; }, 0, 0},
    {"last hitter", [](GameVariables& g) { g.lastHitter = 2; }, 0, 0},
    {"point end", [](GameVariables& g) { g.pointEnd = 9; }, 0, 0},
    {"points", [](GameVariables& g) { g.points[1] = -3; }, 0, 0},
    {"games", [](GameVariables& g) { g.games[0] = 50; }, 0, 0},
    {"winner", [](GameVariables&) {}, 0, 3},
    {"replay flag", [](GameVariables&) {}, 7, 0},
  };
  for (const Case& c : cases)
  {
    GameVariables gv = Received();
    c.spoil(gv);
    const GameVariables before = Vars();
    // Without this, the message logged by an earlier case would satisfy the check for this one.
    TestClearLog();
    EXPECT_FALSE(play.MpIncomingPointOver(&gv, c.replay, c.winner)) << c.name;
    // Comparing the whole structure shows that a refused message changes nothing, not even the
    // fields ahead of the bad one.
    EXPECT_EQ(std::memcmp(&before, &Vars(), sizeof before), 0) << c.name;
    EXPECT_TRUE(TestLogContains("Refused point over")) << c.name;
  }
}

TEST_F(GuestRules, HostIgnoresAPointOverMessage)
{
  // The record and both arguments are in range, so the refusal comes from the host role alone; if
  // the message were taken, points[0] would become 7.
  network.networkHost = true;
  const GameVariables gv = Received();
  TestClearLog();
  EXPECT_FALSE(play.MpIncomingPointOver(&gv, 0, 0));
  EXPECT_TRUE(TestLogContains("Host recieved Point Over message"));
  EXPECT_EQ(+Vars().points[0], 0);
}
}  // namespace
