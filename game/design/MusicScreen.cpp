// MusicScreen.cpp - the music screen 'MUSC' (MusicScreen.h).
#include "MusicScreen.h"

#include "Config.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "MusicCollectionController.h"
#include "OptionScreenKit.h"
#include "ZorvikScreenIds.h"

#include <cstdio>

using namespace OptionScreenKit;

// ---- The song list --------------------------------------------------------------------------------------

const MusicSong& MusicGetSong(int song)
{
  // The table is filled on the first call and lives as long as the program, so a returned
  // reference stays valid after later calls.
  static MusicSong songs[MUSIC_NUM_SONGS];
  static bool made = false;
  if (!made)
  {
    // The game ships no music: the list names its places so the options can still be kept.
    for (int i = 0; i < MUSIC_NUM_SONGS; ++i)
    {
      // Songs are numbered from 0 but titled from 1: song 0 is "Track 1" and song 99 is "Track
      // 100".
      snprintf(songs[i].title, sizeof songs[i].title, "Track %d", i + 1);
      snprintf(songs[i].artist, sizeof songs[i].artist, "Zorvik");
      // This length becomes the upper end of the position slider in UpdateSongPosition.
      songs[i].length = 180;
    }
    made = true;
  }
  // A number outside the list gives song 0, so callers get a valid song even for -1 or 100.
  return songs[song >= 0 && song < MUSIC_NUM_SONGS ? song : 0];
}

std::vector<int> MusicPlaylistSongs(_MusicOptions* music)
{
  std::vector<int> songs;
  // The second pass runs only when the first found nothing. By then every song has been put back,
  // so the result is never empty and callers may use row 0 without a test.
  for (int pass = 0; pass < 2 && songs.empty(); ++pass)
  {
    for (int i = 0; i < MUSIC_NUM_SONGS; ++i)
      if (music->Playlist[i])
        songs.push_back(i);
    if (songs.empty())
    {
      DebugError(ENG_FN, "No songs in playlist");
      MusicRestoreAllSongs(music);
    }
  }
  return songs;
}

int MusicCurrentRow(const std::vector<int>& songs, int currentSong)
{
  // With the songs 2, 5 and 9, current song 5 gives row 1, while song 7 is not found and gives row
  // 0.
  for (size_t row = 0; row < songs.size(); ++row)
    if (songs[row] == currentSong)
      return int(row);
  return 0;
}

std::string MusicSongText(const std::vector<int>& songs, int row)
{
  if (row < 0 || row >= int(songs.size()))
    return "XXX";
  const MusicSong& s = MusicGetSong(songs[row]);
  return std::string("\"") + s.title + "\" - " + s.artist;
}

bool MusicRemoveCurrentSong(_MusicOptions* music, int* currentSong)
{
  // This copy is taken before the flag is cleared, so the neighbouring rows below still belong to
  // the old list.
  const std::vector<int> songs = MusicPlaylistSongs(music);
  // The last song has to stay: an empty playlist would make the next MusicPlaylistSongs call put
  // all the songs back.
  if (songs.size() < 2)
    return false;
  const int row = MusicCurrentRow(songs, *currentSong);
  // From the songs 2, 5 and 9, removing 5 makes 9 current and removing 9 makes 5 current. Having
  // at least two songs guarantees that the last row has a previous one.
  music->Playlist[songs[row]] = 0;
  *currentSong = row + 1 < int(songs.size()) ? songs[row + 1] : songs[row - 1];
  return true;
}

void MusicRestoreAllSongs(_MusicOptions* music)
{
  for (EngUInt8& in : music->Playlist)
    in = 1;
}

// ---- The screen -----------------------------------------------------------------------------------------

namespace
{
using M = MusicW;
// Song number of each panel row. UpdatePlaylist refreshes it, and ButtonsCallback uses it to turn
// a clicked row back into a song.
std::vector<int> g_rows;
// Owns the panel's row texts, so the pointers passed to PanelSetStrings stay valid after
// UpdatePlaylist returns, until the next refill.
std::vector<std::string> g_texts;
double g_lastSongPos = 0;
double g_nextTick = 0;
// The place last put on the slider; TickCB compares it with the settings to see whether the slider
// is out of date.
int g_shownPosition = -1;

int& CurrentSong()
{
  // Stands in when there are no settings, so that callers still get a reference they can write to.
  static int none = 0;
  ConfigSettings* c = ConfigGetSettings();
  if (!c)
    return none;
  if (c->currentSong < 0 || c->currentSong >= MUSIC_NUM_SONGS)
    c->currentSong = 0;
  return c->currentSong;
}

// mode 0: the current song's row; 1: also selected in the panel; 2: the panel filled again first.
int UpdatePlaylist(MusicCollectionController* c, _MusicOptions* music, int mode)
{
  // The row map is rebuilt in every mode, even when there is no panel to update.
  g_rows = MusicPlaylistSongs(music);
  const int row = MusicCurrentRow(g_rows, CurrentSong());
  MWinButton* panel = c ? c->Get(M::Playlist) : nullptr;
  if (!panel || mode == 0)
    return row;
  if (mode == 2)
  {
    g_texts.clear();
    for (int r = 0; r < int(g_rows.size()); ++r)
      g_texts.push_back(MusicSongText(g_rows, r));
    // Pointers are collected only after g_texts is complete, because adding a string can move the
    // earlier ones and leave their pointers dangling.
    std::vector<const char*> texts;
    for (const std::string& t : g_texts)
      texts.push_back(t.c_str());
    panel->PanelSetStrings(int(texts.size()), 0, texts.data());
  }
  panel->PanelSetPos(row, 0, 0);
  // Scrolling is kept to a refill, so selecting a row does not make the list jump.
  if (mode == 2)
    panel->PanelScrollToSelected();
  return row;
}

void UpdateSongPosition(MusicCollectionController* c, _MusicOptions* music)
{
  auto* slider = c->Get<MWinHorzScrollbar>(M::SongPos);
  UpdatePlaylist(c, music, 1);
  if (!slider)
    return;
  ConfigSettings* config = ConfigGetSettings();
  // The range depends on the current song's length, so it is set again here before the position.
  slider->SetRangeInt(0, MusicGetSong(CurrentSong()).length, 10, 1);
  slider->SetPosFloat(config ? float(config->musicValue) : 0.0f, 0);
  g_shownPosition = config ? config->musicValue : 0;
}

void UpdateVisibility(MusicCollectionController* c, const _MusicOptions* music)
{
  ShowIf(c->Get(M::MenuVol), music->MenuMusic != 0);
  ShowIf(c->Get(M::GameVol), music->GameMusic != 0);
  ShowIf(c->Get(M::NowPlayingInGame), music->GameMusic != 0);
}

void BindVolume(MWinHorzScrollbar* slider, EngInt32* volume)
{
  if (!slider)
    return;
  // A stored volume outside 1 to 100 is replaced by full volume in the options themselves: 0
  // becomes 100, 1 stays.
  if (*volume < 1 || *volume > 100)
    *volume = 100;
  slider->SetRangeIntSteps(1, 100, 10, 1);
  slider->RegisterIntVariable(reinterpret_cast<int*>(volume), 1, 0);
  slider->SetAutoTextFloat(1, 0, 0, 1.0f, 0);
}
}  // namespace

void MusicCollectionController::StartingCB(void*)
{
  // The frame and its back button come before the options test, so the screen can be left even
  // when there are no options.
  if (CommonCC* common = SetupFrame(this, "Music"))
    common->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  _MusicOptions& m = o->MusicOptions;
  BindChoiceToken(Get(M::MenuOn), 2, "off_on_block", &m.MenuMusic);
  BindChoiceToken(Get(M::GameOn), 2, "off_on_block", &m.GameMusic);
  BindVolume(Get<MWinHorzScrollbar>(M::MenuVol), &m.MenuMusicVolume);
  BindVolume(Get<MWinHorzScrollbar>(M::GameVol), &m.GameMusicVolume);
  if (MWinButton* now = Get(M::NowPlayingInGame))
    now->CheckboxRegisterCharVariable(reinterpret_cast<char*>(&m.ShowNowPlaying), 0);
  // The panel is filled first, because UpdateSongPosition at the end only moves the selection in
  // it.
  UpdatePlaylist(this, &m, 2);
  UpdateVisibility(this, &m);
  UpdateSongPosition(this, &m);
}

void MusicCollectionController::TickCB()
{
  // The slider follows the place in the song at most once a second (the place only moves while music
  // plays, which the game never does).
  if (EngMainTime < g_nextTick)
    return;
  g_nextTick = EngMainTime + 1.0;
  ConfigSettings* config = ConfigGetSettings();
  PlayerOptions* o = DesignGetOptions(0);
  // Dragging the slider changes musicValue but not g_shownPosition, so a drag also leads here at
  // the next due tick.
  if (config && o && config->musicValue != g_shownPosition)
    UpdateSongPosition(this, &o->MusicOptions);
}

void MusicCollectionController::RenderCB(int) {}

char MusicCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!button || !o)
    return PassToFrame(this, button, info);
  _MusicOptions& m = o->MusicOptions;
  MWin* mwin = GetMWin();
  if (button == Get(M::MenuOn))
  {
    UpdateVisibility(this, &m);
    return 1;
  }
  if (button == Get(M::GameOn))
  {
    if (m.GameMusic && mwin)
      mwin->PopupMessage("GAME MUSIC",
                         "Game Music may slow down the performance of the system during game play on some slower "
                         "machines.\n\nIf you experience problems during play, try turning the game music off.");
    UpdateVisibility(this, &m);
    return 1;
  }
  if (button == Get(M::NowPlayingInGame))
  {
    if (m.ShowNowPlaying && mwin)
      mwin->PopupMessageNoTitle(
        "Showing the \"Now Playing:...\" text during game play when each new song starts may affect graphics "
        "performance on slower machines while the text is showing.\n\nTurn this option off if you notice any "
        "problems.");
    return 1;
  }
  if (button == Get(M::Playlist))
  {
    const int row = button->PanelGetPos();
    // A click on the song that is already current is ignored, otherwise it would send the place in
    // the song back to 0. With menu music off a click does not change the song.
    if (m.MenuMusic && row >= 0 && row < int(g_rows.size()) && g_rows[row] != CurrentSong())
    {
      CurrentSong() = g_rows[row];
      if (ConfigSettings* config = ConfigGetSettings())
        config->musicValue = 0;
      UpdateSongPosition(this, &m);
    }
    return 1;
  }
  if (button == Get(M::SongPos))
  {
    // A drag sends many callbacks; the place is stored at most every 0.1 s.
    if (EngMainTime - g_lastSongPos >= 0.1)
    {
      g_lastSongPos = EngMainTime;
      if (ConfigSettings* config = ConfigGetSettings())
        config->musicValue = int(Get<MWinHorzScrollbar>(M::SongPos)->GetPosFloat());
    }
    return 1;
  }
  if (button == Get(M::Remove))
  {
    if (MusicRemoveCurrentSong(&m, &CurrentSong()))
      UpdatePlaylist(this, &m, 2);
    return 1;
  }
  if (button == Get(M::RestoreAll))
  {
    MusicRestoreAllSongs(&m);
    UpdatePlaylist(this, &m, 2);
    return 1;
  }
  // Both sliders are bound to their options by BindVolume, so nothing is left to store here.
  if (button == Get(M::MenuVol) || button == Get(M::GameVol))
    return 1;
  return PassToFrame(this, button, info);
}
