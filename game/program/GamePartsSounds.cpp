// GamePartsSounds.cpp - the match's sounds and the game-won jingles go to the sound bank.
#include "GameParts.h"

#include "Game.h"
#include "Sounds.h"

void GameParts::PlaySound(int slot, float volume)
{
  if (Sounds* sounds = game->GetSounds())
  {
    sounds->SetVolume(slot, volume * SoundsSlotFactor(slot));
    sounds->PlayPositionedSound(slot, SOUND_AT_BALL);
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
