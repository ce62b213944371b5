// MpPreGameMessages.cpp - the pre-game control's send primitives, its receive loop and the server's and
// the client's message handlers (MpPreGameControl.h, MpPreGameProtocol.h).
#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kMaxPacketsPerTick = 200;  // a flood cannot freeze the frame
}

// ---- Sending ------------------------------------------------------------------------------------------

bool MpPreGameControl::MessagesSendMessageToServer(uint8_t code, const void* data, uint32_t length, char compress)
{
  static const char* fn = "MpPreGameControl::MessagesSendMessageToServer";
  if (code >= 128)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (length && !data)
  {
    DebugError(fn, "No data [%s]", Name(code));
    return false;
  }
  if (!m_hosting && !MpBaseIsPeerOk(&m_peer))
  {
    DebugError(fn, "Not setup [%s]", Name(code));
    return false;
  }
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> packed;
  char compressed = 0;
  if (compress && length)
  {
    if (!MpPgDeflate(payload, length, &packed))
    {
      DebugError(fn, "Could not compress data [%s]", Name(code));
      return false;
    }
    payload = packed.data();
    length = uint32_t(packed.size());
    compressed = 1;
  }
  if (m_hosting)
  {
    // The host's own player: its handler at once, without the network.
    if (!IncomingMessage(m_localPlayer, true, code, payload, length, compressed))
    {
      DebugError(fn, "Could not send msg %s to ourself.", Name(code));
      return false;
    }
    return true;
  }
  std::vector<uint8_t> message = MpPgBuildMessage(code, MP_PG_TO_SERVER, uint8_t(compressed), payload, length);
  if (!MpBaseSendMessageFromPeerToPeer(&m_peer, &m_serverId, message.data(), uint32_t(message.size()), 1, 0))
  {
    // A host that has gone (its game closed) ends the session: no fault of this side's.
    if (!MpBaseIsPeerIDOk(&m_serverId) || m_peer.peer->GetConnectionState(m_serverId.guid) != MP_NET_IS_CONNECTED)
      DebugInfo("MPPG> Could not send message to server [%s]: the host has gone.", Name(code));
    else
      DebugError(fn, "Could not send message to server [%s].", Name(code));
    return false;
  }
  return true;
}

bool MpPreGameControl::MessagesDoSendMessageFromServerToPlayers(int to, int except, uint8_t code, const void* data,
                                                              uint32_t length)
{
  static const char* fn = "MpPreGameControl::MessagesDoSendMessageFromServerToPlayers";
  if (code >= 128)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (to >= MP_PG_MAX_PLAYERS || (to >= 0 && to >= m_numPlayers))
  {
    DebugError(fn, "Bad pnum %d [%s].", to, Name(code));
    return false;
  }
  if (length && !data)
  {
    DebugError(fn, "No data  [%s].", Name(code));
    return false;
  }
  if (!m_hosting)
  {
    DebugError(fn, "Not setup  [%s].", Name(code));
    return false;
  }
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  auto toOurself = [&]() {
    if (m_left[m_localPlayer])
    {
      DebugNote(1, "Not sending message %s to ourself as we have left the game.", Name(code));
      return true;
    }
    if (!IncomingMessage(m_localPlayer, false, code, payload, length, 0))
    {
      DebugError(fn, "Could not send msg %s to ourself.", Name(code));
      return false;
    }
    return true;
  };
  if (to == m_localPlayer)
    return toOurself();
  if (!MpBaseIsPeerOk(&m_peer))
  {
    DebugError(fn, "No client");
    return false;
  }
  std::vector<uint8_t> message = MpPgBuildMessage(code, MP_PG_TO_PLAYERS, 0, payload, length);
  if (to < 0)
  {
    // The other players first: the host's own player handles the message at once, and what it does
    // (a player marked as left) must not keep the message from that player.
    for (int p = 0; p < m_numPlayers; ++p)
    {
      if (p == except || p == m_localPlayer || m_left[p])
        continue;
      // The peer layer writes its offset into byte 0 and gives it back: one buffer serves every player.
      MpBaseSendMessageFromPeerToPeer(&m_peer, &m_ids[p], message.data(), uint32_t(message.size()), 1, 0);
    }
    if (m_localPlayer == except || m_localPlayer >= m_numPlayers)
      return true;
    return toOurself();
  }
  if (m_left[to])
  {
    DebugNote(1, "Not sending message %s to player %d as player has left.", Name(code), to);
    return false;
  }
  if (!MpBaseSendMessageFromPeerToPeer(&m_peer, &m_ids[to], message.data(), uint32_t(message.size()), 1, 0))
  {
    if (m_watch[to].disconnectedAt > 0)
      DebugNote(1, "MPPG> Could not send message %s to disconnected player %d", Name(code), to);
    else
      DebugError(fn, "Could not send message %s to player %d", Name(code), to);
    return false;
  }
  return true;
}

// ---- Receiving -----------------------------------------------------------------------------------------

int MpPreGameControl::GetPlayerNumberFromGUID(const MpNetGuid& guid, char ownAllowed) const
{
  if (!MpBaseIsGuidOk(&guid))
    return -1;
  if (guid == m_localId.guid)
  {
    if (ownAllowed)
      return m_localPlayer;
    DebugError("MpPreGameControl::GetPlayerNumberFromGUID", "MPPG> Got our own peer data.");
    return -1;
  }
  if (!m_hosting && guid == m_serverId.guid)
    return m_serverPlayer;
  for (int p = 0; p < m_numPlayers && p < MP_PG_MAX_PLAYERS; ++p)
    if (m_ids[p].guid == guid)
      return p;
  char text[32];
  MpNetGuidToText(guid, text, sizeof(text));
  DebugNote(1, "MPPG> Unknown GUID [%s].", text);
  return -1;
}

bool MpPreGameControl::IncomingPacket(const MpNetGuid& from, const uint8_t* data, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingPacket";
  if (!data || length < MP_PG_ENVELOPE || data[0] != MP_PG_MSG_NUM + MP_BASE_MSG_OFFSET)
  {
    DebugNote(1, "MPPG> Unexpected or invalid user message (%d bytes)", int(length));
    return false;
  }
  int sender = GetPlayerNumberFromGUID(from, 0);
  if (sender < 0)
  {
    char text[32];
    MpNetGuidToText(from, text, sizeof(text));
    DebugNote(1, "MPPG> Message received from unknown player [%s].", text);
    return false;
  }
  uint8_t direction = data[2];
  if (direction != MP_PG_TO_SERVER && direction != MP_PG_TO_PLAYERS)
  {
    if (data[1] == 8)
      DebugNote(1, "MPPG> Ignoring MPS START GAME message.");
    else
      DebugNote(1, "MPPG> Unexpected message [%d,%d].", data[1], data[2]);
    return false;
  }
  // Bound to the sender's role: the network brings the host only messages to the server from its
  // clients, and a client only messages to the players from the host.
  bool forServer = direction == MP_PG_TO_SERVER;
  if (forServer ? !m_hosting || sender == m_localPlayer : m_hosting || sender != m_serverPlayer)
  {
    DebugError(fn, "Message %s (dir %d) from player %d refused (hosting %d).", Name(data[1]), direction, sender, m_hosting);
    return false;
  }
  return IncomingMessage(sender, forServer, data[1], data + MP_PG_ENVELOPE, length - uint32_t(MP_PG_ENVELOPE), char(data[3]));
}

bool MpPreGameControl::IncomingMessage(int sender, bool forServer, uint8_t code, const uint8_t* data, uint32_t length,
                                       char compressed)
{
  static const char* fn = "MpPreGameControl::IncomingMessage";
  std::vector<uint8_t> inflated;
  if (compressed)
  {
    // Only a client's avatar part travels compressed, and only while avatars are exchanged; it may not
    // grow past one part.
    size_t limit = forServer && m_avatarsOn ? MpPgMaxInflatedSize(code) : 0;
    if (compressed != 1 || !data || !length || !limit || !MpPgInflate(data, length, limit, &inflated))
    {
      DebugError(fn, "Could not uncompress data [%s from %d].", Name(code), sender);
      return false;
    }
    data = inflated.data();
    length = uint32_t(inflated.size());
  }
  // The host may send the players' details before our initial message has come (its messages are not
  // ordered across the channels): until then the number of players, which the checks need, is unknown.
  if (!forServer && m_waitingForInitial && code != MP_PG_INITIAL_MSG_C)
  {
    if (m_logMessages)
      DebugInfo("MPPG> Ignoring message %s as still waiting for initial message.", Name(code));
    return true;
  }
  int players = m_numPlayers < 0 ? 0 : m_numPlayers;
  if (const char* refusal = MpPgCheckMessage(forServer, code, data, length, players, m_avatarsOn, m_resumeCheckOn))
  {
    DebugError(fn, "%s [%s from %d]", refusal, Name(code), sender);
    return false;
  }
  return forServer ? IncomingMessageForServer(sender, code, data, length)
                   : IncomingMessageForClient(sender, code, data, length);
}

int MpPreGameControl::MessagesGetMessages()
{
  if (!MpBaseIsPeerOk(&m_peer))
  {
    if (!AreOtherPlayersPresent() || m_localPlayer < 0 || m_numPlayers < 0)
      return 0;
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: No client anymore.");
    return -1;
  }
  MessagesTick();
  int result = 0;
  for (int i = 0; i < kMaxPacketsPerTick && m_peer.peer; ++i)
  {
    MpBaseEvent* packet = m_peer.peer->Receive();
    if (!packet)
      break;
    // Handled from a copy: a handler may end the session and with it the peer.
    MpNetGuid from = packet->guid;
    std::vector<uint8_t> bytes(packet->data, packet->data + packet->length);
    m_peer.peer->DeallocatePacket(packet);
    if (bytes.empty())
      continue;
    if (bytes[0] == MP_PG_MSG_NUM + MP_BASE_MSG_OFFSET && bytes.size() >= MP_PG_ENVELOPE)
    {
      if (IncomingPacket(from, bytes.data(), uint32_t(bytes.size())))
        result = 1;
      continue;
    }
    if (bytes[0] >= MP_ID_USER_PACKET_ENUM)
    {
      DebugNote(1, "MPPG> Unexpected or invalid user message (%d)", bytes[0] - MP_BASE_MSG_OFFSET);
      continue;
    }
    int player = -1;
    for (int p = 0; p < m_numPlayers && p < MP_PG_MAX_PLAYERS; ++p)
      if (m_ids[p].guid == from)
        player = p;
    if (!m_hosting && from == m_serverId.guid)
      player = m_serverPlayer;
    switch (bytes[0])
    {
    case MP_ID_CONNECTION_REQUEST_ACCEPTED:
      if (from == m_serverId.guid && m_localDisconnected)
      {
        DebugInfo("MPPG> Local player (%d) reconnected.", m_localPlayer);
        m_localDisconnected = 0;
        m_localDisconnectedAt = m_nextReconnect = 0;
      }
      else
        DebugNote(1, "MPPG> Not expecting a reconnection.");
      break;
    case MP_ID_NEW_INCOMING_CONNECTION:
      if (m_hosting && player >= 0 && player != m_serverPlayer && !m_left[player])
      {
        DebugInfo("MPPG> Player %d reconnected.", player);
        PlayerHasBeenReconnected(player);
      }
      else
      {
        // Nobody this game knows: the connection is closed, so a stranger holds no slot.
        DebugNote(1, "MPPG> Unexpected connect from %d.", player);
        if (player < 0 && m_peer.peer)
          m_peer.peer->CloseConnection(from, true);
      }
      break;
    case MP_ID_DISCONNECTION_NOTIFICATION:
    case MP_ID_CONNECTION_LOST:
      // A lost connection is treated like a goodbye: the player is marked at once.
      DebugInfo("MPPG> Received %s from player %d.", bytes[0] == MP_ID_CONNECTION_LOST ? "connection lost" : "disconnect",
                player);
      if (player < 0)
        DebugNote(1, "Unexpected disconnect %d.", player);
      else if (m_hosting && player != m_serverPlayer)
        APlayerHasBeenDisconnected(player);
      else if (!m_hosting)
      {
        if (player == m_serverPlayer)
          DebugInfo("MPPG> Server has been disconnected.");
        LocalPlayerWasDisconnected();
      }
      result = -1;
      break;
    case MP_ID_NO_FREE_INCOMING_CONNECTIONS:
      DebugInfo("MPPG> The server is full.");
      break;
    default:
      DebugNote(1, "MPPG> Unexpected message (%s)", MpBaseGetMessageIDName(bytes[0]));
      break;
    }
  }
  return result;
}

void MpPreGameControl::TickExternal()
{
  MessagesGetMessages();
  if (m_chat)
    m_chat->Tick();
}

void MpPreGameControl::SetupDoneOnce()
{
  if (!m_setupDone)
    return;
  DebugInfo("MPPG> Game has started ok.");
  void (*done)(char, void*) = m_setupDone;
  m_setupDone = nullptr;
  done(1, m_setupUser);
}

void MpPreGameControl::DeliverGameMessage(char forServer, int sender, const uint8_t* data, uint32_t length)
{
  if (!m_cb.gameMsg)
    DebugError("MpPreGameControl::DeliverGameMessage", "Got mesasge from game but no callback specified.");
  else
    m_cb.gameMsg(this, forServer, sender, data, length, m_cbUser);
}

// ---- The server's handler -------------------------------------------------------------------------------

bool MpPreGameControl::IncomingMessageForServer(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingMessageForServer";
  if (sender < 0 || sender >= MP_PG_MAX_PLAYERS || sender >= m_numPlayers)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  if (!m_hosting)
  {
    DebugError(fn, "Not hosting");
    return false;
  }
  bool fromHostsPlayer = sender == m_localPlayer;
  // A message about a player comes from that player (the host's own player may speak for others: it
  // announces the outcome of votes and departures).
  auto mustBeSender = [&](int p, const char* what) {
    if (p == sender || fromHostsPlayer)
      return true;
    DebugError(fn, "Player num problem (%s) (%d != %d).", what, p, sender);
    return false;
  };
  int8_t p = length ? int8_t(d[0]) : -1;
  switch (code)
  {
  case MP_PG_WANT_INITIAL_MSG_S:
  {
    if (m_logMessages)
      DebugInfo("Sending initial message to player %d.", sender);
    int8_t np = int8_t(m_numPlayers);
    return MessagesSendMessageFromServerToPlayer(sender, MP_PG_INITIAL_MSG_C, &np, 1);
  }
  case MP_PG_PLAYER_IN_MENUS_S:
    if (p != sender)
    {
      DebugError(fn, "Player num problem (pim) (%d != %d).", p, sender);
      return false;
    }
    ServerGotAValidMessageFromClient(sender);
    if (m_logMessages)
      DebugInfo("Server> PLAYER_IN_MENUS: pl %d (%d)", p, sender);
    for (int q = 0; q < m_numPlayers; ++q)
      if (m_details[q].state == 1)
        m_details[q].state = 0;
    return true;
  case MP_PG_WANT_PLAYER_DETAILS_S:
    if (m_logMessages)
      DebugInfo("Server> Incoming WANT_PLAYER_DETAILS_S for player %d from player %d", p, sender);
    if (m_details[p].state >= 10)
    {
      UpdateExtraPlayerDetailsOnServer(p);
      uint8_t message[MP_PG_DETAILS_MSG_SIZE];
      _MpPgPlayerDetails copy = m_details[p];
      copy.state = 10;
      MpPgEncodeDetails(p, copy, message);
      return MessagesSendMessageFromServerToPlayer(sender, MP_PG_PLAYER_DETAILS_C, message, sizeof(message));
    }
    return MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_DETAILS_C, &p, 1);
  case MP_PG_PLAYER_DETAILS_S:
    if (p != sender)
    {
      DebugError(fn, "Player num problem (pd) (%d != %d).", p, sender);
      return false;
    }
    SetupDoneOnce();
    return ProcessIncomingPlayerDetails(d, length, true, sender);
  case MP_PG_WANT_SERVER_VARS_S:
    return SendServerVarsToPlayer(sender);
  case MP_PG_WANT_PLAYER_SETTINGS_S:
  {
    uint8_t want[2] = {uint8_t(p), uint8_t(sender)};
    if (m_logMessages)
      DebugInfo("Server> Sending want player settings [p: %d] from player %d to player %d.", p, sender, p);
    return MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_SETTINGS_C, want, 2);
  }
  case MP_PG_PLAYER_SETTINGS_S:
    if (!mustBeSender(p, "ps"))
      return false;
    if (m_logMessages)
      DebugInfo("Server> Sending player settings [p: %d] to other players...", p);
    return MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_SETTINGS_C, d, length);
  case MP_PG_CHAT_S:
  {
    // The sender byte is the sender; a system line (-99) comes only from the host's own game.
    std::vector<uint8_t> relay(d, d + length);
    if (!(fromHostsPlayer && p == MP_PG_SYSTEM_SENDER))
      relay[0] = uint8_t(sender);
    if (m_logMessages)
      DebugInfo("Server> Sending chat message [p: %d] to all players...", int8_t(relay[0]));
    return MessagesSendMessageFromServerToAllPlayers(MP_PG_CHAT_C, relay.data(), length);
  }
  case MP_PG_START_BUTTON_S:
  {
    if (!mustBeSender(p, "sm"))
      return false;
    if (m_logMessages)
      DebugInfo("Server> Sending start message [p: %d] to all players...", p);
    MessagesSendMessageFromServerToAllPlayers(MP_PG_START_BUTTON_C, d, 1);
    char line[160];
    snprintf(line, sizeof(line), "%.127s started.", m_details[p].name);
    SendChatTextToAllPlayers(1, -1, -1, line);
    return true;
  }
  case MP_PG_PING_S:
    if (p == MP_PG_SYSTEM_SENDER)
    {
      if (m_logMessages)
        DebugInfo("Server> Got incorrect ping response from player %d.", sender);
      return true;
    }
    if (p != sender)
    {
      DebugError(fn, "Bad player num %d (%d) in ping.", p, sender);
      return false;
    }
    ServerGotAValidMessageFromClient(p);
    if (p != m_localPlayer)
    {
      m_noInternet = 0;
      m_internetLostAt = m_lastLostAccess = 0;
    }
    if (m_watch[p].disconnectedAt > 0)
      PlayerHasBeenReconnected(p);
    return true;
  case MP_PG_GAME_SUSPENDED_S:
    if (!mustBeSender(p, "gs"))
      return false;
    return MessagesSendMessageFromServerToAllPlayers(MP_PG_GAME_SUSPENDED_C, d, 2);
  case MP_PG_GAME_END_REQUEST_S:
  case MP_PG_PLAYER_LEAVE_REQUEST_S:
  {
    // A request names its requester as the sender; an answer names the sender as the answerer.
    int answerer = int8_t(d[1]);
    if (!fromHostsPlayer && (answerer >= 0 ? answerer != sender : p != sender))
    {
      DebugError(fn, "Player num problem (vote) (%d,%d from %d).", p, answerer, sender);
      return false;
    }
    bool end = code == MP_PG_GAME_END_REQUEST_S;
    if (m_logMessages)
      DebugInfo("Server> Sending %s request message [p:%d] to all players...", end ? "game end" : "player leave", p);
    return MessagesSendMessageFromServerToAllPlayers(end ? MP_PG_GAME_END_REQUEST_C : MP_PG_PLAYER_LEAVE_REQUEST_C, d, 3);
  }
  case MP_PG_GAME_ENDED_S:
    if (!mustBeSender(p, "ge"))
      return false;
    return MessagesSendMessageFromServerToAllPlayers(MP_PG_GAME_ENDED_C, d, 1);
  case MP_PG_PLAYER_LEFT_S:
    if (!mustBeSender(p, "pl"))
      return false;
    if (m_logMessages)
      DebugInfo("Server> Sending player left message [p:%d, r:%s] to all players...", p, MpPgGetPlayerLeftReasonName(d[1]));
    return MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_LEFT_C, d, 2);
  case MP_PG_FROM_GAME:
    DeliverGameMessage(1, sender, d, length);
    return true;
  default:
    break;
  }
  if (code >= MP_PG_DID_SERVER_GET_AVATARS_S && code <= MP_PG_CLIENT_GOT_AVATARS_S)
    return AvatarsHandleServer(sender, code, d, length);  // passed the checks: avatars are on
  if (code == MP_PG_RESUME_GAME_TURN_RESPONSE_S || code == MP_PG_RESUME_GAME_DATA_S || code == MP_PG_CANCEL_RESUME_GAME_S)
    return ResumeHandleServer(sender, code, d, length);  // passed the checks: resuming is on
  if (code >= 'F' && code < 128)
  {
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
  if (m_startState == 1)
  {
    DebugError(fn, "Got game message while starting game. Trying to start.");
    m_startState = 2;
  }
  else
    DebugNote(1, "Ignoring game msg %d from player %d (sg:%d).", code, sender, m_startState);
  return true;
}

// ---- The client's handler ----------------------------------------------------------------------------------

bool MpPreGameControl::IncomingMessageForClient(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::IncomingMessageForClient";
  if (sender < 0 || sender >= MP_PG_MAX_PLAYERS)
  {
    DebugErrorCode(fn, IERR);
    return false;
  }
  int8_t p = length ? int8_t(d[0]) : -1;
  switch (code)
  {
  case MP_PG_FROM_GAME:
    DeliverGameMessage(0, sender, d, length);
    return true;
  case MP_PG_INITIAL_MSG_C:
    if (!m_waitingForInitial)
    {
      if (m_logMessages)
        DebugInfo("Client> Ignoring initial message from server %d.", sender);
      return true;
    }
    if (!m_hosting && p <= m_localPlayer)
    {
      DebugError(fn, "Bad number of players %d for local player %d.", p, m_localPlayer);
      return false;
    }
    m_waitingForInitial = 0;
    if (!m_hosting)
      m_numPlayers = p;
    if (m_logMessages)
      DebugInfo("Client> Got initial message [np:%d] from server %d.", p, sender);
    SetupDoneOnce();
    return true;
  case MP_PG_WANT_PLAYER_DETAILS_C:
    if (p != m_localPlayer)
    {
      DebugError(fn, "WANT_PLAYER_DETAILS_C: Num %d != %d", p, m_localPlayer);
      return false;
    }
    ClientGotAValidMessage();
    return SendLocalPlayerDetailsToServer();
  case MP_PG_PLAYER_DETAILS_C:
    return ProcessIncomingPlayerDetails(d, length, false, sender);
  case MP_PG_SERVER_VARS_C:
    IncomingServerVars(d + 4, length - 4);
    return true;
  case MP_PG_WANT_PLAYER_SETTINGS_C:
    if (p != m_localPlayer)
    {
      DebugError(fn, "WANT_PLAYER_SETTINGS_C: Num %d != %d", p, m_localPlayer);
      return false;
    }
    ClientGotAValidMessage();
    LocalPlayerSettingsUpdated(1);  // sends them once
    return true;
  case MP_PG_PLAYER_SETTINGS_C:
  {
    if (m_logMessages)
      DebugInfo("Client> PLAYER_SETTINGS: pl %d (%d)", p, sender);
    Settings& s = m_settings[p];
    s.data.assign(d + 8, d + length);
    s.state = 2;
    return true;
  }
  case MP_PG_CHAT_C:
    if (!ProcessClientIncomingChatMessage(d, length))
    {
      DebugError(fn, "Bad chat message.");
      return false;
    }
    return true;
  case MP_PG_START_BUTTON_C:
    m_startPressed[p] = 1;
    RequestUpdateButtons(0);
    if (m_logMessages)
      DebugInfo("Client> START_BUTTON: pl %d.", p);
    return true;
  case MP_PG_START_GAME_C:
    if (!(m_startState == 1 || (m_startState == 0 && m_startTime > 0) ||
          m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME))
    {
      DebugError(fn, "Got start game but state is %d.", m_startState);
      return false;
    }
    m_startState = 2;
    return true;
  case MP_PG_PING_C:
    if (m_localPlayer < 0)
      return true;
    if (p == m_localPlayer)
    {
      ClientGotAValidMessage();
      int8_t me = int8_t(m_localPlayer);
      MessagesSendMessageToServer(MP_PG_PING_S, &me, 1, 0);
      if (m_localPlayer != m_serverPlayer)
      {
        m_noInternet = 0;
        m_internetLostAt = m_lastLostAccess = 0;
      }
      if (m_localDisconnected)
      {
        DebugInfo("Client> Local player not disconnected anymore.");
        m_localDisconnected = 0;
        m_localDisconnectedAt = m_nextReconnect = 0;
      }
    }
    else
    {
      DebugError(fn, "Got ping but local player num %d not %d.", m_localPlayer, p);
      int8_t none = int8_t(MP_PG_SYSTEM_SENDER);
      MessagesSendMessageToServer(MP_PG_PING_S, &none, 1, 0);
    }
    return true;
  case MP_PG_GAME_SUSPENDED_C:
    GameWasSuspended(p, d[1], 1);
    return true;
  case MP_PG_GAME_END_REQUEST_C:
    VoteRequest(m_endVote, true, p, int8_t(d[1]), d[2]);
    return true;
  case MP_PG_PLAYER_LEAVE_REQUEST_C:
    VoteRequest(m_leaveVote, false, p, int8_t(d[1]), d[2]);
    return true;
  case MP_PG_GAME_ENDED_C:
    GameEnded(p, 1);
    return true;
  case MP_PG_PLAYER_LEFT_C:
    PlayerLeft(p, d[1], 1);
    return true;
  case MP_PG_IN_GAME:
    if (m_startState == 1 || (m_startState == 0 && m_startTime > 0) || m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME)
      m_startState = 2;
    else if (m_details[p].state >= 10 && m_allDetails)
    {
      m_startPressed[p] = 1;
      RequestUpdateButtons(0);
    }
    return true;
  case MP_PG_NOT_IN_GAME:
    if (m_logMessages)
      DebugInfo("Client> Ignoring NOT_IN_GAME message. pl %d (%d).", p, sender);
    return true;
  default:
    break;
  }
  if (code >= MP_PG_WANT_AVATAR_C && code <= MP_PG_DID_CLIENT_GET_AVATARS_C)
    return AvatarsHandleClient(sender, code, d, length);  // passed the checks: avatars are on
  if (code >= MP_PG_RESUME_GAME_TURN_C && code <= MP_PG_CANCEL_RESUME_GAME_C)
    return ResumeHandleClient(sender, code, d, length);  // passed the checks: resuming is on
  if (code >= 'F' && code < 128)
  {
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
  if (m_startState != 0 || m_startTime > 0)
  {
    if (m_logMessages)
      DebugInfo("Client> Starting game as got game message from opponent.");
    m_startState = 2;
  }
  else
  {
    int8_t me = int8_t(m_localPlayer);
    MessagesSendMessageToServer(MP_PG_NOT_IN_GAME, &me, 1, 0);
    DebugNote(1, "Ignoring game msg %d from player %d (sg:%d).", code, sender, m_startState);
  }
  return true;
}

// ---- Player details ---------------------------------------------------------------------------------------

bool MpPreGameControl::SendLocalPlayerDetailsToServer()
{
  _MpPgPlayerDetails d;
  d.playerId = m_playerId;
  d.userId = m_localSlot.userId;
  snprintf(d.name, sizeof(d.name), "%s", m_localSlot.name);
  snprintf(d.country, sizeof(d.country), "%s", m_localSlot.country);
  d.platform = m_localSlot.platform;
  MpBaseFillServerAddress(&d.address, m_peer.peer ? m_peer.peer->GetBoundAddress().port : 0, 1);
  MpNetGuidToText(m_localId.guid, d.guid, sizeof(d.guid));
  d.avatarVersion = m_avatarsOn && m_avatars[m_localPlayer].detailsState > 0 ? 2 : 0;
  uint8_t message[MP_PG_DETAILS_MSG_SIZE];
  MpPgEncodeDetails(int8_t(m_localPlayer), d, message);
  if (m_logMessages)
    DebugInfo("Client> Sending details message [p:%d, %u] to server.", m_localPlayer, m_playerId);
  return MessagesSendMessageToServer(MP_PG_PLAYER_DETAILS_S, message, sizeof(message), 0);
}

bool MpPreGameControl::ProcessIncomingPlayerDetails(const uint8_t* data, uint32_t length, bool atServer, int sender)
{
  static const char* fn = "MpPreGameControl::ProcessIncomingPlayerDetails";
  int8_t p;
  _MpPgPlayerDetails received;
  if (!MpPgDecodeDetails(data, length, &p, &received) || p < 0 || p >= m_numPlayers)
  {
    DebugError(fn, "Bad player num %d (%d).", p, m_numPlayers);
    return false;
  }
  _MpPgPlayerDetails& d = m_details[p];
  if (d.state > 2)
  {
    if (m_logMessages)
      DebugInfo("MPPG> Already have details for player %d (filled:%d).", p, d.state);
    return true;
  }
  if (d.state < 2)
  {
    if (m_logMessages)
      DebugInfo("MPPG> %s got details for player %d.", atServer ? "Server" : "Client", p);
    received.state = 2;
    d = received;
    if (atServer)
      UpdateExtraPlayerDetailsOnServer(p);
  }
  // The GUID the player states: it fills an unknown identity; a different one is only reported. At the
  // server the identity is already the sender's own (the message passed the sender check).
  char* end = nullptr;
  unsigned long long g = strtoull(received.guid, &end, 10);
  if (received.guid[0] && end && *end == 0)
  {
    MpNetGuid guid;
    guid.g = g;
    if (MpBaseIsGuidOk(&guid) && !(guid == m_ids[p].guid))
    {
      if (!MpBaseIsPeerIDOk(&m_ids[p]) && !atServer)
        MpBaseSetPeerIDFromGuid(&m_ids[p], guid);
      else if (!(atServer && guid == m_localId.guid))
      {
        char stored[32];
        MpNetGuidToText(m_ids[p].guid, stored, sizeof(stored));
        DebugError(fn, "GUID problem for P%d (%s != %s)", p, received.guid, stored);
      }
    }
  }
  (void)sender;
  if (!atServer)
    return true;
  if (m_logMessages)
    DebugInfo("MPPG> Server sending details for player %d to everyone.", p);
  uint8_t message[MP_PG_DETAILS_MSG_SIZE];
  _MpPgPlayerDetails copy = d;
  copy.state = 10;
  MpPgEncodeDetails(p, copy, message);
  return MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_DETAILS_C, message, sizeof(message));
}
