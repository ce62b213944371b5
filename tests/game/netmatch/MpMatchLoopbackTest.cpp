// MpMatchLoopbackTest.cpp - two games' match controls over a real peer connection on 127.0.0.1: the
// play-state sequences of host and guest through a point, the host's serve rebuilt on the guest in the
// mirrored frame, the point over giving the guest the mirrored score, and recovery by state snapshot
// after a silence of 31 s on the fake engine clock, and a point that one slow game must not see decided
// too soon or twice. The network is real (the peer's own threads); the
// waits are long enough for a loaded machine and end as soon as the awaited state is reached.
#include "MpBase.h"
#include "MpMatchFixture.h"
#include "MpMatchLink.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

bool WaitForFirstByte(MpNetPeer* peer, uint8_t first, MpNetGuid* from)
{
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(20))
  {
    if (MpNetPacket* p = peer->Receive())
    {
      const bool hit = p->length > 0 && p->data[0] == first;
      if (hit)
        *from = p->guid;
      peer->DeallocatePacket(p);
      if (hit)
        return true;
    }
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The states of one point: the start given, then shots alternating between awaiting one (6) and
// playing one (4), then (after the instant replay, 7, on the guest) waiting again (1).
// Ready (2) may pass unseen: the opponent's READY and its first ball path can come in one network tick.
bool PointSequence(std::vector<int> seen, std::vector<int> start)
{
  for (auto* v : {&seen, &start})
  {
    v->erase(std::remove(v->begin(), v->end(), int(MPP_READY)), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  if (seen.size() < start.size() + 1 || !std::equal(start.begin(), start.end(), seen.begin()))
    return false;
  size_t i = start.size();
  int expected = start.back() == MPP_AWAIT_SHOT ? MPP_TO_HIT : MPP_AWAIT_SHOT;
  while (i < seen.size() && seen[i] == expected)
  {
    expected = expected == MPP_TO_HIT ? MPP_AWAIT_SHOT : MPP_TO_HIT;
    ++i;
  }
  if (i < seen.size() && seen[i] == MPP_REPLAY)
    ++i;
  return i < seen.size() && seen[i] == MPP_WAITING;
}

// The play states a side went through, each once when it began.
struct Sequence
{
  std::vector<int> states;
  void Note(int s)
  {
    if (states.empty() || states.back() != s)
      states.push_back(s);
  }
};

struct Loopback : testing::Test
{
  TestFakeClock clock;
  MatchSide host, guest;
  MpNetPeer* hostPeer = nullptr;
  MpNetPeer* guestPeer = nullptr;
  std::unique_ptr<MpMatchPeerLink> hostLink, guestLink;
  Sequence hostStates, guestStates;
  double networkSeconds = 0.0, worstTick = 0.0;
  int ticks = 0;
  bool stepHost = true, stepGuest = true;

  void SetUp() override
  {
    MpBaseInit(false);
    clock.Set(50.0);
    hostPeer = MpNetPeer::Create();
    guestPeer = MpNetPeer::Create();
    ASSERT_EQ(hostPeer->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
    ASSERT_EQ(guestPeer->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
    hostPeer->SetMaximumIncomingConnections(1);
    ASSERT_EQ(guestPeer->Connect("127.0.0.1", hostPeer->GetBoundAddress().port), MP_NET_CONNECTION_ATTEMPT_STARTED);
    MpNetGuid hostGuid, guestGuid;
    ASSERT_TRUE(WaitForFirstByte(guestPeer, MP_ID_CONNECTION_REQUEST_ACCEPTED, &hostGuid));
    ASSERT_TRUE(WaitForFirstByte(hostPeer, MP_ID_NEW_INCOMING_CONNECTION, &guestGuid));
    hostLink = std::make_unique<MpMatchPeerLink>(hostPeer, guestGuid, true);
    guestLink = std::make_unique<MpMatchPeerLink>(guestPeer, hostGuid, false);
  }
  void TearDown() override
  {
    MpNetPeer::Destroy(guestPeer);
    MpNetPeer::Destroy(hostPeer);
  }

  // The pre-game's hand-over on both sides: the host drew serverOfHost; the guest hears it with the
  // host's start press.
  void Begin(char serverOfHost)
  {
    MpMatchBegin(host.workings, host.control, {hostLink.get(), 1, serverOfHost});
    MpMatchBegin(guest.workings, guest.control, {guestLink.get(), 0, serverOfHost});
    hostStates.Note(host.control.vars.playState);
    guestStates.Note(guest.control.vars.playState);
  }

  // One frame of both games: the network tick (drain the peer), then the match step.
  void Tick()
  {
    clock.Advance(1.0 / 60.0);
    for (auto* side : {&host, &guest})
    {
      const bool isHost = side == &host;
      if (!(isHost ? stepHost : stepGuest))
      {
        (isHost ? hostLink : guestLink)->Poll(side->workings);
        continue;
      }
      const auto start = Clock::now();
      (isHost ? hostLink : guestLink)->Poll(side->workings);
      (isHost ? hostStates : guestStates).Note(side->control.vars.playState);
      if (side->match.gameState == GAME_STATE_NETWORK_MATCH)
        side->step.Step();
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      networkSeconds += s;
      worstTick = std::max(worstTick, s);
      ++ticks;
      (isHost ? hostStates : guestStates).Note(side->control.vars.playState);
    }
  }

  bool RunUntil(const std::function<bool()>& done, double realSeconds = 30.0)
  {
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < realSeconds)
    {
      Tick();
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
  }

  // The host serves: its shot button is held until the serve is struck.
  void PressServe() { host.match.shot.pressed[0] = 1; }
};
}  // namespace

TEST_F(Loopback, APointRunsThroughBothSidesPlayStatesAndTheGuestGetsTheMirroredScore)
{
  Begin(0);
  ASSERT_EQ(host.match.gameState, GAME_STATE_NETWORK_MATCH);
  EXPECT_EQ(host.control.GetStartServer(), 0);
  EXPECT_EQ(guest.control.GetStartServer(), 1);
  EXPECT_EQ(+host.match.vars.server, 0);
  EXPECT_EQ(+guest.match.vars.server, 1);

  PressServe();
  // The serve reaches the guest: its path is the host's, mirrored.
  ASSERT_TRUE(RunUntil([&] { return guest.control.vars.playState == MPP_TO_HIT; }));
  const BallPathHeader& h = host.play.path->header;
  const BallPathHeader& g = guest.play.path->header;
  ASSERT_EQ(+g.kind, BALL_PATH_SERVE);
  ASSERT_EQ(+h.kind, BALL_PATH_SERVE);
  ASSERT_EQ(+g.frameCount, +h.frameCount);
  EXPECT_EQ(+g.hitter, 1);
  const int count = h.frameCount;
  for (int k = 0; k < 10; ++k)
  {
    const int i = k * (count - 1) / 9;
    const EngVector a = host.play.path->frames[i].position, b = guest.play.path->frames[i].position;
    EXPECT_NEAR(b.x, -a.x, 1e-5f) << "frame " << i;
    EXPECT_NEAR(b.y, -a.y, 1e-5f) << "frame " << i;
    EXPECT_NEAR(b.z, a.z, 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(+guest.match.vars.phase, MATCH_PHASE_RALLY);
  EXPECT_EQ(+guest.match.vars.nextHitter, 0);

  // The guest's player stands aside and misses: the host scores, the guest takes the score mirrored.
  guest.match.objects[OBJECT_BAT_0].position.x = 1.2f;
  ASSERT_TRUE(RunUntil([&] { return host.match.vars.points[0] + host.match.vars.points[1] == 1; }));
  ASSERT_TRUE(RunUntil([&] { return guest.match.vars.points[0] + guest.match.vars.points[1] == 1; }));
  EXPECT_EQ(+guest.match.vars.points[0], +host.match.vars.points[1]);
  EXPECT_EQ(+guest.match.vars.points[1], +host.match.vars.points[0]);
  EXPECT_EQ(+guest.match.vars.server, 1 - host.match.vars.server);

  // Both meet again in the ready hand-shake and the next point starts.
  ASSERT_TRUE(RunUntil([&] {
    return host.control.vars.playState >= MPP_SERVING && guest.control.vars.playState >= MPP_SERVING;
  }));
  // Each side: waiting, ready, then its part of the serve, then the rally's shots one way and the other
  // (the bats stand where the ball may meet them), then waiting for the next point.
  EXPECT_TRUE(PointSequence(hostStates.states, {MPP_WAITING, MPP_READY, MPP_SERVING, MPP_AWAIT_SHOT}))
      << testing::PrintToString(hostStates.states);
  EXPECT_TRUE(PointSequence(guestStates.states, {MPP_WAITING, MPP_READY, MPP_AWAIT_SERVE, MPP_TO_HIT}))
      << testing::PrintToString(guestStates.states);
  EXPECT_EQ(host.control.vars.state, MPC_OK);
  EXPECT_EQ(guest.control.vars.state, MPC_OK);
  EXPECT_EQ(hostLink->refused + guestLink->refused, 0);
  // The bat-sync rate keeps the bat messages far below one a tick.
  EXPECT_LT(host.step.batMessagesSent + guest.step.batMessagesSent, ticks / 4 + 2);

  std::printf("[ network match ] %d side ticks, main-thread network step %.3f ms a tick on average, %.3f ms at worst\n",
              ticks, 1000.0 * networkSeconds / ticks, 1000.0 * worstTick);
}

TEST_F(Loopback, SilenceOf31SecondsBringsTheSnapshotAndTheGuestRecovers)
{
  Begin(1);  // the guest serves first
  ASSERT_TRUE(RunUntil([&] {
    return host.control.vars.playState == MPP_AWAIT_SERVE && guest.control.vars.playState == MPP_SERVING;
  }));
  host.match.vars.points[0] = 3;  // a score for the snapshot to carry
  host.match.vars.points[1] = 1;

  // The host goes silent (its game stands); the guest hears nothing for 31 s of engine time.
  stepHost = false;
  clock.Advance(31.0);
  ASSERT_TRUE(RunUntil([&] { return guest.control.resyncs == 1; }));
  EXPECT_TRUE(guest.control.vars.state == MPC_GUEST_AWAITING_STATE_SNAPSHOT ||
              host.workings.snapshotsSent == 1);
  // The host answers the request with its snapshot; the guest adopts it and plays on.
  ASSERT_TRUE(RunUntil([&] { return guest.control.vars.state == MPC_OK && host.workings.snapshotsSent == 1; }));
  EXPECT_EQ(+guest.match.vars.points[0], 1);
  EXPECT_EQ(+guest.match.vars.points[1], 3);
  EXPECT_EQ(guest.control.vars.host, 0);
  EXPECT_EQ(guest.control.vars.playState, MPP_SERVING);  // the host was awaiting our serve
  EXPECT_EQ(guest.control.GetStartServer(), 0);

  // Now the host's own watch: 31 s without a play message from the guest sends its snapshot unasked.
  stepHost = true;
  stepGuest = false;
  clock.Advance(31.0);
  const int before = guest.control.resyncs;
  ASSERT_TRUE(RunUntil([&] { return host.control.resyncs == 1; }));
  EXPECT_EQ(guest.control.resyncs, before);
  stepGuest = true;
  ASSERT_TRUE(RunUntil([&] { return guest.control.vars.state == MPC_OK && guest.control.lastPlayMessageTime > 0; }));
  // The next check can come 20 s after a resync, not at once.
  EXPECT_NEAR(host.control.lastPlayMessageTime, clock.Now() - 10.0, 2.0);
}

// The guest's game stands still between its toss and its strike (a slow frame, a resent packet): the
// host's copy of the toss falls to the floor long before the serve comes. The toss is the guest's to
// strike, so the host keeps awaiting the serve instead of deciding the point; the late serve then
// reaches it and the point goes on.
TEST_F(Loopback, AnOpponentsLateServeAfterItsTossHasFallenHereStillPlays)
{
  Begin(1);  // the guest serves first
  guest.match.shot.pressed[0] = 1;
  ASSERT_TRUE(RunUntil([&] { return guest.match.shot.serveStage[0] == SERVE_STAGE_STRIKE; }));
  stepGuest = false;
  ASSERT_TRUE(RunUntil([&] {
    return host.control.vars.playState == MPP_AWAIT_SERVE && host.play.path &&
           host.play.path->header.kind == BALL_PATH_TOSS && host.match.vars.pathTick >= 0;
  }));
  // Far longer than the toss's whole flight on the host.
  for (int i = 0; i < 600; ++i)
    Tick();
  EXPECT_EQ(host.match.vars.points[0] + host.match.vars.points[1], 0);
  EXPECT_EQ(host.control.vars.playState, MPP_AWAIT_SERVE);

  stepGuest = true;
  ASSERT_TRUE(RunUntil([&] { return host.control.vars.playState == MPP_TO_HIT; }));
  EXPECT_EQ(+host.play.path->header.kind, BALL_PATH_SERVE);
  EXPECT_EQ(host.match.vars.points[0] + host.match.vars.points[1], 0);
}

// A shot the guest struck before it heard the host's point over reaches a host that has decided the
// point: the host drops it and stays with the next point, rather than playing the old ball again (and
// scoring a point twice, or waiting on a shot the guest never plays).
TEST_F(Loopback, AShotOfAPointAlreadyDecidedIsDropped)
{
  Begin(0);
  PressServe();
  ASSERT_TRUE(RunUntil([&] { return guest.control.vars.playState == MPP_TO_HIT; }));
  stepGuest = false;  // the guest's game stands: it misses, the host decides the point
  ASSERT_TRUE(RunUntil([&] { return guest.match.vars.points[0] + guest.match.vars.points[1] == 1; }));
  const GameVariables decided = host.match.vars;

  // The guest's return, as it left before the point over came: the score of the point before.
  const GameVariables kept = guest.match.vars;
  guest.match.vars.points[0] = guest.match.vars.points[1] = 0;
  BallPathHeader shot = guest.play.path->header;
  shot.kind = BALL_PATH_RALLY;
  shot.hitter = 0;
  ASSERT_TRUE(guest.workings.SendCondensedBallPath(shot));
  guest.match.vars = kept;
  stepHost = false;
  RunUntil([] { return false; }, 1.0);  // the network's time to bring it

  EXPECT_EQ(host.match.vars.points[0], decided.points[0]);
  EXPECT_EQ(host.match.vars.points[1], decided.points[1]);
  EXPECT_EQ(+host.match.vars.phase, MATCH_PHASE_SERVE);
  // Between points still (the guest's READY may have come meanwhile).
  EXPECT_TRUE(host.control.vars.playState == MPP_WAITING || host.control.vars.playState == MPP_READY)
      << int(host.control.vars.playState);
}

TEST_F(Loopback, TheOpponentLeavingARunningMatchAwardsTheGame)
{
  Begin(0);
  ASSERT_TRUE(RunUntil([&] { return host.workings.opponentReadyLogged && guest.workings.opponentReadyLogged; }));
  guestPeer->CloseConnection(hostPeer->GetMyGUID(), true);
  ASSERT_TRUE(RunUntil([&] { return host.control.vars.state == MPC_CONNECTION_LOST; }));
  EXPECT_TRUE(host.workings.gameAwarded);
  EXPECT_EQ(host.told.back(), "GameOver 0");
}
