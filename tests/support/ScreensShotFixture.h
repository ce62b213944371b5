// ScreensShotFixture.h - the game's screens drawn under a display, as the game draws them: an 800 by 600
// window (1.25 pixels a unit) over the colour of a dim room, the game's skin and font, the screen manager
// with every screen set up and started on the start screen. The tests' own log is cleared once it is
// up and again at the end. Tests without a display are skipped. Pixels are read at positions of the
// interface's 640 by 480 units (ShotFrame).
#pragma once

#include "Screenshots.h"
#include "TestSupport.h"

#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngFont.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTextures.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"
#include "ZorvikSkin.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <unistd.h>
#include <vector>

// Draws the screen's passes (while there is a screen manager) around the toolkit and its popups, and
// last a test's own overlay in the interface's space.
struct ScreensShotProgram : EngProgram
{
  MWin* mwin = nullptr;
  ZorvikScreens* screens = nullptr;
  std::function<void()> overlay;
  void RenderCB() override
  {
    EngDevice* device = GetMainWindow()->GetDevice();
    if (!device->BeginRendering())
      return;
    device->SetClearColour(34 / 255.0f, 48 / 255.0f, 58 / 255.0f);
    device->ClearScreen();
    if (screens)
      screens->Render(0);
    mwin->RenderMain();
    if (screens)
      screens->Render(1);
    mwin->RenderPopups();
    if (overlay)
    {
      device->PrepareFor2D(true);
      device->EnableBlendingType(0);
      overlay();
      device->RestoreAfter2D();
    }
    device->EndRendering();
  }
};

class ScreensShotFixture : public testing::Test
{
protected:
  static constexpr int kWidth = 800, kHeight = 600;

  // windowName names the window (the test program's name); a window of another size shows the screens
  // as the start-up settings' other resolutions do.
  void SetUpScreens(const char* windowName, int windowWidth = kWidth, int windowHeight = kHeight)
  {
    width = windowWidth;
    height = windowHeight;
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    program = new ScreensShotProgram();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    _EngCreateWindowParms parms;
    parms.width = width;
    parms.height = height;
    const std::string className = std::string(windowName) + "Class";
    ASSERT_TRUE(program->CreateMainWindow(windowName, className.c_str(), &parms));
    ASSERT_TRUE(program->CreateMainGraphicsDevice());
    EngDeviceGLGet()->SetTextureQuality(0);
    mwin = new MWin(nullptr);
    program->mwin = mwin;
    ASSERT_TRUE(ZorvikMWinCreateFontApart(0, ZORVIK_SKIN_FONT_FILE, &font, 0));
    ASSERT_TRUE(ZorvikSkinApply(mwin, &font, 0));
    mwin->GetFonts()->AddFontPointer(nullptr, &font);
    ASSERT_TRUE(mwin->Startup());
    ASSERT_TRUE(mwin->GetTextures()->AreTexturesLoaded());
    screens = new ZorvikScreens(nullptr, mwin);
    program->screens = screens;
    ASSERT_TRUE(screens->SetupAllScreens());
    screens->SetCurrentScreen(SCREEN_STAR);
    screens->Start(0, 0);
    TestClearLog();
  }
  void TearDown() override
  {
    delete screens;
    delete mwin;
    delete program;
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    TestClearLog();
    if (oldDir[0])
    {
      EXPECT_EQ(chdir(oldDir), 0);
    }
  }
  // Draws a frame without a GL error and shows it; the frame as read back (ShotFrame's layout).
  std::vector<unsigned char> Render()
  {
    while (glGetError() != GL_NO_ERROR)
    {
    }
    program->RenderCB();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    program->GetMainWindow()->GetDevice()->SwapBuffers();
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    EXPECT_TRUE(EngDeviceGLGet()->ReadFrame(pixels.data(), width, height));
    return pixels;
  }
  EngDevice* Device() { return program->GetMainWindow()->GetDevice(); }
  // Red, green, blue at (x, y) in units.
  std::array<int, 3> Pixel(const std::vector<unsigned char>& frame, float x, float y) const
  {
    return ShotFrame{frame, width, height}.Pixel(x, y);
  }
  // Near-white pixels (text) inside a rectangle of units.
  int LightPixels(const std::vector<unsigned char>& frame, float x0, float y0, float w, float h) const
  {
    return ShotFrame{frame, width, height}.LightPixels(x0, y0, w, h);
  }
  // What the window shows, kept as <build folder>/<folder>/<name>.png.
  void Save(const char* name, const char* folder = "ScreenShots") { SaveShot(Device(), folder, name); }

  int width = kWidth, height = kHeight;
  char oldDir[4096] = {};
  ScreensShotProgram* program = nullptr;
  MWin* mwin = nullptr;
  ZorvikScreens* screens = nullptr;
  EngFont font;
};
