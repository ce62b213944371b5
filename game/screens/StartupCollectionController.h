// StartupCollectionController.h - the layout "Startup" (screen 'STAR'): 17 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class StartupW : int
{
  OnePlayer, TwoPlayers, Multiplayer, League, Tournament, Disks, Blocks, Practice, ReplayView, Demo, Stats, Player,
  ExitGame, Mode, NewUserMsg1, TutArrow1, ControlWarning, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class StartupCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Startup, 17)
};
