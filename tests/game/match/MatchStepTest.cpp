// MatchStepTest.cpp - the first server of each game, the players' kinds and names, the order of the
// calls of a tick in each phase and state, and the tick-rate hold.
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// The games won by both players together pick the slot of firstServers that a new game fills. A
// slot still at -1 has no server yet.
TEST_F(PlayFixture, FirstServerAlternatesFromGameToGame)
{
  GameSetupNewMatch(&game);
  // The test doesn't fix who opens the match, so every later expectation is relative to this
  // value.
  const int first = Vars().server;
  EXPECT_EQ(game.firstServers[0], first);
  EXPECT_EQ(game.firstServers[1], -1);
  for (int games = 1; games <= 5; ++games)
  {
    // The wins go to players 1 and 0 in turn, so the slot has to come from the sum: after three
    // wins the score is 1 to 2 and slot 3 is filled. Neither player's own count would give that.
    Vars().games[games % 2] += 1;  // someone won the game before
    GameInitVariables(&game);
    const int expected = games % 2 == 1 ? 1 - first : first;
    EXPECT_EQ(+Vars().server, expected) << "game " << games + 1;
    EXPECT_EQ(game.firstServers[games], expected);
    EXPECT_EQ(+Vars().nextHitter, expected);
    EXPECT_EQ(+Vars().points[0] + +Vars().points[1], 0);
  }
}

TEST_F(PlayFixture, FirstServerInBlocksNetworkAndBeyondTheTable)
{
  game.gameState = GAME_STATE_BLOCKS;
  for (int i = 0; i < 5; ++i)
  {
    // Emptying the slot on each pass makes every server a fresh choice rather than a remembered
    // one. Five passes are used because a single even random pick would give 0 half the time.
    game.firstServers[0] = -1;
    GameInitVariables(&game);
    EXPECT_EQ(+Vars().server, 0);
  }

  // The host's choice, and the table is not written.
  game.gameState = GAME_STATE_MATCH;
  game.gameType = GAME_TYPE_NETWORK;
  network.networkStartServer = 1;
  // The slot is set to -1 so that finding it unchanged afterwards shows the host's choice was not
  // stored.
  game.firstServers[0] = -1;
  GameInitVariables(&game);
  EXPECT_EQ(+Vars().server, 1);
  EXPECT_EQ(game.firstServers[0], -1);

  // A host's answer out of range is replaced by a random server.
  network.networkStartServer = 7;
  // The log is emptied first, so the "Server: 7" entry can only come from the call below.
  TestClearLog();
  GameInitVariables(&game);
  EXPECT_TRUE(TestLogContains("Server: 7"));
  EXPECT_TRUE(+Vars().server == 0 || +Vars().server == 1);

  // A saved match with more games than the table remembers.
  game.gameType = GAME_TYPE_SINGLE;
  Vars().games[0] = 60;
  // The whole table is copied, so a change to any slot shows, not only one near the game number.
  const std::vector<EngInt8> table(game.firstServers, game.firstServers + MATCH_MAX_GAMES);
  GameInitVariables(&game);
  EXPECT_TRUE(+Vars().server == 0 || +Vars().server == 1);
  EXPECT_EQ(std::vector<EngInt8>(game.firstServers, game.firstServers + MATCH_MAX_GAMES), table);
}

TEST_F(PlayFixture, PlayersKindsAndNames)
{
  // The kinds sit at the edges of the ranges: 0 and 1 are people with user names, 2 and 32 are
  // computers with a person name, and 33 still counts as a computer but is named "Undefined".
  struct Case
  {
    int kind;
    char computer;
    const char* name;
  } cases[] = {
    {0, 0, "Bob"}, {1, 0, "Bob"}, {2, 1, "Computer 2"}, {32, 1, "Computer 32"}, {33, 1, "Undefined"},
  };
  for (const Case& c : cases)
  {
    Bat(1).kind = c.kind;
    GameSetupPlayersForMatch(&game);
    EXPECT_EQ(+Vars().computer[1], c.computer) << c.kind;
    EXPECT_STREQ(game.info.player2Name, c.name) << c.kind;
  }
  // A long name is cut to 14 characters.
  options.userNames[0] = "Bartholomew-the-Great";
  GameSetupPlayersForMatch(&game);
  EXPECT_STREQ(game.info.player1Name, "Bartholomew-th");

  GameResetMatchInfo(&game, 1);
  EXPECT_STREQ(game.info.player1Name, "Player1");
  EXPECT_STREQ(game.info.player2Name, "Player2");
}

TEST_F(PlayFixture, WatchingOnlyWithTwoComputersInAMatchAndInReplayAndDemo)
{
  // Kinds 3 and 4 are computers, 0 and 1 people. Replay and demo count as watching even with two
  // people, while practice does not even with two computers.
  struct Case
  {
    int state;
    int kind0, kind1;
    bool watching;
  } cases[] = {
    {GAME_STATE_MATCH, 3, 4, true},   {GAME_STATE_MATCH, 0, 4, false}, {GAME_STATE_REPLAY, 0, 1, true},
    {GAME_STATE_IDLE_DEMO, 0, 1, true}, {GAME_STATE_PRACTICE, 3, 4, false},
  };
  for (const Case& c : cases)
  {
    game.gameState = c.state;
    Bat(0).kind = c.kind0;
    Bat(1).kind = c.kind1;
    GameSetupNewMatch(&game);
    EXPECT_EQ(+game.info.watchingOnly, c.watching) << c.state;
  }
}

TEST_F(PlayFixture, TickCallsInOrderByPhase)
{
  Bat(0).kind = 5;  // a computer serves; player 1 is human
  GameSetupNewMatch(&game);
  // Setup chooses its own server, so player 0 is set here; the calls expected below carry bat 0
  // for the serve.
  GameSetServer(&game, 0);
  play.ResetForPoint();
  log.calls.clear();
  GameMatchStep(&game);
  EXPECT_EQ(log.calls, (Calls{"ComputerTick", "ComputerMoveBat(0)", "ComputerServeTick(0)", "AutoMoveUpdate(1)"}));
  EXPECT_EQ(+Vars().phase, MATCH_PHASE_SERVE);

  // The computer strikes its serve: the rally starts next tick.
  computer.computerServeResult = 1;
  log.calls.clear();
  GameMatchStep(&game);
  EXPECT_EQ(+Vars().phase, MATCH_PHASE_RALLY);
  log.calls.clear();
  GameMatchStep(&game);
  EXPECT_EQ(log.calls,
            (Calls{"ComputerTick", "ComputerMoveBat(0)", "ComputerRallyTick(0)", "AutoMoveUpdate(1)"}));

  // A human server: the ready movement, then the serve machine.
  Bat(0).kind = 0;
  // The computer flag is worked out from the bat's kind only when the players are set up, so
  // changing the kind alone would leave bat 0 played by the computer.
  GameSetupPlayersForMatch(&game);
  Vars().phase = MATCH_PHASE_SERVE;
  log.calls.clear();
  GameMatchStep(&game);
  EXPECT_EQ(log.calls, (Calls{"ComputerTick", "AutoMoveToReadyPos(0)", "AutoMoveUpdate(1)"}));

  // Nothing while the game is not ready.
  game.info.ready = 0;
  log.calls.clear();
  GameMatchStep(&game);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(PlayFixture, SinglePlayerTickOrderByState)
{
  GameSetupNewMatch(&game);
  game.gameState = GAME_STATE_PRACTICE;
  // Starting from 1 shows that the practice step itself hands the next hit back to player 0.
  Vars().nextHitter = 1;
  log.calls.clear();
  GameSinglePlayerStep(&game);
  EXPECT_EQ(log.calls, Calls{"AutoMoveUpdate(0)"});
  EXPECT_EQ(+Vars().nextHitter, 0);

  game.gameState = GAME_STATE_TUTORIAL;
  Vars().phase = MATCH_PHASE_SERVE;
  log.calls.clear();
  GameSinglePlayerStep(&game);
  EXPECT_EQ(log.calls, Calls{"AutoMoveToReadyPos(0)"});
}

TEST_F(PlayFixture, TickRateHeldFromTheTossToTheEndOfTheRally)
{
  struct Case
  {
    char phase;
    char computer;
    char stage;
    bool canSettle;
  } cases[] = {
    {MATCH_PHASE_SERVE, 0, SERVE_STAGE_WAITING, true}, {MATCH_PHASE_SERVE, 0, SERVE_STAGE_TOSS, true},
    {MATCH_PHASE_SERVE, 0, SERVE_STAGE_STRIKE, false}, {MATCH_PHASE_SERVE, 1, 3, true},
    {MATCH_PHASE_SERVE, 1, 4, false},                  {MATCH_PHASE_RALLY, 0, 0, false},
    {MATCH_PHASE_NONE, 0, 0, true},
  };
  for (const Case& c : cases)
  {
    Vars().phase = c.phase;
    Vars().server = 0;
    Vars().computer[0] = c.computer;
    // The stage goes to the counter that matches the server's kind and the other is zeroed. A
    // computer at stage 4 is thus held by its own counter, not by the human one.
    game.shot.serveStage[0] = c.computer ? 0 : c.stage;
    game.shot.computerServeStage[0] = c.computer ? c.stage : 0;
    EXPECT_EQ(GameCanSettleTickRate(&game), c.canSettle) << int(c.phase) << " " << int(c.stage);
  }

  GameSetupNewMatch(&game);
  GameSetServer(&game, 0);
  play.ResetForPoint();
  Vars().countdown = 3;
  GameMatchStep(&game);
  EXPECT_EQ(+game.holdTickRate, 1);
  EXPECT_EQ(+Vars().countdown, 2);
}

TEST_F(PlayFixture, BatSoundsByStylePlayerForceFieldAndEdge)
{
  struct Case
  {
    char player, lastShotType, phase;
    float ff, edge;
    std::vector<int> sounds;
  } cases[] = {
    {0, SHOT_TYPE_NORMAL, MATCH_PHASE_RALLY, 0, 0, {12}},  // normal shots take the lob sound
    {1, SHOT_TYPE_SMASH, MATCH_PHASE_RALLY, 0, 0, {13}},
    {0, SHOT_TYPE_FAST, MATCH_PHASE_RALLY, 0.5f, 0, {20, 11}},
    {0, SHOT_TYPE_FAST, MATCH_PHASE_SERVE, 0.5f, 0, {11}},
    {1, SHOT_TYPE_LOB, MATCH_PHASE_RALLY, 0, 0.3f, {16}},
  };
  for (const Case& c : cases)
  {
    sounds.played.clear();
    Vars().lastShotType = c.lastShotType;
    Vars().phase = c.phase;
    // Only this case's player is written, so player 0 still has a force field of 0.5 when the last
    // case plays for player 1. Its list has no sound 20, which shows that each player's own amount
    // is used.
    Vars().ffAmount[int(c.player)] = c.ff;
    Vars().edgeAmount[int(c.player)] = c.edge;
    GamePlayBatSounds(&game, c.player);
    // The order counts too: in a rally the force field's 20 comes before the fast shot's 11, and
    // in a serve it is left out. An edge amount of 0.3 gives 16 in place of the lob's 12.
    EXPECT_EQ(sounds.played, c.sounds);
  }
}
}  // namespace
