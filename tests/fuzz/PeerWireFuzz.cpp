// PeerWireFuzz - the peer layer's readers of what arrives from the network: the identity handshake,
// the facilitator's messages and the punch datagrams (net/wire/MpNetWire.cpp). Every reader gets
// every input; what one accepts must write back to the same bytes.
#include "MpNetWire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Same(const uint8_t* a, const uint8_t* b, size_t size)
{
  if (memcmp(a, b, size) != 0)
    abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  uint8_t out[64];
  uint64_t id = 0;
  if (MpWireReadHello(data, size, &id))
  {
    if (!MpWireIsIdentityOk(id))
      abort();
    Same(out, data, MpWireMakeHello(out, id));
  }
  if (MpWireReadNatOpen(data, size, &id))
    Same(out, data, MpWireMakeNatOpen(out, id));
  MpWireNatConnect connect;
  if (MpWireReadNatConnect(data, size, &connect))
  {
    if (connect.port == 0 || connect.initiator > 1 || !MpWireIsIdentityOk(connect.other))
      abort();
    Same(out, data, MpWireMakeNatConnect(out, connect));
  }
  uint8_t result = 0;
  if (MpWireReadNatFailure(data, size, &result, &id))
  {
    if (result < 62 || result > 65)
      abort();
    Same(out, data, MpWireMakeNatFailure(out, result, id));
  }
  MpWirePunch punch;
  if (MpWireReadPunch(data, size, &punch))
  {
    if (!MpWireIsPunch(data, size))
      abort();
    Same(out, data, MpWireMakePunch(out, punch));
  }
  return 0;
}
