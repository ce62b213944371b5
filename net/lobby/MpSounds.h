// MpSounds.h - the lobby's ten sounds: loaded into the game's sound bank (slots 45..54) and played by
// kind, obeying the player's connection_sounds and chat_sounds settings. The game fills the seam
// (MpSoundHost) with its sound bank, its player's settings and whether a chat is shown.
#pragma once

#include "MpOptions.h"
#include "MpSoundTypes.h"

constexpr int MP_SOUND_FIRST_SLOT = 45;

// The file of each sound, as the sound bank knows it (null out of range).
const char* MpSoundsGetFileName(int sound);

// What the lobby's sounds need of the game.
class MpSoundHost
{
public:
  virtual ~MpSoundHost() = default;
  virtual bool SoundSystemOn() = 0;
  // Loads the file as a plain sound into the bank's slot; false when it could not.
  virtual bool LoadBankSound(int slot, const char* file) = 0;
  // Starts the slot's sound when the bank has one.
  virtual void PlayBankSound(int slot) = 0;
  // The loaded player's network settings; null without a player.
  virtual const MpNetworkSettings* Settings() = 0;
  // A session exists and a chat (lobby or pre-game) is shown.
  virtual bool ChatShown() = 0;
};

// Whether sound n may play under the settings (null: no player) and the chat's visibility.
bool MpSoundsMayPlay(const MpNetworkSettings* settings, int sound, bool chatShown);

class MpSounds
{
public:
  explicit MpSounds(MpSoundHost* host);
  // Loads the ten files; a file that does not load leaves its slot at -1 ("Could not load sound %d.").
  void LoadSounds();
  // Plays sound n (0..9) when the settings let it; false only for n above 9.
  bool PlaySoundA(int sound);
  // Sounds 0..8; the chat sound has its own call.
  void PlayMpSound(_MpSystemSoundType type);
  void PlayChatSound();
  int GetSlot(int sound) const { return sound >= 0 && sound < MP_NUM_SOUNDS ? slots[sound] : -1; }
  // The lobby client's sound callback (user = the MpSounds).
  static void PlayMpSoundCB_Static(_MpSystemSoundType type, void* user);

private:
  MpSoundHost* host;
  int slots[MP_NUM_SOUNDS];
};
