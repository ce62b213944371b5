// BenchPeerPair.h - two peers of the peer layer connected on loopback, plain or sealed as a join seals
// them, for the peer benchmarks.
#pragma once
#include "MpBase.h"
#include "MpNetPeer.h"
#include "MpNetSeal.h"

#include <arpa/inet.h>
#include <chrono>

// The benches' join secret (any fixed bytes: both sides derive their keys from it).
inline MpNetSealKey BenchSealSecret()
{
  MpNetSealKey k;
  for (size_t i = 0; i < k.size(); ++i)
    k[i] = uint8_t(i * 13 + 1);
  return k;
}

struct BenchPeerPair
{
  MpBasePeer a, b;
  MpBasePeerID toA, toB;
  bool ok = false;

  explicit BenchPeerPair(bool sealed = false)
  {
    MpBaseInit(false);
    if (!MpBaseSetupPeer(&a, 0, 2) || !MpBaseSetupPeer(&b, 0, 2))
      return;
    const MpNetSystemAddress aAddress{htonl(INADDR_LOOPBACK), a.peer->GetBoundAddress().port},
      bAddress{htonl(INADDR_LOOPBACK), b.peer->GetBoundAddress().port};
    if (sealed)
    {
      a.peer->SealAddress(bAddress, MpNetSealKeysFrom(BenchSealSecret(), nullptr, 0, "ZvJoin__", true),
                          MpNetSealMode::Always, false);
      b.peer->SealAddress(aAddress, MpNetSealKeysFrom(BenchSealSecret(), nullptr, 0, "ZvJoin__", false),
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
  ~BenchPeerPair()
  {
    MpBaseSafelyDestroyPeer(&a);
    MpBaseSafelyDestroyPeer(&b);
  }
};

// Spins until a packet arrives (the owner's poll at its fastest); null when none came in 10 s (a reliable
// message on loopback that was lost).
inline MpNetPacket* BenchNextPacket(MpNetPeer* peer)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end)
    if (MpNetPacket* p = peer->Receive())
      return p;
  return nullptr;
}
