// The network match's cost on the main thread: taking one received bat position (checks, conversion,
// mirroring), one received ball path (checks and the rebuild of the flight), sending the local bat,
// and one network tick of the match's link over a real peer on loopback with a bat position waiting.
#include "MpBase.h"
#include "MpMatchFixture.h"
#include "MpMatchLink.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
struct BenchLink : MpMatchLink
{
  bool SendToPlayer(int, const uint8_t*, uint32_t) override { return true; }
  bool HasPlayer(int) override { return true; }
};

// A guest side in a running match, its opponent the host.
struct GuestSide
{
  BenchLink link;
  MatchSide side;
  GuestSide()
  {
    MpMatchBegin(side.workings, side.control, {&link, 0, 0});
    side.control.SetPlayState(MPP_AWAIT_SHOT);
  }
};

std::vector<uint8_t> PositionMessage()
{
  std::vector<uint8_t> payload(MPM_POS_ROT_SIZE);
  MpMatchPutPosRot(payload.data(), {{0.1f, -1.6f, 0.2f}, {0.0f, 3.0f, 0.0f}, 10, {0.5f, 1.0f, 0, 0, 0}});
  return MatchMessage(0, 1, MPM_OBJ_POS_AND_ROT, payload);
}
}  // namespace

static void BM_NetMatchIncomingBatPosition(benchmark::State& state)
{
  GuestSide g;
  const auto message = PositionMessage();
  for (auto _ : state)
    benchmark::DoNotOptimize(g.side.workings.IncomingMessage(message.data(), message.size()));
}
BENCHMARK(BM_NetMatchIncomingBatPosition);

static void BM_NetMatchIncomingBallPath(benchmark::State& state)
{
  GuestSide g;
  // A host's serve, as the host's rules make it.
  MatchSide host;
  host.match.gameType = GAME_TYPE_SINGLE;
  Object ball;
  ball.position = EngVector{0.0f, -1.551f, 0.225f};
  ball.velocity = EngVector{0.0f, 4.448958f, -1.0f};
  host.play.BallPathSet(&ball, BALL_PATH_SERVE, 0);
  std::vector<uint8_t> payload(MPM_BALL_PATH_SIZE);
  const MpControlBlock c{1, 6, 6, 0};
  std::memcpy(payload.data(), &c, 4);
  MpMatchPutPathHeader(payload.data() + 4, host.play.path->header);
  GameVariables vars{};
  vars.phase = MATCH_PHASE_RALLY;
  MpMatchPutVariables(payload.data() + 273, vars);
  const auto message = MatchMessage(0, 1, MPM_CONDENSED_BALL_PATH, payload);
  for (auto _ : state)
  {
    g.side.control.SetPlayState(MPP_AWAIT_SHOT);
    benchmark::DoNotOptimize(g.side.workings.IncomingMessage(message.data(), message.size()));
  }
}
BENCHMARK(BM_NetMatchIncomingBallPath);

static void BM_NetMatchSendBat(benchmark::State& state)
{
  GuestSide g;
  float x = 0.0f;
  for (auto _ : state)
  {
    x += 0.001f;
    benchmark::DoNotOptimize(g.side.workings.SendObjPosAndRot({x, -1.6f, 0.2f}, {0.0f, 3.0f, 0.0f}, 5));
  }
}
BENCHMARK(BM_NetMatchSendBat);

// One network tick of the match over a real peer: the drain takes the opponent's bat position waiting
// in the queue and hands it to the match.
static void BM_NetMatchPeerTick(benchmark::State& state)
{
  MpBaseInit(false);
  MpNetPeer* a = MpNetPeer::Create();
  MpNetPeer* b = MpNetPeer::Create();
  MpNetGuid ga, gb;
  bool up = a->Startup(1, 0, "127.0.0.1") == MP_NET_STARTED && b->Startup(1, 0, "127.0.0.1") == MP_NET_STARTED;
  b->SetMaximumIncomingConnections(1);
  up = up && a->Connect("127.0.0.1", b->GetBoundAddress().port) == MP_NET_CONNECTION_ATTEMPT_STARTED;
  bool upA = false, upB = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (up && (!upA || !upB) && std::chrono::steady_clock::now() < end)
  {
    if (MpNetPacket* p = a->Receive())
    {
      upA |= p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
      gb = p->guid;
      a->DeallocatePacket(p);
    }
    if (MpNetPacket* p = b->Receive())
    {
      upB |= p->data[0] == MP_ID_NEW_INCOMING_CONNECTION;
      ga = p->guid;
      b->DeallocatePacket(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!upA || !upB)
  {
    state.SkipWithError("no loopback connection");
    MpNetPeer::Destroy(a);
    MpNetPeer::Destroy(b);
    return;
  }
  MpMatchPeerLink hostLink(b, ga, true), guestLink(a, gb, false);
  MatchSide guest;
  MpMatchBegin(guest.workings, guest.control, {&guestLink, 0, 0});
  guest.control.SetPlayState(MPP_AWAIT_SHOT);
  const auto message = PositionMessage();
  for (auto _ : state)
  {
    state.PauseTiming();
    hostLink.SendToPlayer(1, message.data(), uint32_t(message.size()));
    // Loopback delivers well within this; the timed drain then takes the message and handles it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    state.ResumeTiming();
    guestLink.Poll(guest.workings);
  }
  MpNetPeer::Destroy(a);
  MpNetPeer::Destroy(b);
}
BENCHMARK(BM_NetMatchPeerTick)->Iterations(200);
