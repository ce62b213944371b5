// DemoIdle.h - the idle demo: when the menus sit untouched for a while, the computer plays itself a
// short match in the room on show; the first sign of the player (or the fifth point) ends it and puts
// everything back - options, match, players, game state and type - and shows the screen that was left.
//
// The timer counts only over the intro scene's menus (game state 6) and is looked at every eleventh
// tick. Delays depend on the screen showing; after a demo that ended without the player, the delays are
// halved until the player is active again. Main thread only.
#pragma once

#include "EngTypes.h"

#include <functional>

class Game;

// Delay in seconds before the idle demo on a screen (the full delay, before any halving).
int DemoIdleDelayForScreen(EngUInt32 screen);
// Arms the timer for the screen showing; userActive restores the full delays.
void DemoIdleResetTimer(char userActive);
// The idle check of game state 6.
void DemoIdleTick();
void DemoIdleStart();
// Ends a running idle demo: state put back, the saved screen shown again, the timer re-armed.
void DemoIdleStop();
// At exit: puts the saved state back without changing screen or timer.
void DemoIdleEnd();
bool DemoIdleIsRunning();
// Runs save with the player's own values in place - the options and intro choices a running idle demo
// put aside, the game speed the Demo screen borrowed - then puts the demo's values back.
void DemoIdleWithPlayersOwnValues(const std::function<void()>& save);
// When the timer fires (engine clock, seconds).
double DemoIdleGetStartTime();
// The screen the idle demo returns to (the one showing when it started).
EngUInt32 DemoIdleReturnScreen();
// Back to the state of program start (tests, a new game).
void DemoIdleReset();
