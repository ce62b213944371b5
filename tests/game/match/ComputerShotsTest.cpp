// ComputerShotsTest.cpp - the computer's choice of returns and serves: the weight and score rules,
// skill scaling and accuracies, the fallbacks when the grid permits nothing, the mirrored frame, and
// serve choices always in range.
#include "ComputerShots.h"
#include "ComputerTestFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A style with no preferences: every weight row 0, shares (1, 1), spin multiplier 1.
PersonPlay PlainStyle()
{
  PersonPlay p{};
  for (float* range : {p.vision, p.sideShare, p.depthShare, p.sideSpinShare, p.topSpinShare})
    range[0] = range[1] = 1.0f;
  p.chance = 1;
  p.kindWeight[0] = 0.5f;
  p.kindWeight[1] = 1.0f;
  p.kindWeight[2] = 2.0f;
  p.spinMultiplier = 1.0f;
  return p;
}

TEST(ComputerShots, PlainStyleScoresBySpinClass)
{
  const PersonPlay style = PlainStyle();
  const float shares[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int c = 0; c < GRID_KINDS; ++c)
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    {
      const float score = ComputerGPlayScoreCandidate(style, shares, c, k, 0.3f, 0.4f, -0.8f, -1.9f, 0.1f, -1.8f, 0, 0);
      const float expected = k == 0 ? 1000.0f : k <= 2 ? 200.0f : COMPUTER_SCORE_DROPPED;
      EXPECT_FLOAT_EQ(score, k <= 2 ? expected * style.kindWeight[c] : expected) << "kind " << c + 1 << " spin " << k;
    }
}

TEST(ComputerShots, WeightRules)
{
  const float hw = TABLE_HALF_WIDTH, hl = TABLE_HALF_LENGTH, no = COMPUTER_WEIGHT_NOT_ALLOWED;
  EXPECT_EQ(ComputerWeightsCalcXWeight(0, 0.3f, 0.2f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(ComputerWeightsCalcXWeight(1, hw, 0.0f, 0.0f), 1.0f);   // wide target, wide row
  EXPECT_FLOAT_EQ(ComputerWeightsCalcXWeight(2, hw, 0.0f, 0.0f), 0.0f);   // wide target, centre row
  EXPECT_FLOAT_EQ(ComputerWeightsCalcYWeight(1, -hl, -2.0f, 2.0f), 1.0f);
  TestClearLog();
  EXPECT_EQ(ComputerWeightsCalcXWeight(10, 0.3f, 0.2f, 0.0f), 0.0f);  // a row of -1s sums below 0
  EXPECT_TRUE(TestLogContains("Weight array problem"));

  // Which spin classes a style's spin rows allow (side-spin row, top-spin row, class).
  struct
  {
    int sideRow, topRow, k;
    bool sideAllowed, topAllowed;
  } cases[] = {
    {0, 0, 0, true, true},   {0, 0, 1, true, false},  {0, 0, 3, false, false}, {1, 1, 4, true, true},
    {0, 1, 4, true, false},  {1, 1, 7, false, false},  {1, 3, 4, false, false}, {1, 3, 7, true, true},
    {1, 3, 3, false, false}, {1, 0, 9, false, false}, {1, 5, 10, true, true},  {0, 6, 9, false, true},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(ComputerWeightsCalcXSpinWeight(c.k, c.sideRow, c.topRow, 0.3f, 0.4f, 0.0f, 0, 0) != no, c.sideAllowed)
      << c.sideRow << " " << c.topRow << " " << c.k;
    EXPECT_EQ(ComputerWeightsCalcZSpinWeight(c.k, c.sideRow, c.topRow, -1.8f) != no, c.topAllowed)
      << c.sideRow << " " << c.topRow << " " << c.k;
  }
  // Side spin that curls away from the opponent (row 4 rewards it), and its mirror.
  EXPECT_FLOAT_EQ(ComputerWeightsCalcXSpinWeight(2, 4, 1, 0.5f, 0.6f, 0.0f, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(ComputerWeightsCalcXSpinWeight(2, 4, 1, 0.5f, 0.6f, 0.0f, 1, 0), 0.0f);
  EXPECT_FLOAT_EQ(ComputerWeightsCalcXSpinWeight(2, 4, 1, 0.5f, 0.6f, 0.0f, 1, 1), 1.0f);
}

TEST(ComputerShots, SkillScaling)
{
  struct
  {
    float skill, value;
    char plain;
    float expected;
  } cases[] = {{0.5f, 0.3f, 0, 0.3f},  {0.75f, 0.5f, 0, 0.75f}, {0.75f, 0.9f, 1, 0.95f}, {1.0f, 0.2f, 0, 1.0f},
               {0.25f, 0.5f, 1, 0.25f}, {0.25f, 0.9f, 1, 0.45f}, {0.25f, 0.5f, 0, 0.5f},  {0.25f, 0.9f, 0, 0.8f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ComputerScaleBySkill(c.skill, c.value, c.plain), c.expected) << c.skill << " " << c.value;
}

TEST(ComputerShots, ShotAccuracy)
{
  PersonAcc perfect{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 1.0f, 1.0f}};
  const EngVector middle{0.0f, -0.6f, BALL_RADIUS};
  EXPECT_FLOAT_EQ(ComputerGPlayGetShotAccuracy(&perfect, &middle, 0.0f, -0.9f, 2), 1.0f);
  // Near the side line only the edge term counts: E = 1 - 0.2.
  EXPECT_FLOAT_EQ(ComputerGPlayGetShotAccuracy(&perfect, &middle, TABLE_HALF_WIDTH - 0.1f, -0.9f, 2),
                  1.0f - (1.0f - 0.1f / 0.22875f) * 0.2f);
  // A short ball with no short-ball accuracy; a kind with accuracy 0 halves the result.
  PersonAcc poor = perfect;
  poor.shortBall = 0.0f;
  EXPECT_FLOAT_EQ(ComputerGPlayGetShotAccuracy(&poor, &middle, 0.0f, 0.0f, 2), 0.0f);
  poor = perfect;
  poor.kind[1] = 0.0f;
  EXPECT_FLOAT_EQ(ComputerGPlayGetShotAccuracy(&poor, &middle, 0.0f, -0.9f, 2), 0.5f);
  // A long diagonal: the side and depth windows.
  poor = perfect;
  poor.side = poor.depth = 0.0f;
  const EngVector far{-1.5f, 2.5f, 0.0f};
  EXPECT_NEAR(ComputerGPlayGetShotAccuracy(&poor, &far, 0.2f, -0.9f, 2),
              (1.0f - (1.7f - 0.7625f) / 2.2875f) * (1.0f - (3.4f - 2.74f) / 2.74f), 1e-5f);
}

TEST(ComputerShots, IncomingClasses)
{
  ComputerTestLoadData();
  const ReturnsGrid& g = *ComputerGridGet();
  struct
  {
    EngVector pos;
    char outside;
  } cases[] = {
    {{0.35f, 1.9f, 0.2f}, COMPUTER_INSIDE},         {{0.35f, 0.1f, 0.2f}, COMPUTER_OUTSIDE_LOW},
    {{5.0f, 1.9f, 0.2f}, COMPUTER_OUTSIDE_LOW},     {{0.35f, 1.9f, -0.5f}, COMPUTER_OUTSIDE_LOW},
    {{0.35f, 1.9f, 2.0f}, COMPUTER_OUTSIDE_HIGH},
  };
  for (const auto& c : cases)
  {
    int ix, iy, iz;
    char outside;
    ComputerGPlayCalcFromIndexes(&c.pos, &ix, &iy, &iz, &outside);
    EXPECT_EQ(outside, c.outside) << c.pos.x << " " << c.pos.y << " " << c.pos.z;
    ASSERT_TRUE(ix >= 0 && ix < GRID_SIDE_CLASSES && iy >= 0 && iy < GRID_DEPTH_CLASSES && iz >= 0 &&
                iz < GRID_HEIGHT_CLASSES);
    if (c.outside == COMPUTER_INSIDE)
    {
      EXPECT_LE(g.sideBounds[ix], c.pos.x);
      EXPECT_GT(g.sideBounds[ix + 1], c.pos.x);
      EXPECT_LE(g.depthBounds[iy], c.pos.y);
      EXPECT_LE(g.heightBounds[iz], c.pos.z);
    }
  }
  const EngVector negative{-0.35f, -1.9f, 0.2f};
  int ix, iy, iz;
  char outside;
  TestClearLog();
  ComputerGPlayCalcFromIndexes(&negative, &ix, &iy, &iz, &outside);
  EXPECT_TRUE(TestLogContains("-ve X value"));
  EXPECT_TRUE(TestLogContains("-ve Y value"));
  EXPECT_EQ(outside, COMPUTER_INSIDE);
}

// The computer at bat 1 (person 16) meeting the ball at a set hit position, with a grid that permits
// only what the test allows.
struct ShotChoiceFixture : ComputerMatchFixture
{
  std::unique_ptr<ReturnsGrid> grid = std::make_unique<ReturnsGrid>(*ComputerGridGet());

  ShotChoiceFixture()
  {
    StartMatch(2, 16);
    game.objects[OBJECT_BAT_0].position = {0.2f, -1.8f, 0.2f};
  }
  ~ShotChoiceFixture() override { ComputerTestLoadData(true); }

  // Nothing permitted, or only kind c to target (i, j) with spin class k, from any incoming ball.
  void PermitOnly(int c, int i, int j, int k)
  {
    std::fill(std::begin(grid->sidePermit), std::end(grid->sidePermit), 0);
    std::fill(std::begin(grid->depthPermit), std::end(grid->depthPermit), 0);
    if (c >= 0)
    {
      for (int ix = 0; ix < GRID_SIDE_CLASSES; ++ix)
        for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
          grid->sidePermit[GridSideIndex(c, ix, iz, i, k)] = 1;
      for (int iy = 0; iy < GRID_DEPTH_CLASSES; ++iy)
        for (int iz = 0; iz < GRID_HEIGHT_CLASSES; ++iz)
          grid->depthPermit[GridDepthIndex(c, iy, iz, j, k)] = 1;
    }
    ComputerDataInstall(nullptr, grid.get(), nullptr);
  }

  // Person 16 plays only a plain style that always spins fully.
  void PlainSpinningPerson()
  {
    PersonRecord p = PeopleGet(16);
    for (PersonPlay& style : p.plays)
    {
      style = PlainStyle();
      style.chance = 0;
      style.spinChance = 9;
      style.sideSpin[0] = style.sideSpin[1] = 1.0f;
      style.topSpin[0] = style.topSpin[1] = 1.0f;
      style.sideSpinRow = 1;
      style.topSpinRow = 5;
    }
    p.plays[0].chance = 1;
    p.spinMultiplier = 1.0f;
    PeopleSetRecord(16, p);
  }

  void HitAt(EngVector position)
  {
    computer.playType[1] = 0;
    computer.classPosition[1][0] = position;
    computer.classVelocity[1][0] = {0.0f, position.y > 0.0f ? 5.0f : -5.0f, 1.0f};
  }

  const ComputerShotRecord& Shot() const { return computer.shot[1]; }
};

TEST_F(ShotChoiceFixture, NothingPermittedStillPicksInRange)
{
  PermitOnly(-1, 0, 0, 0);
  HitAt({0.3f, 2.0f, 0.25f});
  for (int n = 0; n < 20; ++n)
  {
    ComputerGPlayGetShotToPlay(&game, 1);
    EXPECT_TRUE(Shot().kind >= 1 && Shot().kind <= 3);
    EXPECT_LE(std::fabs(Shot().target.x), 0.65f * 0.95f + 1e-5f);
    EXPECT_LT(Shot().target.y, 0.0f);
    EXPECT_GE(Shot().target.y, -1.3f * 0.95f - 1e-5f);
  }
}

TEST_F(ShotChoiceFixture, MirroredHitPositionsMirrorTheTargetAndTheSideSpin)
{
  PlainSpinningPerson();
  // In the mirrored frame: target side class 0 (-0.65), depth class 8 (-1.3), kind 2, spin class 4
  // (side -1, top 1).
  PermitOnly(1, 0, 8, 4);
  const ReturnsGrid& g = *ComputerGridGet();
  struct
  {
    EngVector hit;
    float targetX, targetY, side;
  } cases[] = {
    {{0.3f, 2.0f, 0.25f}, -0.65f, -1.3f, g.spin[4].side},   // as seen
    {{-0.3f, 2.0f, 0.25f}, 0.65f, -1.3f, g.spin[4].side},   // x mirrored
    {{0.3f, -2.0f, 0.25f}, -0.65f, 1.3f, -g.spin[4].side},  // y mirrored: side spin too
    {{-0.3f, -2.0f, 0.25f}, 0.65f, 1.3f, -g.spin[4].side},
  };
  for (const auto& c : cases)
  {
    HitAt(c.hit);
    ComputerGPlayGetShotToPlay(&game, 1);
    EXPECT_EQ(Shot().kind, 2);
    EXPECT_FLOAT_EQ(Shot().target.x, c.targetX * 0.95f) << c.hit.x << " " << c.hit.y;
    EXPECT_FLOAT_EQ(Shot().target.y, c.targetY * 0.95f) << c.hit.x << " " << c.hit.y;
    EXPECT_FLOAT_EQ(Shot().spins.x, c.side) << c.hit.x << " " << c.hit.y;
    EXPECT_FLOAT_EQ(Shot().spins.z, g.spin[4].top);
    EXPECT_FLOAT_EQ(EngVector(Vars().spinInput[1]).x, c.side);
  }
}

TEST_F(ShotChoiceFixture, APersonsAccuracyCountsMoreForLongerShots)
{
  PlainSpinningPerson();
  PersonRecord p = PeopleGet(16);
  p.acc.side = p.acc.depth = 0.2f;
  PeopleSetRecord(16, p);
  // A deep target struck from far behind the end is harder than a short one from near the table.
  struct
  {
    EngVector hit;
    int depthClass;
  } cases[] = {{{0.3f, 1.5f, 0.25f}, 0}, {{0.3f, 3.2f, 0.25f}, 8}};
  float accuracy[2];
  for (int n = 0; n < 2; ++n)
  {
    PermitOnly(1, 7, cases[n].depthClass, 0);
    HitAt(cases[n].hit);
    ComputerGPlayGetShotToPlay(&game, 1);
    accuracy[n] = Shot().targetAccuracy;
  }
  EXPECT_GT(accuracy[0], accuracy[1]);
  // The same long shot by an accurate person keeps more of its accuracy.
  p.acc.side = p.acc.depth = 0.9f;
  PeopleSetRecord(16, p);
  ComputerGPlayGetShotToPlay(&game, 1);
  EXPECT_GT(Shot().targetAccuracy, accuracy[1]);
}

TEST_F(ShotChoiceFixture, ChosenShotIsComputedIntoAimTargets)
{
  HitAt({0.3f, 2.0f, 0.25f});
  ComputerGPlayGetShotToPlay(&game, 1);
  ComputerCalcShot(&game, 1);
  const ComputerShotRecord& shot = Shot();
  EXPECT_TRUE(computer.shotChosen[1]);
  EXPECT_LT(shot.forwardBase, 0.0f);  // bat 1 plays towards -y
  EXPECT_FLOAT_EQ(shot.aimTarget[1], shot.shotVelocity.y - shot.forwardBase);
  EXPECT_EQ(shot.aimCurrent[0], 0.0f);
  EXPECT_GT(shot.aimRate[0] + shot.aimRate[1], 0.0f);
  EXPECT_EQ(shot.plainVelocity.z, shot.shotVelocity.z);
  EXPECT_TRUE(shot.kind != 3 || (shot.kind2Velocity.y == 0.0f && shot.kind3Velocity.y == 0.0f));

  // Nothing is computed while the countdown runs.
  computer.shotChosen[1] = 0;
  Vars().countdown = 5;
  ComputerCalcShot(&game, 1);
  EXPECT_FALSE(computer.shotChosen[1]);
}

TEST(ComputerShots, LowBallsAreLaunchedHigher)
{
  // From COMPUTER_LIFT_BELOW up every kind leaves the bat at its own vertical speed; below, the lower
  // the ball, the faster it rises, to the top the kind's shot from COMPUTER_LIFT_BELOW reaches.
  MatchContext game;
  for (int kind = 1; kind <= 3; ++kind)
  {
    const float own = game.physics.shotVerticalSpeed[kind];
    EXPECT_EQ(ComputerReturnVerticalSpeed(&game, kind, COMPUTER_LIFT_BELOW), own) << kind;
    EXPECT_EQ(ComputerReturnVerticalSpeed(&game, kind, 0.5f), own) << kind;
    EXPECT_EQ(ComputerReturnVerticalSpeed(&game, kind, NAN), own) << kind;
    float previous = own;
    for (float z : {0.2f, 0.1f, 0.0f, -0.15f})
    {
      const float lifted = ComputerReturnVerticalSpeed(&game, kind, z);
      EXPECT_GT(lifted, previous) << kind << " " << z;
      const float rise = lifted * lifted / (2.0f * BALL_GRAVITY);
      EXPECT_NEAR(z + rise, COMPUTER_LIFT_BELOW + own * own / (2.0f * BALL_GRAVITY), 1e-4f) << kind << " " << z;
      previous = lifted;
    }
  }
}

TEST_F(ShotChoiceFixture, LowBallsAreLiftedOverTheNetOntoTheFarHalf)
{
  // A person without aim errors meets balls from just under the lift height down to below the table's
  // top behind the end line, from both sides; each return the generated grid lets it choose is
  // launched higher than its kind alone would be, and the match's own flight carries it over the net
  // onto the far half.
  PersonRecord p = PeopleGet(16);
  p.acc.skill = 1.0f;
  PeopleSetRecord(16, p);
  const EngVector hits[] = {{0.3f, 1.9f, 0.22f},  {-0.5f, 2.1f, 0.12f}, {0.1f, 2.6f, 0.02f},
                            {-0.7f, 2.3f, -0.06f}, {0.9f, 3.1f, -0.12f}, {-0.2f, 3.4f, -0.14f}};
  for (const EngVector& hit : hits)
    for (int draw = 0; draw < 8; ++draw)
    {
      HitAt(hit);
      ComputerGPlayGetShotToPlay(&game, 1);
      ComputerCalcShot(&game, 1);
      const ComputerShotRecord& shot = Shot();
      const std::string where = std::to_string(hit.x) + " " + std::to_string(hit.y) + " " + std::to_string(hit.z) +
                                " kind " + std::to_string(shot.kind) + " draw " + std::to_string(draw);
      EXPECT_GT(shot.shotVelocity.z, game.physics.shotVerticalSpeed[int(shot.kind)]) << where;
      EXPECT_FLOAT_EQ(shot.shotVelocity.z, ComputerReturnVerticalSpeed(&game, shot.kind, hit.z)) << where;

      Object ball;
      ball.position = hit;
      ball.velocity = shot.shotVelocity;
      SetBallSpin(&ball, &shot.spins, shot.shotVelocity.y, 0, 1);
      play.BallPathSet(&ball, BALL_PATH_RALLY, 1);
      const BallPathHeader& h = play.path->header;
      EXPECT_TRUE(h.netFrame < 0 || h.netResult != NET_RESULT_BODY) << where;
      ASSERT_GE(+h.bounceFrame[0], 0) << where;
      EXPECT_TRUE(h.bounceGood[0]) << where;
      const EngVector bounce = h.firstBouncePosition;  // the header is packed: copied out
      EXPECT_LT(bounce.y, 0.0f) << where;
    }
}

TEST_F(ShotChoiceFixture, ServeChoicesAreAlwaysInRangeAndPossible)
{
  const ServesGrid& g = *ComputerGrid2Get();
  for (int person = FIRST_LADDER_FIRST; person <= SECOND_LADDER_LAST; person += 3)
  {
    game.objects[OBJECT_BAT_1].kind = person;
    for (int n = 0; n < 4; ++n)
    {
      int a = -1, b = -1, c = -1, d = -1;
      ComputerG2PlayGetGrid2Entry(&game, 1, &a, &b, &c, &d);
      ASSERT_TRUE(a >= 0 && a < SERVE_A && b >= 0 && b < SERVE_B && c >= 0 && c < SERVE_C && d >= 0 && d < SERVE_D);
      EXPECT_TRUE(g.serves[ServeIndex(a, b, c, d)].possible) << person;
    }
  }

  // A grid without a possible serve: the random redraw is bounded and says so.
  auto none = std::make_unique<ServesGrid>(g);
  for (ServeRecord& s : none->serves)
    s.possible = 0;
  ComputerDataInstall(nullptr, nullptr, none.get());
  int a, b, c, d;
  TestClearLog();
  ComputerG2PlayGetGrid2Entry(&game, 1, &a, &b, &c, &d);
  EXPECT_TRUE(TestLogContains("No highest factors"));
  EXPECT_TRUE(TestLogContains("picked an NON OK serve"));
  EXPECT_TRUE(a >= 0 && a < SERVE_A && d >= 0 && d < SERVE_D);
}

TEST_F(ShotChoiceFixture, ServeTargetsAndPowerLand)
{
  game.objects[OBJECT_BAT_1].position = {0.0f, 1.6f, 0.2f};
  for (int n = 0; n < 20; ++n)
  {
    ComputerChooseServe(&game, 1);
    const EngVector start = computer.serveStart[1];
    EXPECT_GT(start.y, TABLE_HALF_LENGTH);
    EXPECT_LT(std::fabs(start.x), 0.75f * TABLE_HALF_WIDTH);
    EngVector target, spins;
    ComputerServeTarget(&game, 1, &target, &spins);
    EXPECT_LT(target.y, 0.0f);
    EXPECT_GE(target.y, -(TABLE_HALF_LENGTH - BALL_RADIUS) - 1e-5f);
    EXPECT_LE(std::fabs(target.x), TABLE_HALF_WIDTH - BALL_RADIUS);
    EXPECT_LE(std::fabs(spins.x), 0.04f);
    EngVector velocity;
    const int* idx = computer.serveIndexes[1];
    EXPECT_TRUE(ComputerG2PlayGetServePower(&game, 1, idx[0], idx[1], idx[2], idx[3], &target, &velocity, &spins));
    EXPECT_LT(velocity.y, 0.0f);
  }
}
}  // namespace

namespace
{
TEST_F(ShotChoiceFixture, BrokenWeightRowsAreLoggedAndChosenAlikeOnEveryPath)
{
  // Every style weighs side and depth by a row of -1s: each cell the choice takes logs its broken sum
  // (and weighs 0). The vector gathering hands such rows to the plain loop: the same lines, the same shot.
  PersonRecord p = PeopleGet(16);
  for (PersonPlay& style : p.plays)
  {
    style.sideRow = 10;
    style.depthRow = 10;
  }
  PeopleSetRecord(16, p);
  HitAt({0.3f, 2.0f, 0.25f});
  auto choose = [&](int path) {
    const ComputerTestOnPath on(path);
    EngMiscSeedRand(5);
    TestClearLog();
    ComputerGPlayGetShotToPlay(&game, 1);
    return std::make_pair(TestLogLines(), std::vector<float>{float(Shot().kind), Shot().target.x, Shot().target.y,
                                                              Shot().spins.x, Shot().spins.z, Shot().targetAccuracy});
  };
  const auto plain = choose(COMPUTER_PATH_PLAIN);
  EXPECT_GT(plain.first.size(), 100u);
  for (const int path : ComputerTestPaths())
  {
    const auto got = choose(path);
    EXPECT_EQ(got.first, plain.first) << ComputerCpuPathName(path);
    EXPECT_EQ(got.second, plain.second) << ComputerCpuPathName(path);
  }
}
}  // namespace

namespace
{
TEST_F(ShotChoiceFixture, ServeChoicesAreTheSameOnEveryPath)
{
  // Persons of both ladders; a grid with few possible serves; and one where every serve is possible and
  // safe, for a person who wants the middle side direction and vertical speed: serves tie four ways.
  auto few = std::make_unique<ServesGrid>(*ComputerGrid2Get());
  auto ties = std::make_unique<ServesGrid>(*ComputerGrid2Get());
  for (int idx = 0; idx < SERVE_RECORDS; ++idx)
  {
    few->serves[idx].possible = idx % 37 == 5 || idx == SERVE_RECORDS - 1;
    ties->serves[idx].possible = 1;
    ties->serves[idx].risk = 0.0f;
  }
  // Side directions and vertical speeds exactly symmetric about the middle, and so their factors.
  for (int n = 0; n < SERVE_C; ++n)
    ties->c[n] = float(n - SERVE_C / 2) * 0.25f;
  for (int n = 0; n < SERVE_D; ++n)
    ties->d[n] = (float(n) - 0.5f * float(SERVE_D - 1)) * 0.5f;
  PersonRecord middle = PeopleGet(9);
  middle.servePrefs[4] = middle.servePrefs[5] = middle.servePrefs[6] = middle.servePrefs[7] = 0.5f;
  PeopleSetRecord(9, middle);
  struct Case
  {
    int person;
    const ServesGrid* grid;
  } cases[] = {{3, nullptr}, {11, nullptr}, {26, nullptr}, {32, nullptr}, {20, few.get()}, {9, ties.get()}};
  const std::vector<int> paths = ComputerTestPaths();
  for (const Case& c : cases)
  {
    if (c.grid)
      ComputerDataInstall(nullptr, nullptr, c.grid);
    game.objects[OBJECT_BAT_1].kind = c.person;
    auto choose = [&](int path) {
      const ComputerTestOnPath on(path);
      EngMiscSeedRand(9);
      TestClearLog();
      std::vector<int> got;
      for (int n = 0; n < 3; ++n)
      {
        int a, b, cc, d;
        ComputerG2PlayGetGrid2Entry(&game, 1, &a, &b, &cc, &d);
        got.insert(got.end(), {a, b, cc, d});
      }
      got.push_back(EngMiscRand());
      return std::make_pair(got, TestLogLines());
    };
    const auto plain = choose(COMPUTER_PATH_PLAIN);
    for (const int path : paths)
    {
      const auto got = choose(path);
      EXPECT_EQ(got.first, plain.first) << "person " << c.person << " on " << ComputerCpuPathName(path);
      EXPECT_EQ(got.second, plain.second) << "person " << c.person << " on " << ComputerCpuPathName(path);
    }
  }
}
}  // namespace
