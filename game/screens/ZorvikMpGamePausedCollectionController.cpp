// ZorvikMpGamePausedCollectionController.cpp - the widget table of the layout "ZorvikMpGamePaused".
#include "ZorvikMpGamePausedCollectionController.h"

namespace
{
using namespace LayoutStyles;
// Lays out a paused network game: names and scores on top, the resume and end messages in the
// middle, and chat, status and report in one line at y 384.
constexpr LayoutStyle FRAME_BOX = S(0.2f, 0.4f, 0.8f, 1, 1, 1, ALIGN_R);
constexpr LayoutStyle NAME = S(0.5f, 0.8f, 0.4f, 1, 1, 1, ALIGN_C);
// Used just for "EndGameMessage", which sets it apart from the resume text.
constexpr LayoutStyle ENDED = S(1, 0.5f, 0, 1, 1, 1, ALIGN_C);

// clang-format off
const LayoutRow rows[] = {
  {"ScoresFrame", LABEL, "Back2", "", 7, 74, 626, 55, FRAME_BOX, nullptr, " "},
  {"Name1", LABEL, "Back3", "Unset", 65, 89, 170, 25, NAME, nullptr, nullptr, READ},
  {"Score1", LABEL, "MWIN_TEXBUT_NONE", "S1", 247, 90, 31, 20, T8, nullptr, nullptr, READ},
  {"Name2", LABEL, "Back3", "Unset", 405, 89, 170, 25, NAME, nullptr, nullptr, READ},
  {"Score2", LABEL, "MWIN_TEXBUT_NONE", "S2", 362, 90, 31, 20, T8, nullptr, nullptr, READ},
  {"ChatInfo", PUSH, "Go", "Chat", 10, 384, 85, 21, T2, "CHAT", nullptr, READ},
  {"EndGameMessage", LABEL, "Back2", "Your Opponent Has Ended The Game", 140, 315, 363, 51, ENDED, nullptr, "Press 'End Game' to continue", READ},
  {"Status", LABEL, "Back3", "Status: OK", 105, 384, 430, 21, T18, "STATUS__OK", nullptr, READ},
  {"ResumeText", LABEL, "Back2", "RESUMING GAME IN 3 SECONDS", 95, 190, 466, 109, T16, nullptr, nullptr, READ},
  {"ReportOpp", PUSH, "Go", "Report", 545, 384, 85, 21, T2, "Network_ReportPlayer", nullptr, READ},
};
// clang-format on
}  // namespace

// Rows follow ZorvikMpGamePausedW, where each score comes right after its name, not in the order
// seen on screen. The two sides mirror each other about x 320: "Name1" spans 65 to 235 and "Name2"
// 405 to 575.
ZORVIK_LAYOUT_SPEC(ZorvikMpGamePaused, rows)
