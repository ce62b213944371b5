// MpNetPeer.h - the UDP peer under the game's peer layer: one ENet host with its own service thread.
// No other file calls ENet.
//
// A peer both connects out and accepts connections. Right after ENet's connect both sides send their
// 64-bit identity (MpNetWire.h); only then does the owner hear of the connection (identifier 16 on the
// side that connected, 19 on the side that accepted). Everything the owner receives waits in the
// peer's packet queue: application packets (first byte 134 and above) and one-byte packets of the
// identifiers below. The service thread answers the other side and keeps the connections alive while
// the owner is busy; it ends with the peer (Shutdown or the destructor).
//
// Every call may be made from any thread: one lock guards the host. Plug-ins (the punch-through client)
// are called on the service thread with that lock held and may call the peer back.
//
// A port that anyone may reach but only a few may use (a game's) bounds what strangers may cost it
// (MpNetLimits, Admit, Expect; MpNetAdmission.cpp).
//
// Sends only queue their packet in the host and wake the service thread, whose next pass puts all that
// is queued on the wire: a burst of sends (a message to every player of a lobby) goes out in one pass
// over the connections instead of one pass per send. Packets to one connection keep their order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
struct _ENetAddress;
struct MpNetDatagramBatch;
struct MpNetSealKeys;
struct MpNetSealCounts;
class MpNetSeal;
enum class MpNetSealMode;

// Identifiers of the packets the peer makes itself (first byte).
enum : uint8_t
{
  MP_ID_CONNECTION_REQUEST_ACCEPTED = 16,
  MP_ID_CONNECTION_ATTEMPT_FAILED = 17,
  MP_ID_NEW_INCOMING_CONNECTION = 19,
  MP_ID_NO_FREE_INCOMING_CONNECTIONS = 20,
  MP_ID_DISCONNECTION_NOTIFICATION = 21,
  MP_ID_CONNECTION_LOST = 22,
  MP_ID_NAT_TARGET_NOT_CONNECTED = 62,
  MP_ID_NAT_TARGET_UNRESPONSIVE = 63,
  MP_ID_NAT_CONNECTION_TO_TARGET_LOST = 64,
  MP_ID_NAT_ALREADY_IN_PROGRESS = 65,
  MP_ID_NAT_PUNCHTHROUGH_FAILED = 66,
  MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED = 67,
  MP_ID_USER_PACKET_ENUM = 134,
};

// Start results (names in MpBaseGetStartupResultName).
enum MpNetStartupResult
{
  MP_NET_STARTED = 0,
  MP_NET_ALREADY_STARTED = 1,
  MP_NET_INVALID_MAX_CONNECTIONS = 3,
  MP_NET_SOCKET_PORT_ALREADY_IN_USE = 5,
  MP_NET_SOCKET_FAILED_TO_BIND = 6,
  MP_NET_FAILED_TO_CREATE_NETWORK_THREAD = 9,
  MP_NET_STARTUP_OTHER_FAILURE = 11,
};

// Connect results (names in MpBaseGetConnectResultName).
enum MpNetConnectResult
{
  MP_NET_CONNECTION_ATTEMPT_STARTED = 0,
  MP_NET_INVALID_PARAMETER = 1,
  MP_NET_CANNOT_RESOLVE_DOMAIN_NAME = 2,
  MP_NET_ALREADY_CONNECTED_TO_ENDPOINT = 3,
  MP_NET_CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS = 4,
};

// Connection states (names in MpBaseGetConnectionStateName).
enum MpNetConnectionState
{
  MP_NET_IS_PENDING = 0,
  MP_NET_IS_CONNECTING = 1,
  MP_NET_IS_CONNECTED = 2,
  MP_NET_IS_DISCONNECTING = 3,
  MP_NET_IS_SILENTLY_DISCONNECTING = 4,
  MP_NET_IS_DISCONNECTED = 5,
  MP_NET_IS_NOT_CONNECTED = 6,
};

// A remote system's identity: 64-bit value and the slot it has on this peer.
struct MpNetGuid
{
  uint64_t g = ~uint64_t(0);
  uint16_t systemIndex = 0xFFFF;
  bool operator==(const MpNetGuid& o) const { return g == o.g; }
};
constexpr MpNetGuid MP_NET_UNASSIGNED_GUID{};

// An IPv4 address (network byte order) and port (host byte order).
struct MpNetSystemAddress
{
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const MpNetSystemAddress& o) const { return ip == o.ip && port == o.port; }
  bool operator<(const MpNetSystemAddress& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
};
constexpr MpNetSystemAddress MP_NET_UNASSIGNED_SYSTEM_ADDRESS{};

// "a.b.c.d" (no port) into buf; "a.b.c.d|port" with the port.
void MpNetAddressToText(const MpNetSystemAddress& address, bool withPort, char* buf, size_t size);
// Dotted IPv4 text and a port; false for anything else.
bool MpNetAddressFromText(const char* ip, uint16_t port, MpNetSystemAddress* out);
// The steady clock in milliseconds (the layer's time-outs).
uint64_t MpNetNowMs();
// The same clock in nanoseconds (arrival times of packets).
uint64_t MpNetNowNs();
// Decimal text of the 64-bit value.
void MpNetGuidToText(const MpNetGuid& guid, char* buf, size_t size);
// Reads the decimal text of a valid identity (neither 0 nor all ones); false for anything else.
bool MpNetGuidFromText(const char* text, MpNetGuid* out);

// One received packet. Release it with DeallocatePacket or hand it back with PushBackPacket.
// One message of a batch: its bytes and the connected systems (by identity) it goes to. The bytes are
// the sender's; the layer only reads them (MpBase sets the first byte's offset in place while it sends).
struct MpNetOutgoing
{
  uint8_t* data = nullptr;
  uint32_t length = 0;
  const uint64_t* identities = nullptr;
  size_t count = 0;
};

struct MpNetPacket
{
  MpNetSystemAddress systemAddress;
  MpNetGuid guid;
  uint32_t length = 0;
  uint8_t* data = nullptr;
  std::vector<uint8_t> bytes;  // owns data
  uint64_t arrivalNs = 0;      // steady clock (MpNetNowNs) when the service thread took it off the wire
  // Made by the layer (a connection event, a punch-through outcome), never a sender's bytes: an owner
  // takes a one-byte identifier as an event only when this is set.
  bool fromLayer = false;
};

class MpNetPeer;

// Hooks for a part that works inside the peer (the punch-through client). Called on the service thread
// with the peer's lock held.
class MpNetPlugin
{
public:
  virtual ~MpNetPlugin() = default;
  // A layer message (channel 1) from a connected system; true when it was the plug-in's.
  virtual bool OnLayerMessage(MpNetPeer& peer, const MpNetGuid& from, const uint8_t* data, size_t size) = 0;
  // A raw datagram that is not ENet's; true when it was the plug-in's.
  virtual bool OnRawDatagram(MpNetPeer& peer, const MpNetSystemAddress& from, const uint8_t* data, size_t size) = 0;
  // Every pass of the service thread (at least every 5 ms while a plug-in is attached).
  virtual void OnUpdate(MpNetPeer& peer) = 0;
  // A connection closed or was lost.
  virtual void OnClosedConnection(MpNetPeer& peer, const MpNetGuid& guid) {}
};

// A bucket of tokens: perSecond come back each second, at most burst are kept (full at first).
struct MpNetBucket
{
  double tokens = -1;
  uint64_t atMs = 0;
  bool Take(uint64_t nowMs, double perSecond, double burst, double amount = 1)
  {
    tokens = tokens < 0 ? burst : std::min(burst, tokens + double(nowMs - atMs) * perSecond / 1000.0);
    atMs = nowMs;
    if (tokens < amount)
      return false;
    tokens -= amount;
    return true;
  }
};

// Times of the peer (milliseconds); tests shorten them.
struct MpNetTimes
{
  uint32_t connectAttempts = 12;       // a connection attempt gives up after attempts x interval
  uint32_t connectIntervalMs = 500;
  uint32_t lostConnectionMs = 10000;   // an established connection that hears nothing this long is lost
};

// What one sender may cost a peer; each program sets its own (SetLimits, before Startup or at any
// time; a limit of 0 is none). Past a queue limit an unreliable packet is dropped and counted, and a
// connection whose reliable packets would pass it is closed (the owner hears 22).
struct MpNetLimits
{
  unsigned perAddress = 0;               // connections from one IPv4 address (both ENet's and ours)
  unsigned unidentified = 0;             // incoming connections whose identity has not come yet (when
                                         // all are held, one late or of a crowding address gives way)
  uint32_t maxMessageBytes = 2u << 20;   // the largest message sent or received (a match's snapshot: 1.3 MB)
  uint32_t queueBytesPerConnection = 0;  // the owner's queue: what one connection may have waiting
  uint32_t queuePacketsPerConnection = 0;
  uint32_t queueBytesTotal = 0;          // ... and all connections together
  uint32_t queuePacketsTotal = 0;
  // Strangers: for a port that anyone may reach but only a few may use (a game's, which the players
  // whose join the lobby vouches for connect to). A stranger is an incoming connection its owner has
  // not admitted (Admit, once it proved itself: the join's secret), and any address without an admitted
  // or outgoing connection. What strangers may cost is bounded; 0 leaves a rule out.
  bool expectedOnly = false;             // incoming connects only from addresses Expect()ed
  unsigned strangersPerAddress = 0;      // incoming connections not admitted, from one IPv4 address
  uint32_t strangerDatagramsPerSecond = 0;  // datagrams of one address, dropped before ENet reads them
  uint32_t strangerMessagesPerSecond = 0;   // messages of one stranger for the owner (bursts of twice)
  uint32_t strangerBytesPerSecond = 0;      // ... and their bytes
  uint32_t strangerMs = 0;               // a stranger not admitted this long after its connect is closed
};

// What the limits and the layer's checks refused since Startup.
struct MpNetRefusals
{
  uint64_t perAddress = 0;        // connections refused: too many from one address
  uint64_t unidentified = 0;      // connections refused: too many without an identity
  uint64_t unidentifiedGaveWay = 0;  // connections without an identity closed for a newcomer
  uint64_t identifierBytes = 0;   // connections closed: an application packet began with a layer identifier
  uint64_t droppedUnreliable = 0; // unreliable packets dropped: the owner's queue was full
  uint64_t closedBacklog = 0;     // connections closed: their reliable packets would overfill the queue
  uint64_t earlyDropped = 0;      // packets dropped that came before the identity
  uint64_t strangerDatagrams = 0; // datagrams of strangers dropped past their address's rate
  uint64_t strangerMessages = 0;  // messages of strangers dropped past their rate
  uint64_t strangerConnects = 0;  // connects refused: not expected, or one stranger per address
  uint64_t strangersClosed = 0;   // strangers closed: not admitted in time
  uint64_t plainConnects = 0;     // connects refused: unsealed while a match's keys are kept
};

class MpNetPeer
{
public:
  static MpNetPeer* Create();
  static void Destroy(MpNetPeer* peer);  // shuts down without waiting
  // Shuts the peer down and destroys it on a thread of its own: its connections are told goodbye, with
  // up to blockMs for the notifications there, and the caller never waits. A Startup on the port a
  // goodbye still holds cuts that goodbye short (what was sent has been flushed) and takes the port once
  // it is free.
  static void DestroyAfterGoodbye(MpNetPeer* peer, unsigned blockMs);
  // Waits up to seconds for the goodbyes under way; true when none is left.
  static bool WaitForGoodbyes(double seconds);
  // A goodbye under way ends its wait for the notifications (any thread).
  void HurryGoodbye();

  // Binds one IPv4 UDP socket on the port (0: the system chooses) of every address, or of bindIp, and
  // starts the service thread.
  MpNetStartupResult Startup(unsigned maxConnections, uint16_t port, const char* bindIp = nullptr);
  bool IsActive() const;
  void SetMaximumIncomingConnections(unsigned count);
  // For a host whose traffic is reliable messages (a lobby server): the window of unacknowledged data
  // of each connection made from now on stays open when its round trips vary. ENet's throttle narrows
  // it with every acknowledgement that comes later than the one before, down to one datagram: a crowd
  // logging in does that to hundreds of connections at once, and a new player's list of a thousand
  // players then crawls, a datagram a round trip, while every later message to it waits behind.
  void KeepWindowsOpen(bool open);
  // For a busy host (a lobby server): a reliable packet is sent again only once its acknowledgement is
  // at least this late. ENet resends after the round trip plus four times its variation, a few
  // milliseconds on a LAN or loopback: a server a moment late in reading its socket, where the
  // acknowledgements of a message to a thousand players wait, would send everything in flight again,
  // and the second copies with their acknowledgements would make it later still. 0: ENet's own time.
  void SetMinimumResendMs(uint32_t ms);
  // For a host that sends one message to many connections at once (a lobby server): the datagrams
  // each service call of its thread makes leave together in a few sendmmsg calls, and datagrams are
  // read 64 at a time (recvmmsg), instead of one system call each. A SendBatch (a message to a room)
  // then also puts its datagrams on the wire from the caller's thread before it returns, instead of
  // waking the service thread for them: on a host with one processor the relay leaves without the two
  // threads taking turns first. Off by default.
  void SendDatagramsTogether(bool together);
  void SetTimes(const MpNetTimes& times);
  MpNetTimes GetTimes() const;
  void SetLimits(const MpNetLimits& limits);
  MpNetLimits GetLimits() const;
  MpNetRefusals GetRefusals() const;
  // The owner's queue: packets and bytes waiting to be received.
  void GetQueued(size_t* packets, size_t* bytes) const;
  // The owner vouches for a connection (it proved itself): the strangers' rules no longer hold it.
  void Admit(const MpNetGuid& guid);
  // Incoming connects from that IPv4 address are taken for the next ms (MpNetLimits::expectedOnly).
  void Expect(uint32_t ip, uint32_t ms);
  // SendDatagramsTogether: the sendmmsg and recvmmsg calls its batch made, and whether ENet's sends were
  // seen to pass it by (the libenet calls its own socket functions: MpNetPeerParts.h).
  void GetBatchCounts(uint64_t* sendCalls, uint64_t* readCalls, bool* passedBy = nullptr) const;

  MpNetGuid GetMyGUID() const { return m_guid; }
  MpNetSystemAddress GetBoundAddress() const;
  // How many bytes of datagrams the socket's receive queue holds (the system caps what Startup asks:
  // 4 KiB a connection, at least 256 KiB, at most 8 MiB); 0 when not started.
  int GetReceiveQueueBytes() const;
  // The datagrams the host has sent and received since it started, and about how many reliable packets
  // it sent again because their acknowledgement was late or lost.
  void GetDatagramCounts(uint64_t* sent, uint64_t* received, uint64_t* resent = nullptr) const;
  // The address a connected system has, or the unassigned address; for the own identity the bound
  // address.
  MpNetSystemAddress GetSystemAddressFromGuid(const MpNetGuid& guid) const;
  MpNetGuid GetGuidFromSystemAddress(const MpNetSystemAddress& address) const;
  MpNetConnectionState GetConnectionState(const MpNetGuid& guid) const;
  unsigned GetNumberOfConnections() const;

  // Attempts connectAttempts x connectIntervalMs; the outcome arrives as 16 or 17.
  MpNetConnectResult Connect(const char* ip, uint16_t port);
  // Drops a connection attempt to that address without a packet; false when there was none.
  bool CancelConnectionAttempt(const MpNetSystemAddress& address);
  // Reliable (ordered) or unreliable on channel 0 to a connected system; false when it is not connected.
  bool Send(const uint8_t* data, uint32_t length, bool reliable, const MpNetGuid& to);
  // The same message to many connected systems (by identity): one copy of the bytes is shared by all
  // and the service thread is woken once. The number of systems it was queued for (those not connected
  // are left out).
  unsigned SendToMany(const uint8_t* data, uint32_t length, bool reliable, const uint64_t* identities, size_t count);
  // Many messages in their order (on channel 0, all reliable or all not), the number of sends queued.
  // What one system gets of them leaves in as few datagrams as the bytes fit: they are queued in
  // rounds of a few thousand datagrams, and each round goes out in one pass of the service thread (or,
  // SendDatagramsTogether, from the caller's thread at once), whose next pass also reads the socket
  // (acknowledgements, answers) before the next round is queued. The owner's thread thus waits for the
  // passes of a large batch.
  size_t SendBatch(const MpNetOutgoing* messages, size_t count, bool reliable);
  // A layer message (channel 1, reliable) to a connected system.
  bool SendLayerMessage(const uint8_t* data, uint32_t length, const MpNetGuid& to);
  // One UDP datagram from the peer's own socket to any address (hole punching).
  bool SendRawDatagram(const MpNetSystemAddress& to, const uint8_t* data, uint32_t length);

  // Sealing (MpNetSeal.h): every datagram to and from that address is sealed with these keys and must
  // open, from now on; endsWithConnection: they go a moment after this peer's connection with the
  // address ends (a lobby login's), else they stay until UnsealAddress or Shutdown (a join's, across
  // its reconnects). Install before the first datagram of the connection they guard.
  void SealAddress(const MpNetSystemAddress& address, const MpNetSealKeys& keys, MpNetSealMode mode,
                   bool endsWithConnection);
  // Keys for an address not known yet: the first datagram from an address without keys (or whose keys do
  // not open it) that opens with them binds them there (Always), for the next ms.
  void ExpectSealed(const MpNetSealKeys& keys, uint32_t ms);
  // The same with no time of their own: for the whole of a match, whose guest may come back from a new
  // address at any time of it (its router mapped it anew). They stay until EndKeptSealed or Shutdown: the
  // owner of the match's connection ends them with it. Meanwhile the peer is sealed only: it refuses every
  // unsealed connect, from any address (the match's players are all known, and their identities are public
  // in the lobby: a plain connect could claim one while its player is away).
  void KeepExpectingSealed(const MpNetSealKeys& keys);
  void EndKeptSealed();
  bool KeepsSealed() const;
  // The connection with that identity opened with keys kept for the match (false: none, or not with them).
  bool OpenedWithKeptKeys(const MpNetGuid& guid) const;
  void UnsealAddress(const MpNetSystemAddress& address);
  bool IsSealed(const MpNetSystemAddress& address) const;
  void GetSealCounts(MpNetSealCounts* counts) const;

  // Lobby hole-punching datagrams ("ZVLJ", MpNetWire.h) that reached this peer's socket.
  unsigned GetLobbyPunchesReceived() const { return m_lobbyPunchesReceived.load(); }

  MpNetPacket* Receive();
  // Waits up to timeoutMs for a packet to receive; true when one is there.
  bool WaitForPacket(int timeoutMs);
  void DeallocatePacket(MpNetPacket* packet);
  // Puts a received packet back: at the head it is the next one Receive gives.
  void PushBackPacket(MpNetPacket* packet, bool atHead);
  // For plug-ins: a packet made by the layer, queued for the owner.
  void QueuePacket(const MpNetGuid& guid, const MpNetSystemAddress& address, const uint8_t* data, size_t size);

  // Closes that connection (or attempt); with notify the other side hears 21, without it 22 later.
  void CloseConnection(const MpNetGuid& guid, bool notify);
  // Closes every connection, letting the notifications go out for up to blockMs, stops the service
  // thread and frees the socket. blockMs 0 drops the connections silently.
  void Shutdown(unsigned blockMs);

  void AttachPlugin(MpNetPlugin* plugin);
  void DetachPlugin(MpNetPlugin* plugin);

private:
  struct Connection;

  MpNetPeer();
  ~MpNetPeer();
  bool SendOnChannel(uint8_t channel, const uint8_t* data, uint32_t length, uint32_t flags, const MpNetGuid& to);
  void ServiceLoop();
  void WakeService();              // any thread; the next service pass sends what is queued
  void PutOnWire();                // lock held, SendDatagramsTogether: what is queued leaves now
  void Pump();                     // lock held
  void TendResends();              // lock held: the resend counts, and the minimum resend time
  void TendHalfOpen(uint64_t nowMs);  // lock held: incoming connects never verified go
  bool RefuseConnect(const _ENetAddress& from);  // lock held: a new connect past the limits
  // Lock held: with every place for an incoming connection without an identity taken, the one that
  // gives way to a newcomer from ip (IPv4, network order): the oldest whose identity is late, else the
  // oldest of the address holding two more than the newcomer's; none: the newcomer is refused.
  Connection* UnidentifiedGivingWay(uint32_t ip, uint64_t nowMs);
  int WaitMs() const;              // lock held: how long the service thread may wait for the socket
  bool SocketHasData() const;      // a datagram waits to be read
  void HandleEvent(void* event);   // lock held
  Connection* FindByGuid(uint64_t g) const;            // lock held
  Connection* FindByAddress(const MpNetSystemAddress& a) const;  // lock held
  void RemoveConnection(_ENetPeer* peer);              // lock held
  void QueueIdentifier(uint8_t id, const Connection& c);  // lock held
  void ApplyLimits();                                    // lock held: the host's share of the limits
  // Lock held: a received application packet into the owner's queue within the limits; false when the
  // connection must be closed for it.
  bool QueueReceived(Connection& c, MpNetPacket* p, bool reliable);
  void Unqueued(const MpNetPacket* p);                   // lock held: it left the owner's queue
  void CloseForFault(Connection& c, const char* why);    // lock held: the owner hears 22
  static int InterceptStatic(_ENetHost* host, _ENetEvent* event);
  bool StrangerRules() const;                            // lock held: a stranger rule is set
  bool IsStranger(const Connection& c) const;            // lock held
  // Lock held: whether a datagram from that address may go on to ENet (false: dropped, counted).
  bool AdmitDatagram(const _ENetAddress& from, uint64_t nowMs);
  // Lock held: whether a stranger's message may go to the owner's queue (false: dropped, counted).
  bool AdmitStrangerMessage(Connection& c, size_t bytes, uint64_t nowMs);
  void TendStrangers(uint64_t nowMs);                    // lock held: late strangers go, the summary lines
  // Lock held: an unsealed connect while the match's keys are kept, dropped before ENet reads it (counted).
  void RefusePlainConnect(const _ENetAddress& from);

  mutable std::recursive_mutex m_lock;
  _ENetHost* m_host = nullptr;
  int m_socket = -1;
  MpNetGuid m_guid;
  MpNetTimes m_times;
  MpNetLimits m_limits;
  MpNetRefusals m_refusals;
  // The owner's queue by connection identity (packets, bytes), and in all.
  std::unordered_map<uint64_t, std::pair<size_t, size_t>> m_queuedBy;
  size_t m_queuedBytes = 0;
  unsigned m_maxIncoming = 0;
  std::map<_ENetPeer*, std::unique_ptr<Connection>> m_connections;
  // The connections whose identity has come, by that identity (an index into m_connections).
  std::unordered_map<uint64_t, Connection*> m_byIdentity;
  std::deque<MpNetPacket*> m_queue;
  std::condition_variable_any m_queued;    // a packet was queued for the owner
  bool m_keepWindowsOpen = false;
  uint32_t m_minimumResendMs = 0;
  std::unique_ptr<MpNetSeal> m_seal;           // keys by address (its own lock; registered by socket)
  std::unique_ptr<MpNetDatagramBatch> m_batch;  // SendDatagramsTogether: the service thread's sends and reads
  // Resends: ENet counts a connection's in its packetsLost, which it clears every few seconds; each
  // pass adds what the counts grew by since the pass before.
  std::vector<uint32_t> m_lostSeen;        // by ENet peer slot
  std::vector<uint64_t> m_halfOpenSince;   // by ENet peer slot: when an unverified connect came (ms)
  uint64_t m_lastHalfOpenMs = 0;           // TendHalfOpen's last look
  uint64_t m_resent = 0;
  uint64_t m_lastTendNs = 0;
  uint64_t m_sendRounds = 0;               // SendBatch's rounds (lock held)
  uint64_t m_passes = 0;                   // the service thread's passes done (lock held)
  mutable size_t m_lastBusyPeer = 0;       // WaitMs: the ENet peer slot it last found busy (lock held)
  std::condition_variable_any m_passed;    // a pass is done
  std::vector<MpNetPlugin*> m_plugins;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_hurry{false};  // a goodbye in the background ends its wait
  std::atomic<uint16_t> m_boundPort{0};  // while started
  int m_wakeFd = -1;                       // the service thread waits on it beside the socket
  std::atomic<bool> m_wakeAsked{false};    // a wake-up is written and its pass has not begun
  std::atomic<unsigned> m_lobbyPunchesReceived{0};
  // Strangers (lock held): the datagram budgets of their addresses, the addresses expected until when,
  // and the refusals the last summary line told of.
  std::unordered_map<uint32_t, MpNetBucket> m_strangerDatagrams;
  std::unordered_map<uint32_t, uint64_t> m_expected;
  MpNetRefusals m_strangersLogged;
  uint32_t m_loudestStranger = 0;          // the address of the last stranger datagram dropped
  uint64_t m_lastStrangerLineMs = 0;
  uint64_t m_lastTendStrangersMs = 0;
  uint32_t m_lastPlainConnect = 0;         // the address of the last unsealed connect refused
  uint64_t m_plainConnectsLogged = 0;      // ... the refusals the last line told of, and when
  uint64_t m_lastPlainLineMs = 0;
  uint64_t m_batchSentBefore = 0;          // ENet's datagrams sent before the pass (the batch's check)
  bool m_batchPassedBy = false;
  // The peer whose host the service call on this thread is running (for the intercept hook, which gets
  // only the ENet host).
  static thread_local MpNetPeer* s_servicing;
};
