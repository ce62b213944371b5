// Practice.h - practice with the ball machine (game state 9, and the tutorial's state 10): a machine
// behind the far end of the table feeds player 0 one ball after another, each with a random placement,
// target, spin and shot type from the practice settings. A ball may be launched before the one before
// it has finished its flight: up to three earlier balls keep flying as stored balls, with their sounds.
//
// The machine turns its head and slides to the next placement (state 1), waits until player 0's return
// has left (2), launches (3) and pauses for as long as the game speed's multiplier in seconds (4).
// Times are engine-clock seconds (EngMainTime). One machine exists; its stored balls (each with a
// whole ball path) are allocated by PracticeSetup and freed by PracticeEnd. Main thread only.
#pragma once

#include "BallPath.h"
#include "EngMath.h"

struct MatchContext;

constexpr int PRACTICE_STORED_BALLS = 3;
// Where the machine stands behind the far end line (m).
constexpr float MACHINE_BACK = 0.1096f;
constexpr float MACHINE_HEIGHT = 0.16775f;
// Half the machine's width: it stays that far inside the side lines.
constexpr float MACHINE_HALF_WIDTH = 0.114375f;

enum
{
  MACHINE_TURNING = 1,
  MACHINE_WAITING = 2,
  MACHINE_LAUNCH = 3,
  MACHINE_PAUSE = 4,
};

// The player's practice settings (kept in the options block).
struct PracticeSettings
{
  EngVector placeMin{-0.3f, 0.0f, 0.0f};     // the machine's placement offset range
  EngVector placeMax{0.3f, 0.3f, 0.25f};
  float targetMinX = -0.6f, targetMinY = 0.3f;  // where the balls land on player 0's half (y from the net)
  float targetMaxX = 0.6f, targetMaxY = 1.2f;
  float spinMin = -0.6f, spinMax = 0.6f;     // top (+) or back (-) spin, fractions of the input limit
  float sideMin = -0.5f, sideMax = 0.5f;
  float launchDelay = 0.4f;                  // seconds, added twice to the machine's wait
  char allowType[3] = {1, 1, 1};             // shot types 1, 2 and 3
};

// The machine model's material that the lamps' throb colours.
constexpr int BALL_MACHINE_LAMPS_MATERIAL = 3;

struct BallMachine
{
  EngMatrix matrix;
  EngVector position{};
  EngVector offset{};
  EngVector headAngles{};      // x pitch, z yaw
  char state = MACHINE_TURNING;
  EngVector launchPoint{};
  EngVector launchVelocity{};
  EngVector spinInput{};
  EngVector aimAngles{};
  EngVector targetOffset{};
  int storedBalls = 0;
  double launchTime = 0.0;     // 0: not decided
  double pauseEnd = 0.0;       // 0: over
  float throb[2] = {};          // phases of the lamps' two throbs
  float lights[2] = {};         // their values 0..1: the lamps' colour is (0.3a, 0.15(a + b), 0.5b)
  int shotType = 1;
};

// An earlier ball still flying: its object, its whole path and its own tick counter.
struct StoredBall
{
  Object ball;
  BallPath path;
  int ticks;
};


PracticeSettings& PracticeGetSettings();
const BallMachine& PracticeGetMachine();
const StoredBall& PracticeGetStoredBall(int index);

void PracticeSetup(MatchContext* game);
void PracticeChooseNextBall(MatchContext* game);
// Game state 9's step, before the single player's step. launchAllowed (the tutorial's, in game state
// 10) holds back a launch that is due until it answers true; without it the machine launches when due.
void PracticeTick(MatchContext* game, bool (*launchAllowed)() = nullptr);
void PracticeTurnMachine(MatchContext* game);
// One tick of an earlier ball; false when its flight is over.
bool PracticePlayStoredBall(MatchContext* game, StoredBall* stored);
// Frees the stored balls.
void PracticeEnd();
bool PracticeIsLaunching();
// The ball path is not running: the tick rate may be measured.
bool PracticeCanSettleTickRate(const MatchContext* game);
