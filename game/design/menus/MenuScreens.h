// MenuScreens.h - what the menu screens ask of the game's screen manager: the menu frame and the
// changes of screen that first clear every controller's stored button pointers.
//
// ZorvikScreens (the game program's screen manager) is the one implementation. Screens in the layers
// below the program (the designers', the players' and the screen folder's own) reach the manager through
// this class, so they need nothing of the program.
#pragma once

#include "MWinCollectionController.h"
#include "MWinScreens.h"

class CommonCC;

class MenuScreens : public MWinScreens
{
public:
  using MWinScreens::MWinScreens;

  // The menu frame every menu screen sets up at its start (never null).
  virtual CommonCC* GetCommonCC() const = 0;
  // A change to a screen the game does not have is refused and changes nothing.
  virtual void GoToScreen(EngUInt32 id, void* data = nullptr) = 0;
  virtual void GoBack() = 0;
  // The screens started again on the current screen (turned on), after the controllers' pointers are
  // cleared and the screen's record applied.
  virtual void Start(char fadeOut, char fadeIn) { MWinScreens::Start(1, fadeOut, fadeIn); }
};

// The manager of a controller's screens (null without one, or when the screens are not the game's
// screen manager, as in tests that build a screen on the toolkit alone).
inline MenuScreens* MenuScreensOf(const MWinCollectionController* c)
{
  return c ? dynamic_cast<MenuScreens*>(c->GetScreens()) : nullptr;
}
