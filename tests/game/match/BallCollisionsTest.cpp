// BallCollisionsTest.cpp - crossing points, region tests, and the ball's responses to the net, the table,
// its edge band and end faces, the Blocks wall and the rooms.
#include "MatchTestFixture.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
// Axis 2 is z, so the step from z 1 to z -1 meets the plane z = 0 half way, at (0.5, 1). The
// component along the axis must be exactly the plane's value, hence EXPECT_EQ for z and a
// tolerance for the others.
TEST(BallCollisions, CrossingPointIsWhereTheStepMetThePlane)
{
  const EngVector previous{0.0f, 0.0f, 1.0f}, current{1.0f, 2.0f, -1.0f};
  EngVector out;
  Play::CrossingPoint(&current, &previous, 2, 0.0f, &out);
  EXPECT_FLOAT_EQ(out.x, 0.5f);
  EXPECT_FLOAT_EQ(out.y, 1.0f);
  EXPECT_EQ(out.z, 0.0f);

  // A previous position on the plane, or a step that runs along it, gives the current position.
  const EngVector onPlane{3.0f, 4.0f, 0.0f};
  Play::CrossingPoint(&current, &onPlane, 2, 0.0f, &out);
  EXPECT_EQ(std::memcmp(&out, &current, sizeof out), 0);
  const EngVector level{5.0f, 1.0f, -1.0f};
  // Here previous and current share z = -1, so the step has no length along the axis to divide by.
  // The whole vector is compared bytewise, which also shows that nothing was interpolated.
  Play::CrossingPoint(&current, &level, 2, 0.0f, &out);
  EXPECT_EQ(std::memcmp(&out, &current, sizeof out), 0);
}

TEST(BallCollisions, RegionsOfTheNetTableAndWall)
{
  struct NetCase
  {
    float x, z;
    char result;
  };
  // The rows at x 0.93 and -0.935 lie on either side of the net's end, and those at z 0.155 and
  // 0.1602 on either side of the cord's upper limit. A ball below the table's surface (z -0.1) is
  // clear of the net, and NET_HEIGHT itself already counts as cord.
  const NetCase net[] = {
    {0.0f, 0.1f, NET_RESULT_BODY},   {0.0f, 0.155f, NET_RESULT_CORD}, {0.0f, 0.1602f, NET_RESULT_CLEAR},
    {0.93f, 0.1f, NET_RESULT_BODY},  {-0.935f, 0.1f, NET_RESULT_CLEAR}, {0.0f, -0.1f, NET_RESULT_CLEAR},
    {0.0f, NET_HEIGHT, NET_RESULT_CORD},
  };
  for (const NetCase& c : net)
    EXPECT_EQ(Play::NetRegion(c.x, c.z), c.result) << c.x << " " << c.z;

  struct TableCase
  {
    float x, y, vz;
    char region;
  };
  // The place alone does not settle the region. Over the table the sign of vz separates a bounce
  // from a hit on the underside, and beyond the edge band only a falling ball has missed. The row
  // with vz 0 pins down that a ball without downward speed gives TABLE_REGION_NOTHING.
  const TableCase table[] = {
    {0.0f, 0.0f, -1.0f, TABLE_REGION_TABLE},    {0.0f, 0.0f, 1.0f, TABLE_REGION_UNDERSIDE},
    {0.765f, 0.0f, -1.0f, TABLE_REGION_EDGE},   {0.0f, -1.373f, -1.0f, TABLE_REGION_EDGE},
    {0.8f, 0.0f, -1.0f, TABLE_REGION_MISSED},   {0.8f, 0.0f, 0.0f, TABLE_REGION_NOTHING},
    {0.0f, 1.4f, 1.0f, TABLE_REGION_NOTHING},
  };
  for (const TableCase& c : table)
  {
    const Object ball = MakeBall({c.x, c.y, BALL_RADIUS}, {0.0f, 0.0f, c.vz});
    EXPECT_EQ(Play::TableRegion(&ball), c.region) << c.x << " " << c.y << " " << c.vz;
  }

  struct WallCase
  {
    float x, z;
    char region;
  };
  // For the upright table z takes the part that y plays on the flat one. The lower rim has an edge
  // band too (z 0.015), as the upper has (z 1.372), while 1.38 is past it.
  const WallCase wall[] = {
    {0.0f, 0.5f, TABLE_REGION_TABLE},  {0.765f, 0.5f, TABLE_REGION_EDGE},  {0.0f, 0.015f, TABLE_REGION_EDGE},
    {0.0f, 1.372f, TABLE_REGION_EDGE}, {0.0f, 1.38f, TABLE_REGION_MISSED}, {-0.8f, 0.5f, TABLE_REGION_MISSED},
  };
  for (const WallCase& c : wall)
  {
    const Object ball = MakeBall({c.x, -BALL_RADIUS, c.z}, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Play::Table90Region(&ball), c.region) << c.x << " " << c.z;
  }
}

TEST_F(MatchFixture, NetBodyStopsTheBallAndTheCordTurnsIt)
{
  Object body = MakeBall({0.0f, 0.0f, 0.1f}, {1.0f, 5.0f, 0.0f});
  play.CollideBallWithNet(&body, NET_RESULT_BODY);
  // The net's body throws back a fifth of the speed: 5 becomes -1.
  EXPECT_FLOAT_EQ(body.velocity.y, -1.0f);

  struct CordCase
  {
    float z, vy, vz, spinZ;
    float newVy, newVz;
  };
  // Only the y and z speeds are given. In the first row the 5 m/s drops to 1, split as cos 60 =
  // 0.5 and sin 60 = 0.866. In the third, 1 - (0.6 x 0.7071 + 0.2) = 0.3757 leaves 1.879, split at
  // 30 degrees. The last row works out to a speed of 0.8 at 40 degrees above the horizontal: 0.8
  // cos 40 = 0.6128 and 0.8 sin 40 = 0.5142.
  const CordCase cases[] = {
    // At the net's top the ball is thrown up at 60 degrees with a fifth of its speed.
    {NET_HEIGHT, 5.0f, 0.0f, 0.0f, 0.5f, 0.8660254f},
    {NET_HEIGHT, -5.0f, 0.0f, 0.0f, -0.5f, 0.8660254f},
    // Half way up the band: thrown up at 30 degrees, keeping 1 - (0.6 sqrt(0.5) + 0.2) of its speed.
    {NET_HEIGHT + NET_CORD_BAND / 2.0f, 5.0f, 0.0f, 0.0f, 1.6269796f, 0.9393398f},
    // Back spin lifts it 20 degrees more and takes a fifth of what is left.
    {NET_HEIGHT, 5.0f, 0.0f, -8.0f, 0.6128356f, 0.5142301f},
  };
  for (const CordCase& c : cases)
  {
    Object ball = MakeBall({0.0f, 0.0f, c.z}, {1.0f, c.vy, c.vz}, {0.0f, 0.0f, c.spinZ});
    play.CollideBallWithNet(&ball, NET_RESULT_CORD);
    EXPECT_NEAR(ball.velocity.y, c.newVy, 1e-3f) << c.z << " " << c.vy << " " << c.spinZ;
    EXPECT_NEAR(ball.velocity.z, c.newVz, 1e-3f) << c.z << " " << c.vy << " " << c.spinZ;
    // The sideways speed of 1 shrinks by the same factor as vy, so the ball keeps its heading seen
    // from above unless vy is turned back.
    EXPECT_NEAR(ball.velocity.x, c.newVy / c.vy, 1e-3f);
  }

  // Outside the band the depth is reported and kept within 0..1, so the square root stays real.
  TestClearLog();
  Object above = MakeBall({0.0f, 0.0f, 0.2f}, {0.0f, 5.0f, -1.0f});
  play.CollideBallWithNet(&above, NET_RESULT_CORD);
  EXPECT_TRUE(TestLogContains("Got PP of"));
  EXPECT_TRUE(std::isfinite(above.velocity.y) && std::isfinite(above.velocity.z));
}

TEST_F(MatchFixture, TableBounceLosesSpeedAndTradesSpin)
{
  Object ball = MakeBall({0.0f, 0.5f, BALL_RADIUS}, {0.0f, 3.0f, -4.0f}, {2.0f, 4.0f, 1.0f});
  play.CollideBallWithTable(&ball, TABLE_REGION_TABLE);
  // The bounce keeps nine tenths of the vertical speed: 4 becomes 3.6. The ball also gains 0.5 in
  // x although it had no sideways speed before.
  EXPECT_FLOAT_EQ(ball.velocity.z, 3.6f);
  EXPECT_FLOAT_EQ(ball.velocity.x, 0.5f);
  EXPECT_FLOAT_EQ(ball.velocity.y, 3.0f - 0.35f * 4.0f);
  EXPECT_EQ(ball.spin.y, 4.0f);  // the spin itself stays

  struct SpinCase
  {
    float spinY, vy, newVy;
  };
  // Spin that works against the travel counts 0.35 per unit, and spin that helps it 0.25. So 3 -
  // 0.35 x 4 = 1.6, 3 + 0.25 x 4 = 4 and -3 + 0.35 x 2 = -2.3. With no speed along y the spin
  // changes nothing there.
  const SpinCase spins[] = {{4.0f, 3.0f, 1.6f}, {-4.0f, 3.0f, 4.0f}, {0.0f, 3.0f, 3.0f}, {4.0f, 0.0f, 0.0f},
                            {-2.0f, -3.0f, -2.3f}};
  for (const SpinCase& c : spins)
  {
    float sx = 0.0f, sy = c.spinY, sz = 0.0f, vx = 0.0f, vy = c.vy;
    Play::ExchangeSpinOnBounce(&sx, &sy, &sz, &vx, &vy);
    EXPECT_FLOAT_EQ(vy, c.newVy) << c.spinY << " " << c.vy;
  }
  float sx = 1.0f, sy = 1.0f, sz = 1.0f;
  // Null velocity pointers must be tolerated. There is nothing to compare afterwards, so the check
  // is that the call returns.
  Play::ExchangeSpinOnBounce(&sx, &sy, &sz, nullptr, nullptr);

  TestClearLog();
  Object still = MakeBall({}, {0.0f, 1.0f, -1.0f});
  // A region that is no contact is logged and refused, and so is a null ball. The velocity must
  // come through both calls untouched.
  play.CollideBallWithTable(&still, TABLE_REGION_MISSED);
  play.CollideBallWithTable(nullptr, TABLE_REGION_TABLE);
  EXPECT_TRUE(TestLogContains("Invalid collision value 0"));
  EXPECT_TRUE(TestLogContains("No ball"));
  EXPECT_EQ(still.velocity.z, -1.0f);
}

TEST_F(MatchFixture, EdgeBandTurnsTheBallByHowFarInItStruck)
{
  // 43 % into the band: a glancing blow, outwards and down.
  Object ball = MakeBall({0.765f, 0.0f, BALL_RADIUS}, {0.0f, 0.0f, -3.0f});
  // The speed kept is 0.9 x 3 = 2.7, as in a table bounce, and only its direction depends on the
  // depth in the band. Here 0.07 pi is 12.6 degrees below the horizontal, giving about 2.64
  // outwards and 0.59 down.
  play.CollideBallWithTableEdge(&ball);
  EXPECT_NEAR(ball.velocity.x, std::cos(0.07 * M_PI) * 2.7, 1e-4);
  EXPECT_NEAR(ball.velocity.z, -std::sin(0.07 * M_PI) * 2.7, 1e-4);
  EXPECT_EQ(ball.velocity.y, 0.0f);

  Object left = MakeBall({-0.765f, 0.0f, BALL_RADIUS}, {0.0f, 0.0f, -3.0f});
  play.CollideBallWithTableEdge(&left);
  EXPECT_NEAR(left.velocity.x, -std::cos(0.07 * M_PI) * 2.7, 1e-4);

  // Past the band's end the band still counts 99 %: nearly straight down, never through the edge.
  Object end = MakeBall({TABLE_HALF_WIDTH + TABLE_EDGE_BAND + 0.0001f, 0.0f, BALL_RADIUS}, {0.0f, 0.0f, -3.0f});
  play.CollideBallWithTableEdge(&end);
  // Almost nothing is left of the outward speed, but it must stay above zero so that the ball
  // still moves away from the table.
  EXPECT_GT(end.velocity.x, 0.0f);
  EXPECT_NEAR(end.velocity.z, -std::cos(0.01 * M_PI / 2) * 2.7, 1e-3);

  // In the band on both axes (a corner) the vertical speeds are averaged.
  Object corner = MakeBall({0.765f, 1.372f, BALL_RADIUS}, {0.0f, 0.0f, -3.0f});
  play.CollideBallWithTableEdge(&corner);
  EXPECT_GT(corner.velocity.x, 0.0f);
  EXPECT_GT(corner.velocity.y, 0.0f);
  EXPECT_LT(corner.velocity.z, 0.0f);
  // Only signs and limits are checked for the corner: the ball leaves outwards on both axes and
  // falls more slowly than the full 2.7.
  EXPECT_GT(corner.velocity.z, -2.7f);
}

TEST_F(MatchFixture, EndFacesTurnBackABallEnteringThem)
{
  struct FaceCase
  {
    EngVector position;
    float vy;
    bool met;
  };
  // A face is met only by a ball moving inwards, within the table's width and slightly below its
  // surface: z -0.01 and -0.02 count, 0.001 and -0.04 do not. The reach is uneven along y. Outside
  // the face it ends between 1.385 and 1.39, while inside it still covers 1.2 but not 1.0.
  const FaceCase cases[] = {
    {{0.0f, -1.385f, -0.01f}, 2.0f, true},   {{0.0f, 1.2f, -0.02f}, -2.0f, true},
    {{0.0f, -1.39f, -0.01f}, 2.0f, false},   {{0.0f, -1.0f, -0.01f}, 2.0f, false},
    {{0.0f, -1.385f, -0.01f}, -2.0f, false}, {{0.0f, -1.385f, 0.001f}, 2.0f, false},
    {{0.0f, -1.385f, -0.04f}, 2.0f, false},  {{0.79f, -1.385f, -0.01f}, 2.0f, false},
  };
  for (const FaceCase& c : cases)
  {
    Object ball = MakeBall(c.position, {0.0f, c.vy, 0.0f});
    EXPECT_EQ(play.CollideBallWithTableEnd(&ball), c.met) << c.position.x << " " << c.position.y << " " << c.position.z;
    // A met face turns vy round and keeps nine tenths of it; a miss must leave it exactly as it
    // was.
    EXPECT_FLOAT_EQ(ball.velocity.y, c.met ? -c.vy * 0.9f : c.vy);
  }
}

TEST_F(MatchFixture, BlocksWallBouncesAndItsBandPushesOutwards)
{
  Object wall = MakeBall({0.0f, -BALL_RADIUS, 0.5f}, {0.0f, 3.0f, 0.0f});
  play.CollideBallWithTable90(&wall, TABLE_REGION_TABLE);
  EXPECT_FLOAT_EQ(wall.velocity.y, -2.7f);

  Object band = MakeBall({0.765f, -BALL_RADIUS, 0.5f}, {0.0f, 3.0f, 0.0f});
  play.CollideBallWithTable90(&band, TABLE_REGION_EDGE);
  // In the band the ball keeps less than on the wall itself: 3 comes back as 1.2 instead of 2.7,
  // and 0.4 is added outwards in x.
  EXPECT_FLOAT_EQ(band.velocity.y, -1.2f);
  EXPECT_FLOAT_EQ(band.velocity.x, 0.4f);
  EXPECT_EQ(band.velocity.z, 0.0f);
}

// ---- Rooms -------------------------------------------------------------------------------------------

struct RoomCase
{
  // Becomes the last part of the test's name, so it must be unique and hold only characters that
  // googletest accepts there.
  const char* name;
  int room;
  EngVector position, velocity;
  // Nonzero only asks whether the ball touches the room: the direction of travel is ignored, and
  // position and velocity stay as they are.
  char testOnly;
  bool hit;
  EngVector after;  // velocity afterwards
};

// A hit halves the velocity and reverses what ran into the surface: the box floor turns (1, 2, -3)
// into (0.5, 1, 1.5). The round wall reverses both horizontal components instead of mirroring
// them. The pillar's corner swaps and negates them, so (-1, -0.5) becomes (0.25, 0.5). A ball
// already moving away is no hit, except in a test-only call.
const RoomCase ROOM_CASES[] = {
  {"BoxFloor", 0, {0, 0, -0.75f}, {1, 2, -3}, 0, true, {0.5f, 1, 1.5f}},
  {"BoxCeiling", 0, {0, 0, 2.26f}, {0, 0, 2}, 0, true, {0, 0, -1}},
  {"OpenRoofOval", 5, {0, 0, 2.3f}, {0, 0, 2}, 0, false, {0, 0, 2}},
  {"BoxWallX", 0, {4.1f, 0, 1}, {2, 1, 0}, 0, true, {-1, 0.5f, 0}},
  {"BoxWallMovingIn", 0, {4.1f, 0, 1}, {-2, 1, 0}, 0, false, {-2, 1, 0}},
  {"BoxTestOnly", 0, {4.1f, 0, 1}, {-2, 1, 0}, 1, true, {-2, 1, 0}},
  {"BoxWallY", 3, {0, -6.6f, 1}, {0, -2, 0}, 0, true, {0, 1, 0}},
  {"BoxInside", 10, {3.9f, 6.4f, 1}, {2, 2, 0}, 0, false, {2, 2, 0}},
  {"RoundWall", 2, {8.2f, 0, 1}, {1, 0.5f, 0}, 0, true, {-0.5f, -0.25f, 0}},
  {"RoundLoweredGround", 2, {7.0f, 0, -0.7f}, {0.5f, 0, -2}, 0, true, {0.25f, 0, 1}},
  {"RoundInside", 2, {7.0f, 0, 1}, {0.5f, 0, -2}, 0, false, {0.5f, 0, -2}},
  {"PlainOval", 5, {5.99f, 0, 1}, {1, 0, 0}, 0, true, {-0.5f, 0, 0}},
  {"PlainOvalInside", 5, {5.9f, 0, 1}, {1, 0, 0}, 0, false, {1, 0, 0}},
  // The sloped oval widens towards the floor.
  {"SlopedOvalHigh", 7, {4.5f, 0, 1}, {1, 0, 0}, 0, true, {-0.5f, 0, 0}},
  {"SlopedOvalLow", 7, {4.5f, 0, 0}, {1, 0, -1}, 0, false, {1, 0, -1}},
  {"SlopedOvalLowWall", 7, {4.9f, 0, 0}, {1, 0, -1}, 0, true, {-0.5f, 0, 0.5f}},
  // Pillar 4 stands at (3.005, 3.98): a face reverses one component, a corner swaps them.
  {"PillarFace", 1, {2.805f, 3.98f, 0}, {1, 0.5f, 0}, 0, true, {-0.5f, 0.25f, 0}},
  {"PillarCorner", 1, {3.155f, 4.13f, 0}, {-1, -0.5f, 0}, 0, true, {0.25f, 0.5f, 0}},
  {"PillarLeaving", 1, {3.155f, 4.13f, 0}, {1, 0.5f, 0}, 0, false, {1, 0.5f, 0}},
  {"PillarTestOnly", 1, {3.155f, 4.13f, 0}, {1, 0.5f, 0}, 1, true, {1, 0.5f, 0}},
  {"PillarRoomOval", 1, {0, 6.94f, 1}, {0, 1, 0}, 0, true, {0, -0.5f, 0}},
  {"HallCorridor", 9, {0.5f, 10.5f, 1}, {0, 2, 0}, 0, true, {0, -1, 0}},
  {"HallCorridorOpen", 9, {0.5f, 9.5f, 1}, {0, 2, 0}, 0, false, {0, 2, 0}},
  {"HallOval", 9, {4.7f, 0, 1}, {1, 0, 0}, 0, true, {-0.5f, 0, 0}},
  {"NoRoom", 11, {50, 0, -5}, {1, 0, -1}, 0, false, {1, 0, -1}},
};

// Each row runs as a test of its own with a fresh fixture, so state such as the rolling flag
// cannot carry over from one room to the next.
class RoomTable : public MatchFixture, public testing::WithParamInterface<RoomCase>
{
};

TEST_P(RoomTable, BallMeetsTheRoom)
{
  const RoomCase& c = GetParam();
  game.room = c.room;
  // The call changes its arguments in place, so it works on copies and the row stays intact for
  // the comparisons.
  EngVector position = c.position, velocity = c.velocity, spin{};
  EXPECT_EQ(play.CollideBallWithRoom(&position, &velocity, &spin, c.testOnly), c.hit);
  EXPECT_NEAR(velocity.x, c.after.x, 1e-6f);
  EXPECT_NEAR(velocity.y, c.after.y, 1e-6f);
  EXPECT_NEAR(velocity.z, c.after.z, 1e-6f);
  // The position is compared only here, because a real hit may also move the ball, for example up
  // onto the ground.
  if (c.testOnly)
  {
    EXPECT_EQ(std::memcmp(&position, &c.position, sizeof position), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BallCollisions, RoomTable, testing::ValuesIn(ROOM_CASES),
                         [](const testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

TEST_F(MatchFixture, RoundRoomsLowGroundLiftsTheBallOntoIt)
{
  game.room = ROOM_ROUND;
  EngVector position{7.0f, 0.0f, -0.7f}, velocity{0.5f, 0.0f, -2.0f}, spin{};
  play.CollideBallWithRoom(&position, &velocity, &spin, 0);
  // The ground at this place lies at -0.65. The ball came in below it at -0.7 and must end resting
  // on top, or the next step would find it in the ground again.
  EXPECT_FLOAT_EQ(position.z, BALL_RADIUS - 0.65f);
}

TEST_F(MatchFixture, SlowFloorBounceSetsTheBallRolling)
{
  game.room = 0;
  // Falling at 0.4 is too slow to bounce: instead of coming back at half speed, vz becomes zero
  // and the ball is set down exactly on the floor.
  EngVector position{0.0f, 3.0f, -0.75f}, velocity{1.0f, 0.0f, -0.4f}, spin{};
  EXPECT_TRUE(play.CollideBallWithRoom(&position, &velocity, &spin, 0));
  EXPECT_EQ(velocity.z, 0.0f);
  EXPECT_FLOAT_EQ(position.z, BALL_RADIUS + FLOOR_HEIGHT);
  // The unary plus hands over a promoted copy of the value instead of a reference to the field.
  EXPECT_EQ(+Header().rolling, 1);
  EXPECT_TRUE(sounds.sounds.empty());  // a rolling ball makes no ground sound

  // Rolling, the flight leaves the height alone; below 0.1 m/s both horizontal speeds stop.
  Object ball = MakeBall(position, velocity);
  // This relies on the rolling flag left by the bounce above, so the order of the calls matters.
  BallFlightStep(&game, &ball, 1);
  EXPECT_EQ(ball.position.z, position.z);
  EngVector slow{0.09f, -0.05f, 0.0f};
  // The call reports no hit although it changes the velocity, because a ball that is already
  // rolling does not strike the floor anew.
  EXPECT_FALSE(play.CollideBallWithRoom(&position, &slow, &spin, 0));
  EXPECT_EQ(slow.x, 0.0f);
  EXPECT_EQ(slow.y, 0.0f);
}

TEST_F(MatchFixture, GroundSoundIsQuietAboveTheTableDuringTheServe)
{
  game.room = 0;
  game.vars.phase = MATCH_PHASE_SERVE;
  EngVector high{0.0f, 0.0f, 2.3f}, up{0.0f, 0.0f, 3.0f}, spin{};
  // The ceiling is still hit during the serve; only its sound is held back.
  EXPECT_TRUE(play.CollideBallWithRoom(&high, &up, &spin, 0));
  EXPECT_TRUE(sounds.sounds.empty());
  EngVector low{0.0f, 3.0f, -0.75f}, down{0.0f, 0.0f, -3.0f};
  EXPECT_TRUE(play.CollideBallWithRoom(&low, &down, &spin, 0));
  // Exactly one sound in total shows that the floor is heard in the same phase. The fall at 3 is
  // fast enough to bounce, since a ball that starts to roll would be silent.
  ASSERT_EQ(sounds.sounds.size(), 1u);
  EXPECT_EQ(sounds.sounds[0], SOUND_SLOT_GROUND);
}
}  // namespace
