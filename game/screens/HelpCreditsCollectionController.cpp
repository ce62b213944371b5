// HelpCreditsCollectionController.cpp - the widget table of the layout "HelpCredits".
#include "HelpCreditsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Box1", LABEL, "Back2", "", 176, 135, 288, 185, T8},
  {"GameName", LABEL, "MWIN_TEXBUT_NONE", "ZORVIK", 185, 150, 270, 22, S(1, 1, 1, 0.8f, 1.6f, 1.6f, ALIGN_C), nullptr, nullptr, READ},
  {"Version", LABEL, "MWIN_TEXBUT_NONE", "VERSION X.XX", 185, 175, 270, 22, T18, nullptr, nullptr, READ},
  {"CreatedBy", LABEL, "MWIN_TEXBUT_NONE", "CREATED BY", 185, 220, 270, 22, T10, "About_Created"},
  {"Author", LABEL, "MWIN_TEXBUT_NONE", "Korrin", 185, 245, 270, 22, T15},
  {"Version2", LABEL, "MWIN_TEXBUT_NONE", "Copyright (C) 2021 Korrin. All rights reserved.", 185, 290, 270, 22, T18, nullptr, nullptr, 0, Tint(1, 0.809f, 0.679f, 1)},
};
// clang-format on
}  // namespace

// The rows follow the order of HelpCreditsW. The five labels span x 185 to 455 inside Box1, which
// spans 176 to 464, so both centre on 320. Version2 spells out two nullptr and a 0 because its
// Tint comes after those fields in the row.
ZORVIK_LAYOUT_SPEC(HelpCredits, rows)
ZORVIK_LAYOUT_CREATE(HelpCredits)
ZORVIK_LAYOUT_REMOVE_VARS(HelpCredits)
