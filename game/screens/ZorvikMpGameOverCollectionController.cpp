// ZorvikMpGameOverCollectionController.cpp - the widget table of the layout "ZorvikMpGameOver".
#include "ZorvikMpGameOverCollectionController.h"

namespace
{
using namespace LayoutStyles;
// Lays out the end of a network game: the score line on top, a panel for naming a replay, a
// message box below it, and the chat, replay and report buttons at the sides. The styles here
// serve this table alone; the unnamed namespace keeps short names such as NAME from clashing with
// other layouts.
constexpr LayoutStyle BOX = S(0.2f, 0.4f, 0.8f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle TITLE = S(0.36f, 0.74f, 1, 0.8f, 1.15f, 1.15f, ALIGN_C);
// Shared by both names and both scores, so a change here alters all four boxes.
constexpr LayoutStyle NAME = S(0.5f, 0.8f, 0.4f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle PANEL_BOX = S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle MESSAGE = S(0, 0.5f, 1, 1, 1, 1, ALIGN_C);

// clang-format off
const LayoutRow rows[] = {
  {"ScoreBox", LABEL, "Back2", "", 15, 95, 611, 60, BOX},
  {"FinalScoreText", LABEL, "MWIN_TEXBUT_NONE", "Final Score", 220, 70, 201, 25, TITLE, "FINAL_SCORE"},
  {"Name1", LABEL, "Back3", "unset", 29, 110, 220, 35, NAME, nullptr, nullptr, READ},
  {"Name2", LABEL, "Back3", "UNSET", 391, 110, 220, 35, NAME, nullptr, nullptr, READ},
  {"Score1", LABEL, "Back3", "S1", 256, 110, 40, 35, NAME, nullptr, nullptr, READ},
  {"Score2", LABEL, "Back3", "S2", 345, 110, 40, 35, NAME, nullptr, nullptr, READ},
  {"ChatInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "Chat", 10, 350, 100, 25, T2, "CHAT", nullptr, READ},
  {"SaveReplay", PUSH, "Go", "Save Replay", 530, 350, 100, 25, T2, "SAVE_REPLAY", nullptr, READ},
  {"SaveReplayBorder", LABEL, "Back2", "", 156, 160, 328, 98, PANEL_BOX, nullptr, " ", READ},
  {"SaveReplayTitle", LABEL, "MWIN_TEXBUT_NONE", "Enter Name Of Replay File", 156, 170, 328, 17, T9, "ENTER_NAME_OF_REPLAY_FILE", nullptr, READ},
  {"SaveReplayName", EDIT, "Option", "unset", 171, 190, 299, 27, T2, nullptr, nullptr, READ},
  {"SaveReplayOk", PUSH, "Start", "Ok", 236, 230, 70, 20, T2, "OK", nullptr, READ},
  {"SaveReplayCancel", PUSH, "Stop", "Cancel", 326, 230, 70, 20, T2, "CANCEL", nullptr, READ},
  {"Message", FRAME, "Back2", "Message", 169.5f, 275, 301, 98, MESSAGE, nullptr, "Frame Text 2", READ},
  {"Status", LABEL, "Back3", "Status: OK", 10, 380, 620, 25, T18, "STATUS__OK", nullptr, READ},
  {"ReportOpp", PUSH, "Go", "Report", 530, 319, 100, 25, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The rows must match ZorvikMpGameOverW one for one. The five rows from "SaveReplayBorder" to
// "SaveReplayCancel" form one panel: the border spans 156 to 484, and the other four lie within
// it, so move them together.
ZORVIK_LAYOUT_SPEC(ZorvikMpGameOver, rows)
