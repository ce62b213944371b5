// MpPreGameWatch.cpp - the pre-game control's watch over the connection (pings, silence, reconnection,
// internet access, suspension), players leaving, the local player's leave steps and the warnings shown
// over the screen (MpPreGameWatch.h).
#include "MpPreGameWatch.h"

#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "MpOptions.h"

#include <cstdio>

namespace
{
// Judges who can still be reached and acts on it, driven by MessagesTick and fed by PeerEvent,
// HandleServer and HandleClient. The host pings the players and times each one's silence, while a
// client times the gap between the host's pings; before marking a lost link, both check their own
// internet access. PlayerLeft announces a departure and sets the flags once the announcement comes
// back, after which RecoverFromPlayerLeft ends the game. The local player's own exit starts in
// LocalPlayerLeft and is finished step by step by LocalLeaveSteps.
constexpr double kInactivityCheck = 5.0;
constexpr double kInactiveAfter = 10.0;
constexpr double kNoInternetLeave = 60.0;
constexpr double kProbeInterval = 8.0;
// With a probe every 8 s, an outage ended by the first probe counts as short, while one ended by
// the second, at 16 s or later, does not.
constexpr double kShortOutage = 16.0;
constexpr double kPingInterval = 10.0;
constexpr double kPingIntervalMarked = 1.0;
constexpr double kPingCheck = 2.0;
constexpr double kSilence = 25.0;
constexpr double kSilenceMarked = 6.0;
// Misses add up until a valid message from the other side sets the count back to 0.
constexpr int kHostMisses = 4;
constexpr int kClientMisses = 3;
constexpr double kReconnectEvery = 4.0;
constexpr double kDisconnectWindow = 40.0;  // through GetDisconnectTimeout: 20 s, 10 s once a player left
constexpr double kReconnectedSettle = 4.0;
// For this long after losing access, another player's departure is put down to this side's own
// connection.
constexpr double kRecentLostAccess = 150.0;
constexpr double kSecondDeparture = 30.0;
constexpr double kIdleLimit = 20.0;
constexpr double kLeaveWait = 2.0;
}  // namespace

void MpPgWatch::SetInternetProbe(MpPgInternetProbe probe, void* user)
{
  m_probe = probe;
  m_probeUser = user;
}

void MpPgWatch::ResetLeaving()
{
  m_localLeaveState = 0;
  m_localLeaveReason = 0;
  m_localLeaveTime = 0;
}

// Zero means unset in the time fields, except that each player's first ping is due one second from
// now. The leave steps and the internet probe are kept: ResetLeaving clears the former, and
// SetInternetProbe replaces the latter.
void MpPgWatch::ResetVars()
{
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

// Gives the host 25 s to send a client its first ping; 0 keeps the hosting side out of that check.
// ResetVars puts the deadline back to 0, so it has to run before this call, not after it.
void MpPgWatch::BeginSession(bool hosting, double now) { m_serverDeadline = hosting ? 0 : now + 25.0; }

bool MpPgWatch::HasPlayerLeft(int player) const
{
  return player >= 0 && player < MP_PG_MAX_PLAYERS && m_left[player];
}

bool MpPgWatch::HasAnyPlayerLeft() const
{
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
    if (m_left[p])
      return true;
  return false;
}

// Answers true while the local player's number is unknown, so that a caller does not conclude too
// early that it is alone.
bool MpPgWatch::AreOtherPlayersPresent() const
{
  if (m_pg.m_localPlayer < 0 || m_pg.m_numPlayers < 0)
    return true;
  for (int p = 0; p < m_pg.m_numPlayers; ++p)
    if (p != m_pg.m_localPlayer && !m_left[p])
      return true;
  return false;
}

// Player 0 stands for the host here and in the client's reconnection code.
bool MpPgWatch::IsHostPresent() const { return m_pg.m_hosting || !m_left[0]; }

bool MpPgWatch::IsPlayerDisconnected(int player) const
{
  return player >= 0 && player < MP_PG_MAX_PLAYERS && m_watch[player].disconnectedAt > 0;
}

// The host's own word said it left (a host lost without a word is still judged by its silence): the
// session has ended, there is nothing to wait for or reconnect to.
bool MpPgWatch::HostSaidItLeft() const
{
  return !m_pg.m_hosting && m_left[0] && m_leftReason[0] != MP_PG_LEFT_FROM_DISCONNECT;
}

// Worked out anew at each call, so a departure also shortens a window that is already running: one
// begun at 100 ends at 120, but at 110 once somebody has left.
double MpPgWatch::GetDisconnectTimeout(double seconds) const
{
  return seconds * (HasAnyPlayerLeft() ? 0.25 : 0.5);
}

// Suspended players count as well, so the idle check in MessagesTick also rests while somebody has
// merely gone away.
bool MpPgWatch::AnyPlayerDisconnected() const
{
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
    if (m_watch[p].disconnectedAt > 0 || m_watch[p].suspended)
      return true;
  return false;
}

// Without a probe, access is assumed, and a silence is then blamed on the other side.
bool MpPgWatch::CheckInternet()
{
  bool access = m_probe ? m_probe(m_probeUser) : true;
  if (access)
  {
    MPPG_LOG_MESSAGE(m_pg, "Connected to the internet.");
  }
  else
    DebugNote(1, "MPPG> Could not connect to internet [0].");
  return access;
}

// The order of the steps matters because the early ones return: with no internet access nobody's
// silence is judged, and once the local player is leaving, pings, reconnection and the idle check
// all stop.
void MpPgWatch::MessagesTick()
{
  double now = EngMainGetTime();
  // 1. A game whose ticks stopped for a while (frozen window, sleeping computer) lost its access then.
  if (m_lastTick == 0)
  {
    m_lastTick = now;
    m_nextInactivityCheck = now + kInactivityCheck;
  }
  else if (now >= m_nextInactivityCheck)
  {
    // m_lastTick moves on with each tick, so this measures the gap between two ticks. The next
    // check is due at most 5 s after the last tick, so a gap of more than 10 s always reaches this
    // test.
    if (now - m_lastTick > kInactiveAfter)
    {
      DebugInfo("MPPG> Local player has been inactive for some time.");
      m_lastLostAccess = now;
    }
    m_lastTick = now;
    m_nextInactivityCheck = now + kInactivityCheck;
  }
  else
    m_lastTick = now;

  // 2. Without internet access nothing else is judged.
  if (m_noInternet)
  {
    if (now >= m_internetLostAt + kNoInternetLeave)
    {
      DebugInfo("MPPG> Disconnecting due to no internet access.");
      m_lastLostAccess = now;
      LocalPlayerLeft(MP_PG_LEFT_FROM_DISCONNECT);
      return;
    }
    if (now >= m_nextProbe)
    {
      if (CheckInternet())
      {
        DebugInfo("MPPG> Have internet access again.");
        // Forgetting a short outage matters to PlayerLeft: while m_lastLostAccess is recent,
        // another player's departure makes this side quit as well.
        if (now - m_internetLostAt < kShortOutage)
        {
          DebugInfo("MPPG> Clearing last lost access time flag.");
          m_lastLostAccess = 0;
        }
        m_noInternet = 0;
        m_internetLostAt = m_nextProbe = 0;
      }
      else
      {
        DebugInfo("MPPG> Still no internet access.");
        m_nextProbe = now + kProbeInterval;
        // Each failed probe renews the time, so the 150 s count from the last proof of missing
        // access rather than from the start of the outage.
        m_lastLostAccess = now;
      }
    }
    if (m_pg.m_cb.isLocalPlayerIdle)
      m_pg.m_cb.isLocalPlayerIdle(&m_pg, 1, m_pg.m_cbUser);
    return;
  }

  // 3. Votes.
  m_pg.votes.ResolveVotes();
  // Tested after the votes, because an agreed leave vote may have just called LocalPlayerLeft, and
  // the session must not be watched any further then.
  if (m_localLeaveState > 0)
    return;

  if (m_pg.m_hosting)
  {
    // 4. Pings.
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
    {
      Watch& w = m_watch[p];
      if (p == m_pg.m_serverPlayer || now < w.nextPing)
        continue;
      w.nextPing = now + (w.disconnectedAt > 0 ? kPingIntervalMarked : kPingInterval);
      // Marking or reconnecting a player sets lastHeard to 0. The next ping starts the silence
      // clock again, so the time before that ping is not held against the player.
      if (w.lastHeard == 0)
        w.lastHeard = now;
      if (!m_left[p])
      {
        int8_t b = int8_t(p);
        m_pg.MessagesSendMessageFromServerToPlayer(p, MP_PG_PING_C, &b, 1);
      }
    }
    // 5. Silence, every 2 s.
    if (m_pingCheck == 0)
      m_pingCheck = now + kPingCheck;
    else if (now >= m_pingCheck)
    {
      // Zero makes the next tick set a new time, so a scan comes about 2 s after the tick that
      // follows the last one.
      m_pingCheck = 0;
      for (int p = 0; p < m_pg.m_numPlayers; ++p)
      {
        Watch& w = m_watch[p];
        // A lastHeard of 0 means that no ping has started the clock yet, so there is no silence to
        // measure.
        if (p == m_pg.m_serverPlayer || m_left[p] || w.lastHeard == 0)
          continue;
        double limit = w.disconnectedAt > 0 ? kSilenceMarked : kSilence;
        if (now <= w.lastHeard + limit)
          continue;
        // Marking the player zeroes lastHeard, so another miss takes a new ping and then more than
        // 6 s of silence. The reconnect window in step 8 runs alongside and can give the player up
        // before the fourth miss.
        if (++w.missed >= kHostMisses)
        {
          DebugInfo("MPPG> (%.1f) Server: No pings received for player %d.", now, p);
          APlayerHasBeenDisconnected(p);
          PlayerLeft(p, MP_PG_LEFT_FROM_DISCONNECT, 0);
        }
        else
        {
          DebugNote(1, "MPPG> (%.1f) No ping response from player %d [%d].", now, p, w.missed);
          APlayerHasBeenDisconnected(p);
        }
      }
    }
  }
  else if (m_pg.m_localPlayer >= 0)
  {
    // 6. The client's silence.
    if (!m_localDisconnected && !HostSaidItLeft() && m_serverDeadline > 0 && now > m_serverDeadline)
    {
      // Each miss grants another 25 s. A ping clears the count, but a bare reconnection in
      // PeerEvent does not, so a link that keeps returning without pings still reaches the third
      // miss and ends the session.
      m_serverDeadline = now + kSilence;
      if (++m_clientMissed >= kClientMisses)
      {
        DebugInfo("MPPG> (%.1f) Client: No pings received.", now);
        LocalPlayerWasDisconnected();
        LocalPlayerLeft(MP_PG_LEFT_CLIENT_DISCONNECTED);
        return;
      }
      DebugInfo("MPPG> (%.1f) Client: No ping received in a while [%d].", now, m_clientMissed);
      LocalPlayerWasDisconnected();
    }
    // 7. Reconnecting to the host.
    if (m_localDisconnected)
    {
      // A client cut off at 100 with nobody gone tries again at about 104, 108, 112 and 116, and
      // gives up at 120. A host marked as left ends the attempts at once.
      double end = m_localDisconnectedAt + GetDisconnectTimeout(kDisconnectWindow);
      if (now < end && !m_left[0])
      {
        if (now >= m_nextReconnect)
        {
          DebugInfo("MPPG> Local player trying to reconnect.");
          m_nextReconnect = now + kReconnectEvery;
          if (m_pg.m_peer.peer)
            MpBaseConnectPeer(&m_pg.m_peer, &m_pg.m_serverAddress);
        }
      }
      else
      {
        DebugInfo("MPPG> Giving up trying to reconnect local player.");
        // A host marked as left soon after this side's own outage is put down to this side, which
        // quits. Otherwise the host is taken to be the one that went, and the game is ended
        // through RecoverFromPlayerLeft.
        if (m_left[0] && m_lastLostAccess > 0 && now < m_lastLostAccess + kRecentLostAccess)
        {
          DebugInfo("MPPG> Local player lost internet recently so making local quit.");
          LocalPlayerLeft(MP_PG_LEFT_CLIENT_DISCONNECTED);
        }
        else
        {
          DebugInfo("MPPG> Assuming server disconnected, moving on to next server.");
          // Cleared so that the next tick does not enter this branch again. The host's flags are
          // then set directly, without PlayerLeft, as no announcement can be expected from a host
          // that is out of reach.
          m_localDisconnected = 0;
          m_localDisconnectedAt = m_nextReconnect = 0;
          m_left[0] = 1;
          m_leftReason[0] = MP_PG_LEFT_FROM_DISCONNECT;
          m_watch[0].suspended = 0;
          RecoverFromPlayerLeft(0, MP_PG_LEFT_FROM_DISCONNECT);
        }
        if (m_pg.m_cb.isLocalPlayerIdle)
          m_pg.m_cb.isLocalPlayerIdle(&m_pg, 1, m_pg.m_cbUser);
        return;
      }
    }
  }

  // 8. The host's reconnect window for marked players.
  if (m_pg.m_hosting && m_somePlayersDisconnected)
  {
    // Rebuilt by the loop: it stays up while a marked player is still in the game, and otherwise
    // this step rests until the next mark.
    m_somePlayersDisconnected = 0;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
    {
      Watch& w = m_watch[p];
      if (w.reconnectedAt > 0 && now > w.reconnectedAt + kReconnectedSettle)
      {
        w.reconnectedAt = 0;
        DebugInfo("MPPG> Player %d's connection has been established.", p);
      }
      if (w.disconnectedAt <= 0 || m_left[p])
        continue;
      m_somePlayersDisconnected = 1;
      if (now > w.disconnectedAt + GetDisconnectTimeout(kDisconnectWindow))
      {
        DebugInfo("MPPG> Giving up trying to reconnect to player %d.", p);
        // This only announces the departure. The player's m_left is set when the message returns,
        // and from then on the loop passes that player by.
        PlayerLeft(p, MP_PG_LEFT_FROM_DISCONNECT, 0);
      }
      else if (now > w.retry)
        w.retry = now + kReconnectEvery;
    }
  }

  // 9. No play.
  if (m_pg.m_cb.isLocalPlayerIdle && m_pg.m_localPlayer >= 0 && now >= m_nextIdleCheck)
  {
    m_nextIdleCheck = now + 1.0;
    if (!AnyPlayerDisconnected() && !m_localDisconnected)
    {
      // The first idle answer starts the clock and raises the warning in GetWarning; one answer of
      // not idle takes both back. A player idle from 50 on is made to leave at the first check
      // from 70 on.
      if (m_pg.m_cb.isLocalPlayerIdle(&m_pg, 0, m_pg.m_cbUser))
      {
        if (m_idleState == 0)
        {
          m_idleState = 1;
          m_idleSince = now;
        }
        else if (now >= m_idleSince + kIdleLimit)
        {
          DebugInfo("MPPG> Local player has not played for some time.");
          LocalPlayerLeft(MP_PG_LEFT_FROM_NO_PLAY);
        }
        else
          m_idleState = 2;
      }
      else
        m_idleState = 0;
    }
    else
    {
      // Nobody can be expected to play while a connection is down or a player is away, so the idle
      // time starts from nothing afterwards.
      m_idleState = 0;
      m_pg.m_cb.isLocalPlayerIdle(&m_pg, 1, m_pg.m_cbUser);
    }
  }
}

// A message from another computer proves access without a probe. The note of a recent loss is
// dropped too, however long the outage was, whereas a successful probe drops it just for a short
// one.
void MpPgWatch::InternetHeard()
{
  m_noInternet = 0;
  m_internetLostAt = m_lastLostAccess = 0;
}

void MpPgWatch::ServerGotAValidMessageFromClient(int player)
{
  if (!m_pg.m_hosting || player < 0 || player >= m_pg.m_numPlayers)
  {
    DebugErrorCode("MpPreGameControl::ServerGotAValidMessageFromClient", IERR);
    return;
  }
  double now = EngMainGetTime();
  // Restarts the silence clock and forgets earlier misses. The disconnected mark stays, and it is
  // HandleServer that takes it off after this call.
  m_watch[player].lastHeard = now;
  m_watch[player].missed = 0;
  if (m_anySuspended)
  {
    // A message shows that the player is back. The value 2 lets GameWasSuspended pass the news on,
    // which a 1 would prevent.
    GameWasSuspended(player, 0, 2);
    if (player != m_pg.m_localPlayer && m_pg.m_localPlayer >= 0)
      GameWasSuspended(m_pg.m_localPlayer, 0, 2);
  }
  // Once messages still arrive more than 4 s after a departure, it is forgotten, so
  // RecoverFromPlayerLeft does not take a later one for the second in a row.
  if (m_lastLeftTime > 0 && now > m_lastLeftTime + 4.0)
    m_lastLeftTime = 0;
}

void MpPgWatch::ClientGotAValidMessage()
{
  double now = EngMainGetTime();
  m_serverDeadline = now + kSilence;
  m_clientMissed = 0;
  if (m_anySuspended)
  {
    if (m_pg.m_localPlayer >= 0)
      GameWasSuspended(m_pg.m_localPlayer, 0, 2);
    // The ping came from the host, so player 0 is back as well. On a client this change stays
    // local, because GameWasSuspended reports just the client's own state.
    GameWasSuspended(0, 0, 2);
  }
  if (m_lastLeftTime > 0 && now > m_lastLeftTime + 4.0)
    m_lastLeftTime = 0;
}

// Marks a player as cut off and opens the reconnect window, but does not declare the player gone:
// that takes repeated misses or the end of the window in MessagesTick. Any reply to a ping lifts
// the mark again.
void MpPgWatch::APlayerHasBeenDisconnected(int p)
{
  static const char* fn = "MpPreGameControl::APlayerHasBeenDisconnected";
  if (!m_pg.m_hosting)
  {
    DebugErrorCode(fn, IERR);
    return;
  }
  if (p < 0 || p >= m_pg.m_numPlayers)
  {
    DebugError(fn, "Bad pnum %d.", p);
    return;
  }
  if (p == m_pg.m_serverPlayer)
  {
    DebugError(fn, "Should not be called for server (%d).", p);
    return;
  }
  Watch& w = m_watch[p];
  double now = EngMainGetTime();
  if (m_left[p])
  {
    DebugInfo("MPPG> Ignoring disconnect as player %d has left.", p);
    w.lastHeard = w.disconnectedAt = 0;
    return;
  }
  // A repeated call keeps the first disconnectedAt, so further misses do not lengthen the
  // reconnect window.
  if (w.disconnectedAt > 0)
  {
    DebugInfo("MPPG> Player %d has been disconnected already.", p);
    w.lastHeard = 0;
    return;
  }
  if (m_noInternet)
  {
    DebugInfo("MPPG> Ignoring disconnect of player %d as server has no internet access.", p);
    w.lastHeard = w.retry = 0;
    return;
  }
  // The host checks its own access before marking anybody, since losing it makes the other players
  // look silent too. On failure the player stays unmarked and MessagesTick switches to probing.
  if (!CheckInternet())
  {
    DebugNote(1, "MPPG> Server: Ignoring disconnect of player %d as have no internet access.", p);
    w.lastHeard = w.retry = 0;
    m_noInternet = 1;
    m_internetLostAt = now;
    m_nextProbe = now + kProbeInterval;
    return;
  }
  DebugInfo("MPPG> Player %d has been disconnected.", p);
  m_somePlayersDisconnected = 1;
  if (w.disconnectedAt == 0)
    w.disconnectedAt = now;
  if (w.retry == 0)
    w.retry = now + kReconnectEvery;
  w.lastHeard = w.reconnectedAt = 0;
  // Brings the next ping forward to one second from now instead of leaving it to the 10 s turn, so
  // a link that works again is noticed soon.
  w.nextPing = now + 1.0;
  w.suspended = 0;
  if (m_pg.negotiation.Details(p).name[0])
  {
    char line[128];
    snprintf(line, sizeof(line), "Trying to connect to %s...", m_pg.negotiation.Details(p).name);
    m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, line);
  }
}

// The client's counterpart of APlayerHasBeenDisconnected: it starts the attempts to reach the host
// in MessagesTick, or the no-internet state if the fault is on this side. Both the silence check
// and PeerEvent call it, so a second call must not restart the window.
void MpPgWatch::LocalPlayerWasDisconnected()
{
  if (m_pg.m_hosting)
  {
    DebugErrorCode("MpPreGameControl::LocalPlayerWasDisconnected", IERR);
    return;
  }
  double now = EngMainGetTime();
  if (m_localDisconnected)
  {
    DebugInfo("MPPG> Local player (%d) already disconnected.", m_pg.m_localPlayer);
    return;
  }
  if (HostSaidItLeft())
  {
    // Its connection closes after its word.
    DebugInfo("MPPG> The host has left: not reconnecting.");
    return;
  }
  if (m_noInternet)
  {
    DebugInfo("MPPG> Ignoring local player disconnected as have no internet access.");
    m_localDisconnectedAt = m_nextReconnect = 0;
    return;
  }
  if (CheckInternet())
  {
    m_localDisconnected = 1;
    m_localDisconnectedAt = now;
    m_nextReconnect = now + kReconnectEvery;
    DebugInfo("MPPG> Local player (%d) disconnected (f:%d).", m_pg.m_localPlayer, 1);
  }
  else
  {
    DebugInfo("MPPG> Client: No internet access.");
    m_localDisconnectedAt = m_nextReconnect = 0;
    m_noInternet = 1;
    m_internetLostAt = m_lastLostAccess = now;
    m_nextProbe = now + kProbeInterval;
  }
}

void MpPgWatch::PlayerHasBeenReconnected(int p)
{
  if (!m_pg.m_hosting || p < 0 || p >= m_pg.m_numPlayers)
  {
    DebugErrorCode("MpPreGameControl::PlayerHasBeenReconnected", IERR);
    return;
  }
  Watch& w = m_watch[p];
  w.reconnectedAt = EngMainGetTime();
  if (w.disconnectedAt <= 0)
  {
    DebugInfo("MPPG> Player %d has been reconnected already.", p);
    return;
  }
  // Goes to 0 even if a ping reply has just set it, as HandleServer notes the reply before calling
  // this. The next ping then starts the silence clock.
  w.lastHeard = w.disconnectedAt = w.retry = 0;
  // Counted again over the whole game, because others may still be cut off and the warning must
  // stay up for them.
  m_somePlayersDisconnected = 0;
  for (int q = 0; q < m_pg.m_numPlayers; ++q)
    if (m_watch[q].disconnectedAt > 0 && !m_left[q])
      m_somePlayersDisconnected = 1;
  w.suspended = 0;
  DebugInfo("MPPG> Player %d is connected again.", p);
  if (m_pg.negotiation.Details(p).name[0])
  {
    char line[128];
    snprintf(line, sizeof(line), "Connected to %s.", m_pg.negotiation.Details(p).name);
    m_pg.chat.SendChatTextToAllPlayers(1, -1, -1, line);
  }
}

void MpPgWatch::GameWasSuspended(int p, int suspended, int isMessage)
{
  if (p < 0 || p >= MP_PG_MAX_PLAYERS)
  {
    DebugError("MpPreGameControl::GameWasSuspended", "Bad pnum %d.", p);
    return;
  }
  // Ends repeats: while anybody is suspended, valid messages keep calling this, and without the
  // test each of them would send the same state again.
  if (m_watch[p].suspended == suspended)
    return;
  DebugInfo("MPPG> Player suspended (p:%d, s:%d, m:%d).", p, suspended, isMessage);
  m_watch[p].suspended = char(suspended);
  m_anySuspended = 0;
  for (const Watch& w : m_watch)
    if (w.suspended)
      m_anySuspended = 1;
  // With 1 the news came as a message and is only recorded; 0 and 2 also send it on. A host
  // reports for any player, a client just for itself.
  if (isMessage == 1)
    return;
  uint8_t message[2] = {uint8_t(p), uint8_t(suspended)};
  if (m_pg.m_hosting)
    m_pg.MessagesDoSendMessageFromServerToPlayers(-1, p, MP_PG_GAME_SUSPENDED_C, message, 2);
  else if (p == m_pg.m_localPlayer && !m_pg.MessagesSendMessageToServer(MP_PG_GAME_SUSPENDED_S, message, 2, 0))
    DebugError("MpPreGameControl::GameWasSuspended", "Client could not send suspended message to server. Doing suspend locally.");
}

// Going away is reported at once, but a return is ignored while others are present: the mark then
// goes with the next valid message, which proves that the connection works too. Alone in the game,
// the player is resumed directly.
void MpPgWatch::LocalPlayerSuspended(char suspended)
{
  if (m_pg.m_localPlayer < 0)
    return;
  if (suspended)
  {
    DebugInfo("MPPG> Local player suspended");
    GameWasSuspended(m_pg.m_localPlayer, 1, 0);
  }
  else if (AreOtherPlayersPresent())
    DebugInfo("MPPG> Ignoring local player resumed");
  else
  {
    DebugInfo("MPPG> Local player resumed");
    GameWasSuspended(m_pg.m_localPlayer, 0, 0);
  }
}

// ---- The peer layer's events and the watch's messages ----------------------------------------------------

int MpPgWatch::PeerEvent(uint8_t id, const MpNetGuid& from, int player)
{
  // Becomes -1 for a closed or lost connection; the other events leave it at 0.
  int result = 0;
  switch (id)
  {
  case MP_ID_CONNECTION_REQUEST_ACCEPTED:
    // An accepted connection ends the attempts if it comes from the host while this side counts as
    // cut off. The miss count stays until a ping arrives.
    if (from == m_pg.m_serverId.guid && m_localDisconnected)
    {
      DebugInfo("MPPG> Local player (%d) reconnected.", m_pg.m_localPlayer);
      m_localDisconnected = 0;
      m_localDisconnectedAt = m_nextReconnect = 0;
    }
    else
      DebugNote(1, "MPPG> Not expecting a reconnection.");
    break;
  case MP_ID_NEW_INCOMING_CONNECTION:
    // A player's identity is public (the lobby lists it): while the match's keys are kept, only a
    // connection that opened with them proves it is that player.
    if (MpNetPeer* peer = m_pg.m_peer.peer; player >= 0 && peer && peer->KeepsSealed() && !peer->OpenedWithKeptKeys(from))
    {
      DebugError("MpPgWatch::PeerEvent", "MPPG> A connect claims player %d without the match's keys: closed.", player);
      peer->CloseConnection(from, false);
    }
    else if (m_pg.m_hosting && player >= 0 && player != m_pg.m_serverPlayer && !m_left[player])
    {
      DebugInfo("MPPG> Player %d reconnected.", player);
      PlayerHasBeenReconnected(player);
    }
    else
    {
      // Nobody this game knows: the connection is closed, so a stranger holds no slot.
      DebugNote(1, "MPPG> Unexpected connect from %d.", player);
      if (player < 0 && m_pg.m_peer.peer)
        m_pg.m_peer.peer->CloseConnection(from, true);
    }
    break;
  case MP_ID_DISCONNECTION_NOTIFICATION:
  case MP_ID_CONNECTION_LOST:
    // A lost connection is treated like a goodbye: the player is marked at once.
    DebugInfo("MPPG> Received %s from player %d.", id == MP_ID_CONNECTION_LOST ? "connection lost" : "disconnect", player);
    if (player < 0)
      DebugNote(1, "Unexpected disconnect %d.", player);
    else if (m_pg.m_hosting && player != m_pg.m_serverPlayer)
      APlayerHasBeenDisconnected(player);
    else if (!m_pg.m_hosting)
    {
      if (player == m_pg.m_serverPlayer)
        DebugInfo("MPPG> Server has been disconnected.");
      // Harmless to call after the silence check has already noticed the loss, as the first
      // disconnection time is kept.
      LocalPlayerWasDisconnected();
    }
    result = -1;
    break;
  case MP_ID_NO_FREE_INCOMING_CONNECTIONS:
    DebugInfo("MPPG> The server is full.");
    break;
  default:
    DebugNote(1, "MPPG> Unexpected message (%s)", MpBaseGetMessageIDName(id));
    break;
  }
  return result;
}

std::optional<bool> MpPgWatch::HandleServer(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_PING_S:
    // This is the reply of a client that was pinged under a number not its own. It is taken
    // without error but does not count as a sign of life.
    if (p == MP_PG_SYSTEM_SENDER)
    {
      MPPG_LOG_MESSAGE(m_pg, "Server> Got incorrect ping response from player %d.", sender);
      return true;
    }
    if (p != sender)
    {
      DebugError(fn, "Bad player num %d (%d) in ping.", p, sender);
      return false;
    }
    ServerGotAValidMessageFromClient(p);
    // The host's own message does not cross the network, so it proves nothing about internet
    // access.
    if (p != m_pg.m_localPlayer)
      InternetHeard();
    // Comes after the message was noted as valid, which cleared the misses; this call then sets
    // lastHeard back to 0 for the next ping to start.
    if (m_watch[p].disconnectedAt > 0)
      PlayerHasBeenReconnected(p);
    return true;
  case MP_PG_GAME_SUSPENDED_S:
    if (!m_pg.SpeaksFor(p, sender, "gs"))
      return false;
    return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_GAME_SUSPENDED_C, d, 2);
  case MP_PG_PLAYER_LEFT_S:
    if (!m_pg.SpeaksFor(p, sender, "pl"))
      return false;
    MPPG_LOG_MESSAGE(m_pg, "Server> Sending player left message [p:%d, r:%s] to all players...", p, MpPgGetPlayerLeftReasonName(d[1]));
    return m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_LEFT_C, d, 2);
  default:
    return std::nullopt;
  }
}

std::optional<bool> MpPgWatch::HandleClient(const MpPgMessage& m)
{
  const auto& [sender, code, d, length, p, fn] = m;
  switch (code)
  {
  case MP_PG_PING_C:
    if (m_pg.m_localPlayer < 0)
      return true;
    if (p == m_pg.m_localPlayer)
    {
      ClientGotAValidMessage();
      int8_t me = int8_t(m_pg.m_localPlayer);
      m_pg.MessagesSendMessageToServer(MP_PG_PING_S, &me, 1, 0);
      if (m_pg.m_localPlayer != m_pg.m_serverPlayer)
        InternetHeard();
      // A ping that got through proves the link, even if the peer layer has not reported a
      // reconnection.
      if (m_localDisconnected)
      {
        DebugInfo("Client> Local player not disconnected anymore.");
        m_localDisconnected = 0;
        m_localDisconnectedAt = m_nextReconnect = 0;
      }
    }
    else
    {
      DebugError(fn, "Got ping but local player num %d not %d.", m_pg.m_localPlayer, p);
      // Answers without claiming a player number, so the host does not take this for a reply from
      // the player it meant to ping.
      int8_t none = int8_t(MP_PG_SYSTEM_SENDER);
      m_pg.MessagesSendMessageToServer(MP_PG_PING_S, &none, 1, 0);
    }
    return true;
  case MP_PG_GAME_SUSPENDED_C:
    GameWasSuspended(p, d[1], 1);
    return true;
  case MP_PG_PLAYER_LEFT_C:
    PlayerLeft(p, d[1], 1);
    return true;
  default:
    return std::nullopt;
  }
}

// ---- Leaving --------------------------------------------------------------------------------------------

void MpPgWatch::PlayerLeft(int p, int reason, char isMessage)
{
  static const char* fn = "MpPreGameControl::PlayerLeft";
  if (p < 0 || p >= MP_PG_MAX_PLAYERS)
  {
    DebugErrorCode(fn, BAPA);
    return;
  }
  // The local player's screen is left right away, before the announcement makes its round and even
  // if the departure is already on record.
  if (p == m_pg.m_localPlayer && !isMessage)
  {
    DebugInfo("MPPG> Player left is local (r:%s, im:%d) so returning to screens.", MpPgGetPlayerLeftReasonName(reason), isMessage);
    if (m_pg.m_cb.returnToScreen)
      m_pg.m_cb.returnToScreen(&m_pg, m_pg.m_cbUser);
    else
      DebugError(fn, "No return to screen cb setup.");
  }
  if (m_left[p])
  {
    DebugInfo("MPPG> Ignoring player %d left (r:%s, im:%d) as have already (r:%s).", p, MpPgGetPlayerLeftReasonName(reason),
              isMessage, MpPgGetPlayerLeftReasonName(m_leftReason[p]));
    return;
  }
  DebugInfo("MPPG> Player %d left (r:%s, im:%d).", p, MpPgGetPlayerLeftReasonName(reason), isMessage);
  // A departure takes two passes. When the host gives up player 2, this sends PLAYER_LEFT_S with 2
  // and the reason, HandleServer passes it on as PLAYER_LEFT_C, and HandleClient calls
  // PlayerLeft(2, reason, 1), which sets the flags on each side that receives it.
  if (!isMessage)
  {
    // Announced; the flags are set when the announcement comes back as PLAYER_LEFT_C.
    uint8_t message[2] = {uint8_t(p), uint8_t(reason)};
    // A host that leaves tells everybody directly. A client that declares the host gone has nobody
    // to relay the message, so it handles its own copy as if it had arrived.
    if (m_pg.m_hosting && p == m_pg.m_localPlayer)
      m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_LEFT_C, message, 2);
    else if (!m_pg.m_hosting && p == m_pg.m_serverPlayer)
      m_pg.IncomingMessage(m_pg.m_serverPlayer, false, MP_PG_PLAYER_LEFT_C, message, 2, 0);
    else if (!m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, message, 2, 0))
    {
      // The host gone before us is the usual case (the sending said why); it is handled here alike.
      DebugInfo("MPPG> Client could not send player left message to server. Processing it locally.");
      m_pg.IncomingMessage(m_pg.m_serverPlayer < 0 ? 0 : m_pg.m_serverPlayer, false, MP_PG_PLAYER_LEFT_C, message, 2, 0);
    }
    return;
  }
  m_left[p] = 1;
  m_leftReason[p] = reason;
  m_watch[p].suspended = 0;
  m_pg.negotiation.RequestUpdateButtons(0);
  double now = EngMainGetTime();
  if (p == m_pg.m_localPlayer)
  {
    // A leave that was voted for does not end the game through RecoverFromPlayerLeft on the
    // leaving side; the leave steps take that player out.
    if (reason == MP_PG_LEFT_FROM_AGREEMENT)
      DebugInfo("MPPG> Local player has left [r:%s].", MpPgGetPlayerLeftReasonName(reason));
    else
      RecoverFromPlayerLeft(p, reason);
  }
  else if (m_lastLostAccess > 0 && now < m_lastLostAccess + kRecentLostAccess)
  {
    DebugInfo("MPPG> Local player lost internet recently so making local quit.");
    LocalPlayerLeft(MP_PG_LEFT_FROM_EXIT);
  }
  else
    RecoverFromPlayerLeft(p, reason);
}

// Starts the local exit: the first reason counts and later calls are ignored. LocalLeaveSteps does
// the rest over the following ticks, while PlayerLeft tells the others.
void MpPgWatch::LocalPlayerLeft(int reason)
{
  if (m_localLeaveState > 0)
  {
    DebugInfo("MPPG> Ignoring local player left (reason:%s) as have already (reason:%s).", MpPgGetPlayerLeftReasonName(reason),
              MpPgGetPlayerLeftReasonName(m_localLeaveReason));
    return;
  }
  DebugInfo("MPPG> Local player left [msgs - reason:%s].", MpPgGetPlayerLeftReasonName(reason));
  // Must come before PlayerLeft, which can set the local player's own m_left; HasAnyPlayerLeft
  // would then take this exit for one that follows somebody else's.
  RecordLocalLeaving(reason);
  // Set before PlayerLeft is called, because its handling of the departure can lead back here
  // through RecoverFromPlayerLeft, and the test above then stops the second round.
  m_localLeaveState = 1;
  m_localLeaveReason = reason;
  m_localLeaveTime = 0;
  if (m_pg.m_localPlayer >= 0)
    PlayerLeft(m_pg.m_localPlayer, reason, 0);
}

void MpPgWatch::RecordLocalLeaving(int reason)
{
  if (m_pg.m_gameType != MP_GAME_TYPE_COMPETITIVE && m_pg.m_gameType != MP_GAME_TYPE_CASUAL)
    return;
  // A departure after another player's, or for a reason that is not the player's doing, is not held
  // against them; a lost connection is theirs only when this computer cannot reach the internet.
  const bool internet = reason != MP_PG_LEFT_CLIENT_DISCONNECTED || CheckInternet();
  if (HasAnyPlayerLeft() || !MpPgIsLeftReasonABadReason(reason, internet))
  {
    DebugInfo("MPPG> Local player gone (g).");
    m_pg.UpdateQuittingRecord(0);
  }
  else
    DebugInfo("MPPG> Local player gone (b).");
}

// Leaves without the steps: one message goes out, with no wait, no return to the screen and no
// disconnectedFromGame call. It does nothing without a session, without a valid local player, or
// when the exit has already begun.
void MpPgWatch::LeaveNow(int reason)
{
  if (!m_pg.IsSetup() || m_pg.m_localPlayer < 0 || m_pg.m_localPlayer >= MP_PG_MAX_PLAYERS || m_localLeaveState > 0 ||
      m_left[m_pg.m_localPlayer])
    return;
  DebugInfo("MPPG> Local player leaves now [reason:%s].", MpPgGetPlayerLeftReasonName(reason));
  RecordLocalLeaving(reason);
  m_localLeaveState = 4;  // no leave steps: the session ends now
  m_localLeaveReason = reason;
  // Marked first: the host's own copy of its word is then not handled (nothing comes back to this side).
  m_left[m_pg.m_localPlayer] = 1;
  m_leftReason[m_pg.m_localPlayer] = reason;
  const uint8_t message[2] = {uint8_t(m_pg.m_localPlayer), uint8_t(reason)};
  if (m_pg.m_hosting)
    m_pg.MessagesSendMessageFromServerToAllPlayers(MP_PG_PLAYER_LEFT_C, message, 2);
  else
    m_pg.MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, message, 2, 0);
}

// Ends the game after a departure, unless a different player left less than 30 s before. If player
// 1 leaves at 100 and player 2 at 110, this side quits as well, unless a valid message after 104
// has cleared the first departure.
bool MpPgWatch::RecoverFromPlayerLeft(int p, int reason)
{
  double now = EngMainGetTime();
  if (m_lastLeftTime > 0 && now < m_lastLeftTime + kSecondDeparture && m_lastLeftPlayer != p)
  {
    DebugInfo("MPPG> Another player left recently - not recovering (%d,%d).", p, m_lastLeftPlayer);
    LocalPlayerLeft(MP_PG_LEFT_FROM_DISCONNECT);
    return false;
  }
  m_lastLeftPlayer = p;
  m_lastLeftTime = now;
  DebugInfo("MPPG> Not taking over players => ending game [P%d left with reason %s].", p, MpPgGetPlayerLeftReasonName(reason));
  if (m_pg.m_cb.gameEndedFromPlayerLeaving)
    m_pg.m_cb.gameEndedFromPlayerLeaving(&m_pg, p, reason, m_pg.m_cbUser);
  else if (m_pg.m_cb.returnToScreen)
    m_pg.m_cb.returnToScreen(&m_pg, m_pg.m_cbUser);
  else
    DebugError("MpPreGameControl::RecoverFromPlayerLeft", "Callbacks are not setup.");
  return true;
}

// Moves one state per call: 1 to 2, 2 to 3, then a wait of 2 s before the callback is told and the
// state stays at 4. The wait leaves time for the departure message to go out.
void MpPgWatch::LocalLeaveSteps()
{
  double now = EngMainGetTime();
  switch (m_localLeaveState)
  {
  case 1:
    DebugInfo("MPPG> Local player left [reason:%d].", m_localLeaveReason);
    m_localLeaveState = 2;
    break;
  case 2:
    DebugInfo("MPPG> Waiting a bit before leaving.");
    m_localLeaveState = 3;
    m_localLeaveTime = now + kLeaveWait;
    break;
  case 3:
  {
    if (now < m_localLeaveTime)
      break;
    const char* message = nullptr;
    // Declared outside the inner switch so that the text is still there when the callback runs. It
    // lives on the stack, so a callback that wants to keep it has to copy it.
    char unknown[64];
    switch (m_localLeaveReason)
    {
    case MP_PG_LEFT_FROM_INPUT:
    case MP_PG_LEFT_FROM_AGREEMENT:
    case MP_PG_LEFT_FROM_EXIT:
    case MP_PG_LEFT_LEFT_SCREEN:
      // These reasons need no explanation to the player, so the message stays null and the
      // callback has to accept that.
      break;
    case MP_PG_LEFT_FROM_NO_PLAY:
      message = "The game was quit as you did not play.";
      break;
    case MP_PG_LEFT_FROM_DISCONNECT:
      message = "You got disconnected from the game.";
      break;
    case MP_PG_LEFT_CLIENT_DISCONNECTED:
      message = "You got disconnected from the host.";
      break;
    case MP_PG_LEFT_FROM_ERROR:
      message = "An error occurred setting up the game.";
      break;
    default:
      snprintf(unknown, sizeof(unknown), "An unknown error [%d] occurred.", m_localLeaveReason);
      message = unknown;
      break;
    }
    // Advanced before the callback, which may end the session and reset the state; a later
    // assignment would overwrite that reset.
    m_localLeaveState = 4;
    DebugInfo("MPPG> Calling disconnected from game cb [r:%d].", m_localLeaveReason);
    if (m_pg.m_cb.disconnectedFromGame)
      m_pg.m_cb.disconnectedFromGame(&m_pg, m_localLeaveReason, message, m_pg.m_cbUser);  // may end the session
    else
      DebugError("MpPreGameControl::LocalLeaveSteps", "Disconnected from game CB not setup.");
    break;
  }
  default:
    break;
  }
}

// Reports one warning, the most serious first: own internet, the host, other players cut off,
// players away, and last the idle notice, the only one marked light. When it returns false, line1
// keeps its old content.
bool MpPgWatch::GetWarning(std::string* line1, std::string* line2, bool* light) const
{
  *light = false;
  line2->clear();
  // The name is that of the last match, so it is of use only when the count is 1; it is null if
  // that player's details are not filled in yet.
  auto countAndName = [&](bool suspended, int* count) {
    const char* name = nullptr;
    *count = 0;
    for (int p = 0; p < m_pg.m_numPlayers; ++p)
      if (suspended ? m_watch[p].suspended != 0 : m_watch[p].disconnectedAt > 0)
      {
        ++*count;
        name = m_pg.negotiation.Details(p).state > 0 ? m_pg.negotiation.Details(p).name : nullptr;
      }
    return name;
  };
  int count = 0;
  if (m_noInternet)
  {
    *line1 = "You have lost internet access.";
    *line2 = "Check your internet connection.";
    return true;
  }
  if (m_localDisconnected)
  {
    *line1 = "Connection to the host player lost.";
    *line2 = "Trying to reconnect...";
    return true;
  }
  if (m_somePlayersDisconnected)
  {
    const char* name = countAndName(false, &count);
    // The flag alone is not enough: with nobody found, the search goes on to the lesser warnings
    // instead of showing an empty one.
    if (count > 0)
    {
      char text[76];
      snprintf(text, sizeof(text), "Connection to %s lost.", name ? name : "");
      *line1 = count == 1 && name ? text : "Connection to some players lost.";
      *line2 = "Trying to reconnect...";
      return true;
    }
  }
  if (m_anySuspended)
  {
    const char* name = countAndName(true, &count);
    // Marking a player as disconnected clears that player's suspended state without renewing
    // m_anySuspended, so the count decides whether there is anything to show.
    if (count > 0)
    {
      char text[76];
      snprintf(text, sizeof(text), "%s has gone away.", name ? name : "");
      *line1 = count == 1 && name ? text : "Some players have gone away.";
      *line2 = count == 1 && name ? "Waiting a bit for player to come back..." : "Waiting a bit for them to come back...";
      return true;
    }
  }
  if (m_idleState > 0)
  {
    *line1 = "Please play or you will quit the game.";
    *light = true;
    return true;
  }
  return false;
}
