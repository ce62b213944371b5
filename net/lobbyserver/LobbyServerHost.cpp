// LobbyServerHost.cpp - the lobby server on the peer layer (see LobbyServerHost.h).
#include "LobbyServerHost.h"
#include "MpNetSeal.h"

#include "MpNetPeer.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace
{
// A message is sent again when its acknowledgement is this late (milliseconds): a busy moment of the
// server, or of the machine it runs on, must not send a room's last message to everyone again.
constexpr uint32_t kMinimumResendMs = 200;
// The largest message a client sends is a login (about 700 bytes); the largest the server sends, a
// players list of 100 (38.6 KB).
constexpr uint32_t kMaxMessageBytes = 64u << 10;

double SteadySeconds()
{
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LobbyServerHost::LobbyServerHost(const LobbyServerSettings& settings, LobbyServer::Log log)
  : m_settings(settings), m_log(log), m_server(settings, this, SteadySeconds, std::move(log))
{
}

LobbyServerHost::~LobbyServerHost() { Stop(); }

unsigned LobbyServerHost::MaxConnections(const LobbyServerSettings& settings)
{
  // The peer layer holds at most 4095.
  return unsigned(std::min(settings.maxPlayers + 64, 4095));
}

bool LobbyServerHost::Start(const char* bindIp, uint16_t port)
{
  char line[160];
  if (m_peer.peer)
    return false;
  MpNetPeer* peer = MpNetPeer::Create();
  peer->KeepWindowsOpen(true);  // everything it sends is reliable; a crowd's logins must not narrow it
  peer->SetMinimumResendMs(kMinimumResendMs);
  peer->SendDatagramsTogether(true);  // a message to a room, and its acknowledgements, in a few system calls
  MpNetLimits limits;
  limits.perAddress = unsigned(m_settings.maxPerAddress);
  // Connections still without the layer's identity; when all places are held, a late one (or one of an
  // address holding two more than the newcomer's) gives way, as those not logged in do (OnConnect).
  limits.unidentified = unsigned(m_settings.maxUnlogged);
  limits.maxMessageBytes = kMaxMessageBytes;
  // A client sends a few messages a second; what waits for the server's loop stays small.
  limits.queuePacketsPerConnection = 256;
  limits.queueBytesPerConnection = 1u << 20;
  limits.queuePacketsTotal = 1u << 18;
  limits.queueBytesTotal = 64u << 20;
  peer->SetLimits(limits);
  const MpNetStartupResult result = peer->Startup(MaxConnections(m_settings), port, bindIp);
  if (result != MP_NET_STARTED)
  {
    snprintf(line, sizeof(line), "Could not listen on %s:%u (%s).", bindIp, unsigned(port),
             MpBaseGetStartupResultName(result));
    m_log(line);
    MpNetPeer::Destroy(peer);
    return false;
  }
  m_peer.peer = peer;
  m_peer.setupValue = 1;
  char address[32];
  MpNetAddressToText(peer->GetBoundAddress(), true, address, sizeof(address));
  std::replace(address, address + sizeof(address), '|', ':');
  snprintf(line, sizeof(line), "Listening on %s for at most %d players and %d games.", address, m_settings.maxPlayers,
           m_settings.maxGames);
  m_log(line);
  // Each message to a whole room comes back as a burst of acknowledgements, one datagram a player.
  const int queueKiB = peer->GetReceiveQueueBytes() / 1024;
  if (queueKiB < 2 * m_settings.maxPlayers)
  {
    snprintf(line, sizeof(line),
             "The socket's receive queue holds only %d KiB: raise net.core.rmem_max (sysctl) for many players.",
             queueKiB);
    m_log(line);
  }
  return true;
}

void LobbyServerHost::Stop()
{
  if (!m_peer.peer)
    return;
  FlushOutbox();
  uint64_t sent = 0, received = 0, resent = 0;
  m_peer.peer->GetDatagramCounts(&sent, &received, &resent);
  char line[160];
  snprintf(line, sizeof(line), "Datagrams: %" PRIu64 " sent, %" PRIu64 " received; %" PRIu64 " messages sent again.",
           sent, received, resent);
  m_log(line);
  m_peer.peer->Shutdown(1000);
  MpNetPeer::Destroy(m_peer.peer);
  m_peer.Clear();
}

void LobbyServerHost::Vanish()
{
  if (!m_peer.peer)
    return;
  m_peer.peer->Shutdown(0);  // no goodbye: the connections are dropped where they stand
  MpNetPeer::Destroy(m_peer.peer);
  m_peer.Clear();
}

uint16_t LobbyServerHost::GetPort() const { return m_peer.peer ? m_peer.peer->GetBoundAddress().port : 0; }

int LobbyServerHost::Poll(int maxPackets)
{
  if (!m_peer.peer)
    return 0;
  // A run is short enough that its first answer is not kept waiting, and its sends few enough that
  // the peer layer queues them in a few rounds.
  constexpr int kRunPackets = 64;
  constexpr size_t kRunSends = 32768;
  int handled = 0;
  MpNetPacket* packet = nullptr;
  m_holding = true;
  while (handled < maxPackets && (packet = m_peer.peer->Receive()) != nullptr)
  {
    if (handled > 0 && (handled % kRunPackets == 0 || m_outTo.size() >= kRunSends))
      FlushOutbox();
    ++handled;
    const LobbyConnId from = packet->guid.g;
    const int number = packet->length ? MpBaseGetMessageNumber(packet->data[0]) : -1;
    const bool event = packet->fromLayer && packet->length == 1;  // never a sender's bytes
    if (number >= 0 && !packet->fromLayer)
    {
      packet->data[0] = uint8_t(number);
      m_server.OnMessage(from, LobbySpan(packet->data, packet->length));
    }
    else if (event && packet->data[0] == MP_ID_NEW_INCOMING_CONNECTION)
    {
      char ip[32];
      MpNetAddressToText(packet->systemAddress, false, ip, sizeof(ip));
      m_server.OnConnect(from, ip, packet->systemAddress.port);
    }
    else if (event && (packet->data[0] == MP_ID_DISCONNECTION_NOTIFICATION || packet->data[0] == MP_ID_CONNECTION_LOST))
      m_server.OnDisconnect(from);
    m_peer.peer->DeallocatePacket(packet);
  }
  m_server.Tick();
  m_holding = false;
  FlushOutbox();
  return handled;
}

void LobbyServerHost::Send(LobbyConnId to, LobbySpan message) { SendToMany(&to, 1, message); }

void LobbyServerHost::SendToMany(const LobbyConnId* to, size_t count, LobbySpan message)
{
  if (message.empty() || count == 0)
    return;
  m_outbox.push_back({m_outBytes.size(), message.size(), m_outTo.size(), count});
  m_outBytes.insert(m_outBytes.end(), message.begin(), message.end());
  m_outTo.insert(m_outTo.end(), to, to + count);
  if (!m_holding)
    FlushOutbox();
}

void LobbyServerHost::FlushOutbox()
{
  if (m_outbox.empty())
    return;
  m_outgoing.clear();
  for (const Outgoing& o : m_outbox)
    m_outgoing.push_back({m_outBytes.data() + o.at, uint32_t(o.length), m_outTo.data() + o.firstTo, o.count});
  if (m_peer.peer)
    MpBaseSendMessagesFromPeerToMany(&m_peer, m_outgoing.data(), m_outgoing.size(), 1);
  m_outbox.clear();
  m_outBytes.clear();
  m_outTo.clear();
}

void LobbyServerHost::Wait(int maxMs)
{
  if (!m_peer.peer)
    return;
  const double untilDue = m_server.SecondsUntilDue() * 1000.0;
  const int ms = untilDue < maxMs ? int(std::ceil(untilDue)) : maxMs;
  if (ms > 0)
    m_peer.peer->WaitForPacket(ms);
}

void LobbyServerHost::Seal(LobbyConnId id, const MpNetSealKeys& keys)
{
  // Everything still waiting for that connection leaves sealed too: the game takes sealed datagrams from
  // the moment it sent its login.
  if (!m_peer.peer)
    return;
  const MpNetSystemAddress address = m_peer.peer->GetSystemAddressFromGuid(MpNetGuid{id, 0});
  if (!(address == MP_NET_UNASSIGNED_SYSTEM_ADDRESS))
    m_peer.peer->SealAddress(address, keys, MpNetSealMode::Always, true);
}

void LobbyServerHost::Close(LobbyConnId id)
{
  FlushOutbox();  // its last messages go before the goodbye
  if (m_peer.peer)
    m_peer.peer->CloseConnection(MpNetGuid{id, 0}, true);
}
