// MpNetPeer.cpp - the ENet host, its service thread, the identity handshake and the packet queue. What
// one sender may cost it is MpNetAdmission.cpp's; the datagram batch is MpNetBatch_Linux.cpp's.
#include "MpNetPeerParts.h"
#include "MpNetSeal.h"

#include "EngDebug.h"
#include "MpNetWire.h"

#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
// The data of a disconnect that the other side asked for; a time-out disconnects with 0.
constexpr enet_uint32 kCloseNotified = 0x5A56;
constexpr enet_uint8 kAppChannel = 0;
constexpr enet_uint8 kLayerChannel = 1;
// The service thread's wait: short while ENet has something timed to do (a packet to resend or to send
// once the window opens, an acknowledgement, a connection coming or going, a handshake, a plug-in's
// update); when every connection is quiet, until the first of them is due its keep-alive ping (at most
// kQuietWaitMs). Sends and arriving datagrams wake it at once either way. A host of many connections
// thus wakes when one of them needs it, not every few milliseconds for each of them.
constexpr int kServiceWaitMs = 5;
constexpr int kQuietWaitMs = 500;
// Application packets held for a connection whose identity has not come (its handshake was lost and
// is on its way again): reliable ones only, and this few.
constexpr size_t kEarlyPackets = 4;

uint64_t NewIdentity()
{
  std::random_device device;
  std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^ MpNetNowMs());
  uint64_t g = 0;
  while (!MpWireIsIdentityOk(g))
    g = gen();
  return g;
}

void InitialiseEnetOnce()
{
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0)
      DebugError(ENG_FN, "Could not initialise ENet.");
  });
}
}  // namespace

void MpNetAddressToText(const MpNetSystemAddress& address, bool withPort, char* buf, size_t size)
{
  if (!buf || size == 0)
    return;
  in_addr a;
  a.s_addr = address.ip;
  char ip[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &a, ip, sizeof(ip));
  if (withPort)
    snprintf(buf, size, "%s|%u", ip, unsigned(address.port));
  else
    snprintf(buf, size, "%s", ip);
}

bool MpNetAddressFromText(const char* ip, uint16_t port, MpNetSystemAddress* out)
{
  in_addr a;
  if (!ip || !out || inet_pton(AF_INET, ip, &a) != 1)
    return false;
  out->ip = a.s_addr;
  out->port = port;
  return true;
}

uint64_t MpNetNowMs()
{
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t MpNetNowNs()
{
  using namespace std::chrono;
  return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

void MpNetGuidToText(const MpNetGuid& guid, char* buf, size_t size)
{
  if (buf && size)
    snprintf(buf, size, "%" PRIu64, guid.g);
}

bool MpNetGuidFromText(const char* text, MpNetGuid* out)
{
  if (!text || !out || !*text || strlen(text) > 20)
    return false;
  uint64_t value = 0;
  for (const char* c = text; *c; ++c)
  {
    if (*c < '0' || *c > '9')
      return false;
    const uint64_t digit = uint64_t(*c - '0');
    if (value > (~uint64_t(0) - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  if (value == 0 || value == ~uint64_t(0))
    return false;
  out->g = value;
  out->systemIndex = 0xFFFF;
  return true;
}

thread_local MpNetPeer* MpNetPeer::s_servicing = nullptr;

MpNetPeer* MpNetPeer::Create() { return new MpNetPeer(); }

void MpNetPeer::Destroy(MpNetPeer* peer) { delete peer; }

namespace
{
// The peers saying goodbye on threads of their own, with the ports they hold.
struct Goodbyes
{
  struct Entry
  {
    MpNetPeer* peer;  // until it is shut down
    uint16_t port;
    std::thread thread;
    bool done = false;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::list<Entry> entries;  // under lock

  // Joins the finished ones (their work is over: the join is immediate). Under lock.
  void ReapLocked()
  {
    for (auto it = entries.begin(); it != entries.end();)
      if (it->done)
      {
        it->thread.join();
        it = entries.erase(it);
      }
      else
        ++it;
  }
  bool AllDoneLocked() const
  {
    return std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.done; });
  }
  // At the program's end the goodbyes under way get their time (they are bounded).
  ~Goodbyes()
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(3), [this] { return AllDoneLocked(); });
    for (Entry& e : entries)
      if (e.done)
        e.thread.join();
      else
        e.thread.detach();
  }
};

Goodbyes& TheGoodbyes()
{
  static Goodbyes goodbyes;
  return goodbyes;
}

// Before a socket is bound to port: a goodbye that still holds it ends its wait, and its end is waited
// for (a few milliseconds: it flushes and closes).
void FreePortOfGoodbyes(uint16_t port)
{
  if (port == 0)
    return;
  Goodbyes& goodbyes = TheGoodbyes();
  std::unique_lock<std::mutex> hold(goodbyes.lock);
  auto holding = [&] {
    for (const Goodbyes::Entry& e : goodbyes.entries)
      if (!e.done && e.port == port)
        return true;
    return false;
  };
  if (!holding())
    return;
  for (Goodbyes::Entry& e : goodbyes.entries)
    if (!e.done && e.port == port && e.peer)
      e.peer->HurryGoodbye();
  goodbyes.changed.wait_for(hold, std::chrono::seconds(2), [&] { return !holding(); });
}
}  // namespace

void MpNetPeer::HurryGoodbye() { m_hurry = true; }

void MpNetPeer::DestroyAfterGoodbye(MpNetPeer* peer, unsigned blockMs)
{
  if (!peer)
    return;
  if (peer->GetNumberOfConnections() == 0)
  {
    // Nobody to tell: the port is freed at once, as the caller may expect.
    peer->Shutdown(0);
    Destroy(peer);
    return;
  }
  const uint16_t port = peer->m_boundPort.load();  // the lock the service thread holds is not taken
  Goodbyes& goodbyes = TheGoodbyes();
  std::lock_guard<std::mutex> hold(goodbyes.lock);
  goodbyes.ReapLocked();
  goodbyes.entries.push_back({peer, port, std::thread(), false});
  Goodbyes::Entry* entry = &goodbyes.entries.back();  // a list: the address stays
  entry->thread = std::thread([peer, blockMs, entry] {
    peer->Shutdown(blockMs);
    Goodbyes& g = TheGoodbyes();
    {
      std::lock_guard<std::mutex> shut(g.lock);
      entry->peer = nullptr;  // no one hurries it any more
    }
    Destroy(peer);
    std::lock_guard<std::mutex> finished(g.lock);
    entry->done = true;
    g.changed.notify_all();
  });
}

bool MpNetPeer::WaitForGoodbyes(double seconds)
{
  Goodbyes& goodbyes = TheGoodbyes();
  std::unique_lock<std::mutex> hold(goodbyes.lock);
  const bool all = goodbyes.changed.wait_for(hold, std::chrono::duration<double>(seconds),
                                             [&] { return goodbyes.AllDoneLocked(); });
  goodbyes.ReapLocked();
  return all;
}

MpNetPeer::MpNetPeer() : m_seal(std::make_unique<MpNetSeal>()) { m_guid.g = NewIdentity(); }

MpNetPeer::~MpNetPeer()
{
  Shutdown(0);
  for (MpNetPacket* p : m_queue)
    delete p;
}

MpNetStartupResult MpNetPeer::Startup(unsigned maxConnections, uint16_t port, const char* bindIp)
{
  MpNetSystemAddress local{ENET_HOST_ANY, port};
  if (bindIp && bindIp[0] && !MpNetAddressFromText(bindIp, port, &local))
    return MP_NET_SOCKET_FAILED_TO_BIND;
  FreePortOfGoodbyes(port);
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_host)
    return MP_NET_ALREADY_STARTED;
  if (maxConnections == 0 || maxConnections > ENET_PROTOCOL_MAXIMUM_PEER_ID)
    return MP_NET_INVALID_MAX_CONNECTIONS;
  InitialiseEnetOnce();
  ENetAddress address = MpNetToEnet(local);
  m_host = enet_host_create(&address, maxConnections, 2, 0, 0);
  if (!m_host)
  {
    // ENet does not say why: a socket of our own asks the system whether the port is taken.
    int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = local.ip;
    int err = (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0) ? errno : 0;
    if (probe >= 0)
      close(probe);
    return err == EADDRINUSE ? MP_NET_SOCKET_PORT_ALREADY_IN_USE : MP_NET_SOCKET_FAILED_TO_BIND;
  }
  // A lobby's burst (a message to every player, and every player's acknowledgement coming back at once)
  // must fit in the socket's queues: ENet's own 256 KiB hold a few hundred datagrams. On the sending
  // side a datagram counts until its receiver has read it, and one that does not fit is lost. The
  // system caps both (net.core.rmem_max, wmem_max) unless the program may lift the caps
  // (CAP_NET_ADMIN).
  const int buffer = int(std::clamp<size_t>(size_t(maxConnections) * 4096, ENET_HOST_RECEIVE_BUFFER_SIZE, 8u << 20));
  for (const auto& [forced, capped] : {std::pair{SO_RCVBUFFORCE, SO_RCVBUF}, std::pair{SO_SNDBUFFORCE, SO_SNDBUF}})
    if (setsockopt(m_host->socket, SOL_SOCKET, forced, &buffer, sizeof(buffer)) != 0)
      setsockopt(m_host->socket, SOL_SOCKET, capped, &buffer, sizeof(buffer));
  m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wakeFd < 0)
  {
    enet_host_destroy(m_host);
    m_host = nullptr;
    return MP_NET_FAILED_TO_CREATE_NETWORK_THREAD;
  }
  m_socket = m_host->socket;
  // A sealed datagram is MP_NET_SEAL_OVERHEAD longer than ENet's: ENet's own stay that much smaller so
  // that the sealed ones keep to ENet's size (both sides propose it in their connect).
  m_host->mtu = ENET_HOST_DEFAULT_MTU - MP_NET_SEAL_OVERHEAD;
  MpNetSealRegister(m_socket, m_seal.get());
  m_lostSeen.clear();
  m_resent = 0;
  m_host->intercept = &MpNetPeer::InterceptStatic;
  m_maxIncoming = maxConnections;
  m_refusals = {};
  m_strangersLogged = {};
  m_strangerDatagrams.clear();
  m_batchPassedBy = false;
  m_halfOpenSince.assign(m_host->peerCount, 0);
  ApplyLimits();
  m_stop = false;
  try
  {
    m_thread = std::thread(&MpNetPeer::ServiceLoop, this);
  }
  catch (...)
  {
    enet_host_destroy(m_host);
    m_host = nullptr;
    close(m_wakeFd);
    m_wakeFd = -1;
    return MP_NET_FAILED_TO_CREATE_NETWORK_THREAD;
  }
  m_boundPort = GetBoundAddress().port;
  return MP_NET_STARTED;
}

bool MpNetPeer::IsActive() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_host != nullptr;
}

void MpNetPeer::SetMaximumIncomingConnections(unsigned count)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_maxIncoming = count;
}

void MpNetPeer::KeepWindowsOpen(bool open)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_keepWindowsOpen = open;
}

void MpNetPeer::SendDatagramsTogether(bool together)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (together && !m_batch)
    m_batch = std::make_unique<MpNetDatagramBatch>();
  else if (!together)
    m_batch.reset();
}

void MpNetPeer::GetBatchCounts(uint64_t* sendCalls, uint64_t* readCalls, bool* passedBy) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  *sendCalls = m_batch ? m_batch->sendCalls : 0;
  *readCalls = m_batch ? m_batch->readCalls : 0;
  if (passedBy)
    *passedBy = m_batchPassedBy;
}

void MpNetPeer::SetMinimumResendMs(uint32_t ms)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_minimumResendMs = ms;
}

void MpNetPeer::SetTimes(const MpNetTimes& times)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_times = times;
}

MpNetTimes MpNetPeer::GetTimes() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_times;
}


MpNetSystemAddress MpNetPeer::GetBoundAddress() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host)
    return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  ENetAddress a;
  if (enet_socket_get_address(m_host->socket, &a) != 0)
    return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  return MpNetFromEnet(a);
}

int MpNetPeer::GetReceiveQueueBytes() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  int bytes = 0;
  socklen_t size = sizeof(bytes);
  if (!m_host || getsockopt(m_host->socket, SOL_SOCKET, SO_RCVBUF, &bytes, &size) != 0)
    return 0;
  return bytes / 2;  // the system doubles what it grants, for its own bookkeeping
}

void MpNetPeer::GetDatagramCounts(uint64_t* sent, uint64_t* received, uint64_t* resent) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  *sent = m_host ? m_host->totalSentPackets : 0;
  *received = m_host ? m_host->totalReceivedPackets : 0;
  if (resent)
    *resent = m_resent;
}

MpNetPeer::Connection* MpNetPeer::FindByGuid(uint64_t g) const
{
  const auto it = m_byIdentity.find(g);
  return it == m_byIdentity.end() ? nullptr : it->second;
}

MpNetPeer::Connection* MpNetPeer::FindByAddress(const MpNetSystemAddress& a) const
{
  for (auto& [peer, c] : m_connections)
    if (c->address == a)
      return c.get();
  return nullptr;
}

MpNetSystemAddress MpNetPeer::GetSystemAddressFromGuid(const MpNetGuid& guid) const
{
  if (guid.g == m_guid.g)
    return GetBoundAddress();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Connection* c = FindByGuid(guid.g);
  return c ? c->address : MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
}

MpNetGuid MpNetPeer::GetGuidFromSystemAddress(const MpNetSystemAddress& address) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Connection* c = FindByAddress(address);
  return (c && c->helloDone) ? c->guid : MP_NET_UNASSIGNED_GUID;
}

MpNetConnectionState MpNetPeer::GetConnectionState(const MpNetGuid& guid) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host)
    return MP_NET_IS_NOT_CONNECTED;
  Connection* c = FindByGuid(guid.g);
  if (!c)
    return MP_NET_IS_NOT_CONNECTED;
  if (c->peer->state == ENET_PEER_STATE_DISCONNECT_LATER || c->peer->state == ENET_PEER_STATE_DISCONNECTING)
    return MP_NET_IS_DISCONNECTING;
  return MP_NET_IS_CONNECTED;
}

unsigned MpNetPeer::GetNumberOfConnections() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  unsigned n = 0;
  for (auto& [peer, c] : m_connections)
    n += c->helloDone ? 1 : 0;
  return n;
}

MpNetConnectResult MpNetPeer::Connect(const char* ip, uint16_t port)
{
  MpNetSystemAddress address;
  if (!ip || port == 0)
    return MP_NET_INVALID_PARAMETER;
  if (!MpNetAddressFromText(ip, port, &address))
    return MP_NET_CANNOT_RESOLVE_DOMAIN_NAME;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host)
    return MP_NET_INVALID_PARAMETER;
  if (Connection* c = FindByAddress(address))
    return c->helloDone ? MP_NET_ALREADY_CONNECTED_TO_ENDPOINT : MP_NET_CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
  m_seal->DropEnded(address);
  ENetAddress e = MpNetToEnet(address);
  ENetPeer* peer = enet_host_connect(m_host, &e, 2, 0);
  if (!peer)
    return MP_NET_INVALID_PARAMETER;  // no free slot
  uint32_t total = m_times.connectAttempts * m_times.connectIntervalMs;
  enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, total, total);
  auto c = std::make_unique<Connection>();
  c->peer = peer;
  c->address = address;
  c->outgoing = true;
  c->helloDeadline = MpNetNowMs() + total;
  m_connections[peer] = std::move(c);
  WakeService();
  return MP_NET_CONNECTION_ATTEMPT_STARTED;
}

bool MpNetPeer::CancelConnectionAttempt(const MpNetSystemAddress& address)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Connection* c = FindByAddress(address);
  if (!c || c->helloDone)
    return false;
  ENetPeer* peer = c->peer;
  RemoveConnection(peer);
  enet_peer_reset(peer);
  return true;
}

bool MpNetPeer::SendOnChannel(uint8_t channel, const uint8_t* data, uint32_t length, uint32_t flags,
                              const MpNetGuid& to)
{
  if (!data || length == 0)
    return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Connection* c = m_host ? FindByGuid(to.g) : nullptr;
  if (!c)
    return false;
  ENetPacket* packet = enet_packet_create(data, length, flags);
  if (!packet)
    return false;
  if (enet_peer_send(c->peer, channel, packet) != 0)
  {
    enet_packet_destroy(packet);
    return false;
  }
  WakeService();
  return true;
}

bool MpNetPeer::Send(const uint8_t* data, uint32_t length, bool reliable, const MpNetGuid& to)
{
  return SendOnChannel(kAppChannel, data, length, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED,
                       to);
}

unsigned MpNetPeer::SendToMany(const uint8_t* data, uint32_t length, bool reliable, const uint64_t* identities,
                               size_t count)
{
  const MpNetOutgoing message{const_cast<uint8_t*>(data), length, identities, count};  // only read
  return unsigned(SendBatch(&message, 1, reliable));
}

size_t MpNetPeer::SendBatch(const MpNetOutgoing* messages, size_t count, bool reliable)
{
  // A round is what one pass sends: about four thousand datagrams, a datagram or two each for a few
  // thousand systems. Meanwhile nothing reads the socket, whose queue must hold what comes back. The
  // round is counted in datagrams, not sends: a crowd's joined notices to a room of two thousand are
  // tens of thousands of sends, but one datagram for each player when they go in one round (counted
  // in sends, each round held two notices, and each player got a datagram for every two).
  constexpr size_t kRoundDatagrams = 4096;
  // What a datagram carries of the messages (the smallest MTU ENet agrees on, less its headers), and
  // what each message adds to its bytes (a command's header).
  constexpr size_t kDatagramBytes = 1200;
  constexpr size_t kCommandBytes = 12;
  // The wait for the pass of a round; the next round goes out after it in any case.
  constexpr auto kPassWait = std::chrono::milliseconds(50);
  const bool onServiceThread = std::this_thread::get_id() == m_thread.get_id();
  size_t queued = 0;
  size_t next = 0;
  std::unique_lock<std::recursive_mutex> guard(m_lock);
  while (m_host && next < count)
  {
    const uint64_t round = ++m_sendRounds;
    size_t sends = 0, datagrams = 0;
    for (; next < count && datagrams < kRoundDatagrams; ++next)
    {
      const MpNetOutgoing& m = messages[next];
      if (!m.data || m.length == 0 || !m.identities || m.count == 0)
        continue;
      // ENet counts the references of a packet: every connection's queue holds the one copy, which
      // goes when the last of them has sent (and, when reliable, seen acknowledged) it.
      ENetPacket* packet =
        enet_packet_create(m.data, m.length, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
      if (!packet)
        continue;
      for (size_t i = 0; i < m.count; ++i)
      {
        Connection* c = FindByGuid(m.identities[i]);
        if (!c || enet_peer_send(c->peer, kAppChannel, packet) != 0)
          continue;
        ++sends;
        if (c->sendRound != round)
        {
          c->sendRound = round;
          c->roundBytes = 0;
          ++datagrams;
        }
        c->roundBytes += m.length + kCommandBytes;
        for (; c->roundBytes > kDatagramBytes; c->roundBytes -= kDatagramBytes)
          ++datagrams;
      }
      if (packet->referenceCount == 0)
        enet_packet_destroy(packet);
    }
    queued += sends;
    if (sends == 0)
      continue;
    if (m_batch && !onServiceThread)
      PutOnWire();
    WakeService();
    if (next < count && !onServiceThread)
    {
      const uint64_t pass = m_passes;
      m_passed.wait_for(guard, kPassWait, [&] { return m_passes != pass || !m_host; });
    }
  }
  return queued;
}

void MpNetPeer::PutOnWire()
{
  // The service thread's batch is free here: a pass holds the lock from its first send to its last
  // flush. The acknowledgements are read by the service thread, which the sender wakes.
  MpNetDatagramBatch* const outer = MpNetThreadBatch();
  m_batch->socket = m_socket;
  MpNetSetThreadBatch(m_batch.get());
  enet_host_flush(m_host);
  m_batch->Flush();
  MpNetSetThreadBatch(outer);
}

bool MpNetPeer::SendLayerMessage(const uint8_t* data, uint32_t length, const MpNetGuid& to)
{
  return SendOnChannel(kLayerChannel, data, length, ENET_PACKET_FLAG_RELIABLE, to);
}

bool MpNetPeer::SendRawDatagram(const MpNetSystemAddress& to, const uint8_t* data, uint32_t length)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host || !data || length == 0 || to.ip == 0 || to.port == 0)
    return false;
  ENetAddress e = MpNetToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = length;
  MpNetSealBypass plain;  // a punch goes as it is, to addresses with keys too
  return enet_socket_send(m_host->socket, &e, &buffer, 1) == int(length);
}

MpNetPacket* MpNetPeer::Receive()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_queue.empty())
    return nullptr;
  MpNetPacket* p = m_queue.front();
  m_queue.pop_front();
  Unqueued(p);
  return p;
}

bool MpNetPeer::WaitForPacket(int timeoutMs)
{
  std::unique_lock<std::recursive_mutex> guard(m_lock);
  return m_queued.wait_for(guard, std::chrono::milliseconds(std::max(0, timeoutMs)),
                           [this] { return !m_queue.empty(); });
}

void MpNetPeer::DeallocatePacket(MpNetPacket* packet) { delete packet; }

void MpNetPeer::PushBackPacket(MpNetPacket* packet, bool atHead)
{
  if (!packet)
    return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!packet->fromLayer)
  {
    // Back in the queue, it counts again for its connection (never refused: the owner took it once).
    auto& mine = m_queuedBy[packet->guid.g];
    mine.first += 1;
    mine.second += packet->length;
    m_queuedBytes += packet->length;
  }
  if (atHead)
    m_queue.push_front(packet);
  else
    m_queue.push_back(packet);
}

void MpNetPeer::QueuePacket(const MpNetGuid& guid, const MpNetSystemAddress& address, const uint8_t* data,
                            size_t size)
{
  auto* p = new MpNetPacket;
  p->guid = guid;
  p->systemAddress = address;
  p->bytes.assign(data, data + size);
  p->data = p->bytes.data();
  p->length = uint32_t(size);
  p->fromLayer = true;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_queue.push_back(p);
  m_queued.notify_all();
}

void MpNetPeer::QueueIdentifier(uint8_t id, const Connection& c) { QueuePacket(c.guid, c.address, &id, 1); }

void MpNetPeer::RemoveConnection(ENetPeer* peer)
{
  auto it = m_connections.find(peer);
  if (it == m_connections.end())
    return;
  for (MpNetPacket* p : it->second->early)
    delete p;
  MpNetGuid guid = it->second->guid;
  bool known = it->second->helloDone;
  m_seal->ConnectionEnded(it->second->address);
  if (known)
    m_byIdentity.erase(guid.g);
  m_connections.erase(it);
  if (known)
    for (MpNetPlugin* plugin : m_plugins)
      plugin->OnClosedConnection(*this, guid);
}

void MpNetPeer::CloseConnection(const MpNetGuid& guid, bool notify)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Connection* c = m_host ? FindByGuid(guid.g) : nullptr;
  if (!c)
    return;
  ENetPeer* peer = c->peer;
  RemoveConnection(peer);
  if (notify)
  {
    // Messages queued for it (a server's last word, such as a LOGOUT) go out before the notice:
    // enet_peer_disconnect would drop them with the queues.
    enet_peer_disconnect_later(peer, kCloseNotified);
    WakeService();
  }
  else
  {
    enet_host_flush(m_host);  // what was sent to it before goes out; the reset drops the queues
    enet_peer_reset(peer);
  }
}

void MpNetPeer::Shutdown(unsigned blockMs)
{
  if (m_thread.joinable())
  {
    m_stop = true;
    WakeService();
    m_thread.join();
  }
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host)
    return;
  // Sends the service thread has not yet put on the wire go out, also when nobody is told goodbye.
  enet_host_flush(m_host);
  if (blockMs > 0)
  {
    // The goodbye waits until what was sent has arrived: a goodbye that came with it would make the
    // other side drop what it had not yet handed to its owner (a game's last LOGOUT).
    size_t open = 0;
    for (auto& [peer, c] : m_connections)
      if (c->transportUp)
      {
        enet_peer_disconnect_later(peer, kCloseNotified);
        ++open;
      }
    uint64_t end = MpNetNowMs() + blockMs;
    s_servicing = nullptr;  // the owner has stopped listening: nothing more is queued
    while (open > 0 && MpNetNowMs() < end && !m_hurry.load())
    {
      ENetEvent event;
      int r = enet_host_service(m_host, &event, 10);
      if (r < 0)
        break;
      if (r > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
        --open;
      if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(event.packet);
    }
  }
  while (!m_connections.empty())
    RemoveConnection(m_connections.begin()->first);
  enet_host_destroy(m_host);
  m_host = nullptr;
  MpNetSealUnregister(m_socket);
  m_seal->Clear();
  m_boundPort = 0;
  m_socket = -1;
  close(m_wakeFd);
  m_wakeFd = -1;
  m_wakeAsked = false;
}

void MpNetPeer::SealAddress(const MpNetSystemAddress& address, const MpNetSealKeys& keys, MpNetSealMode mode,
                            bool endsWithConnection)
{
  m_seal->Install(address, keys, mode, endsWithConnection);
}

void MpNetPeer::ExpectSealed(const MpNetSealKeys& keys, uint32_t ms) { m_seal->Expect(keys, MpNetNowMs() + ms); }

void MpNetPeer::KeepExpectingSealed(const MpNetSealKeys& keys) { m_seal->Expect(keys, MpNetSeal::kKept); }

void MpNetPeer::EndKeptSealed() { m_seal->EndKept(); }

bool MpNetPeer::KeepsSealed() const { return m_seal->KeepsAny(); }

bool MpNetPeer::OpenedWithKeptKeys(const MpNetGuid& guid) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const Connection* c = FindByGuid(guid.g);
  return c && m_seal->OpenedWithKept(c->address);
}

void MpNetPeer::UnsealAddress(const MpNetSystemAddress& address) { m_seal->Remove(address); }

bool MpNetPeer::IsSealed(const MpNetSystemAddress& address) const { return m_seal->Has(address); }

void MpNetPeer::GetSealCounts(MpNetSealCounts* counts) const { *counts = m_seal->Counts(); }

void MpNetPeer::AttachPlugin(MpNetPlugin* plugin)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (plugin && std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end())
    m_plugins.push_back(plugin);
}

void MpNetPeer::DetachPlugin(MpNetPlugin* plugin)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
}

void MpNetPeer::WakeService()
{
  if (m_wakeAsked.exchange(true))
    return;  // a wake-up is on its way and the pass it starts has not yet taken the lock
  const uint64_t one = 1;
  if (write(m_wakeFd, &one, sizeof(one)) != ssize_t(sizeof(one)) && errno != EAGAIN)
    DebugError(ENG_FN, "Could not wake the network thread.");
}

void MpNetPeer::ServiceLoop()
{
  pollfd waits[2] = {{m_socket, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
  while (!m_stop)
  {
    // Cleared before the pass takes the lock: what was queued before is sent by this pass, and a send
    // after it wakes the thread again.
    m_wakeAsked = false;
    uint64_t count = 0;
    if (read(m_wakeFd, &count, sizeof(count)) < 0 && errno != EAGAIN)
      DebugError(ENG_FN, "Could not read the network thread's wake-up.");
    int waitMs = 0;
    {
      std::lock_guard<std::recursive_mutex> guard(m_lock);
      Pump();
      // Else events, or datagrams read together, are left for the next pass.
      if (m_host && enet_list_empty(&m_host->dispatchQueue) && !(m_batch && m_batch->Unread()))
        waitMs = WaitMs();
    }
    // Wait for the socket or a wake-up without the lock, so that the owner's calls go through meanwhile.
    poll(waits, 2, waitMs);
  }
}

bool MpNetPeer::SocketHasData() const
{
  pollfd socket = {m_socket, POLLIN, 0};
  return poll(&socket, 1, 0) > 0;
}

int MpNetPeer::WaitMs() const
{
  if (!m_host || !m_plugins.empty() || m_connections.size() != m_byIdentity.size())
    return kServiceWaitMs;  // a plug-in, or a handshake under way
  const enet_uint32 now = enet_time_get();
  enet_uint32 wait = kQuietWaitMs;
  // The look starts at the connection that was busy the last time: on a busy host one usually still
  // is, and the answer comes without a look at every connection (a lobby's two thousand, every pass).
  const size_t count = m_host->peerCount;
  const size_t from = m_lastBusyPeer < count ? m_lastBusyPeer : 0;
  for (size_t k = 0; k < count; ++k)
  {
    const size_t i = from + k < count ? from + k : from + k - count;
    ENetPeer& peer = m_host->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED)
      continue;
    if (peer.state != ENET_PEER_STATE_CONNECTED || !enet_list_empty(&peer.sentReliableCommands) ||
        !enet_list_empty(&peer.outgoingCommands) || !enet_list_empty(&peer.acknowledgements))
    {
      m_lastBusyPeer = i;
      return kServiceWaitMs;
    }
    // ENet pings a connection it has heard nothing from for its ping interval.
    const enet_uint32 heard = now - peer.lastReceiveTime < 86400000 ? now - peer.lastReceiveTime : 0;
    wait = std::min(wait, heard >= peer.pingInterval ? 0 : peer.pingInterval - heard);
  }
  return std::max(int(wait), kServiceWaitMs);
}

void MpNetPeer::Pump()
{
  if (!m_host)
    return;
  TendResends();
  s_servicing = this;
  if (m_batch)
  {
    m_batch->socket = m_socket;
    MpNetSetThreadBatch(m_batch.get());
  }
  const size_t queuedBefore = m_queue.size();
  const uint64_t sentBefore = m_host->totalSentPackets;
  const uint64_t takenBefore = m_batch ? m_batch->datagramsTaken : 0;
  ENetEvent event;
  bool caughtUp = false;  // a service call found nothing more to do: it sent all that was queued
  for (int i = 0; i < 256; ++i)
  {
    if (m_batch)
      m_batch->drained = false;
    const int r = enet_host_service(m_host, &event, 0);
    if (m_batch)
      m_batch->Flush();  // what the call sent (acknowledgements among it) goes before the next read
    if (r < 0)
    {
      DebugError(ENG_FN, "The network service failed.");
      break;
    }
    if (r > 0)
      HandleEvent(&event);
    // ENet reads at most 256 datagrams a call: a burst of acknowledgements is read on. With the reads
    // batched, the call's last read tells whether the socket is empty (no system call to ask it).
    else if (m_batch ? m_batch->drained && !m_batch->Unread() : !SocketHasData())
    {
      caughtUp = true;
      break;
    }
  }
  s_servicing = nullptr;
  if (m_queue.size() > queuedBefore)
    m_queued.notify_all();
  // Connections whose identity never came (every connection whose identity came is in m_byIdentity).
  uint64_t now = MpNetNowMs();
  TendHalfOpen(now);
  TendStrangers(now);
  std::vector<ENetPeer*> late;
  if (m_connections.size() != m_byIdentity.size())
    for (auto& [peer, c] : m_connections)
      if (!c->helloDone && now > c->helloDeadline)
        late.push_back(peer);
  for (ENetPeer* peer : late)
  {
    Connection* c = m_connections[peer].get();
    if (c->outgoing)
      QueueIdentifier(MP_ID_CONNECTION_ATTEMPT_FAILED, *c);
    RemoveConnection(peer);
    enet_peer_reset(peer);
  }
  for (MpNetPlugin* plugin : m_plugins)
    plugin->OnUpdate(*this);
  // What a plug-in or the last event sent; ENet's pass over every connection is spared otherwise (a
  // lobby's two thousand, on every pass).
  if (!caughtUp || !m_plugins.empty())
    enet_host_flush(m_host);
  if (m_batch)
  {
    m_batch->Flush();
    MpNetSetThreadBatch(nullptr);
    // The seam's check: ENet sent datagrams in this pass, and none came through the batch.
    if (m_host->totalSentPackets != sentBefore && m_batch->datagramsTaken == takenBefore && !m_batchPassedBy)
    {
      m_batchPassedBy = true;
      DebugError(ENG_FN, "ENet's sends pass the datagram batch by (a libenet that calls its own socket functions): "
                         "each datagram takes a system call of its own.");
    }
  }
  ++m_passes;
  m_passed.notify_all();
}


void MpNetPeer::TendResends()
{
  // Every few milliseconds: a busy host makes a pass for nearly every datagram, and this looks at every
  // connection. A connection's packetsLost is cleared only every few seconds.
  constexpr uint64_t kTendNs = 10000000;
  const uint64_t now = MpNetNowNs();
  if (now - m_lastTendNs < kTendNs)
    return;
  m_lastTendNs = now;
  m_lostSeen.resize(m_host->peerCount);
  for (size_t i = 0; i < m_host->peerCount; ++i)
  {
    ENetPeer& peer = m_host->peers[i];
    const uint32_t lost = peer.packetsLost;
    m_resent += lost >= m_lostSeen[i] ? lost - m_lostSeen[i] : lost;  // smaller: ENet cleared it
    m_lostSeen[i] = lost;
    // A packet's resend time is set when it is first sent: the round trip plus four variations.
    if (m_minimumResendMs > 0 && peer.state == ENET_PEER_STATE_CONNECTED &&
        peer.roundTripTime + 4 * peer.roundTripTimeVariance < m_minimumResendMs)
      peer.roundTripTimeVariance = (m_minimumResendMs - std::min(peer.roundTripTime, m_minimumResendMs) + 3) / 4;
  }
}

void MpNetPeer::HandleEvent(void* raw)
{
  ENetEvent& event = *static_cast<ENetEvent*>(raw);
  auto it = m_connections.find(event.peer);
  Connection* c = it == m_connections.end() ? nullptr : it->second.get();
  switch (event.type)
  {
  case ENET_EVENT_TYPE_CONNECT:
  {
    if (!c)
    {
      unsigned incoming = 0, unidentified = 0, sameAddress = 0;
      for (auto& [peer, other] : m_connections)
      {
        incoming += other->outgoing ? 0 : 1;
        unidentified += (!other->outgoing && !other->helloDone) ? 1 : 0;
        sameAddress += other->address.ip == event.peer->address.host ? 1 : 0;
      }
      const bool tooMany = incoming >= m_maxIncoming;
      const bool perAddress = m_limits.perAddress && sameAddress >= m_limits.perAddress;
      bool unknown = m_limits.unidentified && unidentified >= m_limits.unidentified;
      // Places without an identity are held only by those on their way to one.
      Connection* givesWay = !tooMany && !perAddress && unknown
                               ? UnidentifiedGivingWay(event.peer->address.host, MpNetNowMs())
                               : nullptr;
      if (givesWay)
      {
        ENetPeer* gone = givesWay->peer;
        RemoveConnection(gone);
        enet_peer_disconnect_now(gone, 0);
        ++m_refusals.unidentifiedGaveWay;
        unknown = false;
      }
      if (tooMany || perAddress || unknown)
      {
        m_refusals.perAddress += perAddress ? 1 : 0;
        m_refusals.unidentified += (!perAddress && unknown) ? 1 : 0;
        enet_peer_reset(event.peer);
        return;
      }
      auto added = std::make_unique<Connection>();
      added->peer = event.peer;
      added->address = MpNetFromEnet(event.peer->address);
      added->helloDeadline = MpNetNowMs() + m_times.connectAttempts * m_times.connectIntervalMs;
      c = added.get();
      m_connections[event.peer] = std::move(added);
    }
    c->transportUp = true;
    c->connectedMs = MpNetNowMs();
    enet_peer_timeout(event.peer, ENET_PEER_TIMEOUT_LIMIT, m_times.lostConnectionMs, m_times.lostConnectionMs);
    if (m_keepWindowsOpen)  // the throttle may still open a window again, never narrow it
      enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                   ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    uint8_t hello[MP_WIRE_HELLO_SIZE];
    MpWireMakeHello(hello, m_guid.g);
    ENetPacket* packet = enet_packet_create(hello, sizeof(hello), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(event.peer, kLayerChannel, packet) != 0)
      enet_packet_destroy(packet);
    return;
  }
  case ENET_EVENT_TYPE_DISCONNECT:
    if (!c)
      return;  // closed by us, or refused
    if (c->helloDone)
      QueueIdentifier(event.data == kCloseNotified ? MP_ID_DISCONNECTION_NOTIFICATION : MP_ID_CONNECTION_LOST, *c);
    else if (c->outgoing)
      QueueIdentifier(MP_ID_CONNECTION_ATTEMPT_FAILED, *c);
    RemoveConnection(event.peer);
    return;
  case ENET_EVENT_TYPE_RECEIVE:
  {
    ENetPacket* packet = event.packet;
    if (!c)
    {
      enet_packet_destroy(packet);
      return;
    }
    if (event.channelID == kLayerChannel)
    {
      uint64_t identity = 0;
      if (!c->helloDone && MpWireReadHello(packet->data, packet->dataLength, &identity))
      {
        if (identity == m_guid.g || FindByGuid(identity))
        {
          DebugError(ENG_FN, "A second connection with the same identity; closing it.");
          ENetPeer* peer = c->peer;
          if (c->outgoing)
            QueueIdentifier(MP_ID_CONNECTION_ATTEMPT_FAILED, *c);
          RemoveConnection(peer);
          enet_peer_disconnect(peer, 0);
        }
        else
        {
          c->helloDone = true;
          c->guid.g = identity;
          m_byIdentity[identity] = c;
          c->guid.systemIndex = c->peer->incomingPeerID;
          QueueIdentifier(c->outgoing ? MP_ID_CONNECTION_REQUEST_ACCEPTED : MP_ID_NEW_INCOMING_CONNECTION, *c);
          std::vector<MpNetPacket*> early;
          early.swap(c->early);
          c->earlyBytes = 0;
          bool keep = true;
          for (MpNetPacket* p : early)
          {
            p->guid = c->guid;
            if (!keep)
              delete p;
            else
              keep = QueueReceived(*c, p, true);
          }
          if (!keep)
            CloseForFault(*c, "its messages overfill the queue");
        }
      }
      else if (c->helloDone)
      {
        bool taken = false;
        for (MpNetPlugin* plugin : m_plugins)
          if (!taken)
            taken = plugin->OnLayerMessage(*this, c->guid, packet->data, packet->dataLength);
        if (!taken)
          DebugError(ENG_FN, "Dropped a layer message of %u bytes (kind %u).", unsigned(packet->dataLength),
                     packet->dataLength ? unsigned(packet->data[0]) : 0u);
      }
      else
        DebugError(ENG_FN, "Dropped a malformed handshake of %u bytes.", unsigned(packet->dataLength));
      enet_packet_destroy(packet);
      return;
    }
    if (event.channelID == kAppChannel && packet->dataLength > 0)
    {
      const bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      if (packet->data[0] < MP_ID_USER_PACKET_ENUM)
      {
        // The layer's identifiers (a connection opened or closed, ...) come from the layer alone: a
        // sender whose message begins with one is not speaking this protocol.
        enet_packet_destroy(packet);
        ++m_refusals.identifierBytes;
        CloseForFault(*c, "a message began with a layer identifier");
        return;
      }
      if (!AdmitStrangerMessage(*c, packet->dataLength, MpNetNowMs()))
      {
        enet_packet_destroy(packet);
        return;
      }
      if (!c->helloDone && (!reliable || c->early.size() >= kEarlyPackets ||
                            c->earlyBytes + packet->dataLength > std::max<size_t>(m_host->maximumPacketSize, 1)))
      {
        // Only what a lost handshake would have made wait is held: a few reliable messages.
        ++m_refusals.earlyDropped;
        enet_packet_destroy(packet);
        return;
      }
      auto* p = new MpNetPacket;
      p->guid = c->guid;
      p->systemAddress = c->address;
      p->bytes.assign(packet->data, packet->data + packet->dataLength);
      p->data = p->bytes.data();
      p->length = uint32_t(packet->dataLength);
      p->arrivalNs = MpNetNowNs();
      enet_packet_destroy(packet);
      if (!c->helloDone)
      {
        c->early.push_back(p);
        c->earlyBytes += p->length;
      }
      else if (!QueueReceived(*c, p, reliable))
        CloseForFault(*c, "its messages overfill the queue");
      return;
    }
    enet_packet_destroy(packet);
    return;
  }
  default:
    return;
  }
}

