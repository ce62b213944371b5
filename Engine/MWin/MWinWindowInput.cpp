// MWinWindowInput.cpp - how a window reacts to the pointer, the keys and the game controller.
//
// The focus is the button under the pointer; keys and controller directions move the focus by moving
// the pointer onto the chosen button. Hit tests and delivery go topmost first: buttons from the last
// added back to the first, groups from the current one back to the first.
//
// A press may change the screen, which removes this window and its buttons. They stay in memory until
// the toolkit's outermost dispatch returns (MWin::Retire), and no handler here touches the window or a
// button after a delivery except to return its result.
//
//   1. Helpers
//   2. Pointer
//   3. Keys
//   4. Controller and focus movement
//   5. Pointer warps and queued presses
#include "MWinWindow.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinCollectionController.h"
#include "MWinGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Helpers
// ================================================================================================
namespace
{
// Calls visit(button) for the buttons of the shown groups, topmost first, until it returns true.
template <class Visit>
MWinButton* TopmostFirst(const std::vector<MWinGroup*>& groups, MWinGroup* current, Visit visit)
{
  auto start = std::find(groups.begin(), groups.end(), current);
  if (start == groups.end())
    return nullptr;
  for (auto g = std::make_reverse_iterator(start + 1); g != groups.rend(); ++g)
  {
    if (!(*g)->IsShown())
      continue;
    for (int i = (*g)->GetNumButtons() - 1; i >= 0; --i)
      // A visit may end an edit whose report removes buttons: the list can shrink under the walk.
      if (MWinButton* b = (*g)->GetButton(i); b && visit(b))
        return b;
  }
  return nullptr;
}

float CentreX(const _Dimension& d) { return d.x + d.width * 0.5f; }
float CentreY(const _Dimension& d) { return d.y + d.height * 0.5f; }
}  // namespace

bool MWinWindow::StdButtonUsable(MWinButton* button) const
{
  return button && button->IsEnabled() && button->IsVisible();
}

bool MWinWindow::IsMouseOverWindow() const
{
  _Dimension area = drawn;
  if (info.hasTitleBar)
  {
    area.y += titleArea.y;
    area.height += titleArea.height;
  }
  return MWinPointInArea(area, mwin->GetPointerX(), mwin->GetPointerY());
}

char MWinWindow::IsActiveButtonCapturing()
{
  MWinButton* b = GetActiveButton(0);
  return b && b->IsCapturingInput();
}

void MWinWindow::CancelPressesAndCaptures()
{
  for (MWinButton* b : AllButtons())
  {
    if (b->IsPressed())
      b->CancelPress();
    if (b->IsCapturingInput())
      b->LoseFocus();
  }
}

// ================================================================================================
// 2. Pointer
// ================================================================================================
void MWinWindow::PressStdButton(MWinButton* button)
{
  MWinPlainDataCallback callback = button == hideButton ? hideCallback : extraCallback;
  void* data = button == hideButton ? hideCallbackData : extraCallbackData;
  if (callback)
  {
    button->SetPlainCallback(callback, data);
    SendButtonCallCallbackMessage(button, 1);
    MWinPlaySound(MWIN_SOUND_PRESS);
  }
  else if (MWinCollectionController* c = GetController(0))
  {
    MWin::DispatchGuard guard(mwin);
    _MWinButtonCallbackInfo info;
    button->FillCallbackInfo(&info);
    if (c->ButtonsCallback(button, &info))
      MWinPlaySound(MWIN_SOUND_PRESS);
  }
}

char MWinWindow::HandleButtonPressed(int button, int down, int c, int d)
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (!shown)
    return 0;
  if (dragging)
  {
    if (button == 0 && !down)
      dragging = 0;
    return 1;
  }
  MWinButton* focusedButton = GetActiveButton(0);
  for (MWinButton* std : {hideButton, extraButton})
  {
    if (!std || !std->IsVisible() || !std->IsPointerOver())
      continue;
    if (focusedButton && focusedButton->TextEditIsOn() && std->IsEnabled() && !std->IsFocused())
      focusedButton->TextEditTurnOffEditing();
    if (button == 0 && !down && std->IsFocused() && std->IsEnabled())
      PressStdButton(std);
    return 1;
  }
  if (!down)
  {
    if (focusedButton)
      return focusedButton->HandleMouseButton(button, 0, d) ? 1 : 0;
  }
  if (focusedButton && focusedButton->IsCapturingInput())
  {
    // A press outside a text edit being typed in ends the typing and acts where it lands: the Ok
    // beside a name field takes its first click.
    if (button != 0 || !down || focusedButton->GetType() != MWIN_BUTTON_TEXTEDIT || focusedButton->IsPointerOver())
      return focusedButton->HandleMouseButton(button, char(down), d);
    focusedButton->TextEditTurnOffEditing(0);
    HandleMouseMove();  // the focus goes to what the pointer is over
  }
  if (id[0])
  {
    MWinButton* hit = TopmostFirst(groups, currentGroup, [&](MWinButton* b) {
      if (b->IsVisible() && b->IsPointerOver())
        return true;
      if (b->TextEditIsOn())
        b->TextEditTurnOffEditing();
      return false;
    });
    if (hit)
    {
      // A press where the pointer already stands acts although no move came since the button was
      // shown (a new screen's button under a still pointer has no focus yet).
      if (down && !hit->IsFocused())
        HandleMouseMove();
      return hit->HandleMouseButton(button, char(down), d);
    }
  }
  if (button != 0 || !down)
    return 0;
  const int mode = info.dragMode;
  const _Dimension titleText = {drawn.x + titleTextArea.x, drawn.y + titleTextArea.y, titleTextArea.width,
                                titleTextArea.height};
  if (mode == 2 ||
      (mode == 1 && info.hasTitleBar && MWinPointInArea(titleText, mwin->GetPointerX(), mwin->GetPointerY())))
  {
    dragging = 1;
    dragPointerX = mwin->GetPointerX();
    dragPointerY = mwin->GetPointerY();
    dragWindowX = drawn.x;
    dragWindowY = drawn.y;
    return 1;
  }
  return backPressCallback ? backPressCallback(this, info.userValue) : 0;
}

char MWinWindow::HandleMouseMove()
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (!shown)
    return 0;
  if (dragging)
  {
    float vw = MWIN_VIRTUAL_WIDTH, vh = MWIN_VIRTUAL_HEIGHT;
    mwin->GetVirtualSize(&vw, &vh);
    float nx = mwin->GetPointerX() - dragPointerX + dragWindowX;
    float ny = mwin->GetPointerY() - dragPointerY + dragWindowY;
    if (nx + drawn.width > vw)
      nx = vw - drawn.width;
    if (ny + drawn.height > vh)
      ny = vh - drawn.height;
    nx = std::max(nx, 0.0f);
    ny = std::max(ny, info.hasTitleBar ? GetTitleHeight() : 0.0f);
    if (nx + drawn.width <= vw && ny + drawn.height <= vh)
    {
      drawn.x = nx;
      drawn.y = ny;
      x = nx;
      y = ny;
      for (MWinGroup* g : groups)
        g->RelayoutButtons();
      UpdateAreas();
    }
    return 1;
  }
  MWinButton* focusedButton = GetActiveButton(0);
  if (focusedButton && focusedButton->IsCapturingInput())
  {
    focusedButton->HandleMouseMove();
    return 1;
  }
  for (MWinButton* std : {hideButton, extraButton})
  {
    if (!StdButtonUsable(std))
      continue;
    if (std->IsPointerOver())
      std->GainFocus();
    else
      std->LoseFocus();
  }
  bool changed = false;
  MWinButton* under = TopmostFirst(groups, currentGroup, [&](MWinButton* b) { return b->IsVisible() && b->IsPointerOver(); });
  if (under && !under->IsFocused())
  {
    under->GainFocus();
    if (under->IsEnabled() && under->CanTakeFocus())
      MWinPlaySound(MWIN_SOUND_FOCUS);
    changed = true;
  }
  for (MWinButton* b : AllButtons())
  {
    if (b == under)
      continue;
    if (b->IsFocused())
      b->LoseFocus();
    else if (b->IsPressed())
      b->CancelPress();
  }
  if (changed || !under)
    return 0;
  under->HandleMouseMove();
  return 1;
}

char MWinWindow::HandleDoubleClick(int button)
{
  MWinButton* b = shown ? GetActiveButton(0) : nullptr;
  return b ? b->HandleDoubleClick(button) : 0;
}

char MWinWindow::HandleMouseWheel(int delta)
{
  MWinButton* b = shown ? GetActiveButton(0) : nullptr;
  return b ? b->HandleMouseWheel(delta) : 0;
}

// ================================================================================================
// 3. Keys
// ================================================================================================
char MWinWindow::HandleEscape()
{
  MWinButton* active = GetActiveButton(0);
  if (mwin->IsTextEditActive() || (active && active->ListIsOpen()))
    return 0;
  if (StdButtonUsable(escapeButton))
    return SendButtonCallCallbackMessage(escapeButton, 1);
  if (StdButtonUsable(hideButton))
    return SendButtonCallCallbackMessage(hideButton, 1);
  return 0;
}

char MWinWindow::HandleEnter()
{
  MWinButton* active = GetActiveButton(0);
  if (!StdButtonUsable(defaultButton) || MWinButton::IsKeyHeld(MWIN_KEY_SHIFT) ||
      MWinButton::IsKeyHeld(MWIN_KEY_CONTROL) || mwin->IsTextEditActive() || (active && active->ListIsOpen()))
    return 0;
  return SendButtonCallCallbackMessage(defaultButton, 1);
}

char MWinWindow::FocusNextInTabOrder(bool backwards)
{
  const std::vector<MWinButton*> all = AllButtons();
  if (all.empty())
    return 0;
  MWinButton* focusedButton = GetActiveButton(0);
  auto at = std::find(all.begin(), all.end(), focusedButton);
  // The walk starts at the focused button (the first button, or the current group's last going
  // backwards, when none has the focus) and reaches it again only after all the others.
  long start;
  if (at != all.end())
    start = long(at - all.begin());
  else if (!backwards)
    start = -1;
  else
  {
    long last = -1;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]->GetGroup() == currentGroup)
        last = long(i);
    start = last < 0 ? long(all.size()) : last + 1;
  }
  const long n = long(all.size());
  long i = start;
  for (int step = 0; step < 1000; ++step)
  {
    i = backwards ? (i - 1 + n) % n : (i + 1) % n;
    if (i < 0)
      i += n;
    if (all[size_t(i)]->CanTakeFocus())
    {
      MoveMouseToButton(all[size_t(i)]);
      return 1;
    }
  }
  DebugError(ENG_FN, backwards ? "Coult not get prev button" : "Could not get next button");
  return 0;
}

char MWinWindow::HandleKeyDown(int key)
{
  if (!shown || MWinButton::IsKeyHeld(MWIN_KEY_ALT))
    return 0;
  if (key == MWIN_KEY_ESCAPE && HandleEscape())
  {
    EngKeyStates[MWIN_KEY_ESCAPE] = 0;
    return 1;
  }
  if (key == MWIN_KEY_ENTER && HandleEnter())
  {
    EngKeyStates[MWIN_KEY_ENTER] = 0;
    return 1;
  }
  if (key == MWIN_KEY_TAB)
    return FocusNextInTabOrder(MWinButton::IsKeyHeld(MWIN_KEY_SHIFT));
  MWinWindowKeyCallback callback = keyCallback;
  if (mwin->IsOn())
    if (MWinButton* b = GetActiveButton(0))
      if (b->HandleKeyDown(key))
        return 1;
  // The window's own key callback was taken before the button ran: a press may have removed the window.
  return callback ? callback(key, this) : 0;
}

char MWinWindow::HandleChar(int character)
{
  MWinButton* b = shown ? GetActiveButton(0) : nullptr;
  return b ? b->HandleChar((unsigned char)character) : 0;
}

char MWinWindow::HandleKeyUp(int key)
{
  MWinButton* b = shown ? GetActiveButton(0) : nullptr;
  return b ? b->HandleKeyUp(key) : 0;
}

// ================================================================================================
// 4. Controller and focus movement
// ================================================================================================
char MWinWindow::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!shown || !data)
    return 0;
  MWinButton* focusedButton = GetActiveButton(0);
  const bool navigate = !(focusedButton && (focusedButton->TextEditIsOn() || focusedButton->ListIsOpen()));
  switch (data->kind)
  {
  case MWIN_CI_A:
  case MWIN_CI_X:
  {
    MWinButton* std = data->kind == MWIN_CI_A ? hideButton : extraButton;
    if (data->pressed && std && std->IsFocused())
    {
      std->CallCallbacks(nullptr);
      return 1;
    }
    break;
  }
  case MWIN_CI_Y:
    if (data->pressed && HandleEscape())
      return 1;
    break;
  case MWIN_CI_LEFT:
  case MWIN_CI_RIGHT:
  case MWIN_CI_UP:
  case MWIN_CI_DOWN:
    if (navigate)
    {
      static const signed char kDx[] = {-1, 1, 0, 0}, kDy[] = {0, 0, -1, 1};
      const int d = data->kind - MWIN_CI_LEFT;
      if (data->pressed)
        MoveToButtonNearCursor(focusedButton, kDx[d], kDy[d]);
      return 1;
    }
    break;
  default: break;
  }
  return focusedButton ? focusedButton->ProcessControllerInput(data) : 0;
}

char MWinWindow::MoveToButtonNearCursor(MWinButton* from, signed char dx, signed char dy)
{
  if (dx == 0 && dy == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  MWinButton* reference = from;
  if (!reference && StdButtonUsable(hideButton) && hideButton->IsFocused())
    reference = hideButton;
  if (!reference && StdButtonUsable(extraButton) && extraButton->IsFocused())
    reference = extraButton;
  const _Dimension ref =
    reference ? *reference->GetScreenDimensionP() : _Dimension{mwin->GetPointerX(), mwin->GetPointerY(), 0, 0};
  const float rx = CentreX(ref), ry = CentreY(ref);

  std::vector<MWinButton*> candidates;
  for (MWinButton* std : {hideButton, extraButton})
    if (StdButtonUsable(std) && std != reference)
      candidates.push_back(std);
  for (MWinGroup* g : groups)
    if (g->IsShown())
      for (int i = 0; i < g->GetNumButtons(); ++i)
        if (MWinButton* b = g->GetButton(i); b != reference && b->CanTakeFocus())
          candidates.push_back(b);

  std::vector<MWinButton*> kept;
  for (MWinButton* b : candidates)
  {
    const _Dimension& d = *b->GetScreenDimensionP();
    const float cx = CentreX(d), cy = CentreY(d);
    if ((dx > 0 && cx >= ref.x + ref.width) || (dx < 0 && cx <= ref.x) || (dy > 0 && cy >= ref.y + ref.height) ||
        (dy < 0 && cy <= ref.y))
      kept.push_back(b);
  }
  MWinButton* best = nullptr;
  if (reference)
  {
    // First pass: buttons level with the reference across the move, nearest centre first.
    float bestDistance = 0;
    for (MWinButton* b : kept)
    {
      const _Dimension& d = *b->GetScreenDimensionP();
      const float cx = CentreX(d), cy = CentreY(d);
      const bool overlap = dx != 0 ? (cy >= ref.y && cy <= ref.y + ref.height) || (ry >= d.y && ry <= d.y + d.height)
                                   : (cx >= ref.x && cx <= ref.x + ref.width) || (rx >= d.x && rx <= d.x + d.width);
      if (!overlap)
        continue;
      const float distance = std::hypot(cx - rx, cy - ry);
      if (!best || distance < bestDistance)
      {
        best = b;
        bestDistance = distance;
      }
    }
  }
  if (!best)
  {
    // Otherwise the nearest with the distance across the move weighted a hundred times.
    float bestDistance = 0;
    for (MWinButton* b : kept)
    {
      const _Dimension& d = *b->GetScreenDimensionP();
      float ddx = CentreX(d) - rx, ddy = CentreY(d) - ry;
      if (dx != 0)
        ddy *= 100.0f;
      else
        ddx *= 100.0f;
      const float distance = ddx * ddx + ddy * ddy;
      if (!best || distance < bestDistance)
      {
        best = b;
        bestDistance = distance;
      }
    }
  }
  if (!best)
    return 0;
  MoveMouseToButton(best);
  return 1;
}

// ================================================================================================
// 5. Pointer warps and queued presses
// ================================================================================================
void MWinWindow::MoveMouseToButton(MWinButton* button)
{
  if (!button)
    return;
  if (MWinButton* active = GetActiveButton(0))
  {
    active->CancelPress();
    // An edit waiting for its text popup is left to the popup: a popup closing moves the pointer to
    // the focus button before its result is applied, and ending the edit here would drop the typed text.
    if (active->TextEditIsOn() && !active->TextEditIsInPopup())
      active->TextEditTurnOffEditing();
  }
  if (!mwin->IsOn())
    return;
  const _Dimension& d = *button->GetScreenDimensionP();
  mwin->MovePointerTo(CentreX(d), CentreY(d));
}

char MWinWindow::SendButtonCallCallbackMessage(MWinButton* button, char report)
{
  if (!button || button->GetWindow() != this || !collection)
  {
    DebugError(ENG_FN, "Invalid button");
    return 0;
  }
  if (!button->IsVisible())
  {
    if (report)
      DebugError(ENG_FN, "Button [%s] is not shown.", button->GetID());
    return 0;
  }
  if (!button->IsEnabled())
    return 0;
  return mwin->AddMessageToQueue(collection->GetID(), id, button->GetID(), MWIN_MSG_CALL_CALLBACKS);
}
