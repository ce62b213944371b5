// MpOptions.h - the network settings inside a player's profile (bytes 2..271 of UserOptions, part of
// the player file format), their defaults, and the record of a competitive or casual network match the
// player may leave: setting it, clearing it, and deciding whether a quit is to be reported.
#pragma once

#include "EngDate.h"

#include <cstddef>

#include <cstdint>

#pragma pack(push, 1)
// The match the player is playing, kept so that leaving it can be reported later.
struct _MpSystemPlayerQuittingGameVars
{
  uint8_t started;      // 1 while such a match is under way; 0 no record
  uint8_t game_type;    // 2 competitive, 3 casual
  char room_name[16];
  uint8_t check;        // MP_QUIT_CHECK in a valid record
  uint8_t year;         // year within its millennium
  uint8_t month, day;
};

// The network settings (UserOptions from its byte 2).
struct MpNetworkSettings
{
  char server_ip[16];               // lobby server address; empty: none known
  uint16_t local_port;              // UDP port of every network connection
  uint8_t player_settings[2];       // sent unchanged to the opponent before a match
  uint8_t reserved22[32];
  uint8_t show_players_online, show_players_offline, show_num_online;
  uint8_t connection_sounds;        // 0 none, 1 request/connection/start sounds only, other: all but chat
  uint8_t auto_login;
  uint8_t chat_sounds;
  uint8_t close_ports_on_exit;
  uint8_t chat_size, chat_alpha;    // percent
  _MpSystemPlayerQuittingGameVars quitting_game;
  uint8_t reserved85[187];
};
#pragma pack(pop)
static_assert(sizeof(_MpSystemPlayerQuittingGameVars) == 22, "quitting record format");
constexpr size_t MP_NETWORK_SETTINGS_SIZE = 270;  // the profile keeps them as that many bytes (UserOptions::Network)
static_assert(sizeof(MpNetworkSettings) == MP_NETWORK_SETTINGS_SIZE, "network settings format");
static_assert(offsetof(MpNetworkSettings, local_port) == 16 && offsetof(MpNetworkSettings, show_players_online) == 52 &&
                  offsetof(MpNetworkSettings, quitting_game) == 61,
              "network settings offsets (UserOptions offset - 2)");

constexpr uint16_t MP_DEFAULT_LOCAL_PORT = 43710;
constexpr uint16_t MP_LOWEST_LOCAL_PORT = 1024;  // ports below are refused
constexpr uint8_t MP_QUIT_CHECK = 99;
constexpr int MP_QUIT_REPORT_DAYS = 4;           // an older quit is dropped unreported
constexpr int MP_GAME_TYPE_COMPETITIVE = 2;
constexpr int MP_GAME_TYPE_CASUAL = 3;
constexpr int MP_GAME_TYPE_PRIVATE = 10;

// Defaults of a new or reset player; takes the address of server_ip (the settings proper), as the
// profile reset and the session set-up call it. Keeps always_load, the reserved bytes and load_count.
void MpOptionsSetDefaults(char* serverIp);

// ---- The quitting record ------------------------------------------------------------------------
// Value 1 starts a record of today's match of that game type and room (first 15 characters); value 0
// clears it. Needs a game type of 2 or 3 unless forced ("IERR" otherwise, record unchanged); other
// values give "Bad value %d.". True when the record changed (the caller then saves the profile for 1).
bool MpQuittingRecordUpdate(_MpSystemPlayerQuittingGameVars* record, int value, char force, int gameType,
                            const char* roomName, const _EngMiscDate& today);

enum MpQuitDecision
{
  MP_QUIT_NOTHING,  // no record, or a damaged one (logged): nothing is sent
  MP_QUIT_EXPIRED,  // 4 days or older: cleared without a report
  MP_QUIT_REPORT,   // report it; clear it once the report succeeded
};
// What a competitive or casual set-up does with the record, reported under "MP_PLPQ".
MpQuitDecision MpQuittingRecordDecide(const _MpSystemPlayerQuittingGameVars& record, const _EngMiscDate& today);

// ---- What the player types ----------------------------------------------------------------------
// The local port a typed text stands for: 0 for an empty or non-numeric text, then limited to
// 1024..65535, and 2994 or 2995 (taken by the lobby's own services) become 2996.
uint16_t MpOptionsPortFromText(const char* text);

constexpr int MP_ROOM_NAME_SIZE = 64;  // a private room's name, terminator included
// Why a typed private room name is refused, as the player is told; null when the room may be entered.
// Empty, shorter than 3, containing a reserved word (any case, anywhere), one of the reserved names,
// or beginning "KR_" (any case) are refused, in that order.
const char* MpRoomNameProblem(const char* name);
