// MpPreGameControl.cpp - the pre-game control's set-up, resets, leaving the game's part and the screen's
// tick that wires its parts (MpPreGameControl.h). The send primitives and the receive loop are in
// MpPreGameMessages.cpp; each part has its own file.
#include "MpPreGameControl.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "MpOptions.h"

// Holds the session together from the lobby's connected game to the end of the match.
// SetupFromConnectedGame checks the game, takes over its network peer, starts the parts and sends
// the first message to the host. OnTickCB then lets the parts work one after another, each stage
// holding back the later ones until it is done. Exit closes the connection and brings everything
// back to the state Reset gives, which is also the state after construction.
MpPreGameControl::MpPreGameControl() { Reset(); }

// Only releases a peer that is still held. Telling the host and calling back the owner happen in
// Exit, so that should run first.
MpPreGameControl::~MpPreGameControl()
{
  if (m_peer.peer)
    MpBaseSafelyDestroyPeer(&m_peer);
}

// Leaves the peer and the screen callbacks alone; Exit deals with those before it calls this. The
// player numbers become -1, which the tick and IsSetup read as "no session".
void MpPreGameControl::Reset()
{
  m_localPlayer = -1;
  m_numPlayers = -1;
  m_hosting = 0;
  m_serverPlayer = -1;
  m_gameType = 0;
  for (int p = 0; p < MP_PG_MAX_PLAYERS; ++p)
  {
    MpBaseSetPeerIDUnassigned(&m_ids[p]);
    MpBaseResetAddress(&m_addresses[p]);
  }
  MpBaseSetPeerIDUnassigned(&m_localId);
  MpBaseSetPeerIDUnassigned(&m_serverId);
  MpBaseResetAddress(&m_serverAddress);
  avatars.SetAvatarsOn(1);
  resume.SetResumeCheckOn(1);
  m_logGeneral = m_logMessages = 0;
  watch.ResetLeaving();
  negotiation.Reset();
  MessagesResetVars();
  resume.ResumeFullReset();
  avatars.AvatarsReset();
}

// The part of the reset that a new session needs too, which is why SetupFromConnectedGame calls it
// without a full Reset.
void MpPreGameControl::MessagesResetVars()
{
  votes.Reset();
  watch.ResetVars();
}

void MpPreGameControl::ResetForRestartingAfterGameEnd()
{
  negotiation.ResetForRestartingAfterGameEnd();
  resume.EndRound();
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
  // The parameter hides the member of the same name, so this-> is needed to reach the resume part.
  this->resume.SetLogSwitch(resume);
}

const char* MpPreGameControl::Name(uint8_t code) { return MpPgMessageName(code, m_nameBuf); }

// On a client this stays false after set-up for as long as the player count is still -1.
bool MpPreGameControl::IsSetup() const
{
  if (m_localPlayer < 0 || m_localPlayer >= MP_PG_MAX_PLAYERS || m_numPlayers < 0 || m_numPlayers > MP_PG_MAX_PLAYERS)
    return false;
  return m_peer.peer != nullptr || m_numPlayers != 0;
}

// The screen callbacks must be set beforehand. Checks come first and changes after, so a refused
// game is left with its peer and this control keeps its state.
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
  // The host is player 0 and a client is any other number. The rest of the control relies on this,
  // for instance when it tests whether player 0 has left.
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
    // Starts at 1 because player 0 is the host itself, which has no connection to look up.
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
  // From here on the control holds the peer, so later failures have to be cleared up through Exit.
  MpBaseTransferPeer(&m_peer, &game->peer);
  MpBaseSetPeerIDFromPeer(&m_localId, &m_peer);
  m_serverId = game->serverId;
  MessagesResetVars();
  resume.BeginSession();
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
      negotiation.SetLobbyLevel(p, game->players[p].level);
      m_ids[p] = game->players[p].id;
      // The host has no remote address for itself. Its id is filled in after the loop from the
      // peer.
      if (p == local)
        continue;
      MpBaseFillAddressFromSystemAddress(&m_addresses[p], m_peer.peer->GetSystemAddressFromGuid(m_ids[p].guid));
      negotiation.SetLobbyAddress(p, m_addresses[p]);
    }
    m_ids[local] = m_localId;
  }
  else
  {
    m_hosting = 0;
    m_ids[0] = m_serverId;
    m_serverPlayer = 0;
    // A client knows only itself and the host at this point; -1 marks the number of players as not
    // known yet.
    m_numPlayers = -1;
    MpBaseFillAddressFromSystemAddress(&m_addresses[0], m_peer.peer->GetSystemAddressFromGuid(m_serverId.guid));
    m_serverAddress = m_addresses[0];
    m_ids[local] = m_localId;
  }
  negotiation.BeginSession(EngMainGetTime());
  watch.BeginSession(m_hosting != 0, EngMainGetTime());
  // The host sends this to itself too, so both sides begin the same way. It comes after the
  // BeginSession calls, so that the parts are ready before anything is sent.
  if (!MessagesSendMessageToServer(MP_PG_WANT_INITIAL_MSG_S, nullptr, 0, 0))
  {
    DebugError(fn, "Could not send initial message to server.");
    watch.LocalPlayerLeft(MP_PG_LEFT_FROM_ERROR);
    return false;
  }
  // Started last, so the screen finds the players, ids and parts already set up.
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
    // Cleared before the call, so the owner is told of the failure only once even if the callback
    // leads back here.
    void (*done)(char, void*) = m_setupDone;
    m_setupDone = nullptr;
    done(0, m_setupUser);
  }
  if (m_cb.graphicsBeingCreatedOrDestroyed)
    m_cb.graphicsBeingCreatedOrDestroyed(this, 0, m_cbUser);
  if (m_peer.peer)
  {
    // A client signs off from the host before its peer is destroyed. The host has no server to
    // sign off from.
    if (!m_hosting)
      MpBaseDisconnectPeerFromPeer(&m_peer, &m_serverId, 0);
    MpBaseSafelyDestroyPeer(&m_peer);
  }
  m_peer.Clear();
  // Dropped only after the graphics callback above has been used. Reset does not clear the
  // callbacks, so it has to be done here.
  m_cb = MpPgScreenCallbacks();
  resume.ClearCallbacks();
  Reset();
}

// ---- The screen's tick ------------------------------------------------------------------------------

void MpPreGameControl::OnTickCB()
{
  double now = EngMainGetTime();
  negotiation.TickInitial(now);
  if (m_localPlayer < 0)
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > No local player yet.");
    return;
  }
  // Once the local player is leaving, only the leaving steps run and no other part advances.
  if (watch.IsLeaving())
  {
    watch.LocalLeaveSteps();
    return;
  }
  if (votes.TickGameEnded())
    return;
  if (watch.AnySuspended())
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > A player has suspended.");
    return;
  }
  // Without the host nobody relays messages, so a client has nothing to continue with.
  if (!m_hosting && watch.HasPlayerLeft(0))
  {
    DebugInfoTimed(&m_nextNote, 3.0, "MpPreGameControl: OnTickCB() > Host has left.");
    return;
  }
  if (!negotiation.TickFetch(now))
    return;
  // Avatars, when exchanged: nothing else until they are.
  if (avatars.IsOn() && avatars.AvatarsTick())
    return;
  // Resuming a saved match, when on: nothing else while it runs.
  if (resume.IsCheckOn() && resume.ResumeSavedGameTick())
    return;
  negotiation.TickStart(now);
}

// ---- The match -----------------------------------------------------------------------------------------

bool MpPreGameControl::SendGameMessage(const uint8_t* data, uint32_t length)
{
  // The host reaches the other players directly, while a client hands its data to the host.
  if (m_hosting)
    return MessagesDoSendMessageFromServerToPlayers(-1, m_localPlayer, MP_PG_FROM_GAME, data, length);
  return MessagesSendMessageToServer(MP_PG_FROM_GAME, data, length, 0);
}

// A match played to its end reports the value 0.
void MpPreGameControl::MatchFinished() { UpdateQuittingRecord(0); }

void MpPreGameControl::UpdateQuittingRecord(int value)
{
  // Other game types are not recorded, and without a callback the call does nothing.
  if (m_quittingRecord && (m_gameType == MP_GAME_TYPE_COMPETITIVE || m_gameType == MP_GAME_TYPE_CASUAL))
    m_quittingRecord(value, m_quittingRecordUser);
}
