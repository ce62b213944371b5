// WebCodec.h - the encodings the game's web requests use, and the service's digests and secrets.
//
// The game's base64 is the standard alphabet with '+' written '-', '/' written '.' and '=' written '_'.
// A form value (except ac, cc, ph, tk and rt) is that base64 of the value's text. An encrypted payload
// of N bytes under a key text K (8 characters or more): Blowfish ECB under K over the whole 8-byte
// blocks (halves big-endian, the last N % 8 bytes in clear), zlib at level 9, then the game's base64.
// The payloads are obscured, not protected: what protects an account is its session token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace webcodec
{
// The game's base64 of bytes, and back (nullopt for a length not a multiple of 4 or a foreign character).
std::string Base64Encode(const std::string& bytes);
std::optional<std::string> Base64Decode(const std::string& text);
// base64url without padding (RFC 4648), for the lobby ticket.
std::string Base64UrlEncode(const std::string& bytes);

// In place over the whole 8-byte blocks; false for a key shorter than 8 characters or data under 8 bytes.
bool BlowfishEncrypt(const std::string& key, std::string* data);
bool BlowfishDecrypt(const std::string& key, std::string* data);
// zlib format, level 9; inflation refuses output above maximum bytes.
std::optional<std::string> Deflate(const std::string& bytes);
std::optional<std::string> Inflate(const std::string& bytes, size_t maximum);

// The payload text of bytes under key, and back (the decoded bytes as sent, terminating zero included).
std::optional<std::string> EncodePayload(const std::string& key, const std::string& bytes);
std::optional<std::string> DecodePayload(const std::string& key, const std::string& text, size_t maximum);

// The fields of a form ("a=1&b=2"): the values of every key but ac, cc, ph, tk and rt decoded from
// the game's base64. nullopt when a value does not decode or a key repeats.
std::optional<std::map<std::string, std::string>> DecodeForm(const std::string& form);
// The 32-byte digest inside a password proof (48 characters: two letters, the digest, two letters, in
// the game's base64); nullopt when the proof is malformed.
std::optional<std::string> ProofDigest(const std::string& proof);

std::string Sha256(const std::string& bytes);
std::string HmacSha256(const std::string& key, const std::string& bytes);
// PBKDF2-HMAC-SHA256 of secret over salt, 32 bytes.
std::string Pbkdf2(const std::string& secret, const std::string& salt, int iterations);
// Bytes from the system's random source; letters and digits drawn from it.
std::string RandomBytes(size_t count);
std::string RandomText(size_t length);
std::string Hex(const std::string& bytes);
std::optional<std::string> FromHex(const std::string& text);
// Equal texts, in a time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b);
}  // namespace webcodec
