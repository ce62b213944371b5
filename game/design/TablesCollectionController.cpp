// TablesCollectionController.cpp - the widget table of the layout "Tables".
#include "TablesCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"TvTop", LABEL, "LineHorz", "", 331, 134, 294, 5, T6, nullptr, nullptr, READ},
  {"TvLeft", LABEL, "LineVert", "", 328, 135, 5, 248, T6, nullptr, nullptr, READ},
  {"TvRight", LABEL, "LineVert", "", 624, 135, 5, 248, T6, nullptr, nullptr, READ},
  {"TvBottom", LABEL, "LineHorz", "", 331, 380, 294, 5, T6, nullptr, nullptr, READ},
  {"MainDiv", PUSH, "LineHorz", "", 0, 118, 640, 5, T6, nullptr, nullptr, READ},
  {"EditTableText", LABEL, "MWIN_TEXBUT_NONE", "Edit Table", 2, 47, 94, 17, T3},
  {"Table", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 95, 47, 180, 17, T1, nullptr, nullptr, READ},
  {"ActiveText", LABEL, "MWIN_TEXBUT_NONE", "Active", 287, 47, 51, 17, T3},
  {"Active", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 339, 47, 55, 17, T1, nullptr, nullptr, READ},
  {"ActiveInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 397, 47, 15, 17, T1, nullptr, nullptr, READ},
  {"NameText", LABEL, "MWIN_TEXBUT_NONE", "Name", 419, 47, 75, 17, T3, "NAME"},
  {"Name", EDIT, "MWIN_TEXBUT_DEFAULT", "Unset", 494, 47, 139, 17, T1, nullptr, nullptr, READ},
  {"SettingsForText", LABEL, "MWIN_TEXBUT_NONE", "Settings For", 2, 70, 94, 17, T3},
  {"SettingsFor", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 95, 70, 320, 17, T1, nullptr, nullptr, READ},
  {"AdjustText", LABEL, "MWIN_TEXBUT_NONE", "Adjust", 2, 92, 94, 17, T3},
  {"Adjust", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 95, 92, 320, 17, T1, nullptr, nullptr, READ},
  {"BlendTypeText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 419, 71, 75, 17, T3},
  {"BlendType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 494, 71, 139, 17, T1, nullptr, nullptr, READ},
  {"ModelText", LABEL, "MWIN_TEXBUT_NONE", "Model", 419, 92, 75, 17, T3, nullptr, nullptr, READ},
  {"Model", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 494, 92, 139, 17, T1, nullptr, nullptr, READ},
  {"RoomText", LABEL, "MWIN_TEXBUT_NONE", "Room", 328, 393, 46, 17, T3, "ROOM"},
  {"Room", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 375, 393, 170, 17, T1, nullptr, nullptr, READ},
  {"RandomTableText", LABEL, "MWIN_TEXBUT_NONE", "Random Table Select in Game", 0, 393, 206, 17, T3},
  {"RandomTable", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 208, 393, 105, 17, T1, nullptr, nullptr, READ},
  {"RandomRoomText", LABEL, "MWIN_TEXBUT_NONE", "Random Room Select in Game", 0, 373, 206, 17, T3},
  {"RandomRoom", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 208, 373, 105, 17, T1, nullptr, nullptr, READ},
  {"RoomShow", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Show", 559, 392, 69, 19, T1, nullptr, nullptr, READ},
  {"Revert", PUSH, "MWIN_TEXBUT_DEFAULT", "Revert", 133, 441, 113, 20, T2, nullptr, nullptr, READ},
  {"Copy", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy Table", 251, 441, 113, 20, T2, nullptr, nullptr, READ},
  {"Paste", PUSH, "MWIN_TEXBUT_DEFAULT", "Paste Table", 369, 441, 113, 20, T2, nullptr, nullptr, READ},
  {"CopyInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 487, 441, 21, 20, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Unlike the three numbered layouts, this one does not use ZORVIK_LAYOUT_PANEL. Row order is not
// screen order: RandomTable at y 393 comes before RandomRoom at y 373, so do not sort rows by
// position. The four Tv strips box an opening from x 333 to 624 and y 139 to 380, and must be
// moved or resized together. The bottom buttons are centred in the 640 width of MainDiv: they
// start at 133, have gaps of 5, and end at 487 + 21 = 508, leaving 132. Captions leave out the
// last field, which then takes its default; ModelText alone among them sets READ.
ZORVIK_LAYOUT_SPEC(Tables, rows)
ZORVIK_LAYOUT_CREATE(Tables)
ZORVIK_LAYOUT_REMOVE_VARS(Tables)
