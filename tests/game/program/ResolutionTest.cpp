// The start-up settings record and Resolution.dat: what is loaded, what falls back to the defaults,
// how the record reaches the engine, and the weekly version check.
#include "StartupFixture.h"

#include "EngDate.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngWindow.h"
#include "SaveNotices.h"
#include "StartupDialogView.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
// A valid record as a file: the defaults with a few values of our own.
ResolutionSettings ValidRecord()
{
  ResolutionSetDefaults();
  ResolutionSettings r = *ResolutionGetSettings();
  r.showDialog = 0;
  r.windowed = 1;
  r.windowWidth = 800;
  r.windowHeight = 600;
  return r;
}

std::string Bytes(const ResolutionSettings& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof(r)); }

int g_checks = 0;
bool CountingCheck(int product, float version, int variant)
{
  ++g_checks;
  return false;
}
_EngMiscDate g_today = {2026, 12, 14};
void Today(_EngMiscDate* d) { *d = g_today; }
}  // namespace

using ResolutionSettingsFile = StartupFixture;

// A file that was read but cannot be used is set aside as Resolution.dat.bad with one line saying why,
// and its last player is kept (Continue still offers them); one that cannot be read stays where it is.
TEST_F(ResolutionSettingsFile, OnlyAWholeFileOfTheFormatVersionWithSizesLoads)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    bool loads;
    const char* logged;
    bool setAside;
    const char* player;  // the last player after the load
  };
  ResolutionSettings good = ValidRecord();
  EngSafeStrcpy(good.lastPlayerName, "Mira", sizeof(good.lastPlayerName));
  ResolutionSettings oldFormat = good;
  oldFormat.formatVersion = 2.0f;
  ResolutionSettings noWidth = good;
  noWidth.windowWidth = 0;
  ResolutionSettings noDepth = good;
  noDepth.fullScreenBits = -32;
  // A damaged file's last player is its bytes: no name, neither kept nor written into the log.
  ResolutionSettings rawName = oldFormat;
  EngSafeStrcpy(rawName.lastPlayerName, "\x1b[2J\nForged\x7f", sizeof(rawName.lastPlayerName));
  const Case cases[] = {
    {"424 bytes", Bytes(good), true, nullptr, false, "Mira"},
    {"423 bytes", Bytes(good).substr(0, 423), false, "Start-up settings of the wrong size (423 bytes): defaults used",
     true, ""},
    {"425 bytes", Bytes(good) + '\0', false, "Start-up settings of the wrong size (425 bytes): defaults used", true, ""},
    {"a folder", "<folder>", false, "cannot be read (kept as it is): defaults used", false, ""},
    {"format 2.0", Bytes(oldFormat), false,
     "Start-up settings of format version 2, not 2.5: defaults used, the last player (Mira) kept", true, "Mira"},
    {"format 2.0 and raw bytes for a name", Bytes(rawName), false,
     "Start-up settings of format version 2, not 2.5: defaults used: <", true, ""},
    {"window width 0", Bytes(noWidth), false, "Bad resolution values", true, "Mira"},
    {"negative depth", Bytes(noDepth), false, "Bad resolution values", true, "Mira"},
    {"no file", "", false, nullptr, false, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestClearLog();
    std::remove(ResolutionFile().c_str());
    ResolutionGetFileName();  // makes the folder
    if (c.bytes == "<folder>")
      std::filesystem::create_directories(ResolutionFile());
    else if (!c.bytes.empty())
      TestWriteFile(ResolutionFile(), c.bytes);
    ResolutionGetSettings()->windowWidth = 12345;
    EXPECT_EQ(ResolutionLoadSettings(), c.loads ? 1 : 0);
    const ResolutionSettings& r = *ResolutionGetSettings();
    if (c.loads)
    {
      EXPECT_EQ(memcmp(&r, &good, sizeof(r)), 0);
    }
    else
    {
      // The defaults: the dialog shows, the format and program versions are the module's own.
      EXPECT_EQ(r.showDialog, 1);
      EXPECT_EQ(r.formatVersion, 2.5f);
      EXPECT_EQ(r.windowed, 0);
      EXPECT_GT(r.windowWidth, 0);
      EXPECT_NE(r.windowWidth, 12345);
      EXPECT_STREQ(r.languageName, "English");
      EXPECT_EQ(r.internetTest[0], 255);
      EXPECT_EQ(r.soundOutputMode, 2);
      EXPECT_EQ(r.reserved356[1], 1);
    }
    EXPECT_STREQ(r.lastPlayerName, c.player);
    if (c.logged)
    {
      EXPECT_TRUE(TestLogContains(c.logged));
    }
    EXPECT_FALSE(TestLogContains("\x1b") || TestLogContains("Forged"));
    const std::string bad = ResolutionFile() + ".bad";
    EXPECT_EQ(std::filesystem::exists(bad), c.setAside);
    if (c.setAside)
    {
      EXPECT_EQ(TestReadFile(bad), c.bytes);  // the copy as it was
      EXPECT_TRUE(TestLogContains(("set aside as <" + bad + ">").c_str()));
      // Read again in the same run (the start reads it more than once): the player is still kept.
      EXPECT_EQ(ResolutionLoadSettings(), 0);
      EXPECT_STREQ(ResolutionGetSettings()->lastPlayerName, c.player);
      // Once saved, the new file is the one that counts.
      ResolutionSaveSettings();
      ResolutionGetSettings()->lastPlayerName[0] = 0;
      ResolutionSaveSettings();
      std::filesystem::remove(ResolutionFile());
      EXPECT_EQ(ResolutionLoadSettings(), 0);
      EXPECT_STREQ(ResolutionGetSettings()->lastPlayerName, "");
    }
    std::filesystem::remove(bad);
    std::filesystem::remove(ResolutionFile());
  }
}

TEST_F(ResolutionSettingsFile, SaveWritesEveryFieldAtItsPlaceAndLoadsItBack)
{
  ResolutionSetDefaults();
  ResolutionSettings& r = *ResolutionGetSettings();
  r.programVersion = 1.0f;  // a save writes the current one
  r.showDialog = 0;
  r.lastCheckDate = {2025, 3, 9};
  r.windowed = 1;
  r.windowX = 17;
  r.windowY = 23;
  r.windowWidth = 640;
  r.windowHeight = 480;
  r.windowBits = 16;
  r.fullScreenWidth = 1024;
  r.fullScreenHeight = 768;
  r.fullScreenBits = 32;
  r.refreshRate = 75;
  r.windowAAType = 4;
  r.fullScreenAAType = 8;
  r.fullScreenAAQuality = 2;
  r.tableTextureLevel = 2;
  r.roomTextureLevel = 0;
  strcpy(r.languageName, "German");
  r.mouseSync = 1;
  r.cursorType = 0;
  r.soundOn = 0;
  r.internetTest[0] = 1;
  strcpy(r.lastPlayerName, "Alice");
  r.fullScreenVSync = 2;
  r.windowVSync = 1;
  r.soundOutputMode = 1;
  ResolutionSaveSettings();

  std::string file = TestReadFile(ResolutionFile());
  ASSERT_EQ(file.size(), 424u);
  auto i32 = [&](size_t at) {
    int32_t v;
    memcpy(&v, file.data() + at, 4);
    return v;
  };
  auto f32 = [&](size_t at) {
    float v;
    memcpy(&v, file.data() + at, 4);
    return v;
  };
  auto u8 = [&](size_t at) { return int((unsigned char)file[at]); };
  EXPECT_EQ(f32(0), 2.5f);
  EXPECT_EQ(f32(4), 3.0f);
  EXPECT_EQ(u8(8), 0);
  EXPECT_EQ(i32(12), 2025);
  EXPECT_EQ(u8(16), 3);
  EXPECT_EQ(u8(17), 9);
  EXPECT_EQ(u8(20), 1);
  EXPECT_EQ(i32(24), 17);
  EXPECT_EQ(i32(28), 23);
  EXPECT_EQ(i32(32), 640);
  EXPECT_EQ(i32(36), 480);
  EXPECT_EQ(i32(40), 16);
  EXPECT_EQ(i32(44), 1024);
  EXPECT_EQ(i32(48), 768);
  EXPECT_EQ(i32(52), 32);
  EXPECT_EQ(i32(56), 75);
  EXPECT_EQ(i32(60), 4);
  EXPECT_EQ(i32(68), 8);
  EXPECT_EQ(i32(72), 2);
  EXPECT_EQ(u8(76), 2);
  EXPECT_EQ(u8(77), 0);
  EXPECT_STREQ(file.data() + 78, "German");
  EXPECT_EQ(u8(142), 1);
  EXPECT_EQ(i32(144), 1);
  EXPECT_EQ(u8(148), 0);
  EXPECT_EQ(u8(149), 0);
  EXPECT_EQ(u8(311), 1);
  EXPECT_EQ(u8(312), 1);
  EXPECT_EQ(u8(313), 255);
  EXPECT_STREQ(file.data() + 316, "Alice");
  EXPECT_EQ(u8(357), 1);
  EXPECT_EQ(u8(359), 2);
  EXPECT_EQ(u8(360), 1);
  EXPECT_EQ(u8(362), 1);

  ResolutionSettings saved = r;
  ResolutionSetDefaults();
  ASSERT_EQ(ResolutionLoadSettings(), 1);
  EXPECT_EQ(memcmp(ResolutionGetSettings(), &saved, sizeof(saved)), 0);
}

TEST_F(ResolutionSettingsFile, DamagedFieldsAreBroughtIntoRangeAndTextsTerminated)
{
  ResolutionSettings r = ValidRecord();
  memset(r.languageName, 'x', sizeof(r.languageName));
  memset(r.lastPlayerName, 'y', sizeof(r.lastPlayerName));
  r.mouseSync = 7;
  r.soundOutputMode = 9;
  ResolutionGetFileName();
  TestWriteFile(ResolutionFile(), Bytes(r));
  ASSERT_EQ(ResolutionLoadSettings(), 1);
  const ResolutionSettings& loaded = *ResolutionGetSettings();
  EXPECT_EQ(strlen(loaded.languageName), 63u);
  EXPECT_EQ(strlen(loaded.lastPlayerName), 35u);
  EXPECT_EQ(loaded.mouseSync, 2);
  EXPECT_EQ(loaded.soundOutputMode, 2);
}

// Settings that lost their display sizes are never saved as they are (the next start would refuse the
// whole file): the desktop's sizes are saved in their place, the rest as it was.
TEST_F(ResolutionSettingsFile, SettingsWithoutADisplaySizeAreSavedWithTheDesktops)
{
  ResolutionSettings r = ValidRecord();
  r.windowWidth = 0;
  r.fullScreenBits = -1;
  r.mouseSync = 1;
  ResolutionGetFileName();
  *ResolutionGetSettings() = r;
  ResolutionSaveSettings();
  ASSERT_EQ(ResolutionLoadSettings(), 1);
  const ResolutionSettings& loaded = *ResolutionGetSettings();
  EXPECT_GT(loaded.windowWidth, 0);
  EXPECT_GT(loaded.windowHeight, 0);
  EXPECT_GT(loaded.fullScreenBits, 0);
  EXPECT_EQ(loaded.mouseSync, 1);
}

TEST_F(ResolutionSettingsFile, AnotherProgramVersionResetsTheInternetTest)
{
  ResolutionSettings r = ValidRecord();
  r.programVersion = 2.3f;
  r.internetTest[0] = 1;
  r.internetTest[1] = 0;
  r.reserved314[0] = 5;
  ResolutionGetFileName();
  TestWriteFile(ResolutionFile(), Bytes(r));
  ASSERT_EQ(ResolutionLoadSettings(), 1);
  EXPECT_EQ(ResolutionGetSettings()->internetTest[0], 255);
  EXPECT_EQ(ResolutionGetSettings()->internetTest[1], 255);
  EXPECT_EQ(ResolutionGetSettings()->reserved314[0], 0);
}

TEST_F(ResolutionSettingsFile, TheRecordReachesTheEngineAndTheWindowRequest)
{
  EngProgram program;
  ResolutionSettings& r = *ResolutionGetSettings();
  r = ValidRecord();
  struct Case
  {
    int mouseSync, method;
    bool enabled;
  };
  for (Case c : {Case{0, -1, false}, Case{1, 0, true}, Case{2, 1, true}})
  {
    r.mouseSync = c.mouseSync;
    r.windowed = 0;
    r.fullScreenWidth = 1280;
    r.fullScreenHeight = 1024;
    r.refreshRate = 75;
    r.fullScreenVSync = 2;
    r.fullScreenAAType = 4;
    r.windowX = 5;
    ASSERT_EQ(ResolutionSetSettings(), 1);
    EXPECT_EQ(program.GetGPUSyncMethod(), c.method);
    const _EngCreateWindowParms* p = MainGetCreateWindowParms();
    EXPECT_EQ(p->windowed, 0);
    EXPECT_EQ(p->width, 1280);
    EXPECT_EQ(p->height, 1024);
    EXPECT_EQ(p->refreshRate, 75);
    EXPECT_EQ(p->presentationChoice, 2);
    EXPECT_EQ(p->antiAliasingType, 4);
    EXPECT_EQ(EngScreenWidth, 1280);
  }
  // A window: position, size and its own vertical sync; read back into the record unchanged.
  r.windowed = 1;
  r.windowX = 40;
  r.windowY = 50;
  r.windowVSync = 1;
  ASSERT_EQ(ResolutionSetSettings(), 1);
  const _EngCreateWindowParms* p = MainGetCreateWindowParms();
  EXPECT_EQ(p->windowed, 1);
  EXPECT_EQ(p->x, 40);
  EXPECT_EQ(p->width, 800);
  EXPECT_EQ(p->presentationChoice, 1);
  ResolutionSettings before = r;
  ResolutionUpdateSettingsFromCurrent();
  EXPECT_EQ(memcmp(&r, &before, sizeof(r)), 0);
  // A display without a size leaves the record as it is: a later save never writes sizes the loader
  // refuses ("Bad resolution values" at the next start).
  const int screenWidth = EngScreenWidth;
  EngScreenWidth = 0;
  ResolutionUpdateSettingsFromCurrent();
  EngScreenWidth = screenWidth;
  EXPECT_EQ(memcmp(&r, &before, sizeof(r)), 0);

  // A window larger than the desktop's work area is made to fit it.
  int left, top, width, height;
  EngMiscGetDesktopDimensions(&left, &top, &width, &height, 1, 1);
  r.windowWidth = width + 3000;
  r.windowHeight = height + 2000;
  ASSERT_EQ(ResolutionSetSettings(), 1);
  EXPECT_EQ(p->width, width);
  EXPECT_EQ(p->height, height);
}

TEST_F(ResolutionSettingsFile, TheVersionCheckRunsOnceInSevenDays)
{
  ResolutionOnlineServices services;
  services.versionCheck = CountingCheck;
  ResolutionSetOnlineServices(services);
  ResolutionSetDateSource(Today);
  struct Case
  {
    _EngMiscDate lastCheck;
    bool runs;
  };
  const Case cases[] = {
    {{2026, 12, 8}, false},  // six days ago
    {{2026, 12, 7}, true},   // seven days ago
    {{2026, 11, 30}, true},
    {{0, 0, 0}, true},       // never
    {{2026, 12, 14}, false},
    {{2031, 1, 1}, true},    // in the future: a wrong clock must not hold the check off for good
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.lastCheck.year << "-" << int(c.lastCheck.month) << "-" << int(c.lastCheck.day));
    ResolutionSettings r = ValidRecord();
    r.lastCheckDate = c.lastCheck;
    ResolutionGetFileName();
    TestWriteFile(ResolutionFile(), Bytes(r));
    g_checks = 0;
    EXPECT_FALSE(ResolutionDoWeeklyVersionCheck());
    EXPECT_EQ(g_checks, c.runs ? 1 : 0);
    ASSERT_EQ(ResolutionLoadSettings(), 1);
    const _EngMiscDate expected = c.runs ? g_today : c.lastCheck;
    EXPECT_EQ(ResolutionGetSettings()->lastCheckDate.year, expected.year);
    EXPECT_EQ(ResolutionGetSettings()->lastCheckDate.day, expected.day);
  }
  // The product number that has no weekly check never asks.
  ResolutionSetupValues noCheck = startup_test::GameSetup();
  noCheck.productNumber = RESOLUTION_NO_WEEKLY_CHECK;
  ResolutionSetup(noCheck);
  g_checks = 0;
  EXPECT_FALSE(ResolutionDoWeeklyVersionCheck());
  EXPECT_EQ(g_checks, 0);
}

TEST_F(ResolutionSettingsFile, EverythingRefusesBeforeTheSetUp)
{
  ResolutionSetup(ResolutionSetupValues());
  EXPECT_EQ(ResolutionLoadSettings(), 0);
  EXPECT_EQ(ResolutionSetSettings(), 0);
  EXPECT_EQ(ResolutionDoDialog(), 0);
  EXPECT_FALSE(ResolutionDoWeeklyVersionCheck());
  ResolutionSaveSettings();
  EXPECT_TRUE(TestLogContains("Module not setup"));
  EXPECT_FALSE(std::ifstream(ResolutionFile()).good());
}

namespace
{
int g_tests = 0;
ResolutionInternetTestResult g_outcome = RESOLUTION_INTERNET_FAILED;
ResolutionInternetTestResult InternetTest(char* message, int limit)
{
  ++g_tests;
  snprintf(message, size_t(limit), "No route to the test server");
  return g_outcome;
}
std::vector<std::string> g_boxTexts;
std::vector<int> g_answers;  // Yes (1) / No (0) in turn
int Box(int kind, const char* caption, const char* text)
{
  g_boxTexts.push_back(std::string(caption) + ": " + text);
  if (kind != 4 || g_answers.empty())
    return 0;
  int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}
}  // namespace

TEST_F(ResolutionSettingsFile, TheInternetTestRunsOncePerProgramVersion)
{
  EngProgram program;
  setenv(STARTUP_DIALOG_ENV, "auto", 1);
  EngMiscSetMessageBoxHandler(Box);
  ResolutionOnlineServices services;
  services.internetTest = InternetTest;
  ResolutionSetOnlineServices(services);

  // Failed, tried again, failed, declined: 0 is stored.
  g_tests = 0;
  g_outcome = RESOLUTION_INTERNET_FAILED;
  g_answers = {1, 0};
  g_boxTexts.clear();
  EXPECT_EQ(ResolutionDoDialog(), 1);
  EXPECT_EQ(g_tests, 2);
  EXPECT_EQ(TestReadFile(ResolutionFile())[312], 0);
  ASSERT_GE(g_boxTexts.size(), 2u);
  // What failed, its reason, and that the game goes on offline.
  EXPECT_EQ(g_boxTexts[1], "Internet Test Failed: The game could not reach its web service on the internet (No route "
                           "to the test server).\n\nWithout it the game goes on offline: everything works but the "
                           "online features (network games, world scores and the version check).");

  // Not offered again while the program version stays.
  EXPECT_EQ(ResolutionDoDialog(), 1);
  EXPECT_EQ(g_tests, 2);

  // Settings of another version: the test runs again, and this time it passes.
  ResolutionSettings* r = ResolutionGetSettings();
  r->programVersion = 2.3f;
  std::string bytes = TestReadFile(ResolutionFile());
  memcpy(bytes.data() + 4, &r->programVersion, 4);
  TestWriteFile(ResolutionFile(), bytes);
  g_outcome = RESOLUTION_INTERNET_PASSED;
  g_boxTexts.clear();
  EXPECT_EQ(ResolutionDoDialog(), 1);
  EXPECT_EQ(g_tests, 3);
  EXPECT_EQ(TestReadFile(ResolutionFile())[312], 1);
  EXPECT_EQ(g_boxTexts.back(), "Internet Test: Connection to the internet okay.");

  // A test that does not apply (no service yet) asks nothing and leaves the result "not done".
  ResolutionSetOnlineServices(ResolutionOnlineServices());
  std::remove(ResolutionFile().c_str());
  g_boxTexts.clear();
  EXPECT_EQ(ResolutionDoDialog(), 1);
  EXPECT_TRUE(g_boxTexts.empty());
  EXPECT_EQ((unsigned char)TestReadFile(ResolutionFile())[312], 255);

  EngMiscSetMessageBoxHandler(nullptr);
  unsetenv(STARTUP_DIALOG_ENV);
}

// A path where the settings cannot be saved (a folder in the way): no box waits for an answer at any
// save, and the player is told once in the session.
TEST_F(ResolutionSettingsFile, AnUnsavablePathIsToldOnceAndNeverWaitsOnABox)
{
  EngMiscSetMessageBoxHandler(Box);
  g_boxTexts.clear();
  SaveNoticesReset();
  SaveNoticesInstall();
  ResolutionGetFileName();
  std::filesystem::create_directories(ResolutionFile());
  for (int i = 0; i < 3; ++i)
    ResolutionSaveSettings();
  EXPECT_TRUE(g_boxTexts.empty());
  const std::string notice = SaveNoticesTake();
  EXPECT_NE(notice.find("Could not save Resolution.dat."), std::string::npos) << notice;
  EXPECT_EQ(SaveNoticesTake(), "");
  // Unattended, the waiting notice is logged, not shown.
  SaveNoticesReport("/elsewhere/Config.dat");
  SaveNoticesReport("/elsewhere/Config.dat");
  SaveNoticesShow(nullptr, true);
  EXPECT_TRUE(TestLogContains("Not shown (no one to answer): Could not save Config.dat."));
  EXPECT_EQ(SaveNoticesTake(), "");
  EngFileSetSaveFailedHandler(nullptr);
  EngMiscSetMessageBoxHandler(nullptr);
  std::filesystem::remove(ResolutionFile());
}
