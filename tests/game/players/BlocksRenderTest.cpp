// The blocks wall drawn under a display: a level-1 wall seen straight on shows its block pictures
// inside every block's quad over a black background. The screenshot stays in the build folder
// (MiniGameShots/) for review.
#include "../program/SceneTestHost.h"

#include "BlocksGame.h"
#include "EngRandom.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cmath>
#include <filesystem>

namespace
{
constexpr float kEyeDistance = 3.0f, kEyeHeight = 0.22f, kFov = 45.0f;

// The pixel of a point of the wall's plane for the camera below.
void PixelOfWallPoint(float x, float z, int* px, int* py)
{
  const float t = std::tan(kFov * 0.5f * 3.14159265f / 180.0f);
  const float aspect = float(SceneWindow::kWidth) / float(SceneWindow::kHeight);
  *px = int(SceneWindow::kWidth * 0.5f * (1.0f + x / kEyeDistance / (t * aspect)));
  *py = int(SceneWindow::kHeight * 0.5f * (1.0f - (z - kEyeHeight) / kEyeDistance / t));
}

void SavePng(const std::vector<unsigned char>& bgra, const std::string& file)
{
  std::vector<unsigned char> rgba(bgra.size());
  for (size_t i = 0; i + 3 < bgra.size(); i += 4)
  {
    rgba[i] = bgra[i + 2];
    rgba[i + 1] = bgra[i + 1];
    rgba[i + 2] = bgra[i];
    rgba[i + 3] = 255;
  }
  lodepng_encode32_file(file.c_str(), rgba.data(), SceneWindow::kWidth, SceneWindow::kHeight);
}
}  // namespace

TEST(BlocksRender, ALevelOneWallShowsItsBlocks)
{
  if (!TestHaveDisplay() || !SceneWindow::Open())
    GTEST_SKIP() << "needs a display";
  EngDevice* device = SceneWindow::Device();
  EngMiscSeedRand(3);
  BlocksResetGame();
  BlocksCreateGraphics(nullptr);
  ASSERT_TRUE(BlocksIsSetUp());
  const BlocksWall& wall = BlocksGetWall();
  ASSERT_EQ(wall.GetRows(), 2);
  ASSERT_EQ(wall.GetColumns(), 2);

  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  const _Vector3d eye = {0.0f, -kEyeDistance, kEyeHeight}, target = {0.0f, 0.0f, kEyeHeight};
  device->SetPerspectiveFOV(kFov, false);
  device->SetPerspectiveAspect(float(SceneWindow::kWidth) / float(SceneWindow::kHeight), true);
  device->SetViewMatrixLookAt(&eye, &target);
  BlocksRenderWall();
  device->EndRendering();
  const std::vector<unsigned char> frame = SceneWindow::Frame();
  device->SwapBuffers();
  const std::string folder = std::string(ZORVIK_BUILD_DIR) + "/MiniGameShots";
  std::filesystem::create_directories(folder);
  SavePng(frame, folder + "/blocks_wall_level1.png");

  // Inside each quad (away from its rim) most pixels are the block's picture, not the background.
  for (int i = 0; i < wall.GetRows(); i++)
    for (int j = 0; j < wall.GetColumns(); j++)
    {
      const BlocksCell& c = wall.Cell(i, j);
      int x0, y0, x1, y1;
      PixelOfWallPoint(c.x - wall.GetHalfWidth() * 0.6f, c.z + wall.GetHalfHeight() * 0.6f, &x0, &y0);
      PixelOfWallPoint(c.x + wall.GetHalfWidth() * 0.6f, c.z - wall.GetHalfHeight() * 0.6f, &x1, &y1);
      ASSERT_LT(x0, x1);
      ASSERT_LT(y0, y1);
      int lit = 0, all = 0;
      for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++, all++)
        {
          const unsigned char* p = frame.data() + (size_t(y) * SceneWindow::kWidth + size_t(x)) * 4;
          lit += (p[0] + p[1] + p[2]) > 60 ? 1 : 0;
        }
      EXPECT_GT(lit, all * 8 / 10) << "cell " << i << "," << j;
    }
  // Outside the wall the background stays.
  int ox, oy;
  PixelOfWallPoint(0.0f, -0.3f, &ox, &oy);
  const unsigned char* p = frame.data() + (size_t(oy) * SceneWindow::kWidth + size_t(ox)) * 4;
  EXPECT_LT(p[0] + p[1] + p[2], 30);

  BlocksDestroyGraphics();
  BlocksResetGame();
  SceneWindow::Close();
}
