// DirectClientCollectionController.cpp - the widget table of the layout "DirectClient".
#include "DirectClientCollectionController.h"

// As the direct server's layout: the rows stand 30 units lower than in a window below a title bar, and
// the title and "Quit" are widgets of their own.
namespace
{
using namespace LayoutStyles;
constexpr LayoutStyle SMALL = S(1, 1, 1, 0.7f, 0.75f, 0.9f, ALIGN_C);

// clang-format off
const LayoutRow rows[] = {
  {"SelectText", LABEL, "MWIN_TEXBUT_DEFAULT", "Select an IP from the list below:", 160, 40, 320, 30, T2, "Direct_SelectText"},
  {"Search", PUSH, "MWIN_TEXBUT_DEFAULT", "Search for game", 230, 300, 180, 40, T15, nullptr, nullptr, READ},
  {"IpList", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 160, 70, 320, 30, T2, nullptr, nullptr, READ},
  {"Status", LABEL, "MWIN_TEXBUT_DEFAULT", "Unset", 25, 355, 591.61f, 27.13f, T2, nullptr, nullptr, READ},
  {"EnterText", LABEL, "MWIN_TEXBUT_DEFAULT", "or type an ip address here:", 160, 135, 320, 30, T2, "Direct_EnterText"},
  {"Ip", EDIT, "MWIN_TEXBUT_DEFAULT", "unset", 160, 165, 320, 30, T2, nullptr, nullptr, READ},
  {"IpAdd", PUSH, "MWIN_TEXBUT_DEFAULT", "Add To List", 495, 165, 80, 30, SMALL, "Direct_IpAdd", nullptr, READ},
  {"IpDel", PUSH, "MWIN_TEXBUT_DEFAULT", "Remove From List", 495, 70, 80, 30, SMALL, "Direct_IpDel", nullptr, READ},
  {"Paste", PUSH, "MWIN_TEXBUT_DEFAULT", "Paste", 65, 165, 80, 30, SMALL, "Direct_Paste", nullptr, READ},
  {"Port", EDIT, "MWIN_TEXBUT_DEFAULT", "0", 285, 245, 70, 35, T2, nullptr, nullptr, READ},
  {"PortText", LABEL, "MWIN_TEXBUT_DEFAULT", "Port number to use", 250, 215, 140, 25, T2, "Direct_PortText"},
  {"Title", LABEL, "MWIN_TEXBUT_DEFAULT", "Manual Connection - Search for Game", 120, 2, 400, 30, T15, "Direct_ClientTitle"},
  {"Quit", PUSH, "MWIN_TEXBUT_DEFAULT", "Quit", 20, 440, 100, 30, T2, "Direct_Quit", nullptr, READ},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(DirectClient, rows)
