// Sprites.cpp - the pictures drawn over the scene and beside names: the replay indicator
// "Data/Main/1230.dat", the fade picture "Data/Main/1244.dat" and the platform icons
// "Data/Common/Platform.png" (a 4 by 4 grid, one icon per platform letter).
#include "Canvas.h"
#include "DataGen.h"

namespace
{
const char* const kFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf";

// "REPLAY" beside a red recording dot on a dark pill, 128 by 64 (drawn 45 by 27 units).
std::string ReplayIndicator()
{
  Canvas c(128, 64);
  c.FillRoundBox({2, 8, 126, 56}, 22, CanvasFlat(CanvasRgb(240, 240, 240)));
  c.FillRoundBox({4, 10, 124, 54}, 20, CanvasVertical(10, 54, CanvasRgb(40, 44, 56, 235), CanvasRgb(12, 14, 20, 235)));
  c.FillDisc(26, 32, 11, CanvasRadial(23, 29, 14, CanvasRgb(255, 120, 110), CanvasRgb(200, 10, 10)));
  c.Text(kFont, "REPLAY", 78, 32, 17, 0.82f, CanvasFlat(CanvasRgb(255, 255, 255)));
  return c.EncodePng();
}

// A quarter of the screen's darkening, drawn four times: black, half see-through, a little heavier
// towards the screen's edges (the quarter's outer corner).
std::string FadePicture()
{
  Canvas c(256, 256);
  c.Fill({0, 0, 256, 256}, [](float, float) { return 1.0f; },
         [](float x, float y) {
           const float d = (x + y) / 512.0f;
           return CanvasRgb(0, 0, 0, int(150 + 40 * (1 - d)));
         });
  return c.EncodePng();
}

// One rounded tile per letter, in the order of the grid (row by row); 'm' shares 'M''s tile.
std::string PlatformIcons()
{
  const struct
  {
    const char* text;
    CanvasColour colour;
  } tiles[16] = {
    {"M", CanvasRgb(150, 156, 170)}, {"W", CanvasRgb(40, 120, 220)}, {"I", CanvasRgb(120, 124, 136)},
    {"P", CanvasRgb(36, 60, 150)},   {"A", CanvasRgb(110, 180, 60)}, {"L", CanvasRgb(230, 170, 30)},
    {"R", CanvasRgb(200, 60, 60)},   {"S", CanvasRgb(30, 50, 90)},   {"F", CanvasRgb(60, 90, 200)},
    {"r", CanvasRgb(220, 110, 40)},  {"B", CanvasRgb(130, 80, 190)}, {"b", CanvasRgb(170, 110, 220)},
    {nullptr, {}},                   {nullptr, {}},                  {nullptr, {}},
    {nullptr, {}},
  };
  Canvas c(256, 256);
  for (int i = 0; i < 16; ++i)
  {
    if (!tiles[i].text)
      continue;
    const float x = float(i % 4) * 64, y = float(i / 4) * 64;
    const CanvasBox box = {x + 3, y + 3, x + 61, y + 61};
    c.FillRoundBox(box, 12, CanvasFlat(CanvasRgb(255, 255, 255)));
    c.FillRoundBox({box.x0 + 3, box.y0 + 3, box.x1 - 3, box.y1 - 3}, 9,
                   CanvasVertical(box.y0, box.y1, CanvasMix(tiles[i].colour, CanvasRgb(255, 255, 255), 0.25f),
                                  tiles[i].colour));
    c.Text(kFont, tiles[i].text, x + 33, y + 34, 28, 1, CanvasFlat(CanvasRgb(0, 0, 0, 120)));
    c.Text(kFont, tiles[i].text, x + 32, y + 32, 28, 1, CanvasFlat(CanvasRgb(255, 255, 255)));
  }
  return c.EncodePng();
}
}  // namespace

ZORVIK_DATAGEN(Sprites)
{
  return DataGenWrite(ctx, "Main/1230.dat", ReplayIndicator()) && DataGenWrite(ctx, "Main/1244.dat", FadePicture()) &&
         DataGenWrite(ctx, "Common/Platform.png", PlatformIcons());
}
