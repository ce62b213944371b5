// AccountScreensShared.h - what the account screens' source files share (not for other parts).
#pragma once

class MWin;

// The text AccountScreensGoTo handed to the screen being entered: data when given, else the pending
// text (taken once), else null.
const char* AccountScreensTakeEntryText(void* data);
// Tells the player: a popup (error-coloured when error) closing by itself after seconds (0: stays until
// OK), or a log line without a window system. The text is kept for AccountScreensLastMessage.
void AccountScreensTell(MWin* mwin, const char* title, const char* text, double seconds, bool error);
// A flash message drawn at once, when no popup is showing.
void AccountScreensFlash(MWin* mwin, const char* text);
bool AccountScreensPopupShown(MWin* mwin);
// The last text the account screens told the player (tests).
const char* AccountScreensLastMessage();
void AccountScreensClearLastMessage();
