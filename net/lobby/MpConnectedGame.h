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
#include "MpPreGameControl.h"

#include <cstdint>

// The record itself is the pre-game control's (MpPreGameControl.h, which takes it): the peer, who hosts,
// the host's identity and every player's slot.
constexpr int MP_PLAYER_NUMBER_OFFSET = 1000;  // a player's number in a connected game: table id + 1000

// What the lobby client asks of the owner of the record (the network control) through its
// get-connected-game callback.
enum _MpConnectedGameOp
{
  MP_CONNECTED_GAME_GET = 0,      // the session's new, empty record (nullptr: none)
  MP_CONNECTED_GAME_RELEASE = 1,  // the record is filled: it is the owner's now
  MP_CONNECTED_GAME_CLEAR = 2,    // the record is dropped; its peer has already been given back
};
