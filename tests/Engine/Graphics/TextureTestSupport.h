// TextureTestSupport.h - what the texture, TGA and font tests share: textures made in memory without a
// device, direct access to their pixels, and small PNG files written by the tests themselves.
#pragma once

#include "EngTexture.h"
#include "EngTextureGL.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// Textures are made in memory (no device needed) for the duration of each test.
class TextureMemory : public testing::Test
{
protected:
  void SetUp() override
  {
    EngTextureGL::TestSetMemoryOnly(true);
    TestClearLog();
  }
  void TearDown() override
  {
    EngTextureGL::TestSetMemoryOnly(false);
    EngTextureGL::TestForceFormat(0);
  }
};

// One pixel as it lies in memory: blue, green, red, alpha.
typedef std::array<unsigned char, 4> Bgra;

// An empty texture of the given size (alpha: A8R8G8B8, else X8R8G8B8; or the forced format).
inline std::unique_ptr<EngTexture> MakeTexture(int width, int height, char alpha, int format = 0)
{
  EngTextureGL::TestForceFormat(format);
  auto texture = std::make_unique<EngTexture>();
  EXPECT_TRUE(texture->CreateEmpty(width, height, alpha));
  EngTextureGL::TestForceFormat(0);
  return texture;
}

// Reads or writes the 32-bit pixel (x, y) of a texture's image.
inline Bgra GetPx(EngTexture& texture, int x, int y)
{
  _EngLockedRect rect;
  Bgra out = {};
  if (!texture.GetBackEnd()->LockSurface(&rect))
    return out;
  const unsigned char* p = rect.bits + size_t(y) * rect.pitch + size_t(x) * 4;
  out = {p[0], p[1], p[2], p[3]};
  texture.GetBackEnd()->UnlockSurface();
  return out;
}

inline void SetPx(EngTexture& texture, int x, int y, Bgra value)
{
  _EngLockedRect rect;
  ASSERT_TRUE(texture.GetBackEnd()->LockSurface(&rect));
  memcpy(rect.bits + size_t(y) * rect.pitch + size_t(x) * 4, value.data(), 4);
  texture.GetBackEnd()->UnlockSurface();
}

// Every pixel of a texture set to one value.
inline void FillPx(EngTexture& texture, Bgra value)
{
  for (int y = 0; y < texture.GetHeight(); ++y)
    for (int x = 0; x < texture.GetWidth(); ++x)
      SetPx(texture, x, y, value);
}

// Writes a PNG of width x height pixels given as red, green, blue, alpha bytes, top row first.
inline std::string WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
  EXPECT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), unsigned(width), unsigned(height)), 0u);
  return path;
}

// A 4 x 4 image of four 2 x 2 quadrants: red top left, green top right, blue bottom left, white bottom
// right; opaque.
inline std::vector<unsigned char> QuadrantImage()
{
  const unsigned char colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  std::vector<unsigned char> rgba(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      memcpy(&rgba[size_t(y * 4 + x) * 4], colours[(y / 2) * 2 + x / 2], 4);
  return rgba;
}
