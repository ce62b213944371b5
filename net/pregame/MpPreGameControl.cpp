// MpPreGameControl.cpp - set-up, negotiation, chat, votes and start of the pre-game (MpPreGameControl.h).
// The message handlers are in MpPreGameMessages.cpp, the connection watch and leaving in
// MpPreGameWatch.cpp.
#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "MpOptions.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr double kPollInterval = 0.5;
constexpr double kDetailsRetry = 5.0;
constexpr double kSettingsRetry = 5.0;
constexpr double kServerVarsRetry = 3.0;
constexpr double kInitialRetry = 1.0;
constexpr double kStartDelay = 0.5;
constexpr double kStartGiveUp = 20.0;
constexpr double kVoteTime = 40.0;
}  // namespace

MpPreGameControl::MpPreGameControl() { Reset(); }

MpPreGameControl::~MpPreGameControl()
{
  if (m_peer.peer)
    MpBaseSafelyDestroyPeer(&m_peer);
}

void MpPreGameControl::Reset()
{
  m_localPlayer = -1;
  m_numPlayers = -1;
  m_hosting = 0;
  m_serverPlayer = -1;
  m_gameType = 0;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    m_details[p] = _MpPgPlayerDetails();
    m_settings[p] = Settings();
    MpBaseSetPeerIDUnassigned(&m_ids[p]);
    MpBaseResetAddress(&m_addresses[p]);
    MpBaseResetAddress(&m_extraAddress[p]);
    m_extraLevel[p] = 0;
  }
  MpBaseSetPeerIDUnassigned(&m_localId);
  MpBaseSetPeerIDUnassigned(&m_serverId);
  MpBaseResetAddress(&m_serverAddress);
  m_avatarsOn = 1;
  m_resumeCheckOn = 1;
  m_logGeneral = m_logMessages = 0;
  m_localLeaveState = 0;
  m_localLeaveReason = 0;
  m_localLeaveTime = 0;
  MessagesResetVars();
  ResetForRestartingAfterGameEnd();
  ResumeFullReset();
  AvatarsReset();
}

void MpPreGameControl::MessagesResetVars()
{
  m_waitingForInitial = 0;
  m_endVote = Vote();
  m_leaveVote = Vote();
  m_gameEnded = 0;
  m_gameEndedPlayer = -1;
  m_anySuspended = 0;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    m_left[p] = 0;
    m_leftReason[p] = MP_PG_LEFT_UNSET;
    m_watch[p] = Watch();
    m_watch[p].nextPing = EngMainGetTime() + 1.0;
  }
  m_lastLeftPlayer = -1;
  m_lastLeftTime = 0;
  m_localDisconnected = 0;
  m_localDisconnectedAt = m_nextReconnect = 0;
  m_serverDeadline = 0;
  m_clientMissed = 0;
  m_somePlayersDisconnected = 0;
  m_pingCheck = m_lastTick = m_nextInactivityCheck = 0;
  m_noInternet = 0;
  m_internetLostAt = m_lastLostAccess = m_nextProbe = 0;
  m_idleState = 0;
  m_idleSince = m_nextIdleCheck = 0;
}

void MpPreGameControl::ResetForRestartingAfterGameEnd()
{
  m_startState = 0;
  m_nextPoll = 0;
  m_startTime = 0;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    m_settings[p] = Settings();
    m_detailsDeadline[p] = m_settingsDeadline[p] = 0;
    m_startPressed[p] = 0;
    m_details[p].state = 0;
  }
  m_allDetails = 0;
  m_serverVarsReceived = 0;
  m_nextServerVars = 0;
  m_allStarted = 0;
  ResumePartialReset(true);
  m_resumeState = RESUME_GAME_STATE_OFF;
}

void MpPreGameControl::SetupScreenCallbacks(const MpPgScreenCallbacks& callbacks, void* user)
{
  m_cb = callbacks;
  m_cbUser = user;
}

void MpPreGameControl::SetLogSwitches(char general, char messages, char, char resume)
{
  m_logGeneral = general;
  m_logMessages = messages;
  m_logResume = resume;
}

void MpPreGameControl::SetInternetProbe(MpPgInternetProbe probe, void* user)
{
  m_probe = probe;
  m_probeUser = user;
}

const char* MpPreGameControl::Name(uint8_t code) { return MpPgMessageName(code, m_nameBuf); }

bool MpPreGameControl::IsSetup() const
{
  if (m_localPlayer < 0 || m_localPlayer >= MP_PG_MAX_PLAYERS || m_numPlayers < 0 || m_numPlayers > MP_PG_MAX_PLAYERS)
    return false;
  return m_peer.peer != nullptr || m_numPlayers != 0;
}

bool MpPreGameControl::SetupFromConnectedGame(int gameType, _MpSystemConnectedGame* game,
                                              void (*setupDone)(char, void*), void* setupUser)
{
  static const char* fn = "MpPreGameControl::SetupFromConnectedGame";
  if (!game)
  {
    DebugErrorCode(fn, BAPA);
    return false;
  }
  if (gameType == 0)
  {
    DebugError(fn, "Bad game type %d.", gameType);
    return false;
  }
  if (!MpBaseIsPeerOk(&game->peer))
  {
    DebugErrorCode(fn, NSTP);
    return false;
  }
  int local = game->localPlayer;
  if (local < 0 || local >= MP_PG_MAX_PLAYERS || (game->hosting ? local != 0 : local == 0))
  {
    DebugError(fn, "Bad local player num %d", local);
    return false;
  }
  const _MpSystemConnectedGamePlayer& slot = game->players[local];
  if (slot.playerId < 1001 || slot.userId == 0 || !slot.name[0])
  {
    DebugError(fn, "Bad local player (pid: %u, uid: %d, name: %s)", slot.playerId, slot.userId, slot.name);
    return false;
  }
  if (game->hosting)
  {
    if (game->numPlayers < 1 || game->numPlayers > MP_PG_MAX_PLAYERS)
    {
      DebugError(fn, "Bad num players: %d", game->numPlayers);
      return false;
    }
    for (int p = 1; p < game->numPlayers; ++p)
    {
      if (!MpBaseIsPeerIDOk(&game->players[p].id))
      {
        DebugError(fn, "Player %d has not GUID", p);
        return false;
      }
      if (game->peer.peer->GetConnectionState(game->players[p].id.guid) != MP_NET_IS_CONNECTED)
      {
        char text[32];
        MpNetGuidToText(game->players[p].id.guid, text, sizeof(text));
        DebugError(fn, "Could not find player %d (%s).", p, text);
        return false;
      }
    }
  }
  else if (!MpBaseIsPeerIDOk(&game->serverId))
  {
    DebugError(fn, "No host peer ID set");
    return false;
  }
  if (!m_cb.initAndStartScreen)
  {
    DebugError(fn, "No init CB setup.");
    return false;
  }

  m_setupDone = setupDone;
  m_setupUser = setupUser;
  MpBaseTransferPeer(&m_peer, &game->peer);
  MpBaseSetPeerIDFromPeer(&m_localId, &m_peer);
  m_serverId = game->serverId;
  MessagesResetVars();
  ResumePartialReset(true);
  m_resumeState = m_resumeCheckOn ? RESUME_GAME_STATE_NOT_CHECKED : RESUME_GAME_STATE_OFF;
  m_localPlayer = local;
  m_localSlot = slot;
  m_playerId = slot.playerId;
  m_gameType = gameType;
  if (game->hosting)
  {
    m_hosting = 1;
    m_serverPlayer = local;
    m_numPlayers = game->numPlayers;
    for (int p = 0; p < m_numPlayers; ++p)
    {
      m_extraLevel[p] = game->players[p].level;
      m_ids[p] = game->players[p].id;
      if (p == local)
        continue;
      MpBaseFillAddressFromSystemAddress(&m_addresses[p], m_peer.peer->GetSystemAddressFromGuid(m_ids[p].guid));
      m_extraAddress[p] = m_addresses[p];
    }
    m_ids[local] = m_localId;
  }
  else
  {
    m_hosting = 0;
    m_ids[0] = m_serverId;
    m_serverPlayer = 0;
    m_numPlayers = -1;
    MpBaseFillAddressFromSystemAddress(&m_addresses[0], m_peer.peer->GetSystemAddressFromGuid(m_serverId.guid));
    m_serverAddress = m_addresses[0];
    m_ids[local] = m_localId;
  }
  m_waitingForInitial = 1;
  m_nextWantInitial = EngMainGetTime() + kInitialRetry;
  m_serverDeadline = m_hosting ? 0 : EngMainGetTime() + 25.0;
  if (!MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0))
  {
    DebugError(fn, "Could not send initial message to server.");
    LocalPlayerLeft(MP_PG_LEFT_FROM_ERROR);
    return false;
  }
  m_cb.initAndStartScreen(this, m_cbUser);
  if (m_logGeneral)
    DebugInfo("MPPG> Player: %d,   PID: %u,  Hosting: %d.", m_localPlayer, m_playerId, m_hosting);
  return true;
}

void MpPreGameControl::Exit()
{
  if (m_setupDone)
  {
    DebugError("MpPreGameControl::Exit", "Game did not start correctly.");
    void (*done)(char, void*) = m_setupDone;
    m_setupDone = nullptr;
    done(0, m_setupUser);
  }
  if (m_cb.graphicsBeingCreatedOrDestroyed)
    m_cb.graphicsBeingCreatedOrDestroyed(this, 0, m_cbUser);
  if (m_peer.peer)
  {
    if (!m_hosting)
      MpBaseDisconnectPeerFromPeer(&m_peer, &m_serverId, 0);
    MpBaseSafelyDestroyPeer(&m_peer);
  }
  m_peer.Clear();
  m_cb = MpPgScreenCallbacks();
  m_resumeCb = MpPgResumeCallbacks();
  m_resumeUser = nullptr;
  Reset();
}

// ---- Players ------------------------------------------------------------------------------------

const _MpPgPlayerDetails* MpPreGameControl::GetPlayerDetails(int player) const
{
  if (player < 0 || player >= m_numPlayers)
  {
    DebugError("MpPreGameControl::GetPlayerDetails", "Bad player num %d.", player);
    return nullptr;
  }
  return &m_details[player];
}

const std::vector<uint8_t>* MpPreGameControl::GetPlayerSettings(int player) const
{
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || m_settings[player].state < 2)
    return nullptr;
  return &m_settings[player].data;
}

bool MpPreGameControl::HasPlayerLeft(int player) const
{
  return player >= 0 && player < MP_PG_MAX_PLAYERS && m_left[player];
}

bool MpPreGameControl::HasAnyPlayerLeft() const
{
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
    if (m_left[p])
      return true;
  return false;
}

bool MpPreGameControl::AreOtherPlayersPresent() const
{
  if (m_localPlayer < 0 || m_numPlayers < 0)
    return true;
  for (int p = 0; p < m_numPlayers; ++p)
    if (p != m_localPlayer && !m_left[p])
      return true;
  return false;
}

bool MpPreGameControl::IsHostPresent() const { return m_hosting || !m_left[0]; }

bool MpPreGameControl::IsPlayerDisconnected(int player) const
{
  return player >= 0 && player < MP_PG_MAX_PLAYERS && m_watch[player].disconnectedAt > 0;
}

// ---- The screen's buttons -------------------------------------------------------------------------

void MpPreGameControl::StartingScreen()
{
  m_buttonsUp = true;
  if (m_cb.setupButtons)
    m_cb.setupButtons(this, m_cbUser);
  for (char& pressed : m_startPressed)
    pressed = 0;
  m_allStarted = 0;
  m_startTime = 0;
  m_startState = 0;
  // (Nothing to a host that has left: the screen shows the session that ended.)
  if (m_peer.peer && m_localPlayer >= 0 && IsHostPresent())
  {
    if (m_logGeneral)
      DebugInfo("MPPG> Sending PLAYER_IN_MENUS_S (%d) to server.", m_localPlayer);
    int8_t p = int8_t(m_localPlayer);
    MessagesSendMessageToServer(MP_PG_PLAYER_IN_MENUS_S, &p, 1, 0);
  }
  UpdateButtons();
}

void MpPreGameControl::ClearButtons()
{
  m_buttonsUp = false;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    m_detailsDeadline[p] = m_settingsDeadline[p] = 0;
    m_startPressed[p] = 0;
  }
  m_allStarted = 0;
  m_nextServerVars = 0;
  if (m_cb.clearButtons)
    m_cb.clearButtons(this, m_cbUser);
}

void MpPreGameControl::RequestUpdateButtons(char now)
{
  if (now)
    UpdateButtons();
  else
    m_updatePending = 1;
}

void MpPreGameControl::UpdateButtons()
{
  bool anyLeft = HasAnyPlayerLeft();
  bool resumeDone = m_resumeState == RESUME_GAME_STATE_OFF || m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME;
  m_startEnabled = m_serverVarsReceived && m_allDetails && !anyLeft && resumeDone && m_localPlayer >= 0 &&
                   !m_startPressed[m_localPlayer];
  const char* status = "";
  if (m_localPlayer < 0)
    status = "";
  else if (!m_hosting && m_left[0])
    status = "Host has left.";
  else if (!m_allDetails)
    status = "Communicating with other players...";
  else if (!m_serverVarsReceived)
    status = "Communicating with host...";
  else if (m_avatarsOn && (!m_avatarsAllDone || (m_hosting && !m_clientsConfirmed)))
  {
    if (!m_hosting && !m_serverHasAll)
      status = "Waiting for host to get avatars...";
    else if (!m_avatarsAllDone)
      status = m_hosting ? "Getting players' avatars..." : "Getting avatars...";
    else
      status = "Waiting for players to get avatars...";
  }
  else if (anyLeft)
    status = "A player has left.";
  else if (m_resumeState != RESUME_GAME_STATE_OFF)
  {
    static const char* const byState[] = {"Initializing...", "Checking...", "Waiting for other players...",
                                          "Checking if a previous game exists...", "Communicating...", "", "",
                                          "Waiting to resume game..."};
    if (m_resumeState >= 0 && m_resumeState < RESUME_GAME_STATE_READY_TO_RESUME)
      status = byState[m_resumeState];
    else if (m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME)
      status = !m_startPressed[m_localPlayer] ? "Press the \"Resume\" button to resume the game."
               : m_allStarted                ? "Resuming the game..."
                                             : "Waiting for other players to resume...";
    else
      status = "...";
  }
  else
  {
    // Every player still here against the host: complete records of equal size and equal bytes.
    enum { AGREE, WAITING, DISAGREE } result = AGREE;
    const Settings& host = m_settings[m_serverPlayer < 0 ? 0 : m_serverPlayer];
    for (int p = 0; p < m_numPlayers; ++p)
    {
      if (p == m_serverPlayer || m_left[p])
        continue;
      const Settings& other = m_settings[p];
      if (host.state < 10 || other.state < 10 || host.state != other.state || host.data.size() != other.data.size())
        result = WAITING;
      else if (result != WAITING && host.data != other.data)
        result = DISAGREE;
    }
    if (result == WAITING)
    {
      status = "Waiting for players' settings...";
      m_startEnabled = false;
    }
    else if (result == DISAGREE)
    {
      status = "Please agree on the game settings.";
      m_startEnabled = false;
    }
    else if (!m_startPressed[m_localPlayer])
      status = "Press the \"Start\" button to play.";
    else
      status = m_allStarted ? "Starting the game..." : "Waiting for other players to start...";
  }
  snprintf(m_statusText, sizeof(m_statusText), "%s", status);
  if (m_cb.updateButtons)
    m_cb.updateButtons(this, m_cbUser);
  if (m_allStarted && m_startTime == 0 && m_startState == 0)
    m_startTime = EngMainGetTime() + kStartDelay;
}

// ---- Negotiation -----------------------------------------------------------------------------------

void MpPreGameControl::OnTickCB()
{
  double now = EngMainGetTime();
  if (m_waitingForInitial && !m_hosting && m_peer.peer && now >= m_nextWantInitial)
  {
    if (m_logMessages)
      DebugInfo("Client> Sending WANT_INITIAL_MSG to server.");
    MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0);
    m_nextWantInitial = now + kInitialRetry;
  }
  if (m_updatePending)
  {
    m_updatePending = 0;
    UpdateButtons();
  }
  if (m_localPlayer < 0)
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > No local player yet.");
    return;
  }
  if (m_localLeaveState > 0)
  {
    LocalLeaveSteps();
    return;
  }
  if (m_gameEnded == 1)
  {
    DebugInfo("MPPG> Ending the game.");
    if (m_hosting)
      SendChatTextToAllPlayers(1, -1, -1, "Ending the game.");
    m_gameEnded = 0;
    m_gameEndedPlayer = -1;
    return;
  }
  if (m_gameEnded > 0)
    return;
  if (m_anySuspended)
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > A player has suspended.");
    return;
  }
  if (!m_hosting && m_left[0])
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > Host has left.");
    return;
  }
  if (m_waitingForInitial || now < m_nextPoll)
    return;
  m_nextPoll = now + kPollInterval;

  // Details.
  if (!m_allDetails && m_numPlayers > 0)
  {
    m_allDetails = 1;
    for (int p = 0; p < m_numPlayers; ++p)
    {
      _MpPgPlayerDetails& d = m_details[p];
      if (d.state >= 10 && (d.name[0] || m_left[p]))
        continue;
      m_allDetails = 0;
      int8_t b = int8_t(p);
      FetchStep(&d.state, &m_detailsDeadline[p], p, MP_PG_WANT_PLAYER_DETAILS_S, reinterpret_cast<uint8_t*>(&b), 1,
                kDetailsRetry, "details");
    }
    // A player that became complete this pass counts at once.
    bool complete = true;
    for (int p = 0; p < m_numPlayers; ++p)
      if (m_details[p].state < 10)
        complete = false;
    if (!complete)
    {
      m_allDetails = 0;
      return;
    }
    m_allDetails = 1;
    DebugInfo("MPPG> Got all players details.");
    RequestUpdateButtons(1);
  }

  // Server variables.
  if (!m_serverVarsReceived)
  {
    if (now >= m_nextServerVars && MessagesSendMessageToServer(MP_PG_WANT_SERVER_VARS_S, nullptr, 0, 0))
      m_nextServerVars = now + kServerVarsRetry;
    return;
  }

  // Settings.
  for (int p = 0; p < m_numPlayers; ++p)
  {
    uint8_t want[2] = {uint8_t(p), 0};
    FetchStep(&m_settings[p].state, &m_settingsDeadline[p], p, MP_PG_WANT_PLAYER_SETTINGS_S, want, 2, kSettingsRetry,
              "settings");
  }

  // Avatars, when exchanged: nothing else until they are.
  if (m_avatarsOn && AvatarsTick())
    return;

  // Resuming a saved match, when on: nothing else while it runs.
  if (m_resumeCheckOn && ResumeSavedGameTick())
    return;

  // All started.
  if (!m_allStarted)
  {
    m_allStarted = 1;
    for (int p = 0; p < m_numPlayers; ++p)
      if (!m_left[p] && !m_startPressed[p])
        m_allStarted = 0;
    if (m_allStarted)
      RequestUpdateButtons(1);
  }

  // Start.
  if (m_startState == 0)
  {
    if (m_startTime > 0 && now >= m_startTime)
    {
      m_startState = 1;
      RequestUpdateButtons(1);
      if (m_hosting)
      {
        DebugInfo("MPPG> Sending start game message to all players.");
        if (!MessagesSendMessageFromServerToAllPlayers(MP_PG_START_GAME_C, nullptr, 0))
          DebugError("MpPreGameControl::OnTickCB", "Could not send start game message all players.");
      }
    }
  }
  else if (m_startState == 1)
  {
    if (now > m_startTime + kStartGiveUp)
    {
      DebugError("MpPreGameControl::OnTickCB", "Did not start game.");
      m_startState = 0;
      m_startTime = 0;
      m_startPressed[m_localPlayer] = 0;
      m_allStarted = 0;
      RequestUpdateButtons(1);
    }
  }
  else if (m_startState == 2)
    StartGame();
}

void MpPreGameControl::FetchStep(uint8_t* state, double* deadline, int p, uint8_t code, const uint8_t* ask,
                                 uint32_t askLength, double retry, const char* what)
{
  double now = EngMainGetTime();
  if (*state == 0 && !m_left[p])
  {
    if (m_logMessages)
      DebugInfo("MPPG> Sending %s for player %d to server", Name(code), p);
    if (MessagesSendMessageToServer(code, ask, askLength, 0) && *state == 0)
    {
      *deadline = now + retry;
      *state = 1;
    }
  }
  else if (*state == 0)
  {
    DebugInfo("MPPG> Not getting %s for player that has left (%d).", what, p);
    *state = 10;
    RequestUpdateButtons(1);
  }
  else if (*state == 1 && now > *deadline)
  {
    DebugNote(1, "MPPG> No %s received for player %d yet.", what, p);
    *state = 0;
  }
  else if (*state == 2)
  {
    *state = 10;
    RequestUpdateButtons(1);
  }
}

void MpPreGameControl::StartGame()
{
  static const char* fn = "MpPreGameControl::StartGame";
  if (!m_cb.startGame)
  {
    DebugError(fn, "No callback.");
    return;
  }
  DebugInfo("MPPG> Starting game.");
  bool started = false;
  if (m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME)
  {
    const uint8_t* saved = nullptr;
    uint32_t size = 0;
    if (!m_resumeCb.getSavedGame)
      DebugError(fn, "No get saved game callback.");
    else if (!m_resumeCb.startSavedGame)
      DebugError(fn, "No start saved game callback.");
    else if (!GetResumeGameData(&saved, &size))
      DebugError(fn, "No resume game data.");
    else
    {
      LocalPlayerSettingsUpdated(0);
      ClearButtons();
      started = m_resumeCb.startSavedGame(this, saved, size, 1, m_resumeUser);
      if (!started)
        DebugError(fn, "Start network saved game cb failed.");
    }
    if (started)
      DebugInfo("MPPG> Resumed game.");
    else
      DebugError(fn, "Did not resume the game properly.");
    m_resumeData.clear();
    ResumePartialReset(true);
    SetResumeGameState(RESUME_GAME_STATE_OFF);
  }
  else
  {
    ClearButtons();
    started = m_cb.startGame(this, m_cbUser);
    if (started)
      DebugInfo("MPPG> Started game.");
    else
      DebugError(fn, "Did not start the game  properly.");
  }
  if (started)
  {
    m_startState = 10;
    m_startTime = 0;
    UpdateQuittingRecord(1);  // until the match ends, leaving it counts against the player
    if (m_cb.isLocalPlayerIdle)
      m_cb.isLocalPlayerIdle(this, 1, m_cbUser);
    return;
  }
  if (m_localPlayer >= 0)
    m_startPressed[m_localPlayer] = 0;
  m_allStarted = 0;
  m_startState = 0;
  m_startTime = 0;
  if (m_cb.setupButtons)
    m_cb.setupButtons(this, m_cbUser);
  RequestUpdateButtons(1);
}

bool MpPreGameControl::SendGameMessage(const uint8_t* data, uint32_t length)
{
  if (m_hosting)
    return MessagesDoSendMessageFromServerToPlayers(-1, m_localPlayer, MP_PG_FROM_GAME, data, length);
  return MessagesSendMessageToServer(MP_PG_FROM_GAME, data, length, 0);
}

// ---- Server variables and settings -------------------------------------------------------------------

bool MpPreGameControl::SendServerVarsToPlayer(int player)
{
  static const char* fn = "MpPreGameControl::SendServerVarsToPlayer";
  if (!m_cb.getOrFillServerVars)
  {
    DebugError(fn, "No callback setup.");
    return false;
  }
  if (!m_hosting)
  {
    DebugError(fn, "Not server.");
    return false;
  }
  if (!m_allDetails)
  {
    if (m_logMessages)
      DebugNote(1, "Not sending server vars as do not have all players' details.");
    return true;
  }
  for (int p = 0; p < m_numPlayers; ++p)
    if (m_details[p].state < 10)
    {
      DebugError(fn, "Have all details but player not filled.");
      m_allDetails = 0;
      m_allStarted = 0;
      return true;
    }
  if (m_logMessages)
    DebugInfo("MPPG> Sending server vars to player %d.", player);
  std::vector<uint8_t> vars;
  m_cb.getOrFillServerVars(this, 1, &vars, m_cbUser);
  if (vars.size() > MP_PG_MAX_BLOCK)
  {
    DebugError(fn, "Server vars too large (%zu).", vars.size());
    return false;
  }
  std::vector<uint8_t> payload = MpPgBuildServerVars(vars.data(), uint32_t(vars.size()));
  if (!MessagesSendMessageFromServerToPlayer(player, MP_PG_SERVER_VARS_C, payload.data(), uint32_t(payload.size())))
  {
    DebugError(fn, "Could not send server vars message to player %d.", player);
    return false;
  }
  return true;
}

void MpPreGameControl::IncomingServerVars(const uint8_t* data, uint32_t size)
{
  if (!m_cb.getOrFillServerVars)
  {
    DebugError("MpPreGameControl::IncomingServerVars", "No callback setup.");
    return;
  }
  if (m_logMessages)
    DebugInfo("MPPG> Incoming server vars.");
  std::vector<uint8_t> vars(data, data + size);
  m_cb.getOrFillServerVars(this, 0, &vars, m_cbUser);
  m_serverVarsReceived = 1;
  RequestUpdateButtons(0);
}

void MpPreGameControl::LocalPlayerSettingsUpdated(char sendNow)
{
  static const char* fn = "MpPreGameControl::LocalPlayerSettingsUpdated";
  if (m_localPlayer < 0)
  {
    DebugError(fn, "No local player.");
    return;
  }
  if (!m_cb.fillPlayerSettings)
  {
    DebugError(fn, "No callback.");
    return;
  }
  std::vector<uint8_t> block;
  m_cb.fillPlayerSettings(this, &block, m_cbUser);
  if (block.size() > MP_PG_MAX_BLOCK)
  {
    DebugError(fn, "Settings too large (%zu).", block.size());
    return;
  }
  m_settings[m_localPlayer].data = std::move(block);
  if (sendNow)
    SendLocalPlayerSettingsToServer();
  RequestUpdateButtons(0);
}

void MpPreGameControl::SendLocalPlayerSettingsToServer()
{
  if (m_localPlayer < 0)
  {
    DebugError("MpPreGameControl::SendLocalPlayerSettingsToServer", "No local player.");
    return;
  }
  const std::vector<uint8_t>& block = m_settings[m_localPlayer].data;
  std::vector<uint8_t> payload = MpPgBuildSettings(int8_t(m_localPlayer), block.data(), uint32_t(block.size()));
  if (m_logMessages)
    DebugInfo("MPPG> Sending settings message [p:%d] to server.", m_localPlayer);
  MessagesSendMessageToServer(MP_PG_PLAYER_SETTINGS_S, payload.data(), uint32_t(payload.size()), 0);
}

void MpPreGameControl::UpdateExtraPlayerDetailsOnServer(int player)
{
  if (player < 0 || player >= m_numPlayers)
  {
    DebugError("MpPreGameControl::UpdateExtraPlayerDetailsOnServer", "Bad pn %d (%d)", player, m_numPlayers);
    return;
  }
  m_details[player].level = m_details[player].level2 = m_extraLevel[player];
  if (player != m_localPlayer)
    m_details[player].address = m_extraAddress[player];
}

// ---- Chat ------------------------------------------------------------------------------------------

bool MpPreGameControl::SendChatTextToAllPlayers(char fromServer, int onlyFor, int except, const char* text)
{
  static const char* fn = "MpPreGameControl::SendChatTextToAllPlayers";
  if (m_localPlayer < 0)
  {
    DebugError(fn, "No local player.");
    return false;
  }
  if (!text || !text[0])
  {
    DebugError(fn, "No text.");
    return false;
  }
  if ((m_endVote.active || m_leaveVote.active) && !fromServer && text[1] == 0 && strchr("YyNn", text[0]))
  {
    char agree = (text[0] == 'Y' || text[0] == 'y') ? 1 : 0;
    if (m_endVote.active)
      LocalPlayerRequestingGameEnd(1, agree);
    else
      LocalPlayerRequestingToLeaveGame(1, agree);
    return true;
  }
  std::vector<uint8_t> payload =
      MpPgBuildChat(int8_t(fromServer ? MP_PG_SYSTEM_SENDER : m_localPlayer), int8_t(onlyFor), int8_t(except), text);
  if (m_logMessages)
    DebugInfo("MPPG> Sending chat text [p:%d] [%s] to server.", m_localPlayer, text);
  if (!MessagesSendMessageToServer(MP_PG_CHAT_S, payload.data(), uint32_t(payload.size()), 0))
  {
    DebugError(fn, "Could not send chat message to server.");
    return false;
  }
  return true;
}

bool MpPreGameControl::ProcessClientIncomingChatMessage(const uint8_t* data, uint32_t length)
{
  _MpPgChat chat;
  if (!MpPgParseChat(data, length, &chat))
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Bad length.");
    return false;
  }
  if (chat.sender != MP_PG_SYSTEM_SENDER && (chat.sender < 0 || chat.sender >= m_numPlayers))
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Bad pn %d (%d).", chat.sender, m_numPlayers);
    return false;
  }
  if (chat.onlyFor > 0 && chat.onlyFor != m_localPlayer)
  {
    if (m_logMessages)
      DebugInfo("Client> Ignoring chat message from server meant for player %d.", chat.onlyFor);
    return true;
  }
  if (chat.except == m_localPlayer)
  {
    if (m_logMessages)
      DebugInfo("Client> Ignoring chat message from server.");
    return true;
  }
  if (!m_chat)
  {
    DebugError("MpPreGameControl::ProcessClientIncomingChatMessage", "Could not process chat message.");
    return false;
  }
  if (m_logMessages)
    DebugInfo("Client> Got chat message [%d] from server: [%s].", chat.sender, chat.text);
  if (chat.sender == MP_PG_SYSTEM_SENDER)
  {
    if (!m_chat->LastLineIs("", chat.text))
      m_chat->IncomingChatText("", chat.text);
  }
  else
    m_chat->IncomingChatText(m_details[chat.sender].name, chat.text);
  return true;
}

// ---- Votes -----------------------------------------------------------------------------------------

void MpPreGameControl::LocalPlayerRequestingGameEnd(char answering, char agree) { LocalPlayerVote(true, answering, agree); }
void MpPreGameControl::LocalPlayerRequestingToLeaveGame(char answering, char agree) { LocalPlayerVote(false, answering, agree); }

void MpPreGameControl::LocalPlayerVote(bool end, char answering, char agree)
{
  static const char* fn = "MpPreGameControl::LocalPlayerVote";
  if (m_localPlayer < 0 || !m_details[m_localPlayer].name[0])
  {
    DebugErrorCode(fn, NSTP);
    return;
  }
  const char* name = m_details[m_localPlayer].name;
  int agrees = answering ? (agree ? 1 : 0) : 1;
  Vote& vote = end ? m_endVote : m_leaveVote;
  char line[160];
  uint8_t request[3];
  if (!vote.active)
  {
    snprintf(line, sizeof(line), end ? "%s wants to end the game." : "%s wants to leave the game.", name);
    SendChatTextToAllPlayers(1, -1, -1, line);
    if (!end)
    {
      if (m_hosting)
      {
        SendChatTextToAllPlayers(1, -1, m_localPlayer, "The game will try to continue but may");
        SendChatTextToAllPlayers(1, -1, m_localPlayer, "not succeed as player leaving is host.");
      }
      else
        SendChatTextToAllPlayers(1, -1, m_localPlayer, "The game will be able to continue after the player leaves.");
    }
    SendChatTextToAllPlayers(1, -1, m_localPlayer, "Enter  Y  into the chat to agree.");
    request[0] = uint8_t(m_localPlayer);
    request[1] = uint8_t(-1);
    request[2] = 1;
  }
  else if (vote.player == m_localPlayer)
  {
    if (m_logMessages)
      DebugInfo(end ? "MPPG> Ignoring game end request from p:%d as already active."
                    : "MPPG> Ignoring player leave request from p:%d as already active.",
                m_localPlayer);
    return;
  }
  else
  {
    if (end)
      snprintf(line, sizeof(line), agrees ? "%s agrees to end the game." : "%s does not want to end the game.", name);
    else
      snprintf(line, sizeof(line), agrees ? "%s agrees." : "%s does not agree.", name);
    SendChatTextToAllPlayers(1, -1, -1, line);
    request[0] = uint8_t(vote.player);
    request[1] = uint8_t(m_localPlayer);
    request[2] = uint8_t(agrees);
  }
  if (m_logMessages)
    DebugInfo("MPPG> Sending %s request [p:%d, a:%d] to server.", end ? "game end" : "player leave", int8_t(request[0]),
              agrees);
  MessagesSendMessageToServer(end ? MP_PG_GAME_END_REQUEST_S : MP_PG_PLAYER_LEAVE_REQUEST_S, request, 3, 0);
}

void MpPreGameControl::VoteRequest(Vote& vote, bool end, int requester, int answerer, int agrees)
{
  DebugInfo(end ? "MPPG> Game end request [%d,%d,%d]." : "MPPG> Player leave request [%d,%d,%d].", requester, answerer,
            agrees);
  if (!vote.active)
  {
    // Only a request starts a vote: an answer that arrives after its vote was settled is dropped.
    if (answerer >= 0)
    {
      DebugInfo("MPPG> Ignoring an answer to a vote that has ended [%d,%d].", requester, answerer);
      return;
    }
    vote = Vote();
    vote.active = 1;
    vote.player = requester;
    vote.deadline = EngMainGetTime() + kVoteTime;
    // The local player answers yes unless it started the vote itself (its own request is its answer).
    if (requester != m_localPlayer)
      LocalPlayerVote(end, 0, 1);
  }
  if (requester != vote.player)
    return;  // an answer to a vote that is not this one
  if (vote.answers[requester] == 0)
    vote.answers[requester] = uint8_t(2);  // the requester wants it
  if (answerer >= 0 && vote.answers[answerer] == 0)
    vote.answers[answerer] = uint8_t(agrees + 1);
}

void MpPreGameControl::ResolveVotes()
{
  double now = EngMainGetTime();
  if (m_endVote.active)
  {
    int count = 0, yes = 0;
    for (int p = 0; p < m_numPlayers; ++p)
      if (!m_left[p])
      {
        ++count;
        yes += m_endVote.answers[p] == 2;
      }
    if (yes * 2 > count)
    {
      DebugInfo("MPPG> Most players have agreed to end the game.");
      int8_t p = int8_t(m_endVote.player);
      m_endVote = Vote();
      if (m_hosting)
      {
        if (m_logMessages)
          DebugInfo("MPPG> Sending game ended message.");
        MessagesSendMessageToServer(MP_PG_GAME_ENDED_S, &p, 1, 0);
      }
    }
    else if (now >= m_endVote.deadline)
    {
      DebugInfo("MPPG> End game request timeout.");
      m_endVote = Vote();
      if (m_chat)
        m_chat->IncomingChatText("", "End game request denied.");
    }
  }
  if (m_leaveVote.active)
  {
    bool all = true;
    for (int p = 0; p < m_numPlayers; ++p)
      if (!m_left[p] && m_leaveVote.answers[p] != 2)
        all = false;
    if (all)
    {
      DebugInfo("MPPG> All players have agreed to let player leave.");
      int leaving = m_leaveVote.player;
      m_leaveVote = Vote();
      if (m_hosting)
      {
        uint8_t left[2] = {uint8_t(leaving), MP_PG_LEFT_FROM_AGREEMENT};
        if (m_logMessages)
          DebugInfo("MPPG> Sending player left message.");
        MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, left, 2, 0);
      }
      if (leaving == m_localPlayer)
      {
        LocalPlayerLeft(MP_PG_LEFT_FROM_AGREEMENT);
        if (m_cb.isLocalPlayerIdle)
          m_cb.isLocalPlayerIdle(this, 1, m_cbUser);
      }
    }
    else if (now >= m_leaveVote.deadline)
    {
      DebugInfo("MPPG> Leave request timeout.");
      m_leaveVote = Vote();
      if (m_chat)
        m_chat->IncomingChatText("", "Leave request denied.");
    }
  }
}

void MpPreGameControl::GameEnded(int player, char isMessage)
{
  if (m_gameEndedPlayer >= 0 || m_gameEnded)
  {
    DebugInfo("MPPG> Ignoring game ended (p:%d, im:%d) as have already (p:%d).", player, isMessage, m_gameEndedPlayer);
    return;
  }
  DebugInfo("MPPG> Game ended (p:%d, im:%d).", player, isMessage);
  UpdateQuittingRecord(0);
  m_gameEnded = 1;
  m_gameEndedPlayer = player;
  if (!isMessage)
  {
    int8_t p = int8_t(player);
    MessagesSendMessageToServer(MP_PG_GAME_ENDED_S, &p, 1, 0);
  }
}

void MpPreGameControl::MatchFinished() { UpdateQuittingRecord(0); }

void MpPreGameControl::UpdateQuittingRecord(int value)
{
  if (m_quittingRecord && (m_gameType == MP_GAME_TYPE_COMPETITIVE || m_gameType == MP_GAME_TYPE_CASUAL))
    m_quittingRecord(value, m_quittingRecordUser);
}
