// GameVariables.h - the match's score, serve, phase and last-shot values.
//
// A format of 262 packed bytes: the network match exchanges it whole (the first 260 bytes as one block,
// the last two as a 16-bit value), replays and saved matches store it. Every byte, reserved ones too, is
// kept so both sides of a network match stay byte-identical. Little-endian, IEEE single floats.
// The record is packed: its vectors are PackedVectors, read and written by value
// (`EngVector v = vars.lastBounce;`, `vars.lastBounce = EngVector{x, y, z};`), never by address.
#pragma once

#include "EngTypes.h"
#include "Object.h"

#include <cstddef>

// Match phase.
enum
{
  MATCH_PHASE_NONE = 0,
  MATCH_PHASE_SERVE = 1,
  MATCH_PHASE_RALLY = 2,
};

// How a point ended.
enum
{
  POINT_END_NONE = 0,
  POINT_END_OUT = 1,  // a fault
  POINT_END_LET = 2,
};

// Every field starts at zero (the vectors included).
#pragma pack(push, 1)
struct GameVariables
{
  char newMatch{};                   // 1 until the rules set up the first point; no point is scored meanwhile
  char phase{};                      // MATCH_PHASE_*
  char server{};                     // 0 or 1
  char nextHitter{};                 // whose bat may hit the ball next
  char lastHitter{};
  char lastToucher{};                // whose bat touched the ball last
  char pointEnd{};                   // POINT_END_*
  char previousPointEnd{};
  char pointEndExtra{};              // rules and last-shot replay
  char netTouched{};                 // the ball touched the net in this shot
  char edge{};                       // the ball touched the table's edge
  char serveBounceGood{};            // the serve's first bounce was on the server's side
  int points[2]{};
  int games[2]{};
  int matchLength{};                 // best of this many games
  char computer[2]{};                // 1 when the player is played by the computer
  char shotType[2]{};                // shot type chosen by each player
  EngUInt32 shotTypeTime[2]{};       // engine clock (ms) at which it was chosen
  char lastShotType{};               // of the last hit; also the bat sound's style
  char lastShotTypeOf[2]{};
  EngInt8 bounceCounter{};           // bounces since the last hit; -1 at a serve before the toss
  int countdown{};                   // ticks until the next point may start
  PackedVector shotInput[2]{};       // the shot each player is aiming
  PackedVector spinInput[2]{};       // the spin each player is winding up
  PackedVector lastBounce{};         // the ball's last bounce on the table
  PackedVector lastBounceSide[2]{};  // the last bounce on player 0's and on player 1's half
  PackedVector reserved[2]{};        // zeroed with each point
  PackedVector hitPosition[2]{};     // where each player last hit the ball
  PackedVector hitSpin{};            // spin input of the last hit
  PackedVector hitSpin2{};           // zeroed with each point
  PackedVector hitInput[2]{};        // each player's shot input at their last hit
  float ffAmount[2]{};               // "FF" amount in (0, 1] of each player's last hit, 0 when none
  float edgeAmount[2]{};             // edge-hit amount of each player's last hit, 0 when none
  int pathTick{};                    // ticks since the current ball path started; -1 when none runs
  char ffUsed[2]{};
  EngUInt32 ffTime[2]{};             // engine clock (ms) of each player's FF hit
};
#pragma pack(pop)

static_assert(sizeof(GameVariables) == 262, "GameVariables is a 262-byte format");
static_assert(offsetof(GameVariables, points) == 12 && offsetof(GameVariables, matchLength) == 28 &&
                offsetof(GameVariables, computer) == 32 && offsetof(GameVariables, shotTypeTime) == 36 &&
                offsetof(GameVariables, lastShotType) == 44 && offsetof(GameVariables, bounceCounter) == 47 &&
                offsetof(GameVariables, countdown) == 48 && offsetof(GameVariables, shotInput) == 52 &&
                offsetof(GameVariables, spinInput) == 76 && offsetof(GameVariables, lastBounce) == 100 &&
                offsetof(GameVariables, lastBounceSide) == 112 && offsetof(GameVariables, reserved) == 136 &&
                offsetof(GameVariables, hitPosition) == 160 && offsetof(GameVariables, hitSpin) == 184 &&
                offsetof(GameVariables, hitSpin2) == 196 && offsetof(GameVariables, hitInput) == 208 &&
                offsetof(GameVariables, ffAmount) == 232 && offsetof(GameVariables, edgeAmount) == 240 &&
                offsetof(GameVariables, pathTick) == 248 && offsetof(GameVariables, ffUsed) == 252 &&
                offsetof(GameVariables, ffTime) == 254,
              "GameVariables field offsets are a format");
