// LogScreenShotTest.cpp - the log and system screens under a display in the game's skin: a log of
// 20,500 lines shows the truncation line first and the last 20,000 lines; "Copy all" puts the header and
// every line on the system clipboard (read back through SDL), "Copy selected" with nothing selected
// leaves it alone; the system screen offers "Change" only for a choice that differs from the display in
// use and "Aa" only for a mode with anti-aliasing. Screenshots stay in the build folder (MiniGameShots/).
#include "ScreensTestSupport.h"
#include "ScreensShotFixture.h"

#include "EngDeviceGL.h"
#include "EngDebug.h"
#include "LogScreen.h"
#include "StartupFixture.h"
#include "SystemScreen.h"
#include "Main.h"
#include "ZorvikSkin.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace
{
class LogScreenShot : public ScreensShotFixture
{
protected:
  void SetUp() override { SetUpScreens("ProgramTests"); }
  void RenderAndSave(const char* name)
  {
    program->RenderCB();
    Save(name, "MiniGameShots");
    Device()->SwapBuffers();
  }
  static std::string Clipboard()
  {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
  }
};
}  // namespace

TEST_F(LogScreenShot, ALongLogIsTruncatedAndCopiedWhole)
{
  // The game's own log file of 20,500 lines (one with a bar in it).
  TestClearLog();
  for (int i = 0; i < 20500; i++)
    DebugInfoFn("LogTest", i == 20499 ? "line %d | last" : "line %d", i);
  screens->GoToScreen(SCREEN_mLOG);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_mLOG);
  LogCC* log = dynamic_cast<LogCC*>(screens->GetController(SCREEN_mLOG));
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->GetNumLines(), 20001);
  EXPECT_STREQ(log->GetLine(0), "(Entries Truncated)");
  EXPECT_NE(std::string(log->GetLine(1)).find("LogTest > line "), std::string::npos) << log->GetLine(1);
  EXPECT_NE(std::string(log->GetLine(20000)).find("line 20499 > last"), std::string::npos);
  MWinButton* panel = log->Get(LogW::Log);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PanelGetNumEntries(), 20001);
  EXPECT_STREQ(panel->PanelGetEntryText(0), "(Entries Truncated)");
  EXPECT_EQ(panel->PanelGetNumSelected(), 0);
  // Shown from the top for the screenshot.
  panel->PanelSetScroll(0);
  RenderAndSave("LogTruncated");

  // Copy selected with nothing selected: the clipboard keeps what it held.
  ASSERT_EQ(SDL_SetClipboardText("held before"), 0);
  _MWinButtonCallbackInfo info{};
  log->ButtonsCallback(log->Get(LogW::CopySel), &info);
  EXPECT_EQ(Clipboard(), "held before");
  EXPECT_TRUE(mwin->IsPopupOn());
  mwin->PopupCloseIfOn();

  // Copy all: the header, then every line with a line feed.
  log->ButtonsCallback(log->Get(LogW::CopyAll), &info);
  const std::string copied = Clipboard();
  char header[96];
  snprintf(header, sizeof header, "Log entries for %s version %.3f [Linux, ", MainGetTitle(), double(MainGetVersion()));
  EXPECT_EQ(copied.rfind(header, 0), 0u) << copied.substr(0, 120);
  EXPECT_NE(copied.find("]\n\n(Entries Truncated)\n"), std::string::npos);
  EXPECT_NE(copied.find("line 20499 > last\n"), std::string::npos);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 2 + 20001);
  RenderAndSave("LogCopied");
}

namespace
{
int NoSamples(int*, int) { return 0; }
const EngResModeSource kModesWithoutAA = {startup_test::ListModes, startup_test::Desktop, NoSamples};
}  // namespace

TEST_F(LogScreenShot, TheSystemScreenOffersOnlyRealChanges)
{
  EngResModesSetSource(&startup_test::kTwoModes);
  screens->GoToScreen(SCREEN_mSYS);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_mSYS);
  SystemCC* system = dynamic_cast<SystemCC*>(screens->GetController(SCREEN_mSYS));
  ASSERT_NE(system, nullptr);
  MWinButton* mode = system->Get(SystemW::Mode);
  MWinButton* change = system->Get(SystemW::Change);
  MWinButton* aa = system->Get(SystemW::Aa);
  MWinButton* res = system->Get(SystemW::Res);
  ASSERT_TRUE(mode && change && aa && res);
  const int start = mode->ChoiceGetSel();
  EXPECT_FALSE(change->IsVisible());
  EXPECT_TRUE(aa->IsVisible());  // none, 2x, 4x, 8x
  EXPECT_EQ(res->IsVisible(), start == 0);

  // The other display mode is a change; going back to the first is none.
  mode->ChoiceSetSelNoCallback(1 - start);
  system->UpdateButtons();
  EXPECT_TRUE(change->IsVisible());
  EXPECT_EQ(res->IsVisible(), start == 1);
  RenderAndSave("SystemChanged");
  mode->ChoiceSetSelNoCallback(start);
  system->UpdateButtons();
  EXPECT_FALSE(change->IsVisible());

  // Another anti-aliasing level is a change too.
  aa->ListSetPosNoCallback(2);
  _MWinButtonCallbackInfo info{};
  system->ButtonsCallback(aa, &info);
  EXPECT_EQ(system->GetChosenAA(), 2);
  EXPECT_TRUE(change->IsVisible());

  // A display without multisampling: "Aa" goes.
  EngResModesSetSource(&kModesWithoutAA);
  screens->GoToScreen(SCREEN_STAR);
  screens->GoToScreen(SCREEN_mSYS);
  system = dynamic_cast<SystemCC*>(screens->GetController(SCREEN_mSYS));
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(system->Get(SystemW::Aa)->IsVisible());
  EXPECT_EQ(system->GetChosenAA(), 0);
  EXPECT_FALSE(system->Get(SystemW::Change)->IsVisible());
  EngResModesSetSource(nullptr);
}
