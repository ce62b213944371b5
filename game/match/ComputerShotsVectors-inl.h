// ComputerShotsVectors-inl.h - the computer's choice in GCC's generic vectors, one source for every
// instruction set below AVX-512: included once by each path's file (ComputerShotsAvx2.cpp,
// ComputerShotsSse4.cpp) inside a namespace of its own, with
//   VECTOR_TARGET  the instruction sets of its functions (GCC's target attribute), and
//   VECTOR_BITS    the width of its registers (128 or 256): GCC splits every vector below into
//                  registers of that width.
// Lane by lane the same integer and IEEE single-precision operations as the plain loops, never a fused
// multiply-add (the build's -ffp-contract=off keeps each product rounded), so the same bits. The includer
// has included ComputerShotsPaths.h, <immintrin.h>, <bit>, <cstring> and <limits>, and uses namespace
// ComputerShotsPaths.
//
// Sections
//   1. Vectors and masks
//   2. Candidates a stretch at a time
//   3. The scores' passes sixteen at a time
//   4. The grid's cells twelve at a time
//   5. Serve factors sixteen at a time

// Vectors of 64 bytes are handed between the helpers below, all inlined: the warning that such an
// argument's passing differs without AVX-512 concerns calls that never happen. (To the end of the
// including file: GCC gives it when the file's code is generated.)
#pragma GCC diagnostic ignored "-Wpsabi"

#define VECTOR_FN [[gnu::target(VECTOR_TARGET)]]
#define VECTOR_INLINE [[gnu::target(VECTOR_TARGET), gnu::always_inline]] inline

// ================================================================================================
// 1. Vectors and masks
// ================================================================================================

// Eight lanes: the generator's states, draws as doubles, and the candidates' floats.
typedef EngUInt64 States __attribute__((vector_size(64)));
typedef EngInt64 Masks8 __attribute__((vector_size(64)));
typedef double Reals __attribute__((vector_size(64)));
typedef float Floats __attribute__((vector_size(32)));
typedef EngInt32 Integers __attribute__((vector_size(32)));
typedef EngUInt32 Cells __attribute__((vector_size(32)));
// Sixteen lanes: scores, cells and serves.
typedef float Floats16 __attribute__((vector_size(64)));
typedef EngInt32 Integers16 __attribute__((vector_size(64)));

// A value in every lane (written lane by lane: a scalar added to an empty vector is an addition GCC
// must carry out, and x + 0 is not x for x = -0).
template <class V, class T>
VECTOR_INLINE V Splat(T value)
{
  V v;
  for (int l = 0; l < int(sizeof(V) / sizeof(T)); ++l)
    v[l] = value;
  return v;
}

VECTOR_INLINE Integers16 Iota16()
{
  return Integers16{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
}

// Sixteen lanes from memory (whole vectors: the lists have room past their last entry).
VECTOR_INLINE Floats16 Load16(const float* p)
{
  Floats16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
VECTOR_INLINE void Store16(float* p, const Floats16& v) { std::memcpy(p, &v, sizeof v); }

// The lanes of a mask (each lane all ones or zero) as bits, lane l at bit l.
VECTOR_INLINE unsigned BitsOf(const Integers16& mask)
{
#if VECTOR_BITS == 256
  __m256 half[2];
  std::memcpy(half, &mask, sizeof half);
  return unsigned(_mm256_movemask_ps(half[0])) | unsigned(_mm256_movemask_ps(half[1])) << 8;
#else
  __m128 quarter[4];
  std::memcpy(quarter, &mask, sizeof quarter);
  return unsigned(_mm_movemask_ps(quarter[0])) | unsigned(_mm_movemask_ps(quarter[1])) << 4 |
         unsigned(_mm_movemask_ps(quarter[2])) << 8 | unsigned(_mm_movemask_ps(quarter[3])) << 12;
#endif
}

// Lane l all ones where bit l of bits is set.
VECTOR_INLINE Integers16 MaskOf(unsigned bits)
{
  const Integers16 bit = Integers16{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
  return (Splat<Integers16>(EngInt32(bits)) & bit) != 0;
}

// |v| lane by lane, as fabsf gives it (the sign bit cleared, also of -0).
VECTOR_INLINE Floats16 Magnitude(const Floats16& v) { return Floats16(Integers16(v) & 0x7fffffff); }

// The lanes m .. n - 1 of a pass from m on.
VECTOR_INLINE Integers16 Live(int m, int n) { return Iota16() < Splat<Integers16>(n - m); }

// The lowest and the highest of sixteen values (none a NaN, so their order does not matter).
VECTOR_INLINE float LowestOf(const Floats16& v)
{
  float t[WIDE_PASS];
  std::memcpy(t, &v, sizeof t);
  return *std::min_element(t, t + WIDE_PASS);
}
VECTOR_INLINE float HighestOf(const Floats16& v)
{
  float t[WIDE_PASS];
  std::memcpy(t, &v, sizeof t);
  return *std::max_element(t, t + WIDE_PASS);
}

// ================================================================================================
// 2. Candidates a stretch at a time
// ================================================================================================
// A stretch of 64 candidates is drawn in eight lanes, each a run of eight candidates' draws stepped by
// itself from where its run begins in the sequence, as the AVX-512 path does. Remainders are worked
// out in double precision, where every value involved is an integer below 2^31 and so exact: a
// quotient's estimate lies within 2^-20 / modulus of the true quotient plus 1 / (2 modulus) (two
// roundings where the AVX-512 path's fused multiply-add has one), which cannot carry it past an
// integer, so the truncated estimate is the true quotient, and the product and difference after it
// are exact: the same remainder as the AVX-512 path's and EngMiscFastMod's.

// The integer part of values 0 .. 2^31 (through 32-bit integers, which every x86 vector set converts).
VECTOR_INLINE Reals Truncated(const Reals& value)
{
  return __builtin_convertvector(__builtin_convertvector(value, Integers), Reals);
}

// draw % modulus lane by lane for draws below 2^31 and moduli 2 .. 2^31 - 1, inverse = 1 / modulus
// (rounded) and half = inverse / 2.
VECTOR_INLINE Reals Remainders(const Reals& draw, double modulus, double inverse, double half)
{
  const Reals quotient = Truncated(draw * inverse + half);
  return draw - quotient * modulus;
}

// draw % modulus lane by lane for moduli that differ by lane (1 .. 2^31 - 1): the rounded draw / modulus
// cannot reach the next integer (a quotient that is none lies at least 1 / modulus below it), so its
// truncation is the true quotient.
VECTOR_INLINE Reals RemaindersByDivision(const Reals& draw, const Reals& modulus)
{
  const Reals quotient = Truncated(draw / modulus);
  return draw - quotient * modulus;
}

// The next draw of every lane (EngMiscRandStep) as exact doubles: below 2^31, each draw is put into the
// mantissa of 2^52 and 2^52 taken away (the processors below AVX-512 convert no 64-bit integers).
VECTOR_INLINE Reals Draw(States* x)
{
  States s = *x;
  EngMiscRandAdvance(s);
  *x = s;
  constexpr EngUInt64 TWO_TO_52 = 0x4330000000000000ull;  // the bits of 2^52
  const States bits = ((s * ENG_MISC_RAND_MULTIPLIER) >> 33) | TWO_TO_52;
  return Reals(bits) - 4503599627370496.0;
}

// An 8 x 8 block transposed in place: row r becomes column r (interleaved pairs, then quads, then halves).
VECTOR_INLINE void Transpose(Floats v[8])
{
  Floats pairs[8], quads[8];
  for (int h = 0; h < 4; ++h)
  {
    pairs[2 * h] = __builtin_shuffle(v[2 * h], v[2 * h + 1], Integers{0, 8, 1, 9, 2, 10, 3, 11});
    pairs[2 * h + 1] = __builtin_shuffle(v[2 * h], v[2 * h + 1], Integers{4, 12, 5, 13, 6, 14, 7, 15});
  }
  for (int g = 0; g < 2; ++g)
    for (int half = 0; half < 2; ++half)
    {
      const Floats& a = pairs[4 * g + half];
      const Floats& b = pairs[4 * g + 2 + half];
      quads[4 * g + 2 * half] = __builtin_shuffle(a, b, Integers{0, 1, 8, 9, 2, 3, 10, 11});
      quads[4 * g + 2 * half + 1] = __builtin_shuffle(a, b, Integers{4, 5, 12, 13, 6, 7, 14, 15});
    }
  for (int j = 0; j < 4; ++j)
  {
    v[2 * j] = __builtin_shuffle(quads[j], quads[4 + j], Integers{0, 1, 2, 3, 8, 9, 10, 11});
    v[2 * j + 1] = __builtin_shuffle(quads[j], quads[4 + j], Integers{4, 5, 6, 7, 12, 13, 14, 15});
  }
}

// Eight floats of a sixteen-entry table (CELL_ROW) picked by index 0 .. 15.
VECTOR_INLINE Floats Pick(const float table[CELL_ROW], const Cells& at)
{
#if VECTOR_BITS == 256
  const __m256 low = _mm256_loadu_ps(table), high = _mm256_loadu_ps(table + 8);
  const __m256i i = __m256i(at);
  const __m256 fromLow = _mm256_permutevar8x32_ps(low, i), fromHigh = _mm256_permutevar8x32_ps(high, i);
  return Floats(_mm256_blendv_ps(fromLow, fromHigh, __m256(__m256i(at << 28))));
#else
  Floats v;
  for (int l = 0; l < 8; ++l)
    v[l] = table[at[l]];
  return v;
#endif
}

// The scores of the WIDE_STRETCH candidates from first on (see Kernels::scoreStretch). Shares and mixings
// are worked out as the share tables' steps were: share = low + float(step) x step size; the mixing's
// grid from 1 - share (its modulus the truncated (1 - share) x steps per unit); mixing = 1 - (share +
// float(draw % modulus) x its step size). Steps are below 2^24, so exact floats. The score is MixScore's,
// lane by lane.
VECTOR_FN void ScoreStretch(const WideShareTables& k, EngMiscRandBurst& burst, EngUInt64 starts[WIDE_LANES],
                            const CandidateTerms& terms, int first, int count, float* score)
{
  static_assert(WIDE_RUN == 8 && WIDE_LANES == 8, "an 8 x 8 transposition");
  States x;
  std::memcpy(&x, starts, sizeof x);
  const EngMiscRandJump& jump = StretchJump();
  for (int l = 0; l < WIDE_LANES; ++l)
    starts[l] = jump(starts[l]);
  // The stretch's terms by run: lane l's run is the row of candidates first + l x WIDE_RUN on; transposed,
  // a run's eight lanes lie side by side.
  Floats byLane[3][WIDE_LANES];
  for (int l = 0; l < WIDE_LANES; ++l)
  {
    std::memcpy(&byLane[0][l], terms.x + first + l * WIDE_RUN, sizeof(Floats));
    std::memcpy(&byLane[1][l], terms.y + first + l * WIDE_RUN, sizeof(Floats));
    std::memcpy(&byLane[2][l], terms.s + first + l * WIDE_RUN, sizeof(Floats));
  }
  for (Floats* t : byLane)
    Transpose(t);
  States cells;
  std::memcpy(&cells, terms.cell + first, sizeof cells);
  float kindWeights[CELL_ROW] = {};
  std::memcpy(kindWeights, terms.kindWeight, sizeof terms.kindWeight);
  float spinTerms[CELL_ROW];
  for (int c = 0; c < CELL_ROW; ++c)
    spinTerms[c] = float(terms.spinTerm[c]);
  const int lastLane = (count - 1) / WIDE_RUN, lastRun = (count - 1) % WIDE_RUN;
  States atLast = x;
  Floats byRun[WIDE_RUN];
  for (int r = 0; r < WIDE_RUN; ++r)
  {
    Reals draw[4], modulus[4];
    Floats shares[4], stepSize[4];
    for (int q = 0; q < 4; ++q)
      draw[q] = Draw(&x);
    for (int q = 0; q < 4; ++q)
    {
      const Floats at = __builtin_convertvector(Remainders(draw[q], k.modulus[q], k.inverse[q], k.half[q]), Floats);
      shares[q] = k.low[q] + at * k.step[q];
      // The segment of each lane's step (steps and segments' first steps are below 2^24: exact floats).
      Reals stepsPerUnit = Splat<Reals>(k.segmentSteps[q][0]);
      Floats size = Splat<Floats>(k.segmentStepSize[q][0]);
      for (int g = 1; g < k.numSegments[q]; ++g)
      {
        const Integers in = at >= float(k.segmentFirst[q][g]);
        stepsPerUnit = __builtin_convertvector(in, Masks8) ? Splat<Reals>(k.segmentSteps[q][g]) : stepsPerUnit;
        size = in ? Splat<Floats>(k.segmentStepSize[q][g]) : size;
      }
      stepSize[q] = size;
      modulus[q] = Truncated(__builtin_convertvector(1.0f - shares[q], Reals) * stepsPerUnit);
    }
    Floats mixes[4];
    for (int q = 0; q < 4; ++q)
    {
      const Reals remainder = RemaindersByDivision(Draw(&x), modulus[q]);
      mixes[q] = 1.0f - (shares[q] + __builtin_convertvector(remainder, Floats) * stepSize[q]);
    }
    // The top spin's term, the spin terms and the kind's weight are looked up by the lanes' cells.
    const Cells cell = __builtin_convertvector((cells >> (8 * r)) & 0xff, Cells);
    const Cells spinClass = cell % CELL_ROW, kind = cell / CELL_ROW;
    const Floats top = Pick(terms.top, spinClass);
    const Floats spinTerm = Pick(spinTerms, spinClass);
    const Floats kindWeight = Pick(kindWeights, kind);
    const Floats termX = mixes[0] + shares[0] * byLane[0][r];
    const Floats termY = mixes[1] + shares[1] * byLane[1][r];
    const Floats termS = mixes[2] + shares[2] * byLane[2][r];
    const Floats termZ = mixes[3] + shares[3] * top;
    const Floats spin = spinTerm == 0.0f ? termZ : spinTerm == 1.0f ? termS : (termS + termZ) * 0.5f;
    byRun[r] = (termX + termY + 8.0f * spin) * 100.0f * kindWeight;
    if (r == lastRun)
      atLast = x;
  }
  // byRun[r][l] is candidate first + l x WIDE_RUN + r's: transposed, each lane's run is a row of eight.
  Transpose(byRun);
  for (int l = 0; l < WIDE_LANES; ++l)
    std::memcpy(score + first + l * WIDE_RUN, &byRun[l], sizeof byRun[l]);
  burst.MoveTo(atLast[lastLane]);
}

// ================================================================================================
// 3. The scores' passes sixteen at a time
// ================================================================================================
// The same comparisons and single-precision operations on each score as the plain loops, and minima and
// maxima taken over values whose order cannot change them, so the same bits. A candidate past the last
// is masked out.

VECTOR_FN bool Lowest(const float* score, int n, float* lowest)
{
  Floats16 low = Splat<Floats16>(std::numeric_limits<float>::infinity());
  Integers16 unordered = {};
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const Integers16 live = Live(m, n);
    const Floats16 s = Load16(score + m);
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
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const Floats16 s = Load16(score + m);
    Store16(score + m, Live(m, n) ? s - by : s);
  }
}

VECTOR_FN void PositiveRange(const float* score, int n, float* highest, float* lowest)
{
  Floats16 hi = {}, lo = Splat<Floats16>(std::numeric_limits<float>::infinity());
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const Floats16 s = Load16(score + m);
    const Integers16 positive = Live(m, n) & (s > 0.0f);
    hi = (positive & (s > hi)) ? s : hi;
    lo = (positive & (s < lo)) ? s : lo;
  }
  *highest = HighestOf(hi);
  *lowest = LowestOf(lo);
}

VECTOR_FN void AddByTarget(float* score, const EngUInt8* target, int n, const float* add)
{
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const Floats16 s = Load16(score + m);
    const Integers16 positive = Live(m, n) & (s > 0.0f);
    Floats16 gain;
    for (int l = 0; l < WIDE_PASS; ++l)
      gain[l] = add[target[m + l]];  // whole 16 (the list has room; add has room past the last target)
    Store16(score + m, positive ? s + gain : s);
  }
}

VECTOR_FN int List(const float* score, int n, const float* threshold, int* list)
{
  int count = 0;
  for (int m = 0; m < n; m += WIDE_PASS)
  {
    const Floats16 s = Load16(score + m);
    Integers16 in = Live(m, n) & (s > 0.0f);
    if (threshold)
      in &= s >= *threshold;
    for (unsigned bits = BitsOf(in); bits; bits &= bits - 1)
      list[count++] = m + std::countr_zero(bits);
  }
  return count;
}

// ================================================================================================
// 4. The grid's cells twelve at a time
// ================================================================================================
// A kind's cells of one target side (or depth) lie side by side by spin class: the gathering takes the
// twelve in one vector of sixteen, with the plain loop's single-precision operations and comparisons
// lane by lane. A kept cell whose weight row sum is broken makes the plain loop take the row again, for
// its log lines.

// The permitted lanes of twelve permit bytes.
VECTOR_INLINE Integers16 Permitted(const EngUInt8* permit)
{
  Integers16 p = {};
  for (int k = 0; k < GRID_SPIN_CLASSES; ++k)
    p[k] = permit[k];
  return p != 0;
}

// Twelve outcomes (mm) in metres (the lanes past them 0).
VECTOR_INLINE Floats16 Outcomes(const EngInt32* outcome)
{
  Integers16 mm = {};
  std::memcpy(&mm, outcome, GRID_SPIN_CLASSES * sizeof(EngInt32));
  return __builtin_convertvector(mm, Floats16) * 0.001f;
}

// RowSumOfCell lane by lane of shares w = std::min(1, |outcome - opponent| / by), and whether a lane's
// sum is broken (outside 0..2).
VECTOR_INLINE Floats16 RowSum(const EngInt8 row[6], float ofTarget, const Floats16& outcome, float opponent, float by,
                              Integers16* broken)
{
  Floats16 w = Magnitude(outcome - opponent) / by;
  w = w < 1.0f ? w : Splat<Floats16>(1.0f);
  const Floats16 sum = ofTarget + float(row[4]) * w + float(row[5]) * (1.0f - w);
  *broken = (sum < 0.0f) | (sum > 2.0f);
  return sum;
}

// One term of XSpinWeightOf's sum: (chosen ? first : second) x m, lane by lane.
VECTOR_INLINE Floats16 SpinTerm(const Integers16& chosen, EngInt8 first, EngInt8 second, const Floats16& m)
{
  return (chosen ? Splat<Floats16>(float(first)) : Splat<Floats16>(float(second))) * m;
}

VECTOR_FN bool SideCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float a, float ox,
                         float ofTarget, float spinMultiplier, float* x, float* s, EngUInt32* kept)
{
  const Integers16 permitted = Permitted(permit);
  const Floats16 A = Outcomes(outcome);
  // XSpinWeightOf's sum, on the lanes with a side factor.
  const Floats16 g = Load16(q.g);
  const Floats16 m = Magnitude(g);
  const Integers16 up = g > 0.0f, down = g < 0.0f;
  const EngInt8* p = q.sideSpin;
  Floats16 sum = float(p[0]) * m;
  sum += SpinTerm(a >= 0.0f ? up : ~up, p[1], p[2], m);
  sum += SpinTerm((a > ox ? up : Integers16{}) | (a < ox ? down : Integers16{}), p[3], p[4], m);
  sum += SpinTerm(((A > ox) & up) | ((A < ox) & down), p[5], p[6], m);
  const Integers16 computed = MaskOf(q.computed);
  if (BitsOf(computed & permitted & ((sum < 0.0f) | (sum > 2.0f))))
    return false;
  const Floats16 wS = computed ? sum * 0.5f : Load16(q.fixed);
  const Integers16 dropped = MaskOf(q.topDropped) | (MaskOf(q.needsSide) & (wS == COMPUTER_WEIGHT_NOT_ALLOWED));
  const Integers16 in = permitted & ~dropped & MaskOf(SPIN_CLASS_LANES);
  Floats16 wX = Splat<Floats16>(1.0f);
  if (q.sideRow)
  {
    Integers16 broken;
    wX = RowSum(q.sideRow, ofTarget, A, ox, 3.0f * TABLE_HALF_WIDTH, &broken) * 0.5f;
    if (BitsOf(broken & in))
      return false;
  }
  Store16(x, wX);
  Store16(s, spinMultiplier * wS);
  *kept = BitsOf(in);
  return true;
}

VECTOR_FN bool DepthCells(const WideCellSetup& q, const EngUInt8* permit, const EngInt32* outcome, float oy,
                          float ofTarget, float* y, EngUInt32* permitted)
{
  const Integers16 in = Permitted(permit);
  Floats16 wY = Splat<Floats16>(1.0f);
  if (q.depthRow)
  {
    Integers16 broken;
    wY = RowSum(q.depthRow, ofTarget, Outcomes(outcome), oy, 2.0f * TABLE_HALF_LENGTH, &broken) * 0.5f;
    if (BitsOf(broken & in))
      return false;
  }
  Store16(y, wY);
  *permitted = BitsOf(in);
  return true;
}

// ================================================================================================
// 5. Serve factors sixteen at a time
// ================================================================================================
// Every serve's factor with the plain loop's single-precision operations lane by lane; the highest
// factor of the possible serves and how many have it follow from the maximum (no factor being NaN,
// their order does not change it), as the plain loop's running best gives them.

VECTOR_FN bool ServeFactors(const ServesGrid& grid, const float* fabc, const float fd[SERVE_D], float s, float* factor,
                            EngUInt16* possible, float* best, int* numBest)
{
  Floats16 high = Splat<Floats16>(-std::numeric_limits<float>::infinity());
  unsigned unordered = 0, any = 0;
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
  {
    Integers16 flags;
    Floats16 risk, f;
    for (int l = 0; l < WIDE_PASS; ++l)
    {
      const int idx = chunk * WIDE_PASS + l;
      flags[l] = grid.serves[idx].possible;
      risk[l] = grid.serves[idx].risk;
      f[l] = fabc[idx / SERVE_D];
    }
    for (int l = 0; l < WIDE_PASS; ++l)
      f[l] *= fd[(chunk * WIDE_PASS + l) % SERVE_D];
    const Integers16 in = flags != 0;
    // f *= 2 (1 - min(0.75, risk - s) / 0.75) where risk > s and risk != 0.
    const Integers16 over = (risk > s) & (risk != 0.0f);
    Floats16 t = risk - s;
    t = t < 0.75f ? t : Splat<Floats16>(0.75f);
    f = over ? f * (2.0f * (1.0f - t / 0.75f)) : f;
    unordered |= BitsOf(in & (f != f));
    const unsigned bits = BitsOf(in);
    any |= bits;
    high = (in & (f > high)) ? f : high;
    Store16(factor + chunk * WIDE_PASS, in ? f : Floats16{});
    possible[chunk] = EngUInt16(bits);
  }
  if (unordered)
    return false;
  *numBest = 0;
  if (!any)
    return true;
  *best = HighestOf(high);
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
    *numBest += std::popcount(BitsOf(MaskOf(possible[chunk]) & (Load16(factor + chunk * WIDE_PASS) == *best)));
  return true;
}

VECTOR_FN int ServeOfBest(const float* factor, const EngUInt16* possible, float best, int n)
{
  for (int chunk = 0; chunk < SERVE_CHUNKS; ++chunk)
  {
    unsigned in = BitsOf(MaskOf(possible[chunk]) & (Load16(factor + chunk * WIDE_PASS) == best));
    const int count = std::popcount(in);
    if (n >= count)
    {
      n -= count;
      continue;
    }
    for (; n > 0; --n)
      in &= in - 1;
    return chunk * WIDE_PASS + std::countr_zero(in);
  }
  return -1;
}

// The path's kernels (the list of a target's candidates stays the plain loop's: it picks by bits).
constexpr Kernels KERNELS = {
  ScoreStretch, SideCells, DepthCells, nullptr, Lowest, Shift, PositiveRange, AddByTarget, List, ServeFactors,
  ServeOfBest,
};

#undef VECTOR_FN
#undef VECTOR_INLINE
