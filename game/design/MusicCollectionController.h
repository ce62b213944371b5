// MusicCollectionController.h - the layout "Music" (screen 'MUSC'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class MusicW : int
{
  MenuText, MenuOn, GameText, GameVol, Playlist, PlaylistText, SongPos, Remove, RestoreAll, MenuVol, GameOn,
  NowPlayingInGame, Count,
};

class MusicCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Music, 12)
  ZORVIK_LAYOUT_SINGLETON(Music)
  ZORVIK_LAYOUT_SLOTS
};

void CreateMusicCollectionController(MWin* mwin, char keep);
void MusicCollectionControllerRemoveVars();
