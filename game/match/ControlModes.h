// ControlModes.h - the four control modes of a human player and the automatic movement of a human
// bat in the easier ones.
//
// Modes 0 and 1 move the bat for the player: between shots to a ready point behind the end line, and
// to the ball using the computer's look-ahead (ComputerBat.h); in mode 0 the shot is also struck for
// the player. Modes 2 and 3 leave the movement to the player. The mode is each player's option (the
// services' ControlMode: bat 0 the first player's, bat 1 the second's). The movement's state is part of
// the computer state (MatchStateRecord: autoReadyState ...). Speeds: metres a second of the engine's
// frame time. Main thread only.
#pragma once

#include "EngMath.h"

struct MatchContext;

constexpr int NUM_CONTROL_MODES = 4;

// The modes' three flags: [0] the movement is left to the player; [1] and [2] only choose the Mode
// screen's texts (the shot controls and the spin controls are the player's).
extern const char CONTROL_MODE_FLAGS[NUM_CONTROL_MODES][3];

// Move-to-ball states.
enum
{
  AUTO_MOVE_IDLE = 0,
  AUTO_MOVE_RETREAT = 1,     // back to the retreat point after the bat's own shot or serve
  AUTO_MOVE_WAITING = 2,     // there, the other player to hit
  AUTO_MOVE_BEFORE_BOUNCE = 3,
  AUTO_MOVE_NO_TARGET = 4,   // the look-ahead has no target yet
  AUTO_MOVE_TO_BALL = 5,
  AUTO_MOVE_SWING = 6,
  AUTO_MOVE_DONE = 7,
};

// Flag 0 of the mode of the bat's player (a mode outside 0..3 counts as 2).
bool ControlModeIsUserMoved(const MatchContext* game, char bat);
// One step towards the ready point (0, 1.2 hl behind the net on the bat's side, height 0) at 1 m/s.
void ControlModeAutoMoveToReadyPos(MatchContext* game, char bat);
bool ControlModeIsAtReadyPos(const MatchContext* game, char bat);
// One step of the move-to-ball machine; true when the player moves the bat, or the machine finished.
bool ControlModeAutoMoveUpdate(MatchContext* game, char bat, char swing, float speed);
// The bat's target from the look-ahead: class 0 (the first state after the bounce), else the nearest,
// else class 2 once the ball reaches the end-line region; otherwise the target stays. False when the
// look-ahead has nothing.
bool ControlModeAutoMoveCalcTarget(MatchContext* game, char bat);
// After every hit and serve: each automatically moved bat starts towards the ball or retreats.
void ControlModeAutoMoveStart(MatchContext* game);
// Both bats' machines idle, then started.
void ControlModeAutoMoveResetAll(MatchContext* game);
void ControlModeAutoMoveStop(MatchContext* game, char bat);
