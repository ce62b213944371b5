// What a sealed datagram costs: sealing and opening one datagram of a match's sizes (the bytes it adds,
// the time both sides spend), and the peer layer's round trip of a small reliable message on loopback,
// plain and sealed.
#include "BenchMain.h"
#include "MpBase.h"
#include "MpNetPeer.h"
#include "MpNetSeal.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <vector>

namespace
{
MpNetSealKey SealBenchSecret()
{
  MpNetSealKey k;
  for (size_t i = 0; i < k.size(); ++i)
    k[i] = uint8_t(i * 13 + 1);
  return k;
}

// One datagram of range(0) bytes sealed by one side and opened by the other (the window checked), as
// each datagram of a sealed connection is.
void BM_PeerSealAndOpenDatagram(benchmark::State& state)
{
  const size_t size = size_t(state.range(0));
  const MpNetSystemAddress a{htonl(0x7F000001), 1000}, b{htonl(0x7F000002), 2000};
  MpNetSeal sender, receiver;
  sender.Install(b, MpNetSealKeysFrom(SealBenchSecret(), nullptr, 0, "ZvJoin__", true), MpNetSealMode::Always, false);
  receiver.Install(a, MpNetSealKeysFrom(SealBenchSecret(), nullptr, 0, "ZvJoin__", false), MpNetSealMode::Always, false);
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

struct SealBenchPair
{
  MpBasePeer a, b;
  MpBasePeerID toA, toB;
  bool ok = false;

  explicit SealBenchPair(bool sealed)
  {
    MpBaseInit(false);
    if (!MpBaseSetupPeer(&a, 0, 2) || !MpBaseSetupPeer(&b, 0, 2))
      return;
    const MpNetSystemAddress aAddress{htonl(INADDR_LOOPBACK), a.peer->GetBoundAddress().port},
      bAddress{htonl(INADDR_LOOPBACK), b.peer->GetBoundAddress().port};
    if (sealed)
    {
      a.peer->SealAddress(bAddress, MpNetSealKeysFrom(SealBenchSecret(), nullptr, 0, "ZvJoin__", true),
                          MpNetSealMode::Always, false);
      b.peer->SealAddress(aAddress, MpNetSealKeysFrom(SealBenchSecret(), nullptr, 0, "ZvJoin__", false),
                          MpNetSealMode::Always, false);
    }
    if (a.peer->Connect("127.0.0.1", bAddress.port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return;
    bool upA = false, upB = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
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
  ~SealBenchPair()
  {
    MpBaseSafelyDestroyPeer(&a);
    MpBaseSafelyDestroyPeer(&b);
  }
};

// Waits for a packet (the owner's poll at its fastest); null after seconds without one, a lost message.
MpNetPacket* SealBenchNext(MpNetPeer* peer)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end)
    if (MpNetPacket* p = peer->Receive())
      return p;
  return nullptr;
}

// A 48-byte reliable message there and back (a match's messages are of that size), plain (0) or
// sealed (1).
void BM_PeerRoundTripSealed(benchmark::State& state)
{
  const bool sealed = state.range(0) != 0;
  SealBenchPair pair(sealed);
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
    MpNetPacket* p = SealBenchNext(pair.b.peer);
    if (!p)
    {
      BenchLostWork(state, "a message was lost");
      return;
    }
    p->data[0] = uint8_t(p->data[0] - 100);
    MpBaseSendMessageFromPeerToPeer(&pair.b, &pair.toA, p->data, p->length, 1, 0);
    pair.b.peer->DeallocatePacket(p);
    MpNetPacket* back = SealBenchNext(pair.a.peer);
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
