// Tables1CollectionController.cpp - the widget table of the layout "Tables1".
#include "Tables1CollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"MainColFrame", LABEL, "Back2", "", 5, 43, 310, 176, T6, nullptr, nullptr, READ},
  {"ColourInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "!", 13, 47, 18, 18, T2, nullptr, nullptr, READ},
  {"MainColText", LABEL, "MWIN_TEXBUT_NONE", "Main Colour", 25, 55, 88, 36, T3},
  {"MainCol", COLOUR, "MWIN_TEXBUT_NONE", "", 116, 55, 188, 36, T1, nullptr, nullptr, READ},
  {"MainShineColText", LABEL, "MWIN_TEXBUT_NONE", "Shine Colour", 14, 95, 99, 36, T3},
  {"MainShineCol", COLOUR, "MWIN_TEXBUT_NONE", "", 116, 95, 188, 36, T1, nullptr, nullptr, READ},
  {"MainShinePowerText", LABEL, "MWIN_TEXBUT_NONE", "Shine Spread", 14, 135, 99, 17, T3},
  {"MainShinePower", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 116, 135, 188, 17, T1, nullptr, nullptr, READ},
  {"MainShineNoteText", LABEL, "MWIN_TEXBUT_NONE", "Note: Shine is affected by the room lighting and the camera angle.", 10, 187, 300, 17, T18},
  {"MainTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 14, 156, 99, 17, T3},
  {"MainTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 116, 156, 188, 17, T1, nullptr, nullptr, READ},
  {"GradientFrame", LABEL, "Back2", "", 329, 223, 310, 134, T6, nullptr, nullptr, READ},
  {"GradText", LABEL, "MWIN_TEXBUT_NONE", "Gradient", 338, 231, 75, 17, T3, "EditBoard_GradientText"},
  {"Gradient", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 416, 231, 211, 17, T1, nullptr, nullptr, READ},
  {"GradCol1Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 1", 338, 250, 75, 36, T3, "EditBoard_Colour1Text"},
  {"GradCol1", COLOUR, "MWIN_TEXBUT_NONE", "", 416, 250, 211, 36, T1, nullptr, nullptr, READ},
  {"GradCol2Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 2", 338, 291, 75, 36, T3, "EditBoard_Colour2Text"},
  {"GradCol2", COLOUR, "MWIN_TEXBUT_NONE", "", 416, 291, 211, 36, T1, nullptr, nullptr, READ},
  {"GradTransText", LABEL, "MWIN_TEXBUT_NONE", "Strength", 338, 330, 75, 17, T3},
  {"GradTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 416, 330, 211, 17, T1, nullptr, nullptr, READ},
  {"ImageFrame", LABEL, "Back2", "", 327, 49, 310, 164, T6, nullptr, nullptr, READ},
  {"ImageTypeText", LABEL, "MWIN_TEXBUT_NONE", "Image Type", 336, 59, 99, 17, T3},
  {"ImageType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 438, 59, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageTextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture", 336, 80, 99, 17, T3, "EditBoard_Texture"},
  {"ImageTexture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 438, 80, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageFileText", LABEL, "MWIN_TEXBUT_NONE", "File", 336, 101, 99, 17, T3, "EditBoard_FileText"},
  {"ImageFile", LABEL, "Back3", "Unset", 438, 101, 133, 17, T1, nullptr, nullptr, READ},
  {"ImageBrowse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 573, 101, 53, 17, T1, nullptr, nullptr, READ},
  {"ImageHorzTileText", LABEL, "MWIN_TEXBUT_NONE", "Horz. Tiling", 336, 122, 99, 17, T3, "EditBoard_XTilingText"},
  {"ImageHorzTile", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 438, 122, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageVertTileText", LABEL, "MWIN_TEXBUT_NONE", "Vert. Tiling", 336, 143, 99, 17, T3, "EditBoard_YTilingText"},
  {"ImageVertTile", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 438, 143, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 336, 164, 99, 17, T3},
  {"ImageTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 438, 164, 188, 17, T1, nullptr, nullptr, READ},
  {"ImageTransPartText", LABEL, "MWIN_TEXBUT_NONE", "Transparent Part", 336, 185, 137, 17, T3},
  {"ImageTransPart", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 476, 185, 150, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The table has to stand above this line, because the macro takes rows by name; the anonymous
// namespace keeps that name local to the file, so each layout can reuse it. Row order must match
// Tables1W: rows[27] is ImageBrowse, the enumerator ImageBrowse is also 27, and Count comes to 36,
// the total given in the class body. Adding, dropping or moving a widget therefore means changing
// row, enumerator and total together. ImageFile is cut short to leave room for its button: 438 +
// 133 = 571, a gap of 2, then 573 + 53 = 626, the same right edge as 438 + 188.
ZORVIK_LAYOUT_SPEC(Tables1, rows)
ZORVIK_LAYOUT_CREATE(Tables1)
ZORVIK_LAYOUT_REMOVE_VARS(Tables1)
ZORVIK_LAYOUT_PANEL(Tables1)
