// The quad batch: a frame of textured, coloured, lit and cropped quads looks the same drawn one by one and
// batched, in far fewer draws.
#include "EngDeviceMatrix.h"
#include "EngQuadBatchGL.h"
#include "EngTriangleList.h"
#include "EngVertexBufferGL.h"
#include "GraphicsTestWindow.h"
#include "TextureTestSupport.h"

#include <memory>
#include <vector>

namespace
{
// Ten small textures of their own colours and a soft alpha edge (more than one draw holds).
std::vector<std::unique_ptr<EngTexture>> MakeTextures()
{
  std::vector<std::unique_ptr<EngTexture>> textures;
  for (int t = 0; t < 10; ++t)
  {
    auto texture = std::make_unique<EngTexture>();
    EXPECT_TRUE(texture->CreateEmpty(16, 16, 1));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        SetPx(*texture, x, y,
              {EngUInt8(t * 25), EngUInt8(x * 16), EngUInt8(y * 16), EngUInt8(x < 3 ? 80 : 255)});
    textures.push_back(std::move(texture));
  }
  return textures;
}

struct Frame
{
  std::vector<unsigned char> pixels;
  unsigned long long draws;
};

// One frame: pixel quads of every texture (some under a crop, one wholly outside it, one rotated under
// it), quads lit by a material as glyphs are, both texture alpha modes, blending on.
Frame DrawScene(EngDevice* device, EngDeviceGL* gl, std::vector<std::unique_ptr<EngTexture>>& textures, bool batched)
{
  EngDeviceGL::SetQuadBatching(batched);
  std::vector<std::unique_ptr<EngVertexBufferGL>> quads;
  for (auto& texture : textures)
  {
    quads.push_back(std::make_unique<EngVertexBufferGL>());
    EXPECT_TRUE(quads.back()->Create(EVBT_POS_COL_TEX_2D, texture.get()));
  }
  EngVertexBufferGL lit;
  EXPECT_TRUE(lit.Create(EVBT_POS_COL_TEX, textures[3].get()));
  EngVertexBufferGL plain;
  EXPECT_TRUE(plain.Create(EVBT_POS_COL_2D, nullptr));

  const unsigned long long before = gl->GetDrawCounts().draws;
  EXPECT_TRUE(device->BeginRendering());
  device->SetClearColour(0.1f, 0.2f, 0.3f);
  device->ClearScreen();
  device->PrepareFor2D(true);
  gl->EnableBlendingType(0);
  for (int pass = 0; pass < 2; ++pass)
  {
    if (pass == 1)
      gl->SetAlphaModulate();
    for (size_t t = 0; t < quads.size(); ++t)
    {
      EngVertexBufferGL& q = *quads[t];
      q.SetColour(1.0f, 0.5f + 0.05f * float(t), 1.0f, 0.8f);
      q.SetPositions(7.3f + 29.0f * float(t), 10.5f + 110.0f * float(pass), 23.6f, 31.2f);
      q.Draw();
      // Under a crop that cuts it on every side.
      gl->TurnOnCrop(float(10 + 29 * int(t)) * 640.0f / 320.0f, float(60 + 110 * pass) * 480.0f / 240.0f,
                     14.0f * 2.0f, 14.0f * 2.0f);
      q.SetPositions(6.0f + 29.0f * float(t), 55.25f + 110.0f * float(pass), 22.0f, 24.0f);
      q.SetTextureCoordinates(0.1f, 0.2f, 0.9f, 0.7f);
      q.Draw();
      q.SetPositions(300.0f, 0.0f, 10.0f, 10.0f);  // outside the crop
      q.Draw();
      gl->TurnOffCrop();
      q.ResetTextureCoordinates();
    }
  }
  gl->SetTextureBlendModeAlpha();
  plain.SetColour(0.9f, 0.1f, 0.1f, 0.5f);
  plain.SetPositions(150.0f, 90.0f, 40.0f, 20.0f);
  plain.Draw();

  // Lit as a glyph: the material's emissive colour and alpha, in the 640 by 480 space of a font.
  gl->TurnOnLighting();
  gl->SetDiffuseMaterialSource(ENG_MCS_MATERIAL);
  const _EngMaterial material = {{0, 0, 0, 0.7f}, {0, 0, 0, 0.7f}, {0, 0, 0, 0.7f}, {0.2f, 0.9f, 0.4f, 1}, 0};
  gl->SetMaterial(&material);
  gl->PushAllMatrices();
  EngMatrix projection;
  EngDeviceMatrixOrthoOffCenterLH(&projection, 0, 640, 0, 480, -1, 1);
  gl->SetProjectionMatrix(&projection);
  lit.SetPositions(0, 0, 40, 30);
  for (int n = 0; n < 12; ++n)
  {
    EngMatrix world;
    world.SetTranslation(20.0f + 45.0f * float(n), 200.0f, 0);
    gl->SetTransformMatrix(&world);
    if (n == 6)
      gl->TurnOnCrop(300, 150, 100, 60);
    lit.Draw();
  }
  // A turned quad under the crop: the crop of GL cuts it.
  EngMatrix turned;
  turned.SetRotationZ(0.3f);
  EngMatrix move;
  turned.Multiply(move.SetTranslation(330, 190, 0));
  gl->SetTransformMatrix(&turned);
  lit.Draw();
  gl->TurnOffCrop();
  gl->PopAllMatrices();
  gl->SetMaterialToDefault();
  gl->SetDiffuseMaterialSource(ENG_MCS_COLOR1);
  device->RestoreAfter2D();
  device->EndRendering();
  Frame frame{GraphicsTestWindow::Frame(), gl->GetDrawCounts().draws - before};
  EngDeviceGL::SetQuadBatching(true);  // the game's default
  return frame;
}
}  // namespace

// A run of small quads of several textures picks each quad's own by an index into the samplers on
// Mesa's software renderer (true), by comparisons elsewhere (false): both draw the same picture.
class QuadBatchSampling : public GraphicsGL, public testing::WithParamInterface<bool>
{
protected:
  void SetUp() override
  {
    EngDeviceGL::TestForceComparedSamplers(!GetParam());
    GraphicsGL::SetUp();
  }
  void TearDown() override { EngDeviceGL::TestForceComparedSamplers(false); }
};
INSTANTIATE_TEST_SUITE_P(IndexedOrCompared, QuadBatchSampling, testing::Bool());

TEST_P(QuadBatchSampling, QuadBatchDrawsTheSamePictureInFewerDraws)
{
  auto textures = MakeTextures();
  const Frame single = DrawScene(device, gl, textures, false);
  const Frame batched = DrawScene(device, gl, textures, true);
  ASSERT_EQ(single.pixels.size(), batched.pixels.size());
  int worst = 0;
  size_t differing = 0;
  for (size_t i = 0; i < single.pixels.size(); ++i)
  {
    const int d = abs(int(single.pixels[i]) - int(batched.pixels[i]));
    worst = std::max(worst, d);
    differing += d > 0;
  }
  // The colours are worked out on the CPU instead of the GPU: at most a step of rounding.
  EXPECT_LE(worst, 1);
  EXPECT_LT(differing, single.pixels.size() / 200) << differing;
  // Every quad a draw of its own against a few: the small quads of ten textures share draws four textures
  // at a time in each of the two alpha modes, the quad without a texture one more, the turned quad under
  // the crop one and the ones after it one.
  EXPECT_GE(single.draws, 60u);
  EXPECT_LE(batched.draws, 9u);
  // The crop was kept: the first cut quad (6..28 across, 55..79 down) shows only inside 10..24 by 60..74.
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(batched.pixels, 7, 65), {26, 51, 77}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(batched.pixels, 15, 76), {26, 51, 77}, 1));
  EXPECT_FALSE(Near(GraphicsTestWindow::Pixel(batched.pixels, 15, 65), {26, 51, 77}, 1));
}

// A column of buttons (a large quad of one texture each) with their texts (small overlapping quads of two
// font sheets by turns), then a panel over two of them and a button over the panel: the buttons go into
// one draw, the texts into another, while the panel and the button over it keep their place; the picture
// is the one drawn quad by quad.
TEST_F(GraphicsGL, QuadBatchDrawsButtonsAndTextsInADrawEachWhereOrderAllows)
{
  auto textures = MakeTextures();
  std::vector<std::unique_ptr<EngVertexBufferGL>> quads;
  for (int t = 0; t < 4; ++t)
  {
    quads.push_back(std::make_unique<EngVertexBufferGL>());
    ASSERT_TRUE(quads.back()->Create(EVBT_POS_COL_2D, textures[size_t(t)].get()));
  }
  EngVertexBufferGL& button = *quads[0];
  EngVertexBufferGL& panel = *quads[3];
  Frame frames[2];
  for (bool batched : {false, true})
  {
    EngDeviceGL::SetQuadBatching(batched);
    const unsigned long long before = gl->GetDrawCounts().draws;
    ASSERT_TRUE(device->BeginRendering());
    device->SetClearColour(0.1f, 0.2f, 0.3f);
    device->ClearScreen();
    device->PrepareFor2D(true);
    gl->EnableBlendingType(0);
    for (int b = 0; b < 8; ++b)
    {
      button.SetPositions(20, 10.0f + 26.0f * float(b), 150, 22);
      button.Draw();
      for (int c = 0; c < 6; ++c)  // neighbours overlap by two pixels
      {
        EngVertexBufferGL& glyph = *quads[size_t(1 + c % 2)];
        glyph.SetPositions(40.0f + 10.0f * float(c), 13.0f + 26.0f * float(b), 12, 16);
        glyph.Draw();
      }
    }
    panel.SetPositions(100, 30, 120, 40);
    panel.Draw();
    button.SetPositions(150, 50, 100, 30);
    button.Draw();
    device->RestoreAfter2D();
    device->EndRendering();
    frames[batched] = {GraphicsTestWindow::Frame(), gl->GetDrawCounts().draws - before};
  }
  EngDeviceGL::SetQuadBatching(true);
  int worst = 0;
  for (size_t i = 0; i < frames[0].pixels.size(); ++i)
    worst = std::max(worst, abs(int(frames[0].pixels[i]) - int(frames[1].pixels[i])));
  EXPECT_LE(worst, 1);
  EXPECT_EQ(frames[0].draws, 8u * 7u + 2u);
  EXPECT_EQ(frames[1].draws, 4u);  // buttons, texts, the panel, the button over it
}

// A vertex array drawn while quads wait in the batch: the batch's own drawing must leave the array bound
// (a draw with none bound draws nothing).
TEST_F(GraphicsGL, AListDrawnAfterBatchedQuadsIsDrawnToo)
{
  EngVertexBufferGL quad;
  ASSERT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  EngTriangleList list;
  ASSERT_TRUE(list.Create(ETLT_POS_COL, nullptr, 1));
  list.SetPositionsRatioed(0, 64, 48, 0, 320, 48, 0, 64, 240, 0);  // pixels (32, 24) .. (160, 120)
  list.SetColour(0, 1, 0, 0, 1);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  device->PrepareFor2D(true);
  quad.SetColour(0, 1, 0, 1);
  quad.SetPositions(200, 150, 40, 30);
  quad.Draw();
  list.StartDrawing();
  list.Draw(0, 1);
  list.AfterDrawing();
  device->RestoreAfter2D();
  device->EndRendering();
  std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 210, 160), (Rgb{0, 255, 0}));
  EXPECT_EQ(GraphicsTestWindow::Pixel(frame, 40, 30), (Rgb{255, 0, 0}));
}

// More quads than one flush holds, in two frames: the ring's storage is renewed between flushes and the
// quads after it are still drawn where and as they should be.
TEST_F(GraphicsGL, QuadsBeyondAFlushAreDrawnFromTheRenewedRing)
{
  EngVertexBufferGL quad;
  ASSERT_TRUE(quad.Create(EVBT_POS_COL_2D, nullptr));
  constexpr int kColumns = 100, kRows = 50;  // 5,000 quads: more than EngQuadBatchGL::kMaxQuads
  static_assert(kColumns * kRows > EngQuadBatchGL::kMaxQuads, "the frame needs two flushes");
  std::vector<unsigned char> frames[2];
  for (bool batched : {false, true})
  {
    EngDeviceGL::SetQuadBatching(batched);
    for (int frame = 0; frame < 2; ++frame)
    {
      ASSERT_TRUE(device->BeginRendering());
      device->SetClearColour(0, 0, 0);
      device->ClearScreen();
      device->PrepareFor2D(true);
      for (int q = 0; q < kColumns * kRows; ++q)
      {
        quad.SetColour(float(q % kColumns) / kColumns, float(q / kColumns) / kRows, float(frame), 1);
        quad.SetPositions(float(3 * (q % kColumns)), float(4 * (q / kColumns)), 2, 3);  // in a 320 x 240 window
        quad.Draw();
      }
      device->RestoreAfter2D();
      device->EndRendering();
    }
    frames[batched] = GraphicsTestWindow::Frame();
  }
  EngDeviceGL::SetQuadBatching(true);
  ASSERT_EQ(frames[0].size(), frames[1].size());
  int worst = 0;
  for (size_t i = 0; i < frames[0].size(); ++i)
    worst = std::max(worst, abs(int(frames[0][i]) - int(frames[1][i])));
  EXPECT_LE(worst, 1);
  // The last quad of the second frame (after the renewal) is drawn: blue from the frame, red and green
  // from its place.
  const Rgb last = GraphicsTestWindow::Pixel(frames[1], 3 * (kColumns - 1) + 1, 4 * (kRows - 1) + 1);
  EXPECT_GE(last.b, 254);
  EXPECT_GE(last.r, 240);
}

namespace
{
size_t LogLinesWith(const char* text)
{
  size_t n = 0;
  for (const std::string& line : TestLogLines())
    n += line.find(text) != std::string::npos;
  return n;
}
}  // namespace

// Each shader program costs the driver's compiled code for as long as the device lives, so a program is
// built when a draw first needs it, and once: a new device holds the two that prove its sources (its
// shader's textured unlit variant and the batch's program of one texture), the texture's alpha mode is
// no program of its own, and a quad without a texture adds the batch's program for it at its first draw.
TEST_F(GraphicsGL, ShaderProgramsAreBuiltWhenADrawFirstNeedsThemAndOnce)
{
  auto textures = MakeTextures();
  EngVertexBufferGL textured, plain;
  ASSERT_TRUE(textured.Create(EVBT_POS_COL_TEX_2D, textures[0].get()));
  ASSERT_TRUE(plain.Create(EVBT_POS_COL_2D, nullptr));
  textured.SetPositions(10, 10, 20, 20);
  plain.SetPositions(40, 10, 20, 20);
  for (int frame = 0; frame < 3; ++frame)
  {
    EngDeviceGL::SetQuadBatching(frame > 0);  // the first frame through the device's own shader
    ASSERT_TRUE(device->BeginRendering());
    device->PrepareFor2D(true);
    gl->EnableBlendingType(0);
    for (int mode = 0; mode < 2; ++mode)
    {
      if (mode == 1)
        gl->SetAlphaModulate();
      else
        gl->SetTextureBlendModeAlpha();
      textured.Draw();
    }
    gl->SetTextureBlendModeAlpha();
    if (frame > 0)
      plain.Draw();
    device->RestoreAfter2D();
    device->EndRendering();
    EXPECT_EQ(LogLinesWith("Shader variant"), 0u) << "frame " << frame;
    EXPECT_EQ(LogLinesWith("Quad program built"), frame > 0 ? 1u : 0u) << "frame " << frame;
  }
  EngDeviceGL::SetQuadBatching(true);  // the game's default
  EXPECT_TRUE(TestLogContains("Quad program built: no texture"));
}
