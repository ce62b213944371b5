// The match scene drawn under a display: each room with the default table, net and ball from the
// default match camera. The screenshots stay in the build folder (SceneShots/) for review.
#include "EngFont.h"
#include "EngLanguages.h"
#include "MatchTexts.h"
#include "ZorvikSkin.h"
#include "SceneTestHost.h"
#include "TestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
struct Rgb
{
  int r, g, b;
};

Rgb PixelAt(const std::vector<unsigned char>& frame, int x, int y)
{
  const unsigned char* p = frame.data() + (size_t(y) * SceneWindow::kWidth + x) * 4;
  return {p[2], p[1], p[0]};
}

// The pixel whose ray meets the plane z = height nearest to (wx, wy); false when the point is off screen.
bool PixelOf(EngDevice* device, float wx, float wy, float height, int* px, int* py)
{
  float best = 1e9f;
  for (int y = 0; y < SceneWindow::kHeight; y += 2)
    for (int x = 0; x < SceneWindow::kWidth; x += 2)
    {
      float gx, gy;
      if (!device->GetWorldPosFromScreenPos(x, y, height, &gx, &gy))
        continue;
      const float d = std::hypot(gx - wx, gy - wy);
      if (d < best)
        best = d, *px = x, *py = y;
    }
  return best < 0.05f;
}

void DrawFrame(SceneTestHost& host)
{
  EngDevice* device = SceneWindow::Device();
  host.meshes.SetupRoomLights();
  host.camera.Update();
  ASSERT_TRUE(device->BeginRendering());
  device->TurnOnLighting();
  device->TurnOnSpecular(false);
  host.pass.ForceFullClears();
  host.pass.ClearForRender();
  host.pass.RenderScene();
  device->EndRendering();
  device->SwapBuffers();
}

// Where a screenshot of this file is kept for review (the folder is made when missing: each test may run
// first in its process).
std::string ShotPath(const char* name)
{
  const std::string folder = std::string(ZORVIK_BUILD_DIR) + "/SceneShots";
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
}
}  // namespace

TEST(SceneRender, EveryRoomFromTheMatchCameraShowsTheTableAndTheRoom)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  EngDevice* device = SceneWindow::Device();
  const std::string shots = std::string(ZORVIK_BUILD_DIR) + "/SceneShots";
  std::filesystem::create_directories(shots);
  for (int room = 0; room < NUM_ROOMS; ++room)
  {
    SCOPED_TRACE(room);
    TestClearLog();
    SceneTestHost host;
    ASSERT_TRUE(host.LoadMatchScene(room));
    ASSERT_TRUE(host.LoadBats());
    EXPECT_EQ(host.models.IsLoaded(MODEL_SLOT_ROOM), room != 11);
    DrawFrame(host);
    char name[64];
    snprintf(name, sizeof(name), "/room_%02d.png", room);
    EXPECT_TRUE(device->SaveScreenCaptureToFile((shots + name).c_str(), ENG_IMAGE_PNG, true));
    const std::vector<unsigned char> frame = SceneWindow::Frame();

    // The playing surface between the net and the near end line, clear of the centre line.
    int x = 0, y = 0;
    ASSERT_TRUE(PixelOf(device, 0.3f, -0.6f, 0.0f, &x, &y));
    const Rgb table = PixelAt(frame, x, y);
    EXPECT_GT(table.b, table.r + 30) << x << "," << y;
    EXPECT_GT(table.b, table.g + 10);
    // The floor beside the table: the room (in the BLACK room, its black background).
    ASSERT_TRUE(PixelOf(device, 3.0f, 1.8f, FLOOR_HEIGHT, &x, &y));
    const Rgb floor = PixelAt(frame, x, y);
    if (room == 11)
      EXPECT_LT(floor.r + floor.g + floor.b, 10);
    else
      EXPECT_GT(floor.r + floor.g + floor.b, 30) << x << "," << y;
    // Both bats show their painted red face, lit by the room (not black, not washed out).
    for (const _Vector3d& at : {host.match.objects[OBJECT_BAT_0].position, host.match.objects[OBJECT_BAT_1].position})
    {
      const float along = at.y < 0 ? 0.01f : -0.01f;  // the face's plane, toward the camera
      ASSERT_TRUE(PixelOf(device, at.x, at.y + along, at.z, &x, &y)) << at.x << "," << at.y;
      const Rgb face = PixelAt(frame, x, y);
      EXPECT_GT(face.r, 40) << "bat at " << at.y << ": " << x << "," << y;
      EXPECT_GT(face.r, face.g + 20) << "bat at " << at.y << ": " << x << "," << y;
    }
    for (const std::string& line : TestLogLines())
      EXPECT_EQ(line.find("GL"), std::string::npos) << line;

    // A wider look at the room for review: the far end from behind the near end, high up.
    host.match.gameState = GAME_STATE_REPLAY;
    host.watchIndex = 11;
    host.watchSet[11].fixed = {{0, 2.5f, 0.2f}, {0.8f, -5.4f, 1.9f}, 62.0f, 1.29f};
    DrawFrame(host);
    snprintf(name, sizeof(name), "/room_%02d_wide.png", room);
    EXPECT_TRUE(device->SaveScreenCaptureToFile((shots + name).c_str(), ENG_IMAGE_PNG, true));
  }
}

// The table, its stand's floor mat and the bats are drawn before the room: the floor they hide fails the
// depth test instead of being shaded and then painted over, so the match scene writes not much more
// than one fragment a pixel (a software renderer's cost is its fragments).
TEST(SceneRender, TheMatchSceneWritesAboutOneFragmentAPixel)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  EngDevice* device = SceneWindow::Device();
  GLuint query = 0;
  glGenQueries(1, &query);
  for (int room = 0; room < NUM_ROOMS - 1; ++room)
  {
    SCOPED_TRACE(room);
    SceneTestHost host;
    ASSERT_TRUE(host.LoadMatchScene(room));
    ASSERT_TRUE(host.LoadBats());
    ASSERT_TRUE(host.models.IsShown(MODEL_SLOT_STAND));
    host.meshes.SetupRoomLights();
    host.camera.Update();
    ASSERT_TRUE(device->BeginRendering());
    host.pass.ForceFullClears();
    host.pass.ClearForRender();
    glBeginQuery(GL_SAMPLES_PASSED, query);
    host.models.DrawAll();
    glEndQuery(GL_SAMPLES_PASSED);
    device->EndRendering();
    GLuint written = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &written);
    const double perPixel = double(written) / (SceneWindow::kWidth * SceneWindow::kHeight);
    // Drawn room first, these were 1.20 to 1.32 (the living room 1.89); now 1.04 to 1.16. The living
    // room's rug and furniture lie over its own floor.
    EXPECT_LT(perPixel, room == 10 ? 1.7 : 1.18);
  }
  glDeleteQueries(1, &query);
}

// The still part of the scene (room, table, stand) is drawn and kept once the camera has stayed put for
// a frame, then put back in place of drawing it: the frame is the same to the pixel as one drawn in
// full, while the ball and the bats still move. A moved camera or a texture's new pixels draw it in full
// again.
TEST(SceneRender, TheStillPartIsPutBackAsItWasDrawnUntilTheCameraOrATextureChanges)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  EngDeviceGL* gl = EngDeviceGLGet();
  ASSERT_NE(gl, nullptr);
  if (!gl->FrameInWindow())
    GTEST_SKIP() << "the layer is kept only where the frame is the window's (a software renderer)";
  for (int room : {1, 3, 9})  // the marble hall, the back room with its snow, the stadium under its sky
  {
    SCOPED_TRACE(room);
    SceneTestHost host;
    ASSERT_TRUE(host.LoadMatchScene(room));
    ASSERT_TRUE(host.LoadBats());
    _Vector3d& ball = host.match.Ball()->position;
    auto draws = [&](_Vector3d at) {
      ball = at;
      const unsigned long long before = gl->GetDrawCounts().draws;
      DrawFrame(host);
      return gl->GetDrawCounts().draws - before;
    };
    const _Vector3d here = {0.25f, -0.6f, 0.3f}, there = {-0.3f, 0.4f, 0.5f};
    // A frame from elsewhere first: the match camera's first frame is drawn in full.
    host.match.gameState = GAME_STATE_REPLAY;
    host.watchIndex = 11;
    host.watchSet[11].fixed = {{0, 2.5f, 0.2f}, {0.8f, -5.4f, 1.9f}, 62.0f, 1.29f};
    draws(here);
    host.match.gameState = GAME_STATE_MATCH;
    const unsigned long long full = draws(here);
    const std::vector<unsigned char> drawn = SceneWindow::Frame();
    EXPECT_EQ(draws(there), full);  // drawn again, then kept
    EXPECT_LT(draws(here), full);   // put back
    EXPECT_TRUE(SceneWindow::Frame() == drawn) << "the frame put together differs from the one drawn";
    // The ball moved over the kept part: it shows where it is now, not where it was kept.
    const unsigned long long put = draws(there);
    EXPECT_LT(put, full);
    EXPECT_FALSE(SceneWindow::Frame() == drawn);

    // A texture's new pixels (a table painted afresh): drawn in full, twice (the second time kept), then
    // put back again.
    EngDeviceGLTexturesChanged();
    EXPECT_EQ(draws(here), full);
    EXPECT_EQ(draws(here), full);
    EXPECT_EQ(draws(here), put);
  }
}

TEST(SceneRender, ScoreBoxIsRenderedIntoItsTextureAndDrawnAtTheTopLeft)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  struct FontHost : SceneTestHost
  {
    EngFont* MainFont() override { return &font; }
    EngFont font;
  } host;
  // The game's own font as the interface makes it, and names of the longest kind.
  ASSERT_TRUE(ZorvikMWinCreateFontApart(0, "Data/Main/VeraBd.ttf", &host.font, 0));
  strcpy(host.match.info.player1Name, "Annabel Westfal");
  strcpy(host.match.info.player2Name, "Bartholomew Ng");
  host.match.vars.points[0] = 10;
  host.match.vars.points[1] = 3;
  TextsUpdateScore(&host);
  ASSERT_TRUE(TextsTextureMade());
  float width = 0, height = 0;
  ASSERT_TRUE(TextsGetBoxSize(&host, &width, &height));
  EXPECT_FLOAT_EQ(height, 50.0f);
  EXPECT_GT(width, 0.0f);

  // Drawn over a black screen, the box shows its texts (coloured pixels) inside its rectangle only.
  EngDevice* device = SceneWindow::Device();
  device->SetClearColour(0, 0, 0);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->PrepareFor2D(true);
  TextsDraw(&host);
  device->RestoreAfter2D();
  device->EndRendering();
  device->SwapBuffers();
  device->SaveScreenCaptureToFile(ShotPath("score_box.png").c_str(), ENG_IMAGE_PNG,
                                  true);
  const std::vector<unsigned char> frame = SceneWindow::Frame();
  const float rx = SceneWindow::kWidth / 640.0f, ry = SceneWindow::kHeight / 480.0f;
  int inside = 0, outside = 0;
  for (int y = 0; y < SceneWindow::kHeight; ++y)
    for (int x = 0; x < SceneWindow::kWidth; ++x)
    {
      const Rgb p = PixelAt(frame, x, y);
      if (p.r + p.g + p.b < 60)
        continue;
      const bool in = x >= 10 * rx - 1 && x <= (10 + width) * rx + 1 && y >= 10 * ry - 1 && y <= (10 + height) * ry + 1;
      (in ? inside : outside)++;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
  // Nothing is cut off at the box's top edge, and on each line the points stand clear of the name:
  // an empty stretch of columns lies between the two texts.
  const int left = int(10 * rx) + 1, top = int(10 * ry) + 1, right = int((10 + width) * rx) - 1;
  const int bottom = int((10 + height) * ry) - 1;
  auto lit = [&](int x, int y) {
    const Rgb p = PixelAt(frame, x, y);
    return p.r + p.g + p.b >= 150;
  };
  for (int y = top; y < top + 2; ++y)
    for (int x = left; x <= right; ++x)
      EXPECT_FALSE(lit(x, y)) << "cut at the top: " << x << "," << y;
  for (int line = 0; line < 2; ++line)
  {
    SCOPED_TRACE(line);
    const int y0 = top + (bottom - top) * line / 2, y1 = top + (bottom - top) * (line + 1) / 2;
    int first = -1, last = -1, gap = 0, run = 0;
    for (int x = left; x <= right; ++x)
    {
      bool any = false;
      for (int y = y0; y < y1 && !any; ++y)
        any = lit(x, y);
      if (any)
      {
        if (first >= 0)
          gap = std::max(gap, run);
        first = first < 0 ? x : first;
        last = x;
        run = 0;
      }
      else
        ++run;
    }
    EXPECT_GT(last - first, 20);
    EXPECT_GE(gap, 8);
  }
  TextsDestroyTexture();
  EXPECT_FALSE(TextsTextureMade());
}

// The won sequence's "Game Over" reads over the close view of a dark red bat: in its band some pixels
// stand out from the rubber by a contrast ratio of 3 or more (dark red letters with a black shadow
// reached about 2).
TEST(SceneRender, GameOverReadsOverADarkRedBat)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  struct FontHost : SceneTestHost
  {
    EngFont* MainFont() override { return &font; }
    EngFont font;
  } host;
  ASSERT_TRUE(ZorvikMWinCreateFontApart(0, "Data/Main/VeraBd.ttf", &host.font, 0));
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  strcpy(host.match.info.player1Name, "Annabel");
  strcpy(host.match.info.player2Name, "Bart");
  host.match.info.showWinnerCountdown = 10;
  host.match.info.winner = 0;
  const Rgb rubber = {110, 8, 7};  // Classic Red in the bat's shade
  EngDevice* device = SceneWindow::Device();
  device->SetClearColour(rubber.r / 255.0f, rubber.g / 255.0f, rubber.b / 255.0f);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->PrepareFor2D(true);
  TextsDrawMatchTexts(&host, 0);
  device->RestoreAfter2D();
  device->EndRendering();
  device->SwapBuffers();
  device->SaveScreenCaptureToFile(ShotPath("game_over_on_red.png").c_str(), ENG_IMAGE_PNG, true);
  const std::vector<unsigned char> frame = SceneWindow::Frame();
  EngLanguagesExit();
  auto luminance = [](const Rgb& p) {
    auto lin = [](int c) {
      const double v = c / 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
  };
  const double back = luminance(rubber);
  const float rx = SceneWindow::kWidth / 640.0f, ry = SceneWindow::kHeight / 480.0f;
  int clear = 0;
  for (int y = int(100 * ry); y < int(140 * ry); ++y)
    for (int x = int(200 * rx); x < int(440 * rx); ++x)
    {
      const double l = luminance(PixelAt(frame, x, y));
      clear += (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05) >= 3.0;
    }
  EXPECT_GT(clear, 200);
}

// The score box keeps its share of the screen at every screen size: its width factor (box width over
// screen width) is the same at 640 by 480, 1280 by 1024 and 1920 by 1080, and the box stays well inside
// the screen (it was scaled by the screen's ratios twice: a quarter of the width at 640 by 480, more
// than half at 1920 by 1080).
TEST(SceneRender, ScoreBoxKeepsItsShareOfTheScreenAtEverySize)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  struct FontHost : SceneTestHost
  {
    EngFont* MainFont() override { return &font; }
    EngFont font;
  } host;
  ASSERT_TRUE(ZorvikMWinCreateFontApart(0, "Data/Main/VeraBd.ttf", &host.font, 0));
  TextsSet(&host, "Annabel Westfal", "10", "Bartholomew Ng", "3", 0);
  const struct
  {
    int w, h;
  } sizes[] = {{640, 480}, {1280, 1024}, {1920, 1080}};
  float small = 0;
  ASSERT_TRUE(TextsLayoutBox(&host, 640, 480, 1, 1, &small));
  EXPECT_GT(small, 0.3f);
  for (const auto& s : sizes)
  {
    float factor = 0;
    ASSERT_TRUE(TextsLayoutBox(&host, s.w, s.h, s.w / 640.0f, s.h / 480.0f, &factor)) << s.w;
    EXPECT_NEAR(factor, small, 0.01f) << s.w << " x " << s.h;
    EXPECT_LT(200 * factor / 640, 0.4f) << s.w << " x " << s.h;
  }
  TextsHide();
}

TEST(SceneRender, TrophyDiskForceFieldAndBallMachineShowWhereTheyArePlaced)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  SceneTestHost host;
  ASSERT_TRUE(host.LoadMatchScene(8));
  TestClearLog();
  ASSERT_TRUE(host.meshes.LoadDisk(0, 0.5f));  // red and white rings
  ASSERT_TRUE(host.meshes.LoadForceField(0, 0.5f));
  ASSERT_TRUE(host.meshes.LoadBallMachine());
  ASSERT_TRUE(host.meshes.LoadExtraModel(1));
  host.meshes.ShowCup(MODEL_SLOT_CUP);
  host.models.Show(MODEL_SLOT_DISK);
  host.models.SetPosition(MODEL_SLOT_DISK, -0.3f, 0.7f, 0);
  host.models.SetRotation(MODEL_SLOT_DISK, 0, 0, 0);
  host.match.objects[OBJECT_BAT_0].position = {0.4f, -1.6f, 0.25f};
  host.models.SetLinkedObject(MODEL_SLOT_FORCE_FIELD_0, &host.match.objects[OBJECT_BAT_0]);
  host.models.Show(MODEL_SLOT_FORCE_FIELD_0);
  host.models.SetPosition(MODEL_SLOT_CUP, 0.9f, 0.2f, 0.0f);
  host.models.SetRotation(MODEL_SLOT_CUP, 0, 0, 0);
  host.models.SetPosition(MODEL_SLOT_EXTRA, -0.95f, 0.0f, -0.76f);
  host.models.SetRotation(MODEL_SLOT_EXTRA, 0, 0, 0);
  host.models.Show(MODEL_SLOT_EXTRA);
  // The ball machine stands on the far end of the table, drawn by practice's own drawing.
  struct Machine
  {
    static void Draw(SceneTestHost& h)
    {
      h.models.SetPosition(MODEL_SLOT_BALL_MACHINE, 0, 1.25f, 0);
      h.models.SetRotation(MODEL_SLOT_BALL_MACHINE, 0, 0, 0);
      h.models.Show(MODEL_SLOT_BALL_MACHINE);
      h.models.DrawModel(MODEL_SLOT_BALL_MACHINE);
    }
  };
  EngDevice* device = SceneWindow::Device();
  host.meshes.SetupRoomLights();
  host.camera.Update();
  ASSERT_TRUE(device->BeginRendering());
  host.pass.ForceFullClears();
  host.pass.ClearForRender();
  host.pass.RenderScene();
  device->PrepareFor2D(false);
  device->RestoreAfter2D();
  host.models.DrawCups();
  Machine::Draw(host);
  device->EndRendering();
  device->SwapBuffers();
  EXPECT_TRUE(device->SaveScreenCaptureToFile(ShotPath("models.png").c_str(),
                                              ENG_IMAGE_PNG, true));
  const std::vector<unsigned char> frame = SceneWindow::Frame();
  int x = 0, y = 0;
  // The disk's red centre on the table.
  ASSERT_TRUE(PixelOf(device, -0.3f, 0.7f, 0.0f, &x, &y));
  const Rgb disk = PixelAt(frame, x, y);
  EXPECT_GT(disk.r, disk.b + 40) << x << "," << y;
  for (const std::string& line : TestLogLines())
    EXPECT_EQ(line.find("GL"), std::string::npos) << line;
}

TEST(SceneRender, VersusTextsOverTheScene)
{
  if (!SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  struct FontHost : SceneTestHost
  {
    EngFont* MainFont() override { return &font; }
    EngFont font;
  } host;
  ASSERT_TRUE(host.font.CreateFromFontFile("Data/Main/VeraBd.ttf", 0, 0, 32, 32, 126, nullptr, 0, 0.15f, 0.15f, 0, 0, 0,
                                           0, 0, 0, 1));
  ASSERT_TRUE(host.LoadMatchScene(11));
  strcpy(host.match.info.player1Name, "Anna");
  strcpy(host.match.info.player2Name, "Bart");
  host.match.info.showVsCounter = 100;
  host.match.vars.matchLength = 1;
  DrawFrame(host);
  EngDevice* device = SceneWindow::Device();
  EXPECT_TRUE(device->SaveScreenCaptureToFile(ShotPath("versus.png").c_str(),
                                              ENG_IMAGE_PNG, true));
  // Player 1's name in player 1's colour around (320, 360) of the 640 by 480 space.
  const std::vector<unsigned char> frame = SceneWindow::Frame();
  int colour[3];
  host.PlayerColour(0, colour);
  int hits = 0;
  for (int y = int(320 * 1.25f); y < int(400 * 1.25f); ++y)
    for (int x = int(200 * 1.25f); x < int(440 * 1.25f); ++x)
    {
      const Rgb p = PixelAt(frame, x, y);
      hits += std::abs(p.r - colour[0]) < 30 && std::abs(p.g - colour[1]) < 30 && std::abs(p.b - colour[2]) < 30;
    }
  EXPECT_GT(hits, 100);
}
