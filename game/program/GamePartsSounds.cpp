// GamePartsSounds.cpp - the match's sounds and the game-won jingles go to the sound bank.
#include "GameParts.h"

#include "Game.h"
#include "Sounds.h"

void GameParts::PlaySound(int slot, float volume)
{
  if (Sounds* sounds = game->GetSounds())
  {
    // A replay plays its sounds where its own ball is, not at the paused match's.
    const int state = game->GetGameState();
    const bool replay = state == GAME_STATE_REPLAY || state == GAME_STATE_LAST_SHOT_REPLAY;
    sounds->PlayPositionedSound(slot, replay ? SOUND_AT_REPLAY : SOUND_AT_BALL, volume);
  }
}

void GameParts::PlayJingle(int jingle)
{
  Sounds* sounds = game->GetSounds();
  if (!sounds)
    return;
  if (jingle == GAME_JINGLE_WIN)
    sounds->LoadAndPlayWinSound();
  else
    sounds->LoadAndPlayLoseSound();
}
