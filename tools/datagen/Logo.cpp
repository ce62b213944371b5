// Logo.cpp - the start-up logo "Data/Main/1233.dat" to "1236.dat": one 512 by 512 picture in four
// quarters of 256 by 256 (top left, top right, bottom left, bottom right), PNG with alpha.
//
// A red bat with a wooden handle strikes an orange ball that leaves a trail, above the game's name
// and the words "TABLE TENNIS"; it stands on the black of the start-up screen.
#include "Canvas.h"
#include "DataGen.h"

#include <cmath>

namespace
{
const char* const kFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf";
constexpr float kPi = 3.14159265f;

std::vector<CanvasPoint> Rotated(float cx, float cy, float w, float h, float angle)
{
  const float c = std::cos(angle), s = std::sin(angle);
  std::vector<CanvasPoint> out;
  for (const CanvasPoint p : {CanvasPoint{-w / 2, 0}, CanvasPoint{w / 2, 0}, CanvasPoint{w / 2, h}, CanvasPoint{-w / 2, h}})
    out.push_back({cx + p.x * c - p.y * s, cy + p.x * s + p.y * c});
  return out;
}
}  // namespace

ZORVIK_DATAGEN(Logo)
{
  Canvas c(512, 512);
  // The bat: handle first, then the blade over it.
  const float bx = 220, by = 178, br = 112;
  const float handleAngle = kPi * 0.22f;  // leaning to the lower left
  c.FillPolygon(Rotated(bx, by, 50, 200, handleAngle), CanvasFlat(CanvasRgb(60, 34, 14)));
  c.FillPolygon(Rotated(bx, by, 40, 192, handleAngle), CanvasVertical(by, by + 200, CanvasRgb(222, 172, 108), CanvasRgb(150, 98, 48)));
  c.FillDisc(bx, by, br + 6, CanvasFlat(CanvasRgb(70, 10, 12)));
  c.FillDisc(bx, by, br, CanvasRadial(bx - 40, by - 45, br * 1.6f, CanvasRgb(250, 80, 70), CanvasRgb(150, 14, 20)));
  c.StrokeDisc(bx, by, br - 10, 3, CanvasFlat(CanvasRgb(255, 150, 140, 90)));

  // The ball and its trail, rising to the upper right.
  for (int i = 0; i < 6; ++i)
  {
    const float t = i / 6.0f;
    c.FillDisc(340 + 46 * t, 122 - 40 * t, 5 + 13 * t, CanvasFlat(CanvasRgb(255, 190, 90, int(30 + 80 * t))));
  }
  c.FillDisc(404, 70, 30, CanvasFlat(CanvasRgb(90, 40, 0)));
  c.FillDisc(404, 70, 27, CanvasRadial(394, 60, 40, CanvasRgb(255, 244, 210), CanvasRgb(250, 140, 30)));

  // The name and the words under it.
  c.Text(kFont, "ZORVIK", 260, 384, 80, 1, CanvasFlat(CanvasRgb(0, 0, 0, 200)));
  c.Text(kFont, "ZORVIK", 256, 380, 80, 1, CanvasVertical(340, 420, CanvasRgb(255, 255, 255), CanvasRgb(150, 196, 250)));
  c.Text(kFont, "TABLE TENNIS", 256, 458, 26, 1.1f, CanvasFlat(CanvasRgb(255, 170, 50)));

  bool ok = true;
  const char* const files[4] = {"Main/1233.dat", "Main/1234.dat", "Main/1235.dat", "Main/1236.dat"};
  for (int q = 0; q < 4; ++q)
  {
    const std::string png = c.Crop((q % 2) * 256, (q / 2) * 256, 256, 256).EncodePng();
    ok &= !png.empty() && DataGenWrite(ctx, files[q], png);
  }
  return ok;
}
