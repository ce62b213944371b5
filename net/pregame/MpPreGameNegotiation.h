// MpPreGameNegotiation.h - what the players agree on before a match: every player's details fetched
// through the host, the host's server variables, every player's settings (the screen's options and
// bats in network format; the start waits until all of them equal the host's), the screen's buttons and
// status line, and the start (MpPreGameNegotiation.cpp).
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <optional>
#include <vector>

class MpPreGameControl;

class MpPgNegotiation
{
public:
  explicit MpPgNegotiation(MpPreGameControl& owner) : m_pg(owner) {}

  // ---- Players' details and settings ----------------------------------------------------------------
  const _MpPgPlayerDetails* GetPlayerDetails(int player) const;
  const std::vector<uint8_t>* GetPlayerSettings(int player) const;
  bool AreAllDetailsComplete() const { return m_allDetails != 0; }
  bool HaveServerVars() const { return m_serverVarsReceived != 0; }
  void LocalPlayerSettingsUpdated(char sendNow);
  bool SendServerVarsToPlayer(int player);

  // ---- What the screen shows ---------------------------------------------------------------------
  void StartingScreen();
  void RequestUpdateButtons(char now);
  void UpdateButtons();
  void ClearButtons();
  const char* GetStatusText() const { return m_statusText; }
  bool IsStartEnabled() const { return m_startEnabled; }
  const char* GetStartText() const;

  // ---- The start -----------------------------------------------------------------------------------
  // The hand-over: the start-game callback runs (the screen starts the match); success moves the start
  // state to "started" and frees nothing the match needs.
  void StartGame();
  int GetStartState() const { return m_startState; }

  // ---- For the owner and its parts ---------------------------------------------------------------
  // A player's details as they stand (p a valid player number).
  const _MpPgPlayerDetails& Details(int p) const { return m_details[p]; }
  // The player's picture is not to be fetched (none, or a bad one).
  void DropAvatarVersion(int p) { m_details[p].avatarVersion = 0; }
  // The local player's start press is taken back (a question must be answered first).
  void ReleaseLocalStart();
  // The host's server variables are to be taken again (a saved match replaces them).
  void ForgetServerVars() { m_serverVarsReceived = 0; }
  void Reset();
  // What the lobby's hand-over says of a player (the host's side): its level, and its address as the
  // host's peer sees it. The host puts them into that player's details.
  void SetLobbyLevel(int p, uint16_t level) { m_extraLevel[p] = level; }
  void SetLobbyAddress(int p, const MpBaseAddress& address) { m_extraAddress[p] = address; }
  // After a match: details, server variables and settings are fetched again.
  void ResetForRestartingAfterGameEnd();
  // A session begins: a client waits for the host's initial message, asking again every second.
  void BeginSession(double now);
  bool IsWaitingForInitial() const { return m_waitingForInitial != 0; }
  // The screen's tick, first step: the initial message asked for again, a pending button update.
  void TickInitial(double now);
  // The screen's tick, every half second: details, server variables, settings. False until they are
  // all in (the later steps wait).
  bool TickFetch(double now);
  // The screen's tick, last step: every player pressed start, the start message, the start.
  void TickStart(double now);
  // Handlers of the negotiation's messages; none: not one of them.
  std::optional<bool> HandleServer(const MpPgMessage& m);
  std::optional<bool> HandleClient(const MpPgMessage& m);
  // A message of the match that came before the start: the start is taken as given (host) or as
  // about to come (client).
  bool EarlyGameMessageAtServer(int sender, uint8_t code);
  bool EarlyGameMessageAtClient(int sender, uint8_t code);

private:
  struct Settings
  {
    uint8_t state = 0;
    std::vector<uint8_t> data;
  };
  // One step of asking the host for a player's record (details or settings): state 0 asks (or, for a
  // player who has left, counts as complete), 1 waits and asks again after the deadline, 2 (a handler
  // stored it) becomes complete (10).
  void FetchStep(uint8_t* state, double* deadline, int p, uint8_t code, const uint8_t* ask, uint32_t askLength,
                 double retry, const char* what);
  bool ProcessIncomingPlayerDetails(const uint8_t* data, uint32_t length, bool atServer, int sender);
  bool SendLocalPlayerDetailsToServer();
  void SendLocalPlayerSettingsToServer();
  void IncomingServerVars(const uint8_t* data, uint32_t size);
  void UpdateExtraPlayerDetailsOnServer(int player);
  // The host sends every player a player's details (state complete).
  bool SendDetails(int to, int8_t p);

  MpPreGameControl& m_pg;
  // The players' records.
  _MpPgPlayerDetails m_details[MP_PG_MAX_PLAYERS];
  uint16_t m_extraLevel[MP_PG_MAX_PLAYERS] = {};
  MpBaseAddress m_extraAddress[MP_PG_MAX_PLAYERS];
  Settings m_settings[MP_PG_MAX_PLAYERS];
  // Where the fetching stands.
  char m_waitingForInitial = 0;
  double m_nextWantInitial = 0;
  char m_allDetails = 0, m_serverVarsReceived = 0, m_updatePending = 0, m_allStarted = 0;
  double m_nextServerVars = 0, m_nextPoll = 0;
  double m_detailsDeadline[MP_PG_MAX_PLAYERS] = {}, m_settingsDeadline[MP_PG_MAX_PLAYERS] = {};
  // The start.
  char m_startPressed[MP_PG_MAX_PLAYERS] = {};
  double m_startTime = 0;
  int m_startState = 0;  // 0 idle, 1 start sent, 2 start now, 10 started
  // The screen.
  char m_statusText[96] = "";
  bool m_startEnabled = false;
  bool m_buttonsUp = false;
};
