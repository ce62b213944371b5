// OptionsCollectionController.cpp - the widget table of the layout "Options".
#include "OptionsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Graphics", PUSH, "Go", "Graphics", 230, 60, 180, 26, T2, "GRAPHICS", nullptr, READ},
  {"Settings", PUSH, "Go", "Settings", 230, 90.5f, 180, 26, T2, "SETTINGS", nullptr, READ},
  {"Serves", PUSH, "Go", "Serves", 230, 121, 180, 26, T2, "Options_Serves", nullptr, READ},
  {"Tables", PUSH, "Go", "Tables", 230, 151.5f, 180, 26, T2, "Tables", nullptr, READ},
  {"Bats", PUSH, "Go", "Bats", 230, 182, 180, 26, T2, "Bats", nullptr, READ},
  {"Camera", PUSH, "Go", "Cameras", 230, 212.5f, 180, 26, T2, "CAMERAS", nullptr, READ},
  {"Controls", PUSH, "Go", "Controls", 230, 243, 180, 26, T2, "CONTROLS", nullptr, READ},
  {"Sound", PUSH, "Go", "Sound", 230, 273.5f, 180, 26, T2, "SOUND", nullptr, READ},
  {"Multiplayer", PUSH, "Go", "Network Games", 230, 304, 180, 26, T2, "Network_NetworkGames", nullptr, READ},
  {"Language", PUSH, "Go", "Language", 230, 365, 180, 26, T2, nullptr, nullptr, READ},
  {"System", PUSH, "Go", "System", 230, 334.5f, 180, 26, T2, nullptr, nullptr, READ},
  {"LangFlag", LABEL, "Black", "", 376, 368, 31, 20, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Row order has to match OptionsW, which numbers the widgets by creation order: Language is 9 and
// System 10, although System's y of 334.5 comes before Language's 365. A new row needs an
// enumerator in the same place before Count, and the 12 in the header's ZORVIK_LAYOUT_BODY has to
// follow. The buttons step by 30.5 in y, and LangFlag (376..407, 368..388) lies inside the
// Language button.
ZORVIK_LAYOUT_SPEC(Options, rows)
ZORVIK_LAYOUT_CREATE(Options)
ZORVIK_LAYOUT_REMOVE_VARS(Options)
