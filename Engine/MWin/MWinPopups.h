// MWinPopups.h - the popups' types and the state MWin keeps for them.
//
// A popup is a small modal message box over the current screen: a message, an error, a question with
// two or three answers, a text entry, a list to choose from, or a message shown for a time. MWin builds
// it as the collection "MWIN_POPUP" with one modal window "MWIN_POPUP_WIN" holding the message label
// "MSG", up to four buttons ("OK", "NO", "CANCEL", "EXTRA") and a text edit "TEXTEDIT" or panel "PANEL";
// the other collections are inactive (and dimmed) while it is shown and get back their active state and
// current windows when it closes. Only one popup exists at a time. The operations are MWin's
// (MWinPopups.cpp).
#pragma once

#include "MWinTypes.h"

#include <string>
#include <vector>

// The result a popup's done callback receives: which button closed it.
enum _MWinPopupResult
{
  MWIN_POPUP_RESULT_CANCEL = 0,  // "CANCEL" (also when it reads "No" in a two-button popup)
  MWIN_POPUP_RESULT_OK = 1,      // "OK" (also when it reads "Yes")
  MWIN_POPUP_RESULT_NO = 2,      // "NO" of three- and four-button popups
  MWIN_POPUP_RESULT_EXTRA = 3,
};

// Called after the popup has closed; result is a _MWinPopupResult.
typedef void (*MWinPopupDoneCallback)(MWin* mwin, char result, void* user);
// A popup list's selection moved (entry: the selected entry).
typedef void (*MWinPopupPanelCallback)(MWin* mwin, int entry, void* user);

// The title of error popups: the language's "Common_Error" text when the token exists, else "Error".
const char* MWinPopupErrorTitle();

// The popups' looks (the game's skin sets them once).
struct _MWinPopupStyle
{
  char windowTexBut[MWIN_ID_SIZE] = MWIN_TEXBUT_DEFAULT;
  char titleTexBut[MWIN_ID_SIZE] = MWIN_TEXBUT_DEFAULT;
  char titleFont[MWIN_ID_SIZE] = MWIN_FONT_DEFAULT;
  char buttonTexBut[MWIN_ID_SIZE] = MWIN_TEXBUT_DEFAULT;
  char buttonFont[MWIN_ID_SIZE] = MWIN_FONT_DEFAULT;
  _ColourRGBA buttonTextColour = {0, 0, 0, 1};
  float buttonScaleX = 1, buttonScaleY = 1;
  _ColourRGBA windowColour = {0, 0, 0, 1};
  float titleScaleX = 1, titleScaleY = 1;
  int titleAlign = MWIN_ALIGN_LEFT;
};

struct _MWinPopupState
{
  // The root's collection-under-pointer setting while a popup is shown (255: nothing saved).
  unsigned char savedCollectionUnderPointer = 255;
  _MWinPopupStyle style;
  // Sizes in 640 by 480 units (the desktop set).
  float minBoxWidth = 50, maxBoxWidth = 600, buttonWidth = 60, buttonHeightBase = 30;
  // Texts for the next popup's buttons (OK, Cancel, No, Extra); empty: the standard text.
  std::string customTexts[4];
  char nextIsError = 0;
  double autoCloseTime = 0;  // engine time at which the shown popup closes (0: never)
  // Options for the next text entry.
  int textInputKind = 0;
  char textPassword = 0, textCapitals = 0;
  MWinPopupDoneCallback done = nullptr;
  void* user = nullptr;
  MWinPopupPanelCallback panelCallback = nullptr;
  // Windows (collection id, window id) that were current when the popup opened (each collection keeps
  // whether it was active).
  std::vector<std::pair<std::string, std::string>> currentWindows;
};
