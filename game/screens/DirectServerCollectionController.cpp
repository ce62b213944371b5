// DirectServerCollectionController.cpp - the widget table of the layout "DirectServer".
#include "DirectServerCollectionController.h"

// The layout's window covers the whole space: the rows stand 30 units lower than in a window that
// begins below a title bar, and the title and the "Quit" button are widgets of their own.
namespace
{
using namespace LayoutStyles;
constexpr LayoutStyle NOTE = S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_R);

// clang-format off
const LayoutRow rows[] = {
  {"PlayersText", LABEL, "MWIN_TEXBUT_DEFAULT", "Information for opponent(s)", 125, 40, 390, 20, T15, "Direct_PlayersText"},
  {"CopyLIP1", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy", 460, 75, 55, 25, T2, "Direct_Copy", nullptr, READ},
  {"LIP1", LABEL, "Back3", "0.0.0.0", 265, 75, 190, 25, T2, nullptr, nullptr, READ},
  {"Status", LABEL, "MWIN_TEXBUT_DEFAULT", "Unset", 25, 385, 591.61f, 37.13f, T2, nullptr, nullptr, READ},
  {"LIP1Text", LABEL, "MWIN_TEXBUT_DEFAULT", "Local IP Address 1", 125, 75, 130, 25, T17, "Direct_LocalIP1"},
  {"CopyIIP", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy", 460, 135, 55, 25, T2, "Direct_Copy", nullptr, READ},
  {"IIP", LABEL, "Back3", "0.0.0.0", 265, 135, 190, 25, T2, nullptr, nullptr, READ},
  {"IIPText", LABEL, "MWIN_TEXBUT_DEFAULT", "Internet IP Address", 125, 135, 130, 25, T17, "Direct_InternetIP"},
  {"Port", EDIT, "MWIN_TEXBUT_DEFAULT", "0", 285, 280, 70, 35, T2, nullptr, nullptr, READ},
  {"PortText", LABEL, "MWIN_TEXBUT_DEFAULT", "Port number to use", 250, 250, 140, 25, T2, "Direct_PortText"},
  {"Host", PUSH, "MWIN_TEXBUT_DEFAULT", "Host Game", 250, 335, 140, 40, T15, nullptr, nullptr, READ},
  {"CopyLIP2", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy", 460, 105, 55, 25, T2, "Direct_Copy", nullptr, READ},
  {"LIP2", LABEL, "Back3", "0.0.0.0", 265, 105, 190, 25, T2, nullptr, nullptr, READ},
  {"LIP2Text", LABEL, "MWIN_TEXBUT_DEFAULT", "Local IP Address 2", 125, 105, 130, 25, T17, "Direct_LocalIP2"},
  {"IIPTextNote", LABEL, "MWIN_TEXBUT_DEFAULT", " You can also see your Internet IP address from:", 130, 170, 250, 25, NOTE, "Direct_IIPNote"},
  {"ExternalIPPage", PUSH, "MWIN_TEXBUT_DEFAULT", "whatismyip.example.org", 385, 170, 130, 25, T2, nullptr, nullptr, READ},
  {"Title", LABEL, "MWIN_TEXBUT_DEFAULT", "Manual Connection - Host Game", 120, 2, 400, 30, T15, "Direct_ServerTitle"},
  {"Quit", PUSH, "MWIN_TEXBUT_DEFAULT", "Quit", 20, 440, 100, 30, T2, "Direct_Quit", nullptr, READ},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(DirectServer, rows)
