// MpPreGamePopups.cpp - the pre-game control's popups on the toolkit (MpPreGamePopups.h).
#include "MpPreGamePopups.h"

#include "MWin.h"

char MpPgPopupYesNo(MWin* mwin, const char* message, MWinPopupDoneCallback done, void* user)
{
  return mwin ? mwin->PopupYesNo(nullptr, message, done, user) : 0;
}

char MpPgPopupMessage(MWin* mwin, const char* message) { return mwin ? mwin->PopupMessageNoTitle(message) : 0; }

char MpPgPopupMessageForTime(MWin* mwin, const char* message, double seconds)
{
  // Not the toolkit's blocking timed popup: this runs inside the network's tick, which must not stop.
  if (!mwin || !mwin->PopupMessageNoButtons(nullptr, message))
    return 0;
  mwin->PopupSetAutoClose(seconds);
  return 1;
}

char MpPgPopupIsOn(MWin* mwin) { return mwin && mwin->IsPopupOn() ? 1 : 0; }

char MpPgPopupCloseIfOn(MWin* mwin) { return mwin ? mwin->PopupCloseIfOn() : 0; }
