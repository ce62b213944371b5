// MpLobbyGamesJoin.cpp - joining a lobby game (see MpLobbyGames.h): the game players' join steps,
// the join clients and their address search, hole punching, NAT punch-through results, the external
// handshake, the connection request and its answer, join results and disconnections.
//
// Index
//   1. Entering a game, free-to-join tests
//   2. Game players' join steps (JoinTick2) and hole punching (C)
//   3. Join clients: the address search (JoinTick1) and hole punching (B)
//   4. Incoming lobby messages of joining (87, 88, 93, 94) and hole punching (A)
//   5. NAT punch-through results
//   6. External messages
//   7. The connection request and its answer
//   8. Removal and disconnection
#include "MpLobbyGames.h"

#include "EngDebug.h"
#include "MpNatPunchthrough.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#define LOBBY_LOG(fmt, ...) DebugInfo("%s:Lobby > " fmt, m_owner->LobbyName(), ##__VA_ARGS__)

namespace
{
constexpr double kJoinStepSeconds = 16.0;    // NAT punch-through, and the connection after a join request
constexpr double kRequestSeconds = 15.0;     // the popup
constexpr double kRemoveAfterSeconds = 3.0;  // a failed player leaves the game
constexpr double kPunchInterval = 0.1;       // bursts of each hole-punching kind
constexpr double kHelloInterval = 1.0;       // JOIN_CONNECT_1 again while unanswered
constexpr size_t kMaxJoinSecrets = 32;       // joins whose secret is kept
}  // namespace

// ================================================================================================
// 1. Entering a game, free-to-join tests

bool MpLobbyGames::IsFreeToJoin(bool log)
{
  const char* why = !m_owner->LobbyIsLoggedIn() ? "Not logged in"
                    : m_created                 ? "Created a game"
                    : m_joined                  ? "Joined a game"
                    : m_starting                ? "Starting a game"
                    : m_request.type            ? "A request is on"
                    : m_owner->LobbyLoginStatus() != 2 ? "Login status is not 2"
                                                       : nullptr;
  if (why && log)
    LOBBY_LOG("Not free to join: %s", why);
  return !why;
}

bool MpLobbyGames::CanAcceptJoin()
{
  return m_owner->LobbyIsLoggedIn() && m_created && !m_joined && !m_starting && !m_request.type &&
         m_owner->LobbyLoginStatus() == 2 && m_game.numPlayers < m_owner->LobbyMaxPlayers();
}

bool MpLobbyGames::JoinGame(int index)
{
  if (!IsFreeToJoin(true))
  {
    if (!m_request.type)
      DebugError(ENG_FN, "Not available to join");
    return false;
  }
  if (index < 0 || index >= int(m_games.size()))
  {
    DebugError(ENG_FN, "Invalid game num %d (%d)", index, int(m_games.size()));
    return false;
  }
  const _MpSystemLobbyGame& g = m_games[size_t(index)];
  if (g.numPlayers < 1)
  {
    DebugError(ENG_FN, "Game has no players");
    return false;
  }
  if (g.numPlayers >= m_owner->LobbyMaxPlayers())
  {
    m_owner->LobbySetStatusText("No more players can join this game.");
    return true;
  }
  if (FindPlayer(g.players[0].tableId, g.players[0].userId) < 0)
  {
    DebugError(ENG_FN, "Cannot find host %u>%u in player list", unsigned(g.players[0].tableId),
               unsigned(g.players[0].userId));
    return false;
  }
  m_joined = true;
  m_game = g;
  m_game.hosted = 0;
  _MpSystemLobbyGamePlayer& me = m_game.players[m_game.numPlayers++];
  me = _MpSystemLobbyGamePlayer();
  me.tableId = m_owner->LobbyOwnTableId();
  me.userId = m_owner->LobbyOwnUserId();
  if (!MpBaseSetPeerIDFromPeer(&me.peerId, m_owner->LobbyPeerSlot()))
    MpBaseSetPeerIDUnassigned(&me.peerId);
  me.status = MP_GP_NEW;
  m_owner->LobbySendPlayersDetails();
  m_owner->LobbyFlagEvent(0);
  FlagGameDetailsChanged();
  return true;
}

// ================================================================================================
// 2. Game players' join steps and hole punching (C)

const char* MpLobbyJoinRefusedText(int result)
{
  switch (result)
  {
  case LOBBY_JOIN_NOT_ANSWERED: return "The host did not answer your join request within 15 seconds.";
  case LOBBY_JOIN_REJECTED: return "The host turned your join request down.";
  case LOBBY_JOIN_FULL: return "The host is busy with another player: try again shortly.";
  case 5: return "The host would rather play later.";  // the popup closed with "later"
  case LOBBY_JOIN_GAME_ENDED: return "The host ended the game.";
  default: return "Your join request failed.";
  }
}

std::string MpLobbyNoConnectionText(const char* host, uint16_t port)
{
  char text[160];
  if (port)
    snprintf(text, sizeof(text), "No connection to %s through the routers. %s can forward UDP port %u to their computer.",
             host, host, unsigned(port));
  else
    snprintf(text, sizeof(text), "No connection to %s through the routers. %s can forward the game's UDP port.", host,
             host);
  return text;
}

void MpLobbyGames::TellNoConnection(uint16_t tableId, uint16_t userId)
{
  const int index = FindPlayer(tableId, userId);
  if (index < 0)
  {
    m_owner->LobbySetStatusText("No connection to the host through the routers.");
    return;
  }
  const MpLobbyPlayerView host = m_owner->LobbyPlayer(index);
  m_owner->LobbySetStatusText(MpLobbyNoConnectionText(host.name, host.playerPort).c_str());
}

void MpLobbyGames::SetGamePlayerFailed(int gp, int result)
{
  if (gp < 0 || gp >= m_game.numPlayers)
  {
    DebugError(ENG_FN, "(%s) Invalid gp num %d", m_owner->LobbyName(), gp);
    return;
  }
  m_game.players[gp].status = MP_GP_FAILED;
  m_game.players[gp].result = result;
  m_game.players[gp].failureTime = m_owner->LobbyNow();
}

void MpLobbyGames::RemoveGamePlayer(int gp)
{
  LOBBY_LOG("Removing game player %d", gp);
  for (int i = gp; i + 1 < m_game.numPlayers; ++i)
    m_game.players[i] = m_game.players[i + 1];
  m_game.players[--m_game.numPlayers] = _MpSystemLobbyGamePlayer();
}

bool MpLobbyGames::JoinTick2()
{
  const double now = m_owner->LobbyNow();
  for (int i = 0; i < m_game.numPlayers; ++i)
  {
    _MpSystemLobbyGamePlayer& p = m_game.players[i];
    switch (p.status)
    {
    case MP_GP_NEW: {
      MpNatPunchthroughClient* nat = m_owner->LobbyNatClient();
      if (!nat)
      {
        LOBBY_LOG("No NAT PT client. Skipping...");
        p.status = MP_GP_JOIN_INIT;
        return true;
      }
      const _MpSystemLobbyGamePlayer& target = m_created ? p : m_game.players[0];
      if (!MpBaseIsPeerIDOk(&target.peerId))
      {
        LOBBY_LOG("GP peer_id for P%d is not ok.", i);
        SetGamePlayerFailed(i, LOBBY_JOIN_INTERNAL);
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        return true;
      }
      MpNetSystemAddress facilitator = m_owner->LobbyServerAddress();
      facilitator.port = MP_NATPT_SERVER_PORT;
      LOBBY_LOG("Opening NAT of player %d", i);
      if (nat->OpenNAT(target.peerId.guid, facilitator))
      {
        p.status = MP_GP_NAT_PT;
        p.deadline = now + kJoinStepSeconds;
      }
      else
      {
        DebugError(ENG_FN, "OpenNAT failed");
        p.status = MP_GP_JOIN_INIT;
      }
      return true;
    }
    case MP_GP_NAT_PT:
      if (now > p.deadline)
      {
        LOBBY_LOG("NAT PT to GP %d timed out.", i);
        p.status = MP_GP_JOIN_INIT;
        return true;
      }
      DebugInfoTimed(&m_nextNatLog, 2.0, "%s:Lobby > Opening NAT...", m_owner->LobbyName());
      break;
    case MP_GP_JOIN_INIT: {
      const bool ourEntry = p.tableId == m_owner->LobbyOwnTableId() && p.userId == m_owner->LobbyOwnUserId();
      if (i == 0 || (!m_created && !m_joined))
      {
        DebugError(ENG_FN, "Internal Error [%d]", i);
        SetGamePlayerFailed(i, LOBBY_JOIN_INTERNAL);
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        return true;
      }
      bool sent = false;
      if (m_created)
      {
        KRsLobbyJoinRequestMsg r{1, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), p.userId, p.tableId};
        sent = m_owner->LobbySendToServer(LobbyBuildJoinRequest(r));
        if (!sent)
          DebugError(ENG_FN, "Could not send message to server");
      }
      else if (ourEntry)
      {
        LOBBY_LOG("Sending join request to ourself.");
        KRsLobbyJoinRequestMsg r{0, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), m_game.players[0].userId,
                                 m_game.players[0].tableId};
        sent = ProcessJoinRequest(r, true);
        if (!sent)
          DebugError(ENG_FN, "Interal join request failed");
      }
      else
      {
        DebugInfoTimed(&m_nextJoinInitLog, 1.0, "%s:Lobby > Game player %d status is JOIN_INIT", m_owner->LobbyName(), i);
        break;
      }
      if (!sent)
      {
        m_game.players[i].result = LOBBY_JOIN_INTERNAL;
        SetGamePlayerFailed(i, LOBBY_JOIN_INTERNAL);
        return true;
      }
      m_game.players[i].status = MP_GP_CONNECTING_1;
      m_game.players[i].deadline = now + kJoinStepSeconds;
      LOBBY_LOG("Player %d status from INIT to CONNECTING_1", i);
      return true;
    }
    case MP_GP_CONNECTING_1:
    case MP_GP_CONNECTING_2:
      if (now > p.deadline)
      {
        LOBBY_LOG("Connection timeout for player %d", i);
        SetGamePlayerFailed(i, LOBBY_JOIN_NO_CONNECTION);
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        return true;
      }
      if (now >= m_nextPunchC)
      {
        m_nextPunchC = now + kPunchInterval;
        const _MpSystemLobbyGamePlayer& target = m_created ? p : m_game.players[0];
        const int index = FindPlayer(target.tableId, target.userId);
        if (index >= 0)
        {
          const MpLobbyCandidates c = MpLobbyCandidatesFromPlayer(m_owner->LobbyPlayer(index));
          SendJoinForwards(target.tableId, target.userId, &c, true);
        }
      }
      break;
    case MP_GP_FAILED:
      if (now >= p.failureTime + kRemoveAfterSeconds)
      {
        const bool wasHost = i == 0;
        RemoveGamePlayer(i);
        if (m_created)
          TellKrServerOurGameHasBeenUpdated();
        if (m_game.numPlayers == 0 || wasHost || (m_joined && m_game.numPlayers < 2))
          EndGameCB();
        else
          FlagGameDetailsChanged();
        return true;
      }
      break;
    default:
      break;
    }
  }
  return false;
}

// Hole punching: LOBBY_JOIN_FORWARD_V6 to the server (which turns it into a PEER_JOIN for the target)
// and, as raw datagrams from the lobby peer's socket, to the target's candidate addresses.
void MpLobbyGames::SendJoinForwards(uint16_t targetTableId, uint16_t targetUserId, const MpLobbyCandidates* c,
                                     bool toServer)
{
  if (targetTableId == m_owner->LobbyOwnTableId())
  {
    DebugError(ENG_FN, "(%s) From and to table ids the same [%d].", m_owner->LobbyName(), int(targetTableId));
    return;
  }
  const LobbyBytes forward = LobbyBuildJoinForward(
    {m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId(), targetTableId, targetUserId});
  if (toServer)
    m_owner->LobbySendToServer(forward);
  if (!c)
    return;
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (!peer)
    return;
  const std::vector<uint8_t> datagram = MpLobbyMakePunchDatagram(forward);
  MpNetSystemAddress sent[MP_LOBBY_NUM_SEARCH_KINDS + 1];
  int numSent = 0;
  for (int kind = 1; kind <= MP_LOBBY_NUM_SEARCH_KINDS; ++kind)
  {
    MpNetSystemAddress to;
    if (kind == 1)
    {
      to = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
      for (int i = 0; i < m_owner->LobbyNumPlayers(); ++i)
      {
        const MpLobbyPlayerView r = m_owner->LobbyPlayer(i);
        if (r.tableId == targetTableId && r.userId == targetUserId && MpBaseIsGuidOk(&r.guid))
          to = GetNatPTAddress(r.guid);
      }
      char text[32];
      MpNetAddressToText(to, false, text, sizeof(text));
      if (to.ip == 0 || !MpLobbyIsTargetAllowed(text, to.port))
        continue;
    }
    else
    {
      const char *name, *address;
      int cls;
      uint16_t port;
      MpLobbySearchKind(kind, *c, &name, &cls, &address, &port);
      if (!MpLobbyIsTargetAllowed(address, port) || MpLobbySearchKindIsDuplicate(kind, *c) ||
          !MpNetAddressFromText(address, port, &to))
        continue;
    }
    if (std::find(sent, sent + numSent, to) != sent + numSent)
      continue;
    sent[numSent++] = to;
    if (peer->SendRawDatagram(to, datagram.data(), uint32_t(datagram.size())))
      ++m_punchesSent;
  }
}

// ================================================================================================
// 3. Join clients: the address search and hole punching (B)

bool MpLobbyGames::JoinTick1()
{
  const double now = m_owner->LobbyNow();
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  for (int n = 0; n < m_numJoinClients; ++n)
  {
    _MpSystemLobbyJoinClient& jc = m_joinClients[n];
    switch (jc.state)
    {
    case 0:
      continue;
    case 1:
      LOBBY_LOG("JoinClient %d > Starting searches", n);
      jc.state = 2;
      return true;
    case 2: {
      const char* name = "NatPT";
      char natText[16] = "";
      const char* address = natText;
      int cls = MP_ADDR_NATPT;
      uint16_t port = 0;
      bool skip = false;
      if (jc.kind == 1)
      {
        const int index = FindPlayer(jc.tableId, jc.userId);
        MpNetSystemAddress punched = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
        if (index >= 0)
          punched = GetNatPTAddress(m_owner->LobbyPlayer(index).guid);
        MpNetAddressToText(punched, false, natText, sizeof(natText));
        port = punched.port;
        snprintf(jc.candidates.address[MP_ADDR_NATPT], 16, "%s", punched.ip ? natText : "");
        jc.candidates.port[MP_ADDR_NATPT] = port;
        skip = punched.ip == 0;
      }
      else
      {
        MpLobbySearchKind(jc.kind, jc.candidates, &name, &cls, &address, &port);
        skip = MpLobbySearchKindIsDuplicate(jc.kind, jc.candidates);
      }
      if (skip || !MpLobbyIsTargetAllowed(address, port) || !peer)
      {
        LOBBY_LOG("JoinClient %d > Skipping %s Search.", n, name);
        jc.state = 6;
        return true;
      }
      LOBBY_LOG("JoinClient %d > Searching %s [%s:%u]", n, name, address, unsigned(port));
      MpNetSystemAddress to;
      MpNetAddressFromText(address, port, &to);
      const MpNetConnectResult result = peer->Connect(address, port);
      if (result != MP_NET_CONNECTION_ATTEMPT_STARTED && result != MP_NET_ALREADY_CONNECTED_TO_ENDPOINT &&
          result != MP_NET_CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS)
      {
        jc.state = 6;
        return true;
      }
      LOBBY_LOG("JoinClient %d > Starting %s Search.", n, name);
      jc.attempt = to;
      jc.connectionType = -1;
      jc.deadline = now + (jc.kind == 2 ? 2.0 : 8.0);
      jc.state = 3;
      return true;
    }
    case 3: {
      const MpNetGuid guid = peer ? peer->GetGuidFromSystemAddress(jc.attempt) : MP_NET_UNASSIGNED_GUID;
      if (peer && MpBaseIsGuidOk(&guid) && peer->GetConnectionState(guid) == MP_NET_IS_CONNECTED)
      {
        jc.connectionType = MpLobbySearchKindClass(jc.kind);
        MpBaseSetPeerIDFromGuid(&jc.peerId, guid);
        LOBBY_LOG("JoinClient %d > connected (kind %d).", n, int(jc.kind));
        jc.state = 5;
        // The handshake (state 7) starts at once, or as soon as the join's secret comes.
        jc.nextHello = now;
        jc.deadline = now + kJoinStepSeconds;
        if (m_created)
          DebugError(ENG_FN, "(%s) Join Client %d > Not joining or inviting", m_owner->LobbyName(), n);
        return true;
      }
      if (now > jc.deadline)
      {
        LOBBY_LOG("JoinClient %d > kind %d timeout.", n, int(jc.kind));
        if (peer)
          peer->CancelConnectionAttempt(jc.attempt);
        jc.state = 4;
        return true;
      }
      if (now >= jc.nextPunch)
      {
        jc.nextPunch = now + kPunchInterval;
        SendJoinForwards(jc.tableId, jc.userId, nullptr, true);
      }
      continue;
    }
    case 4:
      LOBBY_LOG("JoinClient %d > Could not connect.", n);
      jc.state = 6;
      return true;
    case 5:
      LOBBY_LOG("JoinClient %d > Connected!", n);
      jc.state = 7;
      return true;
    case 6:
      if (jc.kind < MP_LOBBY_NUM_SEARCH_KINDS)
      {
        ++jc.kind;
        jc.state = 2;
        return true;
      }
      jc.kind = 0;
      jc.state = 7;
      if (!jc.invited)
      {
        LOBBY_LOG("JoinClient %d > Search finished.", n);
        const int me = OurGamePlayerIndex();
        if (me > 0)
          SetGamePlayerFailed(me, LOBBY_JOIN_NO_CONNECTION);
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        TellNoConnection(jc.tableId, jc.userId);
        RemoveJoinClient(n, LOBBY_JOIN_NO_CONNECTION);
      }
      return true;
    case 7: {
      // Connected: the handshake, JOIN_CONNECT_1 with our proof of the join's secret, until the other
      // side answers with its own.
      if (jc.answered || m_created || !MpBaseIsPeerIDOk(&jc.peerId) || now < jc.nextHello)
        continue;
      const bool lapsed = now > jc.deadline;
      const bool sent = !lapsed && SendJoinHello(jc.peerId, jc.tableId, jc.userId, LOBBY_EXT_JOIN_CONNECT_1);
      if (lapsed || (!sent && JoinSecretOf(jc.tableId, jc.userId)))
      {
        DebugError(ENG_FN, "(%s) JoinClient %d > %s", m_owner->LobbyName(), n,
                   lapsed ? "No answer to the join's handshake." : "Could not send message to client peer.");
        if (!jc.invited)
        {
          const int me = OurGamePlayerIndex();
          if (me > 0)
            SetGamePlayerFailed(me, LOBBY_JOIN_NO_CONNECTION);
        }
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        RemoveJoinClient(n, LOBBY_JOIN_NO_CONNECTION);
        return true;
      }
      if (!sent)
      {
        // Our forward asks the server for the join (it may have connected before sending one): the
        // secret then comes with the other side's forwards.
        DebugInfoTimed(&m_nextJoinInitLog, 1.0, "%s:Lobby > JoinClient %d > Waiting for the join's secret.",
                       m_owner->LobbyName(), n);
        SendJoinForwards(jc.tableId, jc.userId, nullptr, true);
      }
      jc.nextHello = now + (sent ? kHelloInterval : kPunchInterval);
      continue;
    }
    default:
      continue;
    }
  }
  return false;
}

// ================================================================================================
// 4. Incoming lobby messages of joining, and hole punching (A)

bool MpLobbyGames::ProcessJoinRequest(const KRsLobbyJoinRequestMsg& msg, bool internal)
{
  int reason = 0;
  if (msg.fromHost != (internal ? 0 : 1))
  {
    DebugError(ENG_FN, "Internal Error [%d] vs [%d]", int(msg.fromHost), internal ? 0 : 1);
    return false;
  }
  uint16_t otherTable = msg.senderTableId, otherUser = msg.senderUserId;
  if (!internal)
  {
    if (!IsFreeToJoin(false))
    {
      LOBBY_LOG("(Join1) Not free to join.");
      reason = LOBBY_JOIN_FULL;
    }
  }
  else if (!m_joined || m_created || m_starting)
  {
    DebugError(ENG_FN, "Created or not joining or started a game");
    reason = LOBBY_JOIN_INTERNAL;
  }
  else if (m_game.numPlayers > m_owner->LobbyMaxPlayers())
  {
    LOBBY_LOG("(Join1) Too many players in game [%d][%d]", m_game.numPlayers, m_owner->LobbyMaxPlayers());
    reason = LOBBY_JOIN_FULL;
  }
  if (internal)
  {
    otherTable = m_game.players[0].tableId;
    otherUser = m_game.players[0].userId;
  }
  const int index = reason ? -1 : FindPlayer(otherTable, otherUser);
  if (!reason && index < 0)
  {
    LOBBY_LOG("Got a join request from unknown player %u:%u", unsigned(otherTable), unsigned(otherUser));
    reason = LOBBY_JOIN_INTERNAL;
  }
  int slot = -1;
  if (!reason && m_created)
  {
    DebugError(ENG_FN, "(%s) (Join1) Trying to create client but created the game", m_owner->LobbyName());
    reason = LOBBY_JOIN_INTERNAL;
  }
  if (!reason)
  {
    for (int i = 0; i < MP_LOBBY_MAX_JOIN_CLIENTS && slot < 0; ++i)
      if (m_joinClients[i].state == 0 && m_joinClients[i].kind == 0)
        slot = i;
    if (slot < 0)
    {
      DebugError(ENG_FN, "(%s) (Join1) Too many connections - refusing join", m_owner->LobbyName());
      reason = LOBBY_JOIN_FULL;
    }
  }
  if (reason)
  {
    if (!internal)
    {
      LOBBY_LOG("(Join1) Sending join fail message back to player [reason:%d]", reason);
      m_owner->LobbySendToServer(LobbyBuildJoinResult(
        {msg.senderUserId, msg.senderTableId, msg.targetUserId, msg.targetTableId, uint8_t(reason)}));
    }
    else
      LOBBY_LOG("(Join1) Join failed (internal) [reason:%d]", reason);
    return false;
  }
  _MpSystemLobbyJoinClient& jc = m_joinClients[slot];
  jc = _MpSystemLobbyJoinClient();
  jc.kind = 1;
  jc.state = 1;
  jc.invited = msg.fromHost;
  jc.tableId = otherTable;
  jc.userId = otherUser;
  jc.candidates = MpLobbyCandidatesFromPlayer(m_owner->LobbyPlayer(index));
  m_numJoinClients = std::max(m_numJoinClients, slot + 1);
  LOBBY_LOG("(Join1) Created join client %d for opp %d (game creator: %d)", slot, index, int(m_created));
  return true;
}

void MpLobbyGames::ProcessPeerJoin(const KRsPeerJoinMsg& msg)
{
  DebugInfoTimed(&m_nextPeerJoinLog, 1.0, "%s:Lobby > Got PEER_JOIN from %u>%u.", m_owner->LobbyName(),
                 unsigned(msg.tableId), unsigned(msg.userId));
  if (msg.hasSecret && FindPlayer(msg.tableId, msg.userId) >= 0)
    KeepJoinSecret(msg.tableId, msg.userId, msg.secret);
  // The other side of a join the lobby relayed may connect to this peer from the addresses it names.
  if (MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer())
    for (const MpNetSystemAddress& from : MpLobbyPeerJoinTargets(msg, true))
      peer->Expect(from.ip, MP_LOBBY_EXPECT_MS);
  const int gp = GamePlayerIndex(msg.tableId, msg.userId);
  if (gp >= 0)
  {
    const int status = m_game.players[gp].status;
    const bool answer = (status == MP_GP_HOST && m_joined) || status == MP_GP_CONNECTING_1;
    if (!answer)
    {
      LOBBY_LOG("          Ignoring PEER_JOIN as status is %d.", status);
      return;
    }
  }
  const double now = m_owner->LobbyNow();
  if (!m_peerJoinTimerOn)
  {
    m_peerJoinTimerOn = true;
    m_nextPunchA = now + kPunchInterval;
    return;
  }
  if (now < m_nextPunchA)
    return;
  m_nextPunchA = now + kPunchInterval;
  if (msg.tableId == m_owner->LobbyOwnTableId())
  {
    DebugError(ENG_FN, "(%s) From and to table ids the same [%d] (A).", m_owner->LobbyName(), int(msg.tableId));
    return;
  }
  const LobbyBytes forward =
    LobbyBuildJoinForward({m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId(), msg.tableId, msg.userId});
  if (gp >= 0 || m_created)
    m_owner->LobbySendToServer(forward);
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (!peer)
    return;
  const std::vector<uint8_t> datagram = MpLobbyMakePunchDatagram(forward);
  for (const MpNetSystemAddress& to : MpLobbyPeerJoinTargets(msg))
    if (peer->SendRawDatagram(to, datagram.data(), uint32_t(datagram.size())))
      ++m_punchesSent;
}

bool MpLobbyGames::ProcessIncomingMessage(const MpNetGuid& sender, const uint8_t* m, uint32_t len)
{
  if (!m || len == 0)
    return false;
  const int code = m[0];
  const LobbySpan bytes(m, len);
  const bool fromServer = m_owner->LobbyIsServer(sender);
  // Messages only the server sends.
  if (LobbyOnlyServerSends(code) && !fromServer)
  {
    DebugError(ENG_FN, "(%s) Dropped %s from a player: only the server sends it.", m_owner->LobbyName(),
               MpSystemGetMessageName(code));
    return true;
  }
  if (m_starting && code != KRS_EXTERNAL_MESSAGE)
  {
    LOBBY_LOG("Ignoring %s as starting a game.", MpSystemGetMessageName(code));
    return true;
  }
  switch (code)
  {
  case KRS_EXTERNAL_MESSAGE:
    if (fromServer)
    {
      DebugError(ENG_FN, "(%s) Dropped an external message from the server.", m_owner->LobbyName());
      return true;
    }
    ProcessExternal(sender, m, len);
    return true;
  case KRS_LOBBY_GAMES_UPDATED:
    if (LobbyParseGamesUpdated(bytes))
    {
      LOBBY_LOG("Need to update games list.");
      RequestGamesList(m_owner->LobbyNow() + 0.1);
    }
    return true;
  case KRS_LOBBY_GAMES_LIST:
    ProcessGamesList(m, len);
    return true;
  case KRS_LOBBY_CREATE_GAME_RESULT:
    ProcessCreateGameResult(m, len);
    return true;
  case KRS_LOBBY_JOIN_REQUEST: {
    KRsLobbyJoinRequestMsg msg;
    if (LobbyParseJoinRequest(bytes, &msg))
      ProcessJoinRequest(msg, false);
    return true;
  }
  case KRS_LOBBY_JOIN_RESULT: {
    KRsLobbyJoinResultMsg msg;
    if (!LobbyParseJoinResult(bytes, &msg))
      return true;
    // From a player straight: it must be the sender it names.
    if (!fromServer)
    {
      const int index = FindPlayer(msg.senderTableId, msg.senderUserId);
      if (index < 0 || !(m_owner->LobbyPlayer(index).guid == sender) ||
          !IsProven(sender, msg.senderTableId, msg.senderUserId))
      {
        DebugError(ENG_FN, "(%s) Dropped LOBBY_JOIN_RESULT naming %u>%u from another peer.", m_owner->LobbyName(),
                   unsigned(msg.senderTableId), unsigned(msg.senderUserId));
        return true;
      }
    }
    ProcessJoinResult(msg);
    return true;
  }
  case KRS_PEER_JOIN_V6: {
    KRsPeerJoinMsg msg;
    if (LobbyParsePeerJoin(bytes, &msg))
      ProcessPeerJoin(msg);
    return true;
  }
  case KRS_LOBBY_JOIN_FORWARD_V6: {
    KRsLobbyJoinForwardMsg msg;
    if (LobbyParseJoinForward(bytes, &msg))
      LOBBY_LOG("          Ignoring JOIN_FORWARD_V6 from %u.", unsigned(msg.senderTableId));
    return true;
  }
  default:
    LOBBY_LOG("Did not process event (%s)", MpSystemGetMessageName(code));
    return false;
  }
}

void MpLobbyGames::ProcessJoinResult(const KRsLobbyJoinResultMsg& msg)
{
  const uint16_t ownTable = m_owner->LobbyOwnTableId(), ownUser = m_owner->LobbyOwnUserId();
  const int result = msg.result;
  if (msg.addresseeTableId == ownTable && msg.addresseeUserId == ownUser)
  {
    if (m_joined && !m_created)
    {
      const int me = OurGamePlayerIndex();
      if (me <= 0)
      {
        DebugError(ENG_FN, "(%s) Could not find ourself in game", m_owner->LobbyName());
        return;
      }
      int jc = -1;
      for (int i = 0; i < m_numJoinClients; ++i)
        if (m_joinClients[i].tableId == m_game.players[0].tableId && m_joinClients[i].userId == m_game.players[0].userId)
          jc = i;
      if (jc < 0)
      {
        DebugError(ENG_FN, "(%s) Could not find join client", m_owner->LobbyName());
        return;
      }
      LOBBY_LOG("Got join result from our request.");
      if (result == LOBBY_JOIN_ACCEPTED)
      {
        LOBBY_LOG("Our join request was accepted.");
        UpdatePlayerAfterJoinResponse(true, false, jc);
        return;
      }
      SetGamePlayerFailed(me, LOBBY_JOIN_HOST_GONE);
      SetGamePlayerFailed(0, result);
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
      m_owner->LobbyFlagGameDetailsChanged();
      // The game leaves the joiner's screen in a few seconds: the status line says why.
      m_owner->LobbySetStatusText(MpLobbyJoinRefusedText(result));
      LOBBY_LOG("Our join request failed [%d].", result);
      return;
    }
    if (m_created)
    {
      const int gp = GamePlayerIndex(msg.senderTableId, msg.senderUserId);
      if (FindPlayer(msg.senderTableId, msg.senderUserId) < 0 || gp <= 0)
      {
        DebugError(ENG_FN, "(%s) Join result from a player not in the game", m_owner->LobbyName());
        return;
      }
      m_game.players[gp].result = result;
      m_game.players[gp].status = result == LOBBY_JOIN_ACCEPTED ? MP_GP_CONNECTED : MP_GP_FAILED;
      m_game.players[gp].failureTime = m_owner->LobbyNow();
      FlagGameDetailsChanged();
      TellKrServerOurGameHasBeenUpdated();
      m_owner->LobbyPlaySound(result == LOBBY_JOIN_ACCEPTED ? MP_SOUND_CONNECTION_MADE : MP_SOUND_CONNECTION_FAILED);
      return;
    }
    DebugError(ENG_FN, "join result but not joining or hosting game.");
    return;
  }
  const int gp = GamePlayerIndex(msg.senderTableId, msg.senderUserId);
  if (gp >= 0)
  {
    m_game.players[gp].result = result;
    m_game.players[gp].status = result == LOBBY_JOIN_ACCEPTED ? MP_GP_CONNECTED : MP_GP_FAILED;
    m_game.players[gp].failureTime = m_owner->LobbyNow();
  }
  if (m_created)
    DebugError(ENG_FN, "Join result from another player but created game.");
  else if (m_joined)
  {
    LOBBY_LOG("Join request was %s [%d].", result == LOBBY_JOIN_ACCEPTED ? "accepted" : "rejected", result);
    m_owner->LobbyPlaySound(result == LOBBY_JOIN_ACCEPTED ? MP_SOUND_CONNECTION_MADE : MP_SOUND_CONNECTION_FAILED);
    m_owner->LobbyFlagGameDetailsChanged();
  }
  else
    DebugError(ENG_FN, "Not creating or joining");
}

// ================================================================================================
// 5. NAT punch-through results

bool MpLobbyGames::AddNatPTEntry(const MpNetGuid& guid, const MpNetSystemAddress& address)
{
  if (!MpBaseIsGuidOk(&guid))
  {
    LOBBY_LOG("Bad GUID");
    return false;
  }
  if (address.ip == 0 || address.port == 0)
  {
    LOBBY_LOG("Bad SA.");
    return false;
  }
  for (MpLobbyNatPTEntry& e : m_natEntries)
    if (e.guid == guid)
    {
      e.address = address;
      return true;
    }
  m_natEntries.push_back({guid, address});
  return true;
}

MpNetSystemAddress MpLobbyGames::GetNatPTAddress(const MpNetGuid& guid) const
{
  for (const MpLobbyNatPTEntry& e : m_natEntries)
    if (e.guid == guid)
      return e.address;
  return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
}

void MpLobbyGames::ProcessNatPTMessage(const MpNetPacket& packet)
{
  if (packet.length < 1)
    return;
  const uint8_t id = packet.data[0];
  MpNetGuid guid = packet.guid;
  uint8_t asked = 0;
  if (id >= MP_ID_NAT_TARGET_NOT_CONNECTED && id <= MP_ID_NAT_ALREADY_IN_PROGRESS)
  {
    if (!MpNatPunchthroughClient::ReadTargetGuid(packet, &guid))
    {
      LOBBY_LOG("(Join NAT PT) > No GUID (msg:%d)", int(id));
      return;
    }
    asked = 1;
  }
  else if (id == MP_ID_NAT_PUNCHTHROUGH_FAILED || id == MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED)
  {
    if (packet.length < 2)
      return;
    asked = packet.data[1];
  }
  else
    return;
  const bool success = id == MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED;
  if (FindPlayerByGuid(guid) < 0)
  {
    LOBBY_LOG("(Join NAT PT) > Unknown player (msg:%d)", int(id));
    return;
  }
  if (asked != 1)
  {
    if (success)
      AddNatPTEntry(guid, packet.systemAddress);  // in case needed later
    const int me = OurGamePlayerIndex();
    if (!success && me > 0 && m_game.players[me].status == MP_GP_NAT_PT)
    {
      LOBBY_LOG("Our Join OpenNAT failed [msg:%d].", int(id));
      m_game.players[me].status = MP_GP_JOIN_INIT;
    }
    return;
  }
  int gp = -1;
  if (m_joined && !m_created)
    gp = OurGamePlayerIndex();
  else if (m_created)
    for (int i = 1; i < m_game.numPlayers; ++i)
      if (m_game.players[i].peerId.guid == guid)
        gp = i;
  if (gp < 0 || m_game.players[gp].status != MP_GP_NAT_PT)
  {
    LOBBY_LOG("NAT PT result %d not expected.", int(id));
    return;
  }
  if (success)
    AddNatPTEntry(guid, packet.systemAddress);
  LOBBY_LOG("NAT PT to GP %d %s [%d].", gp, success ? "succeded" : "failed", int(id));
  m_game.players[gp].status = MP_GP_JOIN_INIT;
}

// ================================================================================================
// 6. External messages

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

void MpLobbyGames::KeepJoinSecret(uint16_t tableId, uint16_t userId, const LobbyJoinSecret& secret)
{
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
  if (!IsProven(sender, ext.tableId, ext.userId))
  {
    ForgetProven(sender);
    m_proven.push_back({sender, ext.tableId, ext.userId});
  }
  // Proved: no longer a stranger at this port.
  if (MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer())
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

// ================================================================================================
// 7. The connection request and its answer

// The popup: an invitation (type 1, the join client that answers it) or a join request to this host
// (type 2, the requester's connection).
void MpLobbyGames::OpenConnectionRequest(uint8_t type, const MpLobbyPlayerView& who, int joinClient,
                                          const MpBasePeerID& peerId)
{
  m_request = _MpSystemConnectionRequest();
  m_request.type = type;
  snprintf(m_request.name, sizeof(m_request.name), "%.19s", who.name);
  snprintf(m_request.country, sizeof(m_request.country), "%.3s", who.country);
  m_request.platform = who.platform;
  m_request.joinClient = joinClient;
  m_request.peerId = peerId;
  m_request.tableId = who.tableId;
  m_request.userId = who.userId;
  m_request.deadline = m_owner->LobbyNow() + kRequestSeconds;
  m_owner->LobbySetLoginStatus(3);
  m_owner->LobbyPlaySound(MP_SOUND_INCOMING_REQUEST);
  m_owner->LobbyWakeUp();
  LOBBY_LOG("Showing popup message for join %s", type == 1 ? "invite" : "request");
  m_owner->LobbyFlagPlayersListChanged();
  m_owner->LobbySendPlayersDetails();
}

void MpLobbyGames::ClearConnectionRequest()
{
  m_request = _MpSystemConnectionRequest();
  if (m_owner->LobbyLoginStatus() == 3)
    m_owner->LobbySetLoginStatus(2);
  m_owner->LobbySendPlayersDetails();
}

bool MpLobbyGames::SendJoinResultToPeer(const MpBasePeerID& to, uint16_t toTable, uint16_t toUser, int result)
{
  LobbyBytes m = LobbyBuildJoinResult(
    {toUser, toTable, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), uint8_t(result)});
  MpBasePeerID id = to;
  return MpBaseSendMessageFromPeerToPeer(m_owner->LobbyPeerSlot(), &id, m.data(), uint32_t(m.size()), 1, 0);
}

bool MpLobbyGames::DoAcceptOrRejectCurrentConnectionRequest()
{
  if (!m_request.type)
  {
    LOBBY_LOG("Request is not on anymore.");
    return false;
  }
  const bool accept = m_answerAccept;
  const bool automatic = m_answerAutomatic;
  const int rejectReason = automatic ? LOBBY_JOIN_NOT_ANSWERED : LOBBY_JOIN_REJECTED;

  if (MpBaseIsPeerIDOk(&m_request.peerId))
  {
    // A join request to this host.
    const char* problem = !m_owner->LobbyHasUserInfo() || !m_created || m_game.numPlayers < 1 ? "Problem"
                          : m_request.type != 2 ? "Invalid request type"
                          : m_joined            ? "Join request but joined game."
                                                : nullptr;
    if (problem)
    {
      DebugError(ENG_FN, "%s [%d][%d]", problem, int(m_request.type), int(m_created));
      // A request that can no longer be carried out is dropped once its automatic answer fails,
      // rather than retried on every tick.
      if (automatic)
      {
        SendJoinResultToPeer(m_request.peerId, m_request.tableId, m_request.userId, LOBBY_JOIN_INTERNAL);
        ClearConnectionRequest();
      }
      return false;
    }
    int result = accept ? LOBBY_JOIN_ACCEPTED : rejectReason;
    int gp = GamePlayerIndex(m_request.tableId, m_request.userId);
    if (accept)
    {
      if (m_request.tableId == m_owner->LobbyOwnTableId() && m_request.userId == m_owner->LobbyOwnUserId())
        result = LOBBY_JOIN_INTERNAL;
      else if (FindPlayer(m_request.tableId, m_request.userId) < 0)
      {
        DebugError(ENG_FN, "Got a join accept from an unknown player [%u:%u].", unsigned(m_request.tableId),
                   unsigned(m_request.userId));
        result = LOBBY_JOIN_INTERNAL;
      }
      else if (gp < 0 && m_game.numPlayers >= m_owner->LobbyMaxPlayers())
        result = LOBBY_JOIN_FULL;
      else if (gp >= 0)
      {
        const int s = m_game.players[gp].status;
        if (!(s == 2 || s == 3 || s == 5 || s == 9) || m_game.numPlayers > m_owner->LobbyMaxPlayers())
        {
          DebugError(ENG_FN, "Player [%u:%u] already in lobby game with status [%d].", unsigned(m_request.tableId),
                     unsigned(m_request.userId), s);
          result = LOBBY_JOIN_INTERNAL;
        }
      }
    }
    if (result == LOBBY_JOIN_ACCEPTED)
    {
      if (gp < 0)
        gp = m_game.numPlayers++;
      _MpSystemLobbyGamePlayer& p = m_game.players[gp];
      p = _MpSystemLobbyGamePlayer();
      p.tableId = m_request.tableId;
      p.userId = m_request.userId;
      p.status = MP_GP_CONNECTED;
      p.result = LOBBY_JOIN_ACCEPTED;
      p.peerId = m_request.peerId;
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_MADE);
      m_owner->LobbyGoToListScreen();
      TellKrServerOurGameHasBeenUpdated();
    }
    LOBBY_LOG("(Join1) Sending accept/reject [%d] join message back to joining player", result);
    SendJoinResultToPeer(m_request.peerId, m_request.tableId, m_request.userId, result);
    ClearConnectionRequest();
    if (result == LOBBY_JOIN_ACCEPTED)
      FlagGameDetailsChanged();  // after the result, so that the guest knows the game when the details come
    return result == LOBBY_JOIN_ACCEPTED;
  }

  // An invitation to this player.
  const int jc = m_request.joinClient;
  if (jc < 0 || jc >= m_numJoinClients || !MpBaseIsPeerIDOk(&m_joinClients[jc].peerId))
  {
    DebugError(ENG_FN, "Bad join client number [%d, %d]", jc, m_numJoinClients);
    ClearConnectionRequest();
    return false;
  }
  const int result = accept ? LOBBY_JOIN_ACCEPTED : rejectReason;
  LOBBY_LOG("(Join1) Sending accept/reject [%d] join message back to host", result);
  SendJoinResultToPeer(m_joinClients[jc].peerId, m_joinClients[jc].tableId, m_joinClients[jc].userId, result);
  ClearConnectionRequest();
  return UpdatePlayerAfterJoinResponse(accept, automatic, jc);
}

bool MpLobbyGames::UpdatePlayerAfterJoinResponse(bool accept, bool automatic, int n)
{
  if (n < 0 || n >= m_numJoinClients)
  {
    DebugError(ENG_FN, "Bad join client number [%d, %d]", n, m_numJoinClients);
    return false;
  }
  _MpSystemLobbyJoinClient& jc = m_joinClients[n];
  if (m_created)
  {
    DebugError(ENG_FN, "Should not get here <%d>", n);
    return false;
  }
  if (!accept)
  {
    RemoveJoinClient(n, automatic ? LOBBY_JOIN_NOT_ANSWERED : LOBBY_JOIN_REJECTED);
    return true;
  }
  if (jc.connectionType < 0 || jc.connectionType > 5 || !MpBaseIsPeerIDOk(&jc.peerId))
  {
    DebugError(ENG_FN, "Join client %d not setup (connect type %d)", n, jc.connectionType);
    return false;
  }
  if (m_joined)
  {
    const int me = GamePlayerIndex(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
    if (me <= 0)
    {
      LOBBY_LOG("%s", me < 0 ? "Could not find ourself in player list." : "Found ourself as the host in player list.");
      RemoveJoinClient(n, LOBBY_JOIN_INTERNAL);
      return false;
    }
    m_game.players[me].status = MP_GP_CONNECTED;
    m_game.players[me].result = LOBBY_JOIN_ACCEPTED;
    m_game.players[me].connectionType = jc.connectionType;
    m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_MADE);
    LOBBY_LOG("Joined host's game (A) [%d].", jc.connectionType);
  }
  else
  {
    m_game = _MpSystemLobbyGame();
    m_game.numPlayers = 2;
    m_game.players[1].tableId = m_owner->LobbyOwnTableId();
    m_game.players[1].userId = m_owner->LobbyOwnUserId();
    m_game.players[1].status = MP_GP_CONNECTED;
    m_game.players[1].result = LOBBY_JOIN_ACCEPTED;
    MpBaseSetPeerIDFromPeer(&m_game.players[1].peerId, m_owner->LobbyPeerSlot());
    m_joined = true;
    LOBBY_LOG("Joined host's game (B).");
  }
  _MpSystemLobbyGamePlayer& host = m_game.players[0];
  host.tableId = jc.tableId;
  host.userId = jc.userId;
  host.status = MP_GP_HOST;
  host.result = LOBBY_JOIN_ACCEPTED;
  host.connectionType = jc.connectionType;
  host.peerId = jc.peerId;
  char text[32] = "";
  MpNetAddressToText(jc.attempt, false, text, sizeof(text));
  snprintf(m_game.hostAddress, sizeof(m_game.hostAddress), "%s", jc.attempt.ip ? text : "");
  m_game.hostPort = jc.attempt.port;
  LOBBY_LOG("Client joined to %s:%u.", m_game.hostAddress, unsigned(m_game.hostPort));
  jc = _MpSystemLobbyJoinClient();
  if (n == m_numJoinClients - 1)
    --m_numJoinClients;
  m_owner->LobbyGoToListScreen();
  m_owner->LobbyFlagGameDetailsChanged();
  RequestGameDetails(true);
  m_owner->LobbySendPlayersDetails();
  return true;
}

// ================================================================================================
// 8. Removal and disconnection

void MpLobbyGames::RemoveJoinClient(int n, int result)
{
  if (n < 0 || n >= m_numJoinClients)
  {
    DebugError(ENG_FN, "Bad join client num %d", n);
    return;
  }
  _MpSystemLobbyJoinClient& jc = m_joinClients[n];
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (peer && jc.state == 3)
    peer->CancelConnectionAttempt(jc.attempt);
  // The host's connection stays when the guest's game lives on it (its game player holds the same peer).
  const bool gameUsesIt = MpBaseIsPeerIDOk(&jc.peerId) && m_game.numPlayers > 0 &&
                          m_game.players[0].peerId.guid == jc.peerId.guid && result == 0;
  if (MpBaseIsPeerIDOk(&jc.peerId) && !gameUsesIt)
  {
    LOBBY_LOG("Destroying join client cs %d (result %d)", n, result);
    ForgetProven(jc.peerId.guid);
    MpBaseDisconnectPeerFromPeer(m_owner->LobbyPeerSlot(), &jc.peerId, 0);
  }
  jc = _MpSystemLobbyJoinClient();
  if (n == m_numJoinClients - 1)
    --m_numJoinClients;
}

void MpLobbyGames::DisconnectGamePlayers(int result)
{
  if (m_request.type)
    ClearConnectionRequest();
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
  const int status = p.status;
  MpBaseResetPeerID(&p.peerId, 0);
  SetGamePlayerFailed(gp, LOBBY_JOIN_INTERNAL);
  m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
  if (status == MP_GP_CONNECTED)
    LOBBY_LOG("Got disconnect for joined player %d.", gp);
  else if (gp == 0 && status == MP_GP_HOST)
  {
    LOBBY_LOG("Got disconnected by host.");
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
