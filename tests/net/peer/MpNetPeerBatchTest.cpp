// MpNetPeerBatchTest.cpp - a host whose service thread sends and reads its datagrams together
// (SendDatagramsTogether, as the lobby server runs): everything arrives whole and in order both ways,
// across the batches' bounds (256 datagrams a send, 64 a read) and the send rounds (about 4,096
// datagrams), with a message split into hundreds of fragments among them, the sends many a sendmmsg
// call; and a message to many has left when the send returns.
#include "MpNetPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
bool WaitUntil(const std::function<bool()>& done, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Message i of a stream: its number in the first four bytes, then bytes that depend on it and on the
// place, so that a message cut short, merged or swapped is seen.
std::vector<uint8_t> Numbered(uint32_t i, size_t size)
{
  std::vector<uint8_t> m(size);
  m[0] = MP_ID_USER_PACKET_ENUM;
  for (size_t k = 1; k < size; ++k)
    m[k] = uint8_t(i * 31 + k * 7);
  std::memcpy(m.data() + 1, &i, sizeof(i));
  return m;
}

// Takes what a peer received from others in order: each sender's stream must be 0, 1, 2, ... with the
// sizes asked.
struct NumberedStream
{
  uint32_t next = 0;
  bool good = true;
  void Take(const MpNetPacket& p, const std::function<size_t(uint32_t)>& size)
  {
    uint32_t i = 0;
    if (p.length >= 5)
      std::memcpy(&i, p.data + 1, sizeof(i));
    good = good && i == next && p.length == size(i) &&
           std::equal(p.data, p.data + p.length, Numbered(i, p.length).begin());
    ++next;
  }
};

// A host sending together and its clients, connected both ways.
struct ConnectedHost
{
  MpNetPeer* host = MpNetPeer::Create();
  std::vector<MpNetPeer*> clients;
  std::vector<uint64_t> identities;  // the clients, as the host knows them
  std::vector<MpNetGuid> hostIds;    // the host, as each client knows it

  bool Connect(int count, const MpNetLimits& limits)
  {
    host->SendDatagramsTogether(true);
    host->SetLimits(limits);
    if (host->Startup(8, 0, "127.0.0.1") != MP_NET_STARTED)
      return false;
    for (int c = 0; c < count; ++c)
    {
      clients.push_back(MpNetPeer::Create());
      clients.back()->SetLimits(limits);
      if (clients.back()->Startup(2, 0, "127.0.0.1") != MP_NET_STARTED ||
          clients.back()->Connect("127.0.0.1", host->GetBoundAddress().port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
        return false;
    }
    const bool accepted = WaitUntil(
      [&] {
        while (MpNetPacket* p = host->Receive())
        {
          if (p->fromLayer && p->data[0] == MP_ID_NEW_INCOMING_CONNECTION)
            identities.push_back(p->guid.g);
          host->DeallocatePacket(p);
        }
        return identities.size() == size_t(count);
      },
      10000);
    hostIds.assign(size_t(count), MP_NET_UNASSIGNED_GUID);
    for (int c = 0; accepted && c < count; ++c)
      if (!WaitUntil(
            [&] {
              while (MpNetPacket* p = clients[c]->Receive())
              {
                if (p->fromLayer && p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED)
                  hostIds[c] = p->guid;
                clients[c]->DeallocatePacket(p);
              }
              return hostIds[c].g != MP_NET_UNASSIGNED_GUID.g;
            },
            10000))
        return false;
    return accepted;
  }

  ~ConnectedHost()
  {
    for (MpNetPeer* c : clients)
      MpNetPeer::Destroy(c);
    MpNetPeer::Destroy(host);
  }
};

TEST(MpNetPeerBatch, DatagramsSentAndReadTogetherArriveWholeAndInOrder)
{
  constexpr int kClients = 3;
  constexpr uint32_t kMessages = 1600;  // about 1,600 datagrams to each client: two send rounds
  constexpr uint32_t kLarge = 700;      // message 700 is 300 KB (some 250 fragments)
  const auto hostSize = [](uint32_t i) -> size_t { return i == kLarge ? 300000 : 900 + i % 300; };
  const auto clientSize = [](uint32_t i) -> size_t { return 20 + i % 50; };

  MpNetLimits limits;
  limits.maxMessageBytes = 1u << 20;
  ConnectedHost net;
  ASSERT_TRUE(net.Connect(kClients, limits));
  MpNetPeer* host = net.host;
  const std::vector<MpNetPeer*>& clients = net.clients;
  const std::vector<uint64_t>& identities = net.identities;
  const std::vector<MpNetGuid>& hostIds = net.hostIds;

  // The clients' messages come in while the host sends its batch: its reads are batched meanwhile.
  std::vector<std::thread> senders;
  for (int c = 0; c < kClients; ++c)
    senders.emplace_back([&, c] {
      for (uint32_t i = 0; i < kMessages; ++i)
      {
        const std::vector<uint8_t> m = Numbered(i, clientSize(i));
        clients[c]->Send(m.data(), uint32_t(m.size()), true, hostIds[c]);
      }
    });
  std::vector<std::vector<uint8_t>> bytes;
  for (uint32_t i = 0; i < kMessages; ++i)
    bytes.push_back(Numbered(i, hostSize(i)));
  std::vector<MpNetOutgoing> batch;
  for (auto& m : bytes)
    batch.push_back({m.data(), uint32_t(m.size()), identities.data(), identities.size()});
  EXPECT_EQ(host->SendBatch(batch.data(), batch.size(), true), size_t(kMessages) * kClients);
  for (std::thread& t : senders)
    t.join();

  std::vector<NumberedStream> atClients(kClients);
  std::map<uint64_t, NumberedStream> atHost;
  const bool all = WaitUntil(
    [&] {
      for (int c = 0; c < kClients; ++c)
        while (MpNetPacket* p = clients[c]->Receive())
        {
          if (!p->fromLayer)
            atClients[c].Take(*p, hostSize);
          clients[c]->DeallocatePacket(p);
        }
      while (MpNetPacket* p = host->Receive())
      {
        if (!p->fromLayer)
          atHost[p->guid.g].Take(*p, clientSize);
        host->DeallocatePacket(p);
      }
      bool done = atHost.size() == size_t(kClients);
      for (int c = 0; c < kClients; ++c)
        done = done && atClients[c].next == kMessages && atHost[identities[c]].next == kMessages;
      return done;
    },
    30000);
  EXPECT_TRUE(all);
  for (int c = 0; c < kClients; ++c)
  {
    EXPECT_TRUE(atClients[c].good) << "client " << c;
    EXPECT_EQ(atClients[c].next, kMessages) << "client " << c;
    EXPECT_TRUE(atHost[identities[c]].good) << "from client " << c;
    EXPECT_EQ(atHost[identities[c]].next, kMessages) << "from client " << c;
  }
  // The datagrams went through the batch: ENet's socket calls reached it (a libenet that calls its own
  // would pass it by and every datagram would take a system call of its own), many a sendmmsg call.
  uint64_t sendCalls = 0, readCalls = 0, sent = 0, received = 0;
  bool passedBy = true;
  host->GetBatchCounts(&sendCalls, &readCalls, &passedBy);
  host->GetDatagramCounts(&sent, &received);
  EXPECT_FALSE(passedBy);
  EXPECT_GT(sendCalls, 0u);
  EXPECT_GT(readCalls, 0u);
  EXPECT_GT(sent, 4 * sendCalls) << sent << " datagrams in " << sendCalls << " sendmmsg calls";
}

// A message to a room leaves from the sender's own thread: its datagrams are on the wire when the
// send returns, not after the service thread has been woken and scheduled (on a server's one
// processor, after the sender's thread has gone back to waiting).
TEST(MpNetPeerBatch, AMessageToManyHasLeftWhenTheSendReturns)
{
  constexpr int kClients = 3;
  ConnectedHost net;
  ASSERT_TRUE(net.Connect(kClients, MpNetLimits{}));
  for (uint32_t i = 0; i < 20; ++i)
  {
    uint64_t before = 0, after = 0, received = 0;
    net.host->GetDatagramCounts(&before, &received);
    const std::vector<uint8_t> m = Numbered(i, 40);
    ASSERT_EQ(net.host->SendToMany(m.data(), uint32_t(m.size()), true, net.identities.data(), net.identities.size()),
              unsigned(kClients));
    net.host->GetDatagramCounts(&after, &received);
    EXPECT_GE(after, before + kClients) << "message " << i;
  }
  std::vector<NumberedStream> heard(kClients);
  EXPECT_TRUE(WaitUntil(
    [&] {
      bool all = true;
      for (int c = 0; c < kClients; ++c)
      {
        while (MpNetPacket* p = net.clients[c]->Receive())
        {
          if (!p->fromLayer)
            heard[c].Take(*p, [](uint32_t) { return size_t(40); });
          net.clients[c]->DeallocatePacket(p);
        }
        all = all && heard[c].next == 20;
      }
      return all;
    },
    10000));
  for (int c = 0; c < kClients; ++c)
    EXPECT_TRUE(heard[c].good) << "client " << c;
}
}  // namespace
