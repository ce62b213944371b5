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
#include "EngDebug.h"
#include "EngRandom.h"
#include "MatchContext.h"
#include "SimulatedMatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <memory>
#include <vector>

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
  static constexpr int MAX_MIX_SEGMENTS = 4;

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

// The draws one candidate takes at most: four shares and four mixings.
constexpr int DRAWS_PER_CANDIDATE = 8;

// A choice's (spin class, kind) pairs and where their terms lie.
constexpr int PAIRS = GRID_SPIN_CLASSES * GRID_KINDS;
constexpr int CELL_ROW = 16;  // a kind's spin classes, padded to a vector
constexpr __mmask16 SPIN_CLASS_LANES = (1u << GRID_SPIN_CLASSES) - 1;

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
// Where a pair's terms lie in a target's row of the gathered terms: kind c's spin class k at c x
// CELL_ROW + k.
constexpr std::array<EngUInt8, PAIRS> CELL_OF_PAIR = [] {
  std::array<EngUInt8, PAIRS> cell{};
  for (int pair = 0; pair < PAIRS; ++pair)
    cell[pair] = EngUInt8(pair % GRID_KINDS * CELL_ROW + pair / GRID_KINDS);
  return cell;
}();

// A choice's lists of candidates have room for a whole stretch of scores (WideScoreStretch) and for a
// vector of 16 written past their last entry (WideList, WideListTarget).
constexpr int CANDIDATE_ROOM = (GRID_NUM_CANDIDATES + 63) / 64 * 64 + 16;

// What the scoring needs of the kept candidates, by candidate: the side, depth and side spin weights
// (the spin weight already times the style's spin multiplier) and the candidate's cell (its kind and
// spin class, as CELL_OF_PAIR gives them); and by spin class and kind, what a candidate takes from
// them alone: the top spin weight (times the multiplier), which spin terms count (0 top spin alone, 1
// side spin alone, 2 both) and the kind's weight. One choice at a time on a thread (ThreadScratch).
struct CandidateTerms
{
  float x[CANDIDATE_ROOM], y[CANDIDATE_ROOM], s[CANDIDATE_ROOM];
  EngUInt8 cell[CANDIDATE_ROOM];
  float top[CELL_ROW];
  EngInt32 spinTerm[CELL_ROW];
  float kindWeight[8];  // room for a vector of eight
};

// The score of candidate c (see MixScore) from its shares and mixings.
float ScoreOf(const CandidateTerms& t, int c, const float share[4], const float mix[4])
{
  const int k = t.cell[c] % CELL_ROW, kind = t.cell[c] / CELL_ROW;
  return MixScore(t.kindWeight[kind], share, mix, t.spinTerm[k], {t.x[c], t.y[c], t.s[c], t.top[k]});
}

// ---- Candidates eight at a time ------------------------------------------------------------------
// Where the processor has AVX-512, a stretch of 64 candidates is drawn in eight lanes, each lane a run of
// eight candidates' draws stepped by itself from where its run begins in the sequence (see
// EngMiscRandBurst::LaneStarts): the lanes do not wait on each other, and no step goes through memory.
// Lane by lane the same integer and IEEE single-precision operations as the scalar draws (GCC's generic
// vectors; no fused multiply-adds), so the same bits. Remainders are worked out in double precision,
// where every value involved is an integer below 2^53 and so exact (there alone fused multiply-adds
// serve: their one rounding can only bring a quotient's estimate closer).
constexpr int WIDE_LANES = 8;
constexpr int WIDE_RUN = 8;  // candidates per lane
constexpr int WIDE_STRETCH = WIDE_LANES * WIDE_RUN;
typedef EngUInt64 WideStates __attribute__((vector_size(8 * WIDE_LANES)));
typedef double WideReals __attribute__((vector_size(8 * WIDE_LANES)));
typedef float WideFloats __attribute__((vector_size(4 * WIDE_LANES)));
typedef EngInt32 WideIntegers __attribute__((vector_size(4 * WIDE_LANES)));
typedef EngUInt32 WideCells __attribute__((vector_size(4 * WIDE_LANES)));

#define WIDE_TARGET "avx512f,avx512dq,avx512vl,popcnt,fma"
bool WideSupported()
{
  __builtin_cpu_init();  // asked while globals are set up, perhaps before the run-time library's own check
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("fma");
}
bool g_wideDraws = WideSupported();

// A choice's four share tables as the wide draws need them; usable when every candidate takes eight
// draws and every table's mixing grids follow from its segments, with moduli of at least 2 (so a
// quotient below 2^31 for the truncation to 32-bit integers).
struct WideShareTables
{
  double modulus[4], inverse[4], half[4];
  float low[4], step[4];  // the share of step n: low + n x step
  // Segments' first steps and steps per unit as doubles: a lane's step is compared, and its mixing's
  // modulus worked out, in double precision (every step and step count is exact in both).
  double segmentFirst[4][ShareTable::MAX_MIX_SEGMENTS];
  double segmentSteps[4][ShareTable::MAX_MIX_SEGMENTS];
  float segmentStepSize[4][ShareTable::MAX_MIX_SEGMENTS];
  int numSegments[4];
  bool usable = true;

  explicit WideShareTables(const ShareTable* const tables[4])
  {
    for (int q = 0; q < 4; ++q)
    {
      const ShareTable& t = *tables[q];
      usable = usable && t.drawsTwice && t.segmentsGiveGrids && t.draw.modulus >= 2;
      modulus[q] = double(t.draw.modulus);
      inverse[q] = 1.0 / modulus[q];
      half[q] = inverse[q] * 0.5;
      low[q] = t.range[0];
      step[q] = t.draw.stepSize;
      numSegments[q] = t.numSegments;
      for (int g = 0; g < t.numSegments; ++g)
      {
        segmentFirst[q][g] = double(t.segments[g].first);
        segmentSteps[q][g] = double(t.segments[g].steps);
        segmentStepSize[q][g] = t.segments[g].stepSize;
      }
    }
  }
};

// A value in every lane (a scalar added to an empty vector, GCC's way, is an addition it must carry out:
// x + 0 is not x for x = -0).
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline WideReals WideSplat(double value)
{
  return (WideReals)_mm512_set1_pd(value);
}

// Floats widened to doubles (exactly), in one instruction: GCC's own conversion of eight goes in halves.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline WideReals WideWidened(const WideFloats& value)
{
  return (WideReals)_mm512_maskz_cvtps_pd(__mmask8(0xff), (__m256)value);
}

// The integer part of values 0 .. 2^53 (as a conversion to 64-bit integers and back gives it).
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline WideReals WideTruncated(const WideReals& value)
{
  constexpr int TRUNCATE = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  return (WideReals)_mm512_maskz_roundscale_pd(__mmask8(0xff), (__m512d)value, TRUNCATE);
}

// draw % modulus lane by lane (EngMiscFastMod's result) for draws below 2^31 and moduli 2 .. 2^31 - 1,
// inverse = 1 / modulus to within 2^-50 of it and half = inverse / 2: the truncated draw / modulus +
// 1 / (2 modulus) is the true quotient plus a fraction within 1 / (2 modulus) .. 1 - 1 / (2 modulus),
// and the errors (below 2^-18 / modulus, one rounding of the fused estimate) cannot carry it past an
// integer. The quotient times the modulus is an integer at most the draw: the remainder is exact.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline void WideRemainders(const WideReals& draw,
                                                                            const WideReals& modulus,
                                                                            const WideReals& inverse,
                                                                            const WideReals& half, WideReals* remainder)
{
  const __m512d quotient =
    (__m512d)WideTruncated((WideReals)_mm512_fmadd_pd((__m512d)draw, (__m512d)inverse, (__m512d)half));
  *remainder = (WideReals)_mm512_fnmadd_pd(quotient, (__m512d)modulus, (__m512d)draw);
}

// draw % modulus lane by lane as WideRemainders gives it, for moduli that differ by lane: by a division,
// for draws below 2^31 and moduli 1 .. 2^31 - 1. The rounded draw / modulus cannot reach the next
// integer: a quotient that is none lies at least 1 / modulus below it, and its rounding moves it by at
// most 2^-53 of itself, below 2^-22 / modulus. Truncated, it is the true quotient, and the remainder is
// exact. (Measured, one division per vector costs less than working out each lane's inverse.)
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline WideReals WideRemaindersByDivision(const WideReals& draw,
                                                                                           const WideReals& modulus)
{
  const __m512d quotient = (__m512d)WideTruncated(draw / modulus);
  return (WideReals)_mm512_fnmadd_pd(quotient, (__m512d)modulus, (__m512d)draw);
}

// The next draw of every lane (EngMiscRandStep), as exact doubles.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline void WideDraw(WideStates* x, WideReals* draw)
{
  WideStates s = *x;
  EngMiscRandAdvance(s);
  *x = s;
  // Below 2^31: each is its own double.
  const WideStates d = (s * ENG_MISC_RAND_MULTIPLIER) >> 33;
  *draw = (WideReals)_mm512_maskz_cvtepu64_pd(__mmask8(0xff), (__m512i)d);
}

// An 8 x 8 block transposed in place: row r becomes column r.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline void WideTranspose(WideFloats v[8])
{
  typedef EngInt32 Picks __attribute__((vector_size(32)));
  WideFloats pairs[8], quads[8];
  for (int h = 0; h < 4; ++h)
  {
    pairs[2 * h] = __builtin_shuffle(v[2 * h], v[2 * h + 1], Picks{0, 8, 1, 9, 2, 10, 3, 11});
    pairs[2 * h + 1] = __builtin_shuffle(v[2 * h], v[2 * h + 1], Picks{4, 12, 5, 13, 6, 14, 7, 15});
  }
  // pairs[2h] holds columns 0..3 of rows 2h, 2h + 1 (interleaved), pairs[2h + 1] columns 4..7.
  for (int g = 0; g < 2; ++g)
    for (int half = 0; half < 2; ++half)
    {
      const WideFloats& a = pairs[4 * g + half];
      const WideFloats& b = pairs[4 * g + 2 + half];
      quads[4 * g + 2 * half] = __builtin_shuffle(a, b, Picks{0, 1, 8, 9, 2, 3, 10, 11});
      quads[4 * g + 2 * half + 1] = __builtin_shuffle(a, b, Picks{4, 5, 12, 13, 6, 7, 14, 15});
    }
  // quads[4g + j] holds columns 2j, 2j + 1 of rows 4g .. 4g + 3.
  for (int j = 0; j < 4; ++j)
  {
    v[2 * j] = __builtin_shuffle(quads[j], quads[4 + j], Picks{0, 1, 2, 3, 8, 9, 10, 11});
    v[2 * j + 1] = __builtin_shuffle(quads[j], quads[4 + j], Picks{4, 5, 6, 7, 12, 13, 14, 15});
  }
}

// Each lane's state a stretch's draws on (EngMiscRandJump lane by lane: a 4-bit piece's sixteen shares
// are two vectors, picked from by a permute). The next stretch's lanes begin there when every candidate
// takes eight draws, and need not wait for the burst to be stepped through this one and then for its
// seven jumps one after another (EngMiscRandBurst::LaneStarts).
[[gnu::target(WIDE_TARGET)]] void WideJumpStretch(EngUInt64 states[WIDE_LANES])
{
  static const EngMiscRandJump jump(WIDE_STRETCH * DRAWS_PER_CANDIDATE);
  WideStates x;
  std::memcpy(&x, states, sizeof x);
  __m512i r = _mm512_setzero_si512();
  for (int n = 0; n < 16; ++n)
  {
    const __m512i piece = (__m512i)((x >> (4 * n)) & 15);
    r = _mm512_xor_si512(r, _mm512_permutex2var_epi64(_mm512_loadu_si512(jump.piece[n]), piece,
                                                      _mm512_loadu_si512(jump.piece[n] + 8)));
  }
  _mm512_storeu_si512(states, r);
}

// The scores of the WIDE_STRETCH candidates from first on, drawn from the burst (which goes on after
// them); starts: where the stretch's lanes begin (the first stretch's from EngMiscRandBurst::LaneStarts),
// left where the next stretch's begin. Shares and mixings are worked out as the tables' steps were:
// share = low + float(step) x step size; the mixing's grid from 1 - share (its modulus the truncated
// (1 - share) x steps per unit); mixing = 1 - (share + float(draw % modulus) x its step size). Steps
// are below 2^24 (ShareTable), so exact floats. The score is MixScore's, lane by lane.
// A stretch of count < WIDE_STRETCH candidates is drawn whole, the burst going on after the last
// candidate's draws; the scores past it are of no candidate (their room is there: CANDIDATE_ROOM).
[[gnu::target(WIDE_TARGET)]] void WideScoreStretch(const WideShareTables& k, EngMiscRandBurst& burst,
                                                   EngUInt64 starts[WIDE_LANES], const CandidateTerms& terms,
                                                   int first, int count, float* score)
{
  WideStates x;
  std::memcpy(&x, starts, sizeof x);
  WideJumpStretch(starts);
  // The tables looked up by spin class (two vectors) and kind.
  WideFloats top[2], kindWeights;
  WideIntegers spinTerms[2];
  std::memcpy(top, terms.top, sizeof top);
  std::memcpy(spinTerms, terms.spinTerm, sizeof spinTerms);
  std::memcpy(&kindWeights, terms.kindWeight, sizeof kindWeights);
  static_assert(sizeof top == sizeof terms.top && sizeof spinTerms == sizeof terms.spinTerm &&
                  sizeof kindWeights == sizeof terms.kindWeight,
                "whole vectors");
  // The stretch's terms by run: lane l's run is the row of candidates first + l x WIDE_RUN on,
  // transposed, a run's eight lanes lie side by side. The cells go as bytes of one 64-bit word a lane.
  static_assert(WIDE_RUN == 8 && WIDE_LANES == 8, "an 8 x 8 transposition");
  WideFloats byLane[3][WIDE_LANES];
  for (int l = 0; l < WIDE_LANES; ++l)
  {
    std::memcpy(&byLane[0][l], terms.x + first + l * WIDE_RUN, sizeof(WideFloats));
    std::memcpy(&byLane[1][l], terms.y + first + l * WIDE_RUN, sizeof(WideFloats));
    std::memcpy(&byLane[2][l], terms.s + first + l * WIDE_RUN, sizeof(WideFloats));
  }
  for (WideFloats* t : byLane)
    WideTranspose(t);
  WideStates cells;
  std::memcpy(&cells, terms.cell + first, sizeof cells);
  // The last candidate: its lane and run.
  const int lastLane = (count - 1) / WIDE_RUN, lastRun = (count - 1) % WIDE_RUN;
  WideStates atLast = x;
  WideFloats byRun[WIDE_RUN];
  for (int r = 0; r < WIDE_RUN; ++r)
  {
    WideReals draw[4], modulus[4];
    WideFloats shares[4], stepSize[4];
    for (int q = 0; q < 4; ++q)
      WideDraw(&x, &draw[q]);
    for (int q = 0; q < 4; ++q)
    {
      WideReals at;
      WideRemainders(draw[q], WideSplat(k.modulus[q]), WideSplat(k.inverse[q]), WideSplat(k.half[q]), &at);
      shares[q] = k.low[q] + __builtin_convertvector(at, WideFloats) * k.step[q];
      // The segment of each lane's step, picked by masks (the steps' comparisons in double precision).
      __m512d stepsPerUnit = _mm512_set1_pd(k.segmentSteps[q][0]);
      __m256 size = _mm256_set1_ps(k.segmentStepSize[q][0]);
      for (int g = 1; g < k.numSegments[q]; ++g)
      {
        const __mmask8 in = _mm512_cmp_pd_mask((__m512d)at, _mm512_set1_pd(k.segmentFirst[q][g]), _CMP_GE_OQ);
        stepsPerUnit = _mm512_mask_blend_pd(in, stepsPerUnit, _mm512_set1_pd(k.segmentSteps[q][g]));
        size = _mm256_mask_blend_ps(in, size, _mm256_set1_ps(k.segmentStepSize[q][g]));
      }
      stepSize[q] = (WideFloats)size;
      modulus[q] = WideTruncated(WideWidened(1.0f - shares[q]) * (WideReals)stepsPerUnit);
    }
    WideFloats mixes[4];
    for (int q = 0; q < 4; ++q)
    {
      WideReals d;
      WideDraw(&x, &d);
      const WideReals remainder = WideRemaindersByDivision(d, modulus[q]);
      mixes[q] = 1.0f - (shares[q] + __builtin_convertvector(remainder, WideFloats) * stepSize[q]);
    }
    // The top spin's term, the spin terms and the kind's weight are looked up by the lanes' cells.
    WideFloats w[4] = {byLane[0][r], byLane[1][r], byLane[2][r]};
    const WideCells cell = (WideCells)_mm512_maskz_cvtepi64_epi32(__mmask8(0xff), (__m512i)((cells >> (8 * r)) & 0xff));
    const WideCells k = cell % CELL_ROW, kind = cell / CELL_ROW;
    w[3] = __builtin_shuffle(top[0], top[1], k);
    const WideIntegers spinTerm = __builtin_shuffle(spinTerms[0], spinTerms[1], k);
    const WideFloats kindWeight = __builtin_shuffle(kindWeights, kind);
    const WideFloats termX = mixes[0] + shares[0] * w[0];
    const WideFloats termY = mixes[1] + shares[1] * w[1];
    const WideFloats termS = mixes[2] + shares[2] * w[2];
    const WideFloats termZ = mixes[3] + shares[3] * w[3];
    const WideFloats spin = spinTerm == 0 ? termZ : spinTerm == 1 ? termS : (termS + termZ) * 0.5f;
    byRun[r] = (termX + termY + 8.0f * spin) * 100.0f * kindWeight;
    if (r == lastRun)
      atLast = x;
  }
  // byRun[r][l] is candidate first + l x WIDE_RUN + r's: transposed, each lane's run is a row of eight.
  WideTranspose(byRun);
  for (int l = 0; l < WIDE_LANES; ++l)
    std::memcpy(score + first + l * WIDE_RUN, &byRun[l], sizeof byRun[l]);
  burst.MoveTo(atLast[lastLane]);
}

// Scores n candidates from the generator's draws: each draws its four shares, then its four mixings,
// as far as their grids draw. Stretches of candidates drawing eight each go wide where they can, the
// last one too however short (WideScoreStretch, each stretch's lanes jumped on from the one before);
// otherwise the draws are worked out a stretch of candidates ahead (see EngMiscRandBurst::Ahead) and
// the burst goes on from the last one taken.
void ScoreCandidates(const ShareTable* const tables[4], const CandidateTerms& terms, int n, float* score,
                     EngMiscRandBurst& burst)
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
  const WideShareTables wide(tables);
  float (*const share)[4] = scratch.share;
  float (*const mix)[4] = scratch.mix;
  static_assert(STRETCH == WIDE_STRETCH, "a whole stretch is drawn wide");
  EngUInt64 laneStarts[WIDE_LANES];
  if (g_wideDraws && wide.usable)
    burst.LaneStarts(laneStarts, WIDE_LANES, WIDE_RUN * DRAWS_PER_CANDIDATE);
  for (int first = 0; first < n; first += STRETCH)
  {
    const int count = std::min(n - first, STRETCH);
    if (g_wideDraws && wide.usable)
    {
      WideScoreStretch(wide, burst, laneStarts, terms, first, count, score);
      continue;
    }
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
          mix[c][q] = MixOf(st, EngMiscRandDrawOf(states[c * DRAWS_PER_CANDIDATE + 4 + q]));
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

// ---- The scores' passes sixteen at a time ------------------------------------------------------
// Where the wide draws are on, the passes over a choice's scores (the lowest, the aim bias, the good
// and the seen returns) go sixteen candidates at a time: the same comparisons and single-precision
// operations on each score as the plain loops, and minima and maxima taken over values whose order
// cannot change them, so the same bits. A candidate past the last is masked out.
constexpr int WIDE_PASS = 16;

[[gnu::target(WIDE_TARGET)]] inline __mmask16 WideLive(int m, int n)
{
  return n - m >= WIDE_PASS ? __mmask16(0xffff) : __mmask16((1u << (n - m)) - 1u);
}

// The lowest and the highest of a vector's sixteen values (none a NaN, so their order does not matter).
[[gnu::target(WIDE_TARGET)]] inline float WideLowestOf(__m512 v)
{
  alignas(64) float t[WIDE_PASS];
  _mm512_store_ps(t, v);
  return *std::min_element(t, t + WIDE_PASS);
}
[[gnu::target(WIDE_TARGET)]] inline float WideHighestOf(__m512 v)
{
  alignas(64) float t[WIDE_PASS];
  _mm512_store_ps(t, v);
  return *std::max_element(t, t + WIDE_PASS);
}

// The lowest of n scores; false (nothing set) when one is no number: then the plain loop's first-found
// lowest is the one that counts.
[[gnu::target(WIDE_TARGET)]] bool WideLowest(const float* score, int n, float* lowest)
{
  __m512 low = _mm512_set1_ps(std::numeric_limits<float>::infinity());
  __mmask16 unordered = 0;
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const __mmask16 live = WideLive(m, n);
    const __m512 s = _mm512_maskz_loadu_ps(live, score + m);
    unordered |= _mm512_mask_cmp_ps_mask(live, s, s, _CMP_UNORD_Q);
    low = _mm512_mask_min_ps(low, live, low, s);
  }
  if (unordered)
    return false;
  *lowest = WideLowestOf(low);
  return true;
}

// score -= lowest + 0.01 for n scores.
[[gnu::target(WIDE_TARGET)]] void WideShift(float* score, int n, float lowest)
{
  const __m512 by = _mm512_set1_ps(lowest + 0.01f);
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const __mmask16 live = WideLive(m, n);
    _mm512_mask_storeu_ps(score + m, live, _mm512_sub_ps(_mm512_maskz_loadu_ps(live, score + m), by));
  }
}

// The highest and the lowest positive score (0 and infinity without one).
[[gnu::target(WIDE_TARGET)]] void WidePositiveRange(const float* score, int n, float* highest, float* lowest)
{
  __m512 hi = _mm512_setzero_ps(), lo = _mm512_set1_ps(std::numeric_limits<float>::infinity());
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const __mmask16 live = WideLive(m, n);
    const __m512 s = _mm512_maskz_loadu_ps(live, score + m);
    const __mmask16 positive = _mm512_mask_cmp_ps_mask(live, s, _mm512_setzero_ps(), _CMP_GT_OQ);
    hi = _mm512_mask_max_ps(hi, positive, hi, s);
    lo = _mm512_mask_min_ps(lo, positive, lo, s);
  }
  *highest = WideHighestOf(hi);
  *lowest = WideLowestOf(lo);
}

// Each positive score gains its target's add. The list goes through the targets in order, so sixteen
// candidates' targets mostly lie within sixteen of the first one's: their adds are then picked from
// those sixteen by a permute, and gathered only when they spread wider. add: room for 16 past the last
// target's.
[[gnu::target(WIDE_TARGET)]] void WideAddByTarget(float* score, const EngUInt8* target, int n, const float* add)
{
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const __mmask16 live = WideLive(m, n);
    const __m512 s = _mm512_maskz_loadu_ps(live, score + m);
    const __mmask16 positive = _mm512_mask_cmp_ps_mask(live, s, _mm512_setzero_ps(), _CMP_GT_OQ);
    // Whole 16 bytes (the list has room): a target past the last is not looked up.
    const __m512i at =
      _mm512_maskz_cvtepu8_epi32(live, _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + m)));
    const int first = target[m];
    const __m512i within = _mm512_sub_epi32(at, _mm512_set1_epi32(first));
    const __m512 gain =
      _mm512_mask_cmp_epu32_mask(live, within, _mm512_set1_epi32(WIDE_PASS), _MM_CMPINT_NLT)
        ? _mm512_mask_i32gather_ps(_mm512_setzero_ps(), positive, at, add, 4)
        : _mm512_maskz_permutexvar_ps(positive, within, _mm512_loadu_ps(add + first));
    _mm512_mask_storeu_ps(score + m, positive, _mm512_add_ps(s, gain));
  }
}

// The positions of the scores above 0 (and at least threshold, when given) in order into list; their
// count.
[[gnu::target(WIDE_TARGET)]] int WideList(const float* score, int n, const float* threshold, int* list)
{
  int count = 0;
  const __m512 zero = _mm512_setzero_ps();
  const __m512 least = threshold ? _mm512_set1_ps(*threshold) : zero;
  __m512i at = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const __mmask16 live = WideLive(m, n);
    const __m512 s = _mm512_maskz_loadu_ps(live, score + m);
    __mmask16 in = _mm512_mask_cmp_ps_mask(live, s, zero, _CMP_GT_OQ);
    if (threshold)
      in = _mm512_mask_cmp_ps_mask(in, s, least, _CMP_GE_OQ);
    _mm512_storeu_si512(list + count, _mm512_maskz_compress_epi32(in, at));
    count += std::popcount(unsigned(in));
    at = _mm512_add_epi32(at, _mm512_set1_epi32(WIDE_PASS));
  }
  return count;
}

// ---- The grid's cells sixteen at a time ---------------------------------------------------------
// A kind's cells of one target side (or depth) lie side by side by spin class: where the wide draws are
// on, the gathering takes the twelve in one vector, with the plain loop's single-precision operations
// and comparisons lane by lane (the same bits). A kept cell whose weight row sum is broken makes the
// plain loop take the row again, for its log lines.
// What a choice's cells share by spin class: the side spin weight's class part (SideSpinFactorOf), the
// classes the top spin weight drops whatever the side one, those the side one can drop, and the rows.
struct WideCellSetup
{
  float g[CELL_ROW] = {}, fixed[CELL_ROW] = {};
  __mmask16 computed = 0;    // g != 0: the weight is summed from the cell
  __mmask16 topDropped = 0;  // MixDropped by the top spin weight
  __mmask16 needsSide = 0;   // MixDropped when the side spin weight is not allowed
  const EngInt8* sideSpin;
  const EngInt8* sideRow;   // null for row 0 (weight 1)
  const EngInt8* depthRow;

  WideCellSetup(const PersonPlay& style, const float topWeight[GRID_SPIN_CLASSES], char mirrorX, char mirrorY)
    : sideSpin(SIDE_SPIN_ROWS[style.sideSpinRow]), sideRow(style.sideRow ? SIDE_WEIGHT_ROWS[style.sideRow] : nullptr),
      depthRow(style.depthRow ? DEPTH_WEIGHT_ROWS[style.depthRow] : nullptr)
  {
    for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    {
      g[k] = SideSpinFactorOf(k, style.sideSpinRow, style.topSpinRow, mirrorX, mirrorY, &fixed[k]);
      computed |= __mmask16(g[k] != 0.0f) << k;
      // MixDropped(k, wS, wZ) split into its part without wS and the classes for which wS counts.
      topDropped |= __mmask16(!SideSpinOnly(k) && topWeight[k] == NOT_ALLOWED) << k;
      needsSide |= __mmask16(!TopSpinOnly(k)) << k;
    }
  }
};

// The permitted lanes of twelve permit bytes: read as eight and four, in registers (copied through a
// buffer on the stack, the two stores could not be forwarded to the one load of all sixteen).
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline __mmask16 WidePermitted(const EngUInt8* permit)
{
  static_assert(GRID_SPIN_CLASSES == 12, "eight bytes and four");
  EngInt32 last;
  std::memcpy(&last, permit + 8, sizeof last);
  const __m128i bytes = _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(permit)), last, 2);
  // (The masked forms: GCC's plain ones start from an undefined vector, which its warnings flag.)
  const __m512i p = _mm512_maskz_cvtepu8_epi32(0xffff, bytes);
  return _mm512_test_epi32_mask(p, p);
}

// Twelve outcomes (mm) in metres.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline __m512 WideOutcomes(const EngInt32* outcome)
{
  const __m512i mm = _mm512_maskz_loadu_epi32(SPIN_CLASS_LANES, outcome);
  return _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(0xffff, mm), _mm512_set1_ps(0.001f));
}

// RowSumOfCell lane by lane of shares w (std::min(1, x / by) of x = |outcome - opponent|), and whether a
// lane's sum is broken (outside 0..2).
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline __m512 WideRowSum(const EngInt8 row[6], float ofTarget, __m512 outcome,
                                                     float opponent, float by, __mmask16* broken)
{
  const __m512 one = _mm512_set1_ps(1.0f);
  const __m512 d = _mm512_abs_ps(_mm512_sub_ps(outcome, _mm512_set1_ps(opponent)));
  __m512 w = _mm512_div_ps(d, _mm512_set1_ps(by));
  w = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(w, one, _CMP_LT_OQ), one, w);  // std::min(1, w)
  __m512 sum = _mm512_add_ps(_mm512_set1_ps(ofTarget), _mm512_mul_ps(_mm512_set1_ps(float(row[4])), w));
  sum = _mm512_add_ps(sum, _mm512_mul_ps(_mm512_set1_ps(float(row[5])), _mm512_sub_ps(one, w)));
  *broken = _mm512_cmp_ps_mask(sum, _mm512_setzero_ps(), _CMP_LT_OQ) |
            _mm512_cmp_ps_mask(sum, _mm512_set1_ps(2.0f), _CMP_GT_OQ);
  return sum;
}

// One term of XSpinWeightOf's sum: (chosen ? first : second) x m, lane by lane.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline __m512 WideSpinTerm(__mmask16 chosen, EngInt8 first,
                                                                            EngInt8 second, __m512 m)
{
  return _mm512_mul_ps(_mm512_mask_blend_ps(chosen, _mm512_set1_ps(float(second)), _mm512_set1_ps(float(first))), m);
}

// The side cells of one kind and target side (permit and outcome at the kind's spin class 0): the
// classes kept into *kept, their side weights into x and their side spin terms into s (CELL_ROW each;
// the lanes of cells not kept hold anything). False, with nothing kept, when the plain loop must take
// the row (a broken row sum to log).
[[gnu::target(WIDE_TARGET)]] bool WideSideCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome,
                                                float a, float ox, float spinMultiplier, float* x, float* s,
                                                EngUInt32* kept)
{
  const __mmask16 permitted = WidePermitted(permit);
  const __m512 A = WideOutcomes(outcome);
  // XSpinWeightOf's sum, on the lanes with a side factor.
  const __m512 g = _mm512_loadu_ps(q.g);
  const __m512 m = _mm512_abs_ps(g);
  const __mmask16 up = _mm512_cmp_ps_mask(g, _mm512_setzero_ps(), _CMP_GT_OQ);
  const __mmask16 down = _mm512_cmp_ps_mask(g, _mm512_setzero_ps(), _CMP_LT_OQ);
  const EngInt8* p = q.sideSpin;
  __m512 sum = _mm512_mul_ps(_mm512_set1_ps(float(p[0])), m);
  sum = _mm512_add_ps(sum, WideSpinTerm(a >= 0.0f ? up : __mmask16(~up), p[1], p[2], m));
  sum = _mm512_add_ps(sum, WideSpinTerm(__mmask16((a > ox ? up : 0) | (a < ox ? down : 0)), p[3], p[4], m));
  const __mmask16 beyond = _mm512_cmp_ps_mask(A, _mm512_set1_ps(ox), _CMP_GT_OQ);
  const __mmask16 short_ = _mm512_cmp_ps_mask(A, _mm512_set1_ps(ox), _CMP_LT_OQ);
  sum = _mm512_add_ps(sum, WideSpinTerm(__mmask16((beyond & up) | (short_ & down)), p[5], p[6], m));
  const __mmask16 brokenSpin = q.computed & permitted &
                               (_mm512_cmp_ps_mask(sum, _mm512_setzero_ps(), _CMP_LT_OQ) |
                                _mm512_cmp_ps_mask(sum, _mm512_set1_ps(2.0f), _CMP_GT_OQ));
  if (brokenSpin)
    return false;
  const __m512 wS = _mm512_mask_blend_ps(q.computed, _mm512_loadu_ps(q.fixed), _mm512_mul_ps(sum, _mm512_set1_ps(0.5f)));
  const __mmask16 dropped =
    q.topDropped | (q.needsSide & _mm512_cmp_ps_mask(wS, _mm512_set1_ps(NOT_ALLOWED), _CMP_EQ_OQ));
  const __mmask16 in = permitted & __mmask16(~dropped) & SPIN_CLASS_LANES;
  __m512 wX = _mm512_set1_ps(1.0f);
  if (q.sideRow)
  {
    __mmask16 broken;
    wX = _mm512_mul_ps(WideRowSum(q.sideRow, XRowSumOfTarget(q.sideRow, a, ox), A, ox, 3.0f * HW, &broken),
                       _mm512_set1_ps(0.5f));
    if (broken & in)
      return false;
  }
  _mm512_storeu_ps(x, wX);
  _mm512_storeu_ps(s, _mm512_mul_ps(_mm512_set1_ps(spinMultiplier), wS));
  *kept = in;
  return true;
}

// The depth cells of one kind and target depth: the permitted classes into *permitted, their depth
// weights into y. False, with nothing permitted, when the plain loop must take the row.
[[gnu::target(WIDE_TARGET)]] bool WideDepthCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome,
                                                 float e, float oy, float* y, EngUInt32* permitted)
{
  const __mmask16 in = WidePermitted(permit);
  __m512 wY = _mm512_set1_ps(1.0f);
  if (q.depthRow)
  {
    __mmask16 broken;
    wY = _mm512_mul_ps(
      WideRowSum(q.depthRow, YRowSumOfTarget(q.depthRow, e, oy), WideOutcomes(outcome), oy, 2.0f * HL, &broken),
      _mm512_set1_ps(0.5f));
    if (broken & in)
      return false;
  }
  _mm512_storeu_ps(y, wY);
  *permitted = in;
  return true;
}

// ---- The list of candidates sixteen pairs at a time ---------------------------------------------
// Where the wide draws are on, a target's candidates are listed sixteen (spin class, kind) pairs at a
// time: the pairs both its side and its depth class keep, compressed in their order (the pick's), and
// their terms picked from the target side's and depth's rows by the pairs' cells.

// CELL_OF_PAIR in 32-bit lanes, padded to whole vectors.
constexpr int WIDE_PAIR_ROOM = (PAIRS + 15) / 16 * 16;
constexpr std::array<EngInt32, WIDE_PAIR_ROOM> WIDE_CELL_OF_PAIR = [] {
  std::array<EngInt32, WIDE_PAIR_ROOM> cell{};
  for (int pair = 0; pair < PAIRS; ++pair)
    cell[pair] = CELL_OF_PAIR[pair];
  return cell;
}();

// A row's terms (a target side's or depth's: CELL_ROW to a kind) at sixteen cells.
[[gnu::target(WIDE_TARGET), gnu::always_inline]] inline __m512 WideRowAt(const float* row, __m512i cell)
{
  static_assert(GRID_KINDS == 3 && CELL_ROW == 16, "a row is three vectors");
  const __m512 low = _mm512_permutex2var_ps(_mm512_loadu_ps(row), cell, _mm512_loadu_ps(row + CELL_ROW));
  const __m512 high = _mm512_maskz_permutexvar_ps(__mmask16(0xffff), cell, _mm512_loadu_ps(row + 2 * CELL_ROW));
  return _mm512_mask_blend_ps(_mm512_cmpge_epi32_mask(cell, _mm512_set1_epi32(2 * CELL_ROW)), low, high);
}

// Lists the candidates of one target, its pairs `both`, from position n on, as the plain loop does (x, s:
// the target side's rows, y the depth's); the position after them. Whole vectors are written past it.
[[gnu::target(WIDE_TARGET)]] int WideListTarget(EngUInt64 both, EngUInt8 target, const float* x, const float* s,
                                                const float* y, int n, EngUInt8* targets, CandidateTerms& terms)
{
  for (int first = 0; first < PAIRS; first += 16)
  {
    const __mmask16 in = __mmask16(both >> first);
    if (!in)
      continue;
    const __m512i cell =
      _mm512_maskz_compress_epi32(in, _mm512_loadu_si512(WIDE_CELL_OF_PAIR.data() + first));
    _mm512_storeu_ps(terms.x + n, WideRowAt(x, cell));
    _mm512_storeu_ps(terms.y + n, WideRowAt(y, cell));
    _mm512_storeu_ps(terms.s + n, WideRowAt(s, cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(terms.cell + n), _mm512_maskz_cvtepi32_epi8(__mmask16(0xffff), cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + n), _mm_set1_epi8(char(target)));
    n += std::popcount(unsigned(in));
  }
  return n;
}

constexpr int CandidateIndex(int i, int j, int k, int c)
{
  return ((i * GRID_TARGET_DEPTHS + j) * GRID_SPIN_CLASSES + k) * GRID_KINDS + c;
}
}  // namespace

bool ComputerSetWideScoring(bool on)
{
  const bool before = g_wideDraws;
  g_wideDraws = on && WideSupported();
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
  // Each candidate draws its own four shares within the style's ranges, then its four mixing draws:
  // the spread of the shares is what sets the styles apart.
  const ShareTable* shareTable[4] = {&ShareTableFor(style.sideShare), &ShareTableFor(style.depthShare),
                                     &ShareTableFor(style.sideSpinShare), &ShareTableFor(style.topSpinShare)};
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
  const bool wide = g_wideDraws;
  const WideCellSetup cells(style, topWeight, mirrorX, mirrorY);
  for (int c = 0; c < GRID_KINDS; ++c)
  {
    for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    {
      const float a = float(grid->sideOutcomeOfTarget[i]) * 0.001f;
      float* x = sideX[i] + c * CELL_ROW;
      float* sp = sideS[i] + c * CELL_ROW;
      const int first = GridSideIndex(c, ix, iz, i, 0);
      EngUInt32 kept = 0;
      if (!wide || !WideSideCells(cells, grid->sidePermit + first, grid->sideOutcome + first, a, ox, spinMultiplier, x,
                                  sp, &kept))
        for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
        {
          const int cell = first + k;
          if (!grid->sidePermit[cell])
            continue;
          const float A = float(grid->sideOutcome[cell]) * 0.001f;
          const float wS =
            XSpinWeightOf(k, style.sideSpinRow, style.topSpinRow, a, A, ox, mirrorX, mirrorY, X_SPIN_WEIGHT_FN);
          if (MixDropped(k, wS, topWeight[k]))
            continue;
          kept |= 1u << k;
          x[k] = XWeightOf(style.sideRow, a, A, ox, X_WEIGHT_FN);
          sp[k] = spinMultiplier * wS;
        }
      sideKept[i] |= PairsOfSpinClasses(kept) << c;
    }
    for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    {
      const float e = float(grid->depthOutcomeOfTarget[j]) * 0.001f;
      float* y = depthY[j] + c * CELL_ROW;
      const int first = GridDepthIndex(c, iy, iz, j, 0);
      EngUInt32 permitted = 0;
      if (!wide || !WideDepthCells(cells, grid->depthPermit + first, grid->depthOutcome + first, e, oy, y, &permitted))
        for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
        {
          const int cell = first + k;
          if (!grid->depthPermit[cell])
            continue;
          permitted |= 1u << k;
          y[k] = YWeightOf(style.depthRow, e, float(grid->depthOutcome[cell]) * 0.001f, oy, Y_WEIGHT_FN);
        }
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
  int n = 0;
  for (int i = 0; i < GRID_TARGET_SIDES; ++i)
    for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
    {
      const int target = i * GRID_TARGET_DEPTHS + j;
      if (wide)
      {
        n = WideListTarget(sideKept[i] & depthPermitted[j], EngUInt8(target), sideX[i], sideS[i], depthY[j], n,
                           cand.target, terms);
        continue;
      }
      for (EngUInt64 both = sideKept[i] & depthPermitted[j]; both; both &= both - 1)
      {
        const int pair = std::countr_zero(both);
        const int cell = CELL_OF_PAIR[pair];
        cand.target[n] = EngUInt8(target);
        terms.x[n] = sideX[i][cell];
        terms.y[n] = depthY[j][cell];
        terms.s[n] = sideS[i][cell];
        terms.cell[n++] = EngUInt8(cell);
      }
    }
  {
    EngMiscRandBurst burst;  // the scoring's draws; nothing else draws meanwhile
    ScoreCandidates(shareTable, terms, n, cand.score, burst);
  }

  // 4. Shift the scores so that the lowest is at most -0.01.
  if (n > 0)
  {
    float lowest;
    if (!wide || !WideLowest(cand.score, n, &lowest))
      lowest = *std::min_element(cand.score, cand.score + n);
    if (lowest < 0.0f)
    {
      if (wide)
        WideShift(cand.score, n, lowest);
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
    if (wide)
      WidePositiveRange(cand.score, n, &maxS, &minS);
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
    // The bias of each target, worked out once rather than per candidate (room for WideAddByTarget).
    float add[GRID_TARGET_SIDES * GRID_TARGET_DEPTHS + 16] = {};
    for (int i = 0; i < GRID_TARGET_SIDES; ++i)
      for (int j = 0; j < GRID_TARGET_DEPTHS; ++j)
        add[i * GRID_TARGET_DEPTHS + j] = (2.0f * ys[j] + 2.0f * xs[i]) * gain;
    if (wide)
      WideAddByTarget(cand.score, cand.target, n, add);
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
  if (wide)
  {
    numOk = WideList(cand.score, n, nullptr, cand.ok);
    WidePositiveRange(cand.score, n, &hi, &lo);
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
  if (wide)
    numSeen = WideList(cand.score, n, &threshold, cand.seen);  // the good ones at least at the threshold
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

namespace
{
// ---- Serve factors sixteen at a time -------------------------------------------------------------
// Where the wide draws are on, every serve's factor is worked out sixteen serves at a time, with the
// plain loop's single-precision operations lane by lane: the serves' possible flags and risks gathered
// from their records, each serve's factor of its (a, b, c) classes looked up. The highest factor of the
// possible serves and how many have it follow from the maximum (no factor being NaN, their order does
// not change it), as the plain loop's running best gives them.
constexpr int SERVE_CHUNKS = SERVE_RECORDS / 16;
static_assert(SERVE_RECORDS % 16 == 0, "whole vectors of serves");

// factor: every serve's factor (0 for one not possible); possible: the possible serves by bit, sixteen
// to a chunk; their highest factor and its count. False, with nothing counted, when a possible serve's
// factor is NaN (the plain loop then takes them all).
[[gnu::target(WIDE_TARGET)]] bool WideServeFactors(const ServesGrid& grid, const float* fabc, const float fd[SERVE_D],
                                                   float s, float* factor, EngUInt16* possible, float* best,
                                                   int* numBest)
{
  // Lane l's serve: chunk x 16 + l; its index in fabc (the serve / SERVE_D) and its d class.
  __m512i id = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5);
  __m512i group = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1);
  __m512i at = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                  _mm512_set1_epi32(int(sizeof(ServeRecord))));
  alignas(64) float d[16] = {};
  std::copy(fd, fd + SERVE_D, d);
  const __m512 dByClass = _mm512_load_ps(d);
  const char* records = reinterpret_cast<const char*>(grid.serves);
  const __m512 risky = _mm512_set1_ps(s), most = _mm512_set1_ps(0.75f);
  __m512 high = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
  __mmask16 unordered = 0, any = 0;
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
  {
    // (The masked forms: GCC's plain ones start from an undefined vector, which its warnings flag.)
    const __m512i flags = _mm512_mask_i32gather_epi32(
      _mm512_setzero_si512(), 0xffff, _mm512_add_epi32(at, _mm512_set1_epi32(offsetof(ServeRecord, possible))), records, 1);
    const __mmask16 in = _mm512_test_epi32_mask(flags, _mm512_set1_epi32(0xff));
    const __m512 risk = _mm512_mask_i32gather_ps(
      _mm512_setzero_ps(), 0xffff, _mm512_add_epi32(at, _mm512_set1_epi32(offsetof(ServeRecord, risk))), records, 1);
    __m512 f = _mm512_mul_ps(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xffff, group, fabc, 4),
                             _mm512_maskz_permutexvar_ps(0xffff, id, dByClass));
    // f *= 2 (1 - min(0.75, risk - s) / 0.75) where risk > s and risk != 0.
    const __mmask16 over = _mm512_cmp_ps_mask(risk, risky, _CMP_GT_OQ) &
                           _mm512_cmp_ps_mask(risk, _mm512_setzero_ps(), _CMP_NEQ_UQ);
    __m512 t = _mm512_sub_ps(risk, risky);
    t = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(t, most, _CMP_LT_OQ), most, t);
    const __m512 scale =
      _mm512_mul_ps(_mm512_set1_ps(2.0f), _mm512_sub_ps(_mm512_set1_ps(1.0f), _mm512_div_ps(t, most)));
    f = _mm512_mask_mul_ps(f, over, f, scale);
    unordered |= _mm512_mask_cmp_ps_mask(in, f, f, _CMP_UNORD_Q);
    any |= in;
    high = _mm512_mask_max_ps(high, in, high, f);
    _mm512_storeu_ps(factor + chunk * 16, _mm512_maskz_mov_ps(in, f));
    possible[chunk] = in;
    // On by 16 serves: 6 more d classes, the group on by one or two.
    id = _mm512_add_epi32(id, _mm512_set1_epi32(16 - SERVE_D));
    const __mmask16 wrapped = _mm512_cmp_epi32_mask(id, _mm512_set1_epi32(SERVE_D), _MM_CMPINT_NLT);
    id = _mm512_mask_sub_epi32(id, wrapped, id, _mm512_set1_epi32(SERVE_D));
    group = _mm512_add_epi32(group, _mm512_mask_blend_epi32(wrapped, _mm512_set1_epi32(1), _mm512_set1_epi32(2)));
    at = _mm512_add_epi32(at, _mm512_set1_epi32(16 * int(sizeof(ServeRecord))));
  }
  if (unordered)
    return false;
  *numBest = 0;
  if (!any)
    return true;
  *best = WideHighestOf(high);
  const __m512 top = _mm512_set1_ps(*best);
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
    *numBest += std::popcount(unsigned(
      _mm512_mask_cmp_ps_mask(__mmask16(possible[chunk]), _mm512_loadu_ps(factor + chunk * 16), top, _CMP_EQ_OQ)));
  return true;
}

// The n-th (from 0) possible serve whose factor is best, as WideServeFactors left them; -1 without one.
[[gnu::target(WIDE_TARGET)]] int WideServeOfBest(const float* factor, const EngUInt16* possible, float best, int n)
{
  const __m512 top = _mm512_set1_ps(best);
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
  {
    unsigned in = _mm512_mask_cmp_ps_mask(__mmask16(possible[chunk]), _mm512_loadu_ps(factor + chunk * 16), top,
                                          _CMP_EQ_OQ);
    const int count = std::popcount(in);
    if (n >= count)
    {
      n -= count;
      continue;
    }
    for (; n > 0; --n)
      in &= in - 1;
    return chunk * 16 + std::countr_zero(in);
  }
  return -1;
}
}  // namespace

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
  const bool wide = g_wideDraws && WideServeFactors(*grid, fabc, fd, s, factor, possible, &best, &numBest);
  for (int idx = 0; idx < SERVE_RECORDS && !wide; ++idx)
  {
    const ServeRecord& serve = grid->serves[idx];
    factor[idx] = 0.0f;
    if (!serve.possible)
      continue;
    float f = fabc[idx / SERVE_D] * fd[idx % SERVE_D];
    if (serve.risk > s && serve.risk != 0.0f)
      f *= 2.0f * (1.0f - std::min(0.75f, serve.risk - s) / 0.75f);
    factor[idx] = f;
    if (numBest == 0 || f > best)
    {
      best = f;
      numBest = 1;
    }
    else if (f == best)
      ++numBest;
  }
  if (numBest > 0)
  {
    int n = EngMiscRand() % numBest, bestIndex = -1;
    if (wide)
      bestIndex = WideServeOfBest(factor, possible, best, n);
    else
      for (int idx = 0; idx < SERVE_RECORDS && bestIndex < 0; ++idx)
        if (grid->serves[idx].possible && factor[idx] == best && n-- == 0)
          bestIndex = idx;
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
