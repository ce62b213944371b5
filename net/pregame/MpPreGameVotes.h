// MpPreGameVotes.h - the pre-game's two votes (to end the game; to let a player leave) and the end of
// the game they lead to. A request and every answer travel through the host to every player; each
// side counts the answers itself: most players still here end the game, every player still here lets
// one leave, and a vote not settled within 40 s is denied.
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <optional>

class MpPreGameControl;

class MpPgVotes
{
public:
  explicit MpPgVotes(MpPreGameControl& owner) : m_pg(owner) {}

  // The local player asks (answering 0) or answers (answering 1, agree 0 or 1).
  void LocalPlayerRequestingGameEnd(char answering, char agree);
  void LocalPlayerRequestingToLeaveGame(char answering, char agree);
  bool IsGameEndRequestActive() const { return m_endVote.active != 0; }
  bool IsLeaveRequestActive() const { return m_leaveVote.active != 0; }
  // The game ends (isMessage 0: this side decided it and tells the others).
  void GameEnded(int player, char isMessage);

  // ---- For the owner ----------------------------------------------------------------------------
  void Reset();
  // Settles the votes whose answers are in or whose time ran out (the watch's tick).
  void ResolveVotes();
  // The screen's tick: true while the game's end is being carried out (nothing else runs).
  bool TickGameEnded();
  std::optional<bool> HandleServer(const MpPgMessage& m);
  std::optional<bool> HandleClient(const MpPgMessage& m);

private:
  struct Vote
  {
    char active = 0;
    int player = -1;
    double deadline = 0;
    uint8_t answers[MP_PG_MAX_PLAYERS] = {};
  };
  void VoteRequest(Vote& vote, bool end, int requester, int answerer, int agrees);
  void LocalPlayerVote(bool end, char answering, char agree);

  MpPreGameControl& m_pg;
  Vote m_endVote, m_leaveVote;
  char m_gameEnded = 0;
  int m_gameEndedPlayer = -1;
};
