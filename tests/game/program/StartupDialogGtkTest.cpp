// The start-up settings dialog on GTK under a display: its controls, PLAY, the close box, and the
// C number format kept under a German locale.
#include "StartupFixture.h"

#include "EngGtk.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "StartupDialog.h"
#include "StartupDialogView.h"

#include <clocale>
#include <csignal>
#include <lodepng.h>
#include "EngMiscSystem.h"
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sys/wait.h>
#include <vector>

namespace
{
// Everything the dialog shows, as the player sees it, captured while it is on screen.
struct Seen
{
  int missing = 0;           // controls the dialog lacks
  bool modesSensitive = true, playSensitive = false, soundVisible = false;
  int modeItems = -1;
  std::string play, cursorType, mouseSyncLabel, version;
  std::string shot;
  bool shotSaved = false;
};

void SeeAndPressPlay(void* data)
{
  Seen* seen = static_cast<Seen*>(data);
  const int controls[] = {STARTUP_PLAY, STARTUP_FULL_SCREEN, STARTUP_WINDOWED, STARTUP_MODES, STARTUP_ANTI_ALIASING,
                          STARTUP_VERTICAL_SYNC, STARTUP_MOUSE_SYNC, STARTUP_CURSOR_TYPE, STARTUP_SOUND,
                          STARTUP_TABLE_TEXTURES, STARTUP_ROOM_TEXTURES, STARTUP_ANTI_ALIASING_HELP,
                          STARTUP_VERTICAL_SYNC_HELP, STARTUP_MOUSE_SYNC_HELP, STARTUP_CURSOR_TYPE_HELP,
                          STARTUP_VERSION, STARTUP_CHECK_VERSION, STARTUP_HOME_PAGE, STARTUP_FORUMS,
                          STARTUP_VIDEO_GROUP, STARTUP_OTHER_GROUP, STARTUP_NOTE, STARTUP_BANNER, STARTUP_FLAG_FIRST,
                          STARTUP_FLAG_LAST};
  for (int control : controls)
    seen->missing += !StartupDialogViewGet(control, nullptr, nullptr, nullptr, nullptr);
  StartupDialogViewGet(STARTUP_PLAY, nullptr, &seen->playSensitive, &seen->play, nullptr);
  StartupDialogViewGet(STARTUP_CURSOR_TYPE, nullptr, nullptr, &seen->cursorType, nullptr);
  StartupDialogViewGet(STARTUP_MOUSE_SYNC_LABEL, nullptr, nullptr, &seen->mouseSyncLabel, nullptr);
  StartupDialogViewGet(STARTUP_VERSION, nullptr, nullptr, &seen->version, nullptr);
  StartupDialogViewGet(STARTUP_SOUND, &seen->soundVisible, nullptr, nullptr, nullptr);
  seen->shot = TestMakeTempDir("dialog") + "/Dialog.png";
  seen->shotSaved = StartupDialogViewSaveScreenshot(seen->shot.c_str());
  // The player picks a window: the mode list empties and greys out. Then a vertical sync, then PLAY.
  StartupDialogViewPress(STARTUP_WINDOWED);
  StartupDialogViewGet(STARTUP_MODES, nullptr, &seen->modesSensitive, nullptr, &seen->modeItems);
  StartupDialogViewChoose(STARTUP_VERTICAL_SYNC, 2);
  StartupDialogViewPress(STARTUP_PLAY);
}

void Close(void*) { StartupDialogViewClose(); }
// The game is asked to end while the player reads a help box over the dialog: both modal loops end.
void TerminateDuringHelp(void*)
{
  raise(SIGTERM);
  StartupDialogViewPress(STARTUP_ANTI_ALIASING_HELP);
}
void PressEscape(void*) { StartupDialogViewEscape(); }

int g_messageBoxes = 0;
int CountMessageBox(int, const char*, const char*)
{
  ++g_messageBoxes;
  return 0;
}
}  // namespace

class StartupDialogGtk : public StartupFixture
{
protected:
  // GTK reads the locale once, when it starts: the first dialog of this process meets a German one.
  static void SetUpTestSuite()
  {
    if (!TestHaveDisplay())
      return;
    for (Saved& v : Environment())
    {
      const char* value = getenv(v.name);
      v.had = value != nullptr;
      v.value = value ? value : "";
    }
    std::string locales = TestMakeTempDir("locales");
    std::string command = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (system(command.c_str()) == 0)
      setenv("LOCPATH", locales.c_str(), 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
  }
  static void TearDownTestSuite()
  {
    if (!TestHaveDisplay())
      return;
    for (const Saved& v : Environment())
    {
      if (v.had)
        setenv(v.name, v.value.c_str(), 1);
      else
        unsetenv(v.name);
    }
  }
  // The locale variables as they were before this suite.
  struct Saved
  {
    const char* name;
    bool had;
    std::string value;
  };
  static std::vector<Saved>& Environment()
  {
    static std::vector<Saved> saved = {{"LC_ALL", false, ""}, {"LANG", false, ""}, {"LOCPATH", false, ""}};
    return saved;
  }
  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    StartupFixture::SetUp();
    unsetenv(STARTUP_DIALOG_ENV);
    ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0));
    ASSERT_TRUE(EngLanguagesInitAddCommonTextsPath());
    ASSERT_TRUE(EngLanguagesInitFinished());
    EngMiscSetMessageBoxHandler(CountMessageBox);
    g_messageBoxes = 0;
  }
  void TearDown() override
  {
    StartupDialogSetShownHook(nullptr, nullptr);
    EngMiscSetMessageBoxHandler(nullptr);
    EngLanguagesExit();
    StartupFixture::TearDown();
  }
};

TEST_F(StartupDialogGtk, PlayStoresTheChoicesAndTheNumbersKeepTheirFullStop)
{
  // A program that takes the environment's locale here writes 2.5 as "2,5" (checked in a child, so this
  // process keeps its own): the check below then proves the dialog left the numbers alone.
  pid_t child = fork();
  if (child == 0)
  {
    setlocale(LC_ALL, "");
    char text[16];
    snprintf(text, sizeof(text), "%.1f", 2.5);
    _exit(strcmp(text, "2,5") == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the German locale is missing: the check proves less";

  EngProgram program;
  Seen seen;
  StartupDialogSetShownHook(SeeAndPressPlay, &seen);
  EXPECT_EQ(ResolutionDoDialog(), 1);

  EXPECT_EQ(seen.missing, 0);
  EXPECT_TRUE(seen.playSensitive);
  EXPECT_EQ(seen.play, "PLAY");
  EXPECT_EQ(seen.cursorType, "System");
  EXPECT_EQ(seen.mouseSyncLabel, "Mouse Synchronisation");  // the language file's text
  EXPECT_EQ(seen.version, "Version 3.00");
  EXPECT_TRUE(seen.soundVisible);
  EXPECT_FALSE(seen.modesSensitive);
  EXPECT_EQ(seen.modeItems, 0);
  // The banner is drawn at the top: its night-blue sky, not the dialog's grey.
  ASSERT_TRUE(seen.shotSaved);
  unsigned char* rgba = nullptr;
  unsigned width = 0, height = 0;
  ASSERT_EQ(lodepng_decode32_file(&rgba, &width, &height, seen.shot.c_str()), 0u);
  int blue = 0;
  for (unsigned y = 0; y < height / 4; ++y)
    for (unsigned x = 0; x < width; ++x)
    {
      const unsigned char* p = rgba + (size_t(y) * width + x) * 4;
      blue += p[2] > p[0] + 40 && p[2] < 160;
    }
  free(rgba);
  EXPECT_GT(blue, 5000);
  if (const char* keep = getenv("ZORVIK_KEEP_TEST_FILES"))
    printf("dialog picture: %s (%s)\n", seen.shot.c_str(), keep);

  std::string file = TestReadFile(ResolutionFile());
  ASSERT_EQ(file.size(), 424u);
  EXPECT_EQ(file[20], 1);   // windowed
  EXPECT_EQ(file[360], 2);  // the window's vertical sync: off
  EXPECT_EQ(g_messageBoxes, 0);    // no internet test to run yet: no boxes

  char number[16];
  snprintf(number, sizeof(number), "%.1f", 2.5);
  EXPECT_STREQ(number, "2.5");
  EXPECT_EQ(std::string(setlocale(LC_NUMERIC, nullptr)), "C");
  EXPECT_EQ(atof("2.5"), 2.5);
}

TEST_F(StartupDialogGtk, TheCloseBoxAndEscapeEndTheDialogWithoutPlaying)
{
  EngProgram program;
  struct Case
  {
    const char* name;
    void (*hook)(void*);
  };
  for (Case c : {Case{"close box", Close}, Case{"Escape", PressEscape}})
  {
    SCOPED_TRACE(c.name);
    StartupDialogSetShownHook(c.hook, nullptr);
    EXPECT_EQ(ResolutionDoDialog(), -1);
    EXPECT_FALSE(std::ifstream(ResolutionFile()).good());
    EXPECT_EQ(g_messageBoxes, 0);
    EXPECT_EQ(EngGtkCountWindows(), 0);  // nothing of the dialog is left
  }
}

TEST_F(StartupDialogGtk, ASignalToEndTheGameClosesTheDialog)
{
  // The engine's handlers (installed by Init, before the game's start-up runs the dialog) only raise a
  // flag; the dialog must read it. A dialog that did not would hang here: the alarm ends the test then.
  struct sigaction before[2];
  sigaction(SIGINT, nullptr, &before[0]);
  sigaction(SIGTERM, nullptr, &before[1]);
  EngProgram program;
  ASSERT_EQ(program.Init(nullptr, ""), 1);
  StartupDialogSetShownHook(TerminateDuringHelp, nullptr);
  alarm(60);
  EXPECT_EQ(ResolutionDoDialog(), -1);
  alarm(0);
  EXPECT_TRUE(EngMainQuitSignalled());
  EXPECT_FALSE(std::ifstream(ResolutionFile()).good());
  EXPECT_EQ(EngGtkCountWindows(), 0);
  sigaction(SIGINT, &before[0], nullptr);
  sigaction(SIGTERM, &before[1], nullptr);
}
