// MWinGroup.cpp - the list of buttons of one window.
#include "MWinGroup.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinColourChooser.h"
#include "MWinFrameButton.h"
#include "MWinHorzScrollbar.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>

// Creates, orders, draws and removes the buttons of a window. Each creation runs PreAddButton,
// constructs the button and ends in CompleteAddButton, which appends it and tells the window.
// Removal goes the other way: the button leaves the list, the window forgets it, its graphics go,
// and MWin retires the object. The vector holds raw pointers that the group owns, and its order
// decides what is drawn over what.
MWinGroup::MWinGroup(MWin* mwin_, MWinWindow* window_) : mwin(mwin_), window(window_)
{
  DebugAssert(mwin != nullptr, ENG_FN, "No mw");
}

MWinGroup::~MWinGroup()
{
  // Only reached when no dispatch runs (windows are retired whole), so the buttons go at once.
  while (!buttons.empty())
  {
    // The button leaves the list before it is deleted, so the list never holds a dangling pointer.
    MWinButton* b = buttons.back();
    buttons.pop_back();
    b->DestroyGraphics();
    delete b;
  }
  window = nullptr;
}

char MWinGroup::PreAddButton(const char* id, int type, float* rect)
{
  if (!window)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  window->GetButtonFromID(id, 0);
  return 1;
}

MWinButton* MWinGroup::AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y,
                                 float w, float h)
{
  float rect[4] = {x, y, w, h};
  PreAddButton(id, type, rect);
  if (type == MWIN_BUTTON_HORZ_SCROLLBAR || type == MWIN_BUTTON_VERT_SCROLLBAR || type == MWIN_BUTTON_UNUSED13 ||
      type == MWIN_BUTTON_TABPANEL)
    DebugError(ENG_FN, "Use individual class buttons instead");
  // The nothrow form gives null when memory runs out, which the test below turns into a logged
  // failure.
  MWinButton* button = new (std::nothrow) MWinButton(mwin, id, this, type, texButId, text, x, y, w, h);
  if (!button)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  CompleteAddButton(button);
  return button;
}

MWinButton* MWinGroup::AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y,
                                 float w, float h, MWinButtonCallback callback, int a, int b)
{
  // The button is already in the list and the window has been told of it before its callback is
  // set.
  MWinButton* button = AddButton(id, type, texButId, text, x, y, w, h);
  if (button)
    button->SetCallback(callback, a, b, 0);
  return button;
}

namespace
{
// The shared body of the add operations of the kinds with classes of their own.
template <class Kind>
Kind* AddKind(MWinGroup* group, MWin* mwin, const char* id, int type, const char* texButId, const char* text,
              float x, float y, float w, float h)
{
  float rect[4] = {x, y, w, h};
  group->PreAddButton(id, type, rect);
  // Kind's constructor takes no type, so the type argument here only reaches PreAddButton.
  Kind* button = new (std::nothrow) Kind(mwin, id, group, texButId, text, x, y, w, h);
  if (!button)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  group->CompleteAddButton(button);
  return button;
}
}  // namespace

MWinColour* MWinGroup::AddColour(const char* id, const char* texButId, const char* text, float x, float y, float w,
                                 float h)
{
  return AddKind<MWinColour>(this, mwin, id, MWIN_BUTTON_COLOUR, texButId, text, x, y, w, h);
}

MWinFrameButton* MWinGroup::AddFrameButton(const char* id, const char* texButId, const char* text, float x, float y,
                                           float w, float h)
{
  return AddKind<MWinFrameButton>(this, mwin, id, MWIN_BUTTON_FRAME, texButId, text, x, y, w, h);
}

MWinHorzScrollbar* MWinGroup::AddHorzScrollbar(const char* id, const char* texButId, const char* text, float x,
                                               float y, float w, float h)
{
  return AddKind<MWinHorzScrollbar>(this, mwin, id, MWIN_BUTTON_HORZ_SCROLLBAR, texButId, text, x, y, w, h);
}

void MWinGroup::CompleteAddButton(MWinButton* button)
{
  if (!button)
  {
    DebugError(ENG_FN, "No button (no memory)");
    return;
  }
  buttons.push_back(button);
  if (window)
    window->ButtonsChanged();
}

int MWinGroup::IndexOf(const MWinButton* button) const
{
  // Compares addresses only and never reads the button, so a pointer to one already deleted can be
  // looked up.
  auto it = std::find(buttons.begin(), buttons.end(), button);
  return it == buttons.end() ? -1 : int(it - buttons.begin());
}

char MWinGroup::RemoveButton(MWinButton* button)
{
  // A null button, an empty list or a group without a window gives 0 without a log entry, unlike a
  // button that is not found.
  if (!button || buttons.empty() || !window)
    return 0;
  const int index = IndexOf(button);
  if (index < 0)
  {
    // A button not in the list may be one removed (and deleted) before: never read it.
    DebugError(ENG_FN, "Button <%p> not in window <%s>", static_cast<void*>(button), window->GetID());
    return 0;
  }
  // The order matters: once the button is out of the list and forgotten by the window, neither
  // leads to it while its graphics are destroyed. Retire comes last because the object is still
  // used up to there.
  buttons.erase(buttons.begin() + index);
  window->ForgetButton(button);
  button->DestroyGraphics();
  mwin->Retire(button);
  window->ButtonsChanged();
  return 1;
}

void MWinGroup::RemoveAllButtons()
{
  // The list is tested again on each round and the button is popped before ForgetButton, so the
  // window sees a list without it. ButtonsChanged then runs once for the whole removal, not per
  // button.
  while (!buttons.empty())
  {
    MWinButton* b = buttons.back();
    buttons.pop_back();
    if (window)
      window->ForgetButton(b);
    b->DestroyGraphics();
    mwin->Retire(b);
  }
  if (window)
    window->ButtonsChanged();
}

char MWinGroup::CreateGraphics()
{
  char ok = 1;
  // A failure does not stop the loop, so the remaining buttons still get their graphics.
  for (MWinButton* b : buttons)
    if (!b->CreateGraphics())
      ok = 0;
  return ok;
}

void MWinGroup::DestroyGraphics()
{
  for (MWinButton* b : buttons)
    b->DestroyGraphics();
}

void MWinGroup::ReloadLanguageTexts()
{
  for (MWinButton* b : buttons)
    b->ReloadLanguageToken();
}

void MWinGroup::RelayoutButtons()
{
  for (MWinButton* b : buttons)
    b->Relayout();
}

char MWinGroup::Render()
{
  if (!shown || !window || !mwin->GetTextures() || !enabled)
    return 1;
  for (MWinButton* b : buttons)
  {
    // A dead button ends this pass, so the buttons after it are not drawn in this frame; the pass
    // for open lists still runs.
    if (!b->IsAlive())
    {
      DebugErrorCode(ENG_FN, IERR);
      break;
    }
    b->Render();
  }
  // Open lists lie over the buttons made after them.
  for (MWinButton* b : buttons)
    if (b->GetType() == MWIN_BUTTON_LIST && b->IsVisible() && b->ListIsOpen())
      b->RenderOpenList();
  return 1;
}

MWinButton* MWinGetNextButton(MWinButton* button, int ahead)
{
  if (!button)
  {
    DebugError(ENG_FN, "No button");
    return nullptr;
  }
  if (ahead < 0)
  {
    DebugError(ENG_FN, "Bad num ahead number");
    return nullptr;
  }
  MWinGroup* group = button->GetGroup();
  const int index = group ? group->IndexOf(button) : -1;
  // From index 3 with ahead 2 this asks for index 5, and GetButton gives null past the end. A
  // button outside a group's list can only yield itself, with ahead 0.
  MWinButton* next = index >= 0 ? group->GetButton(index + ahead) : (ahead == 0 ? button : nullptr);
  if (!next)
    DebugError(ENG_FN, "Next button not found");
  return next;
}
