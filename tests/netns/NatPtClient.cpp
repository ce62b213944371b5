// NatPtClient - one game's side of a punch-through, for the namespace test (natpt_test.sh).
//
//   NatPtClient --facilitator IP:PORT --me FILE (--ask FILE | --ask-guid N | --answer) [--expect ID]
//               [--ticket-key FILE --account N]
//
// Connects to the facilitator, shows it a lobby ticket of that account signed with the key (as the web
// service signs them; none without --ticket-key) and writes its identity to the --me file. An asker waits for the
// target's identity in the --ask file (or takes --ask-guid), asks the facilitator to introduce them and
// prints "RESULT <id> <ip>|<port>" for the punch-through packet it gets; an answerer prints the same
// for the packet the other side's request brings. After 67 the asker connects to the punched address,
// and each side sends "hello from <role>" and waits for the other's; it prints "MESSAGE <text>".
// Exits 0 when the result was --expect (67 by default) and, after 67, a message arrived both ways.
#include "LobbyTicket.h"
#include "MpBase.h"
#include "MpNatPunchthrough.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class PrintDebug : public MpNatPunchthroughDebugInterface
{
public:
  void OnClientMessage(const char* text) override { std::printf("NPC> %s\n", text), std::fflush(stdout); }
};

MpNetPacket* WaitFor(MpNetPeer* peer, bool (*wanted)(uint8_t), double seconds)
{
  auto start = Clock::now();
  while (SecondsSince(start) < seconds)
  {
    MpNetPacket* p = peer->Receive();
    if (p && wanted(p->data[0]))
      return p;
    if (p)
    {
      std::printf("(skipped packet %s)\n", MpBaseGetMessageIDName(p->data[0]));
      peer->DeallocatePacket(p);
    }
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

int Fail(const char* why)
{
  std::printf("FAILED: %s\n", why);
  std::fflush(stdout);
  return 1;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string facilitator, meFile, askFile, ticketKey;
  unsigned long long askGuid = 0;
  long long account = 1;
  bool answer = false;
  int expect = MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED;
  for (int i = 1; i < argc; ++i)
  {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--answer")
    {
      answer = true;
      continue;
    }
    if (arg == "--facilitator")
      facilitator = value;
    else if (arg == "--me")
      meFile = value;
    else if (arg == "--ask")
      askFile = value;
    else if (arg == "--ask-guid")
      askGuid = std::strtoull(value, nullptr, 10);
    else if (arg == "--expect")
      expect = std::atoi(value);
    else if (arg == "--ticket-key")
      ticketKey = value;
    else if (arg == "--account")
      account = std::atoll(value);
    else
      return Fail("unknown argument");
    ++i;
  }
  size_t colon = facilitator.find(':');
  MpNetSystemAddress facilitatorAt;
  if (colon == std::string::npos ||
      !MpNetAddressFromText(facilitator.substr(0, colon).c_str(), uint16_t(std::atoi(facilitator.c_str() + colon + 1)),
                            &facilitatorAt))
    return Fail("--facilitator IP:PORT");

  MpBaseInit(false);
  MpBasePeer peer;
  if (!MpBaseSetupPeer(&peer, 0, 8))
    return Fail("could not start the peer");
  MpNetPeer* rak = peer.GetRakPeer();
  PrintDebug debug;
  MpNatPunchthroughClient client(6000, 50);
  client.SetDebugInterface(&debug);
  if (!ticketKey.empty())
  {
    LobbyTicketKey key;
    std::string why;
    if (!LobbyReadTicketKey(ticketKey.c_str(), &key, &why))
      return Fail(why.c_str());
    const LobbyTicket ticket{account, "Player" + std::to_string(account), "GB", true, int64_t(std::time(nullptr)) + 3600};
    // The ticket's connection key, as the web service gives it beside the ticket: the connection is sealed.
    const std::string text = LobbySignTicket(ticket, key);
    const LobbyTicketKey connectionKey = LobbyTicketConnectionKey(text, key);
    client.SetTicket(text, &connectionKey);
  }
  client.Attach(rak);
  int status = 1;
  [&] {
    if (rak->Connect(facilitator.substr(0, colon).c_str(), facilitatorAt.port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return (void)Fail("connect to the facilitator");
    MpNetPacket* p = WaitFor(rak, [](uint8_t id) { return id == MP_ID_CONNECTION_REQUEST_ACCEPTED || id == MP_ID_CONNECTION_ATTEMPT_FAILED; }, 10);
    if (!p || p->data[0] != MP_ID_CONNECTION_REQUEST_ACCEPTED)
      return (void)Fail("no connection to the facilitator");
    rak->DeallocatePacket(p);
    client.FindRouterPortStride(facilitatorAt);
    char guid[32];
    MpNetGuidToText(rak->GetMyGUID(), guid, sizeof(guid));
    std::printf("REGISTERED %s\n", guid);
    std::fflush(stdout);
    if (!meFile.empty())
    {
      std::string tmp = meFile + ".tmp";
      std::ofstream(tmp) << guid << "\n";
      std::rename(tmp.c_str(), meFile.c_str());
    }
    if (!answer)
    {
      auto start = Clock::now();
      while (!askGuid && !askFile.empty() && SecondsSince(start) < 10)
      {
        std::ifstream in(askFile);
        in >> askGuid;
        if (!askGuid)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      MpNetGuid target;
      target.g = askGuid;
      if (!client.OpenNAT(target, facilitatorAt))
        return (void)Fail("OpenNAT refused");
    }
    MpNetPacket* result = WaitFor(rak, [](uint8_t id) { return id >= 62 && id <= 67; }, 15);
    if (!result)
      return (void)Fail("no punch-through result");
    char at[40];
    MpNetAddressToText(result->systemAddress, true, at, sizeof(at));
    std::printf("RESULT %d %s\n", int(result->data[0]), at);
    std::fflush(stdout);
    int id = result->data[0];
    MpNetSystemAddress punched = result->systemAddress;
    MpNetGuid other = result->guid;
    rak->DeallocatePacket(result);
    if (id != expect)
      return (void)Fail("unexpected result");
    if (id != MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED)
    {
      status = 0;
      return;
    }
    if (!answer)
    {
      char ip[32];
      MpNetAddressToText(punched, false, ip, sizeof(ip));
      if (rak->Connect(ip, punched.port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
        return (void)Fail("connect to the punched address");
    }
    const uint8_t up = answer ? MP_ID_NEW_INCOMING_CONNECTION : MP_ID_CONNECTION_REQUEST_ACCEPTED;
    static uint8_t s_up;
    s_up = up;
    p = WaitFor(rak, [](uint8_t id) { return id == s_up || id == MP_ID_CONNECTION_ATTEMPT_FAILED; }, 10);
    if (!p || p->data[0] != up || !(p->guid == other))
      return (void)Fail("no connection to the other game");
    rak->DeallocatePacket(p);
    MpBasePeerID to;
    MpBaseSetPeerIDFromGuid(&to, other);
    std::string text = std::string("Xhello from ") + (answer ? "answerer" : "asker");
    text[0] = 34;
    if (!MpBaseSendMessageFromPeerToPeer(&peer, &to, reinterpret_cast<uint8_t*>(text.data()), uint32_t(text.size() + 1), 1, 0))
      return (void)Fail("send");
    p = WaitFor(rak, [](uint8_t id) { return id == 134; }, 10);
    if (!p)
      return (void)Fail("no message from the other game");
    std::printf("MESSAGE %.*s\n", int(p->length - 2), reinterpret_cast<const char*>(p->data + 1));
    std::fflush(stdout);
    rak->DeallocatePacket(p);
    // Stay a little so that the other side's message is acknowledged before we leave.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    status = 0;
  }();
  client.Detach();
  MpBaseSafelyDestroyPeer(&peer);
  std::printf(status == 0 ? "DONE\n" : "DONE (failed)\n");
  return status;
}
