// MWinDesktop.h - the collections of the interface, and the routing of every input event to them.
//
// The desktop receives every input event from MWin, decides which collection and window gets it, and
// draws and ticks the collections. The newest collection is the active one (a popup adds its collection
// on top). While a drop-down list is open, it alone receives the input.
//
// Callbacks run during dispatch may remove or replace screens. Removed collections stay in memory until
// the toolkit's outermost dispatch returns (MWin keeps them), and every walk checks after each handler
// that the collection it handled is still on the desktop, stopping (handled) when it is not.
#pragma once

#include "MWinTypes.h"

#include <vector>

class MWinDesktop
{
public:
  // A null MWin logs "Internal Error (MWinDesktop)".
  explicit MWinDesktop(MWin* mwin);
  ~MWinDesktop();
  MWinDesktop(const MWinDesktop&) = delete;
  MWinDesktop& operator=(const MWinDesktop&) = delete;

  // ---- Collections -------------------------------------------------------------------------------
  // Appended and made the only active one; an id already on the desktop logs "Collection already exists
  // <%s>" and gives null.
  MWinCollection* AddCollection(const char* id);
  // "Could not find collection" and 0 when missing.
  char RemoveCollection(const char* id);
  // Closes a shown popup ("Popup was on - turning it off") and removes every collection.
  void RemoveAllCollections();
  MWinCollection* GetCollectionFromID(const char* id, char report) const;
  bool CollectionExists(const char* id) const;
  // True while the collection is still on the desktop (not removed).
  bool Contains(const MWinCollection* collection) const;
  const std::vector<MWinCollection*>& GetCollections() const { return collections; }
  MWinCollection* GetActiveCollection() const;
  MWinWindow* GetCurrentWindow() const;
  MWinWindow* GetCurrentOrOnlyWindow() const;
  MWinButton* GetActiveButton() const;
  // The last collection is the one under the pointer: activates it (and its window under the pointer).
  char SelectCollectionUnderPointer();
  void DeactivateAll();
  bool IsOn() const { return on != 0; }

  // ---- Input -------------------------------------------------------------------------------------
  char ButtonPressed(int button, int pressed, int flag);
  char ButtonDoubleClicked(int button);
  char MouseMove();
  char MouseWheelMoved(int amount);
  char KeyDown(int key);
  char KeyDownChar(int ch);
  char KeyUp(int key);
  char ProcessControllerInput(const _MWinControllerInputData* data);
  char RightStickInput(const _Vector2d* stick);

  // ---- Frame work --------------------------------------------------------------------------------
  char Tick();
  // Inactive collections, the dim, then the active ones except the popup collection.
  void Render();
  // Only the root's popup collection (its id must begin with M).
  char RenderPopupCollection();
  void SetDim(char on, float amount);
  bool IsDimOn() const { return dimOn != 0; }
  char CreateGraphics();
  void DestroyGraphics();
  void AllWindowsChanged();

private:
  // The active button when it is a drop-down list whose list is open (it then takes all input).
  MWinButton* OpenList() const;
  int IndexOf(const MWinCollection* collection) const;
  // The shared walk of the key-like dispatches (see the header comment); combine sums or ors results.
  template <class Handler>
  char WalkActive(Handler handler, bool sum, bool lastResult);

  char on = 0;
  MWin* mwin;
  std::vector<MWinCollection*> collections;
  char dimOn = 0;
  float dimAmount = 0.5f;
};
