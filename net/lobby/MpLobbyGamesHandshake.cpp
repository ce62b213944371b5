// MpLobbyGamesHandshake.cpp - a lobby game join's external handshake (see MpLobbyGames.h): the messages the
// two games send each other directly, outside the lobby, with the per-join secret that proves them.
#include "MpLobbyGames.h"
#include "MpLobbyGamesJoinParts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// External messages

void MpLobbyGames::ProcessExternal(const MpNetGuid& sender, const uint8_t* m, uint32_t len)
{
  KRsExternalMsg ext;
  if (!LobbyParseExternal(LobbySpan(m, len), &ext) || !MpBaseIsGuidOk(&sender))
    return;
  MpBasePeerID senderId;
  MpBaseSetPeerIDFromGuid(&senderId, sender);
  const char* name = m_owner->LobbyName();

  if (ext.type == LOBBY_EXT_START_GAME)
  {
    // Only the host of the game this player joined may start it.
    if (!m_joined || m_created || m_game.numPlayers < 2 || !(m_game.players[0].peerId.guid == sender) ||
        ext.tableId != m_game.players[0].tableId || ext.userId != m_game.players[0].userId ||
        !IsProven(sender, ext.tableId, ext.userId))
    {
      DebugError(ENG_FN, "(%s) Dropped START_GAME from %u>%u: not the host of a joined game.", name,
                 unsigned(ext.tableId), unsigned(ext.userId));
      return;
    }
    if (m_starting)
      return;  // repeats of the host's once-a-second message
    if (m_owner->LobbyNumPlayers() == 0)
    {
      DebugError(ENG_FN, "(%s) Got START_GAME message but no players in list.", name);
      return;
    }
    LOBBY_LOG("Got Start Game message.");
    StartGameCB();
    return;
  }
  // The sender must be a listed player, and the connection it speaks on must be that player's.
  const int index = FindPlayer(ext.tableId, ext.userId);
  if (index < 0 || !(m_owner->LobbyPlayer(index).guid == sender))
  {
    if (m_starting)
      LOBBY_LOG("Ignoring external message %d for unknown player as starting.", int(ext.type));
    else
      DebugError(ENG_FN, "(%s) Got external message %s for unknown player %u>%u", name,
                 MpSystemLobbyGetStringForExtMsgType(ext.type), unsigned(ext.tableId), unsigned(ext.userId));
    return;
  }
  if (m_starting)
  {
    LOBBY_LOG("Ignoring unexpected external message %d as starting.", int(ext.type));
    return;
  }
  // The handshake's first two steps prove the join's secret; every later step comes only on a connection
  // that proved it as this player's. A stranger that repeats the player's identity has no secret.
  const bool hello = ext.type == LOBBY_EXT_JOIN_CONNECT_1 || ext.type == LOBBY_EXT_JOIN_CONNECT_2;
  if (hello ? !CheckJoinHello(sender, ext) : !IsProven(sender, ext.tableId, ext.userId))
  {
    DebugError(ENG_FN, "(%s) Refused %s from %u>%u: %s.", name, MpSystemLobbyGetStringForExtMsgType(ext.type),
               unsigned(ext.tableId), unsigned(ext.userId),
               hello ? "no proof of the join's secret" : "its connection has not proved the join's secret");
    return;
  }
  const MpLobbyPlayerView who = m_owner->LobbyPlayer(index);
  const int gp = GamePlayerIndex(ext.tableId, ext.userId);
  switch (ext.type)
  {
  case LOBBY_EXT_JOIN_CONNECT_1:
  case LOBBY_EXT_JOIN_CONNECT_3:
    if (gp < 0)
    {
      if (ext.type == LOBBY_EXT_JOIN_CONNECT_1)
      {
        SendJoinHello(senderId, ext.tableId, ext.userId, LOBBY_EXT_JOIN_CONNECT_2);
        return;
      }
      if (CanAcceptJoin())
      {
        OpenConnectionRequest(2, who, -1, senderId);
        return;
      }
      if (m_request.type)
        LOBBY_LOG("(%s) Cancelling connect as a request is on.", name);
      else
        DebugError(ENG_FN, "(%s) Host got busy during join process.", name);
      SendExternal(senderId, LOBBY_EXT_JOIN_CONNECT_BUSY);
      return;
    }
    LOBBY_LOG("Received external message %s from GP [%d]", MpSystemLobbyGetStringForExtMsgType(ext.type), gp);
    if (!(ext.type == LOBBY_EXT_JOIN_CONNECT_1
            ? SendJoinHello(senderId, ext.tableId, ext.userId, LOBBY_EXT_JOIN_CONNECT_2)
            : SendExternal(senderId, LOBBY_EXT_JOIN_CONNECT_INVITE)))
    {
      DebugError(ENG_FN, "(%s) Could not send second message to host.", name);
      SetGamePlayerFailed(gp, LOBBY_JOIN_INTERNAL);
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
      return;
    }
    if (gp > 0)
      m_game.players[gp].status = ext.type == LOBBY_EXT_JOIN_CONNECT_1 ? MP_GP_CONNECTING_2 : MP_GP_REFUSED;
    m_game.players[gp].peerId = senderId;
    m_owner->LobbyFlagGameDetailsChanged();
    return;
  case LOBBY_EXT_JOIN_CONNECT_2:
  case LOBBY_EXT_JOIN_CONNECT_INVITE: {
    int jc = -1;
    for (int i = 0; i < m_numJoinClients; ++i)
      if (m_joinClients[i].tableId == ext.tableId && m_joinClients[i].userId == ext.userId &&
          m_joinClients[i].peerId.guid == sender)
        jc = i;
    if (jc < 0)
    {
      DebugError(ENG_FN, "(%s) Got external message %s for player not a join client", name,
                 MpSystemLobbyGetStringForExtMsgType(ext.type));
      return;
    }
    if (ext.type == LOBBY_EXT_JOIN_CONNECT_2)
    {
      if (m_joinClients[jc].answered)
        return;  // a second answer to a JOIN_CONNECT_1 sent again
      m_joinClients[jc].answered = true;
      const int me = OurGamePlayerIndex();
      if (m_joined && me > 0)
        m_game.players[me].status = MP_GP_REFUSED;
      if (!SendExternal(senderId, LOBBY_EXT_JOIN_CONNECT_3))
      {
        DebugError(ENG_FN, "(%s) Could not send JOIN_CONNECT_3 back to peer.", name);
        RemoveJoinClient(jc, LOBBY_JOIN_NO_CONNECTION);
      }
      return;
    }
    if (!m_joinClients[jc].invited)
    {
      DebugError(ENG_FN, "(%s) Internal Error [%s][%d].", name, MpSystemLobbyGetStringForExtMsgType(ext.type), jc);
      RemoveJoinClient(jc, LOBBY_JOIN_INTERNAL);
      return;
    }
    if (!IsFreeToJoin(false))
    {
      DebugError(ENG_FN, "(%s) Player got busy during join process.", name);
      RemoveJoinClient(jc, LOBBY_JOIN_FULL);
      return;
    }
    OpenConnectionRequest(1, who, jc, MpBasePeerID());
    return;
  }
  case LOBBY_EXT_JOIN_CONNECT_BUSY: {
    const int me = OurGamePlayerIndex();
    if (m_joined && gp == 0 && me > 0)
    {
      SetGamePlayerFailed(me, LOBBY_JOIN_HOST_GONE);
      SetGamePlayerFailed(0, LOBBY_JOIN_FULL);
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
      m_owner->LobbyFlagGameDetailsChanged();
      LOBBY_LOG("Got join busy from host");
    }
    else
      DebugError(ENG_FN, "(%s) Did not process join busy message [gp: %d].", name, gp);
    return;
  }
  case LOBBY_EXT_WANT_GAME_DETAILS:
    SendGameDetailsToClient(index);
    return;
  case LOBBY_EXT_GAME_DETAILS:
    // Only the host of the joined game describes it.
    if (gp != 0)
    {
      DebugError(ENG_FN, "(%s) Dropped GAME_DETAILS from %u>%u: not the host.", name, unsigned(ext.tableId),
                 unsigned(ext.userId));
      return;
    }
    ProcessIncomingGameDetails(m, len);
    return;
  default:
    DebugError(ENG_FN, "(%s) Unexpected message type %s", name, MpSystemLobbyGetStringForExtMsgType(ext.type));
    return;
  }
}

// The join's handshake: the lobby server gives the two sides of a join its secret (PEER_JOIN), and each
// side proves it in its first message over their connection (JOIN_CONNECT_1, JOIN_CONNECT_2).

// The connection itself is sealed with keys from the secret from its first datagram: the guest installs
// them for the host's address before it connects, the host expects them from whatever address the guest's
// router gives it (each PEER_JOIN of the join renews that).

MpNetSealKeys MpLobbyJoinSealKeys(const LobbyJoinSecret& secret, bool initiator)
{
  static_assert(sizeof(LobbyJoinSecret) == sizeof(MpNetSealKey));
  MpNetSealKey key;
  std::copy(secret.begin(), secret.end(), key.begin());
  return MpNetSealKeysFrom(key, nullptr, 0, "ZvJoin__", initiator);
}

void MpLobbyGames::KeepJoinSecret(uint16_t tableId, uint16_t userId, const LobbyJoinSecret& secret)
{
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (m_created && peer)
    peer->ExpectSealed(MpLobbyJoinSealKeys(secret, false), MP_LOBBY_EXPECT_MS);
  const auto same = [&](const MpLobbyJoinSecretEntry& e) { return e.tableId == tableId && e.userId == userId; };
  const auto it = std::find_if(m_joinSecrets.begin(), m_joinSecrets.end(), same);
  if (it != m_joinSecrets.end())
  {
    if (it->secret != secret)
      LOBBY_LOG("The join with %u>%u has a new secret.", unsigned(tableId), unsigned(userId));
    it->secret = secret;
    return;
  }
  if (m_joinSecrets.size() >= kMaxJoinSecrets)
    m_joinSecrets.erase(m_joinSecrets.begin());
  m_joinSecrets.push_back({tableId, userId, secret});
}

const LobbyJoinSecret* MpLobbyGames::JoinSecretOf(uint16_t tableId, uint16_t userId) const
{
  for (const MpLobbyJoinSecretEntry& e : m_joinSecrets)
    if (e.tableId == tableId && e.userId == userId)
      return &e.secret;
  return nullptr;
}

uint64_t MpLobbyGames::OwnIdentity()
{
  MpNetPeer* peer = m_owner->LobbyPeerSlot() ? m_owner->LobbyPeerSlot()->GetRakPeer() : nullptr;
  return peer ? peer->GetMyGUID().g : MP_NET_UNASSIGNED_GUID.g;
}

bool MpLobbyGames::SendJoinHello(const MpBasePeerID& to, uint16_t tableId, uint16_t userId, uint8_t type)
{
  const LobbyJoinSecret* secret = JoinSecretOf(tableId, userId);
  if (!secret)
    return false;
  const LobbyJoinProof proof = LobbyMakeJoinProof(*secret, type, OwnIdentity(), to.guid.g);
  return SendExternal(to, type, proof);
}

bool MpLobbyGames::CheckJoinHello(const MpNetGuid& sender, const KRsExternalMsg& ext)
{
  const LobbyJoinSecret* secret = JoinSecretOf(ext.tableId, ext.userId);
  if (!secret || !LobbyCheckJoinProof(ext.payload, *secret, ext.type, sender.g, OwnIdentity()))
    return false;
  // A plain connection (a game that does not seal) would end at anyone's forged DISCONNECT mid-match.
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (!peer || !peer->IsSealed(peer->GetSystemAddressFromGuid(sender)))
  {
    DebugError(ENG_FN, "(%s) The connection of %u>%u is not sealed with the join's keys.", m_owner->LobbyName(),
               unsigned(ext.tableId), unsigned(ext.userId));
    return false;
  }
  if (!IsProven(sender, ext.tableId, ext.userId))
  {
    ForgetProven(sender);
    m_proven.push_back({sender, ext.tableId, ext.userId});
  }
  // Proved: no longer a stranger at this port.
  peer->Admit(sender);
  return true;
}

bool MpLobbyGames::IsProven(const MpNetGuid& guid, uint16_t tableId, uint16_t userId) const
{
  return std::any_of(m_proven.begin(), m_proven.end(), [&](const MpLobbyProvenPeer& p) {
    return p.guid == guid && p.tableId == tableId && p.userId == userId;
  });
}

void MpLobbyGames::ForgetProven(const MpNetGuid& guid)
{
  std::erase_if(m_proven, [&](const MpLobbyProvenPeer& p) { return p.guid == guid; });
}
