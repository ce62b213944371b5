// TutorialPictures.cpp - the control-mode tutorial's checklist pictures: eleven small diagrams (the game
// moving the bat, moving the bat onto the target and hitting, choosing the lob, fast or smash shot with
// the mouse buttons, holding the button while adding power, releasing it), each in a bright form for the
// current item and a dimmed one for the others, and the pass and failure marks. PNG data in
// Data/Main/3400.dat .. 3423.dat: picture n is 3400 + 2n (current) and 3401 + 2n (other); 3422 is the
// tick, 3423 the cross.
#include "Canvas.h"
#include "DataGen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf";
constexpr int kW = 220, kH = 130;

const CanvasColour kPanelTop = CanvasRgb(34, 58, 96), kPanelBottom = CanvasRgb(14, 24, 44);
const CanvasColour kTable = CanvasRgb(22, 96, 150), kLine = CanvasRgb(235, 240, 245);
const CanvasColour kBat = CanvasRgb(214, 36, 36), kHandle = CanvasRgb(150, 98, 52);
const CanvasColour kBall = CanvasRgb(255, 246, 230), kLit = CanvasRgb(255, 196, 40);
const CanvasColour kArrow = CanvasRgb(120, 230, 120), kText = CanvasRgb(255, 255, 255);
const CanvasColour kMouse = CanvasRgb(226, 230, 236), kMouseEdge = CanvasRgb(90, 96, 110);

void Panel(Canvas& c)
{
  c.FillRoundBox({1, 1, kW - 1.0f, kH - 1.0f}, 12, CanvasVertical(1, kH, kPanelTop, kPanelBottom));
  c.StrokeRoundBox({1, 1, kW - 1.0f, kH - 1.0f}, 12, 2, CanvasFlat(CanvasRgb(120, 150, 200)));
}

void Label(Canvas& c, const char* text, float cx, float cy, float size = 13)
{
  c.Text(kFont, text, cx + 1, cy + 1, size, 0.9f, CanvasFlat(CanvasRgb(0, 0, 0, 140)));
  c.Text(kFont, text, cx, cy, size, 0.9f, CanvasFlat(kText));
}

// An arrow from (x0, y0) to (x1, y1) with a shaft of width w.
void Arrow(Canvas& c, float x0, float y0, float x1, float y1, float w, CanvasColour colour)
{
  const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  const float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  const float head = w * 2.6f, bx = x1 - ux * head, by = y1 - uy * head;
  c.FillPolygon({{x0 + nx * w / 2, y0 + ny * w / 2},
                 {bx + nx * w / 2, by + ny * w / 2},
                 {bx + nx * w * 1.5f, by + ny * w * 1.5f},
                 {x1, y1},
                 {bx - nx * w * 1.5f, by - ny * w * 1.5f},
                 {bx - nx * w / 2, by - ny * w / 2},
                 {x0 - nx * w / 2, y0 - ny * w / 2}},
                CanvasFlat(colour));
}

void Bat(Canvas& c, float cx, float cy, float r)
{
  // The handle points down and to the right.
  const float hx = cx + r * 0.55f, hy = cy + r * 0.75f;
  c.FillPolygon({{hx - r * 0.2f, hy - r * 0.1f}, {hx + r * 0.15f, hy - r * 0.3f}, {hx + r * 0.75f, hy + r * 0.7f},
                 {hx + r * 0.45f, hy + r * 0.9f}},
                CanvasFlat(kHandle));
  c.FillDisc(cx, cy, r, CanvasRadial(cx - r * 0.3f, cy - r * 0.3f, r * 1.3f, CanvasRgb(245, 90, 80), kBat));
  c.StrokeDisc(cx, cy, r, 1.5f, CanvasFlat(CanvasRgb(60, 10, 10)));
}

void Ball(Canvas& c, float cx, float cy, float r = 5)
{
  c.FillDisc(cx, cy, r, CanvasRadial(cx - r * 0.4f, cy - r * 0.4f, r * 1.4f, CanvasRgb(255, 255, 255), kBall));
}

// A mouse seen from above with its left, right or both buttons lit, and a held button's glow.
void Mouse(Canvas& c, float cx, float cy, bool left, bool right, bool held)
{
  const float w = 44, h = 64;
  const CanvasBox body = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  c.FillRoundBox(body, 20, CanvasFlat(kMouseEdge));
  c.FillRoundBox({body.x0 + 2, body.y0 + 2, body.x1 - 2, body.y1 - 2}, 18,
                 CanvasVertical(body.y0, body.y1, kMouse, CanvasRgb(170, 176, 188)));
  const float split = cy - 6;
  auto button = [&](float x0, float x1, bool lit) {
    if (!lit)
      return;
    c.Fill({x0, body.y0 + 3, x1, split},
           [&](float x, float y) {
             // inside the body's rounded top
             const float dx = x - cx, dy = y - (body.y0 + 20);
             return (dy > 0 || dx * dx + dy * dy * 1.1f < 19 * 19) ? 1.0f : 0.0f;
           },
           CanvasFlat(kLit));
  };
  button(body.x0 + 3, cx - 1, left);
  button(cx + 1, body.x1 - 3, right);
  c.Fill({body.x0, split - 1, body.x1, split + 1}, [](float, float) { return 1.0f; }, CanvasFlat(kMouseEdge));
  c.Fill({cx - 1, body.y0, cx + 1, split}, [](float, float) { return 1.0f; }, CanvasFlat(kMouseEdge));
  if (held)
    c.StrokeRoundBox({body.x0 - 5, body.y0 - 5, body.x1 + 5, body.y1 + 5}, 24, 3, CanvasFlat(CanvasRgb(255, 196, 40, 200)));
}

// A small side view of the shot's flight: lob (high arc), fast (flat) or smash (steep down).
void Flight(Canvas& c, int kind, float x0, float y0, float x1, float y1)
{
  const int n = 24;
  for (int i = 0; i <= n; i += 2)
  {
    const float t = float(i) / n;
    float x = x0 + (x1 - x0) * t, y;
    if (kind == 0)
      y = y0 + (y1 - y0) * t - 34 * std::sin(t * 3.14159f);
    else if (kind == 1)
      y = y0 + (y1 - y0) * t - 8 * std::sin(t * 3.14159f);
    else
      y = y0 - 26 + (y1 - y0 + 26) * t * t;
    c.FillDisc(x, y, 2.2f, CanvasFlat(CanvasRgb(255, 255, 255, 220)));
  }
  Ball(c, x1, y1, 4.5f);
  c.Fill({x0 - 6, y1 + 5, x1 + 8, y1 + 7}, [](float, float) { return 1.0f; }, CanvasFlat(kTable));
}

const char* const kShotWords[3] = {"LOB", "FAST", "SMASH"};

// Picture n of the checklist.
void Draw(Canvas& c, int n)
{
  Panel(c);
  switch (n)
  {
  case 0:  // the game moves the bat to the ball
    c.FillRoundBox({14, 92, 206, 104}, 3, CanvasFlat(kTable));
    Bat(c, 48, 64, 17);
    Ball(c, 168, 56, 6);
    for (int i = 0; i < 6; ++i)
      c.FillDisc(76 + i * 13.0f, 62 - i * 1.2f, 2.5f, CanvasFlat(kArrow));
    Arrow(c, 150, 55, 160, 55, 5, kArrow);
    Label(c, "AUTO", 110, 22, 14);
    break;
  case 1:  // move onto the target and hit
  {
    c.FillPolygon({{40, 112}, {180, 112}, {160, 40}, {60, 40}}, CanvasFlat(kTable));
    c.FillPolygon({{108.5f, 112}, {111.5f, 112}, {110.8f, 40}, {109.2f, 40}}, CanvasFlat(kLine));
    c.StrokeDisc(120, 92, 13, 4, CanvasFlat(CanvasRgb(240, 40, 40)));
    c.FillDisc(120, 92, 4, CanvasFlat(CanvasRgb(240, 40, 40)));
    Bat(c, 62, 84, 14);
    Arrow(c, 78, 88, 103, 91, 5, kArrow);
    Ball(c, 132, 52, 5);
    Arrow(c, 132, 60, 124, 74, 3, CanvasRgb(255, 255, 255, 170));
    break;
  }
  case 2:
  case 3:
  case 4:  // choose the shot type with the mouse buttons
  {
    const int kind = n - 2;
    Mouse(c, 54, 70, kind == 0 || kind == 2, kind == 1 || kind == 2, false);
    Flight(c, kind, 104, 92, 196, 92);
    Label(c, kShotWords[kind], 150, 24, 15);
    break;
  }
  case 5:
  case 6:
  case 7:  // release the button to play the shot
  {
    const int kind = n - 5;
    Mouse(c, 54, 76, false, false, false);
    const float bx = kind == 1 ? 64 : 44;
    Arrow(c, bx, 44, bx, 16, 5, kArrow);
    if (kind == 2)
      Arrow(c, 64, 44, 64, 16, 5, kArrow);
    Flight(c, kind, 104, 96, 196, 96);
    Label(c, kShotWords[kind], 150, 24, 15);
    break;
  }
  default:  // 8, 9, 10: hold the button and push forwards for power
  {
    const int kind = n - 8;
    Mouse(c, 54, 82, kind == 0 || kind == 2, kind == 1 || kind == 2, true);
    Arrow(c, 54, 38, 54, 10, 6, kArrow);
    // The power gauge fills from the bottom.
    c.FillRoundBox({110, 34, 128, 112}, 4, CanvasFlat(CanvasRgb(10, 16, 30)));
    c.FillRoundBox({112, 64, 126, 110}, 3, CanvasVertical(64, 110, CanvasRgb(255, 220, 60), CanvasRgb(60, 200, 60)));
    c.StrokeRoundBox({110, 34, 128, 112}, 4, 1.5f, CanvasFlat(CanvasRgb(160, 180, 210)));
    Label(c, "POWER", 172, 56, 12);
    Label(c, kShotWords[kind], 172, 86, 14);
    break;
  }
  }
}

// The other items' form: the same picture greyed and faded.
Canvas Dimmed(const Canvas& src)
{
  Canvas c(src.Width(), src.Height());
  c.Fill({0, 0, float(src.Width()), float(src.Height())}, [](float, float) { return 1.0f; },
         [&](float x, float y) {
           const CanvasColour p = src.Pixel(int(x), int(y));
           const float g = 0.3f * p.r + 0.55f * p.g + 0.15f * p.b;
           return CanvasColour{g * 0.75f, g * 0.78f, g * 0.85f, p.a * 0.7f};
         });
  return c;
}

std::string PassMark()
{
  Canvas c(40, 130);
  c.FillDisc(20, 65, 17, CanvasRadial(15, 60, 22, CanvasRgb(120, 230, 110), CanvasRgb(30, 150, 40)));
  c.StrokeDisc(20, 65, 17, 2, CanvasFlat(CanvasRgb(10, 70, 20)));
  c.FillPolygon({{10, 65}, {14, 61}, {18, 67}, {28, 55}, {32, 59}, {18, 75}}, CanvasFlat(CanvasRgb(255, 255, 255)));
  return c.EncodePng();
}

std::string FailMark()
{
  Canvas c(40, 130);
  c.FillDisc(20, 65, 17, CanvasRadial(15, 60, 22, CanvasRgb(255, 110, 100), CanvasRgb(190, 20, 20)));
  c.StrokeDisc(20, 65, 17, 2, CanvasFlat(CanvasRgb(90, 0, 0)));
  c.FillPolygon({{12, 60}, {15, 57}, {28, 70}, {25, 73}}, CanvasFlat(CanvasRgb(255, 255, 255)));
  c.FillPolygon({{25, 57}, {28, 60}, {15, 73}, {12, 70}}, CanvasFlat(CanvasRgb(255, 255, 255)));
  return c.EncodePng();
}
}  // namespace

ZORVIK_DATAGEN(TutorialPictures)
{
  for (int n = 0; n <= 10; ++n)
  {
    Canvas picture(kW, kH);
    Draw(picture, n);
    char current[32], other[32];
    snprintf(current, sizeof current, "Main/%d.dat", 3400 + 2 * n);
    snprintf(other, sizeof other, "Main/%d.dat", 3401 + 2 * n);
    if (!DataGenWrite(ctx, current, picture.EncodePng()) || !DataGenWrite(ctx, other, Dimmed(picture).EncodePng()))
      return false;
  }
  return DataGenWrite(ctx, "Main/3422.dat", PassMark()) && DataGenWrite(ctx, "Main/3423.dat", FailMark());
}
