// MWinCollectionController.h - the contract between the toolkit and every screen of the game.
//
// A screen is one controller: it builds its collection on the desktop, clears its button variables,
// is told when the screen is entered, ticked and drawn, and receives the presses of the buttons of the
// windows it controls. The screen stack (EngScreens) and screen manager (MWinScreens) call the six
// operations; the button code delivers presses. Controllers are singletons that outlive their
// collections: button pointers they hold are valid only between CreateCollection and RemoveVars.
#pragma once

#include "MWinTypes.h"

class MWinCollectionController
{
public:
  virtual ~MWinCollectionController() = default;

  // Builds the screen's collection with its windows and buttons and makes itself the controller of its
  // main window; non-zero on success ("No mwinp" and 0 for a null root).
  virtual char CreateCollection(MWin* mwin) = 0;
  // Clears the controller's button pointers and other screen variables.
  virtual void RemoveVars() = 0;
  // The screen is being entered; data is what the caller passed to the screen change.
  virtual void StartingCB(void* data) = 0;
  // Once per tick while the screen is current.
  virtual void TickCB() = 0;
  // Drawing hook while the screen is current: passes 0 (before the scene), 1 (after the interface) and
  // 2 (last) every frame.
  virtual void RenderCB(int pass) = 0;
  // A button of a window controlled by this controller was pressed; non-zero = handled.
  virtual char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) = 0;

  // Stores the screen manager and takes the root from it (fatal without one) and the game from the root.
  void SetScreens(MWinScreens* screens);
  MWinScreens* GetScreens() const { return screens; }
  MWin* GetMWin() const { return mwin; }
  Game* GetGame() const { return game; }

protected:
  MWinScreens* screens = nullptr;
  MWin* mwin = nullptr;
  Game* game = nullptr;
};
