// ModeScreen.h - the control-mode screen ('MODE'): player 1 picks one of the four control modes, sees
// what each leaves to the player and opens the mode's tutorial. In the first-time set-up it guides the
// new player to the tutorial (stage 1) and back to the main menu (stage 2). Main thread only.
#pragma once

#include "ModeCollectionController.h"

// The screen's back action (also the game's return to the main menu from this screen or the tutorial):
// a finished first-time set-up (stage 2) is marked done (99), then back a screen.
void ModeScreenBack();

// The token of an aspect label (1 movement, 2 shot type, 3 direction, 4 spin) of a mode, and whether the
// label is enabled (the aspect is the player's).
const char* ModeAspectToken(int mode, int aspect);
bool ModeAspectEnabled(int mode, int aspect);
