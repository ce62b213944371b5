// LeagueUsergameCollectionController.cpp - the widget table of the layout "LeagueUsergame".
#include "LeagueUsergameCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"BestOfText", LABEL, "Back3", "Best Of N Games", 82, 56, 486, 23, T9, nullptr, nullptr, READ},
  {"Name1", LABEL, "Back3", "Name 1 NN", 82, 88, 180, 33, T10, nullptr, nullptr, READ},
  {"Score1", LABEL, "Back3", "NN", 272, 88, 29, 33, T10, nullptr, nullptr, READ},
  {"VsText", LABEL, "MWIN_TEXBUT_NONE", "vs", 310, 88, 29, 33, T8, "VS"},
  {"Score2", LABEL, "Back3", "NN", 349, 89, 29, 33, T10, nullptr, nullptr, READ},
  {"Name2", LABEL, "Back3", "NN Name 2", 388, 89, 180, 33, T10, nullptr, nullptr, READ},
  {"OpponentNameBack", LABEL, "Back2", " ", 77, 134, 220, 55, S(0.5f, 1, 0.5f, 1, 1, 1, ALIGN_C)},
  {"OpponentBorder", LABEL, "Back2", "", 77, 192, 220, 130, T16},
  {"StatsSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 91, 206, 69, 19, T7, "SPEED"},
  {"StatsReactionText", LABEL, "MWIN_TEXBUT_NONE", "Reaction", 91, 234, 69, 19, T7, "REACTION"},
  {"StatsAccuracyText", LABEL, "MWIN_TEXBUT_NONE", "Accuracy", 91, 262, 69, 19, T7, "ACCURACY"},
  {"StatsSpinText", LABEL, "MWIN_TEXBUT_NONE", "Spin", 91, 290, 69, 19, T7, "SPIN"},
  {"Standings", PUSH, "Go", "Table", 460, 380, 108, 25, T2, "TABLE", nullptr, READ},
  {"Schedule", PUSH, "Go", "Schedule", 82, 380, 108, 25, T2, "SCHEDULE", nullptr, READ},
  {"ViewReplay", PUSH, "Go", "View Game Replay", 244.5f, 380, 151, 25, T2, "VIEW_GAME_REPLAY", nullptr, READ},
  {"OpponentNameText", LABEL, "MWIN_TEXBUT_NONE", "Opponent", 87, 138, 200, 15, T9, "OPPONENT", nullptr, READ},
  {"OpponentName", LABEL, "MWIN_TEXBUT_NONE", "Unset", 87, 157, 200, 25, S(0.35f, 1, 0.43f, 0.8f, 1.85f, 1.85f, ALIGN_C), nullptr, nullptr, READ},
  {"StatsSpeedFrame", LABEL, "Back2", "", 167, 206, 117, 19, T4},
  {"StatsSpeed", LABEL, "White", "", 174, 211, 103, 10, T4, nullptr, nullptr, READ},
  {"StatsReactionFrame", LABEL, "Back2", "", 167, 234, 117, 19, T4},
  {"StatsReaction", LABEL, "White", "", 174, 239, 103, 10, T4, nullptr, nullptr, READ},
  {"StatsAccuracyFrame", LABEL, "Back2", "", 167, 262, 117, 19, T4},
  {"StatsAccuracy", LABEL, "White", "", 174, 267, 103, 10, T4, nullptr, nullptr, READ},
  {"StatsSpinFrame", LABEL, "Back2", "", 167, 290, 117, 19, T4},
  {"StatsSpin", LABEL, "White", "", 174, 295, 103, 10, T4, nullptr, nullptr, READ},
  {"OpponentCountryFrame", LABEL, "Back2", "", 76.65f, 325.11f, 220, 33, T14},
  {"OpponentCountryName", LABEL, "MWIN_TEXBUT_NONE", "Saudi Arabia", 81.73f, 331.11f, 151, 22, T14, nullptr, nullptr, READ},
  {"OpponentCountryFlag", LABEL, "Back", "", 235.12f, 327.11f, 57.53f, 31, T15, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Row order has to match LeagueUsergameW, because an entry's enum value is its row index:
// StatsSpeedFrame is 17, StatsSpeed 18, and Count 28, as in ZORVIK_LAYOUT_BODY. Each stat frame
// comes just before its bar, and the bar lies inside it: the speed frame spans x 167 to 284 and
// its bar 174 to 277, which leaves 7 units on either side. The four stat lines are 28 units apart,
// so a moved line needs its text, frame and bar shifted together. Rows that stop early, such as
// VsText, leave their last fields to the defaults of LayoutRow.
ZORVIK_LAYOUT_SPEC(LeagueUsergame, rows)
ZORVIK_LAYOUT_CREATE(LeagueUsergame)
ZORVIK_LAYOUT_REMOVE_VARS(LeagueUsergame)
