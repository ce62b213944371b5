// HelpCollectionController.cpp - the widget table of the layout "Help".
#include "HelpCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Shots", PUSH, "Go", "Shot Examples", 220, 125, 200, 26, T2, "ShotExamples", nullptr, READ},
  {"Credits", PUSH, "Go", "About / Credits", 220, 175, 200, 26, T2, "ABOUT___CREDITS", nullptr, READ},
  {"HomePage", PUSH, "Go", "Home Page", 220, 220, 200, 26, T2, "Startup_HomePage", nullptr, READ},
  {"Forums", PUSH, "Go", "Forums", 220, 265, 200, 26, T2, "About_Forums", nullptr, READ},
  {"Logs", PUSH, "Go", "Logs", 220, 310, 200, 26, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The five buttons follow the order of HelpW, and both change together. Each is 200 wide at x 220,
// so their common centre is 220 + 100 = 320. Logs alone has no language token, just its literal
// text.
ZORVIK_LAYOUT_SPEC(Help, rows)
ZORVIK_LAYOUT_CREATE(Help)
ZORVIK_LAYOUT_REMOVE_VARS(Help)
