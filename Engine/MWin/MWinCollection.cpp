// MWinCollection.cpp - one screen's windows: activation, the current window, input and drawing.
//
//   1. Construction, activation, layout
//   2. Windows and background
//   3. Current window and the pointer
//   4. Input
//   5. Frame work
#include "MWinCollection.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinDraw.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Construction, activation, layout
// ================================================================================================
MWinCollection::MWinCollection(MWin* mwin_, const char* id_, MWinDesktop* desktop_) : mwin(mwin_), desktop(desktop_)
{
  DebugAssert(mwin != nullptr, ENG_FN, "Internal Error (MWinCollection)");
  MWinCopyID(id, id_);
  active = 0;
  valid = 1;
}

MWinCollection::~MWinCollection()
{
  // Deleted only when no dispatch runs (MWin::Retire), so the windows go at once.
  for (auto& list : windows)
  {
    while (!list.empty())
    {
      // Each window leaves its list before it is deleted, so anything that walks the list from the
      // window's destructor cannot meet it half destroyed.
      MWinWindow* w = list.back();
      list.pop_back();
      delete w;
    }
  }
  // The lists are empty by now, so this only releases the background's graphics; the texture
  // object itself goes with the reset below.
  DestroyGraphics();
  id[0] = 0;
  valid = 0;
  bgTexture.reset();
}

int MWinCollection::CheckedLayout()
{
  // Only the collection's own index is checked and repaired. While ownLayout is 0 the result comes
  // from mwin->GetLayoutIndex() and is used as it is, so that index must stay below
  // MWIN_NUM_LAYOUTS.
  if (layout < 0 || layout >= MWIN_NUM_LAYOUTS)
  {
    DebugError(ENG_FN, "Invalid screen layout %d", layout);
    layout = 0;
  }
  return GetScreenLayoutNum();
}

int MWinCollection::GetScreenLayoutNum() const { return ownLayout ? layout : mwin->GetLayoutIndex(); }

std::vector<MWinWindow*>& MWinCollection::Windows() { return windows[CheckedLayout()]; }

// The const look-up cannot repair a bad own index as Windows() does. It relies on CheckedLayout
// having run since the index was last set, which SetScreenLayout and Activate both see to.
const std::vector<MWinWindow*>& MWinCollection::GetWindows() const { return windows[GetScreenLayoutNum()]; }

void MWinCollection::Activate()
{
  CheckedLayout();
  for (MWinCollection* c : desktop->GetCollections())
    if (c != this && c->IsActive())
      c->Deactivate();
  active = 1;
}

// Works on the list of the layout in force now, so it must run before a layout change and not
// after it.
void MWinCollection::Deactivate()
{
  for (MWinWindow* w : Windows())
    w->Deactivate();
  active = 0;
}

void MWinCollection::SetScreenLayout(int index)
{
  // The old layout's windows are deactivated while Windows() still returns them. With the index
  // changed first, going from layout 0 to 1 would deactivate the windows of layout 1 and leave one
  // of layout 0 current, ready to reappear when that layout returns.
  const bool wasActive = active != 0;
  if (wasActive)
    Deactivate();
  layout = index;
  // From here on the collection uses its own index and no longer follows the layout of mwin.
  ownLayout = 1;
  CheckedLayout();
  if (wasActive)
    Activate();
}

// ================================================================================================
// 2. Windows and background
// ================================================================================================
MWinWindow* MWinCollection::AddWindow(const char* windowId, const _MWinWindowCreateInfo* info)
{
  // Every look-up by id finds the first window of an id, so a second one could never be addressed.
  if (GetWindowFromID(windowId, 0))
  {
    DebugError(ENG_FN, "Window with id [%s] already exists.", windowId);
    return nullptr;
  }
  MWinWindow* window = new (std::nothrow) MWinWindow(mwin, windowId, this, info);
  if (!window)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  // WindowsChanged runs twice: here for the list without the new window, then again once it is
  // appended, so that it is laid out and counted in hasModal.
  WindowsChanged();
  for (MWinWindow* w : Windows())
    w->Deactivate();
  Windows().push_back(window);
  WindowsChanged();
  // This has to come last, because WindowsChanged may have made a modal window or the one under
  // the pointer current. The new window ends up current whatever its kind.
  MakeCurrent(window);
  return window;
}

void MWinCollection::RemoveAllWindows()
{
  std::vector<MWinWindow*>& list = Windows();
  while (!list.empty())
  {
    // The order matters: the window leaves the list and the escape link first, so no look-up finds
    // it any more, and its graphics are freed at once. The object itself goes to Retire, since one
    // of its methods may still be running.
    MWinWindow* w = list.back();
    list.pop_back();
    ForgetWindow(w);
    w->DestroyGraphics();
    mwin->Retire(w);
  }
  WindowsChanged();
}

// escapeWindow is the only window pointer the collection keeps besides its lists, so clearing it
// is enough to leave nothing dangling.
void MWinCollection::ForgetWindow(MWinWindow* window)
{
  if (escapeWindow == window)
    escapeWindow = nullptr;
}

// Searches only the layout in force, so the same id may be used once in each layout. With report 0
// a miss is silent, which is how AddWindow tests for a duplicate.
MWinWindow* MWinCollection::GetWindowFromID(const char* windowId, char report) const
{
  if (MWinIsIDEmpty(windowId))
  {
    if (report)
      DebugError(ENG_FN, "No Window ID");
    return nullptr;
  }
  for (MWinWindow* w : GetWindows())
    if (MWinCompareID(w->GetID(), windowId))
      return w;
  if (report)
    DebugError(ENG_FN, "Window <%s> not found in collection <%s>", windowId, id);
  return nullptr;
}

MWinWindow* MWinCollection::GetNthWindow(int n) const
{
  const auto& list = GetWindows();
  if (n < 0 || n >= int(list.size()))
  {
    DebugError(ENG_FN, "No %d'th window found.", n);
    return nullptr;
  }
  return list[n];
}

int MWinCollection::GetNumWindows() const { return int(GetWindows().size()); }

void MWinCollection::SetBgTexture(const char* file, char option1, char option2)
{
  // Only the name and options are stored, and a texture already loaded stays until CreateBgTexture
  // runs. A null file means no background, and a name longer than the buffer is cut.
  snprintf(bgFile, sizeof(bgFile), "%s", file ? file : "");
  bgOption1 = option1;
  bgOption2 = option2;
}

char MWinCollection::CreateBgTexture()
{
  bgTexture.reset();
  // Having no background file counts as success; the old texture is already gone, so clearing the
  // name and calling this removes the picture.
  if (!bgFile[0])
    return 1;
  bgTexture = std::make_unique<EngTexture>();
  if (!bgTexture->LoadFromFileUsingExt(bgFile, bgOption1, bgOption2, ENG_IMAGE_TGA, 0))
  {
    DebugError(ENG_FN, "Could not load bg texture file <%s>", bgFile);
    // Forgetting the name makes a failed load report once: this call returns 0, and the next one
    // finds no file and returns 1 without trying again.
    bgFile[0] = 0;
    bgTexture.reset();
    return 0;
  }
  bgTexture->PositionRatioed(0.0f, 0.0f, MWIN_VIRTUAL_WIDTH, MWIN_VIRTUAL_HEIGHT);
  return 1;
}

char MWinCollection::CreateGraphics()
{
  // A failure does not stop the work: each remaining window still gets its graphics, and the
  // result only tells that something went wrong.
  char ok = CreateBgTexture();
  for (MWinWindow* w : Windows())
    if (!w->CreateGraphics())
      ok = 0;
  return ok;
}

void MWinCollection::DestroyGraphics()
{
  if (bgTexture && bgTexture->IsCreated())
    bgTexture->Destroy();
  // All layouts are covered, not just the one in force, because windows of another layout may hold
  // graphics made before the layout was changed.
  for (auto& list : windows)
    for (MWinWindow* w : list)
      w->DestroyGraphics();
}

// ================================================================================================
// 3. Current window and the pointer
// ================================================================================================
MWinWindow* MWinCollection::GetCurrentWindow() const
{
  // The collection stores no current window: it is whichever window has its own active flag set,
  // the first in list order if there are several.
  for (MWinWindow* w : GetWindows())
    if (w->IsActive())
      return w;
  return nullptr;
}

MWinWindow* MWinCollection::GetCurrentOrOnlyWindow() const
{
  if (MWinWindow* w = GetCurrentWindow())
    return w;
  const auto& list = GetWindows();
  return list.size() == 1 ? list.front() : nullptr;
}

// Others are deactivated before the new one is activated, so two windows are not current at once.
// Null leaves no window current, and a window that is already active is not activated again.
void MWinCollection::MakeCurrent(MWinWindow* window)
{
  for (MWinWindow* w : Windows())
    if (w != window && w->IsActive())
      w->Deactivate();
  if (window && !window->IsActive())
    window->Activate();
}

void MWinCollection::WindowsChanged()
{
  std::vector<MWinWindow*>& list = Windows();
  // Taken before anything changes: the last step must know whether the window that was current on
  // entry was modal.
  MWinWindow* startCurrent = GetCurrentWindow();
  const bool startWasModal = startCurrent && startCurrent->IsModal();
  // This is the only method that sets hasModal, which input and drawing both rely on. Showing or
  // hiding a modal window therefore has to be followed by a call to this method.
  hasModal = 0;
  for (MWinWindow* w : list)
  {
    w->Relayout();
    if (w->IsShown() && w->IsModal())
      hasModal = 1;
  }
  if (hasModal)
  {
    bool anyCurrent = false, stopped = false;
    for (MWinWindow* w : list)
    {
      if (!w->IsActive())
        continue;
      anyCurrent = true;
      if (!w->IsModal() && w->IsShown())
      {
        w->Deactivate();
        stopped = true;
      }
    }
    // With plain window A current and modal B just shown, A is stopped above and B becomes current
    // here. If modal B was already current when modal C appears, nothing was stopped and B stays
    // current.
    if (!anyCurrent || stopped)
      for (MWinWindow* w : list)
        if (w->IsModal() && w->IsShown() && !w->IsActive())
        {
          w->Activate();
          break;
        }
    return;
  }
  // Without a modal, a plain current window is kept. A new choice is made only when none was
  // current or when the current one was modal, as after a dialog closes.
  if (startCurrent && !startWasModal)
    return;
  SelectWindowUnderPointer();
}

void MWinCollection::SelectByPointer(bool forced)
{
  MWinWindow* current = GetCurrentWindow();
  // Plain pointer moves change the current window only if the windowUnderPointer setting is on; a
  // forced call ignores the setting.
  if (!forced && !mwin->GetGeneralSettings().windowUnderPointer)
    return;
  // A window whose button holds the input, or which has consumed a press, stays current, so a drag
  // is not lost to windows the pointer crosses.
  if (current && (current->IsActiveButtonCapturing() || current->IsPressConsumed()))
    return;
  MWinWindow* under = nullptr;
  for (MWinWindow* w : Windows())
    if (w->IsShown() && (!hasModal || w->IsModal()) && w->IsPointerOver())
      under = w;  // the last one in list order: the window drawn on top
  // With no suitable window under the pointer this passes null, and then no window is current.
  MakeCurrent(under);
}

void MWinCollection::SelectWindowUnderPointer()
{
  SelectByPointer(true);
  const auto& list = Windows();
  // With windowUnderPointer off, later pointer moves would not select anything, so a lone window
  // is made current even if the pointer is elsewhere. Without this the keyboard would have no
  // target until a click.
  if (active && !GetCurrentWindow() && !mwin->GetGeneralSettings().windowUnderPointer && list.size() == 1)
    list.front()->Activate();
}

void MWinCollection::MoveMouseToWindowCentre(MWinWindow* window)
{
  if (!window)
    return;
  const _Dimension* d = window->GetDimensionP();
  mwin->MovePointerTo(d->x + d->width * 0.5f, d->y + d->height * 0.5f);
}

char MWinCollection::MoveToWindowNearCursor(signed char dx, signed char dy)
{
  if (dx == 0 && dy == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // The start point is shifted one unit in the direction of the move, so a window whose near edge
  // lies exactly at the pointer counts as already reached.
  const float px = mwin->GetPointerX() + (dx > 0 ? 1.0f : dx < 0 ? -1.0f : 0.0f);
  const float py = mwin->GetPointerY() + (dy > 0 ? 1.0f : dy < 0 ? -1.0f : 0.0f);
  MWinWindow* best = nullptr;
  float bestDistance = 0;
  for (MWinWindow* w : Windows())
  {
    if (!w->IsShown())
      continue;
    const _Dimension* d = w->GetDimensionP();
    // A window qualifies only if it lies wholly beyond the shifted point. Moving right from x =
    // 100, its left edge must be at 101 or more, which also rules out the window the pointer is
    // in.
    if ((dx > 0 && d->x < px) || (dx < 0 && d->x + d->width > px) || (dy > 0 && d->y < py) ||
        (dy < 0 && d->y + d->height > py))
      continue;
    // Distance along the move counts 1.2 times: a window straight ahead beats one off to the side.
    const float ddx = std::fabs(d->x + d->width * 0.5f - px) * (dx ? 1.2f : 1.0f);
    const float ddy = std::fabs(d->y + d->height * 0.5f - py) * (dy ? 1.2f : 1.0f);
    // Moving right, a centre 100 along and 0 across scores 120² = 14400, and one 60 along and 100
    // across scores 72² + 100² = 15184, so the first wins. Squares are enough for comparing, and a
    // tie keeps the earlier window.
    const float distance = ddx * ddx + ddy * ddy;
    if (!best || distance < bestDistance)
    {
      best = w;
      bestDistance = distance;
    }
  }
  if (!best)
    return 0;
  MoveMouseToWindowCentre(best);
  return 1;
}

// ================================================================================================
// 4. Input
// ================================================================================================
void MWinCollection::SetKeyDownHook(MWinCollectionKeyHook hook, void* user)
{
  keyHook = hook;
  keyHookUser = user;
}

char MWinCollection::ButtonPressed(int button, int pressed, int flag)
{
  if (!valid || Windows().empty())
    return 0;
  MWinWindow* current = GetCurrentWindow();
  if (current)
  {
    // A window being dragged gets the release wherever the pointer is (the drag would stick otherwise).
    if (current->IsMovingOrScrolling() || (current->IsPointerOver() && (!hasModal || current->IsModal())))
      return current->HandleButtonPressed(button, pressed, flag, 0);
    // The current window did not take this event. If it has consumed a press, the event is
    // swallowed once and the flag cleared, so it cannot select another window.
    if (current->IsPressConsumed())
    {
      current->SetPressConsumed(0);
      return 1;
    }
    // The event went elsewhere, so buttons of the current window must not stay pressed or captured
    // while waiting for a release they will not get.
    current->CancelPressesAndCaptures();
  }
  if (button != 0 || !pressed)
    return 0;
  // A click outside a plain window ends its being current even if nothing lies under the pointer.
  // A modal one stays current.
  if (current && !current->IsModal())
    current->Deactivate();
  // The click that changes the current window is not passed to it.
  for (MWinWindow* w : Windows())
    if (w->IsShown() && w->IsPointerOver() && (!hasModal || w->IsModal()))
    {
      // Rare and puzzling to a player ("my click did nothing"): said in the log.
      DebugInfo("MWin> A press made window '%s' current (was '%s'); the press itself is not passed on.",
                w->GetTitle() ? w->GetTitle() : w->GetID(),
                current ? (current->GetTitle() ? current->GetTitle() : current->GetID()) : "none");
      MakeCurrent(w);
      return mwin->IsOn() ? 1 : 0;
    }
  return 0;
}

char MWinCollection::ButtonDoubleClicked(int button)
{
  MWinWindow* w = GetCurrentWindow();
  // Without a current window this returns 1, unlike the other input methods, which return 0.
  return w ? w->HandleDoubleClick(button) : 1;
}

char MWinCollection::MouseMove()
{
  if (!valid)
    return 0;
  MWinWindow* before = GetCurrentWindow();
  // Tested before any selection: a window being moved or scrolled gets each move, even when the
  // pointer has run ahead of it.
  if (before && before->IsMovingOrScrolling())
  {
    before->HandleMouseMove();
    return 1;
  }
  SelectByPointer(false);
  MWinWindow* current = GetCurrentWindow();
  if (before && before != current)
    before->CancelPressesAndCaptures();
  if (hasModal)
  {
    if (current && current->IsModal())
      return current->HandleMouseMove();
    // With the pointer outside the modal window, SelectByPointer may have left none current. The
    // first shown modal is made current again, so keyboard input keeps a target.
    for (MWinWindow* w : Windows())
      if (w->IsModal() && w->IsShown())
      {
        MakeCurrent(w);
        return w->HandleMouseMove();
      }
    return 0;
  }
  return current ? current->HandleMouseMove() : 0;
}

char MWinCollection::MouseWheelMoved(int amount)
{
  MWinWindow* w = GetCurrentWindow();
  return w ? w->HandleMouseWheel(amount) : 0;
}

char MWinCollection::HandleKeyDown(int key)
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (!valid)
    return 0;
  // The hook sees each key first; a non-zero answer stops both the Escape handling and the current
  // window.
  if (keyHook && keyHook(key, keyHookUser))
    return 1;
  if (key == MWIN_KEY_ESCAPE && escapeWindow)
  {
    MWinButton* escape = escapeWindow->GetEscapeButton();
    MWinWindow* current = GetCurrentWindow();
    MWinButton* activeButton = current ? current->GetActiveButton(0) : nullptr;
    // Escape presses the escape button even if its window is not current. An active text edit or
    // an open list comes first: the key then goes on to the current window.
    if (escape && escape->IsVisible() && escape->IsEnabled() && !mwin->IsTextEditActive() &&
        !(activeButton && activeButton->ListIsOpen()))
    {
      // The game must not act on the same Escape.
      EngKeyStates[MWIN_KEY_ESCAPE] = 0;
      escapeWindow->SendButtonCallCallbackMessage(escape, 1);
      return 1;
    }
  }
  MWinWindow* current = GetCurrentWindow();
  return current ? current->HandleKeyDown(key) : 0;
}

char MWinCollection::KeyDownChar(int ch)
{
  MWinWindow* w = GetCurrentWindow();
  return w ? w->HandleChar(ch) : 0;
}

char MWinCollection::KeyUp(int key)
{
  MWinWindow* w = GetCurrentWindow();
  return w ? w->HandleKeyUp(key) : 0;
}

char MWinCollection::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (MWinWindow* w = GetCurrentWindow())
    return w->ProcessControllerInput(data);
  // Without a current window, a direction press moves the pointer to a neighbouring window
  // instead. The answer is 1 even if no window lies that way, and y grows downwards, so up is -1.
  if (Windows().empty() || !data->pressed)
    return 0;
  switch (data->kind)
  {
  case MWIN_CI_LEFT: MoveToWindowNearCursor(-1, 0); return 1;
  case MWIN_CI_RIGHT: MoveToWindowNearCursor(1, 0); return 1;
  case MWIN_CI_UP: MoveToWindowNearCursor(0, -1); return 1;
  case MWIN_CI_DOWN: MoveToWindowNearCursor(0, 1); return 1;
  default: return 0;
  }
}

// ================================================================================================
// 5. Frame work
// ================================================================================================
char MWinCollection::Tick()
{
  char changed = 0;
  // Ticks may run callbacks that change the list: walk by index and re-check.
  const auto& list = Windows();
  for (size_t i = 0; i < list.size(); ++i)
  {
    MWinWindow* w = list[i];
    if (!w->IsActive())
      continue;
    w->TickButtonWobble();
    if (w->Tick())
      changed = 1;
    // A callback in the tick may have taken this collection off the desktop; its remaining windows
    // must then not be ticked.
    if (!desktop->Contains(this))
      break;
  }
  return changed;
}

void MWinCollection::Render()
{
  if (!MWinCanDraw())
    return;
  const auto& list = Windows();
  // An empty collection draws nothing at all, not even its background.
  if (list.empty())
    return;
  if (bgTexture && bgTexture->IsCreated() && MWinGetDrawDevice())
    bgTexture->Draw();
  // The current window is held back from both loops and drawn after the others of its kind, so it
  // lies on top of them.
  MWinWindow* current = GetCurrentWindow();
  for (MWinWindow* w : list)
    if (!w->IsModal() && w->IsShown() && w != current)
      w->Render();
  if (current && !current->IsModal())
    current->Render();
  // Modal windows were skipped above, so a modal shown without a WindowsChanged call would not be
  // drawn at all.
  if (!hasModal)
    return;
  for (MWinWindow* w : list)
    if (w->IsModal() && w->IsShown() && w != current)
      w->Render();
  if (current && current->IsModal())
    current->Render();
}
