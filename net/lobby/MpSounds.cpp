// MpSounds.cpp - loading and gating the lobby's sounds.
#include "MpSounds.h"

#include "EngDebug.h"

namespace
{
// Indexed by _MpSystemSoundType, so the order must follow the enum: entry 4 is the incoming
// request, entry 9 the chat.
constexpr const char* kFiles[MP_NUM_SOUNDS] = {
    "Data\\Common\\MpSounds\\MpLogin.wav",       "Data\\Common\\MpSounds\\MpLogout.wav",
    "Data\\Common\\MpSounds\\MpPlOnline.wav",    "Data\\Common\\MpSounds\\MpPlOffline.wav",
    "Data\\Common\\MpSounds\\MpIncomingReq.wav", "Data\\Common\\MpSounds\\MpConnectOk.wav",
    "Data\\Common\\MpSounds\\MpConnectFail.wav", "Data\\Common\\MpSounds\\MpStartGame.wav",
    "Data\\Common\\MpSounds\\MpForceLogout.wav", "Data\\Common\\MpSounds\\MpChat.wav",
};
}  // namespace

const char* MpSoundsGetFileName(int sound) { return sound >= 0 && sound < MP_NUM_SOUNDS ? kFiles[sound] : nullptr; }

bool MpSoundsMayPlay(const MpNetworkSettings* settings, int sound, bool chatShown)
{
  if (sound < 0 || sound >= MP_NUM_SOUNDS)
    return false;
  // Chat is decided by its own setting and the chat being shown, whatever connection_sounds says.
  // Missing settings count as switched on.
  if (sound == MP_SOUND_CHAT)
    return !(settings && settings->chat_sounds == 0) && chatShown;
  if (!settings)
    return true;
  if (settings->connection_sounds == 0)
    return false;
  // Value 1 lets through sounds 4 to 7, from the incoming request to the game start; login (0) and
  // forced logout (8) stay silent.
  if (settings->connection_sounds == 1)
    return sound >= MP_SOUND_INCOMING_REQUEST && sound <= MP_SOUND_GAME_START;
  return true;
}

MpSounds::MpSounds(MpSoundHost* soundHost) : host(soundHost)
{
  DebugAssert(host != nullptr, ENG_FN, "No game.");
  // -1 marks a sound as not loaded, and PlaySoundA skips it. Without a sound system LoadSounds
  // leaves them all so.
  for (int& slot : slots)
    slot = -1;
}

void MpSounds::LoadSounds()
{
  if (!host->SoundSystemOn())
  {
    DebugNoteFn(2, ENG_FN, "Not setup.");
    return;
  }
  for (int i = 0; i < MP_NUM_SOUNDS; ++i)
  {
    int slot = MP_SOUND_FIRST_SLOT + i;
    // A failed load costs only its own sound; the loop goes on with the rest.
    slots[i] = host->LoadBankSound(slot, kFiles[i]) ? slot : -1;
  }
  for (int i = 0; i < MP_NUM_SOUNDS; ++i)
    if (slots[i] < 0)
      DebugError(ENG_FN, "Could not load sound %d.", i);
}

bool MpSounds::PlaySoundA(int sound)
{
  if (sound > MP_SOUND_CHAT || sound < 0)
    return false;
  if (MpSoundsMayPlay(host->Settings(), sound, sound == MP_SOUND_CHAT && host->ChatShown()) && slots[sound] >= 0)
    host->PlayBankSound(slots[sound]);
  // True means the number was valid, even if settings or a missing slot kept it silent.
  return true;
}

void MpSounds::PlayMpSound(_MpSystemSoundType type)
{
  // Chat is left out here and goes through PlayChatSound.
  if (type >= MP_SOUND_LOGIN && type <= MP_SOUND_FORCED_LOGOUT)
    PlaySoundA(type);
}

void MpSounds::PlayChatSound() { PlaySoundA(MP_SOUND_CHAT); }

void MpSounds::PlayMpSoundCB_Static(_MpSystemSoundType type, void* user)
{
  if (!user)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  static_cast<MpSounds*>(user)->PlayMpSound(type);
}
