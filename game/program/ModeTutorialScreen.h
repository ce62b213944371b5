// ModeTutorialScreen.h - the tutorial screen's operations the game calls (ModeTutorial.h holds the play's
// state machine): one step of play in game state 10, stopping the play (Escape), putting the saved
// options back when the program ends or the player returns to the main menu, and leaving the screen.
// Main thread only.
#pragma once

// One step of the tutorial's play (game state 10).
void ModeTutStep();
// Ends the running ball; the screen shows its waiting form again (the options stay saved).
void ModeTutStop();
// Ends a running play and puts back a saved state (keeping the scene).
void ModeTutEndIfRunning();
// Back: the saved state back, the pictures released, the previous screen.
void ModeTutLeave();
void ModeTutBegin();
void ModeTutBeginPressed();
void ModeTutShotTypeChanged();
void ModeTutShowProgress();
// The checklist rows and marks from the tutorial's state.
void ModeTutDrawChecklist();
// The target on the floor while it is shown (the scene's model drawing, game state 10).
void ModeTutDrawTarget();
