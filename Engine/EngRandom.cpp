// EngRandom.cpp - the engine's random numbers: the generator, its session seed, the show's sequence,
// bursts and jumps, and the draws built on it (see EngRandom.h).
#include "EngRandom.h"

#include "EngDebug.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

bool EngMiscRandChance(int n)
{
  if (n < 1)
    return false;
  return EngMiscRand() % (n + 1) != 0;
}

EngMiscRandBelow::EngMiscRandBelow(float max)
{
  // The grid coarsens with the size, so EngMiscRand()'s range covers every size it is asked for.
  static const struct
  {
    float below;
    float steps;  // steps per unit
  } kGrid[] = {{0.01f, 1000000.0f}, {0.1f, 100000.0f}, {1.0f, 10000.0f}, {10.0f, 1000.0f}, {100.0f, 100.0f}};
  const float c = fabsf(max);
  for (const auto& g : kGrid)
  {
    if (c < g.below)
    {
      steps = g.steps;
      stepSize = 1.0f / g.steps;
      break;
    }
  }
  if (!(c > 0.0f))  // also NaN
    return;
  const double grid = trunc(double(c) * double(steps));
  modulus = grid >= double(INT_MAX) ? INT_MAX : EngUInt32(std::max(int(grid), 0));
  magic = EngMiscModMagic(modulus);
}

EngMiscRandJump::EngMiscRandJump(int count)
{
  EngUInt64 column[64];  // where each single bit goes
  for (int b = 0; b < 64; ++b)
  {
    column[b] = EngUInt64(1) << b;
    for (int s = 0; s < count; ++s)
      EngMiscRandAdvance(column[b]);
  }
  for (int n = 0; n < 16; ++n)
    for (int v = 0; v < 16; ++v)
    {
      EngUInt64 r = 0;
      for (int i = 0; i < 4; ++i)
        if ((v >> i) & 1)
          r ^= column[4 * n + i];
      piece[n][v] = r;
    }
}

EngMiscRandJump EngMiscRandJump::Twice() const
{
  // Each piece's share is a state: jumped once more, it is where the piece's bits go after both jumps.
  EngMiscRandJump twice = *this;
  for (auto& shares : twice.piece)
    for (EngUInt64& share : shares)
      share = (*this)(share);
  return twice;
}

namespace
{
// The jumps of 2^k steps, k = 0 .. RAND_JUMPS - 1 (each the one before taken twice).
constexpr int RAND_JUMPS = 13;
static_assert(ENG_MISC_RAND_LANE_LONGEST == (1 << RAND_JUMPS) - 1, "a lane's length in the jumps' bits");

const EngMiscRandJump* RandJumps()
{
  static const std::vector<EngMiscRandJump> jumps = [] {
    std::vector<EngMiscRandJump> j{EngMiscRandJump(1)};
    while (int(j.size()) < RAND_JUMPS)
      j.push_back(j.back().Twice());
    return j;
  }();
  return jumps.data();
}

// The state count (below 2^RAND_JUMPS) steps on.
EngUInt64 RandJumpAhead(const EngMiscRandJump* jumps, EngUInt64 x, int count)
{
  for (int k = 0; k < RAND_JUMPS; ++k)
    if ((count >> k) & 1)
      x = jumps[k](x);
  return x;
}
}  // namespace

void EngMiscRandBurst::Ahead(EngUInt64* states, int count) const
{
  // Four stretches keep every lane and its output in registers; more only spill.
  constexpr int LANES = 4, LONGEST = 64;
  const EngMiscRandJump* jumps = RandJumps();
  EngUInt64 s = x;
  while (count >= LANES)
  {
    const int length = std::min(LONGEST, count / LANES);
    EngUInt64 lane[LANES];
    lane[0] = s;
    for (int l = 1; l < LANES; ++l)
      lane[l] = RandJumpAhead(jumps, lane[l - 1], length);
    EngUInt64* out[LANES];
    for (int l = 0; l < LANES; ++l)
      out[l] = states + l * length;
    for (int t = 0; t < length; ++t)
      for (int l = 0; l < LANES; ++l)
      {
        EngMiscRandAdvance(lane[l]);
        out[l][t] = lane[l];
      }
    s = lane[LANES - 1];
    states += LANES * length;
    count -= LANES * length;
  }
  for (; count > 0; --count)
  {
    EngMiscRandAdvance(s);
    *states++ = s;
  }
}

void EngMiscRandBurst::LaneStarts(EngUInt64* starts, int lanes, int length) const
{
  const EngMiscRandJump* jumps = RandJumps();
  EngUInt64 s = x;
  for (int l = 0; l < lanes; ++l)
  {
    starts[l] = s;
    s = RandJumpAhead(jumps, s, length);
  }
}

float EngMiscRandFloat(float max, char randomSign)
{
  const EngMiscRandBelow below(max);
  if (below.modulus == 0)
    return 0.0f;
  float result = below();
  if (result < 0.0f || result >= fabsf(max))
    DebugError(ENG_FN, "Function not working properly");
  if (randomSign && EngMiscRand() % 2 == 0)
    result = -result;
  return result;
}

float EngMiscRandFloatBetween(float min, float max, char randomSign)
{
  float result = min;
  bool ordered = min < max;
  if (ordered)
    result = min + EngMiscRandFloat(max - min, 0);
  if (randomSign && EngMiscRandChance(1) == ordered)
    result = -result;
  return result;
}

int EngMiscRandIntBetween(int min, int max, char randomSign)
{
  int result = min;
  bool ordered = min < max;
  if (ordered)
    result = int(min + EngMiscRand() % ((long long)max - min));
  if (randomSign && EngMiscRandChance(1) == ordered)
    result = -result;
  return result;
}

int EngMiscRandSign() { return (EngMiscRand() & 1) ? 1 : -1; }

// ---- Random numbers ------------------------------------------------------------------------------
constinit thread_local EngUInt64 g_engMiscRandState = 0x853C49E6748FEA9BULL;

namespace
{
unsigned g_sessionSeed = 0;
}

unsigned EngMiscSeedRandForSession()
{
  const char* given = getenv("ZORVIK_RANDOM_SEED");
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = given && *given ? strtoull(given, &end, 10) : 0;
  if (given && *given && end && *end == 0 && errno == 0 && value <= UINT_MAX)
    g_sessionSeed = unsigned(value);
  else
  {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    g_sessionSeed = unsigned(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
  }
  EngMiscSeedRand(g_sessionSeed);
  return g_sessionSeed;
}

unsigned EngMiscSessionSeed() { return g_sessionSeed; }

namespace
{
// The show's sequence while no scope is alive, the match's while one is (they trade places).
constinit thread_local EngUInt64 g_showRandState = 0x2545F4914F6CDD1DULL;
constinit thread_local int g_showScopeDepth = 0;

// splitmix64 of the seed, so neighbouring seeds give unrelated sequences (never the all-zero state).
EngUInt64 SeededState(EngUInt64 seed)
{
  EngUInt64 z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return (z ^ (z >> 31)) | 1;
}
}  // namespace

void EngMiscSeedRand(unsigned seed)
{
  EngUInt64& match = g_showScopeDepth > 0 ? g_showRandState : g_engMiscRandState;
  EngUInt64& show = g_showScopeDepth > 0 ? g_engMiscRandState : g_showRandState;
  match = SeededState(seed);
  show = SeededState(EngUInt64(seed) | (EngUInt64(1) << 32));
}

EngMiscShowRandScope::EngMiscShowRandScope()
{
  if (g_showScopeDepth++ == 0)
    std::swap(g_engMiscRandState, g_showRandState);
}

EngMiscShowRandScope::~EngMiscShowRandScope()
{
  if (--g_showScopeDepth == 0)
    std::swap(g_engMiscRandState, g_showRandState);
}
