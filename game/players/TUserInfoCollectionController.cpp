// TUserInfoCollectionController.cpp - the widget table of the layout "TUserInfo".
#include "TUserInfoCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"NameText", LABEL, "MWIN_TEXBUT_NONE", "Player", 4, 73, 103, 16, T20, "PLAYER"},
  {"Name", LABEL, "Back3", "unset", 109, 70, 128, 26, S(1, 0.5f, 0, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"TimeText", LABEL, "MWIN_TEXBUT_NONE", "Time Playing", 4, 108, 102, 12, T20, "TIME_PLAYING"},
  {"TimePlaying", LABEL, "Back3", "-", 109, 103, 128, 26, S(1, 0.5f, 0, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"ViewStats", PUSH, "Go", "Computer Opponent Statistics", 336, 70, 293, 26, T2, "ComputerOpponentStatistics", nullptr, READ},
  {"VLine", LABEL, "LineVert", "", 118, 182, 5, 162, T8, nullptr, " "},
  {"HLineTop1", LABEL, "LineHorz", "", 11, 178, 616, 5, T8},
  {"HLineTop2", LABEL, "LineHorz", "", 11, 201, 616, 5, T8},
  {"HLineMid", LABEL, "LineHorz", "", 11, 272, 616, 5, T8},
  {"HLineBot", LABEL, "LineHorz", "", 11, 343, 616, 5, T8},
  {"SpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 13, 187, 102, 10, S(0.4f, 0.7f, 0.4f, 1, 1, 1, ALIGN_R), "GAME_SPEED"},
  {"Speed1Text", LABEL, "MWIN_TEXBUT_NONE", "1", 127, 187, 48, 10, T10},
  {"Speed2Text", LABEL, "MWIN_TEXBUT_NONE", "2", 177, 187, 48, 10, T10},
  {"Speed3Text", LABEL, "MWIN_TEXBUT_NONE", "3", 227, 187, 48, 10, T10},
  {"Speed4Text", LABEL, "MWIN_TEXBUT_NONE", "4", 277, 187, 48, 10, T10},
  {"Speed5Text", LABEL, "MWIN_TEXBUT_NONE", "5", 327, 187, 48, 10, T10},
  {"Speed6Text", LABEL, "MWIN_TEXBUT_NONE", "6", 377, 187, 48, 10, T10},
  {"Speed7Text", LABEL, "MWIN_TEXBUT_NONE", "7", 427, 187, 48, 10, T10},
  {"Speed8Text", LABEL, "MWIN_TEXBUT_NONE", "8", 477, 187, 48, 10, T10},
  {"Speed9Text", LABEL, "MWIN_TEXBUT_NONE", "9", 527, 187, 48, 10, T10},
  {"Speed10Text", LABEL, "MWIN_TEXBUT_NONE", "10", 577, 187, 48, 10, T10},
  {"LevelText", LABEL, "MWIN_TEXBUT_NONE", "Level", 13, 215, 102, 16, T20, "LEVEL"},
  {"WinsText", LABEL, "MWIN_TEXBUT_NONE", "Wins", 13, 244, 102, 16, T20, "WINS"},
  {"Level1", LABEL, "Back3", "-", 127, 215, 48, 16, T5, nullptr, nullptr, READ},
  {"Level2", LABEL, "Back3", "-", 177, 215, 48, 16, T5},
  {"Level3", LABEL, "Back3", "-", 227, 215, 48, 16, T5},
  {"Level4", LABEL, "Back3", "-", 277, 215, 48, 16, T5},
  {"Level5", LABEL, "Back3", "-", 327, 215, 48, 16, T5},
  {"Level6", LABEL, "Back3", "-", 377, 215, 48, 16, T5},
  {"Level7", LABEL, "Back3", "-", 427, 215, 48, 16, T5},
  {"Level8", LABEL, "Back3", "-", 477, 215, 48, 16, T5},
  {"Level9", LABEL, "Back3", "-", 527, 215, 48, 16, T5},
  {"Level10", LABEL, "Back3", "-", 577, 215, 48, 16, T5},
  {"Wins1", LABEL, "Back3", "-", 127, 244, 48, 16, T5, nullptr, nullptr, READ},
  {"Wins2", LABEL, "Back3", "-", 177, 244, 48, 16, T5},
  {"Wins3", LABEL, "Back3", "-", 227, 244, 48, 16, T5},
  {"Wins4", LABEL, "Back3", "-", 277, 244, 48, 16, T5},
  {"Wins5", LABEL, "Back3", "-", 327, 244, 48, 16, T5},
  {"Wins6", LABEL, "Back3", "-", 377, 244, 48, 16, T5},
  {"Wins7", LABEL, "Back3", "-", 427, 244, 48, 16, T5},
  {"Wins8", LABEL, "Back3", "-", 477, 244, 48, 16, T5},
  {"Wins9", LABEL, "Back3", "-", 527, 244, 48, 16, T5},
  {"Wins10", LABEL, "Back3", "-", 577, 244, 48, 16, T5},
  {"MpLevelText", LABEL, "MWIN_TEXBUT_NONE", "Multiplayer Level", 13, 286, 102, 16, T20, "TUserInfo_MpLevelText"},
  {"MpWinsText", LABEL, "MWIN_TEXBUT_NONE", "Multiplayer Wins", 13, 315, 102, 16, T20, "TUserInfo_MpWinsText"},
  {"MpLevel1", LABEL, "Back3", "-", 127, 286, 48, 16, T5, nullptr, nullptr, READ},
  {"MpLevel2", LABEL, "Back3", "-", 177, 286, 48, 16, T5},
  {"MpLevel3", LABEL, "Back3", "-", 227, 286, 48, 16, T5},
  {"MpLevel4", LABEL, "Back3", "-", 277, 286, 48, 16, T5},
  {"MpLevel5", LABEL, "Back3", "-", 327, 286, 48, 16, T5},
  {"MpLevel6", LABEL, "Back3", "-", 377, 286, 48, 16, T5},
  {"MpLevel7", LABEL, "Back3", "-", 427, 286, 48, 16, T5},
  {"MpLevel8", LABEL, "Back3", "-", 477, 286, 48, 16, T5},
  {"MpLevel9", LABEL, "Back3", "-", 527, 286, 48, 16, T5},
  {"MpLevel10", LABEL, "Back3", "-", 577, 286, 48, 16, T5},
  {"MpWins1", LABEL, "Back3", "-", 127, 315, 48, 16, T5, nullptr, nullptr, READ},
  {"MpWins2", LABEL, "Back3", "-", 177, 315, 48, 16, T5},
  {"MpWins3", LABEL, "Back3", "-", 227, 315, 48, 16, T5},
  {"MpWins4", LABEL, "Back3", "-", 277, 315, 48, 16, T5},
  {"MpWins5", LABEL, "Back3", "-", 327, 315, 48, 16, T5},
  {"MpWins6", LABEL, "Back3", "-", 377, 315, 48, 16, T5},
  {"MpWins7", LABEL, "Back3", "-", 427, 315, 48, 16, T5},
  {"MpWins8", LABEL, "Back3", "-", 477, 315, 48, 16, T5},
  {"MpWins9", LABEL, "Back3", "-", 527, 315, 48, 16, T5},
  {"MpWins10", LABEL, "Back3", "-", 577, 315, 48, 16, T5},
  {"Note", LABEL, "MWIN_TEXBUT_NONE", "Note: Games won using the Junior or Beginner Control Modes are not counted", 111, 391, 418, 12, S(1, 0, 0, 1, 1, 1, ALIGN_R), "TUserInfo_Note", nullptr, READ},
};
// clang-format on
}  // namespace

// The rows stand in the order of TUserInfoW, NameText first and Note last, and their number, 66,
// is the one given to ZORVIK_LAYOUT_BODY in the header. A widget added, moved or taken out here
// needs the same change in the enum and, if the number changes, in that count. The ten speed
// columns share one formula: column n starts at x = 127 + 50 * (n - 1) and is 48 wide, so column
// 10 starts at 577 and ends at 625, just inside the horizontal lines, which end at 627. Headings,
// levels and wins must keep the same x to stay in line.
ZORVIK_LAYOUT_SPEC(TUserInfo, rows)
ZORVIK_LAYOUT_CREATE(TUserInfo)
ZORVIK_LAYOUT_REMOVE_VARS(TUserInfo)
