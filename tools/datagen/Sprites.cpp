// Sprites.cpp - the pictures drawn over the scene and beside names: the replay indicator
// "Data/Main/1230.dat", the fade picture "Data/Main/1244.dat" and the platform icons
// "Data/Common/Platform.png" (a 4 by 4 grid, one icon per platform letter) and the lobby indicator's
// atlas "Data/Common/Online.png".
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
// The lobby indicator's pieces on one 256 by 256 picture: the panel (the top-left quarter, drawn as a
// nine-part box), a button and its lit state (two bars below it), and the online icon (the
// bottom-left 64 by 64 cell).
std::string OnlineAtlas()
{
  Canvas c(256, 256);
  const CanvasColour edge = CanvasRgb(150, 190, 240, 235);
  c.FillRoundBox({3, 3, 125, 125}, 14, CanvasFlat(edge));
  c.FillRoundBox({5, 5, 123, 123}, 12, CanvasVertical(5, 123, CanvasRgb(36, 58, 104, 235), CanvasRgb(12, 22, 48, 235)));
  const auto bar = [&](float y0, float y1, CanvasColour top, CanvasColour bottom) {
    c.FillRoundBox({3, y0, 125, y1}, 5, CanvasFlat(edge));
    c.FillRoundBox({4.5f, y0 + 1.5f, 123.5f, y1 - 1.5f}, 4, CanvasVertical(y0, y1, top, bottom));
  };
  bar(129, 159, CanvasRgb(60, 96, 160), CanvasRgb(24, 44, 96));
  bar(161, 191, CanvasRgb(90, 170, 110), CanvasRgb(30, 100, 50));
  // Two players side by side, green: someone is there.
  const CanvasPaint green = CanvasVertical(200, 250, CanvasRgb(150, 255, 150), CanvasRgb(40, 170, 60));
  c.FillDisc(22, 214, 8, green);
  c.FillRoundBox({9, 226, 35, 252}, 10, green);
  c.FillDisc(43, 210, 9, green);
  c.FillRoundBox({28, 223, 58, 252}, 11, green);
  return c.EncodePng();
}
}  // namespace

ZORVIK_DATAGEN(Sprites)
{
  return DataGenWrite(ctx, "Main/1230.dat", ReplayIndicator()) && DataGenWrite(ctx, "Main/1244.dat", FadePicture()) &&
         DataGenWrite(ctx, "Common/Platform.png", PlatformIcons()) && DataGenWrite(ctx, "Common/Online.png", OnlineAtlas());
}
