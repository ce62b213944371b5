// MpLobbyGamesStart.cpp - starting a lobby game (see MpLobbyGames.h): the connected-game record is
// filled from the current game and the players list, the lobby peer moves into it, the host waits
// (at most the start wait) until every guest's pre-game negotiation runs, and the record is handed over.
//
// The peer has one owner at every step: the lobby slot, then the record (a copy stays in the game peer
// slot for messages to the server, never destroyed through). A start that fails after the move gives
// the peer back to the lobby slot before the record is cleared, so that the socket is freed by the next
// logout and a new login binds the port again.
#include "MpLobbyGames.h"
#include "MpLobbyGamesJoinParts.h"

#include "EngDebug.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#define START_LOG(fmt, ...) DebugInfo("%s: Start > " fmt, m_owner->LobbyName(), ##__VA_ARGS__)

namespace
{
// The pre-game's first message (code 98, 'G' in byte 1): the guest's negotiation runs.
constexpr uint8_t kWantInitialMsg = 'G';

void CopyField(char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src ? src : ""); }
}  // namespace

void MpLobbyGames::ClearConnectedGame(_MpSystemConnectedGame* record)
{
  // The peer goes back to its one owner, the lobby slot; the copy in the game slot is only forgotten.
  if (record && record->peer.peer)
  {
    MpBasePeer* lobby = m_owner->LobbyPeerSlot();
    record->peer.GetRakPeer()->EndKeptSealed();  // no match: the lobby's joins expect keys for a while only
    if (!lobby->peer)
    {
      MpBaseTransferPeer(lobby, &record->peer);
      lobby->GetRakPeer()->SetLimits(MpLobbyGamePortLimits());  // the game's port again
    }
    else
      record->peer.Clear();  // the lobby slot holds the same instance already
  }
  m_owner->LobbyGamePeerSlot()->Clear();
  m_owner->LobbyGetConnectedGame(MP_CONNECTED_GAME_CLEAR);
}

bool MpLobbyGames::StartGameCB()
{
  const char* name = m_owner->LobbyName();
  const char* refused = !m_owner->LobbyIsLoggedIn()                          ? "Not logged in"
                        : m_owner->LobbyState() != 0                         ? "State is not IDLE"
                        : (!m_created && !m_joined)                          ? "Have not created or joined a game"
                        : m_starting                                         ? "Already starting a game"
                        : m_game.numPlayers < m_owner->LobbyMinPlayers()     ? "Not enough players in game"
                        : !MpBaseIsPeerOk(m_owner->LobbyPeerSlot()) || !m_owner->LobbyPeerSlot()->peer
                          ? "MPeer is not ok."
                          : nullptr;
  if (refused)
  {
    DebugError(ENG_FN, "%s", refused);
    return false;
  }
  MpBasePeer* lobby = m_owner->LobbyPeerSlot();
  const MpNetGuid own = lobby->GetRakPeer()->GetMyGUID();
  for (int i = 0; i < m_game.numPlayers; ++i)
  {
    _MpSystemLobbyGamePlayer& p = m_game.players[i];
    if (MpBaseIsPeerIDOk(&p.peerId))
      continue;
    if (p.tableId == m_owner->LobbyOwnTableId() && p.userId == m_owner->LobbyOwnUserId())
      MpBaseSetPeerIDFromPeer(&p.peerId, lobby);
    else
    {
      DebugError(ENG_FN, "(%s) No peer id for player %d.", name, i);
      return false;
    }
  }
  START_LOG("Starting game...");

  bool ok = false;
  _MpSystemConnectedGame* record = m_owner->LobbyGetConnectedGame(MP_CONNECTED_GAME_GET);
  if (!record)
    DebugError(ENG_FN, "No connected game");
  else
  {
    *record = _MpSystemConnectedGame();
    ok = true;
    const auto fail = [&](int gp, const char* fmt, int value) {
      DebugError(ENG_FN, fmt, name, value);
      if (gp >= 0)
        SetGamePlayerFailed(gp, LOBBY_JOIN_INTERNAL);
      ok = false;
    };
    if (!m_game.name[0])
      fail(-1, "(%s) Game has no name. [%d]", 0);
    if (ok)
    {
      record->numPlayers = short(m_game.numPlayers);
      // The game's connection now: its players proved themselves, and the pre-game and the match check
      // their own senders (a guest reconnecting in the pre-game comes as a new connection).
      lobby->GetRakPeer()->SetLimits(MpNetLimits{});
      MpBaseCopyPeer_Unsafe(m_owner->LobbyGamePeerSlot(), lobby);
      MpBaseTransferPeer(&record->peer, lobby);
      record->serverId = m_game.players[0].peerId;
      record->hosting = m_created ? 1 : 0;
      record->localPlayer = -1;
      if (!m_created && !MpBaseIsPeerIDOk(&m_game.players[0].peerId))
        fail(0, "(%s) No peer for host. [%d]", 0);
    }
    for (int i = 0; ok && i < m_game.numPlayers; ++i)
    {
      _MpSystemLobbyGamePlayer& p = m_game.players[i];
      _MpSystemConnectedGamePlayer& r = record->players[i];
      if (m_created && i > 0 && !MpBaseIsPeerIDOk(&p.peerId))
      {
        fail(i, "(%s) No peer for player %d", i);
        break;
      }
      r.id = (m_created && i == 0) ? MpBasePeerID{own} : p.peerId;
      const int index = FindPlayer(p.tableId, p.userId, true);
      if (index < 0)
      {
        fail(i, "(%s) Cannot find player %d in player list", i);
        break;
      }
      const MpLobbyPlayerView e = m_owner->LobbyPlayer(index);
      r.playerId = uint32_t(p.tableId) + MP_PLAYER_NUMBER_OFFSET;
      r.userId = e.userId;
      r.level = e.level;
      CopyField(r.name, sizeof(r.name), e.name);
      std::memset(r.country, 0, sizeof(r.country));
      std::memcpy(r.country, e.country, strnlen(e.country, sizeof(r.country)));
      r.platform = e.platform ? e.platform : r.platform;
      if (e.isOurself)
        record->localPlayer = short(i);
      else if (MpBaseIsGuidOk(&e.guid))
        r.id.guid.g = e.guid.g;
    }
    if (ok && record->localPlayer < 0)
      fail(-1, "(%s) Did not get local player number [%d]", 0);
    // A guest may come back from another address at any time of the match (its router mapped it anew, its
    // side of the connection was reset): the host takes its join's keys from anywhere for as long as the
    // match's connection lives, not only the minute after the join. The pre-game control that takes the
    // peer over ends them with it, whichever way the match ends.
    int kept = 0;
    for (int i = 1; ok && m_created && i < m_game.numPlayers; ++i)
      if (const LobbyJoinSecret* secret = JoinSecretOf(m_game.players[i].tableId, m_game.players[i].userId))
      {
        record->peer.GetRakPeer()->KeepExpectingSealed(MpLobbyJoinSealKeys(*secret, false));
        ++kept;
      }
    if (kept)
      START_LOG("The join's keys of %d guest(s) are taken from any address for the whole match.", kept);
    if (ok)
    {
      START_LOG("Connected game [%s] setup.", m_game.name);
      if (StartGameRK(record))
        return true;
      // StartGameRK has cleared the record already.
    }
    else
      ClearConnectedGame(record);
  }
  // The player is free again: a host's game ends at the server too (EndGameCB sends the details).
  m_starting = false;
  if (m_created || m_joined)
    EndGameCB();
  m_owner->LobbyFlagEvent(1);
  return false;
}

bool MpLobbyGames::StartGameRK(_MpSystemConnectedGame* record)
{
  m_starting = true;
  const char* name = m_owner->LobbyName();
  bool failed = false;
  if (record->hosting && record->numPlayers > 1)
  {
    bool ready[MP_PG_MAX_PLAYERS] = {};
    START_LOG("Waiting for players to be ready...");
    MpNetPeer* peer = record->peer.GetRakPeer();
    const MpNetGuid own = peer->GetMyGUID();
    const double start = m_owner->LobbyNow();
    double nextSend = start;
    bool allReady = false;
    while (!failed && !allReady && m_owner->LobbyNow() - start < m_startWait)
    {
      const double now = m_owner->LobbyNow();
      if (now >= nextSend)
      {
        nextSend = now + 1.0;
        for (int i = 1; i < record->numPlayers && !failed; ++i)
        {
          if (ready[i])
            continue;
          if (!MpBaseIsPeerIDOk(&record->players[i].id))
          {
            DebugError(ENG_FN, "Player %d has no peer", i);
            SetGamePlayerFailed(i, LOBBY_JOIN_INTERNAL);
            failed = true;
            break;
          }
          START_LOG("Send start message to player %d.", i);
          LobbyBytes m = LobbyBuildExternal(LOBBY_EXT_START_GAME, m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
          if (!MpBaseSendMessageFromPeerToPeer(&record->peer, &record->players[i].id, m.data(), uint32_t(m.size()), 1, 0))
          {
            DebugError(ENG_FN, "Could not send message to peer %d", i);
            failed = true;
          }
        }
      }
      MpNetPacket* packet = failed ? nullptr : peer->Receive();
      const bool handled = packet != nullptr;
      if (packet)
      {
        int from = -1;
        for (int i = 0; i < record->numPlayers; ++i)
          if (record->players[i].id.guid == packet->guid)
            from = i;
        const uint8_t id = packet->length ? packet->data[0] : 0;
        const int code = MpBaseGetMessageNumber(id);
        if (code == KRS_EXTERNAL_MESSAGE && packet->length >= 2 && packet->data[1] == kWantInitialMsg)
        {
          if (from >= 1)
          {
            if (!ready[from])
            {
              ready[from] = true;
              int count = 0;
              for (int i = 1; i < record->numPlayers; ++i)
                count += ready[i];
              START_LOG("Player %d ready (all:%d).", from, count == record->numPlayers - 1);
            }
          }
          else
            DebugError(ENG_FN, "(%s) Received ready message from unexpected player %d", name, from);
        }
        else if (code == KRS_KEEP_ALIVE && m_owner->LobbyIsServer(packet->guid))
        {
          // The answer carries the ids back: the layer's wire byte is replaced by the lobby code.
          std::vector<uint8_t> m(packet->data, packet->data + packet->length);
          m[0] = uint8_t(code);
          m_owner->LobbyAnswerKeepAlive(m.data(), uint32_t(m.size()));
        }
        else if (id == MP_ID_DISCONNECTION_NOTIFICATION || id == MP_ID_CONNECTION_LOST)
        {
          if (packet->guid == own)
          {
            START_LOG("We have been disconnected.");
            failed = true;
          }
          else if (from >= 1)
          {
            DebugError(ENG_FN, "(%s) Got disconnect from player %d while waiting players to be ready.", name, from);
            failed = true;
          }
          else
            DebugError(ENG_FN, "(%s) Received disconnect for unexpected player %d", name, from);
        }
        else
          START_LOG("Ignoring message %d as waiting for acks.", code >= 0 ? code : int(id));
        peer->DeallocatePacket(packet);
      }
      // Done as soon as the last guest is ready: what follows its ready message is the pre-game's.
      allReady = true;
      for (int i = 1; i < record->numPlayers; ++i)
        allReady = allReady && ready[i];
      if (!allReady && !handled)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (allReady)
      START_LOG("All players are ready.");
    else if (!failed)
      DebugError(ENG_FN, "(%s) All players are not ready.", name);
  }
  if (failed)
  {
    ClearConnectedGame(record);
    return false;
  }
  START_LOG("Done starting game.");
  m_owner->LobbyGetConnectedGame(MP_CONNECTED_GAME_RELEASE);
  m_owner->LobbyConnectionComplete();
  return true;
}

void MpLobbyGames::GameHasStarted(bool ok, _MpSystemConnectedGame* record)
{
  START_LOG("Game has started (ok:%d)...", int(ok));
  if (!ok)
  {
    // The pre-game control could not take the record: its peer comes home before the game ends, so that
    // one owner frees it.
    if (record && record->peer.peer && !m_owner->LobbyPeerSlot()->peer)
    {
      record->peer.GetRakPeer()->EndKeptSealed();
      MpBaseTransferPeer(m_owner->LobbyPeerSlot(), &record->peer);
    }
    m_owner->LobbyGamePeerSlot()->Clear();
    m_starting = false;
    EndGameCB();
    return;
  }
  // The peer is the match's now: the game cannot close the lobby connection on it, and the server
  // closes that connection on this LOGOUT.
  m_owner->LobbyLogoutKeepingPeer();
  m_owner->LobbyGamePeerSlot()->Clear();
  m_owner->LobbyPeerSlot()->Clear();
  const int players = m_game.numPlayers;
  ResetVars();
  START_LOG("Game has started [%d].", players);
}
