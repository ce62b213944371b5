// ComputerDecisionRecordTest.cpp - the computer's decisions over a recorded set of situations, bit for
// bit: for the same seed a faster search must choose the same returns with the same velocities, and a
// simulated game must end with the same points. The digests below were recorded from the search as it
// stood before it was made faster; a deliberate change of the computer's play records them again (the
// failure prints the new table).
#include "ComputerShots.h"
#include "ComputerTestFixture.h"
#include "TestDigest.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Digest = TestDigest;

struct Situation
{
  int person;
  EngVector hit, incoming;
};

// Persons of every level, balls met high, low (lifted), wide, on either side of the table.
const Situation kSituations[] = {
  {2, {-0.3f, 1.9f, 0.24f}, {0.4f, 5.5f, -0.5f}},    {9, {-0.3f, 1.9f, -0.05f}, {0.4f, 5.5f, -0.5f}},
  {16, {0.5f, 2.1f, 0.35f}, {-0.8f, 6.5f, -1.0f}},   {20, {0.0f, 1.6f, 0.1f}, {0.1f, 4.0f, 0.8f}},
  {31, {-0.7f, 2.4f, 0.5f}, {0.9f, 7.5f, -2.0f}},    {5, {0.2f, 1.5f, 0.02f}, {0.0f, 3.0f, 1.5f}},
  {12, {0.65f, 1.8f, 0.2f}, {-0.2f, 5.0f, 0.0f}},    {24, {-0.1f, 2.8f, 0.8f}, {0.3f, 8.0f, -3.0f}},
  {17, {0.3f, 1.7f, -0.15f}, {-0.4f, 4.5f, -0.2f}},  {28, {-0.5f, 2.0f, 0.3f}, {0.6f, 6.0f, -1.2f}},
};

// A fresh match, seeded as every test's.
struct FreshMatch : ComputerMatchFixture
{
  void TestBody() override {}
};

// The decisions and games of a fresh match.
std::vector<EngUInt64> DecisionDigests()
{
  FreshMatch f;
  MatchContext& game = f.game;
  MatchStateRecord& computer = f.computer;
  std::vector<EngUInt64> got;
  for (const Situation& s : kSituations)
  {
    f.StartMatch(2, s.person);
    game.objects[OBJECT_BAT_0].position = {0.2f, -1.8f, 0.2f};
    game.objects[OBJECT_BAT_1].position = {s.hit.x, s.hit.y, 0.2f};
    game.vars.computer[1] = 1;
    ComputerResetForPoint(&game, 0);
    for (int repeat = 0; repeat < 3; ++repeat)
    {
      computer.playType[1] = 0;
      computer.classPosition[1][0] = s.hit;
      computer.classVelocity[1][0] = s.incoming;
      computer.classHeight[1][0] = s.hit.z;
      ComputerGPlayGetShotToPlay(&game, 1);
      ComputerCalcShot(&game, 1);
      const ComputerShotRecord& shot = computer.shot[1];
      Digest d;
      d.Add(int(shot.kind));
      for (const EngVector& v : {shot.target, shot.spins, shot.shotVelocity, shot.straightVelocity,
                                 shot.kind2Velocity, shot.kind3Velocity, shot.plainVelocity})
        d.Add(v);
      d.Add(shot.targetAccuracy);
      d.Add(shot.incomingAccuracy);
      d.Add(int(EngMiscRand()));  // the draws made
      got.push_back(d.value);
    }
  }
  // Whole simulated games: a middle pair and the two best.
  for (const auto& pair : {std::pair<char, char>{9, 9}, {17, 32}, {2, 16}})
  {
    int pointsA = 0, pointsB = 0;
    char bWon = 0;
    SimulateComputerMatch(&game, pair.first, pair.second, &pointsA, &pointsB, &bWon, nullptr);
    Digest d;
    d.Add(pointsA);
    d.Add(pointsB);
    d.Add(int(bWon));
    d.Add(int(EngMiscRand()));
    got.push_back(d.value);
  }
  return got;
}

// Decisions of every person for balls met across the grid's classes (wide, deep, low, high, outside its
// bounds), each after a few draws, with the draws made after them: what the paths must agree on beyond
// the recorded table.
std::vector<EngUInt64> SweepDigests()
{
  FreshMatch f;
  MatchContext& game = f.game;
  MatchStateRecord& computer = f.computer;
  std::vector<EngUInt64> got;
  EngMiscSeedRand(23);
  for (int person = 2; person <= 32; ++person)
  {
    f.StartMatch(2, person);
    game.objects[OBJECT_BAT_0].position = {-0.4f, -2.2f, 0.2f};
    game.vars.computer[1] = 1;
    ComputerResetForPoint(&game, 0);
    for (int n = 0; n < 6; ++n)
    {
      const float u = float(EngMiscRand() % 1000) / 1000.0f, v = float(EngMiscRand() % 1000) / 1000.0f;
      const EngVector hit{(u - 0.5f) * 3.0f, (n % 2 ? -1.0f : 1.0f) * (1.4f + 2.0f * v), -0.2f + 0.25f * float(n)};
      game.objects[OBJECT_BAT_1].position = {hit.x, hit.y, 0.2f};
      computer.playType[1] = 0;
      computer.classPosition[1][0] = hit;
      computer.classVelocity[1][0] = {0.3f, hit.y > 0.0f ? 5.0f : -5.0f, -0.4f};
      computer.classHeight[1][0] = hit.z;
      ComputerGPlayGetShotToPlay(&game, 1);
      const ComputerShotRecord& shot = computer.shot[1];
      Digest d;
      d.Add(int(shot.kind));
      d.Add(shot.target);
      d.Add(shot.spins);
      d.Add(shot.targetAccuracy);
      d.Add(int(EngMiscRand()));
      got.push_back(d.value);
    }
  }
  return got;
}
}  // namespace

TEST(ComputerDecisionRecord, DecisionsOfRecordedSituationsStayTheSameOnEveryPath)
{
  // Every path the processor has, the plain loops first: the recorded bits on each, and the same
  // decisions over the sweep of persons and balls.
  std::vector<std::vector<EngUInt64>> decisions, sweeps;
  const std::vector<int> paths = ComputerTestPaths();
  for (const int path : paths)
  {
    const ComputerTestOnPath on(path);
    decisions.push_back(DecisionDigests());
    sweeps.push_back(SweepDigests());
  }
  const std::vector<EngUInt64>& got = decisions.front();

  const std::vector<EngUInt64> recorded = {
    0x12382908a8e78d35ull, 0xd4d47ee9a5fd6096ull, 0xf760ab4d5952809full,
    0xf64ca6ead6db6bb2ull, 0x3717c52c422104cdull, 0x15863cdb16eeac83ull,
    0x604bb3f30496f3b0ull, 0x31d463d1b572f106ull, 0xa173b188ded93985ull,
    0x4fd70de030ce6694ull, 0x8eb2d180431900c6ull, 0x92037c0037aa86fcull,
    0x808152d435694527ull, 0xb5c3f5558354e31full, 0xf782c123b00cb55dull,
    0xf96abd405a513094ull, 0x2d6956411e3d049full, 0xaea710e926aa5dcbull,
    0x0f05cb4ba9b2c579ull, 0xc1489d17eb2e3a01ull, 0x7afdcebba2df861full,
    0xea8ee5d75d7f2e81ull, 0x7184384e8d19d7a8ull, 0xa832dc8098365154ull,
    0x340cd7dbba885ce0ull, 0xecd7809158b31303ull, 0x29403d8c5a78de09ull,
    0xd9ba69760acba379ull, 0xa707ab9aa8a4ea3dull, 0x85bf4c82085d1355ull,
    0x3ac0f803741061daull, 0xdfb8f00b302ae6ebull, 0x2cf3287aa1dffd87ull
  };
  std::string table;
  for (size_t i = 0; i < got.size(); ++i)
  {
    char line[40];
    snprintf(line, sizeof line, "0x%016llxull,%s", static_cast<unsigned long long>(got[i]), i % 3 == 2 ? "\n" : " ");
    table += line;
  }
  EXPECT_EQ(got, recorded) << "the decisions now:\n" << table;
  for (size_t p = 1; p < paths.size(); ++p)
  {
    EXPECT_EQ(decisions[p], got) << ComputerCpuPathName(paths[p]) << " differs from the plain loops";
    EXPECT_EQ(sweeps[p], sweeps.front()) << ComputerCpuPathName(paths[p]) << " differs from the plain loops";
  }
}
