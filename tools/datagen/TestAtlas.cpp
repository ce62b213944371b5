// TestAtlas.cpp - a small interface atlas for the toolkit's tests: Data/Tests/MWinTestAtlas.tga.
//
// 64 by 64 pixels, four cells of 32 by 32 (the game's own skin comes with the interface skin):
//   top left:     a frame, 8-pixel red border around a green middle (a nine-part texture button);
//   top right:    blue;
//   bottom left:  white;
//   bottom right: yellow.
// Written as an uncompressed 32-bit TGA, origin at the lower left (rows bottom first), opaque.
#include "DataGen.h"

#include <string>

namespace
{
constexpr int kSize = 64, kCell = 32, kBorder = 8;

struct Rgb
{
  unsigned char r, g, b;
};

// The colour of pixel (x, y), y counted from the top.
Rgb AtlasPixel(int x, int y)
{
  const bool right = x >= kCell, bottom = y >= kCell;
  if (!right && !bottom)
  {
    const bool border = x < kBorder || x >= kCell - kBorder || y < kBorder || y >= kCell - kBorder;
    return border ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
  }
  if (right && !bottom)
    return {0, 0, 255};
  if (!right)
    return {255, 255, 255};
  return {255, 255, 0};
}
}  // namespace

ZORVIK_DATAGEN(TestAtlas)
{
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = char(kSize & 255);
  bytes[13] = char(kSize >> 8);
  bytes[14] = char(kSize & 255);
  bytes[15] = char(kSize >> 8);
  bytes[16] = 32;
  bytes[17] = 8;  // eight alpha bits, origin at the lower left
  for (int row = kSize - 1; row >= 0; --row)
    for (int x = 0; x < kSize; ++x)
    {
      const Rgb p = AtlasPixel(x, row);
      bytes += char(p.b);
      bytes += char(p.g);
      bytes += char(p.r);
      bytes += char(255);
    }
  return DataGenWrite(ctx, "Tests/MWinTestAtlas.tga", bytes);
}
