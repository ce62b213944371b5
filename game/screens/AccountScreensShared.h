// AccountScreensShared.h - what the account screens' source files share (not for other parts).
#pragma once

class Account;
class Game;
class MWin;
class MWinButton;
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
// How a text edit of the account screens takes what is typed: an e-mail address (no blanks), a name
// (capitals after blanks) or a password (hidden).
enum class AccountEditKind
{
  Email,
  Name,
  Password
};
// Binds a text edit (null: nothing happens) to its screen's text of size bytes; every change of the
// text is reported to the screen.
void AccountScreensBindEdit(MWinButton* edit, char* text, int size, AccountEditKind kind);
// The account of the game's player, or null.
Account* AccountScreensAccountOf(Game* game);
