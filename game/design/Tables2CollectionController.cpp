// Tables2CollectionController.cpp - the widget table of the layout "Tables2".
#include "Tables2CollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"LogoFrame", LABEL, "Back2", "", 10, 57, 310, 206, T6, nullptr, nullptr, READ},
  {"LogoTypeText", LABEL, "MWIN_TEXBUT_NONE", "Logo Type", 16, 68, 99, 17, T3},
  {"LogoType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 118, 68, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture", 16, 89, 99, 17, T3, "EditBoard_Texture"},
  {"LogoTexture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 118, 89, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoFileText", LABEL, "MWIN_TEXBUT_NONE", "File", 15, 110, 99, 17, T3, "EditBoard_FileText"},
  {"LogoFile", LABEL, "Back3", "Unset", 117, 110, 130, 17, T1, nullptr, nullptr, READ},
  {"LogoBrowse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 251, 110, 55, 17, T1, nullptr, nullptr, READ},
  {"LogoXText", LABEL, "MWIN_TEXBUT_NONE", "X Pos", 15, 131, 99, 17, T3},
  {"LogoX", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 131, 161, 17, T1, nullptr, nullptr, READ},
  {"LogoXCen", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 280, 131, 25, 17, T1, nullptr, nullptr, READ},
  {"LogoYText", LABEL, "MWIN_TEXBUT_NONE", "Y Pos", 15, 152, 99, 17, T3},
  {"LogoY", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 152, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoWText", LABEL, "MWIN_TEXBUT_NONE", "Width", 15, 173, 99, 17, T3},
  {"LogoW", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 173, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoHText", LABEL, "MWIN_TEXBUT_NONE", "Height", 15, 194, 99, 17, T3, "HEIGHT"},
  {"LogoH", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 194, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 15, 215, 99, 17, T3},
  {"LogoTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 117, 215, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTransPartText", LABEL, "MWIN_TEXBUT_NONE", "Transparent Part", 15, 236, 137, 17, T3},
  {"LogoTransPart", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 155, 236, 150, 17, T1, nullptr, nullptr, READ},
  {"LinesFrame", LABEL, "Back2", "", 10, 275, 310, 187, T6, nullptr, nullptr, READ},
  {"LinesOnText", LABEL, "MWIN_TEXBUT_NONE", "Lines", 19, 288, 99, 17, T3},
  {"LinesOn", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 121, 288, 188, 17, T1, nullptr, nullptr, READ},
  {"CenterLineText", LABEL, "MWIN_TEXBUT_NONE", "Center Line", 19, 309, 99, 17, T3},
  {"CenterLine", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 121, 309, 188, 17, T1, nullptr, nullptr, READ},
  {"LinesColourText", LABEL, "MWIN_TEXBUT_NONE", "Colour", 19, 330, 99, 36, T3},
  {"LinesColour", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 121, 330, 188, 36, T1, nullptr, nullptr, READ},
  {"LinesThicknessText", LABEL, "MWIN_TEXBUT_NONE", "Thickness", 19, 370, 99, 17, T3},
  {"LinesThickness", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 121, 370, 188, 17, T1, nullptr, nullptr, READ},
  {"LinesTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 19, 391, 99, 17, T3},
  {"LinesTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 121, 391, 188, 17, T1, nullptr, nullptr, READ},
  {"LinesInnerBlurText", LABEL, "MWIN_TEXBUT_NONE", "Inner Blur", 19, 412, 99, 17, T3},
  {"LinesInnerBlur", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 121, 412, 162, 17, T1, nullptr, nullptr, READ},
  {"LinesInnerBlurInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 285, 412, 24, 17, T1, nullptr, nullptr, READ},
  {"LinesSideBlurText", LABEL, "MWIN_TEXBUT_NONE", "Blur to Sides", 19, 433, 99, 17, T3},
  {"LinesSidesBlur", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 121, 433, 162, 17, T1, nullptr, nullptr, READ},
  {"LinesSidesBlurInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 285, 433, 24, 17, T1, nullptr, nullptr, READ},
  {"NetFrame", LABEL, "Back2", "", 325, 8, 310, 224, T6, nullptr, nullptr, READ},
  {"NetColTopText", LABEL, "MWIN_TEXBUT_NONE", "Top Colour", 335, 17, 99, 36, T3},
  {"NetTopColour", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 436, 17, 188, 36, T1, nullptr, nullptr, READ},
  {"NetColNettingText", LABEL, "MWIN_TEXBUT_NONE", "Netting Colour", 335, 56, 99, 36, T3},
  {"NetNettingColour", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 436, 56, 188, 36, T1, nullptr, nullptr, READ},
  {"NetPostsColText", LABEL, "MWIN_TEXBUT_NONE", "Posts Colour", 335, 95, 99, 36, T3},
  {"NetPostsColour", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 436, 95, 188, 36, T1, nullptr, nullptr, READ},
  {"NetNettingTypeText", LABEL, "MWIN_TEXBUT_NONE", "Netting Type", 335, 134, 99, 17, T3},
  {"NettingType", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 436, 134, 188, 17, T1, nullptr, nullptr, READ},
  {"NetNettingTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 335, 154, 99, 17, T3},
  {"NetNettingTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 436, 154, 188, 17, T1, nullptr, nullptr, READ},
  {"NetSpecText", LABEL, "MWIN_TEXBUT_NONE", "Shine", 335, 174, 99, 24, T3},
  {"NetSpec", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 436, 174, 188, 25, T1, nullptr, nullptr, READ},
  {"NetSpecSpreadText", LABEL, "MWIN_TEXBUT_NONE", "Shine Spread", 335, 201, 99, 17, T3},
  {"NetSpecSpread", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 436, 202, 188, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Rows and Tables2W run in step through three groups, starting at 0 for LogoFrame, 21 for
// LinesFrame and 38 for NetFrame, with Count at 53; a row inserted in one group shifts every later
// index. Positions share one origin and are not relative to a frame: NetTopColour spans x 436 to
// 624, inside NetFrame's 325 to 635. Moving a frame thus means moving its controls by the same
// amount. A field with a small button gives up width to keep the column edge: LinesInnerBlur ends
// at 121 + 162 = 283, and its button runs from 285 to 309, which is 121 + 188.
ZORVIK_LAYOUT_SPEC(Tables2, rows)
ZORVIK_LAYOUT_CREATE(Tables2)
ZORVIK_LAYOUT_REMOVE_VARS(Tables2)
ZORVIK_LAYOUT_PANEL(Tables2)
