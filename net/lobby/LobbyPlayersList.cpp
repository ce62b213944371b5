// LobbyPlayersList.cpp - the lobby client's players list: asking for it, the server's answers (the
// list, players joining and leaving, their details), the player's own details, and looking players
// up. Runs on the network control thread; the main thread only copies the list (UiGetPlayers).
#include "LobbyPlayersList.h"
#include "MpSystem.h"
#include "MpSystemText.h"

#include "EngDebug.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// A decimal 64-bit identity as the server publishes it; anything else is no identity.
MpNetGuid ParseGuid(const std::string& text)
{
  // Every refusal returns this unassigned value, so a caller cannot tell a missing identity from a
  // malformed one; the entry is listed either way.
  MpNetGuid guid = MP_NET_UNASSIGNED_GUID;
  // The longest 64-bit value, 18446744073709551615, has 20 digits. The digits-only test is needed
  // because strtoull would also take leading blanks and signs, and would turn "-1" into the
  // largest value.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return guid;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise make a good number look bad.
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  // Twenty digits can still be too large: 99999999999999999999 passes the length test and is
  // stopped here by ERANGE. Zero and all bits set are refused as identities too.
  if (errno == 0 && value != 0 && value != ~0ULL)
    guid.g = value;
  return guid;
}

// "ip", "ip|port", "UNASSIGNED_SYSTEM_ADDRESS" or empty; the port is the record's internal port.
MpNetSystemAddress ParseInternalAddress(const std::string& text, uint16_t port)
{
  MpNetSystemAddress address = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  std::string ip = text.substr(0, text.find('|'));
  if (!ip.empty() && ip != "UNASSIGNED_SYSTEM_ADDRESS" && MpNetAddressFromText(ip.c_str(), port, &address))
    return address;
  // Set again because the conversion was given this variable and may have written to it before
  // failing. The port is kept even when the address is unassigned.
  address = MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  address.port = port;
  return address;
}
}  // namespace

// ================================================================================================
// Players list
// ================================================================================================
void LobbyPlayersList::PlayerListTick()
{
  if (!m_sys.m_userInfo || m_sys.m_loginStatus.load() == MPS_LOGIN_STATUS_OUT)
    return;
  // A fetch that succeeded sets the flag and blocks further ones until RequestListsRefresh,
  // RequestListAgain(true) or ReloadList clears it. A failed one leaves it 0, so the next try
  // comes MPS_LIST_RETRY later.
  if (!m_playersListRequested && m_sys.Now() >= m_playersListRequestTime)
  {
    // This call blocks for up to MPS_LIST_WAIT and handles incoming messages meanwhile, so
    // anything read from the client before it may be out of date afterwards.
    m_playersListRequested = GetListOfPlayersOnline() ? 1 : 0;
    m_sys.LobbyGetGamesListFromKrServer();
    m_playersListRequestTime = m_sys.Now() + MPS_LIST_RETRY;
  }
  // The user info is tested a second time because the fetch above runs message ticks, and one of
  // them can report a logout.
  if (!m_sys.m_userInfo || m_sys.Now() < m_nextDetailsScanTime)
    return;
  // Each entry goes through detailsState 0 (to be asked), 1 (asked, waiting until detailsDeadline)
  // and 2 (received, set by SetDetails). Reading without the lock is fine here, as only this
  // thread changes the entries.
  for (int i = 0; i < m_numPlayers; i++)
  {
    _MpSystemPlayerList& p = m_players[i];
    if (p.detailsState == 0)
    {
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS > Need details for player %s", m_sys.m_name, p.name);
      KRsGetPlayerDetailsMsg ask{m_sys.m_tableId, m_sys.m_userInfo->userId, p.tableId, p.userId};
      // The state moves on only when the message was sent; after a failed send the entry stays at
      // 0 and the next scan tries again. The lock is taken after the send, so the main thread
      // never waits for the network.
      if (m_sys.SendMessageToServer(LobbyBuildGetPlayerDetails(ask)))
      {
        std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
        p.detailsState = 1;
        p.detailsDeadline = m_sys.Now() + MPS_DETAILS_WAIT;
      }
    }
    else if (p.detailsState == 1 && m_sys.Now() >= p.detailsDeadline)
    {
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS > No details recevied for player %s", m_sys.m_name, p.name);
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
      // Going back to 0 does not ask at once: the entry was already visited in this pass, so the
      // new request goes out with the next scan, MPS_DETAILS_SCAN later.
      p.detailsState = 0;
    }
  }
  m_nextDetailsScanTime = m_sys.Now() + MPS_DETAILS_SCAN;
}

// Drives m_state from IDLE through GETTING_PLAYERS_LIST to DONE_GETTING_PLAYERS_LIST and back to
// IDLE. The middle step is made by PlayerListProcessIncomingMessage, which runs while this method
// waits in DoMessagesTick. Returns true only when the list arrived.
bool LobbyPlayersList::GetListOfPlayersOnline()
{
  // Writes the detailed text to the log and the short one to the feed as the last error; returning
  // false from here lets each check end in a single statement.
  auto refuse = [this](const char* log, const char* error) {
    DebugError(ENG_FN, "%s", log);
    m_sys.feed.SetLastError(error);
    return false;
  };
  char line[96];
  if (!m_sys.m_userInfo)
  {
    std::snprintf(line, sizeof(line), "(%s) No info", m_sys.m_name);
    return refuse(line, "Internal Error (NI)");
  }
  if (!m_sys.IsServerSetup())
  {
    std::snprintf(line, sizeof(line), "(%s) Server not setup", m_sys.m_name);
    return refuse(line, "Internal Error (NS)");
  }
  // Only one operation may own m_state at a time. Starting from another state would overwrite it
  // and the wait below would end that operation.
  if (m_sys.m_state.load() != MPS_STATE_IDLE)
  {
    std::snprintf(line, sizeof(line), "(%s) State is %d", m_sys.m_name, int(m_sys.m_state.load()));
    return refuse(line, "Internal Error (BS)");
  }
  if (m_sys.m_oldNetworkSystem)
    return refuse("m_use_old_login_system specified", "Old login system specified.");
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Sending LIST request message to KRServer", m_sys.m_name);
  KRsListMsg list{m_sys.m_userInfo->loginProgramName, m_sys.m_userInfo->roomName, m_sys.m_userInfo->gameType};
  if (!m_sys.SendMessageToServer(LobbyBuildList(list)))
  {
    std::snprintf(line, sizeof(line), "(%s) Could not send LIST message", m_sys.m_name);
    return refuse(line, "Error communicating with server");
  }
  m_sys.feed.SetStatusText("Getting list of players online...");
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Waiting for player list from KRServer", m_sys.m_name);
  // Has to be set before the first message tick: a LIST_RESPONSE that arrives in any other state
  // is ignored.
  m_sys.m_state = MPS_STATE_GETTING_PLAYERS_LIST;
  {
    std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
    m_numPlayers = 0;
  }
  // Emptied so that the end of the method can tell whether something during the wait reported an
  // error of its own, which must not be replaced by the general text.
  m_sys.feed.SetLastError("");
  const double deadline = m_sys.Now() + MPS_LIST_WAIT;
  while (m_sys.Now() < deadline && m_sys.m_state.load() != MPS_STATE_DONE_GETTING_PLAYERS_LIST)
  {
    _MpSystemTickReturnValue result = m_sys.DoMessagesTick();
    if (result == MPS_TICK_NOT_CONNECTED || result == MPS_TICK_LOGGED_OUT)
    {
      // Only a state that still belongs to this fetch is turned into DISCONNECTED. If the tick has
      // already moved the client to another state, that one stays.
      const _MpSystemState state = m_sys.m_state.load();
      if (state == MPS_STATE_GETTING_PLAYERS_LIST || state == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
        m_sys.m_state = MPS_STATE_DISCONNECTED;
      m_sys.feed.SetStatusText("");
      return false;
    }
    // A player who joined meanwhile is merged into the list being fetched, so the wait goes on; one who
    // left spoils the fetch (it is asked for again).
    if (result == MPS_TICK_PLAYER_ADDED)
      continue;
    // Other results, such as the reload a PLAYER_LEFT causes during the fetch, end the wait at
    // once instead of letting it run to the deadline.
    if (result != MPS_TICK_NOTHING)
      break;
    // Gives up the processor between ticks while nothing arrives; a tick that added a player skips
    // the pause and reads on.
    m_sys.m_clock.sleepMs(1);
  }
  m_sys.feed.SetStatusText("");
  if (m_sys.m_state.load() == MPS_STATE_DONE_GETTING_PLAYERS_LIST)
  {
    m_sys.m_lastKeepAliveTime = m_sys.Now();
    m_sys.m_state = MPS_STATE_IDLE;
    // Has to follow the filling of the list, because kept details are matched against its entries.
    // Those applied here spare the next scan a request to the server.
    ApplyDetailsKeptBeforeList();
    if (m_sys.m_verbosity > 0)
      DebugInfo("%s:MpS > Got %d players.", m_sys.m_name, m_numPlayers);
    m_sys.feed.FlagPlayersListChanged();
    return true;
  }
  // Without the return to IDLE the check at the start of this method would refuse every later
  // attempt. A state set by someone else during the wait is left alone.
  if (m_sys.m_state.load() == MPS_STATE_GETTING_PLAYERS_LIST)
    m_sys.m_state = MPS_STATE_IDLE;
  if (!m_sys.feed.GetLastError()[0])
    m_sys.feed.SetLastError("No response from server");
  DebugInfo("%s:MpS > Did not get player list.", m_sys.m_name);
  return false;
}

// Copies what the server's record holds and nothing more: isOurself, status, inLobby and
// detailsDeadline are not touched. A new entry must therefore be reset first, as AppendPlayer
// does, while a re-used one keeps them.
bool LobbyPlayersList::StorePlayerRecord(_MpSystemPlayerList* entry, const KRsPlayerRecord& r)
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
  entry->guid = ParseGuid(r.guid);
  entry->internalAddress = ParseInternalAddress(r.internalAddress, r.internalPort);
  // Marks the details as missing, so the next scan in PlayerListTick asks for them, also for an
  // entry that had them before.
  entry->detailsState = 0;
  // Derives playLevel from extraInfo, so it has to come after that text was copied.
  PlayerListPlayerUserExtraInfoSet(entry);
  return true;
}

// Holds at most one message per player, the newest, until ApplyDetailsKeptBeforeList hands them to
// the list. Both numbers must match for a message to replace an older one.
void LobbyPlayersList::KeepDetailsBeforeList(const KRsPlayerDetailsMsg& details)
{
  DebugInfo("%s:MpS > Keeping PLAYER_DETAILS of player %u:%u until the players list is in (%s).", m_sys.m_name,
            unsigned(details.playerTableId), unsigned(details.playerUserId), m_sys.GetStateName());
  for (KRsPlayerDetailsMsg& kept : m_detailsBeforeList)
    if (kept.playerTableId == details.playerTableId && kept.playerUserId == details.playerUserId)
    {
      kept = details;
      return;
    }
  // Bounds the memory while no list comes. The refused details are not needed for good: the
  // player's entry will start with detailsState 0 and be asked by the scan.
  if (m_detailsBeforeList.size() >= MPS_MAX_PLAYERS)
  {
    DebugError(ENG_FN, "(%s) Too many PLAYER_DETAILS while the players list is awaited: %u:%u asked again later",
               m_sys.m_name, unsigned(details.playerTableId), unsigned(details.playerUserId));
    return;
  }
  m_detailsBeforeList.push_back(details);
}

void LobbyPlayersList::ApplyDetailsKeptBeforeList()
{
  for (const KRsPlayerDetailsMsg& details : m_detailsBeforeList)
  {
    // The 1 accepts our own entry as well as others, since the server echoes our details too.
    // Reporting is off because a player may have left before the list was made.
    const int index = GetPlayerNumberFromIDs(details.playerTableId, details.playerUserId, 1, false);
    if (index < 0)
    {
      DebugNote(2, "Lobby (%s) > Dropping PLAYERS_DETAILS kept for %u:%u: not in the players list.", m_sys.m_name,
                unsigned(details.playerTableId), unsigned(details.playerUserId));
      continue;
    }
    SetDetails(index, details);
  }
  // Cleared in any case, so details that found no entry cannot be applied to a later list.
  m_detailsBeforeList.clear();
}

_MpSystemPlayerList& LobbyPlayersList::AppendPlayer(const KRsPlayerRecord& record)
{
  _MpSystemPlayerList& p = m_players[m_numPlayers++];
  // Slots are used again: the list is often emptied by setting the count to 0 with the old entries
  // left in place. Without the reset a new player could inherit isOurself or status from the
  // slot's former owner.
  p = _MpSystemPlayerList();
  StorePlayerRecord(&p, record);
  return p;
}

// Takes m_uiLock itself, and std::mutex is not recursive, so a caller that already holds it would
// block forever. The index must be valid; it is not checked here.
void LobbyPlayersList::SetDetails(int index, const KRsPlayerDetailsMsg& details)
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  _MpSystemPlayerList& p = m_players[index];
  p.status = details.status;
  p.inLobby = details.inLobby;
  p.detailsState = 2;
}

// Compares the table number alone, which is what PLAYER_LEFT is matched by; GetPlayerNumberFromIDs
// compares the user id as well.
int LobbyPlayersList::IndexOfTable(uint16_t tableId) const
{
  for (int i = 0; i < m_numPlayers; i++)
    if (m_players[i].tableId == tableId)
      return i;
  return -1;
}

// Schedules no request itself: the returned MPS_TICK_RELOAD_LIST is how the caller of the message
// processing learns that the list has to be fetched again.
_MpSystemTickReturnValue LobbyPlayersList::DropListToReload(const char* message, int state)
{
  DebugInfo("%s:MpS > Ignoring %s as state is %d.", m_sys.m_name, message, state);
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_numPlayers = 0;
  return MPS_TICK_RELOAD_LIST;
}

// Reads m_userInfo without a test, so it may be called only where that is known to be set, as in
// the message processing below. The two notify settings are separate for joining and leaving.
void LobbyPlayersList::Announce(const char* name, const char* country, char platform, bool joined)
{
  if (!(joined ? m_sys.m_userInfo->notifyOnPlayerJoined : m_sys.m_userInfo->notifyOnPlayerLeft))
    return;
  m_sys.feed.AddPlayerEvent(name, country, platform, joined ? 1 : 0);
  m_sys.PlaySound(joined ? MP_SOUND_PLAYER_ONLINE : MP_SOUND_PLAYER_OFFLINE);
}

// Every message is judged by the state read once before the switch. A malformed message is logged
// and answered with MPS_TICK_NOTHING, so it does not end a wait in GetListOfPlayersOnline.
_MpSystemTickReturnValue LobbyPlayersList::PlayerListProcessIncomingMessage(int code, const uint8_t* message,
                                                                            uint32_t length)
{
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "Not setup");
    return MPS_TICK_NOTHING;
  }
  const LobbySpan bytes(message, length);
  auto unexpected = [&]() {
    DebugError(ENG_FN, "Got unexpected message [%d:%s] [%s]", code, MpSystemGetMessageName(code), m_sys.GetStateName());
    return MPS_TICK_NOTHING;
  };
  const _MpSystemState state = m_sys.m_state.load();
  switch (code)
  {
  case KRS_LIST_RESPONSE_V3to6:
  {
    if (length < LOBBY_LIST_RESPONSE_HEADER_SIZE)
      return unexpected();
    // Covers an answer that comes after the wait has timed out; taking it would fill the list
    // outside a fetch.
    if (state != MPS_STATE_GETTING_PLAYERS_LIST)
    {
      DebugInfo("%s:MpS > Ignoring LIST_RESPONSE Message (%s)", m_sys.m_name, m_sys.GetStateName());
      return MPS_TICK_NOTHING;
    }
    std::vector<KRsPlayerRecord> records;
    if (!LobbyParseListResponse(bytes, &records))
      return unexpected();
    const std::string ownName = MpSytemFormatName(m_sys.m_userInfo->userName);
    {
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
      for (const KRsPlayerRecord& r : records)
      {
        if (m_sys.m_oldNetworkSystem)
        {
          DebugInfo("Got old list data.");
          continue;
        }
        // A PLAYER_JOINED handled during the fetch may have added the player already; the existing
        // entry wins. Records beyond MPS_MAX_PLAYERS are dropped.
        if (IndexOfTable(r.tableId) >= 0 || m_numPlayers >= MPS_MAX_PLAYERS)
          continue;
        // Both the formatted name and the user id must match. The table number is not part of this
        // test.
        AppendPlayer(r).isOurself = r.name == ownName && r.userId == m_sys.m_userInfo->userId;
      }
    }
    // Set after the entries are stored, since this state is what ends the wait in
    // GetListOfPlayersOnline.
    m_sys.m_state = MPS_STATE_DONE_GETTING_PLAYERS_LIST;
    return MPS_TICK_NOTHING;
  }
  case KRS_GET_PLAYER_DETAILS:
  {
    KRsGetPlayerDetailsMsg ask;
    if (!LobbyParseGetPlayerDetails(bytes, &ask))
      return unexpected();
    if (state != MPS_STATE_IDLE)
      DebugInfo("%s:MpS > Ignoring GET_PLAYER_DETAILS message (%s)", m_sys.m_name, m_sys.GetStateName());
    else if (ask.askedTableId == m_sys.m_tableId && ask.askedUserId == m_sys.m_userInfo->userId)
    {
      if (m_sys.m_verbosity > 0)
        DebugInfo("%s:MpS > Received GET_PLAYER_DETAILS message.", m_sys.m_name);
      SendPlayersDetails();
    }
    else
      DebugError(ENG_FN, "(%s) Incoming GET_PLAYER_DETAILS message for player %u>%u", m_sys.m_name,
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
    int index = GetPlayerNumberFromIDs(details.playerTableId, details.playerUserId, 1, false);
    if (index < 0 && state == MPS_STATE_IDLE && !m_playersListRequested)
    {
      // No list yet (just logged in, or it is to be fetched again): the player will be in it.
      KeepDetailsBeforeList(details);
      return MPS_TICK_NOTHING;
    }
    if (index < 0)
    {
      // Our own details come back from the server and may have no entry, which is normal and not
      // worth a note.
      if (!IsPlayerOurself(details.playerTableId, details.playerUserId))
        DebugNote(2, "Lobby (%s) > Ignoring PLAYERS_DETAILS for unknown player %u:%u.", m_sys.m_name,
                  unsigned(details.playerTableId), unsigned(details.playerUserId));
      return MPS_TICK_NOTHING;
    }
    _MpSystemPlayerList& p = m_players[index];
    if (state == MPS_STATE_IDLE)
    {
      SetDetails(index, details);
      m_sys.feed.FlagPlayersListChanged();
    }
    else
    {
      DebugInfo("%s:MpS > Received PLAYER_DETAILS for player %d [%u:%u st: %d] - processing later [%d].", m_sys.m_name,
                index, unsigned(p.tableId), unsigned(p.userId), int(details.status), int(state));
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
      // Details that arrive in any other state are not stored; resetting the entry makes a later
      // scan ask for them again.
      p.detailsState = 0;
    }
    return MPS_TICK_NOTHING;
  }
  case KRS_PLAYER_JOINED:
  {
    KRsPlayerRecord r;
    if (m_sys.m_oldNetworkSystem || !LobbyParsePlayerJoined(bytes, &r))
      return unexpected();
    if (state != MPS_STATE_IDLE && state != MPS_STATE_GETTING_PLAYERS_LIST &&
        state != MPS_STATE_DONE_GETTING_PLAYERS_LIST)
      return DropListToReload("PLAYER_JOINED", int(state));
    // Our own entry comes with the list, where isOurself is set; adding it here would leave that
    // mark out.
    if (r.tableId == m_sys.m_tableId)
      return MPS_TICK_NOTHING;
    // With 12:5 listed, a join of 12:5 is a duplicate and causes a reload, while 40:5 with the
    // same name and country is the same player under a new table number and takes over the entry.
    int duplicate = -1, again = -1;
    for (int i = 0; i < m_numPlayers; i++)
    {
      const _MpSystemPlayerList& p = m_players[i];
      if (p.tableId == r.tableId && p.userId == r.userId)
        duplicate = i;
      else if (p.userId == r.userId && r.name == p.name && r.country == p.countryCode)
        again = i;
    }
    if (duplicate < 0 && again >= 0)
    {
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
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
      DebugInfo("%s:MpS >      PLAYER_JOINED was for existing player - updating list", m_sys.m_name);
      return MPS_TICK_RELOAD_LIST;
    }
    if (m_numPlayers >= MPS_MAX_PLAYERS)
      return unexpected();
    {
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
      AppendPlayer(r);
    }
    m_sys.feed.FlagPlayersListChanged();
    Announce(r.name.c_str(), r.country.c_str(), r.platform, true);
    // A distinct result, so that a fetch in progress knows it can go on waiting.
    return MPS_TICK_PLAYER_ADDED;
  }
  case KRS_PLAYER_LEFT:
  {
    KRsHeaderMsg left;
    if (!LobbyParsePlayerLeft(bytes, &left))
      return unexpected();
    if (state != MPS_STATE_IDLE)
      return DropListToReload("PLAYER_LEFT", int(state));
    if (left.tableId == m_sys.m_tableId)
      return MPS_TICK_NOTHING;
    const int index = IndexOfTable(left.tableId);
    if (index < 0)
    {
      DebugError(ENG_FN, "(%s) Could not find player %u for PLAYER_LEFT", m_sys.m_name, unsigned(left.tableId));
      return MPS_TICK_NOTHING;
    }
    // Must come before the removal, which overwrites the entry these arguments are read from.
    Announce(m_players[index].name, m_players[index].countryCode, m_players[index].platform, false);
    {
      std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
      // Closes the gap and keeps the order. With 5 players and index 2 leaving, 3 moves to 2 and 4
      // to 3, then slot 4 is cleared and the count is 4. Indexes and pointers taken earlier may
      // now mean another player.
      for (int i = index + 1; i < m_numPlayers; i++)
        m_players[i - 1] = m_players[i];
      m_players[--m_numPlayers] = _MpSystemPlayerList();
    }
    m_sys.feed.FlagPlayersListChanged();
    DebugInfo("%s:MpS > Removed player %u from list", m_sys.m_name, unsigned(left.tableId));
    return MPS_TICK_PLAYER_REMOVED;
  }
  default:
    return unexpected();
  }
}

bool LobbyPlayersList::SendPlayersDetails()
{
  if (!m_sys.IsServerSessionOk() || !m_sys.m_userInfo || !m_sys.login.GetLoginResult() || !m_sys.m_userInfo->userId)
  {
    DebugError(ENG_FN, "Not logged in ok");
    return false;
  }
  // The order of the tests is the order of precedence: a host with a connection request pending is
  // sent as 4, not 2. With none of the three the status is 1.
  uint8_t status = 1;
  if (m_sys.LobbyHasConnectionRequest())
    status = 4;
  else if (m_sys.LobbyIsHosting())
    status = 2;
  else if (m_sys.LobbyIsJoined())
    status = 3;
  const uint8_t payload[2] = {status, uint8_t(m_sys.m_inLobbyScreen && !m_sys.m_asleep ? 1 : 0)};
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Sending players details (status = %d)", m_sys.m_name, int(status));
  return SendPlayersDetailsMessageToServer(m_sys.login.GetLoginResult(), m_sys.m_userInfo->userId, payload,
                                           sizeof(payload));
}

bool LobbyPlayersList::SendPlayersDetailsMessageToServer(uint16_t tableId, uint16_t userId, const uint8_t* payload,
                                                 uint16_t size)
{
  // The wire's details are two bytes (status, in lobby); nothing else is sent.
  if (!tableId || !userId || !payload || size != 2)
  {
    DebugError(ENG_FN, "(%s) Invalid Parameters", m_sys.m_name);
    return false;
  }
  if (!m_sys.IsServerSetup())
  {
    DebugError(ENG_FN, "(%s) Server not setup", m_sys.m_name);
    return false;
  }
  // Both pairs of numbers are our own, because the player sending the message is also the one it
  // describes.
  KRsPlayerDetailsMsg details{tableId, userId, tableId, userId, payload[0], payload[1]};
  if (m_sys.m_verbosity > 0)
    DebugInfo("%s:MpS > Sending PLAYERS_DETAILS message (size: %u (%u))", m_sys.m_name, unsigned(size + 13),
              unsigned(size));
  if (!m_sys.SendMessageToServer(LobbyBuildPlayerDetails(details)))
  {
    DebugError(ENG_FN, "(%s) Could not send message", m_sys.m_name);
    return false;
  }
  return true;
}

// Applies to both lists, as PlayerListTick asks for the games list together with the players. Zero
// or a negative delay means 2 seconds. The present entries stay visible until the fetch starts.
void LobbyPlayersList::RequestListsRefresh(double seconds)
{
  m_playersListRequested = 0;
  m_playersListRequestTime = m_sys.Now() + (seconds > 0 ? seconds : 2.0);
}

// Time 0 is due at once. Without forgetRequest this only shortens the wait after a failed fetch;
// after a successful one the flag still holds the next request back.
void LobbyPlayersList::RequestListAgain(bool forgetRequest)
{
  if (forgetRequest)
    m_playersListRequested = 0;
  m_playersListRequestTime = 0;
}

void LobbyPlayersList::ReloadList()
{
  {
    std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
    m_numPlayers = 0;
  }
  RequestListAgain(true);
}

// Unlike ReloadList it also clears the entries and the kept details, and it leaves the request
// flag and time as they are. The kept details need no lock, being used on this thread only.
void LobbyPlayersList::PlayerListReset()
{
  m_detailsBeforeList.clear();
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_numPlayers = 0;
  for (_MpSystemPlayerList& p : m_players)
    p = _MpSystemPlayerList();
}

// which selects the players accepted: 0 others only, 1 anyone, 2 only ourselves. report covers
// just the case that nobody matches; a match of the wrong kind is logged regardless and gives -1.
int LobbyPlayersList::GetPlayerNumberFromIDs(uint16_t tableId, uint16_t userId, int which, bool report)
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

// The pointer leads into m_players, whose entries move when a player leaves and are overwritten by
// a new list. Use it at once and do not keep it across a message tick.
_MpSystemPlayerList* LobbyPlayersList::GetPlayerFromIDs(uint16_t tableId, uint16_t userId, int which, bool report)
{
  int index = GetPlayerNumberFromIDs(tableId, userId, which, report);
  return index < 0 ? nullptr : &m_players[index];
}

int LobbyPlayersList::GetPlayerNumberFromGuid(const MpNetGuid& guid) const
{
  // Entries whose identity text was refused by ParseGuid share the unassigned value, so a search
  // for it could only return some arbitrary one of them.
  if (!MpBaseIsGuidOk(&guid))
    return -1;
  for (int i = 0; i < m_numPlayers; i++)
    if (m_players[i].guid == guid)
      return i;
  return -1;
}

const _MpSystemPlayerList* LobbyPlayersList::GetPlayer(int index) const
{
  return index >= 0 && index < m_numPlayers ? &m_players[index] : nullptr;
}

// Always gives a text that can be shown; failures are bracketed words, not an empty string.
// Validity therefore has to be tested with GetPlayer.
std::string LobbyPlayersList::GetPlayerName(int index, int which)
{
  if (index < 0)
    return "(invalid player number)";
  if (!m_sys.m_userInfo || !m_sys.IsServerSessionOk())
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

bool LobbyPlayersList::IsPlayerOurself(uint16_t tableId, uint16_t userId)
{
  if (!userId)
  {
    DebugError(ENG_FN, "Bad user id");
    return false;
  }
  if (!m_sys.m_userInfo)
  {
    DebugError(ENG_FN, "No info.");
    return false;
  }
  // Compared with the login's own numbers and not with the list, so the answer holds while the
  // list is empty or being fetched.
  return tableId == m_sys.m_tableId && userId == m_sys.m_userInfo->userId;
}

std::string MpSystemExtraInfoWithPlayLevel(int playLevel)
{
  // Level 3 gives "C L3"; a level outside 0 to 7 gives plain "C", which reads back as no level.
  return playLevel >= 0 && playLevel <= 7 ? "C L" + std::to_string(playLevel) : "C";
}

// Returns the level plus one, so that 0 can mean none: "C L3" gives 4 and "C" gives 0.
uint8_t MpSystemPlayLevelFromExtraInfo(const char* extraInfo)
{
  const char* at = extraInfo ? strstr(extraInfo, " L") : nullptr;
  // The tests stop at the first failure, so nothing past the terminator is read. "C L12" gives 0,
  // because the digit must be followed by a blank or the end.
  if (!at || at[2] < '0' || at[2] > '7' || (at[3] != 0 && at[3] != ' '))
    return 0;
  return uint8_t(at[2] - '0' + 1);
}

void LobbyPlayersList::PlayerListPlayerUserExtraInfoSet(_MpSystemPlayerList* entry)
{
  if (!entry)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  entry->playLevel = MpSystemPlayLevelFromExtraInfo(entry->extraInfo);
}

std::vector<_MpSystemPlayerList> LobbyPlayersList::UiGetPlayers()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  // The count is read under the same lock as the entries, so the copy cannot catch a removal
  // halfway.
  return std::vector<_MpSystemPlayerList>(m_players, m_players + m_numPlayers);
}
