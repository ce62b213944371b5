// MpMatchMessagesTest.cpp - the in-match messages: their bytes on the wire (golden), the snapshot's
// size, the conversions back, and the table of malformed and hostile messages that must be refused
// without any change of state; the rate limits of the two requests a peer could flood.
#include "EngCompression.h"
#include "EngMemory.h"
#include "MpMatchFixture.h"
#include "MpNetWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace
{
// The first byte gets no leading space and later ones do, so the result matches a golden string
// typed as "00 01 0C". Zero bytes give an empty string.
std::string Hex(const uint8_t* p, size_t n)
{
  std::string s;
  // Four chars hold the longest piece exactly: a space, two digits and the terminating zero.
  char b[4];
  for (size_t i = 0; i < n; ++i)
  {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}
// There is no bounds check: from + n must not exceed v.size(), which is why the tests assert a
// message's size before reading into it.
std::string Hex(const std::vector<uint8_t>& v, size_t from, size_t n) { return Hex(v.data() + from, n); }

// A side bound to a recording link: the host (player 0) or the guest (player 1), match running.
struct Side : testing::Test
{
  TestFakeClock clock;
  RecordingLink link;
  MatchSide side;
  // Works for either side: host true makes player 0, false makes player 1. The recorded messages
  // and the log are cleared after MpMatchBegin, so a test sees just what it causes itself. Calling
  // it again within a test starts the counts from zero.
  void Start(bool host)
  {
    clock.Set(100.0);
    MpMatchBegin(side.workings, side.control, {&link, char(host), 1});
    link.sent.clear();
    TestClearLog();
  }
  // Needs at least one recorded message, since back() on an empty container is undefined. Finish
  // with the reference before the next send, which may move the stored messages.
  const std::vector<uint8_t>& Last() const { return link.sent.back(); }
};

// 23 bytes: from, to, id, four of length, then 16 zeros. Added to a payload offset it gives the
// offset in the whole message.
constexpr size_t E = MPM_ENVELOPE_SIZE;
}  // namespace

// ---- Golden bytes --------------------------------------------------------------------------------

TEST_F(Side, ControlBlockMessagesCarryTheEnvelopeAndTheFourBytes)
{
  Start(false);  // the guest: player 1, start server 1 - 1 = 0
  side.control.SetPlayState(MPP_AWAIT_SERVE);
  ASSERT_TRUE(side.workings.SendStartPress());
  // Read as from 1, to 0, id 0x12, length 4 and 16 zeros. The control block 00 06 05 00 follows:
  // not the host, state OK, awaiting the serve, start server 0.
  EXPECT_EQ(Hex(Last(), 0, Last().size()),
            "01 00 12 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06 05 00");
}

TEST_F(Side, BatDesignAndDetailsGolden)
{
  Start(true);
  ASSERT_TRUE(side.workings.SendBatDesign());
  const auto& m = Last();
  // Payload layout: version at 0, control block at 4, name at 8, model at 28, rotation at 32. The
  // 80 bytes appear as 0x50 in the length field.
  ASSERT_EQ(m.size(), E + 80);
  EXPECT_EQ(Hex(m, 0, 7), "00 01 0C 00 00 00 50");
  EXPECT_EQ(Hex(m, E, 8), "00 00 0B B8 01 06 01 01");  // version 3000, host, OK, waiting, server 1
  EXPECT_EQ(Hex(m, E + 8, 6), "41 6C 69 63 65 00");      // "Alice"
  EXPECT_EQ(Hex(m, E + 28, 8), "03 00 00 00 3F 00 00 00");  // model 3, rotation 0.5 big-endian

  ASSERT_TRUE(side.workings.SendDetails());
  const auto& d = Last();
  ASSERT_EQ(d.size(), E + 34);
  EXPECT_EQ(Hex(d, 2, 5), "11 00 00 00 22");
  EXPECT_EQ(Hex(d, E + 24, 10), "00 0B 00 00 00 01 00 00 00 50");
}

TEST_F(Side, PositionBallPathPointOverAndRttGolden)
{
  Start(true);
  // 258 is 0x0102, so its two low bytes differ and a swapped byte order would show. It lands at
  // payload offset 24, after two vectors of 12 bytes each.
  ASSERT_TRUE(side.workings.SendObjPosAndRot({1.0f, -2.0f, 0.5f}, {0.0f, 3.0f, 0.0f}, 258));
  const auto& p = Last();
  ASSERT_EQ(p.size(), E + 48);
  EXPECT_EQ(Hex(p, E, 28), "3F 80 00 00 C0 00 00 00 3F 00 00 00 00 00 00 00 40 40 00 00 00 00 00 00 00 00 01 02");

  // Distinct values in different slots pin down the offsets checked below: points[0] at 12 and
  // games[1] at 24 within the variables, lastBounce.x at 100.
  side.match.vars.points[0] = 7;
  side.match.vars.games[1] = 2;
  side.match.vars.lastBounce = EngVector{-1.0f, 0.0f, 0.0f};
  BallPathHeader h{};
  h.frameCount = 300;
  h.kind = BALL_PATH_SERVE;
  h.hitter = 0;
  h.endFrame = -1;
  ASSERT_TRUE(side.workings.SendCondensedBallPath(h));
  const auto& b = Last();
  // 535 = 4 bytes of control block + 269 of path header + 262 of variables; in the length field
  // that is 0x0217.
  ASSERT_EQ(b.size(), E + 535);
  EXPECT_EQ(Hex(b, 2, 5), "18 00 00 02 17");
  EXPECT_EQ(Hex(b, E + 4, 4), "00 00 01 2C");        // 300 frames
  EXPECT_EQ(Hex(b, E + 4 + 132, 6), "01 00 FF FF FF FF");  // kind, hitter, no end frame
  // The variables follow the control block and the path header, at payload offset 273.
  const size_t vars = E + 4 + 269;
  EXPECT_EQ(Hex(b, vars + 12, 4), "00 00 00 07");
  EXPECT_EQ(Hex(b, vars + 24, 4), "00 00 00 02");
  EXPECT_EQ(Hex(b, vars + 100, 4), "BF 80 00 00");

  ASSERT_TRUE(side.workings.SendPointOver(side.match.vars, 1, 2));
  const auto& o = Last();
  // 268 = 4 + 262 + 2: control block, variables, then the two arguments 1 and 2 as single bytes.
  // There is no path header here, so the variables start at offset 4.
  ASSERT_EQ(o.size(), E + 268);
  EXPECT_EQ(Hex(o, 2, 5), "19 00 00 01 0C");
  EXPECT_EQ(Hex(o, E + 4 + 12, 4), "00 00 00 07");
  EXPECT_EQ(Hex(o, E + 266, 2), "01 02");

  clock.Set(123.456);
  ASSERT_TRUE(side.workings.SendRttCalcRequest());
  const auto& r = Last();
  ASSERT_EQ(r.size(), E + 4);
  uint32_t stamp;
  // Copied in native byte order, unlike the big-endian fields: the other side returns these four
  // bytes untouched, and only the requester interprets them.
  std::memcpy(&stamp, r.data() + E, 4);
  EXPECT_EQ(stamp, 23456u);  // 123.456 s folded below 100 s, in the requester's own order
}

// Every id the tests above do not show: the host's message to the guest, envelope and payload, byte for
// byte (from 00, to 01, the id, the length big-endian, 16 zero bytes, then the payload).
TEST_F(Side, EveryOtherIdHasItsGoldenBytes)
{
  Start(true);  // the host: player 0, start server 1
  side.control.SetPlayState(MPP_READY);
  const std::string z = " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
  const std::string block = " 01 06 02 01";  // host, OK, ready, start server 1
  // Four different bytes, so the expected 09 08 07 06 proves that the response echoes the probe in
  // the same order.
  const uint8_t probe[MPM_RTT_SIZE] = {9, 8, 7, 6};
  MpWorkings& w = side.workings;
  const struct
  {
    const char* name;
    std::function<bool()> send;
    std::string bytes;
  } table[] = {
    {"BAT_DESIGN_REQUEST", [&] { return w.SendBatDesignRequest(); }, "00 01 0B 00 00 00 00" + z},
    {"BAT_TEXTURE_REQUEST", [&] { return w.SendBatTextureRequest(); }, "00 01 0D 00 00 00 00" + z},
    {"GOT_BAT_TEXTURE_OK", [&] { return w.SendGotBatTextureOk(); }, "00 01 0F 00 00 00 00" + z},
    {"DETAILS_REQUEST", [&] { return w.SendDetailsRequest(); }, "00 01 10 00 00 00 00" + z},
    {"PAUSE", [&] { return w.SendPause(); }, "00 01 13 00 00 00 04" + z + block},
    {"RESUME", [&] { return w.SendResume(); }, "00 01 14 00 00 00 04" + z + block},
    {"PLAY_AGAIN", [&] { return w.SendPlayAgain(); }, "00 01 15 00 00 00 04" + z + block},
    {"PAUSE_END_GAME", [&] { return w.SendPauseEndGame(); }, "00 01 16 00 00 00 04" + z + block},
    {"READY_REQUEST", [&] { return w.SendReadyRequest(); }, "00 01 1A 00 00 00 04" + z + block},
    {"READY", [&] { return w.SendReady(); }, "00 01 1B 00 00 00 04" + z + block},
    {"STATE_SNAPSHOT_REQUEST", [&] { return w.SendStateSnapshotRequest(); }, "00 01 1C 00 00 00 00" + z},
    {"RTT_CALC_RESPONSE", [&] { return w.SendRttCalcResponse(probe); }, "00 01 1F 00 00 00 04" + z + " 09 08 07 06"},
  };
  for (const auto& row : table)
  {
    // Cleared for each row, so that a size of one proves that this send produced exactly one
    // message.
    link.sent.clear();
    ASSERT_TRUE(row.send()) << row.name;
    ASSERT_EQ(link.sent.size(), 1u) << row.name;
    EXPECT_EQ(Hex(Last(), 0, Last().size()), row.bytes) << row.name;
  }
  // The snapshot: its length field is 1,280,548 (0x00138A24) and that many bytes follow.
  link.sent.clear();
  ASSERT_TRUE(w.SendStateSnapshot());
  ASSERT_EQ(Last().size(), E + 1280548u);
  EXPECT_EQ(Hex(Last(), 0, E), "00 01 1D 00 13 8A 24" + z);
}

// The bat texture (14): the control block, N big-endian, then the N bytes of the LZ4 block (its own
// header: both sizes little-endian), which gives back the file's bytes.
TEST(MpMatchTexture, BatTextureCarriesTheFileLz4Compressed)
{
  struct TexturedSide : MatchSide
  {
    std::string file;
    // The returned pointer belongs to the member string, so file must be set before the texture is
    // sent and left alone while the pointer is in use.
    const char* BatTextureFile() override { return file.c_str(); }
  };
  TestFakeClock clock;
  clock.Set(100.0);
  RecordingLink link;
  auto side = std::make_unique<TexturedSide>();
  std::string tga(3000, 0);
  // Mostly one repeated value with a changing byte at each 17th position: 0, 1, 2 and so on up to
  // 176 at index 2992. It compresses, yet misplaced data would still show in the final comparison.
  for (size_t i = 0; i < tga.size(); ++i)
    tga[i] = char(i % 17 == 0 ? i / 17 : 0x40);
  side->file = TestMakeTempDir("match-texture") + "/bat.tga";
  TestWriteFile(side->file, tga);
  MpMatchBegin(side->workings, side->control, {&link, 1, 1});
  side->control.SetPlayState(MPP_READY);
  link.sent.clear();
  ASSERT_TRUE(side->workings.SendBatTexture());
  ASSERT_EQ(link.sent.size(), 1u);
  const auto& m = link.sent.back();
  // Guards the subtraction below from wrapping, and makes sure the block holds more than its own
  // 8-byte header.
  ASSERT_GT(m.size(), E + 16);
  // N is not known beforehand, so it is derived from the message: the total less the 23-byte
  // envelope, the 4-byte control block and the 4 bytes of N itself.
  const uint32_t n = uint32_t(m.size() - E - 8);
  uint8_t length[4], count[4];
  MpWirePutU32(length, 8 + n);
  MpWirePutU32(count, n);
  EXPECT_EQ(Hex(m, 0, 7), "00 01 0E " + Hex(length, 4));
  EXPECT_EQ(Hex(m, E, 8), "01 06 02 01 " + Hex(count, 4));
  // 3000 is 0x0BB8, stored low byte first here, while N just before it is big-endian.
  EXPECT_EQ(Hex(m, E + 8, 4), "B8 0B 00 00");  // 3000 bytes once decompressed
  unsigned size = 0;
  char* back = QZDecompressData(m.data() + E + 8, n, &size);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back, size), tga);
  // The decompressed buffer comes from the engine and is the caller's to free. The comparison
  // above is an EXPECT, so a mismatch still reaches this line.
  EngFree(back, 0, "test");
}

TEST(MpMatchWire, SnapshotIs1280548BytesWithZeroMatricesAndReadsBack)
{
  // The sum is 271 bytes of info + 269 of path header + 10,000 frames of 128 bytes + 8 for the two
  // indices = 1,280,548.
  EXPECT_EQ(MPM_SNAPSHOT_SIZE, 1280548u);
  EXPECT_EQ(MpMatchPayloadLength(MPM_STATE_SNAPSHOT), 1280548);
  auto path = std::make_unique<BallPath>();
  // The matrices are filled with a nonzero value so that zeros on the wire prove the writer leaves
  // them out, rather than copying matrices that were zero already.
  for (auto& f : path->frames)
    for (auto& row : f.matrix.m)
      for (float& v : row)
        v = 7.0f;
  // The last frame is used because an error in the record size would add up over 9,999 records and
  // show here most clearly.
  path->frames[9999].position = EngVector{1.5f, -2.5f, 0.25f};
  path->frames[9999].kind = 5;
  MpStateSnapshotInfo info;
  info.gameState = 3;
  info.vars.points[1] = 4;
  info.control = {1, 6, 3, 0};
  info.currentFrame = 12;
  info.secondIndex = 13;
  // Filled with 0xEE so that a matrix byte the writer skipped would be found as nonzero below.
  std::vector<uint8_t> wire(MPM_SNAPSHOT_SIZE, 0xEE);
  MpMatchPutSnapshot(wire.data(), info, *path);
  for (int i = 0; i < BALL_PATH_MAX_FRAMES; ++i)
  {
    // Frames start at 271 + 269 = 540. Within each 128-byte record the 64 matrix bytes begin at
    // offset 60.
    const uint8_t* matrix = wire.data() + 271 + 269 + i * 128 + 60;
    ASSERT_EQ(std::count(matrix, matrix + 64, 0), 64) << i;
  }
  // The two indices, 12 and 13, take the last 8 bytes: 1,280,540 is 540 + 10,000 * 128.
  EXPECT_EQ(Hex(wire, 1280540, 8), "00 00 00 0C 00 00 00 0D");
  MpStateSnapshotInfo back;
  BallPathHeader header;
  MpMatchGetSnapshotInfo(wire.data(), &back, &header);
  EXPECT_EQ(back.gameState, 3);
  // The unary plus hands the macro a copy of the value instead of a reference to the struct's
  // field.
  EXPECT_EQ(+back.vars.points[1], 4);
  EXPECT_EQ(back.control.playState, 3);
  EXPECT_EQ(back.currentFrame, 12);
  auto again = std::make_unique<BallPath>();
  MpMatchGetSnapshotFrames(wire.data(), again.get());
  EXPECT_EQ(again->frames[9999].position.y, -2.5f);
  EXPECT_EQ(again->frames[9999].kind, 5);
}

TEST(MpMatchWire, RecordsReadBackAsTheyWereWritten)
{
  GameVariables v{};
  v.points[0] = 3;
  v.shotTypeTime[1] = 0xA1B2C3D4u;
  v.hitPosition[1] = EngVector{0.1f, -0.2f, 0.3f};
  v.edgeAmount[0] = 0.75f;
  v.pathTick = -1;
  v.ffTime[1] = 77;
  v.lastShotTypeOf[1] = 2;
  uint8_t wire[262];
  MpMatchPutVariables(wire, v);
  GameVariables back{};
  MpMatchGetVariables(wire, &back);
  // Comparing the whole structure also covers the fields left at zero, so a value written into the
  // wrong slot is caught. Both structures start value-initialised for that reason.
  EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0);

  BallPathHeader h{};
  Object start;
  start.position = EngVector{0.1f, -1.5f, 0.2f};
  start.matrix.m[3][0] = 9.0f;
  start.kind = 2;
  h.start = start;
  h.frameCount = 1234;
  h.bounceFrame[9] = 77;
  h.undersideFrame = 5;
  h.bounceRegion[3] = 2;
  h.firstBouncePosition = EngVector{0.5f, 0.6f, 0.7f};
  uint8_t hw[269];
  MpMatchPutPathHeader(hw, h);
  // Offset 4 skips the frame count, 60 reaches the matrix in the start object, and 48 is row 3 of
  // four 4-byte floats, which gives m[3][0].
  EXPECT_EQ(Hex(hw + 4 + 60 + 48, 4), "00 00 10 41");  // the matrix raw (9.0f little-endian)
  BallPathHeader hb{};
  MpMatchGetPathHeader(hw, &hb);
  EXPECT_EQ(std::memcmp(&h, &hb, sizeof h), 0);
}

// ---- Malformed and hostile messages ----------------------------------------------------------------

namespace
{
// NaN compares false with any number, so a plain "below minimum or above maximum" test would let
// it through. The rows using it show that the checks catch it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<uint8_t> PosRot(EngVector p)
{
  std::vector<uint8_t> b(48);
  MpMatchPutPosRot(b.data(), {p, {}, 0, {}});
  return b;
}
// Builds a plausible 535-byte payload and lets change spoil one thing in it, so that each row aims
// at a single check. The callback runs before serialisation, on the structures themselves.
std::vector<uint8_t> Path(const std::function<void(BallPathHeader&, GameVariables&)>& change)
{
  BallPathHeader h{};
  h.frameCount = 100;
  h.kind = BALL_PATH_SERVE;
  // -1 stands for "no such frame"; zero would name the first frame.
  h.endFrame = h.missFrame = h.serveBounceFrame = h.netFrame = h.endFaceFrame = h.wallFrame = h.undersideFrame = -1;
  for (int b = 0; b < BALL_PATH_MAX_BOUNCES; ++b)
    h.bounceFrame[b] = -1;
  h.netResult = NET_RESULT_BODY;
  GameVariables v{};
  v.phase = MATCH_PHASE_RALLY;
  change(h, v);
  std::vector<uint8_t> b(535);
  const MpControlBlock c{1, 6, 6, 0};
  std::memcpy(b.data(), &c, 4);
  MpMatchPutPathHeader(b.data() + 4, h);
  MpMatchPutVariables(b.data() + 273, v);
  return b;
}
// The defaults for state and playState are acceptable values, so a row overrides just the field it
// wants refused.
std::vector<uint8_t> Snapshot(uint8_t gameState, uint32_t screen, int8_t state = 6, int8_t playState = 1)
{
  // Shared between calls to avoid building 10,000 frames each time; the function only reads it.
  static auto path = std::make_unique<BallPath>();
  MpStateSnapshotInfo info;
  info.gameState = gameState;
  info.screen = screen;
  info.vars.pathTick = -1;
  info.control = {1, state, playState, 0};
  std::vector<uint8_t> b(MPM_SNAPSHOT_SIZE);
  MpMatchPutSnapshot(b.data(), info, *path);
  return b;
}

struct Bad
{
  const char* name;
  // A function rather than ready bytes, so a snapshot of 1.28 MB exists only while its row runs.
  std::function<std::vector<uint8_t>()> make;
  const char* log;  // a part of the refusal's log line
};
}  // namespace

TEST_F(Side, MalformedMessagesAreRefusedWithoutAnyChangeOfState)
{
  const std::vector<Bad> table = {
    {"EmptyMessage", [] { return std::vector<uint8_t>{}; }, "No data."},
    {"TwentyTwoBytes", [] { return std::vector<uint8_t>(22, 0); }, "Msg too small [22]"},
    {"NotForUs", [] { return MatchMessage(1, 1, MPM_READY, {0, 6, 1, 0}); }, "not meant for our player"},
    {"NotFromOpponent", [] { return MatchMessage(0, 0, MPM_READY, {0, 6, 1, 0}); }, "not from opponent"},
    {"LengthFieldLarger",
     [] {
       auto m = MatchMessage(1, 0, MPM_READY, {0, 6, 1, 0});
       // Byte 6 is the low byte of the big-endian length: the field now claims 200 bytes where 4
       // follow.
       m[6] = 200;
       return m;
     },
     "length field"},
    {"LengthFieldSmaller",
     [] {
       auto m = MatchMessage(1, 0, MPM_POINT_OVER, std::vector<uint8_t>(268));
       // 268 is 0x010C; replacing the low byte with 4 leaves 0x0104, so the field claims 260
       // bytes, fewer than are there.
       m[6] = 4;
       return m;
     },
     "length field"},
    {"UnknownId", [] { return MatchMessage(1, 0, 40, {}); }, "Unknown message 40."},
    {"ReadyWithoutControlBlock", [] { return MatchMessage(1, 0, MPM_READY, {}); }, "Invalid READY message"},
    {"StartPressThreeBytes", [] { return MatchMessage(1, 0, MPM_START_PRESS, {1, 6, 1}); }, "Invalid START_PRESS"},
    {"StartPressFromAGuestClaimingToHost", [] { return MatchMessage(1, 0, MPM_START_PRESS, {1, 6, 1, 0}); },
     "bad host flag"},
    {"PosRotShort", [] { return MatchMessage(1, 0, MPM_OBJ_POS_AND_ROT, std::vector<uint8_t>(47)); },
     "Invalid OBJ_POS_AND_ROT"},
    {"PosRotNaN", [] { return MatchMessage(1, 0, MPM_OBJ_POS_AND_ROT, PosRot({kNaN, -1.0f, 0.2f})); },
     "bad position"},
    {"PosRotFarAway", [] { return MatchMessage(1, 0, MPM_OBJ_POS_AND_ROT, PosRot({0.0f, -1e6f, 0.2f})); },
     "bad position"},
    {"BallPath534", [] { return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH, std::vector<uint8_t>(534)); },
     "Invalid CONDENSED_BALL_PATH"},
    {"PathCount10001",
     [] { return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH, Path([](auto& h, auto&) { h.frameCount = 10001; })); },
     "bad path header"},
    {"PathHitter2",
     [] { return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH, Path([](auto& h, auto&) { h.hitter = 2; })); },
     "bad path header"},
    {"PathStartNaN",
     [] {
       return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH, Path([](auto& h, auto&) {
                             // The start object is copied out, changed and assigned back, as the
                             // header's field is not edited in place.
                             Object s = h.start;
                             s.velocity.y = kNaN;
                             h.start = s;
                           }));
     },
     "bad path header"},
    {"PathVariablesServer5",
     [] { return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH, Path([](auto&, auto& v) { v.server = 5; })); },
     "bad player index"},
    {"PathVariablesNaNVector",
     [] {
       return MatchMessage(1, 0, MPM_CONDENSED_BALL_PATH,
                           Path([](auto&, auto& v) { v.hitPosition[1] = EngVector{0.0f, kNaN, 0.0f}; }));
     },
     "bad vector"},
    {"PointOverScore",
     [] {
       GameVariables v{};
       v.points[0] = -3;
       std::vector<uint8_t> b(268);
       b[0] = 1;
       b[1] = 6;
       MpMatchPutVariables(b.data() + 4, v);
       return MatchMessage(1, 0, MPM_POINT_OVER, b);
     },
     "bad score"},
    {"PointOverGameWon3",
     [] {
       std::vector<uint8_t> b(268);
       b[0] = 1;
       b[1] = 6;
       GameVariables v{};
       MpMatchPutVariables(b.data() + 4, v);
       // The last payload byte is the game-won value; the variables before it are left at their
       // defaults, so this is the byte under test.
       b[267] = 3;
       return MatchMessage(1, 0, MPM_POINT_OVER, b);
     },
     "bad game won"},
    {"TextureNPastTheEnd",
     [] {
       std::vector<uint8_t> b(8 + 10);
       // N claims 11 bytes while 10 follow the 8 bytes of control block and N.
       MpWirePutU32(b.data() + 4, 11);
       return MatchMessage(1, 0, MPM_BAT_TEXTURE, b);
     },
     "bad texture length"},
    {"TextureHuge",
     [] {
       std::vector<uint8_t> b(8 + MPM_MAX_TEXTURE_COMPRESSED + 1);
       // N agrees with the bytes present, so the size limit is what must refuse the message, one
       // byte above the maximum.
       MpWirePutU32(b.data() + 4, MPM_MAX_TEXTURE_COMPRESSED + 1);
       return MatchMessage(1, 0, MPM_BAT_TEXTURE, b);
     },
     "bad texture size"},
    {"DetailsShort", [] { return MatchMessage(1, 0, MPM_DETAILS, std::vector<uint8_t>(33)); }, "Invalid DETAILS"},
    {"RttShort", [] { return MatchMessage(1, 0, MPM_RTT_CALC_REQUEST, {1, 2, 3}); }, "Invalid RTT_CALC_REQUEST"},
    {"SnapshotShort", [] { return MatchMessage(1, 0, MPM_STATE_SNAPSHOT, std::vector<uint8_t>(1000)); },
     "size 1000 not 1280548"},
    {"SnapshotScreenOPTS", [] { return MatchMessage(1, 0, MPM_STATE_SNAPSHOT, Snapshot(6, EngFourCC("OPTS"))); },
     "bad screen"},
    {"SnapshotGameState8", [] { return MatchMessage(1, 0, MPM_STATE_SNAPSHOT, Snapshot(8, 0)); }, "bad game state"},
    {"SnapshotState11", [] { return MatchMessage(1, 0, MPM_STATE_SNAPSHOT, Snapshot(3, 0, 11)); }, "bad state"},
    {"SnapshotPlayState8", [] { return MatchMessage(1, 0, MPM_STATE_SNAPSHOT, Snapshot(3, 0, 6, 8)); },
     "bad play state"},
  };
  Start(true);
  for (const Bad& bad : table)
  {
    TestClearLog();
    // Taken after the log is cleared and before the message is delivered. An equal digest
    // afterwards shows that a refused message left no partial change behind.
    const auto before = side.Digest();
    const auto bytes = bad.make();
    EXPECT_FALSE(side.workings.IncomingMessage(bytes.data(), bytes.size())) << bad.name;
    EXPECT_EQ(side.Digest(), before) << bad.name;
    EXPECT_TRUE(TestLogContains(bad.log)) << bad.name;
    // The list is not cleared between rows, so one unwanted reply also fails the rows after it;
    // the first name reported is the one to look at.
    EXPECT_TRUE(link.sent.empty()) << bad.name;
  }
  // A bat design of 79 bytes still names its sender to the screen, and the error names both sizes.
  std::vector<uint8_t> design(79);
  // The name starts at payload offset 8, and the 4 bytes include its terminating zero.
  std::memcpy(design.data() + 8, "Bob", 4);
  const auto m = MatchMessage(1, 0, MPM_BAT_DESIGN, design);
  EXPECT_FALSE(side.workings.IncomingMessage(m.data(), m.size()));
  EXPECT_EQ(side.told.back(), "BatDesign Bob (none)");
  EXPECT_TRUE(TestLogContains("[size 79 not 80]"));
}

// Every id of a fixed length, one byte longer and (where it has any) one byte shorter: refused before
// its handler reads it, nothing changed, nothing sent.
TEST_F(Side, EveryFixedLengthIdRefusesAWrongLength)
{
  Start(true);
  for (int id = MPM_FIRST_ID; id <= MPM_LAST_ID; ++id)
  {
    const int length = MpMatchPayloadLength(id);
    if (length < 0)
      continue;  // BAT_TEXTURE: its own N is checked (TextureNPastTheEnd above)
    for (int wrong : {length + 1, length - 1})
    {
      // An id without payload has length 0, so the shorter case would be -1 and is skipped; one
      // extra byte is still tried.
      if (wrong < 0 || (id == MPM_STATE_SNAPSHOT && wrong > length))
        continue;  // a snapshot one byte over is the same check at a cost of 1.28 MB more
      TestClearLog();
      const auto before = side.Digest();
      const auto m = MatchMessage(1, 0, id, std::vector<uint8_t>(size_t(wrong), 1));
      EXPECT_FALSE(side.workings.IncomingMessage(m.data(), m.size())) << id << " " << wrong;
      if (id != MPM_BAT_DESIGN)  // which still names its sender to the screen (shown below)
      {
        EXPECT_EQ(side.Digest(), before) << id << " " << wrong;
      }
      // The log must name both sizes: for START_PRESS, whose payload is 4 bytes, the longer case
      // expects "[size 5 not 4]".
      EXPECT_TRUE(TestLogContains(("[size " + std::to_string(wrong) + " not " + std::to_string(length) + "]").c_str()))
          << id << " " << wrong;
      EXPECT_TRUE(link.sent.empty()) << id << " " << wrong;
    }
  }
}

TEST_F(Side, AGoodMessageIsTakenAndFromFFIsTheOpponent)
{
  Start(true);
  side.control.SetPlayState(MPP_WAITING);
  const auto ready = MatchMessage(0xFF, 0, MPM_READY, {0, 6, 1, 0});
  EXPECT_TRUE(side.workings.IncomingMessage(ready.data(), ready.size()));
  // The opponent's READY moves this side's own play state on from waiting.
  EXPECT_EQ(side.control.vars.playState, MPP_READY);
  EXPECT_TRUE(side.workings.opponentReadyLogged);
  const auto bare = MatchMessage(1, 0, MPM_DETAILS_REQUEST, {});
  EXPECT_TRUE(side.workings.IncomingMessage(bare.data(), bare.size()));
  EXPECT_EQ(link.Count(MPM_DETAILS), 1);
}

TEST_F(Side, AFloodOfSnapshotRequestsIsAnsweredOnceASecond)
{
  Start(true);
  const auto request = MatchMessage(1, 0, MPM_STATE_SNAPSHOT_REQUEST, {});
  for (int i = 0; i < 50; ++i)
  {
    // A request over the limit is still a valid message: IncomingMessage returns true although no
    // snapshot goes out.
    ASSERT_TRUE(side.workings.IncomingMessage(request.data(), request.size()));
    clock.Advance(0.019);  // 50 requests within 0.95 s
  }
  EXPECT_EQ(link.Count(MPM_STATE_SNAPSHOT), 1);
  // The clock goes from 100.95 to 101.05, which is 1.05 s after the first answer at 100.0, so the
  // next request is served.
  clock.Advance(0.1);
  side.workings.IncomingMessage(request.data(), request.size());
  EXPECT_EQ(link.Count(MPM_STATE_SNAPSHOT), 2);
  ASSERT_EQ(link.sent.back().size(), E + MPM_SNAPSHOT_SIZE);

  // Round-trip probes: two answers a second.
  const auto rtt = MatchMessage(1, 0, MPM_RTT_CALC_REQUEST, {9, 8, 7, 6});
  // The clock stands still during these ten probes, so they all fall within the same second.
  for (int i = 0; i < 10; ++i)
    side.workings.IncomingMessage(rtt.data(), rtt.size());
  EXPECT_EQ(link.Count(MPM_RTT_CALC_RESPONSE), 2);
  EXPECT_EQ(Hex(link.sent.back(), E, 4), "09 08 07 06");
}

TEST_F(Side, RoundTripSamplesAverageAndWrap)
{
  Start(true);
  clock.Set(10.0);
  uint8_t stamp[4];
  uint32_t s = MpWorkings::RttStamp();
  std::memcpy(stamp, &s, 4);
  // The stamps are 10000 and 10125 ms, a round trip of 125.
  clock.Set(10.125);
  side.workings.GotRttTimeReponseMessage(stamp);
  EXPECT_EQ(side.workings.rtt, 125);
  EXPECT_EQ(side.workings.rttAverage, 125);
  // The first sample fills the whole history, so the average starts at 125 and is not pulled down
  // by empty slots.
  for (int v : side.workings.rttSamples)
    EXPECT_EQ(v, 125);
  // A stamp taken just before the 100-second wrap is measured across it.
  clock.Set(99.99);
  s = MpWorkings::RttStamp();
  std::memcpy(stamp, &s, 4);
  clock.Set(100.05);
  side.workings.GotRttTimeReponseMessage(stamp);
  EXPECT_NEAR(side.workings.rtt, 60, 1);
  const int acrossTheWrap = side.workings.rtt;
  // An answer 10 s late, or a stamp no clock gives, is no sample.
  clock.Set(120.0);
  s = MpWorkings::RttStamp();
  std::memcpy(stamp, &s, 4);
  // 10.5 s after the stamp. A refused sample sets rtt to -1.
  clock.Set(130.5);
  side.workings.GotRttTimeReponseMessage(stamp);
  EXPECT_EQ(side.workings.rtt, -1);
  // Folded stamps run from 0 to 99999, so 100000 is the first impossible value.
  s = 100000;
  std::memcpy(stamp, &s, 4);
  side.workings.GotRttTimeReponseMessage(stamp);
  EXPECT_EQ(side.workings.rtt, -1);
  // The average covers four slots: three still hold 125 and one holds the sample across the wrap.
  // Neither refused answer entered it. With 60 this is 435 / 4 = 108 in integer division.
  EXPECT_EQ(side.workings.rttAverage, (125 + 125 + 125 + acrossTheWrap) / 4);
}

TEST_F(Side, BatExchangeRequestsAreAnsweredOnceByStage)
{
  Start(true);
  const auto design = MatchMessage(1, 0, MPM_BAT_DESIGN_REQUEST, {});
  const auto details = MatchMessage(1, 0, MPM_DETAILS_REQUEST, {});
  const auto texture = MatchMessage(1, 0, MPM_BAT_TEXTURE_REQUEST, {});
  side.workings.IncomingMessage(design.data(), design.size());
  side.workings.IncomingMessage(details.data(), details.size());
  side.workings.IncomingMessage(design.data(), design.size());  // after the details stage: not again
  side.workings.IncomingMessage(texture.data(), texture.size());  // not waiting for it: ignored
  EXPECT_EQ(link.Count(MPM_BAT_DESIGN), 1);
  EXPECT_EQ(link.Count(MPM_DETAILS), 1);
  EXPECT_EQ(link.Count(MPM_BAT_TEXTURE), 0);
}

// A side still waiting for the opponent's bat design asks again once when the opponent's request shows
// that the opponent listens (its first request may have been dropped); never a second time.
TEST_F(Side, TheOpponentsDesignRequestBringsOursAgainOnce)
{
  Start(false);
  side.control.SetState(MPC_WAITING_FOR_BAT_DESIGN);
  const auto design = MatchMessage(0, 1, MPM_BAT_DESIGN_REQUEST, {});
  side.workings.IncomingMessage(design.data(), design.size());
  // The repeated request must not bring another of ours; otherwise two waiting sides could keep
  // prompting each other.
  side.workings.IncomingMessage(design.data(), design.size());
  EXPECT_EQ(link.Count(MPM_BAT_DESIGN_REQUEST), 1);
  // Past that stage nothing is asked.
  Start(false);
  side.control.SetState(MPC_WAITING_FOR_BAT_TEXTURE);
  side.workings.IncomingMessage(design.data(), design.size());
  EXPECT_EQ(link.Count(MPM_BAT_DESIGN_REQUEST), 0);
}

// ---- The control's own rules -----------------------------------------------------------------------

TEST_F(Side, StartServerOfTheGuestIsTheOtherOne)
{
  Start(false);
  // The guest sees the players swapped, so server s is reported as 1 - s.
  side.control.SetServer(1);
  EXPECT_EQ(side.control.GetStartServer(), 0);
  side.control.SetServer(0);
  EXPECT_EQ(side.control.GetStartServer(), 1);
  TestClearLog();
  side.control.SetServer(-1);
  EXPECT_TRUE(TestLogContains("Serve < 0"));
  // Either player is accepted in place of the invalid -1; what matters is that the result stays a
  // valid index.
  EXPECT_TRUE(side.control.GetStartServer() == 0 || side.control.GetStartServer() == 1);
}

TEST(MpMirror, VariablesTurnHalfATurnAndPairsSwap)
{
  GameVariables v{};
  v.server = 0;
  v.nextHitter = 1;
  v.points[0] = 5;
  v.points[1] = 2;
  // Expected at index 1 afterwards as (-0.2, 1.0, 0.3): the half turn negates x and y, keeps the
  // height z, and the pair swaps its players.
  v.hitPosition[0] = EngVector{0.2f, -1.0f, 0.3f};
  v.lastBounce = EngVector{0.1f, 0.5f, 0.0f};
  v.spinInput[1] = EngVector{1.0f, 2.0f, 3.0f};
  v.ffAmount[0] = 0.5f;
  MpMirrorVariables(&v);
  EXPECT_EQ(+v.server, 1);
  EXPECT_EQ(+v.nextHitter, 0);
  EXPECT_EQ(+v.points[0], 2);
  EXPECT_EQ(+v.points[1], 5);
  const EngVector hit = v.hitPosition[1], bounce = v.lastBounce, spin = v.spinInput[0];
  EXPECT_EQ(hit.x, -0.2f);
  EXPECT_EQ(hit.y, 1.0f);
  EXPECT_EQ(hit.z, 0.3f);
  EXPECT_EQ(bounce.y, -0.5f);
  EXPECT_EQ(spin.y, 2.0f);  // a player's own input is not turned
  EXPECT_EQ(+v.ffAmount[1], 0.5f);
  // The first angle becomes a full turn minus itself, 6.2832 - 0.5 = 5.7832. A zero angle stays 0
  // instead of becoming a full turn, and the third is unchanged.
  const EngVector a = MpMirrorAngles({0.5f, 0.0f, 1.0f});
  EXPECT_NEAR(a.x, 6.28318530718f - 0.5f, 1e-6f);
  EXPECT_EQ(a.y, 0.0f);
  EXPECT_EQ(a.z, 1.0f);
}
