// OptionsControls.h - the game-speed controls and the room list shared by the option screens and the
// screens that set up a match: a slider, a drop-down list and a choice bound to player 1's options.
#pragma once

#include "MWinTypes.h"

class MWinButton;
class MWinHorzScrollbar;

constexpr int NUM_GAME_SPEEDS = 10;

// Sets up any of the three controls present (null ones are skipped). With bind, or a negative position,
// a stored speed of 10 or more is first reset to 5; a negative position means the stored speed. Each
// control is bound to player 1's game speed (bind) or just set to the position. Unless noCallbacks, the
// slider reports changes to SettingsGameSpeedChangedCB, and so do the list and the choice when
// textMode is not 0. textMode 1 shows the number alone, any other puts "GAME_SPEED_"'s text before it.
void SettingsSetupGameSpeedButtons(MWinHorzScrollbar* slider, MWinButton* list, MWinButton* choice, int textMode,
                                   bool bind, int position, bool noCallbacks);
// A control's change: applies the speed to the match and rewrites the control's text (a = 1: with
// "GAME_SPEED_"'s text before the number).
void SettingsGameSpeedChangedCB(MWin* mwin, _MWinButtonCallbackInfo* info, int a, int b);
// The number text of a speed (negative: the stored one; above 9 shows 9's), after "GAME_SPEED_"'s text
// with prefix.
void SettingsSetGameSpeedText(MWinButton* button, int speed, bool prefix);
// Fills a list with "RANDOM" and the rooms' names, bound to player 1's room choice ("Bad parameters."
// without a list).
void SettingsInitRoomTypeList(MWinButton* list);
