// MpPreGameNegotiation.cpp - what the players agree on before a match (MpPreGameNegotiation.h).
//
// Sections
//   1. Resets and the players' records
//   2. The screen's buttons and status line
//   3. The screen's tick: details, server variables, settings, start
//   4. Server variables and settings
//   5. Player details
//   6. The message handlers
#include "MpPreGameNegotiation.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Times are in seconds on the EngMainGetTime clock. Fetching advances once per kPollInterval, so a
// retry time is rounded up to a later poll: a request due again after 5 s is seen as overdue at
// the first poll past that, and repeated one poll after it.
constexpr double kPollInterval = 0.5;
constexpr double kDetailsRetry = 5.0;
constexpr double kSettingsRetry = 5.0;
constexpr double kServerVarsRetry = 3.0;
constexpr double kInitialRetry = 1.0;
constexpr double kStartDelay = 0.5;
constexpr double kStartGiveUp = 20.0;
}  // namespace

// ================================================================================================
// 1. Resets and the players' records
// ================================================================================================

void MpPgNegotiation::Reset()
{
  // A full reset also wipes the names, addresses and levels. ResetForRestartingAfterGameEnd,
  // called last, clears the fetch and start states that both resets share.
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    m_details[p] = _MpPgPlayerDetails();
    m_settings[p] = Settings();
    MpBaseResetAddress(&m_extraAddress[p]);
    m_extraLevel[p] = 0;
  }
  m_waitingForInitial = 0;
  ResetForRestartingAfterGameEnd();
}

// Sends the exchange back to its beginning for the same players. Only the state of each details
// record goes to 0: its name and other fields stay readable until fresh details replace them.
// m_waitingForInitial is left alone, because the number of players is still known.
void MpPgNegotiation::ResetForRestartingAfterGameEnd()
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
}

// Until INITIAL_MSG_C clears this flag, TickFetch does nothing and the control's receive path
// ignores other messages to a client. The first request from TickInitial goes out one second from
// now and is then repeated every second.
void MpPgNegotiation::BeginSession(double now)
{
  m_waitingForInitial = 1;
  m_nextWantInitial = now + kInitialRetry;
}

// Takes the local press back on this side only; nothing is sent, so the other games keep the press
// they were told of.
void MpPgNegotiation::ReleaseLocalStart()
{
  if (m_pg.m_localPlayer >= 0)
    m_startPressed[m_pg.m_localPlayer] = 0;
}

// Returns the record whatever its fetch state, so a caller that needs real details must look at
// state as well. The bound is the current number of players, and a bad number is logged and gives
// null.
const _MpPgPlayerDetails* MpPgNegotiation::GetPlayerDetails(int player) const
{
  if (player < 0 || player >= m_pg.m_numPlayers)
  {
    DebugError("MpPreGameControl::GetPlayerDetails", "Bad player num %d.", player);
    return nullptr;
  }
  return &m_details[player];
}

// Null until a block has come back through the host (state 2 or more). The pointer is to the live
// table: the next settings message for that player replaces the contents under it.
const std::vector<uint8_t>* MpPgNegotiation::GetPlayerSettings(int player) const
{
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || m_settings[player].state < 2)
    return nullptr;
  return &m_settings[player].data;
}

// ================================================================================================
// 2. The screen's buttons and status line
// ================================================================================================

const char* MpPgNegotiation::GetStartText() const
{
  return m_pg.resume.GetResumeGameState() == RESUME_GAME_STATE_READY_TO_RESUME ? "Resume" : "Start";
}

void MpPgNegotiation::StartingScreen()
{
  m_buttonsUp = true;
  if (m_pg.m_cb.setupButtons)
    m_pg.m_cb.setupButtons(&m_pg, m_pg.m_cbUser);
  // Presses from before are dropped, so coming back to the screen needs a new press from every
  // player before a start can be armed.
  for (char& pressed : m_startPressed)
    pressed = 0;
  m_allStarted = 0;
  m_startTime = 0;
  m_startState = 0;
  // (Nothing to a host that has left: the screen shows the session that ended.)
  if (m_pg.m_peer.peer && m_pg.m_localPlayer >= 0 && m_pg.watch.IsHostPresent())
  {
    if (m_pg.m_logGeneral)
      DebugInfo("MPPG> Sending PLAYER_IN_MENUS_S (%d) to server.", m_pg.m_localPlayer);
    // The host reacts by putting its unanswered details requests back to state 0, so they are
    // repeated without waiting for their deadline. At the host itself the handler runs inside this
    // call.
    int8_t p = int8_t(m_pg.m_localPlayer);
    m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_IN_MENUS_S, &p, 1, 0);
  }
  UpdateButtons();
}

void MpPgNegotiation::ClearButtons()
{
  m_buttonsUp = false;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    // A zero deadline makes a request still in state 1 overdue, so the next FetchStep returns it
    // to state 0 and it is asked again.
    m_detailsDeadline[p] = m_settingsDeadline[p] = 0;
    m_startPressed[p] = 0;
  }
  m_allStarted = 0;
  m_nextServerVars = 0;
  if (m_pg.m_cb.clearButtons)
    m_pg.m_cb.clearButtons(&m_pg, m_pg.m_cbUser);
}

// With now 0 the update waits for the next TickInitial, so several messages handled in one frame
// cost one update and the screen's callback does not run inside their handlers.
void MpPgNegotiation::RequestUpdateButtons(char now)
{
  if (now)
    UpdateButtons();
  else
    m_updatePending = 1;
}

// Derives the Start permission and the status line from the current state, then tells the screen.
// The status tests run in order of priority and the first that matches wins, so a missing player's
// details hide a settings disagreement. It also arms the start countdown at its end.
void MpPgNegotiation::UpdateButtons()
{
  bool anyLeft = m_pg.watch.HasAnyPlayerLeft();
  const int resumeState = m_pg.resume.GetResumeGameState();
  bool resumeDone = resumeState == RESUME_GAME_STATE_OFF || resumeState == RESUME_GAME_STATE_READY_TO_RESUME;
  // This is the upper bound for Start; the settings comparison in the last branch can only lower
  // it. A resume check still in progress blocks it, while a resume that is off or ready does not.
  m_startEnabled = m_serverVarsReceived && m_allDetails && !anyLeft && resumeDone && m_pg.m_localPlayer >= 0 &&
                   !m_startPressed[m_pg.m_localPlayer];
  const char* status = "";
  if (m_pg.m_localPlayer < 0)
    status = "";
  else if (!m_pg.m_hosting && m_pg.watch.HasPlayerLeft(0))
    status = "Host has left.";
  else if (!m_allDetails)
    status = "Communicating with other players...";
  else if (!m_serverVarsReceived)
    status = "Communicating with host...";
  else if (m_pg.avatars.IsOn() && (!m_pg.avatars.AreAvatarsDone() || (m_pg.m_hosting && !m_pg.avatars.ClientsConfirmed())))
  {
    if (!m_pg.m_hosting && !m_pg.avatars.ServerHasAll())
      status = "Waiting for host to get avatars...";
    else if (!m_pg.avatars.AreAvatarsDone())
      status = m_pg.m_hosting ? "Getting players' avatars..." : "Getting avatars...";
    else
      status = "Waiting for players to get avatars...";
  }
  else if (anyLeft)
    status = "A player has left.";
  else if (resumeState != RESUME_GAME_STATE_OFF)
  {
    // Indexed directly by the resume state, so the order of the texts must follow the order of
    // those states. The two blank entries, 5 and 6, leave the status line empty.
    static const char* const byState[] = {"Initializing...", "Checking...", "Waiting for other players...",
                                          "Checking if a previous game exists...", "Communicating...", "", "",
                                          "Waiting to resume game..."};
    if (resumeState >= 0 && resumeState < RESUME_GAME_STATE_READY_TO_RESUME)
      status = byState[resumeState];
    else if (resumeState == RESUME_GAME_STATE_READY_TO_RESUME)
      status = !m_startPressed[m_pg.m_localPlayer] ? "Press the \"Resume\" button to resume the game."
               : m_allStarted                ? "Resuming the game..."
                                             : "Waiting for other players to resume...";
    else
      status = "...";
  }
  else
  {
    // Every player still here against the host: complete records of equal size and equal bytes.
    enum { AGREE, WAITING, DISAGREE } result = AGREE;
    // An unknown host number falls back to slot 0, which keeps the index valid.
    const Settings& host = m_settings[m_pg.m_serverPlayer < 0 ? 0 : m_pg.m_serverPlayer];
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
    {
      if (p == m_pg.m_serverPlayer || m_pg.watch.HasPlayerLeft(p))
        continue;
      const Settings& other = m_settings[p];
      // WAITING outranks DISAGREE whatever the order of the players: if player 1 differs from the
      // host and player 2 is still in state 2, the result is WAITING. Blocks of different size
      // count as waiting too; only equal sizes with different bytes ask the players to agree.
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
    else if (!m_startPressed[m_pg.m_localPlayer])
      status = "Press the \"Start\" button to play.";
    else
      status = m_allStarted ? "Starting the game..." : "Waiting for other players to start...";
  }
  snprintf(m_statusText, sizeof(m_statusText), "%s", status);
  if (m_pg.m_cb.updateButtons)
    m_pg.m_cb.updateButtons(&m_pg, m_pg.m_cbUser);
  // Arms the countdown once: all pressed at 100.0 gives a start time of 100.5. Later updates find
  // m_startTime set, or a start state other than 0, and so cannot push the start back.
  if (m_allStarted && m_startTime == 0 && m_startState == 0)
    m_startTime = EngMainGetTime() + kStartDelay;
}

// ================================================================================================
// 3. The screen's tick
// ================================================================================================

void MpPgNegotiation::TickInitial(double now)
{
  // Only a client asks, since the host already has the number of players. The request repeats
  // until an acceptable INITIAL_MSG_C arrives, so a lost or refused answer needs no other
  // handling.
  if (m_waitingForInitial && !m_pg.m_hosting && m_pg.m_peer.peer && now >= m_nextWantInitial)
  {
    MPPG_LOG_MESSAGE(m_pg, "Client> Sending WANT_INITIAL_MSG to server.");
    m_pg.MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0);
    m_nextWantInitial = now + kInitialRetry;
  }
  if (m_updatePending)
  {
    // Cleared before the call, so that a request made by the screen's callback during the update
    // survives to the next tick.
    m_updatePending = 0;
    UpdateButtons();
  }
}

// Works through details, server variables and settings in that order, and a later stage is not
// asked for while an earlier one is open. Returns true only on a poll that reached the settings
// stage; between polls, and while details or server variables are missing, it returns false.
bool MpPgNegotiation::TickFetch(double now)
{
  if (m_waitingForInitial || now < m_nextPoll)
    return false;
  m_nextPoll = now + kPollInterval;

  // Details.
  if (!m_allDetails && m_pg.m_numPlayers > 0)
  {
    // Set first and taken back by the first incomplete player. The second loop then decides,
    // because FetchStep may have raised a state from 2 to 10 within this pass.
    m_allDetails = 1;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
    {
      _MpPgPlayerDetails& d = m_details[p];
      if (d.state >= 10 && (d.name[0] || m_pg.watch.HasPlayerLeft(p)))
        continue;
      m_allDetails = 0;
      int8_t b = int8_t(p);
      FetchStep(&d.state, &m_detailsDeadline[p], p, MP_PG_WANT_PLAYER_DETAILS_S, reinterpret_cast<uint8_t*>(&b), 1,
                kDetailsRetry, "details");
    }
    // A player that became complete this pass counts at once.
    bool complete = true;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (m_details[p].state < 10)
        complete = false;
    if (!complete)
    {
      m_allDetails = 0;
      return false;
    }
    m_allDetails = 1;
    DebugInfo("MPPG> Got all players details.");
    RequestUpdateButtons(1);
  }

  // Server variables.
  if (!m_serverVarsReceived)
  {
    // The time moves only after a successful send, so a failed one is tried again at the next
    // poll. A host still short of details accepts the request without answering, and the repeat
    // after 3 s covers that. The host asks itself by the same route and gets its answer within the
    // call.
    if (now >= m_nextServerVars && m_pg.MessagesSendMessageToServer(MP_PG_WANT_SERVER_VARS_S, nullptr, 0, 0))
      m_nextServerVars = now + kServerVarsRetry;
    return false;
  }

  // Settings.
  for (int p = 0; p < m_pg.m_numPlayers; ++p)
  {
    // The second byte is for the requester's number; the host writes the real sender there when it
    // passes the request on to player p.
    uint8_t want[2] = {uint8_t(p), 0};
    FetchStep(&m_settings[p].state, &m_settingsDeadline[p], p, MP_PG_WANT_PLAYER_SETTINGS_S, want, 2, kSettingsRetry,
              "settings");
  }

  return true;
}

void MpPgNegotiation::TickStart(double now)
{
  // All started.
  if (!m_allStarted)
  {
    // Assumed true, then refuted by any player still here who has not pressed. A player who has
    // left does not hold up the others. The update that follows arms m_startTime.
    m_allStarted = 1;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (!m_pg.watch.HasPlayerLeft(p) && !m_startPressed[p])
        m_allStarted = 0;
    if (m_allStarted)
      RequestUpdateButtons(1);
  }

  // Start.
  if (m_startState == 0)
  {
    if (m_startTime > 0 && now >= m_startTime)
    {
      // Must be set before the broadcast: the host's own player handles START_GAME_C inside that
      // call and moves the state to 2. Setting 1 afterwards would overwrite that and leave the
      // host waiting until it gives up.
      m_startState = 1;
      RequestUpdateButtons(1);
      if (m_pg.m_hosting)
      {
        DebugInfo("MPPG> Sending start game message to all players.");
        if (!m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_START_GAME_C, nullptr, 0))
          DebugError("MpPreGameControl::OnTickCB", "Could not send start game message all players.");
      }
    }
  }
  else if (m_startState == 1)
  {
    // Counted from the planned start time: armed for 100.5, the wait ends after 120.5. Only the
    // local press is dropped, so the others' presses recorded here still count when the local
    // player presses again.
    if (now > m_startTime + kStartGiveUp)
    {
      DebugError("MpPreGameControl::OnTickCB", "Did not start game.");
      m_startState = 0;
      m_startTime = 0;
      m_startPressed[m_pg.m_localPlayer] = 0;
      m_allStarted = 0;
      RequestUpdateButtons(1);
    }
  }
  else if (m_startState == 2)
    StartGame();
}

// Moves one player's record one step per call. State 0 asks the host and becomes 1; the arriving
// answer makes it 2; the next call makes it 10, complete. An overdue 1 falls back to 0: asked at
// 100 with a retry of 5, it is reset at the first poll after 105 and asked again at the following
// one.
void MpPgNegotiation::FetchStep(uint8_t* state, double* deadline, int p, uint8_t code, const uint8_t* ask,
                                 uint32_t askLength, double retry, const char* what)
{
  double now = EngMainGetTime();
  if (*state == 0 && !m_pg.watch.HasPlayerLeft(p))
  {
    MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending %s for player %d to server", m_pg.Name(code), p);
    // State is tested again because at the host the answer can arrive inside the send: the record
    // is then already 2, and writing 1 would throw that answer away and wait for another.
    if (m_pg.MessagesSendMessageToServer(code, ask, askLength, 0) && *state == 0)
    {
      *deadline = now + retry;
      *state = 1;
    }
  }
  else if (*state == 0)
  {
    // A player who has left counts as complete without data, otherwise the exchange would never
    // finish. One who leaves while a request is open passes through the timeout first, back to 0
    // and from there to 10.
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

void MpPgNegotiation::StartGame()
{
  static const char* fn = "MpPreGameControl::StartGame";
  if (!m_pg.m_cb.startGame)
  {
    DebugError(fn, "No callback.");
    return;
  }
  DebugInfo("MPPG> Starting game.");
  bool started = false;
  if (m_pg.resume.GetResumeGameState() == RESUME_GAME_STATE_READY_TO_RESUME)
  {
    started = m_pg.resume.StartSavedGame();
  }
  else
  {
    // Runs before the screen's callback and clears every player's press as well as m_allStarted,
    // so nothing of this start is left over if the match comes back to the screen.
    ClearButtons();
    started = m_pg.m_cb.startGame(&m_pg, m_pg.m_cbUser);
    if (started)
      DebugInfo("MPPG> Started game.");
    else
      DebugError(fn, "Did not start the game  properly.");
  }
  if (started)
  {
    // No branch of TickStart matches 10, so neither the give-up timer nor a second start can run.
    // StartingScreen or a reset brings it back to 0.
    m_startState = 10;
    m_startTime = 0;
    m_pg.UpdateQuittingRecord(1);  // until the match ends, leaving it counts against the player
    if (m_pg.m_cb.isLocalPlayerIdle)
      m_pg.m_cb.isLocalPlayerIdle(&m_pg, 1, m_pg.m_cbUser);
    return;
  }
  // A failed start goes back to state 0 with the local press released; otherwise TickStart would
  // find everyone ready and start again by itself.
  if (m_pg.m_localPlayer >= 0)
    m_startPressed[m_pg.m_localPlayer] = 0;
  m_allStarted = 0;
  m_startState = 0;
  m_startTime = 0;
  if (m_pg.m_cb.setupButtons)
    m_pg.m_cb.setupButtons(&m_pg, m_pg.m_cbUser);
  RequestUpdateButtons(1);
}

// ================================================================================================
// 4. Server variables and settings
// ================================================================================================

bool MpPgNegotiation::SendServerVarsToPlayer(int player)
{
  static const char* fn = "MpPreGameControl::SendServerVarsToPlayer";
  if (!m_pg.m_cb.getOrFillServerVars)
  {
    DebugError(fn, "No callback setup.");
    return false;
  }
  if (!m_pg.m_hosting)
  {
    DebugError(fn, "Not server.");
    return false;
  }
  // Success is reported although nothing is sent: the request was valid, only early, and the
  // requester asks again after kServerVarsRetry.
  if (!m_allDetails)
  {
    if (m_pg.m_logMessages)
      DebugNote(1, "Not sending server vars as do not have all players' details.");
    return true;
  }
  for (int p = 0; p < m_pg.m_numPlayers; ++p)
    if (m_details[p].state < 10)
    {
      DebugError(fn, "Have all details but player not filled.");
      // The flag and the records contradict each other. Dropping the flag makes TickFetch collect
      // details again instead of sending variables on an incomplete table.
      m_allDetails = 0;
      m_allStarted = 0;
      return true;
    }
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending server vars to player %d.", player);
  std::vector<uint8_t> vars;
  m_pg.m_cb.getOrFillServerVars(&m_pg, 1, &vars, m_pg.m_cbUser);
  // A block over the limit is refused whole, never cut, since a shortened record would be misread
  // by the receiver.
  if (vars.size() > MP_PG_MAX_BLOCK)
  {
    DebugError(fn, "Server vars too large (%zu).", vars.size());
    return false;
  }
  std::vector<uint8_t> payload = MpPgBuildServerVars(vars.data(), uint32_t(vars.size()));
  if (!m_pg.MessagesSendMessageFromServerToPlayer(player, MP_PG_SERVER_VARS_C, payload.data(), uint32_t(payload.size())))
  {
    DebugError(fn, "Could not send server vars message to player %d.", player);
    return false;
  }
  return true;
}

void MpPgNegotiation::IncomingServerVars(const uint8_t* data, uint32_t size)
{
  if (!m_pg.m_cb.getOrFillServerVars)
  {
    DebugError("MpPreGameControl::IncomingServerVars", "No callback setup.");
    return;
  }
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Incoming server vars.");
  std::vector<uint8_t> vars(data, data + size);
  // With 0 the callback takes the record in. The host's own player passes through here too,
  // receiving the record the same callback has just filled.
  m_pg.m_cb.getOrFillServerVars(&m_pg, 0, &vars, m_pg.m_cbUser);
  m_serverVarsReceived = 1;
  RequestUpdateButtons(0);
}

// Asks the screen for the current block and stores it as the local player's. Without sendNow the
// new block exists on this side only, and the other games go on comparing the old one. An
// oversized block leaves the stored settings as they were.
void MpPgNegotiation::LocalPlayerSettingsUpdated(char sendNow)
{
  static const char* fn = "MpPreGameControl::LocalPlayerSettingsUpdated";
  if (m_pg.m_localPlayer < 0)
  {
    DebugError(fn, "No local player.");
    return;
  }
  if (!m_pg.m_cb.fillPlayerSettings)
  {
    DebugError(fn, "No callback.");
    return;
  }
  std::vector<uint8_t> block;
  m_pg.m_cb.fillPlayerSettings(&m_pg, &block, m_pg.m_cbUser);
  if (block.size() > MP_PG_MAX_BLOCK)
  {
    DebugError(fn, "Settings too large (%zu).", block.size());
    return;
  }
  m_settings[m_pg.m_localPlayer].data = std::move(block);
  if (sendNow)
    SendLocalPlayerSettingsToServer();
  RequestUpdateButtons(0);
}

// The host relays the block to every player, this one included, so the local record reaches state
// 2 through its own PLAYER_SETTINGS_C rather than here.
void MpPgNegotiation::SendLocalPlayerSettingsToServer()
{
  if (m_pg.m_localPlayer < 0)
  {
    DebugError("MpPreGameControl::SendLocalPlayerSettingsToServer", "No local player.");
    return;
  }
  const std::vector<uint8_t>& block = m_settings[m_pg.m_localPlayer].data;
  std::vector<uint8_t> payload = MpPgBuildSettings(int8_t(m_pg.m_localPlayer), block.data(), uint32_t(block.size()));
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending settings message [p:%d] to server.", m_pg.m_localPlayer);
  m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_SETTINGS_S, payload.data(), uint32_t(payload.size()), 0);
}

void MpPgNegotiation::UpdateExtraPlayerDetailsOnServer(int player)
{
  if (player < 0 || player >= m_pg.m_numPlayers)
  {
    DebugError("MpPreGameControl::UpdateExtraPlayerDetailsOnServer", "Bad pn %d (%d)", player, m_pg.m_numPlayers);
    return;
  }
  // The level the player stated is replaced by the one held in m_extraLevel, and for other players
  // the stated address by the stored one. The local player's address stays as its details gave it.
  m_details[player].level = m_details[player].level2 = m_extraLevel[player];
  if (player != m_pg.m_localPlayer)
    m_details[player].address = m_extraAddress[player];
}

// ================================================================================================
// 5. Player details
// ================================================================================================

bool MpPgNegotiation::SendLocalPlayerDetailsToServer()
{
  // Built from the slot saved as the session began, so it can be repeated after a reset without
  // the exchanged records. The level is not filled here; the host writes it from its own table.
  _MpPgPlayerDetails d;
  d.playerId = m_pg.m_playerId;
  d.userId = m_pg.m_localSlot.userId;
  snprintf(d.name, sizeof(d.name), "%s", m_pg.m_localSlot.name);
  snprintf(d.country, sizeof(d.country), "%s", m_pg.m_localSlot.country);
  d.platform = m_pg.m_localSlot.platform;
  MpBaseFillServerAddress(&d.address, m_pg.m_peer.peer ? m_pg.m_peer.peer->GetBoundAddress().port : 0, 1);
  MpNetGuidToText(m_pg.m_localId.guid, d.guid, sizeof(d.guid));
  d.avatarVersion = m_pg.avatars.LocalAvatarVersion();
  uint8_t message[MP_PG_DETAILS_MSG_SIZE];
  MpPgEncodeDetails(int8_t(m_pg.m_localPlayer), d, message);
  MPPG_LOG_MESSAGE(m_pg, "Client> Sending details message [p:%d, %u] to server.", m_pg.m_localPlayer, m_pg.m_playerId);
  return m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_DETAILS_S, message, sizeof(message), 0);
}

bool MpPgNegotiation::ProcessIncomingPlayerDetails(const uint8_t* data, uint32_t length, bool atServer, int sender)
{
  static const char* fn = "MpPreGameControl::ProcessIncomingPlayerDetails";
  int8_t p;
  _MpPgPlayerDetails received;
  if (!MpPgDecodeDetails(data, length, &p, &received) || p < 0 || p >= m_pg.m_numPlayers)
  {
    DebugError(fn, "Bad player num %d (%d).", p, m_pg.m_numPlayers);
    return false;
  }
  _MpPgPlayerDetails& d = m_details[p];
  // The first details received win. In state 2 the stored record is kept, but the host still sends
  // it round again; once complete, a repeat is dropped without any answer.
  if (d.state > 2)
  {
    MPPG_LOG_MESSAGE(m_pg, "MPPG> Already have details for player %d (filled:%d).", p, d.state);
    return true;
  }
  if (d.state < 2)
  {
    MPPG_LOG_MESSAGE(m_pg, "MPPG> %s got details for player %d.", atServer ? "Server" : "Client", p);
    received.state = 2;
    d = received;
    if (atServer)
      UpdateExtraPlayerDetailsOnServer(p);
  }
  // The GUID the player states: it fills an unknown identity; a different one is only reported. At the
  // server the identity is already the sender's own (the message passed the sender check).
  char* end = nullptr;
  unsigned long long g = strtoull(received.guid, &end, 10);
  // The text must be non-empty and consumed to its end: "123" is compared, while "123x" stops at
  // the x and is skipped without touching the identity.
  if (received.guid[0] && end && *end == 0)
  {
    MpNetGuid guid;
    guid.g = g;
    if (MpBaseIsGuidOk(&guid) && !(guid == m_pg.m_ids[p].guid))
    {
      if (!MpBaseIsPeerIDOk(&m_pg.m_ids[p]) && !atServer)
        MpBaseSetPeerIDFromGuid(&m_pg.m_ids[p], guid);
      else if (!(atServer && guid == m_pg.m_localId.guid))
      {
        char stored[32];
        MpNetGuidToText(m_pg.m_ids[p].guid, stored, sizeof(stored));
        DebugError(fn, "GUID problem for P%d (%s != %s)", p, received.guid, stored);
      }
    }
  }
  (void)sender;
  if (!atServer)
    return true;
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Server sending details for player %d to everyone.", p);
  // Goes to all players, including the host's own, whose client handler finds state 2 already and
  // changes nothing. The step to 10 is left to FetchStep.
  return SendDetails(-1, p);
}

bool MpPgNegotiation::SendDetails(int to, int8_t p)
{
  uint8_t message[MP_PG_DETAILS_MSG_SIZE];
  // A copy, so that marking the outgoing record complete does not skip the host's own step from 2
  // to 10.
  _MpPgPlayerDetails copy = m_details[p];
  copy.state = 10;
  MpPgEncodeDetails(p, copy, message);
  return m_pg.MessagesDoSendMessageFromServerToPlayers(to, -1, MP_PG_PLAYER_DETAILS_C, message, sizeof(message));
}

// ================================================================================================
// 6. The message handlers (the messages passed MpPgCheckMessage and the sender checks of
//    MpPreGameMessages.cpp)
// ================================================================================================

std::optional<bool> MpPgNegotiation::HandleServer(const MpPgMessage& m)
{
  // p is the first payload byte as a signed number, or -1 for an empty payload. Depending on the
  // message it is a player number or a count. Returning nullopt passes the message on to the next
  // part, while true or false ends the dispatch.
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_WANT_INITIAL_MSG_S:
  {
    MPPG_LOG_MESSAGE(m_pg, "Sending initial message to player %d.", sender);
    int8_t np = int8_t(m_pg.m_numPlayers);
    return m_pg.MessagesSendMessageFromServerToPlayer(sender, MP_PG_INITIAL_MSG_C, &np, 1);
  }
  case MP_PG_PLAYER_IN_MENUS_S:
    if (p != sender)
    {
      DebugError(fn, "Player num problem (pim) (%d != %d).", p, sender);
      return false;
    }
    m_pg.watch.ServerGotAValidMessageFromClient(sender);
    MPPG_LOG_MESSAGE(m_pg, "Server> PLAYER_IN_MENUS: pl %d (%d)", p, sender);
    // Requests made while that player was not on the screen may have gone unanswered. Back in
    // state 0 they are asked again at the next poll instead of after the rest of the 5 s. Received
    // and complete records are untouched.
    for (int q = 0; q < m_pg.m_numPlayers; ++q)
      if (m_details[q].state == 1)
        m_details[q].state = 0;
    return true;
  case MP_PG_WANT_PLAYER_DETAILS_S:
    MPPG_LOG_MESSAGE(m_pg, "Server> Incoming WANT_PLAYER_DETAILS_S for player %d from player %d", p, sender);
    // A complete record is answered from the host's table, to the requester alone, after its level
    // and address have been refreshed.
    if (m_details[p].state >= 10)
    {
      UpdateExtraPlayerDetailsOnServer(p);
      return SendDetails(sender, p);
    }
    // Otherwise player p is asked, and the answer goes to everyone, so the requester gets it from
    // the broadcast. Should the host's record become complete first, the late answer is dropped
    // and the requester's retry is served from the table.
    return m_pg.MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_DETAILS_C, &p, 1);
  case MP_PG_PLAYER_DETAILS_S:
    if (p != sender)
    {
      DebugError(fn, "Player num problem (pd) (%d != %d).", p, sender);
      return false;
    }
    // The first details to arrive at the host, its own player's included, complete the set-up.
    // Later calls do nothing because the callback is cleared when used.
    m_pg.SetupDoneOnce();
    return ProcessIncomingPlayerDetails(d, length, true, sender);
  case MP_PG_WANT_SERVER_VARS_S:
    return SendServerVarsToPlayer(sender);
  case MP_PG_WANT_PLAYER_SETTINGS_S:
  {
    uint8_t want[2] = {uint8_t(p), uint8_t(sender)};
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending want player settings [p: %d] from player %d to player %d.", p, sender, p);
    // Player p answers with PLAYER_SETTINGS_S, which is relayed to all players, so one request
    // refreshes the block in every game.
    return m_pg.MessagesSendMessageFromServerToPlayer(p, MP_PG_WANT_PLAYER_SETTINGS_C, want, 2);
  }
  case MP_PG_PLAYER_SETTINGS_S:
    if (!m_pg.SpeaksFor(p, sender, "ps"))
      return false;
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending player settings [p: %d] to other players...", p);
    return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_SETTINGS_C, d, length);
  case MP_PG_START_BUTTON_S:
  {
    if (!m_pg.SpeaksFor(p, sender, "sm"))
      return false;
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending start message [p: %d] to all players...", p);
    m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_START_BUTTON_C, d, 1);
    char line[160];
    // The name is cut at 127 characters; with the 9 of " started." and the terminator that makes
    // at most 137 bytes, inside the 160 of the buffer.
    snprintf(line, sizeof(line), "%.127s started.", m_details[p].name);
    m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, line);
    return true;
  }
  default:
    return std::nullopt;
  }
}

bool MpPgNegotiation::EarlyGameMessageAtServer(int sender, uint8_t code)
{
  // A game message during state 1 shows that the sender is already playing, so the wait for the
  // start message ends and the next TickStart calls StartGame. In other states it is only noted.
  if (m_startState == 1)
  {
    DebugError("MpPreGameControl::IncomingMessageForServer", "Got game message while starting game. Trying to start.");
    m_startState = 2;
  }
  else
    DebugNote(1, "Ignoring game msg %d from player %d (sg:%d).", code, sender, m_startState);
  return true;
}

std::optional<bool> MpPgNegotiation::HandleClient(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_INITIAL_MSG_C:
    if (!m_waitingForInitial)
    {
      MPPG_LOG_MESSAGE(m_pg, "Client> Ignoring initial message from server %d.", sender);
      return true;
    }
    // Here p is the number of players and must exceed this client's own number: local player 1
    // accepts 2 but refuses 1. After a refusal the client is still waiting, so TickInitial asks
    // again.
    if (!m_pg.m_hosting && p <= m_pg.m_localPlayer)
    {
      DebugError(fn, "Bad number of players %d for local player %d.", p, m_pg.m_localPlayer);
      return false;
    }
    m_waitingForInitial = 0;
    if (!m_pg.m_hosting)
      m_pg.m_numPlayers = p;
    MPPG_LOG_MESSAGE(m_pg, "Client> Got initial message [np:%d] from server %d.", p, sender);
    m_pg.SetupDoneOnce();
    return true;
  case MP_PG_WANT_PLAYER_DETAILS_C:
    if (p != m_pg.m_localPlayer)
    {
      DebugError(fn, "WANT_PLAYER_DETAILS_C: Num %d != %d", p, m_pg.m_localPlayer);
      return false;
    }
    m_pg.watch.ClientGotAValidMessage();
    return SendLocalPlayerDetailsToServer();
  case MP_PG_PLAYER_DETAILS_C:
    return ProcessIncomingPlayerDetails(d, length, false, sender);
  case MP_PG_SERVER_VARS_C:
    // The record begins 4 bytes into the payload; the message checks have already covered the
    // length, so the subtraction cannot wrap.
    IncomingServerVars(d + 4, length - 4);
    return true;
  case MP_PG_WANT_PLAYER_SETTINGS_C:
    if (p != m_pg.m_localPlayer)
    {
      DebugError(fn, "WANT_PLAYER_SETTINGS_C: Num %d != %d", p, m_pg.m_localPlayer);
      return false;
    }
    m_pg.watch.ClientGotAValidMessage();
    LocalPlayerSettingsUpdated(1);  // sends them once
    return true;
  case MP_PG_PLAYER_SETTINGS_C:
  {
    MPPG_LOG_MESSAGE(m_pg, "Client> PLAYER_SETTINGS: pl %d (%d)", p, sender);
    Settings& s = m_settings[p];
    // The block follows the first 8 bytes, so a payload of 108 bytes stores 100.
    s.data.assign(d + 8, d + length);
    // Changed settings bring even a complete record back to 2, and UpdateButtons treats it as
    // waiting until FetchStep raises it to 10 and refreshes the buttons. Start therefore cannot be
    // offered on a block that has only just changed.
    s.state = 2;
    return true;
  }
  case MP_PG_START_BUTTON_C:
    m_startPressed[p] = 1;
    RequestUpdateButtons(0);
    MPPG_LOG_MESSAGE(m_pg, "Client> START_BUTTON: pl %d.", p);
    return true;
  case MP_PG_START_GAME_C:
    // The message may overtake this side's own countdown, so an armed start time in state 0 is
    // accepted like state 1. Outside a resume, a repeat is refused once the state is 2 or 10, so
    // it cannot start the match twice.
    if (!(m_startState == 1 || (m_startState == 0 && m_startTime > 0) ||
          m_pg.resume.GetResumeGameState() == RESUME_GAME_STATE_READY_TO_RESUME))
    {
      DebugError(fn, "Got start game but state is %d.", m_startState);
      return false;
    }
    m_startState = 2;
    return true;
  case MP_PG_IN_GAME:
    // If a start is under way here, the other player being in the game serves as the start
    // message. Otherwise, once all details are known, it counts as that player's press of Start.
    if (m_startState == 1 || (m_startState == 0 && m_startTime > 0) ||
        m_pg.resume.GetResumeGameState() == RESUME_GAME_STATE_READY_TO_RESUME)
      m_startState = 2;
    else if (m_details[p].state >= 10 && m_allDetails)
    {
      m_startPressed[p] = 1;
      RequestUpdateButtons(0);
    }
    return true;
  case MP_PG_NOT_IN_GAME:
    MPPG_LOG_MESSAGE(m_pg, "Client> Ignoring NOT_IN_GAME message. pl %d (%d).", p, sender);
    return true;
  default:
    return std::nullopt;
  }
}

bool MpPgNegotiation::EarlyGameMessageAtClient(int sender, uint8_t code)
{
  if (m_startState != 0 || m_startTime > 0)
  {
    MPPG_LOG_MESSAGE(m_pg, "Client> Starting game as got game message from opponent.");
    m_startState = 2;
  }
  else
  {
    // No start is armed on this side, so the message cannot be used. The client reports its own
    // number to the host with NOT_IN_GAME and drops the message.
    int8_t me = int8_t(m_pg.m_localPlayer);
    m_pg.MessagesSendMessageToServer(MP_PG_NOT_IN_GAME, &me, 1, 0);
    DebugNote(1, "Ignoring game msg %d from player %d (sg:%d).", code, sender, m_startState);
  }
  return true;
}
