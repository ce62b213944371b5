// LobbyTicket.h - the lobby ticket the web service signs for an account at every sign-in and renewal,
// and the lobby server checks: one signer and one reader, here among the wire codecs, which both
// servers link.
//
// Text (ASCII, at most 400 bytes): "v1.<payload>.<mac>". The payload is base64url (no padding) of a
// compact JSON object {"id":<integer>,"name":"<UTF-8>","country":"<2 letters>","verified":0|1,
// "exp":<Unix seconds>}; mac is base64url (no padding) of HMAC-SHA256(key, "v1." + payload). The key is
// 32 random bytes kept as 64 hex characters in a file of mode 0600 (--ticket-key FILE); no key is
// built in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using LobbyTicketKey = std::array<uint8_t, 32>;

struct LobbyTicket
{
  int64_t id = 0;
  std::string name;
  std::string country;
  bool verified = false;
  int64_t expiry = 0;  // Unix seconds
};

enum class LobbyTicketCheck
{
  Ok,
  Malformed,  // not a ticket of this form
  Forged,     // its MAC is not the key's
  Expired,
};

// How far the clocks of the web service and the lobby may differ (seconds).
constexpr int64_t LOBBY_TICKET_SKEW = 300;

// Checks the MAC (in constant time) and the expiry against nowUnix; the ticket's fields in *out when Ok.
LobbyTicketCheck LobbyVerifyTicket(const std::string& text, const LobbyTicketKey& key, int64_t nowUnix,
                                   LobbyTicket* out);
const char* LobbyTicketCheckName(LobbyTicketCheck check);
// The ticket text for these fields (the web service signs with it; so do tests and tools).
std::string LobbySignTicket(const LobbyTicket& ticket, const LobbyTicketKey& key);
// The ticket's connection key K: BLAKE2b-256 (libsodium's crypto_generichash) keyed with the ticket key
// over the exact ticket text. The web service hands it to the game beside the ticket ("lobby_key", 64 hex
// characters); a server holding the ticket key computes it again from the ticket a game presents, so the
// ticket itself carries no key. The keys that seal a connection's datagrams come from it and both sides'
// fresh salts (MpNetSealKeysFrom).
LobbyTicketKey LobbyTicketConnectionKey(const std::string& ticket, const LobbyTicketKey& key);
// Fresh randomness of one side of a lobby connection (the game's in its LOGIN, the server's in its INIT
// answer).
using LobbySalt = std::array<uint8_t, 16>;
constexpr size_t LOBBY_SALT_SIZE = 16;
// The secret of one lobby connection: BLAKE2b keyed with K over the game's salt and the server's. The
// keys of each direction come from it (MpNetSealKeysFrom with LOBBY_SEAL_CONTEXT, the game connecting).
LobbyTicketKey LobbyConnectionSecret(const LobbyTicketKey& k, const LobbySalt& client, const LobbySalt& server);
constexpr char LOBBY_SEAL_CONTEXT[] = "ZvLobby_";
// K as the web service writes it (64 lower-case hex characters), and read back; false for anything else.
std::string LobbyTicketConnectionKeyText(const LobbyTicketKey& k);
bool LobbyTicketConnectionKeyFromText(const std::string& text, LobbyTicketKey* k);
// Reads a key file, for both servers: the file itself (a link is not followed), 64 hex characters (a
// line end after them allowed), not readable by others. False with the reason in *why.
bool LobbyReadTicketKey(const char* path, LobbyTicketKey* key, std::string* why);
