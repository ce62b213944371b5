// What a sealed datagram costs: sealing and opening one datagram of a match's sizes (the bytes it adds,
// the time both sides spend), and the peer layer's round trip of a small reliable message on loopback,
// plain and sealed.
#include "BenchMain.h"
#include "BenchPeerPair.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <vector>

namespace
{
// One datagram of range(0) bytes sealed by one side and opened by the other (the window checked), as
// each datagram of a sealed connection is.
void BM_PeerSealAndOpenDatagram(benchmark::State& state)
{
  const size_t size = size_t(state.range(0));
  const MpNetSystemAddress a{htonl(0x7F000001), 1000}, b{htonl(0x7F000002), 2000};
  MpNetSeal sender, receiver;
  sender.Install(b, MpNetSealKeysFrom(BenchSealSecret(), nullptr, 0, "ZvJoin__", true), MpNetSealMode::Always, false);
  receiver.Install(a, MpNetSealKeysFrom(BenchSealSecret(), nullptr, 0, "ZvJoin__", false), MpNetSealMode::Always, false);
  std::vector<uint8_t> plain(size, 0x5A), sealed(size + MP_NET_SEAL_OVERHEAD);
  size_t added = 0;
  for (auto _ : state)
  {
    const size_t n = sender.Seal(b, plain.data(), plain.size(), sealed.data());
    if (receiver.Open(a, sealed.data(), n, 0) != MpNetSeal::Verdict::Opened || receiver.OpenedSize() != size)
    {
      BenchLostWork(state, "a sealed datagram did not open");
      return;
    }
    added = n - size;
    benchmark::DoNotOptimize(receiver.Opened());
  }
  state.counters["bytes_added"] = double(added);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  state.SetLabel("seal + open, one datagram");
}
BENCHMARK(BM_PeerSealAndOpenDatagram)->Arg(48)->Arg(200)->Arg(1376)->MinTime(1.0);

// A 48-byte reliable message there and back (a match's messages are of that size), plain (0) or
// sealed (1).
void BM_PeerRoundTripSealed(benchmark::State& state)
{
  const bool sealed = state.range(0) != 0;
  BenchPeerPair pair(sealed);
  if (!pair.ok)
  {
    state.SkipWithError("no loopback connection");
    return;
  }
  uint8_t message[48] = {40};
  uint64_t sentBefore = 0, receivedBefore = 0;
  pair.a.peer->GetDatagramCounts(&sentBefore, &receivedBefore);
  for (auto _ : state)
  {
    MpBaseSendMessageFromPeerToPeer(&pair.a, &pair.toB, message, sizeof(message), 1, 0);
    MpNetPacket* p = BenchNextPacket(pair.b.peer);
    if (!p)
    {
      BenchLostWork(state, "a message was lost");
      return;
    }
    p->data[0] = uint8_t(p->data[0] - 100);
    MpBaseSendMessageFromPeerToPeer(&pair.b, &pair.toA, p->data, p->length, 1, 0);
    pair.b.peer->DeallocatePacket(p);
    MpNetPacket* back = BenchNextPacket(pair.a.peer);
    if (!back)
    {
      BenchLostWork(state, "an answer was lost");
      return;
    }
    pair.a.peer->DeallocatePacket(back);
  }
  uint64_t sent = 0, received = 0;
  pair.a.peer->GetDatagramCounts(&sent, &received);
  MpNetSealCounts counts;
  pair.a.peer->GetSealCounts(&counts);
  const double datagrams = double(sent - sentBefore + received - receivedBefore);
  state.counters["datagrams_per_round_trip"] = datagrams / double(state.iterations());
  state.counters["bytes_added_per_round_trip"] =
    sealed ? datagrams * double(MP_NET_SEAL_OVERHEAD) / double(state.iterations()) : 0.0;
  if (sealed && counts.sealed == 0)
    BenchLostWork(state, "nothing was sealed");
  state.SetLabel(sealed ? "sealed, 48 bytes, there and back" : "plain, 48 bytes, there and back");
}
BENCHMARK(BM_PeerRoundTripSealed)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);
}  // namespace
