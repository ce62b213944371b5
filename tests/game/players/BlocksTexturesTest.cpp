// The block textures composed from the generated blocks picture, in memory: each variant has its own
// colour on the same shape, cracked blocks are darker along their cracks, special blocks are tinted.
#include <gtest/gtest.h>

#include "BlocksTextures.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngTextureGL.h"
#include "TestSupport.h"

namespace
{
struct Rgba
{
  int r, g, b, a;
};

Rgba PixelAt(EngTexture* t, int x, int y)
{
  _EngTextureGetPixelDataInfo info{};
  Rgba p{-1, -1, -1, -1};
  if (!t || !t->PrepareToGetPixelData(&info, 1, 0))
    return p;
  unsigned char r, g, b, a;
  if (t->GetPixelData(&info, x, y, &r, &g, &b, &a))
    p = {r, g, b, a};
  t->ReleasePixelData(&info);
  return p;
}
}  // namespace

TEST(BlocksTextures, ComposedFromThePicture)
{
  // Textures are made for the main device; an earlier test may have left none chosen.
  struct MainDevice
  {
    _EngDeviceType before = EngMainGetDeviceType();
    MainDevice() { EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN); }
    ~MainDevice() { EngProgram::SetMainDeviceType(before); }
  } mainDevice;
  EngTextureGL::TestSetMemoryOnly(true);
  BlocksTextures textures;
  ASSERT_TRUE(textures.Create((TestDataDir() + "/Main/1440.png").c_str()));
  // Variant 0 is red, variant 1 blue, in the middle of the tile, opaque.
  const Rgba red = PixelAt(textures.Get(BLOCKS_TYPE_PLAIN, 0), 128, 64);
  const Rgba blue = PixelAt(textures.Get(BLOCKS_TYPE_PLAIN, 1), 128, 64);
  EXPECT_GT(red.r, red.b + 60);
  EXPECT_GT(blue.b, blue.r + 60);
  EXPECT_EQ(red.a, 255);
  // A crack of the three-hit block (at 40 + 15, 10 + 20 of its region) is darker than the plain block.
  const Rgba plain = PixelAt(textures.Get(BLOCKS_TYPE_PLAIN, 2), 55, 30);
  const Rgba cracked = PixelAt(textures.Get(BLOCKS_TYPE_THREE_HITS, 2), 55, 30);
  EXPECT_LT(cracked.g, plain.g - 40);
  // The stopper's sign is turned red.
  const Rgba stop = PixelAt(textures.Get(BLOCKS_TYPE_STOPPER, 1), 128, 40);
  EXPECT_GT(stop.r, stop.g + 100);
  EXPECT_EQ(textures.Get(BLOCKS_NUM_TYPES, 0), nullptr);
  textures.Destroy();
  EngTextureGL::TestSetMemoryOnly(false);

  // A missing picture fails cleanly.
  EngTextureGL::TestSetMemoryOnly(true);
  EXPECT_FALSE(textures.Create((TestDataDir() + "/Main/none.png").c_str()));
  EXPECT_EQ(textures.Get(0, 0), nullptr);
  EngTextureGL::TestSetMemoryOnly(false);
}
