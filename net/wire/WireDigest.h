// WireDigest.h - SHA-256 and HMAC-SHA256 for what the network signs and proves: the lobby tickets and
// the join handshake between two games. The servers link no crypto library, so this is our own
// (FIPS 180-4, RFC 2104).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t WIRE_SHA256_SIZE = 32;

void WireSha256(const uint8_t* data, size_t size, uint8_t out[WIRE_SHA256_SIZE]);
// HMAC-SHA256 with a key of at most 64 bytes (a longer one is not used by anything here: refused, out zero).
void WireHmacSha256(const uint8_t* key, size_t keySize, const uint8_t* message, size_t size,
                    uint8_t out[WIRE_SHA256_SIZE]);
// True when the n bytes are equal, in a time that depends on n alone.
bool WireEqualInConstantTime(const uint8_t* a, const uint8_t* b, size_t n);
