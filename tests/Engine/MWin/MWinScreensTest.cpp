// MWinScreensTest.cpp - the screen stack and the screen switcher with their controllers: call order, the
// way back, unknown screens, popups closed by a change, starting and stopping the root, and screen
// changes made from inside a button's press (mouse, key, queued and controller paths) run under the
// address sanitizer.
#include "MWinTestSupport.h"

#include "EngMemory.h"
#include "EngScreens.h"

namespace
{
constexpr EngUInt32 kA = EngFourCC("AAAA"), kB = EngFourCC("BBBB"), kC = EngFourCC("CCCC");

class TestScreens : public MWinScreens
{
public:
  TestScreens(MWin* mwin, std::vector<std::string>* log_) : MWinScreens(mwin, 0), log(log_) {}
  char CreateAllScreens() override
  {
    log->push_back("all");
    for (TestController* c : controllers)
      AddScreen(EngFourCC(c->name == "A" ? "AAAA" : c->name == "B" ? "BBBB" : "CCCC"), c);
    return 1;
  }
  void PreChanging() override { log->push_back("prechanging"); }
  void PostChanging(EngUInt32 current) override { log->push_back(std::string("postchanging ") + EngIDToString(current)); }
  std::vector<TestController*> controllers;
  std::vector<std::string>* log;
};

class MWinScreensTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    screens = std::make_unique<TestScreens>(mwin.get(), &log);
    for (auto* c : {&a, &b, &c})
    {
      c->buttons = {{"Go", 100, 100, 60, 20}};
      c->SetScreens(screens.get());
      screens->controllers.push_back(c);
    }
    ASSERT_TRUE(screens->SetupAllScreens());
    screens->StartScreen(kA, -1);
    log.clear();
    TestClearLog();
  }
  void TearDown() override
  {
    screens.reset();
    MWinTest::TearDown();
  }
  // The names of the collections on the desktop.
  std::vector<std::string> Collections() const
  {
    std::vector<std::string> ids;
    for (MWinCollection* c : mwin->GetDesktop()->GetCollections())
      ids.push_back(c->GetID());
    return ids;
  }
  std::vector<std::string> log;
  TestController a{"A", &log}, b{"B", &log}, c{"C", &log};
  std::unique_ptr<TestScreens> screens;
};
}  // namespace

TEST_F(MWinScreensTest, EnteringAScreenBuildsItAndDrawsItsPassesInOrder)
{
  screens->End(-1);
  log.clear();
  mwin->Startup();
  screens->Start(-1, 0, 0);
  const std::vector<std::string> entered = {"prechanging", "create A", "starting A", "postchanging AAAA"};
  EXPECT_EQ(log, entered);
  EXPECT_EQ(a.collectionsSeen, 0);
  log.clear();
  for (int pass = 0; pass < 3; ++pass)
    screens->Render(pass);
  EXPECT_EQ(log, (std::vector<std::string>{"render A 0", "render A 1", "render A 2"}));
  // Started while the root was on: ending leaves it on, and the screens draw nothing.
  log.clear();
  screens->End(-1);
  EXPECT_TRUE(mwin->IsOn());
  screens->Render(0);
  EXPECT_EQ(log, (std::vector<std::string>{"remove A"}));
  EXPECT_TRUE(Collections().empty());
}

TEST_F(MWinScreensTest, GoingForwardAndBackFollowsTheWayScreensWereEntered)
{
  screens->GotoScreen(kB, &log);
  EXPECT_EQ(b.startingData, &log);
  EXPECT_EQ(b.collectionsSeen, 0);  // the old collection went before the new one was built
  screens->GotoScreen(kC, nullptr);
  EXPECT_EQ(Collections(), std::vector<std::string>{"C"});
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), kB);
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), kA);
  EXPECT_EQ(Collections(), std::vector<std::string>{"A"});

  // A -> B -> A, then back: to B (A's way back is now B). A was built again, after RemoveVars.
  screens->GotoScreen(kB, nullptr);
  log.clear();
  screens->GotoScreen(kA, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"remove B", "prechanging", "create A", "starting A", "postchanging AAAA"}));
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), kB);
  EXPECT_EQ(screens->GetPreviousScreen(), kA);
}

TEST_F(MWinScreensTest, AnUnknownScreenChangesNothing)
{
  MWinCollection* before = mwin->GetCollectionFromID("A", 1);
  screens->GotoScreen(EngFourCC("ZZZZ"), nullptr);
  EXPECT_TRUE(TestLogContains("Screen [ZZZZ] not found."));
  EXPECT_EQ(screens->GetCurrentScreen(), kA);
  EXPECT_EQ(mwin->GetCollectionFromID("A", 1), before);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(a.window);
  EXPECT_FALSE(screens->AddScreen(kA, &a));
  EXPECT_TRUE(TestLogContains("Screen [AAAA] already exists."));
}

TEST_F(MWinScreensTest, AChangeClosesAShownPopup)
{
  ASSERT_TRUE(mwin->PopupBegin("MWIN_POPUP"));
  EXPECT_TRUE(mwin->IsPopupOn());
  EXPECT_FALSE(mwin->GetCollectionFromID("A", 0)->IsActive());
  screens->GotoScreen(kB, nullptr);
  EXPECT_TRUE(TestLogContains("Called when a popup was on. Turning popup off..."));
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_FALSE(mwin->GetDesktop()->IsDimOn());
  EXPECT_EQ(Collections(), std::vector<std::string>{"B"});
  EXPECT_TRUE(mwin->GetCollectionFromID("B", 0)->IsActive());
}

TEST_F(MWinScreensTest, APressThatChangesTheScreenLeavesNothingBehind)
{
  // Each screen's "Go" moves on: A -> B by the mouse, B -> C by a queued Enter, C -> A by Space on the
  // focused button, A -> B by the controller. The collection whose button is being pressed is removed
  // in the middle of its own press.
  a.onPress = [&](MWinButton*, _MWinButtonCallbackInfo*) { return screens->GotoScreen(kB, nullptr), char(1); };
  b.onPress = [&](MWinButton*, _MWinButtonCallbackInfo*) { return screens->GotoScreen(kC, nullptr), char(1); };
  c.onPress = [&](MWinButton*, _MWinButtonCallbackInfo*) { return screens->GotoScreen(kA, nullptr), char(1); };

  EXPECT_TRUE(Click(110, 110));
  EXPECT_EQ(screens->GetCurrentScreen(), kB);
  EXPECT_EQ(Collections(), std::vector<std::string>{"B"});

  b.window->GetButtonFromID("Go", 1)->SetDefaultButtonForParentWindow();
  EXPECT_TRUE(Key(MWIN_KEY_ENTER));
  EXPECT_TRUE(mwin->Tick());
  EXPECT_EQ(screens->GetCurrentScreen(), kC);

  MoveTo(120, 110);
  ASSERT_TRUE(c.window->GetButtonFromID("Go", 1)->IsFocused());
  Key(MWIN_KEY_SPACE);
  EXPECT_EQ(screens->GetCurrentScreen(), kA);

  Controller(MWIN_CI_DOWN);
  mwin->MovePointerTo(130, 110);
  FollowWarp();
  ASSERT_TRUE(a.window->GetButtonFromID("Go", 1)->IsFocused());
  Controller(MWIN_CI_A);
  EXPECT_EQ(screens->GetCurrentScreen(), kB);
  EXPECT_EQ(Collections(), std::vector<std::string>{"B"});
  const std::vector<std::string> presses = {"press A Go", "press B Go", "press C Go", "press A Go"};
  std::vector<std::string> seen;
  for (const std::string& line : log)
    if (line.rfind("press", 0) == 0)
      seen.push_back(line);
  EXPECT_EQ(seen, presses);
}

TEST_F(MWinScreensTest, ThePressSoundNeedsTheControllerToHandleThePress)
{
  static int sounds = 0;
  sounds = 0;
  MWinSetSoundPlayCallback(
    [](_MWinSoundEvent e, int, void*) {
      if (e == MWIN_SOUND_PRESS)
        ++sounds;
    },
    nullptr);
  a.onPress = [](MWinButton*, _MWinButtonCallbackInfo*) { return char(0); };
  Click(110, 110);
  EXPECT_EQ(sounds, 0);
  a.onPress = nullptr;  // handled
  Click(110, 110);
  EXPECT_EQ(sounds, 1);
  // A callback offered to a controlled window is refused with the check, and the controller keeps the
  // presses even when one is installed without it.
  MWinButton* go = a.window->GetButtonFromID("Go", 1);
  EXPECT_FALSE(go->SetCallback([](MWin*, _MWinButtonCallbackInfo*, int, int) {}, 0, 0, 1));
  EXPECT_TRUE(TestLogContains("Use controller"));
  static int own = 0;
  own = 0;
  EXPECT_TRUE(go->SetCallback([](MWin*, _MWinButtonCallbackInfo*, int, int) { ++own; }, 0, 0, 0));
  Click(110, 110);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(log.back(), "press A Go");
}

TEST_F(MWinScreensTest, TheScreensStartAndStopTheRootAsAsked)
{
  // Started by the screens: ending stops the root; mode 2 also forgets the current screen.
  screens->End(-1);
  EXPECT_FALSE(mwin->IsOn());
  screens->Start(-1, 0, 0);
  EXPECT_TRUE(mwin->IsOn());
  EXPECT_TRUE(screens->IsOn());
  screens->End(2);
  EXPECT_FALSE(mwin->IsOn());
  EXPECT_FALSE(screens->IsStarted());
  EXPECT_EQ(screens->GetCurrentScreen(), 0u);
  // Starting without a current screen builds nothing.
  mwin->Startup();
  screens->Start(0, 0, 0);
  EXPECT_TRUE(TestLogContains("No start screen set."));
  EXPECT_TRUE(Collections().empty());
  screens->End(0);
  // Turning off twice is harmless.
  screens->End(1);
}

TEST_F(MWinScreensTest, TheTickRunsTheScreenThenTheRootUnlessQuitting)
{
  ASSERT_TRUE(mwin->AddMessageToQueue("A", "MainWin", "Go", 0));
  EXPECT_TRUE(screens->Tick());
  EXPECT_EQ(log, (std::vector<std::string>{"tick A", "press A Go"}));
  log.clear();
  program->SetQuitFlag();
  EXPECT_FALSE(screens->Tick());
  EXPECT_EQ(log, std::vector<std::string>{"tick A"});
  program->ClearQuitFlag();

  log.clear();
  screens->ReloadCurrentScreen();
  EXPECT_EQ(log, (std::vector<std::string>{"remove A", "prechanging", "create A", "starting A", "postchanging AAAA"}));
}

TEST(EngScreensStack, ControllersWithoutARootAreNotCleared)
{
  TestClearLog();
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  EngProgram program;
  MWin mwin(nullptr);
  EngScreens stack(&mwin, nullptr);
  std::vector<std::string> log;
  TestController orphan("O", &log);  // never given its screens
  ASSERT_TRUE(stack.Add(EngFourCC("OOOO"), &orphan));
  EXPECT_FALSE(stack.SetCurrentScreenID(EngFourCC("XXXX")));
  EXPECT_EQ(stack.GetCurrentScreenID(), 0u);
  ASSERT_TRUE(stack.SetCurrentScreenID(EngFourCC("OOOO")));
  stack.StartCurrent(nullptr);
  EXPECT_TRUE(TestLogContains("MWin is not on"));
  EXPECT_FALSE(stack.TickCurrent());
  stack.RemoveAllScreens();
  EXPECT_TRUE(TestLogContains("Bad controller_p"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(stack.GetNumScreens(), 0);
}

// A screen that reloads itself from its own press gets new buttons with the ids of the old ones
// before the old ones go: that is no internal error, and the log stays clean.
TEST_F(MWinScreensTest, AScreenReloadedFromItsOwnPressLogsNoError)
{
  a.buttons = {{"Go", 100, 100, 60, 20}, {"Two", 200, 100, 60, 20}, {"Three", 300, 100, 60, 20}};
  screens->ReloadCurrentScreen();
  int reloads = 0;
  a.onPress = [&](MWinButton*, _MWinButtonCallbackInfo*) { return ++reloads, screens->ReloadCurrentScreen(), char(1); };
  TestClearLog();
  EXPECT_TRUE(Click(110, 110));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(screens->GetCurrentScreen(), kA);
  EXPECT_FALSE(TestLogContains("Internal"));
  EXPECT_FALSE(TestLogContains("[b:"));
}
