// SoundCollectionController.cpp - the widget table of the layout "Sound".
#include "SoundCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"SoundQualityText", LABEL, "MWIN_TEXBUT_NONE", "Sound Quality", 12, 13, 74, 10, T11, "SOUND_QUALITY", nullptr, READ},
  {"SoundQuality", CHOICE, "MWIN_TEXBUT_DEFAULT", "unset", 12, 21, 72, 11, T2, nullptr, nullptr, READ},
  {"GameSoundsSetText", LABEL, "MWIN_TEXBUT_NONE", "Game Sounds Set", 166, 116.5f, 308, 18, T11, "GAME_SOUNDS_SET"},
  {"GameSoundsSet", CHOICE, "MWIN_TEXBUT_DEFAULT", "unset", 166, 134.5f, 308, 18, T2, nullptr, nullptr, READ},
  {"OutCallsText", LABEL, "MWIN_TEXBUT_NONE", "'Out' Calls", 166, 158.5f, 308, 18, T11, "_OUT__CALLS"},
  {"OutCalls", CHOICE, "MWIN_TEXBUT_DEFAULT", "unset", 166, 176.5f, 308, 18, T2, nullptr, nullptr, READ},
  {"MenuSoundsText", LABEL, "MWIN_TEXBUT_NONE", "Menu Sounds", 166, 200.5f, 308, 18, T11, "MENU_SOUNDS"},
  {"MenuSounds", CHOICE, "MWIN_TEXBUT_DEFAULT", "unset", 166, 218.5f, 308, 18, T2, nullptr, nullptr, READ},
  {"Sounds3dText", LABEL, "MWIN_TEXBUT_NONE", "3d Sounds", 166, 265.5f, 308, 18, T11, "3D_SOUNDS"},
  {"3dSounds", CHOICE, "MWIN_TEXBUT_DEFAULT", "unset", 166, 283.5f, 308, 18, T2, nullptr, nullptr, READ},
  {"VolumeText", LABEL, "MWIN_TEXBUT_NONE", "Volume", 167, 327.5f, 308, 18, T11, "VOLUME"},
  {"Volume", SCROLL, "MWIN_TEXBUT_DEFAULT", " ", 167, 345.5f, 308, 18, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The 12 rows follow SoundW one for one and must change together with it and the count in the
// header. The row "3dSounds" pairs with Id3dSounds, since a C++ name cannot begin with a digit.
// From GameSoundsSetText on, each caption is followed by its control with the same left edge and
// width, placed one caption height lower: 116.5 + 18 = 134.5. Move both rows of such a pair by the
// same amount to keep them touching.
ZORVIK_LAYOUT_SPEC(Sound, rows)
ZORVIK_LAYOUT_CREATE(Sound)
ZORVIK_LAYOUT_REMOVE_VARS(Sound)
