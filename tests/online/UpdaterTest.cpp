// The version check and the installer download against the loopback web service.
#include "Updater.h"

#include "CurlInterface.h"
#include "EngDate.h"
#include "EngFile.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"
#include "EngSettings.h"
#include "SWin.h"
#include "TestSupport.h"
#include "TestWebService.h"
#include "WebService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Drives the updater against a web service on the loopback address and checks what it returns,
// what it tells the user and which files it leaves. SetUp empties the desktop folder, the recorded
// boxes and the window hook, so a test does not depend on the one before. Message boxes go to
// RecordBox, and windows go to the hook a test installs, which presses a button or cancels. These
// callbacks get no pointer to the fixture, so they share g_boxes and g_press with the tests as
// globals.
struct Box
{
  int kind;
  std::string caption, text;
};
std::vector<Box> g_boxes;

// Stores the box and answers 1 whatever its kind. Null strings become empty ones, as a std::string
// must not be built from null.
int RecordBox(int kind, const char* caption, const char* text)
{
  g_boxes.push_back({kind, caption ? caption : "", text ? text : ""});
  return 1;
}

// Presses the push button with this text in the open window.
const char* g_press = nullptr;
// Compares the whole button text, and returns after the first match, so one call presses at most
// one button. With no window or no g_press it does nothing.
void Press(SWin* window)
{
  if (!window || !g_press)
    return;
  for (int i = 0; i < window->GetNumControls(); i++)
  {
    char text[64] = "";
    if (window->GetButtonText(i, text, sizeof text) && strcmp(text, g_press) == 0)
    {
      window->ControlActivated(i, 0);
      return;
    }
  }
}

// Calls the cancel callback directly, so unlike Press it depends on no button text.
void CancelAtOnce(SWin* window)
{
  UpdaterCancelDownloadCB(window, nullptr);
}

struct UpdaterTest : testing::Test
{
  static void SetUpTestSuite()
  {
    CurlInterface_InitCurl();
    // Set before the first SetUp, which asks for the folder paths.
    PrefFolderSetFolderName("UpdaterTests");
  }
  void SetUp() override
  {
    g_boxes.clear();
    g_press = nullptr;
    EngMiscSetMessageBoxHandler(RecordBox);
    UpdaterSetWindowHook(nullptr);
    desktop = PrefFolderGetDesktopFolder();
    std::filesystem::create_directories(desktop);
    // A file left by an earlier test would change the name the next download gets and the lists
    // that DesktopFiles returns.
    for (const auto& entry : std::filesystem::directory_iterator(desktop))
      std::filesystem::remove(entry.path());
    part = PrefFolderGetMainFolderWithFileAppended("Download.part");
    // 3000 bytes is enough to be accepted as an installer; a file of 2046 bytes is refused further
    // down.
    installer = std::string(3000, 'i');
    service.AddFile("/f/Setup_1.exe", installer);
  }
  void TearDown() override
  {
    EngMiscSetMessageBoxHandler(nullptr);
    UpdaterSetWindowHook(nullptr);
  }
  std::vector<std::string> DesktopFiles()
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(desktop))
      names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TestWebService service;
  std::string desktop, part, installer;
};

TEST_F(UpdaterTest, RequestNamesThisPlatformAndReplyGivesTheLink)
{
  ASSERT_TRUE(UpdaterSetupUrl(UPDATER_PROGRAM_ID, 3));
  EXPECT_EQ(std::string(UpdaterGetUrl()),
            service.Url("/cgi-bin/common/updater/CheckVersionV2.cgi?platform=Linux&program=Zorvik&version=3.000"));
  EXPECT_FALSE(UpdaterSetupUrl("Other", 3));
  EXPECT_TRUE(TestLogContains("Unknown program name"));

  const std::string path = WebServiceScript(WEB_SCRIPT_CHECK_VERSION).path;
  struct
  {
    // The body to serve, then the expected result, the start of the reply text and the link. Only
    // the start is compared, so text after it goes unchecked. The 260 character link is not taken,
    // and its "#DL:<" stays in the text.
    std::string reply;
    bool ok;
    const char* shown;
    const char* link;
  } cases[] = {
      {"Zorvik is out of date.#DL:<http://h/f/Setup_1.exe>", true, "Zorvik is out of date.", "http://h/f/Setup_1.exe"},
      {"Zorvik is out of date.#DL:<h:/x>", true, "Zorvik is out of date.", ""},  // ten characters: no link
      {"Old.#DL:<" + std::string(260, 'x') + ">", true, "Old.#DL:<", ""},
      {" X no such program", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reply);
    TestHttpReply reply;
    reply.body = c.reply;
    service.SetReply(path, reply);
    ASSERT_TRUE(UpdaterSetupUrl(UPDATER_PROGRAM_ID, 2.5f));
    // Without this the link from the first case could still be there when the second expects none.
    UpdaterStartDownload("");  // clears the link (refused: no name)
    EXPECT_EQ(UpdaterReadURL(UpdaterGetUrl(), false), c.ok);
    if (c.ok)
    {
      EXPECT_EQ(std::string(UpdaterGetReply()).substr(0, strlen(c.shown)), c.shown);
      EXPECT_STREQ(UpdaterGetLink(), c.link);
    }
    else
      EXPECT_STREQ(UpdaterGetErrorText(), "Error returned from the URL");
  }
  // The last request came from the loop, so 2.5 must be sent with three decimals, as 3 was above.
  EXPECT_EQ(service.Calls().back().text, "platform=Linux&program=Zorvik&version=2.500");
}

TEST_F(UpdaterTest, DownloadLandsInTheDesktopFolderUnderASafeName)
{
  std::string link = service.Url("/f/Setup_1.exe");
  ASSERT_TRUE(UpdaterStartDownload(link.c_str()));
  EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"Setup_1.exe"});
  EXPECT_EQ(TestReadFile(desktop + "/Setup_1.exe"), installer);
  EXPECT_FALSE(EngFileExists(part.c_str(), 0));
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_EQ(g_boxes.back().caption, "Download Complete");
  EXPECT_NE(g_boxes.back().text.find("Setup_1.exe"), std::string::npos);

  // The second one gets the other name, replacing an older second one; the first is kept.
  service.AddFile("/f/Setup_1.exe", std::string(2500, 'n'));
  // The first of these calls creates the "Latest_" file and the second must replace it, so two
  // files remain, not three.
  ASSERT_TRUE(UpdaterStartDownload(link.c_str()));
  ASSERT_TRUE(UpdaterStartDownload(link.c_str()));
  EXPECT_EQ(DesktopFiles(), (std::vector<std::string>{"Latest_Setup_1.exe", "Setup_1.exe"}));
  EXPECT_EQ(TestReadFile(desktop + "/Setup_1.exe"), installer);
  EXPECT_EQ(TestReadFile(desktop + "/Latest_Setup_1.exe"), std::string(2500, 'n'));

  // A name holding a path, a query or odd characters keeps only a safe base name.
  service.AddFile("/f/a\\..\\b\\Setup_2.exe", installer);
  ASSERT_TRUE(UpdaterStartDownload(service.Url("/f/a\\..\\b\\Setup_2.exe").c_str()));
  EXPECT_STREQ(UpdaterGetFileName(), "Setup_2.exe");
  service.AddFile("/f/..%2F..%2Fevil.sh", installer);
  // The query goes first, or the slash in "?x=/y" would make the name "y". What follows the last
  // slash is "..%2F..%2Fevil.sh"; each percent sign becomes an underscore, nothing is decoded, and
  // the leading dots are dropped.
  ASSERT_TRUE(UpdaterStartDownload(service.Url("/f/..%2F..%2Fevil.sh?x=/y").c_str()));
  EXPECT_STREQ(UpdaterGetFileName(), "_2F.._2Fevil.sh");
  EXPECT_TRUE(EngFileExists((desktop + "/_2F.._2Fevil.sh").c_str(), 0));

  char name[64];
  struct
  {
    // Leading dots go, so ".." leaves nothing. A link with no slash, or with nothing after the
    // last one, gives an empty name. A space becomes an underscore and the part from "#" is cut.
    const char* link;
    const char* name;
  } names[] = {{"http://h/f/.hidden", "hidden"}, {"http://h/f/..", ""}, {"nolink", ""}, {"http://h/f/", ""},
               {"http://h/f/Setup 1.exe#top", "Setup_1.exe"}};
  for (const auto& n : names)
  {
    UpdaterSafeFileName(n.link, name, sizeof name);
    EXPECT_STREQ(name, n.name) << n.link;
  }
  g_boxes.clear();
  // An empty name refuses the download with a message box.
  EXPECT_FALSE(UpdaterStartDownload("http://h/f/.."));
  EXPECT_EQ(g_boxes.back().text, "Internal Error 3.");
}

TEST_F(UpdaterTest, FailedSmallOrCancelledDownloadsLeaveNothing)
{
  service.AddFile("/f/Small.exe", std::string(2046, 's'));
  service.AddFile("/f/Big.exe", std::string(4 * 1024 * 1024, 'b'));
  // Three ways to fail: a file that is too small, a path the service does not have, and a port
  // where nothing listens.
  const std::vector<std::string> links = {service.Url("/f/Small.exe"), service.Url("/f/Missing.exe"),
                                          "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/f/A.exe"};
  for (const std::string& link : links)
  {
    SCOPED_TRACE(link);
    g_boxes.clear();
    EXPECT_FALSE(UpdaterStartDownload(link.c_str()));
    EXPECT_EQ(g_boxes.back().text, "The download was not completed.");
  }
  // The user sees the same text for all three links, so only the log tells that the size check
  // ran.
  EXPECT_TRUE(TestLogContains("Part file is too small"));

  // A transfer cut short.
  TestHttpReply cut;
  cut.body = std::string(5000, 'c');
  // The 3000 bytes that arrive are more than the 2500 accepted in the test above, so the size
  // check alone would let this through; the broken transfer itself must be noticed.
  cut.cutAfterBytes = 3000;
  service.SetReply("/f/Cut.exe", cut);
  EXPECT_FALSE(UpdaterStartDownload(service.Url("/f/Cut.exe").c_str()));
  EXPECT_TRUE(DesktopFiles().empty());
  EXPECT_FALSE(EngFileExists(part.c_str(), 0));

  // The service holds Big.exe whole, so only the cancel can make this download fail.
  UpdaterSetWindowHook(CancelAtOnce);
  EXPECT_FALSE(UpdaterStartDownload(service.Url("/f/Big.exe").c_str()));
  EXPECT_TRUE(DesktopFiles().empty());
  EXPECT_FALSE(EngFileExists(part.c_str(), 0));
}

TEST_F(UpdaterTest, CheckOffersTheDownloadWhenOutOfDate)
{
  // Up to date: nothing offered.
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 3));
  EXPECT_EQ(service.Calls().back().text, "platform=Linux&program=Zorvik&version=3.000");
  // Nothing listens on this port, so both the version check and the internet test must fail.
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, ("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())).c_str());
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 3));
  char text[64];
  EXPECT_FALSE(UpdaterInternetTest(text, sizeof text));
  EXPECT_STREQ(text, "Could not read result from the URL");
  // The checks below need the setting to point at the running service again.
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, service.Url().c_str());
  // A service that never answers: the check gives up after its time-out.
  TestHttpReply never;
  never.neverAnswer = true;
  service.SetReply(WebServiceScript(WEB_SCRIPT_CHECK_VERSION).path, never);
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 3));
  EXPECT_STREQ(UpdaterGetErrorText(), "Could not read result from the URL");
  service.ClearReply(WebServiceScript(WEB_SCRIPT_CHECK_VERSION).path);
  EXPECT_TRUE(UpdaterInternetTest(text, sizeof text));
  EXPECT_STREQ(text, "Internet Test Ok");

  // The skip leaves the test here; the checks above need no display and have already run.
  if (!TestHaveDisplay())
    GTEST_SKIP() << "the offer is made in a desktop window";
  service.SetVersionReply("Zorvik 2.000 is out of date.\nVersion 3.000 is here.#DL:<" + service.Url("/f/Setup_1.exe") +
                          ">");
  // Press reads g_press at each call, so changing the word is enough to choose another button.
  UpdaterSetWindowHook(Press);
  g_press = "Close";
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 2));
  EXPECT_TRUE(DesktopFiles().empty());
  g_press = "Download";
  EXPECT_TRUE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 2));
  EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"Setup_1.exe"});
  // Close after a download is still Close.
  g_press = "Close";
  // The run before returned true, so a result kept from it would show here.
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 2));
  EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"Setup_1.exe"});
  // Cancel in the progress window.
  g_press = "Download";
  // The offer window gets "Download" first. The progress window is told apart by its two controls,
  // and there the word changes to "Cancel" before the press.
  UpdaterSetWindowHook([](SWin* window) {
    if (window && window->GetNumControls() == 2)
      g_press = "Cancel";
    Press(window);
  });
  EXPECT_FALSE(UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, 2));
  // The one file is from the earlier download; a cancelled one must not add a "Latest_" file
  // beside it.
  EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"Setup_1.exe"});
  EXPECT_FALSE(EngFileExists(part.c_str(), 0));
}

TEST_F(UpdaterTest, WeeklyCheckRunsWhenAWeekHasPassed)
{
  _EngMiscDate today, last;
  EngMiscGetTodaysDate(&today);
  last = today;
  UpdaterStepBackDays(&last, 6);
  service.ClearCalls();
  // The result is false whether or not a check ran, as version 3 is up to date, so the count of
  // requests is what tells.
  EXPECT_FALSE(UpdaterWeeklyCheck(&last, UPDATER_PROGRAM_ID, 3));
  EXPECT_TRUE(service.Calls().empty());
  // Starts from today again, or the seven days would add to the six and make thirteen.
  last = today;
  UpdaterStepBackDays(&last, 7);
  EXPECT_FALSE(UpdaterWeeklyCheck(&last, UPDATER_PROGRAM_ID, 3));
  EXPECT_EQ(service.Calls().size(), 1u);
  // A check that ran moves the caller's date to today, even with nothing to offer.
  EXPECT_EQ(last.year, today.year);
  EXPECT_EQ(last.month, today.month);
  EXPECT_EQ(last.day, today.day);
  EXPECT_FALSE(UpdaterWeeklyCheck(nullptr, UPDATER_PROGRAM_ID, 3));

  // Five days back from 5 March is 29 February, as 2024 is a leap year, and two more give the
  // 27th.
  _EngMiscDate d{2024, 3, 5};
  UpdaterStepBackDays(&d, 7);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 27);
  _EngMiscDate e{2100, 3, 1};
  UpdaterStepBackDays(&e, 1);
  EXPECT_EQ(e.day, 28);  // 2100 is no leap year
  // Three days back is 31 December of the year before, and four more give the 27th.
  _EngMiscDate f{2027, 1, 3};
  UpdaterStepBackDays(&f, 7);
  EXPECT_EQ(f.year, 2026);
  EXPECT_EQ(f.month, 12);
  EXPECT_EQ(f.day, 27);
}
}  // namespace
