// The device front end and the GL device's life: creation, frame calls, the lost-device cycle, destroy
// and re-create through the window, GPU synchronisation, the software-renderer warning, screenshots.
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngLights.h"
#include "EngMiscSystem.h"
#include "EngTriangleList.h"
#include "EngUtilsGL.h"
#include "EngVertexBufferGL.h"

#include "GraphicsTestWindow.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The shared window goes at the end of the program (its device holds GL objects).
class CloseGraphicsWindow : public testing::Environment
{
  void TearDown() override { GraphicsTestWindow::Close(); }
};
// The initialiser runs before main, which registers the environment in time. gtest takes ownership
// of the object, so it must not be deleted here, and the pointer is kept only because a static
// needs something to initialise.
[[maybe_unused]] testing::Environment* const g_closeWindow =
  testing::AddGlobalTestEnvironment(new CloseGraphicsWindow);

// Clears the frame to a colour and draws a red quad over its top-left quarter.
void DrawMarkedFrame(EngDevice* device)
{
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0.2f, 0.4f, 0.6f);
  device->ClearScreen();
  EngVertexBufferGL quad;
  ASSERT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  // The quad ends near the middle of the frame, so (40, 30) is red and (280, 200) keeps the clear
  // colour. Callers check those two points.
  quad.SetPositions(0, 0, GraphicsTestWindow::kWidth / 2 - 1, GraphicsTestWindow::kHeight / 2 - 1);
  quad.SetColour(1, 0, 0, 1);
  quad.Draw();
  device->EndRendering();
}
}  // namespace

TEST(DeviceFrontEnd, WithoutTheMainBackEndEveryCallAnswersItsDefault)
{
  // A setting for the whole program, put back at the end because the other tests need the main
  // device. The block inside ends the life of the device while the setting is still none.
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  {
    EngDevice device(nullptr);
    EXPECT_FALSE(device.Create(1, 320, 240, 32, 0));
    EXPECT_FALSE(device.IsCreated());
    EXPECT_FALSE(device.BeginRendering());
    EXPECT_FALSE(device.BeginRenderingIfNotStarted());
    _Dimension rect = {0, 0, 10, 10};
    EXPECT_FALSE(device.TurnOnCrop(&rect));
    // Null pointers have to be harmless here too, in this call and the next.
    EXPECT_FALSE(device.TurnOnCrop(nullptr));
    EXPECT_FALSE(device.SetTransformMatrix(nullptr));
    EngMatrix m;
    EXPECT_EQ(device.GetViewMatrix(&m), nullptr);
    _EngViewport v;
    EXPECT_EQ(device.GetViewport(&v), nullptr);
    EXPECT_FALSE(device.IsLightingOn());
    EXPECT_EQ(device.GetPerspectiveFOV(), 0.0f);
    EXPECT_FALSE(device.SaveScreenCaptureToFile("x.png", ENG_IMAGE_PNG, false));
    device.StartDim(0.5f);
    EXPECT_FALSE(device.IsDimOn());
    EXPECT_EQ(device.GetBlendingState(nullptr, nullptr, nullptr), 0);
    float x = 7;
    EXPECT_FALSE(device.GetWorldPosFromScreenPos(1, 1, 0, &x, nullptr));
    // A failed query leaves the caller's variable alone.
    EXPECT_EQ(x, 7);

    EngTriangleList list;
    // The parts that depend on a device have to answer their defaults as well, not just the device
    // itself.
    EXPECT_EQ(list.Create(ETLT_POS_COL, nullptr, 4), 0);
    EXPECT_EQ(EngTriangleListIsAvailable(), 0);
    _EngLightsPointInfo info = {};
    // The pointer comes back so that calls can be chained, but nothing was written: x is still 0.
    EXPECT_EQ(EngLightsSetInfoPosition(&info, 1, 2, 3), &info);
    EXPECT_EQ(info.x, 0);
    // Destroying a device that was never created must do no harm.
    device.Destroy();
    EXPECT_EQ(EngDeviceGetCurrent(), nullptr);
  }
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
}

// The software renderer's thread count: ours where the environment names none, one for every 800 x 600
// of the window but at least two, and at most one a CPU the process may run on (here limited to one,
// two, and all it was given); the player's otherwise (an empty value too: the driver reads it as its
// own default), whatever the window.
TEST(DeviceFrontEnd, SoftwareRendererThreadsAreOursOnlyWhereTheEnvironmentNamesNone)
{
  const TestKeptCpusAndVariable kept("LP_NUM_THREADS");
  const std::vector<int>& cpus = kept.Cpus();
  ASSERT_FALSE(cpus.empty());
  // On a machine with one CPU the limit of two cannot be set, so that round is skipped.
  for (const int allowed : {1, 2, int(cpus.size())})
  {
    if (allowed > int(cpus.size()))
      continue;
    ASSERT_TRUE(kept.LimitTo(allowed));
    // Confirms that the engine counts the CPUs the process may use, not those the machine has; the
    // results expected below rest on that.
    ASSERT_EQ(EngMiscAllowedCpus(), allowed);
    // Applies the CPU limit to the count wanted for the window. With one CPU allowed, each unset
    // case comes out as 1, even the minimum of two.
    auto atMost = [&](int n) { return std::to_string(std::min(n, allowed)); };
    const struct
    {
      const char* given;  // null: not set
      int width, height;
      std::string after;
    } cases[] = {
      {nullptr, 800, 600, atMost(2)},
      {nullptr, 640, 480, atMost(2)},
      {nullptr, 0, 0, atMost(2)},
      {nullptr, 1024, 768, atMost(2)},
      {nullptr, 1600, 1200, atMost(4)},
      {nullptr, 1920, 1080, atMost(5)},
      {nullptr, 7680, 4320, atMost(70)},
      {"6", 800, 600, "6"},
      {"0", 1920, 1080, "0"},
      {"", 1920, 1080, ""},
    };
    // 480000 pixels make one thread, rounded up: 1920 x 1080 is 4.32 of them, so 5, and 7680 x
    // 4320 is 69.12, so 70. 1024 x 768 is 1.64 and gives 2, which is also the least for smaller
    // windows.
    for (const auto& c : cases)
    {
      const std::string what = std::string(c.given ? c.given : "(unset)") + " at " + std::to_string(c.width) + " x " +
                               std::to_string(c.height) + " on " + std::to_string(allowed) + " CPUs";
      if (c.given)
        setenv("LP_NUM_THREADS", c.given, 1);
      else
        unsetenv("LP_NUM_THREADS");
      // Called anew in each round, so it has to look at the environment every time. After the
      // player's values, the next CPU limit starts again with the variable unset.
      EngDeviceChooseSoftwareRendererThreads();
      EngDeviceSizeSoftwareRendererThreads(c.width, c.height);
      const char* now = getenv("LP_NUM_THREADS");
      // A null here would mean not set, which differs from the empty value in the last case. It
      // must also be ruled out before a string is made from it.
      ASSERT_NE(now, nullptr) << what;
      EXPECT_EQ(std::string(now), c.after) << what;
    }
  }
}

TEST_F(GraphicsGL, CreateDestroyAndTheFrameCalls)
{
  EXPECT_TRUE(device->IsCreated());
  EXPECT_EQ(EngDeviceGetCurrent(), device);
  // The GL device behind the front end is reached through a separate function, and both must name
  // the objects that the fixture holds.
  EXPECT_EQ(EngDeviceGLGetReady(), gl);
  EXPECT_EQ(gl->GetWidth(), GraphicsTestWindow::kWidth);
  EXPECT_EQ(gl->GetHeight(), GraphicsTestWindow::kHeight);
  // The defaults of a new device.
  EXPECT_EQ(device->GetPerspectiveFOV(), 45.0f);
  EXPECT_EQ(device->GetPerspectiveAspect(), 1.0f);
  EXPECT_TRUE(device->IsLightingOn());
  EXPECT_FALSE(device->IsShowingTwoSidedPolygons());
  EXPECT_TRUE(device->IsViewportFullScreen());
  _EngViewport v;
  ASSERT_EQ(device->GetViewport(&v), &v);
  EXPECT_EQ(v.width, unsigned(GraphicsTestWindow::kWidth));
  EXPECT_EQ(v.height, unsigned(GraphicsTestWindow::kHeight));

  EXPECT_TRUE(device->BeginRenderingIfNotStarted());
  // False means that someone else started the frame, so this caller should not end it. The plain
  // BeginRendering below answers true but logs the repeat.
  EXPECT_FALSE(device->BeginRenderingIfNotStarted());
  EXPECT_TRUE(device->BeginRendering());
  EXPECT_TRUE(TestLogContains("Already rendering"));
  // Starts do not nest: one end closes the frame although it was begun twice, and the second end
  // is the one that gets logged.
  device->EndRendering();
  EXPECT_FALSE(TestLogContains("Not rendering"));
  device->EndRendering();
  EXPECT_TRUE(TestLogContains("Not rendering"));
  device->SwapBuffers();
  EXPECT_TRUE(EngUtilsGL_CheckGL("Test", "frame"));

  device->Destroy();
  EXPECT_FALSE(device->IsCreated());
  EXPECT_EQ(EngDeviceGetCurrent(), nullptr);
  // The GL device goes with Destroy, so the pointer the fixture holds must not be used from here
  // on.
  EXPECT_EQ(EngDeviceGLGet(), nullptr);
  EXPECT_FALSE(device->BeginRendering());
  device->Destroy();  // twice is harmless
  // The same front-end object can be created again. This also puts the shared window's device back
  // for the tests that follow.
  ASSERT_TRUE(device->Create(1, GraphicsTestWindow::kWidth, GraphicsTestWindow::kHeight, 32, 0));
  EXPECT_TRUE(device->BeginRendering());
  device->EndRendering();
}

TEST_F(GraphicsGL, LostDeviceIsRecreatedFiveSecondsAfterTheFirstReport)
{
  // Time moves only where the test sets it, and the engine takes the new value at
  // EngMainUpdateTime. Each change therefore needs both calls.
  TestFakeClock clock;
  EngWindow* window = GraphicsTestWindow::Window();
  // The window is shared between tests, so a request left from earlier could be taken for one made
  // here.
  window->ClearRecreateRequest();
  clock.Set(100);
  EngMainUpdateTime();
  EngDeviceGL::TestSetLost(true);
  // The swap is where the loss is noticed and its time noted.
  device->SwapBuffers();
  EXPECT_TRUE(TestLogContains("Warning: Device Lost..."));
  EXPECT_TRUE(gl->IsLost());
  clock.Set(102);
  EngMainUpdateTime();
  device->SwapBuffers();
  EXPECT_EQ(gl->GetTimeOfLoss(), 100.0);  // the first report keeps its time

  clock.Set(110);
  EngMainUpdateTime();
  // Ten seconds have passed, but the wait alone is not enough: while the device is still reported
  // lost, no re-creation is asked for.
  EXPECT_FALSE(device->BeginRendering());  // still lost
  EXPECT_FALSE(window->IsRecreateRequested());
  EngDeviceGL::TestSetLost(false);
  // The device has recovered and the five seconds are over. This frame is still refused, but the
  // attempt is what files the request with the window.
  EXPECT_FALSE(device->BeginRendering());
  EXPECT_TRUE(TestLogContains("Re-creating device that was lost."));
  ASSERT_TRUE(window->IsRecreateRequested());

  // The program's next event processing re-creates the device through its callbacks.
  window->ClearRecreateRequest();
  GraphicsTestProgram* program = GraphicsTestWindow::Program();
  // Remembered so that the checks below count this re-creation only: exactly one destroy and one
  // create.
  int creates = program->creates, destroys = program->destroys;
  ASSERT_TRUE(window->DoRecreateDevice(ENG_DEVICE_MAIN));
  EXPECT_EQ(program->destroys, destroys + 1);
  EXPECT_EQ(program->creates, creates + 1);
  // Fetched afresh, because re-creation may have replaced the object that gl points to.
  EXPECT_FALSE(EngDeviceGLGet()->IsLost());
  EXPECT_TRUE(device->BeginRendering());
  device->EndRendering();
}

TEST_F(GraphicsGL, LossWaitsForTheDeviceEvenAfterFiveSeconds)
{
  TestFakeClock clock;
  clock.Set(10);
  EngMainUpdateTime();
  EngDeviceGL::TestSetLost(true);
  device->SwapBuffers();
  EngDeviceGL::TestSetLost(false);
  // 4.9 seconds after the loss at 10. The device is back already, yet no re-creation may be
  // requested before the full five seconds.
  clock.Set(14.9);
  EngMainUpdateTime();
  EXPECT_FALSE(device->BeginRendering());
  EXPECT_FALSE(GraphicsTestWindow::Window()->IsRecreateRequested());
  EXPECT_TRUE(gl->IsLost());
  // Leaves no request behind on the shared window.
  GraphicsTestWindow::Window()->ClearRecreateRequest();
}

namespace
{
// Owned by the two functions below: MakeObjects allocates it and DropObjects deletes it. The
// window's program calls them when it re-creates the device.
EngTriangleList* g_list = nullptr;
EngVertexBufferGL g_survivor;  // not re-made by the callbacks: it rebuilds itself on the new device

bool MakeObjects()
{
  g_list = new EngTriangleList();
  if (!g_list->Create(ETLT_POS_COL, nullptr, 1))
    return false;
  // In 640 by 480 units this is a clockwise triangle, so the default culling keeps it. On the
  // frame it reaches 160 pixels across and 120 down, which covers the pixel (20, 20) checked
  // later.
  g_list->SetPositionsRatioed(0, 0, 0, 0, 320, 0, 0, 0, 240, 0);
  g_list->SetColour(0, 0, 1, 0, 1);
  return true;
}
void DropObjects()
{
  // Deleting null does nothing, so this can run again after the list has gone.
  delete g_list;
  g_list = nullptr;
}

void DrawObjects(EngDevice* device)
{
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  // The list is placed in 640 by 480 units and needs the 2-D mode, while the survivor is in screen
  // space and is drawn after it.
  device->PrepareFor2D(true);
  g_list->DrawAll();
  device->RestoreAfter2D();
  g_survivor.Draw();
  device->EndRendering();
}
}  // namespace

TEST_F(GraphicsGL, RecreationLeavesNoGLErrorAndTheObjectsDrawAgain)
{
  GraphicsTestProgram* program = GraphicsTestWindow::Program();
  // The device exists already and the callbacks only run at a re-creation, so the first set is
  // made by hand.
  ASSERT_TRUE(MakeObjects());
  program->createObjects = MakeObjects;
  program->destroyObjects = DropObjects;
  ASSERT_TRUE(g_survivor.Create(EVBT_POS_COL_2D, nullptr));
  g_survivor.SetPositions(200, 150, 50, 50);
  g_survivor.SetColour(0, 0, 1, 1);

  // The first round draws on the present device, the next two on re-created ones. An object that
  // still held GL names from the old device would show as a wrong pixel or a GL error.
  for (int round = 0; round < 3; ++round)
  {
    DrawObjects(device);
    std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 20, 20), {0, 255, 0}, 1)) << round;
    // The survivor covers 200 to 250 across and 150 to 200 down, and this is its middle. The pixel
    // after it is in neither shape and must stay black.
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 225, 175), {0, 0, 255}, 1)) << round;
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 300, 20), {0, 0, 0}, 1)) << round;
    EXPECT_TRUE(EngUtilsGL_CheckGL("Test", "draw")) << round;
    ASSERT_TRUE(GraphicsTestWindow::Window()->RecreateDevice());
    EXPECT_TRUE(EngUtilsGL_CheckGL("Test", "recreate")) << round;
  }
  // The callbacks are unhooked first, so that a re-creation in a later test does not make these
  // objects again.
  program->createObjects = nullptr;
  program->destroyObjects = nullptr;
  DropObjects();
  // Released while the device still exists; as a global it would otherwise keep its GL objects
  // until the program ends.
  g_survivor.Destroy();
}

TEST_F(GraphicsGL, GpuSyncFallsBackToTheOtherMethodThenStops)
{
  EngProgram* program = GraphicsTestWindow::Program();
  // Starts on method 0 with the last argument true, which lets a failure move on to the other
  // method. The end of the test passes false instead.
  program->SetGPUSyncMethod(true, 0, true);
  device->SyncWithGPU();
  device->SyncWithGPU();
  EXPECT_EQ(program->GetGPUSyncMethod(), 0);
  // The number is a set of bits, one for each method: 1 makes method 0 fail, 3 makes both fail.
  EngDeviceGL::TestFailSyncMethods(1);
  device->SyncWithGPU();
  EXPECT_TRUE(TestLogContains("Sync method 0 failed"));
  EXPECT_TRUE(TestLogContains("EngDeviceGL::SyncWithGPU - Trying method 1 ..."));
  EXPECT_EQ(program->GetGPUSyncMethod(), 1);
  device->SyncWithGPU();
  // The method that worked is kept, so later frames do not try the failing one first.
  EXPECT_EQ(program->GetGPUSyncMethod(), 1);
  EngDeviceGL::TestFailSyncMethods(3);
  device->SyncWithGPU();
  // With both methods failing, -1 is stored and synchronisation is off.
  EXPECT_EQ(program->GetGPUSyncMethod(), -1);

  EngDeviceGL::TestFailSyncMethods(1);
  program->SetGPUSyncMethod(true, 0, false);
  device->SyncWithGPU();
  // Without permission to fall back, one failure goes straight to -1, although method 1 would have
  // worked.
  EXPECT_EQ(program->GetGPUSyncMethod(), -1);
  // The setting is static and would make later tests fail to synchronise.
  EngDeviceGL::TestFailSyncMethods(0);
}

namespace
{
std::vector<std::string> g_boxes;
// Stands in for a real message box, which would wait for a click. It keeps the kind, caption and
// text as one string.
int RecordBox(int kind, const char* caption, const char* text)
{
  g_boxes.push_back(std::to_string(kind) + "|" + caption + "|" + text);
  return 0;
}
}  // namespace

TEST_F(GraphicsGL, SoftwareRendererWarningIsShownOnceAndNeverInUnattendedRuns)
{
  const std::string renderer = gl->GetRendererName();
  // The warning concerns software rendering only, so on a hardware renderer there is nothing to
  // test.
  if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos)
    GTEST_SKIP() << "hardware renderer " << renderer;
  const char* asked = getenv("LIBGL_ALWAYS_SOFTWARE");
  // Copied at once, because the text that getenv points to may change or go when the variable is
  // set again.
  const std::string saved = asked ? asked : "";
  g_boxes.clear();
  EngMiscSetMessageBoxHandler(RecordBox);

  // Software rendering asked for on purpose: the log has it, no box waits for a click.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  // The warning is remembered for the whole run, and creating the shared device may have used it
  // up already.
  EngDeviceGL::TestResetSoftwareWarning();
  ASSERT_TRUE(GraphicsTestWindow::Window()->RecreateDevice());
  EXPECT_TRUE(TestLogContains("Switching to sofware renderer and no hardware renderer found."));
  EXPECT_TRUE(g_boxes.empty());

  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  EngDeviceGL::TestResetSoftwareWarning();
  ASSERT_TRUE(GraphicsTestWindow::Window()->RecreateDevice());
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "2||Switching to sofware renderer and no hardware renderer found.");
  ASSERT_TRUE(GraphicsTestWindow::Window()->RecreateDevice());
  EXPECT_EQ(g_boxes.size(), 1u);  // once per run

  // If the variable was not set before the test, it is already unset by now.
  if (asked)
    setenv("LIBGL_ALWAYS_SOFTWARE", saved.c_str(), 1);
  // Later tests get a handler that answers 0 and shows nothing, so a box cannot stop the run, and
  // RecordBox is no longer called.
  EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
}

TEST_F(GraphicsGL, ScreenshotsInThreeFormatsShowTheFrameTopRowFirst)
{
  DrawMarkedFrame(device);
  std::string dir = TestMakeTempDir("shots");
  // The names go through the engine's path rules like every other file: "\\" between folders, names in
  // the engine's narrow text (written in UTF-8).
  struct Case
  {
    // Each case has the name as the engine is given it and as the file system must show it. The
    // backslash becomes a slash, and the single byte F4 becomes the UTF-8 pair C3 B4. JPEG loses
    // detail, so its colours may be 6 off; the other two must match exactly.
    int kind;
    const char* name;
    const char* onDisk;
    int tolerance;
  } cases[] = {{ENG_IMAGE_PNG, "\\shot.png", "/shot.png", 0},
               {ENG_IMAGE_BMP, "/sh\xf4t.bmp", "/sh\xc3\xb4t.bmp", 0},
               {ENG_IMAGE_JPEG, "/shot.jpg", "/shot.jpg", 6}};
  for (const Case& c : cases)
  {
    std::string file = dir + c.name;
    ASSERT_TRUE(device->SaveScreenCaptureToFile(file.c_str(), c.kind, false)) << c.name;
    int w = 0, h = 0, n = 0;
    // The 3 asks stb_image for three bytes per pixel whatever the file holds, so the lookup below
    // works for all the formats.
    unsigned char* rgb = stbi_load((dir + c.onDisk).c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr) << c.name;
    ASSERT_EQ(w, GraphicsTestWindow::kWidth);
    ASSERT_EQ(h, GraphicsTestWindow::kHeight);
    auto at = [&](int x, int y) {
      const unsigned char* p = rgb + (size_t(y) * w + x) * 3;
      return Rgb{p[0], p[1], p[2]};
    };
    // This point lies in the upper left, so an image saved upside down would show the clear colour
    // here.
    EXPECT_TRUE(Near(at(40, 30), {255, 0, 0}, c.tolerance)) << c.name;
    EXPECT_TRUE(Near(at(280, 200), {51, 102, 153}, c.tolerance)) << c.name;
    stbi_image_free(rgb);
  }
  // PNG is what the test mode reads back with LodePNG.
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng_decode32_file(&rgba, &w, &h, (dir + "/shot.png").c_str()), 0u);
  // Byte 3 is the alpha of the first pixel, so the saved picture is opaque.
  EXPECT_EQ(rgba[3], 255);
  // LodePNG allocates with malloc by default, and the caller has to free the pixels.
  free(rgba);

  EXPECT_FALSE(device->SaveScreenCaptureToFile((dir + "/shot.tga").c_str(), ENG_IMAGE_TGA, false));
  EXPECT_TRUE(TestLogContains("File ext not supported: 2"));
  // A write that fails is a failure.
  EXPECT_FALSE(device->SaveScreenCaptureToFile((dir + "/missing/shot.png").c_str(), ENG_IMAGE_PNG, false));
  EXPECT_FALSE(device->SaveScreenCaptureToFile((dir + "/missing/shot.bmp").c_str(), ENG_IMAGE_BMP, false));
  EXPECT_FALSE(device->SaveScreenCaptureToFile("", ENG_IMAGE_BMP, false));
}

TEST_F(GraphicsGL, MultisampledFrameIsResolvedForReadingAndShowing)
{
  EngDeviceGL::TestForceSamples(4);
  bool made = GraphicsTestWindow::Window()->RecreateDevice();
  // Put back before the result is checked, so that a failed ASSERT cannot leave the forced count
  // on for later tests.
  EngDeviceGL::TestForceSamples(0);
  ASSERT_TRUE(made);
  // Re-creation made a new GL device, so the fixture's pointer has to be fetched again before use.
  gl = EngDeviceGLGet();
  // Four are asked for, but the driver may give another count; two or more is enough to need a
  // resolve.
  EXPECT_GE(gl->GetSamples(), 2);
  DrawMarkedFrame(device);
  device->SwapBuffers();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  // Both points are far from the quad's edges, where all the samples of a pixel agree, so the
  // resolved colours must be exact.
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 40, 30), (Rgb{255, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 280, 200), (Rgb{51, 102, 153}));
  std::string file = TestMakeTempDir("msaa") + "/shot.png";
  EXPECT_TRUE(device->SaveScreenCaptureToFile(file.c_str(), ENG_IMAGE_PNG, true));
  EXPECT_TRUE(EngUtilsGL_CheckGL("Test", "multisampling"));
}

TEST(DeviceScreenshots, JpegNeedsPackedRows)
{
  std::string dir = TestMakeTempDir("pixels");
  // Two rows of 12 bytes. A row of two pixels at 4 bytes each needs only 8, so a stride of 12
  // leaves 4 bytes of padding.
  const unsigned char pixels[2 * 12] = {};
  TestClearLog();
  EXPECT_FALSE(EngDeviceGL_SavePixelsToFile(2, 2, 12, pixels, (dir + "/a.jpg").c_str(), ENG_IMAGE_JPEG));
  EXPECT_TRUE(TestLogContains("Stride 12 != 2 x 4"));
  // The same padded rows are accepted for PNG, so the refusal above concerns JPEG and not the
  // pixels.
  EXPECT_TRUE(EngDeviceGL_SavePixelsToFile(2, 2, 12, pixels, (dir + "/a.png").c_str(), ENG_IMAGE_PNG));
  // With a stride of 8 the rows are packed, and JPEG takes them.
  EXPECT_TRUE(EngDeviceGL_SavePixelsToFile(2, 2, 8, pixels, (dir + "/a.jpg").c_str(), ENG_IMAGE_JPEG));
  // A stride of 4 is shorter than the 8 bytes of one row, so the rows would overlap; this is
  // refused for PNG as well.
  EXPECT_FALSE(EngDeviceGL_SavePixelsToFile(2, 2, 4, pixels, (dir + "/b.png").c_str(), ENG_IMAGE_PNG));
}
