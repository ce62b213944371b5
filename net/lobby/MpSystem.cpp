// MpSystem.cpp - the lobby client object: life cycle, set-up check, state, game types and the
// competitive-mode switches.
#include "MpSystem.h"
#include "MpSystemText.h"

#include "EngDebug.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
std::atomic<bool> g_competitiveMode{false};  // off: one "Network Game" type, its lobby a network games lobby
constexpr bool kCasualGamesRanked = false;
constexpr bool kHideCompetitiveRankings = false;
}  // namespace

// Fills now with seconds from the steady clock, which never steps back when the computer's time is
// changed. Its zero point is arbitrary, so only differences between two readings mean anything.
// The stopped function is left empty, which Stopped() reads as not stopped.
MpSystemClock MpSystemRealClock()
{
  MpSystemClock clock;
  clock.now = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  clock.sleepMs = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return clock;
}

// ================================================================================================
// Life cycle
// ================================================================================================
MpSystem::MpSystem(const char* name, char oldNetworkSystem, char verbosity, char lobbyLog, char lobbyOption)
    : login(*this), players(*this), chat(*this), news(*this), feed(*this),
      m_oldNetworkSystem(oldNetworkSystem), m_verbosity(verbosity), m_lobbyLog(lobbyLog), m_lobbyOption(lobbyOption),
      m_clock(MpSystemRealClock())
{
  // The mutex is set up before ResetVars, which locks it. ResetVars and InitVars then run with no
  // user record attached, so ResetLists returns at once, and InitVars moves the state from UNSET
  // to DISCONNECTED. LobbyInit comes last and finds the object in that reset state.
  MpSystemCopyText(m_name, name && name[0] ? name : "MpS");
  m_mutex.Setup(1.0);
  ResetVars();
  InitVars();
  LobbyInit();
}

MpSystem::~MpSystem()
{
  // The first Exit does the logout, while the user record and the peers are still there. InitVars
  // then sets the login status to OUT, so the second Exit, inside Shutdown, finds nothing to log
  // out.
  LobbyExit();
  Exit(true);
  InitVars();
  Shutdown();
  ResetVars();
  login.DropNatPunchthrough();
  m_lobbyPeer.Clear();
  m_gamePeer.Clear();
}

void MpSystem::SetClock(const MpSystemClock& clock)
{
  // Each function missing from the given clock falls back to the real one, so a caller may replace
  // now alone and keep real sleeping. The stopped function is taken as it is, empty included.
  MpSystemClock real = MpSystemRealClock();
  m_clock.now = clock.now ? clock.now : real.now;
  m_clock.sleepMs = clock.sleepMs ? clock.sleepMs : real.sleepMs;
  m_clock.stopped = clock.stopped;
}

bool MpSystem::Stopped() const { return m_clock.stopped && m_clock.stopped(); }

void MpSystem::SetCallbacks(const MpSystemCallbacks& callbacks) { m_callbacks = callbacks; }

double MpSystem::Now() const { return m_clock.now(); }

void MpSystem::Exit(bool flagExit)
{
  // The status test also catches a login that has begun but is not complete, for which
  // IsLoggedIn() is still false. The user record is detached only afterwards, since IsLoggedIn()
  // is false without it.
  if (IsLoggedIn() || m_loginStatus.load() != MPS_LOGIN_STATUS_OUT)
    login.Logout();
  m_userInfo = nullptr;
  if (flagExit)
    feed.FlagExit();
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Exit() Done.", m_name);
}

void MpSystem::InitVars()
{
  m_userInfo = nullptr;
  m_state = MPS_STATE_DISCONNECTED;
  m_loginStatus = MPS_LOGIN_STATUS_OUT;
  LobbyClearConnectionRequest();
  login.ClearResult();
  feed.Reset();
}

void MpSystem::Shutdown()
{
  // Exit comes first so that a logout still has its peer. The peers are then dropped under the
  // mutex that guards them: the lobby peer is destroyed when it exists and is ok, while the game
  // peer is only cleared.
  Exit(true);
  LobbyCleanUp(0);
  news.FreeTexts();
  if (!m_mutex.Lock())
    DebugError(ENG_FN, "(%s) Shutting down without the lock.", m_name);
  m_loggedIn = 0;
  m_serverGuid = MP_NET_UNASSIGNED_GUID;
  if (MpBaseIsPeerOk(&m_lobbyPeer) && m_lobbyPeer.peer)
    MpBaseSafelyDestroyPeer(&m_lobbyPeer);
  m_gamePeer.Clear();
  m_mutex.Unlock();
}

void MpSystem::ResetVars()
{
  players.PlayerListReset();
  LobbyClearConnectionRequest();
  m_tableId = 0;
  m_loggedIn = 0;
  m_inLobbyScreen = 0;
  m_lastKeepAliveTime = 0;
  login.ResetVars();
  // The flag only produces log lines here; the reset goes on in the same way.
  if (m_oldNetworkSystem)
    for (int i = 0; i < 10; i++)
      DebugError(ENG_FN, "Mps> Should not use old network system.");
  // The reset goes ahead even when the lock is not obtained within the mutex's time. The result is
  // kept so that Unlock is called only for a lock that was really taken.
  bool locked = m_mutex.Lock();
  // The lobby peer is forgotten here, not destroyed: Shutdown and Disconnect destroy it.
  if (MpBaseIsPeerOk(&m_lobbyPeer) && m_lobbyPeer.peer)
    MpBaseSafelyDestroyPeer(&m_lobbyPeer);
  m_lobbyPeer.Clear();
  m_gamePeer.Clear();
  m_serverGuid = MP_NET_UNASSIGNED_GUID;
  login.DropNatPunchthrough();
  if (locked)
    m_mutex.Unlock();
  ResetLists(false, true);
  LobbyResetVars();
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Reset vars", m_name);
}

void MpSystem::ResetLists(bool resetLogin, bool resetPlayers)
{
  // Without an attached user record nothing is reset and the feed is not told.
  if (!m_userInfo)
    return;
  if (resetLogin)
  {
    m_loginStatus = MPS_LOGIN_STATUS_OUT;
    m_state = MPS_STATE_DISCONNECTED;
  }
  if (resetPlayers)
  {
    players.PlayerListReset();
    players.RequestListAgain(true);
  }
  // Reached with a live login only when resetLogin is false, because the block above sets the
  // status to OUT. A status above IN is lowered to IN, and the state returns to IDLE, so a list
  // request under way no longer shows in it.
  if (m_loginStatus.load() >= MPS_LOGIN_STATUS_IN)
  {
    m_loginStatus = MPS_LOGIN_STATUS_IN;
    m_state = MPS_STATE_IDLE;
  }
  feed.FlagListsReset();
  if (resetLogin)
  {
    LobbyClearConnectionRequest();
    players.RequestListAgain(false);
  }
}

// ================================================================================================
// Set-up and queries
// ================================================================================================
bool MpSystem::ControlSetup(_MpSystemUserInfo*& userInfo)
{
  _MpSystemUserInfo* info = userInfo;
  const char* failure = nullptr;
  if (!info)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The checks stop at the first missing field, so one failure is logged per call even when
  // several fields are empty.
  if (!info->loginProgramName[0])
    failure = "No login program name";
  else if (!(info->loginVersion > 0))
    failure = "No login version";
  else if (!info->netProgramName[0])
    failure = "No net program name";
  else if (!info->userName[0])
    failure = "No user name";
  else if (info->userId == 0)
    failure = "No user id";
  else if (!info->countryCode[0])
    failure = "No user country code";
  else if (info->port == 0)
    failure = "No login port num";
  if (failure)
  {
    DebugError(ENG_FN, "%s", failure);
    return false;
  }
  m_userInfo = info;
  // Two zeros mean no choice and become 2 and 2, written into the caller's own record. Otherwise
  // the minimum must be 1 to 10, the maximum 2 to 10 and not below the minimum: [1,2] passes,
  // [3,2] is refused.
  if (info->minPlayers == 0 && info->maxPlayers == 0)
    info->minPlayers = info->maxPlayers = 2;
  else if (info->minPlayers < 1 || info->minPlayers > 10 || info->maxPlayers < 2 || info->maxPlayers > 10 ||
           info->maxPlayers < info->minPlayers)
  {
    DebugError(ENG_FN, "Bad num players specified: [%d,%d]", info->minPlayers, info->maxPlayers);
    return false;
  }
  info->setup = 1;
  feed.FlagSetupDone();
  return true;
}

_MpSystemUserInfo* MpSystem::GetUserInfo(bool reportMissing)
{
  if (!m_userInfo && reportMissing)
    DebugErrorCode(ENG_FN, NSTP);
  return m_userInfo;
}

bool MpSystem::IsGameTypeCasual()
{
  if (!GetUserInfo(true))
    return false;
  return m_userInfo->gameType == LOBBY_GAME_CASUAL;
}

bool MpSystem::IsGameTypeCompetitiveOrCasualOrTest()
{
  if (!GetUserInfo(true))
    return false;
  int type = m_userInfo->gameType;
  return type == LOBBY_GAME_COMPETITIVE || type == LOBBY_GAME_CASUAL || type == LOBBY_GAME_TEST;
}

bool MpSystem::IsServerSetup() const
{
  // A game peer that exists but is not ok does not decide the answer; the lobby peer is still
  // tried.
  if (m_gamePeer.peer && m_gamePeer.IsOk())
    return true;
  return m_lobbyPeer.peer && MpBaseIsPeerOk(&m_lobbyPeer);
}

bool MpSystem::IsServerSessionOk() const { return m_loggedIn && IsServerSetup(); }

bool MpSystem::IsLoggedIn() const
{
  return m_userInfo && m_loginStatus.load() >= MPS_LOGIN_STATUS_IN && IsServerSessionOk();
}

// Never null: with no game peer it returns the lobby slot, whose own peer pointer may be null.
// Unlike IsServerSetup, it picks the game peer by its presence alone, without asking whether it is
// ok.
MpBasePeer* MpSystem::GetServerPeer() { return m_gamePeer.peer ? &m_gamePeer : &m_lobbyPeer; }

const char* MpSystem::GetStateName() const
{
  static const char* const kNames[] = {"State: UNSET",       "State: DISCONNECTED",          "State: LOGGING_IN",
                                       "State: IDLE",        "State: GETTING_PLAYERS_LIST",  "State: DONE_GETTING_PLAYERS_LIST"};
  // The names are indexed by the state's number, so the table must keep the enum's order, and a
  // new state needs both an entry and a wider range test.
  int state = m_state.load();
  return state >= 0 && state <= 5 ? kNames[state] : "?";
}

void MpSystem::SetInLobbyScreen(uint8_t inLobby)
{
  // The flag changes only during a complete login, and a change sends the player's details to the
  // others. A call with the same value sends nothing, and a call made before the login is dropped
  // rather than remembered.
  if (IsLoggedIn() && login.GetLoginResult() && m_userInfo->userId && inLobby != m_inLobbyScreen)
  {
    m_inLobbyScreen = inLobby;
    players.SendPlayersDetails();
  }
}

void MpSystem::UpdateLastKeepAliveTime()
{
  m_lastKeepAliveTime = Now();
  if (m_verbosity > 0)
    DebugInfo("%s:MpS > Updated last keep alive time (%.1f)", m_name, m_lastKeepAliveTime);
}

void MpSystem::PlaySound(_MpSystemSoundType sound)
{
  if (m_callbacks.playSound)
    m_callbacks.playSound(sound, m_callbacks.playSoundData);
}

// ================================================================================================
// The punch-through client's log lines
// ================================================================================================
MpSystemNPCDebugInterface::MpSystemNPCDebugInterface(const char* name)
    : m_prefix(name && name[0] ? std::string(name) + " > " : std::string())
{
}

void MpSystemNPCDebugInterface::OnClientMessage(const char* text)
{
  // The stored prefix already ends in " > ", so a client named "A" logs "A > : text". Null text is
  // logged as an empty line.
  if (m_prefix.empty())
    DebugInfo("%s", text ? text : "");
  else
    DebugInfo("%s: %s", m_prefix.c_str(), text ? text : "");
}

// ================================================================================================
// Game types and competitive mode
// ================================================================================================
const char* MpSystem_GetGameTypeAsString(int type, bool inBrackets, bool reportInvalid)
{
  // The bracketed forms begin with a space so that they can be appended straight to a name. The
  // result is a string literal, never null and not to be freed; an unknown type gives an empty
  // string.
  switch (type)
  {
  case LOBBY_GAME_OLD: return inBrackets ? " (Old)" : "Old";
  case LOBBY_GAME_COMPETITIVE: return inBrackets ? " (Competitive)" : "Competitive";
  case LOBBY_GAME_CASUAL: return inBrackets ? " (Casual)" : "Casual";
  case LOBBY_GAME_PRIVATE: return inBrackets ? " (Private)" : "Private";
  case LOBBY_GAME_LOCAL: return inBrackets ? " (Local)" : "Local";
  default:
    if (reportInvalid)
      DebugError(ENG_FN, "Invalid game type %d.", type);
    return "";
  }
}

bool MpSystemIsCompetitiveModeOn() { return g_competitiveMode.load(); }
void MpSystemSetCompetitiveModeOn(bool on) { g_competitiveMode = on; }
bool MpSystemAreCasualGamesRanked() { return kCasualGamesRanked; }
bool MpSystemShowCompetitiveRankings()
{
  // Rankings are hidden by the constant, or by competitive mode when casual games are ranked too.
  // With both constants false the result is true whether the mode is on or off.
  return !(kHideCompetitiveRankings || (MpSystemIsCompetitiveModeOn() && kCasualGamesRanked));
}
