// SoundCollectionController.h - the layout "Sound" (screen 'SOND'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class SoundW : int
{
  SoundQualityText, SoundQuality, GameSoundsSetText, GameSoundsSet, OutCallsText, OutCalls, MenuSoundsText,
  MenuSounds, Sounds3dText, Id3dSounds, VolumeText, Volume, Count,
};

class SoundCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Sound, 12)
  ZORVIK_LAYOUT_SINGLETON(Sound)
  ZORVIK_LAYOUT_SLOTS
};

void CreateSoundCollectionController(MWin* mwin, char keep);
void SoundCollectionControllerRemoveVars();
