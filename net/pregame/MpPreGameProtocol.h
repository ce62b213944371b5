// MpPreGameProtocol.h - the wire format the games of one network session speak from the moment they are
// connected until the match ends: the four-byte envelope, the message codes, the payload layouts, and
// the checks every received message passes before any handler reads it.
//
// Envelope (one application message of the peer layer):
//   0  message number 98 (the peer layer adds 100: 0xC6 on the wire)
//   1  code (below)
//   2  direction: 10 to the server (codes ending in _S), 11 to the players (_C)
//   3  compressed: 1 the payload is a zlib stream (only a client's AVATAR_PART_S), 0 plain
//   4  payload
// Multi-byte integers in payloads are big-endian; player numbers are signed bytes. The host is player 0
// and a client of itself: what it sends itself never touches the network.
//
// Everything here is plain code over bytes (no peer, no clock) so the fuzz target can drive it alone.
#pragma once

#include "MpBase.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t MP_PG_MSG_NUM = 98;
constexpr uint8_t MP_PG_TO_SERVER = 10;
constexpr uint8_t MP_PG_TO_PLAYERS = 11;
constexpr size_t MP_PG_ENVELOPE = 4;
constexpr int MP_PG_MAX_PLAYERS = 11;
constexpr int MP_PG_SYSTEM_SENDER = -99;           // a chat line without a sender; a ping answer for "not me"
constexpr size_t MP_PG_DETAILS_MSG_SIZE = 192;     // player number, 3 zero bytes, the 188-byte record
constexpr size_t MP_PG_DETAILS_SIZE = 188;
constexpr uint32_t MP_PG_AVATAR_PART_BYTES = 10000;
constexpr uint32_t MP_PG_AVATAR_MAX_PARTS = 255;
constexpr size_t MP_PG_MAX_CHAT_TEXT = 255;
// Settings and server variables are opaque blocks; ours are 2 and 88 bytes. Anything larger is refused
// before a byte of it is stored.
constexpr uint32_t MP_PG_MAX_BLOCK = 4096;
// A saved match sent for resuming: at most this many bytes once inflated (its stated size is checked
// before anything is inflated, and the inflation stops there).
constexpr uint32_t MP_PG_MAX_SAVED_MATCH = 1u << 20;

enum _MpPgCode : uint8_t
{
  // To the server.
  MP_PG_WANT_INITIAL_MSG_S = 'G',
  MP_PG_PLAYER_IN_MENUS_S = 'H',
  MP_PG_WANT_PLAYER_DETAILS_S = 'I',
  MP_PG_PLAYER_DETAILS_S = 'J',
  MP_PG_DID_SERVER_GET_AVATARS_S = 'K',
  MP_PG_WANT_AVATAR_S = 'L',
  MP_PG_AVATAR_DETAILS_S = 'M',
  MP_PG_AVATAR_PART_S = 'N',
  MP_PG_CLIENT_GOT_AVATARS_S = 'O',
  MP_PG_WANT_SERVER_VARS_S = 'P',
  MP_PG_WANT_PLAYER_SETTINGS_S = 'Q',
  MP_PG_PLAYER_SETTINGS_S = 'R',
  MP_PG_RESUME_GAME_TURN_RESPONSE_S = 'S',
  MP_PG_WANT_RESUME_GAME_DATA_S = 'T',
  MP_PG_RESUME_GAME_DATA_S = 'U',
  MP_PG_CANCEL_RESUME_GAME_S = 'V',
  MP_PG_CHAT_S = 'W',
  MP_PG_START_BUTTON_S = 'X',
  MP_PG_PING_S = 'Y',
  MP_PG_GAME_SUSPENDED_S = 'Z',
  MP_PG_GAME_END_REQUEST_S = '[',
  MP_PG_GAME_ENDED_S = '\\',
  MP_PG_PLAYER_LEAVE_REQUEST_S = ']',
  MP_PG_PLAYER_LEFT_S = '^',
  // Both directions: one message of the match itself.
  MP_PG_FROM_GAME = 'c',
  // To the players.
  MP_PG_INITIAL_MSG_C = 'd',
  MP_PG_WANT_PLAYER_DETAILS_C = 'e',
  MP_PG_PLAYER_DETAILS_C = 'f',
  MP_PG_WANT_AVATAR_C = 'g',
  MP_PG_AVATAR_DETAILS_C = 'h',
  MP_PG_AVATAR_PART_C = 'i',
  MP_PG_SERVER_GOT_AVATARS_C = 'j',
  MP_PG_DID_CLIENT_GET_AVATARS_C = 'k',
  MP_PG_SERVER_VARS_C = 'l',
  MP_PG_WANT_PLAYER_SETTINGS_C = 'm',
  MP_PG_PLAYER_SETTINGS_C = 'n',
  MP_PG_RESUME_GAME_TURN_C = 'o',
  MP_PG_WANT_RESUME_GAME_DATA_C = 'p',
  MP_PG_RESUME_GAME_DATA_C = 'q',
  MP_PG_RESUME_GAME_READY_C = 'r',
  MP_PG_CANCEL_RESUME_GAME_C = 's',
  MP_PG_CHAT_C = 't',
  MP_PG_START_BUTTON_C = 'u',
  MP_PG_START_GAME_C = 'v',
  MP_PG_PING_C = 'w',
  MP_PG_GAME_SUSPENDED_C = 'x',
  MP_PG_GAME_END_REQUEST_C = 'y',
  MP_PG_GAME_ENDED_C = 'z',
  MP_PG_PLAYER_LEAVE_REQUEST_C = '{',
  MP_PG_PLAYER_LEFT_C = '}',
  MP_PG_IN_GAME = '~',
  MP_PG_NOT_IN_GAME = 127,  // sent to the server (direction 10), which refuses it as unknown
};

enum _MpPgPlayerLeftReason : uint8_t
{
  MP_PG_LEFT_UNSET = 0,
  MP_PG_LEFT_FROM_INPUT = 1,
  MP_PG_LEFT_FROM_AGREEMENT = 2,
  MP_PG_LEFT_FROM_EXIT = 3,
  MP_PG_LEFT_FROM_NO_PLAY = 4,
  MP_PG_LEFT_LEFT_SCREEN = 5,
  MP_PG_LEFT_FROM_DISCONNECT = 6,
  MP_PG_LEFT_CLIENT_DISCONNECTED = 7,
  MP_PG_LEFT_FROM_ERROR = 8,
};
const char* MpPgGetPlayerLeftReasonName(int reason);
// A reason that counts against the local player when it leaves; CLIENT_DISCONNECTED only while this
// computer has internet access.
bool MpPgIsLeftReasonABadReason(int reason, bool haveInternet);

// One player's details, in host order (the player table's entry and the 188-byte wire record).
struct _MpPgPlayerDetails
{
  uint8_t state = 0;  // 0 none, 1 requested, 2 received, 10 complete (valid from 10)
  uint32_t playerId = 0;
  uint16_t userId = 0;
  char name[64] = "";
  char country[3] = "";
  char platform = 0;
  uint16_t level = 0;
  uint16_t level2 = 0;
  MpBaseAddress address;
  char guid[32] = "";
  uint8_t avatarVersion = 0;
};

// The chat payload: sender (-99 system), only-for (above 0: only that player shows it), except player,
// 0, u16 L, L text bytes, 0.
struct _MpPgChat
{
  int8_t sender = 0;
  int8_t onlyFor = -1;
  int8_t except = -1;
  char text[MP_PG_MAX_CHAT_TEXT + 1] = "";
};

// The message's name for the log: the code table's names, "Game_%d" for the match's codes below 'F',
// "?_%d" for any other. buf holds at least 16 characters.
const char* MpPgMessageName(uint8_t code, char* buf);

// An envelope and its payload, byte 0 being 98 (the peer layer turns it into 198).
std::vector<uint8_t> MpPgBuildMessage(uint8_t code, uint8_t direction, uint8_t compressed, const void* payload,
                                      size_t length);

// The 192-byte details message (player number, 3 zero bytes, the record in network order).
void MpPgEncodeDetails(int8_t player, const _MpPgPlayerDetails& details, uint8_t out[MP_PG_DETAILS_MSG_SIZE]);
// Reads a 192-byte details message; every text comes out terminated within its field. The state is 0.
bool MpPgDecodeDetails(const uint8_t* data, size_t length, int8_t* player, _MpPgPlayerDetails* out);

std::vector<uint8_t> MpPgBuildChat(int8_t sender, int8_t onlyFor, int8_t except, const char* text);
// Exactly 7 + L bytes, L at most 255, the text terminated at L and holding no zero before it.
bool MpPgParseChat(const uint8_t* data, size_t length, _MpPgChat* out);

// Player settings (and the avatar part): player number, 3 zero bytes, u32 N, N bytes.
std::vector<uint8_t> MpPgBuildSettings(int8_t player, const void* block, uint32_t size);
// Server variables: u32 N, N bytes.
std::vector<uint8_t> MpPgBuildServerVars(const void* block, uint32_t size);
uint32_t MpPgReadU32(const uint8_t* p);
void MpPgWriteU32(uint8_t* p, uint32_t v);

// What a received message must be before any handler reads it: its exact length, every player number
// below numPlayers (the initial message's own count 1..11), reasons up to 8, flags 0 or 1, texts
// terminated, stated sizes equal to what follows; avatar and resume codes only while their switches are
// on. Null when the message passes, else the refusal for the log. Which codes a direction knows at all
// is the handler's business (an unknown code passes here and is refused there).
const char* MpPgCheckMessage(bool toServer, uint8_t code, const uint8_t* data, size_t length, int numPlayers,
                             bool avatarsOn, bool resumeOn);

// A message that passed those checks, as the pre-game control hands it to each of its parts in turn.
struct MpPgMessage
{
  int sender;
  uint8_t code;
  const uint8_t* d;
  uint32_t length;
  int8_t p;        // the player most messages name in their first byte (-1 for an empty message)
  const char* fn;  // the receiving side's name for error lines (for the host's side or the client's)
};

// The host's server variables of this game's pre-game screen (88 bytes; 16-bit values big-endian on
// the wire): 0 valid, 1 name of player 0 (20), 21 name of player 1 (20), 41 start server (0 or 1; 255
// from a game that is not hosting), 42 255, 43 padding, 44 and 66 eleven u16 per player (all 0).
constexpr size_t MP_PG_SERVER_VARS_SIZE = 88;
struct _MpPgServerVars
{
  uint8_t valid = 0;
  char names[2][20] = {"", ""};
  uint8_t startServer = 255;
  uint16_t values[2][MP_PG_MAX_PLAYERS] = {};
};
std::vector<uint8_t> MpPgEncodeServerVars(const _MpPgServerVars& vars);
// Exactly 88 bytes, valid 0 or 1, start server 0, 1 or 255; the names come out terminated.
bool MpPgDecodeServerVars(const uint8_t* data, size_t length, _MpPgServerVars* out);

// The largest payload a compressed message of that code may inflate to: only AVATAR_PART_S (8 + one
// part) is ever sent compressed; 0 for every other code (compressed input refused).
size_t MpPgMaxInflatedSize(uint8_t code);
// Inflates a zlib stream, refusing it as soon as it would pass maxOut bytes (the bomb never grows).
bool MpPgInflate(const uint8_t* data, size_t length, size_t maxOut, std::vector<uint8_t>* out);
// zlib at level 9.
bool MpPgDeflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
