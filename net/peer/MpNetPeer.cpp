// MpNetPeer.cpp - the ENet host, its service thread, the identity handshake and the packet queue.
#include "MpNetPeer.h"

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

// ---- Datagrams sent and read together -----------------------------------------------------------
// ENet puts each datagram on the wire, and reads each one, with a system call of its own
// (enet_socket_send and enet_socket_receive, which the library calls through its procedure linkage
// table, so that the definitions below, the program's, are the ones it reaches). A host that sends a
// message to a thousand connections thus makes a thousand system calls, and a thousand more for their
// acknowledgements, each a few microseconds on a virtual machine. On the service thread of a peer that
// asked for it (SendDatagramsTogether), the datagrams of one service call are gathered instead and
// leave in a few sendmmsg calls when the call returns, and datagrams are read up to 64 at a time
// (recvmmsg) and handed to ENet one by one; anywhere else the send and the read are ENet's own.
struct MpNetDatagramBatch
{
  static constexpr size_t kMost = 256;     // datagrams a sendmmsg call takes
  static constexpr size_t kReadMost = 64;  // datagrams a recvmmsg call reads
  int socket = -1;
  size_t count = 0;
  // The datagrams one after another (a chat line's are some 60 bytes: a few pages, not one a datagram).
  size_t used = 0;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kMost * ENET_PROTOCOL_MAXIMUM_MTU);
  sockaddr_in to[kMost];
  iovec parts[kMost];
  mmsghdr messages[kMost];

  // Takes a copy of one datagram; false when it is not for this batch (another socket, no address, too
  // large), which ENet's own send then handles.
  bool Add(int s, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount, int* length)
  {
    if (s != socket || !address)
      return false;
    size_t total = 0;
    for (size_t i = 0; i < bufferCount; ++i)
      total += buffers[i].dataLength;
    if (total > ENET_PROTOCOL_MAXIMUM_MTU)
      return false;
    if (count == kMost || used + total > bytes.size())
      Flush();
    uint8_t* at = bytes.data() + used;
    used += total;
    for (size_t i = 0, offset = 0; i < bufferCount; offset += buffers[i].dataLength, ++i)
      memcpy(at + offset, buffers[i].data, buffers[i].dataLength);
    sockaddr_in& sin = to[count];
    sin = {};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(address->port);
    sin.sin_addr.s_addr = address->host;
    parts[count] = {at, total};
    messages[count] = {};
    messages[count].msg_hdr.msg_name = &sin;
    messages[count].msg_hdr.msg_namelen = sizeof(sin);
    messages[count].msg_hdr.msg_iov = &parts[count];
    messages[count].msg_hdr.msg_iovlen = 1;
    ++count;
    *length = int(total);
    return true;
  }

  // Datagrams read and not yet handed to ENet: inNext to inCount.
  std::vector<uint8_t> inBytes = std::vector<uint8_t>(kReadMost * ENET_PROTOCOL_MAXIMUM_MTU);
  sockaddr_in from[kReadMost];
  iovec inParts[kReadMost];
  mmsghdr inMessages[kReadMost];
  size_t inCount = 0, inNext = 0;
  bool drained = false;  // the last read found the socket empty
  bool Unread() const { return inNext < inCount; }

  // ENet's read of one datagram, from what was read before or a new recvmmsg: its length, 0 when none
  // waits, -1 on an error (a datagram larger than ENet's buffer among them). False when the read is
  // not for this batch.
  bool Receive(int s, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount, int* length)
  {
    if (s != socket || bufferCount != 1)
      return false;
    if (!Unread())
    {
      // What the service call gathered so far leaves first: ENet reads after it sends, and a fan-out's
      // last datagrams would otherwise wait while the acknowledgements of its first ones are read.
      Flush();
      inNext = inCount = 0;
      for (size_t i = 0; i < kReadMost; ++i)
      {
        inParts[i] = {inBytes.data() + i * ENET_PROTOCOL_MAXIMUM_MTU, ENET_PROTOCOL_MAXIMUM_MTU};
        inMessages[i] = {};
        inMessages[i].msg_hdr.msg_name = &from[i];
        inMessages[i].msg_hdr.msg_namelen = sizeof(from[i]);
        inMessages[i].msg_hdr.msg_iov = &inParts[i];
        inMessages[i].msg_hdr.msg_iovlen = 1;
      }
      int got;
      do
        got = recvmmsg(socket, inMessages, unsigned(kReadMost), MSG_DONTWAIT, nullptr);
      while (got < 0 && errno == EINTR);
      drained = got <= 0;
      if (got <= 0)
      {
        *length = got < 0 && errno != EWOULDBLOCK ? -1 : 0;
        return true;
      }
      inCount = size_t(got);
    }
    const mmsghdr& m = inMessages[inNext++];
    if ((m.msg_hdr.msg_flags & MSG_TRUNC) || m.msg_len > buffers[0].dataLength)
    {
      *length = -1;
      return true;
    }
    memcpy(buffers[0].data, inParts[&m - inMessages].iov_base, m.msg_len);
    if (address)
    {
      address->host = from[&m - inMessages].sin_addr.s_addr;
      address->port = ntohs(from[&m - inMessages].sin_port);
    }
    *length = int(m.msg_len);
    return true;
  }

  // Sends what was gathered. A datagram the system refuses is lost, as ENet's own send would lose it.
  void Flush()
  {
    size_t next = 0;
    while (next < count)
    {
      const int sent = sendmmsg(socket, messages + next, unsigned(count - next), MSG_NOSIGNAL);
      if (sent > 0)
        next += size_t(sent);
      else if (sent < 0 && errno == EINTR)
        continue;
      else
        ++next;
    }
    count = 0;
    used = 0;
  }
};

namespace
{
thread_local MpNetDatagramBatch* t_batch = nullptr;
}  // namespace

// ENet's read (its unix.c) with the batch in front of it.
int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount)
{
  int length = 0;
  if (t_batch && t_batch->Receive(socket, address, buffers, bufferCount, &length))
    return length;
  msghdr header{};
  sockaddr_in sin{};
  if (address)
  {
    header.msg_name = &sin;
    header.msg_namelen = sizeof(sin);
  }
  header.msg_iov = reinterpret_cast<iovec*>(buffers);
  header.msg_iovlen = bufferCount;
  const ssize_t got = recvmsg(socket, &header, MSG_NOSIGNAL);
  if (got == -1)
    return errno == EWOULDBLOCK ? 0 : -1;
  if (header.msg_flags & MSG_TRUNC)
    return -1;
  if (address)
  {
    address->host = sin.sin_addr.s_addr;
    address->port = ntohs(sin.sin_port);
  }
  return int(got);
}

// ENet's send (its unix.c) with the batch in front of it.
int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount)
{
  int length = 0;
  if (t_batch && t_batch->Add(socket, address, buffers, bufferCount, &length))
    return length;
  msghdr header{};
  sockaddr_in sin{};
  if (address)
  {
    sin.sin_family = AF_INET;
    sin.sin_port = htons(address->port);
    sin.sin_addr.s_addr = address->host;
    header.msg_name = &sin;
    header.msg_namelen = sizeof(sin);
  }
  header.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
  header.msg_iovlen = bufferCount;
  const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
  if (sent == -1)
    return errno == EWOULDBLOCK ? 0 : -1;
  return int(sent);
}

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
// An incoming connect whose verification has not been answered this long is dropped: ENet would send
// its answer again and again for half a minute to an address that may never have asked.
constexpr uint64_t kHalfOpenMs = 2000;
// Application packets held for a connection whose identity has not come (its handshake was lost and
// is on its way again): reliable ones only, and this few.
constexpr size_t kEarlyPackets = 4;

// The peer whose host the service call on this thread is running (for the intercept hook, which gets
// only the ENet host).
thread_local MpNetPeer* t_servicing = nullptr;


uint64_t NewIdentity()
{
  std::random_device device;
  std::mt19937_64 gen((uint64_t(device()) << 32) ^ device() ^ MpNetNowMs());
  uint64_t g = 0;
  while (!MpWireIsIdentityOk(g))
    g = gen();
  return g;
}

MpNetSystemAddress FromEnet(const ENetAddress& a) { return MpNetSystemAddress{a.host, a.port}; }

ENetAddress ToEnet(const MpNetSystemAddress& a)
{
  ENetAddress e;
  e.host = a.ip;
  e.port = a.port;
  return e;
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

struct MpNetPeer::Connection
{
  ENetPeer* peer = nullptr;
  MpNetGuid guid;
  MpNetSystemAddress address;
  bool outgoing = false;
  bool transportUp = false;  // ENet's connect has completed
  bool helloDone = false;    // the other side's identity has arrived: the owner knows of it
  uint64_t helloDeadline = 0;
  std::vector<MpNetPacket*> early;  // application packets that came before the identity
  size_t earlyBytes = 0;
  // SendBatch: the round that last queued for it, and the bytes queued in that round.
  uint64_t sendRound = 0;
  size_t roundBytes = 0;
};

namespace
{
// Whether a datagram is the first of an ENet connection: its header names no peer (the largest id),
// and its first command is CONNECT.
bool IsEnetConnect(const uint8_t* data, size_t size)
{
  if (size < 4)
    return false;
  const uint16_t peerId = uint16_t((data[0] << 8) | data[1]);
  if ((peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) || (peerId & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID)
    return false;
  const size_t header = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  return size > header && (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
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

MpNetPeer::MpNetPeer() { m_guid.g = NewIdentity(); }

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
  ENetAddress address = ToEnet(local);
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
  m_lostSeen.clear();
  m_resent = 0;
  m_host->intercept = &MpNetPeer::InterceptStatic;
  m_maxIncoming = maxConnections;
  m_refusals = {};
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

void MpNetPeer::SetLimits(const MpNetLimits& limits)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_limits = limits;
  ApplyLimits();
}

MpNetLimits MpNetPeer::GetLimits() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_limits;
}

MpNetRefusals MpNetPeer::GetRefusals() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_refusals;
}

void MpNetPeer::GetQueued(size_t* packets, size_t* bytes) const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (packets)
    *packets = m_queue.size();
  if (bytes)
    *bytes = m_queuedBytes;
}

void MpNetPeer::ApplyLimits()
{
  if (!m_host)
    return;
  // ENet answers no connect from an address that already has this many peers here.
  m_host->duplicatePeers = m_limits.perAddress ? size_t(m_limits.perAddress) : size_t(ENET_PROTOCOL_MAXIMUM_PEER_ID);
  // A larger message is refused when sent and dropped when its first fragment comes; what one
  // connection may hold in reassembly is a few of them.
  const size_t largest =
    m_limits.maxMessageBytes ? size_t(m_limits.maxMessageBytes) : size_t(ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE);
  m_host->maximumPacketSize = largest;
  m_host->maximumWaitingData =
    std::min<size_t>(std::max<size_t>(4 * largest, 256u << 10), size_t(ENET_HOST_DEFAULT_MAXIMUM_WAITING_DATA));
}

bool MpNetPeer::QueueReceived(Connection& c, MpNetPacket* p, bool reliable)
{
  auto& mine = m_queuedBy[c.guid.g];
  const MpNetLimits& l = m_limits;
  const bool over = (l.queuePacketsPerConnection && mine.first + 1 > l.queuePacketsPerConnection) ||
                    (l.queueBytesPerConnection && mine.second + p->length > l.queueBytesPerConnection) ||
                    (l.queuePacketsTotal && m_queue.size() + 1 > l.queuePacketsTotal) ||
                    (l.queueBytesTotal && m_queuedBytes + p->length > l.queueBytesTotal);
  if (over)
  {
    if (mine.first == 0)
      m_queuedBy.erase(c.guid.g);
    delete p;
    if (!reliable)
    {
      ++m_refusals.droppedUnreliable;
      return true;
    }
    ++m_refusals.closedBacklog;
    return false;
  }
  mine.first += 1;
  mine.second += p->length;
  m_queuedBytes += p->length;
  m_queue.push_back(p);
  return true;
}

void MpNetPeer::Unqueued(const MpNetPacket* p)
{
  if (p->fromLayer)
    return;
  auto it = m_queuedBy.find(p->guid.g);
  if (it == m_queuedBy.end())
    return;
  it->second.first -= std::min<size_t>(it->second.first, 1);
  it->second.second -= std::min<size_t>(it->second.second, p->length);
  m_queuedBytes -= std::min<size_t>(m_queuedBytes, p->length);
  if (it->second.first == 0)
    m_queuedBy.erase(it);
}

void MpNetPeer::CloseForFault(Connection& c, const char* why)
{
  char address[32];
  MpNetAddressToText(c.address, true, address, sizeof(address));
  DebugError(ENG_FN, "Closed the connection of %s: %s.", address, why);
  ENetPeer* peer = c.peer;
  if (c.helloDone)
    QueueIdentifier(MP_ID_CONNECTION_LOST, c);
  else if (c.outgoing)
    QueueIdentifier(MP_ID_CONNECTION_ATTEMPT_FAILED, c);
  RemoveConnection(peer);
  enet_peer_disconnect_now(peer, 0);
}

MpNetSystemAddress MpNetPeer::GetBoundAddress() const
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_host)
    return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  ENetAddress a;
  if (enet_socket_get_address(m_host->socket, &a) != 0)
    return MP_NET_UNASSIGNED_SYSTEM_ADDRESS;
  return FromEnet(a);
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
  ENetAddress e = ToEnet(address);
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
  MpNetDatagramBatch* const outer = t_batch;
  m_batch->socket = m_socket;
  t_batch = m_batch.get();
  enet_host_flush(m_host);
  m_batch->Flush();
  t_batch = outer;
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
  ENetAddress e = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = length;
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
    t_servicing = nullptr;  // the owner has stopped listening: nothing more is queued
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
  m_boundPort = 0;
  m_socket = -1;
  close(m_wakeFd);
  m_wakeFd = -1;
  m_wakeAsked = false;
}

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
  t_servicing = this;
  if (m_batch)
  {
    m_batch->socket = m_socket;
    t_batch = m_batch.get();
  }
  const size_t queuedBefore = m_queue.size();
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
  t_servicing = nullptr;
  if (m_queue.size() > queuedBefore)
    m_queued.notify_all();
  // Connections whose identity never came (every connection whose identity came is in m_byIdentity).
  uint64_t now = MpNetNowMs();
  TendHalfOpen(now);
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
    t_batch = nullptr;
  }
  ++m_passes;
  m_passed.notify_all();
}

bool MpNetPeer::RefuseConnect(const ENetAddress& from)
{
  if (!m_limits.unidentified && !m_limits.perAddress)
    return false;
  size_t halfOpen = 0, sameAddress = 0;
  for (size_t i = 0; i < m_host->peerCount; ++i)
  {
    const ENetPeer& peer = m_host->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED)
      continue;
    if (peer.address.host == from.host)
    {
      if (peer.address.port == from.port && peer.state != ENET_PEER_STATE_CONNECTED)
        return false;  // its own connect sent again: ENet knows it and answers without a new slot
      ++sameAddress;
    }
    halfOpen += peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ? 1 : 0;
  }
  if (m_limits.perAddress && sameAddress >= m_limits.perAddress)
  {
    ++m_refusals.perAddress;
    return true;
  }
  if (m_limits.unidentified && halfOpen >= m_limits.unidentified)
  {
    ++m_refusals.unidentified;
    return true;
  }
  return false;
}

void MpNetPeer::TendHalfOpen(uint64_t now)
{
  // Every few milliseconds, as the resends: a busy host makes a pass for nearly every datagram, and
  // this looks at every slot (a lobby's two thousand) for a limit of seconds.
  constexpr uint64_t kTendMs = 10;
  if (now - m_lastHalfOpenMs < kTendMs)
    return;
  m_lastHalfOpenMs = now;
  m_halfOpenSince.resize(m_host->peerCount, 0);
  for (size_t i = 0; i < m_host->peerCount; ++i)
  {
    ENetPeer& peer = m_host->peers[i];
    if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
    {
      m_halfOpenSince[i] = 0;
      continue;
    }
    if (m_halfOpenSince[i] == 0)
      m_halfOpenSince[i] = now;
    else if (now - m_halfOpenSince[i] > kHalfOpenMs)
    {
      m_halfOpenSince[i] = 0;
      enet_peer_reset(&peer);  // silently: its verification was never answered
    }
  }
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
      const bool unknown = m_limits.unidentified && unidentified >= m_limits.unidentified;
      if (tooMany || perAddress || unknown)
      {
        m_refusals.perAddress += perAddress ? 1 : 0;
        m_refusals.unidentified += (!perAddress && unknown) ? 1 : 0;
        enet_peer_reset(event.peer);
        return;
      }
      auto added = std::make_unique<Connection>();
      added->peer = event.peer;
      added->address = FromEnet(event.peer->address);
      added->helloDeadline = MpNetNowMs() + m_times.connectAttempts * m_times.connectIntervalMs;
      c = added.get();
      m_connections[event.peer] = std::move(added);
    }
    c->transportUp = true;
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

int MpNetPeer::InterceptStatic(_ENetHost* host, _ENetEvent* event)
{
  MpNetPeer* self = t_servicing;
  if (!self || self->m_host != host)
    return 0;
  if (IsEnetConnect(host->receivedData, host->receivedDataLength) && self->RefuseConnect(host->receivedAddress))
    return 1;  // dropped unanswered: nothing goes back to an address that has not shown it is there
  if (MpWireIsLobbyPunch(host->receivedData, host->receivedDataLength))
  {
    self->m_lobbyPunchesReceived.fetch_add(1);
    return 1;  // it opened the sender's router on its way here; nothing more to do
  }
  if (!MpWireIsPunch(host->receivedData, host->receivedDataLength))
    return 0;
  MpNetSystemAddress from = FromEnet(host->receivedAddress);
  bool taken = false;
  for (MpNetPlugin* plugin : self->m_plugins)
    if (!taken)
      taken = plugin->OnRawDatagram(*self, from, host->receivedData, host->receivedDataLength);
  return 1;  // ours, whether a plug-in took it or not: never ENet's
}
