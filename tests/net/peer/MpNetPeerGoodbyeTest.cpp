// MpNetPeerGoodbyeTest.cpp - a peer's goodbye never holds its caller: the peer is shut down on a
// thread of its own, the other side still hears the goodbye, and a new peer on the same port gets it
// at once.
#include "MpBase.h"
#include "MpNetPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using GoodbyeClock = std::chrono::steady_clock;

double GoodbyeSecondsSince(GoodbyeClock::time_point start)
{
  return std::chrono::duration<double>(GoodbyeClock::now() - start).count();
}

uint16_t GoodbyePortOf(const MpBasePeer& peer) { return peer.peer->GetBoundAddress().port; }

// Receives on peer until a packet whose first byte is id arrives (true) or the seconds pass.
bool GoodbyeHeard(MpBasePeer& peer, uint8_t id, double seconds)
{
  const auto start = GoodbyeClock::now();
  while (GoodbyeSecondsSince(start) < seconds)
  {
    while (MpNetPacket* packet = peer.peer->Receive())
    {
      const bool match = packet->length > 0 && packet->data[0] == id;
      peer.peer->DeallocatePacket(packet);
      if (match)
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The client's goodbye: once to a server that answers (it hears 21), once to one that went silent
// (the goodbye would wait its whole second for an answer). Either way the destroying call returns at
// once and a new peer takes the client's port straight away.
TEST(MpNetPeerGoodbye, DestroyingAPeerNeverWaitsForItsGoodbye)
{
  MpBaseInit(false);
  for (bool serverAnswers : {true, false})
  {
    SCOPED_TRACE(serverAnswers ? "server answers" : "server silent");
    MpBasePeer server, client;
    ASSERT_TRUE(MpBaseSetupPeer(&server, 0, 4));
    ASSERT_TRUE(MpBaseSetupPeer(&client, 0, 4));
    MpBaseAddress to;
    MpBaseFillClientAddress(&to, "127.0.0.1", GoodbyePortOf(server), 0);
    ASSERT_TRUE(MpBaseConnectPeer(&client, &to));
    ASSERT_TRUE(GoodbyeHeard(client, MP_ID_CONNECTION_REQUEST_ACCEPTED, 3.0));
    ASSERT_TRUE(GoodbyeHeard(server, MP_ID_NEW_INCOMING_CONNECTION, 3.0));
    if (!serverAnswers)
      server.peer->Shutdown(0);  // its socket is gone: nothing acknowledges the goodbye

    const uint16_t port = GoodbyePortOf(client);
    ASSERT_TRUE(MpBaseSafelyDestroyPeer(&client));
    if (!serverAnswers)  // its second has not passed: the call returned while the goodbye still waits
    {
      EXPECT_FALSE(MpNetPeer::WaitForGoodbyes(0)) << "the caller waited for the goodbye";
    }
    if (serverAnswers)
    {
      EXPECT_TRUE(GoodbyeHeard(server, MP_ID_DISCONNECTION_NOTIFICATION, 3.0)) << "the server was not told";
    }

    // The port is taken again at once (a goodbye still under way is cut short).
    MpBasePeer again;
    auto start = GoodbyeClock::now();
    EXPECT_TRUE(MpBaseSetupPeer(&again, port, 4));
    EXPECT_LT(GoodbyeSecondsSince(start), 0.5);
    if (again.peer)
      MpBaseSafelyDestroyPeer(&again);
    MpBaseSafelyDestroyPeer(&server);
  }
  EXPECT_TRUE(MpNetPeer::WaitForGoodbyes(5));
  MpBaseExit();
}
}  // namespace
