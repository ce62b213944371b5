// MpConnectedGame.h - the connected-game record: what a started lobby game hands to the network control
// and the pre-game control. The lobby client fills it when a game starts (MpLobbyGames.h,
// LobbyStartGameCB); the peer inside it then carries the live connections to the other players.
//
// Ownership of the peer: exactly one record owns the lobby peer at any time. A start moves it from the
// lobby slot into this record (MpBaseTransferPeer); a start that fails after the move moves it back into
// the lobby slot before the record is cleared, so the socket on the player's port is always reachable
// through one owner and freed exactly once.
#pragma once

#include "MpBase.h"

#include <cstdint>

class MpNatPunchthroughClient;
class MpNatPunchthroughDebugInterface;

constexpr int MP_CONNECTED_GAME_MAX_PLAYERS = 11;
constexpr int MP_PLAYER_NUMBER_OFFSET = 1000;  // a player's number in a connected game: table id + 1000

struct _MpSystemConnectedGamePlayer
{
  MpBasePeerID id;             // the player's peer identity (GUID and system index)
  char internalIp[46] = "";    // the other players' addresses, from the players list
  uint16_t internalPort = 0;
  char externalIp[16] = "";
  char localPublicIp[16] = "";
  char lanIp[16] = "";
  uint16_t playerPort = 0;
  char netIp[16] = "";
  uint16_t netPort = 0;
  char stunIp[16] = "";
  uint16_t stunPort = 0;
  int playerNumber = 0;        // table id + MP_PLAYER_NUMBER_OFFSET
  uint16_t userId = 0;
  char name[64] = "";
  char country[4] = "";
  char platform = 0;
  uint16_t level = 0;
  int32_t value = 0;           // the connection type that carried the player's join (0 NatPT .. 5 STUN)
};

struct _MpSystemConnectedGame
{
  char name[32] = "";
  int numPlayers = 0;
  MpBasePeer peer;             // owns the lobby peer after the move
  MpBasePeerID hostId;         // game player 0's identity
  MpNatPunchthroughClient* natClient = nullptr;           // travels with the peer (not owned here)
  MpNatPunchthroughDebugInterface* natDebug = nullptr;
  uint8_t hosting = 0;
  int localPlayerIndex = -1;
  int localPlayerNumber = 0;
  uint16_t localUserId = 0;
  char localName[64] = "";
  char localCountry[4] = "";
  char localPlatform = 'W';
  _MpSystemConnectedGamePlayer players[MP_CONNECTED_GAME_MAX_PLAYERS];
};

// What the lobby client asks of the owner of the record (the network control) through its
// get-connected-game callback.
enum _MpConnectedGameOp
{
  MP_CONNECTED_GAME_GET = 0,      // the session's new, empty record (nullptr: none)
  MP_CONNECTED_GAME_RELEASE = 1,  // the record is filled: it is the owner's now
  MP_CONNECTED_GAME_CLEAR = 2,    // the record is dropped; its peer has already been given back
};
