// LayoutRenderTest.cpp - under a display: every layout built in a skin of flat colours (with the menu
// frame on the screens) and drawn once without a GL error, topmost widgets showing their own colour,
// a handful of frames kept as PNG files in the build folder, and a click reaching the controller.
#include "LayoutTestSupport.h"
#include "ZorvikSkin.h"

#include <epoxy/gl.h>

#include <filesystem>

namespace
{
// A 640 by 480 window (a pixel a unit) with the layouts' skin, the interface font, a screen manager and
// a pointer the test places.
class LayoutGL : public MWinGL
{
protected:
  explicit LayoutGL(int width = 640, int height = 480, bool gameSkin_ = false)
      : MWinGL(width, height), gameSkin(gameSkin_)
  {
  }
  void SetUp() override
  {
    MWinGL::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    mwin->SetPointerPositionCallback(
      [](float* x, float* y, void* self, void*) {
        *x = static_cast<LayoutGL*>(self)->pointerX;
        *y = static_cast<LayoutGL*>(self)->pointerY;
      },
      this, nullptr);
    if (gameSkin)
    {
      ASSERT_EQ(ZorvikMWinSetupTexturesAndTexButs(mwin), 1);
      ASSERT_EQ(ZorvikMWinSetupSkinMetrics(mwin), 1);
    }
    else
    {
      RegisterLayoutSkin(mwin->GetTextures());
      RegisterTestStandardTextures(mwin->GetTextures());
    }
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
    screens = nullptr;
    MWinGL::TearDown();
  }
  // A click at (x, y) units: the platform reports pixels, the pointer is asked for in units.
  void Click(float x, float y)
  {
    pointerX = x;
    pointerY = y;
    mwin->ProcessInput(ENG_INPUT_POINTER_MOVE, EngInterfaceToPixelX(x), EngInterfaceToPixelY(y));
    mwin->ProcessInput(ENG_INPUT_BUTTON, 0, 1);
    mwin->ProcessInput(ENG_INPUT_BUTTON, 0, 0);
    mwin->Tick();
  }

  // Every layout, each screen with its menu frame and the designers with their panels, drawn once; the
  // named ones are kept as PNG files in folder.
  void DrawEveryLayout(const std::string& folder, const std::set<std::string>& kept);

  bool gameSkin;  // the game's own skin (else flat colours, where each widget shows as its own area)
  MWinScreens* screens = nullptr;
  EngFont font;
  float pointerX = -1, pointerY = -1;
};

// A wide window, where the toolkit scales the interface to 16:9.
class LayoutGLWide : public LayoutGL
{
protected:
  LayoutGLWide() : LayoutGL(1280, 720) {}
};

// The game's own skin (the generated atlas and metrics).
class LayoutGLGameSkin : public LayoutGL
{
protected:
  LayoutGLGameSkin() : LayoutGL(640, 480, true) {}
};

bool IsScreen(const LayoutCase& c)
{
  const std::string name = c.name;
  return name != "Common" && name != "Replay" && name.rfind("Bats", 0) != 0 && name.rfind("Tables", 0) != 0;
}
}  // namespace

void LayoutGL::DrawEveryLayout(const std::string& folder, const std::set<std::string>& kept)
{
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
    {
      ASSERT_EQ(common.AddMainWinWindowButtonsToWindowNormal(layout->GetWindowP()), 1);
    }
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

const std::set<std::string> kKeptLayouts = {"Startup", "Singles", "Options", "Controls", "Bats", "LeagueStandings",
                                            "TournamentMain", "Demo", "ZorvikMpPreGame"};

TEST_F(LayoutGL, EveryLayoutDrawsWithoutAGLError)
{
  DrawEveryLayout(std::string(ZORVIK_BUILD_DIR) + "/LayoutScreens", kKeptLayouts);
}

TEST_F(LayoutGLGameSkin, EveryLayoutDrawsInTheGamesSkinWithoutAGLError)
{
  DrawEveryLayout(std::string(ZORVIK_BUILD_DIR) + "/LayoutScreens/GameSkin", kKeptLayouts);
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

TEST_F(LayoutGLWide, AWideWindowDrawsAndTakesClicksWhereTheButtonsAre)
{
  Concrete<StartupCollectionController> startup(screens);
  ASSERT_EQ(startup.CreateCollection(mwin), 1);
  Concrete<CommonCollectionController> common(screens);
  ASSERT_EQ(common.AddMainWinWindowButtonsToWindowNormal(startup.GetWindowP()), 1);
  while (glGetError() != GL_NO_ERROR)
  {
  }
  RenderFrame();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const _Dimension* r = startup.Get(StartupW::Practice)->GetScreenDimensionP();
  Click(r->x + r->width / 2, r->y + r->height / 2);
  EXPECT_EQ(startup.pressed, (std::vector<std::string>{"Practice"}));
}
