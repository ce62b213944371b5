// MpSoundTypes.h - the kinds of the lobby's sounds, as the lobby client asks for them and MpSounds plays
// them.
#pragma once

enum _MpSystemSoundType
{
  MP_SOUND_LOGIN = 0,
  MP_SOUND_LOGOUT = 1,
  MP_SOUND_PLAYER_ONLINE = 2,
  MP_SOUND_PLAYER_OFFLINE = 3,
  MP_SOUND_INCOMING_REQUEST = 4,
  MP_SOUND_CONNECTION_MADE = 5,
  MP_SOUND_CONNECTION_FAILED = 6,
  MP_SOUND_GAME_START = 7,
  MP_SOUND_FORCED_LOGOUT = 8,
  MP_SOUND_CHAT = 9,
  MP_NUM_SOUNDS = 10,
};
