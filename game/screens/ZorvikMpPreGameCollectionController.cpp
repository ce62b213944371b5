// ZorvikMpPreGameCollectionController.cpp - the widget table of the layout "ZorvikMpPreGame".
#include "ZorvikMpPreGameCollectionController.h"

// Two columns of rows, a label and a value each: labels at x 15 (the local player) and 350 (the
// opponent), values at 155 and 490, all 135 by 19. The local values of the settings are lists the
// player changes; the opponent's are labels.
namespace
{
using namespace LayoutStyles;
// Lays out the screen before a network game, with the local player's details and settings on the
// left, the opponent's on the right, and the connection's controls and status below. One macro
// writes both columns, so they cannot drift apart in names, heights or order; its arguments decide
// whether the settings are lists or labels. Single rows around the columns add the boxes, headings
// and buttons.
constexpr LayoutStyle LABEL_TEXT = S(0.99f, 0.93f, 0.21f, 0.8f, 1, 1, ALIGN_R);
// Applied by PG_LABEL, so it reaches just the captions of the two columns.
constexpr LayoutTint LABEL_TINT = Tint(1, 1, 1, 0.909f);
constexpr LayoutStyle HEADING = S(1, 0.8f, 0, 1, 1, 1, ALIGN_C);
constexpr LayoutStyle BLUE_BOX = S(0.2f, 0.4f, 0.8f, 1, 1, 1, ALIGN_R);
// Differs from SMALL_R in alignment alone: "Jumpy" starts at the left end of the "Messaging"
// slider, and "Smooth" ends near its right end.
constexpr LayoutStyle SMALL_L = S(0.78f, 0.77f, 0.73f, 0.8f, 0.8f, 0.8f, ALIGN_L);
constexpr LayoutStyle SMALL_R = S(0.78f, 0.77f, 0.73f, 0.8f, 0.8f, 0.8f, ALIGN_R);
// Used by the two country and two platform boxes.
constexpr LayoutStyle WHITE_R = S(1, 1, 1, 1, 1, 1, ALIGN_R);
constexpr const char* NONE = "MWIN_TEXBUT_NONE";

// Neither row macro ends in a comma; the place of use adds it. A style written as S(...) can be
// passed as an argument because its parentheses protect the commas.
#define PG_LABEL(id, text, x, y, token) {id, LABEL, NONE, text, x, y, 135, 19, LABEL_TEXT, token, nullptr, 0, LABEL_TINT}
// The value rows carry no language token, unlike the captions.
#define PG_VALUE(id, kind, texture, text, x, y, style) {id, kind, texture, text, x, y, 135, 19, style, nullptr, nullptr, READ}
// Writes 20 rows, a caption and a value for each of ten lines. The number n is pasted into the
// names as text, so it must be a plain literal: 1 gives "Name1Text" and "Name1", but the last
// caption puts it at the end, "IndicatorsText1". The kind and texture arguments reach the six
// settings from game speed to indicators; name, level, network level and controller are labels in
// both columns. The controller does take settingText, so its first text is "Row 1" on the left and
// "Unset" on the right.
#define PG_COLUMN(n, lx, vx, settingKind, settingTexture, settingText)                                               \
  PG_LABEL("Name" #n "Text", "Name:", lx, 66, "NAME_"), PG_VALUE("Name" #n, LABEL, "Back3", "Unset", vx, 66, T10),     \
  PG_LABEL("Level" #n "Text", "Level:", lx, 86.5f, "LEVEL_"),                                                         \
  PG_VALUE("Level" #n, LABEL, "Back3", "Unset", vx, 86.5f, T16),                                                      \
  PG_LABEL("MpLevel" #n "Text", "Network Play Level:", lx, 107, "Network_NetworkPlayLevel"),                          \
  PG_VALUE("MpLevel" #n, LABEL, "Back3", "Unset", vx, 107, T16),                                                      \
  PG_LABEL("Controller" #n "Text", "Controller:", lx, 127, nullptr),                                                  \
  PG_VALUE("Controller" #n, LABEL, "Back3", settingText, vx, 127, T2),                                                \
  PG_LABEL("GameSpeed" #n "Text", "Game Speed:", lx, 148, "GAME_SPEED_"),                                             \
  PG_VALUE("GameSpeed" #n, settingKind, settingTexture, settingText, vx, 148, T2),                                    \
  PG_LABEL("GameLength" #n "Text", "Game Length:", lx, 168, "GAME_LENGTH_"),                                          \
  PG_VALUE("GameLength" #n, settingKind, settingTexture, settingText, vx, 168, T2),                                   \
  PG_LABEL("InstantReplay" #n "Text", "Instant Replay:", lx, 188, "INSTANT_REPLAY_"),                                 \
  PG_VALUE("InstantReplay" #n, settingKind, settingTexture, settingText, vx, 188, T2),                                \
  PG_LABEL("ForceField" #n "Text", "Force Field:", lx, 208, "FORCE_FIELD_"),                                          \
  PG_VALUE("ForceField" #n, settingKind, settingTexture, settingText, vx, 208, T2),                                   \
  PG_LABEL("ControlMethod" #n "Text", "Control Mode:", lx, 228, nullptr),                                             \
  PG_VALUE("ControlMethod" #n, settingKind, settingTexture, settingText, vx, 228, T2),                                \
  PG_LABEL("IndicatorsText" #n, "Opponent's Arrows:", lx, 248, nullptr),                                              \
  PG_VALUE("Indicators" #n, settingKind, settingTexture, settingText, vx, 248, T2)

// clang-format off
const LayoutRow rows[] = {
  {"You", LABEL, NONE, "YOU", 100, 43, 109, 14, HEADING, "YOU"},
  {"Bat1Frame", LABEL, "BackTransparent", " ", 10, 275, 125, 105, BLUE_BOX, nullptr, nullptr, READ},
  {"Bat2Frame", LABEL, "BackTransparent", " ", 505, 275, 125, 105, BLUE_BOX, nullptr, nullptr, READ},
  {"Player1Box", LABEL, "Back3", "", 10, 59, 286, 215, LABEL_TEXT, nullptr, " "},
  PG_COLUMN(1, 15, 155, LIST, "Option", "Row 1"),
  {"VsText", LABEL, NONE, "vs", 309, 168, 22, 11, T8, "VS"},
  {"OpponentText", LABEL, NONE, "Opponent", 423, 43, 133, 14, HEADING, "OPPONENT"},
  {"Player2Box", LABEL, "Back3", "", 345, 59, 286, 215, BLUE_BOX, nullptr, " "},
  PG_COLUMN(2, 350, 490, LABEL, "Back3", "Unset"),
  {"ControllerInfo", PUSH, "Option", "!", 305, 127, 30, 19, T2, nullptr, nullptr, READ, Tint(1, 0, 0, 1)},
  {"MessagingBox", LABEL, "Back3", " ", 150.5f, 300, 339, 56, BLUE_BOX},
  {"MessagingText", LABEL, NONE, "Synchronization", 159, 315, 91, 20, S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_R), "SYNCHRONIZATION"},
  {"MessagingLowText", LABEL, NONE, "Jumpy", 250, 304, 68, 8, SMALL_L, "JUMPY"},
  {"MessagingHighText", LABEL, NONE, "Smooth", 342, 304, 72, 8, SMALL_R, "SMOOTH"},
  {"Messaging", SCROLL, "Option", " ", 249, 315, 168, 20, T8, nullptr, nullptr, READ},
  {"MessagingInfo", PUSH, "Option", "Info", 431, 315, 43, 20, T2, "INFO", nullptr, READ},
  {"ChatInfo", PUSH, "Go", "Chat", 15, 388, 90, 25, T2, "CHAT", nullptr, READ},
  {"Status", LABEL, "Back3", "Status: OK", 120, 381, 400, 18, S(1, 0.5f, 0, 1, 1, 1, ALIGN_C), "STATUS__OK", nullptr, READ},
  {"RoundTripTime", LABEL, NONE, "Current Round Trip Time: Unknown", 190, 340, 260, 10, T18, nullptr, nullptr, READ},
  {"Status2", LABEL, "Back3", "- - -", 120, 399, 400, 18, T8, nullptr, nullptr, READ},
  {"Country1", LABEL, "Back", " ", 269, 41, 25, 19, WHITE_R, nullptr, nullptr, READ},
  {"Country2", LABEL, "Back", " ", 604, 41, 25, 19, WHITE_R, nullptr, nullptr, READ},
  {"Platform1", LABEL, "Back", " ", 12, 41, 25, 19, WHITE_R, nullptr, nullptr, READ},
  {"Platform2", LABEL, "Back", " ", 347, 41, 25, 19, WHITE_R, nullptr, nullptr, READ},
  {"ReportOpp", PUSH, "Go", "Report", 530, 388, 90, 25, T2, "Network_ReportPlayer", nullptr, READ},
};
// clang-format on
#undef PG_COLUMN
#undef PG_VALUE
#undef PG_LABEL
}  // namespace

// The right column is the left one moved by 335: captions 15 to 350, values 155 to 490, boxes 10
// to 345, and the country and platform boxes likewise. Keep that distance when moving either side.
// "ControllerInfo" sits in the gap between the boxes, from 305 to 335, level with the controller
// line at y 127. "Status" ends at 381 + 18 = 399, exactly where "Status2" begins, so making the
// first taller would overlap the second.
ZORVIK_LAYOUT_SPEC(ZorvikMpPreGame, rows)
