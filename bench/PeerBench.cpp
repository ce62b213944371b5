// The peer layer on loopback: round-trip time of a reliable 100-byte message between two peers, and
// how many reliable 100-byte messages a second one peer delivers to another.
#include "BenchMain.h"
#include "MpBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
struct PeerPair
{
  MpBasePeer a, b;
  MpBasePeerID toA, toB;
  bool ok = false;

  PeerPair()
  {
    MpBaseInit(false);
    if (!MpBaseSetupPeer(&a, 0, 2) || !MpBaseSetupPeer(&b, 0, 2))
      return;
    if (a.peer->Connect("127.0.0.1", b.peer->GetBoundAddress().port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return;
    bool upA = false, upB = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while ((!upA || !upB) && std::chrono::steady_clock::now() < end)
    {
      if (MpNetPacket* p = a.peer->Receive())
      {
        upA |= p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
        MpBaseSetPeerIDFromGuid(&toB, p->guid);
        a.peer->DeallocatePacket(p);
      }
      if (MpNetPacket* p = b.peer->Receive())
      {
        upB |= p->data[0] == MP_ID_NEW_INCOMING_CONNECTION;
        MpBaseSetPeerIDFromGuid(&toA, p->guid);
        b.peer->DeallocatePacket(p);
      }
    }
    ok = upA && upB;
  }
  ~PeerPair()
  {
    MpBaseSafelyDestroyPeer(&a);
    MpBaseSafelyDestroyPeer(&b);
  }
};

// Spins until a packet arrives (the owner's poll at its fastest); null when none came in 10 s (a reliable
// message on loopback that was lost).
MpNetPacket* Next(MpNetPeer* peer)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;)
    if (MpNetPacket* p = peer->Receive())
      return p;
    else if (std::chrono::steady_clock::now() > end)
      return nullptr;
}

void BM_PeerReliableRoundTrip100(benchmark::State& state)
{
  PeerPair pair;
  if (!pair.ok)
  {
    state.SkipWithError("no loopback connection");
    return;
  }
  uint8_t message[100] = {40};
  for (auto _ : state)
  {
    MpBaseSendMessageFromPeerToPeer(&pair.a, &pair.toB, message, sizeof(message), 1, 0);
    MpNetPacket* p = Next(pair.b.peer);
    if (!p)
      return BenchLostWork(state, "a message never arrived");
    p->data[0] = uint8_t(p->data[0] - 100);
    MpBaseSendMessageFromPeerToPeer(&pair.b, &pair.toA, p->data, p->length, 1, 0);
    pair.b.peer->DeallocatePacket(p);
    MpNetPacket* answer = Next(pair.a.peer);
    if (!answer)
      return BenchLostWork(state, "an answer never arrived");
    pair.a.peer->DeallocatePacket(answer);
  }
  state.SetLabel("reliable, 100 bytes, there and back");
}
BENCHMARK(BM_PeerReliableRoundTrip100)->UseRealTime()->MinTime(2.0);

void BM_PeerReliableMessagesPerSecond(benchmark::State& state)
{
  PeerPair pair;
  if (!pair.ok)
  {
    state.SkipWithError("no loopback connection");
    return;
  }
  const int batch = 1000;
  uint8_t message[100] = {41};
  int64_t delivered = 0;
  for (auto _ : state)
  {
    // A batch sent as fast as the sender can, then every message received on the other side.
    for (int i = 0; i < batch; ++i)
      MpBaseSendMessageFromPeerToPeer(&pair.a, &pair.toB, message, sizeof(message), 1, 0);
    for (int i = 0; i < batch; ++i)
    {
      MpNetPacket* p = Next(pair.b.peer);
      if (!p)
        return BenchLostWork(state, std::to_string(batch - i) + " of a batch of " + std::to_string(batch) + " never arrived");
      pair.b.peer->DeallocatePacket(p);
    }
    delivered += batch;
  }
  state.SetItemsProcessed(delivered);
  state.SetLabel("reliable, 100 bytes, one way");
}
BENCHMARK(BM_PeerReliableMessagesPerSecond)->UseRealTime()->MinTime(2.0);
}  // namespace
