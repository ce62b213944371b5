// MpPreGameFixture.h - real pre-game controls (a host and its guests) connected over the peer layer on
// loopback, with the screen's callbacks answered by the fixture and the engine clock in the test's hand.
#pragma once

#include "MpPreGameControl.h"

#include "EngMain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Side
{
  MpPreGameControl control;
  MpPgChatLines chat;
  std::vector<uint8_t> settings{3, 11};  // game speed and length, as the screen sends them
  std::vector<uint8_t> serverVars;
  int setupDone = -1;
  int started = 0;
  int endedPlayer = -1, endedReason = -1;
  int disconnectedCalls = 0, disconnectedReason = -1;
  std::string disconnectedMessage;
  int quittingRecord = -1;  // the last value the control wrote to the session's quitting record; -1 none
  bool ticking = true;
};

void InitScreen(MpPreGameControl* c, void*) { c->negotiation.StartingScreen(); }
// The screen's record: both names, drawn start server 0.
bool ServerVars(MpPreGameControl* c, char get, std::vector<uint8_t>* data, void* u)
{
  Side* s = static_cast<Side*>(u);
  if (get)
  {
    _MpPgServerVars vars;
    vars.valid = 1;
    for (int p = 0; p < 2 && p < c->GetNumPlayers(); ++p)
      snprintf(vars.names[p], sizeof(vars.names[p]), "%.19s", c->negotiation.GetPlayerDetails(p)->name);
    vars.startServer = 0;
    *data = MpPgEncodeServerVars(vars);
  }
  else
    s->serverVars = *data;
  return true;
}
void FillSettings(MpPreGameControl*, std::vector<uint8_t>* out, void* u) { *out = static_cast<Side*>(u)->settings; }
bool StartGameCB(MpPreGameControl*, void* u)
{
  static_cast<Side*>(u)->started++;
  return true;
}
void Ended(MpPreGameControl*, int player, int reason, void* u)
{
  static_cast<Side*>(u)->endedPlayer = player;
  static_cast<Side*>(u)->endedReason = reason;
}
void Disconnected(MpPreGameControl*, int reason, const char* message, void* u)
{
  Side* s = static_cast<Side*>(u);
  s->disconnectedCalls++;
  s->disconnectedReason = reason;
  s->disconnectedMessage = message ? message : "(none)";
}
void SetupDone(char ok, void* u) { static_cast<Side*>(u)->setupDone = ok; }

bool g_internet = true;
bool Probe(void*) { return g_internet; }

[[maybe_unused]] bool ChatHas(const Side& s, const char* text)
{
  for (auto& l : s.chat.lines)
    if (l.text == text)
      return true;
  return false;
}

class PreGameSession : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(false);
    TestClearLog();
    clock.Set(100);
    g_internet = true;
  }
  void TearDown() override
  {
    for (auto& s : sides)
      s->control.Exit();
  }

  // Pumps every ticking side until done or 20 s pass; the fake clock moves 5 ms a pass (the polls of the
  // negotiation come every 0.5 s), far below any time-out of the watch for a pass that takes 2 ms.
  bool Pump(const std::function<bool()>& done, double seconds = 20)
  {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
    {
      clock.Advance(pumpStep);
      TickAll();
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void TickAll()
  {
    for (auto& s : sides)
      if (s->ticking)
      {
        s->control.TickExternal();
        s->control.OnTickCB();
      }
  }
  // Moves the fake clock on in steps, letting the messages of each step arrive before the next.
  void Advance(double seconds, double step = 0.5)
  {
    for (double t = 0; t < seconds - 1e-9; t += step)
    {
      clock.Advance(step);
      auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
      while (std::chrono::steady_clock::now() < settle)
      {
        TickAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }

  // A host and count - 1 guests, connected and handed to their controls.
  void Connect(int count, bool avatars = false)
  {
    MpBasePeer host;
    ASSERT_TRUE(MpBaseSetupPeer(&host, 0, 8));
    uint16_t port = host.peer->GetBoundAddress().port;
    std::vector<MpBasePeer> guests(count - 1);
    std::vector<MpNetGuid> guestIds(count - 1);
    MpNetGuid hostId = host.peer->GetMyGUID();
    for (int i = 0; i < count - 1; ++i)
    {
      ASSERT_TRUE(MpBaseSetupPeer(&guests[i], 0, 1));
      MpBaseAddress a;
      MpBaseFillClientAddress(&a, "127.0.0.1", port, 0);
      ASSERT_TRUE(MpBaseConnectPeer(&guests[i], &a));
      guestIds[i] = guests[i].peer->GetMyGUID();
      // One at a time, so the host's connections are in order; the peers' own packets are drained.
      bool accepted = false, seen = false;
      auto start = std::chrono::steady_clock::now();
      while (!(accepted && seen) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      {
        while (MpBaseEvent* e = guests[i].peer->Receive())
        {
          accepted |= e->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
          guests[i].peer->DeallocatePacket(e);
        }
        while (MpBaseEvent* e = host.peer->Receive())
        {
          seen |= e->data[0] == MP_ID_NEW_INCOMING_CONNECTION && e->guid == guestIds[i];
          host.peer->DeallocatePacket(e);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ASSERT_TRUE(accepted && seen);
    }
    ids.push_back(hostId);
    ids.insert(ids.end(), guestIds.begin(), guestIds.end());
    MakeSides(count, avatars);
    for (int i = 0; i < count; ++i)
    {
      _MpSystemConnectedGame game;
      game.hosting = i == 0;
      game.peer = i == 0 ? host : guests[i - 1];
      game.serverId.guid = hostId;
      game.localPlayer = short(i);
      game.numPlayers = short(count);
      for (int p = 0; p < count; ++p)
      {
        game.players[p] = Slot(p);
        game.players[p].id.guid = p == 0 ? hostId : guestIds[p - 1];
      }
      SetupSide(i, &game, avatars);
    }
  }

  static _MpSystemConnectedGamePlayer Slot(int p)
  {
    static const char* names[] = {"Alice", "Bob", "Carol", "Dave"};
    _MpSystemConnectedGamePlayer slot;
    slot.playerId = 1001 + p;
    slot.userId = uint16_t(10 + p);
    slot.level = uint16_t(p);
    strcpy(slot.name, names[p]);
    strcpy(slot.country, "GB");
    return slot;
  }

  // The games' sides with the screen's callbacks, before their set-up.
  void MakeSides(int count, bool avatars)
  {
    for (int i = 0; i < count; ++i)
    {
      sides.push_back(std::make_unique<Side>());
      Side& s = *sides.back();
      MpPgScreenCallbacks cb;
      cb.initAndStartScreen = InitScreen;
      cb.getOrFillServerVars = ServerVars;
      cb.fillPlayerSettings = FillSettings;
      cb.startGame = StartGameCB;
      cb.gameEndedFromPlayerLeaving = Ended;
      cb.disconnectedFromGame = Disconnected;
      s.control.SetupScreenCallbacks(cb, &s);
      s.control.avatars.SetAvatarsOn(avatars);
      s.control.resume.SetResumeCheckOn(resumeOn);
      s.control.chat.SetChat(&s.chat);
      s.control.watch.SetInternetProbe(Probe, nullptr);
      s.control.SetQuittingRecordCB([](int value, void* u) { static_cast<Side*>(u)->quittingRecord = value; }, &s);
      Prepare(i, s);
    }
  }

  void SetupSide(int i, _MpSystemConnectedGame* game, bool avatars)
  {
    ASSERT_TRUE(sides[i]->control.SetupFromConnectedGame(gameType, game, SetupDone, sides[i].get()));
    if (avatars)
    {
      if (avatarFolders[i].empty())
        avatarFolders[i] = TestMakeTempDir(("pregame-avatars-" + std::to_string(i)).c_str());
      sides[i]->control.avatars.SetLocalAvatar(pictures[i], "png", 0);
      sides[i]->control.avatars.SetAvatarCacheFolder(avatarFolders[i]);
    }
  }
  std::vector<uint8_t> pictures[4];
  std::string avatarFolders[4];

  MpPreGameControl& C(int i) { return sides[i]->control; }
  MpNetGuid Guid(int i) const { return ids[i]; }

  bool Negotiated()
  {
    for (auto& s : sides)
      if (!s->control.negotiation.IsStartEnabled() || strcmp(s->control.negotiation.GetStatusText(), "Press the \"Start\" button to play."))
        return false;
    return true;
  }
  void ConnectAndNegotiate(int count)
  {
    Connect(count);
    ASSERT_TRUE(Pump([&] { return Negotiated(); })) << C(0).negotiation.GetStatusText() << " / " << C(1).negotiation.GetStatusText();
  }

  // A fixture's own set-up of a side before it is connected (resuming's callbacks, popups).
  virtual void Prepare(int, Side&) {}

  TestFakeClock clock;
  bool resumeOn = false;  // this game's sessions never resume
  int gameType = 10;      // the lobby game type the sides are set up with (10: private or direct)
  double pumpStep = 0.005;  // engine seconds a pass of Pump moves the clock
  std::vector<std::unique_ptr<Side>> sides;
  std::vector<MpNetGuid> ids;
};
}  // namespace
