// ComputerShotsVectors-inl.h - the computer's choice in GCC's generic vectors, one source for every
// instruction set below AVX-512: included once by each path's file (ComputerShotsAvx2.cpp,
// ComputerShotsSse4.cpp) inside a namespace of its own, with
//   VECTOR_TARGET  the instruction sets of its functions (GCC's target attribute),
//   VECTOR_BITS    the width of its registers (128 or 256), and
//   VECTOR_STRETCH whether the candidates' scoring runs here (1) or in the plain loop (0).
// Lane by lane the same integer and IEEE single-precision operations as the plain loops, never a fused
// multiply-add in their place (the build's -ffp-contract=off keeps each product rounded), so the same
// bits; the candidates' scoring (AVX2 alone, mostly in its intrinsics) fuses only where the result is
// exact (a product's rounding error, a remainder). The includer
// has included ComputerShotsPaths.h, <immintrin.h>, <bit>, <cstring> and <limits>, and uses namespace
// ComputerShotsPaths.
//
// Sections
//   1. Vectors and masks
//   2. Candidates a stretch at a time
//   3. The scores' passes a row at a time
//   4. The grid's cells a row at a time
//   5. Serve factors a row at a time

#define VECTOR_FN [[gnu::target(VECTOR_TARGET)]]
#define VECTOR_INLINE [[gnu::target(VECTOR_TARGET), gnu::always_inline]] inline

// ================================================================================================
// 1. Vectors and masks
// ================================================================================================
// Comparisons and selections are written on vectors of the registers' width (GCC takes a comparison of a
// wider vector apart lane by lane); arithmetic on wider ones (the stretch's eight generator lanes) is
// split into registers.

// The registers: W floats or 32-bit integers (masks: all ones or zero).
constexpr int W = VECTOR_BITS / 32;
typedef float Row __attribute__((vector_size(VECTOR_BITS / 8)));
typedef EngInt32 RowMask __attribute__((vector_size(VECTOR_BITS / 8)));

// Eight lanes: the candidates' draws and cells (32-bit integers) and floats.
typedef float Floats __attribute__((vector_size(32)));
typedef EngInt32 Integers __attribute__((vector_size(32)));
typedef EngUInt32 Cells __attribute__((vector_size(32)));

// A value in every lane of a vector of 32-bit lanes: lane 0's copied to the others by a shuffle, which
// GCC makes one broadcast (a scalar added to an empty vector is an addition it must carry out, x + 0
// not being x for x = -0, and a vector written lane by lane is built by as many inserts as lanes).
template <class V, class T>
VECTOR_INLINE V Splat(T value)
{
  static_assert(sizeof(T) == 4, "32-bit lanes");
  typedef EngInt32 Lanes __attribute__((vector_size(sizeof(V))));
  V v{};
  v[0] = value;
  return __builtin_shuffle(v, Lanes{});
}

// W lanes from memory, and back.
VECTOR_INLINE Row LoadRow(const float* p)
{
  Row v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
VECTOR_INLINE void StoreRow(float* p, const Row& v) { std::memcpy(p, &v, sizeof v); }

// The lanes of a mask as bits, lane l at bit l.
VECTOR_INLINE unsigned BitsOf(const RowMask& mask)
{
#if VECTOR_BITS == 256
  return unsigned(_mm256_movemask_ps(__m256(mask)));
#else
  return unsigned(_mm_movemask_ps(__m128(mask)));
#endif
}

// Lane l all ones where bit l of bits is set.
VECTOR_INLINE RowMask MaskOf(unsigned bits)
{
  RowMask bit;
  for (int l = 0; l < W; ++l)
    bit[l] = 1 << l;
  return (Splat<RowMask>(EngInt32(bits)) & bit) != 0;
}

// The lanes m .. n - 1 of a pass from m on.
VECTOR_INLINE RowMask Live(int m, int n)
{
  RowMask at;
  for (int l = 0; l < W; ++l)
    at[l] = l;
  return at < Splat<RowMask>(n - m);
}

// |v| lane by lane, as fabsf gives it (the sign bit cleared, also of -0).
VECTOR_INLINE Row Magnitude(const Row& v) { return Row(RowMask(v) & 0x7fffffff); }

// The lowest and the highest of a row's values (none a NaN, so their order does not matter).
VECTOR_INLINE float LowestOf(const Row& v)
{
  float t[W];
  std::memcpy(t, &v, sizeof t);
  return *std::min_element(t, t + W);
}
VECTOR_INLINE float HighestOf(const Row& v)
{
  float t[W];
  std::memcpy(t, &v, sizeof t);
  return *std::max_element(t, t + W);
}

// ================================================================================================
// 2. Candidates a stretch at a time
// ================================================================================================
// A stretch of 64 candidates is drawn in eight lanes, each a run of eight candidates' draws stepped by
// itself from where the one before it in its lane ended, as the AVX-512 path does. The lanes' 64-bit states
// lie in two registers in the order 0 1 4 5 | 2 3 6 7, so that the draws packed from them come out in
// lane order (NextDraws). A share's quotient is the draw's 64-bit product with a 32-bit multiplier,
// shifted (WideShareTables::multiplier); a mixing's, whose modulus differs by lane, is worked out in
// double precision, where every draw, modulus and quotient is exact, by division (the rounded quotient
// of two integers below 2^31 cannot reach the next integer). The remainder after either is exact (the
// quotient times the modulus is at most the draw): the same remainder as EngMiscFastMod's.
#if VECTOR_STRETCH
static_assert(VECTOR_BITS == 256, "the stretch's eight lanes of 64 bits in two registers");

// Eight 64-bit words by lane into the registers' order, and back.
VECTOR_INLINE void ToRegisterOrder(const EngUInt64 byLane[WIDE_LANES], __m256i x[2])
{
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(byLane));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(byLane + 4));
  x[0] = _mm256_permute2x128_si256(a, b, 0x20);  // lanes 0 1 | 4 5
  x[1] = _mm256_permute2x128_si256(a, b, 0x31);  // lanes 2 3 | 6 7
}
VECTOR_INLINE void ToLaneOrder(const __m256i x[2], EngUInt64 byLane[WIDE_LANES])
{
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(byLane), _mm256_permute2x128_si256(x[0], x[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(byLane + 4), _mm256_permute2x128_si256(x[0], x[1], 0x31));
}

// The generator's step (EngMiscRandAdvance) in four lanes.
VECTOR_INLINE __m256i Advanced(__m256i x)
{
  x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 12));
  x = _mm256_xor_si256(x, _mm256_slli_epi64(x, 25));
  return _mm256_xor_si256(x, _mm256_srli_epi64(x, 27));
}

// The next draw of every lane (EngMiscRandStep), each below 2^31, in lane order. The draw is bits 33..63
// of the state's product with the multiplier, modulo 2^64: with the state's halves lo, hi and the
// multiplier's ml, mh, its bits 32..63 are the high half of lo x ml plus the low halves of lo x mh and
// hi x ml, modulo 2^32. One 32-bit product gives both low halves side by side, and one horizontal sum
// adds them and packs the eight lanes' sums (as the high halves of lo x ml are packed): bits 32..63
// without a 64-bit product or a sum of 64 bits.
VECTOR_INLINE Integers NextDraws(__m256i x[2])
{
  constexpr EngUInt64 ML = ENG_MISC_RAND_MULTIPLIER & 0xffffffffu, MH = ENG_MISC_RAND_MULTIPLIER >> 32;
  const __m256i low = _mm256_set1_epi64x(EngInt64(ML));
  const __m256i crossed = _mm256_set1_epi64x(EngInt64(ML << 32 | MH));  // mh for lo, ml for hi
  __m256i product[2], cross[2];
  for (int h = 0; h < 2; ++h)
  {
    x[h] = Advanced(x[h]);
    product[h] = _mm256_mul_epu32(x[h], low);
    cross[h] = _mm256_mullo_epi32(x[h], crossed);
  }
  // Per 128 bits: the first register's two lanes, then the second's (lanes 0 1 2 3 | 4 5 6 7).
  const __m256i crossSums = _mm256_hadd_epi32(cross[0], cross[1]);
  const __m256i highHalves = _mm256_castps_si256(
    _mm256_shuffle_ps(_mm256_castsi256_ps(product[0]), _mm256_castsi256_ps(product[1]), 0xdd));
  return Integers(_mm256_srli_epi32(_mm256_add_epi32(crossSums, highHalves), 1));
}

// A share draw's divisor in every lane (see WideShareTables::multiplier).
struct Divisor
{
  __m256i multiplier, modulus, shift, shiftPast32;
};

// draw % modulus for draws below 2^31: the quotient from the draws' 64-bit products with the
// multiplier, those of the even lanes and of the odd ones, shifted to their 32-bit lanes.
VECTOR_INLINE Integers Remainders(const Integers& draw, const Divisor& by)
{
  const __m256i d = __m256i(draw);
  const __m256i even = _mm256_srlv_epi64(_mm256_mul_epu32(d, by.multiplier), by.shiftPast32);
  const __m256i odd = _mm256_srlv_epi64(_mm256_mul_epu32(_mm256_srli_epi64(d, 32), by.multiplier), by.shift);
  const __m256i quotient = _mm256_blend_epi32(even, odd, 0xaa);
  return Integers(_mm256_sub_epi32(d, _mm256_mullo_epi32(quotient, by.modulus)));
}

// trunc(a x b) of the exact product, for products 0 .. 2^24: the rounded product p, and the product's
// rounding error (exact, from a fused multiply-add) where p is a whole number. (Between the exact product
// and a p that is not whole lies no whole number: it would be a float nearer the product than p.)
VECTOR_INLINE Floats TruncatedProduct(const Floats& a, const Floats& b)
{
  const __m256 p = _mm256_mul_ps(__m256(a), __m256(b));
  const __m256 below = _mm256_cmp_ps(_mm256_fmsub_ps(__m256(a), __m256(b), p), _mm256_setzero_ps(), _CMP_LT_OQ);
  const __m256 t = _mm256_round_ps(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m256 whole = _mm256_cmp_ps(t, p, _CMP_EQ_OQ);
  return Floats(_mm256_sub_ps(t, _mm256_and_ps(_mm256_and_ps(whole, below), _mm256_set1_ps(1.0f))));
}

// draw % modulus as a float for draws below 2^31 and moduli 2 .. WIDE_MIX_MODULUS_LIMIT - 1 that differ by
// lane, in single precision and 32-bit integers. The quotient estimated from the rounded draw times the
// rounded 1 / modulus lies within 3 x 2^-24 times itself (below 2^30) of the true one: truncated, within
// 193 of it, so the draw less its product with the modulus (exact modulo 2^32) lies within 193 moduli of
// the remainder, below 2^21 and exact as a float. Its floor quotient follows from (it + 1/2) / modulus,
// which lies at least 1/2 / modulus from any whole number, while (it + 1/2) x the rounded 1 / modulus
// lies within 2^-23 x 194 of it, less than 1/2 / modulus for moduli below 21,000; what is left after it
// is the remainder, exactly.
VECTOR_INLINE Floats MixRemainders(const Integers& draw, const Floats& modulus)
{
  const __m256 m = __m256(modulus), inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), m);
  const __m256i d = __m256i(draw);
  const __m256i estimate = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(d), inverse));
  const __m256 near = _mm256_cvtepi32_ps(_mm256_sub_epi32(d, _mm256_mullo_epi32(estimate, _mm256_cvttps_epi32(m))));
  const __m256 quotient = _mm256_round_ps(_mm256_mul_ps(_mm256_add_ps(near, _mm256_set1_ps(0.5f)), inverse),
                                          _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return Floats(_mm256_fnmadd_ps(quotient, m, near));
}

// An 8 x 8 block transposed in place: row r becomes column r (pairs of rows interleaved, then pairs of
// pairs, then the 128-bit halves exchanged).
VECTOR_INLINE void Transpose(Floats v[8])
{
  __m256 pairs[8], quads[8];
  for (int h = 0; h < 4; ++h)
  {
    pairs[2 * h] = _mm256_unpacklo_ps(__m256(v[2 * h]), __m256(v[2 * h + 1]));
    pairs[2 * h + 1] = _mm256_unpackhi_ps(__m256(v[2 * h]), __m256(v[2 * h + 1]));
  }
  for (int g = 0; g < 2; ++g)
    for (int half = 0; half < 2; ++half)
    {
      const __m256 a = pairs[4 * g + half], b = pairs[4 * g + 2 + half];
      quads[4 * g + 2 * half] = _mm256_shuffle_ps(a, b, 0x44);
      quads[4 * g + 2 * half + 1] = _mm256_shuffle_ps(a, b, 0xee);
    }
  for (int j = 0; j < 4; ++j)
  {
    v[j] = Floats(_mm256_permute2f128_ps(quads[j], quads[4 + j], 0x20));
    v[4 + j] = Floats(_mm256_permute2f128_ps(quads[j], quads[4 + j], 0x31));
  }
}

// Eight floats of a sixteen-entry table (CELL_ROW, two registers) picked by index 0 .. 15.
VECTOR_INLINE Floats Pick(const __m256 table[2], const Cells& at)
{
  const __m256i i = __m256i(at);
  const __m256 fromLow = _mm256_permutevar8x32_ps(table[0], i), fromHigh = _mm256_permutevar8x32_ps(table[1], i);
  return Floats(_mm256_blendv_ps(fromLow, fromHigh, __m256(__m256i(at << 28))));
}

// The scores of a stretch of candidates (see Kernels::scoreStretch). Shares and mixings
// are worked out as the share tables' steps were: share = low + float(step) x step size; the mixing's
// grid from 1 - share (its modulus the truncated (1 - share) x steps per unit, exact in double
// precision); mixing = 1 - (share + float(draw % modulus) x its step size). Steps are below 2^24, so
// exact floats. The score is MixScore's, lane by lane.
VECTOR_FN void ScoreStretch(const WideShareTables& k, EngMiscRandBurst& burst, EngUInt64 lanes[WIDE_LANES],
                            const CandidateTerms& terms, int first, int stride, int last, float* score)
{
  static_assert(WIDE_RUN == 8 && WIDE_LANES == 8, "an 8 x 8 transposition");
  __m256i x[2];
  ToRegisterOrder(lanes, x);
  // The stretch's terms by run: lane l's run is the row of candidates first + l x stride on; transposed,
  // a run's eight lanes lie side by side. The cells go as a byte per run of each lane's 64-bit word.
  Floats byLane[3][WIDE_LANES];
  EngUInt64 cellsByLane[WIDE_LANES];
  for (int l = 0; l < WIDE_LANES; ++l)
  {
    const int run = first + l * stride;
    std::memcpy(&byLane[0][l], terms.x + run, sizeof(Floats));
    std::memcpy(&byLane[1][l], terms.y + run, sizeof(Floats));
    std::memcpy(&byLane[2][l], terms.s + run, sizeof(Floats));
    std::memcpy(&cellsByLane[l], terms.cell + run, sizeof cellsByLane[l]);
  }
  for (Floats* t : byLane)
    Transpose(t);
  // The cells of runs 0-3 of every lane in lane order, then of runs 4-7.
  __m256i cellWords[2];
  ToRegisterOrder(cellsByLane, cellWords);
  const __m256 a = _mm256_castsi256_ps(cellWords[0]), b = _mm256_castsi256_ps(cellWords[1]);
  const Cells cellsOfRuns[2] = {Cells(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88))),
                                Cells(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xdd)))};
  const __m256 top[2] = {_mm256_loadu_ps(terms.top), _mm256_loadu_ps(terms.top + 8)};
  __m256 spinTerms[2];
  for (int h = 0; h < 2; ++h)
    spinTerms[h] = _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms.spinTerm + 8 * h)));
  const __m256 kindWeights = _mm256_loadu_ps(terms.kindWeight);
  static_assert(sizeof terms.kindWeight == sizeof kindWeights && GRID_KINDS <= 8, "the kinds' weights in one register");
  // Each range's constants in every lane, once a stretch.
  Divisor divisor[4];
  Floats lows[4], steps[4], segmentSteps[4][MAX_MIX_SEGMENTS], segmentStepSize[4][MAX_MIX_SEGMENTS];
  for (int q = 0; q < 4; ++q)
  {
    divisor[q] = {_mm256_set1_epi64x(EngInt64(k.multiplier[q])), _mm256_set1_epi32(EngInt32(k.modulus[q])),
                  _mm256_set1_epi64x(k.shift[q]), _mm256_set1_epi64x(32 + k.shift[q])};
    lows[q] = Splat<Floats>(k.low[q]);
    steps[q] = Splat<Floats>(k.step[q]);
    for (int g = 0; g < k.numSegments[q]; ++g)
    {
      segmentSteps[q][g] = Splat<Floats>(float(k.segmentSteps[q][g]));
      segmentStepSize[q][g] = Splat<Floats>(k.segmentStepSize[q][g]);
    }
  }
  const int lastRun = last % WIDE_RUN;  // -1 without the last candidate
  __m256i atLast[2] = {x[0], x[1]};
  Floats byRun[WIDE_RUN];
  // The runs' draws first: every lane's steps wait on each other, the runs' scores after them do not.
  Integers draws[WIDE_RUN][DRAWS_PER_CANDIDATE];
  for (int r = 0; r < WIDE_RUN; ++r)
  {
    for (Integers& d : draws[r])
      d = NextDraws(x);
    if (r == lastRun)
      for (int h = 0; h < 2; ++h)
        atLast[h] = x[h];
  }
  for (int r = 0; r < WIDE_RUN; ++r)
  {
    // The run's four shares' draws, then its four mixings'.
    Floats shares[4], stepSize[4], mixModulus[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q)
    {
      const Integers at = Remainders(draws[r][q], divisor[q]);
      const Floats atFloat = __builtin_convertvector(at, Floats);
      shares[q] = lows[q] + atFloat * steps[q];
      // The segment of each lane's step (steps and segments' first steps are exact; steps per unit too,
      // powers of ten).
      Floats stepsPerUnit = segmentSteps[q][0], size = segmentStepSize[q][0];
      for (int g = 1; g < k.numSegments[q]; ++g)
      {
        const Integers in = atFloat >= float(k.segmentFirst[q][g]);
        stepsPerUnit = in ? segmentSteps[q][g] : stepsPerUnit;
        size = in ? segmentStepSize[q][g] : size;
      }
      stepSize[q] = size;
      mixModulus[q] = TruncatedProduct(1.0f - shares[q], stepsPerUnit);
    }
    Floats mixes[4];
    for (int q = 0; q < 4; ++q)
      mixes[q] = 1.0f - (shares[q] + MixRemainders(draws[r][4 + q], mixModulus[q]) * stepSize[q]);
    // The top spin's term, the spin terms and the kind's weight are looked up by the lanes' cells.
    const Cells cell = (cellsOfRuns[r / 4] >> (8 * (r % 4))) & 0xff;
    const Cells spinClass = cell % CELL_ROW, kind = cell / CELL_ROW;
    const Floats topTerm = Pick(top, spinClass);
    const Floats spinTerm = Pick(spinTerms, spinClass);
    const Floats kindWeight = Floats(_mm256_permutevar8x32_ps(kindWeights, __m256i(kind)));
    const Floats termX = mixes[0] + shares[0] * byLane[0][r];
    const Floats termY = mixes[1] + shares[1] * byLane[1][r];
    const Floats termS = mixes[2] + shares[2] * byLane[2][r];
    const Floats termZ = mixes[3] + shares[3] * topTerm;
    const Floats spin = spinTerm == 0.0f ? termZ : spinTerm == 1.0f ? termS : (termS + termZ) * 0.5f;
    byRun[r] = (termX + termY + 8.0f * spin) * 100.0f * kindWeight;
  }
  // byRun[r][l] is candidate first + l x stride + r's: transposed, each lane's run is a row of eight.
  Transpose(byRun);
  for (int l = 0; l < WIDE_LANES; ++l)
    std::memcpy(score + first + l * stride, &byRun[l], sizeof byRun[l]);
  ToLaneOrder(x, lanes);
  if (last >= 0)
  {
    EngUInt64 reached[WIDE_LANES];
    ToLaneOrder(atLast, reached);
    burst.MoveTo(reached[last / WIDE_RUN]);
  }
}
#endif

// ================================================================================================
// 3. The scores' passes a row at a time
// ================================================================================================
// The same comparisons and single-precision operations on each score as the plain loops, and minima and
// maxima taken over values whose order cannot change them, so the same bits. A candidate past the last
// is masked out (whole rows are read and written: the lists have room past their last entry).

VECTOR_FN bool Lowest(const float* score, int n, float* lowest)
{
  Row low = Splat<Row>(std::numeric_limits<float>::infinity());
  RowMask unordered = {};
  for (int m = 0; m < n; m += W)
  {
    const RowMask live = Live(m, n);
    const Row s = LoadRow(score + m);
    unordered |= live & (s != s);
    low = (live & (s < low)) ? s : low;
  }
  if (BitsOf(unordered))
    return false;
  *lowest = LowestOf(low);
  return true;
}

VECTOR_FN void Shift(float* score, int n, float lowest)
{
  const float by = lowest + 0.01f;
  for (int m = 0; m < n; m += W)
  {
    const Row s = LoadRow(score + m);
    StoreRow(score + m, Live(m, n) ? s - by : s);
  }
}

VECTOR_FN void PositiveRange(const float* score, int n, float* highest, float* lowest)
{
  Row hi = {}, lo = Splat<Row>(std::numeric_limits<float>::infinity());
  for (int m = 0; m < n; m += W)
  {
    const Row s = LoadRow(score + m);
    const RowMask positive = Live(m, n) & (s > 0.0f);
    hi = (positive & (s > hi)) ? s : hi;
    lo = (positive & (s < lo)) ? s : lo;
  }
  *highest = HighestOf(hi);
  *lowest = LowestOf(lo);
}

VECTOR_FN void AddByTarget(float* score, const EngUInt8* target, int n, const float* add)
{
  for (int m = 0; m < n; m += W)
  {
    const Row s = LoadRow(score + m);
    const RowMask positive = Live(m, n) & (s > 0.0f);
    Row gain;
    for (int l = 0; l < W; ++l)
      gain[l] = add[target[m + l]];  // a whole row (add has room past the last target)
    StoreRow(score + m, positive ? s + gain : s);
  }
}

#if VECTOR_BITS == 256
// For each set of eight lanes (bit l: lane l), the lanes in it in order, a byte each.
constexpr std::array<EngUInt64, 256> LANES_OF = [] {
  std::array<EngUInt64, 256> lanes{};
  for (unsigned in = 0; in < 256; ++in)
    for (unsigned l = 0, n = 0; l < 8; ++l)
      if ((in >> l) & 1u)
        lanes[in] |= EngUInt64(l) << (8 * n++);
  return lanes;
}();
#endif

VECTOR_FN int List(const float* score, int n, const float* threshold, int* list)
{
  int count = 0;
  const float least = threshold ? *threshold : -std::numeric_limits<float>::infinity();
  for (int m = 0; m < n; m += W)
  {
    const Row s = LoadRow(score + m);
    const unsigned in = BitsOf(Live(m, n) & (s > 0.0f) & (s >= least));
    // Written without branches, as the plain loop's: whether a score passes follows no pattern. (A
    // whole row is written: the list has room past its last entry.)
#if VECTOR_BITS == 256
    const __m256i at = _mm256_add_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(EngInt64(LANES_OF[in]))),
                                        _mm256_set1_epi32(m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + count), at);
    count += std::popcount(in);
#else
    for (int l = 0; l < W; ++l)
    {
      list[count] = m + l;
      count += (in >> l) & 1u;
    }
#endif
  }
  return count;
}

#if VECTOR_STRETCH
// Where PairRow takes each pair from: lane k % 8 of its kind c's register of spin classes 0-7 or 8-15.
struct PairSources
{
  EngInt32 lane[PAIR_ROW];
  EngInt32 ofKind[GRID_KINDS][PAIR_ROW];  // all ones where the pair's kind is c
};
constexpr PairSources PAIR_SOURCES = [] {
  PairSources at{};
  for (int pair = 0; pair < PAIR_ROW; ++pair)
  {
    const int cell = pair < PAIRS ? CELL_OF_PAIR[pair] : 0;
    at.lane[pair] = cell % CELL_ROW % 8;
    for (int c = 0; c < GRID_KINDS; ++c)
      at.ofKind[c][pair] = pair < PAIRS && cell / CELL_ROW == c ? -1 : 0;
  }
  return at;
}();

VECTOR_FN void PairRow(const float* row, float* pairs)
{
  static_assert(GRID_KINDS == 3 && CELL_ROW == 16 && PAIR_ROW == 40, "three kinds of sixteen, five registers of pairs");
  for (int first = 0; first < PAIR_ROW; first += 8)
  {
    // A register of pairs meets spin classes below 8 alone (pairs 0-23) or from 8 on alone (24-39).
    const int half = first < 24 ? 0 : 8;
    const __m256i lane = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(PAIR_SOURCES.lane + first));
    __m256 v = _mm256_permutevar8x32_ps(_mm256_loadu_ps(row + half), lane);
    for (int c = 1; c < GRID_KINDS; ++c)
      v = _mm256_blendv_ps(v, _mm256_permutevar8x32_ps(_mm256_loadu_ps(row + c * CELL_ROW + half), lane),
                           _mm256_castsi256_ps(_mm256_loadu_si256(
                             reinterpret_cast<const __m256i*>(PAIR_SOURCES.ofKind[c] + first))));
    _mm256_storeu_ps(pairs + first, v);
  }
}

// Lists one target's candidates (see Kernels::listTarget) from rows in pair order, eight pairs at a
// time: the pairs in `both` packed to the front of a register by LANES_OF, whole registers written (the
// lists have room past their last entry; the lanes past the pairs in `both` hold the first pair's
// terms, of no candidate).
VECTOR_FN int ListTarget(EngUInt64 both, EngUInt8 target, const float* x, const float* s, const float* y, int n,
                         EngUInt8* targets, CandidateTerms& terms)
{
  const EngUInt64 targetBytes = EngUInt64(target) * 0x0101010101010101u;
  const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  for (int first = 0; first < PAIRS; first += 8)
  {
    const unsigned in = unsigned(both >> first) & 0xffu;
    if (!in)
      continue;
    const __m256i lanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(EngInt64(LANES_OF[in])));
    _mm256_storeu_ps(terms.x + n, _mm256_permutevar8x32_ps(_mm256_loadu_ps(x + first), lanes));
    _mm256_storeu_ps(terms.y + n, _mm256_permutevar8x32_ps(_mm256_loadu_ps(y + first), lanes));
    _mm256_storeu_ps(terms.s + n, _mm256_permutevar8x32_ps(_mm256_loadu_ps(s + first), lanes));
    // The cells (below 256) as bytes: their low bytes packed to the front of each half, then the halves.
    const __m256i bytes = _mm256_shuffle_epi8(
      _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(CELL_OF_PAIR_LANES.data() + first)), lanes),
      lowBytes);
    const EngUInt64 cells = EngUInt64(EngUInt32(_mm256_extract_epi32(bytes, 0))) |
                            EngUInt64(EngUInt32(_mm256_extract_epi32(bytes, 4))) << 32;
    std::memcpy(terms.cell + n, &cells, sizeof cells);
    std::memcpy(targets + n, &targetBytes, sizeof targetBytes);
    n += std::popcount(in);
  }
  return n;
}
#endif

// ================================================================================================
// 4. The grid's cells a row at a time
// ================================================================================================
// A kind's cells of one target side (or depth) lie side by side by spin class: the gathering takes the
// twelve in rows of W, with the plain loop's single-precision operations and comparisons lane by lane.
// A kept cell whose weight row sum is broken makes the plain loop take the row again, for its log lines.

// The permit bytes and outcomes (mm, in metres) of spin classes h .. h + W - 1 (the lanes past the
// twelve not permitted).
VECTOR_INLINE RowMask PermittedAt(const EngUInt8* permit, int h)
{
#if VECTOR_BITS == 256
  // Eight bytes from spin class 0, the last four from 8 (a row's twelve and no byte past them).
  static_assert(GRID_SPIN_CLASSES == 12, "rows of eight and four spin classes");
  EngUInt64 bytes;
  EngUInt32 last;
  if (h == 0)
    std::memcpy(&bytes, permit, sizeof bytes);
  else
  {
    std::memcpy(&last, permit + h, sizeof last);
    bytes = last;
  }
  return RowMask(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(EngInt64(bytes)))) != 0;
#else
  RowMask p;
  for (int l = 0; l < W; ++l)
    p[l] = h + l < GRID_SPIN_CLASSES ? permit[h + l] : 0;
  return p != 0;
#endif
}
VECTOR_INLINE Row OutcomesAt(const EngInt32* outcome, int h)
{
  RowMask mm;
#if VECTOR_BITS == 256
  // The eight outcomes from spin class 0; the four from 8, the lanes past them 0.
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outcome + h));
  mm = RowMask(h == 0 ? _mm256_inserti128_si256(_mm256_castsi128_si256(low),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(outcome + 4)), 1)
                      : _mm256_inserti128_si256(_mm256_setzero_si256(), low, 0));
#else
  for (int l = 0; l < W; ++l)
    mm[l] = h + l < GRID_SPIN_CLASSES ? outcome[h + l] : 0;
#endif
  return __builtin_convertvector(mm, Row) * 0.001f;
}

// RowSumOfCell lane by lane of shares w = std::min(1, |outcome - opponent| / by), and whether a lane's
// sum is broken (outside 0..2).
VECTOR_INLINE Row RowSum(const EngInt8 row[6], float ofTarget, const Row& outcome, float opponent, float by,
                         RowMask* broken)
{
  Row w = Magnitude(outcome - opponent) / by;
  w = w < 1.0f ? w : Splat<Row>(1.0f);
  const Row sum = ofTarget + float(row[4]) * w + float(row[5]) * (1.0f - w);
  *broken = (sum < 0.0f) | (sum > 2.0f);
  return sum;
}

// One term of XSpinWeightOf's sum: (chosen ? first : second) x m, lane by lane.
VECTOR_INLINE Row SpinTerm(const RowMask& chosen, EngInt8 first, EngInt8 second, const Row& m)
{
  return (chosen ? Splat<Row>(float(first)) : Splat<Row>(float(second))) * m;
}

VECTOR_FN bool SideCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float a, float ox,
                         float ofTarget, float spinMultiplier, float* x, float* s, EngUInt32* kept)
{
  unsigned keptBits = 0;
  const EngInt8* p = q.sideSpin;
  for (int h = 0; h < GRID_SPIN_CLASSES; h += W)
  {
    const RowMask permitted = PermittedAt(permit, h);
    const Row A = OutcomesAt(outcome, h);
    // XSpinWeightOf's sum, on the lanes with a side factor.
    const Row g = LoadRow(q.g + h);
    const Row m = Magnitude(g);
    const RowMask up = g > 0.0f, down = g < 0.0f;
    Row sum = float(p[0]) * m;
    sum += SpinTerm(a >= 0.0f ? up : ~up, p[1], p[2], m);
    sum += SpinTerm((a > ox ? up : RowMask{}) | (a < ox ? down : RowMask{}), p[3], p[4], m);
    sum += SpinTerm(((A > ox) & up) | ((A < ox) & down), p[5], p[6], m);
    const RowMask computed = MaskOf(q.computed >> h);
    if (BitsOf(computed & permitted & ((sum < 0.0f) | (sum > 2.0f))))
      return false;
    const Row wS = computed ? sum * 0.5f : LoadRow(q.fixed + h);
    const RowMask dropped = MaskOf(q.topDropped >> h) | (MaskOf(q.needsSide >> h) & (wS == COMPUTER_WEIGHT_NOT_ALLOWED));
    const RowMask in = permitted & ~dropped;
    Row wX = Splat<Row>(1.0f);
    if (q.sideRow)
    {
      RowMask broken;
      wX = RowSum(q.sideRow, ofTarget, A, ox, 3.0f * TABLE_HALF_WIDTH, &broken) * 0.5f;
      if (BitsOf(broken & in))
        return false;
    }
    StoreRow(x + h, wX);
    StoreRow(s + h, spinMultiplier * wS);
    keptBits |= BitsOf(in) << h;
  }
  *kept = keptBits;
  return true;
}

VECTOR_FN bool DepthCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float oy,
                          float ofTarget, float* y, EngUInt32* permitted)
{
  unsigned permittedBits = 0;
  for (int h = 0; h < GRID_SPIN_CLASSES; h += W)
  {
    const RowMask in = PermittedAt(permit, h);
    Row wY = Splat<Row>(1.0f);
    if (q.depthRow)
    {
      RowMask broken;
      wY = RowSum(q.depthRow, ofTarget, OutcomesAt(outcome, h), oy, 2.0f * TABLE_HALF_LENGTH, &broken) * 0.5f;
      if (BitsOf(broken & in))
        return false;
    }
    StoreRow(y + h, wY);
    permittedBits |= BitsOf(in) << h;
  }
  *permitted = permittedBits;
  return true;
}

// ================================================================================================
// 5. Serve factors a row at a time
// ================================================================================================
// Every serve's factor with the plain loop's single-precision operations lane by lane; the highest
// factor of the possible serves and how many have it follow from the maximum (no factor being NaN,
// their order does not change it), as the plain loop's running best gives them.

VECTOR_FN bool ServeFactors(const ServesGrid& grid, const float* fabc, const float fd[SERVE_D], float s, float* factor,
                            EngUInt16* possible, float* best, int* numBest)
{
  static_assert(WIDE_PASS % W == 0, "whole rows to a chunk");
  static_assert(W <= SERVE_D, "a row meets at most two serves' a, b, c");
  // Serve i's factor is fabc[i / SERVE_D] * fd[i % SERVE_D]. A row from serve first on takes fd from
  // first % SERVE_D on, read from fd laid twice end to end, and the fabc of first / SERVE_D in its lanes
  // before the next multiple of SERVE_D, the next one's after it: the same two factors a lane, without
  // a division and a remainder in every lane.
  float fdTwice[2 * SERVE_D];
  std::memcpy(fdTwice, fd, SERVE_D * sizeof(float));
  std::memcpy(fdTwice + SERVE_D, fd, SERVE_D * sizeof(float));
  RowMask lane;
  for (int l = 0; l < W; ++l)
    lane[l] = l;
  int abc = 0, d = 0;  // first / SERVE_D and first % SERVE_D of the row below
  Row high = Splat<Row>(-std::numeric_limits<float>::infinity());
  unsigned unordered = 0, any = 0;
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
  {
    unsigned chunkBits = 0;
    for (int h = 0; h < WIDE_PASS; h += W)
    {
      const int first = chunk * WIDE_PASS + h;
      RowMask flags;
      Row risk;
      for (int l = 0; l < W; ++l)
      {
        const ServeRecord& serve = grid.serves[first + l];
        flags[l] = serve.possible;
        risk[l] = serve.risk;
      }
      // The last row's lanes past the grid's last serve read no fabc: their next is never taken.
      const float nextAbc = first + W > (abc + 1) * SERVE_D ? fabc[abc + 1] : 0.0f;
      const RowMask sameAbc = lane < Splat<RowMask>(SERVE_D - d);
      Row f = (sameAbc ? Splat<Row>(fabc[abc]) : Splat<Row>(nextAbc)) * LoadRow(fdTwice + d);
      d += W;
      if (d >= SERVE_D)
      {
        d -= SERVE_D;
        ++abc;
      }
      const RowMask in = flags != 0;
      // f *= 2 (1 - min(0.75, risk - s) / 0.75) where risk > s and risk != 0.
      const RowMask over = (risk > s) & (risk != 0.0f);
      Row t = risk - s;
      t = t < 0.75f ? t : Splat<Row>(0.75f);
      f = over ? f * (2.0f * (1.0f - t / 0.75f)) : f;
      unordered |= BitsOf(in & (f != f));
      high = (in & (f > high)) ? f : high;
      StoreRow(factor + first, in ? f : Row{});
      chunkBits |= BitsOf(in) << h;
    }
    any |= chunkBits;
    possible[chunk] = EngUInt16(chunkBits);
  }
  if (unordered)
    return false;
  *numBest = 0;
  if (!any)
    return true;
  *best = HighestOf(high);
  for (int at = 0; at < SERVE_RECORDS; at += W)
    *numBest += std::popcount(BitsOf(MaskOf(possible[at / WIDE_PASS] >> (at % WIDE_PASS)) &
                                     (LoadRow(factor + at) == *best)));
  return true;
}

VECTOR_FN int ServeOfBest(const float* factor, const EngUInt16* possible, float best, int n)
{
  for (int at = 0; at < SERVE_RECORDS; at += W)
  {
    unsigned in = BitsOf(MaskOf(possible[at / WIDE_PASS] >> (at % WIDE_PASS)) & (LoadRow(factor + at) == best));
    const int count = std::popcount(in);
    if (n >= count)
    {
      n -= count;
      continue;
    }
    for (; n > 0; --n)
      in &= in - 1;
    return at + std::countr_zero(in);
  }
  return -1;
}

// The path's kernels. The stretch's scoring and the list of a target's candidates run on AVX2 alone: the
// stretch's eight generator lanes of 64 bits and eight floats are two registers of 256 bits but four of
// 128, whose lookups, selections and transpositions GCC takes apart lane by lane: with 128-bit registers
// the plain scoring is the faster (VECTOR_STRETCH 0).
#define VECTOR_KERNEL(name) CountedKernel<VECTOR_PATH, name>::Run
constexpr Kernels KERNELS = {
#if VECTOR_STRETCH
  VECTOR_KERNEL(ScoreStretch),
#else
  nullptr,
#endif
  VECTOR_KERNEL(SideCells), VECTOR_KERNEL(DepthCells),
#if VECTOR_STRETCH
  VECTOR_KERNEL(ListTarget),
#else
  nullptr,
#endif
  VECTOR_KERNEL(Lowest), VECTOR_KERNEL(Shift), VECTOR_KERNEL(PositiveRange), VECTOR_KERNEL(AddByTarget),
  VECTOR_KERNEL(List), VECTOR_KERNEL(ServeFactors), VECTOR_KERNEL(ServeOfBest),
#if VECTOR_STRETCH
  VECTOR_KERNEL(PairRow),
#else
  nullptr,
#endif
};
#undef VECTOR_KERNEL

#undef VECTOR_FN
#undef VECTOR_INLINE
