// OptionsCollectionController.h - the layout "Options" (screen 'OPTS'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class OptionsW : int
{
  Graphics, Settings, Serves, Tables, Bats, Camera, Controls, Sound, Multiplayer, Language, System, LangFlag, Count,
};

class OptionsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Options, 12)
  ZORVIK_LAYOUT_SINGLETON(Options)
  ZORVIK_LAYOUT_SLOTS
};

void CreateOptionsCollectionController(MWin* mwin, char keep);
void OptionsCollectionControllerRemoveVars();
