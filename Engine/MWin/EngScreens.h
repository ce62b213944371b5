// EngScreens.h - the screen stack: the interface's screens by four-character id, the current one, and
// the way back.
//
// Each screen is a toolkit screen controller (MWinCollectionController). The stack builds the screen's
// collection when the screen starts, clears its variables when it stops, ticks and renders it, and can
// start and stop the toolkit root around the first and last screen. It knows nothing of fades or popups:
// the toolkit's screen manager (MWinScreens) puts those around it. Ids are 32-bit values written as four
// characters, the first in the highest byte; 0 means no screen. Main thread only.
#pragma once

#include "EngList.h"
#include "EngTypes.h"

class MWin;
class MWinCollectionController;

// One registered screen.
struct _EngScreen
{
  EngUInt32 id;
  MWinCollectionController* controller;
  EngUInt32 backId;      // where GoBack returns to (0 none)
  EngUInt32 cameFromId;  // the screen current before this one was entered (0 none)
  int spare1, spare2;    // -1 after a reset
};

// Change callbacks get the root and the owner's data; the after-change result becomes the change's.
typedef void (*EngScreensCallback)(MWin* mwin, void* data);
typedef int (*EngScreensAfterCallback)(MWin* mwin, void* data);

class EngScreens
{
public:
  // A null root logs "No mwinp".
  EngScreens(MWin* mwin, void* ownerData);
  ~EngScreens();
  EngScreens(const EngScreens&) = delete;
  EngScreens& operator=(const EngScreens&) = delete;

  // "Screen [%s] already exists." / "Could not add screen." and false.
  char Add(EngUInt32 id, MWinCollectionController* controller);
  // The entry and its index (index may be null); "Screen [%s] not found." and null when missing.
  _EngScreen* GetScreenFromID(EngUInt32 id, int* index);
  // The screen is registered (nothing is logged either way).
  bool HasScreen(EngUInt32 id);
  // Sets the current screen without starting it; an unknown id leaves none current (false).
  char SetCurrentScreenID(EngUInt32 id);
  EngUInt32 GetCurrentScreenID() const { return currentId; }
  // The back id of the current screen (0 without one).
  EngUInt32 GetPreviousScreenID();
  bool IsOn() const { return on != 0; }

  // Builds the current screen's collection and enters it (needs the root on and a current screen).
  void StartCurrent(void* data);
  // The current controller's RemoveVars.
  void StopCurrent();
  // Changes to a registered screen, remembering the way back; an unknown id changes nothing (0).
  // Returns the after-change callback's result.
  int GotoScreen(EngUInt32 id, void* data);
  // Returns along the back id of the current screen (whose own back id stays).
  int GoBack();
  // Stops and starts the current screen again.
  int ReloadCurrent();
  // While on: the current controller's TickCB, then (unless the program is gone or quitting) the tick
  // callback and MWin::Tick. False while off.
  bool TickCurrent();
  // While on: the current controller's RenderCB.
  void RenderCurrent(int pass);
  // mode < 0: start the root unless it runs (and remember who started it); 0 leave it; > 0 start it.
  // Then the changing callback, StartCurrent and the after-change callback.
  void TurnOn(signed char mode);
  // mode < 0: stop the root only when TurnOn started it; 1 and 2 stop it; 2 also forgets the current
  // screen; 0 leaves it.
  void TurnOff(signed char mode);

  void SetTickCallback(EngScreensCallback callback) { tickCallback = callback; }
  void SetScreenChangingCallback(EngScreensCallback callback) { changingCallback = callback; }
  void SetAfterChangeCallback(EngScreensAfterCallback callback) { afterCallback = callback; }

  // RemoveVars of the screen's controller ("Bad controller_p" for one without a root); the entry reset.
  void RemoveScreen(int index);
  void RemoveAllScreens();
  // All removed, no current screen, off.
  void Clear();
  void ResetScreen(_EngScreen* screen);
  int GetNumScreens() const { return screens.GetNumEntries(); }

private:
  _EngScreen* Entry(int index);
  _EngScreen* Current();
  // The change itself once the target is known: stop, switch, callbacks, start.
  int Change(int index, void* data, bool setBack);
  int AfterChange();

  MWin* mwin;
  void* ownerData;
  EngIndexedList screens;
  char on = 0;
  EngUInt32 currentId = 0;
  int currentIndex = -1;
  EngScreensCallback tickCallback = nullptr;
  EngScreensCallback changingCallback = nullptr;
  EngScreensAfterCallback afterCallback = nullptr;
  unsigned char startedState = 255;  // 255 undecided, 0 the root ran already, 1 started by TurnOn
};
