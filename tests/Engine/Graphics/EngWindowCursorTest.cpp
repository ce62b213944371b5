// The window's texture cursor: loaded with the device, drawn at the pointer minus its hot spot.
#include "GraphicsTestWindow.h"

#include <SDL.h>
#include <lodepng.h>

namespace
{
class TextureCursor : public GraphicsGL
{
};
}  // namespace

TEST_F(TextureCursor, DrawnAtThePointerMinusItsHotSpot)
{
  // A 16 x 16 opaque red picture, 16 x 16 units: 8 x 8 pixels in the 320 x 240 window.
  std::string file = TestMakeTempDir("cursor") + "/Cursor.png";
  std::vector<unsigned char> rgba(16 * 16 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4)
  {
    rgba[i] = 255;
    rgba[i + 3] = 255;
  }
  ASSERT_EQ(lodepng_encode32_file(file.c_str(), rgba.data(), 16, 16), 0u);

  EngWindow* window = GraphicsTestWindow::Window();
  ASSERT_TRUE(window->SetupTextureCursor_PC(file.c_str(), 4, 2, 16, 16, 0, 4, 4));
  device->Destroy();
  ASSERT_TRUE(window->DoCreateGraphicsDevice(1));

  SDL_Event move = {};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 100;
  move.motion.y = 60;
  window->HandlePlatformEvent(&move);

  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->EndRendering();
  window->RenderTextureCursor();

  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  // Hot spot (4, 4) units = (2, 2) pixels: the picture covers x 98..105, y 58..65.
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 101, 61), (Rgb{255, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 96, 56), (Rgb{0, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 108, 68), (Rgb{0, 0, 0}));

  window->ShowCursor();  // the next test's window shows the system cursor again
}
