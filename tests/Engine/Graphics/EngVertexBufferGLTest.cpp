// The drawing quad: its byte layouts, what each Set call writes (and skips), and how it draws.
#include "EngVertexBufferGL.h"

#include "GraphicsTestWindow.h"

#include <gtest/gtest.h>

namespace
{
float F(const EngVertexBufferGL& vb, int vertex, int offset) { return VertexField<float>(vb, vertex, offset); }
EngUInt32 U(const EngVertexBufferGL& vb, int vertex, int offset) { return VertexField<EngUInt32>(vb, vertex, offset); }
}  // namespace

TEST_F(GraphicsGL, VertexBufferLayoutsPutEachFieldAtItsOffset)
{
  struct Case
  {
    _EngVertexBufferType type;
    unsigned stride;
    int normal, colour, uv;
    bool screen;
  } cases[] = {
    {EVBT_POS_TEX, 20, -1, -1, 12, false},           {EVBT_POS_NORM_TEX, 32, 12, -1, 24, false},
    {EVBT_POS_COL_TEX, 24, -1, 12, 16, false},       {EVBT_POS_NORM_COL_TEX, 36, 12, 24, 28, false},
    {EVBT_POS_NORM_COL_SPEC_TEX, 40, 12, 24, 32, false}, {EVBT_POS_COL, 16, -1, 12, -1, false},
    {EVBT_POS_TEX_2D, 24, -1, -1, 16, true},         {EVBT_POS_COL_TEX_2D, 28, -1, 16, 20, true},
    {EVBT_POS_COL_2D, 20, -1, 16, -1, true},
  };
  for (const Case& c : cases)
  {
    EngVertexBufferGL vb;
    ASSERT_TRUE(vb.Create(c.type, nullptr)) << c.type;
    EXPECT_EQ(vb.GetStride(), c.stride);
    vb.SetPositions(10, 20, 100, 50);
    vb.SetTextureCoordinates(0.1f, 0.2f, 0.3f, 0.4f);
    vb.SetColour(1, 0.5f, 0, 0.25f);
    vb.SetNormal(0, 1, 0);
    if (c.screen)
    {
      // Half a pixel outside the rectangle: 9.5 .. 110.5 across, 19.5 .. 70.5 down; rhw 1.
      EXPECT_EQ(F(vb, 0, 0), 9.5f);
      EXPECT_EQ(F(vb, 0, 4), 70.5f);
      EXPECT_EQ(F(vb, 3, 0), 110.5f);
      EXPECT_EQ(F(vb, 3, 4), 19.5f);
      EXPECT_EQ(F(vb, 2, 12), 1.0f);
    }
    else
    {
      // On z = 0 with y pointing up: lower left (10, -70), upper right (110, -20).
      EXPECT_EQ(F(vb, 0, 0), 10.0f);
      EXPECT_EQ(F(vb, 0, 4), -70.0f);
      EXPECT_EQ(F(vb, 3, 0), 110.0f);
      EXPECT_EQ(F(vb, 3, 4), -20.0f);
    }
    if (c.uv >= 0)
    {
      EXPECT_EQ(F(vb, 0, c.uv), 0.1f);  // lower left: (left, bottom)
      EXPECT_EQ(F(vb, 0, c.uv + 4), 0.4f);
      EXPECT_EQ(F(vb, 3, c.uv), 0.3f);  // upper right: (right, top)
      EXPECT_EQ(F(vb, 3, c.uv + 4), 0.2f);
    }
    if (c.colour >= 0)
    {
      EXPECT_EQ(U(vb, 2, c.colour), 0x3FFF7F00u);
    }
    if (c.normal >= 0)
    {
      EXPECT_EQ(F(vb, 1, c.normal + 4), 1.0f);
    }
  }
}

TEST_F(GraphicsGL, VertexBufferWritesOnlyWhatChanged)
{
  EngVertexBufferGL vb("quad");
  EXPECT_STREQ(vb.GetID(), "quad");
  ASSERT_TRUE(vb.Create(EVBT_POS_COL_TEX, nullptr));
  // The unset values are -1: that rectangle counts as unchanged.
  vb.SetPositions(-1, -1, -1, -1);
  EXPECT_EQ(F(vb, 0, 0), 0.0f);
  vb.SetPositions(1, 2, 3, 4);
  EXPECT_EQ(F(vb, 1, 0), 1.0f);
  const _Vector3d a = {5, 6, 7}, b = {8, 9, 10};
  vb.SetPositions3dVec3(0, &a, &b);
  EXPECT_EQ(F(vb, 1, 0), 8.0f);  // upper left: (B.x, B.y) on z = A.z
  EXPECT_EQ(F(vb, 1, 4), 9.0f);
  EXPECT_EQ(F(vb, 1, 8), 7.0f);
  vb.SetPositions3dVec3(1, &a, &b);
  EXPECT_EQ(F(vb, 1, 4), 6.0f);  // on y = A.y, up is z
  EXPECT_EQ(F(vb, 1, 8), 10.0f);
  vb.SetPositions3dVec3(2, &a, &b);
  EXPECT_EQ(F(vb, 1, 0), 5.0f);  // on x = A.x
  EXPECT_EQ(F(vb, 1, 4), 9.0f);
  vb.SetPositions(1, 2, 3, 4);  // the same rectangle again, after 3-D corners: written
  EXPECT_EQ(F(vb, 1, 0), 1.0f);
  EXPECT_EQ(F(vb, 1, 4), -2.0f);

  // Only the alpha of a fresh colour: white at half alpha. A channel above 1 stays bright.
  vb.SetColour(-1, -1, -1, 0.5f);
  EXPECT_EQ(U(vb, 0, 12), 0x7FFFFFFFu);
  vb.SetColour(1.2f, 0, 0, 1);
  EXPECT_EQ(U(vb, 0, 12), 0xFFFF0000u);
  vb.SetColour(-1, 0, 0, 0);
  EXPECT_EQ(U(vb, 0, 12), 0x00FF0000u);

  EngVertexBufferGL screen;
  ASSERT_TRUE(screen.Create(EVBT_POS_COL_2D, nullptr));
  screen.SetTextureCoordinates(0.5f, 0.5f, 0.5f, 0.5f);  // no coordinates in this layout
  screen.SetPositions3dVec3(0, &a, &b);
  screen.SetPositions3dVec3(0, &a, &b);
  int lines = 0;
  for (const std::string& line : TestLogLines())
    lines += line.find("Not supported for 2D Textures (3) (could be upgraded if needed)") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EngVertexBufferGL plain;
  ASSERT_TRUE(plain.Create(EVBT_POS_TEX, nullptr));
  plain.SetColour(1, 0, 0, 1);  // no colour in this layout: nothing at all
  EXPECT_EQ(F(plain, 0, 12), 0.0f);

  EXPECT_FALSE(vb.Create(_EngVertexBufferType(10), nullptr));
  EXPECT_TRUE(TestLogContains("Warning - Already created"));
  EXPECT_TRUE(TestLogContains("Invalid Type: 10"));
  EXPECT_FALSE(vb.IsCreated());
  EXPECT_STREQ(vb.GetID(), "quad");
}

TEST_F(GraphicsGL, VertexBufferDrawsThreeDimensionalQuadsWithTheTransforms)
{
  EngVertexBufferGL vb;
  ASSERT_TRUE(vb.Create(EVBT_POS_COL, nullptr));
  // The quad (-0.5, -0.5) .. (0.5, 0.5) on z = 0 moved right by 0.25 in clip space: pixels 120..279 across
  // and 60..179 down.
  vb.SetPositions(-0.5f, -0.5f, 1, 1);
  vb.SetColour(0, 1, 0, 1);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(true);
  device->SetTransformMatrixPosRot(0.25f, 0, 0, 0, 0, 0);
  vb.Draw();
  device->RestoreAfter2D();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  const Rgb green = {0, 255, 0}, black = {0, 0, 0};
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 121, 120), green);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 278, 61), green);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 200, 178), green);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 118, 120), black);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 281, 120), black);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 200, 58), black);
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 200, 181), black);
}
