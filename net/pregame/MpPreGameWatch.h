// MpPreGameWatch.h - the watch over a pre-game's connection and its players' departures: pings and
// silence, reconnection, internet access, sleep (suspension), the idle player, players leaving and the
// local player's leave steps, and the warning drawn over the screen (MpPreGameWatch.cpp).
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <optional>
#include <string>

class MpPreGameControl;

// The internet probe of the connection watch: true when this computer reaches the internet. It is
// called on the main thread and must answer at once (a slow probe belongs on a worker that publishes
// its last answer).
typedef bool (*MpPgInternetProbe)(void* user);

class MpPgWatch
{
public:
  explicit MpPgWatch(MpPreGameControl& owner) : m_pg(owner) {}

  void SetInternetProbe(MpPgInternetProbe probe, void* user);
  bool HasInternetProbe() const { return m_probe != nullptr; }

  // ---- Players here and gone ------------------------------------------------------------------
  bool HasPlayerLeft(int player) const;
  bool HasAnyPlayerLeft() const;
  bool AreOtherPlayersPresent() const;
  bool IsHostPresent() const;
  bool IsPlayerDisconnected(int player) const;
  bool IsLocalDisconnected() const { return m_localDisconnected != 0; }
  int GetLocalLeaveState() const { return m_localLeaveState; }
  // The warning drawn over the screen this frame: the first of no internet, host lost, player(s) lost,
  // player(s) away, idle. False when none applies; light: drawn with the light dimming.
  bool GetWarning(std::string* line1, std::string* line2, bool* light) const;

  // ---- Leaving --------------------------------------------------------------------------------
  void LocalPlayerLeft(int reason);
  // The local player leaves for good, now (the session ends right after): the others are told (the
  // host's word to its players, a guest's to the host) without the leave steps or this side's own
  // callbacks. Nothing when the word went out already or there is no session.
  void LeaveNow(int reason);
  void PlayerLeft(int player, int reason, char isMessage);
  // The computer goes to sleep (1) or wakes (0); waking is ignored while other players remain (the
  // first valid message from this game lifts its suspension on the others).
  void LocalPlayerSuspended(char suspended);
  // The disconnect window: seconds x 0.5, or x 0.25 once a player has left.
  double GetDisconnectTimeout(double seconds) const;

  // ---- For the owner ----------------------------------------------------------------------------
  // The control's full reset: no departure of the local player under way.
  void ResetLeaving();
  // A new session (or the full reset): every player here, nothing watched yet.
  void ResetVars();
  // A session begins: a client hears its host within 25 s.
  void BeginSession(bool hosting, double now);
  // True while the local player's departure runs (the screen's tick does its leave steps only).
  bool IsLeaving() const { return m_localLeaveState > 0; }
  void LocalLeaveSteps();
  bool AnySuspended() const { return m_anySuspended != 0; }
  // The network's tick: internet access, votes, pings, silence, reconnection, idleness.
  void MessagesTick();
  void ServerGotAValidMessageFromClient(int player);
  void ClientGotAValidMessage();
  // One event of the peer layer (a connection accepted, opened, closed or lost) from that identity,
  // player its number or -1: -1 when a connection went, else 0.
  int PeerEvent(uint8_t id, const MpNetGuid& from, int player);
  std::optional<bool> HandleServer(const MpPgMessage& m);
  std::optional<bool> HandleClient(const MpPgMessage& m);

private:
  struct Watch  // per player
  {
    double disconnectedAt = 0, retry = 0, reconnectedAt = 0, nextPing = 0, lastHeard = 0;
    int missed = 0;
    char suspended = 0;
  };
  bool HostSaidItLeft() const;
  void APlayerHasBeenDisconnected(int player);
  void LocalPlayerWasDisconnected();
  void PlayerHasBeenReconnected(int player);
  bool CheckInternet();
  void GameWasSuspended(int player, int suspended, int isMessage);
  bool AnyPlayerDisconnected() const;
  bool RecoverFromPlayerLeft(int player, int reason);
  void RecordLocalLeaving(int reason);
  // A ping answered: the connection works, so does the internet.
  void InternetHeard();

  MpPreGameControl& m_pg;
  MpPgInternetProbe m_probe = nullptr;
  void* m_probeUser = nullptr;

  // Departures.
  char m_left[MP_PG_MAX_PLAYERS] = {};
  int m_leftReason[MP_PG_MAX_PLAYERS] = {};
  int m_lastLeftPlayer = -1;
  double m_lastLeftTime = 0;
  int m_localLeaveState = 0, m_localLeaveReason = 0;
  double m_localLeaveTime = 0;
  char m_anySuspended = 0;

  // The connection.
  Watch m_watch[MP_PG_MAX_PLAYERS];
  char m_localDisconnected = 0;
  double m_localDisconnectedAt = 0, m_nextReconnect = 0;
  double m_serverDeadline = 0;
  int m_clientMissed = 0;
  char m_somePlayersDisconnected = 0;
  double m_pingCheck = 0, m_lastTick = 0, m_nextInactivityCheck = 0;
  char m_noInternet = 0;
  double m_internetLostAt = 0, m_lastLostAccess = 0, m_nextProbe = 0;
  int m_idleState = 0;
  double m_idleSince = 0, m_nextIdleCheck = 0;
};
