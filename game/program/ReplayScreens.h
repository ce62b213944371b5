// ReplayScreens.h - the behaviour of the two replay screens: the replay viewer (screen 'REPL', layout
// ReplayView) that lists the player's .rep files, shows the chosen one's players and size, deletes and
// starts one; and the replay overlay (layout Replay) shown over the scene while a replay plays (game
// state 4): pause, speed, the shot slider, hiding the controls, saving a replay recorded in play and
// editing one loaded from a file. The Game sets the overlay up and ticks it; the viewer is entered as a
// screen. The controllers' slots are defined in ReplayScreens.cpp. Main thread only.
#pragma once

#include <string>
#include <vector>

class ReplayClass;

// ---- Viewer ------------------------------------------------------------------------------------------
// The .rep files of the replay folder, without their ending, as the viewer lists them: names that begin
// with NUL, tab, blank or "." are skipped, and the whole name must be 5 to 203 characters.
std::vector<std::string> ReplayViewListFiles();
// The selected file's text: " %s vs %s\n %s: %u Kb", the loader's error, "No replays found." or
// "No replay selected."; Delete (and the menu frame's Start) follow whether a file is selected.
void ReplayShowInfo();
// The menu frame's Start: loads the selected replay whole and starts watching it (game type 8).
void ReplayViewStart();
// The size as the viewer shows it: kilobytes rounded to the nearest.
unsigned ReplayViewKilobytes(unsigned bytes);
int ReplayViewSelected();
const std::vector<std::string>& ReplayViewNames();

// ---- Overlay -----------------------------------------------------------------------------------------
// Builds the overlay's collection when it is not on the desktop, and shows the replay's state.
void ReplayOverlaySetup();
// The overlay's collection has left the desktop: its widget pointers are cleared, so the next set-up
// builds it anew (a kept pointer would reach buttons of whatever screen came since).
void ReplayOverlayRemoved();
void ReplayOverlayTick();
// The overlay's controls are shown (not hidden by "Hide") and it exists.
bool ReplayOverlayShowing();
// The replay the screens work on: the game's, or one a test gives (null: the game's again).
void ReplayScreensUseReplay(ReplayClass* replay);
// The viewer has started the replay from a file (cleared when the viewer is entered).
bool ReplayScreensLoadedFromFile();
