// TournamentUserMatchCollectionController.cpp - the widget table of the layout "TournamentUserMatch".
#include "TournamentUserMatchCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"OpponentNameBack", LABEL, "Back2", " ", 77, 152, 220, 55, T8},
  {"OpponentNameText", LABEL, "MWIN_TEXBUT_NONE", "Opponent", 87, 156, 200, 16, T9, "OPPONENT", nullptr, READ},
  {"OpponentName", LABEL, "MWIN_TEXBUT_NONE", "Unset", 87, 175, 200, 22, S(0.35f, 1, 0.43f, 0.8f, 1.85f, 1.85f, ALIGN_C), nullptr, nullptr, READ},
  {"OpponentBorder", LABEL, "Back2", "", 77, 212, 220, 140, T16},
  {"StatsSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 88, 232, 75, 22, T7, "SPEED"},
  {"StatsReactionText", LABEL, "MWIN_TEXBUT_NONE", "Reaction", 88, 258, 75, 22, T7, "REACTION"},
  {"StatsAccuracyText", LABEL, "MWIN_TEXBUT_NONE", "Accuracy", 88, 284, 75, 22, T7, "ACCURACY"},
  {"StatsSpinText", LABEL, "MWIN_TEXBUT_NONE", "Spin", 88, 310, 75, 22, T7, "SPIN"},
  {"BestOfText", LABEL, "Back3", "Best Of N Games", 77, 59, 486, 22, S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"Name1", LABEL, "Back3", "Name 1 NN", 77, 91, 180, 33, T10, nullptr, nullptr, READ},
  {"Name2", LABEL, "Back3", "NN Name 2", 383, 92, 180, 33, T10, nullptr, nullptr, READ},
  {"Score1", LABEL, "Back3", "NN", 267, 91, 29, 33, T10, nullptr, nullptr, READ},
  {"Score2", LABEL, "Back3", "NN", 344, 92, 29, 33, T10, nullptr, nullptr, READ},
  {"ViewReplay", PUSH, "Go", "View Game Replay", 480, 380, 151, 23, T2, "VIEW_GAME_REPLAY", nullptr, READ},
  {"VsText", LABEL, "MWIN_TEXBUT_NONE", "vs", 305, 91, 29, 33, T8, "VS"},
  {"StatsSpeedFrame", LABEL, "Back2", "", 170, 231, 117, 22, T4},
  {"StatsSpeed", LABEL, "White", "", 177, 236, 103, 13, T4, nullptr, nullptr, READ},
  {"StatsReactionFrame", LABEL, "Back2", "", 170, 259, 117, 22, T4},
  {"StatsReaction", LABEL, "White", "", 177, 264, 103, 13, T4, nullptr, nullptr, READ},
  {"StatsAccuracyFrame", LABEL, "Back2", "", 170, 287, 117, 22, T4},
  {"StatsAccuracy", LABEL, "White", "", 177, 292, 103, 13, T4, nullptr, nullptr, READ},
  {"StatsSpinFrame", LABEL, "Back2", "", 170, 315, 117, 22, T4},
  {"StatsSpin", LABEL, "White", "", 177, 320, 103, 13, T4, nullptr, nullptr, READ},
  {"OpponentCountryFrame", LABEL, "Back2", "", 76.65f, 356.11f, 220, 33, T14},
  {"OpponentCountryName", LABEL, "MWIN_TEXBUT_NONE", "Saudi Arabia", 81.73f, 362.11f, 151, 22, T14, nullptr, nullptr, READ},
  {"OpponentCountryFlag", LABEL, "Back", "", 235.12f, 358.11f, 57.53f, 31, T15, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Positions are absolute, so widgets that belong together must be moved together. Each stat is a
// caption, a frame and an inner label: StatsSpeedFrame spans x 170 to 287 and StatsSpeed 177 to
// 280, which leaves 7 on both sides. The frames step down by 28 (231, 259, 287, 315) but the
// captions by 26 (232, 258, 284, 310), so one offset does not fit both. The score line runs from
// Name1 at 77 to the end of Name2 at 383 + 180 = 563, the same span as BestOfText. Fields left out
// at the end of a row take the defaults of LayoutRow.
ZORVIK_LAYOUT_SPEC(TournamentUserMatch, rows)
ZORVIK_LAYOUT_CREATE(TournamentUserMatch)
ZORVIK_LAYOUT_REMOVE_VARS(TournamentUserMatch)
