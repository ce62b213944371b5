// ComputerShotsPathsTest.cpp - each vector path's kernels of the computer's choice against the plain
// loops, bit for bit, on seeded inputs that reach every kind, spin class, lane and tail length: the
// decisions compared on every path (ComputerDecisionRecordTest) seldom reach the rare cells and pairs.
#include "ComputerShotsPaths.h"
#include "ComputerTestFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ComputerShotsPaths;

namespace
{
// The tables of the vector paths the processor has (the paths compared are printed and recorded).
std::vector<std::pair<int, const Kernels*>> VectorPaths()
{
  std::vector<std::pair<int, const Kernels*>> paths;
  std::string names = "plain";
  for (const int path : ComputerTestPaths())
    if (PATH_KERNELS[path])
    {
      paths.emplace_back(path, PATH_KERNELS[path]);
      names += std::string(", ") + ComputerCpuPathName(path);
    }
  testing::Test::RecordProperty("paths", names);
  return paths;
}

std::vector<EngUInt32> Bits(const float* v, int n)
{
  std::vector<EngUInt32> bits(size_t(std::max(n, 0)));
  if (!bits.empty())
    std::memcpy(bits.data(), v, bits.size() * sizeof(float));
  return bits;
}

// The tests' seeded inputs: integers below n, and thousandths from lo to hi (as the grid's outcomes).
struct Draws
{
  std::mt19937 rng;
  int Below(int n) { return int(rng() % unsigned(n)); }
  float Milli(int lo, int hi) { return float(lo + Below(hi - lo + 1)) * 0.001f; }
};

const Kernels PLAIN = {};  // every kernel null: the plain loops

// Checks at a test's end that each path from `first` on ran kernels of its own in it: a comparison that
// ran the plain loop on both sides (the plain table passed, a path's entry gone from its table, input the
// kernel hands back) passes every bit. SSE4.2 has no scoring or listing kernels: those compare from AVX2.
class KernelsRun
{
public:
  KernelsRun(const std::vector<std::pair<int, const Kernels*>>& paths, int first) : m_paths(paths), m_first(first)
  {
    std::copy(std::begin(t_kernelRuns), std::end(t_kernelRuns), m_before);
  }
  ~KernelsRun()
  {
    for (const auto& [path, kernels] : m_paths)
      if (path >= m_first)
      {
        EXPECT_GT(t_kernelRuns[path], m_before[path]) << ComputerCpuPathName(path) << ": none of its kernels ran";
      }
  }

private:
  const std::vector<std::pair<int, const Kernels*>>& m_paths;
  int m_first;
  EngUInt64 m_before[COMPUTER_NUM_PATHS];
};

// AVX-512 is a player's default only as its file was when its path tests passed on a processor with it
// (the run recorded in bench/README.md with the file's digest); before that, and after any edit of the
// file, AVX2 is, and ZORVIK_CPU_PATH=avx512 asks for it.
TEST(ComputerShotsPaths, TheAvx512PathIsADefaultOnlyAsProved)
{
  const std::string proved = COMPUTER_AVX512_PROVED_FOR;
  EXPECT_EQ(ComputerCpuPathProvedBest(), proved.empty() ? COMPUTER_PATH_AVX2 : COMPUTER_PATH_AVX512);
  const char* asked = getenv("ZORVIK_CPU_PATH");
  if (!asked || !*asked)
  {
    EXPECT_LE(ComputerCpuPathInUse(), ComputerCpuPathProvedBest());
  }
  if (proved.empty())
    return;
  const std::string file = ZORVIK_SOURCE_DIR "/game/match/ComputerShotsAvx512.cpp";
  std::string digest(64, ' ');
  FILE* sum = popen(("sha256sum '" + file + "'").c_str(), "r");
  ASSERT_NE(sum, nullptr);
  const size_t got = fread(digest.data(), 1, digest.size(), sum);
  pclose(sum);
  EXPECT_EQ(got, digest.size());
  EXPECT_EQ(digest, proved) << "ComputerShotsAvx512.cpp changed since its path tests passed on a processor with "
                               "AVX-512: run them there, record the run and the digest in bench/README.md";
  EXPECT_NE(TestReadFile(ZORVIK_SOURCE_DIR "/bench/README.md").find(proved), std::string::npos)
    << "the proof is not recorded in bench/README.md";
}

TEST(ComputerShotsPaths, CellsAreGatheredAlikeOnEveryPath)
{
  // Styles of every row, both mirrorings, permits of every density at every alignment: each path's side
  // and depth cells (kept classes, weights, spin terms) as the plain loops give them. A row whose sums
  // break is logged and handed back to the plain loop: the rows without one are the kernels' own.
  const auto paths = VectorPaths();
  const KernelsRun ran(paths, COMPUTER_PATH_SSE4);
  Draws d{std::mt19937(81)};
  int ownRows = 0, classesKept[GRID_SPIN_CLASSES] = {};
  for (int round = 0; round < 2000; ++round)
  {
    PersonPlay style{};
    style.sideSpinRow = char(d.Below(NUM_SIDE_SPIN_ROWS));
    style.topSpinRow = char(d.Below(NUM_TOP_SPIN_ROWS));
    style.sideRow = char(d.Below(NUM_SIDE_WEIGHT_ROWS));
    style.depthRow = char(d.Below(NUM_DEPTH_WEIGHT_ROWS));
    style.spinMultiplier = d.Milli(200, 3000);
    const char mirrorX = char(d.Below(2)), mirrorY = char(d.Below(2));
    // Targets, opponents and outcomes on both sides of each other, an outcome now and then exactly at
    // the opponent (ties of the side spin's comparisons).
    const float a = d.Milli(-800, 800), e = d.Milli(-1400, 1400), ox = d.Milli(-2000, 2000), oy = d.Milli(-3000, 3000);
    // A kind's row of the grid at any alignment, with room for whole vectors past it.
    const int at = d.Below(16), density = d.Below(5);
    EngUInt8 permit[64] = {};
    EngInt32 outcome[64] = {};
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    {
      permit[at + k] = EngUInt8(density == 4 || d.Below(4) < density);
      outcome[at + k] = d.Below(8) == 0 ? EngInt32(std::lround(ox * 1000.0f)) : EngInt32(d.Below(4001) - 2000);
    }
    float topWeight[GRID_SPIN_CLASSES];
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
      topWeight[k] = ComputerWeightsCalcZSpinWeight(k, style.sideSpinRow, style.topSpinRow, oy);
    const WideCellSetup cells = WideCellSetupOf(style, topWeight, mirrorX, mirrorY);
    float x[CELL_ROW], s[CELL_ROW], y[CELL_ROW];
    TestClearLog();
    const EngUInt32 kept =
      SideCellsOf(PLAIN, cells, style, topWeight, mirrorX, mirrorY, permit + at, outcome + at, a, ox, x, s);
    const EngUInt32 permitted = DepthCellsOf(PLAIN, cells, style, permit + at, outcome + at, e, oy, y);
    ownRows += TestLogLines().empty();
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
      classesKept[k] += (kept >> k) & (permitted >> k) & 1u;
    for (const auto& [path, kernels] : paths)
    {
      SCOPED_TRACE(testing::Message() << ComputerCpuPathName(path) << ", round " << round);
      float px[CELL_ROW], ps[CELL_ROW], py[CELL_ROW];
      ASSERT_EQ(SideCellsOf(*kernels, cells, style, topWeight, mirrorX, mirrorY, permit + at, outcome + at, a, ox, px,
                            ps),
                kept);
      ASSERT_EQ(DepthCellsOf(*kernels, cells, style, permit + at, outcome + at, e, oy, py), permitted);
      for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
      {
        if ((kept >> k) & 1u)
        {
          ASSERT_EQ(std::bit_cast<EngUInt32>(px[k]), std::bit_cast<EngUInt32>(x[k])) << "side weight, class " << k;
          ASSERT_EQ(std::bit_cast<EngUInt32>(ps[k]), std::bit_cast<EngUInt32>(s[k])) << "side spin, class " << k;
        }
        if ((permitted >> k) & 1u)
        {
          ASSERT_EQ(std::bit_cast<EngUInt32>(py[k]), std::bit_cast<EngUInt32>(y[k])) << "depth weight, class " << k;
        }
      }
    }
  }
  TestClearLog();
  EXPECT_GT(ownRows, 1000);
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    EXPECT_GT(classesKept[k], 50) << "spin class " << k << " kept too seldom to compare";
}

TEST(ComputerShotsPaths, CandidatesAreListedAlikeOnEveryPath)
{
  // A target's pairs: none, all, each alone, each kind's and each spin class's, and random ones of every
  // density; listed from positions at every lane up to the lists' end. Each path's list (from its rows
  // in pair order where it has them) as the plain loop gives it from the rows by cell.
  const auto paths = VectorPaths();
  const KernelsRun ran(paths, COMPUTER_PATH_AVX2);
  Draws d{std::mt19937(82)};
  constexpr EngUInt64 ALL = (EngUInt64(1) << PAIRS) - 1;
  std::vector<EngUInt64> pairSets = {0, ALL};
  for (int pair = 0; pair < PAIRS; ++pair)
    pairSets.push_back(EngUInt64(1) << pair);
  for (int c = 0; c < GRID_KINDS; ++c)
  {
    EngUInt64 kind = 0;
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
      kind |= EngUInt64(1) << (k * GRID_KINDS + c);
    pairSets.push_back(kind);
  }
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    pairSets.push_back(EngUInt64((1u << GRID_KINDS) - 1) << (k * GRID_KINDS));
  for (int n = 0; n < 200; ++n)
  {
    const int density = 1 + n % 7;  // eighths
    EngUInt64 set = 0;
    for (int pair = 0; pair < PAIRS; ++pair)
      set |= EngUInt64(d.Below(8) < density) << pair;
    pairSets.push_back(set);
  }
  const int starts[] = {0, 1, 5, 7, 8, 9, 15, 16, 17, 31, 63, 64, 100, GRID_NUM_CANDIDATES - PAIRS};
  // Rows by cell of distinct finite values of every magnitude (their padding lanes too).
  float rows[3][GRID_KINDS * CELL_ROW];
  for (auto& row : rows)
    for (float& v : row)
      v = std::bit_cast<float>(EngUInt32(d.rng()) & 0xbf7fffffu);
  auto want = std::make_unique<CandidateTerms>(), got = std::make_unique<CandidateTerms>();
  std::vector<EngUInt8> wantTargets(CANDIDATE_ROOM), gotTargets(CANDIDATE_ROOM);
  for (const auto& [path, kernels] : paths)
  {
    SCOPED_TRACE(ComputerCpuPathName(path));
    const float* listRows[3] = {rows[0], rows[1], rows[2]};
    float pairRows[3][PAIR_ROW];
    if (kernels->pairRow)
      for (int r = 0; r < 3; ++r)
      {
        kernels->pairRow(rows[r], pairRows[r]);
        for (int pair = 0; pair < PAIRS; ++pair)
          ASSERT_EQ(std::bit_cast<EngUInt32>(pairRows[r][pair]), std::bit_cast<EngUInt32>(rows[r][CELL_OF_PAIR[pair]]))
            << "pair " << pair;
        listRows[r] = pairRows[r];
      }
    for (const EngUInt64 both : pairSets)
      for (const int start : starts)
      {
        const EngUInt8 target = EngUInt8(d.Below(GRID_TARGET_SIDES * GRID_TARGET_DEPTHS));
        const int end = ListTargetOf(PLAIN, both, target, rows[0], rows[1], rows[2], start, wantTargets.data(), *want);
        ASSERT_EQ(end, start + std::popcount(both));
        ASSERT_EQ(ListTargetOf(*kernels, both, target, listRows[0], listRows[1], listRows[2], start, gotTargets.data(),
                               *got),
                  end)
          << std::hex << both;
        const int n = end - start;
        ASSERT_EQ(std::memcmp(gotTargets.data() + start, wantTargets.data() + start, size_t(n)), 0) << std::hex << both;
        ASSERT_EQ(std::memcmp(got->cell + start, want->cell + start, size_t(n)), 0) << std::hex << both;
        ASSERT_EQ(Bits(got->x + start, n), Bits(want->x + start, n)) << std::hex << both;
        ASSERT_EQ(Bits(got->s + start, n), Bits(want->s + start, n)) << std::hex << both;
        ASSERT_EQ(Bits(got->y + start, n), Bits(want->y + start, n)) << std::hex << both;
      }
  }
}

TEST(ComputerShotsPaths, ScorePassesAreAlikeOnEveryPath)
{
  // Scores of every sign (zeros of both signs, ties) in lists of every length up to whole lanes and
  // past them, none too: each path's passes (lowest, shift, positive range, bias by target, lists of the
  // good and of the seen) give the plain loops' bits.
  const auto paths = VectorPaths();
  const KernelsRun ran(paths, COMPUTER_PATH_SSE4);
  Draws d{std::mt19937(83)};
  std::vector<int> lengths;
  for (int n = 0; n <= 40; ++n)
    lengths.push_back(n);
  for (const int n : {47, 48, 49, 63, 64, 65, 127, 128, 129, 1000, GRID_NUM_CANDIDATES})
    lengths.push_back(n);
  constexpr int TARGETS = GRID_TARGET_SIDES * GRID_TARGET_DEPTHS;
  std::vector<float> score(CANDIDATE_ROOM), want(CANDIDATE_ROOM), got(CANDIDATE_ROOM);
  std::vector<EngUInt8> target(CANDIDATE_ROOM);
  std::vector<int> wantList(CANDIDATE_ROOM), gotList(CANDIDATE_ROOM);
  float add[TARGETS + 16] = {};
  for (int round = 0; round < 3; ++round)
    for (const int n : lengths)
    {
      for (int m = 0; m < CANDIDATE_ROOM; ++m)
      {
        const int draw = d.Below(8);
        score[m] = draw == 0 ? 0.0f : draw == 1 ? -0.0f : draw == 2 ? 1.5f : d.Milli(-30000, 90000);
        target[m] = EngUInt8(d.Below(TARGETS));
      }
      for (int t = 0; t < TARGETS; ++t)
        add[t] = d.Milli(0, 5000);
      // The plain loops' results.
      const float lowest = n > 0 ? *std::min_element(score.begin(), score.begin() + n) : 0.0f;
      std::vector<float> shifted(score.begin(), score.begin() + n), biased = shifted;
      for (float& s : shifted)
        s -= lowest + 0.01f;
      for (int m = 0; m < n; ++m)
        biased[m] = score[m] > 0.0f ? score[m] + add[target[m]] : score[m];
      float hi = 0.0f, lo = std::numeric_limits<float>::infinity();
      int numGood = 0;
      for (int m = 0; m < n; ++m)
      {
        const float s = score[m];
        hi = s > 0.0f && s > hi ? s : hi;
        lo = s > 0.0f && s < lo ? s : lo;
        wantList[numGood] = m;
        numGood += s > 0.0f;
      }
      const float threshold = n > 0 ? std::max(score[size_t(d.Below(n))], 1.5f) : 1.5f;
      std::vector<int> seen;
      for (int m = 0; m < numGood; ++m)
        if (score[size_t(wantList[m])] >= threshold)
          seen.push_back(wantList[m]);
      for (const auto& [path, kernels] : paths)
      {
        SCOPED_TRACE(testing::Message() << ComputerCpuPathName(path) << ", " << n << " scores");
        if (n > 0)
        {
          float pathLowest;
          ASSERT_TRUE(kernels->lowest(score.data(), n, &pathLowest));
          // Of tied zeros either sign: the choice asks only whether the lowest is below 0.
          if (lowest != 0.0f)
          {
            ASSERT_EQ(std::bit_cast<EngUInt32>(pathLowest), std::bit_cast<EngUInt32>(lowest));
          }
          ASSERT_EQ(pathLowest, lowest);
        }
        got = score;
        kernels->shift(got.data(), n, lowest);
        ASSERT_EQ(Bits(got.data(), n), Bits(shifted.data(), n)) << "shift";
        got = score;
        kernels->addByTarget(got.data(), target.data(), n, add);
        ASSERT_EQ(Bits(got.data(), n), Bits(biased.data(), n)) << "bias by target";
        float pathHi, pathLo;
        kernels->positiveRange(score.data(), n, &pathHi, &pathLo);
        ASSERT_EQ(std::bit_cast<EngUInt32>(pathHi), std::bit_cast<EngUInt32>(hi));
        ASSERT_EQ(std::bit_cast<EngUInt32>(pathLo), std::bit_cast<EngUInt32>(lo));
        ASSERT_EQ(kernels->list(score.data(), n, nullptr, gotList.data()), numGood);
        ASSERT_TRUE(std::equal(wantList.begin(), wantList.begin() + numGood, gotList.begin())) << "good";
        ASSERT_EQ(kernels->list(score.data(), n, &threshold, gotList.data()), int(seen.size()));
        ASSERT_TRUE(std::equal(seen.begin(), seen.end(), gotList.begin())) << "seen";
      }
    }
}
TEST(ComputerShotsPaths, ServesAreWeighedAlikeOnEveryPath)
{
  // The game's serves, few of them possible, and every one possible at any risk; factors all different
  // or tied many ways: each path's factors, highest and its count, and the best serves it picks, as the
  // plain loop gives them.
  ComputerTestLoadData();
  const auto paths = VectorPaths();
  const KernelsRun ran(paths, COMPUTER_PATH_SSE4);
  Draws d{std::mt19937(84)};
  auto few = std::make_unique<ServesGrid>(*ComputerGrid2Get()), every = std::make_unique<ServesGrid>(*few);
  for (int idx = 0; idx < SERVE_RECORDS; ++idx)
  {
    few->serves[idx].possible = idx % 37 == 5 || idx == SERVE_RECORDS - 1;
    every->serves[idx].possible = 1;
    every->serves[idx].risk = d.Below(4) == 0 ? 0.0f : d.Milli(0, 1000);
  }
  const ServesGrid* const grids[] = {ComputerGrid2Get(), few.get(), every.get()};
  std::vector<float> fabc(SERVE_A * SERVE_B * SERVE_C), want(SERVE_RECORDS), got(SERVE_RECORDS);
  std::vector<EngUInt16> wantPossible(SERVE_CHUNKS), gotPossible(SERVE_CHUNKS);
  for (int round = 0; round < 12; ++round)
    for (const ServesGrid* const& grid : grids)
    {
      SCOPED_TRACE(testing::Message() << "round " << round << ", grid " << &grid - grids);
      const int levels = round % 2 ? 3 : 5000;  // factors tied many ways, or seldom
      auto factor = [&] { return float(1 + d.Below(levels)) / float(levels) * 2.0f; };
      float fd[SERVE_D];
      std::generate(fabc.begin(), fabc.end(), factor);
      std::generate(fd, fd + SERVE_D, factor);
      const float s = d.Milli(0, 750);
      float best;
      int numBest;
      ServeFactorsOf(PLAIN, *grid, fabc.data(), fd, s, want.data(), wantPossible.data(), &best, &numBest);
      for (const auto& [path, kernels] : paths)
      {
        SCOPED_TRACE(ComputerCpuPathName(path));
        float pathBest;
        int pathNumBest;
        const bool wide =
          ServeFactorsOf(*kernels, *grid, fabc.data(), fd, s, got.data(), gotPossible.data(), &pathBest, &pathNumBest);
        EXPECT_EQ(wide, kernels->serveFactors != nullptr);
        ASSERT_EQ(Bits(got.data(), SERVE_RECORDS), Bits(want.data(), SERVE_RECORDS));
        ASSERT_EQ(std::bit_cast<EngUInt32>(pathBest), std::bit_cast<EngUInt32>(best));
        ASSERT_EQ(pathNumBest, numBest);
        for (const int n : {0, 1, numBest / 2, numBest - 1, numBest})
          ASSERT_EQ(ServeOfBestOf(*kernels, wide, *grid, got.data(), gotPossible.data(), best, n),
                    ServeOfBestOf(PLAIN, false, *grid, want.data(), wantPossible.data(), best, n))
            << n << " of " << numBest;
      }
    }
}
TEST(ComputerShotsPaths, CandidatesAreScoredAlikeOnEveryPath)
{
  // The game's persons' styles (their share ranges) and lists of every length around whole runs and
  // stretches of candidates, candidates of every cell: each path's scores from the same draws as the
  // plain loop's, the generator left where the plain loop leaves it.
  ComputerTestLoadData();
  const auto paths = VectorPaths();
  const KernelsRun ran(paths, COMPUTER_PATH_AVX2);
  Draws d{std::mt19937(85)};
  auto terms = std::make_unique<CandidateTerms>();
  std::vector<float> want(CANDIDATE_ROOM), got(CANDIDATE_ROOM);
  unsigned seed = 0;
  for (int person = 0; person < NUM_PERSONS; person += 8)
    for (const PersonPlay& style : PeopleGet(person).plays)
      for (const int n : {0, 1, 7, 8, 9, 63, 64, 65, 100, 511, 512, 513, GRID_NUM_CANDIDATES})
      {
        SCOPED_TRACE(testing::Message() << "person " << person << ", " << n << " candidates");
        for (int m = 0; m < CANDIDATE_ROOM; ++m)
        {
          terms->x[m] = d.Milli(0, 1000);
          terms->y[m] = d.Milli(0, 1000);
          terms->s[m] = d.Milli(-1000, 3000);
          terms->cell[m] = EngUInt8(d.Below(GRID_KINDS) * CELL_ROW + d.Below(GRID_SPIN_CLASSES));
        }
        for (int k = 0; k < CELL_ROW; ++k)
        {
          terms->top[k] = d.Milli(-1000, 3000);
          terms->spinTerm[k] = d.Below(3);
        }
        for (float& w : terms->kindWeight)
          w = d.Milli(0, 2000);
        EngMiscSeedRand(++seed);
        ScoreCandidatesOf(PLAIN, style, *terms, n, want.data());
        const int after = EngMiscRand();
        for (const auto& [path, kernels] : paths)
        {
          SCOPED_TRACE(ComputerCpuPathName(path));
          EngMiscSeedRand(seed);
          ScoreCandidatesOf(*kernels, style, *terms, n, got.data());
          ASSERT_EQ(EngMiscRand(), after) << "the draws go on from elsewhere";
          ASSERT_EQ(Bits(got.data(), n), Bits(want.data(), n));
        }
      }
}
}  // namespace
