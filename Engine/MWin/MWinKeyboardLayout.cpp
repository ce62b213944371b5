// MWinKeyboardLayout.cpp - the on-screen keyboard's window and its eight fixed buttons, as a table.
#include "MWinKeyboardLayout.h"

#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"

#include <cstring>

// Success means that the collection exists; a window or button that failed is logged but does not
// change the result.
char KeyInputCollectionController::CreateCollection(MWin* mwin_)
{
  if (!mwin_)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  return AddCollectionToDesktop(mwin_, mwin_->GetDesktop()) != nullptr;
}

MWinCollection* MWinLayoutAddCollection(MWin* mwin, MWinDesktop* desktop, const char* id)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return nullptr;
  }
  if (!desktop)
    desktop = mwin->GetDesktop();
  if (!desktop)
  {
    DebugError(ENG_FN, "Could not get default desktop");
    return nullptr;
  }
  MWinCollection* made = desktop->AddCollection(id);
  if (!made)
  {
    DebugError(ENG_FN, "Could not create collection <%s>", id);
    return nullptr;
  }
  // Starts the collection in the root's layout. MWinLayoutAddFullScreenWindow switches it to
  // layout 0 before adding its window.
  made->SetScreenLayout(mwin->GetLayoutIndex());
  return made;
}

MWinWindow* MWinLayoutAddFullScreenWindow(MWinCollection* collection, const char* id)
{
  if (!collection)
    return nullptr;
  _MWinWindowCreateInfo info;
  // Clears the fields that are not set below, so the window is not created from stack leftovers.
  memset(&info, 0, sizeof(info));
  // The button tables use the same 640 x 480 coordinates; the keyboard's "Bg" button fills exactly
  // this area.
  info.width = 640;
  info.height = 480;
  strcpy(info.titleTexBut, MWIN_TEXBUT_NONE);
  strcpy(info.backTexBut, MWIN_TEXBUT_NONE);
  strcpy(info.font, MWIN_FONT_DEFAULT);
  collection->SetScreenLayout(0);
  MWinWindow* made = collection->AddWindow(id, &info);
  if (!made)
  {
    DebugError(ENG_FN, "Could not add window");
    return nullptr;
  }
  made->SetTitleAlign(0);
  made->SetVirtualSize(0, 0);
  return made;
}

// The slots array must hold at least count addresses, in the order of the buttons table.
char MWinLayoutAddButtons(MWinWindow* window, const _MWinLayoutButton* buttons, int count, MWinButton** slots[])
{
  // Cleared before the window test, so a failed build leaves null and not a button of an earlier
  // build.
  for (int n = 0; n < count; ++n)
    *slots[n] = nullptr;
  if (!window)
  {
    DebugError(ENG_FN, "No window");
    return 0;
  }
  bool failed = false;
  for (int n = 0; n < count; ++n)
  {
    const _MWinLayoutButton& b = buttons[n];
    MWinButton* button = window->AddButton(b.id, b.kind, b.texBut, b.text, b.x, b.y, b.w, b.h);
    *slots[n] = button;
    if (!button)
    {
      // A failure does not stop the loop: the remaining buttons are still made, and the null slot
      // shows which one is absent.
      failed = true;
      continue;
    }
    button->SetFont("Main");
    button->SetTextColour(1, 1, 1, b.alpha);
    button->SetTextScale(b.scale, b.scale);
    button->SetTextAlign(b.align);
    if (b.token)
      button->SetTextLanguageToken(b.token);
  }
  if (failed)
  {
    DebugError(ENG_FN, "Could not add button(s) to window");
    return 0;
  }
  return 1;
}

// Builds the collection with its window for use on a desktop. The keyboard popup brings its own
// collection and calls AddMainWinWindowToCollectionNormal directly, so there the collection field
// stays null.
MWinCollection* KeyInputCollectionController::AddCollectionToDesktop(MWin* mwin_, MWinDesktop* desktop)
{
  collection = nullptr;
  MWinCollection* made = MWinLayoutAddCollection(mwin_, desktop, "KeyInput");
  if (made)
    AddMainWinWindowToCollectionNormal(made);
  collection = made;
  return made;
}

// A non-null result does not promise complete buttons: their failure is logged and the window is
// kept. Callers have to test the button fields they use.
MWinWindow* KeyInputCollectionController::AddMainWinWindowToCollectionNormal(MWinCollection* target)
{
  window = nullptr;
  MWinWindow* made = MWinLayoutAddFullScreenWindow(target, "MainWin");
  if (!made)
    return nullptr;
  if (!AddMainWinWindowButtonsToWindowNormal(made))
    DebugError(ENG_FN, "Could not add buttons to window");
  // The window now refers to this controller, so the controller must outlive it or be detached
  // first, as the keyboard popup does.
  made->SetController(this);
  window = made;
  return made;
}

char KeyInputCollectionController::AddMainWinWindowButtonsToWindowNormal(MWinWindow* target)
{
  // Title, message and text field are stacked 40 apart from y 10. The key area ends at 137.5 + 205
  // = 342.5, above the bottom buttons at 365.
  static const _MWinLayoutButton kButtons[] = {
    {"Bg", MWIN_BUTTON_LABEL, "Back1", "", nullptr, 0, 0, 640, 480, 1, 1, MWIN_ALIGN_CENTRE},
    {"Title", MWIN_BUTTON_LABEL, "Back2", "Title", nullptr, 100, 10, 440, 40, 1, 0.8f, MWIN_ALIGN_CENTRE},
    {"Message", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "Optional Message", nullptr, 100, 50, 440, 40, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
    {"Text", MWIN_BUTTON_LABEL, "Back1", "Text", nullptr, 100, 90, 440, 40, 1.6f, 0.8f, MWIN_ALIGN_CENTRE},
    {"KeysBack", MWIN_BUTTON_LABEL, "Back1", "", nullptr, 100, 137.5f, 440, 205, 1, 0.8f, MWIN_ALIGN_CENTRE},
    {"Done", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Done", "Common_ButtonDone", 275, 365, 90, 30, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
    {"Shift", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Shift", "Misc_ShiftKey", 100, 365, 60, 30, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
    {"Del", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Delete", "Boards_Delete", 480, 365, 60, 30, 1, 0.8f,
     MWIN_ALIGN_CENTRE},
  };
  // Matched to kButtons by index, and the count is taken from kButtons: a new row there needs its
  // slot at the same place here, or the helper reads past this array.
  MWinButton** slots[] = {&Bg, &Title, &Message, &Text, &KeysBack, &Done, &Shift, &Del};
  return MWinLayoutAddButtons(target, kButtons, int(std::size(kButtons)), slots);
}
