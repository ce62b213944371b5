// ComputerShots.cpp - the computer's choice of returns and serves and the velocities that play them.
//
// Sections
//   1. Tables
//   2. Incoming classes and play style
//   3. Weights
//   4. Choosing the return
//   5. Accuracy and errors
//   6. Computing the shot
//   7. Serves
#include "ComputerShots.h"

#include "BallCollisions.h"
#include "BallPath.h"
#include "ComputerBat.h"
#include "ComputerPowerSearch.h"
#include "ComputerShotsPaths.h"
#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchContext.h"
#include "SimulatedMatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace ComputerShotsPaths;

namespace
{
// Scratch of the calling thread's own, made on first use: the choices run on the main thread and on
// the workers of simulated rounds at once, and a thread's buffers on the heap cost the threads that
// never choose a shot (the renderer's, the sound's) nothing.
template <class T>
T& ThreadScratch()
{
  thread_local std::unique_ptr<T> scratch;
  if (!scratch)
    scratch = std::make_unique<T>();
  return *scratch;
}
}  // namespace

namespace
{
constexpr float HW = TABLE_HALF_WIDTH;
constexpr float HL = TABLE_HALF_LENGTH;
constexpr float R = BALL_RADIUS;

// ================================================================================================
// 1. Tables
// ================================================================================================

// Weight rows a play style names by number (signed bytes in the original tables).
constexpr EngInt8 SIDE_WEIGHT_ROWS[NUM_SIDE_WEIGHT_ROWS][6] = {
  {0, 0, 0, 0, 0, 0},    {2, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0},
  {0, 0, 0, 2, 0, 0},    {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 2}, {1, 0, 1, 0, 0, 0},
  {1, 0, 0, 0, 1, 0},    {0, 0, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1},
};
constexpr EngInt8 DEPTH_WEIGHT_ROWS[NUM_DEPTH_WEIGHT_ROWS][6] = {
  {0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0},
  {0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 2}, {1, 0, 1, 0, 0, 0},
  {0, 1, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0},
};
constexpr EngInt8 SIDE_SPIN_ROWS[NUM_SIDE_SPIN_ROWS][7] = {
  {0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0},
  {0, 0, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0}, {0, 0, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 2, 0, 0},
};
constexpr EngInt8 TOP_SPIN_ROWS[NUM_TOP_SPIN_ROWS][4] = {
  {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

constexpr float NOT_ALLOWED = COMPUTER_WEIGHT_NOT_ALLOWED;

// The serve choice's random redraw is bounded (it cannot end when the grid has no possible serve).
constexpr int MAX_REDRAWS = 2000;

// The serves grid's vertical speeds are retried in this order.
constexpr int SERVE_D_ORDER[SERVE_D] = {5, 4, 6, 3, 7, 2, 8, 1, 9, 0};

float RandomBetween(float lo, float hi) { return EngMiscRandFloatBetween(lo, hi, 0); }
float RandomBelow(float max) { return EngMiscRandFloat(max, 0); }

int KindIndex(int kind) { return std::clamp(kind, 1, NUM_SHOT_KINDS) - 1; }

// Half the weighted sum of a row; a sum outside 0..2 means a broken row.
float HalfOfSum(float sum, const char* fn)
{
  if (sum < 0.0f || sum > 2.0f)
  {
    DebugError(fn, "Weight array problem");
    return 0.0f;
  }
  return sum * 0.5f;
}

}  // namespace

const float COMPUTER_FORWARD_BASE[4] = {5.0892305f, 10.246015f, 6.5816116f, 5.0862355f};
const float COMPUTER_SPIN_CLASS_SIDE[GRID_SPIN_CLASSES] = {0, -1, 1, 0, -1, 1, 0, -1, 1, 0, -1, 1};
const float COMPUTER_SPIN_CLASS_TOP[GRID_SPIN_CLASSES] = {0, 0, 0, 1, 1, 1, -1, -1, -1, -0.5f, -0.5f, -0.5f};

const PersonRecord& ComputerPersonOf(const MatchContext* game, char bat)
{
  return PeopleGet(game->objects[bat == 1 ? 1 : 0].kind);
}

// ================================================================================================
// 2. Incoming classes and play style
// ================================================================================================

namespace
{
// The class of value over count ascending lower bounds; low / high set when clamped at an end.
int ClassOf(float value, const float* bounds, int count, int fallback, bool* low, bool* high)
{
  int n;
  if (value < bounds[0])
  {
    n = 0;
    *low = true;
  }
  else if (value >= bounds[count - 1])
  {
    n = count - 1;
    *high = true;
  }
  else
  {
    n = -1;
    for (int i = 0; i < count - 1; ++i)
      if (bounds[i] <= value && value < bounds[i + 1])
      {
        n = i;
        break;
      }
  }
  return n >= 0 && n < count ? n : fallback;
}
}  // namespace

void ComputerGPlayCalcFromIndexes(const EngVector* pos, int* ix, int* iy, int* iz, char* outside)
{
  const ReturnsGrid* grid = ComputerGridGet();
  *ix = 8;
  *iy = 10;
  *iz = 8;
  *outside = COMPUTER_INSIDE;
  if (!grid)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  float x = pos->x, y = pos->y;
  if (x < 0.0f)
  {
    DebugError(ENG_FN, "-ve X value");
    x = -x;
  }
  if (y < 0.0f)
  {
    DebugError(ENG_FN, "-ve Y value");
    y = -y;
  }
  bool lowX = false, highX = false, lowY = false, highY = false, lowZ = false, highZ = false;
  *ix = ClassOf(x, grid->sideBounds, GRID_SIDE_CLASSES, 8, &lowX, &highX);
  *iy = ClassOf(y, grid->depthBounds, GRID_DEPTH_CLASSES, 10, &lowY, &highY);
  *iz = ClassOf(pos->z, grid->heightBounds, GRID_HEIGHT_CLASSES, 8, &lowZ, &highZ);
  if (lowX || lowY || lowZ || highX || highY)
    *outside = COMPUTER_OUTSIDE_LOW;
  if (highZ)
    *outside = COMPUTER_OUTSIDE_HIGH;
}

int ComputerGPlayGetAiPlayNum(const MatchContext* game, char bat)
{
  const PersonRecord& p = ComputerPersonOf(game, bat);
  int sum = 0;
  for (const PersonPlay& play : p.plays)
    sum += play.chance;
  const int pick = sum > 0 ? EngMiscRand() % sum : 0;
  int from = 0;
  for (int s = 0; s < NUM_PLAY_STYLES; ++s)
  {
    if (pick >= from && pick < from + p.plays[s].chance)
      return s;
    from += p.plays[s].chance;
  }
  DebugError(ENG_FN, "Could not get play num");
  return 0;
}

// ================================================================================================
// 3. Weights
// ================================================================================================

namespace
{
// The weights' bodies, inlined into a choice's gathering (hundreds of cells a choice); fn names the
// public function for a broken row's log line, as its own ENG_FN would.
constexpr const char* X_WEIGHT_FN = "float ComputerWeightsCalcXWeight(int, float, float, float)";
constexpr const char* Y_WEIGHT_FN = "float ComputerWeightsCalcYWeight(int, float, float, float)";
constexpr const char* X_SPIN_WEIGHT_FN =
  "float ComputerWeightsCalcXSpinWeight(int, int, int, float, float, float, char, char)";

// The side weight's row sum up to its last two terms, which alone depend on the cell (A): row[0] u +
// row[1] (1 - u) + row[2] v + row[3] (1 - v) in that order, from the target (a) and the opponent (ox).
[[gnu::always_inline]] inline float XRowSumOfTarget(const EngInt8 row[6], float a, float ox)
{
  const float u = fabsf(a) / HW;
  const float v = std::min(1.0f, fabsf(a - ox) / (2.0f * HW));
  return row[0] * u + row[1] * (1.0f - u) + row[2] * v + row[3] * (1.0f - v);
}
// The cell's share w of the side weight; the depth weight's below.
[[gnu::always_inline]] inline float XWeightShareOfCell(float A, float ox) { return std::min(1.0f, fabsf(A - ox) / (3.0f * HW)); }

[[gnu::always_inline]] inline float YRowSumOfTarget(const EngInt8 row[6], float e, float oy)
{
  const float u = fabsf(e) / HL;
  const float v = std::min(1.0f, fabsf(e - oy) / (1.5f * HL));
  return row[0] * u + row[1] * (1.0f - u) + row[2] * v + row[3] * (1.0f - v);
}
[[gnu::always_inline]] inline float YWeightShareOfCell(float B, float oy) { return std::min(1.0f, fabsf(B - oy) / (2.0f * HL)); }

// A row sum from its target's part and the cell's share w (RowSum's order).
[[gnu::always_inline]] inline float RowSumOfCell(const EngInt8 row[6], float ofTarget, float w)
{
  return ofTarget + row[4] * w + row[5] * (1.0f - w);
}

[[gnu::always_inline]] inline float XWeightOf(int row, float a, float A, float ox, const char* fn)
{
  if (row == 0)
    return 1.0f;
  const EngInt8* r = SIDE_WEIGHT_ROWS[row];
  return HalfOfSum(RowSumOfCell(r, XRowSumOfTarget(r, a, ox), XWeightShareOfCell(A, ox)), fn);
}

[[gnu::always_inline]] inline float YWeightOf(int row, float e, float B, float oy, const char* fn)
{
  if (row == 0)
    return 1.0f;
  const EngInt8* r = DEPTH_WEIGHT_ROWS[row];
  return HalfOfSum(RowSumOfCell(r, YRowSumOfTarget(r, e, oy), YWeightShareOfCell(B, oy)), fn);
}

// What the side spin weight of spin class k takes from the class and the style alone: its side factor g
// (mirrored with the hit), or, when g is 0, the weight itself in *fixed.
[[gnu::always_inline]] inline float SideSpinFactorOf(int k, int sideSpinRow, int topSpinRow, char mirrorX, char mirrorY,
                                                     float* fixed)
{
  float g = 0.0f;
  if (k == 0)
    *fixed = sideSpinRow != 0 ? 0.0f : 1.0f;
  else if (k == 3 || k == 6 || k == 9 || (topSpinRow == 0 && k >= 3) ||
           ((topSpinRow == 3 || topSpinRow == 4) && (k == 4 || k == 5)) || ((topSpinRow == 1 || topSpinRow == 2) && k > 5))
    *fixed = NOT_ALLOWED;
  else
  {
    g = COMPUTER_SPIN_CLASS_SIDE[k];
    if (mirrorX)
      g = -g;
    if (mirrorY)
      g = -g;
    *fixed = 0.0f;
  }
  return g;
}

[[gnu::always_inline]] inline float XSpinWeightOf(int k, int sideSpinRow, int topSpinRow, float a, float A, float ox,
                                                  char mirrorX, char mirrorY, const char* fn)
{
  float fixed;
  const float g = SideSpinFactorOf(k, sideSpinRow, topSpinRow, mirrorX, mirrorY, &fixed);
  if (g == 0.0f)
    return fixed;
  const EngInt8* p = SIDE_SPIN_ROWS[sideSpinRow];
  const float m = fabsf(g);
  float sum = p[0] * m;
  sum += ((a >= 0.0f) == (g > 0.0f) ? p[1] : p[2]) * m;
  sum += ((a > ox && g > 0.0f) || (a < ox && g < 0.0f) ? p[3] : p[4]) * m;
  sum += ((A > ox && g > 0.0f) || (A < ox && g < 0.0f) ? p[5] : p[6]) * m;
  return HalfOfSum(sum, fn);
}
}  // namespace

float ComputerWeightsCalcXWeight(int row, float a, float A, float ox) { return XWeightOf(row, a, A, ox, X_WEIGHT_FN); }

float ComputerWeightsCalcYWeight(int row, float e, float B, float oy) { return YWeightOf(row, e, B, oy, Y_WEIGHT_FN); }

float ComputerWeightsCalcXSpinWeight(int k, int sideSpinRow, int topSpinRow, float a, float A, float ox,
                                     char mirrorX, char mirrorY)
{
  return XSpinWeightOf(k, sideSpinRow, topSpinRow, a, A, ox, mirrorX, mirrorY, X_SPIN_WEIGHT_FN);
}

float ComputerWeightsCalcZSpinWeight(int k, int sideSpinRow, int topSpinRow, float oy)
{
  if (k == 0)
    return topSpinRow != 0 ? 0.0f : 1.0f;
  if (k == 1 || k == 2)
    return NOT_ALLOWED;
  if (topSpinRow == 0)
    return NOT_ALLOWED;  // k > 2 here
  if ((topSpinRow == 3 || topSpinRow == 4) && k < 6)
    return NOT_ALLOWED;
  if ((topSpinRow == 1 || topSpinRow == 2) && (k < 3 || k > 5))
    return NOT_ALLOWED;
  if (sideSpinRow == 0 && (k == 4 || k == 5 || k == 7 || k == 8 || k == 10 || k == 11))
    return NOT_ALLOWED;
  const float top = COMPUTER_SPIN_CLASS_TOP[k];
  const float t = std::max(top, 0.0f), q = std::max(-top, 0.0f), d = fabsf(oy);
  const EngInt8* p = TOP_SPIN_ROWS[topSpinRow];
  float sum = p[0] * t;
  if (p[1] != 0 && d > HL)
    sum += (d - HL) * p[1] / (2.0f * HL) * t;
  sum += p[2] * q;
  if (p[3] != 0)
  {
    if (d < 0.75f * HL)
      sum += q;
    else if (d < 1.75f * HL)
      sum += q * (HL - (d - 0.75f * HL)) / HL * p[3];
  }
  return HalfOfSum(sum, ENG_FN);
}

// ================================================================================================
// 4. Choosing the return
// ================================================================================================

namespace
{
// The grid of the mixing draw that follows a share: 1 - (random between share and 1) is drawn as
// EngMiscRandFloatBetween(share, 1) draws it, so on EngMiscRandBelow's grid of 1 - share.
EngMiscRandBelow MixGridOf(float share) { return EngMiscRandBelow(share < 1.0f ? 1.0f - share : 0.0f); }

// A candidate's four weights (the spin weights already times the style's spin multiplier).
struct MixWeights
{
  float x, y, s, z;
};

bool TopSpinOnly(int k) { return k == 3 || k == 6 || k == 9; }
bool SideSpinOnly(int k) { return k == 1 || k == 2; }
// Which spin terms a spin class scores: 0 the top spin's alone, 1 the side spin's alone, 2 their mean.
int SpinTermOf(int k) { return TopSpinOnly(k) ? 0 : SideSpinOnly(k) ? 1 : 2; }

// A candidate is dropped when a weight its spin class needs is not allowed.
bool MixDropped(int k, float wS, float wZ)
{
  return TopSpinOnly(k) ? wZ == NOT_ALLOWED : SideSpinOnly(k) ? wS == NOT_ALLOWED : (wS == NOT_ALLOWED || wZ == NOT_ALLOWED);
}

// The score of a kept candidate from its four shares and their mixing values 1 - (random between share
// and 1), in the order side, depth, side spin, top spin: the mixed terms, then the kind's weight.
// spinTerm: SpinTermOf the candidate's spin class.
[[gnu::always_inline]] inline float MixScore(float kindWeight, const float share[4], const float mix[4], int spinTerm,
                                             const MixWeights& w)
{
  const float termX = mix[0] + share[0] * w.x;
  const float termY = mix[1] + share[1] * w.y;
  const float termS = mix[2] + share[2] * w.s;
  const float termZ = mix[3] + share[3] * w.z;
  // Picked from a table, not by branches: the spin classes of successive candidates follow no pattern.
  const float spin[3] = {termZ, termS, (termS + termZ) * 0.5f};
  return (termX + termY + 8.0f * spin[spinTerm]) * 100.0f * kindWeight;
}
}  // namespace

float ComputerGPlayScoreCandidate(const PersonPlay& style, const float shares[4], int c, int k, float a, float A,
                                  float e, float B, float ox, float oy, char mirrorX, char mirrorY)
{
  const float wS = ComputerWeightsCalcXSpinWeight(k, style.sideSpinRow, style.topSpinRow, a, A, ox, mirrorX, mirrorY);
  const float wZ = ComputerWeightsCalcZSpinWeight(k, style.sideSpinRow, style.topSpinRow, oy);
  if (MixDropped(k, wS, wZ))
    return COMPUTER_SCORE_DROPPED;
  const float wX = ComputerWeightsCalcXWeight(style.sideRow, a, A, ox);
  const float wY = ComputerWeightsCalcYWeight(style.depthRow, e, B, oy);
  float mix[4];
  for (int q = 0; q < 4; ++q)
  {
    const EngMiscRandBelow grid = MixGridOf(shares[q]);
    mix[q] = 1.0f - (shares[q] + grid());
  }
  const float m = style.spinMultiplier;
  return MixScore(style.kindWeight[c], shares, mix, SpinTermOf(k), {wX, wY, m * wS, m * wZ});
}

namespace
{
// What the draw of a share leads to, for every grid step it can land on: the share, and the grid of the
// mixing draw that follows it (MixGridOf). Worked out once for a style's share range and kept: a choice
// draws four shares and four mixings for each of up to thousands of candidates, and this turns the
// mixing's grid (a division and a double rounding) into a lookup.
struct ShareTable
{
  struct Step
  {
    float share;
    float mixStepSize;
    EngUInt32 mixModulus;  // 0: the mixing draws nothing
    EngUInt64 mixMagic;
  };
  // The steps whose mixings draw on one grid size (the grid coarsens as 1 - share grows): from step
  // first on, the mixing's grid has steps per unit (its modulus the truncated (1 - share) x steps) and
  // a step of stepSize.
  struct MixSegment
  {
    EngUInt32 first;
    float steps;
    float stepSize;
  };
  static constexpr int MAX_MIX_SEGMENTS = ComputerShotsPaths::MAX_MIX_SEGMENTS;

  float range[2];         // the style's range (the key, compared bit for bit)
  EngMiscRandBelow draw;  // the share's own draw: low + a value below high - low
  std::vector<Step> steps;  // by the draw's grid step; one (drawing nothing) for an empty range
  bool drawsTwice = true;   // the share and every mixing after it draw: two draws whatever the share
  // The mixing grids by segment of steps, and whether they give every step's grid (then a candidate's
  // draws can be worked out without looking up its steps: see ScoreCandidates).
  MixSegment segments[MAX_MIX_SEGMENTS] = {};
  int numSegments = 0;
  bool segmentsGiveGrids = true;

  explicit ShareTable(const float r[2]) : range{r[0], r[1]}, draw(r[1] > r[0] ? r[1] - r[0] : 0.0f)
  {
    steps.resize(draw.modulus ? draw.modulus : 1);
    drawsTwice = draw.modulus != 0;
    segmentsGiveGrids = draw.modulus < (1u << 24);  // every step an exact float
    for (EngUInt32 n = 0; n < steps.size(); ++n)
    {
      const float share = range[0] + (draw.modulus ? float(n) * draw.stepSize : 0.0f);
      const EngMiscRandBelow mix = MixGridOf(share);
      steps[n] = {share, mix.stepSize, mix.modulus, mix.magic};
      drawsTwice = drawsTwice && mix.modulus != 0;
      if (numSegments == 0 || mix.stepSize != segments[numSegments - 1].stepSize)
      {
        if (numSegments == MAX_MIX_SEGMENTS)
          segmentsGiveGrids = false;
        else
          segments[numSegments++] = {n, mix.steps, mix.stepSize};
      }
      segmentsGiveGrids = segmentsGiveGrids && mix.modulus >= 2 &&
                          mix.modulus == EngUInt32(trunc(double(1.0f - share) * double(mix.steps)));
    }
  }
};

// 1 - (random between share and 1) for a share's step and the mixing's draw (when it draws).
float MixOf(const ShareTable::Step& st, int draw)
{
  return 1.0f - (st.share + (st.mixModulus ? float(EngMiscFastMod(EngUInt32(draw), st.mixMagic, st.mixModulus)) *
                                               st.mixStepSize
                                           : 0.0f));
}
// MixOf for a step whose mixing draws (mixModulus not 0), without asking.
[[gnu::always_inline]] inline float MixOfDrawn(const ShareTable::Step& st, int draw)
{
  return 1.0f - (st.share + float(EngMiscFastMod(EngUInt32(draw), st.mixMagic, st.mixModulus)) * st.mixStepSize);
}

// The tables of the ranges met lately, the calling thread's.
const ShareTable& ShareTableFor(const float range[2])
{
  // A game's two persons have five styles each, mostly sharing their ranges. At least the four of one
  // choice: a choice's tables are the last ones added, and the oldest goes first.
  constexpr size_t KEPT = 8;
  struct Kept
  {
    std::vector<std::unique_ptr<ShareTable>> tables;
  };
  std::vector<std::unique_ptr<ShareTable>>& tables = ThreadScratch<Kept>().tables;
  for (const auto& t : tables)
    if (std::memcmp(t->range, range, sizeof t->range) == 0)
      return *t;
  if (tables.size() >= KEPT)
    tables.erase(tables.begin());
  tables.push_back(std::make_unique<ShareTable>(range));
  return *tables.back();
}

// The (spin class, kind) pairs k x kinds + c of kind 0's spin classes set in `classes`; kind c's are
// these shifted by c.
constexpr EngUInt64 PairsOfSpinClasses(EngUInt32 classes)
{
  EngUInt64 pairs = 0;
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    if ((classes >> k) & 1u)
      pairs |= EngUInt64(1) << (k * GRID_KINDS);
  return pairs;
}

// The score of candidate c (see MixScore) from its shares and mixings.
[[gnu::always_inline]] inline float ScoreOf(const CandidateTerms& t, int c, const float share[4], const float mix[4])
{
  const int k = t.cell[c] % CELL_ROW, kind = t.cell[c] / CELL_ROW;
  return MixScore(t.kindWeight[kind], share, mix, t.spinTerm[k], {t.x[c], t.y[c], t.s[c], t.top[k]});
}

// ---- Candidates a stretch at a time ----------------------------------------------------------------
// The vector paths (ComputerShotsPaths.h) score a stretch of 64 candidates in eight lanes, each lane a
// run of eight candidates' draws stepped by itself from where its run begins in the sequence; the plain
// loop below works the draws out a stretch ahead instead.

// The processor's paths and the one in use: the highest it has that has been proved, or the one
// ZORVIK_CPU_PATH names (a lower one to measure it, or AVX-512 before its proof); ComputerSetCpuPath
// overrides both.
const char* const PATH_NAMES[COMPUTER_NUM_PATHS] = {"plain", "sse4", "avx2", "avx512"};

int BestPath()
{
  __builtin_cpu_init();  // perhaps asked while globals are set up, before the run-time library's own check
  // (__builtin_cpu_supports takes its feature's name as a literal.)
  const bool popcnt = __builtin_cpu_supports("popcnt"), fma = __builtin_cpu_supports("fma");
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
      popcnt && fma)
    return COMPUTER_PATH_AVX512;
  if (__builtin_cpu_supports("avx2") && popcnt && fma)
    return COMPUTER_PATH_AVX2;
  if (__builtin_cpu_supports("sse4.2") && popcnt)
    return COMPUTER_PATH_SSE4;
  return COMPUTER_PATH_PLAIN;
}

// The path the environment asks for, at most the processor's best; without one the best that has been
// proved (asked once, at the first choice).
int PathOfEnvironment()
{
  const int best = ComputerCpuPathBest();
  const char* text = getenv("ZORVIK_CPU_PATH");
  if (!text || !*text)
    return std::min(best, ComputerCpuPathProvedBest());
  for (int path = 0; path < COMPUTER_NUM_PATHS; ++path)
    if (strcmp(text, PATH_NAMES[path]) == 0)
    {
      if (path <= best)
        return path;
      DebugError(ENG_FN, "ZORVIK_CPU_PATH=%s is more than this processor has: %s runs", PATH_NAMES[path],
                 PATH_NAMES[best]);
      return best;
    }
  DebugError(ENG_FN, "ZORVIK_CPU_PATH=%.40s is none of plain, sse4, avx2, avx512: %s runs", text, PATH_NAMES[best]);
  return best;
}

std::atomic<int> g_pathSet{-1};  // ComputerSetCpuPath's, -1 for none

// The kernels of the path in use; null for the plain loops.
const Kernels* PathKernels() { return PATH_KERNELS[ComputerCpuPathInUse()]; }

// A choice's four share tables as the vector scoring needs them (ComputerShotsPaths.h).
WideShareTables WideShareTablesOf(const ShareTable* const tables[4])
{
  WideShareTables w;
  for (int q = 0; q < 4; ++q)
  {
    const ShareTable& t = *tables[q];
    w.usable = w.usable && t.drawsTwice && t.segmentsGiveGrids && t.draw.modulus >= 2;
    // A segment's mixing moduli fall as its shares grow: its first is its largest.
    for (int g = 0; g < t.numSegments; ++g)
      w.usable = w.usable && t.steps[t.segments[g].first].mixModulus < WIDE_MIX_MODULUS_LIMIT;
    w.modulus[q] = double(t.draw.modulus);
    w.inverse[q] = 1.0 / w.modulus[q];
    w.half[q] = w.inverse[q] * 0.5;
    // The product's error, draw x (multiplier - 2^(32 + shift) / modulus) / 2^(32 + shift), is below
    // 2^31 / 2^(32 + shift) <= 1 / modulus: never enough to carry the quotient on to the next integer.
    const EngUInt32 m = std::max(t.draw.modulus, 2u);
    w.shift[q] = std::bit_width(m - 1) - 1;
    w.multiplier[q] = EngUInt32(((EngUInt64(1) << (32 + w.shift[q])) + m - 1) / m);
    w.low[q] = t.range[0];
    w.step[q] = t.draw.stepSize;
    w.numSegments[q] = t.numSegments;
    for (int g = 0; g < t.numSegments; ++g)
    {
      w.segmentFirst[q][g] = double(t.segments[g].first);
      w.segmentSteps[q][g] = double(t.segments[g].steps);
      w.segmentStepSize[q][g] = t.segments[g].stepSize;
    }
  }
  return w;
}

// Scores n candidates from the generator's draws: each draws its four shares, then its four mixings,
// as far as their grids draw. Candidates drawing eight each go to the path's kernels where they can, a
// stretch at a time (the last one too however short); otherwise the draws are worked out a stretch of
// candidates ahead (see EngMiscRandBurst::Ahead) and the burst goes on from the last one taken.
void ScoreCandidates(const ShareTable* const tables[4], const CandidateTerms& terms, int n, float* score,
                     EngMiscRandBurst& burst, const Kernels* kernels)
{
  constexpr int STRETCH = 64;  // candidates
  struct Stretch
  {
    EngUInt64 states[STRETCH * DRAWS_PER_CANDIDATE];
    float share[STRETCH][4], mix[STRETCH][4];
    EngUInt32 at[STRETCH][4];
  };
  Stretch& scratch = ThreadScratch<Stretch>();
  EngUInt64* const states = scratch.states;
  // Each range's draw and steps in locals: the scores written cannot change them.
  const EngMiscRandBelow draw[4] = {tables[0]->draw, tables[1]->draw, tables[2]->draw, tables[3]->draw};
  const ShareTable::Step* const steps[4] = {tables[0]->steps.data(), tables[1]->steps.data(), tables[2]->steps.data(),
                                            tables[3]->steps.data()};
  const bool eightEach = tables[0]->drawsTwice && tables[1]->drawsTwice && tables[2]->drawsTwice &&
                         tables[3]->drawsTwice;
  const WideShareTables wide = WideShareTablesOf(tables);
  const bool vectors = kernels && kernels->scoreStretch && wide.usable;
  float (*const share)[4] = scratch.share;
  float (*const mix)[4] = scratch.mix;
  if (vectors && n > 0)
  {
    // Each lane a row of as many runs as there are stretches, begun where the row before it ends: the
    // lanes go on from one stretch to the next without jumping.
    static_assert(STRETCH == WIDE_STRETCH, "a whole stretch is drawn wide");
    static_assert((CANDIDATE_ROOM - 16) / WIDE_LANES * DRAWS_PER_CANDIDATE <= ENG_MISC_RAND_LANE_LONGEST,
                  "a lane's draws within the generator's jumps");
    const int stretches = (n + STRETCH - 1) / STRETCH, stride = stretches * WIDE_RUN;
    EngUInt64 lanes[WIDE_LANES];
    burst.LaneStarts(lanes, WIDE_LANES, stride * DRAWS_PER_CANDIDATE);
    const int lastLane = (n - 1) / stride, lastInLane = (n - 1) % stride;
    for (int s = 0; s < stretches; ++s)
    {
      const int last = lastInLane / WIDE_RUN == s ? lastLane * WIDE_RUN + lastInLane % WIDE_RUN : -1;
      kernels->scoreStretch(wide, burst, lanes, terms, s * WIDE_RUN, stride, last, score);
    }
    return;
  }
  for (int first = 0; first < n; first += STRETCH)
  {
    const int count = std::min(n - first, STRETCH);
    burst.Ahead(states, count * DRAWS_PER_CANDIDATE);
    if (eightEach)
    {
      // Every candidate takes eight draws: its draws are known, and the stretch goes in passes whose
      // candidates do not wait on each other (one candidate's lookups and remainders in turn would).
      EngUInt32 (*const at)[4] = scratch.at;
      for (int c = 0; c < count; ++c)
        for (int q = 0; q < 4; ++q)
          at[c][q] = draw[q].Step(EngMiscRandDrawOf(states[c * DRAWS_PER_CANDIDATE + q]));
      for (int c = 0; c < count; ++c)
        for (int q = 0; q < 4; ++q)
        {
          const ShareTable::Step& st = steps[q][at[c][q]];
          share[c][q] = st.share;
          mix[c][q] = MixOfDrawn(st, EngMiscRandDrawOf(states[c * DRAWS_PER_CANDIDATE + 4 + q]));
        }
      for (int c = 0; c < count; ++c)
        score[first + c] = ScoreOf(terms, first + c, share[c], mix[c]);
      burst.MoveTo(states[count * DRAWS_PER_CANDIDATE - 1]);
      continue;
    }
    int taken = 0;
    for (int m = first; m < first + count; ++m)
    {
      const ShareTable::Step* step[4];
      for (int q = 0; q < 4; ++q)
        step[q] = &steps[q][draw[q].modulus ? draw[q].Step(EngMiscRandDrawOf(states[taken++])) : 0];
      float share[4], mix[4];
      for (int q = 0; q < 4; ++q)
      {
        share[q] = step[q]->share;
        mix[q] = MixOf(*step[q], step[q]->mixModulus ? EngMiscRandDrawOf(states[taken++]) : 0);
      }
      score[m] = ScoreOf(terms, m, share, mix);
    }
    if (taken > 0)
      burst.MoveTo(states[taken - 1]);
  }
}

// The candidates of one choice, numbered in the order of the pick's count: kind fastest, then spin
// class, then depth class, then side class slowest. Only those the grid permits and the style allows
// are scored and listed (in that order). One choice at a time on a thread (ThreadScratch).
struct Candidates
{
  EngUInt8 target[CANDIDATE_ROOM];  // of candidate n: its target side i and depth j, as i * depths + j
  float score[CANDIDATE_ROOM];  // of candidate n
  int ok[CANDIDATE_ROOM];       // the positions of the good returns
  int seen[CANDIDATE_ROOM];
};
// A choice's candidates and their terms, the calling thread's.
struct ChoiceScratch
{
  Candidates candidates;
  CandidateTerms terms;
};

// The index of the candidate at position n (CandidateIndex): its target's and its cell's pair.
int CandidateAt(const Candidates& cand, const CandidateTerms& terms, int n)
{
  const int cell = terms.cell[n];
  return cand.target[n] * PAIRS + cell % CELL_ROW * GRID_KINDS + cell / CELL_ROW;
}
}  // namespace

// The choice's gathering and listing by the path's kernels or the plain loops (ComputerShotsPaths.h).
WideCellSetup ComputerShotsPaths::WideCellSetupOf(const PersonPlay& style, const float topWeight[GRID_SPIN_CLASSES],
                                                  char mirrorX, char mirrorY)
{
  WideCellSetup q;
  q.sideSpin = SIDE_SPIN_ROWS[style.sideSpinRow];
  q.sideRow = style.sideRow ? SIDE_WEIGHT_ROWS[style.sideRow] : nullptr;
  q.depthRow = style.depthRow ? DEPTH_WEIGHT_ROWS[style.depthRow] : nullptr;
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
  {
    q.g[k] = SideSpinFactorOf(k, style.sideSpinRow, style.topSpinRow, mirrorX, mirrorY, &q.fixed[k]);
    q.computed |= EngUInt16(q.g[k] != 0.0f) << k;
    // MixDropped(k, wS, wZ) split into its part without wS and the classes for which wS counts.
    q.topDropped |= EngUInt16(!SideSpinOnly(k) && topWeight[k] == NOT_ALLOWED) << k;
    q.needsSide |= EngUInt16(!TopSpinOnly(k)) << k;
  }
  return q;
}

EngUInt32 ComputerShotsPaths::SideCellsOf(const Kernels& path, const WideCellSetup& cells, const PersonPlay& style,
                                          const float topWeight[GRID_SPIN_CLASSES], char mirrorX, char mirrorY,
                                          const EngUInt8* permit, const EngInt32* outcome, float a, float ox, float* x,
                                          float* s)
{
  EngUInt32 kept = 0;
  if (path.sideCells &&
      path.sideCells(cells, permit, outcome, a, ox, cells.sideRow ? XRowSumOfTarget(cells.sideRow, a, ox) : 0.0f,
                     style.spinMultiplier, x, s, &kept))
    return kept;
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
  {
    if (!permit[k])
      continue;
    const float A = float(outcome[k]) * 0.001f;
    const float wS =
      XSpinWeightOf(k, style.sideSpinRow, style.topSpinRow, a, A, ox, mirrorX, mirrorY, X_SPIN_WEIGHT_FN);
    if (MixDropped(k, wS, topWeight[k]))
      continue;
    kept |= 1u << k;
    x[k] = XWeightOf(style.sideRow, a, A, ox, X_WEIGHT_FN);
    s[k] = style.spinMultiplier * wS;
  }
  return kept;
}

EngUInt32 ComputerShotsPaths::DepthCellsOf(const Kernels& path, const WideCellSetup& cells, const PersonPlay& style,
                                           const EngUInt8* permit, const EngInt32* outcome, float e, float oy, float* y)
{
  EngUInt32 permitted = 0;
  if (path.depthCells &&
      path.depthCells(cells, permit, outcome, oy, cells.depthRow ? YRowSumOfTarget(cells.depthRow, e, oy) : 0.0f, y,
                      &permitted))
    return permitted;
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
  {
    if (!permit[k])
      continue;
    permitted |= 1u << k;
    y[k] = YWeightOf(style.depthRow, e, float(outcome[k]) * 0.001f, oy, Y_WEIGHT_FN);
  }
  return permitted;
}

void ComputerShotsPaths::ScoreCandidatesOf(const Kernels& path, const PersonPlay& style, const CandidateTerms& terms,
                                           int n, float* score)
{
  // Each candidate draws its own four shares within the style's ranges, then its four mixing draws:
  // the spread of the shares is what sets the styles apart.
  const ShareTable* shareTable[4] = {&ShareTableFor(style.sideShare), &ShareTableFor(style.depthShare),
                                     &ShareTableFor(style.sideSpinShare), &ShareTableFor(style.topSpinShare)};
  EngMiscRandBurst burst;  // the scoring's draws; nothing else draws meanwhile
  ScoreCandidates(shareTable, terms, n, score, burst, &path);
}

int ComputerShotsPaths::ListTargetOf(const Kernels& path, EngUInt64 both, EngUInt8 target, const float* x,
                                     const float* s, const float* y, int n, EngUInt8* targets, CandidateTerms& terms)
{
  if (path.listTarget)
    return path.listTarget(both, target, x, s, y, n, targets, terms);
  for (; both; both &= both - 1)
  {
    const int cell = CELL_OF_PAIR[std::countr_zero(both)];
    targets[n] = target;
    terms.x[n] = x[cell];
    terms.y[n] = y[cell];
    terms.s[n] = s[cell];
    terms.cell[n++] = EngUInt8(cell);
  }
  return n;
}

namespace
{
constexpr int CandidateIndex(int i, int j, int k, int c)
{
  return ((i * GRID_TARGET_DEPTHS + j) * GRID_SPIN_CLASSES + k) * GRID_KINDS + c;
}
}  // namespace

const Kernels* const ComputerShotsPaths::PATH_KERNELS[COMPUTER_NUM_PATHS] = {nullptr, &SSE4_KERNELS, &AVX2_KERNELS,
                                                                                &AVX512_KERNELS};

int ComputerCpuPathBest()
{
  static const int best = BestPath();
  return best;
}

int ComputerCpuPathProvedBest() { return COMPUTER_AVX512_PROVED_FOR[0] ? COMPUTER_PATH_AVX512 : COMPUTER_PATH_AVX2; }

int ComputerCpuPathInUse()
{
  const int set = g_pathSet.load(std::memory_order_relaxed);
  if (set >= 0)
    return set;
  static const int chosen = PathOfEnvironment();
  return chosen;
}

const char* ComputerCpuPathName(int path)
{
  return path >= 0 && path < COMPUTER_NUM_PATHS ? PATH_NAMES[path] : "unknown";
}

int ComputerSetCpuPath(int path)
{
  const int before = ComputerCpuPathInUse();
  g_pathSet.store(std::clamp(path, int(COMPUTER_PATH_PLAIN), ComputerCpuPathBest()), std::memory_order_relaxed);
  return before;
}

void ComputerGPlayGetShotToPlay(MatchContext* game, char bat)
{
  const ReturnsGrid* grid = ComputerGridGet();
  if (!grid)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  MatchStateRecord& st = ComputerState(game);
  ComputerShotRecord& shot = st.shot[int(bat)];
  const PersonRecord& person = ComputerPersonOf(game, bat);

  // 1. The hit position, mirrored to x >= 0 and y >= 0 with the opponent.
  CompCalcsCheckPlayTypeSetupOk(game, bat);
  EngVector hit = st.classPosition[int(bat)][int(st.playType[int(bat)])];
  const Object& opponent = game->objects[1 - bat];
  float ox = opponent.position.x, oy = opponent.position.y;
  const char mirrorX = hit.x < 0.0f, mirrorY = hit.y < 0.0f;
  if (mirrorX)
  {
    hit.x = -hit.x;
    ox = -ox;
  }
  if (mirrorY)
  {
    hit.y = -hit.y;
    oy = -oy;
  }

  // 2. Incoming classes and the style.
  int ix, iy, iz;
  char outside;
  ComputerGPlayCalcFromIndexes(&hit, &ix, &iy, &iz, &outside);
  const PersonPlay& style = person.plays[ComputerGPlayGetAiPlayNum(game, bat)];

  // 3. Score every candidate the grid permits (and the style allows).
  ChoiceScratch& choice = ThreadScratch<ChoiceScratch>();
  Candidates& cand = choice.candidates;
  const float spinMultiplier = style.spinMultiplier;
  // The side part depends on (kind, target side, spin class) and the depth part on (kind, target depth,
  // spin class) only: their permissions and weighted terms are gathered once (this ball's rows of the
  // grid lie far apart), as bits over the (spin class, kind) pairs and terms by kind and spin class.
  // Mixing then walks the pairs that both a side and a depth class keep, lowest first: the pick's order.
  static_assert(PAIRS <= 64, "a class's pairs are one 64-bit word");
  // The terms by target, then kind, then spin class (CELL_ROW to a kind: a kind's cells are one vector).
  struct Rows
  {
    float sideX[GRID_TARGET_SIDES][GRID_KINDS * CELL_ROW], sideS[GRID_TARGET_SIDES][GRID_KINDS * CELL_ROW];
    float depthY[GRID_TARGET_DEPTHS][GRID_KINDS * CELL_ROW];
    // The same in pair order, for a path's listTarget that takes them so (Kernels::pairRow).
    float pairX[GRID_TARGET_SIDES][PAIR_ROW], pairS[GRID_TARGET_SIDES][PAIR_ROW], pairY[GRID_TARGET_DEPTHS][PAIR_ROW];
  };
  Rows& rows = ThreadScratch<Rows>();
  float (*const sideX)[GRID_KINDS * CELL_ROW] = rows.sideX;
  float (*const sideS)[GRID_KINDS * CELL_ROW] = rows.sideS;
  float (*const depthY)[GRID_KINDS * CELL_ROW] = rows.depthY;
  EngUInt64 sideKept[GRID_TARGET_SIDES] = {}, depthPermitted[GRID_TARGET_DEPTHS] = {};
  float topWeight[GRID_SPIN_CLASSES], topTerm[GRID_SPIN_CLASSES];
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
  {
    topWeight[k] = ComputerWeightsCalcZSpinWeight(k, style.sideSpinRow, style.topSpinRow, oy);
    topTerm[k] = spinMultiplier * topWeight[k];
  }
  // The path's kernels, each null where the plain loop runs.
  const Kernels none = {};
  const Kernels* kernels = PathKernels();
  const Kernels& path = kernels ? *kernels : none;
  const WideCellSetup cells = WideCellSetupOf(style, topWeight, mirrorX, mirrorY);
  for (int c = 0; c < GRID_KINDS; ++c)
  {
    for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    {
      const float a = float(grid->sideOutcomeOfTarget[i]) * 0.001f;
      float* x = sideX[i] + c * CELL_ROW;
      float* sp = sideS[i] + c * CELL_ROW;
      const int first = GridSideIndex(c, ix, iz, i, 0);
      const EngUInt32 kept = SideCellsOf(path, cells, style, topWeight, mirrorX, mirrorY, grid->sidePermit + first,
                                         grid->sideOutcome + first, a, ox, x, sp);
      sideKept[i] |= PairsOfSpinClasses(kept) << c;
    }
    for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    {
      const float e = float(grid->depthOutcomeOfTarget[j]) * 0.001f;
      float* y = depthY[j] + c * CELL_ROW;
      const int first = GridDepthIndex(c, iy, iz, j, 0);
      const EngUInt32 permitted =
        DepthCellsOf(path, cells, style, grid->depthPermit + first, grid->depthOutcome + first, e, oy, y);
      depthPermitted[j] |= PairsOfSpinClasses(permitted) << c;
    }
  }
  // What a spin class or a kind gives every candidate of it.
  CandidateTerms& terms = choice.terms;
  for (int k = 0; k < CELL_ROW; ++k)
  {
    terms.top[k] = k < GRID_SPIN_CLASSES ? topTerm[k] : 0.0f;
    terms.spinTerm[k] = k < GRID_SPIN_CLASSES ? SpinTermOf(k) : 0;
  }
  for (int c = 0; c < int(std::size(terms.kindWeight)); ++c)
    terms.kindWeight[c] = c < GRID_KINDS ? style.kindWeight[c] : 0.0f;
  static_assert(CandidateIndex(0, 1, 0, 0) == PAIRS, "a candidate's index: its target's times PAIRS plus its pair");
  // The rows a path's listTarget reads: by cell, or in pair order (those of classes keeping no pair are
  // never read).
  const float* listX[GRID_TARGET_SIDES];
  const float* listS[GRID_TARGET_SIDES];
  const float* listY[GRID_TARGET_DEPTHS];
  for (int i = 0; i < GRID_TARGET_SIDES; ++i)
  {
    listX[i] = path.pairRow ? rows.pairX[i] : sideX[i];
    listS[i] = path.pairRow ? rows.pairS[i] : sideS[i];
    if (path.pairRow && sideKept[i])
    {
      path.pairRow(sideX[i], rows.pairX[i]);
      path.pairRow(sideS[i], rows.pairS[i]);
    }
  }
  for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
  {
    listY[j] = path.pairRow ? rows.pairY[j] : depthY[j];
    if (path.pairRow && depthPermitted[j])
      path.pairRow(depthY[j], rows.pairY[j]);
  }
  int n = 0;
  for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
      n = ListTargetOf(path, sideKept[i] & depthPermitted[j], EngUInt8(i * GRID_TARGET_DEPTHS + j), listX[i], listS[i],
                       listY[j], n, cand.target, terms);
  ScoreCandidatesOf(path, style, terms, n, cand.score);

  // 4. Shift the scores so that the lowest is at most -0.01.
  if (n > 0)
  {
    float lowest;
    if (!path.lowest || !path.lowest(cand.score, n, &lowest))
      lowest = *std::min_element(cand.score, cand.score + n);
    if (lowest < 0.0f)
    {
      if (path.shift)
        path.shift(cand.score, n, lowest);
      else
        for (int m = 0; m < n; ++m)
          cand.score[m] -= lowest + 0.01f;
    }
  }

  // 5. A ball met outside the grid's classes: deep targets and the lifted kinds.
  if (outside != COMPUTER_INSIDE)
    for (int m = 0; m < n; ++m)
    {
      const int idx = CandidateAt(cand, terms, m);
      const int c = idx % GRID_KINDS, k = (idx / GRID_KINDS) % GRID_SPIN_CLASSES;
      const int j = (idx / (GRID_KINDS * GRID_SPIN_CLASSES)) % GRID_TARGET_DEPTHS;
      float f;
      if (outside == COMPUTER_OUTSIDE_LOW)
      {
        f = powf(float(j) / 9.0f, 7.0f) * (c == 2 ? 10.0f : c == 0 ? 0.1f : 1.0f);
        if (k > 5)
          f *= 0.01f;
      }
      else
        f = c == 0 ? 2.0f : c == 1 ? 1.5f : 1.0f;
      cand.score[m] *= f;
    }

  // 6. Aim bias towards the centre (above 0.5) or the lines (below).
  const float bias = RandomBetween(person.aimBias[0], person.aimBias[1]);
  if (bias != 0.5f)
  {
    const bool centre = bias > 0.5f;
    const float strength = fabsf(bias - 0.5f) * 2.0f;
    // The highest and lowest positive scores (0 and 0 without one): positive scores are never NaN or
    // zero, so their order does not matter and the loop needs no branch.
    float maxS = 0.0f, minS = std::numeric_limits<float>::infinity();
    if (path.positiveRange)
      path.positiveRange(cand.score, n, &maxS, &minS);
    else
      for (int m = 0; m < n; ++m)
      {
        const float s = cand.score[m];
        maxS = s > 0.0f && s > maxS ? s : maxS;
        minS = s > 0.0f && s < minS ? s : minS;
      }
    if (maxS == 0.0f)
      minS = 0.0f;
    float xs[GRID_TARGET_SIDES], ys[GRID_TARGET_DEPTHS];
    for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    {
      xs[i] = fabsf(grid->targetSide[i]) / HW;
      if (centre)
        xs[i] = 1.0f - xs[i];
    }
    for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    {
      const float y = fabsf(grid->targetDepth[j]) / HL;
      ys[j] = y > 0.8f ? (y - 0.8f) * 3.0f : (0.8f - y) * 2.0f;
      if (centre)
        ys[j] = 1.0f - ys[j];
    }
    const float gain = strength * (maxS - minS) * 0.4f;
    // The bias of each target, worked out once rather than per candidate (room for a path's addByTarget).
    float add[GRID_TARGET_SIDES * GRID_TARGET_DEPTHS + 16] = {};
    for (int i = 0; i < GRID_TARGET_SIDES; ++i)
      for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
        add[i * GRID_TARGET_DEPTHS + j] = (2.0f * ys[j] + 2.0f * xs[i]) * gain;
    if (path.addByTarget)
      path.addByTarget(cand.score, cand.target, n, add);
    else
      for (int m = 0; m < n; ++m)
      {
        const float s = cand.score[m];
        cand.score[m] = s > 0.0f ? s + add[cand.target[m]] : s;
      }
  }

  // 7. Good returns. With none every candidate counts as good, unscored (and so never seen). The lists
  // are written without branches: whether a score passes follows no pattern.
  int numOk = 0;
  float hi = 0.0f, lo = std::numeric_limits<float>::infinity();  // as in 6: of the positive scores
  if (path.list && path.positiveRange)
  {
    numOk = path.list(cand.score, n, nullptr, cand.ok);
    path.positiveRange(cand.score, n, &hi, &lo);
  }
  else
    for (int m = 0; m < n; ++m)
    {
      const float s = cand.score[m];
      const bool good = s > 0.0f;
      cand.ok[numOk] = m;
      numOk += good;
      hi = good && s > hi ? s : hi;
      lo = good && s < lo ? s : lo;
    }
  const bool noneGood = numOk == 0;
  if (noneGood)
    lo = 0.0f;

  // 8. Vision: the share of the best that the person considers.
  float fraction = RandomBetween(style.vision[0], style.vision[1]);
  SimulateGetCompPlayMult(game, bat, &fraction);
  const float threshold = lo + (hi - lo) * fraction;
  int numSeen = 0;
  if (path.list)
    numSeen = path.list(cand.score, n, &threshold, cand.seen);  // the good ones at least at the threshold
  else
    for (int m = 0; m < numOk; ++m)
    {
      cand.seen[numSeen] = cand.ok[m];
      numSeen += cand.score[cand.ok[m]] >= threshold;
    }

  // 9. The pick.
  int pick = -1;
  if (numSeen > 0)
    pick = CandidateAt(cand, terms, cand.seen[EngMiscRand() % numSeen]);
  else if (noneGood)
    pick = EngMiscRand() % GRID_NUM_CANDIDATES;
  else
    pick = CandidateAt(cand, terms, cand.ok[numOk == 1 ? 0 : EngMiscRand() % numOk]);
  const int c = pick % GRID_KINDS, k = (pick / GRID_KINDS) % GRID_SPIN_CLASSES;
  const int j = (pick / (GRID_KINDS * GRID_SPIN_CLASSES)) % GRID_TARGET_DEPTHS;
  const int i = pick / (GRID_KINDS * GRID_SPIN_CLASSES * GRID_TARGET_DEPTHS);

  // 10, 11. Kind, target and accuracies.
  int kind = c + 1;
  if (outside == COMPUTER_OUTSIDE_HIGH && kind == 3)
    kind = 2;
  const float a = float(grid->sideOutcomeOfTarget[i]) * 0.001f, e = float(grid->depthOutcomeOfTarget[j]) * 0.001f;
  EngVector target{grid->targetSide[i], grid->targetDepth[j], R};
  shot.kind = char(kind);
  // How hard the shot is follows from how far it goes: from the hit (in the same mirrored frame) to
  // where the target's ball lands, as a rally shot's difficulty is judged. Measured from the aim point
  // instead, the distance was never more than 5 % of the target and no person's side or depth accuracy
  // changed anything.
  float accuracy = ComputerGPlayGetShotAccuracy(&person.acc, &hit, a, e, char(kind));
  float incoming = ComputerIncomingAccuracy(game, bat);
  SimulateGetCompPlayMult(game, bat, &accuracy);
  SimulateGetCompPlayMult(game, bat, &incoming);
  shot.targetAccuracy = accuracy;
  shot.incomingAccuracy = incoming;
  target.x *= 0.95f;
  target.y *= 0.95f;
  target.z *= 0.95f;

  // 12. Spins.
  float sideAmount = 0.0f, topAmount = 0.0f;
  if (EngMiscRand() % 10 <= style.spinChance && style.sideSpin[1] > 0.0f)
  {
    sideAmount = RandomBetween(style.sideSpin[0], style.sideSpin[1]);
    SimulateGetCompPlayMult(game, bat, &sideAmount);
    sideAmount *= person.spinMultiplier;
  }
  if (EngMiscRand() % 10 <= style.spinChance && style.topSpin[1] > 0.0f)
  {
    topAmount = RandomBetween(style.topSpin[0], style.topSpin[1]);
    SimulateGetCompPlayMult(game, bat, &topAmount);
    topAmount *= person.spinMultiplier;
  }
  float side = grid->spin[k].side * sideAmount;
  const float top = grid->spin[k].top * topAmount;

  // 13. Back from the mirrored frame.
  if (mirrorX)
    target.x = -target.x;
  if (mirrorY)
  {
    target.y = -target.y;
    side = -side;
  }
  shot.target = target;
  shot.spins = {side, 0.0f, top};
  game->vars.spinInput[int(bat)] = EngVector{side, 0.0f, top};
}

// ================================================================================================
// 5. Accuracy and errors
// ================================================================================================

float ComputerGPlayGetShotAccuracy(const PersonAcc* acc, const EngVector* target, float sideRef, float depthRef,
                                   char kind)
{
  const ComputerGridTables& w = ComputerGridGetTables();
  float a = sideRef, e = depthRef;
  const float aa = fabsf(a), ae = fabsf(e);
  if ((aa > HW && aa < 1.2f * HW) || (ae > HL && ae < 1.2f * HL))
  {
    a = std::clamp(a, -HW, HW);
    e = std::clamp(e, -HL, HL);
  }
  const float dx = fabsf(target->x - a), dy = fabsf(target->y - e);
  const float m =
    dx >= w.sideErrorStart ? 1.0f - (1.0f - acc->side) * (std::min(dx, w.sideErrorEnd) - w.sideErrorStart) / w.sideErrorRange
                           : 1.0f;
  const float u = dy >= w.depthErrorStart
                    ? 1.0f - (1.0f - acc->depth) * (std::min(dy, w.depthErrorEnd) - w.depthErrorStart) / w.depthErrorRange
                    : 1.0f;
  const float ee = fabsf(e);
  const float shortBall =
    ee <= w.shortBall ? 1.0f - ((1.0f - std::max(ee, 0.0f) / w.shortBall) * 0.5f + 0.5f) * (1.0f - acc->shortBall) : 1.0f;
  float edge = acc->edge;
  if (edge >= 0.2f)
    edge -= 0.2f;
  auto edgeFactor = [&](float margin) {
    return margin >= 0.0f && margin <= w.edgeMargin ? 1.0f - (1.0f - margin / w.edgeMargin) * (1.0f - edge) : 1.0f;
  };
  const float result = u * m * shortBall * (acc->kind[KindIndex(kind == 0 ? 3 : kind)] * 0.5f + 0.5f) *
                       edgeFactor(HW - fabsf(a)) * edgeFactor(HL - fabsf(e));
  if (result < 0.0f)
    DebugError(ENG_FN, "Got -ve return value");
  return result;
}

float ComputerIncomingAccuracy(const MatchContext* game, char bat)
{
  const MatchStateRecord& st = ComputerState(game);
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const ComputerGridTables& w = ComputerGridGetTables();
  const int type = std::clamp(int(st.playType[int(bat)]), 0, COMPUTER_NUM_HIT_CLASSES - 1);
  const float s = fabsf(st.classVelocity[int(bat)][type].y);
  float d = 1.0f;
  if (s >= w.serveSpeedStart)
    d = 1.0f - (1.0f - person.fastBallFactor) * (std::min(s, w.serveSpeedEnd) - w.serveSpeedStart) / w.serveSpeedRange;
  const EngVector spin = bat == 0 ? game->vars.hitSpin2 : game->vars.hitSpin;  // the opponent's last hit
  const float h = fabsf(spin.x) + fabsf(spin.z);
  if (h > 0.0f)
    d *= 1.0f - (1.0f - person.spinBallFactor) * std::min(h, w.serveSpinEnd) / w.serveSpinRange;
  return d;
}

float ComputerScaleBySkill(float skill, float value, char plain)
{
  if (skill == 0.5f)
    return value;
  if (skill > 0.5f)
    return 1.0f - (1.0f - 2.0f * (skill - 0.5f)) * (1.0f - value);
  if (plain)
    return 2.0f * skill * value;
  return value < 0.7f ? value : 0.7f + (value - 0.7f) * 2.0f * skill;
}

void ComputerAddAimError(const MatchContext* game, char bat, char kind, EngVector* velocity)
{
  const ComputerShotRecord& shot = ComputerState(game).shot[int(bat)];
  const PersonRecord& person = ComputerPersonOf(game, bat);
  const float q = (1.0f - (1.0f - shot.targetAccuracy) * 0.08f) * (person.acc.kind[KindIndex(kind)] * 0.2f + 0.8f) *
                  (1.0f - (1.0f - shot.incomingAccuracy) * 0.16f);
  const float e = 2.0f * (1.0f - ComputerScaleBySkill(person.acc.skill, q, 0));
  velocity->x += EngMiscRandFloat(e, 1);
  velocity->y += EngMiscRandFloat(e, 1);
}

// ================================================================================================
// 6. Computing the shot
// ================================================================================================

float ComputerReturnVerticalSpeed(const MatchContext* game, int kind, float z)
{
  const float own = game->physics.shotVerticalSpeed[KindIndex(kind) + 1];
  if (!(z < COMPUTER_LIFT_BELOW))  // also a height that is no number
    return own;
  // Rising from z to the top the kind's own shot would reach from COMPUTER_LIFT_BELOW.
  return sqrtf(own * own + 2.0f * BALL_GRAVITY * (COMPUTER_LIFT_BELOW - z));
}

namespace
{
// A return's velocity from `from` to `to` with the spins given (x side, z top), launched upwards as the
// kind is from that height; false when not found.
bool SearchReturn(MatchContext* game, int kind, const EngVector& from, const EngVector& to, EngVector spins,
                  EngVector* velocity)
{
  EngVector endVelocity, endSpins;
  float peak;
  return ComputerCalcShotPowerUsingZdir(game, 0, -1, ComputerReturnVerticalSpeed(game, kind, from.z), &from, &to,
                                        &spins, velocity, &endVelocity, &endSpins, &peak, 0) != 0;
}
}  // namespace

void ComputerCalcShot(MatchContext* game, char bat)
{
  if (game->vars.countdown != 0)
    return;
  MatchStateRecord& st = ComputerState(game);
  ComputerShotRecord& shot = st.shot[int(bat)];
  const PersonRecord& person = ComputerPersonOf(game, bat);
  CompCalcsCheckPlayTypeSetupOk(game, bat);
  const int type = st.playType[int(bat)];
  const EngVector from = st.classPosition[int(bat)][type];

  // The flights searched below, side by side: the shot's, its plain versions' and the late-swing kind's.
  int kind = KindIndex(shot.kind) + 1;
  {
    const float vz = ComputerReturnVerticalSpeed(game, kind, from.z);
    const float next = ComputerReturnVerticalSpeed(game, std::min(kind + 1, 3), from.z);
    const float speeds[3] = {vz, vz, next}, topSpins[3] = {shot.spins.z, 0.0f, 0.0f};
    ComputerPlanReturnFlights(game, from.z, speeds, topSpins, kind < 3 ? 3 : 2);
  }

  // 1, 2. The shot itself; a kind that cannot reach is tried once as the next lifted kind.
  EngVector velocity{};
  if (!SearchReturn(game, kind, from, shot.target, shot.spins, &velocity) && kind < 3)
    SearchReturn(game, ++kind, from, shot.target, shot.spins, &velocity);
  shot.kind = char(kind);
  shot.shotVelocity = velocity;
  ComputerAddAimError(game, bat, char(kind), &shot.shotVelocity);
  ComputerSetMoveWait(game, bat, 0, 0);
  st.reactionWait[int(bat)] = 0;
  ComputerSetReactionWait(game, bat);

  // 3. The target moved towards the lines by the person's adjustment.
  const float adjust = RandomBetween(person.adjust[0], person.adjust[1]);
  EngVector adjusted = shot.target;
  if (fabsf(adjusted.x) > 0.7f * HW)
    adjusted.x *= (1.0f - adjust) * 0.7f + 0.3f;
  const float ay = fabsf(adjusted.y);
  if (ay < 0.5f * HL)
    adjusted.y *= adjust * 0.5f + 1.0f;
  else if (ay < 0.7f * HL)
    adjusted.y *= adjust * 0.4f + 1.0f;
  else if (ay < 0.9f * HL)
    adjusted.y *= adjust * 0.2f + 1.0f;

  // 4, 5. Without spin: straight, the late-swing kinds, plain.
  SearchReturn(game, kind, from, adjusted, {}, &shot.straightVelocity);
  shot.kind2Velocity = {};
  shot.kind3Velocity = {};
  if (kind == 1)
    SearchReturn(game, 2, from, adjusted, {}, &shot.kind2Velocity);
  else if (kind == 2)
    SearchReturn(game, 3, from, adjusted, {}, &shot.kind3Velocity);
  const bool spun = shot.spins.x != 0.0f || shot.spins.z != 0.0f;
  if (spun)
    SearchReturn(game, kind, from, shot.target, {}, &shot.plainVelocity);
  else
    shot.plainVelocity = shot.straightVelocity;

  // 6. Their errors.
  ComputerAddAimError(game, bat, char(kind), &shot.straightVelocity);
  if (kind == 1)
    ComputerAddAimError(game, bat, 2, &shot.kind2Velocity);
  else if (kind == 2)
    ComputerAddAimError(game, bat, 3, &shot.kind3Velocity);
  ComputerAddAimError(game, bat, char(kind), &shot.plainVelocity);

  // 7, 8. Swing bases and aim targets.
  const float towards = game->objects[int(bat)].position.y > 0.0f ? -1.0f : 1.0f;
  shot.classHeight = st.classHeight[int(bat)][type];
  shot.forwardBase = COMPUTER_FORWARD_BASE[kind] * towards;
  shot.forwardBase2 = COMPUTER_FORWARD_BASE[2] * towards;
  shot.forwardBase3 = COMPUTER_FORWARD_BASE[3] * towards;
  shot.aimTarget[0] = shot.shotVelocity.x;
  shot.aimTarget[1] = shot.shotVelocity.y - shot.forwardBase;
  shot.aimCurrent[0] = shot.aimCurrent[1] = 0.0f;
  shot.spinCurrent[0] = shot.spinCurrent[1] = 0.0f;
  st.angleReady[int(bat)] = 0;
  st.spinsReady[int(bat)] = 0;
  ComputerSetTurnRates(game, bat, 0);
  st.shotChosen[int(bat)] = 1;
}

// ================================================================================================
// 7. Serves
// ================================================================================================

namespace
{
// The preference factor of each class of one dimension: 2 (1 - |value - W| / range) around a wanted
// value W drawn within the person's (low, high) fractions of the dimension's range.
void DimensionFactors(const float* values, int count, float first, float range, const float pref[2], float* out)
{
  const float wanted = first + range * pref[0] + RandomBelow(range * (pref[1] - pref[0]));
  for (int n = 0; n < count; ++n)
    out[n] = range != 0.0f ? 2.0f * (1.0f - fabsf(values[n] - wanted) / range) : 1.0f;
}
}  // namespace

bool ComputerShotsPaths::ServeFactorsOf(const Kernels& path, const ServesGrid& grid, const float* fabc,
                                        const float fd[SERVE_D], float s, float* factor, EngUInt16* possible,
                                        float* best, int* numBest)
{
  // The path's kernels weigh the serves sixteen at a time where it has them (both, or neither).
  if (path.serveFactors && path.serveOfBest && path.serveFactors(grid, fabc, fd, s, factor, possible, best, numBest))
    return true;
  float high = 0.0f;  // in locals: the factors written cannot change them
  int count = 0;
  for (int idx = 0; idx < SERVE_RECORDS; ++idx)
  {
    const ServeRecord& serve = grid.serves[idx];
    factor[idx] = 0.0f;
    if (!serve.possible)
      continue;
    float f = fabc[idx / SERVE_D] * fd[idx % SERVE_D];
    if (serve.risk > s && serve.risk != 0.0f)
      f *= 2.0f * (1.0f - std::min(0.75f, serve.risk - s) / 0.75f);
    factor[idx] = f;
    if (count == 0 || f > high)
    {
      high = f;
      count = 1;
    }
    else if (f == high)
      ++count;
  }
  *best = high;
  *numBest = count;
  return false;
}

int ComputerShotsPaths::ServeOfBestOf(const Kernels& path, bool wide, const ServesGrid& grid, const float* factor,
                                      const EngUInt16* possible, float best, int n)
{
  if (wide)
    return path.serveOfBest(factor, possible, best, n);
  for (int idx = 0; idx < SERVE_RECORDS; ++idx)
    if (grid.serves[idx].possible && factor[idx] == best && n-- == 0)
      return idx;
  return -1;
}

void ComputerG2PlayGetGrid2Entry(MatchContext* game, char bat, int* a, int* b, int* c, int* d)
{
  *a = *b = *c = *d = 0;
  const ServesGrid* grid = ComputerGrid2Get();
  if (!grid)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  const PersonRecord& person = ComputerPersonOf(game, bat);
  // (The choice does not depend on the end the bat serves from: no mirroring is needed.)
  float fa[SERVE_A], fb[SERVE_B], fc[SERVE_C], fd[SERVE_D];
  DimensionFactors(grid->a, SERVE_A, grid->a[0], grid->a[SERVE_A - 1] - grid->a[0], &person.servePrefs[0], fa);
  DimensionFactors(grid->b, SERVE_B, grid->b[0], grid->b[SERVE_B - 1] - grid->b[0], &person.servePrefs[2], fb);
  const float c1 = fabsf(grid->c[1]);
  DimensionFactors(grid->c, SERVE_C, -c1, 2.0f * c1, &person.servePrefs[4], fc);
  DimensionFactors(grid->d, SERVE_D, grid->d[0], grid->d[SERVE_D - 1] - grid->d[0], &person.servePrefs[6], fd);
  const float s = RandomBelow(person.serveRisk) * 0.75f;

  // Every possible serve's factor; the highest wins, equal ones are chosen among at random.
  struct Serves
  {
    float factor[SERVE_RECORDS];
    EngUInt16 possible[SERVE_CHUNKS];
  };
  Serves& serves = ThreadScratch<Serves>();
  float* const factor = serves.factor;
  EngUInt16* const possible = serves.possible;
  float fabc[SERVE_A * SERVE_B * SERVE_C];
  for (int ia = 0, n = 0; ia < SERVE_A; ++ia)
    for (int ib = 0; ib < SERVE_B; ++ib)
      for (int ic = 0; ic < SERVE_C; ++ic)
        fabc[n++] = fa[ia] * fb[ib] * fc[ic];
  float best = 0.0f;
  int numBest = 0;
  const Kernels none = {};
  const Kernels* kernels = PathKernels();
  const Kernels& path = kernels ? *kernels : none;
  const bool wide = ServeFactorsOf(path, *grid, fabc, fd, s, factor, possible, &best, &numBest);
  if (numBest > 0)
  {
    const int bestIndex = ServeOfBestOf(path, wide, *grid, factor, possible, best, EngMiscRand() % numBest);
    if (bestIndex >= 0)
    {
      *d = bestIndex % SERVE_D;
      *c = (bestIndex / SERVE_D) % SERVE_C;
      *b = (bestIndex / (SERVE_D * SERVE_C)) % SERVE_B;
      *a = bestIndex / (SERVE_D * SERVE_C * SERVE_B);
      return;
    }
    DebugError(ENG_FN, "Factor selection error");
  }
  if (numBest == 0)
    DebugError(ENG_FN, "No highest factors");
  DebugError(ENG_FN, "     picking random serve...");
  for (int tries = 0; tries < MAX_REDRAWS; ++tries)
  {
    *a = EngMiscRand() % SERVE_A;
    *b = EngMiscRand() % SERVE_B;
    *c = EngMiscRand() % SERVE_C;
    *d = EngMiscRand() % SERVE_D;
    if (grid->serves[ServeIndex(*a, *b, *c, *d)].possible)
      return;
  }
  DebugError(ENG_FN, "[%d] *** picked an NON OK serve *** %d %d %d %d", int(bat), *a, *b, *c, *d);
}

void ComputerChooseServe(MatchContext* game, char bat)
{
  const ServesGrid* grid = ComputerGrid2Get();
  MatchStateRecord& st = ComputerState(game);
  int a, b, c, d;
  ComputerG2PlayGetGrid2Entry(game, bat, &a, &b, &c, &d);
  EngVector start{EngMiscRandFloat(0.75f * HW, 1), grid ? grid->a[a] : HL + 0.2f, grid ? grid->b[b] : 0.2f};
  if (game->objects[int(bat)].position.y < 0.0f)
    start.y = -start.y;
  st.serveStart[int(bat)] = start;
  const int indexes[4] = {a, b, c, d};
  std::copy(indexes, indexes + 4, st.serveIndexes[int(bat)]);
}

void ComputerServeTarget(MatchContext* game, char bat, EngVector* target, EngVector* spins)
{
  const float* f = ComputerPersonOf(game, bat).serveValues;
  const Object& receiver = game->objects[1 - bat];
  const float rx = receiver.position.x;

  // Side: away from the receiver, or either way.
  float x = (HW - R) * (f[3] + RandomBelow(f[4] - f[3]));
  if (f[5] > RandomBelow(1.0f))
    x = rx >= 0.0f ? -fabsf(x) : fabsf(x);
  else
    x *= float(EngMiscRandSign());

  // Side spin: curling away from the receiver, or either way.
  float side = (f[7] + RandomBelow(f[8] - f[7])) * game->physics.shotInputLimitX;
  if (f[6] > RandomBelow(1.0f))
    side = rx > x ? -fabsf(side) : fabsf(side);
  else
    side *= float(EngMiscRandSign());

  // Depth: short against a receiver far back, long against one close to the table.
  const float dLow = 0.7f * HL * f[0] + 0.3f * HL - R, dHigh = 0.7f * HL * f[1] + 0.3f * HL - R;
  float depth = 0.7f * HL * (f[0] + RandomBelow(f[1] - f[0])) + 0.3f * HL - R;
  if (f[2] > RandomBelow(1.0f))
  {
    if (fabsf(receiver.position.y) > 1.3f * HL)
      depth = std::max(dLow, 0.7f * depth < 0.3f * HL ? 0.3f * HW : 0.7f * depth);
    else
      depth = std::min({dHigh, HL - R, 1.3f * depth});
  }
  const bool serverAtPositiveY = game->objects[int(bat)].position.y > 0.0f;
  *target = {x, serverAtPositiveY ? -depth : depth, R};
  *spins = {side, 0.0f, 0.0f};
}

bool ComputerG2PlayGetServePower(MatchContext* game, char bat, int a, int b, int c, int d, EngVector* target,
                                 EngVector* velocity, EngVector* spins)
{
  const ServesGrid* grid = ComputerGrid2Get();
  if (!grid)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  a = std::clamp(a, 0, SERVE_A - 1);
  b = std::clamp(b, 0, SERVE_B - 1);
  c = std::clamp(c, 0, SERVE_C - 1);
  d = std::clamp(d, 0, SERVE_D - 1);
  if (!grid->serves[ServeIndex(a, b, c, d)].possible)
    DebugError(ENG_FN, "Serve passed in is not ok");
  const EngVector from = ComputerState(game).serveStart[int(bat)];
  auto search = [&](int speedClass, const EngVector& to) {
    EngVector s = *spins, endVelocity, endSpins;
    float peak;
    const bool ok = ComputerCalcShotPowerUsingZdir(game, 1, -1, grid->d[speedClass], &from, &to, &s, velocity,
                                                   &endVelocity, &endSpins, &peak, 0) != 0;
    *spins = s;
    return ok;
  };
  if (search(d, *target))
    return true;
  EngVector ground = *target;
  ground.z = 0.0f;
  if (search(d, ground))
    return true;
  const int at = int(std::find(SERVE_D_ORDER, SERVE_D_ORDER + SERVE_D, d) - SERVE_D_ORDER);
  for (int n = 1; n < SERVE_D; ++n)
    if (search(SERVE_D_ORDER[(at + n) % SERVE_D], *target))
      return true;
  DebugError(ENG_FN, "Couldn't get good serve");
  return false;
}

void ComputerCalcServe(MatchContext* game, char bat)
{
  MatchStateRecord& st = ComputerState(game);
  ComputerShotRecord& shot = st.shot[int(bat)];
  EngVector target, spins, velocity{};
  ComputerServeTarget(game, bat, &target, &spins);
  const int* idx = st.serveIndexes[int(bat)];
  ComputerG2PlayGetServePower(game, bat, idx[0], idx[1], idx[2], idx[3], &target, &velocity, &spins);
  shot.target = target;
  shot.shotVelocity = velocity;
  shot.aimTarget[0] = velocity.x;
  shot.aimTarget[1] = velocity.y;
  shot.spins = {spins.x, 0.0f, spins.z};
  shot.spinCurrent[0] = shot.spinCurrent[1] = 0.0f;
}

