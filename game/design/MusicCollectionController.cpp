// MusicCollectionController.cpp - the widget table of the layout "Music".
#include "MusicCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"MenuText", LABEL, "MWIN_TEXBUT_NONE", "Menu Music", 141, 46, 174, 18, T11},
  {"MenuOn", CHOICE, "Option", "Unset", 141, 65, 174, 22, T2, nullptr, nullptr, READ},
  {"GameText", LABEL, "MWIN_TEXBUT_NONE", "Game Music", 326, 46, 174, 18, T11},
  {"GameVol", SCROLL, "Option", "Volume", 326, 90, 174, 22, T2, "VOLUME", nullptr, READ},
  {"Playlist", PANEL, "Option", "unset", 141, 149, 359, 177, T2, nullptr, nullptr, READ},
  {"PlaylistText", LABEL, "MWIN_TEXBUT_NONE", "Playlist", 166, 128, 308, 18, T11},
  {"SongPos", SCROLL, "Option", " Current Song Position", 184, 339, 273, 22, T2, nullptr, nullptr, READ},
  {"Remove", PUSH, "Go", " Remove Song", 506, 211, 129, 22, T2, nullptr, nullptr, READ},
  {"RestoreAll", PUSH, "Go", "Restore All Songs", 506, 240, 129, 22, T2, nullptr, nullptr, READ},
  {"MenuVol", SCROLL, "Option", "Volume", 141, 90, 174, 22, T2, "VOLUME", nullptr, READ},
  {"GameOn", CHOICE, "Option", "Unset", 326, 65, 174, 22, T2, nullptr, nullptr, READ},
  {"NowPlayingInGame", CHECKBOX, "Option", "Show \"Now Playing: ...\" During Game", 184, 382, 273, 22, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Row order must match MusicW, not the order on the screen: MenuVol has the value 9 although it
// sits right under MenuOn. The menu column runs from 141 to 315 and the game column from 326 to
// 500, so the playlist panel, 141 plus 359, spans both. Moving a column means moving its label,
// switch and volume together, and adjusting the panel's width to match.
ZORVIK_LAYOUT_SPEC(Music, rows)
ZORVIK_LAYOUT_CREATE(Music)
ZORVIK_LAYOUT_REMOVE_VARS(Music)
