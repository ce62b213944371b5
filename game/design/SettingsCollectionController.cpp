// SettingsCollectionController.cpp - the widget table of the layout "Settings".
#include "SettingsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"GameOptionsBorder", LABEL, "Back2", "", 12, 48, 302, 165, T6},
  {"GameOptionsText", LABEL, "MWIN_TEXBUT_NONE", "Play Options", 20, 53, 296, 15, T12, "PLAY_OPTIONS"},
  {"GameSpeed", SCROLL, "MWIN_TEXBUT_DEFAULT", "Unset", 165, 79, 139, 20, T1, nullptr, nullptr, READ},
  {"GameLength", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 165, 104, 139, 20, T1, nullptr, nullptr, READ},
  {"InstantReplay", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 165, 129, 139, 20, T1, nullptr, nullptr, READ},
  {"InstantReplayWho", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 165, 154, 139, 20, T1, nullptr, nullptr, READ},
  {"TvTop", LABEL, "LineHorz", "", 331, 47, 294, 5, T6, nullptr, nullptr, READ},
  {"TvLeft", LABEL, "LineVert", "", 328, 48, 5, 223, T6, nullptr, nullptr, READ},
  {"TvRight", LABEL, "LineVert", "", 624, 48, 5, 223, T6, nullptr, nullptr, READ},
  {"TvBottom", LABEL, "LineHorz", "", 331, 268, 294, 5, T6, nullptr, nullptr, READ},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed:", 18, 80, 146, 20, T3, "GAME_SPEED_"},
  {"GameLengthText", LABEL, "MWIN_TEXBUT_NONE", "Game Length:", 18, 105, 146, 20, T3, "GAME_LENGTH_"},
  {"InstantReplayText", LABEL, "MWIN_TEXBUT_NONE", "Instant Replay:", 18, 130, 146, 20, T3, "INSTANT_REPLAY_"},
  {"InstantReplayWhoText", LABEL, "MWIN_TEXBUT_NONE", "Show Instant Replays For:", 18, 155, 146, 20, T3},
  {"IndicatorsBorder", LABEL, "Back2", "", 12, 220, 302, 107, T6},
  {"IndicatorTitle", LABEL, "MWIN_TEXBUT_NONE", "Power / Spin Arrows", 15, 225, 297, 15, T12},
  {"IndicatorsOnText", LABEL, "MWIN_TEXBUT_NONE", "Use For:", 20, 250, 104, 20, T3},
  {"IndicatorsOn", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 125, 250, 181, 20, T1, nullptr, nullptr, READ},
  {"IndicatorsLengthText", LABEL, "MWIN_TEXBUT_NONE", "Length:", 20, 275, 104, 20, T3},
  {"IndicatorsLength", SCROLL, "MWIN_TEXBUT_DEFAULT", " ", 125, 275, 181, 20, T1, nullptr, nullptr, READ},
  {"IndicatorsTransparencyText", LABEL, "MWIN_TEXBUT_NONE", "Transparency:", 20, 300, 104, 20, T3},
  {"IndicatorsTransparency", SCROLL, "MWIN_TEXBUT_DEFAULT", " ", 125, 300, 181, 20, T1, nullptr, nullptr, READ},
  {"ForceField", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 165, 180, 114, 20, T1, nullptr, nullptr, READ},
  {"ForceFieldText", LABEL, "MWIN_TEXBUT_NONE", "Force Field:", 18, 185, 146, 20, T3, "FORCE_FIELD_"},
  {"ForceFieldInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 281, 180, 22, 20, T1, nullptr, nullptr, READ},
  {"HutBorder", LABEL, "Back2", "", 12, 334, 302, 65, T6},
  {"HutTitle", LABEL, "MWIN_TEXBUT_NONE", "Misc. Settings", 13, 340, 302, 15, T12},
  {"StartupWindowText", LABEL, "MWIN_TEXBUT_NONE", "Startup Window:", 24.7f, 370, 140, 20, T3},
  {"StartupWindowOn", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 165, 370, 140, 20, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Row position, not place on the screen, pairs a widget with its SettingsW name: the ForceField
// rows come after the indicator rows though they lie in the Play Options box, so sorting the table
// by place would break the match with the enum and its Count of 29. The boxes are laid out by
// hand: the first ends at 48 + 165 = 213 and the next starts at 220, so a taller box means moving
// the rows below it. ForceField is 114 wide where its neighbours are 139, ending at 279 to leave
// room for the "?" button at 281.
ZORVIK_LAYOUT_SPEC(Settings, rows)
ZORVIK_LAYOUT_CREATE(Settings)
ZORVIK_LAYOUT_REMOVE_VARS(Settings)
