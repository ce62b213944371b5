// GameMatchTest.cpp - whole matches through the game's own tick: two computer persons from the first
// serve to match point (each point once, the first server alternating, the same seed the same match),
// and a human bat moved and struck by control mode 0 against the computer.
#include "GameTestFixture.h"

#include <algorithm>
#include <vector>

namespace
{
// What a played match leaves behind: the score after every point, the start of every shot.
struct MatchRecord
{
  std::vector<int> scores;        // points 0 x 100 + points 1, games 0 x 10000 + games 1 x 1000000
  std::vector<float> shots;       // start x, y, z of every path set
  std::vector<int> firstServers;  // the server at the first serve of each game
  int gamesWon[2] = {};
  int wonSequences = 0;
  bool legal = true;
};

struct GameMatchFixture : GameFixture
{
  // The intro scene took a finished game over (its fly-in counter armed): 1, and the counter is put back
  // so the next tick plays the match on; else 0.
  int TakeGameOver()
  {
    MatchInfo& info = Match().info;
    if (info.wonSequenceCounter == 0)
      return 0;
    info.wonSequenceCounter = info.wonSequenceDuration = info.showWinnerCountdown = 0;
    return 1;
  }
  // Plays games of 11 points between the persons through Game::Tick until one has won `games`.
  MatchRecord PlayMatch(int person0, int person1, int games, unsigned seed)
  {
    MatchRecord record;
    EngMiscSeedRand(seed);
    // A new match: no games played, no first servers remembered.
    Match().firstServers[0] = -1;
    Vars().games[0] = Vars().games[1] = 0;
    StartMatch(person0, person1);
    record.firstServers.push_back(Vars().server);
    for (long tick = 0; tick < 400000; ++tick)
    {
      const GameVariables before = Vars();
      game->Tick();
      record.wonSequences += TakeGameOver();
      const GameVariables& v = Vars();
      if (game->GetPlay()->IsBallPathActive() && v.pathTick == 1)
      {
        const EngVector s = Object(game->GetPlay()->path->header.start).position;
        record.shots.insert(record.shots.end(), {s.x, s.y, s.z});
      }
      const int pointsBefore = before.points[0] + before.points[1];
      const int pointsAfter = v.points[0] + v.points[1];
      const int gamesBefore = before.games[0] + before.games[1];
      const int gamesAfter = v.games[0] + v.games[1];
      if (pointsAfter != pointsBefore || gamesAfter != gamesBefore)
      {
        // One point a tick at most, and a game ends on the point that wins it.
        record.legal &= pointsAfter == pointsBefore + 1 && gamesAfter - gamesBefore <= 1;
        record.scores.push_back(v.points[0] * 100 + v.points[1] + v.games[0] * 10000 + v.games[1] * 1000000);
      }
      if (gamesAfter != gamesBefore)
      {
        const int w = v.games[0] != before.games[0] ? 0 : 1;
        ++record.gamesWon[w];
        // Eleven points with a lead of two: at 11 the loser had 9 or less, beyond 11 exactly two less.
        const int wp = v.points[w], lp = v.points[1 - w];
        record.legal &= (wp == 11 && lp <= 9) || (wp > 11 && wp - lp == 2);
        if (record.gamesWon[w] >= games)
          break;
        // The intro scene starts the next game of the match.
        game->SetupNewMatch();
        Match().info.ready = 1;
        record.firstServers.push_back(Vars().server);
      }
    }
    return record;
  }
};

TEST_F(GameMatchFixture, ComputersPlayAMatchToMatchPointTheSameWayForTheSameSeed)
{
  const MatchRecord first = PlayMatch(4, 12, 2, 77);
  EXPECT_TRUE(first.legal);
  EXPECT_EQ(std::max(first.gamesWon[0], first.gamesWon[1]), 2);
  // Every game won once: one game-over hand-over per game, never a second award of the winning point.
  EXPECT_EQ(first.wonSequences, first.gamesWon[0] + first.gamesWon[1]);
  ASSERT_GE(first.firstServers.size(), 2u);
  for (size_t g = 1; g < first.firstServers.size(); ++g)
    EXPECT_EQ(first.firstServers[g], 1 - first.firstServers[g - 1]) << "game " << g;
  EXPECT_GT(first.shots.size(), first.scores.size() * 3) << "points are played with shots, not given away";

  MakeGame();
  const MatchRecord second = PlayMatch(4, 12, 2, 77);
  EXPECT_EQ(second.scores, first.scores);
  EXPECT_EQ(second.shots, first.shots);
  EXPECT_EQ(second.firstServers, first.firstServers);
}

TEST_F(GameMatchFixture, AWinningPathPlayedToItsEndAwardsOnePoint)
{
  StartMatch(4, 12);
  Vars().points[0] = 10;
  int gameOvers = 0;
  for (int tick = 0; tick < 100000 && Vars().games[0] + Vars().games[1] == 0; ++tick)
  {
    game->Tick();
    gameOvers += TakeGameOver();
  }
  ASSERT_EQ(Vars().games[0] + Vars().games[1], 1);
  const GameVariables atEnd = Vars();
  // The winning path is played on; a path left running would award its point again next tick.
  for (int tick = 0; tick < 10; ++tick)
  {
    game->Tick();
    gameOvers += TakeGameOver();
  }
  EXPECT_EQ(Vars().points[0], atEnd.points[0]);
  EXPECT_EQ(Vars().points[1], atEnd.points[1]);
  EXPECT_EQ(Vars().games[0] + Vars().games[1], 1);
  EXPECT_EQ(gameOvers, 1);
}

TEST_F(GameMatchFixture, AHumanOnControlModeZeroReturnsAndScoresAgainstTheComputer)
{
  game->GetServices()->options.controlMode[0] = 0;
  StartMatch(0, 6);
  int returns = 0, returnsLanded = 0;
  int pointsWon[2] = {};
  for (int tick = 0; tick < 120000 && (pointsWon[0] < 2 || pointsWon[1] < 2); ++tick)
  {
    const int before[2] = {Vars().points[0], Vars().points[1]};
    // The player presses to serve; control mode 0 does the rest.
    if (Vars().phase == MATCH_PHASE_SERVE && Vars().server == 0)
      Match().shot.pressed[0] = 1;
    game->Tick();
    Play* play = game->GetPlay();
    if (play->IsBallPathActive() && Vars().pathTick == 1 && play->path->header.hitter == 0)
    {
      const BallPathHeader& h = play->path->header;
      if (h.kind == BALL_PATH_RALLY)
      {
        ++returns;
        // The human's return lands on the far half (positive y).
        returnsLanded += h.bounceFrame[0] >= 0 && h.bounceGood[0] && h.firstBouncePosition.y > 0.0f;
      }
    }
    for (int p = 0; p < 2; ++p)
      pointsWon[p] += Vars().points[p] > before[p];
    if (Vars().games[0] + Vars().games[1] > 0)
    {
      game->SetupNewMatch();
      Match().info.ready = 1;
    }
  }
  EXPECT_GE(pointsWon[0], 2);
  EXPECT_GE(pointsWon[1], 2);
  EXPECT_GT(returns, 4);
  EXPECT_GT(returnsLanded, 0);
}
}  // namespace
