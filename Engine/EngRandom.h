// EngRandom.h - the engine's random numbers: a small generator of each thread's own, seeded at start-up,
// the show's sequence beside the match's, bursts, jumps ahead and the draws built on them.
#pragma once

#include "EngTypes.h"

// ---- Random numbers --------------------------------------------------------------------------------
// True with probability n / (n + 1); false for n below 1.
bool EngMiscRandChance(int n);
// The engine's random numbers: the C library's rand() contract (0..RAND_MAX, same sequence for the
// same seed) from a small generator of the calling thread's own. The computer opponent draws thousands
// of numbers for every decision, and the C library's generator takes a lock on each call.
inline int EngMiscRand();
void EngMiscSeedRand(unsigned seed);
// Seeds the calling thread's generator for a session: with the number in the environment variable
// ZORVIK_RANDOM_SEED when it holds one (a run that must repeat its "random" rooms, tables and calls),
// else from the clock. Returns the seed, which EngMiscSessionSeed keeps for the log.
unsigned EngMiscSeedRandForSession();
unsigned EngMiscSessionSeed();
// A value in [0, |max|) on a grid that coarsens with |max|; negated half of the time with randomSign.
float EngMiscRandFloat(float max, char randomSign);
float EngMiscRandFloatBetween(float min, float max, char randomSign);
int EngMiscRandIntBetween(int min, int max, char randomSign);
// +1 or -1.
int EngMiscRandSign();

// The calling thread's generator state (xorshift64*); EngMiscSeedRand sets it.
extern constinit thread_local EngUInt64 g_engMiscRandState;

// The show's draws: animations, particles, cameras, sounds and the interface draw from a sequence of
// their own, so the match's draws (rooms, tables, the computer players, the demo's players) do not depend
// on how many frames were drawn before them, and the same ZORVIK_RANDOM_SEED repeats a whole run's
// match. While one of these lives, every EngMiscRand* call of its thread draws from the show's sequence
// (nesting is allowed); EngMiscSeedRand seeds both sequences.
class EngMiscShowRandScope
{
public:
  EngMiscShowRandScope();
  ~EngMiscShowRandScope();
  EngMiscShowRandScope(const EngMiscShowRandScope&) = delete;
  EngMiscShowRandScope& operator=(const EngMiscShowRandScope&) = delete;
};

// One step of the generator: xorshift64*, top 31 bits (RAND_MAX is 2^31 - 1 with glibc). The state's
// step is linear over its bits (shifts and xors): many steps ahead is one fixed bit matrix.
// State is EngUInt64, or a GCC vector of them stepping several states lane by lane.
template <class State>
inline void EngMiscRandAdvance(State& x)
{
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
}
// The draw a step gives on reaching state x: its product with this, top 31 bits.
constexpr EngUInt64 ENG_MISC_RAND_MULTIPLIER = 0x2545F4914F6CDD1DULL;
inline int EngMiscRandDrawOf(EngUInt64 x) { return int((x * ENG_MISC_RAND_MULTIPLIER) >> 33); }
inline int EngMiscRandStep(EngUInt64& x)
{
  EngMiscRandAdvance(x);
  return EngMiscRandDrawOf(x);
}

// Inline: the computer opponent draws thousands of numbers for every decision. The state goes through
// a local: a reference to the thread's variable handed to the step made GCC's null check of the
// sanitizer build test flags an earlier instruction had set (a false "load of null pointer").
inline int EngMiscRand()
{
  EngUInt64 x = g_engMiscRandState;
  const int draw = EngMiscRandStep(x);
  g_engMiscRandState = x;
  return draw;
}

// The calling thread's generator held in a local for a burst of draws: the same sequence as
// EngMiscRand, without a trip through memory per draw; the state goes back when the burst ends. Do
// not call EngMiscRand while a burst is alive.
class EngMiscRandBurst
{
public:
  EngMiscRandBurst() : x(g_engMiscRandState) {}
  ~EngMiscRandBurst() { g_engMiscRandState = x; }
  EngMiscRandBurst(const EngMiscRandBurst&) = delete;
  EngMiscRandBurst& operator=(const EngMiscRandBurst&) = delete;
  int Next() { return EngMiscRandStep(x); }
  // The states the next count draws reach (states[i] after i + 1 of them; EngMiscRandDrawOf gives each
  // draw), the burst staying where it is. Four stretches of the sequence are worked out side by side,
  // each started by jumping ahead, so the steps do not wait on each other as count calls of Next() do.
  void Ahead(EngUInt64* states, int count) const;
  // Where lanes stretches of length draws each, one after the other, begin (starts[l] is the state
  // after l x length draws; length 1 .. ENG_MISC_RAND_LANE_LONGEST), the burst staying where it is: a
  // caller steps each lane itself (EngMiscRandAdvance) and MoveTo()s the last lane's end.
  void LaneStarts(EngUInt64* starts, int lanes, int length) const;
  // Goes on from a state that Ahead gave or a lane reached: the draws up to it are taken.
  void MoveTo(EngUInt64 state) { x = state; }

private:
  EngUInt64 x;
};

// The longest lane EngMiscRandBurst::LaneStarts starts (draws).
constexpr int ENG_MISC_RAND_LANE_LONGEST = 8191;

// The generator's state a fixed count of steps on from any state: the steps are linear over the
// state's bits, so count of them are one 64 x 64 bit matrix, applied as sixteen lookups of the state's
// 4-bit pieces (each piece's share of the result worked out in advance, by stepping single bits).
// Callers that move many states on by the same count keep one.
struct EngMiscRandJump
{
  explicit EngMiscRandJump(int count);  // count >= 0 steps
  EngMiscRandJump Twice() const;        // twice as many steps
  EngUInt64 operator()(EngUInt64 x) const
  {
    EngUInt64 r = 0;
    for (int n = 0; n < 16; ++n)
      r ^= piece[n][(x >> (4 * n)) & 15];
    return r;
  }
  EngUInt64 piece[16][16];  // piece[n][v]: where the state's bits 4n .. 4n + 3 equal to v go
};

// value % modulus by multiplications (exact for 32-bit values and moduli), with magic = 2^64 / modulus
// rounded up (EngMiscModMagic): no division per value.
inline EngUInt32 EngMiscFastMod(EngUInt32 value, EngUInt64 magic, EngUInt32 modulus)
{
  return EngUInt32((unsigned __int128)(magic * value) * modulus >> 64);
}
inline EngUInt64 EngMiscModMagic(EngUInt32 modulus) { return modulus ? ~EngUInt64(0) / modulus + 1 : 0; }

// EngMiscRandFloat(max, 0) with its grid worked out once, for callers drawing many values below the
// same size (the same draws and results as the function).
struct EngMiscRandBelow
{
  explicit EngMiscRandBelow(float max);
  float operator()() const { return FromDraw(modulus ? EngMiscRand() : 0); }
  float operator()(EngMiscRandBurst& burst) const { return FromDraw(modulus ? burst.Next() : 0); }
  // The value for a draw of the generator (only drawn when modulus is not 0).
  float FromDraw(int draw) const { return modulus ? float(Step(draw)) * stepSize : 0.0f; }
  // The grid step 0 .. modulus - 1 a draw lands on (modulus not 0).
  EngUInt32 Step(int draw) const { return EngMiscFastMod(EngUInt32(draw), magic, modulus); }
  float steps = 1.0f;
  float stepSize = 1.0f;  // 1 / steps
  EngUInt32 modulus = 0;  // 0: every draw is 0 and uses no random number
  EngUInt64 magic = 0;    // 2^64 / modulus, rounded up
};
