// MpNetPeerSealTest.cpp - every datagram proved: a third machine that sends ENet's commands from a
// connected system's exact address and port (a raw socket writes the IP and UDP headers) ends nothing
// and says nothing on a sealed connection, while the same datagrams end a plain one; a sealed datagram
// sent again is dropped; and the seal's own rules (the window of numbers, keys bound on first use, the
// side that seals once answered).
#include "MpNetPeer.h"
#include "MpNetSeal.h"
#include "ForgedDatagrams.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
bool SealWait(const std::function<bool()>& done, int ms)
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

MpNetSealKey SealSecret(uint8_t fill)
{
  MpNetSealKey k;
  k.fill(fill);
  return k;
}

// A peer and what its owner heard.
struct SealSide
{
  MpNetPeer* peer = MpNetPeer::Create();
  int connected = 0, lost = 0;
  std::vector<std::vector<uint8_t>> messages;
  MpNetGuid other;
  ~SealSide() { MpNetPeer::Destroy(peer); }
  void Poll()
  {
    while (MpNetPacket* p = peer->Receive())
    {
      const uint8_t id = p->length ? p->data[0] : 0;
      if (p->fromLayer && (id == MP_ID_CONNECTION_REQUEST_ACCEPTED || id == MP_ID_NEW_INCOMING_CONNECTION))
      {
        ++connected;
        other = p->guid;
      }
      else if (p->fromLayer && (id == MP_ID_CONNECTION_LOST || id == MP_ID_DISCONNECTION_NOTIFICATION ||
                                id == MP_ID_CONNECTION_ATTEMPT_FAILED))
        ++lost;
      else if (!p->fromLayer)
        messages.emplace_back(p->data, p->data + p->length);
      peer->DeallocatePacket(p);
    }
  }
};

// Two peers on loopback, the guest connected to the host, sealed or not.
struct SealPair
{
  SealSide host, guest;
  MpNetSystemAddress hostAddress, guestAddress;
  explicit SealPair(bool sealed)
  {
    EXPECT_EQ(host.peer->Startup(32, 0, "127.0.0.1"), MP_NET_STARTED);
    EXPECT_EQ(guest.peer->Startup(4, 0, "127.0.0.1"), MP_NET_STARTED);
    hostAddress = host.peer->GetBoundAddress();
    guestAddress = guest.peer->GetBoundAddress();
    if (sealed)
    {
      const MpNetSealKey secret = SealSecret(7);
      host.peer->SealAddress(guestAddress, MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", false),
                             MpNetSealMode::Always, false);
      guest.peer->SealAddress(hostAddress, MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", true),
                              MpNetSealMode::Always, false);
    }
    EXPECT_EQ(guest.peer->Connect("127.0.0.1", hostAddress.port), MP_NET_CONNECTION_ATTEMPT_STARTED);
    EXPECT_TRUE(SealWait(
      [&] {
        host.Poll();
        guest.Poll();
        return host.connected == 1 && guest.connected == 1;
      },
      5000));
  }
  // A message from the guest arrives at the host and one back (the connection works both ways).
  bool Talks(uint8_t tag)
  {
    const uint8_t there[] = {MP_ID_USER_PACKET_ENUM, tag}, back[] = {MP_ID_USER_PACKET_ENUM + 1, tag};
    const size_t hostHad = host.messages.size(), guestHad = guest.messages.size();
    return guest.peer->Send(there, 2, true, guest.other) && host.peer->Send(back, 2, true, host.other) &&
           SealWait(
             [&] {
               host.Poll();
               guest.Poll();
               return host.messages.size() > hostHad && guest.messages.size() > guestHad;
             },
             5000);
  }
};

// The forger claims the guest's address at the host. A plain connection ends (so the forged datagrams
// do reach ENet's handling); a sealed one stays up, its host's owner hears none of them, and the seal
// counts them dropped.
TEST(MpNetPeerSeal, ForgedCommandsFromAConnectedAddressEndOnlyAPlainConnection)
{
  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW (errno " << errno << ")";
  for (bool sealed : {false, true})
  {
    SCOPED_TRACE(sealed ? "sealed" : "plain");
    SealPair pair(sealed);
    ASSERT_TRUE(pair.Talks(1));
    MpNetSealCounts before, counts;
    pair.host.peer->GetSealCounts(&before);
    const auto droppedAtLeast = [&](size_t n) {
      return SealWait(
        [&] {
          pair.host.Poll();
          pair.guest.Poll();
          pair.host.peer->GetSealCounts(&counts);
          return counts.failed - before.failed >= n;
        },
        10000);
    };
    // Sent a few at a time, each few taken in before the next: a burst of hundreds left unread on a busy
    // machine overflows the host's receive buffer, and the kernel's drops never reach the seal's count.
    size_t sent = 0;
    for (const std::vector<uint8_t>& d : ForgedEnetCommands())
    {
      forger.Send(pair.guestAddress, pair.hostAddress, d);
      if (sealed && ++sent % 16 == 0)
      {
        ASSERT_TRUE(droppedAtLeast(sent)) << counts.failed - before.failed << " of " << sent << " dropped";
      }
    }
    const auto ended = [&] {
      pair.host.Poll();
      pair.guest.Poll();
      return pair.host.lost > 0;
    };
    if (!sealed)
    {
      EXPECT_TRUE(SealWait(ended, 5000)) << "the forged DISCONNECTs did not reach ENet: the test proves nothing";
      continue;
    }
    // The forged datagrams arrive in well under a second on loopback; the connection must survive them
    // and still carry messages both ways.
    EXPECT_FALSE(SealWait(ended, 1000));
    EXPECT_TRUE(pair.Talks(2));
    EXPECT_EQ(pair.host.lost, 0);
    EXPECT_EQ(pair.guest.lost, 0);
    for (const std::vector<uint8_t>& m : pair.host.messages)
      EXPECT_NE(m[0], 0xF0) << "a forged message reached the owner";
    EXPECT_TRUE(droppedAtLeast(ForgedEnetCommands().size())) << counts.failed - before.failed << " dropped";
    EXPECT_GT(counts.opened, 0u);
  }
}

// A sealed datagram caught on the way and sent again from the guest's address is dropped as a replay;
// the connection goes on.
TEST(MpNetPeerSeal, ASealedDatagramSentAgainIsDropped)
{
  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW (errno " << errno << ")";
  SealPair pair(true);
  ASSERT_TRUE(pair.Talks(1));
  std::vector<uint8_t> caught;
  std::thread talk([&] { pair.Talks(2); });
  caught = forger.Catch(pair.guestAddress, pair.hostAddress, 3000);
  talk.join();
  ASSERT_GE(caught.size(), MP_NET_SEAL_OVERHEAD);
  MpNetSealCounts before;
  pair.host.peer->GetSealCounts(&before);
  for (int i = 0; i < 3; ++i)
    forger.Send(pair.guestAddress, pair.hostAddress, caught);
  MpNetSealCounts after;
  EXPECT_TRUE(SealWait(
    [&] {
      pair.host.peer->GetSealCounts(&after);
      return after.replayed >= before.replayed + 3;
    },
    3000));
  EXPECT_TRUE(pair.Talks(3));
  EXPECT_EQ(pair.host.lost, 0);
}

// The seal alone: numbers in and out of order within the window open once; a repeat, one older than the
// window, a changed byte and another key's datagram do not.
TEST(MpNetPeerSeal, TheWindowTakesEachNumberOnce)
{
  const MpNetSealKey secret = SealSecret(3);
  const MpNetSystemAddress a{htonl(0x7F000001), 1000}, b{htonl(0x7F000002), 2000};
  MpNetSeal sender, receiver;
  sender.Install(b, MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", true), MpNetSealMode::Always, false);
  receiver.Install(a, MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", false), MpNetSealMode::Always, false);
  std::vector<std::vector<uint8_t>> sealed;
  for (int i = 0; i < int(MP_NET_SEAL_WINDOW) + 10; ++i)
  {
    const uint8_t plain[3] = {1, 2, uint8_t(i)};
    std::vector<uint8_t> d(sizeof plain + MP_NET_SEAL_OVERHEAD);
    ASSERT_EQ(sender.Seal(b, plain, sizeof plain, d.data()), d.size());
    sealed.push_back(d);
  }
  using V = MpNetSeal::Verdict;
  const auto open = [&](const std::vector<uint8_t>& d) { return receiver.Open(a, d.data(), d.size(), 0); };
  EXPECT_EQ(open(sealed[5]), V::Opened);
  EXPECT_EQ(receiver.OpenedSize(), 3u);
  EXPECT_EQ(receiver.Opened()[2], 5);
  EXPECT_EQ(open(sealed[5]), V::Replayed);
  EXPECT_EQ(open(sealed[2]), V::Opened);  // late, within the window
  EXPECT_EQ(open(sealed[2]), V::Replayed);
  EXPECT_EQ(open(sealed.back()), V::Opened);
  EXPECT_EQ(open(sealed[3]), V::Replayed);  // now older than the window
  EXPECT_EQ(open(sealed[sealed.size() - 2]), V::Opened);
  std::vector<uint8_t> changed = sealed[20];
  changed[MP_NET_SEAL_NUMBER_BYTES] ^= 1;
  EXPECT_EQ(open(changed), V::Unopened);
  EXPECT_EQ(receiver.Open(b, sealed[30].data(), sealed[30].size(), 0), V::Plain);  // b has no keys here
  MpNetSeal stranger;
  stranger.Install(b, MpNetSealKeysFrom(SealSecret(4), nullptr, 0, "ZvJoin__", true), MpNetSealMode::Always, false);
  const uint8_t plain[3] = {9, 9, 9};
  std::vector<uint8_t> other(sizeof plain + MP_NET_SEAL_OVERHEAD);
  stranger.Seal(b, plain, sizeof plain, other.data());
  EXPECT_EQ(open(other), V::Unopened);
  const MpNetSealCounts counts = receiver.Counts();
  EXPECT_EQ(counts.opened, 4u);
  EXPECT_EQ(counts.replayed, 3u);
}

// Keys given for an unknown address bind to the first address whose datagram opens with them; the side
// that asked for keys (OnceAnswered) sends plain and takes plain until the first sealed datagram opens,
// then seals and takes only sealed ones.
TEST(MpNetPeerSeal, ExpectedKeysBindOnFirstUseAndOnceAnsweredTurnsStrict)
{
  const MpNetSealKey secret = SealSecret(5);
  const MpNetSystemAddress server{htonl(0x7F000001), 2994}, client{htonl(0x7F000003), 40000};
  MpNetSeal serverSeal, clientSeal;
  clientSeal.Install(server, MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", true), MpNetSealMode::OnceAnswered, true);
  const uint8_t plain[4] = {1, 2, 3, 4};
  uint8_t out[64];
  EXPECT_EQ(clientSeal.Seal(server, plain, sizeof plain, out), 0u) << "sends plain until answered";
  EXPECT_EQ(clientSeal.Open(server, plain, sizeof plain, 0), MpNetSeal::Verdict::Plain);

  serverSeal.Expect(MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", false), 1000);
  serverSeal.Install(MpNetSystemAddress{htonl(0x7F000009), 1}, MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", false),
                     MpNetSealMode::Always, false);
  serverSeal.Remove(MpNetSystemAddress{htonl(0x7F000009), 1});
  EXPECT_FALSE(serverSeal.Has(client));
  EXPECT_EQ(serverSeal.Open(client, plain, sizeof plain, 10), MpNetSeal::Verdict::Plain);
  // The server has no address for its keys yet: its first sealed datagram needs the client's first.
  MpNetSeal early;
  early.Install(server, MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", true), MpNetSealMode::Always, false);
  const size_t n = early.Seal(server, plain, sizeof plain, out);
  ASSERT_EQ(n, sizeof plain + MP_NET_SEAL_OVERHEAD);
  EXPECT_EQ(serverSeal.Open(client, out, n, 2000), MpNetSeal::Verdict::Plain) << "expected keys lapse";
  serverSeal.Expect(MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", false), 3000);
  EXPECT_EQ(serverSeal.Open(client, out, n, 2000), MpNetSeal::Verdict::Opened);
  EXPECT_TRUE(serverSeal.SealsTo(client));

  const size_t back = serverSeal.Seal(client, plain, sizeof plain, out);
  ASSERT_EQ(back, sizeof plain + MP_NET_SEAL_OVERHEAD);
  EXPECT_EQ(clientSeal.Open(server, out, back, 0), MpNetSeal::Verdict::Opened);
  EXPECT_TRUE(clientSeal.SealsTo(server));
  EXPECT_EQ(clientSeal.Open(server, plain, sizeof plain, 0), MpNetSeal::Verdict::Unopened) << "strict once answered";
  EXPECT_EQ(clientSeal.Seal(server, plain, sizeof plain, out), sizeof plain + MP_NET_SEAL_OVERHEAD);

  // The connection ends: its keys stay for the goodbye, until a plain datagram from there (a new
  // connection) or a new connect to there ends them.
  clientSeal.ConnectionEnded(server);
  EXPECT_TRUE(clientSeal.SealsTo(server));
  EXPECT_EQ(clientSeal.Open(server, plain, sizeof plain, 0), MpNetSeal::Verdict::Plain);
  EXPECT_FALSE(clientSeal.Has(server));
  serverSeal.ConnectionEnded(client);
  EXPECT_TRUE(serverSeal.Has(client)) << "keys given for any address stay until removed";
  clientSeal.Install(server, MpNetSealKeysFrom(secret, nullptr, 0, "ZvLobby_", true), MpNetSealMode::Always, true);
  clientSeal.ConnectionEnded(server);
  clientSeal.DropEnded(server);
  EXPECT_FALSE(clientSeal.Has(server));
}

// A guest that joins the same host again comes with a new join's keys from the address the old keys are
// bound to: keys expected for the new join take the address over, while nothing else does (a forged or
// old-keyed datagram stays unopened, and the old keys no longer open anything once replaced).
TEST(MpNetPeerSeal, ExpectedKeysTakeOverAnAddressWhoseKeysDoNotOpen)
{
  const MpNetSystemAddress host{htonl(0x7F000001), 5000}, guest{htonl(0x7F000002), 40000};
  const MpNetSealKeys oldGuest = MpNetSealKeysFrom(SealSecret(1), nullptr, 0, "ZvJoin__", true);
  const MpNetSealKeys newGuest = MpNetSealKeysFrom(SealSecret(2), nullptr, 0, "ZvJoin__", true);
  MpNetSeal hostSeal, oldSeal, newSeal;
  oldSeal.Install(host, oldGuest, MpNetSealMode::Always, false);
  newSeal.Install(host, newGuest, MpNetSealMode::Always, false);
  const uint8_t plain[4] = {1, 2, 3, 4};
  uint8_t first[64], second[64], late[64];
  const size_t n1 = oldSeal.Seal(host, plain, sizeof plain, first);
  const size_t n2 = newSeal.Seal(host, plain, sizeof plain, second);

  hostSeal.Expect(MpNetSealKeysFrom(SealSecret(1), nullptr, 0, "ZvJoin__", false), 1000);
  ASSERT_EQ(hostSeal.Open(guest, first, n1, 0), MpNetSeal::Verdict::Opened);
  EXPECT_EQ(hostSeal.Open(guest, second, n2, 0), MpNetSeal::Verdict::Unopened) << "keys not expected take nothing";
  EXPECT_EQ(hostSeal.Open(guest, plain, sizeof plain, 0), MpNetSeal::Verdict::Unopened);
  hostSeal.Expect(MpNetSealKeysFrom(SealSecret(2), nullptr, 0, "ZvJoin__", false), 1000);
  EXPECT_EQ(hostSeal.Open(guest, second, n2, 0), MpNetSeal::Verdict::Opened);
  EXPECT_EQ(hostSeal.Open(guest, second, n2, 0), MpNetSeal::Verdict::Replayed);
  EXPECT_EQ(hostSeal.Open(guest, plain, sizeof plain, 0), MpNetSeal::Verdict::Unopened);
  // The old join's datagrams caught on the way and sent again take nothing back: the old keys' window
  // has them.
  EXPECT_EQ(hostSeal.Open(guest, first, n1, 0), MpNetSeal::Verdict::Replayed);
  const size_t n4 = newSeal.Seal(host, plain, sizeof plain, late);
  EXPECT_EQ(hostSeal.Open(guest, late, n4, 0), MpNetSeal::Verdict::Opened);
}

// A match's keys are kept for its whole life: a guest whose router maps it anew comes from another address
// an hour after its join and is taken (the join's minute has long passed), however many joins came since;
// unsealed datagrams from there take nothing; once the match ends its keys bind nowhere new.
TEST(MpNetPeerSeal, KeysKeptForAMatchBindFromANewAddressUntilTheMatchEnds)
{
  const MpNetSystemAddress host{htonl(0x7F000001), 5000};
  const MpNetSystemAddress first{htonl(0x7F000002), 40000}, remapped{htonl(0x7F000002), 40001},
    later{htonl(0x7F000002), 40002};
  const MpNetSealKeys guestKeys = MpNetSealKeysFrom(SealSecret(3), nullptr, 0, "ZvJoin__", true);
  MpNetSeal hostSeal, guestSeal;
  guestSeal.Install(host, guestKeys, MpNetSealMode::Always, false);
  const uint8_t plain[4] = {1, 2, 3, 4};
  uint8_t out[64];
  const auto sealed = [&] { return guestSeal.Seal(host, plain, sizeof plain, out); };

  const uint64_t joinMs = 1000, joinEndsMs = joinMs + 60000, hourMs = 3600000;
  hostSeal.Expect(MpNetSealKeysFrom(SealSecret(3), nullptr, 0, "ZvJoin__", false), joinEndsMs);
  size_t n = sealed();
  ASSERT_EQ(hostSeal.Open(first, out, n, joinMs + 10), MpNetSeal::Verdict::Opened);
  hostSeal.Expect(MpNetSealKeysFrom(SealSecret(3), nullptr, 0, "ZvJoin__", false), MpNetSeal::kKept);
  for (uint8_t other = 100; other < 100 + MpNetSeal::kMostExpected; ++other)
    hostSeal.Expect(MpNetSealKeysFrom(SealSecret(other), nullptr, 0, "ZvJoin__", false), joinMs + hourMs * 2);

  EXPECT_EQ(hostSeal.Open(remapped, plain, sizeof plain, joinMs + hourMs), MpNetSeal::Verdict::Plain)
    << "an unsealed datagram binds nothing";
  EXPECT_FALSE(hostSeal.Has(remapped));
  n = sealed();
  EXPECT_EQ(hostSeal.Open(remapped, out, n, joinMs + hourMs), MpNetSeal::Verdict::Opened);
  EXPECT_TRUE(hostSeal.SealsTo(remapped));
  EXPECT_EQ(hostSeal.Open(remapped, plain, sizeof plain, joinMs + hourMs), MpNetSeal::Verdict::Unopened);
  EXPECT_EQ(hostSeal.Open(remapped, out, n, joinMs + hourMs), MpNetSeal::Verdict::Replayed);

  hostSeal.EndKept();
  n = sealed();
  EXPECT_EQ(hostSeal.Open(later, out, n, joinMs + hourMs), MpNetSeal::Verdict::Plain) << "the match has ended";
  EXPECT_TRUE(hostSeal.SealsTo(remapped)) << "an address already bound keeps its keys until removed";
}

// While a match's keys are kept the host is sealed only: a plain connect, from any address, gets no answer
// (counted), a guest sealing with the kept keys connects and proves it did; once the match ends, plain
// connects are answered again (a direct game's, which keeps no keys, always are).
TEST(MpNetPeerSeal, WhileAMatchsKeysAreKeptOnlySealedConnectsAreAnswered)
{
  SealSide host;
  ASSERT_EQ(host.peer->Startup(8, 0, "127.0.0.1"), MP_NET_STARTED);
  const uint16_t port = host.peer->GetBoundAddress().port;
  const MpNetSealKey secret = SealSecret(9);
  EXPECT_FALSE(host.peer->KeepsSealed());
  host.peer->KeepExpectingSealed(MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", false));
  EXPECT_TRUE(host.peer->KeepsSealed());

  const auto connects = [&](SealSide& side, int ms) {
    EXPECT_EQ(side.peer->Connect("127.0.0.1", port), MP_NET_CONNECTION_ATTEMPT_STARTED);
    return SealWait(
      [&] {
        host.Poll();
        side.Poll();
        return side.connected == 1;
      },
      ms);
  };
  SealSide plain;
  ASSERT_EQ(plain.peer->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
  EXPECT_FALSE(connects(plain, 1500)) << "a plain connect was answered while the match's keys are kept";
  EXPECT_GT(host.peer->GetRefusals().plainConnects, 0u);
  EXPECT_EQ(host.connected, 0);

  SealSide guest;
  ASSERT_EQ(guest.peer->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
  guest.peer->SealAddress(host.peer->GetBoundAddress(), MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", true),
                          MpNetSealMode::Always, false);
  ASSERT_TRUE(connects(guest, 5000));
  EXPECT_TRUE(SealWait([&] { host.Poll(); return host.connected == 1; }, 5000));
  EXPECT_TRUE(host.peer->OpenedWithKeptKeys(guest.peer->GetMyGUID()));

  host.peer->EndKeptSealed();
  EXPECT_FALSE(host.peer->KeepsSealed());
  EXPECT_FALSE(host.peer->OpenedWithKeptKeys(guest.peer->GetMyGUID())) << "the match has ended";
  SealSide later;
  ASSERT_EQ(later.peer->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
  EXPECT_TRUE(connects(later, 5000)) << "a plain connect after the match";
  EXPECT_FALSE(host.peer->OpenedWithKeptKeys(later.peer->GetMyGUID()));
}

// Salt makes the keys of each connection its own, and the two sides' keys mirror each other.
TEST(MpNetPeerSeal, KeysMirrorAndDependOnSaltAndContext)
{
  const MpNetSealKey secret = SealSecret(9);
  const uint8_t salt1[4] = {1, 2, 3, 4}, salt2[4] = {1, 2, 3, 5};
  const MpNetSealKeys a = MpNetSealKeysFrom(secret, salt1, 4, "ZvLobby_", true);
  const MpNetSealKeys b = MpNetSealKeysFrom(secret, salt1, 4, "ZvLobby_", false);
  EXPECT_EQ(a.send, b.receive);
  EXPECT_EQ(a.receive, b.send);
  EXPECT_NE(a.send, a.receive);
  EXPECT_NE(a.send, MpNetSealKeysFrom(secret, salt2, 4, "ZvLobby_", true).send);
  EXPECT_NE(a.send, MpNetSealKeysFrom(secret, salt1, 4, "ZvFacil_", true).send);
}
}  // namespace
