// MpSystemLobby.cpp - the lobby client's hooks for lobby games, joining and starting. Until those are
// built they do nothing: no game is hosted, joined or started, and their messages are dropped.
#include "MpSystem.h"

#include "EngDebug.h"

void MpSystem::LobbyInit() {}
void MpSystem::LobbyExit() {}
void MpSystem::LobbyResetVars() {}
void MpSystem::LobbyCleanUp(int) {}
void MpSystem::LobbyTick() {}

_MpSystemTickReturnValue MpSystem::LobbyProcessIncomingMessage(int code, const uint8_t*, uint32_t length,
                                                               const MpNetGuid&, const MpNetSystemAddress&)
{
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Lobby message %s [%u] not handled.", m_name, MpSystemGetMessageName(code),
                   unsigned(length));
  return MPS_TICK_NOTHING;
}

void MpSystem::LobbyJoinProcessNatPTMessage(MpBaseEvent*) {}
bool MpSystem::LobbyProcessDisconnect(const MpNetGuid&) { return false; }
void MpSystem::LobbyDisconnectGamePlayers(int) {}
void MpSystem::LobbySendGameDetailsToAllClients() {}
bool MpSystem::LobbyGetGamesListFromKrServer() { return false; }
void MpSystem::LobbyAnswerConnectionRequest(bool, bool) {}
bool MpSystem::LobbyIsHosting() const { return false; }
bool MpSystem::LobbyIsJoined() const { return false; }
bool MpSystem::LobbyIsStarting() const { return false; }
bool MpSystem::LobbyHasConnectionRequest() const { return false; }
double MpSystem::LobbyConnectionRequestDeadline() const { return 0; }
void MpSystem::LobbyClearConnectionRequest() {}
void MpSystem::LobbySetStartRequest() {}
