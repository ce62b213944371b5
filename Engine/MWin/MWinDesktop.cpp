// MWinDesktop.cpp - the collections and the routing of input to them.
//
//   1. Construction and collections
//   2. Input dispatch
//   3. Frame work
#include "MWinDesktop.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDraw.h"
#include "MWinWindow.h"

#include <algorithm>

// ================================================================================================
// 1. Construction and collections
// ================================================================================================
MWinDesktop::MWinDesktop(MWin* mwin_) : mwin(mwin_)
{
  if (!mwin)
    DebugError(ENG_FN, "Internal Error (MWinDesktop)");
  on = 1;
}

MWinDesktop::~MWinDesktop()
{
  on = 0;
  RemoveAllCollections();
}

MWinCollection* MWinDesktop::AddCollection(const char* id)
{
  if (MWinIsIDEmpty(id))
  {
    DebugError(ENG_FN, "No Collection ID");
    return nullptr;
  }
  if (CollectionExists(id))
  {
    DebugError(ENG_FN, "Collection already exists <%s>", id);
    return nullptr;
  }
  // The nothrow form gives null when memory runs out, which is what makes the check below work.
  // Nothing on the desktop has changed yet, so a failed add leaves the old active collection
  // active.
  MWinCollection* collection = new (std::nothrow) MWinCollection(mwin, id, this);
  if (!collection)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  // Runs before the push, so the new collection ends up as the only active one and last in the
  // vector. Last means topmost: ButtonPressed and SelectCollectionUnderPointer go straight to
  // back().
  for (MWinCollection* c : collections)
    if (c->IsActive())
      c->Deactivate();
  collections.push_back(collection);
  collection->Activate();
  return collection;
}

char MWinDesktop::RemoveCollection(const char* id)
{
  MWinCollection* collection = GetCollectionFromID(id, 1);
  if (!collection)
  {
    DebugError(ENG_FN, "Could not find collection");
    return 0;
  }
  // IndexOf cannot give -1 here, because the pointer was just found in the same vector. No other
  // collection is activated in its place: a later press or SelectCollectionUnderPointer activates
  // whichever is then last.
  collections.erase(collections.begin() + IndexOf(collection));
  collection->DestroyGraphics();
  mwin->Retire(collection);
  return 1;
}

void MWinDesktop::RemoveAllCollections()
{
  if (mwin && mwin->IsPopupOn())
  {
    DebugError(ENG_FN, "Popup was on - turning it off");
    mwin->PopupCloseIfOn();
  }
  // Rereads the vector each turn and unlinks each collection before its graphics go, so Contains
  // already answers false for it during the teardown.
  while (!collections.empty())
  {
    MWinCollection* collection = collections.back();
    collections.pop_back();
    collection->DestroyGraphics();
    mwin->Retire(collection);
  }
  if (mwin)
    mwin->RequestRender();
}

MWinCollection* MWinDesktop::GetCollectionFromID(const char* id, char report) const
{
  if (MWinIsIDEmpty(id))
  {
    if (report)
      DebugError(ENG_FN, "No Collection ID");
    return nullptr;
  }
  for (MWinCollection* c : collections)
    if (MWinCompareID(c->GetID(), id))
      return c;
  if (report)
    DebugError(ENG_FN, "ID <%s> not found", id);
  return nullptr;
}

bool MWinDesktop::CollectionExists(const char* id) const
{
  if (MWinIsIDEmpty(id))
  {
    DebugError(ENG_FN, "No Collection ID");
    return false;
  }
  return GetCollectionFromID(id, 0) != nullptr;
}

int MWinDesktop::IndexOf(const MWinCollection* collection) const
{
  auto it = std::find(collections.begin(), collections.end(), collection);
  return it == collections.end() ? -1 : int(it - collections.begin());
}

bool MWinDesktop::Contains(const MWinCollection* collection) const { return collection && IndexOf(collection) >= 0; }

MWinCollection* MWinDesktop::GetActiveCollection() const
{
  for (MWinCollection* c : collections)
    if (c->IsActive())
      return c;
  return nullptr;
}

MWinWindow* MWinDesktop::GetCurrentWindow() const
{
  MWinCollection* c = GetActiveCollection();
  return c ? c->GetCurrentWindow() : nullptr;
}

MWinWindow* MWinDesktop::GetCurrentOrOnlyWindow() const
{
  MWinCollection* c = GetActiveCollection();
  return c ? c->GetCurrentOrOnlyWindow() : nullptr;
}

MWinButton* MWinDesktop::GetActiveButton() const
{
  MWinWindow* w = GetCurrentWindow();
  return w ? w->GetActiveButton(0) : nullptr;
}

// Returns 1 whenever the desktop has a collection, even if nothing changed. When the last one is
// already active its current window is left alone. Other active collections are not deactivated
// here.
char MWinDesktop::SelectCollectionUnderPointer()
{
  if (collections.empty())
    return 0;
  MWinCollection* last = collections.back();
  if (!last->IsActive())
  {
    last->Activate();
    last->SelectWindowUnderPointer();
  }
  return 1;
}

void MWinDesktop::DeactivateAll()
{
  for (MWinCollection* c : collections)
    if (c->IsActive())
      c->Deactivate();
  // The last collection is inactive by now, so this takes the activating branch: it becomes active
  // again and picks its window afresh. An empty desktop stays with none active.
  SelectCollectionUnderPointer();
}

// ================================================================================================
// 2. Input dispatch
// ================================================================================================
MWinButton* MWinDesktop::OpenList() const
{
  // Looks only along the active chain: active collection, its current window, that window's active
  // button. A list open elsewhere is not found and does not hold back input.
  MWinButton* b = GetActiveButton();
  return b && b->ListIsOpen() ? b : nullptr;
}

// Hands one event to the active collections, oldest first, and folds their answers. Results 1 then
// 0 give 1 when summed or ored, but 0 with lastResult, which is tested before sum. With none
// active the answer is 0.
template <class Handler>
char MWinDesktop::WalkActive(Handler handler, bool sum, bool lastResult)
{
  int total = 0;
  char any = 0, last = 0;
  size_t i = 0;
  while (i < collections.size())
  {
    MWinCollection* c = collections[i];
    if (!c->IsActive())
    {
      ++i;
      continue;
    }
    // The neighbour is noted before the handler runs, because a callback can change the vector and
    // slot i + 1 could then hold something else.
    MWinCollection* next = i + 1 < collections.size() ? collections[i + 1] : nullptr;
    const char r = handler(c);
    total += r;
    any |= r != 0;
    last = r;
    // The handler may have removed or replaced screens: stop (handled) when this collection or the one
    // after it is gone; the removed objects are still in memory until the dispatch ends.
    if (!on || !mwin->IsOn() || !Contains(c) || (next && !Contains(next)))
      return 1;
    // Looked up again because earlier collections may have gone. With A, B, C and B (index 1) just
    // handled, removing A puts B at 0, so i becomes 1 and C is next; a plain ++i would give 2 and
    // skip C.
    i = size_t(IndexOf(c)) + 1;
  }
  if (lastResult)
    return last;
  return sum ? total > 0 : any;
}

char MWinDesktop::ButtonPressed(int button, int pressed, int flag)
{
  if (MWinButton* list = OpenList())
    return list->HandleMouseButton(button, char(pressed), flag);
  if (collections.empty())
    return 0;
  // A press is not walked: it goes to the last collection alone, activated first if needed.
  MWinCollection* c = collections.back();
  if (!c->IsActive())
    c->Activate();
  return c->ButtonPressed(button, pressed, flag);
}

char MWinDesktop::ButtonDoubleClicked(int button)
{
  if (MWinButton* list = OpenList())
    return list->HandleDoubleClick(button);
  return WalkActive([&](MWinCollection* c) { return c->ButtonDoubleClicked(button); }, false, true);
}

char MWinDesktop::MouseMove()
{
  if (MWinButton* list = OpenList())
  {
    list->HandleMouseMove();
    return 1;
  }
  // Must come before GetActiveCollection: with none active, this activates the last collection,
  // which then gets this same move.
  if (mwin->GetGeneralSettings().collectionUnderPointer)
    SelectCollectionUnderPointer();
  MWinCollection* c = GetActiveCollection();
  return c ? c->MouseMove() : 0;
}

char MWinDesktop::MouseWheelMoved(int amount)
{
  if (MWinButton* list = OpenList())
    return list->HandleMouseWheel(amount);
  return WalkActive([&](MWinCollection* c) { return c->MouseWheelMoved(amount); }, true, false);
}

char MWinDesktop::KeyDown(int key)
{
  if (MWinButton* list = OpenList())
    return list->HandleKeyDown(key);
  return WalkActive([&](MWinCollection* c) { return c->HandleKeyDown(key); }, false, false);
}

char MWinDesktop::KeyDownChar(int ch)
{
  if (MWinButton* list = OpenList())
    return list->HandleChar((unsigned char)ch);
  return WalkActive([&](MWinCollection* c) { return c->KeyDownChar(ch); }, false, false);
}

char MWinDesktop::KeyUp(int key)
{
  if (MWinButton* list = OpenList())
    return list->HandleKeyUp(key);
  return WalkActive([&](MWinCollection* c) { return c->KeyUp(key); }, false, false);
}

char MWinDesktop::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (MWinButton* list = OpenList())
    return list->ProcessControllerInput(data);
  return WalkActive([&](MWinCollection* c) { return c->ProcessControllerInput(data); }, false, false);
}

// Needs no OpenList test: an open list is found through the active button, so it gets the stick
// anyway.
char MWinDesktop::RightStickInput(const _Vector2d* stick)
{
  MWinButton* b = GetActiveButton();
  return b ? b->HandleControllerRightStickInput(stick) : 0;
}

// ================================================================================================
// 3. Frame work
// ================================================================================================
char MWinDesktop::Tick()
{
  return WalkActive([](MWinCollection* c) { return c->Tick(); }, false, false);
}

void MWinDesktop::Render()
{
  MWinCollection* popup = mwin->GetPopupCollection();
  for (MWinCollection* c : collections)
    if (!c->IsActive())
      c->Render();
  // The dim sits between the two passes, so it darkens the inactive collections already drawn and
  // leaves the active ones, drawn after it, at full brightness.
  if (dimOn)
    MWinDim(dimAmount);
  for (MWinCollection* c : collections)
    if (c->IsActive() && c != popup)
      c->Render();
}

char MWinDesktop::RenderPopupCollection()
{
  MWinCollection* popup = mwin->GetPopupCollection();
  if (!popup || popup->GetID()[0] != 'M')
  {
    DebugError(ENG_FN, "Invalid popup collection");
    return 0;
  }
  popup->Render();
  return 1;
}

void MWinDesktop::SetDim(char on_, float amount)
{
  dimOn = on_;
  dimAmount = amount;
}

char MWinDesktop::CreateGraphics()
{
  // A failure does not stop the loop: each collection still gets its try, and a single failure
  // makes the result 0.
  char ok = 1;
  for (MWinCollection* c : collections)
    if (!c->CreateGraphics())
      ok = 0;
  return ok;
}

void MWinDesktop::DestroyGraphics()
{
  for (MWinCollection* c : collections)
    c->DestroyGraphics();
}

void MWinDesktop::AllWindowsChanged()
{
  for (MWinCollection* c : collections)
  {
    for (MWinWindow* w : c->GetWindows())
      w->ResetDimension();
    c->WindowsChanged();
  }
}
