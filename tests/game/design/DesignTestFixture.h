// DesignTestFixture.h - what the design tests share: two players' options blocks behind the default
// design services, a player name, a preference folder of the test's own, textures made in memory, and
// small picture files written by the tests.
#pragma once

#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "EngTextureGL.h"
#include "EngTga.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class DesignTest : public testing::Test
{
protected:
  void SetUp() override
  {
    PrefFolderSetFolderName(("DesignTest" + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("DesignTestKey"));
    // Painting works on the pixels in memory, as on the game's device (other fixtures of the program
    // may have chosen none).
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    EngTextureGL::TestSetMemoryOnly(true);
    for (auto& o : options)
    {
      o = std::make_unique<PlayerOptions>();
      memset(o.get(), 0, sizeof(PlayerOptions));
    }
    DesignServices& s = Design();
    s.options[0] = options[0].get();
    s.options[1] = options[1].get();
    strcpy(s.playerName, "Tester");
    s.tableQuality = 0;
    s.lastBuiltBat[0] = s.lastBuiltBat[1] = 255;
    TestClearLog();
  }
  void TearDown() override
  {
    DesignServices& s = Design();
    s.options[0] = s.options[1] = nullptr;
    EngTextureGL::TestSetMemoryOnly(false);
  }
  PlayerOptions& P1() { return *options[0]; }
  // The whole log as one text ("" when nothing was logged), for expectations that show it on failure.
  static std::string LogText()
  {
    std::string text;
    for (const std::string& line : TestLogLines())
      text += line + "\n";
    return text;
  }

  std::unique_ptr<PlayerOptions> options[2];
  static inline int runs = 0;
};

// A PNG picture of w x h pixels from a colour function (red, green, blue, alpha bytes).
template <class F>
std::string WritePng(const std::string& path, int w, int h, F colour)
{
  std::vector<unsigned char> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const std::array<unsigned char, 4> c = colour(x, y);
      rgba.insert(rgba.end(), c.begin(), c.end());
    }
  EXPECT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), unsigned(w), unsigned(h)), 0u);
  return path;
}

// A pixel of a TGA buffer as red, green, blue, alpha.
inline std::array<int, 4> Px(const EngTga& tga, int x, int y)
{
  const unsigned char* p = tga.GetData() + (size_t(y) * tga.GetWidth() + x) * 4;
  return {p[2], p[1], p[0], p[3]};
}

// A pixel (red, green, blue) of a 32-bit TGA file at x, y counted from the picture's top.
inline std::array<int, 3> TgaPixel(const std::string& path, float fx, float fy)
{
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 18)
    return {-1, -1, -1};
  const auto u8 = [&](size_t i) { return int(static_cast<unsigned char>(b[i])); };
  const int w = u8(12) | u8(13) << 8, h = u8(14) | u8(15) << 8;
  const bool topOrigin = (u8(17) & 0x20) != 0;
  const int x = int(fx * w), y = int(fy * h), row = topOrigin ? y : h - 1 - y;
  const size_t at = 18 + u8(0) + (size_t(row) * w + x) * 4;
  if (at + 3 >= b.size())
    return {-1, -1, -1};
  return {u8(at + 2), u8(at + 1), u8(at)};
}
