// MusicScreen.h - the music screen 'MUSC' and the game's song list. The game plays no music: the screen
// keeps and edits the music options only (menu and game music, their volumes, the playlist and the place
// in the current song); the operations that would start, stop, seek or set the volume are empty.
#pragma once

#include "PlayerOptions.h"

#include <string>
#include <vector>

constexpr int MUSIC_NUM_SONGS = 100;

struct MusicSong
{
  char title[128];
  char artist[128];
  int length;  // seconds
};
// The game's song list (MUSIC_NUM_SONGS songs).
const MusicSong& MusicGetSong(int song);

// The songs of the playlist in song order. With none in it every song is put back (logged) first.
std::vector<int> MusicPlaylistSongs(_MusicOptions* music);
// The row of the current song in the playlist; the first row when it is not there.
int MusicCurrentRow(const std::vector<int>& songs, int currentSong);
// "\"title\" - artist" of a playlist row; "XXX" for a row outside the playlist.
std::string MusicSongText(const std::vector<int>& songs, int row);
// Takes the current song out of a playlist of more than one: the next song of the list (the previous one
// when it was the last) becomes the current one. False (nothing changes) with one song left.
bool MusicRemoveCurrentSong(_MusicOptions* music, int* currentSong);
// Every song back in the playlist.
void MusicRestoreAllSongs(_MusicOptions* music);
