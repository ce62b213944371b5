// MpSystemPlayers.cpp - the lobby tick: one received message routed per tick (with the checks of who
// may send it), the keep-alive watch, the players list and their details, and chat.
#include "MpSystem.h"
#include "MpChatText.h"
#include "MpSystemText.h"

#include "EngDebug.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// A decimal 64-bit identity as the server publishes it; anything else is no identity.
MpNetGuid ParseGuid(const std::string& text)
{
  // The result starts as unassigned and is changed only when every test passes, so each kind of
  // bad text ends in the same value.
  MpNetGuid guid = MP_NET_UNASSIGNED_GUID;
  // Twenty digits is the length of the largest 64-bit number. The digit test is needed because
  // strtoull would also take leading blanks and a sign, and would turn "-1" into a huge value.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return guid;
  // strtoull reports overflow only through errno and does not clear it on success. Twenty nines
  // pass the length test but do not fit in 64 bits, and this is what catches them.
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  // Zero and all ones are refused even though they are well-formed numbers, so neither can become
  // a player's identity.
  if (errno == 0 && value != 0 && value != ~0ULL)
    guid.g = value;
  return guid;
}

// "ip", "ip|port", "UNASSIGNED_SYSTEM_ADDRESS" or empty; the port is the record's internal port.
MpNetSystemAddress ParseInternalAddress(const std::string& text, uint16_t port)
{
  MpNetSystemAddress address = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  // When there is no bar, find gives npos and substr takes the whole text. With a bar the written
  // port is cut off and ignored: "ip|5000" with port 6000 yields that ip on port 6000.
  std::string ip = text.substr(0, text.find('|'));
  if (!ip.empty() && ip != "UNASSIGNED_SYSTEM_ADDRESS" && MpNetAddressFromText(ip.c_str(), port, &address))
    return address;
  // The address is set back because a failed conversion may have written part of it. The port is
  // kept even when the ip is unknown.
  address = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  address.port = port;
  return address;
}

// Codes only the lobby server sends (or relays); from anyone else they are dropped.
bool IsServerOnlyCode(int code)
{
  // TickProcessEvent consults this list before any handler runs. A code left out reaches its
  // handler whoever sent it, apart from KRS_EXTERNAL_MESSAGE, which has a check of its own there;
  // a new server message must be added here too.
  switch (code)
  {
  case KRS_LOGOUT_V3_TO_V6:
  case KRS_LIST_RESPONSE_V3to6:
  case KRS_CHAT_TEXT:
  case KRS_GET_PLAYER_DETAILS:
  case KRS_PLAYER_DETAILS:
  case KRS_LOBBY_GET_GAMES_LIST:
  case KRS_LOBBY_GAMES_LIST:
  case KRS_LOBBY_CREATE_GAME:
  case KRS_LOBBY_CREATE_GAME_RESULT:
  case KRS_LOBBY_GAMES_UPDATED:
  case KRS_LOBBY_JOIN_REQUEST:
  case KRS_PEER_JOIN_V6:
  case KRS_INIT_RESPONSE:
  case KRS_LOGIN_ACCEPTED:
  case KRS_LOGIN_REJECTED:
  case KRS_PLAYER_JOINED:
  case KRS_PLAYER_LEFT:
  case KRS_KEEP_ALIVE:
    return true;
  default:
    return false;
  }
}
}  // namespace

// ================================================================================================
// Tick
// ================================================================================================
uint8_t MpSystem::Tick()
{
  // What the last tick left (a login or logout between ticks included) is the overlay's next copy.
  PublishLobbyView();
  // This test follows the publishing on purpose of order: after a logout there is no user record,
  // yet the overlay still gets a copy showing that.
  if (!m_userInfo)
    return 0;
  LobbyTick();
  // While a game start runs, the tick ends here: no message is read, and neither the keep-alive
  // watch nor the players list is served.
  if (LobbyIsStarting())
    return 1;
  m_lastTickResult = DoMessagesTick();
  // The message just handled may have ended the login and dropped the user record, so it is tested
  // again before anything below relies on it.
  if (!m_userInfo)
    return 0;
  // A time of 0 means the watch is not running. It is refreshed by each accepted keep-alive
  // message and by a completed players list, not by other traffic.
  if (m_lastKeepAliveTime > 0 && Now() > m_lastKeepAliveTime + MPS_KEEP_ALIVE_TIMEOUT)
  {
    if (m_verbosity > 0)
      DebugInfo("%s:MpS > Logging out as no messages from server (%.1f, %.1f)", m_name, Now(), m_lastKeepAliveTime);
    LogoutAtKorrinServer();
    Reconnect();
    // The result of the last message is replaced, so m_lastTickResult shows the logout. The return
    // value 0xFE sets this case apart from the 0 and 1 of the other exits.
    m_lastTickResult = MPS_TICK_LOGGED_OUT;
    return 0xFE;
  }
  // The list is served before the result is processed. When a message asks for a reload, the
  // request flag is therefore cleared after this call, and the new fetch begins on a later tick.
  PlayerListTick();
  TickProcessReturnValue(m_lastTickResult);
  return 1;
}

_MpSystemTickReturnValue MpSystem::DoMessagesTick()
{
  if (!m_loggedIn)
    return MPS_TICK_NOT_CONNECTED;
  if (!IsServerSetup())
  {
    // Clearing the flag makes later calls stop at the first test until a new login sets it again.
    m_loggedIn = 0;
    return MPS_TICK_NOT_CONNECTED;
  }
  // A missing peer counts as "nothing received", not as "not connected", so it does not by itself
  // end a wait for the players list.
  if (!MpBaseIsPeerOk(&m_lobbyPeer))
    return MPS_TICK_NOTHING;
  MpNetPeer* peer = m_lobbyPeer.peer;
  MpBaseEvent* event = peer->Receive();
  if (!event)
    return MPS_TICK_NOTHING;
  _MpSystemTickReturnValue result = TickProcessEvent(event, 1);
  // Each received packet must be disposed of exactly once: it is pushed back, deallocated by the
  // peer, or deleted below the switch. The first two cases return at once so that the delete is
  // not reached.
  switch (result)
  {
  case MPS_TICK_KEEP_MESSAGE:
    if (m_verbosity > 0)
      DebugInfo("(%s) Pushing back message %s.", m_name, MpBaseGetMessageIDName(event->length ? event->data[0] : 0));
    // The packet goes back to the peer's queue and must not be touched afterwards. The caller sees
    // MPS_TICK_NOTHING, as if no message had come.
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

// Turns one packet into a tick result and leaves its ownership with the caller. With mayLogout at
// 0, a disconnect by the server does not call LogoutAtKorrinServer from here, though the result
// still says logged out.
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
  // The first byte decides the path: a number of 0 or more is a lobby message, a negative one
  // means that the byte is a network event handled in the second switch.
  const int code = MpBaseGetMessageNumber(id);
  if (code >= 0)
  {
    // The server id must be valid as well as equal, so that an unset id on both sides does not
    // count as the server.
    const bool fromServer = MpBaseIsGuidOk(&m_serverGuid) && event->guid == m_serverGuid;
    if (IsServerOnlyCode(code) && !fromServer)
    {
      DebugError(ENG_FN, "(%s) Dropped %s from %s: only the server sends it.", m_name, MpSystemGetMessageName(code),
                 MpSystemShowIP(address).c_str());
      // A dropped message gives MPS_TICK_NOTHING, so a stranger's packet cannot end the wait in
      // GetListOfPlayersOnline.
      return MPS_TICK_NOTHING;
    }
    // External messages go between players: the sender's guid must be in the players list, and the
    // server itself is refused. A player whose published guid was unreadable cannot pass, as such
    // an entry matches no guid.
    if (code == KRS_EXTERNAL_MESSAGE && (fromServer || GetPlayerNumberFromGuid(event->guid) < 0))
    {
      DebugError(ENG_FN, "(%s) Dropped an external message from %s: not a listed player.", m_name,
                 MpSystemShowIP(address).c_str());
      return MPS_TICK_NOTHING;
    }
    // The handlers get a copy whose first byte is the lobby code instead of the byte used on the
    // wire. The packet itself stays as received.
    LobbyBytes message(event->data, event->data + event->length);
    message[0] = uint8_t(code);
    const uint32_t length = uint32_t(message.size());
    switch (code)
    {
    case KRS_LOGOUT_V3_TO_V6:
      return ProcessLogoutMessage(mayLogout != 0, code, message.data(), length);
    case KRS_LIST_RESPONSE_V3to6:
    case KRS_GET_PLAYER_DETAILS:
    case KRS_PLAYER_DETAILS:
    case KRS_PLAYER_JOINED:
    case KRS_PLAYER_LEFT:
      return PlayerListProcessIncomingMessage(code, message.data(), length);
    case KRS_CHAT_TEXT:
      ProcessIncomingChatTextMsg(message.data(), length);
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
    // The tick has no use for this answer, but it needs a case so that it is not reported as
    // unexpected. The login answers have no case and do end in the default.
    case KRS_INIT_RESPONSE:
      return MPS_TICK_NOTHING;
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
    // The index serves the log alone; it is -1 for a peer that is not in the players list, and the
    // connection is not refused for that.
    int index = GetPlayerNumberFromGuid(event->guid);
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
      if (mayLogout)
        LogoutAtKorrinServer();
      // Reconnect is called whether or not the logout was allowed, and the result tells the caller
      // that the login is over.
      Reconnect();
      return MPS_TICK_LOGGED_OUT;
    }
    // A disconnect from anyone but the server concerns the lobby games only, which say whether
    // they knew the peer.
    if (!LobbyProcessDisconnect(event->guid))
      DebugNote(2, "%s:MpS > Received disconnect for unknown peer [%s]", m_name, guidText);
    return MPS_TICK_NOTHING;
  case MP_ID_CONNECTION_LOST:
    DebugInfo("%s: Tick> The connection has been lost.", m_name);
    // A lost game connection ends like a closed one (and its identity proves nothing any more).
    if (!(MpBaseIsGuidOk(&m_serverGuid) && event->guid == m_serverGuid))
      LobbyProcessDisconnect(event->guid);
    return MPS_TICK_NOTHING;
  case 31:
  case 32:
  case 33:
    DebugInfo("%s: Tick> %s.", m_name, MpBaseGetMessageIDName(id));
    return MPS_TICK_NOTHING;
  case MP_ID_NAT_TARGET_NOT_CONNECTED:
  case MP_ID_NAT_TARGET_UNRESPONSIVE:
  case MP_ID_NAT_CONNECTION_TO_TARGET_LOST:
  case MP_ID_NAT_ALREADY_IN_PROGRESS:
  case MP_ID_NAT_PUNCHTHROUGH_FAILED:
  case MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED:
    // DoMessagesTick deletes the event after this returns, so the lobby games may use it only
    // during the call.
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
    // A joined game takes this message as the sign to start. The start is requested and the packet
    // kept, so it goes back to the queue; once LobbyIsStarting is true, Tick reads no more and the
    // packet stays there for the start. Without a joined game it is used up.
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
  // PlayerListTick runs before this and can meet a logout while it waits for the list, so the user
  // record may be gone by now.
  if (!m_userInfo)
    return;
  switch (result)
  {
  case MPS_TICK_NOTHING:
    // An unanswered request is turned down automatically once its deadline has passed. This is
    // looked at only on ticks that ended with MPS_TICK_NOTHING, so another result puts it off to a
    // later tick.
    if (m_loginStatus.load() == MPS_LOGIN_STATUS_REQUEST_SHOWN && LobbyHasConnectionRequest() &&
        Now() > LobbyConnectionRequestDeadline())
      LobbyAnswerConnectionRequest(true, true);
    break;
  case MPS_TICK_RELOAD_LIST:
    DebugInfo("Need to reload list");
    {
      // Writes to the players list are made under m_uiLock because the interface side uses the
      // same lock, while the tick's own reads go without it. A new write needs the lock too.
      std::lock_guard<std::mutex> lock(m_uiLock);
      // Only the count is set to 0; the old records stay in the array but lie outside the range
      // that the loops visit.
      m_numPlayers = 0;
    }
    m_playersListRequested = 0;
    // With the flag cleared and the time at 0, the next PlayerListTick finds the list due at once.
    m_playersListRequestTime = 0;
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
void MpSystem::PlayerListTick()
{
  if (!m_userInfo || m_loginStatus.load() == MPS_LOGIN_STATUS_OUT)
    return;
  if (!m_playersListRequested && Now() >= m_playersListRequestTime)
  {
    // The flag is set only when the list really came. After a failure the next attempt waits for
    // MPS_LIST_RETRY, and the games list is asked for along with each attempt, successful or not.
    m_playersListRequested = GetListOfPlayersOnline() ? 1 : 0;
    LobbyGetGamesListFromKrServer();
    m_playersListRequestTime = Now() + MPS_LIST_RETRY;
  }
  // Fetching the list handles messages and can log the user out, so the record is tested again
  // before the loop uses its user id.
  if (!m_userInfo || Now() < m_nextDetailsScanTime)
    return;
  for (int i = 0; i < m_numPlayers; i++)
  {
    _MpSystemPlayerList& p = m_players[i];
    // The details go through three states: 0 means they must be asked for, 1 that an answer is
    // awaited until detailsDeadline, and 2 that they are in. An entry in state 2 is left alone
    // here.
    if (p.detailsState == 0)
    {
      if (m_verbosity > 0)
        DebugInfo("%s:MpS > Need details for player %s", m_name, p.name);
      KRsGetPlayerDetailsMsg ask{m_tableId, m_userInfo->userId, p.tableId, p.userId};
      // The state moves on only if the request went out, so a failed send is tried again at the
      // next scan.
      if (SendMessageToServer(LobbyBuildGetPlayerDetails(ask)))
      {
        std::lock_guard<std::mutex> lock(m_uiLock);
        p.detailsState = 1;
        p.detailsDeadline = Now() + MPS_DETAILS_WAIT;
      }
    }
    else if (p.detailsState == 1 && Now() >= p.detailsDeadline)
    {
      if (m_verbosity > 0)
        DebugInfo("%s:MpS > No details recevied for player %s", m_name, p.name);
      std::lock_guard<std::mutex> lock(m_uiLock);
      // Going back to 0 does not send anything yet; the next scan, at least MPS_DETAILS_SCAN
      // later, asks again. A player who does not answer is thus asked repeatedly while listed.
      p.detailsState = 0;
    }
  }
  m_nextDetailsScanTime = Now() + MPS_DETAILS_SCAN;
}

// Blocks until the list is in, the wait runs out or the connection ends. It reads messages itself
// through DoMessagesTick, so other handlers can run inside this call.
bool MpSystem::GetListOfPlayersOnline()
{
  auto refuse = [this](const char* log, const char* error) {
    DebugError(ENG_FN, "%s", log);
    SetLastError(error);
    return false;
  };
  char line[96];
  if (!m_userInfo)
  {
    std::snprintf(line, sizeof(line), "(%s) No info", m_name);
    return refuse(line, "Internal Error (NI)");
  }
  if (!IsServerSetup())
  {
    std::snprintf(line, sizeof(line), "(%s) Server not setup", m_name);
    return refuse(line, "Internal Error (NS)");
  }
  // Only an idle system may fetch. This also keeps a handler that runs during the wait from
  // starting a second fetch inside the first.
  if (m_state.load() != MPS_STATE_IDLE)
  {
    std::snprintf(line, sizeof(line), "(%s) State is %d", m_name, int(m_state.load()));
    return refuse(line, "Internal Error (BS)");
  }
  if (m_oldNetworkSystem)
    return refuse("m_use_old_login_system specified", "Old login system specified.");
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Sending LIST request message to KRServer", m_name);
  KRsListMsg list{m_userInfo->loginProgramName, m_userInfo->roomName, m_userInfo->gameType};
  if (!SendMessageToServer(LobbyBuildList(list)))
  {
    std::snprintf(line, sizeof(line), "(%s) Could not send LIST message", m_name);
    return refuse(line, "Error communicating with server");
  }
  SetStatusText("Getting list of players online...");
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Waiting for player list from KRServer", m_name);
  // PlayerListProcessIncomingMessage accepts a list only in this state. Setting it after the send
  // is early enough, since no message is read until the loop below calls DoMessagesTick.
  m_state = MPS_STATE_GETTING_PLAYERS_LIST;
  {
    std::lock_guard<std::mutex> lock(m_uiLock);
    m_numPlayers = 0;
  }
  // Emptied here so that the end of the function can tell whether something reported its own error
  // during the wait; only then is the general text left out.
  SetLastError("");
  const double deadline = Now() + MPS_LIST_WAIT;
  while (Now() < deadline && m_state.load() != MPS_STATE_DONE_GETTING_PLAYERS_LIST)
  {
    _MpSystemTickReturnValue result = DoMessagesTick();
    if (result == MPS_TICK_NOT_CONNECTED || result == MPS_TICK_LOGGED_OUT)
    {
      // Only the two states of this fetch are replaced; a state that the logout has already set is
      // kept.
      if (m_state.load() == MPS_STATE_GETTING_PLAYERS_LIST || m_state.load() == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
        m_state = MPS_STATE_DISCONNECTED;
      SetStatusText("");
      return false;
    }
    if (result != MPS_TICK_NOTHING)
      break;
    // DoMessagesTick returns at once when no packet is there, so the pause keeps the wait from
    // using a whole processor core.
    m_clock.sleepMs(1);
  }
  SetStatusText("");
  if (m_state.load() == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
  {
    // A complete list proves that the server answers, so it counts as a keep-alive and starts the
    // watch in Tick if it was not yet running.
    m_lastKeepAliveTime = Now();
    m_state = MPS_STATE_IDLE;
    // Details that came before the list can be matched only now that the entries exist.
    ApplyDetailsKeptBeforeList();
    if (m_verbosity > 0)
      DebugInfo("%s:MpS > Got %d players.", m_name, m_numPlayers);
    FlagPlayersListChanged();
    return true;
  }
  // As above, only this fetch's own state is set back to idle; anything else was set by someone
  // else and stands.
  if (m_state.load() == MPS_STATE_GETTING_PLAYERS_LIST)
    m_state = MPS_STATE_IDLE;
  if (!m_lastError[0])
    SetLastError("No response from server");
  DebugInfo("%s:MpS > Did not get player list.", m_name);
  return false;
}

// Copies what the server's record carries and leaves status, inLobby and isOurself to the caller.
// The entry is usually in m_players, so the callers hold m_uiLock around this.
bool MpSystem::StorePlayerRecord(_MpSystemPlayerList* entry, const KRsPlayerRecord& r)
{
  if (!entry)
    return false;
  entry->tableId = r.tableId;
  entry->userId = r.userId;
  MpSystemCopyText(entry->name, r.name);
  MpSystemCopyText(entry->countryCode, r.country);
  MpSystemCopyText(entry->extraInfo, r.extraInfo);
  entry->platform = r.platform;
  MpSystemCopyText(entry->netIp, r.netIp);
  entry->netPort = r.netPort;
  MpSystemCopyText(entry->externalIp, r.externalIp);
  MpSystemCopyText(entry->localPublicIp, r.localPublicIp);
  MpSystemCopyText(entry->lanIp, r.lanIp);
  entry->playerPort = r.playerPort;
  MpSystemCopyText(entry->stunIp, r.stunIp);
  entry->stunPort = r.stunPort;
  entry->level = r.level;
  entry->accountVerified = r.accountVerified;
  MpSystemCopyText(entry->shortExtra, r.shortExtra);
  // An unreadable identity becomes the unassigned guid, and GetPlayerNumberFromGuid will not find
  // the player by it.
  entry->guid = ParseGuid(r.guid);
  entry->internalAddress = ParseInternalAddress(r.internalAddress, r.internalPort);
  // State 0 makes the next scan ask for this player's details, even if the entry had them before.
  entry->detailsState = 0;
  // Must follow the copy of extraInfo, from which it reads the play level.
  PlayerListPlayerUserExtraInfoSet(entry);
  return true;
}

void MpSystem::KeepDetailsBeforeList(const KRsPlayerDetailsMsg& details)
{
  DebugInfo("%s:MpS > Keeping PLAYER_DETAILS of player %u:%u until the players list is in (%s).", m_name,
            unsigned(details.playerTableId), unsigned(details.playerUserId), GetStateName());
  // One message is kept for each player, and a newer one replaces the older, so the latest details
  // win.
  for (KRsPlayerDetailsMsg& kept : m_detailsBeforeList)
    if (kept.playerTableId == details.playerTableId && kept.playerUserId == details.playerUserId)
    {
      kept = details;
      return;
    }
  // The limit keeps the store from growing without end. What is dropped is not lost for good: a
  // listed player starts in detail state 0 and is asked by the scan.
  if (m_detailsBeforeList.size() >= MPS_MAX_PLAYERS)
  {
    DebugError(ENG_FN, "(%s) Too many PLAYER_DETAILS while the players list is awaited: %u:%u asked again later",
               m_name, unsigned(details.playerTableId), unsigned(details.playerUserId));
    return;
  }
  m_detailsBeforeList.push_back(details);
}

void MpSystem::ApplyDetailsKeptBeforeList()
{
  for (const KRsPlayerDetailsMsg& details : m_detailsBeforeList)
  {
    // The 1 accepts any player, ourselves included, and false keeps a missing one from being
    // logged as an error.
    const int index = GetPlayerNumberFromIDs(details.playerTableId, details.playerUserId, 1, false);
    if (index < 0)
    {
      DebugNote(2, "Lobby (%s) > Dropping PLAYERS_DETAILS kept for %u:%u: not in the players list.", m_name,
                unsigned(details.playerTableId), unsigned(details.playerUserId));
      continue;
    }
    std::lock_guard<std::mutex> lock(m_uiLock);
    _MpSystemPlayerList& p = m_players[index];
    p.status = details.status;
    p.inLobby = details.inLobby;
    // Marked as received, so the scan does not ask this player again.
    p.detailsState = 2;
  }
  m_detailsBeforeList.clear();
}

_MpSystemTickReturnValue MpSystem::PlayerListProcessIncomingMessage(int code, const uint8_t* message, uint32_t length)
{
  if (!m_userInfo)
  {
    DebugError(ENG_FN, "Not setup");
    return MPS_TICK_NOTHING;
  }
  const LobbySpan bytes(message, length);
  // A malformed or misplaced message is logged and then treated as no event, so the login and the
  // tick go on.
  auto unexpected = [&]() {
    DebugError(ENG_FN, "Got unexpected message [%d:%s] [%s]", code, MpSystemGetMessageName(code), GetStateName());
    return MPS_TICK_NOTHING;
  };
  const _MpSystemState state = m_state.load();
  switch (code)
  {
  case KRS_LIST_RESPONSE_V3to6:
  {
    if (length < LOBBY_LIST_RESPONSE_HEADER_SIZE)
      return unexpected();
    // A list that comes after the wait has ended is ignored; otherwise it would change a list that
    // nobody is waiting for.
    if (state != MPS_STATE_GETTING_PLAYERS_LIST)
    {
      DebugInfo("%s:MpS > Ignoring LIST_RESPONSE Message (%s)", m_name, GetStateName());
      return MPS_TICK_NOTHING;
    }
    std::vector<KRsPlayerRecord> records;
    // The whole message is parsed before the list is touched, so a malformed one adds no players
    // at all.
    if (!LobbyParseListResponse(bytes, &records))
      return unexpected();
    const std::string ownName = MpSytemFormatName(m_userInfo->userName);
    {
      std::lock_guard<std::mutex> lock(m_uiLock);
      for (const KRsPlayerRecord& r : records)
      {
        if (m_oldNetworkSystem)
        {
          DebugInfo("Got old list data.");
          continue;
        }
        bool known = false;
        // Players are told apart by table id alone, and the first record with an id wins. This
        // also skips a player whose PLAYER_JOINED message came before the list. Records beyond
        // MPS_MAX_PLAYERS are left out.
        for (int i = 0; i < m_numPlayers && !known; i++)
          known = m_players[i].tableId == r.tableId;
        if (known || m_numPlayers >= MPS_MAX_PLAYERS)
          continue;
        _MpSystemPlayerList& p = m_players[m_numPlayers];
        // The slot may still hold a player from an earlier list, because emptying often resets
        // only the count. Clearing it removes the fields that StorePlayerRecord does not write.
        p = _MpSystemPlayerList();
        StorePlayerRecord(&p, r);
        p.isOurself = r.name == ownName && r.userId == m_userInfo->userId;
        m_numPlayers++;
      }
    }
    // This state is the signal that ends the loop in GetListOfPlayersOnline, which then returns to
    // idle.
    m_state = MPS_STATE_DONE_GETTING_PLAYERS_LIST;
    return MPS_TICK_NOTHING;
  }
  case KRS_GET_PLAYER_DETAILS:
  {
    KRsGetPlayerDetailsMsg ask;
    if (!LobbyParseGetPlayerDetails(bytes, &ask))
      return unexpected();
    if (state != MPS_STATE_IDLE)
      DebugInfo("%s:MpS > Ignoring GET_PLAYER_DETAILS message (%s)", m_name, GetStateName());
    else if (ask.askedTableId == m_tableId && ask.askedUserId == m_userInfo->userId)
    {
      if (m_verbosity > 0)
        DebugInfo("%s:MpS > Received GET_PLAYER_DETAILS message.", m_name);
      SendPlayersDetails();
    }
    else
      DebugError(ENG_FN, "(%s) Incoming GET_PLAYER_DETAILS message for player %u>%u", m_name,
                 unsigned(ask.askedTableId), unsigned(ask.askedUserId));
    return MPS_TICK_NOTHING;
  }
  case KRS_PLAYER_DETAILS:
  {
    KRsPlayerDetailsMsg details;
    if (length < 12 || !LobbyParsePlayerDetails(bytes, &details))
      return unexpected();
    if (state == MPS_STATE_GETTING_PLAYERS_LIST || state == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
    {
      // Not lost: the list being fetched is emptied now and filled when its answer comes.
      KeepDetailsBeforeList(details);
      return MPS_TICK_NOTHING;
    }
    // The lookup covers our own entry as well, since our details can come back from the server
    // like anyone else's.
    int index = GetPlayerNumberFromIDs(details.playerTableId, details.playerUserId, 1, false);
    if (index < 0 && state == MPS_STATE_IDLE && !m_playersListRequested)
    {
      // No list yet (just logged in, or it is to be fetched again): the player will be in it.
      KeepDetailsBeforeList(details);
      return MPS_TICK_NOTHING;
    }
    if (index < 0)
    {
      // Our own details without a list entry are dropped silently; only those of unknown players
      // are worth a note.
      if (!IsPlayerOurself(details.playerTableId, details.playerUserId))
        DebugNote(2, "Lobby (%s) > Ignoring PLAYERS_DETAILS for unknown player %u:%u.", m_name,
                  unsigned(details.playerTableId), unsigned(details.playerUserId));
      return MPS_TICK_NOTHING;
    }
    _MpSystemPlayerList& p = m_players[index];
    if (state == MPS_STATE_IDLE)
    {
      {
        std::lock_guard<std::mutex> lock(m_uiLock);
        p.status = details.status;
        p.inLobby = details.inLobby;
        p.detailsState = 2;
      }
      FlagPlayersListChanged();
    }
    else
    {
      DebugInfo("%s:MpS > Received PLAYER_DETAILS for player %d [%u:%u st: %d] - processing later [%d].", m_name,
                index, unsigned(p.tableId), unsigned(p.userId), int(details.status), int(state));
      std::lock_guard<std::mutex> lock(m_uiLock);
      // The content is not kept in this state. Setting 0 makes a later scan ask for it again.
      p.detailsState = 0;
    }
    return MPS_TICK_NOTHING;
  }
  case KRS_PLAYER_JOINED:
  {
    KRsPlayerRecord r;
    if (m_oldNetworkSystem || !LobbyParsePlayerJoined(bytes, &r))
      return unexpected();
    // While the list is being fetched a new player may still be added. In other busy states the
    // list is emptied instead and the caller is told to load it again.
    if (state != MPS_STATE_IDLE && state != MPS_STATE_GETTING_PLAYERS_LIST &&
        state != MPS_STATE_DONE_GETTING_PLAYERS_LIST)
    {
      DebugInfo("%s:MpS > Ignoring PLAYER_JOINED as state is %d.", m_name, int(state));
      std::lock_guard<std::mutex> lock(m_uiLock);
      m_numPlayers = 0;
      return MPS_TICK_RELOAD_LIST;
    }
    // The message about our own login adds nothing to the list.
    if (r.tableId == m_tableId)
      return MPS_TICK_NOTHING;
    int duplicate = -1, again = -1;
    for (int i = 0; i < m_numPlayers; i++)
    {
      // With 5:9 listed, a record 5:9 is a duplicate. A record 7:9 with the same name and country
      // is the same user logged in again, and 7:10 is a new player.
      const _MpSystemPlayerList& p = m_players[i];
      if (p.tableId == r.tableId && p.userId == r.userId)
        duplicate = i;
      else if (p.userId == r.userId && r.name == p.name && r.country == p.countryCode)
        again = i;
    }
    if (duplicate < 0 && again >= 0)
    {
      std::lock_guard<std::mutex> lock(m_uiLock);
      _MpSystemPlayerList& p = m_players[again];
      // Logged in again under a new number: the entry keeps its place, its details are asked anew.
      uint8_t status = p.status, inLobby = p.inLobby;
      StorePlayerRecord(&p, r);
      p.status = status;
      p.inLobby = inLobby;
      return MPS_TICK_NOTHING;
    }
    if (duplicate >= 0)
    {
      DebugInfo("%s:MpS >      PLAYER_JOINED was for existing player - updating list", m_name);
      // The entry is not changed here; fetching the whole list again brings it up to date.
      return MPS_TICK_RELOAD_LIST;
    }
    if (m_numPlayers >= MPS_MAX_PLAYERS)
      return unexpected();
    {
      std::lock_guard<std::mutex> lock(m_uiLock);
      _MpSystemPlayerList& p = m_players[m_numPlayers];
      p = _MpSystemPlayerList();
      StorePlayerRecord(&p, r);
      m_numPlayers++;
    }
    // Called after the lock's block has closed: m_uiLock is a plain std::mutex, which the same
    // thread must not lock twice, so nothing that might take it may run inside.
    FlagPlayersListChanged();
    if (m_userInfo->notifyOnPlayerJoined)
    {
      AddPlayerEvent(r.name.c_str(), r.country.c_str(), r.platform, 1);
      PlaySound(MP_SOUND_PLAYER_ONLINE);
    }
    return MPS_TICK_PLAYER_ADDED;
  }
  case KRS_PLAYER_LEFT:
  {
    KRsHeaderMsg left;
    if (!LobbyParsePlayerLeft(bytes, &left))
      return unexpected();
    // A departure is applied only when idle. During a fetch it empties the list, and its result,
    // not being MPS_TICK_NOTHING, also ends the wait in GetListOfPlayersOnline.
    if (state != MPS_STATE_IDLE)
    {
      DebugInfo("%s:MpS > Ignoring PLAYER_LEFT as state is %d.", m_name, int(state));
      std::lock_guard<std::mutex> lock(m_uiLock);
      m_numPlayers = 0;
      return MPS_TICK_RELOAD_LIST;
    }
    if (left.tableId == m_tableId)
      return MPS_TICK_NOTHING;
    int index = -1;
    // The user id is not compared: the table id alone names the player who left.
    for (int i = 0; i < m_numPlayers && index < 0; i++)
      if (m_players[i].tableId == left.tableId)
        index = i;
    if (index < 0)
    {
      DebugError(ENG_FN, "(%s) Could not find player %u for PLAYER_LEFT", m_name, unsigned(left.tableId));
      return MPS_TICK_NOTHING;
    }
    // The event takes its name and country from the entry, so it has to be made before the entry
    // is removed.
    if (m_userInfo->notifyOnPlayerLeft)
    {
      AddPlayerEvent(m_players[index].name, m_players[index].countryCode, m_players[index].platform, 0);
      PlaySound(MP_SOUND_PLAYER_OFFLINE);
    }
    {
      std::lock_guard<std::mutex> lock(m_uiLock);
      // The later entries move down, which keeps the order. With four players and index 1, entries
      // 2 and 3 move to 1 and 2, slot 3 is cleared and the count becomes 3. An index or pointer
      // kept from before may then mean another player.
      for (int i = index + 1; i < m_numPlayers; i++)
        m_players[i - 1] = m_players[i];
      m_players[--m_numPlayers] = _MpSystemPlayerList();
    }
    FlagPlayersListChanged();
    DebugInfo("%s:MpS > Removed player %u from list", m_name, unsigned(left.tableId));
    return MPS_TICK_PLAYER_REMOVED;
  }
  default:
    return unexpected();
  }
}

bool MpSystem::ProcessIncomingKeepAliveMessage(const uint8_t* message, uint32_t length)
{
  KRsKeepAliveMsg keepAlive;
  // The length must match exactly, so a keep-alive with extra bytes is refused like a short one.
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
  if (keepAlive.userId != m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Got KEEP_ALIVE for Player %u>%u  (%u %u)", m_name, unsigned(keepAlive.tableId),
               unsigned(keepAlive.userId), unsigned(m_tableId), unsigned(m_userInfo->userId));
    return false;
  }
  // The answer carries the ids as received (the table id is not compared).
  if (!SendMessageToServer(LobbyBuildKeepAlive(keepAlive)))
    DebugError(ENG_FN, "(%s) Could not send KEEP_ALIVE message", m_name);
  // The time is renewed even when the answer could not be sent, because the received message
  // already shows that the server is there.
  m_lastKeepAliveTime = Now();
  if (m_verbosity > 1)
    DebugInfo("%s:MpS > Received KEEP_ALIVE from KrServer (%.1f)", m_name, m_lastKeepAliveTime);
  return true;
}

bool MpSystem::SendPlayersDetails()
{
  if (!IsServerSessionOk() || !m_userInfo || !m_loginResult || !m_userInfo->userId)
  {
    DebugError(ENG_FN, "Not logged in ok");
    return false;
  }
  // The first case that applies wins: a pending connection request gives 4 even while hosting,
  // then hosting gives 2, a joined game 3, and none of these 1.
  uint8_t status = 1;
  if (LobbyHasConnectionRequest())
    status = 4;
  else if (LobbyIsHosting())
    status = 2;
  else if (LobbyIsJoined())
    status = 3;
  // The second byte is 1 only when the lobby screen is open and the player is not asleep.
  const uint8_t payload[2] = {status, uint8_t(m_inLobbyScreen && !m_asleep ? 1 : 0)};
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Sending players details (status = %d)", m_name, int(status));
  return SendPlayersDetailsMessageToServer(m_loginResult, m_userInfo->userId, payload, sizeof(payload));
}

bool MpSystem::SendPlayersDetailsMessageToServer(uint16_t tableId, uint16_t userId, const uint8_t* payload,
                                                 uint16_t size)
{
  // The wire's details are two bytes (status, in lobby); nothing else is sent.
  if (!tableId || !userId || !payload || size != 2)
  {
    DebugError(ENG_FN, "(%s) Invalid Parameters", m_name);
    return false;
  }
  if (!IsServerSetup())
  {
    DebugError(ENG_FN, "(%s) Server not setup", m_name);
    return false;
  }
  // The ids appear twice because the message names both its sender and the player it describes,
  // and here they are the same.
  KRsPlayerDetailsMsg details{tableId, userId, tableId, userId, payload[0], payload[1]};
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Sending PLAYERS_DETAILS message (size: %u (%u))", m_name, unsigned(size + 13), unsigned(size));
  if (!SendMessageToServer(LobbyBuildPlayerDetails(details)))
  {
    DebugError(ENG_FN, "(%s) Could not send message", m_name);
    return false;
  }
  return true;
}

void MpSystem::SetAsleep(uint8_t asleep)
{
  // Stored before the send, since SendPlayersDetails reads the flag. Without a valid session it is
  // only remembered and goes out with the next details.
  m_asleep = asleep;
  if (IsServerSessionOk())
    SendPlayersDetails();
}

void MpSystem::RequestListsRefresh(double seconds)
{
  // The present list stays visible until the fetch begins. A wait of 0 or less becomes 2 seconds.
  m_playersListRequested = 0;
  m_playersListRequestTime = Now() + (seconds > 0 ? seconds : 2.0);
}

void MpSystem::PlayerListReset()
{
  // Cleared outside the lock, which guards the shared players list; the kept details are used
  // without it elsewhere too.
  m_detailsBeforeList.clear();
  std::lock_guard<std::mutex> lock(m_uiLock);
  m_numPlayers = 0;
  // Unlike a reload, a reset also clears the records themselves, so no old player data is left
  // behind the count.
  for (_MpSystemPlayerList& p : m_players)
    p = _MpSystemPlayerList();
}

// The value of which limits the match: 0 refuses ourselves, 2 refuses everyone else, and 1 takes
// any player. The report flag covers only a player who is not found; a bad user id or a refused
// match is logged regardless.
int MpSystem::GetPlayerNumberFromIDs(uint16_t tableId, uint16_t userId, int which, bool report)
{
  if (!userId)
  {
    DebugError(ENG_FN, "Bad user id");
    return -1;
  }
  for (int i = 0; i < m_numPlayers; i++)
  {
    if (m_players[i].tableId != tableId || m_players[i].userId != userId)
      continue;
    if (which == 0 && m_players[i].isOurself)
    {
      DebugError(ENG_FN, "Our player.");
      return -1;
    }
    if (which == 2 && !m_players[i].isOurself)
    {
      DebugError(ENG_FN, "Not our player.");
      return -1;
    }
    return i;
  }
  if (report)
  {
    if (!m_numPlayers)
      DebugError(ENG_FN, "Player [%u:%u] not found as no player in list.", unsigned(tableId), unsigned(userId));
    else
      DebugError(ENG_FN, "Player [%u:%u] not found in players list.", unsigned(tableId), unsigned(userId));
  }
  return -1;
}

_MpSystemPlayerList* MpSystem::GetPlayerFromIDs(uint16_t tableId, uint16_t userId, int which, bool report)
{
  int index = GetPlayerNumberFromIDs(tableId, userId, which, report);
  // The pointer leads into m_players itself, so it is good only until the list is next changed.
  return index < 0 ? nullptr : &m_players[index];
}

int MpSystem::GetPlayerNumberFromGuid(const MpNetGuid& guid) const
{
  // Entries without a readable identity hold the unassigned guid, and an unset guid would match
  // the first of them.
  if (!MpBaseIsGuidOk(&guid))
    return -1;
  for (int i = 0; i < m_numPlayers; i++)
    if (m_players[i].guid == guid)
      return i;
  return -1;
}

const _MpSystemPlayerList* MpSystem::GetPlayer(int index) const
{
  return index >= 0 && index < m_numPlayers ? &m_players[index] : nullptr;
}

// Gives text that can be shown in every case: a failure comes back as a phrase in brackets, not as
// an empty string.
std::string MpSystem::GetPlayerName(int index, int which)
{
  if (index < 0)
    return "(invalid player number)";
  if (!m_userInfo || !IsServerSessionOk())
    return "(logged out)";
  if (index >= m_numPlayers)
    return "(bad player number)";
  if (which == 2 && !m_players[index].isOurself)
  {
    DebugError(ENG_FN, "Not our player.");
    return "(error-nop)";
  }
  if (which == 0 && m_players[index].isOurself)
  {
    DebugError(ENG_FN, "Our player.");
    return "(error-op)";
  }
  return m_players[index].name;
}

bool MpSystem::IsPlayerOurself(uint16_t tableId, uint16_t userId)
{
  if (!userId)
  {
    DebugError(ENG_FN, "Bad user id");
    return false;
  }
  if (!m_userInfo)
  {
    DebugError(ENG_FN, "No info.");
    return false;
  }
  return tableId == m_tableId && userId == m_userInfo->userId;
}

std::string MpSystemExtraInfoWithPlayLevel(int playLevel)
{
  // Level 3 gives "C L3", while a level outside 0 to 7 gives just "C".
  return playLevel >= 0 && playLevel <= 7 ? "C L" + std::to_string(playLevel) : "C";
}

uint8_t MpSystemPlayLevelFromExtraInfo(const char* extraInfo)
{
  const char* at = extraInfo ? strstr(extraInfo, " L") : nullptr;
  // Exactly one digit may follow " L", ended by a blank or the end of the text, so "C L12" gives
  // 0. The tests run in order, and text that ends after the L fails before at[3] is read.
  if (!at || at[2] < '0' || at[2] > '7' || (at[3] != 0 && at[3] != ' '))
    return 0;
  // One is added so that 0 can mean "no level": "C L0" gives 1 and "C L3" gives 4.
  return uint8_t(at[2] - '0' + 1);
}

void MpSystem::PlayerListPlayerUserExtraInfoSet(_MpSystemPlayerList* entry)
{
  if (!entry)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  entry->playLevel = MpSystemPlayLevelFromExtraInfo(entry->extraInfo);
}

// ================================================================================================
// Chat
// ================================================================================================
bool MpSystem::SendChatText(const char* text)
{
  if (!m_tableId || !m_userInfo || !m_userInfo->userId)
  {
    DebugError(ENG_FN, "(%s) Not logged in", m_name);
    return false;
  }
  if (!text || !text[0])
  {
    DebugError(ENG_FN, "(%s) No text", m_name);
    return false;
  }
  if (!IsServerSetup())
  {
    DebugError(ENG_FN, "(%s) Server not setup", m_name);
    return false;
  }
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Sending CHAT_TEXT message (%s)", m_name, text);
  // UTF-8 on the wire, cut on a character to what the message carries.
  if (!SendMessageToServer(LobbyBuildChatText({m_tableId, m_userInfo->userId, MpChatTextToWire(text)})))
  {
    DebugError(ENG_FN, "(%s) Could not send CHAT_TEXT message (%s)", m_name, text);
    return false;
  }
  return true;
}

bool MpSystem::ProcessIncomingChatTextMsg(const uint8_t* message, uint32_t length)
{
  KRsChatTextMsg chat;
  // Chat messages have a fixed size, so any other length is refused before parsing.
  if (!message || length != LOBBY_CHAT_SIZE || !LobbyParseChatText(LobbySpan(message, length), &chat))
  {
    DebugError(ENG_FN, "Invalid chat msg received");
    return false;
  }
  std::string name;
  for (int i = 0; i < m_numPlayers; i++)
  {
    const _MpSystemPlayerList& p = m_players[i];
    // Both ids must match and be non-zero, and an entry without a name is passed over so that the
    // fallbacks below still get their turn.
    if (p.tableId && p.userId && p.name[0] && p.tableId == chat.tableId && p.userId == chat.userId)
      name = p.name;
  }
  if (name.empty())
  {
    // Our own text can come back before we are in the list, so our name is taken from the user
    // record. The reserved system id comes next, and any other sender is refused without calling
    // the callback.
    if (m_userInfo && chat.tableId == m_tableId && chat.userId == m_userInfo->userId)
      name = m_userInfo->userName;
    else if (chat.userId == LOBBY_SYSTEM_USER_ID)
      name = "System";
    else
    {
      DebugError(ENG_FN, "(%s) Got CHAT_TEXT for Player %u>%u  (%u) (%s)", m_name, unsigned(chat.tableId),
                 unsigned(chat.userId), unsigned(m_tableId), chat.text.c_str());
      return false;
    }
  }
  // Both texts are passed as pointers into strings that end with this function or this call, so
  // the callback must copy what it wants to keep.
  if (m_callbacks.incomingChat)
    m_callbacks.incomingChat(name.c_str(), MpChatTextFromWire(chat.text).c_str(), m_callbacks.incomingChatData);
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Received CHAT_TEXT from KrServer (%s> %s)", m_name, name.c_str(), chat.text.c_str());
  return true;
}
