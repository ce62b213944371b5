// Bats1CollectionController.cpp - the widget table of the layout "Bats1".
#include "Bats1CollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"MainFrame", LABEL, "Back2", "", 8, 56, 310, 220, T6, nullptr, nullptr, READ},
  {"ModelText", LABEL, "MWIN_TEXBUT_NONE", "Model", 15, 65, 99, 17, T3},
  {"Model", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 117, 65, 188, 17, T1, nullptr, nullptr, READ},
  {"SurfaceText", LABEL, "MWIN_TEXBUT_NONE", "Surface", 15, 86, 99, 17, T3},
  {"Surface", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 117, 86, 158, 17, T1, nullptr, nullptr, READ},
  {"SurfaceInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 278, 86, 26, 17, T1, nullptr, nullptr, READ},
  {"RotationText", LABEL, "MWIN_TEXBUT_NONE", "Rotation", 15, 107, 99, 17, T3, "ROTATION"},
  {"Rotation", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 107, 188, 17, T1, nullptr, nullptr, READ},
  {"ModelColText", LABEL, "MWIN_TEXBUT_NONE", "Overall Colour", 15, 128, 99, 36, T3},
  {"ModelCol", COLOUR, "MWIN_TEXBUT_NONE", "", 117, 128, 188, 36, T1, nullptr, nullptr, READ},
  {"ModelShineColText", LABEL, "MWIN_TEXBUT_NONE", "Shine Colour", 15, 168, 99, 36, T3},
  {"ModelShineCol", COLOUR, "MWIN_TEXBUT_NONE", "", 117, 168, 188, 36, T1, nullptr, nullptr, READ},
  {"ModelShinePowerText", LABEL, "MWIN_TEXBUT_NONE", "Shine Spread", 15, 208, 99, 17, T3},
  {"ModelShinePower", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 208, 188, 17, T1, nullptr, nullptr, READ},
  {"ModelShineNoteText", PUSH, "MWIN_TEXBUT_NONE", "", 13, 242, 296, 17, S(0.8f, 0.8f, 0.8f, 1, 1, 1, ALIGN_C), nullptr, "Note: Shine is affected by the room lighting and the camera angle.", READ},
  {"MainColFrame", LABEL, "Back2", "", 5, 311, 310, 82, T6, nullptr, nullptr, READ},
  {"MainColText", LABEL, "MWIN_TEXBUT_NONE", "Main Colour", 14, 321, 99, 36, T3},
  {"MainCol", COLOUR, "MWIN_TEXBUT_NONE", "", 116, 321, 188, 36, T1, nullptr, nullptr, READ},
  {"MainTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 14, 366, 99, 17, T3},
  {"MainTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 116, 366, 188, 17, T1, nullptr, nullptr, READ},
  {"GradientFrame", LABEL, "Back2", "", 329, 223, 310, 134, T6, nullptr, nullptr, READ},
  {"GradText", LABEL, "MWIN_TEXBUT_NONE", "Gradient", 338, 231, 75, 17, T3, "EditBoard_GradientText"},
  {"Gradient", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 416, 231, 211, 17, T1, nullptr, nullptr, READ},
  {"GradCol1Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 1", 338, 250, 75, 36, T3, "EditBoard_Colour1Text"},
  {"GradCol1", COLOUR, "MWIN_TEXBUT_NONE", "", 416, 250, 211, 36, T1, nullptr, nullptr, READ},
  {"GradCol2Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 2", 338, 291, 75, 36, T3, "EditBoard_Colour2Text"},
  {"GradCol2", COLOUR, "MWIN_TEXBUT_NONE", "", 416, 291, 211, 36, T1, nullptr, nullptr, READ},
  {"GradTransText", LABEL, "MWIN_TEXBUT_NONE", "Strength", 338, 330, 75, 17, T3},
  {"GradTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 416, 330, 211, 17, T1, nullptr, nullptr, READ},
  {"ImageFrame", LABEL, "Back2", "", 327, 56, 310, 122, T6, nullptr, nullptr, READ},
  {"ImageTypeText", LABEL, "MWIN_TEXBUT_NONE", "Image Type", 336, 66, 99, 17, T3},
  {"ImageType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 438, 66, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageTextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture", 336, 87, 99, 17, T3},
  {"ImageTexture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 438, 87, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageFileText", LABEL, "MWIN_TEXBUT_NONE", "File", 336, 108, 99, 17, T3, "EditBoard_FileText"},
  {"ImageFileName", LABEL, "Back3", "Unset", 438, 108, 133, 17, T1, nullptr, nullptr, READ},
  {"ImageBrowse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 573, 108, 53, 17, T1, nullptr, nullptr, READ},
  {"ImageTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 336, 129, 99, 17, T3},
  {"ImageTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 438, 129, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageTransPartText", LABEL, "MWIN_TEXBUT_NONE", "Transparent Part", 336, 150, 137, 17, T3},
  {"ImageTransPart", CHOICE, "Option", "", 476, 150, 150, 17, T1, nullptr, nullptr, READ},
  {"CopyPart", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy all from ...", 366, 389, 245, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The rows must stay in the order of Bats1W in the header, which also gives the count of 42,
// because the screen reaches a widget by its enumerator and walks whole groups by range. Each
// group starts with its frame: the model group is entries 0 to 14, main colour 15 to 19, gradient
// 20 to 28, image 29 to 40, and CopyPart stands alone as 41. A row added to a group belongs
// between that group's first and last row, in table and enum alike; outside them it would be
// missed when the group is placed under the divider.
ZORVIK_LAYOUT_SPEC(Bats1, rows)
ZORVIK_LAYOUT_CREATE(Bats1)
ZORVIK_LAYOUT_REMOVE_VARS(Bats1)
ZORVIK_LAYOUT_PANEL(Bats1)
