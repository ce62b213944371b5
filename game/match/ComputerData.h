// ComputerData.h - the computer opponents' data: the thirty-one persons, the returns grid and the
// serves grid, their loaders, and the person lookups the rest of the game uses.
//
// Three encrypted files under Data/Main, made by the data generator (tools/datagen/ComputerPlayers.cpp)
// and read once at start-up; their layouts are formats (little-endian, IEEE single floats):
//   1220.dat  the people: 33 PersonRecords of 972 bytes (32,076 plain bytes)
//   1221.dat  the returns grid: which returns are possible from an incoming ball (1,230,892 plain bytes)
//   1222.dat  the serves grid: the possible serves (403,388 plain bytes)
// Persons 0 and 1 stand for the human players (placeholder records); 2..16 and 17..32 are the
// computer persons of two ladders, each rising from beginner to master.
// Everything here is global, filled once at start-up and read-only afterwards. Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

#include <cstddef>

// ================================================================================================
// Persons
// ================================================================================================

constexpr int NUM_PERSONS = 33;
constexpr int FIRST_LADDER_FIRST = 2;
constexpr int FIRST_LADDER_LAST = 16;
constexpr int SECOND_LADDER_FIRST = 17;
constexpr int SECOND_LADDER_LAST = 32;
constexpr int NUM_PLAY_STYLES = 5;
constexpr int NUM_SHOT_KINDS = 3;  // kinds 1, 2 and 3 (vertical launch speed 0, 1.3 and 1.9 m/s)

// The rows of the weight tables a play style may name (ComputerShots.cpp).
constexpr int NUM_SIDE_WEIGHT_ROWS = 11;
constexpr int NUM_DEPTH_WEIGHT_ROWS = 11;
constexpr int NUM_SIDE_SPIN_ROWS = 8;
constexpr int NUM_TOP_SPIN_ROWS = 7;

// A person's accuracies, each 0..1 (1 never errs). 36 bytes.
struct PersonAcc
{
  float skill;       // 0.5 neutral: scales the aim and hit errors (ComputerScaleBySkill)
  float side;        // wide angles
  float depth;       // long distances
  float shortBall;   // short balls
  float edge;        // balls near the table's edges
  float unused;
  float kind[NUM_SHOT_KINDS];  // shot kinds 1, 2, 3
};
static_assert(sizeof(PersonAcc) == 36, "PersonAcc is a 36-byte format");

// One of a person's five play styles: which returns it likes. 100 bytes.
struct PersonPlay
{
  float vision[2];         // range of the share of the best-scored returns considered (0..1)
  EngInt32 sideRow;        // rows of the weight tables (side 0..10, depth 0..10, side spin 0..7,
  EngInt32 depthRow;       //   top spin 0..6); 0 means no preference
  EngInt32 sideSpinRow;
  EngInt32 topSpinRow;
  float sideShare[2];      // ranges of the share each weight gets in the score (0..1)
  float depthShare[2];
  float sideSpinShare[2];
  float topSpinShare[2];
  EngInt32 chance;         // the style is drawn in proportion to these weights
  EngUInt8 unread60[4];
  float kindWeight[NUM_SHOT_KINDS];
  float sideSpin[2];       // side-spin amount range (0..1 of the grid's spin)
  float topSpin[2];        // top/back-spin amount range
  EngInt32 spinChance;     // spin is added when a random number 0..9 is at most this
  float spinMultiplier;    // of the spin terms in the score
};
static_assert(sizeof(PersonPlay) == 100, "PersonPlay is a 100-byte format");
static_assert(offsetof(PersonPlay, sideRow) == 8 && offsetof(PersonPlay, sideShare) == 24 &&
                offsetof(PersonPlay, chance) == 56 && offsetof(PersonPlay, kindWeight) == 64 &&
                offsetof(PersonPlay, sideSpin) == 76 && offsetof(PersonPlay, spinChance) == 92 &&
                offsetof(PersonPlay, spinMultiplier) == 96,
              "PersonPlay field offsets are a format");

// One person. Ranges are (low, high) pairs; "fractions" are 0..1. 972 bytes.
struct PersonRecord
{
  char name[100];            // zero-terminated
  char title[16];            // second text, shown by the result screens
  float playSpeed[2];        // fractions of the bat speed while going to the ball
  float waitSpeed[2];        // the same once the ball has passed
  float moveDelay[2];        // larger values start the bat sooner
  float reaction[2];         // larger values shoot sooner
  float aimBias[2];          // 0.5 none, above: towards the centre, below: towards the lines
  float turnRate[2];         // factors of the aim and of the spin wind-up rates
  float adjust[2];           // target adjustment towards the side lines and the end line
  float lateSwing[2];        // below these a late kind 1 shot becomes kind 2, a kind 2 shot kind 3
  float lateSwingBlend;
  PersonAcc acc;
  float fastBallFactor;      // accuracy kept against a fast incoming ball
  float spinBallFactor;      // accuracy kept against a spun incoming ball
  EngUInt8 unread228[4];
  float readySide;           // ready side range, fraction of the half width
  float readyMiddle;         // how far the ready side moves to the middle of the opponent's angle
  float readyDepth[2];       // fractions for the ready depth behind the end line; [1] also class 3's depth
  EngUInt8 unread248[4];
  float shotHeight[2];       // rally shot-height range, fractions of the shot-height table
  EngInt8 preferredClass;    // hit-position class 0..5, -1 choose automatically
  EngUInt8 gap261[3];
  float readyRecompute[2];   // range of the time after which the ready position is recomputed
  float servePrefs[8];       // (low, high) fractions for serve-grid dimensions a, b, c, d; b is also the
                             // serve's shot-height range
  float serveRisk;           // risk tolerance of the serve choice
  float toss[2];             // toss speed = 1.5 + 3.5 x a value in this range (m/s)
  float serveValues[9];      // f0..f8 of the serve target (ComputerServeTarget)
  float batColour[3];        // the colour of the person's bat, 0 to 1
  EngInt32 batAngle;         // degrees, clamped 0..359 by the reader
  EngUInt8 batSurface;
  EngUInt8 gap369[3];
  float spinMultiplier;      // strength of the person's spins
  EngUInt8 unread376[96];
  PersonPlay plays[NUM_PLAY_STYLES];
};
static_assert(sizeof(PersonRecord) == 972, "PersonRecord is a 972-byte format");
static_assert(offsetof(PersonRecord, title) == 100 && offsetof(PersonRecord, playSpeed) == 116 &&
                offsetof(PersonRecord, aimBias) == 148 && offsetof(PersonRecord, lateSwingBlend) == 180 &&
                offsetof(PersonRecord, acc) == 184 && offsetof(PersonRecord, fastBallFactor) == 220 &&
                offsetof(PersonRecord, readySide) == 232 && offsetof(PersonRecord, readyDepth) == 240 &&
                offsetof(PersonRecord, shotHeight) == 252 && offsetof(PersonRecord, preferredClass) == 260 &&
                offsetof(PersonRecord, readyRecompute) == 264 && offsetof(PersonRecord, servePrefs) == 272 &&
                offsetof(PersonRecord, serveRisk) == 304 && offsetof(PersonRecord, toss) == 308 &&
                offsetof(PersonRecord, serveValues) == 316 && offsetof(PersonRecord, batColour) == 352 &&
                offsetof(PersonRecord, batAngle) == 364 && offsetof(PersonRecord, batSurface) == 368 &&
                offsetof(PersonRecord, spinMultiplier) == 372 && offsetof(PersonRecord, plays) == 472,
              "PersonRecord field offsets are a format");

struct PeopleFile
{
  PersonRecord persons[NUM_PERSONS];
};
static_assert(sizeof(PeopleFile) == 32076, "the people file holds 32,076 plain bytes");

// ================================================================================================
// Grids
// ================================================================================================

constexpr float COMPUTER_GRID_VERSION = 3.0f;

// Returns grid index sizes.
constexpr int GRID_KINDS = 3;           // c: shot kinds 1..3
constexpr int GRID_SIDE_CLASSES = 16;   // ix: incoming side (|x| of the hit position)
constexpr int GRID_DEPTH_CLASSES = 20;  // iy: incoming depth (|y|)
constexpr int GRID_HEIGHT_CLASSES = 16; // iz: incoming height (z)
constexpr int GRID_TARGET_SIDES = 15;   // i: target side positions
constexpr int GRID_TARGET_DEPTHS = 9;   // j: target depth positions
constexpr int GRID_SPIN_CLASSES = 12;   // k: spin classes
constexpr int GRID_NUM_CANDIDATES = GRID_KINDS * GRID_TARGET_SIDES * GRID_TARGET_DEPTHS * GRID_SPIN_CLASSES;

constexpr int GRID_SIDE_CELLS = GRID_KINDS * GRID_SIDE_CLASSES * GRID_HEIGHT_CLASSES * GRID_TARGET_SIDES * GRID_SPIN_CLASSES;
constexpr int GRID_DEPTH_CELLS =
  GRID_KINDS * GRID_DEPTH_CLASSES * GRID_HEIGHT_CLASSES * GRID_TARGET_DEPTHS * GRID_SPIN_CLASSES;

// Index of [c][ix][iz][i][k] and of [c][iy][iz][j][k] (c 0..2 for kinds 1..3).
constexpr int GridSideIndex(int c, int ix, int iz, int i, int k)
{
  return (((c * GRID_SIDE_CLASSES + ix) * GRID_HEIGHT_CLASSES + iz) * GRID_TARGET_SIDES + i) * GRID_SPIN_CLASSES + k;
}
constexpr int GridDepthIndex(int c, int iy, int iz, int j, int k)
{
  return (((c * GRID_DEPTH_CLASSES + iy) * GRID_HEIGHT_CLASSES + iz) * GRID_TARGET_DEPTHS + j) * GRID_SPIN_CLASSES + k;
}

// One spin class's amounts in the grid (spin input units, like a human player's spin input).
struct GridSpin
{
  float side;
  float unread;
  float top;
};

// The returns grid as stored (1221.dat). Integer tables hold thousandths of metres. The hitter is seen
// mirrored to x >= 0, y >= 0 (its own half), so targets lie at negative y.
struct ReturnsGrid
{
  float version;
  EngUInt8 sidePermit[GRID_SIDE_CELLS];    // non-zero: the side part of the return is possible
  EngUInt8 depthPermit[GRID_DEPTH_CELLS];  // the same for the depth part
  EngInt32 sideOutcomeOfTarget[GRID_TARGET_SIDES];    // a: landing x of each target side (mm)
  EngInt32 sideOutcome[GRID_SIDE_CELLS];              // A: x where the ball then passes the far end (mm)
  EngInt32 depthOutcomeOfTarget[GRID_TARGET_DEPTHS];  // e: landing y of each target depth (mm)
  EngInt32 depthOutcome[GRID_DEPTH_CELLS];            // B: y the ball then reaches (mm)
  EngUInt8 unread[20744];
  float sideBounds[GRID_SIDE_CLASSES];      // lower bounds of the incoming classes (m)
  float depthBounds[GRID_DEPTH_CLASSES];
  float heightBounds[GRID_HEIGHT_CLASSES];
  float targetSide[GRID_TARGET_SIDES];      // m
  float targetDepth[GRID_TARGET_DEPTHS];    // m
  GridSpin spin[GRID_SPIN_CLASSES];
};
static_assert(sizeof(ReturnsGrid) == 1230892, "the returns grid holds 1,230,892 plain bytes");
static_assert(offsetof(ReturnsGrid, depthPermit) == 138244 && offsetof(ReturnsGrid, sideOutcomeOfTarget) == 241924 &&
                offsetof(ReturnsGrid, sideOutcome) == 241984 && offsetof(ReturnsGrid, depthOutcomeOfTarget) == 794944 &&
                offsetof(ReturnsGrid, depthOutcome) == 794980 && offsetof(ReturnsGrid, unread) == 1209700 &&
                offsetof(ReturnsGrid, sideBounds) == 1230444 && offsetof(ReturnsGrid, depthBounds) == 1230508 &&
                offsetof(ReturnsGrid, heightBounds) == 1230588 && offsetof(ReturnsGrid, targetSide) == 1230652 &&
                offsetof(ReturnsGrid, targetDepth) == 1230712 && offsetof(ReturnsGrid, spin) == 1230748,
              "ReturnsGrid field offsets are a format");

// Serves grid index sizes: a start depth, b start height, c side direction, d vertical speed.
constexpr int SERVE_A = 10;
constexpr int SERVE_B = 16;
constexpr int SERVE_C = 9;
constexpr int SERVE_D = 10;
constexpr int SERVE_RECORDS = SERVE_A * SERVE_B * SERVE_C * SERVE_D;

constexpr int ServeIndex(int a, int b, int c, int d) { return ((a * SERVE_B + b) * SERVE_C + c) * SERVE_D + d; }

// One serve of the grid. Only possible and risk are read by the game; the rest records how the
// generator found it. 28 bytes.
struct ServeRecord
{
  float velocity[3];  // launch velocity of the generator's test serve
  float target[2];    // its target
  EngUInt8 possible;  // non-zero: the serve can be played
  EngUInt8 gap[3];
  float risk;         // 0 safe .. 1 at the limit
};
static_assert(sizeof(ServeRecord) == 28 && offsetof(ServeRecord, possible) == 20 && offsetof(ServeRecord, risk) == 24,
              "ServeRecord is a 28-byte format");

// The serves grid as stored (1222.dat).
struct ServesGrid
{
  float version;
  ServeRecord serves[SERVE_RECORDS];
  EngUInt8 unread[4];
  float a[SERVE_A];  // start depth |y| (m)
  float b[SERVE_B];  // start height (m)
  float c[SERVE_C];  // side direction, used symmetrically over -|c[1]| .. |c[1]|
  float d[SERVE_D];  // vertical launch speed handed to the power search (m/s)
};
static_assert(sizeof(ServesGrid) == 403388, "the serves grid holds 403,388 plain bytes");
static_assert(offsetof(ServesGrid, unread) == 403204 && offsetof(ServesGrid, a) == 403208 &&
                offsetof(ServesGrid, b) == 403248 && offsetof(ServesGrid, c) == 403312 && offsetof(ServesGrid, d) == 403348,
              "ServesGrid field offsets are a format");

// ================================================================================================
// Files
// ================================================================================================

constexpr const char* PEOPLE_FILE = "Data/Main/1220.dat";
constexpr const char* RETURNS_GRID_FILE = "Data/Main/1221.dat";
constexpr const char* SERVES_GRID_FILE = "Data/Main/1222.dat";
// The file encryption's built-in pass phrase (the settings file may replace it: FilePassPhrase).
constexpr const char* GAME_FILE_PASS_PHRASE = "KelpMarVoxa73";
// Sets the key of every encrypted file from the settings' pass phrase (the built-in one by default).
// The start-up does this first; the data generator and the tests do it before touching the files.
char GameFileEncryptionInit();

// ================================================================================================
// Tables the grid set-up computes
// ================================================================================================

constexpr int NUM_SHOT_HEIGHTS = 16;

// Heights, accuracy windows (start, end, range) and margins from the table's geometry.
struct ComputerGridTables
{
  float shotHeight[NUM_SHOT_HEIGHTS];  // 0.13125 + 0.015 n (m)
  float sideErrorStart, sideErrorEnd, sideErrorRange;     // 0.7625 .. 3.05
  float depthErrorStart, depthErrorEnd, depthErrorRange;  // 2.74 .. 5.48
  float shortBall;                                        // 0.685
  float edgeMargin;                                       // 0.22875
  float serveSpeedStart, serveSpeedEnd, serveSpeedRange;  // 8 .. 15 m/s
  float serveSpinStart, serveSpinEnd, serveSpinRange;     // 0 .. 0.09
};

// ================================================================================================
// Loading
// ================================================================================================

// Reads the people file, checks its records (weight rows and preferred classes out of range are
// logged and replaced), makes the speed ranges of records 0 and 1 non-negative. False with "Load Data
// Failed" and "Internal Error loading computer players" when the file is missing, of the wrong size or
// cannot be decrypted, and with "Damaged data <file>: ..." naming the first value that is not a finite
// number within its range (fractions choosing table entries within 0 .. 1); the caller ends the
// program (a failing exit). A refused file leaves the persons as they were.
char PeopleInit();
char PeopleLoadFrom(const char* path);
// Fills the shot heights and windows, then loads both grids. False with "Critical files are missing."
// when either fails; the caller ends the program (a failing exit).
char ComputerGridInit();
// Each grid alone: "Could not load the grid file" on a read failure, "Wrong version [got %.2f, should
// be %.2f]" when the first float is not 3.0, "Damaged data <file>: ..." for the first value the game
// computes with that is not finite and within its range (class bounds must also ascend, serve risks lie
// within 0 .. 1); false on each. A grid loaded before stays in use.
char ComputerGridLoad();
char ComputerGrid2Load();
char ComputerGridLoadFrom(const char* path);
char ComputerGrid2LoadFrom(const char* path);
// People and both grids: true when the game can play against the computer. The start-up's check.
bool ComputerDataInit();
// Frees the grids (the person table is static).
void ComputerDataFree();

// Installs data made in memory (tests and benchmarks use the generator's data without files). The
// records are checked as a loaded file's are (a part that fails stays as it was). Null leaves a part as
// it is.
void ComputerDataInstall(const PeopleFile* people, const ReturnsGrid* returns, const ServesGrid* serves);
// Replaces one person's record (tests), checked as a loaded one is.
void PeopleSetRecord(int person, const PersonRecord& record);

// ================================================================================================
// Lookups
// ================================================================================================

// The record of person 0..32; person 0's for an index outside ("Invalid person %d.").
const PersonRecord& PeopleGet(int person);
// The grids, null until loaded.
const ReturnsGrid* ComputerGridGet();
const ServesGrid* ComputerGrid2Get();
const ComputerGridTables& ComputerGridGetTables();

// 0 for the first person of a ladder, 1 for its last; other indexes log "Invalid person %d." and give 0.
float PeopleGetDifficulty(char person);
// 7 for person 16 and persons 31 and above, person / 2 below 16, (person - 15) / 2 for 17..30.
int PeopleGetLevel(int person);
// "Data/Main/1302.dat" for person 2 .. "Data/Main/1332.dat" for person 32 into out (at least 19
// characters); 0 with "Internal Error" for persons 0 and 1, "Invalid per: %d" for others.
char PeopleGetTextureFileName(char person, char* out);
// The person's bat angle in degrees (0..359) and surface, for the bats.
int PeopleGetBatAngle(int person);
int PeopleGetBatSurface(int person);
