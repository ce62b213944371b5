// DesignRenderTest.cpp - painted designs on screen (a display is needed; skipped without one): a bat
// model with its painted texture, and the default table's painted top with its lines. Screenshots are
// kept in the build folder (DesignBatPreview.png, DesignTablePreview.png).
#include "Bats.h"
#include "DesignTestFixture.h"
#include "EngTexture.h"
#include "EngXfile.h"
#include "TablePainting.h"

#include "../../Engine/Graphics/GraphicsTestWindow.h"

namespace
{
struct MeshServices : DesignServices
{
  EngXfile mesh;
  EngXfile* GetBatMesh(int player) override { return &mesh; }
};

void SaveScreenshot(const std::vector<unsigned char>& bgra, const char* name)
{
  std::vector<unsigned char> rgba(bgra.size());
  for (size_t i = 0; i < bgra.size(); i += 4)
  {
    rgba[i] = bgra[i + 2];
    rgba[i + 1] = bgra[i + 1];
    rgba[i + 2] = bgra[i];
    rgba[i + 3] = 255;
  }
  const std::string path = std::string(ZORVIK_BUILD_DIR) + "/" + name;
  EXPECT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), GraphicsTestWindow::kWidth, GraphicsTestWindow::kHeight),
            0u);
}
}  // namespace

class DesignRender : public DesignTest
{
protected:
  void SetUp() override
  {
    if (!GraphicsTestWindow::Open())
      GTEST_SKIP() << "needs a display";
    DesignTest::SetUp();
    device = GraphicsTestWindow::Device();
  }
  void TearDown() override
  {
    if (device)
      DesignTest::TearDown();
  }
  EngDevice* device = nullptr;
};

TEST_F(DesignRender, ABatShowsItsPaintedTexture)
{
  MeshServices services;
  services.options[0] = options[0].get();
  strcpy(services.playerName, "Tester");
  DesignServicesInstall(&services);
  Bats::SetModelFile(0, "Data/Test/DesignBat.x");
  Bats bats(nullptr);
  bats.SetupUserBatSets();
  P1().BatsOptions.Sets[0].Design.ModelNum = 0;
  ASSERT_TRUE(bats.UpdateLoadedBatFromUserBat(0, true));
  ASSERT_TRUE(bats.LoadBatModelFromCurrentlyLoadedBat(0, true)) << LogText();

  // The bat stands 26 cm high at the origin, its blade's centre 18 cm up; seen face on from 45 cm.
  device->SetClearColour(0.2f, 0.4f, 0.6f);
  const _Vector3d eye = {0, -0.45f, 0.16f}, target = {0, 0, 0.16f};
  device->SetViewMatrixLookAt(&eye, &target);
  device->SetPerspectiveAspect(320.0f / 240.0f, true);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->TurnOffLighting();
  device->SetTransformMatrix(nullptr);
  services.mesh.Draw();
  device->EndRendering();
  const std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  SaveScreenshot(frame, "DesignBatPreview.png");
  Bats::SetModelFile(0, nullptr);
  DesignServicesInstall(nullptr);

  // The centre shows the red rubber of the first shipped bat, not the background.
  const Rgb centre = GraphicsTestWindow::Pixel(frame, 160, 120);
  EXPECT_FALSE(Near(centre, {51, 102, 153}, 8)) << centre;
  EXPECT_GT(centre.r, 100) << centre;
  EXPECT_LT(centre.g, 80) << centre;
  // The handle below the blade shows wood (red above green above blue), the corners the background.
  const Rgb handle = GraphicsTestWindow::Pixel(frame, 160, 225);
  EXPECT_GT(handle.r, handle.g) << handle;
  EXPECT_GT(handle.g, handle.b) << handle;
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 5, 5), {51, 102, 153}, 2));
}

TEST_F(DesignRender, TheDefaultTableShowsItsLines)
{
  TablesResetAllSets();
  P1().TablesOptions.CurrentSet = 0;
  Design().tableQuality = 1;
  ASSERT_TRUE(TableCreateTableTexture()) << LogText();
  EngTexture texture;
  ASSERT_TRUE(texture.LoadFromFileUsingExt(TablesGetTgaFilename(), 0, 9, 2, 0));
  EXPECT_EQ(texture.GetWidth(), 512);
  EXPECT_EQ(texture.GetHeight(), 1024);

  // The top (the upper three quarters of the texture) drawn in the table's proportions, 1.525 by 2.74.
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0.1f, 0.1f, 0.1f);
  device->ClearScreen();
  device->PrepareFor2D(true);
  GraphicsTestWindow::GL()->SetTextureQuality(0);
  device->DisableBlending();
  const float h = 440, w = h * 1.525f / 2.74f;
  texture.PositionRatioed((640 - w) / 2, 20.0f, w, h);
  texture.DrawPart(0, 0, 1, 0.75f);
  device->RestoreAfter2D();
  device->EndRendering();
  const std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  SaveScreenshot(frame, "DesignTablePreview.png");

  auto white = [&](int x, int y) {
    const Rgb p = GraphicsTestWindow::Pixel(frame, x, y);
    return p.r > 200 && p.g > 200 && p.b > 200;
  };
  auto blue = [&](int x, int y) {
    const Rgb p = GraphicsTestWindow::Pixel(frame, x, y);
    return p.b > p.r + 40 && p.b > 60 && p.r < 80;
  };
  // The frame is half the 640 x 480 units: the top spans x 98.8 .. 221.2 and y 10 .. 230.
  EXPECT_TRUE(white(160, 120)) << "centre line";
  EXPECT_TRUE(white(100, 120)) << "left edge line";
  EXPECT_TRUE(white(220, 120)) << "right edge line";
  EXPECT_TRUE(white(160, 11)) << "far end line";
  EXPECT_TRUE(white(130, 228)) << "near end line";
  EXPECT_TRUE(blue(130, 120)) << GraphicsTestWindow::Pixel(frame, 130, 120);
  EXPECT_TRUE(blue(190, 60)) << GraphicsTestWindow::Pixel(frame, 190, 60);
}
