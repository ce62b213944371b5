// MpLobbyGamesRemoval.cpp - a lobby game's join clients and players removed (see MpLobbyGames.h), and
// the disconnections that remove them.
#include "MpLobbyGames.h"
#include "MpLobbyGamesJoinParts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// Removal and disconnection

void MpLobbyGames::RemoveJoinClient(int n, int result)
{
  if (n < 0 || n >= m_numJoinClients)
  {
    DebugError(ENG_FN, "Bad join client num %d", n);
    return;
  }
  // A reference into the array, so the reset further down wipes the stored entry itself. The
  // attempt handle and peer id must be used before that.
  _MpSystemLobbyJoinClient& jc = m_joinClients[n];
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (peer && jc.state == 3)
    peer->CancelConnectionAttempt(jc.attempt);
  // The host's connection stays when the guest's game lives on it (its game player holds the same peer).
  const bool gameUsesIt = MpBaseIsPeerIDOk(&jc.peerId) && m_game.numPlayers > 0 &&
                          m_game.players[0].peerId.guid == jc.peerId.guid && result == 0;
  // Only result 0 can spare the connection, and only while player 0 of the game holds the same
  // guid. With any other result it is closed and its proof forgotten.
  if (MpBaseIsPeerIDOk(&jc.peerId) && !gameUsesIt)
  {
    LOBBY_LOG("Destroying join client cs %d (result %d)", n, result);
    ForgetProven(jc.peerId.guid);
    MpBaseDisconnectPeerFromPeer(m_owner->LobbyPeerSlot(), &jc.peerId, 0);
  }
  jc = _MpSystemLobbyJoinClient();
  // Only the last slot shrinks the count; a middle one is blanked so the other indices stay valid.
  // With 3 clients, removing 1 leaves the count at 3, and removing 2 then makes it 2.
  if (n == m_numJoinClients - 1)
    --m_numJoinClients;
}

void MpLobbyGames::DisconnectGamePlayers(int result)
{
  if (m_request.type)
    ClearConnectionRequest();
  // Runs from the end so each removal takes the last slot. A zero result is replaced because
  // RemoveJoinClient could otherwise keep the host's connection open.
  for (int i = m_numJoinClients - 1; i >= 0; --i)
    RemoveJoinClient(i, result ? result : LOBBY_JOIN_GAME_ENDED);
  m_numJoinClients = 0;
  MpBasePeer* lobby = m_owner->LobbyPeerSlot();
  if (!MpBaseIsPeerOk(lobby))
    return;
  const MpNetGuid own = lobby->GetRakPeer() ? lobby->GetRakPeer()->GetMyGUID() : MP_NET_UNASSIGNED_GUID;
  for (int i = 0; i < m_game.numPlayers; ++i)
  {
    _MpSystemLobbyGamePlayer& p = m_game.players[i];
    if (!MpBaseIsPeerIDOk(&p.peerId) || p.peerId.guid == own)
      continue;
    // The creator closes its connection to each other player, a guest only the one to player 0.
    // Other ids are just reset.
    if (m_created || i == 0)
    {
      LOBBY_LOG("Disconnecting peer for player %d", i);
      ForgetProven(p.peerId.guid);
      MpBaseDisconnectPeerFromPeer(lobby, &p.peerId, 0);
    }
    MpBaseResetPeerID(&p.peerId, 0);
  }
}

bool MpLobbyGames::ProcessDisconnect(const MpNetGuid& guid)
{
  if (!MpBaseIsGuidOk(&guid))
    return false;
  ForgetProven(guid);  // another connection may come with that identity
  int gp = -1;
  for (int i = 0; i < m_game.numPlayers; ++i)
    if (MpBaseIsPeerIDOk(&m_game.players[i].peerId) && m_game.players[i].peerId.guid == guid)
      gp = i;
  if (gp < 0)
    return false;
  _MpSystemLobbyGamePlayer& p = m_game.players[gp];
  // Read before SetGamePlayerFailed, since the branches below depend on how the player stood when
  // the connection dropped.
  const int status = p.status;
  MpBaseResetPeerID(&p.peerId, 0);
  SetGamePlayerFailed(gp, LOBBY_JOIN_INTERNAL);
  m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
  if (status == MP_GP_CONNECTED)
    LOBBY_LOG("Got disconnect for joined player %d.", gp);
  else if (gp == 0 && status == MP_GP_HOST)
  {
    LOBBY_LOG("Got disconnected by host.");
    // Slot 0 is the host, already failed above, so our own entry is failed only when found in a
    // later slot.
    const int me = GamePlayerIndex(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
    if (me > 0)
      SetGamePlayerFailed(me, LOBBY_JOIN_HOST_GONE);
  }
  else
  {
    LOBBY_LOG("Got disconnect (status:%d) for game player %d.", status, gp);
    if (m_created)
      TellKrServerOurGameHasBeenUpdated();
  }
  m_owner->LobbyFlagGameDetailsChanged();
  return true;
}
