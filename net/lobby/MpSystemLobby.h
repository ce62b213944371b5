// MpSystemLobby.h - the lobby-game part of the lobby client's state: the games list, the player's own
// lobby game, the clients joining it and the connection request shown to the player. MpSystem holds
// one of these; the lobby games (MpLobbyGames.h) own its fields, and MpSystemLobby.cpp ties MpSystem's
// Lobby* hooks to them.
#pragma once

#include "MpLobbyGames.h"

#include <memory>

class MpSystemLobbyLink;  // MpSystem's services as the lobby games see them (MpSystemLobby.cpp)

struct MpSystemLobbyState
{
  MpSystemLobbyState();
  ~MpSystemLobbyState();
  std::unique_ptr<MpSystemLobbyLink> link;
  std::unique_ptr<MpLobbyGames> games;  // made by MpSystem::LobbyInit
};
