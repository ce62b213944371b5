// ComputerShotsAvx512.cpp - the computer's choice on processors with AVX-512 (F, DQ, VL): its candidates
// scored eight at a time, its grid's cells gathered and its scores passed over sixteen at a time, the
// serves weighed sixteen at a time, with the same bits as the plain loops (ComputerShotsPaths.h).
//
// Sections
//   1. Candidates eight at a time
//   2. The scores' passes sixteen at a time
//   3. The grid's cells sixteen at a time
//   4. The list of candidates sixteen pairs at a time
//   5. Serve factors sixteen at a time
#include "ComputerShotsPaths.h"

#include "BallCollisions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <limits>

using namespace ComputerShotsPaths;

namespace
{
// ---- 1. Candidates eight at a time ---------------------------------------------------------------
// A stretch of 64 candidates is drawn in eight lanes, each lane a run of eight candidates' draws stepped
// by itself from where the lane's run before it ended (see Kernels::scoreStretch): the lanes do not wait
// on each other, and no step goes through memory. Lane by lane the same integer and IEEE
// single-precision operations as the scalar draws (GCC's generic vectors; no fused multiply-adds), so
// the same bits. Remainders are worked out in double precision, where every value involved is an
// integer below 2^53 and so exact (there alone fused multiply-adds serve: their one rounding can only
// bring a quotient's estimate closer).
typedef EngUInt64 WideStates __attribute__((vector_size(8 * WIDE_LANES)));
typedef double WideReals __attribute__((vector_size(8 * WIDE_LANES)));
typedef float WideFloats __attribute__((vector_size(4 * WIDE_LANES)));
typedef EngInt32 WideIntegers __attribute__((vector_size(4 * WIDE_LANES)));
typedef EngUInt32 WideCells __attribute__((vector_size(4 * WIDE_LANES)));

#define WIDE_TARGET "avx512f,avx512dq,avx512vl,popcnt,fma"
constexpr float NOT_ALLOWED = COMPUTER_WEIGHT_NOT_ALLOWED;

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

// The scores of a stretch of candidates (see Kernels::scoreStretch). Shares and mixings are worked out
// as the tables' steps were: share = low + float(step) x step size; the mixing's grid from 1 - share (its
// modulus the truncated (1 - share) x steps per unit); mixing = 1 - (share + float(draw % modulus) x its
// step size). Steps are below 2^24 (ShareTable), so exact floats. The score is MixScore's, lane by lane.
[[gnu::target(WIDE_TARGET)]] void WideScoreStretch(const WideShareTables& k, EngMiscRandBurst& burst,
                                                   EngUInt64 lanes[WIDE_LANES], const CandidateTerms& terms,
                                                   int first, int stride, int last, float* score)
{
  WideStates x;
  std::memcpy(&x, lanes, sizeof x);
  // The tables looked up by spin class (two vectors) and kind.
  WideFloats top[2], kindWeights;
  WideIntegers spinTerms[2];
  std::memcpy(top, terms.top, sizeof top);
  std::memcpy(spinTerms, terms.spinTerm, sizeof spinTerms);
  std::memcpy(&kindWeights, terms.kindWeight, sizeof kindWeights);
  static_assert(sizeof top == sizeof terms.top && sizeof spinTerms == sizeof terms.spinTerm &&
                  sizeof kindWeights == sizeof terms.kindWeight,
                "whole vectors");
  // The stretch's terms by run: lane l's run is the row of candidates first + l x stride on,
  // transposed, a run's eight lanes lie side by side. The cells go as bytes of one 64-bit word a lane.
  static_assert(WIDE_RUN == 8 && WIDE_LANES == 8, "an 8 x 8 transposition");
  WideFloats byLane[3][WIDE_LANES];
  WideStates cells;
  for (int l = 0; l < WIDE_LANES; ++l)
  {
    const int run = first + l * stride;
    std::memcpy(&byLane[0][l], terms.x + run, sizeof(WideFloats));
    std::memcpy(&byLane[1][l], terms.y + run, sizeof(WideFloats));
    std::memcpy(&byLane[2][l], terms.s + run, sizeof(WideFloats));
    EngUInt64 word;
    std::memcpy(&word, terms.cell + run, sizeof word);
    cells[l] = word;
  }
  for (WideFloats* t : byLane)
    WideTranspose(t);
  const int lastRun = last % WIDE_RUN;  // -1 without the last candidate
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
  // byRun[r][l] is candidate first + l x stride + r's: transposed, each lane's run is a row of eight.
  WideTranspose(byRun);
  for (int l = 0; l < WIDE_LANES; ++l)
    std::memcpy(score + first + l * stride, &byRun[l], sizeof byRun[l]);
  std::memcpy(lanes, &x, sizeof x);
  if (last >= 0)
    burst.MoveTo(atLast[last / WIDE_RUN]);
}

// ---- 2. The scores' passes sixteen at a time ------------------------------------------------------
// The passes over a choice's scores (the lowest, the aim bias, the good and the seen returns) go
// sixteen candidates at a time: the same comparisons and single-precision operations on each score as
// the plain loops, and minima and maxima taken over values whose order
// cannot change them, so the same bits. A candidate past the last is masked out.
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

// ---- 3. The grid's cells sixteen at a time ---------------------------------------------------------
// A kind's cells of one target side (or depth) lie side by side by spin class: the gathering takes the
// twelve in one vector, with the plain loop's single-precision operations
// and comparisons lane by lane (the same bits). A kept cell whose weight row sum is broken makes the
// plain loop take the row again, for its log lines.
// What a choice's cells share by spin class: the side spin weight's class part (SideSpinFactorOf), the
// classes the top spin weight drops whatever the side one, those the side one can drop, and the rows.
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
                                                float a, float ox, float ofTarget, float spinMultiplier, float* x,
                                                float* s, EngUInt32* kept)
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
    wX = _mm512_mul_ps(WideRowSum(q.sideRow, ofTarget, A, ox, 3.0f * TABLE_HALF_WIDTH, &broken),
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
                                                 float oy, float ofTarget, float* y, EngUInt32* permitted)
{
  const __mmask16 in = WidePermitted(permit);
  __m512 wY = _mm512_set1_ps(1.0f);
  if (q.depthRow)
  {
    __mmask16 broken;
    wY = _mm512_mul_ps(
      WideRowSum(q.depthRow, ofTarget, WideOutcomes(outcome), oy, 2.0f * TABLE_HALF_LENGTH, &broken),
      _mm512_set1_ps(0.5f));
    if (broken & in)
      return false;
  }
  _mm512_storeu_ps(y, wY);
  *permitted = in;
  return true;
}

// ---- 4. The list of candidates sixteen pairs at a time ---------------------------------------------
// A target's candidates are listed sixteen (spin class, kind) pairs at a time: the pairs both its side and its depth class keep, compressed in their order (the pick's), and
// their terms picked from the target side's and depth's rows by the pairs' cells (CELL_OF_PAIR_LANES).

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
      _mm512_maskz_compress_epi32(in, _mm512_loadu_si512(CELL_OF_PAIR_LANES.data() + first));
    _mm512_storeu_ps(terms.x + n, WideRowAt(x, cell));
    _mm512_storeu_ps(terms.y + n, WideRowAt(y, cell));
    _mm512_storeu_ps(terms.s + n, WideRowAt(s, cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(terms.cell + n), _mm512_maskz_cvtepi32_epi8(__mmask16(0xffff), cell));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + n), _mm_set1_epi8(char(target)));
    n += std::popcount(unsigned(in));
  }
  return n;
}

// ---- 5. Serve factors sixteen at a time -------------------------------------------------------------
// Every serve's factor is worked out sixteen serves at a time, with the plain loop's single-precision operations lane by lane: the serves' possible flags and risks gathered
// from their records, each serve's factor of its (a, b, c) classes looked up. The highest factor of the
// possible serves and how many have it follow from the maximum (no factor being NaN, their order does
// not change it), as the plain loop's running best gives them.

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

#define AVX512_KERNEL(name) ComputerShotsPaths::CountedKernel<COMPUTER_PATH_AVX512, name>::Run
const ComputerShotsPaths::Kernels ComputerShotsPaths::AVX512_KERNELS = {
  AVX512_KERNEL(WideScoreStretch), AVX512_KERNEL(WideSideCells), AVX512_KERNEL(WideDepthCells),
  AVX512_KERNEL(WideListTarget), AVX512_KERNEL(WideLowest), AVX512_KERNEL(WideShift),
  AVX512_KERNEL(WidePositiveRange), AVX512_KERNEL(WideAddByTarget), AVX512_KERNEL(WideList),
  AVX512_KERNEL(WideServeFactors), AVX512_KERNEL(WideServeOfBest),
  nullptr,  // its listTarget takes rows by cell
};
#undef AVX512_KERNEL
