// The sound bank's rules (umpire, practice, jingles, replay recording, refused slots) over OpenAL
// Soft's wave-file output, and the generated sound files.
#include "Sounds.h"

#include "DesignServices.h"
#include "EngSound.h"
#include "EngWav.h"
#include "Game.h"
#include "GameParts.h"
#include "GameServices.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "Replay.h"
#include "Resolution.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string g_outputFile;

void UseWaveOutput()
{
  static std::once_flag once;
  std::call_once(once, [] {
    std::string dir = TestMakeTempDir("alsoft_bank");
    g_outputFile = dir + "/out.wav";
    std::string conf = dir + "/alsoft.conf";
    TestWriteFile(conf, "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\ndither = false\n"
                        "[wave]\nfile = " + g_outputFile + "\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  });
}

struct SoundOptionsServices : DesignServices
{
  std::unique_ptr<PlayerOptions> block = std::make_unique<PlayerOptions>();
  SoundOptionsServices() { options[0] = block.get(); }
};

// Root mean square and peak of 16-bit samples (full scale 1).
struct Level
{
  double rms = 0, peak = 0;
};
Level Measure(const EngWavInfo& info)
{
  Level level;
  size_t n = info.dataSize / 2;
  for (size_t i = 0; i < n; ++i)
  {
    double s = EngInt16(info.data[2 * i] | (info.data[2 * i + 1] << 8)) / 32768.0;
    level.rms += s * s;
    level.peak = std::max(level.peak, std::fabs(s));
  }
  level.rms = n ? std::sqrt(level.rms / double(n)) : 0.0;
  return level;
}

class SoundsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    UseWaveOutput();
    TestClearLog();
    previous = &Design();
    DesignServicesInstall(&services);
    SetOptions(0, 2, 1);
    ResolutionGetSettings()->soundOn = 1;
    ResolutionGetSettings()->soundOutputMode = 0;
    SoundsSetup();
    ASSERT_TRUE(EngSoundIsSetup());
    game = new Game(&program, nullptr, 0);
    main_game = game;
    DesignServicesInstall(&services);  // over the game's own, which answer from a loaded player
    bank = game->GetSounds();
    ASSERT_NE(bank, nullptr);
    bank->LoadAll();
  }
  void TearDown() override
  {
    Sounds::SetIdleDemoPlaying(false);
    delete game;
    main_game = nullptr;
    SoundsShutdown();
    ResolutionGetSettings()->soundOn = 0;
    DesignServicesInstall(previous);
  }
  void SetOptions(int batSet, int umpire, int menuSounds)
  {
    _SoundOptions& o = services.block->SoundOptions;
    o.GameSoundsSet = EngUInt8(batSet);
    o.OutCalls = EngUInt8(umpire);
    o.MenuSounds = EngUInt8(menuSounds);
    o.Volume = 1.0f;
  }
  // Which of the slots first..last is playing now.
  std::set<int> Playing(int first, int last)
  {
    std::set<int> playing;
    for (int slot = first; slot <= last; ++slot)
      if (bank->GetSound(slot)->IsPlaying())
        playing.insert(slot);
    return playing;
  }

  // Lets what plays run for 0.3 s, closes the output (the game first) and reads what it wrote.
  bool Recorded(EngWavInfo* info)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    delete game;
    game = nullptr;
    SoundsShutdown();  // closes the output file
    output = TestReadFile(g_outputFile);
    return EngWavParse(output.data(), output.size(), true, info) == ENG_WAV_OK;
  }

  SoundOptionsServices services;
  std::string output;  // the recording Recorded read (its samples stay here)
  DesignServices* previous = nullptr;
  Program program;
  Game* game = nullptr;
  Sounds* bank = nullptr;
};
}  // namespace

TEST_F(SoundsTest, APositionedSoundWritesNonSilentSamples)
{
  ASSERT_TRUE(bank->GetSound(SOUND_BAT_SMASH)->Has3dBuffer());
  game->match.Ball()->position = {0.5f, 0.2f, 1.0f};
  bank->PlayPositionedSound(SOUND_BAT_SMASH, SOUND_AT_BALL);
  EXPECT_TRUE(bank->GetSound(SOUND_BAT_SMASH)->IsPlaying());
  EngWavInfo info;
  ASSERT_TRUE(Recorded(&info));
  EXPECT_GT(Measure(info).peak, 0.05);
}

// A match sound goes the match's way (its services): it plays, and slots 0..19 of a match, local or
// network, are recorded into the replay's current shot. Other slots and states record nothing; a
// simulated match and the idle demo play nothing.
TEST_F(SoundsTest, TheMatchRecordsItsSlotsBelowTwentyIntoTheReplay)
{
  const struct
  {
    int state;
    int slot;
    bool simulating, demo, recorded;
  } cases[] = {
    {GAME_STATE_MATCH, SOUND_GROUND, false, false, true},
    {GAME_STATE_MATCH, SOUND_FORCE_FIELD, false, false, false},
    {GAME_STATE_NETWORK_MATCH, SOUND_TABLE0, false, false, true},
    {GAME_STATE_MATCH, SOUND_SHOT_WIN, false, false, false},
    {GAME_STATE_PRACTICE, SOUND_NET, false, false, false},
    {GAME_STATE_MATCH, SOUND_NET_TOP, true, false, false},
    {GAME_STATE_IDLE_DEMO, SOUND_TABLE_SIDE, false, true, false},
  };
  ReplayClass* replay = game->GetReplay();
  ASSERT_NE(replay, nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " slot " << c.slot);
    game->match.gameState = GAME_STATE_MATCH;
    replay->InitForNewMatch();
    replay->NewPathShot(game->match.objects[OBJECT_BALL], 0, 0);
    ASSERT_EQ(replay->Count(), 1);
    game->match.gameState = c.state;
    game->match.simulating = c.simulating;
    Sounds::SetIdleDemoPlaying(c.demo);
    game->GetServices()->presentation.PlaySound(c.slot, game->match.objects[OBJECT_BALL].position);
    const ReplayShotHeader& shot = replay->Contents().shots.back().header;
    ASSERT_EQ(shot.numEvents, c.recorded ? 1 : 0);
    if (c.recorded)
    {
      EXPECT_EQ(shot.events[0].slot, c.slot);
    }
    EXPECT_EQ(bank->GetSound(c.slot)->IsPlaying(), !c.simulating && !c.demo);
  }
  game->match.simulating = 0;
}

TEST_F(SoundsTest, UmpireCallsFollowTheOption)
{
  // Umpire A: the calls are loaded and an out call plays one of the three, from a corner of the room.
  EXPECT_EQ(bank->GetUmpire(), 0);
  game->match.gameState = GAME_STATE_MATCH;
  bank->PlayPositionedSound(SOUND_OUT_CALL, SOUND_AT_BALL);
  EXPECT_EQ(Playing(SOUND_OUT_CALL, SOUND_OUT_CALL + 2).size(), 1u);
  for (int s = SOUND_OUT_CALL; s <= SOUND_OUT_CALL + 2; ++s)
    bank->GetSound(s)->Destroy();

  // In practice there is no out call even with an umpire.
  bank->LoadOutCallSounds();
  game->match.gameState = GAME_STATE_PRACTICE;
  bank->PlayPositionedSound(SOUND_OUT_CALL, SOUND_AT_BALL);
  EXPECT_TRUE(Playing(SOUND_OUT_CALL, SOUND_OUT_CALL + 2).empty());

  // No umpire: the calls' slots stay empty and nothing plays.
  SetOptions(0, 0, 1);
  bank->LoadOutCallSounds();
  EXPECT_EQ(bank->GetUmpire(), -1);
  game->match.gameState = GAME_STATE_MATCH;
  bank->PlayPositionedSound(SOUND_OUT_CALL, SOUND_AT_BALL);
  EXPECT_FALSE(bank->GetSound(SOUND_NET_CALL)->Exists());
  EXPECT_FALSE(bank->GetSound(SOUND_OUT_CALL)->Exists());

  // A random umpire is one of the four, picked again for every load.
  SetOptions(0, 1, 1);
  std::set<int> umpires;
  for (int i = 0; i < 40; ++i)
  {
    bank->LoadOutCallSounds();
    umpires.insert(bank->GetUmpire());
    EXPECT_TRUE(bank->GetSound(SOUND_NET_CALL)->Exists());
  }
  EXPECT_EQ(umpires, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(SoundsTest, JinglesCycleFromARandomStart)
{
  std::vector<int> lose, win;
  for (int i = 0; i < 4; ++i)
  {
    bank->LoadAndPlayLoseSound();
    lose.push_back(bank->GetLoseIndex());
    bank->LoadAndPlayWinSound();
    win.push_back(bank->GetWinIndex());
  }
  for (int i = 1; i < 4; ++i)
  {
    EXPECT_EQ(lose[i], (lose[i - 1] + 1) % 3);
    EXPECT_EQ(win[i], (win[i - 1] + 1) % 2);
  }
  EXPECT_TRUE(bank->GetSound(SOUND_LOSE_JINGLE)->IsPlaying());
  EXPECT_FALSE(bank->GetSound(SOUND_LOSE_JINGLE)->Has3dBuffer());
}

// The game-won sequence plays the jingle of the player at this computer: none between two computers,
// the lose jingle when the computer (or in a network match the opponent) won, the win jingle when a
// player here won; in the Disks game by the winner's side.
TEST_F(SoundsTest, TheWonSequencePlaysTheJingleOfThePlayerHere)
{
  const struct
  {
    const char* what;
    int person0, person1, state, type;
    EngInt8 winner;
    int jingle;  // -1 none
  } cases[] = {
    {"two computers", 4, 12, GAME_STATE_MATCH, GAME_TYPE_SINGLE, 1, -1},
    {"the computer beats the player", 0, 12, GAME_STATE_MATCH, GAME_TYPE_SINGLE, 1, GAME_JINGLE_LOSE},
    {"the player beats the computer", 0, 12, GAME_STATE_MATCH, GAME_TYPE_SINGLE, 0, GAME_JINGLE_WIN},
    {"the network opponent wins", 0, 1, GAME_STATE_NETWORK_MATCH, GAME_TYPE_NETWORK, 1, GAME_JINGLE_LOSE},
    {"Disks lost", 0, 12, GAME_STATE_MATCH, GAME_TYPE_DISKS, 1, GAME_JINGLE_LOSE},
    {"Disks won", 0, 12, GAME_STATE_MATCH, GAME_TYPE_DISKS, 0, GAME_JINGLE_WIN},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    game->match.objects[OBJECT_BAT_0].kind = c.person0;
    game->match.objects[OBJECT_BAT_1].kind = c.person1;
    game->match.vars.computer[0] = c.person0 >= 2;
    game->match.vars.computer[1] = c.person1 >= 2;
    game->match.gameState = c.state;
    game->match.gameType = c.type;
    const int win = bank->GetWinIndex(), lose = bank->GetLoseIndex();
    game->PlayGameWonSequence(c.winner);
    EXPECT_EQ(bank->GetWinIndex() != win, c.jingle == GAME_JINGLE_WIN);
    EXPECT_EQ(bank->GetLoseIndex() != lose, c.jingle == GAME_JINGLE_LOSE);
  }
}

TEST_F(SoundsTest, InterfaceSoundsAndRefusedSlots)
{
  bank->PlayMenuSoundCB(MWIN_SOUND_FOCUS, 3);
  EXPECT_EQ(Playing(SOUND_MENU_ON, SOUND_MENU_ON + 4), (std::set<int>{SOUND_MENU_ON + 3}));
  // A hover count outside the five copies stays inside the bank.
  bank->PlayMenuSoundCB(MWIN_SOUND_FOCUS, -7);
  bank->PlayMenuSoundCB(MWIN_SOUND_FOCUS, 60);
  EXPECT_TRUE(bank->GetSound(SOUND_MENU_ON)->IsPlaying());
  bank->PlayMenuSoundCB(_MWinSoundEvent(9), 0);
  EXPECT_TRUE(TestLogContains("Unexpected sound: 9"));

  // Interface sounds off: nothing plays.
  bank->GetSound(SOUND_MENU_PRESS)->Destroy();
  bank->ReloadAll();
  SetOptions(0, 2, 0);
  bank->PlayMenuSoundCB(MWIN_SOUND_PRESS, 0);
  EXPECT_FALSE(bank->GetSound(SOUND_MENU_PRESS)->IsPlaying());

  EXPECT_EQ(bank->GetSound(SOUNDS_NUM_SLOTS), nullptr);
  EXPECT_EQ(bank->GetSound(-1), nullptr);
  bank->PlaySound(-1);
  bank->PlayPositionedSound(SOUNDS_NUM_SLOTS, SOUND_AT_BALL);
  bank->SetVolume(-3, 1.0f);
  EXPECT_TRUE(TestLogContains("Bad sound slot 55"));
  EXPECT_TRUE(TestLogContains("Bad sound slot -3"));
  // Match code playing a slot with its own volume keeps the slot's factor: the umpire stays quieter.
  EXPECT_FLOAT_EQ(SoundsSlotFactor(SOUND_OUT_CALL + 2), 0.8f);
  EXPECT_FLOAT_EQ(SoundsSlotFactor(SOUND_NET_CALL), 0.8f);
  EXPECT_FLOAT_EQ(SoundsSlotFactor(SOUND_GROUND), 1.0f);
  EXPECT_FLOAT_EQ(SoundsSlotFactor(SOUND_MENU_ON + 4), 0.3f);
  EXPECT_FALSE(bank->AddSound(SOUND_TABLE0, "Data/Sounds/Net_.wav", 1, 1.0f));
  EXPECT_TRUE(bank->AddSound(SOUND_LOBBY_FIRST, "Data/Sounds/Net_.wav", 0, 1.0f));
}

// Every play takes the volume option as it is then, whatever it was when the bank was loaded: the
// interface sounds (through the toolkit's callback) and the lobby's, before the first player too (an
// empty options block sounds as a new player's defaults: full volume, interface sounds on).
TEST_F(SoundsTest, EveryPlayTakesTheVolumeAsItIsNow)
{
  ASSERT_TRUE(bank->AddSound(SOUND_LOBBY_FIRST, "Data/Sounds/Net_.wav", 0, 1.0f));
  const struct
  {
    float atLoad, atPlay;
  } cases[] = {{0.0f, 0.3f}, {0.3f, 1.0f}, {1.0f, 0.3f}, {0.5f, 0.1f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.atLoad << " then " << c.atPlay);
    services.block->SoundOptions.Volume = c.atLoad;
    bank->ReloadAll();
    ASSERT_TRUE(bank->AddSound(SOUND_LOBBY_FIRST, "Data/Sounds/Net_.wav", 0, 1.0f));
    services.block->SoundOptions.Volume = c.atPlay;
    bank->PlayMenuSoundCB(MWIN_SOUND_PRESS, 0);
    EXPECT_TRUE(bank->GetSound(SOUND_MENU_PRESS)->IsPlaying());
    EXPECT_EQ(bank->GetSound(SOUND_MENU_PRESS)->GetAttenuation(), EngSoundVolumeToAttenuation(c.atPlay * 0.3f));
    bank->PlaySound(SOUND_LOBBY_FIRST);
    EXPECT_EQ(bank->GetSound(SOUND_LOBBY_FIRST)->GetAttenuation(), EngSoundVolumeToAttenuation(c.atPlay));
  }

  // No player yet: the options block is all zeros.
  services.block->SoundOptions = _SoundOptions{};
  bank->ReloadAll();
  bank->PlayMenuSoundCB(MWIN_SOUND_SELECT, 0);
  EXPECT_TRUE(bank->GetSound(SOUND_MENU_CLICK)->IsPlaying());
  EXPECT_EQ(bank->GetSound(SOUND_MENU_CLICK)->GetAttenuation(), 0);
}

namespace
{
// The power of frequency (Hz) in 16-bit stereo samples (Goertzel, both channels summed).
double PowerAt(const EngWavInfo& info, double frequency)
{
  const size_t frames = info.dataSize / 4;
  const double k = 2.0 * std::cos(2.0 * M_PI * frequency / info.format.samplesPerSec);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i)
  {
    const unsigned char* f = reinterpret_cast<const unsigned char*>(info.data) + 4 * i;
    const double x = (EngInt16(f[0] | (f[1] << 8)) + EngInt16(f[2] | (f[3] << 8))) / 65536.0;
    const double s = x + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}
}  // namespace

// The bat sound set chosen on the Sound screen is heard from the next hit on, without a restart: set B's
// blade (700 Hz) rings where set A's (880 Hz) did.
TEST_F(SoundsTest, TheBatSoundSetChosenIsHeardAtTheNextHit)
{
  services.block->SoundOptions.GameSoundsSet = 1;
  game->match.gameState = GAME_STATE_MATCH;
  game->match.Ball()->position = {0.0f, 0.0f, 0.0f};
  game->GetServices()->presentation.PlaySound(SOUND_BAT_SMASH, game->match.Ball()->position);
  EXPECT_TRUE(bank->GetSound(SOUND_BAT_SMASH)->IsPlaying());
  EngWavInfo info;
  ASSERT_TRUE(Recorded(&info));
  ASSERT_EQ(info.format.channels, 2);
  EXPECT_GT(PowerAt(info, 700.0), 4.0 * PowerAt(info, 880.0));
}

TEST_F(SoundsTest, SoundOffLoadsAndPlaysNothing)
{
  for (int slot = 0; slot < SOUNDS_NUM_SLOTS; ++slot)
    bank->GetSound(slot)->Destroy();
  ResolutionGetSettings()->soundOn = 0;
  bank->LoadAll();
  bank->PlayAlertSound();
  bank->LoadAndPlayLoseSound();
  for (int slot = 0; slot < SOUNDS_NUM_SLOTS; ++slot)
    EXPECT_FALSE(bank->GetSound(slot)->Exists()) << slot;
  EXPECT_EQ(bank->GetLoseIndex(), -1);
  ResolutionGetSettings()->soundOn = 1;
}

// ---- The generated files -------------------------------------------------------------------------

TEST(GeneratedSounds, AreAudiblePcmAndMonoWhereThreeD)
{
  std::vector<std::string> threeD = {"Net", "NetTop", "TableEdge", "TableSide", "Ground", "ForceField", "ShotWin",
                                     "ShotLose", "DiskUp", "DiskDown", "DiskSemi", "BlockUp", "BlockSemi", "BlockLife",
                                     "BlockScore", "Alert"};
  for (int i = 0; i < 7; ++i)
    threeD.push_back("Table" + std::to_string(i));
  for (const char* set : {"SetA", "SetB", "SetC"})
    for (const char* bat : {"_B_Smash", "_B_Fast", "_B_Lob", "_B2_Smash", "_B2_Fast", "_B2_Lob", "_BatEdge"})
      threeD.push_back(std::string(set) + bat);
  for (const char* umpire : {"A", "B", "C", "D"})
  {
    threeD.push_back(std::string("NetVoc") + umpire);
    for (int i = 1; i <= 3; ++i)
      threeD.push_back(std::string("Out") + umpire + std::to_string(i));
  }
  struct File
  {
    std::string path;
    bool mono;
  };
  std::vector<File> files;
  for (const std::string& name : threeD)
    files.push_back({SoundsGetFileName(name.c_str()), true});
  for (const char* name : {"Press", "Short", "On", "Click"})
    files.push_back({SoundsGetMenuFileName(name), false});
  for (const char* name : {"Win1", "Win2", "Lose1", "Lose2", "Lose3"})
    files.push_back({std::string("Data/Sounds/") + name + ".wav", false});

  std::set<std::string> distinct;
  for (const File& f : files)
  {
    SCOPED_TRACE(f.path);
    std::string bytes = TestReadFile(f.path);
    EngWavInfo info;
    ASSERT_EQ(EngWavParse(bytes.data(), bytes.size(), true, &info), ENG_WAV_OK);
    EXPECT_EQ(info.format.formatTag, ENG_WAVE_FORMAT_PCM);
    EXPECT_EQ(info.format.bitsPerSample, 16);
    // Made at 48 kHz: a ball's tick has its brightness above 11 kHz.
    EXPECT_EQ(info.format.samplesPerSec, 48000u);
    if (f.mono)
    {
      EXPECT_EQ(info.format.channels, 1);
    }
    Level level = Measure(info);
    EXPECT_GT(level.rms, 0.03);
    EXPECT_GT(level.peak, 0.25);
    // A short contact stays short; nothing runs on for long.
    EXPECT_LT(info.dataSize / 2 / double(info.format.samplesPerSec), 4.0);
    distinct.insert(bytes);
  }
  // No two sounds are the same file.
  EXPECT_EQ(distinct.size(), files.size());
}

// The replay's sounds come from the replay's own ball, not from the paused match's ball; a match's from
// its ball.
TEST_F(SoundsTest, AReplaySoundStandsAtTheReplaysBall)
{
  ReplayClass* replay = game->GetReplay();
  ASSERT_NE(replay, nullptr);
  ASSERT_TRUE(bank->GetSound(SOUND_BAT_SMASH)->Has3dBuffer());
  game->match.Ball()->position = {0.5f, 0.25f, 1.0f};
  replay->Objects()[OBJECT_BALL].position = {-0.75f, 1.5f, 0.125f};
  const struct
  {
    int state;
    _Vector3d at;
  } cases[] = {
    {GAME_STATE_MATCH, {0.5f, 0.25f, 1.0f}},
    {GAME_STATE_REPLAY, {-0.75f, 1.5f, 0.125f}},
    {GAME_STATE_LAST_SHOT_REPLAY, {-0.75f, 1.5f, 0.125f}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.state);
    game->match.gameState = c.state;
    game->GetServices()->presentation.PlaySound(SOUND_BAT_SMASH, replay->Objects()[OBJECT_BALL].position);
    _Vector3d at = {};
    ASSERT_TRUE(bank->GetSound(SOUND_BAT_SMASH)->Get3dPosition(&at));
    EXPECT_FLOAT_EQ(at.x, c.at.x);
    EXPECT_FLOAT_EQ(at.y, c.at.y);
    EXPECT_FLOAT_EQ(at.z, c.at.z);
  }
}

// The ball on the table is a short bright tick, not a wood block's ring: on the wooden table (Table0)
// the sound has fallen 40 dB below its peak within 30 ms, and a tenth of its energy lies above 11 kHz.
TEST(GeneratedSounds, TheTableBounceIsAShortBrightTick)
{
  std::string bytes = TestReadFile(SoundsGetFileName("Table0"));
  EngWavInfo info;
  ASSERT_EQ(EngWavParse(bytes.data(), bytes.size(), true, &info), ENG_WAV_OK);
  const double rate = info.format.samplesPerSec;
  std::vector<double> x(info.dataSize / 2);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = EngInt16(info.data[2 * i] | (info.data[2 * i + 1] << 8)) / 32768.0;
  size_t peakAt = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i]) > std::fabs(x[peakAt]))
      peakAt = i;
  // The end of the sound: the last 1 ms window whose peak is within 40 dB of the whole peak.
  const size_t window = size_t(rate / 1000);
  size_t lastLoud = peakAt;
  for (size_t start = peakAt; start < x.size(); start += window)
    for (size_t i = start; i < std::min(x.size(), start + window); ++i)
      if (std::fabs(x[i]) > std::fabs(x[peakAt]) * 0.01)
        lastLoud = i;
  EXPECT_LT((lastLoud - peakAt) / rate, 0.030);

  // The share of the energy above 11 kHz, by a discrete Fourier transform of the first 20 ms.
  const size_t n = std::min(x.size(), size_t(rate * 0.02));
  double high = 0, all = 0;
  for (size_t k = 1; k < n / 2; ++k)
  {
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i)
    {
      re += x[i] * std::cos(2 * M_PI * double(k * i) / double(n));
      im -= x[i] * std::sin(2 * M_PI * double(k * i) / double(n));
    }
    const double power = re * re + im * im;
    all += power;
    if (double(k) * rate / double(n) > 11000.0)
      high += power;
  }
  ASSERT_GT(all, 0.0);
  EXPECT_GT(high / all, 0.1);
}
