// Sound on OpenAL Soft's wave-file output: the WAV reader's load and refusal table, the module's
// set-up, volume, 3-D, and what actually comes out (a tone at volume 1 is heard, at volume 0 not;
// distance and side change the level).
//
// OpenAL reads its configuration once per process, so every test here runs with the same one: the
// "wave" driver writing into this process's temporary folder. The file is complete once the output
// is closed (EngSoundReleaseSystem).
#include "EngSound.h"
#include "EngWav.h"

#include "EngDebug.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// ---- Making WAV files ------------------------------------------------------------------------------
void Put16(std::string& s, unsigned v)
{
  // Low byte first, as RIFF stores numbers: 22050 is 0x5622 and becomes the bytes 22 56. The masks
  // drop higher bits, so Put32 can pass its halves through here.
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v)
{
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Writes id, size and body. By default the size is the body's true length; a test passes
// claimedSize to make the header lie while the body is still written whole, which is how the
// damaged files below are made.
void PutChunk(std::string& s, const char* id, const std::string& body, unsigned claimedSize = ~0u)
{
  s.append(id, 4);
  Put32(s, claimedSize == ~0u ? unsigned(body.size()) : claimedSize);
  s += body;
  // RIFF chunks start at even offsets. The pad byte is not counted in the size: a body of 3 bytes
  // claims 3 and takes 4.
  if (body.size() & 1)
    s += '\0';
}

// The defaults describe a file the loader accepts both with and without 3-D: mono, 16 bit, 2205
// frames of 2 bytes, so 4410 bytes of data.
struct WavSpec
{
  unsigned tag = 1, channels = 1, rate = 22050, bits = 16;
  unsigned frames = 2205;  // 0.1 s
  double frequency = 440, amplitude = 0.5;
};

// size cuts or extends the finished body: 16 is the plain PCM form, 18 adds a zero extra-size
// field, and 8 stops right after the sample rate.
std::string FormatBody(const WavSpec& w, unsigned size = 16)
{
  std::string f;
  unsigned block = w.channels * w.bits / 8;
  Put16(f, w.tag);
  Put16(f, w.channels);
  Put32(f, w.rate);
  Put32(f, w.rate * block);
  Put16(f, block);
  Put16(f, w.bits);
  f.resize(size, '\0');
  return f;
}

std::string SampleData(const WavSpec& w)
{
  std::string d;
  for (unsigned i = 0; i < w.frames; ++i)
  {
    // The phase starts at 0, so the first sample is exactly 0. At 440 Hz and 22050 frames a
    // second, one cycle takes about 50 frames.
    double v = w.amplitude * std::sin(2.0 * M_PI * w.frequency * i / w.rate);
    for (unsigned c = 0; c < w.channels; ++c)
    {
      // 8-bit WAV samples are unsigned around 128, so amplitude 0.5 swings from about 64 to 192;
      // 16-bit ones are signed two's complement. Other widths get zeros of the right length, which
      // is enough for files refused because of their format.
      if (w.bits == 8)
        d += char(int(std::lround(128 + 127 * v)));
      else if (w.bits == 16)
        Put16(d, unsigned(int(std::lround(32767 * v))) & 0xFFFF);
      else
        d.append(w.bits / 8, '\0');
    }
  }
  return d;
}

std::string Riff(const std::string& chunks, unsigned claimedSize = ~0u)
{
  std::string s = "RIFF";
  // The RIFF size leaves out the 8 bytes of "RIFF" and the size itself but counts "WAVE", hence
  // the 4.
  Put32(s, claimedSize == ~0u ? unsigned(chunks.size() + 4) : claimedSize);
  s += "WAVE";
  return s + chunks;
}

std::string Wav(const WavSpec& w)
{
  std::string c;
  PutChunk(c, "fmt ", FormatBody(w));
  PutChunk(c, "data", SampleData(w));
  return Riff(c);
}

// ---- The wave-file output ----------------------------------------------------------------------------
std::string g_outputFile;

// Must run before the first EngSoundInit, which is why SetUp calls it first. The path is fixed on
// the first call, and later outputs go to the same file.
void UseWaveOutput()
{
  static std::once_flag once;
  std::call_once(once, [] {
    std::string dir = TestMakeTempDir("alsoft");
    g_outputFile = dir + "/out.wav";
    std::string conf = dir + "/alsoft.conf";
    // PlayAndMeasure relies on these settings: int16 stereo gives its 4 bytes a frame, and without
    // dither silence is written as exact zeros, which the search for the first sound and the test
    // at volume 0 need.
    TestWriteFile(conf, "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\ndither = false\n"
                        "[wave]\nfile = " + g_outputFile + "\n");
    // The last argument, 1, replaces a value already in the environment, so a developer's own
    // OpenAL settings do not leak into the tests.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  });
}

std::string WriteTemp(const char* name, const std::string& bytes)
{
  // The folder is made once and shared by the tests, so a name used twice overwrites the earlier
  // file.
  static std::string dir = TestMakeTempDir("sounds");
  std::string path = dir + "/" + name;
  TestWriteFile(path, bytes);
  return path;
}

class EngSoundTest : public testing::Test
{
protected:
  void SetUp() override
  {
    UseWaveOutput();
    TestClearLog();
    // FileConstructorChecks switches this flag off on its way, so it is set again for each test.
    EngSoundSet3dOn(1);
    ASSERT_TRUE(EngSoundInit(ENG_SOUND_SYSTEM_MAIN, 1, 1, 0, nullptr, 55));
  }
  // Also runs after tests that have released the system themselves, so a second release has to be
  // harmless.
  void TearDown() override { EngSoundReleaseSystem(); }
};

struct Level
{
  double left = 0, right = 0;  // RMS of each channel, full scale 1
};

// Plays one sound into a fresh output file and measures what was written.
Level PlayAndMeasure(const std::string& file, char want3d, float volume, const _Vector3d* position)
{
  // The release closes the output SetUp opened; the update then starts the system again with the
  // parameters of the last EngSoundInit. Without this pair the file would also hold whatever was
  // played earlier.
  EngSoundReleaseSystem();
  EXPECT_TRUE(EngSoundUpdate(nullptr));
  {
    // The inner scope destroys the sound before the system is released below. The other way round,
    // its Destroy logs "Sound was not released", as InitRefusalsAndRepeatedUpdate shows.
    EngSound s;
    EXPECT_TRUE(s.LoadSoundFromFile(file.c_str(), want3d));
    s.SetVolume(volume);
    if (position)
      s.Set3dPosition(position);
    EXPECT_TRUE(s.Play());
    // The wave driver mixes in real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  EngSoundReleaseSystem();
  std::string out = TestReadFile(g_outputFile);
  EngWavInfo info;
  // The reader under test also decodes the output, so a fault in it shows up here too. info.data
  // points into out, which must therefore stay alive and unchanged until the measuring is done.
  EXPECT_EQ(EngWavParse(out.data(), out.size(), true, &info), ENG_WAV_OK);
  EXPECT_EQ(info.format.bitsPerSample, 16);
  EXPECT_EQ(info.format.channels, 2);
  // Measured over the 0.2 s from the first sound on, so how long the output ran before and after does
  // not count.
  size_t frames = info.dataSize / 4;
  // Joins the bytes low first; the cast to EngInt16 brings back the sign, so FF FF is read as -1
  // and not 65535. Dividing by 32768 gives a range from -1 to just under 1.
  auto sample = [&](size_t frame, int channel) {
    const EngUInt8* p = info.data + frame * 4 + channel * 2;
    return EngInt16(p[0] | (p[1] << 8)) / 32768.0;
  };
  // For a silent file start runs up to frames, the window is empty and both levels stay exactly 0.
  size_t start = 0;
  while (start < frames && sample(start, 0) == 0.0 && sample(start, 1) == 0.0)
    start++;
  // A fifth of the rate is 0.2 s, 8820 frames at 44100 Hz for example. The tones played are 0.3 s
  // long, so the window ends before they do.
  size_t end = std::min(frames, start + info.format.samplesPerSec / 5);
  Level level;
  for (size_t i = start; i < end; ++i)
  {
    level.left += sample(i, 0) * sample(i, 0);
    level.right += sample(i, 1) * sample(i, 1);
  }
  // At least 1, so that an empty window does not divide by zero.
  size_t n = std::max<size_t>(end - start, 1);
  level.left = std::sqrt(level.left / n);
  level.right = std::sqrt(level.right / n);
  return level;
}
}  // namespace

// ---- The reader -----------------------------------------------------------------------------------

TEST(EngWav, ParsesFormatAndDataWithinTheFile)
{
  WavSpec w;
  w.channels = 2;
  w.frames = 10;
  std::string file = Wav(w);
  EngWavInfo info;
  ASSERT_EQ(EngWavParse(file.data(), file.size(), true, &info), ENG_WAV_OK);
  EXPECT_EQ(info.format.formatTag, 1);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.samplesPerSec, 22050u);
  EXPECT_EQ(info.format.avgBytesPerSec, 22050u * 4);
  EXPECT_EQ(info.format.blockAlign, 4);
  EXPECT_EQ(info.format.bitsPerSample, 16);
  EXPECT_EQ(info.format.extraSize, 0);
  EXPECT_EQ(info.dataSize, 40u);
  // The data is not copied: the pointer leads into the caller's buffer. The data chunk comes last
  // and its 40 bytes need no padding, so it starts 40 bytes before the end.
  EXPECT_EQ(info.data, reinterpret_cast<const EngUInt8*>(file.data()) + file.size() - 40);

  // Only the format is wanted: a file without data is fine then.
  std::string c;
  PutChunk(c, "fmt ", FormatBody(w, 18));
  std::string formatOnly = Riff(c);
  EXPECT_EQ(EngWavParse(formatOnly.data(), formatOnly.size(), false, &info), ENG_WAV_OK);
  EXPECT_EQ(EngWavParse(formatOnly.data(), formatOnly.size(), true, &info), ENG_WAV_NO_DATA);
  // A RIFF size of 0 leaves no room for any chunk.
  std::string zero = Riff(c, 0);
  EXPECT_EQ(EngWavParse(zero.data(), zero.size(), false, &info), ENG_WAV_NO_FORMAT);
  EXPECT_EQ(EngWavParse(nullptr, 100, false, &info), ENG_WAV_NOT_RIFF);
}

// ---- Loading and refusing -------------------------------------------------------------------------------

TEST_F(EngSoundTest, LoadAndRefusalTable)
{
  WavSpec mono16, stereo8, stereo16, mono8, floats, bits24;
  stereo8.channels = 2;
  stereo8.bits = 8;
  stereo16.channels = 2;
  mono8.bits = 8;
  floats.tag = 3;
  floats.bits = 32;
  bits24.bits = 24;

  // Returns a single chunk as a string, so the files below can be put together in any order, with
  // a chunk left out or with a false size.
  auto chunk = [](const char* id, const std::string& body, unsigned claimed = ~0u) {
    std::string c;
    PutChunk(c, id, body, claimed);
    return c;
  };
  std::string fmt = chunk("fmt ", FormatBody(mono16));
  std::string data = SampleData(mono16);
  std::string truncated = Riff(fmt + chunk("data", data, unsigned(data.size()) * 2));  // claims twice what is there
  std::string streamed = Riff(fmt + chunk("data", data), 0xFFFFFFFFu);
  // The 3 bytes of "odd" are followed by a pad byte. A reader that steps 8 + 3 bytes instead of 8
  // + 4 lands one byte early and misses the data chunk.
  std::string oddList = Riff(fmt + chunk("LIST", "odd") + chunk("data", data));
  std::string dataFirst = Riff(chunk("data", data) + fmt);
  // So near the top of 32 bits that a sum would wrap: the body starts at offset 20, and 20 +
  // 0xFFFFFFF0 is 4 in 32-bit arithmetic, which would pass a careless bounds check.
  std::string lyingFmt = Riff(chunk("fmt ", FormatBody(mono16), 0xFFFFFFF0u) + chunk("data", data));
  // The chunk with the false size is one the loader has no use for, and intact data follows it.
  // The file is still refused, because the place of the next chunk cannot be known.
  std::string lyingList = Riff(fmt + chunk("LIST", "abcd", 100000) + chunk("data", data));
  std::string shortFmt = Riff(chunk("fmt ", FormatBody(mono16, 8)) + chunk("data", data));
  std::string noData = Riff(fmt);
  std::string noFmt = Riff(chunk("data", data));
  std::string emptyData = Riff(fmt + chunk("data", ""));
  std::string notRiff = "RIFX" + Wav(mono16).substr(4);
  std::string notWave = Wav(mono16);
  std::memcpy(&notWave[8], "AVI ", 4);
  // One byte more than 2205 whole frames, so 4411 bytes: the last frame is half there. This is
  // accepted, unlike a chunk that claims bytes the file lacks.
  std::string partFrame = Riff(fmt + chunk("data", data + "x"));

  struct
  {
    const char* name;
    std::string bytes;
    char want3d;
    bool ok;
    // Text the log must contain; with nullptr the log is not looked at.
    const char* log;
  } cases[] = {
    {"mono16.wav", Wav(mono16), 1, true, nullptr},
    {"stereo8.wav", Wav(stereo8), 0, true, nullptr},
    {"stereo16.wav", Wav(stereo16), 0, true, nullptr},
    {"mono8.wav", Wav(mono8), 1, true, nullptr},
    {"streamed.wav", streamed, 0, true, nullptr},
    {"oddlist.wav", oddList, 0, true, nullptr},
    {"datafirst.wav", dataFirst, 0, true, nullptr},
    {"partframe.wav", partFrame, 0, true, nullptr},
    {"float.wav", Wav(floats), 0, false, "Invalid format in "},
    {"bits24.wav", Wav(bits24), 0, false, "Unsupported wave format in "},
    {"stereo3d.wav", Wav(stereo16), 1, false, "3-D sounds must be mono: "},
    {"truncated.wav", truncated, 0, false, "data chunk runs past the end of the file"},
    {"lyingfmt.wav", lyingFmt, 0, false, "a chunk runs past the end of the file"},
    {"lyinglist.wav", lyingList, 0, false, "a chunk runs past the end of the file"},
    {"shortfmt.wav", shortFmt, 0, false, "format chunk too short"},
    {"nodata.wav", noData, 0, false, "no data chunk"},
    {"nofmt.wav", noFmt, 0, false, "no format chunk"},
    {"emptydata.wav", emptyData, 0, false, "No sound data in "},
    {"notriff.wav", notRiff, 0, false, "not a RIFF WAVE file"},
    {"notwave.wav", notWave, 0, false, "not a RIFF WAVE file"},
    {"tiny.wav", "RIFF", 0, false, "not a RIFF WAVE file"},
    {"empty.wav", "", 0, false, "Can not open wafefile "},
  };
  for (const auto& c : cases)
  {
    // Cleared for each case, so that a message left by the one before cannot satisfy the check.
    TestClearLog();
    std::string path = WriteTemp(c.name, c.bytes);
    EngSound s;
    EXPECT_EQ(bool(s.LoadSoundFromFile(path.c_str(), c.want3d)), c.ok) << c.name;
    EXPECT_EQ(bool(s.Exists()), c.ok) << c.name;
    if (c.log)
    {
      EXPECT_TRUE(TestLogContains(c.log)) << c.name << ": " << (TestLogLines().empty() ? "" : TestLogLines().back());
    }
    if (c.ok)
    {
      EXPECT_EQ(bool(s.Has3dBuffer()), bool(c.want3d)) << c.name;
      EXPECT_TRUE(s.Play()) << c.name;
    }
    else
      EXPECT_FALSE(s.Play());
  }

  // Length from the data and the format's byte rate; a cut-off last frame is dropped.
  EngSound s(WriteTemp("len.wav", partFrame).c_str(), 0, nullptr);
  EXPECT_TRUE(s.IsLoaded());
  // 4411 bytes are cut to 4410, and 4410 / 44100 bytes a second is 0.1 s.
  EXPECT_FLOAT_EQ(s.GetLength(), 0.1f);
  EXPECT_EQ(s.GetFrequency(), 22050u);
}

TEST_F(EngSoundTest, FileConstructorChecks)
{
  {
    EngSound s("", 0, nullptr);
    EXPECT_FALSE(s.IsLoaded());
    EXPECT_TRUE(TestLogContains("No filename"));
  }
  {
    std::string missing = TestTempRoot() + "/nowhere.wav";
    EngSound s(missing.c_str(), 0, nullptr);
    EXPECT_FALSE(s.IsLoaded());
    EXPECT_TRUE(TestLogContains(("Filename does not exist <" + missing + ">").c_str()));
  }
  {
    WavSpec f;
    f.tag = 3;
    f.bits = 32;
    EngSound s(WriteTemp("float2.wav", Wav(f)).c_str(), 0, nullptr);
    EXPECT_FALSE(s.IsLoaded());
    EXPECT_TRUE(TestLogContains("Could not load sound"));
    TestClearLog();
    // A sound that failed to load can still be used: Play refuses and logs instead of crashing.
    EXPECT_FALSE(s.Play());
    EXPECT_TRUE(TestLogContains("Sound called but no buffer present"));
  }
  // The constructor makes a 3-D buffer only while the module's 3-D flag is on.
  std::string mono = WriteTemp("mono.wav", Wav(WavSpec()));
  {
    EngSound s(mono.c_str(), 1, nullptr);
    EXPECT_TRUE(s.Has3dBuffer());
  }
  EngSoundSet3dOn(0);
  {
    EngSound s(mono.c_str(), 1, nullptr);
    EXPECT_TRUE(s.IsLoaded());
    EXPECT_FALSE(s.Has3dBuffer());
    TestClearLog();
    _Vector3d p = {1, 2, 3};
    s.Set3dPosition(&p);  // does nothing with 3-D off
    s.Set3dPosition(nullptr);
    // With the flag off both calls return before their checks, so even the null position goes
    // unreported. The last block makes the same calls with the flag on and gets a message for
    // each.
    EXPECT_EQ(DebugGetNumMessages(), 0);
    // LoadSoundFromFile follows want3d alone.
    EXPECT_TRUE(s.LoadSoundFromFile(mono.c_str(), 1));
    EXPECT_TRUE(s.Has3dBuffer());
  }
  EngSoundSet3dOn(1);
  {
    EngSound s(mono.c_str(), 0, nullptr);
    TestClearLog();
    _Vector3d p = {1, 2, 3};
    s.Set3dPosition(&p);
    EXPECT_TRUE(TestLogContains("Sound called but no 3d buffer present"));
    s.Set3dPosition(nullptr);
    EXPECT_TRUE(TestLogContains("Bad parameters."));
    // The sound is already loaded, so the call succeeds although no such file exists.
    EXPECT_TRUE(s.LoadSoundFromFileIfNeeded("not even read", 0));
  }
}

TEST_F(EngSoundTest, VolumeToAttenuation)
{
  // Attenuation is in hundredths of a decibel, 2000 * log10(volume): 0.5 gives -602.06, so -602.
  // Results are held between -10000 and 0: 2.0 would be +602 and becomes 0, 0.000001 would be
  // -12000 and becomes -10000. Zero, negative and NaN volumes have no usable logarithm and count
  // as silence.
  struct
  {
    float volume;
    int attenuation;
  } cases[] = {{1.0f, 0},     {2.0f, 0},         {0.5f, -602},      {0.1f, -2000}, {0.01f, -4000},
               {0.0f, -10000}, {-1.0f, -10000},  {0.000001f, -10000}, {NAN, -10000}};
  for (const auto& c : cases)
    EXPECT_EQ(EngSoundVolumeToAttenuation(c.volume), c.attenuation) << c.volume;

  EngSound s(WriteTemp("vol.wav", Wav(WavSpec())).c_str(), 0, nullptr);
  s.SetVolume(0.5f);
  EXPECT_EQ(s.GetAttenuation(), -602);
  EngSound empty;
  TestClearLog();
  empty.SetVolume(1.0f);
  EXPECT_TRUE(TestLogContains("Sound called but no buffer present"));
}

TEST_F(EngSoundTest, PlayRestartsAPlayingSound)
{
  WavSpec w;
  // Long enough that the sound is certainly still playing when Play is called again after 50 ms.
  w.frames = 22050;  // 1 s
  EngSound s(WriteTemp("long.wav", Wav(w)).c_str(), 0, nullptr);
  ASSERT_TRUE(s.Play());
  EXPECT_TRUE(s.IsPlaying());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(s.Play());
  EXPECT_TRUE(s.IsPlaying());
}

// ---- The module -------------------------------------------------------------------------------------------

TEST_F(EngSoundTest, InitRefusalsAndRepeatedUpdate)
{
  EXPECT_FALSE(EngSoundInit(ENG_SOUND_SYSTEM_NONE, 0, 0, 0, nullptr, 0));
  EXPECT_TRUE(TestLogContains("Sound parameters not setup"));
  std::string longName(512, 'a');
  EXPECT_FALSE(EngSoundInit(ENG_SOUND_SYSTEM_MAIN, 0, 0, 0, longName.c_str(), 0));
  EXPECT_TRUE(TestLogContains("Sample sound filename too long"));
  // Both refusals leave the system started by SetUp running.
  EXPECT_TRUE(EngSoundIsSetup());

  // A second update with the same system changes nothing: loaded sounds stay.
  EngSound s(WriteTemp("stay.wav", Wav(WavSpec())).c_str(), 0, nullptr);
  ASSERT_TRUE(s.Exists());
  EXPECT_TRUE(EngSoundInit(ENG_SOUND_SYSTEM_MAIN, 1, 1, 0, nullptr, 0));
  EXPECT_TRUE(EngSoundUpdate(nullptr));
  EXPECT_TRUE(s.Exists());

  // Released under a loaded sound: it holds nothing playable any more.
  EngSoundReleaseSystem();
  EXPECT_FALSE(EngSoundIsSetup());
  EXPECT_FALSE(s.Exists());
  TestClearLog();
  EXPECT_FALSE(s.Play());
  // Play fails without a message here, while a sound that never had a buffer logs one.
  EXPECT_EQ(DebugGetNumMessages(), 0);
  s.Destroy();
  EXPECT_TRUE(TestLogContains("Sound was not released"));
}

TEST_F(EngSoundTest, OutputTakesTheSampleFilesRate)
{
  WavSpec w;
  w.rate = 11025;
  std::string sample = WriteTemp("sample.wav", Wav(w));
  // Needed first: while a system is running, another EngSoundInit with the same system changes
  // nothing.
  EngSoundReleaseSystem();
  ASSERT_TRUE(EngSoundInit(ENG_SOUND_SYSTEM_MAIN, 1, 0, 0, sample.c_str(), 55));
  EXPECT_EQ(EngSoundGetOutputFrequency(), 11025);

  // A sample file that cannot be read fails the start, and the next update tries again.
  EngSoundReleaseSystem();
  std::string missing = TestTempRoot() + "/missing.wav";
  EXPECT_FALSE(EngSoundInit(ENG_SOUND_SYSTEM_MAIN, 1, 0, 0, missing.c_str(), 55));
  EXPECT_FALSE(EngSoundIsSetup());
  // The file now appears under the name the failed start was given; the update passes no name, so
  // the one from EngSoundInit must have been kept.
  TestWriteFile(missing, Wav(WavSpec()));
  EXPECT_TRUE(EngSoundUpdate(nullptr));
  EXPECT_EQ(EngSoundGetOutputFrequency(), 22050);
  EngSound s;
  TestClearLog();
  EXPECT_EQ(s.GetFrequency(), 0u);
  EXPECT_TRUE(TestLogContains("Frequency operations not enabled."));
}

// ---- What comes out ----------------------------------------------------------------------------------------

TEST_F(EngSoundTest, ToneIsHeardAtVolumeOneAndSilentAtZero)
{
  WavSpec w;
  w.frames = 6615;  // 0.3 s
  std::string tone = WriteTemp("tone.wav", Wav(w));
  Level loud = PlayAndMeasure(tone, 0, 1.0f, nullptr);
  // A sine of amplitude 0.5 has an RMS of 0.35; centred mono reaches each side at about 0.7 of it.
  EXPECT_GT(loud.left, 0.05);
  // Far below the expected level of about 0.25, so the bound tells sound from silence without
  // fixing the exact gain.
  EXPECT_GT(loud.right, 0.05);
  EXPECT_NEAR(loud.left, loud.right, 0.01);
  Level silent = PlayAndMeasure(tone, 0, 0.0f, nullptr);
  // Exact comparison works because silence is written as zero samples, which leaves the measured
  // window empty.
  EXPECT_EQ(silent.left, 0.0);
  EXPECT_EQ(silent.right, 0.0);
}

TEST_F(EngSoundTest, ThreeDPositionSetsDistanceAndSide)
{
  WavSpec w;
  w.frames = 6615;
  std::string tone = WriteTemp("tone3d.wav", Wav(w));
  // Distances 1 and 10 straight ahead, for the fall in level, and 5 along x, for the side.
  _Vector3d ahead1 = {0, 0, 1}, ahead10 = {0, 0, 10}, right = {5, 0, 0};
  Level near = PlayAndMeasure(tone, 1, 1.0f, &ahead1);
  Level far = PlayAndMeasure(tone, 1, 1.0f, &ahead10);
  Level side = PlayAndMeasure(tone, 1, 1.0f, &right);
  // Stops the test here if nothing was heard, since near.left is the divisor below.
  ASSERT_GT(near.left, 0.02);
  // Inverse distance: ten times as far is a tenth as loud.
  EXPECT_NEAR(far.left / near.left, 0.1, 0.01);
  EXPECT_GT(side.right, 2 * side.left);
}
