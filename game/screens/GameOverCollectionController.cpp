// GameOverCollectionController.cpp - the widget table of the layout "GameOver".
#include "GameOverCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"FinalScoreText", LABEL, "MWIN_TEXBUT_NONE", "Final Score", 220, 139, 201, 12, S(0.3f, 0.6f, 0.8f, 1, 1, 1, ALIGN_C), "FINAL_SCORE"},
  {"ScoreBox", LABEL, "Back2", "", 16, 163, 611, 84, T16},
  {"Games1", LABEL, "MWIN_TEXBUT_NONE", "--", 257, 170, 40, 17, S(0.7f, 0.5f, 0.1f, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"BestOfText", LABEL, "MWIN_TEXBUT_NONE", "--", 299, 170, 42, 16, S(0.7f, 0.5f, 0.1f, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"Games2", LABEL, "MWIN_TEXBUT_NONE", "--", 345, 170, 40, 17, S(0.7f, 0.5f, 0.1f, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"Name1", LABEL, "Back", "NAME1", 30, 194, 220, 26, T10, nullptr, nullptr, READ},
  {"Score1", LABEL, "Back", "S1", 257, 194, 40, 26, T10, nullptr, nullptr, READ},
  {"Score2", LABEL, "Back", "S2", 345, 194, 40, 26, T10, nullptr, nullptr, READ},
  {"Name2", LABEL, "Back", "NAME2", 393, 194, 220, 26, T10, nullptr, nullptr, READ},
  {"Replay", PUSH, "Go", "View Replay", 220, 291, 200, 35, T2, "VIEW_REPLAY", nullptr, READ},
  {"GoStart", PUSH, "Start", "Start Next Game", 236, 432, 167, 43, T2, "START_NEXT_GAME", nullptr, READ},
  {"GoOptions", PUSH, "MWIN_TEXBUT_DEFAULT", "Options", 31, 439, 72, 30, T2, "OPTIONS", nullptr, READ},
  {"GoHelp", PUSH, "MWIN_TEXBUT_DEFAULT", "Help", 109, 439, 72, 30, T2, "HELP", nullptr, READ},
  {"GoBack", PUSH, "Stop", "Done", 459, 440, 150, 30, T2, "DONE", nullptr, READ},
};
// clang-format on
}  // namespace

// The rows stand in the same order as GameOverW, and there are 14 of them, as in the header's
// ZORVIK_LAYOUT_BODY, so a widget added, removed or moved has to change in all these places
// together. The numbers after the text are x, y, width and height. Games1 and Score1 share x 257
// and width 40, Games2 and Score2 share x 345, so each side's two figures form one column.
// ScoreBox reaches from 16 to 627 across and encloses both names.
ZORVIK_LAYOUT_SPEC(GameOver, rows)
ZORVIK_LAYOUT_CREATE(GameOver)
ZORVIK_LAYOUT_REMOVE_VARS(GameOver)
