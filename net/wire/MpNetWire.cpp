// MpNetWire.cpp - the peer layer's own messages: writers and strict readers.
#include "MpNetWire.h"

#include <cstring>

namespace
{
// Turns the peer layer's messages into bytes and back, with integers in big-endian order through
// the MpWirePut and MpWireGet helpers. Each message has a writer that fills a buffer and returns
// its fixed size, and a reader that wants exactly that size and the right leading bytes. A writer
// checks neither the buffer's room nor the values, so the caller must provide both; a reader sets
// its outputs only when it returns true. Offsets in a writer and its reader must change together.
const uint8_t kPunchMagic[4] = {'Z', 'V', 'N', 'P'};
}

void MpWirePutU16(uint8_t* p, uint16_t v)
{
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

void MpWirePutU32(uint8_t* p, uint32_t v)
{
  MpWirePutU16(p, uint16_t(v >> 16));
  MpWirePutU16(p + 2, uint16_t(v));
}

void MpWirePutU64(uint8_t* p, uint64_t v)
{
  MpWirePutU32(p, uint32_t(v >> 32));
  MpWirePutU32(p + 4, uint32_t(v));
}

// The wider helpers cast before shifting, since a uint16_t would become a signed int and overflow
// when shifted by 16.
uint16_t MpWireGetU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t MpWireGetU32(const uint8_t* p) { return (uint32_t(MpWireGetU16(p)) << 16) | MpWireGetU16(p + 2); }
uint64_t MpWireGetU64(const uint8_t* p) { return (uint64_t(MpWireGetU32(p)) << 32) | MpWireGetU32(p + 4); }

// Zero and all ones are reserved as no identity; the readers that call this drop a message
// carrying either.
bool MpWireIsIdentityOk(uint64_t identity) { return identity != 0 && identity != ~uint64_t(0); }

size_t MpWireMakeHello(uint8_t* out, uint64_t identity)
{
  out[0] = MP_WIRE_HELLO;
  out[1] = MP_WIRE_HELLO_VERSION;
  MpWirePutU64(out + 2, identity);
  return MP_WIRE_HELLO_SIZE;
}

size_t MpWireMakeNatOpen(uint8_t* out, uint64_t target)
{
  out[0] = MP_WIRE_NAT_OPEN;
  MpWirePutU64(out + 1, target);
  return MP_WIRE_NAT_OPEN_SIZE;
}

size_t MpWireMakeNatConnect(uint8_t* out, const MpWireNatConnect& msg)
{
  out[0] = MP_WIRE_NAT_CONNECT;
  MpWirePutU64(out + 1, msg.other);
  // Copied byte for byte, and read back the same way; MpWirePutU32 would swap it on a
  // little-endian machine.
  memcpy(out + 9, &msg.ip, 4);  // already in network order
  MpWirePutU16(out + 13, msg.port);
  out[15] = msg.initiator;
  MpWirePutU32(out + 16, msg.attempt);
  return MP_WIRE_NAT_CONNECT_SIZE;
}

size_t MpWireMakeNatFailure(uint8_t* out, uint8_t result, uint64_t target)
{
  out[0] = MP_WIRE_NAT_FAILURE;
  out[1] = result;
  MpWirePutU64(out + 2, target);
  return MP_WIRE_NAT_FAILURE_SIZE;
}

size_t MpWireMakePunch(uint8_t* out, const MpWirePunch& msg)
{
  // Four magic bytes stand where the other messages have a single type byte, so the fields start
  // at offset 4.
  memcpy(out, kPunchMagic, 4);
  out[4] = msg.kind;
  MpWirePutU64(out + 5, msg.sender);
  MpWirePutU32(out + 13, msg.attempt);
  return MP_WIRE_PUNCH_SIZE;
}

bool MpWireReadHello(const uint8_t* data, size_t size, uint64_t* identity)
{
  if (!data || size != MP_WIRE_HELLO_SIZE || data[0] != MP_WIRE_HELLO || data[1] != MP_WIRE_HELLO_VERSION)
    return false;
  uint64_t v = MpWireGetU64(data + 2);
  if (!MpWireIsIdentityOk(v))
    return false;
  *identity = v;
  return true;
}

bool MpWireReadNatOpen(const uint8_t* data, size_t size, uint64_t* target)
{
  if (!data || size != MP_WIRE_NAT_OPEN_SIZE || data[0] != MP_WIRE_NAT_OPEN)
    return false;
  uint64_t v = MpWireGetU64(data + 1);
  if (!MpWireIsIdentityOk(v))
    return false;
  *target = v;
  return true;
}

bool MpWireReadNatConnect(const uint8_t* data, size_t size, MpWireNatConnect* msg)
{
  if (!data || size != MP_WIRE_NAT_CONNECT_SIZE || data[0] != MP_WIRE_NAT_CONNECT)
    return false;
  MpWireNatConnect m;
  m.other = MpWireGetU64(data + 1);
  memcpy(&m.ip, data + 9, 4);
  m.port = MpWireGetU16(data + 13);
  m.initiator = data[15];
  m.attempt = MpWireGetU32(data + 16);
  // Everything is decoded into m first, so a refused message leaves *msg untouched. The zero test
  // on ip holds in either byte order.
  if (!MpWireIsIdentityOk(m.other) || m.ip == 0 || m.port == 0 || m.initiator > 1)
    return false;
  *msg = m;
  return true;
}

bool MpWireReadNatFailure(const uint8_t* data, size_t size, uint8_t* result, uint64_t* target)
{
  if (!data || size != MP_WIRE_NAT_FAILURE_SIZE || data[0] != MP_WIRE_NAT_FAILURE)
    return false;
  // Only result codes 62 to 65 are accepted; the target is passed on as received.
  if (data[1] < 62 || data[1] > 65)
    return false;
  *result = data[1];
  *target = MpWireGetU64(data + 2);
  return true;
}

// Looks at the magic alone, so a true result does not mean a well-formed punch; MpWireReadPunch
// checks the rest.
bool MpWireIsPunch(const uint8_t* data, size_t size)
{
  return data && size >= 4 && memcmp(data, kPunchMagic, 4) == 0;
}

bool MpWireIsLobbyPunch(const uint8_t* data, size_t size)
{
  return data && size >= 4 && memcmp(data, MP_WIRE_LOBBY_PUNCH_MAGIC, 4) == 0;
}

bool MpWireReadPunch(const uint8_t* data, size_t size, MpWirePunch* msg)
{
  // MpWireIsPunch runs first because it also covers null data and sizes below 4.
  if (!MpWireIsPunch(data, size) || size != MP_WIRE_PUNCH_SIZE)
    return false;
  MpWirePunch m;
  m.kind = data[4];
  m.sender = MpWireGetU64(data + 5);
  m.attempt = MpWireGetU32(data + 13);
  if ((m.kind != MP_WIRE_PUNCH && m.kind != MP_WIRE_PUNCH_ANSWER) || !MpWireIsIdentityOk(m.sender))
    return false;
  *msg = m;
  return true;
}
