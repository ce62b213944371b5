// ComputerShotsPaths.h - what the computer's choice of a return and of a serve hands to its vector paths
// (inside ComputerShots.cpp and its path files only; the game sees ComputerShots.h).
//
// The choice gathers its grid's cells, scores its candidates and makes passes over their scores; the
// serve choice weighs every serve. Each of these has a plain loop (ComputerShots.cpp) and, on each
// instruction set the processor may have, a vector kernel that gives the same bits: AVX-512
// (ComputerShotsAvx512.cpp, written in its intrinsics), AVX2 and SSE4.2 (ComputerShotsAvx2.cpp and
// ComputerShotsSse4.cpp, one source in GCC's generic vectors compiled for each: ComputerShotsVectors-inl.h).
// A path's table names its kernels; one left null runs the plain loop on that path.
#pragma once

#include "ComputerData.h"
#include "ComputerShots.h"
#include "EngRandom.h"

#include <array>

namespace ComputerShotsPaths
{
// The draws one candidate takes at most: four shares and four mixings.
constexpr int DRAWS_PER_CANDIDATE = 8;

// A choice's (spin class, kind) pairs and where their terms lie.
constexpr int PAIRS = GRID_SPIN_CLASSES * GRID_KINDS;
constexpr int CELL_ROW = 16;  // a kind's spin classes, padded to a vector
constexpr EngUInt16 SPIN_CLASS_LANES = (1u << GRID_SPIN_CLASSES) - 1;

// Where a pair's terms lie in a target's row of the gathered terms: kind c's spin class k at c x
// CELL_ROW + k (pair = k x kinds + c).
constexpr std::array<EngUInt8, PAIRS> CELL_OF_PAIR = [] {
  std::array<EngUInt8, PAIRS> cell{};
  for (int pair = 0; pair < PAIRS; ++pair)
    cell[pair] = EngUInt8(pair % GRID_KINDS * CELL_ROW + pair / GRID_KINDS);
  return cell;
}();

// CELL_OF_PAIR as 32-bit lanes for the paths' lists, with room for whole vectors of sixteen (0 past the
// last pair).
constexpr std::array<EngInt32, (PAIRS + 15) / 16 * 16> CELL_OF_PAIR_LANES = [] {
  std::array<EngInt32, (PAIRS + 15) / 16 * 16> cell{};
  for (int pair = 0; pair < PAIRS; ++pair)
    cell[pair] = CELL_OF_PAIR[pair];
  return cell;
}();

// A row of a target side's or depth's terms in pair order (Kernels::pairRow), padded to whole vectors.
constexpr int PAIR_ROW = (PAIRS + 7) / 8 * 8;

// A choice's lists of candidates have room for a whole stretch of scores (a path's scoreStretch) and for
// a vector of 16 written past their last entry (list, listTarget).
constexpr int CANDIDATE_ROOM = (GRID_NUM_CANDIDATES + 63) / 64 * 64 + 16;

// The candidates are scored in eight lanes, each a row of whole stretches' runs of candidates, stepped
// by itself from where its row begins in the sequence (EngMiscRandBurst::LaneStarts): a stretch takes a
// run of eight candidates of every lane.
constexpr int WIDE_LANES = 8;
constexpr int WIDE_RUN = 8;  // candidates per lane
constexpr int WIDE_STRETCH = WIDE_LANES * WIDE_RUN;
// The passes over a choice's scores and the serves go sixteen at a time.
constexpr int WIDE_PASS = 16;
constexpr int SERVE_CHUNKS = SERVE_RECORDS / WIDE_PASS;
static_assert(SERVE_RECORDS % WIDE_PASS == 0, "whole vectors of serves");

// What the scoring needs of the kept candidates, by candidate: the side, depth and side spin weights
// (the spin weight already times the style's spin multiplier) and the candidate's cell (its kind and
// spin class, as CELL_OF_PAIR gives them); and by spin class and kind, what a candidate takes from
// them alone: the top spin weight (times the multiplier), which spin terms count (0 top spin alone, 1
// side spin alone, 2 both) and the kind's weight. One choice at a time on a thread.
struct CandidateTerms
{
  float x[CANDIDATE_ROOM], y[CANDIDATE_ROOM], s[CANDIDATE_ROOM];
  EngUInt8 cell[CANDIDATE_ROOM];
  float top[CELL_ROW];
  EngInt32 spinTerm[CELL_ROW];
  float kindWeight[8];  // room for a vector of eight
};

// A choice's four share ranges as the vector scoring needs them; usable when every candidate takes
// eight draws and every range's mixing grids follow from its segments, with moduli of at least 2 (so a
// quotient below 2^31 for the truncation to 32-bit integers) and below WIDE_MIX_MODULUS_LIMIT. The share
// of step n is low + n x step; from step segmentFirst[g] on, the mixing's grid has segmentSteps[g] steps
// per unit (its modulus the truncated (1 - share) x steps, below 2^31) and a step of segmentStepSize[g].
// Steps and step counts are exact in single and double precision.
constexpr int MAX_MIX_SEGMENTS = 4;
// Every mixing's modulus is below this (EngMiscRandBelow's grids give moduli below 10,000 for every
// share above -99): their remainders fit single precision.
constexpr EngUInt32 WIDE_MIX_MODULUS_LIMIT = 10000;
struct WideShareTables
{
  double modulus[4], inverse[4], half[4];  // the share draw's modulus, 1 / modulus, and half of that
  // The share draw's quotient for draws below 2^31 by a 32-bit product: (draw x multiplier) >> (32 +
  // shift), the multiplier 2^(32 + shift) / modulus rounded up, 2^shift below the modulus and 2^(shift +
  // 1) at least it.
  EngUInt32 multiplier[4];
  int shift[4];
  float low[4], step[4];
  double segmentFirst[4][MAX_MIX_SEGMENTS];
  double segmentSteps[4][MAX_MIX_SEGMENTS];
  float segmentStepSize[4][MAX_MIX_SEGMENTS];
  int numSegments[4];
  bool usable = true;
};

// What a choice's cells share by spin class (lane k of a kind's sixteen): the side spin weight's class
// part (g, or the weight itself in fixed where g is 0), the classes the top spin weight drops whatever
// the side one, those the side one can drop, and the weight rows (null for row 0, weight 1).
struct WideCellSetup
{
  float g[CELL_ROW] = {}, fixed[CELL_ROW] = {};
  EngUInt16 computed = 0;    // g != 0: the weight is summed from the cell
  EngUInt16 topDropped = 0;  // dropped by the top spin weight
  EngUInt16 needsSide = 0;   // dropped when the side spin weight is not allowed
  const EngInt8* sideSpin = nullptr;
  const EngInt8* sideRow = nullptr;
  const EngInt8* depthRow = nullptr;
};

// A path's kernels. Each gives the plain loop's results bit for bit; a false return hands the work to
// the plain loop (for its log lines, or a NaN whose first-found place counts).
struct Kernels
{
  // The scores of a stretch: lane l's run of WIDE_RUN candidates from first + l x stride on, drawn from
  // lanes[l], which is left where the run ends (where the lane's next run begins). last: the lane and
  // run of the choice's last candidate (lane x WIDE_RUN + run) when it lies in this stretch, the burst
  // then going on after its draws; -1 otherwise. Runs past the last candidate are scored too (their
  // room is there: CANDIDATE_ROOM), of no candidate.
  void (*scoreStretch)(const WideShareTables& k, EngMiscRandBurst& burst, EngUInt64 lanes[WIDE_LANES],
                       const CandidateTerms& terms, int first, int stride, int last, float* score);
  // The side cells of one kind and target side (permit and outcome at its spin class 0): the kept
  // classes into *kept, their side weights into x and side spin terms into s (CELL_ROW each). ofTarget:
  // the side weight's row sum of the target alone (0 without a row). False when the plain loop must
  // take the row (a broken sum to log).
  bool (*sideCells)(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float a, float ox,
                    float ofTarget, float spinMultiplier, float* x, float* s, EngUInt32* kept);
  // The depth cells of one kind and target depth: the permitted classes into *permitted, their depth
  // weights into y.
  bool (*depthCells)(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float oy,
                     float ofTarget, float* y, EngUInt32* permitted);
  // Lists one target's candidates, its pairs `both`, from position n on; the position after them. The
  // rows x, s, y by cell (CELL_ROW to a kind), or in pair order where the path has pairRow.
  int (*listTarget)(EngUInt64 both, EngUInt8 target, const float* x, const float* s, const float* y, int n,
                    EngUInt8* targets, CandidateTerms& terms);
  // The lowest of n scores (false when one is no number).
  bool (*lowest)(const float* score, int n, float* lowest);
  // score -= lowest + 0.01 for n scores.
  void (*shift)(float* score, int n, float lowest);
  // The highest and the lowest positive score (0 and infinity without one).
  void (*positiveRange)(const float* score, int n, float* highest, float* lowest);
  // Each positive score gains its target's add (add has room for 16 past the last target's).
  void (*addByTarget)(float* score, const EngUInt8* target, int n, const float* add);
  // The positions of the scores above 0 (and at least threshold, when given) in order; their count.
  int (*list)(const float* score, int n, const float* threshold, int* list);
  // Every serve's factor (0 where not possible), the possible serves by bit (sixteen to a chunk), the
  // highest factor and its count; false when a possible serve's factor is NaN.
  bool (*serveFactors)(const ServesGrid& grid, const float* fabc, const float fd[SERVE_D], float s, float* factor,
                       EngUInt16* possible, float* best, int* numBest);
  // The n-th (from 0) possible serve whose factor is best; -1 without one.
  int (*serveOfBest)(const float* factor, const EngUInt16* possible, float best, int n);
  // A row of terms by cell into pair order (pair p's at p, PAIR_ROW in all), for the path's listTarget.
  void (*pairRow)(const float* row, float* pairs);
};

// Kernel calls of each path (COMPUTER_PATH_*) on this thread: the path tests' proof that a comparison
// ran the path's own code, not the plain loop beside itself (which matches every bit). A thread's own
// count, so that no cache line goes from thread to thread; one add a call of a whole kernel.
constinit inline thread_local EngUInt64 t_kernelRuns[COMPUTER_NUM_PATHS] = {};

// A kernel as its path's table holds it: counted, then run. (Its own linkage is the kernel's: a path's
// kernels have internal linkage, so no instance is shared between paths.)
template <int Path, auto Kernel>
struct CountedKernel;
template <int Path, typename Result, typename... Args, Result (*Kernel)(Args...)>
struct CountedKernel<Path, Kernel>
{
  static Result Run(Args... args)
  {
    ++t_kernelRuns[Path];
    return Kernel(args...);
  }
};

// The paths' kernels (each file's; used only where the processor has the instruction set).
extern const Kernels AVX512_KERNELS;
extern const Kernels AVX2_KERNELS;
extern const Kernels SSE4_KERNELS;
// Each path's kernels by its number (COMPUTER_PATH_*), null for the plain loops.
extern const Kernels* const PATH_KERNELS[COMPUTER_NUM_PATHS];

// The choice's gathering and listing, each by the path's kernel where it takes the work and by the
// plain loop otherwise (path all null: the plain loops alone, as the tests compare the paths with).
// What a choice's cells share by spin class, from its style and top spin weights.
WideCellSetup WideCellSetupOf(const PersonPlay& style, const float topWeight[GRID_SPIN_CLASSES], char mirrorX,
                              char mirrorY);
// One kind's side cells of a target side (permit and outcome at its spin class 0): the kept spin
// classes by bit, their side weights into x and side spin terms into s.
EngUInt32 SideCellsOf(const Kernels& path, const WideCellSetup& cells, const PersonPlay& style,
                      const float topWeight[GRID_SPIN_CLASSES], char mirrorX, char mirrorY, const EngUInt8* permit,
                      const EngInt32* outcome, float a, float ox, float* x, float* s);
// One kind's depth cells of a target depth: the permitted spin classes by bit, their depth weights into y.
EngUInt32 DepthCellsOf(const Kernels& path, const WideCellSetup& cells, const PersonPlay& style,
                       const EngUInt8* permit, const EngInt32* outcome, float e, float oy, float* y);
// Kernels::listTarget, the rows by cell for the plain loop.
int ListTargetOf(const Kernels& path, EngUInt64 both, EngUInt8 target, const float* x, const float* s, const float* y,
                 int n, EngUInt8* targets, CandidateTerms& terms);
// The scores of n listed candidates (terms) within the style's share ranges, from the generator's draws,
// the generator left after the last.
void ScoreCandidatesOf(const Kernels& path, const PersonPlay& style, const CandidateTerms& terms, int n, float* score);
// Every serve's factor (0 where not possible), the highest factor and its count, from the factors of
// the serves' first three dimensions together (fabc) and of the fourth (fd) and the risk taken (s). True
// when the path's kernels weighed them (the possible serves then by bit in possible, for ServeOfBestOf).
bool ServeFactorsOf(const Kernels& path, const ServesGrid& grid, const float* fabc, const float fd[SERVE_D], float s,
                    float* factor, EngUInt16* possible, float* best, int* numBest);
// The n-th (from 0) possible serve whose factor is best, -1 without one; wide: ServeFactorsOf's answer.
int ServeOfBestOf(const Kernels& path, bool wide, const ServesGrid& grid, const float* factor,
                  const EngUInt16* possible, float best, int n);

}  // namespace ComputerShotsPaths
