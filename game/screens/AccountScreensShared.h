// AccountScreensShared.h - what the account screens' source files share (not for other parts).
#pragma once

class Account;
class Game;
class MWin;
class MWinScreens;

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
// Back to the previous screen through the game's manager (its controllers' pointers cleared first).
void AccountScreensGoBack(MWinScreens* screens);
// The account of the game's player, or null.
Account* AccountScreensAccountOf(Game* game);
