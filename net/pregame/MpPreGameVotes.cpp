// MpPreGameVotes.cpp - the votes to end the game or to let a player leave (MpPreGameVotes.h).
#include "MpPreGameVotes.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <cstdio>

namespace
{
// Carries both votes as messages that loop through the host. LocalPlayerVote sends a request or an
// answer, HandleServer checks who sent it and passes it to the players, and HandleClient feeds it
// to VoteRequest, which opens the vote or records the answer. ResolveVotes then settles this
// side's own tally, and only the host announces the outcome. GameEnded notes that the end was
// called and TickGameEnded carries it out. Since each side keeps its own tally, a vote's deadline
// runs on that side's clock from the moment the request arrived.
constexpr double kVoteTime = 40.0;
}  // namespace

void MpPgVotes::Reset()
{
  // A default Vote is inactive with player -1 and no answers, so an answer still on its way to an
  // old vote finds nothing to count towards.
  m_endVote = Vote();
  m_leaveVote = Vote();
  m_gameEnded = 0;
  m_gameEndedPlayer = -1;
}

void MpPgVotes::LocalPlayerRequestingGameEnd(char answering, char agree) { LocalPlayerVote(true, answering, agree); }
void MpPgVotes::LocalPlayerRequestingToLeaveGame(char answering, char agree) { LocalPlayerVote(false, answering, agree); }

// Turns the local player's wish into chat lines and three bytes: requester, answerer, agreement.
// An inactive vote leads to a request, and one opened by somebody else leads to an answer. The
// vote itself is not changed here; that happens when the message comes back through HandleClient.
void MpPgVotes::LocalPlayerVote(bool end, char answering, char agree)
{
  static const char* fn = "MpPreGameControl::LocalPlayerVote";
  if (m_pg.m_localPlayer < 0 || !m_pg.negotiation.Details(m_pg.m_localPlayer).name[0])
  {
    DebugErrorCode(fn, NSTP);
    return;
  }
  const char* name = m_pg.negotiation.Details(m_pg.m_localPlayer).name;
  // With answering 0 the agree flag is not read and the answer counts as yes.
  int agrees = answering ? (agree ? 1 : 0) : 1;
  Vote& vote = end ? m_endVote : m_leaveVote;
  char line[160];
  uint8_t request[3];
  if (!vote.active)
  {
    snprintf(line, sizeof(line), end ? "%s wants to end the game." : "%s wants to leave the game.", name);
    m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, line);
    if (!end)
    {
      if (m_pg.m_hosting)
      {
        m_pg.chat.SendChatTextToAllPlayers(1, -1, m_pg.m_localPlayer, "The game will try to continue but may");
        m_pg.chat.SendChatTextToAllPlayers(1, -1, m_pg.m_localPlayer, "not succeed as player leaving is host.");
      }
      else
        m_pg.chat.SendChatTextToAllPlayers(1, -1, m_pg.m_localPlayer, "The game will be able to continue after the player leaves.");
    }
    m_pg.chat.SendChatTextToAllPlayers(1, -1, m_pg.m_localPlayer, "Enter  Y  into the chat to agree.");
    request[0] = uint8_t(m_pg.m_localPlayer);
    // Stored as 255 and read back as -1 through the int8_t casts at the receiving end; a negative
    // answerer is what marks a request.
    request[1] = uint8_t(-1);
    request[2] = 1;
  }
  else if (vote.player == m_pg.m_localPlayer)
  {
    MPPG_LOG_MESSAGE(m_pg, end ? "MPPG> Ignoring game end request from p:%d as already active."
                               : "MPPG> Ignoring player leave request from p:%d as already active.",
                     m_pg.m_localPlayer);
    return;
  }
  else
  {
    if (end)
      snprintf(line, sizeof(line), agrees ? "%s agrees to end the game." : "%s does not want to end the game.", name);
    else
      snprintf(line, sizeof(line), agrees ? "%s agrees." : "%s does not agree.", name);
    m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, line);
    // An answer still names the vote's requester first, so that VoteRequest can match it to the
    // running vote.
    request[0] = uint8_t(vote.player);
    request[1] = uint8_t(m_pg.m_localPlayer);
    request[2] = uint8_t(agrees);
  }
  MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending %s request [p:%d, a:%d] to server.", end ? "game end" : "player leave", int8_t(request[0]),
                   agrees);
  m_pg.MessagesSendMessageToServer(end ? MP_PG_GAME_END_REQUEST_S : MP_PG_PLAYER_LEAVE_REQUEST_S, request, 3, 0);
}

// Answers are kept as 0 for none, 1 for no and 2 for yes, and a player's first answer stands. For
// example, when player 2 asks and player 0 agrees, (2, -1, 1) opens the vote and sets answers[2]
// to 2, then (2, 0, 1) sets answers[0] to 2.
void MpPgVotes::VoteRequest(Vote& vote, bool end, int requester, int answerer, int agrees)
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
    // These fields must be set before LocalPlayerVote is called below: it reads active and player
    // to pick its answer branch, and with active still 0 it would send a fresh request instead.
    vote.active = 1;
    vote.player = requester;
    vote.deadline = EngMainGetTime() + kVoteTime;
    // The local player answers yes unless it started the vote itself (its own request is its answer).
    if (requester != m_pg.m_localPlayer)
      LocalPlayerVote(end, 0, 1);
  }
  if (requester != vote.player)
    return;  // an answer to a vote that is not this one
  if (vote.answers[requester] == 0)
    vote.answers[requester] = uint8_t(2);  // the requester wants it
  if (answerer >= 0 && vote.answers[answerer] == 0)
    vote.answers[answerer] = uint8_t(agrees + 1);
}

void MpPgVotes::ResolveVotes()
{
  double now = EngMainGetTime();
  if (m_endVote.active)
  {
    int count = 0, yes = 0;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (!m_pg.watch.HasPlayerLeft(p))
      {
        ++count;
        yes += m_endVote.answers[p] == 2;
      }
    // A strict majority of the players still here: 3 of 4, or 2 of 3. A departure lowers the count
    // and can settle the vote without a new answer. The test comes before the deadline, so a
    // majority found on the last tick still wins.
    if (yes * 2 > count)
    {
      DebugInfo("MPPG> Most players have agreed to end the game.");
      int8_t p = int8_t(m_endVote.player);
      m_endVote = Vote();
      if (m_pg.m_hosting)
      {
        MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending game ended message.");
        m_pg.MessagesSendMessageToServer(MP_PG_GAME_ENDED_S, &p, 1, 0);
      }
    }
    else if (now >= m_endVote.deadline)
    {
      DebugInfo("MPPG> End game request timeout.");
      m_endVote = Vote();
      m_pg.chat.ShowSystemLine("End game request denied.");
    }
  }
  if (m_leaveVote.active)
  {
    // A single no or a missing answer keeps the vote open until its deadline; a no does not close
    // it early.
    bool all = true;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (!m_pg.watch.HasPlayerLeft(p) && m_leaveVote.answers[p] != 2)
        all = false;
    if (all)
    {
      DebugInfo("MPPG> All players have agreed to let player leave.");
      // Copied before the vote is cleared, as a fresh Vote has player -1.
      int leaving = m_leaveVote.player;
      m_leaveVote = Vote();
      if (m_pg.m_hosting)
      {
        uint8_t left[2] = {uint8_t(leaving), MP_PG_LEFT_FROM_AGREEMENT};
        MPPG_LOG_MESSAGE(m_pg, "MPPG> Sending player left message.");
        m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, left, 2, 0);
      }
      if (leaving == m_pg.m_localPlayer)
      {
        m_pg.watch.LocalPlayerLeft(MP_PG_LEFT_FROM_AGREEMENT);
        if (m_pg.m_cb.isLocalPlayerIdle)
          m_pg.m_cb.isLocalPlayerIdle(&m_pg, 1, m_pg.m_cbUser);
      }
    }
    else if (now >= m_leaveVote.deadline)
    {
      DebugInfo("MPPG> Leave request timeout.");
      m_leaveVote = Vote();
      m_pg.chat.ShowSystemLine("Leave request denied.");
    }
  }
}

// The first call wins and later ones are ignored while the flags are set, which also covers this
// side's own announcement coming back as MP_PG_GAME_ENDED_C.
void MpPgVotes::GameEnded(int player, char isMessage)
{
  if (m_gameEndedPlayer >= 0 || m_gameEnded)
  {
    DebugInfo("MPPG> Ignoring game ended (p:%d, im:%d) as have already (p:%d).", player, isMessage, m_gameEndedPlayer);
    return;
  }
  DebugInfo("MPPG> Game ended (p:%d, im:%d).", player, isMessage);
  m_pg.UpdateQuittingRecord(0);
  m_gameEnded = 1;
  m_gameEndedPlayer = player;
  if (!isMessage)
  {
    int8_t p = int8_t(player);
    m_pg.MessagesSendMessageToServer(MP_PG_GAME_ENDED_S, &p, 1, 0);
  }
}

bool MpPgVotes::TickGameEnded()
{
  if (m_gameEnded == 1)
  {
    DebugInfo("MPPG> Ending the game.");
    if (m_pg.m_hosting)
      m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, "Ending the game.");
    // Cleared in the same tick that returns true, so the next tick returns false unless GameEnded
    // has been called again.
    m_gameEnded = 0;
    m_gameEndedPlayer = -1;
    return true;
  }
  return m_gameEnded > 0;
}

std::optional<bool> MpPgVotes::HandleServer(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_GAME_END_REQUEST_S:
  case MP_PG_PLAYER_LEAVE_REQUEST_S:
  {
    // A request names its requester as the sender; an answer names the sender as the answerer.
    int answerer = int8_t(d[1]);
    // The bytes {2, 0, 1} are player 0 answering player 2 and must come from player 0; {2, 255, 1}
    // is player 2 asking and must come from player 2. The host's own messages skip this test.
    if (sender != m_pg.m_localPlayer && (answerer >= 0 ? answerer != sender : p != sender))
    {
      DebugError(fn, "Player num problem (vote) (%d,%d from %d).", p, answerer, sender);
      return false;
    }
    bool end = code == MP_PG_GAME_END_REQUEST_S;
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending %s request message [p:%d] to all players...", end ? "game end" : "player leave", p);
    return m_pg.MessagesSendMessageFromServerToAllPlayers(end ? MP_PG_GAME_END_REQUEST_C : MP_PG_PLAYER_LEAVE_REQUEST_C, d, 3);
  }
  case MP_PG_GAME_ENDED_S:
    if (!m_pg.SpeaksFor(p, sender, "ge"))
      return false;
    return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_GAME_ENDED_C, d, 1);
  default:
    // Tells a code that is not a vote's apart from false, which rejects a message.
    return std::nullopt;
  }
}

std::optional<bool> MpPgVotes::HandleClient(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_GAME_END_REQUEST_C:
    VoteRequest(m_endVote, true, p, int8_t(d[1]), d[2]);
    return true;
  case MP_PG_PLAYER_LEAVE_REQUEST_C:
    VoteRequest(m_leaveVote, false, p, int8_t(d[1]), d[2]);
    return true;
  case MP_PG_GAME_ENDED_C:
    GameEnded(p, 1);
    return true;
  default:
    return std::nullopt;
  }
}
