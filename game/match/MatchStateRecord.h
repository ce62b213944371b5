// MatchStateRecord.h - the computer opponent's and the automatic bat movement's state, saved and
// restored whole with a match.
//
// A format of 1,072 bytes inside the saved match state (leagues and tournaments keep it in their
// files): little-endian, IEEE single floats, natural alignment with the gaps named, the tail reserved.
// Every array has one element per bat (0 and 1). Plain data only: it is copied with memcpy.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

#include <cstddef>

// Hit-position classes: ball states along the predicted flight where a bat can meet the ball
// (ComputerBat.h).
constexpr int COMPUTER_NUM_HIT_CLASSES = 6;

// What the computer decided to do with the ball coming to one bat (ComputerShots.h), from the choice to
// the hit. 152 bytes.
struct ComputerShotRecord
{
  EngVector shotVelocity{};      // for the chosen target with the chosen spins, after the aim error (m/s)
  EngVector straightVelocity{};  // for the adjusted target without spin, the chosen kind
  EngVector kind2Velocity{};     // the same as kind 2 (late swings of a kind 1 shot); zero when not made
  EngVector kind3Velocity{};     // the same as kind 3
  EngVector plainVelocity{};     // for the chosen target without spin
  float classHeight{};           // hit height of the chosen hit-position class (m)
  float forwardBase{};           // forward speed of the kind, signed towards the opponent (m/s)
  float forwardBase2{};          // of kinds 2 and 3, signed likewise
  float forwardBase3{};
  char kind{};                   // shot kind 1, 2 or 3
  char gap[3]{};
  EngVector target{};            // aim point on the far half (z = ball radius)
  float targetAccuracy{};        // 0..1
  float incomingAccuracy{};      // 0..1
  float aimTarget[2]{};          // wanted side velocity, wanted forward offset (velocity - forward base)
  float aimCurrent[2]{};         // what the bat has turned to so far
  float aimRate[2]{};            // turning rates, per second
  EngVector spins{};             // wanted spins: x side, z top (spin input units; y set by the search)
  float spinCurrent[2]{};        // side, top wound up so far
  float spinRate[2]{};           // winding rates, per second
};
static_assert(sizeof(ComputerShotRecord) == 152, "ComputerShotRecord is 152 bytes of MatchStateRecord");

// Prediction states of the look-ahead.
enum
{
  COMPUTER_PREDICTION_NONE = 0,
  COMPUTER_PREDICTION_READY = 1,    // the incoming ball's state is prepared
  COMPUTER_PREDICTION_NOTHING = 2,  // nothing to return (bounced twice, never reaches the table)
};

// Movement states of a computer bat.
enum
{
  COMPUTER_MOVING = 0,
  COMPUTER_ARRIVED = 1,       // arrived, ready to shoot
  COMPUTER_ARRIVED_TEST = 2,  // arrived during a reach test
};

struct MatchStateRecord
{
  // ---- Look-ahead (ComputerBat.h) ----
  char predictionState{};          // COMPUTER_PREDICTION_*
  char hitPositionsReady[2]{};     // the look-ahead has run for the bat
  char active[2]{};                // the bat is the next to hit
  char shotChosen[2]{};            // the shot is chosen and computed
  char movementState[2]{};         // COMPUTER_MOVING / ARRIVED / ARRIVED_TEST
  char angleReady[2]{};            // the aim has reached its targets
  char spinsReady[2]{};            // the spin wind-up has reached its targets
  EngInt8 playType[2]{};           // hit-position class 0..5, -1 choose automatically
  char lastHitWasServe[2]{};
  char gap0{};
  EngVector preparedPosition{};    // the ball state the look-ahead starts from
  EngVector preparedVelocity{};
  EngVector preparedSpin{};
  EngInt32 preparedFrame{};        // the path frame it was taken from
  EngVector classPosition[2][COMPUTER_NUM_HIT_CLASSES]{};
  EngVector classVelocity[2][COMPUTER_NUM_HIT_CLASSES]{};
  float classHeight[2][COMPUTER_NUM_HIT_CLASSES]{};
  EngInt32 classStepsLeft[2][COMPUTER_NUM_HIT_CLASSES]{};  // reach test: flight steps to spare on arrival
  char classReachable[2][COMPUTER_NUM_HIT_CLASSES]{};
  char classFound[2][COMPUTER_NUM_HIT_CLASSES]{};          // the look-ahead met the class
  // ---- Movement and timing ----
  float shotHeight[2]{};           // height at which the bat means to meet a rising ball (m)
  float depth2[2]{};               // |y| beyond which classes 2 and 3 are met (m)
  float depth3[2]{};
  float playSpeed[2]{};            // bat step a tick (m)
  float waitSpeed[2]{};            // bat step a tick once the ball has passed
  EngUInt32 moveWait[2]{};         // ticks before the bat starts towards the ball
  EngUInt32 reactionWait[2]{};     // ticks before the bat starts turning for the shot
  EngUInt32 readyCountdown[2]{};   // ticks before the ready position is recomputed
  EngVector push[2]{};             // follow-through after the bat's own shot (x and z used)
  EngVector readyPosition[2]{};    // where the bat waits
  float readySide[2]{};            // the drawn parts of the ready position (kept in the serve phase)
  float readyDepth[2]{};
  EngVector serveStart[2]{};       // where the bat serves from
  EngInt32 serveIndexes[2][4]{};   // the chosen serve's classes a, b, c, d in the serves grid
  // ---- Shot and serve choice (ComputerShots.h) ----
  ComputerShotRecord shot[2]{};
  // ---- Automatic movement of human bats (ControlModes.h) ----
  char autoReadyState[2]{};        // 0 idle, 1 moving to the ready point, 2 arrived
  char autoMoveState[2]{};         // 0 idle, 1..7 the move-to-ball machine
  EngVector autoReadyTarget[2]{};
  EngVector autoMoveTarget[2]{};
  char reserved[64]{};
};
static_assert(sizeof(MatchStateRecord) == 1072, "MatchStateRecord is a 1,072-byte format");
static_assert(offsetof(MatchStateRecord, preparedPosition) == 20 && offsetof(MatchStateRecord, classPosition) == 60 &&
                offsetof(MatchStateRecord, classReachable) == 444 && offsetof(MatchStateRecord, shotHeight) == 468 &&
                offsetof(MatchStateRecord, push) == 532 && offsetof(MatchStateRecord, serveIndexes) == 620 &&
                offsetof(MatchStateRecord, shot) == 652 && offsetof(MatchStateRecord, autoReadyState) == 956 &&
                offsetof(MatchStateRecord, reserved) == 1008,
              "MatchStateRecord field offsets are a format");
