// BlocksAtlas.cpp - the picture the blocks mini-game builds its block textures from (Main/1440.png,
// 512 x 512). The game composes each block from regions of it:
//   (256, 0, 256, 128)    the block's shape in greys with its alpha: a bevelled tile, light in the middle;
//   (0, 128 v, 256, 128)  the colour of variant v (0..3), laid on the shape scaled by its darkness;
//   (256, 256, 256, 128)  the darkening of a block that takes three hits (heavy cracks), multiplied in;
//   (256, 384, 256, 128)  the darkening of a block that takes two hits (a light crack);
//   (256, 128, 128, 128)  the stopper's sign; (384, 128, 64, 128) the extra life's heart;
//   (448, 128, 64, 128)   the bonus's star.
#include <cmath>
#include <vector>

#include "Canvas.h"
#include "DataGen.h"

namespace
{
constexpr float kPi = 3.14159265f;

void BlockShape(Canvas& c)
{
  const CanvasBox tile{258, 2, 510, 126};
  c.FillRoundBox(tile, 14, CanvasFlat(CanvasRgb(120, 120, 120)));
  c.FillRoundBox({266, 10, 502, 118}, 10, CanvasVertical(10, 118, CanvasRgb(255, 255, 255), CanvasRgb(200, 200, 200)));
  c.FillRoundBox({276, 16, 492, 48}, 10, CanvasFlat(CanvasRgb(255, 255, 255, 110)));  // a highlight
  c.StrokeRoundBox(tile, 14, 3, CanvasFlat(CanvasRgb(70, 70, 70)));
}

void VariantColours(Canvas& c)
{
  const CanvasColour tops[4] = {CanvasRgb(235, 70, 60), CanvasRgb(70, 140, 240), CanvasRgb(80, 200, 90),
                                CanvasRgb(245, 185, 50)};
  const CanvasColour bottoms[4] = {CanvasRgb(170, 30, 35), CanvasRgb(30, 70, 170), CanvasRgb(30, 130, 55),
                                   CanvasRgb(205, 120, 20)};
  for (int v = 0; v < 4; v++)
  {
    const float y0 = float(128 * v), y1 = y0 + 128;
    c.FillRoundBox({0, y0, 256, y1}, 0, CanvasVertical(y0, y1, tops[v], bottoms[v]));
  }
}

// A crack as a zig-zag band of darker grey over white.
void Cracks(Canvas& c, float y0, const std::vector<std::vector<CanvasPoint>>& lines, int shade)
{
  c.FillRoundBox({256, y0, 512, y0 + 128}, 0, CanvasFlat(CanvasRgb(255, 255, 255)));
  for (const auto& line : lines)
    for (size_t i = 0; i + 1 < line.size(); i++)
    {
      const CanvasPoint a{line[i].x + 256, line[i].y + y0}, b{line[i + 1].x + 256, line[i + 1].y + y0};
      const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
      const float nx = -dy / len * 2.5f, ny = dx / len * 2.5f;
      c.FillPolygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
                    CanvasFlat(CanvasRgb(shade, shade, shade)));
    }
}

void Star(Canvas& c, float cx, float cy, float outer, float inner, CanvasColour colour)
{
  std::vector<CanvasPoint> pts;
  for (int i = 0; i < 10; i++)
  {
    const float r = i % 2 ? inner : outer, a = -kPi / 2 + float(i) * kPi / 5;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  c.FillPolygon(pts, CanvasFlat(colour));
}

void Heart(Canvas& c, float cx, float cy, float size, CanvasColour colour)
{
  c.FillDisc(cx - size * 0.5f, cy - size * 0.2f, size * 0.55f, CanvasFlat(colour));
  c.FillDisc(cx + size * 0.5f, cy - size * 0.2f, size * 0.55f, CanvasFlat(colour));
  c.FillPolygon({{cx - size * 1.02f, cy - size * 0.05f}, {cx + size * 1.02f, cy - size * 0.05f}, {cx, cy + size * 1.2f}},
                CanvasFlat(colour));
}

void Icons(Canvas& c)
{
  // The stopper: a white-rimmed octagon with a bar.
  std::vector<CanvasPoint> oct;
  for (int i = 0; i < 8; i++)
  {
    const float a = kPi / 8 + float(i) * kPi / 4;
    oct.push_back({320 + 54 * std::cos(a), 192 + 54 * std::sin(a)});
  }
  c.FillPolygon(oct, CanvasFlat(CanvasRgb(255, 255, 255)));
  for (auto& p : oct)
    p = {320 + (p.x - 320) * 0.85f, 192 + (p.y - 192) * 0.85f};
  c.FillPolygon(oct, CanvasFlat(CanvasRgb(120, 120, 120)));
  c.FillRoundBox({288, 184, 352, 200}, 4, CanvasFlat(CanvasRgb(255, 255, 255)));
  Heart(c, 416, 190, 20, CanvasRgb(100, 140, 80));  // cyan once the life block is tinted
  Star(c, 480, 194, 30, 13, CanvasRgb(200, 130, 200));
}
}  // namespace

ZORVIK_DATAGEN(BlocksAtlas)
{
  Canvas c(512, 512);
  VariantColours(c);
  BlockShape(c);
  Cracks(c, 256, {{{40, 10}, {70, 50}, {55, 80}, {90, 118}}, {{200, 14}, {170, 60}, {210, 110}}, {{120, 20}, {135, 64}, {118, 108}}}, 95);
  Cracks(c, 384, {{{110, 12}, {135, 55}, {118, 90}, {140, 118}}}, 120);
  Icons(c);
  return DataGenWrite(ctx, "Main/1440.png", c.EncodePng());
}
