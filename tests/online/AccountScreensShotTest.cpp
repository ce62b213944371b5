// Under a display: the account screens in the game's skin and font, drawn without a GL error, their
// texts readable; the screenshots are kept in the build folder (ScreenShots/Account*.png).
#include "AccountScreens.h"

#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngFont.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinFonts.h"
#include "MWinTabPanel.h"
#include "MWinTextures.h"
#include "TestSupport.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"
#include "ZorvikSkin.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

namespace
{
// Takes the account screens through a real window and GL device, reads each drawn frame back and
// judges it by counting near-white pixels where text should stand. The fixture builds the window,
// device, font, skin and screens in that order; the test goes to a screen and calls Render, which
// draws through the program's RenderCB and returns the pixels. The program only borrows the MWin
// and the screens from the fixture, and both must be set before the first frame. Failures the
// pixels would not show are looked for in the log at the end.
struct ShotProgram : EngProgram
{
  MWin* mwin = nullptr;
  ZorvikScreens* screens = nullptr;
  void RenderCB() override
  {
    EngDevice* device = GetMainWindow()->GetDevice();
    // EndRendering is paired only with a BeginRendering that succeeded, so a refused frame leaves
    // at once.
    if (!device->BeginRendering())
      return;
    device->SetClearColour(34 / 255.0f, 48 / 255.0f, 58 / 255.0f);
    device->ClearScreen();
    // The call order is the layering: the screens' pass 0 goes under the windows, pass 1 over
    // them, and the popups come last.
    screens->Render(0);
    mwin->RenderMain();
    screens->Render(1);
    mwin->RenderPopups();
    device->EndRendering();
  }
};

class AccountScreensShot : public testing::Test
{
protected:
  static constexpr int kWidth = 800, kHeight = 600;
  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    // The working folder belongs to the whole process, so it is kept for TearDown to restore.
    // After a skip oldDir is still empty, which tells TearDown that there is nothing to restore.
    ASSERT_TRUE(getcwd(oldDir, sizeof(oldDir)));
    ASSERT_EQ(chdir(ZORVIK_BUILD_DIR), 0);
    // A message box would wait for a player; this handler answers 0 at once.
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    program = new ShotProgram();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    _EngCreateWindowParms parms;
    parms.width = kWidth;
    parms.height = kHeight;
    ASSERT_TRUE(program->CreateMainWindow("OnlineTests", "OnlineTestsClass", &parms));
    ASSERT_TRUE(program->CreateMainGraphicsDevice());
    EngDeviceGLGet()->SetTextureQuality(0);
    mwin = new MWin(nullptr);
    program->mwin = mwin;
    ASSERT_TRUE(ZorvikMWinCreateFontApart(0, ZORVIK_SKIN_FONT_FILE, &font, 0));
    ASSERT_TRUE(ZorvikSkinApply(mwin, &font, 0));
    mwin->GetFonts()->AddFontPointer(nullptr, &font);
    ASSERT_TRUE(mwin->Startup());
    screens = new ZorvikScreens(nullptr, mwin);
    program->screens = screens;
    ASSERT_TRUE(screens->SetupAllScreens());
    screens->SetCurrentScreen(SCREEN_STAR);
    screens->Start(0, 0);
    // Cleared last, so the test's log search sees only what the screens write from here on.
    TestClearLog();
  }
  void TearDown() override
  {
    // Deleted in reverse order of creation. This also runs after a skip or a failed ASSERT in
    // SetUp, when some pointers are still null, which delete accepts.
    delete screens;
    delete mwin;
    delete program;
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    if (oldDir[0])
    {
      EXPECT_EQ(chdir(oldDir), 0);
    }
  }
  std::vector<unsigned char> Render()
  {
    // Errors left by earlier calls are drained first, so that the check below blames only this
    // frame.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    program->RenderCB();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    program->GetMainWindow()->GetDevice()->SwapBuffers();
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    EXPECT_TRUE(EngDeviceGLGet()->ReadFrame(pixels.data(), kWidth, kHeight));
    return pixels;
  }
  static std::array<int, 3> Pixel(const std::vector<unsigned char>& frame, float x, float y)
  {
    // Turns units of 640 by 480 into pixels: x = 320 gives 320 * 800 / 640 = 400. The far edge is
    // clamped, as x = 640 would give 800, one past the last column.
    const int px = std::min(kWidth - 1, int(x * kWidth / 640)), py = std::min(kHeight - 1, int(y * kHeight / 480));
    const unsigned char* p = frame.data() + (size_t(py) * kWidth + size_t(px)) * 4;
    return {p[2], p[1], p[0]};
  }
  // Near-white pixels (text) inside a rectangle of units.
  static int LightPixels(const std::vector<unsigned char>& frame, float x0, float y0, float w, float h)
  {
    int n = 0;
    // 0.8 units is one pixel at this window size, so a rectangle of 100 by 20 units is sampled
    // about 125 by 25 times.
    for (float y = y0; y < y0 + h; y += 0.8f)
      for (float x = x0; x < x0 + w; x += 0.8f)
      {
        const auto p = Pixel(frame, x, y);
        n += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    return n;
  }
  void Save(const char* name)
  {
    const std::string folder = std::string(ZORVIK_BUILD_DIR) + "/ScreenShots";
    std::filesystem::create_directories(folder);
    const std::string shot = folder + "/" + name + ".png";
    // An older picture is removed first, so a failed save cannot pass it off as this run's.
    std::filesystem::remove(shot);
    EXPECT_TRUE(program->GetMainWindow()->GetDevice()->SaveScreenCaptureToFile(shot.c_str(), 4, false));
  }

  char oldDir[4096] = {};
  ShotProgram* program = nullptr;
  MWin* mwin = nullptr;
  ZorvikScreens* screens = nullptr;
  // The MWin is handed this font's address; as a member it is destroyed only after TearDown has
  // deleted the MWin.
  EngFont font;
};

const char kReply[] =
  R"({"range":[100,104,102],"top":[["Ace",2100,50,40,5],["Bea",2000,70,50,10],["Cy",1900,30,20,9]],)"
  R"("values":[["Dee",1200,10,5,5],["Eve",1190,9,4,5],["Bob",1180,12,6,6],["Fin",1170,3,1,2],["Gil",1160,30,10,20]]})";
}  // namespace

TEST_F(AccountScreensShot, ChoiceSignInRegistrationAndRankingsInTheGamesSkin)
{
  AccountScreensGoTo(screens, SCREEN_aNSL, "");
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_aNSL);
  auto frame = Render();
  Save("AccountChoice");
  // The button texts are readable: "Create account" at the top, "Create offline account" at the foot.
  EXPECT_GT(LightPixels(frame, 230, 178, 180, 20), 30);
  EXPECT_GT(LightPixels(frame, 230, 378, 180, 20), 30);

  AccountScreensGoTo(screens, SCREEN_aFBK, "");
  frame = Render();
  Save("AccountFacebook");
  EXPECT_GT(LightPixels(frame, 180, 40, 280, 30), 30);  // the heading
  EXPECT_GT(LightPixels(frame, 120, 260, 400, 25), 20);  // "Please wait..."
  screens->GoBack();

  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = dynamic_cast<AccLoginCC*>(AccountScreensGetController(SCREEN_aLGN));
  // The cast gives null for a missing controller and for one of another class, so this stops both
  // before the fields are used.
  ASSERT_NE(login, nullptr);
  login->Get(AccLoginW::NameOrEmail)->TextEditSetText("Bob");
  login->Get(AccLoginW::Password)->TextEditSetText("s3cret!");
  login->UpdateVisibility();
  frame = Render();
  Save("AccountSignIn");
  // The title in its bar and the labels.
  EXPECT_GT(LightPixels(frame, 200, 5, 240, 20), 30);
  EXPECT_GT(LightPixels(frame, 150, 190, 120, 30), 20);

  AccountScreensGoTo(screens, SCREEN_aARG, "");
  frame = Render();
  Save("AccountRegistration");
  EXPECT_GT(LightPixels(frame, 145, 75, 115, 30), 10);  // "Email:"

  AccountScreensGoTo(screens, SCREEN_aRNK, nullptr);
  auto* rankings = dynamic_cast<AccRankingsCC*>(AccountScreensGetController(SCREEN_aRNK));
  ASSERT_NE(rankings, nullptr);
  ASSERT_TRUE(rankings->ReadReply(kReply));
  frame = Render();
  Save("AccountRankings");
  // Three rows from "top" and five from "values" in kReply make the 8.
  EXPECT_EQ(rankings->Get<MWinTabPanel>(AccRankingsW::Rankings)->GetNumRows(), 8);
  EXPECT_GT(LightPixels(frame, 140, 40, 490, 380), 200);

  for (const std::string& line : TestLogLines())
    for (const char* word : {"texbut", "Texture", "Font <", "font <"})
      if (line.find(word) != std::string::npos)
        ADD_FAILURE() << line;
}
