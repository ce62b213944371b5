// BatControlTest.cpp - a human player's bat control: movement against power, the shot-button
// combinations and the 300 ms cancel, the bat's limits, held keys and sticks, and the bat's height.
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
struct BatControl : PlayFixture
{
  BatControl()
  {
    play.ResetForMatch();
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&game, 1);
  }

  // A rally ball struck by player 1, on its way to player 0's bat.
  void IncomingBall()
  {
    Object ball;
    ball.position = {0.0f, 1.5f, 0.3f};
    ball.velocity = {0.0f, -5.0f, 1.0f};
    play.BallPathSet(&ball, BALL_PATH_RALLY, 1);
    Ball() = ball;
  }

  bool Press(char player, char type, double atSeconds)
  {
    EngMainTime = atSeconds;
    const bool taken = play.ShotButton(player, type, 1, SHOT_SOURCE_INPUT);
    play.ShotButton(player, type, 0, SHOT_SOURCE_INPUT);
    return taken;
  }
};

// ---- Shot buttons --------------------------------------------------------------------------------

TEST_F(BatControl, ShotButtonsCombine)
{
  IncomingBall();
  struct Case
  {
    char first, second, expected;
  } cases[] = {
    {SHOT_TYPE_FAST, SHOT_TYPE_LOB, SHOT_TYPE_SMASH}, {SHOT_TYPE_LOB, SHOT_TYPE_FAST, SHOT_TYPE_SMASH},
    {SHOT_TYPE_SMASH, SHOT_TYPE_LOB, SHOT_TYPE_SMASH}, {SHOT_TYPE_SMASH, SHOT_TYPE_FAST, SHOT_TYPE_SMASH},
    {SHOT_TYPE_LOB, SHOT_TYPE_LOB, SHOT_TYPE_LOB},     {SHOT_TYPE_FAST, SHOT_TYPE_FAST, SHOT_TYPE_FAST},
    {SHOT_TYPE_LOB, SHOT_TYPE_SMASH, SHOT_TYPE_SMASH},
  };
  for (const Case& c : cases)
  {
    play.AddPower(0, 0.0f, 0.0f);
    EXPECT_TRUE(Press(0, c.first, 10.0));
    EXPECT_EQ(+Vars().shotType[0], c.first);
    EXPECT_TRUE(Press(0, c.second, 10.2));
    EXPECT_EQ(+Vars().shotType[0], c.expected) << int(c.first) << " then " << int(c.second);
  }
}

TEST_F(BatControl, SecondPressAfterThreeHundredMsCancelsInARallyOnly)
{
  IncomingBall();
  Press(0, SHOT_TYPE_LOB, 10.0);
  Vars().shotInput[0] = EngVector{0.01f, -0.02f, 0.0f};
  EXPECT_FALSE(Press(0, SHOT_TYPE_FAST, 10.301));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
  EXPECT_EQ(+Vars().shotInput[0].y, 0.0f);
  EXPECT_EQ(+game.shot.pressed[0], 0);

  Press(0, SHOT_TYPE_LOB, 20.0);
  EXPECT_TRUE(Press(0, SHOT_TYPE_FAST, 20.299));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_SMASH);

  // While serving a late second press still combines.
  play.AddPower(0, 0.0f, 0.0f);
  Vars().phase = MATCH_PHASE_SERVE;
  Press(0, SHOT_TYPE_FAST, 30.0);
  EXPECT_TRUE(Press(0, SHOT_TYPE_LOB, 31.0));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_SMASH);
}

TEST_F(BatControl, PressAfterTheBallPassedSelectsNothing)
{
  IncomingBall();
  Ball().position.y = -1.8f;  // behind player 0's bat
  EXPECT_TRUE(Press(0, SHOT_TYPE_LOB, 5.0));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
}

TEST_F(BatControl, ShotButtonRefusals)
{
  IncomingBall();
  game.gameState = GAME_STATE_INTRO;  // the match paused: the pause screen's scene
  EXPECT_FALSE(Press(0, SHOT_TYPE_LOB, 1.0));
  game.gameState = GAME_STATE_MATCH;

  scene.cameraAdjust = true;
  EXPECT_FALSE(Press(0, SHOT_TYPE_LOB, 1.0));
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
  scene.cameraAdjust = false;

  // Player 1 in a rally in control mode 0 leaves the shot to the automatic play.
  options.controlMode = 0;
  EXPECT_FALSE(Press(1, SHOT_TYPE_LOB, 1.0));
  options.controlMode = 2;

  // While the game holds input the button is held but selects nothing.
  input.holdingInput = true;
  EngMainTime = 1.0;
  EXPECT_FALSE(play.ShotButton(0, SHOT_TYPE_FAST, 1, SHOT_SOURCE_INPUT));
  EXPECT_EQ(+game.shot.pressed[0], SHOT_TYPE_FAST);
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_NORMAL);
}

// ---- Movement against power ------------------------------------------------------------------

TEST_F(BatControl, HeldShotButtonTurnsMouseMovementIntoPowerAndReleaseKeepsIt)
{
  IncomingBall();
  const float x0 = Bat(0).position.x;
  play.MoveAxisFloat(0, 0, 50.0f, 0, 0);  // relative mouse motion to the right
  EXPECT_FLOAT_EQ(Bat(0).position.x, x0 + 0.05f * 6.0f);

  EngMainTime = 2.0;
  ASSERT_TRUE(play.ShotButton(0, SHOT_TYPE_LOB, 1, SHOT_SOURCE_INPUT));
  const EngVector bat = Bat(0).position;
  play.MoveAxisFloat(0, 1, -100.0f, 0, 0);  // mouse pushed forward
  play.MoveAxisFloat(0, 0, 20.0f, 0, 0);
  EXPECT_EQ(Bat(0).position.x, bat.x);
  EXPECT_EQ(Bat(0).position.y, bat.y);
  // Power builds backwards (drawing the bat back) and aim sideways, a tenth of the delta each.
  EXPECT_FLOAT_EQ(+Vars().shotInput[0].y, -0.01f);
  EXPECT_FLOAT_EQ(+Vars().shotInput[0].x, 0.002f);
  EXPECT_NE(Bat(0).rotation.x, 0.0f);

  play.ShotButton(0, SHOT_TYPE_LOB, 0, SHOT_SOURCE_INPUT);
  EXPECT_FLOAT_EQ(+Vars().shotInput[0].y, -0.01f);
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_LOB);
}

TEST_F(BatControl, SpinControlsBuildSpinWhileNoButtonIsHeld)
{
  options.spinControls[0] = true;
  IncomingBall();
  Press(0, SHOT_TYPE_FAST, 3.0);
  play.MoveAxisFloat(0, 1, -100.0f, 0, 0);
  // dy 0.1, a tenth, negated for player 0: back spin at its 0.009 rate.
  EXPECT_FLOAT_EQ(+Vars().spinInput[0].z, -0.01f * 0.009f);
  EXPECT_EQ(+Vars().shotInput[0].y, 0.0f);
  play.AddSpin(0, 0.0f, 0.0f);
  EXPECT_EQ(+Vars().spinInput[0].z, 0.0f);
}

TEST_F(BatControl, NoMovementWhileLockedPausedOrForAComputer)
{
  const EngVector before = Bat(0).position;
  input.inputLocked = true;
  play.MoveBat(1, 0, 0.1f, 0.0f, 0, 0);
  input.inputLocked = false;
  game.gameState = GAME_STATE_REPLAY;  // the match put aside for the replay viewer
  play.MoveBat(1, 0, 0.1f, 0.0f, 0, 0);
  game.gameState = GAME_STATE_MATCH;
  computer.userMoved = false;  // an automatic control mode moves the bat
  play.MoveBat(1, 0, 0.1f, 0.0f, 0, 0);
  computer.userMoved = true;
  Vars().computer[0] = 1;
  play.MoveBat(1, 0, 0.1f, 0.0f, 0, 0);
  EXPECT_EQ(Bat(0).position.x, before.x);
}

// ---- Limits --------------------------------------------------------------------------------------

TEST_F(BatControl, BatStaysOnItsSideAndTheServerBehindTheEndLine)
{
  struct Case
  {
    const char* name;
    char player, phase, server;
    float tryY, expectedY;
  } cases[] = {
    {"player 0 at the net", 0, MATCH_PHASE_RALLY, 0, 0.3f, -BAT_NET_CLEARANCE},
    {"player 1 at the net", 1, MATCH_PHASE_RALLY, 0, -0.3f, BAT_NET_CLEARANCE},
    {"player 0 serving", 0, MATCH_PHASE_SERVE, 0, -1.0f, -TABLE_HALF_LENGTH},
    {"player 1 serving", 1, MATCH_PHASE_SERVE, 1, 1.2f, TABLE_HALF_LENGTH},
    {"receiver during the serve", 1, MATCH_PHASE_SERVE, 0, 0.5f, 0.5f},
    {"well behind", 0, MATCH_PHASE_RALLY, 0, -2.0f, -2.0f},
  };
  for (const Case& c : cases)
  {
    Vars().phase = c.phase;
    Vars().server = c.server;
    Bat(c.player).position = {0.1f, c.tryY, 0.2f};
    play.ClampBat(c.player, 0.0f, c.player == 0 ? -1.6f : 1.6f);
    EXPECT_FLOAT_EQ(Bat(c.player).position.y, c.expectedY) << c.name;
    EXPECT_FLOAT_EQ(Bat(c.player).position.x, 0.1f) << c.name;
  }
}

TEST_F(BatControl, MoveThatLeavesTheRoomIsUndone)
{
  Bat(0).position = {3.9f, -2.0f, 0.2f};
  play.MoveBat(1, 0, 0.05f, 0.0f, 0, 0);  // 0.3 m to the right: through the wall at x = 4
  EXPECT_FLOAT_EQ(Bat(0).position.x, 3.9f);
  EXPECT_FLOAT_EQ(Bat(0).position.y, -2.0f);
  play.MoveBat(1, 0, -0.05f, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(Bat(0).position.x, 3.6f);
}

// ---- Keys, pads and sticks --------------------------------------------------------------------

TEST_F(BatControl, HeldKeysPadsAndSticksMoveTheBatEachTick)
{
  const float f = EngMainFrameTime, move = 6.0f;
  struct Case
  {
    const char* name;
    void (*input)(Play&);
    float dx, dy;
  } cases[] = {
    {"left key", [](Play& p) { p.SetMoveKey(0, PLAY_KEY_LEFT, 1); }, -0.3f, 0.0f},
    {"forward key", [](Play& p) { p.SetMoveKey(0, PLAY_KEY_FORWARD, 1); }, 0.0f, 0.3f},
    {"pad back-right", [](Play& p) { p.SetMoveDirection(0, PLAY_DIRECTION_BACK_RIGHT); }, 0.3f, -0.3f},
    {"pad overrides keys",
     [](Play& p) {
       p.SetMoveKey(0, PLAY_KEY_LEFT, 1);
       p.SetMoveDirection(0, PLAY_DIRECTION_RIGHT);
     },
     0.3f, 0.0f},
    {"stick half right", [](Play& p) { p.MoveAxisFloat(0, 0, 1500.0f, 0, 1); }, 0.25f * 0.6f, 0.0f},
    {"stick up is forward", [](Play& p) { p.MoveAxisFloat(0, 1, -3000.0f, 0, 1); }, 0.0f, 0.5f * 0.6f},
    {"inverted stick", [](Play& p) { p.MoveAxisFloat(0, 0, 3000.0f, 1, 1); }, -0.5f * 0.6f, 0.0f},
  };
  for (const Case& c : cases)
  {
    play.ResetAxes();
    Bat(0).position = {0.0f, -1.6f, 0.2f};
    c.input(play);
    play.TickAxes();
    EXPECT_NEAR(Bat(0).position.x, c.dx * f * move, 1e-6f) << c.name;
    EXPECT_NEAR(Bat(0).position.y, -1.6f + c.dy * f * move, 1e-6f) << c.name;
  }
}

// A key held for seconds takes the bat no further sideways than the table's half width and a long reach
// (where the player's own view still shows it, a split screen's too), for either player and either way;
// a bat a mouse took further out is held there, not pulled in.
TEST_F(BatControl, HeldKeysKeepTheBatInSightBesideTheTable)
{
  const float limit = TABLE_HALF_WIDTH + 0.6f;
  scene.splitScreen = true;
  for (const char player : {char(0), char(1)})
    for (const int key : {PLAY_KEY_LEFT, PLAY_KEY_RIGHT})
    {
      SCOPED_TRACE(testing::Message() << "player " << int(player) << " key " << key);
      play.ResetAxes();
      Bat(player).position = {0.0f, player == 0 ? -1.6f : 1.6f, 0.2f};
      play.SetMoveKey(player, key, 1);
      for (int tick = 0; tick < 600; ++tick)  // ten seconds at 60 frames a second
        play.TickAxes();
      EXPECT_NEAR(std::fabs(Bat(player).position.x), limit, 1e-5f);
    }
  play.ResetAxes();
  Bat(1).position = {3.0f, 1.6f, 0.2f};
  play.SetMoveKey(1, PLAY_KEY_LEFT, 1);  // outwards for player 2 in a split screen
  play.TickAxes();
  EXPECT_FLOAT_EQ(Bat(1).position.x, 3.0f);
}

TEST_F(BatControl, PlayerOnesForwardIsTowardsTheNetOnlyInItsOwnView)
{
  Bat(1).position = {0.0f, 1.6f, 0.2f};
  play.SetMoveKey(1, PLAY_KEY_FORWARD, 1);
  play.TickAxes();
  // One shared view: up on the screen is +y for both players.
  EXPECT_GT(Bat(1).position.y, 1.6f);
  scene.splitScreen = true;
  const float y = Bat(1).position.y;
  play.TickAxes();
  EXPECT_LT(Bat(1).position.y, y);
}

// ---- Height ------------------------------------------------------------------------------------

TEST_F(BatControl, BatHeightStepsTowardsTheBallNeverBelowTheTableHeight)
{
  const float step = 1.5f / 60.0f;
  ASSERT_FLOAT_EQ(play.batHeightStep, step);
  IncomingBall();
  Ball().position.y = 0.0f;               // still coming
  Bat(0).position = {0.0f, -1.2f, 0.5f};  // over the table
  Vars().bounceCounter = 0;               // before the bounce: the play height
  play.UpdateBatHeight(0);
  EXPECT_FLOAT_EQ(Bat(0).position.z, 0.5f - step);

  Vars().bounceCounter = 1;
  Ball().position.z = 0.1f;  // a low ball over the table still leaves the bat at 0.195
  Bat(0).position.z = 0.2f;
  play.UpdateBatHeight(0);
  EXPECT_FLOAT_EQ(Bat(0).position.z, BAT_PLAY_HEIGHT);

  Ball().position.z = 0.4f;
  Bat(0).position.z = 0.4f - 0.6f * step;  // within a full step: a half step
  play.UpdateBatHeight(0);
  EXPECT_FLOAT_EQ(Bat(0).position.z, 0.4f - 0.1f * step);
  play.UpdateBatHeight(0);
  EXPECT_FLOAT_EQ(Bat(0).position.z, 0.4f);
}
}  // namespace
