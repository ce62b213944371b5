// ReplayFileTest.cpp - the .rep format: bytes round-trip, the older version's turned axis, and damaged
// or hostile files refused with a reason and without a crash or an allocation the bytes do not back.
#include "Replay.h"
#include "ReplayFile.h"
#include "EngPrefFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Two shots: a serve with two samples and a sound, and a free segment whose ball is below the table.
ReplayContents Sample()
{
  // The counts of shots and samples are not filled in here; the writer derives them, as the
  // numShots of 2 read back below shows. The texture lengths 3 and 2 are built into the offsets
  // below, so change them together.
  ReplayContents c;
  c.info.gameType = 2;
  c.info.batOwner[1] = 7;
  std::strcpy(c.info.name[0], "Ann");
  std::strcpy(c.info.name[1], "Person 7");
  c.info.gameSpeed = 1.2f;
  c.batDesign[0][0] = 9;
  c.texture[0] = {1, 2, 3};
  c.texture[1] = {4, 5};
  ReplayShot serve;
  serve.header.kind = 1;
  serve.header.hitter = 0;
  // The nonzero values at index 2, here and in the samples, are what the older version's test
  // expects to see change sign.
  serve.header.startPosition[2] = 0.3f;
  serve.header.startVelocity[2] = 1.5f;
  serve.header.length = 400;
  serve.header.numEvents = 1;
  serve.header.events[0] = {12, 3, {}};
  serve.samples.resize(2);
  serve.samples[1].time = 5;
  serve.samples[1].bat0[2] = 0.25f;
  ReplayShot free;
  free.header.hitter = REPLAY_FREE;
  free.samples.resize(1);
  free.samples[0].extra[2] = 40;
  free.samples[0].extra[5] = 0;  // z below 0
  c.shots = {serve, free};
  return c;
}

std::vector<EngUInt8> Bytes() { return ReplayFileBytes(Sample()); }

// Offsets of the sample file.
constexpr size_t INFO = 4;
// A four-byte version comes first, then the info block and the two bat designs. Each texture is a
// four-byte length followed by its bytes, hence the 4 + 3 and 4 + 2 below.
constexpr size_t TEXTURE0 = INFO + sizeof(ReplayInfo) + 2 * REPLAY_BAT_DESIGN_SIZE;
constexpr size_t TEXTURE1 = TEXTURE0 + 4 + 3;
constexpr size_t SHOT0 = TEXTURE1 + 4 + 2;

// Copies with memcpy because an offset can fall on any byte. The width written is that of T, so
// callers cast their numbers to the field's type; nothing checks that the offset lies inside the
// buffer.
template <typename T>
void Poke(std::vector<EngUInt8>* bytes, size_t at, T value)
{
  std::memcpy(bytes->data() + at, &value, sizeof value);
}

// Reads the whole file, not just the info block. The parser accepts a null for the version flag
// when the caller does not need it.
bool Parse(const std::vector<EngUInt8>& bytes, ReplayContents* out, std::string* error, bool* old = nullptr)
{
  return ReplayFileParse(bytes.data(), bytes.size(), false, out, old, error);
}

TEST(ReplayFile, BytesReadBackUnchanged)
{
  const std::vector<EngUInt8> bytes = Bytes();
  ReplayContents read;
  std::string error;
  // Starts at the opposite of the expected answer, so the parser has to write the flag for the
  // test to pass.
  bool old = true;
  ASSERT_TRUE(Parse(bytes, &read, &error, &old)) << error;
  EXPECT_FALSE(old);
  // Encoding the result again and comparing bytes covers each field the writer stores, without
  // listing them.
  EXPECT_EQ(ReplayFileBytes(read), bytes);
  EXPECT_EQ(ReplayInfoName(read.info, 1), "Person 7");
  ASSERT_EQ(read.shots.size(), 2u);
  EXPECT_EQ(read.shots[0].samples[1].bat0[2], 0.25f);

  ReplayContents info;
  // With the third argument true only the info block is read. The buffer ends right behind it, so
  // any attempt to go on to textures or shots would run out of data.
  ASSERT_TRUE(ReplayFileParse(bytes.data(), INFO + sizeof(ReplayInfo), true, &info, nullptr, &error));
  EXPECT_EQ(info.info.numShots, 2);
  EXPECT_TRUE(info.shots.empty());
}

TEST(ReplayFile, OlderVersionIsReadWithItsVerticalAxisTurned)
{
  std::vector<EngUInt8> bytes = Bytes();
  // Only the version number changes, the body stays the same, so every difference seen below comes
  // from the conversion.
  Poke(&bytes, 0, REPLAY_OLD_VERSION);
  ReplayContents read;
  std::string error;
  bool old = false;
  ASSERT_TRUE(Parse(bytes, &read, &error, &old)) << error;
  EXPECT_TRUE(old);
  const ReplayShot& serve = read.shots[0];
  EXPECT_EQ(serve.header.startPosition[2], -0.3f);
  EXPECT_EQ(serve.header.startVelocity[2], -1.5f);
  EXPECT_EQ(serve.samples[1].bat0[2], -0.25f);
  // The same byte means different things by kind of shot: in the serve it is part of a rotation
  // and stays 0, while in the free segment it holds the sign of z, where 0 is below and 2 above.
  EXPECT_EQ(serve.samples[0].extra[5], 0) << "a rotation byte is not a sign";
  EXPECT_EQ(read.shots[1].samples[0].extra[5], 2) << "the free ball's z sign swaps";
}

TEST(ReplayFile, DamagedFilesAreRefusedWithTheirReason)
{
  const size_t samples0 = SHOT0 + offsetof(ReplayShotHeader, numSamples);
  struct Case
  {
    const char* what;
    // A std::function can hold both the plain lambdas and those that capture samples0, which is a
    // local value, unlike the namespace constants.
    std::function<void(std::vector<EngUInt8>*)> damage;
    const char* reason;
  };
  // The bare numbers are field offsets. From INFO, 224 is the game speed and 228 the shot count.
  // From SHOT0, 36 is the kind, 37 the hitter, 40 the length, 56 the first event's sound slot, 132
  // the event count and 136 the first sample, with 36 bytes to a sample. If a struct's layout
  // changes, these must follow, or a case will damage some other field.
  const Case cases[] = {
    {"other version", [](auto* b) { Poke(b, 0, 4.0f); }, "Incompatible Replay version (4.000 - expecting 3.000)"},
    {"name without terminator", [](auto* b) { std::memset(b->data() + INFO + 6, 'x', REPLAY_NAME_SIZE); },
     "Corrupt Replay"},
    {"texture larger than the file", [](auto* b) { Poke(b, TEXTURE0, EngUInt32(0xFFFFFFF0u)); },
     "Problem reading bat textures from replay file"},
    {"empty texture", [](auto* b) { Poke(b, TEXTURE1, EngUInt32(0)); }, "Problem reading bat textures from replay file"},
    {"no shots", [](auto* b) { Poke(b, INFO + 228, EngInt32(0)); }, "Empty Replay."},
    {"shot count the bytes cannot hold", [](auto* b) { Poke(b, INFO + 228, EngInt32(0x7FFFFFFF)); },
     "Could Not Read Replay Data From File"},
    {"negative shot count", [](auto* b) { Poke(b, INFO + 228, EngInt32(-3)); }, "Could Not Read Replay Data From File"},
    {"1001 samples", [=](auto* b) { Poke(b, samples0, EngInt32(1001)); }, "Could Not Read Replay Data From File"},
    {"huge sample count", [=](auto* b) { Poke(b, samples0, EngInt32(0x7FFFFFFF)); },
     "Could Not Read Replay Data From File"},
    {"eleven sound events", [](auto* b) { (*b)[SHOT0 + 132] = 11; }, "Could Not Read Replay Data From File"},
    {"sound slot outside the recorded ones", [](auto* b) { (*b)[SHOT0 + 56] = 200; },
     "Could Not Read Replay Data From File"},
    {"unknown hitter", [](auto* b) { (*b)[SHOT0 + 37] = 7; }, "Could Not Read Replay Data From File"},
    {"unknown kind", [](auto* b) { (*b)[SHOT0 + 36] = 3; }, "Could Not Read Replay Data From File"},
    {"start position not a number", [](auto* b) { Poke(b, SHOT0, NAN); }, "Could Not Read Replay Data From File"},
    // Finite but absurd numbers, which playback would turn into endless shots through int conversions.
    {"game speed 1e30", [](auto* b) { Poke(b, INFO + 224, 1e30f); }, "Corrupt Replay"},
    {"game speed 3e9", [](auto* b) { Poke(b, INFO + 224, 3e9f); }, "Corrupt Replay"},
    {"game speed 1e-30", [](auto* b) { Poke(b, INFO + 224, 1e-30f); }, "Corrupt Replay"},
    {"negative game speed", [](auto* b) { Poke(b, INFO + 224, -1.0f); }, "Corrupt Replay"},
    {"game speed not a number", [](auto* b) { Poke(b, INFO + 224, NAN); }, "Corrupt Replay"},
    {"shot of absurd length", [](auto* b) { Poke(b, SHOT0 + 40, EngInt32(0x7FFFFFFF)); },
     "Could Not Read Replay Data From File"},
    {"sample time far beyond any shot", [](auto* b) { Poke(b, SHOT0 + 136 + 36, EngInt32(0x7FFFFFF0)); },
     "Could Not Read Replay Data From File"},
    {"negative sample time", [](auto* b) { Poke(b, SHOT0 + 136, EngInt32(-5)); }, "Could Not Read Replay Data From File"},
  };
  for (const Case& c : cases)
  {
    // Each case starts from intact bytes, so the reason reported belongs to its one change.
    std::vector<EngUInt8> bytes = Bytes();
    c.damage(&bytes);
    ReplayContents read;
    std::string error;
    EXPECT_FALSE(Parse(bytes, &read, &error)) << c.what;
    EXPECT_EQ(error, c.reason) << c.what;
    // A refusal must leave nothing half read: in the shot cases the textures come before the
    // damage in the file, yet the result has to be empty.
    EXPECT_TRUE(read.shots.empty() && read.texture[0].empty()) << c.what;
  }

  // Cut anywhere, the file is refused.
  const std::vector<EngUInt8> whole = Bytes();
  // Runs from an empty buffer to one byte short of the whole. A cut exactly between the two shots
  // is refused as well, since the info block still promises two.
  for (size_t n = 0; n < whole.size(); ++n)
  {
    const std::vector<EngUInt8> cut(whole.begin(), whole.begin() + long(n));
    ReplayContents read;
    std::string error;
    EXPECT_FALSE(Parse(cut, &read, &error)) << "cut at " << n;
  }
}

TEST(ReplayFile, ADamagedFileOnDiskEmptiesTheReplayAndIsLogged)
{
  PrefFolderSetFolderName("ReplayTests");
  std::vector<EngUInt8> bytes = Bytes();
  // 5000 is above the limit of 1000 samples, so the load fails in the shots, after the info and
  // textures have been read.
  Poke(&bytes, SHOT0 + offsetof(ReplayShotHeader, numSamples), EngInt32(5000));
  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("damaged", &path, 1));
  // The string is built from a range because the bytes contain zeros, at which a plain C string
  // would end.
  TestWriteFile(path, std::string(bytes.begin(), bytes.end()));
  MatchContext game;
  ReplayClass replay{&game};
  // Gives the replay three shots to lose; without them a count of 0 after the failed load would
  // prove nothing.
  replay.Contents().shots.resize(3);
  TestClearLog();
  std::string error;
  EXPECT_FALSE(replay.Load("damaged", nullptr, &error, nullptr));
  EXPECT_EQ(replay.Count(), 0);
  EXPECT_TRUE(TestLogContains("refused"));
  // A file that is not there has a message of its own, so a caller can tell it from a damaged one.
  EXPECT_FALSE(replay.Load("missing", nullptr, &error, nullptr));
  EXPECT_EQ(error, "Could Not Open Replay File");
}
}  // namespace
