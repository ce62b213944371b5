// MWinTestSupport.h - what the toolkit's tests share: a recording device standing in for the graphics
// device, a fake system pointer, a toolkit root on device type 0, a screen controller that logs what it
// is told, and a window with a device for the drawing tests.
#pragma once

#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinCollectionController.h"
#include "MWinDesktop.h"
#include "MWinDraw.h"
#include "MWinFonts.h"
#include "MWinGroup.h"
#include "MWinScreens.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The interface atlas the data generator writes for tests (64 x 64: a red-bordered green frame, blue,
// white and yellow cells of 32 x 32).
inline std::string TestAtlasPath() { return TestDataDir() + "/Tests/MWinTestAtlas.tga"; }

// A font of known widths (every character 8 units, lines 16 high), added to the root's fonts.
inline void AddTestFont(MWin* mwin, EngFont* font)
{
  float advances[256] = {};
  for (float& a : advances)
    a = 8.0f;
  ASSERT_TRUE(font->TestCreateFromAdvances(advances, 16.0f));
  mwin->GetFonts()->AddFontPointer(nullptr, font);
}

// Registers the test atlas with standard texture buttons (window back: blue, title: white, push
// button: the nine-part frame with 16 x 12 borders, outline: yellow) and the plain colours "Blue",
// "White" and "Yellow".
inline void RegisterTestAtlas(MWinTextures* t)
{
  ASSERT_TRUE(t->AddTexture("Atlas", TestAtlasPath().c_str(), 1, 2));
  const struct
  {
    int standard;
    const char* id;
    float l, t, r, b;
  } buttons[] = {
    {MWIN_STD_TEX_WIN_BACK, "StdWinBack", 0.5f, 0, 1, 0.5f},    {MWIN_STD_TEX_WIN_TITLE, "StdWinTitle", 0, 0.5f, 0.5f, 1},
    {MWIN_STD_TEX_PUSH_BUTTON, "StdPushButton", 0, 0, 0.5f, 0.5f}, {MWIN_STD_TEX_OUTLINE, "StdOutline", 0.5f, 0.5f, 1, 1},
    {-1, "Blue", 0.5f, 0, 1, 0.5f},                               {-1, "White", 0, 0.5f, 0.5f, 1},
    {-1, "Yellow", 0.5f, 0.5f, 1, 1},
  };
  for (const auto& b : buttons)
  {
    ASSERT_TRUE(t->AddTextureButton(b.id, "Atlas", b.l, b.t, b.r, b.b, "", 0, 0, 0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
    if (b.standard >= 0)
    {
      ASSERT_TRUE(t->SetStandardTextureToTexBut(b.standard, b.id));
    }
  }
  ASSERT_TRUE(t->SetTexButDrawStyle("StdPushButton", 2, 0.25f, 16, 2, 0.25f, 12));
}

// Every standard texture button the widget kinds draw with, on a cell of the test atlas: the red-bordered
// green frame (F), blue (B), white (W) and yellow (Y).
inline void RegisterTestStandardTextures(MWinTextures* t)
{
  struct Cell
  {
    float l, t, r, b;
  };
  const Cell F = {0, 0, 0.5f, 0.5f}, B = {0.5f, 0, 1, 0.5f}, W = {0, 0.5f, 0.5f, 1}, Y = {0.5f, 0.5f, 1, 1};
  const struct
  {
    int number;
    const char* id;
    Cell cell;
  } buttons[] = {
    {MWIN_STD_TEX_BUTTON_BACK, "StdButtonBack", B},      {MWIN_STD_TEX_BUTTON_BACK2, "StdButtonBack2", W},
    {MWIN_STD_TEX_LEFT_ARROW, "StdLeftArrow", Y},         {MWIN_STD_TEX_RIGHT_ARROW, "StdRightArrow", Y},
    {MWIN_STD_TEX_UP_ARROW, "StdUpArrow", Y},             {MWIN_STD_TEX_DOWN_ARROW, "StdDownArrow", Y},
    {MWIN_STD_TEX_SCROLL_BUTTON, "StdScrollButton", Y},   {MWIN_STD_TEX_SCROLL_BACK, "StdScrollBack", B},
    {MWIN_STD_TEX_VSCROLL_BUTTON, "StdVScrollButton", Y}, {MWIN_STD_TEX_VSCROLL_BACK, "StdVScrollBack", W},
    {MWIN_STD_TEX_LIST_OPEN_MAIN, "StdListOpenMain", W},  {MWIN_STD_TEX_LIST_OPEN_SEL, "StdListOpenSel", Y},
    {MWIN_STD_TEX_CHECK_BUTTON, "StdCheckButton", Y},     {MWIN_STD_TEX_UNCHECK_BUTTON, "StdUnCheckButton", W},
    {MWIN_STD_TEX_BACK_HEADING, "StdBackHeading", Y},     {MWIN_STD_TEX_BACK_MAIN, "StdBackMain", B},
    {MWIN_STD_TEX_TEXT_EDIT, "StdTextEdit", W},           {MWIN_STD_TEX_CHOICE, "StdChoice", F},
    {MWIN_STD_TEX_PANEL, "StdPanel", B},
  };
  for (const auto& b : buttons)
    ASSERT_TRUE(t->AddStandardTextureButton(b.number, b.id, "Atlas", b.cell.l, b.cell.t, b.cell.r, b.cell.b, "", 0, 0,
                                            0, 0, "", 0, 0, 0, 0, "", 0, 0, 0, 0));
}

// Every drawing call of the toolkit, in order.
class RecordingDevice : public MWinDrawRecorder
{
public:
  struct QuadCall
  {
    int texBut, state, texture;
    _Dimension rect;
    _TexCoords uv;
    _ColourRGBA colour;
  };
  struct TextCall
  {
    int font, align;
    _Dimension area;
    std::string text;
  };
  void Quad(int texBut, int state, int texture, const _Dimension& rect, const _TexCoords& uv,
            const _ColourRGBA& colour) override
  {
    quads.push_back({texBut, state, texture, rect, uv, colour});
    events.push_back("quad " + std::to_string(texBut));
  }
  void Text(int font, int align, const _Dimension& area, const char* text) override
  {
    texts.push_back({font, align, area, text});
    events.push_back(std::string("text ") + text);
  }
  void Crop(const _Dimension* rect) override { events.push_back(rect ? "crop" : "uncrop"); }
  void Dim(float amount) override { events.push_back("dim " + std::to_string(amount)); }
  void Clear(int mode) override { events.push_back("clear " + std::to_string(mode)); }
  void Reset()
  {
    quads.clear();
    texts.clear();
    events.clear();
  }
  std::vector<QuadCall> quads;
  std::vector<TextCall> texts;
  std::vector<std::string> events;
};

// A description of a window at (x, y, w, h) with the default looks.
inline _MWinWindowCreateInfo WindowInfo(float x, float y, float w, float h, bool titleBar = false)
{
  _MWinWindowCreateInfo info;
  memset(&info, 0, sizeof(info));
  info.x = x;
  info.y = y;
  info.width = w;
  info.height = h;
  info.hasTitleBar = titleBar ? 1 : 0;
  strcpy(info.titleTexBut, MWIN_TEXBUT_DEFAULT);
  strcpy(info.backTexBut, MWIN_TEXBUT_DEFAULT);
  strcpy(info.font, MWIN_FONT_DEFAULT);
  return info;
}

// A screen controller that logs every call ("create A", "starting A", "tick A", "render A 0", "press A
// Ok", "remove A") and builds one window "MainWin" with the buttons it is given.
class TestController : public MWinCollectionController
{
public:
  struct ButtonSpec
  {
    const char* id;
    float x, y, w, h;
  };
  TestController(std::string name_, std::vector<std::string>* log_) : name(std::move(name_)), log(log_) {}

  char CreateCollection(MWin* root) override
  {
    log->push_back("create " + name);
    // What the new screen found on the desktop before adding its own collection.
    collectionsSeen = int(root->GetDesktop()->GetCollections().size());
    collection = root->GetDesktop()->AddCollection(name.c_str());
    if (!collection)
      return 0;
    _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
    window = collection->AddWindow("MainWin", &info);
    window->SetController(this);
    for (const ButtonSpec& b : buttons)
      window->AddButton(b.id, MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, b.id, b.x, b.y, b.w, b.h);
    return 1;
  }
  void RemoveVars() override
  {
    log->push_back("remove " + name);
    collection = nullptr;
    window = nullptr;
  }
  void StartingCB(void* data) override
  {
    log->push_back("starting " + name);
    startingData = data;
  }
  void TickCB() override { log->push_back("tick " + name); }
  void RenderCB(int pass) override { log->push_back("render " + name + " " + std::to_string(pass)); }
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    log->push_back("press " + name + " " + info->buttonId);
    return onPress ? onPress(button, info) : 1;
  }

  std::string name;
  std::vector<std::string>* log;
  std::vector<ButtonSpec> buttons;
  std::function<char(MWinButton*, _MWinButtonCallbackInfo*)> onPress;
  MWinCollection* collection = nullptr;
  MWinWindow* window = nullptr;
  void* startingData = nullptr;
  int collectionsSeen = -1;
};

// The toolkit root on device type 0 with the recording device and a fake pointer: pointer warps are
// recorded (and not reported back, as a real warp would be later); MoveTo reports a pointer move.
class MWinTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    EngMainComputeScreenMetrics(640, 480);
    memset(EngKeyStates, 0, sizeof(EngKeyStates));
    program = std::make_unique<EngProgram>();
    MWinSetDrawRecorder(&recorder);
    MWinSetSoundPlayCallback(nullptr, nullptr);
    mwin = std::make_unique<MWin>(nullptr);
    mwin->SetPointerMoveCallback(
      [](float x, float y, void* self) {
        auto* t = static_cast<MWinTest*>(self);
        t->warps.push_back({x, y});
        t->pointer = {x, y};
      },
      this);
    mwin->SetPointerPositionCallback(
      [](float* x, float* y, void* self, void*) {
        *x = static_cast<MWinTest*>(self)->pointer.x;
        *y = static_cast<MWinTest*>(self)->pointer.y;
      },
      this, nullptr);
    TestClearLog();
  }
  void TearDown() override
  {
    mwin.reset();
    MWinSetDrawRecorder(nullptr);
    MWinSetSoundPlayCallback(nullptr, nullptr);
    program.reset();
    EngMainComputeScreenMetrics(640, 480);
  }

  void RegisterAtlas() { RegisterTestAtlas(mwin->GetTextures()); }

  // The pointer reported at (x, y) (the test screen is 640 x 480 pixels: pixels are units).
  char MoveTo(float x, float y)
  {
    pointer = {x, y};
    return mwin->ProcessInput(ENG_INPUT_POINTER_MOVE, x, y);
  }
  // Reports the last warp as the pointer move the platform would send.
  char FollowWarp() { return MoveTo(pointer.x, pointer.y); }
  char Press(int button = 0) { return mwin->ProcessInput(ENG_INPUT_BUTTON, float(button), 1); }
  char Release(int button = 0) { return mwin->ProcessInput(ENG_INPUT_BUTTON, float(button), 0); }
  char Click(float x, float y)
  {
    MoveTo(x, y);
    Press();
    return Release();
  }
  char Key(int key) { return mwin->ProcessInput(ENG_INPUT_KEY_DOWN, float(key), 0); }
  char Controller(int kind, char pressed = 1, char repeated = 0)
  {
    const _MWinControllerInputData data = {kind, pressed, repeated};
    return mwin->ProcessControllerInput(&data);
  }

  // A collection with one window on the desktop.
  MWinWindow* AddWindow(MWinCollection* collection, const char* id, float x, float y, float w, float h,
                        bool titleBar = false)
  {
    _MWinWindowCreateInfo info = WindowInfo(x, y, w, h, titleBar);
    return collection->AddWindow(id, &info);
  }
  MWinButton* AddPush(MWinWindow* window, const char* id, float x, float y, float w = 60, float h = 20)
  {
    MWinButton* b = window->AddButton(id, MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, id, x, y, w, h);
    b->SetPlainCallback([](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("plain"); },
                        &presses);
    return b;
  }

  std::unique_ptr<EngProgram> program;
  RecordingDevice recorder;
  std::unique_ptr<MWin> mwin;
  _Vector2d pointer = {-1, -1};
  std::vector<_Vector2d> warps;
  std::vector<std::string> presses;
};

// The root started with the test atlas and one collection "C" on the desktop.
class MWinStartedTest : public MWinTest
{
protected:
  void SetUp() override
  {
    MWinTest::SetUp();
    RegisterAtlas();
    mwin->Startup();
    collection = mwin->GetDesktop()->AddCollection("C");
    TestClearLog();
  }
  MWinCollection* collection = nullptr;
};

// A program with a window and device (320 x 240) for the drawing tests; its render draws the toolkit
// over a cleared frame, and can look at the previous frame first (frames stay readable after present).
struct MWinTestProgram : EngProgram
{
  MWin* mwin = nullptr;
  MWinScreens* screens = nullptr;
  std::function<void()> beforeRender;
  void RenderCB() override
  {
    if (beforeRender)
      beforeRender();
    EngDevice* device = GetMainWindow()->GetDevice();
    if (!device->BeginRendering())
      return;
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    if (screens)
      screens->Render(0);
    if (mwin)
      mwin->RenderMain();
    device->EndRendering();
  }
};

class MWinGL : public testing::Test
{
protected:
  MWinGL() = default;
  // A window of another size (the layouts' tests draw a pixel a unit).
  MWinGL(int width, int height) : kWidth(width), kHeight(height) {}

  const int kWidth = 320, kHeight = 240;

  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    program = new MWinTestProgram();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    _EngCreateWindowParms parms;
    parms.width = kWidth;
    parms.height = kHeight;
    ASSERT_TRUE(program->CreateMainWindow("MWinTests", "MWinTestsClass", &parms));
    ASSERT_TRUE(program->CreateMainGraphicsDevice());
    EngDeviceGLGet()->SetTextureQuality(0);
    mwin = new MWin(nullptr);
    program->mwin = mwin;
    TestClearLog();
  }
  void TearDown() override
  {
    delete mwin;
    delete program;
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  }

  void RegisterAtlas() { RegisterTestAtlas(mwin->GetTextures()); }

  // Renders one frame through the program and presents it.
  void RenderFrame()
  {
    program->RenderCB();
    program->GetMainWindow()->GetDevice()->SwapBuffers();
  }
  std::vector<unsigned char> Frame()
  {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    EXPECT_TRUE(EngDeviceGLGet()->ReadFrame(pixels.data(), kWidth, kHeight));
    return pixels;
  }
  // Red, green, blue of pixel (x, y) of a frame (pixels of the 320 x 240 frame: half the units).
  std::array<int, 3> Pixel(const std::vector<unsigned char>& frame, int x, int y) const
  {
    const unsigned char* p = frame.data() + (size_t(y) * kWidth + x) * 4;
    return {p[2], p[1], p[0]};
  }

  MWinTestProgram* program = nullptr;
  MWin* mwin = nullptr;
};
