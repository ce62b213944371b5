// ComputerShots.h - what the computer does with a ball coming to its bat, and which serve it plays.
//
// A return is chosen from the returns grid (ComputerData.h): every target side and depth class, shot
// kind and spin class the grid permits for the incoming ball is scored by the person's play style
// through small weight tables and random mixing, the person's vision picks among the best, and the
// power search (ComputerPowerSearch.h) turns the choice into velocities with the person's errors. A
// serve is chosen from the serves grid by the person's serve preferences and risk. The results go into
// the bat's shot record in the computer's state (MatchStateRecord.h), which the bat movement
// (ComputerBat.h) turns into aim, spin wind-up and finally the hit.
//
// Coordinates: metres; x across, y along the table (net at y = 0), z up. The choice sees the hitter
// mirrored to x >= 0, y >= 0 and mirrors its result back. hw = 0.7625, hl = 1.37, r = 0.019.
// "bat" is 0 or 1; its person is the bat object's kind. A context is used by one thread at a time; the
// scratch of a choice is the calling thread's own, so simulated games run side by side on workers.
#pragma once

#include "ComputerData.h"
#include "EngMath.h"

struct MatchContext;

// Outside flags of the incoming classes.
enum
{
  COMPUTER_INSIDE = 0,
  COMPUTER_OUTSIDE_LOW = 1,   // a class clamped at its low end, or the side or depth class at its high end
  COMPUTER_OUTSIDE_HIGH = 2,  // the height class clamped at its high end
};

// Kinds' forward base speeds (index = kind 0..3, m/s): the bat's swing without aim.
extern const float COMPUTER_FORWARD_BASE[4];
// Built-in spin factors of spin classes 0..11: side (-1, 0, 1) and top (1 top, -1 and -0.5 back).
extern const float COMPUTER_SPIN_CLASS_SIDE[GRID_SPIN_CLASSES];
extern const float COMPUTER_SPIN_CLASS_TOP[GRID_SPIN_CLASSES];

// ---- Return choice -----------------------------------------------------------------------------
// The incoming classes of a (mirrored, non-negative) hit position over the grid's bounds; a negative
// coordinate is reported ("-ve X value", "-ve Y value") and taken as its magnitude.
void ComputerGPlayCalcFromIndexes(const EngVector* pos, int* ix, int* iy, int* iz, char* outside);
// The play style 0..4 of the bat's person, drawn in proportion to the styles' chance weights.
int ComputerGPlayGetAiPlayNum(const MatchContext* game, char bat);
// What a weight function gives for a candidate the style does not allow, and a dropped candidate's score.
constexpr float COMPUTER_WEIGHT_NOT_ALLOWED = -100.0f;
constexpr float COMPUTER_SCORE_DROPPED = -10000.0f;

// Weights 0..1 of a candidate return, or -100 when the style does not allow it. a, A: the target's
// side outcomes; e, B: its depth outcomes; ox, oy: the opponent bat (all in the mirrored frame).
float ComputerWeightsCalcXWeight(int row, float a, float A, float ox);
float ComputerWeightsCalcYWeight(int row, float e, float B, float oy);
float ComputerWeightsCalcXSpinWeight(int k, int sideSpinRow, int topSpinRow, float a, float A, float ox,
                                     char mirrorX, char mirrorY);
float ComputerWeightsCalcZSpinWeight(int k, int sideSpinRow, int topSpinRow, float oy);
// The score of a candidate the grid permits (kind c 0..2, spin class k) under a style and its drawn
// shares (side, depth, side spin, top spin), with four random draws; COMPUTER_SCORE_DROPPED when the
// style does not allow it.
float ComputerGPlayScoreCandidate(const PersonPlay& style, const float shares[4], int c, int k, float a, float A,
                                  float e, float B, float ox, float oy, char mirrorX, char mirrorY);
// A ball met lower than this (m above the table top) is lifted: no kind's own vertical launch speed
// carries it over the net from there and down onto the far half.
constexpr float COMPUTER_LIFT_BELOW = 0.25f;
// The vertical launch speed of a return of kind 1..3 (others clamped into it) struck at height z: the
// kind's own speed, or, for a ball met below COMPUTER_LIFT_BELOW, the speed that makes it rise as high
// as the same kind struck from COMPUTER_LIFT_BELOW would (the lower the ball, the more it is lifted).
// The returns grid is made with these speeds, and ComputerCalcShot plays them.
float ComputerReturnVerticalSpeed(const MatchContext* game, int kind, float z);
// Chooses the return for the bat's hit-position class: target, kind, accuracies and spins into its
// shot record (not yet velocities). Needs the grid; nothing without it.
void ComputerGPlayGetShotToPlay(MatchContext* game, char bat);
// ---- Instruction sets ----------------------------------------------------------------------------
// The choice gathers its grid's cells, scores its candidates and passes over their scores, and the serve
// choice weighs its serves, with the widest vector instructions the processor has; every path gives the
// same bits as the plain loops (tests compare them on every path the processor has).
enum ComputerCpuPath
{
  COMPUTER_PATH_PLAIN = 0,
  COMPUTER_PATH_SSE4 = 1,    // SSE4.2 and POPCNT
  COMPUTER_PATH_AVX2 = 2,    // AVX2, FMA and POPCNT
  COMPUTER_PATH_AVX512 = 3,  // AVX-512 F, DQ and VL
  COMPUTER_NUM_PATHS = 4,
};
// "plain", "sse4", "avx2", "avx512".
const char* ComputerCpuPathName(int path);
// The highest path the processor has.
int ComputerCpuPathBest();
// The SHA-256 of game/match/ComputerShotsAvx512.cpp as it was when its path tests last passed on a
// processor with AVX-512 (the run recorded in bench/README.md), or empty. Only a path the project has
// seen pass is a player's default: a wrong lane would show only on players' machines, as computer
// opponents choosing differently and league results that differ from machine to machine. A test fails
// when the file no longer has this digest: edit it, and the proof is due again.
inline constexpr const char COMPUTER_AVX512_PROVED_FOR[] =
  "56624b6910bb39754477c83409cf6ee286bd0fec929f369dd5590a38c0f593db";
// The highest path that runs by default where the processor has it: AVX-512 once proved (above), AVX2
// until then.
int ComputerCpuPathProvedBest();
// The path the choices run on: the highest the processor has, at most ComputerCpuPathProvedBest(); or
// the one named by the environment variable ZORVIK_CPU_PATH (a lower one to measure it, or avx512 before
// its proof; one the processor lacks is refused with a log line); or the one ComputerSetCpuPath set.
int ComputerCpuPathInUse();
// Runs the choices on `path`, at most ComputerCpuPathBest(); returns the path before. Main thread only,
// while no choice runs elsewhere.
int ComputerSetCpuPath(int path);

// ---- Accuracy and errors ------------------------------------------------------------------------
// How hard the shot is, 0..1 (1 easy): its side and depth reach from target to the references, a
// short ball, closeness to the edges and the kind's accuracy.
float ComputerGPlayGetShotAccuracy(const PersonAcc* acc, const EngVector* target, float sideRef, float depthRef,
                                   char kind);
// 0..1 from the incoming ball's speed and the spin of the opponent's last shot.
float ComputerIncomingAccuracy(const MatchContext* game, char bat);
// A value 0..1 moved by skill s: s = 0.5 keeps it, above towards 1, below towards 0 (plain) or, not
// plain, only its part above 0.7.
float ComputerScaleBySkill(float skill, float value, char plain);
// The velocity's x and y each gain a random error below 2 (1 - m), m from the shot's accuracies.
void ComputerAddAimError(const MatchContext* game, char bat, char kind, EngVector* velocity);
// Turns the chosen return into velocities (shot, straight, kind-2, kind-3 and plain, with errors),
// draws the waits and sets the aim targets; marks the shot chosen. Nothing while the countdown runs.
void ComputerCalcShot(MatchContext* game, char bat);

// ---- Serve ---------------------------------------------------------------------------------------
// The serve of the bat's person into the grid classes a, b, c, d (always in range).
void ComputerG2PlayGetGrid2Entry(MatchContext* game, char bat, int* a, int* b, int* c, int* d);
// Chooses the serve and where it is played from (the computer's serve start and indexes).
void ComputerChooseServe(MatchContext* game, char bat);
// The target and spins of the chosen serve (z of the target = r; spins: x side, z top).
void ComputerServeTarget(MatchContext* game, char bat, EngVector* target, EngVector* spins);
// The serve's velocity for serve (a, b, c, d) to target, trying the other vertical speeds when the
// search fails. False with "Couldn't get good serve" when none lands.
bool ComputerG2PlayGetServePower(MatchContext* game, char bat, int a, int b, int c, int d, EngVector* target,
                                 EngVector* velocity, EngVector* spins);
// The chosen serve's velocity and spins become the bat's aim targets and wanted spins.
void ComputerCalcServe(MatchContext* game, char bat);

// ---- The person behind a bat ---------------------------------------------------------------------
// The record of the person who plays the bat (its object's kind).
const PersonRecord& ComputerPersonOf(const MatchContext* game, char bat);
