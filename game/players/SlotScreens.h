// SlotScreens.h - what the league and tournament slot screens ('lSEL', 'tSEL') share: a row of slots,
// each with a Load button (its first text what the slot holds, its second "Slot n") and an Erase button
// shown while the slot holds something; a press on either acts on its slot. The screens' layouts name
// the buttons Load1.. and Erase1.. in order.
#pragma once

#include "EngLanguages.h"
#include "LayoutFamily.h"

#include <cstdio>

// How a slot's buttons look.
struct SlotLook
{
  const char* first;         // the Load button's first text
  const char* second;        // its second text (null: "Slot n")
  bool loadShown;            // the Load button shown
  bool loadEnabled;          // and answering presses
  bool erasable;             // the Erase button shown
};

// The Load and Erase buttons of the slots 0 .. slots - 1 made to look as look(slot) says.
template <class Id, class Controller, class Look>
void SlotsShow(Controller* screen, int slots, Look look)
{
  for (int s = 0; s < slots; ++s)
  {
    MWinButton* load = screen->Get(Id(int(Id::Load1) + s));
    MWinButton* erase = screen->Get(Id(int(Id::Erase1) + s));
    const SlotLook l = look(s);
    if (load)
    {
      char second[64];
      snprintf(second, sizeof second, "%s %d", EngLanguagesGetStringOrDefault("SLOT", 0, "SLOT"), s + 1);
      load->SetTexts(l.first, l.second ? l.second : second);
      ShowIf(load, l.loadShown);
      EnableIf(load, l.loadEnabled);
    }
    ShowIf(erase, l.erasable);
  }
}

// A press on a slot's Load button loads it (load(slot)); one on its Erase button erases it (erase(slot))
// and shows the slots again (refresh()). False when the button is neither.
template <class Id, class Controller, class Load, class Erase, class Refresh>
bool SlotsPressed(Controller* screen, MWinButton* button, int slots, Load load, Erase erase, Refresh refresh)
{
  for (int s = 0; button && s < slots; ++s)
  {
    if (button == screen->Get(Id(int(Id::Load1) + s)))
    {
      load(s);
      return true;
    }
    if (button == screen->Get(Id(int(Id::Erase1) + s)))
    {
      erase(s);
      refresh();
      return true;
    }
  }
  return false;
}
