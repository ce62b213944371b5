// TGA pixel buffers: creation, colouring, copies from textures under the alpha rules, and the file.
#include "EngTga.h"

#include "EngUtilsGL.h"

#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
Bgra BufferPx(const EngTga& tga, int x, int y)
{
  const unsigned char* p = tga.GetData() + (size_t(y) * tga.GetWidth() + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void SetBufferPx(EngTga& tga, int x, int y, Bgra value)
{
  memcpy(const_cast<unsigned char*>(tga.GetData()) + (size_t(y) * tga.GetWidth() + x) * 4, value.data(), 4);
}
}  // namespace

TEST(Tga, CreationAndColouredRectangles)
{
  EngTga tga;
  TestClearLog();
  EXPECT_FALSE(tga.CreateWithColour(2, 2, 24, 1, 0, 0, 1));
  EXPECT_TRUE(TestLogContains("Invalid parameters"));
  EXPECT_FALSE(tga.Create(0, 2, 32));
  ASSERT_TRUE(tga.CreateWithColour(2, 2, 32, 1, 0, 0, 1));
  EXPECT_EQ(tga.GetDataSize(), 16);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(BufferPx(tga, i % 2, i / 2), (Bgra{0x00, 0x00, 0xFF, 0xFF}));
  TestClearLog();
  EXPECT_FALSE(tga.Create(2, 2, 32));
  EXPECT_TRUE(TestLogContains("Data already created"));

  // -1 stands for the whole width and height, so only (0, 0) can take it.
  ASSERT_TRUE(tga.SetDataPartColour(0, 0, -1, -1, 0, 1, 0, 0.5f));
  EXPECT_EQ(BufferPx(tga, 1, 1), (Bgra{0, 255, 0, 127}));
  TestClearLog();
  EXPECT_FALSE(tga.SetDataPartColour(1, 1, -1, -1, 0, 0, 0, 0));
  EXPECT_TRUE(TestLogContains("Invalid parameters"));
  EXPECT_TRUE(tga.SetDataPartColour(1, 0, 1, 1, 0, 0, 1, 1));
  EXPECT_EQ(BufferPx(tga, 1, 0), (Bgra{255, 0, 0, 255}));
  EXPECT_EQ(BufferPx(tga, 0, 0), (Bgra{0, 255, 0, 127}));
  EXPECT_TRUE(tga.SetDataPartColour(1, 1, 0, 0, 0, 0, 0, 0));  // an empty rectangle
  EXPECT_FALSE(tga.SetDataPartColour(2, 0, 0, 0, 0, 0, 0, 0));
  // Channels above 1 are held at 255 rather than wrapped.
  EXPECT_TRUE(tga.SetDataPartColour(0, 0, 1, 1, 1.2f, -0.5f, 1, 1));
  EXPECT_EQ(BufferPx(tga, 0, 0), (Bgra{255, 0, 255, 255}));

  tga.Destroy();
  EXPECT_EQ(tga.GetData(), nullptr);
  EXPECT_FALSE(tga.SetDataPartColour(0, 0, 1, -1, 0, 0, 0, 0));
  EXPECT_TRUE(tga.Create(3, 1, 32));
}

TEST(Tga, FileLayout)
{
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(3, 2, 32, 0, 0, 0, 0));
  SetBufferPx(tga, 0, 1, {1, 2, 3, 4});
  SetBufferPx(tga, 2, 0, {9, 8, 7, 6});
  const std::string path = TestMakeTempDir("tga") + "/design.tga";
  ASSERT_TRUE(tga.SaveToFile(path.c_str()));
  const std::string file = TestReadFile(path);
  ASSERT_EQ(file.size(), 18u + 24u);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0};
  EXPECT_EQ(memcmp(file.data(), header, 18), 0);
  // The bottom row first: the buffer's second row, then its first.
  EXPECT_EQ(file.substr(18, 4), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(file.substr(18 + 12 + 8, 4), std::string("\x09\x08\x07\x06", 4));

  TestClearLog();
  EXPECT_FALSE(tga.SaveToFile(""));
  EXPECT_TRUE(TestLogContains("No filename"));
  EngTga empty;
  EXPECT_FALSE(empty.SaveToFile(path.c_str()));
  // A save that cannot be made leaves no file and the old one as it was.
  TestClearLog();
  EXPECT_FALSE(tga.SaveToFile((TestMakeTempDir("tga") + "/no/such/folder/x.tga").c_str()));
  EXPECT_TRUE(TestLogContains("Could not create file <"));
  EXPECT_EQ(TestReadFile(path), file);
}

TEST_F(TextureMemory, TgaFillFromTexture)
{
  // A 2 x 2 texture: red, green / blue, white, with alphas 10, 20, 30, 255.
  auto texture = MakeTexture(2, 2, 1);
  SetPx(*texture, 0, 0, {0, 0, 255, 10});
  SetPx(*texture, 1, 0, {0, 255, 0, 20});
  SetPx(*texture, 0, 1, {255, 0, 0, 30});
  SetPx(*texture, 1, 1, {255, 255, 255, 255});
  EngTga tga;
  ASSERT_TRUE(tga.CreateWithColour(4, 2, 32, 0, 0, 0, 0.5f));

  // Twice as wide: each source column serves two buffer columns; alpha type 0 keeps the buffer's alpha.
  ASSERT_TRUE(tga.FillFromTexture(0, 0, -1, -1, texture.get(), 0, 0, -1, -1, 0, 0, 0, 0));
  EXPECT_EQ(BufferPx(tga, 0, 0), (Bgra{0, 0, 255, 127}));
  EXPECT_EQ(BufferPx(tga, 1, 0), (Bgra{0, 0, 255, 127}));
  EXPECT_EQ(BufferPx(tga, 2, 0), (Bgra{0, 255, 0, 127}));
  EXPECT_EQ(BufferPx(tga, 3, 1), (Bgra{255, 255, 255, 127}));
  // Flipped and mirrored, with the source's alpha (2) and its inverse (3).
  ASSERT_TRUE(tga.FillFromTexture(0, 0, 2, 2, texture.get(), 0, 0, 2, 2, 1, 1, 2, 0));
  EXPECT_EQ(BufferPx(tga, 0, 0), (Bgra{255, 255, 255, 255}));
  EXPECT_EQ(BufferPx(tga, 1, 0), (Bgra{255, 0, 0, 30}));
  EXPECT_EQ(BufferPx(tga, 0, 1), (Bgra{0, 255, 0, 20}));
  ASSERT_TRUE(tga.FillFromTexture(0, 0, 1, 1, texture.get(), 2, 0, 1, 1, 0, 0, 3, 0));
  EXPECT_EQ(BufferPx(tga, 2, 0), (Bgra{0, 0, 255, 245}));

  // Blends: coverage = source alpha (factor 1), its inverse (factor -1), or alpha x factor (0..1).
  struct Blend
  {
    int alphaType;
    float factor;
    Bgra source, buffer, result;
  } blends[] = {
    // c = 255: the source replaces the colour; the alpha doubles (at most 255).
    {5, 1, {10, 20, 30, 255}, {200, 200, 200, 100}, {10, 20, 30, 200}},
    // c = 255 - 51 = 204: 100 x 51 / 255 + 0 = 20; alpha 100 + 100 x 204 / 255 = 180.
    {5, -1, {0, 0, 0, 51}, {100, 100, 100, 100}, {20, 20, 20, 180}},
    // c = round(255 x 0.5) = 127 (an exact half rounds towards zero).
    {5, 0.5f, {255, 255, 255, 255}, {0, 0, 0, 0}, {127, 127, 127, 0}},
    // Brightest channel (10): c = 255 x 1 x 255 / 255 = 255; darkest (11) of white: c = 0.
    {10, 1, {255, 0, 0, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}},
    {11, 1, {255, 255, 255, 255}, {7, 7, 7, 7}, {7, 7, 7, 7}},
    // A transparent source pixel leaves the buffer.
    {5, 1, {1, 2, 3, 0}, {9, 9, 9, 9}, {9, 9, 9, 9}},
  };
  for (const Blend& b : blends)
  {
    SetPx(*texture, 0, 0, b.source);
    SetBufferPx(tga, 0, 0, b.buffer);
    ASSERT_TRUE(tga.FillFromTexture(0, 0, 1, 1, texture.get(), 0, 0, 1, 1, 0, 0, b.alphaType, b.factor));
    EXPECT_EQ(BufferPx(tga, 0, 0), b.result) << b.alphaType << " " << b.factor;
  }

  // Refusals leave the buffer untouched; a negative source corner is refused, not read before the image.
  const Bgra before = BufferPx(tga, 0, 0);
  struct Bad
  {
    int fromX, fromY, fromW, toX, toW;
    const char* line;
  } bad[] = {
    {0, 0, 3, 0, 1, "Invalid sizes"},    {0, 0, 1, 4, 1, "Invalid sizes"}, {-1, 0, 1, 0, 1, "Invalid parameters"},
    {0, 0, 0, 0, 1, "Invalid parameters"}, {0, 0, 1, -1, 1, "Invalid parameters"},
  };
  for (const Bad& b : bad)
  {
    TestClearLog();
    EXPECT_FALSE(tga.FillFromTexture(b.fromX, b.fromY, b.fromW, 1, texture.get(), b.toX, 0, b.toW, 1, 0, 0, 2, 0));
    EXPECT_TRUE(TestLogContains(b.line)) << b.line;
  }
  EXPECT_FALSE(tga.FillFromTexture(0, 0, 1, 1, nullptr, 0, 0, 1, 1, 0, 0, 2, 0));
  EngTexture unloaded;
  TestClearLog();
  EXPECT_FALSE(tga.FillFromTexture(0, 0, 1, 1, &unloaded, 0, 0, 1, 1, 0, 0, 2, 0));
  EXPECT_TRUE(TestLogContains("Invalid texture"));
  EXPECT_EQ(BufferPx(tga, 0, 0), before);
  EngTga none;
  TestClearLog();
  EXPECT_FALSE(none.FillFromTexture(0, 0, 1, 1, texture.get(), 0, 0, 1, 1, 0, 0, 2, 0));

  // 16-bit textures are read through their unpacked channels.
  auto sixteen = MakeTexture(1, 1, 1, ENG_FMT_A4R4G4B4);
  _EngLockedRect rect;
  ASSERT_TRUE(sixteen->GetBackEnd()->LockSurface(&rect));
  rect.bits[0] = 0x0F, rect.bits[1] = 0xF0;  // opaque blue
  sixteen->GetBackEnd()->UnlockSurface();
  ASSERT_TRUE(tga.FillFromTexture(0, 0, 1, 1, sixteen.get(), 3, 1, 1, 1, 0, 0, 2, 0));
  EXPECT_EQ(BufferPx(tga, 3, 1), (Bgra{255, 0, 0, 255}));
}

TEST_F(TextureMemory, TgaSavesATexturesOwnPixels)
{
  auto texture = MakeTexture(2, 1, 0);
  SetPx(*texture, 0, 0, {1, 2, 3, 0});  // a filler byte that is not 255
  const std::string path = TestMakeTempDir("tga") + "/texture.tga";
  EngTga tga;
  ASSERT_TRUE(tga.DoSaveToFile(path.c_str(), texture.get()));
  const std::string file = TestReadFile(path);
  ASSERT_EQ(file.size(), 18u + 8u);
  // X8R8G8B8 is saved opaque.
  EXPECT_EQ(file.substr(18, 4), std::string("\x01\x02\x03\xFF", 4));

  auto withAlpha = MakeTexture(1, 1, 1);
  SetPx(*withAlpha, 0, 0, {1, 2, 3, 4});
  ASSERT_TRUE(tga.DoSaveToFile(path.c_str(), withAlpha.get()));
  EXPECT_EQ(TestReadFile(path).substr(18, 4), std::string("\x01\x02\x03\x04", 4));

  // Only 32-bit textures, and only with an empty buffer.
  auto sixteen = MakeTexture(1, 1, 1, ENG_FMT_A4R4G4B4);
  TestClearLog();
  EXPECT_FALSE(tga.DoSaveToFile(path.c_str(), sixteen.get()));
  EXPECT_TRUE(TestLogContains("Invalid data size"));
  EngTexture unloaded;
  TestClearLog();
  EXPECT_FALSE(tga.DoSaveToFile(path.c_str(), &unloaded));
  EXPECT_TRUE(TestLogContains("Invalid texture passed in (filename="));
  ASSERT_TRUE(tga.Create(1, 1, 32));
  TestClearLog();
  EXPECT_FALSE(tga.DoSaveToFile(path.c_str(), withAlpha.get()));
  EXPECT_TRUE(TestLogContains("Invalid parameters"));
}
