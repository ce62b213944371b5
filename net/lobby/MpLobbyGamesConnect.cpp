// MpLobbyGamesConnect.cpp - a lobby game join's connection request (see MpLobbyGames.h): the popup of an
// invitation or a join request to this host, and its answer.
#include "MpLobbyGames.h"
#include "MpLobbyGamesJoinParts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// The connection request and its answer

// The popup: an invitation (type 1, the join client that answers it) or a join request to this host
// (type 2, the requester's connection).
void MpLobbyGames::OpenConnectionRequest(uint8_t type, const MpLobbyPlayerView& who, int joinClient,
                                          const MpBasePeerID& peerId)
{
  // Starts from a blank request, so no field of an earlier popup survives into this one.
  m_request = _MpSystemConnectionRequest();
  m_request.type = type;
  // The search found its way.
  m_searchWatch.on = false;
  // Tells whether this request comes from the very player the search was watching; both ids must
  // match.
  m_searchWatch.found = m_searchWatch.tableId == who.tableId && m_searchWatch.userId == who.userId;
  // The precision caps the copied text at 19 characters whatever the source holds, and the size
  // argument bounds the write to the field.
  snprintf(m_request.name, sizeof(m_request.name), "%.19s", who.name);
  snprintf(m_request.country, sizeof(m_request.country), "%.3s", who.country);
  m_request.platform = who.platform;
  m_request.joinClient = joinClient;
  m_request.peerId = peerId;
  m_request.tableId = who.tableId;
  m_request.userId = who.userId;
  // An absolute time on the lobby's clock, not a remaining duration.
  m_request.deadline = m_owner->LobbyNow() + kRequestSeconds;
  // Login status 3 goes with an open popup; ClearConnectionRequest turns it back to 2.
  m_owner->LobbySetLoginStatus(3);
  m_owner->LobbyPlaySound(MP_SOUND_INCOMING_REQUEST);
  m_owner->LobbyWakeUp();
  LOBBY_LOG("Showing popup message for join %s", type == 1 ? "invite" : "request");
  m_owner->LobbyFlagPlayersListChanged();
  m_owner->LobbySendPlayersDetails();
}

// Ends the popup without sending an answer. Callers that still need the peer id or the ids held in
// m_request must use them first.
void MpLobbyGames::ClearConnectionRequest()
{
  m_request = _MpSystemConnectionRequest();
  // Only the popup's own status is undone; if the login status has moved on to something else, it
  // stays.
  if (m_owner->LobbyLoginStatus() == 3)
    m_owner->LobbySetLoginStatus(2);
  m_owner->LobbySendPlayersDetails();
}

// Sends the result from this player to one peer, and returns whether the send was taken. The ids
// are passed table first here, but the message wants the user first.
bool MpLobbyGames::SendJoinResultToPeer(const MpBasePeerID& to, uint16_t toTable, uint16_t toUser, int result)
{
  LobbyBytes m = LobbyBuildJoinResult(
    {toUser, toTable, m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), uint8_t(result)});
  MpBasePeerID id = to;
  return MpBaseSendMessageFromPeerToPeer(m_owner->LobbyPeerSlot(), &id, m.data(), uint32_t(m.size()), 1, 0);
}

// Carries out the answer held in m_answerAccept and m_answerAutomatic. For a join request it
// returns true only if the player was let in; for an invitation a completed rejection returns true
// as well.
bool MpLobbyGames::DoAcceptOrRejectCurrentConnectionRequest()
{
  if (!m_request.type)
  {
    LOBBY_LOG("Request is not on anymore.");
    return false;
  }
  const bool accept = m_answerAccept;
  const bool automatic = m_answerAutomatic;
  const int rejectReason = automatic ? LOBBY_JOIN_NOT_ANSWERED : LOBBY_JOIN_REJECTED;

  // A valid peer id separates the two cases: the handshake opens an invitation with a blank one
  // and names its peer through the join client instead.
  if (MpBaseIsPeerIDOk(&m_request.peerId))
  {
    // A join request to this host.
    const char* problem = !m_owner->LobbyHasUserInfo() || !m_created || m_game.numPlayers < 1 ? "Problem"
                          : m_request.type != 2 ? "Invalid request type"
                          : m_joined            ? "Join request but joined game."
                                                : nullptr;
    if (problem)
    {
      DebugError(ENG_FN, "%s [%d][%d]", problem, int(m_request.type), int(m_created));
      // A request that can no longer be carried out is dropped once its automatic answer fails,
      // rather than retried on every tick.
      if (automatic)
      {
        SendJoinResultToPeer(m_request.peerId, m_request.tableId, m_request.userId, LOBBY_JOIN_INTERNAL);
        ClearConnectionRequest();
      }
      // After a player's own answer the request stays open here and nothing is sent, so it can
      // still be answered before its deadline.
      return false;
    }
    // Begins with the answer as given. The checks below run only for an accept and can only turn
    // it into a refusal.
    int result = accept ? LOBBY_JOIN_ACCEPTED : rejectReason;
    int gp = GamePlayerIndex(m_request.tableId, m_request.userId);
    if (accept)
    {
      if (m_request.tableId == m_owner->LobbyOwnTableId() && m_request.userId == m_owner->LobbyOwnUserId())
        result = LOBBY_JOIN_INTERNAL;
      else if (FindPlayer(m_request.tableId, m_request.userId) < 0)
      {
        DebugError(ENG_FN, "Got a join accept from an unknown player [%u:%u].", unsigned(m_request.tableId),
                   unsigned(m_request.userId));
        result = LOBBY_JOIN_INTERNAL;
      }
      else if (gp < 0 && m_game.numPlayers >= m_owner->LobbyMaxPlayers())
        result = LOBBY_JOIN_FULL;
      else if (gp >= 0)
      {
        // A player already listed needs no new slot, so a game that is exactly full is no
        // obstacle. With a maximum of 4 and 4 players, an unlisted player gets LOBBY_JOIN_FULL,
        // while a listed one with status 2 is accepted.
        const int s = m_game.players[gp].status;
        if (!(s == 2 || s == 3 || s == 5 || s == 9) || m_game.numPlayers > m_owner->LobbyMaxPlayers())
        {
          DebugError(ENG_FN, "Player [%u:%u] already in lobby game with status [%d].", unsigned(m_request.tableId),
                     unsigned(m_request.userId), s);
          result = LOBBY_JOIN_INTERNAL;
        }
      }
    }
    if (result == LOBBY_JOIN_ACCEPTED)
    {
      // A new player takes the slot after the last: with 2 players the index is 2 and the count
      // becomes 3. A listed player keeps the old index.
      if (gp < 0)
        gp = m_game.numPlayers++;
      _MpSystemLobbyGamePlayer& p = m_game.players[gp];
      p = _MpSystemLobbyGamePlayer();
      p.tableId = m_request.tableId;
      p.userId = m_request.userId;
      p.status = MP_GP_CONNECTED;
      p.result = LOBBY_JOIN_ACCEPTED;
      p.peerId = m_request.peerId;
      m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_MADE);
      m_owner->LobbyGoToListScreen();
      TellKrServerOurGameHasBeenUpdated();
    }
    LOBBY_LOG("(Join1) Sending accept/reject [%d] join message back to joining player", result);
    // Must come before the clear, since the peer id is passed by reference out of m_request.
    SendJoinResultToPeer(m_request.peerId, m_request.tableId, m_request.userId, result);
    ClearConnectionRequest();
    if (result == LOBBY_JOIN_ACCEPTED)
      FlagGameDetailsChanged();  // after the result, so that the guest knows the game when the details come
    return result == LOBBY_JOIN_ACCEPTED;
  }

  // An invitation to this player.
  const int jc = m_request.joinClient;
  // The index was stored when the popup opened and the list can change while it is shown, so it is
  // checked again before use.
  if (jc < 0 || jc >= m_numJoinClients || !MpBaseIsPeerIDOk(&m_joinClients[jc].peerId))
  {
    DebugError(ENG_FN, "Bad join client number [%d, %d]", jc, m_numJoinClients);
    ClearConnectionRequest();
    return false;
  }
  const int result = accept ? LOBBY_JOIN_ACCEPTED : rejectReason;
  LOBBY_LOG("(Join1) Sending accept/reject [%d] join message back to host", result);
  // Sent before the update below, which removes or blanks the join client that holds the host's
  // address and ids.
  SendJoinResultToPeer(m_joinClients[jc].peerId, m_joinClients[jc].tableId, m_joinClients[jc].userId, result);
  ClearConnectionRequest();
  return UpdatePlayerAfterJoinResponse(accept, automatic, jc);
}

// Applies the answer to an invitation on the guest's side. Accepting either refreshes this
// player's entry in a game already joined or builds a new two-player game, then fills in the host,
// frees the join client and asks for the game's details.
bool MpLobbyGames::UpdatePlayerAfterJoinResponse(bool accept, bool automatic, int n)
{
  if (n < 0 || n >= m_numJoinClients)
  {
    DebugError(ENG_FN, "Bad join client number [%d, %d]", n, m_numJoinClients);
    return false;
  }
  _MpSystemLobbyJoinClient& jc = m_joinClients[n];
  if (m_created)
  {
    DebugError(ENG_FN, "Should not get here <%d>", n);
    return false;
  }
  if (!accept)
  {
    RemoveJoinClient(n, automatic ? LOBBY_JOIN_NOT_ANSWERED : LOBBY_JOIN_REJECTED);
    return true;
  }
  if (jc.connectionType < 0 || jc.connectionType > 5 || !MpBaseIsPeerIDOk(&jc.peerId))
  {
    DebugError(ENG_FN, "Join client %d not setup (connect type %d)", n, jc.connectionType);
    return false;
  }
  if (m_joined)
  {
    const int me = GamePlayerIndex(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
    // Index 0 belongs to the host, so a guest must find itself at 1 or above.
    if (me <= 0)
    {
      LOBBY_LOG("%s", me < 0 ? "Could not find ourself in player list." : "Found ourself as the host in player list.");
      RemoveJoinClient(n, LOBBY_JOIN_INTERNAL);
      return false;
    }
    m_game.players[me].status = MP_GP_CONNECTED;
    m_game.players[me].result = LOBBY_JOIN_ACCEPTED;
    m_game.players[me].connectionType = jc.connectionType;
    m_owner->LobbyPlaySound(MP_SOUND_CONNECTION_MADE);
    LOBBY_LOG("Joined host's game (A) [%d].", jc.connectionType);
  }
  else
  {
    // A minimal list, host at 0 and this player at 1, to stand until the host's details arrive.
    m_game = _MpSystemLobbyGame();
    m_game.numPlayers = 2;
    m_game.players[1].tableId = m_owner->LobbyOwnTableId();
    m_game.players[1].userId = m_owner->LobbyOwnUserId();
    m_game.players[1].status = MP_GP_CONNECTED;
    m_game.players[1].result = LOBBY_JOIN_ACCEPTED;
    MpBaseSetPeerIDFromPeer(&m_game.players[1].peerId, m_owner->LobbyPeerSlot());
    m_joined = true;
    LOBBY_LOG("Joined host's game (B).");
  }
  // Filled in for both branches. The handshake accepts START_GAME only from the peer and ids
  // stored here, and GAME_DETAILS only from player 0.
  _MpSystemLobbyGamePlayer& host = m_game.players[0];
  host.tableId = jc.tableId;
  host.userId = jc.userId;
  host.status = MP_GP_HOST;
  host.result = LOBBY_JOIN_ACCEPTED;
  host.connectionType = jc.connectionType;
  host.peerId = jc.peerId;
  // Dotted IPv4 text (at most 15 characters) fits the field whole.
  m_game.hostAddress[0] = '\0';
  if (jc.attempt.ip)
    MpNetAddressToText(jc.attempt, false, m_game.hostAddress, sizeof(m_game.hostAddress));
  m_game.hostPort = jc.attempt.port;
  LOBBY_LOG("Client joined to %s:%u.", m_game.hostAddress, unsigned(m_game.hostPort));
  // jc refers to the array's own slot, so all that is needed from it has to be copied before this.
  jc = _MpSystemLobbyJoinClient();
  // Only a last slot shrinks the count; another stays as a blank gap, so the other clients keep
  // their indices. Of 3 clients, freeing 2 leaves a count of 2, freeing 0 leaves 3.
  if (n == m_numJoinClients - 1)
    --m_numJoinClients;
  m_owner->LobbyGoToListScreen();
  m_owner->LobbyFlagGameDetailsChanged();
  RequestGameDetails(true);
  m_owner->LobbySendPlayersDetails();
  return true;
}
