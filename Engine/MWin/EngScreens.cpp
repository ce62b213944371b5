// EngScreens.cpp - the screen stack.
#include "EngScreens.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "MWin.h"
#include "MWinCollectionController.h"

// Runs an interface one screen at a time from a list that pairs ids with controllers. The current
// screen is held twice, as an id and as a list index, and the two are set together. Screens are
// added first, SetCurrentScreenID picks the starting one and TurnOn brings it up. After that
// GotoScreen and GoBack both end in Change, which stops the old controller, switches, and starts
// the new one, with the owner's callbacks before and after the start. The on flag, set by
// StartCurrent and cleared by TurnOff and Clear, gates ticking and rendering.
EngScreens::EngScreens(MWin* mwin_, void* ownerData_) : mwin(mwin_), ownerData(ownerData_)
{
  if (!mwin)
    DebugError(ENG_FN, "No mwinp");
}

EngScreens::~EngScreens() { RemoveAllScreens(); }

// An index out of range, such as the -1 that stands for no current screen, gives null, so Current
// can pass its index on unchecked.
_EngScreen* EngScreens::Entry(int index)
{
  return index >= 0 && index < screens.GetNumEntries() ? static_cast<_EngScreen*>(screens.GetEntryData(index, nullptr))
                                                       : nullptr;
}

_EngScreen* EngScreens::Current() { return Entry(currentIndex); }

void EngScreens::ResetScreen(_EngScreen* screen)
{
  if (!screen)
  {
    DebugError(ENG_FN, "No screen");
    return;
  }
  screen->id = screen->backId = screen->cameFromId = 0;
  screen->controller = nullptr;
  screen->spare1 = screen->spare2 = -1;
}

char EngScreens::Add(EngUInt32 id, MWinCollectionController* controller)
{
  // Lookups stop at the first match, so a second entry with the same id could not be reached by
  // its id.
  for (int i = 0; i < screens.GetNumEntries(); ++i)
    if (Entry(i)->id == id)
    {
      DebugError(ENG_FN, "Screen [%s] already exists.", EngIDToString(id));
      return 0;
    }
  _EngScreen screen;
  ResetScreen(&screen);
  screen.id = id;
  screen.controller = controller;
  if (screens.Add(&screen, sizeof(screen)) < 0)
  {
    DebugError(ENG_FN, "Could not add screen.");
    return 0;
  }
  return 1;
}

_EngScreen* EngScreens::GetScreenFromID(EngUInt32 id, int* index)
{
  // Id 0 is refused even though reset entries carry it; a blanked entry is therefore not found by
  // accident.
  for (int i = 0; i < screens.GetNumEntries(); ++i)
    if (_EngScreen* s = Entry(i); s->id == id && id != 0)
    {
      if (index)
        *index = i;
      return s;
    }
  DebugError(ENG_FN, "Screen [%s] not found.", EngIDToString(id));
  return nullptr;
}

bool EngScreens::HasScreen(EngUInt32 id)
{
  for (int i = 0; i < screens.GetNumEntries(); ++i)
    if (_EngScreen* s = Entry(i); s->id == id && id != 0)
      return true;
  return false;
}

char EngScreens::SetCurrentScreenID(EngUInt32 id)
{
  int index = -1;
  if (!GetScreenFromID(id, &index))
  {
    // Both halves are cleared together, so a later StartCurrent stops at its check of currentId.
    currentId = 0;
    currentIndex = -1;
    return 0;
  }
  currentId = id;
  currentIndex = index;
  return 1;
}

EngUInt32 EngScreens::GetPreviousScreenID()
{
  _EngScreen* s = Current();
  return s ? s->backId : 0;
}

void EngScreens::StartCurrent(void* data)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return;
  }
  if (!mwin->IsOn())
  {
    DebugError(ENG_FN, "MWin is not on");
    return;
  }
  if (!currentId)
  {
    DebugError(ENG_FN, "No start screen set.");
    return;
  }
  _EngScreen* s = Current();
  DebugAssert(s && s->controller, ENG_FN, "No controller");
  MWinCollectionController* controller = s->controller;
  controller->CreateCollection(mwin);
  // Set before StartingCB, so IsOn already answers true inside that callback.
  on = 1;
  controller->StartingCB(data);
  mwin->ButtonsChanged();
  mwin->MoveMouseToFocusButton();
}

void EngScreens::StopCurrent()
{
  if (_EngScreen* s = Current(); s && s->controller)
    s->controller->RemoveVars();
}

int EngScreens::AfterChange() { return afterCallback ? afterCallback(mwin, ownerData) : 0; }

int EngScreens::Change(int index, void* data, bool setBack)
{
  const EngUInt32 old = currentId;
  // StopCurrent finds the controller through currentIndex, so it has to run before the index moves
  // to the target.
  StopCurrent();
  currentIndex = index;
  currentId = Entry(index)->id;
  // A way back only to a screen that is registered (the very first change has none).
  const EngUInt32 from = GetScreenFromID(old, nullptr) ? old : 0;
  _EngScreen* target = Entry(index);
  // GoBack passes false here. If A opens B, B's back id is A; on the return A keeps its own back
  // id. Setting it to B would make the next GoBack swing to B again.
  if (setBack)
    target->backId = from;
  target->cameFromId = from;
  // The callback already sees the target as the current screen, but its collection is not built
  // until StartCurrent.
  if (changingCallback)
    changingCallback(mwin, ownerData);
  StartCurrent(data);
  return AfterChange();
}

int EngScreens::GotoScreen(EngUInt32 id, void* data)
{
  int index = -1;
  if (!GetScreenFromID(id, &index))
    return 0;
  return Change(index, data, true);
}

int EngScreens::GoBack()
{
  _EngScreen* s = Current();
  if (!s)
    return 0;
  int index = -1;
  if (!GetScreenFromID(s->backId, &index))
    return 0;
  return Change(index, nullptr, false);
}

int EngScreens::ReloadCurrent()
{
  StopCurrent();
  if (changingCallback)
    changingCallback(mwin, ownerData);
  StartCurrent(nullptr);
  const int result = AfterChange();
  // StartCurrent has reported the buttons once already; this second call comes after the
  // after-change callback and so covers buttons changed there.
  if (mwin)
    mwin->ButtonsChanged();
  return result;
}

bool EngScreens::TickCurrent()
{
  if (!on)
    return false;
  if (_EngScreen* s = Current(); s && s->controller)
    s->controller->TickCB();
  // Asked after TickCB, so a quit begun in that callback ends the tick here.
  EngProgram* program = EngMainGetProgram();
  if (!program || program->IsQuitting())
    return false;
  if (tickCallback)
    tickCallback(mwin, ownerData);
  // The on flag is tested again because the tick callback may have turned the interface off.
  if (on && mwin)
    mwin->Tick();
  return true;
}

void EngScreens::RenderCurrent(int pass)
{
  if (!on)
    return;
  if (_EngScreen* s = Current(); s && s->controller)
    s->controller->RenderCB(pass);
}

void EngScreens::TurnOn(signed char mode)
{
  if (on)
    return;
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return;
  }
  bool start = mode > 0;
  // With mode -1 and the root off, start is true and startedState becomes 1, so TurnOff(-1) shuts
  // the root down again. With the root already running it becomes 0, and TurnOff(-1) leaves it up.
  if (mode < 0)
  {
    start = !mwin->IsOn();
    startedState = start ? 1 : 0;
  }
  else
    startedState = start ? 1 : 0;
  if (start && !mwin->Startup())
  {
    DebugError(ENG_FN, "Could not start the user interface");
    return;
  }
  if (changingCallback)
    changingCallback(mwin, ownerData);
  StartCurrent(nullptr);
  AfterChange();
}

void EngScreens::TurnOff(signed char mode)
{
  if (!on)
    return;
  // Comes first because mode 2 below forgets the current screen, and StopCurrent needs it to find
  // the controller.
  StopCurrent();
  if (startedState == 255)
    DebugErrorCode(ENG_FN, IERR);
  const bool stop = mode < 0 ? startedState == 1 : mode > 0;
  if (stop)
  {
    if (mwin)
      mwin->Shutdown();
    else
      DebugError(ENG_FN, "No mwinp");
  }
  if (mode == 2)
  {
    currentIndex = -1;
    currentId = 0;
  }
  startedState = 255;
  on = 0;
}

void EngScreens::RemoveScreen(int index)
{
  _EngScreen* s = Entry(index);
  if (!s)
    return;
  if (s->controller)
  {
    if (s->controller->GetMWin())
      s->controller->RemoveVars();
    else
      DebugError(ENG_FN, "Bad controller_p");
  }
  ResetScreen(s);
}

void EngScreens::RemoveAllScreens()
{
  // RemoveScreen blanks an entry in place and leaves the list length alone, so the indexes hold
  // through the loop and the entries go together afterwards.
  for (int i = 0; i < screens.GetNumEntries(); ++i)
    RemoveScreen(i);
  screens.RemoveAllEntries();
}

void EngScreens::Clear()
{
  RemoveAllScreens();
  currentIndex = -1;
  currentId = 0;
  on = 0;
}
