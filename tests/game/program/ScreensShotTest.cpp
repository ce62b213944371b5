// ScreensShotTest.cpp - under a display: the game's screens in the game's own skin and font, drawn
// without a GL error, the menu frame's bars where they belong, readable titles; one screenshot per
// feature area kept in the build folder (ScreenShots/).
#include "ScreensShotFixture.h"
#include "ScreensTestSupport.h"

#include "EngTextureGL.h"
#include "Game.h"
#include "Logo.h"
#include "Program.h"
#include "ZorvikSkin.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <unistd.h>

namespace
{
class ScreensShot : public ScreensShotFixture
{
protected:
  void SetUp() override { SetUpScreens("ProgramTests"); }
};

bool IsBackground(const std::array<int, 3>& p) { return std::abs(p[0] - 34) + std::abs(p[1] - 48) + std::abs(p[2] - 58) < 12; }
}  // namespace

TEST_F(ScreensShot, EveryFeatureAreaInTheGamesSkin)
{
  const struct
  {
    EngUInt32 id;
    const char* name;
  } shots[] = {
    {SCREEN_STAR, "Start"},      {SCREEN_SING, "OnePlayer"},       {SCREEN_OPTS, "Options"},
    {SCREEN_CTRL, "Controls"},   {SCREEN_BATS, "BatDesign"},       {SCREEN_lSTN, "LeagueStandings"},
    {SCREEN_tMAN, "Tournament"}, {SCREEN_HELP, "Help"},            {SCREEN_PAUS, "Pause"},
    {SCREEN_cGRD, "ComputerGrid"}, {SCREEN_MODE, "ControlModes"}, {SCREEN_tmGO, "NetworkGameOver"},
    {SCREEN_tmPU, "NetworkGamePaused"},
  };
  for (const auto& s : shots)
  {
    SCOPED_TRACE(s.name);
    screens->GoToScreen(s.id);
    ASSERT_EQ(screens->GetCurrentScreen(), s.id);
    const auto frame = Render();
    Save(s.name);
    // The top bar across the top 40 units, dark blue with its amber edge near its foot; the stripe's
    // white core at y 419; under the stripe the room shows again.
    for (float x : {20.f, 320.f, 460.f})
    {
      const auto bar = Pixel(frame, x, 18);
      EXPECT_FALSE(IsBackground(bar)) << x;
      EXPECT_GT(bar[2], bar[0]) << x;
      const auto edge = Pixel(frame, x, 37.9f);
      EXPECT_GT(edge[0], 180) << x;
      const auto stripe = Pixel(frame, x, 419);
      EXPECT_GT(stripe[0] + stripe[1] + stripe[2], 3 * 200) << x;
    }
    // The maker's logo at the bar's right end.
    EXPECT_GT(LightPixels(frame, 490, 10, 130, 20), 20);
  }
  // Nothing of the skin or the screens is missing (the screens' own data comes with their behaviour, and
  // a behaviour that finds no game state of its own here, no tournament, no controllers, may say so).
  for (const std::string& line : TestLogLines())
    for (const char* word : {"texbut", "Texture", "Screen [", "Font <", "font <", "CollectionController"})
      if (line.find(word) != std::string::npos && line.find("StartingCB@") == std::string::npos)
        ADD_FAILURE() << line;
}

TEST_F(ScreensShot, TitlesAndButtonTextsAreReadable)
{
  screens->GoToScreen(SCREEN_OPTS);
  const auto frame = Render();
  // The title in the bar, the texts of Back and Main Menu on their buttons; nothing light where the
  // title's box is empty.
  EXPECT_GT(LightPixels(frame, 3, 9, 200, 23), 40);
  EXPECT_EQ(LightPixels(frame, 300, 9, 118, 23), 0);
  EXPECT_GT(LightPixels(frame, 520, 435, 72, 32), 15);
  EXPECT_GT(LightPixels(frame, 10, 435, 150, 32), 15);
  // The Back button itself: a blue push button, not the room behind it.
  const auto back = Pixel(frame, 524, 451);
  EXPECT_FALSE(IsBackground(back));
  EXPECT_GT(back[2], back[0] + 40);
}

TEST_F(ScreensShot, PopupsTakeTheSkinsLook)
{
  screens->GoToScreen(SCREEN_OPTS);
  ASSERT_TRUE(mwin->PopupYesNo("Zorvik", "Leave the options without saving?", nullptr, nullptr));
  const auto frame = Render();
  Save("Popup");
  // The popup's window in the middle: the skin's window back, not the screen behind.
  const auto middle = Pixel(frame, 320, 240);
  EXPECT_GT(middle[2], middle[0]);
  mwin->PopupCloseIfOn();
}

// The skin's states side by side: normal, mouse over, pressed and disabled differ clearly, the pointer
// brightens, a disabled button is the darkest.
TEST_F(ScreensShot, ButtonStatesAreToldApart)
{
  screens->End(0);
  MWinTextures* t = mwin->GetTextures();
  const char* const names[] = {"Main", "Start", "Stop", "Option"};
  program->overlay = [&] {
    for (int r = 0; r < 4; ++r)
      for (int state = 0; state < 4; ++state)
        t->DrawTexBut(t->GetTexButNum(names[r]), state, 40.0f + state * 145, 60.0f + r * 80, 120, 40, nullptr);
  };
  const auto frame = Render();
  Save("ButtonStates");
  auto sum = [](const std::array<int, 3>& p) { return p[0] + p[1] + p[2]; };
  for (int r = 0; r < 4; ++r)
  {
    SCOPED_TRACE(names[r]);
    std::array<int, 3> looks[4];
    for (int state = 0; state < 4; ++state)
      looks[state] = Pixel(frame, 40.0f + state * 145 + 20, 60.0f + r * 80 + 22);
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b)
      {
        const int d = std::abs(looks[a][0] - looks[b][0]) + std::abs(looks[a][1] - looks[b][1]) +
                      std::abs(looks[a][2] - looks[b][2]);
        EXPECT_GT(d, 45) << "states " << a << " and " << b;
      }
    EXPECT_GT(sum(looks[1]), sum(looks[0]));
    for (int state = 0; state < 3; ++state)
      EXPECT_LT(sum(looks[3]), sum(looks[state])) << state;
  }
  program->overlay = nullptr;
}

// The start-up logo on the device: black first, then the picture fading in and shown whole.
TEST_F(ScreensShot, LogoShowsItsPicture)
{
  // One screen manager at a time: the game makes its own.
  screens->End(0);
  delete screens;
  screens = nullptr;
  program->screens = nullptr;
  Program gameProgram;
  TestFakeClock clock;
  clock.Set(50);
  Game* game = new Game(&gameProgram, nullptr, 0);
  main_game = game;
  // As the game draws it: the picture with the scene, then the dimming over everything.
  program->overlay = [this] {
    LogoRender();
    EngDevice* device = program->GetMainWindow()->GetDevice();
    if (device->IsDimOn())
      device->RedoDimScreen();
  };
  LogoStart();
  ASSERT_TRUE(LogoTexturesCreated());
  LogoTick();
  // The bat's red blade stands left of the middle, above the name; black while the logo waits.
  EXPECT_LT(Pixel(Render(), 305, 207)[0], 20);
  clock.Set(53);
  LogoTick();
  ASSERT_EQ(LogoGetState(), LOGO_STATE_SHOWN);
  const auto frame = Render();
  Save("Logo");
  const auto blade = Pixel(frame, 305, 207);
  EXPECT_GT(blade[0], 150);
  EXPECT_LT(blade[1], 100);
  LogoEnd();
  EXPECT_FALSE(LogoTexturesCreated());
  program->overlay = nullptr;
  delete game;
  main_game = nullptr;
}
