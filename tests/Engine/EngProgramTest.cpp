// Program start and end (exit codes), the main loop's timing, window metrics and display modes.
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngResModes.h"
#include "EngWindow.h"

#include "StubGame.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_boxes;
int RecordBox(int kind, const char* caption, const char* text)
{
  g_boxes.push_back(std::string(caption) + "|" + text);
  return 0;  // "No" to the question of opening the log
}

// The callback's name, with what the display holds at that moment: "+gl" while a GL context is
// current (the device is up), "-gl" while none is.
std::string WithDevice(const char* name) { return std::string(name) + (SDL_GL_GetCurrentContext() ? "+gl" : "-gl"); }

// A program whose callbacks answer what a test sets, and record their order.
struct ScriptedProgram : EngProgram
{
  static inline char initResult = 1;
  static inline char preCreateResult = 1;
  static inline int quitAfterTicks = 3;
  static inline bool terminatedInInit = false;  // a SIGTERM arrives while InitCB runs (the start-up dialog)
  static inline std::vector<std::string> calls;
  int ticks = 0;

  char InitCB(char*) override
  {
    calls.push_back("Init");
    if (terminatedInInit)
      raise(SIGTERM);
    return initResult;
  }
  char PreCreateWindowCB(EngWindow*, _EngCreateWindowParms*) override
  {
    calls.push_back("PreCreateWindow");
    SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
    ConstantFrameRateLoopSetAdaptive();
    return preCreateResult;
  }
  char PreDeviceInitCB() override { calls.push_back(WithDevice("PreDeviceInit")); return 1; }
  char PostDeviceInitCB() override { calls.push_back(WithDevice("PostDeviceInit")); return 1; }
  bool CreateGraphicsObjectsCB() override { calls.push_back(WithDevice("CreateGO")); return true; }
  void DisplayChangedCB() override { calls.push_back("DisplayChanged"); }
  bool TickCB() override
  {
    if (++ticks == quitAfterTicks)
      SetQuitFlag();
    return true;
  }
  void PreDestroyDeviceCB() override { calls.push_back(WithDevice("PreDestroyDevice")); }
  void DestroyGraphicsObjectsCB() override { calls.push_back(WithDevice("DestroyGO")); }
  void ExitCB() override { calls.push_back(WithDevice("Exit")); }
};

class ProgramStart : public testing::Test
{
protected:
  void SetUp() override
  {
    StubGame::Reset();
    StubGame::factory = []() -> EngProgram* { return new ScriptedProgram(); };
    ScriptedProgram::initResult = 1;
    ScriptedProgram::preCreateResult = 1;
    ScriptedProgram::terminatedInInit = false;
    ScriptedProgram::calls.clear();
    g_boxes.clear();
    EngMiscSetMessageBoxHandler(RecordBox);
    TestClearLog();
  }
  void TearDown() override { EngMiscSetMessageBoxHandler(nullptr); }
};
}  // namespace

TEST_F(ProgramStart, InitResultsGiveTheirExitCodes)
{
  ScriptedProgram::initResult = -1;
  EXPECT_EQ(EngWinMain(""), 0);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(EngMainGetProgram(), nullptr);

  ScriptedProgram::initResult = 0;
  EXPECT_EQ(EngWinMain(""), -1);
  EXPECT_TRUE(TestLogContains("Init Failed"));
  EXPECT_TRUE(TestLogContains("Init returned 0,  Exit -1."));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Error Running Program|The program had to terminate prematurely."), std::string::npos);
  EXPECT_EQ(EngMainGetProgram(), nullptr);

  StubGame::factory = []() -> EngProgram* { return nullptr; };
  EXPECT_EQ(EngWinMain(""), -1);
  EXPECT_TRUE(TestLogContains("No memory"));
}

TEST_F(ProgramStart, ASignalDuringInitOnlyRaisesTheQuitFlag)
{
  // The game's start-up dialog runs inside InitCB and reads the flag; the handler must be ours by then
  // (the default action would end this test program, SDL's would only queue an event nobody reads).
  struct sigaction before[2];
  sigaction(SIGINT, nullptr, &before[0]);
  sigaction(SIGTERM, nullptr, &before[1]);
  ScriptedProgram::terminatedInInit = true;
  ScriptedProgram::initResult = -1;  // what the dialog answers once it has seen the flag
  EXPECT_EQ(EngWinMain(""), 0);
  EXPECT_TRUE(EngMainQuitSignalled());
  EXPECT_TRUE(g_boxes.empty());
  sigaction(SIGINT, &before[0], nullptr);
  sigaction(SIGTERM, &before[1], nullptr);
}

TEST_F(ProgramStart, NegativePreCreateWindowStopsQuietly)
{
  ScriptedProgram::preCreateResult = -2;
  EXPECT_EQ(EngWinMain(""), -2);
  EXPECT_TRUE(g_boxes.empty());
  // No shut-down on this road: the program object is still there.
  EXPECT_EQ(StubGame::destroyCalls, 0);
  EngMainDestroyMainProgram();
}

TEST_F(ProgramStart, SecondProgramIsRefused)
{
  EngProgram first;
  EXPECT_EQ(EngWinMain(""), -1);
  EXPECT_TRUE(TestLogContains("eng_main_program already exists."));
  EXPECT_TRUE(ScriptedProgram::calls.empty());
}

TEST_F(ProgramStart, PublishTestNeedsTheExactCase)
{
  ScriptedProgram::preCreateResult = -1;
  EngWinMain("publish_test");
  EXPECT_FALSE(EngMainIsPublishTest());
  EngMainDestroyMainProgram();
  EngWinMain("Publish_Test");
  EXPECT_TRUE(EngMainIsPublishTest());
  EXPECT_TRUE(TestLogContains("PUBLISH TEST"));
  EngMainDestroyMainProgram();
}

TEST_F(ProgramStart, WholeRunCallsBackInOrder)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  EXPECT_EQ(EngWinMain(""), 0);
  // The device is made between PreDeviceInit and the graphics objects, which go while it is still up;
  // it is released before the program's exit.
  std::vector<std::string> expected = {"Init",           "PreCreateWindow",    "PreDeviceInit-gl", "CreateGO+gl",
                                       "DisplayChanged", "PostDeviceInit+gl",  "PreDestroyDevice+gl",
                                       "DestroyGO+gl",   "Exit-gl"};
  // A window manager may add display changes (size events) between the start and the end.
  std::vector<std::string> got;
  for (const std::string& c : ScriptedProgram::calls)
    if (c != "DisplayChanged" || got.size() == 4)
      got.push_back(c);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(EngMainGetProgram(), nullptr);
}

TEST(MainLoop, AdaptationTable)
{
  struct Case
  {
    float target;
    int waits;
    float expected;
  } cases[] = {
    {60, 36, 63},   {237, 40, 240}, {240, 80, 240},  // plenty of spare time climbs to 240
    {60, 20, 63},   {117, 35, 120}, {120, 35, 120}, {150, 30, 150},  // some spare time only to 120
    {63, 3, 60},    {60, 0, 60},    {150, 4, 150},   // none: down by 3, never below 60
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngProgram::AdaptConstantFrameRate(c.target, c.waits), c.expected) << c.target << " " << c.waits;
}

TEST(MainLoop, AdaptiveTargetClimbsOnAnIdleMachine)
{
  TestFakeClock clock;
  EngProgram program;
  program.SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
  program.ConstantFrameRateLoopSetAdaptive();
  EngMainTestResetTiming();
  // With no work at all every frame waits its whole period in 1 ms steps: about 17 waits at 60 frames a
  // second, so the target climbs in steps of 3 until four frames hold fewer than 36 waits.
  float last = program.GetConstantFrameRateTarget();
  for (int i = 0; i < 2000; ++i)
  {
    ASSERT_TRUE(program.DoConstantFrameRateTick());
    float t = program.GetConstantFrameRateTarget();
    ASSERT_TRUE(t == last || t == last + 3 || t == last - 3);
    ASSERT_EQ(int(t) % 3, 0);
    last = t;
  }
  EXPECT_GT(last, 110.0f);
  EXPECT_LT(last, 130.0f);
  EXPECT_NEAR(EngMainFramesPerSecond, last, last * 0.1f);
}

TEST(MainLoop, CeilingHoldsTheAdaptiveTarget)
{
  TestFakeClock clock;
  EngProgram program;
  program.SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
  program.ConstantFrameRateLoopSetAdaptive();
  EngMainTestResetTiming();
  // Below the adaptive floor of 60 the ceiling is the rate itself; above it the target climbs to it.
  for (float ceiling : {30.0f, 90.0f})
  {
    program.ConstantFrameRateLoopSetCeiling(ceiling);
    if (ceiling < 60)
    {
      EXPECT_EQ(program.GetConstantFrameRateTarget(), ceiling);
    }
    for (int i = 0; i < 400; ++i)
      ASSERT_TRUE(program.DoConstantFrameRateTick());
    EXPECT_EQ(program.GetConstantFrameRateTarget(), ceiling);
    EXPECT_NEAR(EngMainFramesPerSecond, ceiling, ceiling * 0.1f);
  }
}

TEST(MainLoop, FrameTimeIsTheRealFrameTime)
{
  TestFakeClock clock;
  EngProgram program;
  program.SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
  program.ConstantFrameRateLoopSetConstantFrameRate(50);
  EXPECT_FLOAT_EQ(EngMainFrameTime, 0.02f);
  ASSERT_TRUE(program.DoConstantFrameRateTick());
  EXPECT_NEAR(EngMainFrameTime, 0.02f, 0.0011f);
  program.SetMainLoopType(ENG_LOOP_EVENT_DRIVEN);
  TestClearLog();
  program.ConstantFrameRateLoopSetConstantFrameRate(30);
  EXPECT_TRUE(TestLogContains("Constant frame rates not setup"));
}

// The interface keeps its 4:3 proportions: the largest such rectangle centred in the window, the same
// pixels per unit both ways; the window's middle (320, 240 units) is its middle at every size, and the
// pointer's place is read back through the same rectangle.
TEST(Window, ScreenMetrics)
{
  struct Case
  {
    int width, height;
    float ratio, offsetX, offsetY, widthShare;
    bool portrait;
  };
  const Case cases[] = {
    {640, 480, 1.0f, 0, 0, 1.0f, false},       {800, 600, 1.25f, 0, 0, 1.0f, false},
    {1920, 1080, 2.25f, 240, 0, 0.75f, false}, {1280, 1024, 2.0f, 0, 32, 1.0f, false},
    {600, 800, 0.9375f, 0, 175, 1.0f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EngMainComputeScreenMetrics(c.width, c.height);
    EXPECT_FLOAT_EQ(EngScreenRatioX, c.ratio);
    EXPECT_FLOAT_EQ(EngScreenRatioY, c.ratio);
    EXPECT_FLOAT_EQ(EngInterfaceOffsetX, c.offsetX);
    EXPECT_FLOAT_EQ(EngInterfaceOffsetY, c.offsetY);
    // Widgets need no correction of their own any more.
    EXPECT_FLOAT_EQ(EngInterfaceScaleX, 1.0f);
    EXPECT_FLOAT_EQ(EngInterfaceScaleY, 1.0f);
    EXPECT_FLOAT_EQ(EngScreenWidthFactor, c.widthShare);
    EXPECT_EQ(EngMainIsPortrait(), c.portrait);
    EXPECT_FLOAT_EQ(EngInterfaceToPixelX(320), c.width / 2.0f);
    EXPECT_FLOAT_EQ(EngInterfaceToPixelY(240), c.height / 2.0f);
    float x = 0, y = 0;
    EXPECT_TRUE(EngMainChangeScreenPosTo640x480(EngInterfaceToPixelX(555), EngInterfaceToPixelY(73), &x, &y));
    EXPECT_NEAR(x, 555.0f, 1e-3);
    EXPECT_NEAR(y, 73.0f, 1e-3);
  }
  EngMainComputeScreenMetrics(640, 480);
}

namespace
{
int FakeModes(_EngResMode* out, int max)
{
  const _EngResMode list[] = {{800, 600, 32, 1, 0, {}},  {1024, 768, 32, 1, 0, {}}, {1024, 768, 32, 2, 0, {}},
                              {1000, 700, 16, 3, 0, {}}, {1280, 1024, 32, 1, 0, {}}, {640, 480, 16, 3, 0, {}}};
  int n = 0;
  for (const _EngResMode& m : list)
    if (n < max)
      out[n++] = m;
  return n;
}
bool FakeDesktop(_EngResMode* out)
{
  *out = {1280, 1024, 32, 1, 0, {}};
  return true;
}
int NoSamples(int*, int) { return 0; }
int SomeSamples(int* out, int max)
{
  out[0] = 2;
  out[1] = 4;
  return 2;
}
}  // namespace

TEST(DisplayModes, ListIsDeduplicatedSortedAndSearched)
{
  EngResModeSource source = {FakeModes, FakeDesktop, SomeSamples};
  EngResModesSetSource(&source);
  {
    EngResModes modes;
    ASSERT_TRUE(modes.IsSetup());
    EXPECT_EQ(modes.GetNumModes(), 5);  // two 1024 x 768 x 32 formats give one entry
    EXPECT_STREQ(modes.GetFullScreenResModeEntryAsString(0), "1280 x 1024 x 32");
    EXPECT_EQ(modes.GetMode(4)->bitsPerPixel, 16);
    EXPECT_STREQ(modes.GetAAEntryForFullscreenModeAsString(0, 0), "Off");
    EXPECT_STREQ(modes.GetAAEntryForFullscreenModeAsString(0, 2), "4x4");
    EXPECT_STREQ(modes.GetAAEntryForFullscreenModeAsString(0, 9), "Invalid AA Number");
    EXPECT_EQ(modes.GetMode(9), nullptr);

    int w = 1000, h = 700, bits = 32, fourth = 5;
    ASSERT_TRUE(modes.GetClosestFullScreenModeToMode(&w, &h, &bits, &fourth));
    EXPECT_EQ(w, 1024);  // 32 bits win over the exact 16-bit size
    EXPECT_EQ(h, 768);
    EXPECT_EQ(fourth, 0);
    EXPECT_EQ(modes.GetFullscreenModeNumberFromSettings(1000, 700, 16), 3);
  }
  source.sampleCounts = NoSamples;
  {
    EngResModes modes;
    EXPECT_EQ(modes.GetNumAAEntriesForFullscreenMode(0), 1);
  }
  EngResModesSetSource(nullptr);
  EXPECT_EQ(EngLayoutGetLayoutNum(-1), 0);
  EXPECT_EQ(EngLayoutGetLayoutNum(2), 2);
}
