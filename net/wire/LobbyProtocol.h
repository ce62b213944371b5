// LobbyProtocol.h - the lobby's messages: one builder and one strict parser per message, shared by the
// game's lobby client and the lobby server.
//
// A message here starts with its lobby code (71 to 126, 98 for external messages); raising the code by
// 100 on the wire is the peer layer's business, not this file's. Integers are big-endian u16 (u32 for
// the players-list count); texts are zero-terminated in fixed fields of n bytes (n - 1 characters at
// most).
//
// Builders take a plain record and return the message's bytes: texts longer than their field are cut to
// n - 1 characters, every unused byte is zero. Parsers take the bytes that arrived and fill the record
// only when the whole message is well formed: its code, its exact size (or the size its counts give),
// every fixed text terminated inside its field, every count bounded by the bytes that remain, every
// number that has a range inside it. Anything else is dropped with one log line naming the message and
// the fault, and the parser returns false; nothing is read past the bytes given. The parsers check the
// form only: whether the ids are the receiver's own, or the sender may send the message, is for the
// caller who knows the connection.
#pragma once

#include "EngLobbyTicket.h"
#include "LobbyTicket.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using LobbyBytes = std::vector<uint8_t>;
using LobbySpan = std::span<const uint8_t>;

// ================================================================================================
// Codes

// Who sends a code: a game to the lobby server, the server to a game, a game to another game straight
// (over the connection their join made).
enum : uint8_t
{
  LOBBY_FROM_CLIENT = 1,
  LOBBY_FROM_SERVER = 2,
  LOBBY_FROM_PEER = 4,
};

// The lobby's codes, one row each: name, code, senders. The enum below, the names in the log and the
// sender checks of the server and of the game all come from this table. Codes without senders are
// known only by name (the log names what an old or foreign program sends).
#define LOBBY_CODES(X)                                                  \
  X(LOGOUT_V3_TO_V6, 71, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)         \
  X(LIST_RESPONSE_V3to6, 73, LOBBY_FROM_SERVER)                         \
  X(CHAT_TEXT, 74, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)               \
  X(GET_PLAYER_DETAILS, 75, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)      \
  X(PLAYER_DETAILS, 76, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)          \
  X(LOBBY_GET_GAMES_LIST, 80, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)    \
  X(LOBBY_GAMES_LIST, 81, LOBBY_FROM_SERVER)                            \
  X(LOBBY_CREATE_GAME, 82, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)       \
  X(LOBBY_CREATE_GAME_RESULT, 83, LOBBY_FROM_SERVER)                    \
  X(LOBBY_UPDATE_GAME, 84, LOBBY_FROM_CLIENT)                           \
  X(LOBBY_GAMES_UPDATED, 85, LOBBY_FROM_SERVER)                         \
  X(LOBBY_END_GAME, 86, LOBBY_FROM_CLIENT)                              \
  X(LOBBY_JOIN_REQUEST, 87, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)      \
  X(LOBBY_JOIN_RESULT, 88, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER | LOBBY_FROM_PEER) \
  X(LOGIN_V6, 91, LOBBY_FROM_CLIENT)                                    \
  X(LIST_V6, 92, LOBBY_FROM_CLIENT)                                     \
  X(LOBBY_JOIN_FORWARD_V6, 93, LOBBY_FROM_CLIENT)                       \
  X(PEER_JOIN_V6, 94, LOBBY_FROM_SERVER)                                \
  X(EXTERNAL_MESSAGE, 98, LOBBY_FROM_PEER)                              \
  X(DEBUG, 99, 0)                                                       \
  X(INIT_REQUEST, 101, LOBBY_FROM_CLIENT)                               \
  X(INIT_RESPONSE, 102, LOBBY_FROM_SERVER)                              \
  X(LOGIN_ACCEPTED, 104, LOBBY_FROM_SERVER)                             \
  X(LOGIN_REJECTED, 105, LOBBY_FROM_SERVER)                             \
  X(PLAYER_JOINED, 107, LOBBY_FROM_SERVER)                              \
  X(PLAYER_LEFT, 108, LOBBY_FROM_SERVER)                                \
  X(REQUEST_CONNECT, 109, 0)                                            \
  X(GOT_REQUEST_CONNECT, 110, 0)                                        \
  X(CONNECTION_REQUESTED, 111, 0)                                       \
  X(CONNECTION_RESPONSE, 112, 0)                                        \
  X(KEEP_ALIVE, 116, LOBBY_FROM_CLIENT | LOBBY_FROM_SERVER)             \
  X(JOIN, 117, 0)                                                       \
  X(PAYLOAD, 119, 0)                                                    \
  X(GOT_PAYLOAD, 120, 0)                                                \
  X(JOIN_DONE, 121, 0)                                                  \
  X(FINAL_CONNECT, 122, 0)                                              \
  X(JOIN_COMPLETE, 126, 0)

#define LOBBY_CODE_ENUM(name, code, senders) KRS_##name = code,
enum _LobbyMsgCode : uint8_t
{
  LOBBY_CODES(LOBBY_CODE_ENUM)
};
#undef LOBBY_CODE_ENUM

// The name of a lobby code for the log ("???" for a code without one).
const char* MpSystemGetMessageName(int code);
// Who may send a code (LOBBY_FROM_*; 0 for a code the lobby does not use).
uint8_t LobbyCodeSenders(int code);
// Whether only the server sends the code to a game (a game drops it from anyone else).
inline bool LobbyOnlyServerSends(int code)
{
  const uint8_t from = LobbyCodeSenders(code);
  return (from & LOBBY_FROM_SERVER) && !(from & LOBBY_FROM_PEER);
}

// Sizes the messages must have (the others follow from their counts and texts).
constexpr size_t LOBBY_HEADER_SIZE = 6;
constexpr size_t LOBBY_INIT_SIZE = 4;
constexpr size_t LOBBY_LOGIN_SIZE = 434;  // without a ticket (KRsLoginMsg::ticket)
constexpr size_t LOBBY_LOGIN_ACCEPTED_MIN_SIZE = 80;
constexpr size_t LOBBY_LOGIN_REJECTED_SIZE = 142;
constexpr size_t LOBBY_CHAT_SIZE = 134;
constexpr size_t LOBBY_CHAT_TEXT_FIELD = 128;
constexpr size_t LOBBY_LIST_SIZE = 98;
constexpr size_t LOBBY_PLAYER_RECORD_SIZE = 386;
constexpr size_t LOBBY_LIST_RESPONSE_HEADER_SIZE = 8;
constexpr size_t LOBBY_GET_PLAYER_DETAILS_SIZE = 10;
constexpr size_t LOBBY_PLAYER_DETAILS_SIZE = 15;  // as the client sends it: 12 + payload 2 + one zero
constexpr size_t LOBBY_GAME_HEADER_SIZE = 36;
constexpr size_t LOBBY_GAME_PLAYER_SIZE = 6;
constexpr size_t LOBBY_CREATE_GAME_SIZE = 38;
constexpr size_t LOBBY_JOIN_REQUEST_SIZE = 10;
constexpr size_t LOBBY_JOIN_RESULT_SIZE = 12;
constexpr size_t LOBBY_JOIN_FORWARD_SIZE = 10;
constexpr size_t LOBBY_PEER_JOIN_SIZE = 96;
constexpr size_t LOBBY_GAME_DETAILS_SIZE = 108;  // external header + the 102-byte compact game

// Limits the wire gives numbers.
constexpr int LOBBY_MAX_LISTED_GAME_PLAYERS = 10;  // a game in LOBBY_GAMES_LIST
constexpr int LOBBY_MAX_GAME_PLAYERS = 11;         // the current game (update, game details)
// The players a game's list holds, itself among them: past that it drops each PLAYER_JOINED.
constexpr int LOBBY_MAX_LISTED_PLAYERS = 100;
constexpr int LOBBY_MAX_LOAD_COUNT = 10000;
constexpr uint16_t LOBBY_SYSTEM_USER_ID = 64000;   // chat from the server itself ("System")

// ================================================================================================
// Header messages: code, 0, table id, user id (6 bytes). LOGOUT_V3_TO_V6, KEEP_ALIVE (the receiver's
// ids, echoed back), PLAYER_LEFT (the leaver's ids) and LOBBY_GET_GAMES_LIST (the asker's ids).

struct KRsHeaderMsg
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
};
using KRsKeepAliveMsg = KRsHeaderMsg;

LobbyBytes LobbyBuildLogout(const KRsHeaderMsg& msg);
bool LobbyParseLogout(LobbySpan bytes, KRsHeaderMsg* out);
LobbyBytes LobbyBuildKeepAlive(const KRsKeepAliveMsg& msg);
bool LobbyParseKeepAlive(LobbySpan bytes, KRsKeepAliveMsg* out);
LobbyBytes LobbyBuildPlayerLeft(const KRsHeaderMsg& msg);
bool LobbyParsePlayerLeft(LobbySpan bytes, KRsHeaderMsg* out);
LobbyBytes LobbyBuildGetGamesList(const KRsHeaderMsg& msg);
bool LobbyParseGetGamesList(LobbySpan bytes, KRsHeaderMsg* out);

// ================================================================================================
// Login

// INIT_REQUEST (client to server) and INIT_RESPONSE (server to client): code, 0, user id (4 bytes). A
// server that seals logins adds its salt to the response (20 bytes).
struct KRsInitMsg
{
  uint16_t userId = 0;
  bool hasSalt = false;  // INIT_RESPONSE only
  LobbySalt salt{};
};
LobbyBytes LobbyBuildInitRequest(const KRsInitMsg& msg);
bool LobbyParseInitRequest(LobbySpan bytes, KRsInitMsg* out);
LobbyBytes LobbyBuildInitResponse(const KRsInitMsg& msg);
bool LobbyParseInitResponse(LobbySpan bytes, KRsInitMsg* out);

// Game types a login and a players-list request name.
enum _LobbyGameType : uint8_t
{
  LOBBY_GAME_OLD = 1,
  LOBBY_GAME_COMPETITIVE = 2,
  LOBBY_GAME_CASUAL = 3,
  LOBBY_GAME_TEST = 4,
  LOBBY_GAME_PRIVATE = 10,
  LOBBY_GAME_LOCAL = 11,
};
bool LobbyGameTypeValid(int type);

// A player's name as the server lists it, and as the client compares its own name with the list's:
// the name without the 26 characters " ' ( ) { } [ ] \ / < > , : ; ! @ # $ % ^ & * ~ ` |. An empty name, or
// one of 128 characters or more, comes back unchanged ("Invalid name" logged).
std::string MpSytemFormatName(const std::string& name);

// The login version as sent: times 1000, rounded to the nearest integer, halves away from zero.
uint16_t LobbyLoginVersion(double version);

// A game's tries of one login: a connection that was refused or got no answer is made again, after a
// pause that grows (0.75 s before the second try, 1.5 s before the third; 0 before the first). While
// every connection not logged in is on its way in (under a second silent, or two after its hello) the
// server refuses a newcomer; tries back to back would all meet the crowd that refused the first, while
// the third comes 2.25 s after it, when each of that crowd has logged in or may give way. The whole
// wait stays small beside a try's own time-outs (seconds each).
constexpr int LOBBY_LOGIN_TRIES = 3;
constexpr double LobbyLoginPauseSeconds(int attempt) { return attempt <= 1 ? 0.0 : 0.75 * double(1 << (attempt - 2)); }

// LOGIN_V6 (client to server), 434 bytes. The ranked flag is not a field: it is 1 for the game types 2
// to 4 and 0 for the others, written by the builder and checked by the parser.
struct KRsLoginMsg
{
  uint8_t gameType = 0;
  std::string loginProgram;   // 32
  std::string netProgram;     // 32
  char platform = 0;
  uint16_t version = 0;       // LobbyLoginVersion
  uint16_t userId = 0;
  std::string userName;       // 64
  std::string room;           // 64
  std::string country;        // 3
  uint16_t playerPort = 0;
  std::string externalIp;     // 16, IPv4 text or empty
  std::string localPublicIp;  // 16
  std::string lanIp;          // 16
  std::string stunIp;         // 16, empty when STUN found none
  uint16_t stunPort = 0;
  std::string extraInfo;      // 64
  uint8_t accountVerified = 0;
  LobbySalt salt{};           // 16, the client's salt for the seal; all zeros: the game does not seal
  std::string guid;           // 32, decimal text or empty
  std::string internalIp;     // 45, IPv4 text without port, or empty
  uint16_t internalPort = 0;
  uint16_t loadCount = 0;     // at most LOBBY_MAX_LOAD_COUNT
  // Added at the end (after the fields above, unchanged): the signed lobby ticket of the player's
  // account (printable ASCII, at most LOBBY_TICKET_MAX characters) with its terminating zero, or
  // nothing at all (no account, or an older game): a message without it is the old login.
  std::string ticket;
};
LobbyBytes LobbyBuildLogin(const KRsLoginMsg& msg);
bool LobbyParseLogin(LobbySpan bytes, KRsLoginMsg* out);

// LOGIN_ACCEPTED (server to client), 80 bytes and the texts. The table id is never 0. A custom message
// is given when customNumber is above 0 and custom1 is not empty. The news must not be empty; news
// that arrive without their terminating zero are dropped alone ("Problem in news."): the login still
// stands, with newsOk 0.
struct KRsLoginAcceptedMsg
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  std::string news;
  int8_t customNumber = 0;
  std::string custom1, custom2, custom3;
  uint8_t newsOk = 1;  // parser only
};
LobbyBytes LobbyBuildLoginAccepted(const KRsLoginAcceptedMsg& msg);
bool LobbyParseLoginAccepted(LobbySpan bytes, KRsLoginAcceptedMsg* out);

// LOGIN_REJECTED (server to client), 142 bytes. The text is the server's own (at most 127 characters),
// sent and read only with reason 3.
struct KRsLoginRejectedMsg
{
  uint16_t userId = 0;
  uint8_t reason = 0;
  std::string text;
};
LobbyBytes LobbyBuildLoginRejected(const KRsLoginRejectedMsg& msg);
bool LobbyParseLoginRejected(LobbySpan bytes, KRsLoginRejectedMsg* out);

// ================================================================================================
// Chat: CHAT_TEXT, both ways, 134 bytes; the sender's ids (the server's copy: the sending player's, or
// user id 64000 for the server itself) and 127 characters at most.

struct KRsChatTextMsg
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  std::string text;
};
LobbyBytes LobbyBuildChatText(const KRsChatTextMsg& msg);
bool LobbyParseChatText(LobbySpan bytes, KRsChatTextMsg* out);

// ================================================================================================
// Players list

// LIST_V6 (client to server), 98 bytes.
struct KRsListMsg
{
  std::string loginProgram;  // 32
  std::string room;          // 64
  uint8_t gameType = 0;
};
LobbyBytes LobbyBuildList(const KRsListMsg& msg);
bool LobbyParseList(LobbySpan bytes, KRsListMsg* out);

// One player as the server describes it: the whole PLAYER_JOINED and each entry of LIST_RESPONSE.
struct KRsPlayerRecord
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  std::string name;           // 64, as the server formats it
  std::string country;        // 3
  std::string extraInfo;      // 64
  char platform = 0;
  std::string netIp;          // 16: the address the server sees
  uint16_t netPort = 0;
  std::string externalIp;     // 16
  std::string localPublicIp;  // 16
  std::string lanIp;          // 16
  uint16_t playerPort = 0;
  std::string stunIp;         // 16
  uint16_t stunPort = 0;
  uint16_t level = 0;
  uint8_t accountVerified = 0;
  std::string shortExtra;     // 16
  std::string guid;           // 32, decimal text or empty
  std::string internalAddress;  // 45: "ip", "ip|port", "UNASSIGNED_SYSTEM_ADDRESS" or empty
  uint16_t internalPort = 0;
};
// PLAYER_JOINED (server to client): one record, 386 bytes.
LobbyBytes LobbyBuildPlayerJoined(const KRsPlayerRecord& player);
bool LobbyParsePlayerJoined(LobbySpan bytes, KRsPlayerRecord* out);
// LIST_RESPONSE_V3to6 (server to client): a u32 count at 4, then exactly that many records from 8.
LobbyBytes LobbyBuildListResponse(const std::vector<KRsPlayerRecord>& players);
bool LobbyParseListResponse(LobbySpan bytes, std::vector<KRsPlayerRecord>* out);

// GET_PLAYER_DETAILS, both ways, 10 bytes: who asks and about whom.
struct KRsGetPlayerDetailsMsg
{
  uint16_t askerTableId = 0, askerUserId = 0;
  uint16_t askedTableId = 0, askedUserId = 0;
};
LobbyBytes LobbyBuildGetPlayerDetails(const KRsGetPlayerDetailsMsg& msg);
bool LobbyParseGetPlayerDetails(LobbySpan bytes, KRsGetPlayerDetailsMsg* out);

// PLAYER_DETAILS, both ways: two id pairs (the client sends its own in both; the server's copy has the
// described player's second), a payload of 2 bytes (status 0 to 4, in-lobby flag 0 or 1). Built as the
// client sends it (15 bytes, a zero after the payload); read with or without that zero.
struct KRsPlayerDetailsMsg
{
  uint16_t tableId = 0, userId = 0;
  uint16_t playerTableId = 0, playerUserId = 0;
  uint8_t status = 0;
  uint8_t inLobby = 0;
};
LobbyBytes LobbyBuildPlayerDetails(const KRsPlayerDetailsMsg& msg);
bool LobbyParsePlayerDetails(LobbySpan bytes, KRsPlayerDetailsMsg* out);

// ================================================================================================
// Lobby games

struct KRsLobbyGamePlayer
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  uint8_t status = 0;
  uint8_t result = 0;  // game details only
};
struct KRsLobbyGame
{
  std::string name;  // 32
  uint8_t kind = 0;
  std::vector<KRsLobbyGamePlayer> players;  // player 0 is the host
};

// LOBBY_GAMES_LIST (server to client): a u16 game count at 2, then each game: 36-byte header (name at 1,
// kind at 33, player count 1 to 10 at 34) and 6 bytes per player. The length must be exactly what the
// counts give.
LobbyBytes LobbyBuildGamesList(const std::vector<KRsLobbyGame>& games);
bool LobbyParseGamesList(LobbySpan bytes, std::vector<KRsLobbyGame>* out);

// LOBBY_UPDATE_GAME (client to server): one game of the list with the code in its first byte, 1 to 11
// players.
LobbyBytes LobbyBuildUpdateGame(const KRsLobbyGame& game);
bool LobbyParseUpdateGame(LobbySpan bytes, KRsLobbyGame* out);

// LOBBY_CREATE_GAME and LOBBY_END_GAME (client to server), 38 bytes: the user id before the table id,
// then the game name.
struct KRsLobbyGameNameMsg
{
  uint16_t userId = 0;
  uint16_t tableId = 0;
  std::string name;  // 32
};
LobbyBytes LobbyBuildCreateGame(const KRsLobbyGameNameMsg& msg);
bool LobbyParseCreateGame(LobbySpan bytes, KRsLobbyGameNameMsg* out);
LobbyBytes LobbyBuildEndGame(const KRsLobbyGameNameMsg& msg);
bool LobbyParseEndGame(LobbySpan bytes, KRsLobbyGameNameMsg* out);

// LOBBY_CREATE_GAME_RESULT (server to client), 2 bytes: 1 created, 4 error, anything else a failure.
struct KrsLobbyCreateGameResultMsg
{
  uint8_t result = 0;
};
LobbyBytes LobbyBuildCreateGameResult(const KrsLobbyCreateGameResultMsg& msg);
bool LobbyParseCreateGameResult(LobbySpan bytes, KrsLobbyCreateGameResultMsg* out);

// LOBBY_GAMES_UPDATED (server to client), the code alone.
LobbyBytes LobbyBuildGamesUpdated();
bool LobbyParseGamesUpdated(LobbySpan bytes);

// ================================================================================================
// Joining

// LOBBY_JOIN_REQUEST, 10 bytes: the from-host flag (1 when a host invites), sender and target, user id
// before table id. The server relays a host's request to its target.
struct KRsLobbyJoinRequestMsg
{
  uint8_t fromHost = 0;
  uint16_t senderUserId = 0, senderTableId = 0;
  uint16_t targetUserId = 0, targetTableId = 0;
};
LobbyBytes LobbyBuildJoinRequest(const KRsLobbyJoinRequestMsg& msg);
bool LobbyParseJoinRequest(LobbySpan bytes, KRsLobbyJoinRequestMsg* out);

// `KRsLobbyJoinResultValue`: the result of a join step.
enum KRsLobbyJoinResultValue : uint8_t
{
  LOBBY_JOIN_ACCEPTED = 1,
  LOBBY_JOIN_INTERNAL = 2,
  LOBBY_JOIN_FULL = 3,
  LOBBY_JOIN_REJECTED = 4,
  LOBBY_JOIN_NOT_ANSWERED = 6,
  LOBBY_JOIN_NO_CONNECTION = 7,
  LOBBY_JOIN_HOST_GONE = 8,
  LOBBY_JOIN_GAME_ENDED = 9,
};
bool LobbyJoinResultValid(int result);

// LOBBY_JOIN_RESULT, 12 bytes: addressee and sender (user id before table id), the result. The server
// routes it by the addressee.
struct KRsLobbyJoinResultMsg
{
  uint16_t addresseeUserId = 0, addresseeTableId = 0;
  uint16_t senderUserId = 0, senderTableId = 0;
  uint8_t result = 0;
};
LobbyBytes LobbyBuildJoinResult(const KRsLobbyJoinResultMsg& msg);
bool LobbyParseJoinResult(LobbySpan bytes, KRsLobbyJoinResultMsg* out);

// LOBBY_JOIN_FORWARD_V6, 10 bytes: sender and target, table id before user id. The server turns it into
// a PEER_JOIN_V6 for the target.
struct KRsLobbyJoinForwardMsg
{
  uint16_t senderTableId = 0, senderUserId = 0;
  uint16_t targetTableId = 0, targetUserId = 0;
};
LobbyBytes LobbyBuildJoinForward(const KRsLobbyJoinForwardMsg& msg);
bool LobbyParseJoinForward(LobbySpan bytes, KRsLobbyJoinForwardMsg* out);

// The secret of one join: 32 random bytes the lobby server gives the two sides of a join they both
// asked for (a player's forward towards the host of a game: the host asked by opening it, or by inviting
// the player), and only them. Their handshake proves it (LobbyMakeJoinProof).
constexpr size_t LOBBY_JOIN_SECRET_SIZE = 32;
using LobbyJoinSecret = std::array<uint8_t, LOBBY_JOIN_SECRET_SIZE>;

// PEER_JOIN_V6 (server to the target of a join forward), 96 bytes: the forwarding player and the
// addresses the server knows of it. Added at the end (after the 96 bytes above, unchanged): the join's
// secret, when the two sides' join has one (128 bytes); a 96-byte message is the old one, without.
struct KRsPeerJoinMsg
{
  uint16_t tableId = 0, userId = 0;
  std::string netIp;          // 16
  uint16_t netPort = 0;
  std::string externalIp;     // 16
  std::string localPublicIp;  // 16
  std::string lanIp;          // 16
  uint16_t playerPort = 0;
  std::string stunIp;         // 16
  uint16_t stunPort = 0;
  bool hasSecret = false;     // added at the end
  LobbyJoinSecret secret{};
};
constexpr size_t LOBBY_PEER_JOIN_SECRET_SIZE = LOBBY_PEER_JOIN_SIZE + LOBBY_JOIN_SECRET_SIZE;
// A private, link-local or loopback IPv4 address (text): where a LAN address may point. A PEER_JOIN's
// LAN address is passed on, and punched at, only when it is one.
bool LobbyIsPrivateAddress(const std::string& text);
LobbyBytes LobbyBuildPeerJoin(const KRsPeerJoinMsg& msg);
bool LobbyParsePeerJoin(LobbySpan bytes, KRsPeerJoinMsg* out);

// ================================================================================================
// External messages (player to player): the header with the type in byte 1, then the payload.

enum _LobbyExternalType : uint8_t
{
  LOBBY_EXT_JOIN_CONNECT_1 = 1,
  LOBBY_EXT_JOIN_CONNECT_2 = 2,
  LOBBY_EXT_JOIN_CONNECT_3 = 3,
  LOBBY_EXT_JOIN_CONNECT_INVITE = 4,
  LOBBY_EXT_JOIN_CONNECT_BUSY = 5,
  LOBBY_EXT_WANT_GAME_DETAILS = 6,
  LOBBY_EXT_GAME_DETAILS = 7,
  LOBBY_EXT_START_GAME = 8,
  LOBBY_EXT_MP_GAME_MSG = 9,
};

// The header of any external message; the payload is what follows it (a view into bytes). The type is
// not checked here: the pre-game messages travel under the same code with letters for types.
struct KRsExternalMsg
{
  uint8_t type = 0;
  uint16_t tableId = 0;
  uint16_t userId = 0;
  LobbySpan payload;
};
LobbyBytes LobbyBuildExternal(uint8_t type, uint16_t tableId, uint16_t userId, LobbySpan payload = {});
bool LobbyParseExternal(LobbySpan bytes, KRsExternalMsg* out);

// GAME_DETAILS (type 7), 108 bytes: the compact game, 1 to 11 players, entries beyond them zero.
LobbyBytes LobbyBuildGameDetails(uint16_t tableId, uint16_t userId, const KRsLobbyGame& game);
bool LobbyParseGameDetails(LobbySpan bytes, KRsExternalMsg* header, KRsLobbyGame* out);

// The join handshake's proof. JOIN_CONNECT_1 (the side that connected) and JOIN_CONNECT_2 (the side that
// answers) carry, added after their 6-byte header, the sender's proof that the server gave it the join's
// secret: HMAC-SHA256(secret, "ZorvikJoin" | type | sender identity | receiver identity), the two peer
// identities as u64 big-endian. A stranger who repeats a listed player's identity has no secret and is
// refused; the type and the order of the identities keep one side's proof from serving the other's.
constexpr size_t LOBBY_JOIN_PROOF_SIZE = 32;
using LobbyJoinProof = std::array<uint8_t, LOBBY_JOIN_PROOF_SIZE>;
LobbyJoinProof LobbyMakeJoinProof(const LobbyJoinSecret& secret, uint8_t type, uint64_t sender, uint64_t receiver);
// True when payload is exactly the proof those would make (compared in constant time).
bool LobbyCheckJoinProof(LobbySpan payload, const LobbyJoinSecret& secret, uint8_t type, uint64_t sender,
                         uint64_t receiver);
