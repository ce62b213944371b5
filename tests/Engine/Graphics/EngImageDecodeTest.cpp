// EngImageDecodeTest.cpp - pictures from outside (avatars, designs' pictures, replays' bat textures):
// a PNG that states a part longer than the file is refused at once, before anything is sized by it.
#include "EngImageDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EngImageDecode, APngWhosePartRunsPastTheFileIsRefusedWithoutSizingAnything)
{
  // A 2 x 2 picture's header, then an IDAT stating 0x72b60012 bytes (about 1.9 GB) in a file of 80.
  const std::vector<unsigned char> png = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0,
      0x0d, 0x26, 0x00, 0x00, 0x72, 0xb6, 0x00, 0x12, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xda, 0x7e, 0, 0,
      0x30, 0x60, 0, 0, 0, 0x40, 0x57, 0x06, 0xfb, 0xac, 0x0e, 0x17, 0x5a, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  EngDecodedImage image;
  EXPECT_FALSE(image.Decode(png.data(), unsigned(png.size()), 1024));
  EXPECT_EQ(image.Rgba(), nullptr);
  EXPECT_NE(std::string(image.Reason()).find("past the end"), std::string::npos) << image.Reason();
}
