// NatPunchFuzz - the punch-through's handlers of what anyone may send: the facilitator's requests
// (MpNatFacilitator::OnLayerMessage) and the client's introductions and punch datagrams
// (MpNatPunchthroughClient::OnLayerMessage, OnRawDatagram), from a few identities and addresses. The
// peer is not started: what the handlers send goes nowhere, and no socket is opened.
//
// Input: records of [kind][identity or address 0..3][length][bytes]; kind 0 a request to the
// facilitator, 1 a layer message to the client, 2 a raw datagram to the client, 3 the client's update.
#include "MpNatPunchthrough.h"
#include "MpNetPeer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static MpNetPeer* peer = MpNetPeer::Create();  // never started: kept for the process
  MpNatFacilitator facilitator(nullptr, nullptr, 1000);
  MpNatPunchthroughClient client(200, 10);
  client.FindRouterPortStride(MpNetSystemAddress{0x0100007Fu, 61111});
  size_t at = 0;
  while (at + 3 <= size)
  {
    const uint8_t kind = data[at] & 3;
    const uint8_t who = data[at + 1] & 3;
    const size_t length = data[at + 2];
    at += 3;
    if (length > size - at)
      break;
    const uint8_t* bytes = data + at;
    at += length;
    MpNetGuid from;
    from.g = 0x1111111111111111ull * (who + 1);
    const MpNetSystemAddress address{0x0100007Fu + (uint32_t(who) << 24), uint16_t(40000 + who)};
    switch (kind)
    {
    case 0: facilitator.OnLayerMessage(*peer, from, bytes, length); break;
    case 1: client.OnLayerMessage(*peer, from, bytes, length); break;
    case 2: client.OnRawDatagram(*peer, address, bytes, length); break;
    default:
      client.OnUpdate(*peer);
      facilitator.OnUpdate(*peer);
      break;
    }
  }
  while (MpNetPacket* p = peer->Receive())
    peer->DeallocatePacket(p);
  return 0;
}
