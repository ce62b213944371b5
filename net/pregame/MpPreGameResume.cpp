// MpPreGameResume.cpp - resuming a saved network match (MpPreGameResume.h): a round of turns driven by
// the pre-game server in which every player says whether it holds a saved match and whether it wants
// to resume it or another player's, the transfer of the chosen saved match to every player, and the
// cancellation. This game's sessions switch it off (no callbacks installed); it runs when a host
// application switches it on and installs the callbacks.
//
// Sections
//   1. States, resets and set-up
//   2. The server's tick (the round of turns)
//   3. The client's tick (every player, the host's own included)
//   4. Answers, cancel and the saved match on the wire
//   5. The popups' callbacks
//   6. The message handlers (server: 'S', 'U', 'V'; client: 'o', 'p', 'q', 'r', 's')
//
// One departure from the plain round: the host's own player would never get RESUME_GAME_READY_C nor a
// cancel, since those go to every player but the host's own. Here both reach the host's own player
// too, so its negotiation ends as every other player's does (state 8, or state 9 with the decline
// shown), and the server's tick stops once its own player is done (states 8 and 9). And when the turns
// end (all answered, a decline, a player gone) the server's next step comes at once, not when the last
// turn message's 20-s repeat time has run out.
//
// A saved match is received strictly: its stated size is bounded (MP_PG_MAX_SAVED_MATCH) and checked
// before anything is inflated, the stream is inflated no further than that size, and the block comes
// only from the player the server asked for it (the server) or from the server (a player).
#include "MpPreGameResume.h"

#include "MpPreGameControl.h"
#include "MpPreGamePrompts.h"

#include "EngCompression.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"

#include <cstring>

namespace
{
constexpr double kTurnRepeat = 20.0;      // an unanswered turn message is sent again
constexpr double kWantDataRepeat = 120.0; // the source is asked for its saved match again
constexpr double kReadyRepeat = 10.0;
constexpr double kServerStep = 1.0;
constexpr double kFailedPopupTime = 3.0;
}  // namespace

// ================================================================================================
// 1. States, resets and set-up
// ================================================================================================

const char* MpPgResume::GetResumeGameStateString(int state)
{
  static const char* const names[] = {"UNSET",           "NOT_CHECKED",          "WAITING_FOR_TURN",
                                      "GOT_TURN",        "WAITING_FOR_SERVER",   "SHOWING_RESUME_POPUP",
                                      "SHOWING_REQUEST_POPUP", "AWAITING_READY_MSG", "READY_TO_RESUME",
                                      "OFF"};
  if (state < 0 || state >= int(sizeof(names) / sizeof(names[0])))
  {
    DebugError("MpPreGameControl::GetResumeGameStateString", "Unknown state %d.", state);
    return "?";
  }
  return names[state];
}

void MpPgResume::SetResumeCallbacks(const MpPgResumeCallbacks& callbacks, void* user)
{
  m_resumeCb = callbacks;
  m_resumeUser = user;
}

void MpPgResume::SetResumeGameState(int state)
{
  m_resumeState = state;
  if (m_logResume)
    DebugInfo("RSG> State is now %s.", GetResumeGameStateString(state));
  m_pg.negotiation.RequestUpdateButtons(0);
}

bool MpPgResume::GetResumeGameData(const uint8_t** data, uint32_t* size) const
{
  if (m_resumeData.size() < 8)
    return false;
  *data = m_resumeData.data() + 8;
  *size = uint32_t(m_resumeData.size() - 8);
  return true;
}

bool MpPgResume::ResumeValidPlayer(int p) const { return p >= 0 && p < m_pg.m_numPlayers && p < MP_PG_MAX_PLAYERS; }

void MpPgResume::BeginSession()
{
  ResumePartialReset(true);
  m_resumeState = m_resumeCheckOn ? RESUME_GAME_STATE_NOT_CHECKED : RESUME_GAME_STATE_OFF;
}

void MpPgResume::EndRound()
{
  ResumePartialReset(true);
  m_resumeState = RESUME_GAME_STATE_OFF;
}

void MpPgResume::ClearCallbacks()
{
  m_resumeCb = MpPgResumeCallbacks();
  m_resumeUser = nullptr;
}

void MpPgResume::ResumeFullReset()
{
  m_resumeData.clear();
  ResumePartialReset(true);
  m_resumeState = RESUME_GAME_STATE_UNSET;
}

void MpPgResume::ResumePartialReset(bool serverSide)
{
  m_resumeState = RESUME_GAME_STATE_NOT_CHECKED;
  m_rsClientTimer = 0;
  m_rsTurnReceived = m_rsTurnRequester = -1;
  m_rsRequester = -1;
  m_rsDataWanted = 0;
  m_rsReadyReceived = 0;
  m_rsCancelPlayer = -1;
  m_rsCancelNotWant = m_rsCancelError = 0;
  if (!serverSide)
    return;
  m_rsTurnPlayer = -1;
  m_rsServerTimer = 0;
  m_rsResponseSender = m_rsResponseAnswer = -1;
  m_rsSource = -1;
  m_rsWants = 0xFF;
  memset(m_rsReady, 0, sizeof(m_rsReady));
  m_rsAllReady = 0;
}

void MpPgResume::StopResumingGame(bool again)
{
  m_resumeData.clear();
  ResumePartialReset(false);
  SetResumeGameState(again ? RESUME_GAME_STATE_NOT_CHECKED : RESUME_GAME_STATE_OFF);
}

bool MpPgResume::ResumeSavedGameTick()
{
  ResumeSavedGameServerTick();
  return ResumeSavedGameClientTick();
}

bool MpPgResume::StartSavedGame()
{
  static const char* fn = "MpPreGameControl::StartGame";
  bool started = false;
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
    m_pg.negotiation.LocalPlayerSettingsUpdated(0);
    m_pg.negotiation.ClearButtons();
    started = m_resumeCb.startSavedGame(&m_pg, saved, size, 1, m_resumeUser);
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
  return started;
}

// ================================================================================================
// 2. The server's tick
// ================================================================================================

void MpPgResume::ResumeServerNextPlayer()
{
  if (m_rsTurnPlayer + 1 < m_pg.m_numPlayers)
  {
    m_rsTurnPlayer = int8_t(m_rsTurnPlayer + 1);
    if (m_logResume)
      DebugInfo("RSG> Server> Going on to next player %d.", m_rsTurnPlayer);
    m_rsServerTimer = 0;
  }
  else
  {
    m_rsTurnPlayer = int8_t(m_pg.m_numPlayers);
    m_rsServerTimer = 0;  // the next step (asking the source for its saved match) comes at once
    if (m_logResume)
      DebugInfo("RSG> Server> All players done.");
  }
}

void MpPgResume::ResumeSavedGameServerTick()
{
  static const char* fn = "MpPreGameControl::ResumeSavedGameServerTick";
  if (!m_pg.m_hosting || m_pg.m_numPlayers <= 0 || !m_resumeCheckOn)
    return;
  // The negotiation is over for the host's own player: nothing more to drive.
  if (m_resumeState == RESUME_GAME_STATE_OFF || m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME)
    return;
  double now = EngMainGetTime();
  const int8_t noMoreTurns = int8_t(m_pg.m_numPlayers);

  // 1-2. The first turn; a turn player who has left ends the turns.
  if (m_rsTurnPlayer < 0)
  {
    if (m_logResume)
      DebugInfo("RSG> Server> Switching to turn 0.");
    m_rsTurnPlayer = 0;
  }
  if (m_rsTurnPlayer < noMoreTurns && m_pg.watch.HasPlayerLeft(m_rsTurnPlayer))
  {
    if (m_logResume)
      DebugInfo("RSG> Server> Player %d has left.", m_rsTurnPlayer);
    m_rsTurnPlayer = noMoreTurns;
    m_rsServerTimer = 0;
  }

  // 3. A pending answer.
  if (ResumeValidPlayer(m_rsResponseSender))
  {
    int8_t from = m_rsResponseSender, answer = m_rsResponseAnswer;
    if (from == m_rsTurnPlayer)
    {
      if (m_logResume)
        DebugInfo("RSG> Server> Got turn response %d from  player %d.", answer, from);
      switch (answer)
      {
      case RESUME_ANSWER_WANTS_OWN:
        m_rsSource = from;
        m_rsWants = 1;
        m_rsTurnPlayer = 0;  // every other player is asked from the start
        m_rsServerTimer = 0;
        break;
      case RESUME_ANSWER_DOES_NOT_WANT:
        m_rsSource = -2;
        m_rsWants = 0;
        m_rsTurnPlayer = noMoreTurns;
        m_rsServerTimer = 0;
        break;
      case RESUME_ANSWER_ACCEPTS_REQUEST:
      case RESUME_ANSWER_NO_SAVED_GAME:
        ResumeServerNextPlayer();
        break;
      case RESUME_ANSWER_DECLINES_REQUEST:
        if (m_pg.negotiation.Details(from).state >= 10)
        {
          uint8_t cancel[3] = {uint8_t(from), 1, 0};
          if (!m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_CANCEL_RESUME_GAME_C, cancel, 3))
            DebugError(fn, "RSG> Server> Could not send cancel resume game message to other clients.");
        }
        m_rsSource = from;
        m_rsWants = 0;
        m_rsTurnPlayer = noMoreTurns;
        m_rsServerTimer = 0;
        break;
      default:
        DebugError(fn, "RSG> Server> Bad turn response %d from player %d.", answer, from);
        ResumeServerNextPlayer();
        break;
      }
    }
    else if (m_rsTurnPlayer >= noMoreTurns && answer == RESUME_ANSWER_READY)
    {
      if (m_logResume)
        DebugInfo("RSG> Server> Player %d is ready to resume.", from);
      m_rsReady[from] = 1;
      m_rsAllReady = 1;
      for (int p = 0; p < m_pg.m_numPlayers; ++p)
        if (!m_rsReady[p] && !m_pg.watch.HasPlayerLeft(p))  // a player who left does not hold the others up
          m_rsAllReady = 0;
      m_rsServerTimer = now + kServerStep;
    }
    else if (m_logResume)
      DebugInfo("RSG> Server> Got turn response %d from player %d but turn player is %d.", answer, from, m_rsTurnPlayer);
    m_rsResponseSender = m_rsResponseAnswer = -1;
  }

  // 4. The source is not asked about its own request.
  if (m_rsTurnPlayer < noMoreTurns && m_rsTurnPlayer == m_rsSource && m_rsWants == 1)
  {
    if (m_logResume)
      DebugInfo("RSG> Server> Not asking player %d as he/she wants to resume.", m_rsTurnPlayer);
    ResumeServerNextPlayer();
  }

  // 5. The turn message, repeated until answered.
  if (m_rsTurnPlayer < noMoreTurns)
  {
    if (now >= m_rsServerTimer && m_pg.negotiation.Details(m_rsTurnPlayer).state >= 10)
    {
      if (m_logResume)
        DebugInfo("RSG> Server> Sending turn message to player %d.", m_rsTurnPlayer);
      int8_t turn[2] = {m_rsTurnPlayer, int8_t(m_rsWants == 1 && ResumeValidPlayer(m_rsSource) ? m_rsSource : -1)};
      if (!m_pg.MessagesSendMessageFromServerToPlayer(m_rsTurnPlayer, MP_PG_RESUME_GAME_TURN_C, turn, 2))
        DebugError(fn, "RSG> Server> Could not send resume game turn message.");
      m_rsServerTimer = now + kTurnRepeat;
    }
    return;
  }

  // 6. No turns left and a source: its saved match to everybody, then ready.
  if (ResumeValidPlayer(m_rsSource))
  {
    if (now < m_rsServerTimer)
      return;
    if (m_rsWants == 1 && m_resumeData.empty())
    {
      const _MpPgPlayerDetails& d = m_pg.negotiation.Details(m_rsSource);
      if (d.state >= 10)
      {
        if (m_logResume)
          DebugInfo("RSG> Server> Getting resuming game data from player %d (%s).", m_rsSource, d.name);
        if (!m_pg.MessagesSendMessageFromServerToPlayer(m_rsSource, MP_PG_WANT_RESUME_GAME_DATA_C, nullptr, 0))
          DebugError(fn, "RSG> Server> Could not send want resume game data message.");
        memset(m_rsReady, 0, sizeof(m_rsReady));
        m_rsAllReady = 0;
        m_rsServerTimer = now + kWantDataRepeat;
      }
    }
    else if (m_rsWants == 1 && m_rsAllReady)
    {
      if (m_logResume)
        DebugInfo("RSG> Server> All players ready to resume.");
      if (!m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_RESUME_GAME_READY_C, nullptr, 0))
        DebugError(fn, "RSG> Server> Could not send resume game ready message.");
      m_rsServerTimer = now + kReadyRepeat;
    }
    else if (m_rsWants == 1)
    {
      if (m_logResume)
        DebugInfo("RSG> Server> Waiting for players to get game data.");
      m_rsServerTimer = now + kServerStep;
    }
    else
    {
      if (m_logResume)
        DebugInfo("RSG> Server> Player %d does not want to resume.", m_rsSource);
      m_rsServerTimer = now + kServerStep;
    }
    return;
  }

  // 7. Nobody has a saved match to resume.
  if (m_resumeState != RESUME_GAME_STATE_OFF)
  {
    if (m_logResume)
      DebugInfo("RSG> Server> No saved games to resume - telling others to stop resuming.");
    StopResumingGame(false);
    uint8_t cancel[3] = {0, 0, 0};
    if (!m_pg.MessagesDoSendMessageFromServerToPlayers(-1, m_pg.m_localPlayer, MP_PG_CANCEL_RESUME_GAME_C, cancel, 3))
      DebugError(fn, "RSG> Server> Could not send cancel resume game message to other clients.");
    m_rsServerTimer = now + kServerStep;
  }
}

// ================================================================================================
// 3. The client's tick
// ================================================================================================

bool MpPgResume::ResumeSavedGameClientTick()
{
  static const char* fn = "MpPreGameControl::ResumeSavedGameClientTick";
  if (m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME || m_resumeState == RESUME_GAME_STATE_OFF)
    return false;
  const char* stateText = GetResumeGameStateString(m_resumeState);

  // 2. A cancel ends the negotiation here.
  if (m_rsCancelPlayer >= 0)
  {
    ResumeClosePopup();
    int8_t who = m_rsCancelPlayer;
    const char* name = ResumeValidPlayer(who) && m_pg.negotiation.Details(who).name[0] ? m_pg.negotiation.Details(who).name : "?";
    if (m_rsCancelError)
    {
      if (m_prompts)
        m_prompts->ResumeFailed(name, m_rsCancelError);
    }
    else if (m_rsCancelNotWant && who != m_pg.m_localPlayer)
    {
      if (m_prompts)
        m_prompts->ResumeNotWanted(name);
    }
    else if (m_logResume)
      DebugInfo("RSG> Got cancel message.");
    StopResumingGame(false);
    return false;
  }

  // 3. Our turn.
  if (m_rsTurnReceived >= 0)
  {
    int8_t requester = m_rsTurnRequester;
    switch (m_resumeState)
    {
    case RESUME_GAME_STATE_NOT_CHECKED:
    case RESUME_GAME_STATE_WAITING_FOR_TURN:
      if (m_logResume)
        DebugInfo("RSG> Got our turn.");
      m_rsRequester = requester;
      SetResumeGameState(RESUME_GAME_STATE_GOT_TURN);
      break;
    case RESUME_GAME_STATE_SHOWING_RESUME_POPUP:
      if (m_logResume)
        DebugInfo("RSG> Got our turn but still showing popup.");
      ResumeClosePopup();
      break;
    case RESUME_GAME_STATE_WAITING_FOR_SERVER:
      if (ResumeValidPlayer(requester))
      {
        if (m_logResume)
          DebugInfo("RSG> Got our turn while waiting for server, request from %d.", requester);
        m_rsRequester = requester;
        SetResumeGameState(RESUME_GAME_STATE_SHOWING_REQUEST_POPUP);
      }
      else
        DebugError(fn, "Got turn in state %s with no game request.", stateText);
      break;
    case RESUME_GAME_STATE_SHOWING_REQUEST_POPUP:
      ResumeClosePopup();  // asked again below
      break;
    default:
      DebugError(fn, "Got turn in state %s.", stateText);
      break;
    }
    m_rsTurnReceived = m_rsTurnRequester = -1;
    return true;
  }

  // 4. A want or a saved match that comes in the wrong state starts over.
  if (m_rsDataWanted && m_resumeState != RESUME_GAME_STATE_WAITING_FOR_SERVER)
  {
    DebugError(fn, "Resetting as got want data and state is %s.", stateText);
    StopResumingGame(true);
    return true;
  }
  if (!m_resumeData.empty() && m_resumeState != RESUME_GAME_STATE_WAITING_FOR_SERVER &&
      m_resumeState != RESUME_GAME_STATE_AWAITING_READY_MSG)
  {
    DebugError(fn, "Resetting as got incoming resume game as state is %s.", stateText);
    StopResumingGame(true);
    return true;
  }

  // 5. By state.
  switch (m_resumeState)
  {
  case RESUME_GAME_STATE_NOT_CHECKED:
    SetResumeGameState(RESUME_GAME_STATE_WAITING_FOR_TURN);
    return true;
  case RESUME_GAME_STATE_WAITING_FOR_TURN:
    return true;
  case RESUME_GAME_STATE_GOT_TURN:
  {
    if (ResumeValidPlayer(m_rsRequester) && m_rsRequester != m_pg.m_localPlayer)
    {
      if (m_logResume)
        DebugInfo("RSG> Got resume request from player %d.", m_rsRequester);
      SetResumeGameState(RESUME_GAME_STATE_SHOWING_REQUEST_POPUP);
      return true;
    }
    std::vector<uint8_t> saved;
    if (m_resumeCb.getSavedGame && m_resumeCb.getSavedGame(&m_pg, 0, &saved, m_resumeUser))
    {
      if (m_logResume)
        DebugInfo("RSG> Saved game found, asking if wish to resume.");
      SetResumeGameState(RESUME_GAME_STATE_SHOWING_RESUME_POPUP);
    }
    else
    {
      if (m_logResume)
        DebugInfo("RSG> No saved game found.");
      SendResumeGameTurnResponse(RESUME_ANSWER_NO_SAVED_GAME);
    }
    return true;
  }
  case RESUME_GAME_STATE_WAITING_FOR_SERVER:
    if (m_rsDataWanted)
    {
      if (SendSavedGame())
      {
        if (m_logResume)
          DebugInfo("RSG> Sent game data to server.");
        m_rsDataWanted = 0;
      }
      else
      {
        if (m_logResume)
          DebugInfo("RSG> No saved game data exists.");
        StopResumingGame(false);
      }
    }
    else if (m_resumeData.size() >= 8)
    {
      uint32_t size = uint32_t(m_resumeData.size() - 8);
      if (m_logResume)
        DebugInfo("RSG> Got resume game from player %d of size %u kb.", int8_t(m_resumeData[0]), size);
      if (m_resumeCb.takeSavedGame && !m_resumeCb.takeSavedGame(&m_pg, m_resumeData.data() + 8, size, 1, m_resumeUser))
      {
        DebugError(fn, "Resume game received not ok.");
        StopResumingGame(false);
        SendCancelResumeGame(int8_t(m_pg.m_localPlayer), 0, 1);
        ResumeClosePopup();
        if (m_prompts)
          m_prompts->SavedMatchNotReceived(kFailedPopupTime);
      }
      else if (!SendResumeGameTurnResponse(RESUME_ANSWER_READY, RESUME_GAME_STATE_AWAITING_READY_MSG))
        DebugError(fn, "RSG> Could not send resume game turn response message.");
    }
    return true;
  case RESUME_GAME_STATE_SHOWING_RESUME_POPUP:
    // A popup already shown waits; without prompts the question cannot be asked.
    if (!(m_prompts &&
          (m_prompts->PopupShown() || m_prompts->AskResumeOwn([this](char answer) { AfterSaveGameResumePopupCB(answer); }))))
    {
      DebugError(fn, "Could not ask about the saved game.");
      StopResumingGame(false);
    }
    return true;
  case RESUME_GAME_STATE_SHOWING_REQUEST_POPUP:
    if (ResumeValidPlayer(m_rsRequester) && m_pg.negotiation.Details(m_rsRequester).state >= 10)
    {
      if (m_prompts && m_prompts->PopupShown())
        return true;
      m_pg.negotiation.ReleaseLocalStart();
      if (!(m_prompts && m_prompts->AskResumeRequest(m_pg.negotiation.Details(m_rsRequester).name,
                                                     [this](char answer) { AfterSaveGameRequestPopupCB(answer); })))
      {
        DebugError(fn, "Could not ask about the request.");
        StopResumingGame(false);
      }
    }
    else
      DebugInfoTimed(&m_rsClientTimer, 1.0, "Cannot show request popup now - waiting [%d].", m_rsRequester);
    return true;
  case RESUME_GAME_STATE_AWAITING_READY_MSG:
    if (m_rsReadyReceived)
    {
      if (m_logResume)
        DebugInfo("RSG> Ready to resume.");
      SetResumeGameState(RESUME_GAME_STATE_READY_TO_RESUME);
    }
    return true;
  default:
    DebugError(fn, "Unexpected state %s.", stateText);
    return false;
  }
}

void MpPgResume::ResumeClosePopup()
{
  if (m_prompts)
    m_prompts->ClosePopup();
}

// ================================================================================================
// 4. Answers, cancel and the saved match on the wire
// ================================================================================================

bool MpPgResume::SendResumeGameTurnResponse(int8_t answer, int nextState)
{
  int before = m_resumeState;
  // Set first: the host's own answer is handled (and may end the negotiation) inside the send.
  SetResumeGameState(nextState);
  int8_t payload[2] = {int8_t(m_pg.m_localPlayer), answer};
  if (m_pg.MessagesSendMessageToServer(MP_PG_RESUME_GAME_TURN_RESPONSE_S, payload, 2, 0))
    return true;
  if (m_resumeState == nextState)
    SetResumeGameState(before);
  return false;
}

bool MpPgResume::SendCancelResumeGame(int8_t player, uint8_t doesNotWant, uint8_t error)
{
  uint8_t payload[3] = {uint8_t(player), doesNotWant, error};
  return m_pg.MessagesSendMessageToServer(MP_PG_CANCEL_RESUME_GAME_S, payload, 3, 0);
}

bool MpPgResume::SendSavedGame()
{
  static const char* fn = "MpPreGameControl::SendSavedGame";
  if (!m_resumeCb.getSavedGame)
  {
    DebugError(fn, "No callback.");
    return false;
  }
  std::vector<uint8_t> saved;
  if (!m_resumeCb.getSavedGame(&m_pg, 1, &saved, m_resumeUser))
  {
    DebugError(fn, "No data.");
    return false;
  }
  if (saved.empty() || saved.size() > MP_PG_MAX_SAVED_MATCH)
  {
    DebugError(fn, "No data size.");
    return false;
  }
  unsigned packedSize = 0;
  char* packed = EngZlibCompressData(saved.data(), unsigned(saved.size()), &packedSize, 0);
  if (!packed)
  {
    DebugError(fn, "Could not compress data.");
    return false;
  }
  std::vector<uint8_t> payload(8 + size_t(packedSize), 0);
  payload[0] = uint8_t(m_pg.m_localPlayer);
  MpPgWriteU32(payload.data() + 4, uint32_t(saved.size()));
  memcpy(payload.data() + 8, packed, packedSize);
  EngFree(packed, 0, fn);
  if (!m_pg.MessagesSendMessageToServer(MP_PG_RESUME_GAME_DATA_S, payload.data(), uint32_t(payload.size()), 0))
    return false;
  if (m_pg.m_logGeneral)
    DebugInfo("MPPG> Sent saved game [%u kb] to server.", unsigned(saved.size()));
  return true;
}

bool MpPgResume::SetResumeGameDataFromIncomingMessage(const uint8_t* data, uint32_t length)
{
  static const char* fn = "MpPreGameControl::SetResumeGameDataFromIncomingMessage";
  if (!data)
  {
    DebugError(fn, "No data.");
    return false;
  }
  if (length < 8)
  {
    DebugError(fn, "Bad length.");
    return false;
  }
  m_resumeData.clear();
  uint32_t announced = MpPgReadU32(data + 4);
  // Inflated no further than the stated size (itself bounded): a block that would grow past it is
  // refused as soon as it does.
  std::vector<uint8_t> inflated;
  if (announced == 0 || announced > MP_PG_MAX_SAVED_MATCH || !MpPgInflate(data + 8, length - 8, announced, &inflated))
  {
    DebugError(fn, "Could not uncompress data.");
    return false;
  }
  if (inflated.size() != announced)
  {
    DebugError(fn, "Size problem %d != %d.", int(announced), int(inflated.size()));
    return false;
  }
  m_resumeData.assign(data, data + 8);
  uint32_t size = announced;
  memcpy(m_resumeData.data() + 4, &size, 4);  // host order from here on
  m_resumeData.insert(m_resumeData.end(), inflated.begin(), inflated.end());
  return true;
}

// ================================================================================================
// 5. The popups' callbacks
// ================================================================================================

void MpPgResume::AfterSaveGameResumePopupCB(char answer)
{
  if (m_resumeState != RESUME_GAME_STATE_SHOWING_RESUME_POPUP)
  {
    DebugError("MpPreGameControl::AfterSaveGameResumePopupCB", "Not showing popup.");
    return;
  }
  if (answer)
  {
    SendResumeGameTurnResponse(RESUME_ANSWER_WANTS_OWN);
    return;
  }
  if (m_resumeCb.declined)
    m_resumeCb.declined(&m_pg, m_resumeUser);
  SendResumeGameTurnResponse(RESUME_ANSWER_DOES_NOT_WANT);
}

void MpPgResume::AfterSaveGameRequestPopupCB(char answer)
{
  static const char* fn = "MpPreGameControl::AfterSaveGameRequestPopupCB";
  const char* error = nullptr;
  int8_t r = m_rsRequester;
  if (m_resumeState != RESUME_GAME_STATE_SHOWING_REQUEST_POPUP)
    error = "Not showing popup.";
  else if (!ResumeValidPlayer(r) || r == m_pg.m_localPlayer)
    error = "Internal error.";
  else if (m_pg.negotiation.Details(r).state < 10 || !m_pg.negotiation.Details(r).name[0] || int32_t(m_pg.negotiation.Details(r).playerId) <= 0)
    error = "Internal error (no pd).";
  if (error)
  {
    DebugError(fn, "%s", error);
    StopResumingGame(false);
    return;
  }
  if (answer)
  {
    SendResumeGameTurnResponse(RESUME_ANSWER_ACCEPTS_REQUEST);
    return;
  }
  SendResumeGameTurnResponse(RESUME_ANSWER_DECLINES_REQUEST);
  if (m_resumeState == RESUME_GAME_STATE_SHOWING_REQUEST_POPUP)
    SetResumeGameState(RESUME_GAME_STATE_WAITING_FOR_SERVER);  // also when the answer could not be sent
  if (m_resumeCb.declined)
    m_resumeCb.declined(&m_pg, m_resumeUser);
}

// ================================================================================================
// 6. The message handlers (the messages passed MpPgCheckMessage: resuming is on, sizes and players fit)
// ================================================================================================

bool MpPgResume::ResumeHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::ResumeHandleServer";
  int8_t p = int8_t(d[0]);
  // Every resume message speaks for its sender only.
  if (p != sender)
  {
    DebugError(fn, "Player num problem (rg) (%d != %d).", p, sender);
    return false;
  }
  switch (code)
  {
  case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
    m_rsResponseSender = p;
    m_rsResponseAnswer = int8_t(d[1]);
    ResumeSavedGameServerTick();
    return true;
  case MP_PG_RESUME_GAME_DATA_S:
  {
    uint32_t kb = MpPgReadU32(d + 4) / 1024;
    if (sender != m_rsSource || m_rsWants != 1)
    {
      DebugError(fn, "Resume game data from player %d, who was not asked for it.", sender);
      return false;
    }
    if (!m_resumeData.empty())
    {
      MPPG_LOG_MESSAGE(m_pg, "Server> Ignoring RESUME_GAME_DATA message (fpl: %d size: %dk).", p, int(kb));
      return true;
    }
    if (!SetResumeGameDataFromIncomingMessage(d, length))
      return false;
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending game data (fpl: %d size: %dk) to non-server players...", p, int(kb));
    return m_pg.MessagesDoSendMessageFromServerToPlayers(-1, m_pg.m_localPlayer, MP_PG_RESUME_GAME_DATA_C, d, length);
  }
  case MP_PG_CANCEL_RESUME_GAME_S:
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending cancel resume game to other players...");
    // The host's own player is told too (see the file's head).
    return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_CANCEL_RESUME_GAME_C, d, 3);
  default:
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
}

bool MpPgResume::ResumeHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length)
{
  static const char* fn = "MpPreGameControl::ResumeHandleClient";
  switch (code)
  {
  case MP_PG_RESUME_GAME_TURN_C:
    if (int8_t(d[0]) != m_pg.m_localPlayer)
    {
      DebugError(fn, "Bad player num in turn message %d (%d).", int8_t(d[0]), m_pg.m_localPlayer);
      return false;
    }
    m_pg.watch.ClientGotAValidMessage();
    if (m_logResume)
      DebugInfo("Client> RESUME_GAME_TURN: pl: %d  pl wants: %d", int8_t(d[0]), int8_t(d[1]));
    m_rsTurnReceived = int8_t(d[0]);
    m_rsTurnRequester = int8_t(d[1]);
    return true;
  case MP_PG_WANT_RESUME_GAME_DATA_C:
    if (m_logResume)
      DebugInfo("Client> WANT_RESUME_GAME_DATA");
    m_rsDataWanted = 1;
    return true;
  case MP_PG_RESUME_GAME_DATA_C:
  {
    uint32_t kb = MpPgReadU32(d + 4) / 1024;
    if (!m_resumeData.empty())
    {
      MPPG_LOG_MESSAGE(m_pg, "Client> Ignoring RESUME_GAME_DATA message (fpl: %d size: %dk).", int8_t(d[0]), int(kb));
      return true;
    }
    if (!SetResumeGameDataFromIncomingMessage(d, length))
      return false;
    if (m_logResume)
      DebugInfo("Client> RESUME_GAME_GAME: fpl: %d size: %dk.", int8_t(d[0]), int(kb));
    m_pg.negotiation.ForgetServerVars();
    return true;
  }
  case MP_PG_RESUME_GAME_READY_C:
    if (m_logResume)
      DebugInfo("Client> RESUME_GAME_READY.");
    m_rsReadyReceived = 1;
    return true;
  case MP_PG_CANCEL_RESUME_GAME_C:
    if (m_logResume)
      DebugInfo("Client> CANCEL_RESUME_GAME: pl: %d  does_not_want: %d  error: %d", int8_t(d[0]), d[1], d[2]);
    m_rsCancelPlayer = int8_t(d[0]);
    m_rsCancelNotWant = d[1];
    m_rsCancelError = d[2];
    return true;
  default:
    DebugError(fn, "Got unknown user message %d from player %d.", code, sender);
    return false;
  }
}
