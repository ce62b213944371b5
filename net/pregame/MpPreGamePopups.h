// MpPreGamePopups.h - the toolkit's popups as the pre-game control shows them (MpPreGameResume.cpp).
// Kept apart so that the control's message handlers build without the toolkit (the fuzz target gives
// these functions of its own). Every one does nothing (and answers 0) without a toolkit.
#pragma once

#include "MWinPopups.h"

class MWin;

// Yes 1, No 0 to done after the popup closed; 1 when it is shown.
char MpPgPopupYesNo(MWin* mwin, const char* message, MWinPopupDoneCallback done, void* user);
// A message without a title and an OK button.
char MpPgPopupMessage(MWin* mwin, const char* message);
// A message without buttons that closes by itself after the seconds (the frame goes on meanwhile).
char MpPgPopupMessageForTime(MWin* mwin, const char* message, double seconds);
char MpPgPopupIsOn(MWin* mwin);
char MpPgPopupCloseIfOn(MWin* mwin);
