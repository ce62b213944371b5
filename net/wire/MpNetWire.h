// MpNetWire.h - what the peer layer itself puts on the wire, besides the application's messages: the
// identity handshake, the punch-through facilitator's messages and the punch datagrams. Every reader
// here takes bytes from the network: exact sizes, and false for anything else.
//
// Layer messages travel as reliable packets on ENet channel 1 (the application's are on channel 0).
// Their first byte is the kind; integers are big-endian.
//   HELLO          1, version 1, u64 identity                                        10 bytes
//   NAT_OPEN       16, u64 target identity                    client -> facilitator   9 bytes
//   NAT_CONNECT    17, u64 other identity, u32 other IPv4 address, u16 other port, u8 initiator flag,
//                  u32 attempt number                         facilitator -> both    20 bytes
//   NAT_FAILURE    18, u8 result (62..65), u64 target identity  facilitator -> client  10 bytes
// Raw punch datagrams go through the host's own socket, outside ENet:
//   "ZVNP", u8 kind (1 punch, 2 answer), u64 sender identity, u32 attempt number          17 bytes
//   "ZVLJ", a lobby message (the lobby's hole punching while a join searches)             at most 64
// The lobby's datagrams only open the sender's router: the receiving peer counts and drops them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t MP_WIRE_HELLO = 1;
constexpr uint8_t MP_WIRE_HELLO_VERSION = 1;
constexpr uint8_t MP_WIRE_NAT_OPEN = 16;
constexpr uint8_t MP_WIRE_NAT_CONNECT = 17;
constexpr uint8_t MP_WIRE_NAT_FAILURE = 18;
constexpr size_t MP_WIRE_HELLO_SIZE = 10;
constexpr size_t MP_WIRE_NAT_OPEN_SIZE = 9;
constexpr size_t MP_WIRE_NAT_CONNECT_SIZE = 20;
constexpr size_t MP_WIRE_NAT_FAILURE_SIZE = 10;
constexpr size_t MP_WIRE_PUNCH_SIZE = 17;
constexpr uint8_t MP_WIRE_PUNCH = 1;
constexpr uint8_t MP_WIRE_PUNCH_ANSWER = 2;

struct MpWireNatConnect
{
  uint64_t other = 0;
  uint32_t ip = 0;  // network byte order, as in sockaddr_in
  uint16_t port = 0;
  uint8_t initiator = 0;
  uint32_t attempt = 0;
};

struct MpWirePunch
{
  uint8_t kind = 0;
  uint64_t sender = 0;
  uint32_t attempt = 0;
};

void MpWirePutU16(uint8_t* p, uint16_t v);
void MpWirePutU32(uint8_t* p, uint32_t v);
void MpWirePutU64(uint8_t* p, uint64_t v);
uint16_t MpWireGetU16(const uint8_t* p);
uint32_t MpWireGetU32(const uint8_t* p);
uint64_t MpWireGetU64(const uint8_t* p);

// Writers fill out (at least the message's size) and return the size.
size_t MpWireMakeHello(uint8_t* out, uint64_t identity);
size_t MpWireMakeNatOpen(uint8_t* out, uint64_t target);
size_t MpWireMakeNatConnect(uint8_t* out, const MpWireNatConnect& msg);
size_t MpWireMakeNatFailure(uint8_t* out, uint8_t result, uint64_t target);
size_t MpWireMakePunch(uint8_t* out, const MpWirePunch& msg);

// Readers: true only for a whole message of the right size and kind with sound values (an identity
// that is neither 0 nor all ones, a known version, a result 62..65, a known punch kind, port not 0).
bool MpWireReadHello(const uint8_t* data, size_t size, uint64_t* identity);
bool MpWireReadNatOpen(const uint8_t* data, size_t size, uint64_t* target);
bool MpWireReadNatConnect(const uint8_t* data, size_t size, MpWireNatConnect* msg);
bool MpWireReadNatFailure(const uint8_t* data, size_t size, uint8_t* result, uint64_t* target);
// True when the datagram carries the punch magic (then it is ours, sound or not).
bool MpWireIsPunch(const uint8_t* data, size_t size);
// True when the datagram carries the lobby's hole-punching magic.
bool MpWireIsLobbyPunch(const uint8_t* data, size_t size);
constexpr char MP_WIRE_LOBBY_PUNCH_MAGIC[5] = "ZVLJ";
constexpr size_t MP_WIRE_LOBBY_PUNCH_MAX_SIZE = 64;
bool MpWireReadPunch(const uint8_t* data, size_t size, MpWirePunch* msg);

bool MpWireIsIdentityOk(uint64_t identity);
