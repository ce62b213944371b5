// NetworkLayouts.cpp - the widget tables and windows of the lobby's three screens.
#include "NetworkLayouts.h"

namespace
{
using namespace LayoutStyles;
// N and NL share every number and differ only in alignment: N centres its text, NL keeps it left
// and serves the headings above the lobby's lists. A change to one usually belongs in the other,
// or headings and buttons of one screen stop matching.
constexpr LayoutStyle N = S(1, 1, 1, 0.8f, 1, 1, ALIGN_C);
constexpr LayoutStyle NL = S(1, 1, 1, 0.8f, 1, 1, ALIGN_L);
// The three SMALL styles are one look in three alignments, so their numbers should be changed
// together. On the options screen a SMALL_R caption ends where its SMALL field begins, which makes
// each pair read as one line.
constexpr LayoutStyle SMALL = S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_C);
constexpr LayoutStyle SMALL_L = S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_L);
constexpr LayoutStyle SMALL_R = S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_R);
// Used by the divider rows of the options table, which are labels 2 high that show the "HorzLine"
// image.
constexpr LayoutStyle LINE = S(1, 1, 1, 0.8f, 1, 1, ALIGN_R);
constexpr LayoutStyle BG = S(1, 1, 1, 0.7f, 1.1f, 1.2f, ALIGN_C);
// Tints the two halves of the ports sentence on the options screen. The first is right-aligned and
// ends at 140 + 230 = 370, the second is left-aligned and starts at 375, so they read as one
// sentence and need the same tint.
constexpr LayoutTint GREY = Tint(0.618f, 0.618f, 0.618f, 1);
constexpr const char* DEF = "MWIN_TEXBUT_DEFAULT";
// Given to lobby labels that stand without an image of their own. "Info" uses it while "Status"
// names "Back3", and both have the rectangle 80, 420, 480, 25, so moving one means moving the
// other.
constexpr const char* NONE = "MWIN_TEXBUT_NONE";

// clang-format off
const LayoutRow networkRows[] = {
  {"PlayersText", LABEL, NONE, "Players Online", 310, 5, 225, 20, NL, "Network_PlayersText"},
  {"Players", TAB, "Back3", nullptr, 310, 25, 320, 385, N, nullptr, nullptr, READ},
  {"ReportPlayer", PUSH, DEF, "Report", 535, 5, 45, 15, SMALL, "Network_ReportPlayer", nullptr, READ},
  {"PlayersInfo", PUSH, DEF, "Info", 590, 5, 40, 15, SMALL, "Common_InfoShort", nullptr, READ},
  {"Info", LABEL, NONE, "No Info.", 80, 420, 480, 25, N, nullptr, nullptr, READ},
  {"Status", LABEL, "Back3", "Status: OK", 80, 420, 480, 25, N, nullptr, nullptr, READ},
  {"GamesText", LABEL, NONE, "Existing Games", 10, 5, 145, 20, NL, "Network_GamesText"},
  {"Games", TAB, "Back3", nullptr, 10, 25, 275, 80, N, nullptr, nullptr, READ},
  {"JoinGame", PUSH, DEF, "Join Game", 210, 110, 72, 20, N, "Network_JoinGame", nullptr, READ},
  {"CreateGame", PUSH, DEF, "Create Game", 13, 110, 87, 20, N, "Network_CreateGame", nullptr, READ},
  {"GameText", LABEL, NONE, "Current Game", 10, 140, 165, 20, NL, "Network_GameText"},
  {"GameBg", PUSH, "Back3", "", 10, 160, 275, 100, N},
  {"GamePlayers", TAB, "Back3", nullptr, 15, 165, 200, 90, N, nullptr, nullptr, READ},
  {"GameInvite", PUSH, DEF, "Invite", 220, 170, 55, 20, N, "Recommend_Invite", nullptr, READ},
  {"GameStart", PUSH, DEF, "Start", 220, 200, 55, 20, N, "Common_ToStart", nullptr, READ},
  {"GameEnd", PUSH, DEF, "End", 220, 230, 55, 20, N, "Common_ToEnd", nullptr, READ},
  {"Sleep", PUSH, DEF, "Sleep", 120, 110, 45, 20, N, "Network_Sleep", nullptr, READ},
  {"SleepInfo", PUSH, DEF, "?", 175, 110, 15, 20, N, nullptr, nullptr, READ},
  {"ChatTitleText", LABEL, NONE, "Chat", 10, 270, 90, 20, NL, "Network_ChatTitleText"},
  {"ChatTexts", TAB, "Back3", nullptr, 10, 290, 275, 100, SMALL_L, nullptr, nullptr, READ},
  {"ChatSend", PUSH, DEF, "Send", 235, 392, 50, 17, SMALL, "Network_ChatSend", nullptr, READ},
  {"ChatEntry", EDIT, DEF, "", 10, 390, 220, 20, SMALL_L, nullptr, nullptr, READ},
  {"ChatInfo", PUSH, DEF, "Info", 245, 272, 40, 15, SMALL, "Common_InfoShort", nullptr, READ},
};
// The rows stand in the order of MpOptionsW, not in screen order: "PortInfo" and "AutoLoginInfo"
// come late in the table but sit beside the top fields. The dividers cut the panel into groups
// with 10 free on either side: the port block ends at 130 + 20 = 150, "Div2" lies at 160 and the
// next group starts at 170. Making a row taller therefore means shifting everything below it, and
// the height of "Bg". Captions, dividers and the backdrop go without READ; the fields, the "?"
// buttons and the ports text "NNN and NNN." have it.
const LayoutRow optionsRows[] = {
  {"Bg", LABEL, "Back1", "", 90, 10, 460, 375, BG},
  {"AutoLoginText", LABEL, DEF, "Login Automatically:", 100, 20, 250, 25, SMALL_R, "NetworkOptions_AutoLogin"},
  {"AutoLogin", CHOICE, DEF, " ", 350, 20, 120, 25, SMALL, nullptr, nullptr, READ},
  {"PortText", LABEL, DEF, "Port Number to use for Connections:", 100, 65, 250, 25, SMALL_R, "NetworkOptions_PortNumToUse"},
  {"Port", EDIT, DEF, " ", 350, 65, 120, 25, SMALL, nullptr, nullptr, READ},
  {"PortsCloseText", LABEL, DEF, "Close ports on exit:", 100, 95, 250, 25, SMALL_R, "NetworkOptions_ClosePortsOnExit"},
  {"PortsClose", CHOICE, DEF, " ", 350, 95, 120, 25, SMALL, nullptr, nullptr, READ},
  {"PortsCloseInfo", PUSH, DEF, "?", 480, 95, 25, 25, SMALL, nullptr, nullptr, READ},
  {"PortsText1", LABEL, DEF, "The game will use the following ports:", 140, 130, 230, 20, SMALL_R, "NetworkOptions_GameUsesPorts", nullptr, 0, GREY},
  {"PortsText2", LABEL, DEF, "NNN and NNN.", 375, 130, 115, 20, SMALL_L, nullptr, nullptr, READ, GREY},
  {"ShowOnlineText", LABEL, DEF, "Show Players coming Online:", 105, 170, 245, 25, SMALL_R, "NetworkOptions_ShowPlayersComingOnline"},
  {"ShowOnline", CHOICE, DEF, " ", 350, 170, 120, 25, SMALL, nullptr, nullptr, READ},
  {"ShowOfflineText", LABEL, DEF, "Show Players going Offline:", 105, 200, 245, 25, SMALL_R, "NetworkOptions_ShowPlayersGoingOffline"},
  {"ShowOffline", CHOICE, DEF, " ", 350, 200, 120, 25, SMALL, nullptr, nullptr, READ},
  {"ShowNumOnlineText", LABEL, DEF, "Show Number of Players Online:", 105, 230, 245, 25, SMALL_R, "NetworkOptions_ShowNumPlayersOnline"},
  {"ShowNumOnline", CHOICE, DEF, " ", 350, 230, 120, 25, SMALL, nullptr, nullptr, READ},
  {"SoundsText", LABEL, DEF, "Connection Sounds:", 105, 275, 185, 25, SMALL_R, "NetworkOptions_ConnectionSounds"},
  {"Sounds", CHOICE, DEF, " ", 290, 275, 210, 25, SMALL, nullptr, nullptr, READ},
  {"ChatSoundsText", LABEL, DEF, "Chat Sounds:", 105, 305, 185, 25, SMALL_R, "NetworkOptions_ChatSounds"},
  {"ChatSounds", CHOICE, DEF, " ", 290, 305, 120, 25, SMALL, nullptr, nullptr, READ},
  {"PortInfo", PUSH, DEF, "?", 480, 65, 25, 25, SMALL, nullptr, nullptr, READ},
  {"AutoLoginInfo", PUSH, DEF, "?", 480, 20, 25, 25, SMALL, nullptr, nullptr, READ},
  {"Div1", LABEL, "HorzLine", "", 90, 55, 460, 2, LINE},
  {"Div2", LABEL, "HorzLine", "", 90, 160, 460, 2, LINE},
  {"Div3", LABEL, "HorzLine", "", 90, 265, 460, 2, LINE},
  {"ShowInfo", PUSH, DEF, "?", 480, 200, 25, 25, SMALL, nullptr, nullptr, READ},
  {"Div4", LABEL, "HorzLine", "", 90, 340, 460, 2, LINE},
  {"ServerText", LABEL, DEF, "Server:", 100, 350, 80, 25, SMALL_R, "NetworkOptions_Server"},
  {"Server", EDIT, DEF, "", 185, 350, 285, 25, SMALL_L, nullptr, nullptr, READ},
  {"ServerInfo", PUSH, DEF, "?", 480, 350, 25, 25, SMALL, nullptr, nullptr, READ},
};
// Here too the order is that of the enum, MpSelectW. On screen the buttons run Competitive (140),
// Casual (190) and Private (240), 50 apart, with Custom set off at 405. Each is centred in the 640
// wide window, as 240 + 160 + 240 = 640. The "?" buttons begin 15 to the right of the buttons'
// edge at 400 and must keep the y of their partner; Custom has none.
const LayoutRow selectRows[] = {
  {"Competitive", PUSH, DEF, "Competitive", 240, 140, 160, 35, N, "NetworkSelect_Competitive", nullptr, READ},
  {"Private", PUSH, DEF, "Private", 240, 240, 160, 35, N, "NetworkSelect_Private", nullptr, READ},
  {"Casual", PUSH, DEF, "Casual", 240, 190, 160, 35, N, "NetworkSelect_Casual", nullptr, READ},
  {"Custom", PUSH, DEF, "Custom", 240, 405, 160, 35, N, "NetworkSelect_Custom", nullptr, READ},
  {"CompetitiveInfo", PUSH, DEF, "?", 415, 140, 25, 35, N, nullptr, nullptr, READ},
  {"PrivateInfo", PUSH, DEF, "?", 415, 240, 25, 35, N, nullptr, nullptr, READ},
  {"CasualInfo", PUSH, DEF, "?", 415, 190, 25, 35, N, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The tables have 23, 30 and 7 rows, the same numbers the header passes to ZORVIK_ACCOUNT_LAYOUT
// and the number of enumerators before each Count. A new widget needs its row, its enumerator at
// the same position and the raised number together.
ZORVIK_LAYOUT_SPEC(Network, networkRows)
ZORVIK_LAYOUT_SPEC(MpOptions, optionsRows)
ZORVIK_LAYOUT_SPEC(MpSelect, selectRows)

// x, y, w, h, title bar, title, token, hide token, extra text, extra token, alpha, title alignment
const AccountWindowSpec NetworkCollectionController::windowSpec = {
  0, 30, 640, 450, true, "Network Games Lobby", "Network_Title", "Common_ButtonGoBack", "Help", "Common_Help", 0.8f, 1};
// Same rectangle as the lobby's window, reaching from y 30 to 480, so going from one screen to
// another leaves the frame in place. The two nulls are the extra button's text and token: this
// window has no "Help" button.
const AccountWindowSpec MpOptionsCollectionController::windowSpec = {
  0, 30, 640, 450, true, "Network Options", "Options_NetworkTitle", "Common_ButtonGoBack", nullptr, nullptr, 0.8f, 1};
const AccountWindowSpec MpSelectCollectionController::windowSpec = {
  0, 30, 640, 450, true, "Select Network Game Type", "NetworkSelect_Title", "Common_ButtonGoBack", nullptr, nullptr,
  0.8f, 1};
