// MatchRecords.h - the current shot's state, the running game's information and the physics settings.
//
// `ShotState` is a format (72 bytes; saved matches hold it). `MatchInfo` lives in memory only.
// `PhysicsSettings` holds the 24 tuning values of the match; a default-constructed one has the game's
// values.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

#include <cstddef>

// z of an unset position of the shot state.
constexpr float SHOT_STATE_UNSET_Z = -9999.0f;

struct ShotState
{
  char serveStage[2]{};              // stage of a human server's serve, per player
  char computerServeStage[2]{};      // stage of the computer's serve, per player
  char reserved[8]{};
  EngVector firstPosition{0.0f, 0.0f, SHOT_STATE_UNSET_Z};
  EngVector reserved2{};
  EngVector secondPosition{0.0f, 0.0f, SHOT_STATE_UNSET_Z};
  float batHeightValue{};
  int hitCooldown[2]{};              // ticks during which each player's bat cannot hit again
  float previousBatDistance[2]{};    // each bat's previous distance to the ball along y
  char pressed[2]{};                 // the player pressed to hit (cleared when used)
  char gap[2]{};
};
static_assert(sizeof(ShotState) == 72, "ShotState is a 72-byte format");
static_assert(offsetof(ShotState, firstPosition) == 12 && offsetof(ShotState, secondPosition) == 36 &&
                offsetof(ShotState, batHeightValue) == 48 && offsetof(ShotState, hitCooldown) == 52 &&
                offsetof(ShotState, previousBatDistance) == 60 && offsetof(ShotState, pressed) == 68,
              "ShotState field offsets are a format");

// One per game, in memory only.
struct MatchInfo
{
  char copiedBlock[16]{};       // only copied
  char ready{};                 // the game is fully set up; every tick and step checks it
  char inProgress{};            // a match can be resumed (set and cleared by the intro scene)
  char player1Name[16]{};       // 15 characters and the terminator; "Player1" at reset
  char player2Name[16]{};       // "Player2" at reset
  int inputSwallowCount{};
  char inputSwallowMode{};
  char watchingOnly{};
  EngInt8 winner{};             // the player who won the last game
  int wonSequenceCounter{};
  int wonSequenceDuration{};
  int showVsCounter{};
  int showWinnerCountdown{};
  char cameraOverride{};        // the camera uses its override setting while set
};

// The match's 24 tuning values, in their stored order.
struct PhysicsSettings
{
  float tossSpeed[4]{3.5f, 4.3f, 2.8f, 3.5f};  // upward speed of the serve toss by shot button held
  float spinKeep{0.988f};                      // spin kept per 500 Hz flight step
  float batHeightStep{1.5f};                   // x tick time x game speed: a full bat-height step
  float computerSpeedBase{2.5f};
  float shotInputLimitX{0.04f};
  float shotInputLimitYNegative{0.05f};
  float shotInputLimitYPositive{0.05f};
  float shotVerticalSpeed[4]{1.9f, 0.0f, 1.3f, 1.9f};     // by shot type 0..3
  float serveVerticalSpeed[4]{-1.0f, -0.2f, -0.6f, -1.0f};
  float serveRangeMin{-3.0f};                  // range of the serves option screen
  float serveRangeMax{4.0f};
  float shotInputScale{300.0f};
  int computerServeValue{2};
  int hitCooldownTicks{20};                    // ticks a bat cannot hit again after a hit
  float unusedSpinKeep{0.988f};
};
static_assert(sizeof(PhysicsSettings) == 24 * 4, "PhysicsSettings is 24 four-byte values");
