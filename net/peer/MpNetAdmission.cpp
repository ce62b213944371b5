// MpNetAdmission.cpp - what one sender may cost a peer: the limits of connections (per address,
// without an identity, half-open), of messages and of the owner's queue; the strangers' rules (an
// incoming connection its owner has not admitted, the datagrams of an address with none admitted);
// connections closed for a fault; and the intercept hook, where what is refused is dropped before ENet
// reads it.
#include "MpNetPeerParts.h"
#include "MpNetSeal.h"

#include "EngDebug.h"
#include "MpNetWire.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace
{
// An incoming connect whose verification has not been answered this long is dropped: ENet would send
// its answer again and again for half a minute to an address that may never have asked.
constexpr uint64_t kHalfOpenMs = 2000;
// A connection whose identity has not come this long after its connect may give way to a newcomer: a
// program answers the layer's hello a round trip after its connect.
constexpr uint64_t kHelloLateMs = 1000;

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

bool MpNetPeer::RefuseConnect(const ENetAddress& from)
{
  const bool strangers = StrangerRules();
  if (!m_limits.unidentified && !m_limits.perAddress && !strangers)
    return false;
  if (m_limits.expectedOnly)
  {
    const auto it = m_expected.find(from.host);
    if (it == m_expected.end() || it->second < MpNetNowMs())
    {
      ++m_refusals.strangerConnects;
      m_loudestStranger = from.host;
      return true;
    }
  }
  size_t halfOpen = 0, sameAddress = 0, strangersThere = 0;
  for (size_t i = 0; i < m_host->peerCount; ++i)
  {
    ENetPeer& peer = m_host->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED)
      continue;
    if (peer.address.host == from.host)
    {
      if (peer.address.port == from.port && peer.state != ENET_PEER_STATE_CONNECTED)
        return false;  // its own connect sent again: ENet knows it and answers without a new slot
      ++sameAddress;
      if (strangers)
      {
        const auto it = m_connections.find(&peer);
        strangersThere += (it == m_connections.end() || IsStranger(*it->second)) ? 1 : 0;
      }
    }
    halfOpen += peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ? 1 : 0;
  }
  if (m_limits.strangersPerAddress && strangersThere >= m_limits.strangersPerAddress)
  {
    // One handshake at a time from a joiner's address: a second waits until the first proved itself.
    ++m_refusals.strangerConnects;
    m_loudestStranger = from.host;
    return true;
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

MpNetPeer::Connection* MpNetPeer::UnidentifiedGivingWay(uint32_t ip, uint64_t nowMs)
{
  Connection* late = nullptr;
  std::map<uint32_t, std::pair<unsigned, Connection*>> byAddress;  // held, and the oldest
  const auto older = [](const Connection* a, const Connection* b) { return !b || a->connectedMs < b->connectedMs; };
  for (auto& [peer, c] : m_connections)
  {
    if (c->outgoing || c->helloDone)
      continue;
    auto& [held, first] = byAddress[c->address.ip];
    ++held;
    if (older(c.get(), first))
      first = c.get();
    if (c->connectedMs + kHelloLateMs <= nowMs && older(c.get(), late))
      late = c.get();
  }
  if (late)
    return late;
  // All of them young: an address holding two more than the newcomer's gives way, never one holding
  // about as many (a crowd of one connection an address refuses its late members).
  const auto own = byAddress.find(ip);
  const unsigned newcomer = own == byAddress.end() ? 0 : own->second.first;
  unsigned most = 0;
  Connection* heaviest = nullptr;
  for (const auto& [address, entry] : byAddress)
    if (entry.first > most)
    {
      most = entry.first;
      heaviest = entry.second;
    }
  return most >= newcomer + 2 ? heaviest : nullptr;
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


int MpNetPeer::InterceptStatic(_ENetHost* host, _ENetEvent* event)
{
  MpNetPeer* self = s_servicing && s_servicing->m_host == host ? s_servicing : nullptr;
  if (self && self->m_limits.strangerDatagramsPerSecond && !self->AdmitDatagram(host->receivedAddress, MpNetNowMs()))
    return 1;  // a stranger's address past its rate: dropped before ENet reads it
  // The seal first: from an address with keys only what opens goes on, and ENet reads the opened bytes.
  // (Also while a goodbye runs without the owner: its acknowledgements come sealed.)
  bool unopened = false, opened = false;
  MpNetSeal* seal = MpNetSealOfSocket(host->socket);
  if (seal)
    switch (seal->Open(MpNetFromEnet(host->receivedAddress), host->receivedData, host->receivedDataLength, MpNetNowMs()))
    {
    case MpNetSeal::Verdict::Plain:
      break;
    case MpNetSeal::Verdict::Opened:
      opened = true;
      host->receivedData = const_cast<uint8_t*>(seal->Opened());
      host->receivedDataLength = seal->OpenedSize();
      break;
    case MpNetSeal::Verdict::Replayed:
      return 1;
    case MpNetSeal::Verdict::Unopened:
      // Only a raw punch in its exact form is taken plain from an address with keys: it never reaches
      // ENet, and ends nothing.
      unopened = true;
      if (MpWirePunch punch;
          !self || !((MpWireIsLobbyPunch(host->receivedData, host->receivedDataLength) &&
                      host->receivedDataLength <= MP_WIRE_LOBBY_PUNCH_MAX_SIZE) ||
                     MpWireReadPunch(host->receivedData, host->receivedDataLength, &punch)))
      {
        seal->CountUnopened();
        return 1;
      }
      break;
    }
  if (!self)
    return 0;
  if (!unopened && IsEnetConnect(host->receivedData, host->receivedDataLength))
  {
    // Sealed only while a match's keys are kept: whoever its players are, they connect with them.
    if (!opened && seal && seal->KeepsAny())
    {
      self->RefusePlainConnect(host->receivedAddress);
      return 1;
    }
    if (self->RefuseConnect(host->receivedAddress))
      return 1;  // dropped unanswered: nothing goes back to an address that has not shown it is there
  }
  if (MpWireIsLobbyPunch(host->receivedData, host->receivedDataLength))
  {
    self->m_lobbyPunchesReceived.fetch_add(1);
    return 1;  // it opened the sender's router on its way here; nothing more to do
  }
  if (!MpWireIsPunch(host->receivedData, host->receivedDataLength))
    return 0;
  MpNetSystemAddress from = MpNetFromEnet(host->receivedAddress);
  bool taken = false;
  for (MpNetPlugin* plugin : self->m_plugins)
    if (!taken)
      taken = plugin->OnRawDatagram(*self, from, host->receivedData, host->receivedDataLength);
  return 1;  // ours, whether a plug-in took it or not: never ENet's
}


// ---- Strangers -----------------------------------------------------------------------------------
// A game's port is reachable by anyone its router lets through, and a join request makes the host's
// router let the asker through. Before a connection has proved itself (the owner admits it), what it
// may cost the game is bounded: its datagrams a second (dropped in the intercept hook, before ENet
// parses them, let alone answers them), its messages and bytes a second for the owner's queue (a game
// takes one message a tick: 20,000 small ones in 1.3 s kept a host from its lobby's keep-alives for
// half a minute), one connection not admitted per address, and a deadline to prove itself. Only
// addresses the owner expects (the sides of a join the lobby relayed) may connect at all.

namespace
{
// The addresses whose datagram budgets and expectations are kept at most: past it they start afresh
// (a flood of addresses spoofed one by one must not grow them without end).
constexpr size_t kMostStrangerAddresses = 4096;
// The summary line of what strangers were refused: at most this often.
constexpr uint64_t kStrangerLineMs = 10000;
// Late strangers are looked for this often.
constexpr uint64_t kTendStrangersMs = 100;
}  // namespace

void MpNetPeer::RefusePlainConnect(const ENetAddress& from)
{
  ++m_refusals.plainConnects;
  m_lastPlainConnect = from.host;
}

bool MpNetPeer::StrangerRules() const
{
  const MpNetLimits& l = m_limits;
  return l.expectedOnly || l.strangersPerAddress || l.strangerDatagramsPerSecond || l.strangerMessagesPerSecond ||
         l.strangerBytesPerSecond || l.strangerMs;
}

bool MpNetPeer::IsStranger(const Connection& c) const { return !c.outgoing && !c.admitted; }

void MpNetPeer::Admit(const MpNetGuid& guid)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (Connection* c = FindByGuid(guid.g))
    c->admitted = true;
}

void MpNetPeer::Expect(uint32_t ip, uint32_t ms)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const uint64_t now = MpNetNowMs();
  if (m_expected.size() >= kMostStrangerAddresses && !m_expected.count(ip))
    std::erase_if(m_expected, [now](const auto& e) { return e.second < now; });
  if (m_expected.size() < kMostStrangerAddresses || m_expected.count(ip))
    m_expected[ip] = now + ms;
}

bool MpNetPeer::AdmitDatagram(const ENetAddress& from, uint64_t nowMs)
{
  // A connection that is no stranger (made by this side, or admitted) speaks freely from its address.
  for (const auto& [peer, c] : m_connections)
    if (c->address.ip == from.host && c->address.port == from.port && !IsStranger(*c))
      return true;
  if (m_strangerDatagrams.size() >= kMostStrangerAddresses && !m_strangerDatagrams.count(from.host))
    m_strangerDatagrams.clear();
  const double rate = m_limits.strangerDatagramsPerSecond;
  if (m_strangerDatagrams[from.host].Take(nowMs, rate, 2 * rate))
    return true;
  ++m_refusals.strangerDatagrams;
  m_loudestStranger = from.host;
  return false;
}

bool MpNetPeer::AdmitStrangerMessage(Connection& c, size_t bytes, uint64_t nowMs)
{
  const MpNetLimits& l = m_limits;
  if (!IsStranger(c) || (!l.strangerMessagesPerSecond && !l.strangerBytesPerSecond))
    return true;
  const bool fits =
    (!l.strangerMessagesPerSecond ||
     c.messages.Take(nowMs, l.strangerMessagesPerSecond, 2.0 * l.strangerMessagesPerSecond)) &&
    (!l.strangerBytesPerSecond || c.bytes.Take(nowMs, l.strangerBytesPerSecond, 2.0 * l.strangerBytesPerSecond, double(bytes)));
  if (fits)
    return true;
  ++m_refusals.strangerMessages;
  m_loudestStranger = c.address.ip;
  return false;
}

void MpNetPeer::TendStrangers(uint64_t nowMs)
{
  if (nowMs - m_lastTendStrangersMs < kTendStrangersMs)
    return;
  m_lastTendStrangersMs = nowMs;
  if (StrangerRules() && m_limits.strangerMs)
  {
    std::vector<Connection*> late;
    for (auto& [peer, c] : m_connections)
      if (IsStranger(*c) && c->transportUp && nowMs - c->connectedMs > m_limits.strangerMs)
        late.push_back(c.get());
    for (Connection* c : late)
    {
      ++m_refusals.strangersClosed;
      CloseForFault(*c, "it did not prove itself in time");
    }
  }
  // One line now and then: a flood must not flood the log.
  const MpNetRefusals& r = m_refusals;
  if (r.plainConnects != m_plainConnectsLogged && nowMs - m_lastPlainLineMs >= kStrangerLineMs)
  {
    m_lastPlainLineMs = nowMs;
    char last[32];
    MpNetAddressToText(MpNetSystemAddress{m_lastPlainConnect, 0}, false, last, sizeof(last));
    DebugInfoFn(ENG_FN, "Port %u takes only sealed connects while its match's keys are kept: refused %llu (the last from %s).",
                unsigned(m_boundPort.load()), (unsigned long long)(r.plainConnects - m_plainConnectsLogged),
                last);
    m_plainConnectsLogged = r.plainConnects;
  }
  if (!StrangerRules())
    return;
  const MpNetRefusals& was = m_strangersLogged;
  if (nowMs - m_lastStrangerLineMs < kStrangerLineMs ||
      (r.strangerDatagrams == was.strangerDatagrams && r.strangerMessages == was.strangerMessages &&
       r.strangerConnects == was.strangerConnects && r.strangersClosed == was.strangersClosed))
    return;
  m_lastStrangerLineMs = nowMs;
  char loudest[32];
  MpNetAddressToText(MpNetSystemAddress{m_loudestStranger, 0}, false, loudest, sizeof(loudest));
  DebugInfoFn(ENG_FN,
              "Strangers at port %u: dropped %llu datagrams and %llu messages, refused %llu connects and closed %llu "
              "connections (the last from %s).",
              unsigned(m_boundPort.load()), (unsigned long long)(r.strangerDatagrams - was.strangerDatagrams),
              (unsigned long long)(r.strangerMessages - was.strangerMessages),
              (unsigned long long)(r.strangerConnects - was.strangerConnects),
              (unsigned long long)(r.strangersClosed - was.strangersClosed), loudest);
  m_strangersLogged = r;
}
