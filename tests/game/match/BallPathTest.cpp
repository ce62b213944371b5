// BallPathTest.cpp - the flight step, whole paths with their events, playback by time, saving and
// restoring, and rebuilding a path from a peer's header.
#include "BallPathCases.h"
#include "MatchTestFixture.h"
#include "TestDigest.h"
#include "TestSupport.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace
{
// ---- Flight step ---------------------------------------------------------------------------------

TEST_F(MatchFixture, FlightStepFollowsTheFlightFormulas)
{
  game.tickTime = 0.002f;
  Object ball = MakeBall({0.1f, -1.0f, 0.3f}, {-2.0f, 5.0f, 1.0f}, {3.0f, -4.0f, 10.0f});
  ball.spinAngles = {0.5f, 0.25f, 1.0f};
  BallFlightStep(&game, &ball, 1);

  // Written out independently, in double: x drags with |v| v, y and z with v; spin acts, then decays.
  const double dt = 0.002, k = 0.15, g = 9.81;
  const double x = 0.1 + dt * (2 * -2.0 - k * 2.0 * -2.0 * dt) / 2;
  const double vx = (-2.0 + dt * 3.0) * (1 - dt * k);
  const double y = -1.0 + dt * (2 * 5.0 - k * 5.0 * dt) / 2;
  const double vy = (5.0 - dt * -4.0) * (1 - dt * k);
  const double z = 0.3 + dt * ((2 * 1.0 - g * dt) - k * 1.0 * dt) / 2;
  const double vz = (1.0 - (g * dt - 0.3 * dt * 10.0)) * (1 - dt * k);
  EXPECT_NEAR(ball.position.x, x, 1e-6);
  EXPECT_NEAR(ball.velocity.x, vx, 1e-5);
  EXPECT_NEAR(ball.position.y, y, 1e-6);
  EXPECT_NEAR(ball.velocity.y, vy, 1e-5);
  EXPECT_NEAR(ball.position.z, z, 1e-6);
  EXPECT_NEAR(ball.velocity.z, vz, 1e-5);
  EXPECT_FLOAT_EQ(ball.spin.x, 3.0f * 0.988f);
  EXPECT_FLOAT_EQ(ball.spin.z, 10.0f * 0.988f);
  // The displayed rotation turns with the (decayed) spin.
  EXPECT_FLOAT_EQ(ball.rotation.x, 0.5f + 2.0f * ball.spin.y);
  EXPECT_FLOAT_EQ(ball.rotation.y, 0.25f);
  EXPECT_FLOAT_EQ(ball.rotation.z, 1.0f - 2.0f * ball.spin.x);
}

TEST_F(MatchFixture, RollingPathLeavesHeightAloneOnlyWithTheRollingCheck)
{
  game.tickTime = 0.002f;
  play.path->header.rolling = 1;
  Object rolling = MakeBall({1.0f, 3.0f, BALL_RADIUS + FLOOR_HEIGHT}, {0.5f, 0.5f, 0.0f});
  BallFlightStep(&game, &rolling, 1);
  EXPECT_EQ(rolling.position.z, BALL_RADIUS + FLOOR_HEIGHT);
  EXPECT_EQ(rolling.velocity.z, 0.0f);
  EXPECT_GT(rolling.position.x, 1.0f);

  Object falling = MakeBall({1.0f, 3.0f, BALL_RADIUS + FLOOR_HEIGHT}, {0.5f, 0.5f, 0.0f});
  BallFlightStep(&game, &falling, 0);
  EXPECT_LT(falling.velocity.z, 0.0f);
}

TEST_F(MatchFixture, FrameZeroIsOneStepAfterTheStart)
{
  const Object start = MakeBall({0.0f, -1.5f, 0.3f}, {0.2f, 5.0f, 1.0f}, {1.0f, 2.0f, 3.0f});
  Shoot(start, BALL_PATH_RALLY, 0);
  MatchContext stepper;
  stepper.tickTime = BALL_PATH_STEP;
  Object stepped = start;
  BallFlightStep(&stepper, &stepped, 1);
  EXPECT_EQ(std::memcmp(&stepped, &Frame(0), sizeof(Object)), 0);
}

// ---- Whole paths: end reasons and events ---------------------------------------------------------

class PathTable : public MatchFixture, public testing::WithParamInterface<PathCase>
{
};

TEST_P(PathTable, RecordsTheEventsOfTheFlight)
{
  const PathCase& c = GetParam();
  game.gameState = c.gameState;
  Shoot(MakeBall(c.position, c.velocity, c.spin), c.kind, c.position.y < 0.0f ? 0 : 1);
  const BallPathHeader& h = Header();

  EXPECT_EQ(+h.frameCount, c.frameCount);
  EXPECT_EQ(+h.finished, 1);
  EXPECT_EQ(+h.endReason, c.endReason);
  EXPECT_EQ(+h.endFound, c.endReason != 0);
  EXPECT_EQ(+h.endFrame, c.endFrame);
  EXPECT_EQ(+h.serveBounceFrame, c.serveFrame);
  EXPECT_EQ(+h.serveBounceRegion, c.serveRegion);
  EXPECT_EQ(+h.serveBounceGood, c.serveGood);
  EXPECT_EQ(+h.netFrame, c.netFrame);
  EXPECT_EQ(+h.netResult, c.netResult);
  EXPECT_EQ(+h.missFrame, c.missFrame);
  EXPECT_EQ(+h.undersideFrame, c.undersideFrame);
  EXPECT_EQ(+h.endFaceFrame, c.endFaceFrame);
  EXPECT_EQ(+h.wallFrame, c.wallFrame);
  EXPECT_EQ(+h.wallHit, c.wallFrame >= 0);
  EXPECT_EQ(+h.toss, c.kind == BALL_PATH_TOSS);
  for (int b = 0; b < BALL_PATH_MAX_BOUNCES; ++b)
  {
    const BounceEvent expected = b < int(c.bounces.size()) ? c.bounces[size_t(b)] : BounceEvent{-1, 0, 0};
    EXPECT_EQ(+h.bounceFrame[b], expected.frame) << "bounce " << b;
    EXPECT_EQ(+h.bounceRegion[b], expected.region) << "bounce " << b;
    EXPECT_EQ(+h.bounceGood[b], expected.good) << "bounce " << b;
  }

  // How the frame count follows from the stop: a toss ends at its first frame below -1.65; every other
  // path plays 375 frames from the frame its point was decided or it reached the floor.
  if (c.kind == BALL_PATH_TOSS)
  {
    EXPECT_LT(Frame(h.frameCount).position.z, -1.65f);
    for (int i = 0; i < h.frameCount; ++i)
      ASSERT_GE(Frame(i).position.z, -1.65f) << i;
  }
  else
  {
    int floor = 0;
    while (floor <= h.frameCount && Frame(floor).position.z > FLOOR_HEIGHT)
      ++floor;
    int stop = floor;
    if (h.endFound)
      stop = std::min(stop, int(h.endFrame));
    if (c.bounces.size() >= 5 && h.endReason == 0)
      stop = std::min(stop, c.bounces[4].frame);
    EXPECT_EQ(+h.frameCount, stop + BALL_PATH_TAIL_FRAMES);
  }
}

INSTANTIATE_TEST_SUITE_P(BallPath, PathTable, testing::ValuesIn(PATH_CASES),
                         [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

// A simulated game's paths owe their fall below the floor until it is played: the header is whole at
// once, every frame the playback reads is the one the whole path has, and turning it off writes the rest.
// Besides the cases above, two balls below the floor that rise again (a strong top spin's lift, an upward
// speed) and meet the table's underside: nothing is owed before that.
TEST_F(MatchFixture, FallWrittenWhenPlayedGivesTheWholePathsFrames)
{
  game.room = 11;  // no room: every frame is played
  std::vector<PathCase> cases(std::begin(PATH_CASES), std::end(PATH_CASES));
  cases.push_back({"LiftedBelowTheFloor", 2, {0, -0.5f, -0.8f}, {0, 1, -0.5f}, {0, 0, 300}, 0});
  cases.push_back({"RisingBelowTheFloor", 2, {0, -0.5f, -0.8f}, {0, 1, 4.5f}, {}, 0});
  for (const PathCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    game.gameState = c.gameState;
    const Object start = MakeBall(c.position, c.velocity, c.spin);
    const char hitter = c.position.y < 0.0f ? 0 : 1;
    Shoot(start, c.kind, hitter);
    const BallPathHeader whole = Header();
    const std::vector<Object> frames(play.path->frames, play.path->frames + whole.frameCount + 1);
    const bool rises = c.position.z < FLOOR_HEIGHT;
    if (rises)
    {
      EXPECT_GE(+whole.undersideFrame, 0);
    }

    // Frames left over from before must never show.
    std::memset(static_cast<void*>(play.path->frames), 0xff, sizeof(Object) * frames.size());
    play.BallPathWriteFallWhenPlayed(true);
    Shoot(start, c.kind, hitter);
    EXPECT_EQ(std::memcmp(&Header(), &whole, sizeof whole), 0);
    // The plain steps on from a frame end before the owed ones.
    const int plainEnd = play.BallPathPlainStepsEnd(0);
    EXPECT_EQ(std::memcmp(&Frame(plainEnd), &frames[size_t(plainEnd)], sizeof(Object)), 0);
    // A flight that falls to the floor owes its last frames; a toss and the Blocks game owe none.
    const bool owed = std::memcmp(&Frame(whole.frameCount), &frames.back(), sizeof(Object)) != 0;
    const std::string name = c.name;
    if (name == "ServeGood" || name == "RallyLong" || name == "EdgeBand" || name == "TopSpinRally")
    {
      EXPECT_TRUE(owed);
    }
    if (c.kind == BALL_PATH_TOSS || c.gameState == GAME_STATE_BLOCKS)
    {
      EXPECT_FALSE(owed);
    }
    while (play.IsBallPathActive())
    {
      play.BallPathSetCurrentFrame(0, 0);
      if (!play.IsBallPathActive())
        break;
      const Object& frame = frames[size_t(play.bpi)];
      ASSERT_EQ(std::memcmp(&game.Ball()->position, &frame.position, sizeof(EngVector)), 0) << play.bpi;
      ASSERT_EQ(std::memcmp(&game.Ball()->velocity, &frame.velocity, sizeof(EngVector)), 0) << play.bpi;
    }
    play.BallPathWriteFallWhenPlayed(false);
    EXPECT_EQ(std::memcmp(play.path->frames, frames.data(), sizeof(Object) * frames.size()), 0);
  }
}

// The look-ahead reads a path's frames in place of stepping the ball again as far as the path says they
// are plain flight steps: every frame it names must be the flight step of the one before, bit for bit.
TEST_F(MatchFixture, PlainStepsOfAPathAreFlightSteps)
{
  for (const PathCase& c : PATH_CASES)
  {
    SCOPED_TRACE(c.name);
    game.gameState = c.gameState;
    Shoot(MakeBall(c.position, c.velocity, c.spin), c.kind, c.position.y < 0.0f ? 0 : 1);
    const int count = Header().frameCount;
    // notPlain[k]: how many of frames 1 .. k are not the step of the frame before.
    std::vector<int> notPlain(size_t(count) + 1, 0);
    MatchContext stepper;
    stepper.tickTime = BALL_PATH_STEP;
    for (int k = 1; k <= count; ++k)
    {
      Object stepped = Frame(k - 1);
      BallFlightStep(&stepper, &stepped, 0);
      const bool plain = std::memcmp(&stepped.position, &Frame(k).position, sizeof(EngVector)) == 0 &&
                         std::memcmp(&stepped.velocity, &Frame(k).velocity, sizeof(EngVector)) == 0 &&
                         std::memcmp(&stepped.spin, &Frame(k).spin, sizeof(EngVector)) == 0;
      notPlain[size_t(k)] = notPlain[size_t(k) - 1] + (plain ? 0 : 1);
    }
    int longest = 0;
    for (int f = 0; f < count; ++f)
    {
      const int end = play.BallPathPlainStepsEnd(f);
      ASSERT_GE(end, f);
      ASSERT_LE(end, count);
      ASSERT_EQ(notPlain[size_t(end)], notPlain[size_t(f)]) << "frames " << f << " to " << end;
      longest = std::max(longest, end - f);
    }
    EXPECT_GT(longest, 50);
  }
}

// Every frame of every case's path bit for bit against digests recorded before the simulation was made
// faster: replays, saved matches and the peer simulate the same flights again, so a faster step must
// give the same bits (a deliberate change of the flight records the table again; the failure prints it).
// The network match's tests hold the same for each path rebuilt from its header.
TEST(BallPathRecord, FramesOfEveryCaseStayTheSame)
{
  std::vector<uint64_t> got;
  for (const PathCase& c : PATH_CASES)
  {
    MatchContext host;
    Play hostPlay(&host);
    host.play = &hostPlay;
    host.gameState = c.gameState;
    const Object start = MakeBall(c.position, c.velocity, c.spin);
    hostPlay.BallPathSet(&start, c.kind, c.position.y < 0.0f ? 0 : 1);
    const BallPathHeader& h = hostPlay.path->header;
    TestDigest d;
    d.Add(&h, sizeof h);
    d.Add(hostPlay.path->frames, sizeof(Object) * size_t(h.frameCount + 1));
    got.push_back(d.value);
  }
  const std::vector<uint64_t> recorded = {
    0x0ec428d7fff6e135ull, 0xe14f3f8219049ae1ull,
    0xf0aee152201f7035ull, 0x381a4bbba6bea510ull,
    0xdfe60baaf30ce4b8ull, 0xc65a5be4f884eeadull,
    0x5ee4bc71970c5e8dull, 0x60b696d9d9b854ddull,
    0xb10a063f7a22517cull, 0xc1dc855cd54de2e3ull,
    0x42fd5dd9766ec1c5ull, 0x7416d5861cf27039ull,
    0x01e401b50ff0ec58ull, 0xb25306174a4505fbull,
    0x79693200d011b043ull, 0x3a20ed9f36349805ull,
    0x577a829cfa94ea75ull
  };
  EXPECT_EQ(got, recorded) << "the paths now:\n" << TestDigestTable(got);
}

TEST_F(MatchFixture, DefaultServeLandsOnEachHalfWhereExpected)
{
  // A normal serve as the serve hit builds it, from a bat at (0, -1.57) and a height of 0.225.
  Shoot(MakeBall({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f}), BALL_PATH_SERVE, 0);
  const BallPathHeader& h = Header();
  const EngVector serveBounce = h.serveBouncePosition, firstBounce = h.firstBouncePosition;
  EXPECT_NEAR(serveBounce.y, -0.99f, 0.02f);
  EXPECT_NEAR(firstBounce.y, 0.72f, 0.02f);
  EXPECT_FLOAT_EQ(serveBounce.z, BALL_RADIUS);
  EXPECT_FLOAT_EQ(firstBounce.z, BALL_RADIUS);
  // The bounce frames store the ball on its way back up.
  EXPECT_GT(Frame(h.serveBounceFrame).velocity.z, 0.0f);
  EXPECT_GT(Frame(h.bounceFrame[0]).velocity.z, 0.0f);
}

TEST_F(MatchFixture, EdgeBandBounceDropsTheBallOutwards)
{
  Shoot(MakeBall({0.765f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.5f}), BALL_PATH_RALLY, 0);
  const Object& bounced = Frame(Header().bounceFrame[0]);
  EXPECT_GT(bounced.velocity.x, 0.0f);
  EXPECT_LT(bounced.velocity.z, 0.0f);
}

TEST_F(MatchFixture, PathThatNeverStopsPlaysItsFirstFourSeconds)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  TestClearLog();
  Shoot(MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 0.0f, nan}), BALL_PATH_RALLY, 0);
  EXPECT_EQ(+Header().frameCount, 2000);
  EXPECT_EQ(+Header().finished, 0);
  EXPECT_TRUE(TestLogContains("Path did not end"));
}

TEST_F(MatchFixture, SimulationLeavesTheTimeBaseAndIgnoresTheGameSpeed)
{
  const Object start = MakeBall({0.1f, -1.5f, 0.3f}, {0.3f, 5.0f, 1.0f}, {2.0f, 1.0f, -3.0f});
  game.tickRate = 240.0f;
  game.tickTime = 1.0f / 240.0f;
  game.gameSpeed = 0.24f;
  game.scaledTickDt = game.tickTime * game.gameSpeed;
  Shoot(start, BALL_PATH_RALLY, 0);
  EXPECT_EQ(game.tickRate, 240.0f);
  EXPECT_EQ(game.tickTime, 1.0f / 240.0f);
  EXPECT_EQ(game.gameSpeed, 0.24f);
  EXPECT_EQ(game.scaledTickDt, (1.0f / 240.0f) * 0.24f);

  MatchContext other;
  Play otherPlay(&other);
  other.play = &otherPlay;
  otherPlay.BallPathSet(&start, BALL_PATH_RALLY, 0);
  ASSERT_EQ(+otherPlay.path->header.frameCount, +Header().frameCount);
  EXPECT_TRUE(SameFrames(play.path, otherPlay.path, Header().frameCount));
}

TEST_F(MatchFixture, StartMayBeAFrameOfTheCurrentPath)
{
  Shoot(MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.0f}), BALL_PATH_RALLY, 0);
  const Object from = Frame(40);
  play.BallPathSet(&play.path->frames[40], BALL_PATH_RALLY, 0);
  const Object start = Header().start;
  EXPECT_EQ(std::memcmp(&start, &from, sizeof(Object)), 0);
}

// ---- Links to the rest of the game ---------------------------------------------------------------

TEST_F(MatchFixture, ReplayRecorderHearsOfShotsInMatchesOnly)
{
  const Object start = MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.0f});
  Shoot(start, BALL_PATH_RALLY, 0);
  game.gameState = GAME_STATE_NETWORK_MATCH;
  Shoot(start, BALL_PATH_RALLY, 0);
  EXPECT_EQ(replay.replayShots, 2);
  game.simulating = 1;
  Shoot(start, BALL_PATH_RALLY, 0);
  game.simulating = 0;
  game.gameState = GAME_STATE_INTRO;
  Shoot(start, BALL_PATH_RALLY, 0);
  EXPECT_EQ(replay.replayShots, 2);
  EXPECT_EQ(trail.trailResets, 4);
}

TEST_F(MatchFixture, NetworkOpponentIsSentTheLocalPlayersShots)
{
  game.gameType = GAME_TYPE_NETWORK;
  game.gameState = GAME_STATE_NETWORK_MATCH;
  network.roundTripMs = 100.0f;
  Shoot(MakeBall({0.0f, -1.6f, 0.25f}, {0.0f, 6.0f, 1.2f}, {0.0f, -5.0f, -10.0f}), BALL_PATH_RALLY, 0);
  ASSERT_EQ(network.sent, 1);
  ASSERT_EQ(+Header().bounceGood[0], 1);
  EXPECT_EQ(std::memcmp(&network.lastSent, &Header(), sizeof(BallPathHeader)), 0);

  // The playback slows by the share of the one-way delay in the time to the receiving bounce.
  const float t = (float(Header().bounceFrame[0]) / 500.0f) * 0.5f;
  EXPECT_EQ(network.rateSets, 1);
  EXPECT_FLOAT_EQ(network.playbackRate, t / (t + 0.05f));

  Shoot(MakeBall({0.0f, 1.5f, 0.3f}, {0.0f, -5.0f, 1.0f}), BALL_PATH_RALLY, 1);
  game.gameState = GAME_STATE_REPLAY;
  Shoot(MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.0f}), BALL_PATH_RALLY, 0);
  EXPECT_EQ(network.sent, 1);
}

// ---- Playback --------------------------------------------------------------------------------------

struct IndiiCase
{
  float tickRate, speed;
  int tick, bpi, bpni;
};

TEST_F(MatchFixture, FramesOfATickFollowTheScaledTickTime)
{
  const IndiiCase cases[] = {
    {60.0f, 1.0f, 0, 0, 8},     {60.0f, 1.0f, 1, 8, 16},     {60.0f, 1.0f, 3, 25, 33},
    {240.0f, 0.24f, 0, 0, 0},   {240.0f, 0.24f, 1, 0, 1},    {240.0f, 0.24f, 7, 3, 4},
    {30.0f, 1.35f, 2, 45, 67},
  };
  for (const IndiiCase& c : cases)
  {
    game.tickRate = c.tickRate;
    game.tickTime = 1.0f / c.tickRate;
    game.gameSpeed = c.speed;
    game.scaledTickDt = game.tickTime * c.speed;
    game.vars.pathTick = c.tick;
    play.BallPathCalcIndii();
    EXPECT_EQ(play.bpi, c.bpi) << c.tickRate << " " << c.speed << " " << c.tick;
    EXPECT_EQ(play.bpni, c.bpni) << c.tickRate << " " << c.speed << " " << c.tick;
  }

  TestClearLog();
  game.vars.pathTick = -5;
  play.BallPathCalcIndii();
  EXPECT_EQ(play.bpi, 0);
  EXPECT_EQ(play.bpni, 0);
  EXPECT_TRUE(TestLogContains("Bad bpi: -"));
  EXPECT_TRUE(TestLogContains("Bad bpni: -"));
}

TEST_F(MatchFixture, NetworkPlaybackSlowsOnlyWhileTheOpponentIsToHit)
{
  game.gameState = GAME_STATE_NETWORK_MATCH;
  game.vars.phase = MATCH_PHASE_RALLY;
  game.vars.nextHitter = 1;
  network.playbackRate = 0.5f;
  game.vars.pathTick = 3;
  play.BallPathCalcIndii();
  EXPECT_EQ(play.bpi, 12);
  EXPECT_EQ(play.bpni, 16);
  game.vars.nextHitter = 0;
  play.BallPathCalcIndii();
  EXPECT_EQ(play.bpi, 25);
}

TEST_F(MatchFixture, PlaybackShowsEachTicksFrameAndEndsThePoint)
{
  game.room = 11;  // no room: the ball follows the path to its end
  Shoot(MakeBall({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f}), BALL_PATH_SERVE, 0);
  const int count = Header().frameCount;
  int expectedFrom = 0, ticks = 0;
  EXPECT_FALSE(play.HasBallPathEnded());
  while (play.IsBallPathActive())
  {
    play.BallPathSetCurrentFrame(0, 1);
    ++ticks;
    // The rules were handed this tick's frames, which start where the last tick's ended.
    ASSERT_EQ(play.bpi, expectedFrom);
    ASSERT_EQ(play.lastHandledFrame, play.bpni);
    expectedFrom = play.bpni;
    if (!play.IsBallPathActive())
      break;
    const Object& frame = Frame(play.bpi);
    ASSERT_EQ(std::memcmp(&game.Ball()->position, &frame.position, sizeof(EngVector)), 0);
    ASSERT_EQ(game.Ball()->velocity.z, frame.velocity.z);
  }
  // Ticks of 8.33 frames cover every frame once; the tick that reaches the last frame ends the point,
  // which the rules score.
  EXPECT_GE(expectedFrom, count);
  EXPECT_EQ(game.vars.points[0] + game.vars.points[1], 1);
  EXPECT_EQ(+game.vars.pathTick, -1);
  EXPECT_TRUE(play.HasBallPathEnded());
  EXPECT_EQ(ticks, (count * 60 + 499) / 500);
}

TEST_F(MatchFixture, PlaybackPastAnUnfinishedPathIsReported)
{
  Shoot(MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.0f}), BALL_PATH_RALLY, 0);
  play.path->header.finished = 0;
  game.vars.pathTick = 10000;
  TestClearLog();
  play.BallPathSetCurrentFrame(0, 0);
  EXPECT_TRUE(TestLogContains("Ball Path does not finish"));
  EXPECT_FALSE(play.IsBallPathActive());
  EXPECT_EQ(game.vars.points[0] + game.vars.points[1], 0);  // the game flow was not asked for
}

TEST_F(MatchFixture, BallFliesFreeAfterMeetingTheRoom)
{
  game.room = 0;
  Shoot(MakeBall({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f}), BALL_PATH_SERVE, 0);
  bool sawHit = false;
  float lowest = 1.0f;
  while (play.IsBallPathActive())
  {
    play.BallPathSetCurrentFrame(0, 0);  // the flight alone: the rules' sounds stay out
    lowest = std::fmin(lowest, game.Ball()->position.z);
    if (!sawHit && Header().roomHit)
    {
      sawHit = true;
      EXPECT_GT(game.Ball()->velocity.z, 0.0f) << "bounced off the floor";
    }
  }
  EXPECT_TRUE(sawHit);
  // The floor holds the ball: it never sinks more than one tick's fall below the floor.
  EXPECT_GT(lowest, FLOOR_HEIGHT - 0.1f);
  ASSERT_FALSE(sounds.sounds.empty());
  EXPECT_EQ(sounds.sounds.front(), SOUND_SLOT_GROUND);
}

TEST_F(MatchFixture, ReplayPlaybackMovesTheReplaysBall)
{
  game.room = 11;
  Shoot(MakeBall({0.0f, -1.5f, 0.3f}, {0.0f, 5.0f, 1.0f}), BALL_PATH_RALLY, 0);
  Object replayBall;
  replay.replayBall = &replayBall;
  game.gameState = GAME_STATE_REPLAY;
  const EngVector before = game.Ball()->position;
  play.lastHandledFrame = -1;
  play.BallPathSetCurrentFrame(1, 1);
  play.BallPathSetCurrentFrame(1, 1);
  EXPECT_EQ(std::memcmp(&replayBall.position, &Frame(8).position, sizeof(EngVector)), 0);
  EXPECT_EQ(std::memcmp(&game.Ball()->position, &before, sizeof(EngVector)), 0);
  EXPECT_EQ(play.lastHandledFrame, -1);  // the rules sit out replays
}

// ---- Saving and restoring ------------------------------------------------------------------------

TEST_F(MatchFixture, RestoredPathReproducesEveryFrameBitForBit)
{
  Shoot(MakeBall({0.12f, -1.58f, 0.27f}, {-0.4f, 6.3f, 1.1f}, {4.0f, -3.0f, -7.0f}), BALL_PATH_RALLY, 0);
  for (int t = 0; t < 12; ++t)
    play.BallPathSetCurrentFrame(0, 1);
  const int count = Header().frameCount;
  const BallPathHeader header = Header();
  std::vector<Object> frames(play.path->frames, play.path->frames + count + 1);
  const int bpi = play.bpi, bpni = play.bpni, tick = game.vars.pathTick;

  play.BallPathSave();
  Shoot(MakeBall({0.0f, 1.5f, 0.3f}, {0.0f, -5.0f, 1.0f}), BALL_PATH_RALLY, 1);
  TestClearLog();
  play.BallPathSave();
  EXPECT_TRUE(TestLogContains("Already a ball path saved - returning"));
  play.BallPathRestore(0);

  EXPECT_EQ(std::memcmp(&Header(), &header, sizeof(BallPathHeader)), 0);
  EXPECT_EQ(std::memcmp(play.path->frames, frames.data(), sizeof(Object) * frames.size()), 0);
  EXPECT_EQ(play.bpi, bpi);
  EXPECT_EQ(play.bpni, bpni);
  EXPECT_EQ(+game.vars.pathTick, tick);
  EXPECT_EQ(play.pathHitter, 0);

  TestClearLog();
  play.BallPathRestore(1);
  EXPECT_FALSE(TestLogContains("No Ball Path Saved"));
  play.BallPathRestore(0);
  EXPECT_TRUE(TestLogContains("No Ball Path Saved"));
  play.BallPathSaveToStruct(nullptr);
  play.BallPathRestoreFromStruct(nullptr);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

}  // namespace
