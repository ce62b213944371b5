// GameWonTest.cpp - the scene after a won game at a fake 60 frames a second: the phases' frames, where
// the bats end, the frames recorded, Escape; and the game-won branch of the tick (the jingles: SoundsTest).
#include "GameTestFixture.h"
#include "MWinTypes.h"
#include "Replay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
struct WonFixture : GameFixture
{
  void Won(int person0, int person1, EngInt8 winner, int state = GAME_STATE_MATCH, int type = GAME_TYPE_SINGLE)
  {
    StartMatch(person0, person1, state);
    game->SetGameType(type);
    parts->log.clear();
    game->GetReplay()->InitForNewMatch();
    game->PlayGameWonSequence(winner);
  }
  // The frames the replay kept of the sequence: one serve-wait segment, a tick a frame.
  int RecordedFrames()
  {
    ReplayClass* replay = game->GetReplay();
    if (replay->Count() == 0)
      return 0;
    EXPECT_EQ(replay->Count(), 1);
    EXPECT_TRUE(replay->Contents().shots.back().IsServeWait());
    return replay->TailSegmentTicks() + 1;
  }
  int Frames() const { return int(std::count(parts->log.begin(), parts->log.end(), "RenderFrameNow")); }
};

TEST_F(WonFixture, ComputersWinInFourPhasesOfTheShortLength)
{
  Won(4, 12, 1);
  // T = 5.86 x 0.7 x 60 = 246.12 frames: phases of 4, 98, 24 and 184 steps, and one frame before the
  // rise.
  EXPECT_EQ(RecordedFrames(), 4 + 98 + 24 + 184);
  EXPECT_EQ(Frames(), 4 + 98 + 24 + 184 + 1);
  EXPECT_EQ(game->wonSequenceRunning, 0);
  EXPECT_EQ(Match().info.winner, 1);
  EXPECT_EQ(Match().info.showWinnerCountdown, 600);

  // The winner stands upright over the net; the loser lies on the table on its own side.
  const Object& w = Match().objects[1];
  EXPECT_NEAR(w.position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(w.position.y, 0.0f, 1e-4f);
  EXPECT_NEAR(w.position.z, 0.3025f, 1e-4f);
  EXPECT_NEAR(std::cos(w.rotation.x), 1.0f, 1e-4f);
  EXPECT_NEAR(std::cos(w.rotation.y), 1.0f, 1e-4f);
  const Object& l = Match().objects[0];
  EXPECT_NEAR(l.position.y, -0.3425f, 1e-4f);
  EXPECT_NEAR(l.position.z, 0.0225f, 1e-4f);
  EXPECT_NEAR(l.rotation.x, std::numbers::pi_v<float> / 2.0f, 1e-4f);
}

TEST_F(WonFixture, AComputerBeatingAHumanTakesTheLongLength)
{
  Won(0, 12, 1);
  // T = 8.75 x 0.7 x 60 = 367.5: 7, 147, 36 and 275 steps.
  EXPECT_EQ(RecordedFrames(), 7 + 147 + 36 + 275);
}

TEST_F(WonFixture, TheIdleDemoRecordsNoFramesAndShowsTheWinnerForFourSeconds)
{
  Won(4, 12, 0, GAME_STATE_IDLE_DEMO, GAME_TYPE_DEMO);
  EXPECT_EQ(RecordedFrames(), 0);
  EXPECT_EQ(Match().info.showWinnerCountdown, 240);
}

TEST_F(WonFixture, ALoserAtTheNetSinksToThePositiveSide)
{
  StartMatch(4, 12);
  Match().objects[1].position = {0.0f, 0.0f, 0.1f};
  game->PlayGameWonSequence(0);
  EXPECT_NEAR(Match().objects[1].position.y, 0.3425f, 1e-4f);
}

// Frames slower than the rate measured before the sequence (a busy computer): a network match's sequence
// ends when its length has passed, since no tick (and so no network session) runs meanwhile; any other
// match plays all its frames.
TEST_F(WonFixture, SlowFramesEndANetworkMatchsSequenceAtItsLength)
{
  parts->frameSeconds = 0.1;  // 10 frames a second against the 60 measured
  struct Case
  {
    int type, state;
    EngInt8 winner;
    double seconds;  // the sequence's length; 0: not bounded
    int allFrames;   // its frames at the measured rate
  } cases[] = {
    {GAME_TYPE_NETWORK, GAME_STATE_NETWORK_MATCH, 0, 5.86 * 0.7, 4 + 98 + 24 + 184},  // the winner at this computer
    {GAME_TYPE_NETWORK, GAME_STATE_NETWORK_MATCH, 1, 8.75 * 0.7, 7 + 147 + 36 + 275},  // its loss: the long length
    {GAME_TYPE_SINGLE, GAME_STATE_MATCH, 0, 0.0, 4 + 98 + 24 + 184},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type * 10 + c.winner);
    const double start = g_fakeNow;
    Won(0, 1, c.winner, c.state, c.type);
    EXPECT_EQ(game->wonSequenceRunning, 0);
    if (c.seconds == 0)
    {
      EXPECT_EQ(RecordedFrames(), c.allFrames);
      continue;
    }
    // It ends with the first frame past its length: 0.1 s late at most.
    EXPECT_GE(g_fakeNow - start, c.seconds);
    EXPECT_LE(g_fakeNow - start, c.seconds + 0.1 + 1e-6);
    EXPECT_LT(RecordedFrames(), c.allFrames);
  }
}

TEST_F(WonFixture, EscapeHeldEndsItAfterTheFirstFrame)
{
  StartMatch(4, 12);
  game->GetReplay()->InitForNewMatch();
  Press(MWIN_KEY_ESCAPE);
  game->PlayGameWonSequence(0);
  EXPECT_EQ(RecordedFrames(), 1);
  EXPECT_EQ(game->wonSequenceRunning, 0);
  Release(MWIN_KEY_ESCAPE);
  // A failed event pass stops it too.
  parts->eventsResult = 0;
  Won(4, 12, 0);
  EXPECT_EQ(RecordedFrames(), 1);
}

TEST_F(WonFixture, TheTickShowsTheNamesFliesTheBallInAndHandsOverAfterTheWinner)
{
  StartMatch(4, 12);
  MatchInfo& info = Match().info;
  info.showVsCounter = 3;
  info.wonSequenceDuration = 1;
  info.wonSequenceCounter = 60;
  info.winner = 1;
  for (int i = 0; i < 3; ++i)
    game->Tick();
  EXPECT_EQ(info.showVsCounter, 0);
  EXPECT_EQ(info.wonSequenceCounter, 60);
  // The fly-in: the ball circles its resting place on a shrinking spiral.
  const EngVector rest = parts->IntroBallPosition();
  game->Tick();
  const EngVector& ball = Match().objects[OBJECT_BALL].position;
  EXPECT_NEAR(std::hypot(ball.x - rest.x, ball.y - rest.y), 60 * 0.005f, 1e-5f);
  for (int i = 0; i < 59; ++i)
    game->Tick();
  EXPECT_EQ(info.wonSequenceCounter, 0);
  EXPECT_EQ(ball.x, rest.x);
  EXPECT_EQ(ball.y, rest.y);

  // The winner shown: the countdown runs down, then the game over is completed once.
  info.wonSequenceCounter = 10;
  info.showWinnerCountdown = 2;
  game->Tick();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
  game->Tick();
  EXPECT_TRUE(IntroShows(SCREEN_GOVR));  // the one-player game over
}

TEST_F(WonFixture, ANetworkGameShowsTheNamesAndFliesInForOneTick)
{
  StartMatch(4, 12);
  game->SetGameType(GAME_TYPE_NETWORK);
  MatchInfo& info = Match().info;
  info.showVsCounter = 200;
  info.wonSequenceDuration = 1;
  info.wonSequenceCounter = 60;
  game->Tick();
  EXPECT_EQ(info.showVsCounter, 0);
  game->Tick();
  EXPECT_EQ(info.wonSequenceCounter, 0);
}
}  // namespace
