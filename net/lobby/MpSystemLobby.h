// MpSystemLobby.h - the lobby-game part of the lobby client's state: the games list, the player's own
// lobby game, the clients joining it and the connection request shown to the player. MpSystem holds
// one of these; the lobby-game code (MpSystemLobby*.cpp) owns its fields.
#pragma once

struct MpSystemLobbyState
{
  // Filled by the lobby games, joining and starting.
};
