// The blocks game in a running Game (headless): the match's wall hits and lost balls reach the wall,
// the stopper puts the ball back on the player's side, and losing the last ball shows the end for three
// seconds while ticks go on, then ends the run into the scene with its screen.
#include "../program/GameTestFixture.h"

#include "BlocksGame.h"
#include "TestSupport.h"
#include "GameVariables.h"
#include "Object.h"

namespace
{
struct BlocksGameTest : GameFixture
{
  BlocksGameTest()
  {
    StartMatch(0, 2, GAME_STATE_BLOCKS);
    game->SetGameType(GAME_TYPE_BLOCKS);
    EngMiscSeedRand(11);
    BlocksResetGame();
    BlocksCreateGraphics(game);
    TestClearLog();
  }
  ~BlocksGameTest() override
  {
    if (BlocksIsSetUp())
      BlocksDestroyGraphics();
    BlocksResetGame();
  }
  Object& Ball() { return Match().objects[OBJECT_BALL]; }
  // Puts the ball at the centre of a cell.
  void BallAt(int row, int column)
  {
    const BlocksCell& c = BlocksGetWall().Cell(row, column);
    Ball().position = EngVector{c.x, 0.0f, c.z};
  }
};
}  // namespace

TEST_F(BlocksGameTest, WallHitsScoreThroughTheMatch)
{
  BlocksWall& wall = BlocksGetWall();
  ASSERT_TRUE(BlocksIsSetUp());
  ASSERT_EQ(wall.GetRows() * wall.GetColumns(), 4);  // level 1 is 2 x 2
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      wall.Cell(i, j).type = BLOCKS_TYPE_PLAIN;
  Vars().ffAmount[0] = 0.0f;
  BallAt(0, 0);
  // The match's services hand the wall hit to the game's parts.
  MatchServicesOf(&Match())->competitions->BlocksWallHit();
  EXPECT_EQ(BlocksGetScore(), 50);
  EXPECT_FALSE(wall.Cell(0, 0).present);
  BallAt(0, 1);
  MatchServicesOf(&Match())->competitions->BlocksWallHit();
  EXPECT_EQ(BlocksGetScore(), 50 + 75);  // the run bonus of the second award
  // A ball that meets no block costs 75 and resets the bonus.
  Ball().position = EngVector{0.0f, 0.0f, 5.0f};
  MatchServicesOf(&Match())->competitions->BlocksWallHit();
  EXPECT_EQ(BlocksGetScore(), 50);
  EXPECT_EQ(wall.GetRunBonus(), 0);
}

TEST_F(BlocksGameTest, AStopperSendsTheBallBackFromTheWall)
{
  BlocksWall& wall = BlocksGetWall();
  wall.Cell(0, 0).type = BLOCKS_TYPE_STOPPER;
  wall.Cell(0, 0).specialTimer = 5;
  BallAt(0, 0);
  Ball().velocity = EngVector{0.5f, 6.0f, 0.2f};
  BlocksBallHitsWall(game);
  const Play* play = game->GetPlay();
  ASSERT_TRUE(play->IsBallPathActive());
  EXPECT_FLOAT_EQ(play->startState.position.y, -wall.GetHalfHeight());
  EXPECT_FLOAT_EQ(play->startState.velocity.y, -0.2f);
  EXPECT_FALSE(wall.Cell(0, 0).present);
}

TEST_F(BlocksGameTest, TheLastLostBallEndsTheRunAfterAWaitThatDoesNotBlock)
{
  BlocksWall& wall = BlocksGetWall();
  wall.SetScore(300);
  wall.SetLives(2);
  MatchServicesOf(&Match())->competitions->BlocksPointOver();
  EXPECT_EQ(wall.GetLives(), 1);
  EXPECT_FALSE(BlocksIsGameOverWaiting());

  MatchServicesOf(&Match())->competitions->BlocksPointOver();
  EXPECT_EQ(wall.GetLives(), 0);
  // The call came straight back: the end shows while the game ticks on.
  ASSERT_TRUE(BlocksIsGameOverWaiting());
  EXPECT_GT(Match().info.showWinnerCountdown, 0);
  // Further lost balls during the wait change nothing.
  MatchServicesOf(&Match())->competitions->BlocksPointOver();
  EXPECT_EQ(wall.GetLives(), 0);
  for (int t = 0; t < 100; t++)
  {
    g_fakeNow += 0.025;
    BlocksTick(game);
  }
  EXPECT_TRUE(BlocksIsSetUp());
  EXPECT_EQ(game->GetGameState(), GAME_STATE_BLOCKS);
  g_fakeNow += 0.6;
  BlocksTick(game);
  EXPECT_TRUE(IntroShows(SCREEN_BLSC));  // the intro scene back on the Blocks screen
  EXPECT_FALSE(BlocksIsSetUp());
  EXPECT_FALSE(BlocksIsGameOverWaiting());
  EXPECT_EQ(Match().info.showWinnerCountdown, 0);
  EXPECT_EQ(BlocksGetScore(), 0);  // the game is reset for the next run
  EXPECT_EQ(wall.GetLives(), 3);
}

TEST_F(BlocksGameTest, LeavingWithEscapeEndsTheRun)
{
  BlocksGetWall().SetScore(120);
  EngKeyStates[MWIN_KEY_ESCAPE] = 2;  // pressed
  game->ProcessGameKeys();
  EXPECT_FALSE(BlocksIsSetUp());
  EXPECT_TRUE(IntroShows(SCREEN_BLSC));
}

TEST(BlocksScoreSet, FollowsTheGameSpeed)
{
  EXPECT_EQ(BlocksScoreSet(0), 1u);
  EXPECT_EQ(BlocksScoreSet(9), 10u);
  EXPECT_EQ(BlocksScoreSet(12), 6u);  // a damaged speed counts as the default
}

// In the Blocks state the game's own tick runs the Blocks game's step: the end of a run, once its three
// seconds have passed, takes the game back to the scene on the Blocks screen.
TEST_F(BlocksGameTest, TheGamesTickRunsTheBlocksStep)
{
  BlocksGetWall().SetLives(1);
  MatchServicesOf(&Match())->competitions->BlocksPointOver();
  ASSERT_TRUE(BlocksIsGameOverWaiting());
  game->Tick();
  EXPECT_TRUE(BlocksIsGameOverWaiting()) << "the end shows for its three seconds";
  g_fakeNow += 3.5;
  game->Tick();
  EXPECT_FALSE(BlocksIsGameOverWaiting());
  EXPECT_TRUE(IntroShows(SCREEN_BLSC));
}
