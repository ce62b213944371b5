// The browser hand-off (with a stand-in for the desktop's opener) and the clipboard.
#include "EngClipboard.h"
#include "EngGoOnline.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngWindow.h"

#include "StubGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
// Puts a stand-in xdg-open first on PATH that appends each address it is given to a file.
class FakeOpener : public testing::Test
{
protected:
  void SetUp() override
  {
    bin = TestMakeTempDir("fakebin");
    record = bin + "/opened.txt";
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n";
    TestWriteFile(bin + "/xdg-open", script);
    chmod((bin + "/xdg-open").c_str(), 0755);
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    savedWindowed = EngScreenWindowed;
    EngScreenWindowed = 1;
    TestClearLog();
  }
  void TearDown() override
  {
    setenv("PATH", savedPath.c_str(), 1);
    EngScreenWindowed = savedWindowed;
    VariousSetToolkit(nullptr);
  }
  // What the opener was given: the game does not wait for it, so this waits (up to 10 s) until the
  // record holds as many lines as expected.
  std::string Opened(int lines = -1) const
  {
    for (int i = 0; i < 1000; ++i)
    {
      std::string text = fs::exists(record) ? TestReadFile(record) : "";
      if (lines < 0 || std::count(text.begin(), text.end(), '\n') >= lines)
        return text;
      usleep(10000);
    }
    return fs::exists(record) ? TestReadFile(record) : "";
  }

  std::string bin, record, savedPath;
  char savedWindowed = 1;
};

void (*g_done)(int) = nullptr;
std::string g_question, g_flashed;
bool Ask(MWin*, const char* question, void (*done)(int))
{
  g_question = question;
  g_done = done;
  return true;
}
void Flash(MWin*, const char* text) { g_flashed = text; }
MWin* const kRoot = reinterpret_cast<MWin*>(0x10);
}  // namespace

TEST_F(FakeOpener, OnlyWebAddressesAreOpened)
{
  struct Case
  {
    const char* address;
    bool web;
  } cases[] = {{"https://example.org/page?a=1", true}, {"HTTP://example.org", true}, {"http://", false},
               {"file:///etc/passwd", false},         {"javascript:alert(1)", false}, {"-x", false},
               {"https://a b", false},                {"ftp://host/file", false},     {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(VariousIsWebAddress(c.address), c.web) << c.address;

  VariousGoOnlineNow("file:///etc/passwd");
  EXPECT_TRUE(TestLogContains("Not a web address <file:///etc/passwd>"));
  VariousGoOnlineNow("");
  EXPECT_TRUE(TestLogContains("No url"));
  VariousGoOnlineNow("https://example.org/a;b$(c)");
  EXPECT_EQ(Opened(1), "https://example.org/a;b$(c)\n");
}

TEST_F(FakeOpener, GoOnlineAsksWhenTheModeSaysSo)
{
  // Windowed, no question, no exit: opened at once.
  VariousGoOnline(nullptr, nullptr, "https://example.org/1", 1, 0, 1, 0);
  EXPECT_EQ(Opened(1), "https://example.org/1\n");

  // With a toolkit the question comes first; Cancel opens nothing, OK opens and flashes.
  EngGoOnlineToolkit toolkit = {Ask, Flash};
  VariousSetToolkit(&toolkit);
  g_flashed.clear();
  VariousGoOnline(kRoot, nullptr, "https://example.org/2", 0, 1, 0, 0);
  EXPECT_EQ(g_question, "Go Online ?");
  ASSERT_NE(g_done, nullptr);
  g_done(0);
  EXPECT_EQ(Opened(), "https://example.org/1\n");
  g_done(1);
  EXPECT_EQ(Opened(2), "https://example.org/1\nhttps://example.org/2\n");
  EXPECT_EQ(g_flashed, "Opening browser...");

  VariousGoOnline(kRoot, "Visit?", "https://example.org/3", 0, 1, 0, 0);
  EXPECT_EQ(g_question, "Visit?");

  TestClearLog();
  VariousGoOnline(nullptr, nullptr, ("https://example.org/" + std::string(500, 'p')).c_str(), 0, 0, 0, 0);
  EXPECT_TRUE(TestLogContains("Path too long"));

  EngSettingsSet(ENG_SETTING_WEB_SITE, "https://site.example/");
  VariousGoToWebsitePage(nullptr, nullptr, "/help/index.html", 0, 0, 0, 0);
  VariousGoToWebsitePage(nullptr, nullptr, nullptr, 0, 0, 0, 0);
  EngSettingsSet(ENG_SETTING_WEB_SITE, nullptr);
  // The openers run side by side now: either may write first.
  const std::string opened = Opened(4);
  EXPECT_NE(opened.find("https://site.example/help/index.html\n"), std::string::npos);
  EXPECT_NE(opened.find("https://site.example\n"), std::string::npos);
}

TEST_F(FakeOpener, ExitFirstOpensAfterTheProgramEnds)
{
  StubGame::Reset();
  ASSERT_EQ(EngMainCreateMainProgram(nullptr, ""), 1);
  EngProgram* program = EngMainGetProgram();
  ASSERT_NE(program, nullptr);
  VariousGoOnline(nullptr, nullptr, "https://example.org/after", 0, 0, 0, 1);
  EXPECT_TRUE(program->IsQuitting());
  EXPECT_EQ(Opened(), "");
  EngMainDestroyMainProgram();
  EXPECT_EQ(Opened(1), "https://example.org/after\n");
}

// An opener that runs until it is told to end (a browser started in the foreground, as xdg-open does
// without a desktop of its own) does not hold the game: the call returns while it still runs.
TEST_F(FakeOpener, OpeningDoesNotWaitForTheBrowser)
{
  const std::string release = bin + "/release";
  TestWriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\nn=0\nwhile [ ! -f '" +
                                       release + "' ]; do sleep 0.01; n=$((n+1)); [ $n -ge 500 ] && echo gave-up >> '" +
                                       record + "' && exit 1; done\n");
  chmod((bin + "/xdg-open").c_str(), 0755);
  VariousGoOnlineNow("https://example.org/long");
  TestWriteFile(release, "");  // ends the browser only once the call has come back
  EXPECT_EQ(Opened(1), "https://example.org/long\n");
}

namespace
{
// Copies and pastes through the clipboard while the window exists.
struct ClipboardProgram : EngProgram
{
  static inline bool copied = false, pasted = false, pastedSmall = false;
  static inline std::string text, small;
  bool TickCB() override
  {
    copied = VariousCopyClipboardFromString("Caf\xe9 \x80 0123456789012345678901234567890");
    char buffer[64] = {}, tiny[10] = {};
    pasted = VariousPasteClipboardToString(buffer, sizeof(buffer));
    text = buffer;
    pastedSmall = VariousPasteClipboardToString(tiny, sizeof(tiny));
    small = tiny;
    SetQuitFlag();
    return true;
  }
};
}  // namespace

TEST(Clipboard, CopyAndPasteInNarrowText)
{
  TestClearLog();
  EXPECT_FALSE(VariousCopyClipboardFromString(nullptr));
  EXPECT_TRUE(TestLogContains("Invalid parameters"));
  char buffer[4];
  EXPECT_FALSE(VariousPasteClipboardToString(buffer, 1));
  EXPECT_FALSE(VariousCopyClipboardFromString("no window yet"));
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  StubGame::Reset();
  StubGame::factory = []() -> EngProgram* { return new ClipboardProgram(); };
  EXPECT_EQ(EngWinMain(""), 0);
  EXPECT_TRUE(ClipboardProgram::copied);
  EXPECT_TRUE(ClipboardProgram::pasted);
  EXPECT_EQ(ClipboardProgram::text, "Caf\xe9 \x80 0123456789012345678901234567890");
  EXPECT_TRUE(ClipboardProgram::pastedSmall);
  EXPECT_EQ(ClipboardProgram::small, "Caf\xe9 \x80 01");
}
