// BatControl.h - a human player's bat: the input blocks that mouse, keyboard and controller events fill,
// the shot types, and the bat's sizes and heights. The operations are Play's (Play.h): bat control and
// serve in BatControl.cpp and Serve.cpp, bat hits in BatHits.cpp.
//
// Movement builds the bat's position; while a shot type is selected the same input builds the shot
// input (power forward, aim sideways) or the spin input instead, and the bat hit strikes the ball with
// whatever was built up. Units: metres, seconds, radians.
#pragma once

#include "EngTypes.h"

// Shot types (the shot buttons select 1..3; a press of lob while fast is selected, or of fast while lob
// is selected, makes a smash).
enum
{
  SHOT_TYPE_NORMAL = 0,
  SHOT_TYPE_SMASH = 1,
  SHOT_TYPE_FAST = 2,
  SHOT_TYPE_LOB = 3,
  NUM_SHOT_TYPES = 4,
};

// Keys of an input block. Movement and power read KEY_FORWARD; the spin block reads KEY_SPIN_FORWARD.
enum
{
  PLAY_KEY_FORWARD = 0,  // +y
  PLAY_KEY_SPIN_FORWARD = 1,
  PLAY_KEY_BACK = 2,     // -y
  PLAY_KEY_LEFT = 3,     // -x
  PLAY_KEY_RIGHT = 4,    // +x
  NUM_PLAY_KEYS = 5,
};

// Directions of a controller pad (the engine's hat directions have the same values).
enum
{
  PLAY_DIRECTION_NONE = 0,
  PLAY_DIRECTION_FORWARD = 1,
  PLAY_DIRECTION_BACK = 2,
  PLAY_DIRECTION_LEFT = 3,
  PLAY_DIRECTION_RIGHT = 4,
  PLAY_DIRECTION_FORWARD_LEFT = 5,
  PLAY_DIRECTION_FORWARD_RIGHT = 6,
  PLAY_DIRECTION_BACK_LEFT = 7,
  PLAY_DIRECTION_BACK_RIGHT = 8,
};

// Where a shot button press came from (Play::ShotButton).
enum
{
  SHOT_SOURCE_AUTOMATIC = 0,  // the control modes' automatic press
  SHOT_SOURCE_INPUT = 1,      // a device
  SHOT_SOURCE_CAMERA = 2,     // never turned into a camera adjustment
};

// A human server's serve stages (the shot state's serve stage; Serve.cpp).
enum
{
  SERVE_STAGE_READY = 0,    // the ball placed on the bat at the serve height
  SERVE_STAGE_WAITING = 1,  // the ball circles on the bat until a shot button is held
  SERVE_STAGE_TOSS = 2,     // the bat rises to the toss height, then the ball is tossed
  SERVE_STAGE_STRIKE = 3,   // the falling ball is struck at the bat's height
};

// One of Play's three input blocks (movement, power, spin), per player.
struct PlayInputBlock
{
  EngUInt8 keys[2][NUM_PLAY_KEYS];  // held keys, PLAY_KEY_*
  EngUInt8 direction[2];            // PLAY_DIRECTION_*
  float analogX[2];                 // last absolute axis positions, already / 6000 (-0.5 .. 0.5)
  float analogY[2];
  EngUInt8 invertX[2];              // the invert codes that came with them
  EngUInt8 invertY[2];
};

// ---- The bat ---------------------------------------------------------------------------------------
constexpr float BAT_RADIUS = 0.075f;          // the head: a disc in the x-z plane at the bat's position
constexpr float BAT_PLAY_HEIGHT = 0.195f;     // the lowest rally height over the table, and the ready height
constexpr float BAT_SERVE_HEIGHT = 0.225f;    // a server's bat while the ball waits on it
constexpr float BAT_NET_CLEARANCE = 0.05f;    // a bat never comes nearer the net plane than this
constexpr float BAT_READY_BEHIND_END = 0.2f;  // the ready position behind the end line
constexpr float BAT_TOSS_RISE_SPEED = 2.0f;   // m/s while the bat rises to the toss height
constexpr int BAT_HIT_COOLDOWN_DEFAULT = 20;  // ticks (the physics settings hold the value used)

// Force-field sizes by the force-field option (0 off, 1 small, 2 big): widens a human bat's reach.
constexpr float FORCE_FIELD_SIZE[3] = {0.02f, 0.07f, 0.14f};

// Shot-type presses: a second press this long (ms) after the first cancels the prepared shot.
constexpr EngUInt32 SHOT_PRESS_CANCEL_MS = 300;

// Absolute axis positions arrive in -3000..3000 and are kept as value / 6000; relative mouse motion
// moves value x 0.001.
constexpr float PLAY_AXIS_DIVISOR = 6000.0f;
constexpr float PLAY_MOUSE_SCALE = 0.001f;
