// MpSystemTick.cpp - the lobby client's traffic: sending to the server, to a peer and to an address,
// and the tick, which takes one received message at a time, checks who may send it and hands it to
// the part it belongs to (the login, the players list, the chat, the lobby games); the keep-alive
// watch. Runs on the network control thread.
#include "MpSystem.h"

#include "EngDebug.h"

#include <cstdio>
#include <cstring>

// ================================================================================================
// Sending
// ================================================================================================
bool MpSystem::SendMessageToPeer(MpBasePeer* peer, uint8_t* message, uint32_t length)
{
  // PEER is the local end that sends, not the destination. This check also covers
  // SendMessageToServer, which passes on whatever GetServerPeer returns, null included.
  if (!peer || !message || !length || !MpBaseIsPeerOk(peer))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The first byte must lie within MP_BASE_MIN_MSG_NUM..MP_BASE_MAX_MSG_NUM, both ends included.
  // Ids outside that range are refused before anything reaches the network.
  if (message[0] < MP_BASE_MIN_MSG_NUM || message[0] > MP_BASE_MAX_MSG_NUM)
  {
    DebugError(ENG_FN, "Bad msg num %d.", message[0]);
    return false;
  }
  // The destination is always m_serverGuid, whichever local peer does the sending.
  MpBasePeerID to;
  MpBaseSetPeerIDFromGuid(&to, m_serverGuid);
  if (!MpBaseSendMessageFromPeerToPeer(peer, &to, message, length, 1, m_lobbyOption))
  {
    DebugError(ENG_FN, "(%s) Could not send message", m_name);
    return false;
  }
  return true;
}

bool MpSystem::SendMessageToServer(uint8_t* message, uint32_t length)
{
  return SendMessageToPeer(GetServerPeer(), message, length);
}

// Takes the bytes by value because the pointer overload wants them writable; a freshly built
// message can be handed straight in. An empty one returns false without a log line, whereas the
// pointer overload logs its refusals.
bool MpSystem::SendMessageToServer(LobbyBytes message)
{
  return !message.empty() && SendMessageToServer(message.data(), uint32_t(message.size()));
}

// Sends from the lobby peer to whoever is known to it under IP and PORT. The address is only used
// to look up a guid; the message itself then travels by guid, like every other send here.
bool MpSystem::SendMessageToIP(uint8_t* message, uint32_t length, const char* ip, uint16_t port)
{
  if (!message || !length)
  {
    DebugError(ENG_FN, "No data.");
    return false;
  }
  if (!MpBaseIsPeerOk(&m_lobbyPeer))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  if (message[0] < MP_BASE_MIN_MSG_NUM || message[0] > MP_BASE_MAX_MSG_NUM)
  {
    DebugError(ENG_FN, "Bad msg num %d.", message[0]);
    return false;
  }
  MpNetSystemAddress address;
  // Stays unassigned when the address text does not parse, so the id check below has a definite
  // value to judge.
  MpNetGuid guid = MP_NET_UNASSIGNED_GUID;
  if (MpNetAddressFromText(ip, port, &address))
    guid = m_lobbyPeer.peer->GetGuidFromSystemAddress(address);
  MpBasePeerID to;
  MpBaseSetPeerIDFromGuid(&to, guid);
  if (!MpBaseIsPeerIDOk(&to) || !MpBaseSendMessageFromPeerToPeer(&m_lobbyPeer, &to, message, length, 1, m_lobbyOption))
  {
    DebugError(ENG_FN, "Could not send message.");
    return false;
  }
  return true;
}

// ================================================================================================
// Tick
// ================================================================================================
uint8_t MpSystem::Tick()
{
  // What the last tick left (a login or logout between ticks included) is the overlay's next copy.
  feed.PublishLobbyView();
  // Without a user record the tick publishes the view and does nothing else. The results are 0 for
  // no user record, 1 for a tick that ran (or a game that is starting), and 0xFE when the server's
  // silence ended the login.
  if (!m_userInfo)
    return 0;
  LobbyTick();
  // While a game is starting, received messages stay unread in the peer's queue and the keep-alive
  // watch is not evaluated. A message pushed back by DoMessagesTick is therefore not taken again
  // here.
  if (LobbyIsStarting())
    return 1;
  m_lastTickResult = DoMessagesTick();
  // Asked again after the message was handled, so that the keep-alive watch and the list's tick
  // run only while a user record is set.
  if (!m_userInfo)
    return 0;
  // A time of 0 or less switches the watch off. With the last keep-alive at 100.0, a tick at 135.0
  // still passes and one at 135.1 logs out. The message is taken before this test, so a keep-alive
  // already waiting at the front of the queue counts in time.
  if (m_lastKeepAliveTime > 0 && Now() > m_lastKeepAliveTime + MPS_KEEP_ALIVE_TIMEOUT)
  {
    if (m_verbosity > 0)
      DebugInfo("%s:MpS > Logging out as no messages from server (%.1f, %.1f)", m_name, Now(), m_lastKeepAliveTime);
    login.ServerLost(true);
    // Set by hand, since m_lastTickResult still holds what the message tick returned before the
    // timeout was noticed.
    m_lastTickResult = MPS_TICK_LOGGED_OUT;
    return 0xFE;
  }
  players.PlayerListTick();
  TickProcessReturnValue(m_lastTickResult);
  return 1;
}

// Takes at most one message per call and owns it until it is pushed back or freed. Each way out
// after Receive has to do exactly one of the two.
_MpSystemTickReturnValue MpSystem::DoMessagesTick()
{
  if (!m_loggedIn)
    return MPS_TICK_NOT_CONNECTED;
  // A login flag without a server set up is stale; clearing it makes later calls stop at the first
  // test.
  if (!IsServerSetup())
  {
    m_loggedIn = 0;
    return MPS_TICK_NOT_CONNECTED;
  }
  if (!MpBaseIsPeerOk(&m_lobbyPeer))
    return MPS_TICK_NOTHING;
  MpNetPeer* peer = m_lobbyPeer.peer;
  MpBaseEvent* event = peer->Receive();
  if (!event)
    return MPS_TICK_NOTHING;
  _MpSystemTickReturnValue result = TickProcessEvent(event, 1);
  switch (result)
  {
  case MPS_TICK_KEEP_MESSAGE:
    if (m_verbosity > 0)
      DebugInfo("(%s) Pushing back message %s.", m_name, MpBaseGetMessageIDName(event->length ? event->data[0] : 0));
    // The packet goes back to the peer's queue and its ownership with it, so this case returns
    // before the delete below.
    peer->PushBackPacket(event, true);
    return MPS_TICK_NOTHING;
  case MPS_TICK_UNEXPECTED:
    DebugError(ENG_FN, "(%s) Got unexpected message: %s", m_name,
               MpBaseGetMessageIDName(event->length ? event->data[0] : 0));
    peer->DeallocatePacket(event);
    return MPS_TICK_NOTHING;
  case MPS_TICK_LOGGED_OUT:
    DebugInfo("(%s) The user was logged out", m_name);
    break;
  default:
    break;
  }
  // A received packet belongs to its taker and outlives its peer, which a logout may have destroyed
  // meanwhile (MpNetPeer::DeallocatePacket is this delete).
  delete event;
  return result;
}

// Sorts one event in two stages: messages of the lobby protocol first, by their number, then the
// transport's own ids. It neither frees nor keeps EVENT. MAYLOGOUT is passed on to the login's
// handlers when the server ends the session.
_MpSystemTickReturnValue MpSystem::TickProcessEvent(MpBaseEvent* event, uint8_t mayLogout)
{
  if (!event || !event->data || !event->length)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return MPS_TICK_NOTHING;
  }
  char address[32];
  MpNetAddressToText(event->systemAddress, true, address, sizeof(address));
  char guidText[32];
  MpNetGuidToText(event->guid, guidText, sizeof(guidText));
  const uint8_t id = event->data[0];
  // A negative number means the id is not a protocol message, and the event falls through to the
  // second switch.
  const int code = MpBaseGetMessageNumber(id);
  if (code >= 0)
  {
    // The guid is tested for validity first, so that with no server guid set a sender without one
    // cannot match it.
    const bool fromServer = MpBaseIsGuidOk(&m_serverGuid) && event->guid == m_serverGuid;
    if (LobbyOnlyServerSends(code) && !fromServer)
    {
      DebugError(ENG_FN, "(%s) Dropped %s from %s: only the server sends it.", m_name, MpSystemGetMessageName(code),
                 MpSystemShowIP(address).c_str());
      return MPS_TICK_NOTHING;
    }
    // External messages come from players, so the server is refused as a sender here, as is a guid
    // the players list does not hold (a negative index).
    if (code == KRS_EXTERNAL_MESSAGE && (fromServer || players.GetPlayerNumberFromGuid(event->guid) < 0))
    {
      DebugError(ENG_FN, "(%s) Dropped an external message from %s: not a listed player.", m_name,
                 MpSystemShowIP(address).c_str());
      return MPS_TICK_NOTHING;
    }
    // The handlers get a copy whose first byte is the protocol number instead of the raw id. The
    // event keeps its raw id, which the log lines and a push-back in DoMessagesTick still need.
    LobbyBytes message(event->data, event->data + event->length);
    message[0] = uint8_t(code);
    const uint32_t length = uint32_t(message.size());
    switch (code)
    {
    case KRS_LOGOUT_V3_TO_V6:
      return login.ProcessLogoutMessage(mayLogout != 0, code, message.data(), length);
    case KRS_LIST_RESPONSE_V3to6:
    case KRS_GET_PLAYER_DETAILS:
    case KRS_PLAYER_DETAILS:
    case KRS_PLAYER_JOINED:
    case KRS_PLAYER_LEFT:
      return players.PlayerListProcessIncomingMessage(code, message.data(), length);
    case KRS_CHAT_TEXT:
      chat.ProcessIncomingChatTextMsg(message.data(), length);
      return MPS_TICK_NOTHING;
    case KRS_LOBBY_GET_GAMES_LIST:
    case KRS_LOBBY_GAMES_LIST:
    case KRS_LOBBY_CREATE_GAME:
    case KRS_LOBBY_CREATE_GAME_RESULT:
    case KRS_LOBBY_GAMES_UPDATED:
    case KRS_LOBBY_JOIN_REQUEST:
    case KRS_LOBBY_JOIN_RESULT:
    case KRS_LOBBY_JOIN_FORWARD_V6:
    case KRS_PEER_JOIN_V6:
    case KRS_EXTERNAL_MESSAGE:
      return LobbyProcessIncomingMessage(code, message.data(), length, event->guid, event->systemAddress);
    // Swallowed quietly, where the default case would log an error and report it as unexpected.
    case KRS_INIT_RESPONSE:
      return MPS_TICK_NOTHING;
    // The handler's result is not used: a keep-alive it rejects is logged there and leaves the
    // timeout running.
    case KRS_KEEP_ALIVE:
      ProcessIncomingKeepAliveMessage(message.data(), length);
      return MPS_TICK_NOTHING;
    default:
      DebugError(ENG_FN, "%s:MpS> Unexpected user message (%s)", m_name, MpSystemGetMessageName(code));
      return MPS_TICK_UNEXPECTED;
    }
  }
  const std::string shown = MpSystemShowIP(address);
  switch (id)
  {
  case MP_ID_CONNECTION_REQUEST_ACCEPTED:
    DebugInfo("%s: Tick> Our connection request has been accepted [%s] [%s].", m_name, shown.c_str(), guidText);
    return MPS_TICK_NOTHING;
  case MP_ID_CONNECTION_ATTEMPT_FAILED:
    DebugInfo("%s: Tick> Connection attempt failed [%s] [%s].", m_name, shown.c_str(), guidText);
    return MPS_TICK_NOTHING;
  case MP_ID_NEW_INCOMING_CONNECTION:
  {
    DebugInfo("%s: Tick> Got a connection [%s] [%s].", m_name, shown.c_str(), guidText);
    int index = players.GetPlayerNumberFromGuid(event->guid);
    DebugInfo("%s:MpS > Connect from Opp [%d] (GUID:%s)", m_name, index, guidText);
    DebugInfo("%s:MpS > Received Connect from IP [%s] Opp [%d]", m_name, shown.c_str(), index);
    return MPS_TICK_NOTHING;
  }
  case MP_ID_NO_FREE_INCOMING_CONNECTIONS:
    DebugInfo("%s: Tick> The server is full.", m_name);
    return MPS_TICK_NOTHING;
  case MP_ID_DISCONNECTION_NOTIFICATION:
    DebugInfo("%s: Tick> Got a disconnect notification.", m_name);
    // The server closed our connection: the login is over.
    if (MpBaseIsPeerOk(&m_lobbyPeer) && MpBaseIsGuidOk(&m_serverGuid) && event->guid == m_serverGuid)
    {
      DebugInfo("%s:MpS > Logging out due to disconnect...", m_name);
      login.ServerLost(mayLogout != 0);
      return MPS_TICK_LOGGED_OUT;
    }
    // Not the server, so the guid may belong to a game connection; the lobby games decide whether
    // they know it.
    if (!LobbyProcessDisconnect(event->guid))
      DebugNote(2, "%s:MpS > Received disconnect for unknown peer [%s]", m_name, guidText);
    return MPS_TICK_NOTHING;
  case MP_ID_CONNECTION_LOST:
    DebugInfo("%s: Tick> The connection has been lost.", m_name);
    // The server's connection lost (it vanished without a word, or the network went) ends the login
    // as a closed one does, without waiting for the keep-alives' silence.
    if (MpBaseIsPeerOk(&m_lobbyPeer) && MpBaseIsGuidOk(&m_serverGuid) && event->guid == m_serverGuid)
    {
      DebugInfo("%s:MpS > Logging out as the server's connection was lost...", m_name);
      login.ServerLost(mayLogout != 0);
      return MPS_TICK_LOGGED_OUT;
    }
    // A lost game connection ends like a closed one (and its identity proves nothing any more).
    LobbyProcessDisconnect(event->guid);
    return MPS_TICK_NOTHING;
  case 31:
  case 32:
  case 33:
    DebugInfo("%s: Tick> %s.", m_name, MpBaseGetMessageIDName(id));
    return MPS_TICK_NOTHING;
  // The punch-through results belong to a join under way. The join code gets the event only for
  // the length of the call, as DoMessagesTick frees it afterwards.
  case MP_ID_NAT_TARGET_NOT_CONNECTED:
  case MP_ID_NAT_TARGET_UNRESPONSIVE:
  case MP_ID_NAT_CONNECTION_TO_TARGET_LOST:
  case MP_ID_NAT_ALREADY_IN_PROGRESS:
  case MP_ID_NAT_PUNCHTHROUGH_FAILED:
  case MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED:
    LobbyJoinProcessNatPTMessage(event);
    return MPS_TICK_NOTHING;
  case 68:
  case 70:
    if (!MpBaseIsPeerOk(&m_lobbyPeer) || LobbyIsStarting())
      DebugNote(2, "%s:MpS > Ignoring ready event message (prob. starting) (%s).", m_name, MpBaseGetMessageIDName(id));
    else
      DebugNote(2, "%s:MpS > Ignoring unexpected ready event message (%s).", m_name, MpBaseGetMessageIDName(id));
    return MPS_TICK_NOTHING;
  case 87:
  case 88:
  case 89:
  case 90:
  case 91:
    // For a joined game such a message is the sign to start. It is only noted here and then kept,
    // so that it is still in the queue for whoever reads the peer next.
    if (LobbyIsJoined())
    {
      DebugInfo("%s: Tick> Ready to start joined game (%s).", m_name, MpBaseGetMessageIDName(id));
      LobbySetStartRequest();
      return MPS_TICK_KEEP_MESSAGE;
    }
    DebugInfo("%s:MpS> Not expecting verify message (%s)", m_name, MpBaseGetMessageIDName(id));
    return MPS_TICK_NOTHING;
  default:
    DebugError(ENG_FN, "%s:MpS> Unexpected message (%s)", m_name, MpBaseGetMessageIDName(id));
    return MPS_TICK_UNEXPECTED;
  }
}

void MpSystem::TickProcessReturnValue(_MpSystemTickReturnValue result)
{
  if (!m_userInfo)
    return;
  switch (result)
  {
  case MPS_TICK_NOTHING:
    // A shown connection request that has passed its deadline is answered here without the player.
    // Chat and keep-alives also count as MPS_TICK_NOTHING, but a tick with another result, such as
    // a player added, leaves the answer to a later one.
    if (m_loginStatus.load() == MPS_LOGIN_STATUS_REQUEST_SHOWN && LobbyHasConnectionRequest() &&
        Now() > LobbyConnectionRequestDeadline())
      LobbyAnswerConnectionRequest(true, true);
    break;
  // The message handler only asks for the reload; it is carried out here, after PlayerListTick has
  // run.
  case MPS_TICK_RELOAD_LIST:
    DebugInfo("Need to reload list");
    players.ReloadList();
    break;
  case MPS_TICK_LOGGED_OUT:
    if (m_verbosity > 0)
      DebugInfo("%s:MpS > LOGGED OUT", m_name);
    break;
  default:
    break;
  }
}

// ================================================================================================
// Players list
// ================================================================================================
bool MpSystem::ProcessIncomingKeepAliveMessage(const uint8_t* message, uint32_t length)
{
  KRsKeepAliveMsg keepAlive;
  // A keep-alive is a bare header, so a longer message is refused as well as a shorter one.
  if (!message || length != LOBBY_HEADER_SIZE || !LobbyParseKeepAlive(LobbySpan(message, length), &keepAlive))
  {
    DebugError(ENG_FN, "Invalid KEEP_ALIVE message received.");
    return false;
  }
  if (!m_userInfo)
  {
    DebugError(ENG_FN, "Not setup");
    return false;
  }
  // One meant for another user id is neither answered nor counted as a sign of life.
  if (keepAlive.userId != m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Got KEEP_ALIVE for Player %u>%u  (%u %u)", m_name, unsigned(keepAlive.tableId),
               unsigned(keepAlive.userId), unsigned(m_tableId), unsigned(m_userInfo->userId));
    return false;
  }
  // The answer carries the ids as received (the table id is not compared).
  if (!SendMessageToServer(LobbyBuildKeepAlive(keepAlive)))
    DebugError(ENG_FN, "(%s) Could not send KEEP_ALIVE message", m_name);
  // Set even when the answer could not be sent, because the time measures the server's silence,
  // not ours.
  m_lastKeepAliveTime = Now();
  if (m_verbosity > 1)
    DebugInfo("%s:MpS > Received KEEP_ALIVE from KrServer (%.1f)", m_name, m_lastKeepAliveTime);
  return true;
}

// The flag is kept whether or not there is a session; the player's details are sent only within
// one, and after the flag is stored.
void MpSystem::SetAsleep(uint8_t asleep)
{
  m_asleep = asleep;
  if (IsServerSessionOk())
    players.SendPlayersDetails();
}
