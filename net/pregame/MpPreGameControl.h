// MpPreGameControl.h - one connected network game from the moment the games are connected until the
// match starts, and under the match its connection keeper. The control is the owner that wires its
// parts, each holding the state it owns:
//   negotiation (MpPreGameNegotiation.h)  every player's details and settings fetched through the host,
//                                          the host's server variables, the screen's buttons, the start
//   chat (MpPreGameChat.h)                chat relayed by the host
//   votes (MpPreGameVotes.h)              the votes to end the game or to let a player leave
//   avatars (MpPreGameAvatars.h)          the players' pictures
//   resume (MpPreGameResume.h)            resuming a saved match
//   watch (MpPreGameWatch.h)              the connection (pings, silence, reconnection, sleep), players
//                                          leaving, the warnings drawn over the screen
// The control itself keeps who is who (the peer, the player table of up to 11 players, the host), the
// screen's callbacks, the send primitives and the receive loop that hands each message to its part
// (MpPreGameMessages.cpp). Callers reach a part through the control (control.watch.PlayerLeft (...)).
//
// One player is the host ("server"); every player, the host included, is a client of the host, and
// what the host sends its own player is handed to its handlers at once. The wire format and the checks
// every received message passes are MpPreGameProtocol.h. The control knows nothing of the sport: the
// pre-game screen registers a table of callbacks (MpPgScreenCallbacks) and the control calls them.
//
// Received messages are bound to their sender: the host takes messages to the server (direction 10)
// only from the known GUID of a client, or from its own player; a client takes messages to the players
// (direction 11) only from the host's GUID. Every player number a message names is checked against the
// number of players, and a message about a player (its details, settings, leaving, a vote answer)
// must come from that player. A refused message changes nothing.
//
// Hand-over to the match: when the match is to start the control calls the screen's StartGame
// callback from negotiation.StartGame (the one place where the pre-game ends and the match begins);
// from then on the match's messages travel inside FROM_GAME ('c') through SendGameMessage and arrive
// at the GameMsg callback, while the watch goes on watching the connection.
//
// Main thread only: everything runs inside TickExternal and the screen's OnTickCB. No lock is taken
// (the host's messages to itself re-enter the handlers at once).
#pragma once

#include "EngDebug.h"
#include "MpPreGameAvatars.h"
#include "MpPreGameChat.h"
#include "MpPreGameNegotiation.h"
#include "MpPreGameProtocol.h"
#include "MpPreGameResume.h"
#include "MpPreGameVotes.h"
#include "MpPreGameWatch.h"

#include <string>
#include <vector>

class MpPreGameControl;

// A line of the pre-game control's message log (an info line, printf-like), written only while it
// logs messages (SetLogSwitches); nothing is formatted otherwise.
#define MPPG_LOG_MESSAGE(control, ...) \
  do                                   \
  {                                    \
    if ((control).m_logMessages)       \
      DebugInfo(__VA_ARGS__);          \
  } while (0)

// One player slot of the connected-game record.
struct _MpSystemConnectedGamePlayer
{
  MpBasePeerID id;
  uint32_t playerId = 0;  // at least 1001
  uint16_t userId = 0;
  uint16_t level = 0;
  char name[64] = "";
  char country[3] = "";
  char platform = 'L';
};

// What the lobby's hand-over or the direct connection gives the pre-game control: the peer (moved in),
// who hosts, the host's identity and every player's slot.
struct _MpSystemConnectedGame
{
  char hosting = 0;
  MpBasePeer peer;
  MpBasePeerID serverId;
  short localPlayer = -1;
  short numPlayers = 0;  // the host's count; a client learns it from INITIAL_MSG_C
  _MpSystemConnectedGamePlayer players[MP_PG_MAX_PLAYERS];
};

// The screen's callbacks; every one gets the control first and the user data last.
struct MpPgScreenCallbacks
{
  void (*initAndStartScreen)(MpPreGameControl*, void*) = nullptr;
  void (*setupButtons)(MpPreGameControl*, void*) = nullptr;
  void (*updateButtons)(MpPreGameControl*, void*) = nullptr;
  void (*clearButtons)(MpPreGameControl*, void*) = nullptr;
  // get 1: fills data with the host's record; get 0: data is a received record to take.
  bool (*getOrFillServerVars)(MpPreGameControl*, char get, std::vector<uint8_t>* data, void*) = nullptr;
  // The local player's settings block in network format.
  void (*fillPlayerSettings)(MpPreGameControl*, std::vector<uint8_t>* out, void*) = nullptr;
  bool (*startGame)(MpPreGameControl*, void*) = nullptr;
  void (*returnToScreen)(MpPreGameControl*, void*) = nullptr;
  void (*graphicsBeingCreatedOrDestroyed)(MpPreGameControl*, char created, void*) = nullptr;
  // reset 0 asks whether the local player is idle; 1 starts its idle time again.
  char (*isLocalPlayerIdle)(MpPreGameControl*, char reset, void*) = nullptr;
  void (*gameEndedFromPlayerLeaving)(MpPreGameControl*, int player, int reason, void*) = nullptr;
  // Never registered by this game: a player who leaves is never taken over, the game ends.
  char (*takeOverPlayer)(MpPreGameControl*, int player, int reason, char ask, void*) = nullptr;
  void (*disconnectedFromGame)(MpPreGameControl*, int reason, const char* message, void*) = nullptr;
  bool (*gameMsg)(MpPreGameControl*, char forServer, int sender, const uint8_t* data, uint32_t length, void*) = nullptr;
};

class MpPreGameControl
{
public:
  MpPreGameControl();
  ~MpPreGameControl();
  MpPreGameControl(const MpPreGameControl&) = delete;
  MpPreGameControl& operator=(const MpPreGameControl&) = delete;

  // ---- Set-up ---------------------------------------------------------------------------------
  void SetupScreenCallbacks(const MpPgScreenCallbacks& callbacks, void* user);
  // general: the "MPPG> " lines; messages: one line per message; resume: the "RSG> " lines.
  void SetLogSwitches(char general, char messages, char other, char resume);
  // A player's address as this side knows it (the host's for a guest); empty for a bad number.
  MpBaseAddress GetPlayerAddress(int player) const
  {
    return player >= 0 && player < MP_PG_MAX_PLAYERS ? m_addresses[player] : MpBaseAddress();
  }
  // The session's record of an unfinished competitive or casual match (value 1 sets it, 0 clears it):
  // set when a match starts, cleared when it ends or the local player leaves for a reason that does not
  // count against them. Only competitive and casual games touch it; none: nothing is recorded.
  void SetQuittingRecordCB(void (*update)(int value, void* user), void* user)
  {
    m_quittingRecord = update;
    m_quittingRecordUser = user;
  }
  // Takes the record's peer over; a client then asks for the initial message. gameType: 2 competitive,
  // 3 casual, 4 test, 10 private/direct. The set-up callback gets 1 once the host answered.
  bool SetupFromConnectedGame(int gameType, _MpSystemConnectedGame* game, void (*setupDone)(char ok, void*),
                              void* setupUser);
  // Leaves the game's part: graphics destroyed, player data freed, the peer closed.
  void Exit();
  bool IsSetup() const;

  // ---- Every frame ----------------------------------------------------------------------------
  // The network's tick (the game's session calls it): the watch, then every received packet.
  void TickExternal();
  // The screen's tick: the negotiation (details, server variables, settings, avatars, resume, start).
  void OnTickCB();
  // After a match: details, server variables and settings are fetched again.
  void ResetForRestartingAfterGameEnd();

  // ---- Who is who -------------------------------------------------------------------------------
  int GetLocalPlayer() const { return m_localPlayer; }
  // This game's own player as the session began (name, country, platform): known without the exchange,
  // and kept when the exchange's details are fetched again or the opponent has gone.
  const _MpSystemConnectedGamePlayer& GetLocalSlot() const { return m_localSlot; }
  int GetNumPlayers() const { return m_numPlayers; }
  bool IsHosting() const { return m_hosting != 0; }
  int GetPlayerNumberFromGUID(const MpNetGuid& guid, char ownAllowed) const;

  // ---- The match -------------------------------------------------------------------------------
  // One message of the match to the other games (host: to every other player; client: to the host).
  bool SendGameMessage(const uint8_t* data, uint32_t length);
  // The match was played to its end (the match-over screen): the record of an unfinished match goes.
  void MatchFinished();

  // ---- Messages (the wire) ---------------------------------------------------------------------
  bool MessagesSendMessageToServer(uint8_t code, const void* data, uint32_t length, char compress);
  bool MessagesDoSendMessageFromServerToPlayers(int to, int except, uint8_t code, const void* data, uint32_t length);
  bool MessagesSendMessageFromServerToAllPlayers(uint8_t code, const void* data, uint32_t length)
  {
    return MessagesDoSendMessageFromServerToPlayers(-1, -1, code, data, length);
  }
  bool MessagesSendMessageFromServerToPlayer(int to, uint8_t code, const void* data, uint32_t length)
  {
    return MessagesDoSendMessageFromServerToPlayers(to, -1, code, data, length);
  }
  // One envelope as it arrived from the network (byte 0 already the message number 98) from that
  // identity; what the receive loop calls for each pre-game packet. True when a handler took it.
  bool IncomingPacket(const MpNetGuid& from, const uint8_t* data, uint32_t length);

  // ---- The parts, each holding the state it owns (listed at the head of this file) ------------------
  MpPgNegotiation negotiation{*this};
  MpPgChat chat{*this};
  MpPgVotes votes{*this};
  MpPgAvatars avatars{*this};
  MpPgResume resume{*this};
  MpPgWatch watch{*this};

private:
  // The parts read who is who, call the screen's callbacks and send through the owner.
  friend class MpPgNegotiation;
  friend class MpPgChat;
  friend class MpPgVotes;
  friend class MpPgAvatars;
  friend class MpPgResume;
  friend class MpPgWatch;

  void Reset();
  void MessagesResetVars();
  void SetupDoneOnce();
  // The quitting record's update, in competitive and casual games only.
  void UpdateQuittingRecord(int value);
  void DeliverGameMessage(char forServer, int sender, const uint8_t* data, uint32_t length);
  int MessagesGetMessages();
  bool IncomingMessage(int sender, bool forServer, uint8_t code, const uint8_t* data, uint32_t length, char compressed);
  bool IncomingMessageForServer(int sender, uint8_t code, const uint8_t* data, uint32_t length);
  bool IncomingMessageForClient(int sender, uint8_t code, const uint8_t* data, uint32_t length);
  // At the host: a message about player p comes from p, or from the host's own player (it announces the
  // outcome of votes and departures); what names the message in the log line of a refusal.
  bool SpeaksFor(int p, int sender, const char* what) const;
  const char* Name(uint8_t code);

  // Who is who.
  int m_localPlayer = -1;
  int m_numPlayers = -1;
  int m_gameType = 0;
  uint32_t m_playerId = 0;
  _MpSystemConnectedGamePlayer m_localSlot;
  MpBasePeerID m_ids[MP_PG_MAX_PLAYERS];
  MpBaseAddress m_addresses[MP_PG_MAX_PLAYERS];
  MpBasePeer m_peer;
  MpBasePeerID m_localId, m_serverId;
  MpBaseAddress m_serverAddress;
  char m_hosting = 0;
  int m_serverPlayer = -1;

  // The screen's callbacks and the session's.
  MpPgScreenCallbacks m_cb;
  void* m_cbUser = nullptr;
  void (*m_setupDone)(char, void*) = nullptr;
  void* m_setupUser = nullptr;
  void (*m_quittingRecord)(int, void*) = nullptr;
  void* m_quittingRecordUser = nullptr;

  char m_logGeneral = 0, m_logMessages = 0;
  char m_nameBuf[16] = "";
  double m_nextNote = 0;
};
