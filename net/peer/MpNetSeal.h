// MpNetSeal.h - every datagram of a connection proved: sealed with the keys of its address, numbered, and
// checked against a window of the numbers seen, before ENet reads a byte of it.
//
// ENet trusts a datagram's source address and port, a 12-bit peer index and a 2-bit session: anyone who
// can send from a forged address ends a connection with one DISCONNECT. With keys for an address, every
// datagram the peer sends there is sealed (ChaCha20-Poly1305, IETF, libsodium) and every datagram from
// there must open: one that does not, or repeats a number, is dropped and counted. Each direction has its
// key, so a number is never used twice under one key; a sender's numbers start at its clock's
// microseconds, so keys installed again (a reconnect) go on above every number they sealed before.
//
// A sealed datagram: its number (8 bytes, little-endian), the sealed ENet datagram, the tag (16 bytes).
// The raw punch datagrams of the NAT layer (MpNetWire.h) are never sealed: they are taken only in their
// exact form, carry nothing that can end a connection, and never reach ENet.
#pragma once

#include "MpNetPeer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

constexpr size_t MP_NET_SEAL_KEY_BYTES = 32;
constexpr size_t MP_NET_SEAL_NUMBER_BYTES = 8;
constexpr size_t MP_NET_SEAL_TAG_BYTES = 16;
constexpr size_t MP_NET_SEAL_OVERHEAD = MP_NET_SEAL_NUMBER_BYTES + MP_NET_SEAL_TAG_BYTES;
// Numbers a datagram may come late by (reordered on the way) and still open once.
constexpr uint64_t MP_NET_SEAL_WINDOW = 1024;

using MpNetSealKey = std::array<uint8_t, MP_NET_SEAL_KEY_BYTES>;

// The keys of one address: what this side sends with, and what it opens with.
struct MpNetSealKeys
{
  MpNetSealKey send{};
  MpNetSealKey receive{};
};

// A pair of keys from a secret both sides hold: the connection's own key is BLAKE2b keyed with the secret
// over salt (fresh randomness of both sides, so no two connections share keys; may be empty when the
// secret is itself fresh), and each direction's key crypto_kdf of it with the context (8 characters, one
// per kind of connection: "ZvLobby_", "ZvFacil_", "ZvJoin__"). initiator: the side that connects (a game
// to a server, the guest to its host); the other side passes false and gets the same keys swapped.
MpNetSealKeys MpNetSealKeysFrom(const MpNetSealKey& secret, const uint8_t* salt, size_t saltSize, const char* context,
                                bool initiator);

enum class MpNetSealMode
{
  // Sends sealed and takes only sealed datagrams (and the raw punches).
  Always,
  // Sends plain and takes both, until the first sealed datagram from there opens; from then as Always.
  // The side that asked for the keys (a game logging in) takes this: the server begins sealing when it
  // accepts, and the game's plain resends of the login are answered until the game hears the first.
  OnceAnswered,
};

// What the seal did since the peer started.
struct MpNetSealCounts
{
  uint64_t sealed = 0;    // datagrams sealed
  uint64_t opened = 0;    // datagrams opened
  uint64_t failed = 0;    // dropped: from an address with keys, did not open (forged, damaged, plain)
  uint64_t replayed = 0;  // dropped: opened, but its number was seen or is older than the window
};

class MpNetSeal
{
public:
  enum class Verdict
  {
    Plain,     // the address has no keys (or takes plain yet): the datagram goes on as it came
    Opened,    // opened into Opened()
    Unopened,  // the address has keys and this did not open: dropped, unless it is an exact raw punch
    Replayed,  // opened, but its number was seen: dropped (counted)
  };

  // Keys for datagrams to and from that address; endsWithConnection: they go when the peer's connection
  // with that address ends (a lobby login's), else they stay until Remove (a join's, across reconnects).
  // Keys installed again for an address replace its old ones.
  void Install(const MpNetSystemAddress& address, const MpNetSealKeys& keys, MpNetSealMode mode,
               bool endsWithConnection);
  // Keys whose address is not known yet (a guest behind a router that picks its port): the first
  // datagram from an address without keys, or whose keys do not open it, that opens with them binds them
  // to that address, until untilMs (kKept: until EndKept or Clear). At most kMostExpected are held: the
  // oldest with an end gives way first, as keys kept for a match are few (its players) and must outlive
  // the joins that come after it.
  void Expect(const MpNetSealKeys& keys, uint64_t untilMs);
  // Keys expected with kKept go (their match has ended); the addresses they bound keep them.
  void EndKept();
  // Keys are expected with kKept (a match is on).
  bool KeepsAny();
  // The keys of that address are ones expected with kKept: its connection opened with the match's keys.
  bool OpenedWithKept(const MpNetSystemAddress& address);
  void Remove(const MpNetSystemAddress& address);
  void ConnectionEnded(const MpNetSystemAddress& address);
  // A new connection to that address begins: keys of an ended one go at once (else its first datagrams
  // would leave sealed with them).
  void DropEnded(const MpNetSystemAddress& address);
  void Clear();
  bool Has(const MpNetSystemAddress& address);
  bool SealsTo(const MpNetSystemAddress& address);  // the address has keys and sends sealed
  MpNetSealCounts Counts() const;
  void CountUnopened();  // an Unopened datagram that was not a raw punch was dropped

  // One datagram to that address (plain, size bytes) sealed into out (at least size +
  // MP_NET_SEAL_OVERHEAD bytes): its sealed length, or 0 when it goes plain.
  size_t Seal(const MpNetSystemAddress& to, const uint8_t* plain, size_t size, uint8_t* out);
  // One datagram from that address; Opened: its bytes are Opened(), valid until the next Open.
  Verdict Open(const MpNetSystemAddress& from, const uint8_t* data, size_t size, uint64_t nowMs);
  const uint8_t* Opened() const { return m_opened.data(); }
  size_t OpenedSize() const { return m_openedSize; }

  static constexpr size_t kMostExpected = 16;
  static constexpr uint64_t kKept = UINT64_MAX;
  // Keys that end with their connection stay this long after it (ms): the goodbye and its
  // acknowledgement still go sealed.
  static constexpr uint64_t kLingerMs = 3000;

private:
  struct Entry;
  Entry* Find(const MpNetSystemAddress& address);  // lock held; keys past their linger go
  bool TryOpen(Entry& e, const uint8_t* data, size_t size, Verdict* verdict);  // lock held
  // The Expect()ed keys that open it bind to from; false when none does (lock held).
  bool TryExpected(const MpNetSystemAddress& from, const uint8_t* data, size_t size, uint64_t nowMs, Verdict* verdict);
  static uint64_t Key(const MpNetSystemAddress& a) { return uint64_t(a.ip) << 16 | a.port; }

  mutable std::mutex m_lock;
  // By address; addresses bound to one Expect()ed pair share its entry (one numbering for its key).
  std::unordered_map<uint64_t, std::shared_ptr<Entry>> m_byAddress;
  struct Expected
  {
    std::shared_ptr<Entry> entry;
    uint64_t untilMs = 0;
  };
  std::vector<Expected> m_expected;
  MpNetSealCounts m_counts;
  std::vector<uint8_t> m_opened = std::vector<uint8_t>(4096);
  size_t m_openedSize = 0;
};

// The peer's seal of a socket (the peer registers it while it is started), for the socket functions that
// see only the socket; null when none.
void MpNetSealRegister(int socket, MpNetSeal* seal);
void MpNetSealUnregister(int socket);
MpNetSeal* MpNetSealOfSocket(int socket);

// While one lives on a thread, what that thread sends goes plain (a raw punch datagram).
struct MpNetSealBypass
{
  MpNetSealBypass();
  ~MpNetSealBypass();
  MpNetSealBypass(const MpNetSealBypass&) = delete;
  MpNetSealBypass& operator=(const MpNetSealBypass&) = delete;
  static bool Active();
};
