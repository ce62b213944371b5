// MpNetPeerLimitsTest.cpp - what one sender may cost a peer: identifier bytes from a sender, the
// owner's queue per connection (unreliable dropped and counted, a reliable backlog closed) and the
// largest message, with two peers on loopback.
#include "MpBase.h"
#include "MpNetPeer.h"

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
}  // namespace
