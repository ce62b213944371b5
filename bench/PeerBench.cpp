// The peer layer on loopback: round-trip time of a reliable 100-byte message between two peers, and
// how many reliable 100-byte messages a second one peer delivers to another.
#include "BenchMain.h"
#include "BenchPeerPair.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
void BM_PeerReliableRoundTrip100(benchmark::State& state)
{
  BenchPeerPair pair;
  if (!pair.ok)
  {
    state.SkipWithError("no loopback connection");
    return;
  }
  uint8_t message[100] = {40};
  for (auto _ : state)
  {
    MpBaseSendMessageFromPeerToPeer(&pair.a, &pair.toB, message, sizeof(message), 1, 0);
    MpNetPacket* p = BenchNextPacket(pair.b.peer);
    if (!p)
      return BenchLostWork(state, "a message never arrived");
    p->data[0] = uint8_t(p->data[0] - 100);
    MpBaseSendMessageFromPeerToPeer(&pair.b, &pair.toA, p->data, p->length, 1, 0);
    pair.b.peer->DeallocatePacket(p);
    MpNetPacket* answer = BenchNextPacket(pair.a.peer);
    if (!answer)
      return BenchLostWork(state, "an answer never arrived");
    pair.a.peer->DeallocatePacket(answer);
  }
  state.SetLabel("reliable, 100 bytes, there and back");
}
BENCHMARK(BM_PeerReliableRoundTrip100)->UseRealTime()->MinTime(2.0);

void BM_PeerReliableMessagesPerSecond(benchmark::State& state)
{
  BenchPeerPair pair;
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
      MpNetPacket* p = BenchNextPacket(pair.b.peer);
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
