// MpNetPeerLimitsTest.cpp - what one sender may cost a peer: identifier bytes from a sender, the
// owner's queue per connection (unreliable dropped and counted, a reliable backlog closed) and the
// largest message, with two peers on loopback.
#include "MpBase.h"
#include "MpNetPeer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
bool Eventually(const std::function<bool()>& done, int ms = 3000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct Pair
{
  MpNetPeer* server = MpNetPeer::Create();
  MpNetPeer* client = MpNetPeer::Create();
  MpNetGuid serverId, clientId;
  std::vector<uint8_t> clientEvents;  // identifiers the client's owner heard

  explicit Pair(const MpNetLimits& limits)
  {
    server->SetLimits(limits);
    MpNetLimits large;
    large.maxMessageBytes = 8u << 20;
    client->SetLimits(large);
    EXPECT_EQ(server->Startup(8, 0, "127.0.0.1"), MP_NET_STARTED);
    EXPECT_EQ(client->Startup(2, 0, "127.0.0.1"), MP_NET_STARTED);
    EXPECT_EQ(client->Connect("127.0.0.1", server->GetBoundAddress().port), MP_NET_CONNECTION_ATTEMPT_STARTED);
    EXPECT_TRUE(Eventually([&] {
      PollClient();
      return serverId.g != MP_NET_UNASSIGNED_GUID.g;
    }));
    EXPECT_TRUE(Eventually([&] {
      MpNetPacket* p = server->Receive();
      if (p && p->fromLayer && p->data[0] == MP_ID_NEW_INCOMING_CONNECTION)
        clientId = p->guid;
      if (p)
        server->DeallocatePacket(p);
      return clientId.g != MP_NET_UNASSIGNED_GUID.g;
    }));
  }
  ~Pair()
  {
    MpNetPeer::Destroy(client);
    MpNetPeer::Destroy(server);
  }
  void PollClient()
  {
    while (MpNetPacket* p = client->Receive())
    {
      if (p->fromLayer)
      {
        clientEvents.push_back(p->data[0]);
        if (p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED)
          serverId = p->guid;
      }
      client->DeallocatePacket(p);
    }
  }
  bool ClientLost()
  {
    PollClient();
    for (uint8_t e : clientEvents)
      if (e == MP_ID_DISCONNECTION_NOTIFICATION || e == MP_ID_CONNECTION_LOST)
        return true;
    return false;
  }
};

TEST(MpNetPeerLimits, AnApplicationPacketWithAnIdentifierByteClosesItsConnection)
{
  for (uint8_t first : {MP_ID_NEW_INCOMING_CONNECTION, MP_ID_DISCONNECTION_NOTIFICATION, MP_ID_CONNECTION_LOST})
  {
    SCOPED_TRACE(int(first));
    Pair pair({});
    const uint8_t bytes[] = {first};
    ASSERT_TRUE(pair.client->Send(bytes, 1, true, pair.serverId));
    // The owner hears the layer's own "lost", never the sender's byte.
    std::vector<std::pair<uint8_t, bool>> heard;
    EXPECT_TRUE(Eventually([&] {
      while (MpNetPacket* p = pair.server->Receive())
      {
        heard.push_back({p->data[0], p->fromLayer});
        pair.server->DeallocatePacket(p);
      }
      return !heard.empty();
    }));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(uint8_t(MP_ID_CONNECTION_LOST), true));
    EXPECT_EQ(pair.server->GetRefusals().identifierBytes, 1u);
    EXPECT_TRUE(Eventually([&] { return pair.ClientLost(); }));
  }
}

TEST(MpNetPeerLimits, TheOwnersQueueDropsUnreliablePacketsAndClosesAReliableBacklog)
{
  MpNetLimits limits;
  limits.queuePacketsPerConnection = 10;
  limits.queueBytesPerConnection = 1u << 20;
  const uint8_t message[] = {MP_ID_USER_PACKET_ENUM + 1, 1, 2, 3};
  {
    Pair pair(limits);
    for (int i = 0; i < 50; ++i)
      pair.client->Send(message, sizeof(message), false, pair.serverId);
    EXPECT_TRUE(Eventually([&] { return pair.server->GetRefusals().droppedUnreliable >= 30; }));
    size_t packets = 0, bytes = 0;
    pair.server->GetQueued(&packets, &bytes);
    EXPECT_LE(packets, 10u);
    EXPECT_EQ(pair.server->GetConnectionState(pair.clientId), MP_NET_IS_CONNECTED);
    // Received, the queue has room again.
    while (MpNetPacket* p = pair.server->Receive())
      pair.server->DeallocatePacket(p);
    pair.server->GetQueued(&packets, &bytes);
    EXPECT_EQ(bytes, 0u);
  }
  {
    Pair pair(limits);
    for (int i = 0; i < 50; ++i)
      pair.client->Send(message, sizeof(message), true, pair.serverId);
    EXPECT_TRUE(Eventually([&] { return pair.server->GetRefusals().closedBacklog == 1; }));
    EXPECT_TRUE(Eventually([&] { return pair.ClientLost(); }));
  }
}

TEST(MpNetPeerLimits, AMessageAboveTheLargestIsNeverDelivered)
{
  MpNetLimits limits;
  limits.maxMessageBytes = 64u << 10;
  Pair pair(limits);
  std::vector<uint8_t> big(1u << 20, 7);
  big[0] = MP_ID_USER_PACKET_ENUM + 1;
  ASSERT_TRUE(pair.client->Send(big.data(), uint32_t(big.size()), true, pair.serverId));
  std::vector<uint8_t> small(1000, 7);
  small[0] = MP_ID_USER_PACKET_ENUM + 1;
  // The server refuses to send one either.
  EXPECT_FALSE(pair.server->Send(big.data(), uint32_t(big.size()), true, pair.clientId));
  EXPECT_TRUE(pair.server->Send(small.data(), uint32_t(small.size()), true, pair.clientId));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  while (MpNetPacket* p = pair.server->Receive())
  {
    EXPECT_TRUE(p->fromLayer || p->length < big.size());
    pair.server->DeallocatePacket(p);
  }
}

// Transport connections that never send their identity hold the places for connections without one
// until their hello time ends (here half a minute). A newcomer from another address takes the place of
// one of them: the oldest once its identity is a second late, and before that the oldest of an address
// holding two more than the newcomer's. Before, it was refused for the whole half minute.
TEST(MpNetPeerLimits, ConnectionsWithoutAnIdentityGiveWayToANewcomer)
{
  constexpr int kSilent = 4;
  MpNetPeer* server = MpNetPeer::Create();
  MpNetLimits limits;
  limits.unidentified = kSilent;
  server->SetLimits(limits);
  MpNetTimes times;
  times.connectIntervalMs = 2500;  // 12 tries: a hello time of 30 s
  server->SetTimes(times);
  ASSERT_EQ(server->Startup(16, 0, "127.0.0.1"), MP_NET_STARTED);
  ENetAddress from{};
  enet_address_set_host_ip(&from, "127.0.0.2");
  ENetHost* silent = enet_host_create(&from, kSilent, 2, 0, 0);
  ASSERT_NE(silent, nullptr);
  ENetAddress to{};
  enet_address_set_host_ip(&to, "127.0.0.1");
  to.port = server->GetBoundAddress().port;
  int connected = 0;
  const auto service = [&] {
    ENetEvent e;
    while (enet_host_service(silent, &e, 0) > 0)
    {
      connected += e.type == ENET_EVENT_TYPE_CONNECT ? 1 : 0;
      if (e.type == ENET_EVENT_TYPE_RECEIVE)
        enet_packet_destroy(e.packet);
    }
  };
  for (int i = 0; i < kSilent; ++i)
    ASSERT_NE(enet_host_connect(silent, &to, 2, 0), nullptr);
  EXPECT_TRUE(Eventually([&] { return service(), connected == kSilent; }));

  MpNetPeer* newcomer = MpNetPeer::Create();
  ASSERT_EQ(newcomer->Startup(2, 0, "127.0.0.3"), MP_NET_STARTED);
  ASSERT_EQ(newcomer->Connect("127.0.0.1", server->GetBoundAddress().port), MP_NET_CONNECTION_ATTEMPT_STARTED);
  bool accepted = false;
  // A few seconds against the half minute the silent ones would hold their places.
  EXPECT_TRUE(Eventually(
    [&] {
      service();
      while (MpNetPacket* p = newcomer->Receive())
      {
        accepted = accepted || (p->fromLayer && p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED);
        newcomer->DeallocatePacket(p);
      }
      return accepted;
    },
    5000));
  EXPECT_EQ(server->GetRefusals().unidentifiedGaveWay, 1u);
  MpNetPeer::Destroy(newcomer);
  enet_host_destroy(silent);
  MpNetPeer::Destroy(server);
}
}  // namespace
