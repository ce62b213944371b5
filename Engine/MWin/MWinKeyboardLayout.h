// MWinKeyboardLayout.h - the generated layout of the on-screen keyboard: one full-screen window
// "MainWin" with the eight fixed buttons around the key area (the keys themselves are made by the
// keyboard popup, MWinKeyboard.h).
#pragma once

#include "MWinCollectionController.h"

class MWinButton;
class MWinCollection;
class MWinDesktop;
class MWinWindow;

// ---- Helpers of the generated layouts (the keyboard's and the file chooser's) -------------------------
// Adds the collection id to the desktop (the root's when null) in the root's current layout; logged and
// null on failure.
MWinCollection* MWinLayoutAddCollection(MWin* mwin, MWinDesktop* desktop, const char* id);
// Adds a full-screen window without title bar or background in layout 0; "Could not add window" and
// null on failure.
MWinWindow* MWinLayoutAddFullScreenWindow(MWinCollection* collection, const char* id);
// One button of a generated layout: font "Main", white text of the given alpha.
struct _MWinLayoutButton
{
  const char* id;
  int kind;
  const char* texBut;
  const char* text;
  const char* token;  // null: none
  float x, y, w, h, scale, alpha;
  int align;
};
// Adds the buttons in order, storing each in slots[n]; "Could not add button(s) to window" and false
// when any failed.
char MWinLayoutAddButtons(MWinWindow* window, const _MWinLayoutButton* buttons, int count, MWinButton** slots[]);

class KeyInputCollectionController : public MWinCollectionController
{
public:
  // "No mwinp" and false for a null root; else builds the collection "KeyInput" on the root's desktop.
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) override { return 0; }

  // A null desktop takes the root's. Null on failure (logged).
  MWinCollection* AddCollectionToDesktop(MWin* mwin, MWinDesktop* desktop);
  // The window "MainWin" (640 x 480, no title bar, no background) with its buttons; null on failure.
  MWinWindow* AddMainWinWindowToCollectionNormal(MWinCollection* collection);
  char AddMainWinWindowButtonsToWindowNormal(MWinWindow* window);

  MWinCollection* collection = nullptr;
  MWinWindow* window = nullptr;
  MWinButton *Bg = nullptr, *Title = nullptr, *Message = nullptr, *Text = nullptr, *KeysBack = nullptr,
             *Done = nullptr, *Shift = nullptr, *Del = nullptr;
};
