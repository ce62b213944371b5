// Triangle lists: defaults, what each Set call accepts, the ratioed mapping, drawing runs.
#include "EngTriangleList.h"
#include "EngTexture.h"
#include "EngTextureGL.h"
#include "EngUtilsGL.h"

#include "GraphicsTestWindow.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace
{
float F(const EngTriangleList& l, int vertex, int offset) { return VertexField<float>(l, vertex, offset); }
EngUInt32 U(const EngTriangleList& l, int vertex, int offset) { return VertexField<EngUInt32>(l, vertex, offset); }
}  // namespace

TEST_F(GraphicsGL, TriangleListDefaultsAndChecks)
{
  EngTriangleList list;
  ASSERT_TRUE(list.Create(ETLT_POS_COL_TEX, nullptr, 3));
  EXPECT_EQ(list.GetStride(), 24u);
  // White corners with coordinates (0, 0), (0.5, 1), (1, 0).
  for (int v = 0; v < 9; ++v)
    EXPECT_EQ(U(list, v, 12), 0xFFFFFFFFu);
  EXPECT_EQ(F(list, 4, 16), 0.5f);
  EXPECT_EQ(F(list, 4, 20), 1.0f);
  EXPECT_EQ(F(list, 5, 16), 1.0f);

  list.SetColour(1, 1, 0, 0, -0.1f);
  EXPECT_TRUE(TestLogContains("Invalid values"));
  EXPECT_EQ(U(list, 3, 12), 0xFFFFFFFFu);
  list.SetColour(3, 1, 0, 0, 1);
  EXPECT_TRUE(TestLogContains("Invalid Triangle 3 (num=3)"));
  const _ColourRGBA blue = {0, 0, 1, 0.5f};
  list.SetVertexColour(2, 1, &blue);
  EXPECT_EQ(U(list, 7, 12), 0x7F0000FFu);
  EXPECT_EQ(U(list, 6, 12), 0xFFFFFFFFu);
  // Out of range: refused instead of written past the list.
  TestClearLog();
  list.SetVertexColour(3, 0, &blue);
  list.SetVertexColour(0, 3, &blue);
  EXPECT_TRUE(TestLogContains("Invalid Triangle 3 (num=3)"));
  EXPECT_TRUE(TestLogContains("Invalid corner 3"));
  list.SetColour(0, nullptr);
  EXPECT_EQ(U(list, 0, 12), 0xFFFFFFFFu);

  // 640 by 480 units to clip space.
  list.SetPositionsRatioed(0, 320, 240, 0.5f, 0, 0, 0, 640, 480, 1);
  EXPECT_EQ(F(list, 0, 0), 0.0f);
  EXPECT_EQ(F(list, 0, 4), 0.0f);
  EXPECT_EQ(F(list, 0, 8), 0.5f);
  EXPECT_EQ(F(list, 1, 0), -1.0f);
  EXPECT_EQ(F(list, 1, 4), 1.0f);
  EXPECT_EQ(F(list, 2, 0), 1.0f);
  EXPECT_EQ(F(list, 2, 4), -1.0f);

  // A count of 0 fails and keeps the list; a bad type fails after the old one is gone.
  EXPECT_FALSE(list.Create(ETLT_POS_COL, nullptr, 0));
  EXPECT_TRUE(TestLogContains("Invalid num triangles"));
  EXPECT_TRUE(list.IsCreated());
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_FALSE(list.Create(_EngTriangleListType(8), nullptr, 2));
  EXPECT_TRUE(TestLogContains("Invalid Type: 8"));
  EXPECT_FALSE(list.IsCreated());

  EngTriangleList plain;
  ASSERT_TRUE(plain.Create(ETLT_POS_TEX, nullptr, 1));
  plain.SetColour(0, 1, 0, 0, 1);  // no colour in this layout
  plain.SetTextureCoordinates(0, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(F(plain, 2, 12), 5.0f);
  EXPECT_EQ(F(plain, 2, 16), 6.0f);
}

TEST_F(GraphicsGL, TriangleListDrawsWhereItsRatioedCoordinatesSay)
{
  EngTriangleList list;
  ASSERT_TRUE(list.Create(ETLT_POS_COL, nullptr, 2));
  // Triangle 0: the top-left half of the rectangle (64, 48) .. (320, 240) in units = pixels (32, 24) ..
  // (160, 120). Triangle 1: a small one at the bottom right.
  list.SetPositionsRatioed(0, 64, 48, 0, 320, 48, 0, 64, 240, 0);
  list.SetColour(0, 1, 0, 0, 1);
  list.SetPositionsRatioed(1, 560, 400, 0, 620, 400, 0, 560, 460, 0);
  list.SetColour(1, 0, 0, 1, 1);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(true);
  list.StartDrawing();
  list.Draw(0, 1);
  list.Draw(1, 5);  // limited to the list
  list.AfterDrawing();
  device->RestoreAfter2D();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 34, 26), (Rgb{255, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 90, 60), (Rgb{255, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 150, 110), (Rgb{0, 0, 0}));  // beyond the diagonal
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 30, 60), (Rgb{0, 0, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 283, 203), (Rgb{0, 0, 255}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 300, 220), (Rgb{0, 0, 0}));
}

namespace
{
GLuint g_texture = 0;
EngTexture* const kTexture = reinterpret_cast<EngTexture*>(0x1234);
unsigned Resolve(const EngTexture* t) { return t == kTexture ? g_texture : 0; }
}  // namespace

TEST_F(GraphicsGL, TexturedListBindsItsTextureOncePerRun)
{
  // A 2 x 2 texture of one colour through the textures' hook.
  const unsigned char texel[16] = {0, 128, 255, 255, 0, 128, 255, 255, 0, 128, 255, 255, 0, 128, 255, 255};
  glGenTextures(1, &g_texture);
  glBindTexture(GL_TEXTURE_2D, g_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, texel);
  glBindTexture(GL_TEXTURE_2D, 0);
  EngDeviceGLTextureResolver previous = EngDeviceGLSetTextureResolver(Resolve);

  EngTriangleList list;
  ASSERT_TRUE(list.Create(ETLT_POS_COL_TEX, kTexture, 2));
  list.SetPositionsRatioed(0, 0, 0, 0, 640, 0, 0, 0, 480, 0);
  list.SetPositionsRatioed(1, 640, 0, 0, 640, 480, 0, 0, 480, 0);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(true);
  list.StartDrawing();
  unsigned before = gl->GetStateSends();
  list.Draw(0, 1);
  EXPECT_EQ(gl->GetTexture(), g_texture);
  unsigned once = gl->GetStateSends() - before;
  list.Draw(1, 1);
  EXPECT_EQ(gl->GetStateSends() - before, once);
  list.StartDrawing();
  list.Draw(0, 1);
  EXPECT_EQ(gl->GetStateSends() - before, 2 * once);
  list.AfterDrawing();
  EXPECT_EQ(gl->GetTexture(), 0u);
  device->RestoreAfter2D();
  device->EndRendering();
  // Texture x white corners: the texel's colour everywhere.
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(40, 40), {255, 128, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(280, 200), {255, 128, 0}, 1));

  EngDeviceGLSetTextureResolver(previous);
  glDeleteTextures(1, &g_texture);
}

// A textured list draws its texture as it is now: after the texture was made again (a reload) and
// after a new device, never a dead GL name or one that now belongs to another texture.
TEST_F(GraphicsGL, TexturedListFollowsItsTextureAcrossReloadAndNewDevice)
{
  const auto filled = [](EngTexture& t, Rgb c) {
    ASSERT_TRUE(t.CreateEmpty(4, 4, 0));
    _EngLockedRect rect;
    ASSERT_TRUE(t.GetBackEnd()->LockSurface(&rect));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
      {
        unsigned char* p = rect.bits + size_t(y) * rect.pitch + size_t(x) * 4;
        p[0] = (unsigned char)c.b, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.r, p[3] = 255;
      }
    t.GetBackEnd()->UnlockSurface();
  };
  const auto drawn = [&](EngTriangleList& list) {
    EXPECT_TRUE(device->BeginRendering());
    device->SetClearColour(0, 0, 0);
    device->ClearScreen();
    device->PrepareFor2D(true);
    list.StartDrawing();
    list.Draw(0, 2);
    list.AfterDrawing();
    device->RestoreAfter2D();
    device->EndRendering();
    return GraphicsTestWindow::Pixel(160, 120);
  };
  EngTexture texture;
  filled(texture, {255, 0, 0});
  EngTriangleList list;
  ASSERT_TRUE(list.Create(ETLT_POS_COL_TEX, &texture, 2));
  list.SetPositionsRatioed(0, 0, 0, 0, 640, 0, 0, 0, 480, 0);
  list.SetPositionsRatioed(1, 640, 0, 0, 640, 480, 0, 0, 480, 0);
  EXPECT_TRUE(Near(drawn(list), {255, 0, 0}, 1));

  texture.Destroy();
  filled(texture, {0, 0, 255});
  EXPECT_TRUE(Near(drawn(list), {0, 0, 255}, 1));

  ASSERT_TRUE(GraphicsTestWindow::Window()->DoRecreateDevice(ENG_DEVICE_MAIN));
  EngTexture other;  // likely to get the name the list's texture had in the old device
  filled(other, {0, 255, 0});
  EXPECT_TRUE(Near(drawn(list), {0, 0, 255}, 1));
  EXPECT_FALSE(TestLogContains("GL error"));
}

// A stray GL error is reported against "an earlier GL call" and fails none of the checked operations
// that follow it (a vertex buffer, a texture upload, a screenshot's read-back).
TEST_F(GraphicsGL, AStrayGLErrorFailsNoLaterOperation)
{
  const auto stray = [] { glBindTexture(GL_TEXTURE_2D, 0x7FFFFFF0u); };  // a name never made
  stray();
  EngTriangleList list;
  EXPECT_TRUE(list.Create(ETLT_POS_COL, nullptr, 1));
  stray();
  EngTexture texture;
  ASSERT_TRUE(texture.CreateEmpty(4, 4, 0));
  _EngLockedRect rect;
  ASSERT_TRUE(texture.GetBackEnd()->LockSurface(&rect));
  texture.GetBackEnd()->UnlockSurface();
  EXPECT_FALSE(TestLogContains("glTexImage2D"));
  stray();
  std::vector<unsigned char> pixels(size_t(GraphicsTestWindow::kWidth) * GraphicsTestWindow::kHeight * 4);
  EXPECT_TRUE(gl->ReadFrame(pixels.data(), GraphicsTestWindow::kWidth, GraphicsTestWindow::kHeight));
  EXPECT_TRUE(TestLogContains("GL error left by an earlier GL call"));
}
