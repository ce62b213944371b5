// Bats2CollectionController.cpp - the widget table of the layout "Bats2".
#include "Bats2CollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"LogoFrame", LABEL, "Back2", "", 50, 144, 310, 206, T6, nullptr, nullptr, READ},
  {"LogoTypeText", LABEL, "MWIN_TEXBUT_NONE", "Logo Type", 56, 155, 99, 17, T3},
  {"LogoType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 158, 155, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTextureText", LABEL, "MWIN_TEXBUT_NONE", "Texture", 56, 176, 99, 17, T3, "EditBoard_Texture"},
  {"LogoTexture", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 158, 176, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoFileText", LABEL, "MWIN_TEXBUT_NONE", "File", 55, 197, 99, 17, T3, "EditBoard_FileText"},
  {"LogoFileName", LABEL, "Back3", "Unset", 157, 197, 130, 17, T1, nullptr, nullptr, READ},
  {"LogoBrowse", PUSH, "MWIN_TEXBUT_DEFAULT", "Browse", 291, 197, 55, 17, T1, nullptr, nullptr, READ},
  {"LogoXText", LABEL, "MWIN_TEXBUT_NONE", "X Pos", 55, 218, 99, 17, T3},
  {"LogoX", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 157, 218, 170, 17, T1, nullptr, nullptr, READ},
  {"LogoXCen", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 329, 218, 16, 17, T1, nullptr, nullptr, READ},
  {"LogoYText", LABEL, "MWIN_TEXBUT_NONE", "Y Pos", 55, 239, 99, 17, T3},
  {"LogoY", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 157, 239, 170, 17, T1, nullptr, nullptr, READ},
  {"LogoYCen", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 329, 239, 16, 17, T1, nullptr, nullptr, READ},
  {"LogoWText", LABEL, "MWIN_TEXBUT_NONE", "Width", 55, 260, 99, 17, T3},
  {"LogoW", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 157, 260, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoHText", LABEL, "MWIN_TEXBUT_NONE", "Height", 55, 281, 99, 17, T3, "HEIGHT"},
  {"LogoH", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 157, 281, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTransText", LABEL, "MWIN_TEXBUT_NONE", "Transparency", 55, 302, 99, 17, T3},
  {"LogoTrans", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 157, 302, 188, 17, T1, nullptr, nullptr, READ},
  {"LogoTransPartText", LABEL, "MWIN_TEXBUT_NONE", "Transparent Part", 55, 323, 137, 17, T3},
  {"LogoTransPart", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 195, 323, 150, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Here the whole table is one group, from LogoFrame (0) to LogoTransPart (21), and the rows keep
// the order of Bats2W. The order inside the group matters too: the screen shows or hides
// everything from LogoXText (8) to LogoTransPart (21) with one loop, while the texture pair and
// the three file widgets before them are switched by name. A new position, size or transparency
// control therefore goes after LogoBrowse, and the type choice must stay in front of it, or it
// would vanish with the controls it governs.
ZORVIK_LAYOUT_SPEC(Bats2, rows)
ZORVIK_LAYOUT_CREATE(Bats2)
ZORVIK_LAYOUT_REMOVE_VARS(Bats2)
ZORVIK_LAYOUT_PANEL(Bats2)
