// TestAtlas.cpp - a small interface atlas for the toolkit's tests: Data/Tests/MWinTestAtlas.tga.
//
// 64 by 64 pixels, four cells of 32 by 32 (the game's own skin comes with the interface skin):
//   top left:     a frame, 8-pixel red border around a green middle (a nine-part texture button);
//   top right:    blue;
//   bottom left:  white;
//   bottom right: yellow.
// Written as an uncompressed 32-bit TGA (Canvas::EncodeTga), opaque.
#include "Canvas.h"
#include "DataGen.h"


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
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const Rgb p = AtlasPixel(x, y);
      c.Clear({float(x), float(y), float(x + 1), float(y + 1)}, CanvasRgb(p.r, p.g, p.b));
    }
  return DataGenWrite(ctx, "Tests/MWinTestAtlas.tga", c.EncodeTga());
}
