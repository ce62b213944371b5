// EngMisc.h - the engine's small general services that need no window: calendar dates and times of
// day, file-name pieces, line reading of a text block, number and text checks, upper-casing, marker
// searches, URL encoding, value and point movement, colours, random numbers, the blend variable and the
// throb wave. (Popups, waiting and the user's folders are in EngMiscSystem.h.)
//
// Every function checks its arguments, reports misuse through the log and returns a neutral value.
// Narrow text is Windows-1252. Random numbers come from EngMiscRand, seeded at start-up.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

// ---- Records -------------------------------------------------------------------------------------
struct _EngMiscTimeOfDay
{
  int hour;     // 0..23
  char minute;  // 0..59
  char second;  // 0..59
};

struct _EngMiscDateAndTime
{
  _EngMiscDate date;
  int hour;
  char minute;
  char second;
};

// A text block read line by line; position is the index of the next unread character.
struct _EngMiscGetLineFromDataInfo
{
  const char* data;
  int position;
};

// Each channel 0..1.
struct _ColourRGB
{
  float red, green, blue;
};

// A value that rises, holds, falls and holds again, stepped once a frame by EngMiscUpdateBlendVar.
struct _EngMiscBlendVarStruct
{
  float speed;            // 0 or less counts as 1
  float startValue;
  float lowValue;
  float highValue;
  float risePerSecond;
  float fallPerSecond;
  double delay;           // seconds before the first rise
  double holdTop;         // seconds at the top
  float holdBottom;       // seconds at the bottom
  char phase;             // 0..7
  double waitEnd;         // engine time the current wait ends
  char repeat;
  char fall;
  float value;            // the current value
};

// ---- Dates and times (local time) ---------------------------------------------------------------
void EngMiscGetTodaysDate(_EngMiscDate* date);
void EngMiscGetCurrentTimeOfDay(_EngMiscTimeOfDay* time);
void EngMiscGetTimeOfDay(int* hour, int* minute, int* second);
void EngMiscGetCurrentDateAndTime(_EngMiscDateAndTime* dateAndTime);
// Year 1900 or later, month 1..12, day 1..days in month; with report the failure is logged.
bool EngMiscIsDateValid(const _EngMiscDate* date, char report);
// Compared by year, then month, then day.
bool EngMiscIsDateBeforeDate(const _EngMiscDate* a, const _EngMiscDate* b);
bool EngMiscIsDateAfterDate(const _EngMiscDate* a, const _EngMiscDate* b);
// Gregorian; 0 and a log line for a month outside 1..12.
int EngMiscGetNumberOfDaysInMonth(char month, unsigned year);
int EngMiscGetNumberOfDaysInMonthForDate(const _EngMiscDate* date);
// 1 for 1 January; 0 for a null date or a bad month.
int EngMiscGetDayOfYearForDate(const _EngMiscDate* date);
// Day of year + year x 366 (every year counted as 366 days: a sortable day stamp, not a day count).
unsigned EngMiscGetDaysFromDate(const _EngMiscDate* date);
// minute + hour x 60 + day of year x 1440 + year x 527040 (366-day years, as above).
unsigned EngMiscGetMinutesFromDateAndTime(const _EngMiscDateAndTime* dateAndTime);
// 0 Sunday .. 6 Saturday; -1 on failure.
char EngMiscGetDayOfWeekNumberForDate(const _EngMiscDate* date);
// The ISO 8601 week number (1..53); 0 on failure.
int EngMiscGetWeekNumberForDateISO(const _EngMiscDate* date);
// In place: the day before.
void EngMiscGetPreviousDay(_EngMiscDate* date);

// ---- File names and text -------------------------------------------------------------------------
// The text after the last "." when that dot is neither the first nor the last character; else null.
const char* EngMiscGetExtensionFromFilename(const char* name);
// The text before that dot in a new block (free with EngFree); null on the same failures.
char* EngMiscGetBasenameFromFilename(const char* name);
// The text after the last "/" or "\" (a separator at the very end is passed over); the separator's
// index and the path's length are returned through the pointers (each may be null). Null on failure,
// logged only with report.
const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* separatorIndex, int* length,
                                                       char report);
// Copies the next line (without its line feed; a carriage return before it stays) into buffer, always
// terminated; a line longer than the buffer is cut, the position still moves past its line feed.
// 1: a line; 2: a line that ended the data; 0: nothing more (or bad arguments).
char EngMiscGetLineFromData(_EngMiscGetLineFromDataInfo* info, char* buffer, unsigned size);
// An optional leading "-" and digits only, within the range of long.
bool EngMiscGetLongFromString(const char* text, long* value);
bool EngMiscIsStringANumber(const char* text, char allowMinus);
// Non-empty; ASCII letters and digits, plus blank, ".", "," and "-" where allowed.
bool EngMiscIsStringValid(const char* text, char blank, char dot, char comma, char minus);
// One "@" with text before it and a "." after it; no blanks, control or non-ASCII characters; shorter
// than maximum when maximum is above 0.
bool EngMiscIsEmailAddressValid(const char* text, int maximum);
// In place: a..z and the accented lower-case letters of Windows-1252 become upper case.
void EngMiscMakeStringUpperCase(char* text);
// Removes the carriage returns and line feeds at the end; false for a null or empty text.
bool EngMiscRemoveTrailingNewLines(char* text);
// The first occurrence of search in text (with after set: the character after the occurrence).
const char* EngMiscMatchStringInString(const char* text, const char* search, char after);
// The text between the first start marker and the next end marker, in a new block (free with EngFree).
char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end);
// A new block (free with EngFree): letters, digits and "-._~" kept, every other byte "%xx" (lower case).
char* EngMiscURLEncode(const char* text);
char EngMiscHexDigit(int value);

// ---- Numbers, points and colours -----------------------------------------------------------------
// Equal, or a relative difference (to b; to a when b is 0) below 0.001.
bool EngMiscFloatsAlmostEqual(float a, float b);
// In place: raised to min, then lowered to max. Returns value.
float* EngMiscLimitFloat(float* value, float min, float max);
// Moves value by step towards target; true (and value = target) when it reaches or passes it.
bool EngMiscMoveFloatTowards(float* value, float target, float step);
// Moves the point towards target by step along its largest axis difference, all axes in proportion;
// fraction (may be null) receives the part of the way moved (at most 1). True when it arrived.
bool EngMiscMovePointTowards(EngVector* point, const EngVector* target, float step, float* fraction);
// Moves each channel towards the smallest one by amount (0..1).
void EngMiscDesaturateColour(_ColourRGB* colour, float amount);
// Hue, saturation and value each 0..1; a grey colour gets hue 0.5.
void EngMiscConvertRGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value);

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
  // after l x length draws; length 1 .. 127), the burst staying where it is: a caller steps each lane
  // itself (EngMiscRandAdvance) and MoveTo()s the last lane's end.
  void LaneStarts(EngUInt64* starts, int lanes, int length) const;
  // Goes on from a state that Ahead gave or a lane reached: the draws up to it are taken.
  void MoveTo(EngUInt64 state) { x = state; }

private:
  EngUInt64 x;
};

// The generator's state a fixed count of steps on from any state: the steps are linear over the
// state's bits, so count of them are one 64 x 64 bit matrix, applied as sixteen lookups of the state's
// 4-bit pieces (each piece's share of the result worked out in advance, by stepping single bits).
// Callers that move many states on by the same count keep one.
struct EngMiscRandJump
{
  explicit EngMiscRandJump(int count);  // count >= 0 steps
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

// ---- Blend variable and throb --------------------------------------------------------------------
// Clears the record and sets the four values, high value 1, repeat and fall on.
bool EngMiscSetBlendVarDefaultValues(_EngMiscBlendVarStruct* var, float rise, double holdTop, float fall,
                                     float holdBottom);
// One step a frame (engine time and frame time); true once a cycle is done.
bool EngMiscUpdateBlendVar(_EngMiscBlendVarStruct* var);
// Advances the angle by 2 x speed within [-pi/2, 4 pi); returns a 0..1 wave (0 at angle 0, 1 at pi).
// cycleDone (may be null) is set when the angle wrapped, went back or crossed 2 pi.
float EngMiscThrobUpdate(float* angle, float speed, char* cycleDone);
