// LayoutRenderTest.cpp - under a display: every layout built in a skin of flat colours (with the menu
// frame on the screens) and drawn once without a GL error, topmost widgets showing their own colour,
// a handful of frames kept as PNG files in the build folder, and a click reaching the controller.
#include "LayoutTestSupport.h"

#include <epoxy/gl.h>

#include <filesystem>

namespace
{
// The standard texture buttons of the widget kinds, on the atlas's cells.
void RegisterStandardTextures(MWinTextures* t)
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

// A 640 by 480 window (a pixel a unit) drawing the toolkit over a black frame.
class LayoutGL : public testing::Test
{
protected:
  static constexpr int kWidth = 640, kHeight = 480;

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
    ASSERT_TRUE(program->CreateMainWindow("ScreensTests", "ScreensTestsClass", &parms));
    ASSERT_TRUE(program->CreateMainGraphicsDevice());
    EngDeviceGLGet()->SetTextureQuality(0);
    mwin = new MWin(nullptr);
    program->mwin = mwin;
    mwin->SetPointerPositionCallback(
      [](float* x, float* y, void* self, void*) {
        *x = static_cast<LayoutGL*>(self)->pointerX;
        *y = static_cast<LayoutGL*>(self)->pointerY;
      },
      this, nullptr);
    RegisterLayoutSkin(mwin->GetTextures());
    RegisterStandardTextures(mwin->GetTextures());
    // The interface font at the size the game's skin draws it.
    ASSERT_TRUE(font.CreateFromFontFile((TestDataDir() + "/Main/VeraBd.ttf").c_str(), 1, 144, 32, 32, 254, nullptr, 0,
                                        0.16f, 0.205f, 1.702f, 6.747f, 0, 0, 0, 0, 1));
    mwin->GetFonts()->AddFontPointer(nullptr, &font);
    mwin->GetFonts()->AddUserFontPointer(LAYOUT_FONT, &font);
    mwin->Startup();
    screens = new MWinScreens(mwin, 0);
    TestClearLog();
  }
  void TearDown() override
  {
    delete screens;
    delete mwin;
    delete program;
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
  }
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
  static std::array<int, 3> Pixel(const std::vector<unsigned char>& frame, float x, float y)
  {
    const unsigned char* p = frame.data() + (size_t(y) * kWidth + size_t(x)) * 4;
    return {p[2], p[1], p[0]};
  }
  void Click(float x, float y)
  {
    pointerX = x;
    pointerY = y;
    mwin->ProcessInput(ENG_INPUT_POINTER_MOVE, x, y);
    mwin->ProcessInput(ENG_INPUT_BUTTON, 0, 1);
    mwin->ProcessInput(ENG_INPUT_BUTTON, 0, 0);
    mwin->Tick();
  }

  MWinTestProgram* program = nullptr;
  MWin* mwin = nullptr;
  MWinScreens* screens = nullptr;
  EngFont font;
  float pointerX = -1, pointerY = -1;
};

bool IsScreen(const LayoutCase& c)
{
  const std::string name = c.name;
  return name != "Common" && name != "Replay" && name.rfind("Bats", 0) != 0 && name.rfind("Tables", 0) != 0;
}
}  // namespace

TEST_F(LayoutGL, EveryLayoutDrawsWithoutAGLError)
{
  const std::set<std::string> kept = {"Startup", "Singles", "Options", "Controls", "Bats", "LeagueStandings",
                                      "TournamentMain", "Demo"};
  const std::string folder = std::string(ZORVIK_BUILD_DIR) + "/LayoutScreens";
  std::filesystem::create_directories(folder);
  Concrete<CommonCollectionController> common(screens);
  std::vector<std::unique_ptr<LayoutController>> panels;
  for (const LayoutCase& c : AllLayouts())
  {
    SCOPED_TRACE(c.name);
    auto layout = c.make(screens);
    ASSERT_EQ(layout->CreateCollection(mwin), 1);
    // The designers carry their panels; every screen gets the menu frame after its own widgets.
    const std::string name = c.name;
    if (name == "Bats" || name == "Tables")
      for (const LayoutCase& p : AllLayouts())
        if (std::string(p.name).rfind(name, 0) == 0 && p.name != name)
        {
          panels.push_back(p.make(screens));
          ASSERT_EQ(panels.back()->AddMainWinWindowButtonsToWindowNormal(layout->GetWindowP()), 1);
        }
    if (IsScreen(c))
      ASSERT_EQ(common.AddMainWinWindowButtonsToWindowNormal(layout->GetWindowP()), 1);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    RenderFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    if (kept.count(name))
    {
      const std::string shot = folder + "/" + name + ".png";
      std::filesystem::remove(shot);
      EXPECT_TRUE(program->GetMainWindow()->GetDevice()->SaveScreenCaptureToFile(shot.c_str(), 4, false));
      EXPECT_TRUE(std::filesystem::exists(shot));
    }
    mwin->GetDesktop()->RemoveAllCollections();
    panels.clear();
  }
}

TEST_F(LayoutGL, ALaterWidgetDrawsOverTheFrameItLiesOn)
{
  auto singles = FindLayout("Singles").make(screens);
  ASSERT_EQ(singles->CreateCollection(mwin), 1);
  RenderFrame();
  const auto frame = Frame();
  // The "White" bar over its "Back2" (blue) frame, the frame beside the bar, and bare background.
  const auto bar = Pixel(frame, 372, 189);
  EXPECT_GT(bar[0], 200);
  EXPECT_GT(bar[1], 200);
  EXPECT_GT(bar[2], 200);
  const auto edge = Pixel(frame, 322, 189);
  EXPECT_LT(edge[0], 60);
  EXPECT_LT(edge[1], 60);
  EXPECT_GT(edge[2], 200);
  const auto none = Pixel(frame, 240, 350);
  EXPECT_LT(none[0] + none[1] + none[2], 30);
}

TEST_F(LayoutGL, AClickOnAPushButtonReachesItsController)
{
  Concrete<StartupCollectionController> startup(screens);
  ASSERT_EQ(startup.CreateCollection(mwin), 1);
  RenderFrame();
  // The centre of "OnePlayer" (480, 62, 150, 22); a label beside the column is not pressed.
  Click(555, 73);
  EXPECT_EQ(startup.pressed, (std::vector<std::string>{"OnePlayer"}));
  Click(300, 300);
  EXPECT_EQ(startup.pressed.size(), 1u);
  Click(555, 385);
  EXPECT_EQ(startup.pressed, (std::vector<std::string>{"OnePlayer", "ExitGame"}));
}
