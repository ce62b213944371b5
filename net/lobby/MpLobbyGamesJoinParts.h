// MpLobbyGamesJoinParts.h - what the files of joining a lobby game share (MpLobbyGamesJoin.cpp,
// MpLobbyGamesHandshake.cpp, MpLobbyGamesConnect.cpp, MpLobbyGamesRemoval.cpp): the log line's prefix
// and the join's times and bounds. Included by those files only, after MpLobbyGames.h.
#pragma once

#include "EngDebug.h"
#include "MpNetSeal.h"

#include <cstddef>

#define LOBBY_LOG(fmt, ...) DebugInfo("%s:Lobby > " fmt, m_owner->LobbyName(), ##__VA_ARGS__)

namespace
{
constexpr double kJoinStepSeconds = 16.0;    // NAT punch-through, and the connection after a join request
constexpr double kRequestSeconds = 15.0;     // the popup
constexpr double kRemoveAfterSeconds = 3.0;  // a failed player leaves the game
constexpr double kPunchInterval = 0.1;       // bursts of each hole-punching kind
constexpr double kHelloInterval = 1.0;       // JOIN_CONNECT_1 again while unanswered
constexpr size_t kMaxJoinSecrets = 32;       // joins whose secret is kept
constexpr double kSearchQuietSeconds = 5.0;  // a join search that sent no PEER_JOIN for this long is over
}  // namespace

// The keys of the connection between the two sides of a join, one for each direction, from the join's
// secret: fresh for each join (the server makes one for each), so it takes no salt; a reconnect within
// the match keeps the keys installed, and each side's numbers go on from where they were. initiator: the
// side that connects (the guest).
MpNetSealKeys MpLobbyJoinSealKeys(const LobbyJoinSecret& secret, bool initiator);
