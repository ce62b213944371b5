// PlayerOptionsTest.cpp - the options block's defaults, "Settings.dat" round trips and refusals, and
// snapshots.
#include "PlayerOptions.h"

#include "DesignTestFixture.h"
#include "EngFile.h"

#include <memory>
#include <vector>

namespace
{
// Every byte of a block set from a pattern, then made a fixed point of the loader's sanitising (texts
// terminated, choices and values in range), so a round trip must give it back unchanged.
void FillPattern(PlayerOptions* o, unsigned seed)
{
  auto* bytes = reinterpret_cast<unsigned char*>(o);
  for (size_t i = 0; i < sizeof(PlayerOptions); ++i)
  {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = (unsigned char)(seed >> 16);
  }
  OptionsSanitise(o);
}
}  // namespace

using Options = DesignTest;

TEST_F(Options, FreshDefaults)
{
  OptionsSetDefaults();
  const PlayerOptions& o = P1();
  EXPECT_EQ(o.Settings.GameSpeed, 1);
  EXPECT_EQ(o.Settings.GameLength, 11);
  EXPECT_EQ(o.Settings.ForceField, 2);
  EXPECT_EQ(o.Settings.BallShadow, 1);
  EXPECT_EQ(o.Settings.InstantReplay, 2);
  EXPECT_EQ(o.Settings.DemoGameSpeed, 5);
  EXPECT_EQ(o.Settings.ArrowTransparency, 0.6f);
  EXPECT_EQ(o.Settings.BackRoomSnow, 1);
  EXPECT_EQ(o.BallTrail, 51);  // 50 %
  EXPECT_EQ(o.DisksDifficulty, 1);
  EXPECT_EQ(o.Serves.ServesOn, 0);
  EXPECT_EQ(o.Serves.EditShotType, 3);
  EXPECT_EQ(o.Serves.Serve[1].Height, -0.1875f);
  EXPECT_EQ(ServesGetHeight(0, 1), 0.1875f);
  EXPECT_EQ(o.Serves.Serve[2].Speed, 4.480805f);
  EXPECT_EQ(o.Serves.Serve[0].Angle, 1.5f * -1.0f);  // 1.5 x the physics' serve value of shot type 0
  EXPECT_EQ(o.ModeSettings.ControlMode, 1);
  EXPECT_EQ(o.ModeSettings.Level[3], 0);
  EXPECT_EQ(o.SoundOptions.Volume, 10.0f);
  EXPECT_EQ(o.SoundOptions.OutCalls, 1);
  EXPECT_EQ(o.GraphicsOptions.ScoreWidth, 1.0f);
  EXPECT_EQ(o.ShotPracticeSettings.MinLength, 0.666666f * 1.37f);
  EXPECT_EQ(o.ShotPracticeSettings.Fast, 1);
  EXPECT_EQ(o.RobotPosMax[2], 0.6f * 0.16775f);
  EXPECT_EQ(o.CameraChoiceB, 9);
  EXPECT_EQ(o.CameraChoiceC, 1.0f);
  // Music, tables and bats get no defaults here.
  EXPECT_EQ(o.MusicOptions.MenuMusicVolume, 0);
  EXPECT_EQ(o.TablesOptions.RandomTable, 0);

  EngUInt8 intro[OPTIONS_INTRO_BLOCK_SIZE] = {};
  IntroSetDefaultChoices(intro);
  EXPECT_EQ(intro[2], 6);
  EXPECT_EQ(intro[4], 255);   // player 1 red
  EXPECT_EQ(intro[24], 255);  // player 2 blue
  EXPECT_EQ(intro[52], 5);
  EXPECT_EQ(intro[57], 2);
}

TEST_F(Options, SettingsFileRoundTripsEveryByte)
{
  FillPattern(&P1(), 1);
  const PlayerOptions written = P1();
  DesignServices& s = Design();
  for (int i = 0; i < OPTIONS_MATCH_INFO_SIZE; ++i)
    s.matchInfo[i] = EngUInt8(i + 1);
  for (int i = 0; i < OPTIONS_INTRO_BLOCK_SIZE; ++i)
    s.introChoices[i] = EngUInt8(200 - i);
  for (int i = 0; i < OPTIONS_BLOCKS_SETTINGS_SIZE; ++i)
    s.blocksSettings[i] = EngUInt8(i * 7);
  ASSERT_TRUE(OptionsSave());
  EXPECT_EQ(EngFileGetFileSize(OptionsGetFileName(), 0), 736100u + 16u);

  memset(&P1(), 0, sizeof(PlayerOptions));
  memset(s.matchInfo, 0, sizeof s.matchInfo);
  memset(s.introChoices, 0, sizeof s.introChoices);
  memset(s.blocksSettings, 0, sizeof s.blocksSettings);
  ASSERT_TRUE(OptionsLoad());
  EXPECT_EQ(memcmp(&P1(), &written, sizeof(PlayerOptions)), 0);
  // Field by field where a mix-up of sections would show.
  EXPECT_EQ(P1().Settings.GameSpeed, written.Settings.GameSpeed);
  EXPECT_EQ(P1().TablesOptions.Sets[49].AverageBlue, written.TablesOptions.Sets[49].AverageBlue);
  EXPECT_EQ(P1().BatsOptions.Sets[19].Design.Rotation, written.BatsOptions.Sets[19].Design.Rotation);
  EXPECT_EQ(P1().CameraChoiceC, written.CameraChoiceC);
  EXPECT_EQ(s.introChoices[59], 141);
  EXPECT_EQ(s.blocksSettings[19], 133);
  // The match-in-progress values never come back from the file.
  for (int i = 0; i < OPTIONS_MATCH_INFO_SIZE; ++i)
  {
    const bool cleared = i == 17 || (i >= 56 && i < 72) || i == 76;
    EXPECT_EQ(s.matchInfo[i], cleared ? 0 : i + 1) << i;
  }
}

TEST_F(Options, BadFilesAreSetAsideAndTheDefaultsStay)
{
  OptionsSetDefaults();
  const PlayerOptions defaults = P1();
  ASSERT_TRUE(OptionsSave());
  OptionsRecord good;
  ASSERT_TRUE(OptionsLoadFile(&good, false));
  const std::string path = OptionsGetFileName();
  const std::string goodBytes = TestReadFile(path);

  struct Case
  {
    const char* what;
    float version;
    int sizeChange;
  } cases[] = {
    {"version 2.3", 2.3f, 0},
    {"version 2.32", 2.32f, 0},
    {"one byte short", 2.31f, -1},
    {"one byte long", 2.31f, 1},
  };
  for (const Case& c : cases)
  {
    OptionsRecord record = good;
    record.Version = c.version;
    ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), &record, sizeof record));
    std::string bytes = TestReadFile(path);
    if (c.sizeChange < 0)
      bytes.pop_back();
    else if (c.sizeChange > 0)
      bytes.push_back('x');
    TestWriteFile(path, bytes);
    P1().Settings.GameLength = 21;
    EXPECT_FALSE(OptionsLoad()) << c.what;
    EXPECT_FALSE(EngFileExists(path.c_str(), 0)) << c.what;
    EXPECT_EQ(TestReadFile(path + ".bad"), bytes) << c.what;  // kept aside, not destroyed
    EXPECT_EQ(P1().Settings.GameLength, 21) << c.what;
    // An earlier copy set aside is never replaced (the next goes to ".bad2"): each case starts clean.
    EngFileDelete((path + ".bad").c_str(), 0);
  }
  // A missing file is no error and nothing is set aside.
  EngFileDelete((path + ".bad").c_str(), 0);
  EXPECT_FALSE(OptionsLoad());
  EXPECT_FALSE(EngFileExists((path + ".bad").c_str(), 0));

  // The reserved tail is never read: a file with anything there still loads.
  OptionsRecord tail = good;
  memset(tail.reserved734300, 0xAB, sizeof tail.reserved734300);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(path.c_str(), &tail, sizeof tail));
  EXPECT_TRUE(OptionsLoad());
  EXPECT_EQ(memcmp(&P1(), &defaults, sizeof defaults), 0);
}

TEST_F(Options, DamagedDesignsInsideAValidFileAreMadeSafe)
{
  // A file that decrypts and has the right version can still hold nonsense (no tag protects it).
  OptionsRecord* record = OptionsGetStaticRecord();
  memset(record, 0, sizeof *record);
  record->Version = OPTIONS_FILE_VERSION;
  _TableSet& table = record->Options.TablesOptions.Sets[3];
  memset(table.Name, 'A', sizeof table.Name);
  table.Design.Top.GradType = 77;
  table.Design.Top.LinesThickness = std::numeric_limits<float>::quiet_NaN();
  _BatSet& bat = record->Options.BatsOptions.Sets[2];
  memset(bat.Parts[0].ImageFile, 'B', sizeof bat.Parts[0].ImageFile);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(OptionsGetFileName(), record, sizeof *record));
  ASSERT_TRUE(OptionsLoad());
  EXPECT_EQ(strlen(P1().TablesOptions.Sets[3].Name), 31u);
  EXPECT_EQ(P1().TablesOptions.Sets[3].Design.Top.GradType, 0);
  EXPECT_EQ(P1().TablesOptions.Sets[3].Design.Top.LinesThickness, 0.0f);
  EXPECT_EQ(strlen(P1().BatsOptions.Sets[2].Parts[0].ImageFile), size_t(DESIGN_PATH_SIZE - 1));
}

TEST_F(Options, SnapshotOfAnotherVersionIsRestoredWithANote)
{
  OptionsSetDefaults();
  OptionsRecord snapshot;
  OptionsSaveToStruct(&snapshot);
  EXPECT_EQ(snapshot.Version, OPTIONS_FILE_VERSION);
  uint32_t bits;
  memcpy(&bits, &snapshot.Version, 4);
  EXPECT_EQ(bits, 0x4013D70Au);
  P1().Settings.GameLength = 21;
  snapshot.Version = 2.3f;
  OptionsRestoreFromStruct(&snapshot);
  EXPECT_TRUE(TestLogContains("Old Version: 2.30 not 2.31"));
  EXPECT_EQ(P1().Settings.GameLength, 11);
}

// The packed snapshot (the idle demo's) puts back every byte it took, for options that pack well (the
// defaults, designs mostly empty) and for options that do not (every byte from a pattern).
TEST_F(Options, PackedSnapshotPutsBackEveryByte)
{
  OptionsPackedSnapshot none;
  EXPECT_FALSE(none.Held());
  EXPECT_FALSE(none.Restore());
  EXPECT_TRUE(TestLogContains("No options snapshot to put back"));

  struct Case
  {
    const char* name;
    bool pattern;
  };
  for (const Case& c : {Case{"defaults", false}, Case{"every byte set", true}})
  {
    SCOPED_TRACE(c.name);
    OptionsSetDefaults();
    if (c.pattern)
      FillPattern(&P1(), 7);
    DesignServices& s = Design();
    for (int i = 0; i < OPTIONS_INTRO_BLOCK_SIZE; ++i)
      s.introChoices[i] = EngUInt8(i * 3);
    for (int i = 0; i < OPTIONS_BLOCKS_SETTINGS_SIZE; ++i)
      s.blocksSettings[i] = EngUInt8(90 + i);
    const auto taken = std::make_unique<PlayerOptions>(P1());
    OptionsPackedSnapshot snapshot;
    snapshot.Take();
    ASSERT_TRUE(snapshot.Held());
    if (!c.pattern)
    {
      EXPECT_LT(snapshot.Size(), sizeof(OptionsRecord) / 50);
    }

    // Another player's options and choices meanwhile, as a demo sets them.
    FillPattern(&P1(), 99);
    memset(s.introChoices, 0, sizeof s.introChoices);
    memset(s.blocksSettings, 0, sizeof s.blocksSettings);
    ASSERT_TRUE(snapshot.Restore());
    EXPECT_EQ(memcmp(&P1(), taken.get(), sizeof(PlayerOptions)), 0);
    EXPECT_EQ(s.introChoices[59], 177);
    EXPECT_EQ(s.blocksSettings[19], 109);
    // Held still: put back a second time, it gives the same.
    FillPattern(&P1(), 5);
    ASSERT_TRUE(snapshot.Restore());
    EXPECT_EQ(memcmp(&P1(), taken.get(), sizeof(PlayerOptions)), 0);
  }
}

TEST_F(Options, AccessorsServeEitherPlayer)
{
  OptionsSetDefaults();
  SettingsSetForceField(1, 1);
  EXPECT_EQ(SettingsGetForceField(1), 1);
  EXPECT_EQ(SettingsGetForceField(0), 2);
  P1().Serves.ServesOn = 1;
  EXPECT_EQ(ServesGetAdvancedServesOn(0), 1);
  EXPECT_EQ(ServesGetAdvancedServe(0, 3), &P1().Serves.Serve[3]);
  EXPECT_EQ(ServesGetAdvancedServe(0, 4), nullptr);
  Design().options[1] = nullptr;  // no second player: the defaults answer
  EXPECT_EQ(SettingsGetForceField(1), 2);
  EXPECT_EQ(ServesGetAdvancedServe(1, 0), nullptr);
}

TEST_F(Options, BackSavesAndResumesTheTournament)
{
  struct Screens : DesignServices
  {
    int resumed = 0;
    void TournamentResume() override { ++resumed; }
  } screens;
  screens.options[0] = options[0].get();
  DesignServicesInstall(&screens);
  OptionsSetDefaults();
  P1().Settings.GameLength = 21;
  OptionsSetOpenedFrom(true, false);
  OptionsBackCB();
  EXPECT_EQ(screens.resumed, 1);
  OptionsBackCB();  // the flag was cleared
  EXPECT_EQ(screens.resumed, 1);
  P1().Settings.GameLength = 11;
  ASSERT_TRUE(OptionsLoad());
  EXPECT_EQ(P1().Settings.GameLength, 21);
  DesignServicesInstall(nullptr);
}
