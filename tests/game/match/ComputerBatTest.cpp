// ComputerBatTest.cpp - the computer bat: waits, the follow-through push, the floor over the table,
// the look-ahead (automatic play type, its step cap, the prepared ball's corrections), the serve's
// stages and the emergency lob.
#include "ComputerShots.h"
#include "ComputerTestFixture.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
struct BatFixture : ComputerMatchFixture
{
  BatFixture() { StartMatch(2, 16); }
  ~BatFixture() override { ComputerTestLoadData(true); }

  // Person 16 with changes.
  template <typename Change>
  void ChangePerson(Change change)
  {
    PersonRecord p = PeopleGet(16);
    change(p);
    PeopleSetRecord(16, p);
  }

  // Bat 1 about to receive a ball struck by bat 0 from start with velocity v, its path set and played a
  // few ticks.
  void IncomingBall(EngVector start, EngVector v, int ticks = 3)
  {
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&game, 0);
    Vars().bounceCounter = 0;
    Object ball = *game.Ball();
    ball.position = start;
    ball.velocity = v;
    ball.spin = {};
    play.BallPathSet(&ball, BALL_PATH_RALLY, 0);
    ComputerResetForPoint(&game, 0);
    for (int t = 0; t < ticks; ++t)
      play.BallPathSetCurrentFrame(0, 0);
  }
};

TEST_F(BatFixture, WaitsFromThePersonsRanges)
{
  game.tickRate = 100.0f;
  game.gameSpeed = 0.5f;
  ChangePerson([](PersonRecord& p) {
    p.moveDelay[0] = p.moveDelay[1] = 1.0f;
    p.reaction[0] = p.reaction[1] = 1.0f;
  });
  // Fractions 1.0: no reaction wait; a move wait of 0.03 x rate / f x (0.5 .. 1.2) ticks.
  for (int n = 0; n < 50; ++n)
  {
    ComputerSetReactionWait(&game, 1);
    EXPECT_EQ(computer.reactionWait[1], 0u);
    ComputerSetMoveWait(&game, 1, 0, 0);
    EXPECT_GE(computer.moveWait[1], 3u);
    EXPECT_LE(computer.moveWait[1], 7u);
    ComputerSetMoveWait(&game, 1, 0, 1);
    EXPECT_LE(computer.moveWait[1], 1u);
  }
  ComputerSetMoveWait(&game, 1, 1, 0);
  EXPECT_EQ(computer.moveWait[1], 0u);
  // Only a computer bat waits.
  game.objects[OBJECT_BAT_0].kind = 0;
  Vars().computer[0] = 0;
  computer.moveWait[0] = 9;
  ComputerSetMoveWait(&game, 0, 0, 0);
  EXPECT_EQ(computer.moveWait[0], 9u);
}

TEST_F(BatFixture, PushAfterTheOwnShotComesFirstAndTheBatStaysAboveTheTable)
{
  Object& bat = game.objects[OBJECT_BAT_1];
  bat.position = {0.2f, 1.2f, 0.25f};  // over the table
  computer.push[1] = {0.04f, 0.0f, -0.5f};
  const EngVector far{-0.6f, 2.5f, 0.3f};
  const float step = 2.5f * game.tickTime;
  int ticks = 0;
  while (computer.push[1].x != 0.0f || computer.push[1].z != 0.0f)
  {
    const EngVector before = bat.position;
    ComputerDoMoveBat(&game, 1, &far, 1);
    EXPECT_EQ(bat.position.y, before.y);  // the target waits
    EXPECT_LE(std::fabs(bat.position.x - before.x), step + 1e-6f);
    EXPECT_GE(bat.position.z, BAT_PLAY_HEIGHT);
    ASSERT_LT(++ticks, 100);
  }
  EXPECT_FLOAT_EQ(bat.position.x, 0.24f);
  ComputerDoMoveBat(&game, 1, &far, 1);
  EXPECT_GT(bat.position.y, 1.2f);  // now it goes

  // Walking in low towards a short ball: lifted as it comes over the end line.
  computer.playSpeed[1] = 0.05f;
  bat.position = {0.0f, 2.0f, 0.05f};
  const EngVector shortBall{0.0f, 0.8f, 0.25f};
  for (int t = 0; t < 60; ++t)
  {
    ComputerDoMoveBat(&game, 1, &shortBall, 1);
    EXPECT_TRUE(std::fabs(bat.position.y) >= TABLE_HALF_LENGTH || bat.position.z >= BAT_PLAY_HEIGHT) << t;
  }
  EXPECT_FLOAT_EQ(bat.position.y, 0.8f);
}

TEST_F(BatFixture, LookAheadChoosesTheFirstReachableAutomaticClass)
{
  ChangePerson([](PersonRecord& p) { p.preferredClass = -1; });
  IncomingBall({0.1f, -1.6f, 0.25f}, {0.2f, 6.0f, 1.3f});
  game.objects[OBJECT_BAT_1].position = {0.0f, 1.8f, 0.2f};
  ComputerTick(&game);
  ASSERT_EQ(computer.predictionState, COMPUTER_PREDICTION_READY);
  ASSERT_TRUE(computer.hitPositionsReady[1]);
  EXPECT_FALSE(computer.hitPositionsReady[0]);  // not bat 0's ball
  const int type = computer.playType[1];
  ASSERT_GE(type, 0);
  for (int c : {0, 1, 4})
  {
    if (c == type)
      break;
    EXPECT_FALSE(computer.classFound[1][c] && computer.classReachable[1][c]) << c;
  }
  EXPECT_TRUE(computer.classReachable[1][type]);
  for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
    EXPECT_GT(computer.classPosition[1][c].y, 0.0f) << c;  // on the bat's side
  EXPECT_GE(computer.classPosition[1][HIT_CLASS_NEAREST].y, TABLE_HALF_LENGTH);

  // A bat that cannot move reaches nothing (as a wide return in a simulated league match): it still goes
  // for the flight's point nearest to it, so the shot is chosen from a class that was found (it was left
  // automatic, and the shot played from class 0, whatever that held, after "Play Type not setup").
  ComputerResetForPoint(&game, 0);
  computer.playSpeed[1] = computer.waitSpeed[1] = 0.0f;
  computer.predictionState = COMPUTER_PREDICTION_NONE;
  ComputerTick(&game);
  ASSERT_TRUE(computer.hitPositionsReady[1]);
  EXPECT_EQ(computer.playType[1], HIT_CLASS_NEAREST);
  for (int c = 0; c < COMPUTER_NUM_HIT_CLASSES; ++c)
    EXPECT_GE(computer.classPosition[1][c].y, TABLE_HALF_LENGTH) << c;  // no class left at the reset's zero
  TestClearLog();
  ComputerGPlayGetShotToPlay(&game, 1);
  EXPECT_FALSE(TestLogContains("Play Type not setup"));
}

TEST_F(BatFixture, LookAheadNeitherRecordsNorChangesThePath)
{
  struct CountingReplay : MatchReplay
  {
    int shots = 0;
    void ReplayNewPathShot(const Object&, char, char) override { ++shots; }
  } counting;
  MatchServicesInstall(&game, {.replay = &counting});
  IncomingBall({-0.2f, -1.7f, 0.2f}, {0.4f, 7.0f, 1.3f});
  const BallPathHeader before = Header();
  const Object ball = *game.Ball();
  const int shots = counting.shots;
  const float rate = game.tickRate, dt = game.tickTime;
  ComputerTick(&game);
  EXPECT_EQ(counting.shots, shots);
  EXPECT_EQ(std::memcmp(&before, &Header(), sizeof before), 0);
  EXPECT_EQ(std::memcmp(&ball, game.Ball(), sizeof ball), 0);
  EXPECT_EQ(game.tickRate, rate);
  EXPECT_EQ(game.tickTime, dt);
}

TEST_F(BatFixture, LookAheadStopsAtItsStepCap)
{
  // A prepared ball that goes up for half a minute: the top of its flight lies far beyond the cap.
  GameSetHitter(&game, 0);
  Vars().phase = MATCH_PHASE_RALLY;
  play.BallPathSet(game.Ball(), BALL_PATH_RALLY, 0);
  game.Ball()->position = {0.0f, -1.0f, 0.3f};
  game.Ball()->velocity = {0.0f, 1.0f, 0.0f};
  computer.predictionState = COMPUTER_PREDICTION_READY;
  computer.preparedPosition = {0.0f, 3.0f, 0.3f};
  computer.preparedVelocity = {0.0f, 0.0f, 10000.0f};
  game.objects[OBJECT_BAT_1].position = {0.0f, 3.5f, 0.2f};
  TestClearLog();
  EXPECT_TRUE(CalcBallHitBatPos(&game, 1, 0, -1));
  EXPECT_TRUE(TestLogContains("Look-ahead stopped after 10000 steps"));
  EXPECT_FALSE(TestLogContains("Loop Got Caught"));
  EXPECT_TRUE(computer.hitPositionsReady[1]);
}

TEST_F(BatFixture, PreparedBallIgnoresTheNetAndTheEdgeBand)
{
  // A ball that will touch the net cord: the look-ahead starts from the bounce it would make without it.
  IncomingBall({0.0f, -1.5f, 0.12f}, {0.0f, 5.2f, 0.95f}, 1);
  ASSERT_GE(+Header().netFrame, 1);
  ASSERT_NE(+Header().netResult, +NET_RESULT_CLEAR);
  ComputerPrepareIncomingBall(&game);
  ASSERT_EQ(computer.predictionState, COMPUTER_PREDICTION_READY);
  EXPECT_LE(computer.preparedPosition.z, BALL_RADIUS);
  EXPECT_GT(computer.preparedVelocity.z, 0.0f);  // bounced

  // Bounced twice already: nothing to return.
  computer.predictionState = COMPUTER_PREDICTION_NONE;
  Vars().bounceCounter = 2;
  ComputerPrepareIncomingBall(&game);
  EXPECT_EQ(computer.predictionState, COMPUTER_PREDICTION_NOTHING);
}

TEST_F(BatFixture, ServeStagesEndInALegalServe)
{
  GameSetServer(&game, 1);
  Vars().phase = MATCH_PHASE_SERVE;
  game.objects[OBJECT_BAT_1].position = {0.0f, 1.57f, 0.195f};
  char& stage = game.shot.computerServeStage[1];
  int ticks = 0, countdownStart = -1;
  char hit = 0;
  while (!hit && ticks < 2000)
  {
    ComputerMoveBat(&game, 1);
    const char before = stage;
    hit = ComputerServeTick(&game, 1);
    if (before == 2)
      countdownStart = Vars().countdown;
    if (Vars().countdown > 0)
      --Vars().countdown;
    play.BallPathSetCurrentFrame(0, 0);
    ++ticks;
  }
  ASSERT_TRUE(hit) << "stage " << int(stage);
  EXPECT_EQ(stage, 0);
  EXPECT_EQ(countdownStart, int(game.tickRate));  // one second of real ticks
  EXPECT_EQ(+Header().kind, +BALL_PATH_SERVE);
  EXPECT_EQ(+Header().hitter, 1);
  EXPECT_TRUE(Header().serveBounceGood);
  EXPECT_TRUE(Header().bounceGood[0]);
  EXPECT_EQ(+Vars().bounceCounter, -1);
  EXPECT_EQ(+Vars().nextHitter, 0);
  EXPECT_EQ(+Vars().lastShotTypeOf[1], +SHOT_TYPE_LOB);
}

TEST_F(BatFixture, WithoutAChosenShotTheBallIsLobbed)
{
  ChangePerson([](PersonRecord& p) { p.acc.skill = 1.0f; });  // no hit error
  // At the lift height the lob leaves at its own 1.9 m/s; a ball met lower is lifted and still
  // clears the net.
  struct
  {
    float z, vz;
  } cases[] = {{0.25f, 1.9f}, {0.0f, ComputerReturnVerticalSpeed(&game, 3, 0.0f)}};
  for (const auto& c : cases)
  {
    Object& bat = game.objects[OBJECT_BAT_1];
    bat.position = {0.1f, 1.8f, c.z};
    game.Ball()->position = bat.position;
    computer.shotChosen[1] = 0;
    ComputerTakeShot(&game, 1, 0.0f);
    EXPECT_EQ(+Header().kind, +BALL_PATH_RALLY);
    const Object start = Header().start;
    EXPECT_FLOAT_EQ(start.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(start.velocity.y, -5.0862355f);
    EXPECT_FLOAT_EQ(start.velocity.z, c.vz) << c.z;
    EXPECT_FLOAT_EQ(start.position.y, 1.8f - BALL_RADIUS);
    EXPECT_TRUE(Header().netFrame < 0 || Header().netResult != NET_RESULT_BODY) << c.z;
    EXPECT_EQ(+Vars().lastShotTypeOf[1], 3);
    EXPECT_TRUE(computer.moveWait[1] == 0);
  }
  EXPECT_GT(cases[1].vz, 1.9f);
}

TEST_F(BatFixture, ResetForPointSetsEveryComputerBatUp)
{
  struct AngleOptions : MatchOptions
  {
    float LoadedBatAngle(char) override { return 0.5f; }
  } angles;
  MatchServicesInstall(&game, {.options = &angles});
  computer.shotChosen[1] = computer.angleReady[1] = 1;
  computer.shot[1].aimCurrent[0] = 2.0f;
  ComputerResetForPoint(&game, 1);
  EXPECT_EQ(computer.shotChosen[1], 0);
  EXPECT_EQ(computer.angleReady[1], 0);
  EXPECT_EQ(computer.shot[1].aimCurrent[0], 0.0f);
  EXPECT_EQ(computer.playType[1], PeopleGet(16).preferredClass);
  EXPECT_FLOAT_EQ(game.objects[OBJECT_BAT_1].rotation.y, 0.5f);
  EXPECT_GE(computer.shotHeight[1], 0.13125f);
  EXPECT_LE(computer.shotHeight[1], 0.35625f);
  EXPECT_GT(computer.depth3[1], computer.depth2[1]);
  EXPECT_GT(computer.playSpeed[1], 0.0f);
  EXPECT_EQ(computer.classHeight[1][3], computer.shotHeight[1]);
}
}  // namespace
