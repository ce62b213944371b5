// BallPathFromPeerTest.cpp - a path rebuilt from the network peer's header: the host's frames bit for
// bit (every case of the path table, against recorded digests), the events met where the host met them,
// and the table of malformed headers refused without touching the path the guest plays.
#include "BallPathCases.h"
#include "BallPathFromPeer.h"
#include "MatchTestFixture.h"
#include "TestDigest.h"
#include "TestSupport.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Every case's path rebuilt on a network guest, bit for bit against digests recorded before the
// simulation was made faster (the match's tests hold the host's paths to theirs).
TEST(BallPathFromPeerRecord, RebuiltFramesOfEveryCaseStayTheSame)
{
  std::vector<uint64_t> got;
  for (const PathCase& c : PATH_CASES)
  {
    MatchContext host, guest;
    Play hostPlay(&host), guestPlay(&guest);
    host.play = &hostPlay;
    guest.play = &guestPlay;
    host.gameState = c.gameState;
    const Object start = MakeBall(c.position, c.velocity, c.spin);
    hostPlay.BallPathSet(&start, c.kind, c.position.y < 0.0f ? 0 : 1);
    const BallPathHeader& h = hostPlay.path->header;
    TestDigest rebuilt;
    if (BallPathSetFromHeader(guestPlay, &h))
      rebuilt.Add(guestPlay.path->frames, sizeof(Object) * size_t(h.frameCount));
    got.push_back(rebuilt.value);
  }
  const std::vector<uint64_t> recorded = {
    0x0a62713c487e1e4full, 0x946abe76dc8a14f4ull,
    0xc2505f61e412e16bull, 0x144217a1f7aab186ull,
    0x484d73b21476b49bull, 0xe0ae8209afde8683ull,
    0x7b4a4481ac6dfde2ull, 0x53c482e95032f96bull,
    0xd271fbd596ac940eull, 0x83bae33e35ab4e8bull,
    0x912f58a18d9a47a6ull, 0xd20f0b9fb7325a0cull,
    0xc9380f59c6171eccull, 0x810156815fd73ef4ull,
    0x988d153b7b79ec75ull, 0xc9bb7ac65c53ca82ull,
    0x9c34df787298f2f7ull
  };
  EXPECT_EQ(got, recorded) << "the rebuilt paths now:\n" << TestDigestTable(got);
}

struct GuestFixture : MatchFixture
{
  MatchContext guest;
  Play guestPlay{&guest};
  GuestFixture()
  {
    guest.play = &guestPlay;
    guest.gameState = GAME_STATE_NETWORK_MATCH;
    guest.gameType = GAME_TYPE_NETWORK;
  }
};

TEST_F(GuestFixture, GuestRebuildsTheHostsFlightFromItsEvents)
{
  Shoot(MakeBall({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f}), BALL_PATH_SERVE, 0);
  const BallPathHeader& h = Header();
  ASSERT_TRUE(BallPathSetFromHeader(guestPlay, &h));

  EXPECT_TRUE(guestPlay.IsBallPathActive());
  EXPECT_EQ(+guest.vars.pathTick, 0);
  EXPECT_EQ(guestPlay.pathHitter, 0);
  EXPECT_EQ(guest.tickTime, 1.0f / 60.0f);
  // The guest meets each event at the crossing point the host used: the same frames, bit for bit, over
  // the serve bounce, the receiving bounce and the ball passing the table's plane beside it afterwards.
  ASSERT_EQ(+h.endFaceFrame, -1);
  EXPECT_TRUE(SameFrames(play.path, guestPlay.path, h.frameCount - 1));
  const EngVector first = h.firstBouncePosition;
  EXPECT_EQ(guestPlay.path->frames[h.bounceFrame[0]].position.x, first.x);
  EXPECT_EQ(guestPlay.path->frames[h.bounceFrame[0]].position.y, first.y);

  // Saving the guest's path keeps the received shot.
  BallPathStorage storage;
  guestPlay.BallPathSaveToStruct(&storage);
  EXPECT_EQ(std::memcmp(&storage.start, &h.start, sizeof(Object)), 0);
}

TEST_F(GuestFixture, GuestReversesAtTheEndFaceWithoutRestitution)
{
  Shoot(MakeBall({0.0f, -1.40f, -0.01f}, {0.0f, 3.0f, 0.0f}), BALL_PATH_RALLY, 0);
  ASSERT_EQ(+Header().endFaceFrame, 1);
  ASSERT_TRUE(BallPathSetFromHeader(guestPlay, &Header()));
  const float hostVy = Frame(1).velocity.y, guestVy = guestPlay.path->frames[1].velocity.y;
  EXPECT_LT(guestVy, 0.0f);
  EXPECT_FLOAT_EQ(hostVy, guestVy * BALL_RESTITUTION);
}

TEST_F(GuestFixture, NetCordMetHigherOnTheGuestStaysFinite)
{
  Shoot(MakeBall({0.0f, -1.55f, 0.2f}, {0.0f, 3.93f, -1.0f}), BALL_PATH_SERVE, 0);
  ASSERT_EQ(+Header().netResult, NET_RESULT_CORD);
  BallPathHeader header = Header();
  // The guest meets the cord's frame a little higher than the band (its own step, not the crossing).
  Object start = header.start;
  start.position.z += 0.03f;
  header.start = start;
  TestClearLog();
  ASSERT_TRUE(BallPathSetFromHeader(guestPlay, &header));
  EXPECT_TRUE(TestLogContains("Got PP of"));
  for (int i = 0; i < header.frameCount; ++i)
    ASSERT_TRUE(std::isfinite(guestPlay.path->frames[i].velocity.y) &&
                std::isfinite(guestPlay.path->frames[i].velocity.z))
      << i;
}

struct BadHeader
{
  const char* name;
  void (*spoil)(BallPathHeader* h);
};

void SetInt(BallPathHeader* h, size_t offset, EngInt32 value) { std::memcpy(reinterpret_cast<char*>(h) + offset, &value, 4); }
void SetByte(BallPathHeader* h, size_t offset, int value) { reinterpret_cast<char*>(h)[offset] = char(value); }
void SetFloat(BallPathHeader* h, size_t offset, float value) { std::memcpy(reinterpret_cast<char*>(h) + offset, &value, 4); }

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr size_t START = offsetof(BallPathHeader, start);

const BadHeader BAD_HEADERS[] = {
  {"CountZero", [](BallPathHeader* h) { SetInt(h, 0, 0); }},
  {"CountNegative", [](BallPathHeader* h) { SetInt(h, 0, -1); }},
  {"CountPastBuffer", [](BallPathHeader* h) { SetInt(h, 0, BALL_PATH_MAX_FRAMES + 1); }},
  {"CountHuge", [](BallPathHeader* h) { SetInt(h, 0, INT_MAX); }},
  {"CountMin", [](BallPathHeader* h) { SetInt(h, 0, INT_MIN); }},
  {"Kind", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, kind), 3); }},
  {"KindNegative", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, kind), 0xFF); }},
  {"Hitter", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, hitter), 2); }},
  {"EndFrame", [](BallPathHeader* h) { SetInt(h, offsetof(BallPathHeader, endFrame), -2); }},
  {"NetFrameMin", [](BallPathHeader* h) { SetInt(h, offsetof(BallPathHeader, netFrame), INT_MIN); }},
  {"UndersidePastCount", [](BallPathHeader* h) { SetInt(h, offsetof(BallPathHeader, undersideFrame), 100000); }},
  {"BounceFrame", [](BallPathHeader* h) { SetInt(h, offsetof(BallPathHeader, bounceFrame) + 36, 1 << 30); }},
  {"BounceRegion", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, bounceRegion) + 3, 4); }},
  {"BounceRegionNegative", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, bounceRegion), 0x80); }},
  {"ServeRegion", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, serveBounceRegion), 9); }},
  {"WallRegion", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, wallRegion), 3); }},
  {"NetResult", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, netResult), 3); }},
  {"EndReason", [](BallPathHeader* h) { SetByte(h, offsetof(BallPathHeader, endReason), 8); }},
  {"VelocityNaN", [](BallPathHeader* h) { SetFloat(h, START + offsetof(Object, velocity) + 4, NaN); }},
  {"PositionInfinite", [](BallPathHeader* h) { SetFloat(h, START + offsetof(Object, position), Inf); }},
  {"SpinHuge", [](BallPathHeader* h) { SetFloat(h, START + offsetof(Object, spin) + 8, 1e20f); }},
  {"RotationNaN", [](BallPathHeader* h) { SetFloat(h, START + offsetof(Object, rotation), NaN); }},
  {"MatrixNaN", [](BallPathHeader* h) { SetFloat(h, START + offsetof(Object, matrix) + 20, NaN); }},
  {"FirstBounceNaN", [](BallPathHeader* h) { SetFloat(h, offsetof(BallPathHeader, firstBouncePosition), NaN); }},
  {"StartPositionInfinite",
   [](BallPathHeader* h) { SetFloat(h, offsetof(BallPathHeader, startPosition) + 8, -Inf); }},
};

TEST_F(GuestFixture, MalformedHeadersAreRefusedAndLeaveThePath)
{
  // The guest already plays a path of its own.
  const Object own = MakeBall({0.0f, 1.5f, 0.3f}, {0.0f, -5.0f, 1.0f});
  guestPlay.BallPathSet(&own, BALL_PATH_RALLY, 1);
  const BallPathHeader ownHeader = guestPlay.path->header;
  const std::vector<Object> ownFrames(guestPlay.path->frames, guestPlay.path->frames + BALL_PATH_MAX_FRAMES);
  guest.vars.pathTick = 7;

  Shoot(MakeBall({0.0f, -1.551f, 0.225f}, {0.0f, 4.448958f, -1.0f}), BALL_PATH_SERVE, 0);
  for (const BadHeader& bad : BAD_HEADERS)
  {
    BallPathHeader header = Header();
    bad.spoil(&header);
    TestClearLog();
    EXPECT_FALSE(BallPathSetFromHeader(guestPlay, &header)) << bad.name;
    EXPECT_TRUE(TestLogContains("Refused ball path header")) << bad.name;
  }
  EXPECT_FALSE(BallPathSetFromHeader(guestPlay, nullptr));
  EXPECT_EQ(std::memcmp(&guestPlay.path->header, &ownHeader, sizeof(BallPathHeader)), 0);
  EXPECT_EQ(std::memcmp(guestPlay.path->frames, ownFrames.data(), sizeof(Object) * ownFrames.size()), 0);
  EXPECT_EQ(+guest.vars.pathTick, 7);

  // An event on the last simulated frame (stored, not played) is within the path.
  BallPathHeader edge = Header();
  SetInt(&edge, offsetof(BallPathHeader, undersideFrame), edge.frameCount);
  EXPECT_TRUE(BallPathSetFromHeader(guestPlay, &edge));
}
}  // namespace
