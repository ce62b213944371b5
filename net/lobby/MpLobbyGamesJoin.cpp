// MpLobbyGamesJoin.cpp - joining a lobby game (see MpLobbyGames.h): the game players' join steps,
// the join clients and their address search with hole punching, NAT punch-through results. The external
// handshake is MpLobbyGamesHandshake.cpp, the connection request MpLobbyGamesConnect.cpp, removal and
// disconnection MpLobbyGamesRemoval.cpp.
//
// Index
//   1. Entering a game, free-to-join tests
//   2. Game players' join steps (JoinTick2) and hole punching (C)
//   3. Join clients: the address search (JoinTick1) and hole punching (B)
//   4. Incoming lobby messages of joining (87, 88, 93, 94) and hole punching (A)
//   5. NAT punch-through results
#include "MpLobbyGames.h"
#include "MpLobbyGamesJoinParts.h"

#include "EngDebug.h"
#include "MpNatPunchthrough.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


// ================================================================================================
// 1. Entering a game, free-to-join tests

bool MpLobbyGames::IsFreeToJoin(bool log)
{
  // The conditions are tested from top to bottom and the first that holds supplies the reason, so
  // a player who is logged out and also hosts a game is logged as "Not logged in". A null reason
  // means free to join.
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

// Host-side counterpart of IsFreeToJoin: it needs m_created, which that test refuses. The last
// condition keeps a seat open for the newcomer: with a maximum of 4, a game of 3 passes and a game
// of 4 does not.
bool MpLobbyGames::CanAcceptJoin()
{
  return m_owner->LobbyIsLoggedIn() && m_created && !m_joined && !m_starting && !m_request.type &&
         m_owner->LobbyLoginStatus() == 2 && m_game.numPlayers < m_owner->LobbyMaxPlayers();
}

// Enters the game locally: the listed game is copied to m_game with our own entry appended in
// status MP_GP_NEW, and JoinTick2 does the network part from there. True does not prove that a
// game was entered, since a full game also returns true after its status text; m_joined tells the
// difference.
bool MpLobbyGames::JoinGame(int index)
{
  if (!IsFreeToJoin(true))
  {
    // While a request is on, the refusal is silent here, apart from the line IsFreeToJoin has
    // logged.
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
  // Entry 0 of a game is its host. The later steps look the host up in the player list by table
  // and user id for its name and candidate addresses, so a game whose host is not listed is
  // refused before any state changes.
  if (FindPlayer(g.players[0].tableId, g.players[0].userId) < 0)
  {
    DebugError(ENG_FN, "Cannot find host %u>%u in player list", unsigned(g.players[0].tableId),
               unsigned(g.players[0].userId));
    return false;
  }
  m_joined = true;
  m_game = g;
  m_game.hosted = 0;
  // The post-increment appends: with 2 players listed, our entry goes to index 2 and numPlayers
  // becomes 3. The test against LobbyMaxPlayers has to stay ahead of this line, as nothing here
  // checks the index.
  _MpSystemLobbyGamePlayer& me = m_game.players[m_game.numPlayers++];
  // Resetting first clears whatever status, result or times the copied game held in this slot.
  me = _MpSystemLobbyGamePlayer();
  me.tableId = m_owner->LobbyOwnTableId();
  me.userId = m_owner->LobbyOwnUserId();
  // Without a peer id of our own the entry is marked unassigned and the join still goes on,
  // because as a joiner JoinTick2 tests the host's peer id, not ours.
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
  // LOBBY_JOIN_NO_CONNECTION has no case here and would get the default text; ProcessJoinResult
  // sends that result to TellNoConnection, which can name the routers and the port.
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

// Port 0 means that no port is known, which selects the text without a number. The host name goes
// in twice, and snprintf cuts the result at 159 characters, so a long name shortens the text and
// cannot overrun the buffer.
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

// Compares two views of the same player: if both show the same IP but different ports, the router
// gave each destination its own port. Ports 40001 and 40777 on one IP give true; equal ports, a
// port of 0, a missing address or two different IPs give false, as they prove nothing.
bool MpLobbyRouterChangesPorts(const MpLobbyPlayerView& player)
{
  return player.stunIp && player.netIp && player.stunIp[0] && std::strcmp(player.stunIp, player.netIp) == 0 &&
         player.stunPort != 0 && player.netPort != 0 && player.stunPort != player.netPort;
}

// Expects at least one of the two flags to be set, as TellNoConnectionTo ensures: with both false
// the last branch would blame the other player's router.
std::string MpLobbyPortsChangeText(const char* other, bool ours, bool theirs)
{
  char text[320];
  if (ours && theirs)
    snprintf(text, sizeof(text),
             "No connection to %s: both routers change their ports for every address (symmetric NAT), so no way "
             "through them was found. Port forwarding or UPnP on either router may help.",
             other);
  else if (ours)
    snprintf(text, sizeof(text),
             "No connection to %s: your router changes its ports for every address (symmetric NAT), so no way "
             "through it was found. Port forwarding or UPnP on your router may help.",
             other);
  else
    snprintf(text, sizeof(text),
             "No connection to %s: %s's router changes its ports for every address (symmetric NAT), so no way "
             "through it was found. Port forwarding or UPnP on %s's router may help.",
             other, other, other);
  return text;
}

// Takes the name, port and router behaviour from the player list. A player who has already left
// the list has none of these, so the text then stays general. The joining flag is true when we are
// the joiner and the other side is the host.
void MpLobbyGames::TellNoConnection(uint16_t tableId, uint16_t userId, bool joining)
{
  const int index = FindPlayer(tableId, userId);
  if (index < 0)
  {
    m_owner->LobbySetStatusText(joining ? "No connection to the host through the routers."
                                        : "No connection to the joining player through the routers.");
    return;
  }
  const MpLobbyPlayerView other = m_owner->LobbyPlayer(index);
  TellNoConnectionTo(other.name, MpLobbyRouterChangesPorts(other), other.playerPort, joining);
}

// Works on plain values and not on a list entry, so WatchJoinSearchTick can report a player by a
// name saved earlier. A router that changes its ports takes precedence as the reason; the port to
// forward is named only to a joiner, and only when neither router does that.
void MpLobbyGames::TellNoConnectionTo(const char* other, bool theirs, uint16_t port, bool joining)
{
  const int own = FindPlayer(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
  const bool ours = own >= 0 && MpLobbyRouterChangesPorts(m_owner->LobbyPlayer(own));
  if (ours || theirs)
  {
    LOBBY_LOG("No connection to %s: %s change ports for every address.", other,
              ours && theirs ? "both routers" : ours ? "our router" : "their router");
    m_owner->LobbySetStatusText(MpLobbyPortsChangeText(other, ours, theirs).c_str());
  }
  else if (joining)
    m_owner->LobbySetStatusText(MpLobbyNoConnectionText(other, port).c_str());
  else
  {
    const std::string text = std::string("No connection to ") + other + " through the routers.";
    m_owner->LobbySetStatusText(text.c_str());
  }
}

// Marks the entry and leaves it in the list, so the failure can still be shown. JoinTick2 removes
// it once kRemoveAfterSeconds have passed since failureTime.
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

// Closes the gap by shifting later entries down, which keeps their order and keeps the host at
// index 0 unless the host itself is removed. The index is not checked, so callers must pass a
// valid one, and indices or references taken earlier may now mean another player. Removing 1 of 3
// moves entry 2 to index 1, clears slot 2 and leaves numPlayers at 2.
void MpLobbyGames::RemoveGamePlayer(int gp)
{
  LOBBY_LOG("Removing game player %d", gp);
  for (int i = gp; i + 1 < m_game.numPlayers; ++i)
    m_game.players[i] = m_game.players[i + 1];
  m_game.players[--m_game.numPlayers] = _MpSystemLobbyGamePlayer();
}

// Moves the entries of m_game through NEW, NAT_PT, JOIN_INIT and CONNECTING_1; ProcessJoinResult
// sets CONNECTED or FAILED, and failed entries are removed here in the end. A call makes at most
// one status change and then returns true. False means that no entry had a step due, although a
// hole punching round may have been sent.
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
      // Punch-through is optional: without a client the entry goes straight to the join request,
      // and the address search can still try the other candidates.
      if (!nat)
      {
        LOBBY_LOG("No NAT PT client. Skipping...");
        p.status = MP_GP_JOIN_INIT;
        return true;
      }
      // The two ends of a join open their routers towards each other: the host towards the joining
      // player's entry, the joiner towards entry 0, whichever entry is being stepped.
      const _MpSystemLobbyGamePlayer& target = m_created ? p : m_game.players[0];
      if (!MpBaseIsPeerIDOk(&target.peerId))
      {
        LOBBY_LOG("GP peer_id for P%d is not ok.", i);
        SetGamePlayerFailed(i, LOBBY_JOIN_INTERNAL);
        m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
        return true;
      }
      // The facilitator is reached at the lobby server's address, with just the port replaced.
      MpNetSystemAddress facilitator = m_owner->LobbyServerAddress();
      facilitator.port = MP_NATPT_SERVER_PORT;
      LOBBY_LOG("Opening NAT of player %d", i);
      // A successful call only starts the attempt. ProcessNatPTMessage moves the entry on when the
      // result arrives, and the deadline does so if none comes. Both lead to MP_GP_JOIN_INIT, so a
      // failed punch-through does not end the join.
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
      // Entry 0 is the host, which has no one to join, so it may not reach this step; nor may an
      // entry while we are neither hosting nor joined.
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
        // In this message the user id precedes the table id, whereas LobbyBuildJoinForward takes
        // the table id first. Both are plain numbers, so a swapped pair would compile and name the
        // wrong player. The leading 1 marks the request as coming from the host.
        KRsLobbyJoinRequestMsg r{1, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), p.userId, p.tableId};
        sent = m_owner->LobbySendToServer(LobbyBuildJoinRequest(r));
        if (!sent)
          DebugError(ENG_FN, "Could not send message to server");
      }
      else if (ourEntry)
      {
        LOBBY_LOG("Sending join request to ourself.");
        // The joiner sends nothing at this point: it hands a request with fromHost 0 to its own
        // ProcessJoinRequest, which sets up the join client that JoinTick1 then runs.
        KRsLobbyJoinRequestMsg r{0, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), m_game.players[0].userId,
                                 m_game.players[0].tableId};
        sent = ProcessJoinRequest(r, true);
        if (!sent)
          DebugError(ENG_FN, "Interal join request failed");
      }
      else
      {
        // The entry of another joiner is not ours to advance. It stays as it is until
        // ProcessJoinResult receives that player's result.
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
        // The text has to name the far end: the joining player when we host, the host when we
        // join.
        const _MpSystemLobbyGamePlayer& other = m_created ? p : m_game.players[0];
        TellNoConnection(other.tableId, other.userId, !m_created);
        return true;
      }
      // While the connection is awaited, a round of punching goes out every kPunchInterval,
      // through the server and straight to the candidate addresses. Outgoing datagrams are what
      // make a router let the other side's datagrams in.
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
        // The game ends when its list is empty, when the host's entry was the one removed, or when
        // a joiner is left with a single entry. For example, a joiner whose own entry fails in a
        // game of two drops to 1 player and leaves through EndGameCB.
        if (m_game.numPlayers == 0 || wasHost || (m_joined && m_game.numPlayers < 2))
          EndGameCB();
        else
          FlagGameDetailsChanged();
        // The loop must not go on after a removal: the entries have shifted, so p now refers to a
        // different player or a cleared slot.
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
  // Only the table ids are compared, so any target at our own table counts as ourselves and gets
  // nothing, neither through the server nor directly.
  if (targetTableId == m_owner->LobbyOwnTableId())
  {
    DebugError(ENG_FN, "(%s) From and to table ids the same [%d].", m_owner->LobbyName(), int(targetTableId));
    return;
  }
  const LobbyBytes forward = LobbyBuildJoinForward(
    {m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId(), targetTableId, targetUserId});
  if (toServer)
    m_owner->LobbySendToServer(forward);
  // A null candidate list asks for the server message alone. JoinTick1 calls it this way, since
  // its own connection attempts already send to the addresses.
  if (!c)
    return;
  MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer();
  if (!peer)
    return;
  const std::vector<uint8_t> datagram = MpLobbyMakePunchDatagram(forward);
  // Remembers the addresses served in this round. Search kinds can differ and still lead to the
  // same address, for example when the punched address equals a listed candidate, and one datagram
  // is enough for each.
  MpNetSystemAddress sent[MP_LOBBY_NUM_SEARCH_KINDS + 1];
  int numSent = 0;
  // Kinds count from 1. Kind 1 is the address that NAT punch-through found, looked up by the
  // target's guid on each round because it may arrive while punching is under way; the other kinds
  // come from the candidates passed in.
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
    // m_punchesSent counts the datagrams the peer accepted for sending, not those that arrived.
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
  // Each slot runs its own search: 1 starts it, 2 begins an attempt for the current kind, 3 waits
  // for it, 4 and 6 lead on to the next kind, 5 and 7 lead from the connection to the handshake,
  // and 0 is a free slot. A state change returns true at once, while continue means that this
  // client has nothing due and the next one gets its turn.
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
      jc.deadline = now + kJoinStepSeconds;
      return true;
    case 2: {
      // The connection is sealed from its first datagram with the join's keys: the search waits for the
      // join's secret. Our forwards ask the server for the join; the secret comes with the other side's.
      const LobbyJoinSecret* secret = JoinSecretOf(jc.tableId, jc.userId);
      if (!secret)
      {
        if (now > jc.deadline)
        {
          LOBBY_LOG("JoinClient %d > The join's secret did not come.", n);
          // Setting the last kind makes state 6 end the search at once. No other address could do
          // better, because each attempt needs the secret for its keys.
          jc.kind = MP_LOBBY_NUM_SEARCH_KINDS;
          jc.state = 6;
          return true;
        }
        if (now >= jc.nextPunch)
        {
          jc.nextPunch = now + kPunchInterval;
          DebugInfoTimed(&m_nextJoinInitLog, 1.0, "%s:Lobby > JoinClient %d > Waiting for the join's secret.",
                         m_owner->LobbyName(), n);
          SendJoinForwards(jc.tableId, jc.userId, nullptr, true);
        }
        continue;
      }
      const char* name = "NatPT";
      char natText[16] = "";
      // address already points at natText, so for kind 1 filling that buffer below is enough. For
      // the other kinds MpLobbySearchKind replaces all four values.
      const char* address = natText;
      int cls = MP_ADDR_NATPT;
      uint16_t port = 0;
      bool skip = false;
      if (jc.kind == 1)
      {
        // The punched address is looked up when the attempt begins and not when the client is
        // created, so a punch-through result that came in between still counts.
        const int index = FindPlayer(jc.tableId, jc.userId);
        MpNetSystemAddress punched = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
        if (index >= 0)
          punched = GetNatPTAddress(m_owner->LobbyPlayer(index).guid);
        MpNetAddressToText(punched, false, natText, sizeof(natText));
        port = punched.port;
        // The result is stored among the candidates too, where the calls for later kinds receive
        // it with the other addresses. The 16 bytes fit the longest dotted IPv4 text: 12 digits, 3
        // dots and the terminator.
        snprintf(jc.candidates.address[MP_ADDR_NATPT], 16, "%s", punched.ip ? natText : "");
        jc.candidates.port[MP_ADDR_NATPT] = port;
        skip = punched.ip == 0;
      }
      else
      {
        MpLobbySearchKind(jc.kind, jc.candidates, &name, &cls, &address, &port);
        skip = MpLobbySearchKindIsDuplicate(jc.kind, jc.candidates);
      }
      // A skipped kind is not a failed join: state 6 moves on to the next one. Without a peer
      // every kind ends here, so the search runs through to its normal failure.
      if (skip || !MpLobbyIsTargetAllowed(address, port) || !peer)
      {
        LOBBY_LOG("JoinClient %d > Skipping %s Search.", n, name);
        jc.state = 6;
        return true;
      }
      MpNetSystemAddress to;
      MpNetAddressFromText(address, port, &to);
      // Another connection of this peer (the lobby server's, the facilitator's) keeps its own keys: a
      // host that lists such an address gets no connection there.
      const MpNetGuid held = peer->GetGuidFromSystemAddress(to);
      if (to == m_owner->LobbyServerAddress() || (MpBaseIsGuidOk(&held) && !peer->IsSealed(to)))
      {
        LOBBY_LOG("JoinClient %d > Skipping %s Search: another connection's address.", n, name);
        jc.state = 6;
        return true;
      }
      LOBBY_LOG("JoinClient %d > Searching %s [%s:%u]", n, name, address, unsigned(port));
      // Sealing has to come before Connect, since the first datagram of the attempt must already
      // carry the join's keys.
      peer->SealAddress(to, MpLobbyJoinSealKeys(*secret, true), MpNetSealMode::Always, false);
      const MpNetConnectResult result = peer->Connect(address, port);
      // An attempt already running or a connection already standing is as good as a new start,
      // because state 3 asks for the state of the address and does not care who began it. With any
      // other result the seal is taken off again before the next kind.
      if (result != MP_NET_CONNECTION_ATTEMPT_STARTED && result != MP_NET_ALREADY_CONNECTED_TO_ENDPOINT &&
          result != MP_NET_CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS)
      {
        peer->UnsealAddress(to);
        jc.state = 6;
        return true;
      }
      LOBBY_LOG("JoinClient %d > Starting %s Search.", n, name);
      // The address is kept because state 3 needs it to find the connection, and to cancel and
      // unseal it on a timeout.
      jc.attempt = to;
      jc.connectionType = -1;
      // Kind 2 gets 2 seconds and the other kinds 8, so three kinds that all time out would take
      // about 2 + 8 + 8 = 18 seconds.
      jc.deadline = now + (jc.kind == 2 ? 2.0 : 8.0);
      jc.state = 3;
      return true;
    }
    case 3: {
      const MpNetGuid guid = peer ? peer->GetGuidFromSystemAddress(jc.attempt) : MP_NET_UNASSIGNED_GUID;
      // The connection is found by polling: the guid behind the address becomes known with the
      // connection, and it is stored as the peer id that the handshake is sent to.
      if (peer && MpBaseIsGuidOk(&guid) && peer->GetConnectionState(guid) == MP_NET_IS_CONNECTED)
      {
        jc.connectionType = MpLobbySearchKindClass(jc.kind);
        MpBaseSetPeerIDFromGuid(&jc.peerId, guid);
        LOBBY_LOG("JoinClient %d > connected (kind %d).", n, int(jc.kind));
        jc.state = 5;
        // The handshake (state 7) starts at once, or as soon as the join's secret comes.
        jc.nextHello = now;
        // The deadline field is used again: from here on it limits the handshake of state 7, no
        // longer the connection attempt.
        jc.deadline = now + kJoinStepSeconds;
        if (m_created)
          DebugError(ENG_FN, "(%s) Join Client %d > Not joining or inviting", m_owner->LobbyName(), n);
        return true;
      }
      if (now > jc.deadline)
      {
        LOBBY_LOG("JoinClient %d > kind %d timeout.", n, int(jc.kind));
        if (peer)
        {
          // Cancelling and unsealing belong together, otherwise the abandoned address would keep
          // the keys of this join.
          peer->CancelConnectionAttempt(jc.attempt);
          peer->UnsealAddress(jc.attempt);
        }
        jc.state = 4;
        return true;
      }
      if (now >= jc.nextPunch)
      {
        jc.nextPunch = now + kPunchInterval;
        // The server turns this forward into a PEER_JOIN for the other side, whose ProcessPeerJoin
        // answers with datagrams that open its router towards us while our attempt is still
        // running.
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
      // With kinds left, the next one starts from state 2. After the last one the kind returns to
      // 0, and a search we began ourselves reports its failure and gives up its client.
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
        // Entry 0 is the host, so only an index above 0 can be our own entry as a joiner.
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
      // A failed send ends the join only when the secret is known. Without a secret there is
      // nothing to prove yet, so the client waits and asks again until the deadline.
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
      // After a hello went out, the next one follows in kHelloInterval; while the secret is
      // missing, the pace is that of the forwards, kPunchInterval.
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
  // Serves two callers: a host's request through the server (fromHost 1) and our own from
  // JoinTick2 (internal, fromHost 0). The reason stays 0 as long as nothing objects, and each
  // later check runs only while it is 0, so the first objection is the one reported.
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
    // Our own entry is already counted here, hence the test for more than the maximum: with a
    // maximum of 4, a game of 4 including us passes and 5 is refused.
    LOBBY_LOG("(Join1) Too many players in game [%d][%d]", m_game.numPlayers, m_owner->LobbyMaxPlayers());
    reason = LOBBY_JOIN_FULL;
  }
  if (internal)
  {
    // In our own request the sender is ourselves, so the side to connect to is taken from entry 0,
    // the host.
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
    // Both fields must be 0 for a slot to be free. The kind alone would not do, because a finished
    // search sets it to 0 while its state is 7.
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
      // The refusal goes back to the requester, so the request's sender becomes the addressee of
      // the result. An internal request needs no message: the false return makes JoinTick2 fail
      // our entry.
      m_owner->LobbySendToServer(LobbyBuildJoinResult(
        {msg.senderUserId, msg.senderTableId, msg.targetUserId, msg.targetTableId, uint8_t(reason)}));
    }
    else
      LOBBY_LOG("(Join1) Join failed (internal) [reason:%d]", reason);
    return false;
  }
  _MpSystemLobbyJoinClient& jc = m_joinClients[slot];
  // Resetting the slot drops the peer id, the answer and the timers of its previous use, which
  // state 7 would otherwise take for this join's. Kind 1 in state 1 then lets JoinTick1 begin with
  // the punched address.
  jc = _MpSystemLobbyJoinClient();
  jc.kind = 1;
  jc.state = 1;
  jc.invited = msg.fromHost;
  jc.tableId = otherTable;
  jc.userId = otherUser;
  jc.candidates = MpLobbyCandidatesFromPlayer(m_owner->LobbyPlayer(index));
  // This is one past the highest slot used, not a count of active clients: using slot 2 makes it
  // at least 3. JoinTick1 looks at no slot beyond it.
  m_numJoinClients = std::max(m_numJoinClients, slot + 1);
  LOBBY_LOG("(Join1) Created join client %d for opp %d (game creator: %d)", slot, index, int(m_created));
  return true;
}

// The answering half of hole punching: the other side's forward reaches us as a PEER_JOIN, and we
// send datagrams to the addresses it names so that our router lets its attempts in. On the way the
// message may bring the join's secret, and on the host it feeds the search watch.
void MpLobbyGames::ProcessPeerJoin(const KRsPeerJoinMsg& msg)
{
  DebugInfoTimed(&m_nextPeerJoinLog, 1.0, "%s:Lobby > Got PEER_JOIN from %u>%u.", m_owner->LobbyName(),
                 unsigned(msg.tableId), unsigned(msg.userId));
  // A secret is kept only for someone in the player list, under the same table and user id with
  // which JoinTick1 asks for it.
  if (msg.hasSecret && FindPlayer(msg.tableId, msg.userId) >= 0)
    KeepJoinSecret(msg.tableId, msg.userId, msg.secret);
  // The other side of a join the lobby relayed may connect to this peer from the addresses it names.
  if (MpNetPeer* peer = m_owner->LobbyPeerSlot()->GetRakPeer())
    for (const MpNetSystemAddress& from : MpLobbyPeerJoinTargets(msg, true))
      peer->Expect(from.ip, MP_LOBBY_EXPECT_MS);
  const int gp = GamePlayerIndex(msg.tableId, msg.userId);
  if (m_created && gp < 0)
  {
    // The host watches the search (WatchJoinSearchTick); the forwards of a search that found its way
    // (its join request came) are no news while they still come.
    const double seen = m_owner->LobbyNow();
    const bool sameSearch = m_searchWatch.tableId == msg.tableId && m_searchWatch.userId == msg.userId;
    if (sameSearch && m_searchWatch.found && seen < m_searchWatch.lastPeerJoin + kSearchQuietSeconds)
      m_searchWatch.lastPeerJoin = seen;
    else
    {
      // A new watch begins if none is on, if another player is searching, or if a search that had
      // succeeded went quiet and starts again. A search still under way keeps its watch and only
      // has its time renewed below.
      if (!m_searchWatch.on || !sameSearch || m_searchWatch.found)
      {
        m_searchWatch = JoinSearchWatch{msg.tableId, msg.userId};
        const int index = FindPlayer(msg.tableId, msg.userId);
        const MpLobbyPlayerView searching = index >= 0 ? m_owner->LobbyPlayer(index) : MpLobbyPlayerView();
        // The name and the router's behaviour are copied now, because the player may have left the
        // list by the time the watch runs out.
        snprintf(m_searchWatch.name, sizeof(m_searchWatch.name), "%s",
                 index >= 0 && searching.name[0] ? searching.name : "the joining player");
        m_searchWatch.routerChangesPorts = index >= 0 && MpLobbyRouterChangesPorts(searching);
      }
      m_searchWatch.on = true;
      m_searchWatch.lastPeerJoin = seen;
    }
  }
  if (gp >= 0)
  {
    const int status = m_game.players[gp].status;
    // For someone in our game, punching helps only while the join is open: a joiner answers the
    // host, and an entry in CONNECTING_1 is answered on either side. Other statuses are ignored.
    const bool answer = (status == MP_GP_HOST && m_joined) || status == MP_GP_CONNECTING_1;
    if (!answer)
    {
      LOBBY_LOG("          Ignoring PEER_JOIN as status is %d.", status);
      return;
    }
  }
  const double now = m_owner->LobbyNow();
  // The first message only starts the timer, and datagrams follow with a message that comes at
  // least kPunchInterval later. The timer is shared by all senders, so it limits the total rate
  // and not the rate per player.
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
  // The server gets our forward if the sender is in our game or if we host. A searching joiner
  // depends on it, since the secret reaches that side with our forwards.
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

// Each PEER_JOIN renews lastPeerJoin, so silence for kSearchQuietSeconds means that the search has
// stopped. The watch is switched off before anything else is decided, which limits the message to
// one per search.
void MpLobbyGames::WatchJoinSearchTick(double now)
{
  if (!m_searchWatch.on || now < m_searchWatch.lastPeerJoin + kSearchQuietSeconds)
    return;
  m_searchWatch.on = false;
  // An open request, or the player's entry in the game, means that the search led to a join, and
  // then there is no failure to tell.
  if (!m_created || m_request.type || GamePlayerIndex(m_searchWatch.tableId, m_searchWatch.userId) >= 0)
    return;
  LOBBY_LOG("The join search of %u>%u ended without a connection.", unsigned(m_searchWatch.tableId),
            unsigned(m_searchWatch.userId));
  TellNoConnectionTo(m_searchWatch.name, m_searchWatch.routerChangesPorts, 0, false);
}

// True means that the message was dealt with, which includes dropping or ignoring it; false is
// left for an empty message and for codes not handled here. The sender is checked before any
// content is read.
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
  // Once the game is starting, lobby traffic can no longer change its players; external messages,
  // which come from players directly, still pass.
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
      // Three things must hold: the named player is listed, the listed guid is that of the actual
      // sender, and the sender has proven itself for these ids. Otherwise one peer could report a
      // result in another player's name.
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

// The result can concern us in three ways: as the joiner whose request was answered, as the host
// told how a player's join went, or as a member of the game who sees the result of someone else.
// The first two need the message to be addressed to us.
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
      // Both entries fail, ours with LOBBY_JOIN_HOST_GONE and the host's with the actual result.
      // When JoinTick2 later removes the host's entry, that ends the game on our side.
      SetGamePlayerFailed(me, LOBBY_JOIN_HOST_GONE);
      SetGamePlayerFailed(0, result);
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_FAILED);
      m_owner->LobbyFlagGameDetailsChanged();
      // The game leaves the joiner's screen in a few seconds: the status line says why.
      if (result == LOBBY_JOIN_NO_CONNECTION)
        TellNoConnection(m_game.players[0].tableId, m_game.players[0].userId);
      else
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
      // The time is set for accepted players too, where it does no harm: JoinTick2 reads
      // failureTime in status MP_GP_FAILED only.
      m_game.players[gp].failureTime = m_owner->LobbyNow();
      FlagGameDetailsChanged();
      TellKrServerOurGameHasBeenUpdated();
      m_owner->LobbyPlaySound(result == LOBBY_JOIN_ACCEPTED ? MP_SOUND_CONNECTION_MADE : MP_SOUND_CONNECTION_FAILED);
      if (result == LOBBY_JOIN_NO_CONNECTION)
        TellNoConnection(msg.senderTableId, msg.senderUserId, false);
      return;
    }
    DebugError(ENG_FN, "join result but not joining or hosting game.");
    return;
  }
  // The result is between other players, so it just updates the sender's entry if that player is
  // in our game.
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
  // There is one entry per guid: a newer result replaces the address, so GetNatPTAddress can
  // return its first match.
  for (MpLobbyNatPTEntry& e : m_natEntries)
    if (e.guid == guid)
    {
      e.address = address;
      return true;
    }
  m_natEntries.push_back({guid, address});
  return true;
}

// Returns the unassigned address when nothing was found for the guid; the callers recognise that
// by an ip of 0.
MpNetSystemAddress MpLobbyGames::GetNatPTAddress(const MpNetGuid& guid) const
{
  for (const MpLobbyNatPTEntry& e : m_natEntries)
    if (e.guid == guid)
      return e.address;
  return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
}

// Handles both directions of punch-through. For attempts we asked for, success and failure alike
// let the waiting entry go on to the join request; a success also stores the address for search
// kind 1.
void MpLobbyGames::ProcessNatPTMessage(const MpNetPacket& packet)
{
  if (packet.length < 1)
    return;
  const uint8_t id = packet.data[0];
  MpNetGuid guid = packet.guid;
  uint8_t asked = 0;
  // The range test relies on these message ids being consecutive. They all report a failure of an
  // attempt of ours, and the player meant is read from the message body, replacing the guid of the
  // packet's sender.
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
    // The second byte tells whether we asked for the attempt (1) or the other side did, hence the
    // length check before it.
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
    // The other side's attempt also ends our wait when it fails, while its success only stores the
    // address and leaves our own attempt running.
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
  // A result can come after the deadline in JoinTick2 has already moved the entry on. It is
  // dropped then, since setting MP_GP_JOIN_INIT again would send a second join request.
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
