// MWinRenderTest.cpp - the toolkit drawn on the device (under a display): a nine-part texture button
// from the generated atlas, a window with its button inside its rectangle and the crop at its edge, and
// the fade around a screen change.
#include "MWinTestSupport.h"

#include "EngMemory.h"

namespace
{
// Each channel within tolerance.
testing::AssertionResult Near(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance)
{
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[size_t(i)] - want[size_t(i)]) > tolerance)
      return testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is not within "
                                         << tolerance << " of (" << want[0] << ", " << want[1] << ", " << want[2]
                                         << ")";
  return testing::AssertionSuccess();
}

const std::array<int, 3> kBlack = {0, 0, 0}, kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255},
                         kWhite = {255, 255, 255}, kYellow = {255, 255, 0};
}  // namespace

TEST_F(MWinGL, ANinePartButtonShowsItsBorderAtTheCornerAndItsMiddleInside)
{
  RegisterAtlas();
  mwin->Startup();
  ASSERT_TRUE(mwin->GetTextures()->AreTexturesLoaded());
  MWinCollection* c = mwin->GetDesktop()->AddCollection("C");
  _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
  strcpy(info.backTexBut, MWIN_TEXBUT_NONE);
  MWinWindow* w = c->AddWindow("W", &info);
  // 200 x 100 units = 100 x 50 pixels at (50, 50); borders 16 x 16 units (the 12-unit border is drawn a
  // third taller) = 8 pixels.
  w->AddButton("Ok", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 100);
  RenderFrame();
  const auto frame = Frame();
  EXPECT_TRUE(Near(Pixel(frame, 52, 52), kRed, 8));
  EXPECT_TRUE(Near(Pixel(frame, 147, 97), kRed, 8));
  EXPECT_TRUE(Near(Pixel(frame, 100, 52), kRed, 8));
  EXPECT_TRUE(Near(Pixel(frame, 100, 75), kGreen, 8));
  EXPECT_TRUE(Near(Pixel(frame, 62, 62), kGreen, 8));
  EXPECT_TRUE(Near(Pixel(frame, 40, 40), kBlack, 0));
  EXPECT_TRUE(Near(Pixel(frame, 160, 110), kBlack, 0));
}

TEST_F(MWinGL, AWindowAndItsButtonStayInsideTheWindow)
{
  RegisterAtlas();
  mwin->Startup();
  MWinCollection* c = mwin->GetDesktop()->AddCollection("C");
  _MWinWindowCreateInfo info = WindowInfo(100, 100, 200, 150);
  strcpy(info.backTexBut, "Blue");
  MWinWindow* w = c->AddWindow("W", &info);
  // The button runs 50 units past the window's right edge: the crop cuts it there.
  w->AddButton("Wide", MWIN_BUTTON_PUSH, "Yellow", "", 150, 100, 100, 30);
  RenderFrame();
  const auto frame = Frame();
  EXPECT_TRUE(Near(Pixel(frame, 60, 60), kBlue, 4));    // window, left of the button
  EXPECT_TRUE(Near(Pixel(frame, 140, 107), kYellow, 4));  // button inside the window
  EXPECT_TRUE(Near(Pixel(frame, 160, 107), kBlack, 0));   // the same button beyond the window's edge
  // Nothing anywhere around the window (pixels 50..150 by 50..125).
  for (int x = 0; x < kWidth; x += 7)
    for (int y : {45, 130, 200})
      EXPECT_TRUE(Near(Pixel(frame, x, y), kBlack, 0)) << x << ", " << y;
  for (int y = 0; y < kHeight; y += 7)
    for (int x : {45, 155, 300})
      EXPECT_TRUE(Near(Pixel(frame, x, y), kBlack, 0)) << x << ", " << y;
}

namespace
{
// A screen whose window shows one colour (its texture button) over the whole screen.
class ColourScreen : public TestController
{
public:
  ColourScreen(std::string name, const char* texBut_, std::vector<std::string>* log) : TestController(name, log), texBut(texBut_)
  {
  }
  char CreateCollection(MWin* root) override
  {
    const char r = TestController::CreateCollection(root);
    window->SetBackTexBut(texBut);
    return r;
  }
  const char* texBut;
};

class FadingScreens : public MWinScreens
{
public:
  FadingScreens(MWin* mwin, ColourScreen* a_, ColourScreen* b_) : MWinScreens(mwin, 1), a(a_), b(b_) {}
  char CreateAllScreens() override { return AddScreen(EngFourCC("AAAA"), a) && AddScreen(EngFourCC("BBBB"), b); }
  ColourScreen* a;
  ColourScreen* b;
};
}  // namespace

TEST_F(MWinGL, AScreenChangeFadesOutAndInOverItsFrames)
{
  RegisterAtlas();
  TestFakeClock clock;
  std::vector<std::string> log;
  ColourScreen blue("A", "Blue", &log), white("B", "White", &log);
  FadingScreens screens(mwin, &blue, &white);
  blue.SetScreens(&screens);
  white.SetScreens(&screens);
  program->screens = &screens;
  ASSERT_TRUE(screens.SetupAllScreens());
  mwin->Startup();
  screens.StartScreen(EngFourCC("AAAA"), 0);
  RenderFrame();  // the clock stood still for the start's own fade: it ended on its first (dark) frame

  // Each frame the program draws looks at the frame presented before it; every frame takes 10 ms.
  std::vector<std::array<int, 3>> seen;
  program->beforeRender = [&] {
    seen.push_back(Pixel(Frame(), kWidth / 2, kHeight / 2));
    clock.Advance(0.01);
  };
  screens.GotoScreen(EngFourCC("BBBB"), nullptr);
  program->beforeRender = nullptr;
  const auto last = Pixel(Frame(), kWidth / 2, kHeight / 2);

  // 0.15 s at 10 ms a frame: one measuring frame and 15 steps each way.
  ASSERT_EQ(seen.size(), 32u);
  EXPECT_TRUE(Near(seen[0], kBlue, 2));   // the old screen as it stood
  EXPECT_TRUE(Near(seen[1], kBlue, 2));   // the measuring frame, not darkened
  EXPECT_TRUE(Near(seen[8], {0, 0, 128}, 12));  // half way out: between blue and black
  EXPECT_TRUE(Near(seen[16], kBlack, 2));  // out
  EXPECT_TRUE(Near(seen[17], kBlack, 2));  // the measuring frame of the way in, fully dark
  EXPECT_TRUE(Near(seen[25], {136, 136, 136}, 12));  // half way in: between black and white
  EXPECT_TRUE(Near(last, kWhite, 2));
  for (size_t i = 2; i <= 16; ++i)
    EXPECT_LE(seen[i][2], seen[i - 1][2]) << i;
  for (size_t i = 18; i < seen.size(); ++i)
    EXPECT_GE(seen[i][0], seen[i - 1][0]) << i;

  // With a frame rate of 1 or less the change draws no frames of its own.
  seen.clear();
  program->beforeRender = [&] { seen.push_back(kBlack); };
  EngMainFramesPerSecond = 1.0f;
  screens.GotoScreen(EngFourCC("AAAA"), nullptr);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(screens.GetCurrentScreen(), EngFourCC("AAAA"));
  program->beforeRender = nullptr;
  program->screens = nullptr;
}
