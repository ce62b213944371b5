// PreGameFuzz.cpp - libFuzzer target for the pre-game's messages. Once per process a host and a guest
// control are connected over the peer layer on loopback and negotiate; every input is then a script of
// packets handed to one of them as if from the network: byte 0 picks the receiver (bit 0), the claimed
// sender (bit 1: the other game or a stranger) and how far the clock moves after it (bits 2-7); bytes
// 1-2 the packet's length; then the packet (its first byte forced to the pre-game's message number half
// of the time). Each accepted message must leave the player table within its bounds; the checks that
// refuse a message are MpPgCheckMessage's, read in the same pass.
//
// libFuzzer's leak check after each input runs only while inputs free what they allocate: an input
// first frees what the last one left (its chat lines) and ends when the network between the two games is
// quiet (Settle), so that each input's packets are delivered and freed within it. A pre-game that kept
// memory per message would now show as a leak, or as libFuzzer switching that check off.
#include "FuzzCheck.h"
#include "MpPreGameControl.h"

#include <chrono>
#include <cstring>
#include <thread>

// The engine clock: the script moves it.
static double g_now = 100;
double EngMainGetTime() { return g_now; }

namespace
{
MpPreGameControl* g_host;
MpPreGameControl* g_guest;
MpNetGuid g_hostId, g_guestId;
MpNetPeer* g_peers[2];
MpPgChatLines g_chats[2];

void InitScreen(MpPreGameControl* c, void*) { c->negotiation.StartingScreen(); }
bool Vars(MpPreGameControl*, char get, std::vector<uint8_t>* data, void*)
{
  if (get)
    data->assign(88, 1);
  return true;
}
void Settings(MpPreGameControl*, std::vector<uint8_t>* out, void*) { *out = {3, 11}; }
bool Start(MpPreGameControl*, void*) { return true; }

void Tick()
{
  for (MpPreGameControl* c : {g_host, g_guest})
  {
    c->TickExternal();
    c->OnTickCB();
  }
}

// Ticks both games until the network between them is quiet: no datagram sent or received by either
// peer and nothing waiting in their queues for three passes. Every packet an input made the games send
// (and its acknowledgement) is then delivered and freed within that input, so that libFuzzer's check
// of each input's allocations sees what the pre-game itself keeps.
void Settle()
{
  uint64_t last[4] = {~uint64_t(0), 0, 0, 0};
  for (int pass = 0, quiet = 0; pass < 2000 && quiet < 3; ++pass)
  {
    uint64_t now[4];
    size_t packets[2] = {0, 0}, bytes = 0;
    for (int i = 0; i < 2; ++i)
    {
      g_peers[i]->GetDatagramCounts(&now[2 * i], &now[2 * i + 1]);
      g_peers[i]->GetQueued(&packets[i], &bytes);
    }
    Tick();
    quiet = memcmp(now, last, sizeof(now)) == 0 && packets[0] + packets[1] == 0 ? quiet + 1 : 0;
    memcpy(last, now, sizeof(now));
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

bool Connect()
{
  MpBaseInit(false);
  MpBasePeer host, guest;
  if (!MpBaseSetupPeer(&host, 0, 2) || !MpBaseSetupPeer(&guest, 0, 1))
    return false;
  MpBaseAddress a;
  MpBaseFillClientAddress(&a, "127.0.0.1", host.peer->GetBoundAddress().port, 0);
  MpBaseConnectPeer(&guest, &a);
  g_peers[0] = host.peer;
  g_peers[1] = guest.peer;
  g_hostId = host.peer->GetMyGUID();
  g_guestId = guest.peer->GetMyGUID();
  bool accepted = false, seen = false;
  for (int i = 0; i < 5000 && !(accepted && seen); ++i)
  {
    while (MpBaseEvent* e = guest.peer->Receive())
    {
      accepted |= e->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
      guest.peer->DeallocatePacket(e);
    }
    while (MpBaseEvent* e = host.peer->Receive())
    {
      seen |= e->data[0] == MP_ID_NEW_INCOMING_CONNECTION;
      host.peer->DeallocatePacket(e);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!accepted || !seen)
    return false;
  g_host = new MpPreGameControl();
  g_guest = new MpPreGameControl();
  MpPreGameControl* controls[2] = {g_host, g_guest};
  for (int i = 0; i < 2; ++i)
  {
    MpPgScreenCallbacks cb;
    cb.initAndStartScreen = InitScreen;
    cb.getOrFillServerVars = Vars;
    cb.fillPlayerSettings = Settings;
    cb.startGame = Start;
    controls[i]->SetupScreenCallbacks(cb, nullptr);
    controls[i]->avatars.SetAvatarsOn(0);
    // Resuming on (without the application's callbacks: nobody holds a saved match, so the round ends
    // at once), so that its handlers and the saved-match reader meet the inputs too.
    controls[i]->resume.SetResumeCheckOn(1);
    controls[i]->chat.SetChat(&g_chats[i]);
  }
  for (int i = 0; i < 2; ++i)
  {
    _MpSystemConnectedGame game;
    game.hosting = i == 0;
    game.peer = i == 0 ? host : guest;
    game.serverId.guid = g_hostId;
    game.localPlayer = short(i);
    game.numPlayers = 2;
    for (int p = 0; p < 2; ++p)
    {
      game.players[p].id.guid = p == 0 ? g_hostId : g_guestId;
      game.players[p].playerId = 1001 + p;
      game.players[p].userId = 1;
      strcpy(game.players[p].name, p == 0 ? "Host" : "Guest");
    }
    if (!controls[i]->SetupFromConnectedGame(10, &game, nullptr, nullptr))
      return false;
  }
  for (int i = 0; i < 5000 && !(g_host->negotiation.IsStartEnabled() && g_guest->negotiation.IsStartEnabled()); ++i)
  {
    g_now += 0.005;
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  FuzzCheck(Connect());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // What the last input left in the chat goes now (its memory with it), and what this one makes the
  // games send each other has arrived when it ends.
  for (MpPgChatLines& chat : g_chats)
    std::vector<MpPgChatLines::Line>().swap(chat.lines);
  struct Settled
  {
    ~Settled() { Settle(); }
  } settled;
  MpNetGuid stranger;
  stranger.g = 77;
  size_t at = 0;
  while (at + 3 <= size)
  {
    uint8_t control = data[at];
    size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
    at += 3;
    if (length > size - at)
      length = size - at;
    std::vector<uint8_t> packet(data + at, data + at + length);
    at += length;
    bool toGuest = control & 1;
    if ((control & 2) == 0 && !packet.empty())
      packet[0] = MP_PG_MSG_NUM + MP_BASE_MSG_OFFSET;
    MpPreGameControl* receiver = toGuest ? g_guest : g_host;
    MpNetGuid from = control & 2 ? stranger : (toGuest ? g_hostId : g_guestId);
    if (packet.size() >= MP_PG_ENVELOPE)
    {
      bool forServer = packet[2] == MP_PG_TO_SERVER;
      int np = receiver->GetNumPlayers();
      bool passes = !packet[3] && !MpPgCheckMessage(forServer, packet[1], packet.data() + 4, packet.size() - 4,
                                                   np < 0 ? 0 : np, false, true);
      bool accepted = receiver->IncomingPacket(from, packet.data(), uint32_t(packet.size()));
      // Nothing the checks refuse gets through.
      FuzzCheck(passes || !accepted);
    }
    else
      receiver->IncomingPacket(from, packet.data(), uint32_t(packet.size()));
    g_now += (control >> 2) * 0.25;
    Tick();
    for (MpPreGameControl* c : {g_host, g_guest})
    {
      FuzzCheck(c->GetNumPlayers() >= -1 && c->GetNumPlayers() <= MP_PG_MAX_PLAYERS);
      for (int p = 0; p < c->GetNumPlayers(); ++p)
      {
        const _MpPgPlayerDetails* d = c->negotiation.GetPlayerDetails(p);
        FuzzCheck(memchr(d->name, 0, sizeof(d->name)) && memchr(d->country, 0, sizeof(d->country)) &&
                  memchr(d->guid, 0, sizeof(d->guid)) && memchr(d->address.ip, 0, sizeof(d->address.ip)));
        const std::vector<uint8_t>* s = c->negotiation.GetPlayerSettings(p);
        FuzzCheck(!s || s->size() <= MP_PG_MAX_BLOCK);
      }
      const uint8_t* saved;
      uint32_t savedSize;
      FuzzCheck(!c->resume.GetResumeGameData(&saved, &savedSize) || (savedSize > 0 && savedSize <= MP_PG_MAX_SAVED_MATCH));
    }
  }
  return 0;
}
