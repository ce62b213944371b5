// Tables3CollectionController.cpp - the widget table of the layout "Tables3".
#include "Tables3CollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"StandFrame", LABEL, "Back2", "", 9, 8, 310, 232, T6, nullptr, nullptr, READ},
  {"StandModelText", LABEL, "MWIN_TEXBUT_NONE", "Model", 18, 14, 99, 17, T3},
  {"StandModel", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 119, 14, 188, 17, T1, nullptr, nullptr, READ},
  {"StandCol1Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 1", 18, 37, 99, 24, T3, "EditBoard_Colour1Text"},
  {"StandCol1", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 119, 37, 188, 25, T1, nullptr, nullptr, READ},
  {"StandSpec1Text", LABEL, "MWIN_TEXBUT_NONE", "Shine 1", 18, 65, 99, 24, T3},
  {"StandSpec1", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 119, 65, 188, 25, T1, nullptr, nullptr, READ},
  {"StandSpecSpread1Text", LABEL, "MWIN_TEXBUT_NONE", "Shine Spread 1", 18, 93, 99, 17, T3},
  {"StandSpecSpread1", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 119, 93, 188, 17, T1, nullptr, nullptr, READ},
  {"StandCol2Text", LABEL, "MWIN_TEXBUT_NONE", "Colour 2", 18, 116, 99, 24, T3, "EditBoard_Colour2Text"},
  {"StandCol2", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 119, 116, 188, 25, T1, nullptr, nullptr, READ},
  {"StandSpec2Text", LABEL, "MWIN_TEXBUT_NONE", "Shine 2", 18, 144, 99, 24, T3},
  {"StandSpec2", COLOUR, "MWIN_TEXBUT_NONE", "Unset", 119, 144, 188, 25, T1, nullptr, nullptr, READ},
  {"StandSpecSpread2Text", LABEL, "MWIN_TEXBUT_NONE", "Shine Spread 2", 18, 172, 99, 17, T3},
  {"StandSpecSpread2", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 119, 172, 188, 17, T1, nullptr, nullptr, READ},
  {"StandTransTypeText", LABEL, "MWIN_TEXBUT_NONE", "Trans. Type", 18, 195, 99, 17, T3},
  {"StandTransType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 119, 195, 188, 17, T1, nullptr, nullptr, READ},
  {"StandTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 18, 216, 99, 17, T3},
  {"StandTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 119, 216, 188, 17, T1, nullptr, nullptr, READ},
  {"StandImageFrame", LABEL, "Back2", "", 16, 254, 310, 164, T6, nullptr, nullptr, READ},
  {"StandImage1TypeText", LABEL, "MWIN_TEXBUT_NONE", "Image Type 1", 25, 267, 99, 17, T3},
  {"StandImage1Type", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 127, 267, 188, 17, T1, nullptr, nullptr, READ},
  {"StandImage1TextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture 1", 25, 288, 99, 17, T3},
  {"StandImage1Texture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 127, 288, 188, 17, T1, nullptr, nullptr, READ},
  {"StandImage1FileText", LABEL, "MWIN_TEXBUT_NONE", "File 1", 25, 309, 99, 17, T3},
  {"StandImage1File", LABEL, "Back3", "Unset", 127, 309, 133, 17, T1, nullptr, nullptr, READ},
  {"StandImage1Browse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 262, 309, 53, 17, T1, nullptr, nullptr, READ},
  {"StandImage2TypeText", LABEL, "MWIN_TEXBUT_NONE", "Image Type 2", 25, 347, 99, 17, T3},
  {"StandImage2Type", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 127, 347, 188, 17, T1, nullptr, nullptr, READ},
  {"StandImage2TextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture 2", 25, 368, 99, 17, T3},
  {"StandImage2Texture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 127, 368, 188, 17, T1, nullptr, nullptr, READ},
  {"StandImage2FileText", LABEL, "MWIN_TEXBUT_NONE", "File 2", 25, 389, 99, 17, T3},
  {"StandImage2File", LABEL, "Back3", "Unset", 127, 389, 133, 17, T1, nullptr, nullptr, READ},
  {"StandImage2Browse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 262, 389, 53, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The numbered halves of this table repeat a pattern, so a change to one usually needs its twin.
// Each image block has seven rows, and block 2 sits seven indices later and 80 lower:
// StandImage1Type is index 21 at y 267, StandImage2Type is index 28 at y 347. The colour blocks
// have six rows each, set 79 apart: StandCol1 is index 4 at y 37, StandCol2 is index 10 at y 116.
// A row added to the first block moves all of the second, so Tables3W must gain its enumerator at
// the same place and the total of 34 must grow too.
ZORVIK_LAYOUT_SPEC(Tables3, rows)
ZORVIK_LAYOUT_CREATE(Tables3)
ZORVIK_LAYOUT_REMOVE_VARS(Tables3)
ZORVIK_LAYOUT_PANEL(Tables3)
