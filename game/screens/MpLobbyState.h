// MpLobbyState.h - what the lobby overlay and the lobby screen read of the lobby client: the players
// online, the lobby games, the current game, the local player's user info and the client's flags, as
// one plain copy made on the main thread under the lock the network control thread writes under; and
// the requests the lobby screen's presses set for the lobby tick.
//
// The overlay never reads the client's lists while the worker may change them: each frame's copy is
// what the tables' callbacks index (bounds-checked against the copy), so a list that changes between a
// table's set-up and its drawing cannot be read past its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Player statuses of the players list.
enum : uint8_t
{
  MP_PLAYER_NOT_SET = 0,
  MP_PLAYER_FREE = 1,
  MP_PLAYER_HOSTING = 2,
  MP_PLAYER_JOINING = 3,
  MP_PLAYER_BUSY = 4,
};
constexpr uint8_t MP_DETAILS_RECEIVED = 2;

// One entry of the players list.
struct MpLobbyPlayer
{
  int tableId = 0;
  int userId = 0;
  std::string name;
  std::string country;     // code, empty when unknown
  unsigned level = 0;      // the lobby server's ranking level, 0 none
  uint8_t playLevel = 0;   // the network play level the player's game gives: 1 Beginner .. 8, 0 none
  bool verified = false;   // account verified
  char platform = 0;       // platform letter
  bool isOurself = false;
  uint8_t status = MP_PLAYER_NOT_SET;
  bool inLobby = false;
  uint8_t details = 0;     // MP_DETAILS_RECEIVED once the details came
};

// One player of a game (games list or the current game).
struct MpLobbyGamePlayer
{
  int tableId = 0;
  int userId = 0;
  uint8_t status = 0;      // current game: 0..10 (1 hosting, 8 connected; 7 failed, see joinResult)
  uint8_t joinResult = 0;  // the result of the player's last join step
};

struct MpLobbyGame
{
  std::vector<MpLobbyGamePlayer> players;  // entry 0 the host
};

// Game types of the user info.
enum : int
{
  MP_LOBBY_TYPE_COMPETITIVE = 2,
  MP_LOBBY_TYPE_CASUAL = 3,
  MP_LOBBY_TYPE_TEST = 4,
};

// A connection request as its popup shows it.
struct MpLobbyConnectionRequest
{
  int type = 0;            // 0 none, 1 an invitation to this player, 2 a join request to this host
  std::string name;
  std::string country;
  char platform = 0;
  bool fromPeer = false;   // the requester's peer is known: "wants to join your game."
};

struct MpLobbyState
{
  bool sessionOk = false;   // the server session is usable
  int loginStatus = 0;      // 0 logged out, 1 logging in, 2 logged in, 3 a connection request waits
  bool haveUserInfo = false;
  int ourTableId = 0, ourUserId = 0;
  int minPlayers = 2, maxPlayers = 2;
  int gameType = 0;
  bool casualGamesRanked = false;
  bool hasNews = false;     // while news exists the Info label belongs to the news ticker

  std::vector<MpLobbyPlayer> players;
  std::vector<MpLobbyGame> games;
  MpLobbyGame current;
  bool hosted = false, created = false, joined = false, starting = false;
  MpLobbyConnectionRequest request;

  // The players-list entry of a game player (same table id and user id); null when not listed.
  const MpLobbyPlayer* FindPlayer(const MpLobbyGamePlayer& p) const
  {
    for (const MpLobbyPlayer& e : players)
      if (e.tableId == p.tableId && e.userId == p.userId)
        return &e;
    return nullptr;
  }
  bool IsUs(const MpLobbyGamePlayer& p) const { return p.tableId == ourTableId && p.userId == ourUserId; }
};

// The lobby requests the screen's presses set; the lobby tick reads and clears them on its thread.
// The data is written before its request flag.
struct MpLobbyRequests
{
  bool create = false;
  bool join = false;
  int joinIndex = -1;
  bool invite = false;
  std::vector<int> inviteList;  // players-list indexes, at most 100
  bool start = false;
  bool end = false;
  bool answer = false;       // the connection request's popup was answered
  bool accept = false;       // ... with Accept (else Reject)
};
