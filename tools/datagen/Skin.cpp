// Skin.cpp - the interface atlas "Data/Main/1210.dat" (PNG, 1024 by 1024) and the pointer picture
// "Data/Main/1245.tga".
//
// Every picture is drawn at the rectangle the skin's texture-button table gives it (ZorvikSkin.h), so
// the table is the one place the layout lives. One look throughout: deep-blue translucent panels with
// light rims, blue push buttons that brighten under the pointer and turn amber when pressed, green
// Start and red Stop buttons, dark recessed fields for values, and near-black disabled states.
#include "Canvas.h"
#include "DataGen.h"
#include "ZorvikSkin.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kSize = 1024;
const char* const kFont = "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf";

// The pixel box of a state image of the skin's table (state 0 when the state has none).
CanvasBox Box(const char* name, int state = 0)
{
  for (const ZorvikSkinTexBut& b : ZorvikSkinTexButs())
    if (!strcmp(b.name, name))
    {
      const ZorvikSkinImage& i = b.images[b.images[state].set ? state : 0];
      return {i.left * kSize, i.top * kSize, i.right * kSize, i.bottom * kSize};
    }
  return {0, 0, 0, 0};
}

CanvasBox Inset(const CanvasBox& b, float d) { return {b.x0 + d, b.y0 + d, b.x1 - d, b.y1 - d}; }

struct ButtonLook
{
  CanvasColour top, bottom, border, shine;
};

// A raised button: rim, gradient body, a soft shine over its upper half.
void Button(Canvas& c, const CanvasBox& area, float radius, const ButtonLook& look)
{
  const CanvasBox b = Inset(area, 0.5f);
  c.FillRoundBox(b, radius, CanvasFlat(look.border));
  const CanvasBox body = Inset(b, 4);
  c.FillRoundBox(body, radius - 4, CanvasVertical(body.y0, body.y1, look.top, look.bottom));
  const CanvasBox shine = {body.x0 + 3, body.y0 + 2, body.x1 - 3, (body.y0 + body.y1) * 0.5f};
  c.FillRoundBox(shine, radius - 6, CanvasVertical(shine.y0, shine.y1, look.shine, CanvasRgb(255, 255, 255, 0)));
}

// A recessed field: rim and a dark, slightly shaded inside.
void Field(Canvas& c, const CanvasBox& area, float radius, CanvasColour rim, CanvasColour top, CanvasColour bottom)
{
  const CanvasBox b = Inset(area, 0.5f);
  c.FillRoundBox(b, radius, CanvasFlat(rim));
  const CanvasBox in = Inset(b, 3);
  c.FillRoundBox(in, radius - 3, CanvasVertical(in.y0, in.y1, top, bottom));
  // Inner shadow along the top edge.
  c.FillRoundBox({in.x0, in.y0, in.x1, in.y0 + 10}, radius - 3,
                 CanvasVertical(in.y0, in.y0 + 10, CanvasRgb(0, 0, 0, 110), CanvasRgb(0, 0, 0, 0)));
}

// A panel behind groups of widgets: translucent body, opaque rim, thin inner light line.
void Panel(Canvas& c, const CanvasBox& area, float radius, float rimWidth, CanvasColour rim, CanvasColour top,
           CanvasColour bottom)
{
  const CanvasBox b = Inset(area, 0.5f);
  c.FillRoundBox(Inset(b, rimWidth * 0.5f), std::max(1.0f, radius - rimWidth * 0.5f),
                 CanvasVertical(b.y0, b.y1, top, bottom));
  c.StrokeRoundBox(b, radius, rimWidth, CanvasFlat(rim));
}

std::vector<CanvasPoint> Transform(const std::vector<CanvasPoint>& shape, float cx, float cy, float scale, float angle,
                                   float xScale = 1)
{
  std::vector<CanvasPoint> out;
  const float cs = std::cos(angle), sn = std::sin(angle);
  for (const CanvasPoint& p : shape)
    out.push_back({cx + (p.x * cs - p.y * sn) * scale * xScale, cy + (p.x * sn + p.y * cs) * scale});
  return out;
}

// An arrow pointing along +x, about 1.15 long, centred on the origin.
const std::vector<CanvasPoint> kArrow = {{-0.55f, -0.16f}, {0.05f, -0.16f}, {0.05f, -0.42f}, {0.6f, 0},
                                         {0.05f, 0.42f},   {0.05f, 0.16f},  {-0.55f, 0.16f}};
const std::vector<CanvasPoint> kTriangle = {{0.45f, 0}, {-0.3f, -0.45f}, {-0.3f, 0.45f}};
constexpr float kPi = 3.14159265f;

const ButtonLook kBlue = {CanvasRgb(70, 122, 196), CanvasRgb(26, 56, 112), CanvasRgb(150, 196, 246), CanvasRgb(255, 255, 255, 70)};
const ButtonLook kBlueOver = {CanvasRgb(98, 160, 236), CanvasRgb(40, 88, 166), CanvasRgb(214, 236, 255), CanvasRgb(255, 255, 255, 95)};
const ButtonLook kAmber = {CanvasRgb(255, 186, 72), CanvasRgb(206, 104, 16), CanvasRgb(255, 228, 160), CanvasRgb(255, 255, 255, 80)};
const ButtonLook kDisabled = {CanvasRgb(30, 32, 38), CanvasRgb(14, 15, 18), CanvasRgb(74, 78, 88), CanvasRgb(255, 255, 255, 12)};
const ButtonLook kGreen = {CanvasRgb(78, 196, 96), CanvasRgb(22, 116, 46), CanvasRgb(170, 240, 170), CanvasRgb(255, 255, 255, 70)};
const ButtonLook kGreenOver = {CanvasRgb(112, 226, 124), CanvasRgb(36, 150, 62), CanvasRgb(214, 255, 214), CanvasRgb(255, 255, 255, 95)};
const ButtonLook kGreenPressed = {CanvasRgb(196, 232, 70), CanvasRgb(96, 150, 16), CanvasRgb(236, 255, 170), CanvasRgb(255, 255, 255, 80)};
const ButtonLook kRed = {CanvasRgb(222, 78, 64), CanvasRgb(134, 24, 24), CanvasRgb(255, 170, 160), CanvasRgb(255, 255, 255, 70)};
const ButtonLook kRedOver = {CanvasRgb(248, 110, 92), CanvasRgb(170, 38, 34), CanvasRgb(255, 214, 206), CanvasRgb(255, 255, 255, 95)};
const ButtonLook kRedPressed = {CanvasRgb(255, 150, 60), CanvasRgb(190, 60, 20), CanvasRgb(255, 220, 170), CanvasRgb(255, 255, 255, 80)};

void PushButtons(Canvas& c)
{
  const ButtonLook looks[4] = {kBlue, kBlueOver, kAmber, kDisabled};
  for (int s = 0; s < 4; ++s)
    Button(c, Box("Main", s), 16, looks[s]);
  const ButtonLook start[3] = {kGreen, kGreenOver, kGreenPressed}, stop[3] = {kRed, kRedOver, kRedPressed};
  for (int s = 0; s < 3; ++s)
  {
    Button(c, Box("Start", s), 24, start[s]);
    Button(c, Box("Stop", s), 24, stop[s]);
  }
}

// Value fields (choices, lists, text edits): dark inside; greenish while being edited or pressed.
void Fields(Canvas& c)
{
  Field(c, Box("Option", 0), 12, CanvasRgb(104, 146, 206), CanvasRgb(14, 24, 48, 235), CanvasRgb(24, 40, 74, 235));
  Field(c, Box("Option", 1), 12, CanvasRgb(170, 210, 255), CanvasRgb(26, 44, 82, 240), CanvasRgb(38, 62, 108, 240));
  Field(c, Box("Option", 2), 12, CanvasRgb(150, 236, 190), CanvasRgb(22, 104, 70), CanvasRgb(34, 132, 86));
  Field(c, Box("Option", 3), 12, CanvasRgb(64, 70, 82), CanvasRgb(20, 22, 28, 230), CanvasRgb(28, 30, 36, 230));
}

// Window backs and frames (row 4), the translucent frame and the focus outline.
void Panels(Canvas& c)
{
  Panel(c, Box("Back"), 12, 3, CanvasRgb(96, 146, 214), CanvasRgb(34, 58, 104, 215), CanvasRgb(18, 32, 64, 228));
  Panel(c, Box("Back2"), 7, 2.5f, CanvasRgb(118, 166, 230), CanvasRgb(24, 42, 82, 226), CanvasRgb(10, 20, 44, 236));
  Panel(c, Box("Back3"), 5, 2, CanvasRgb(78, 118, 178), CanvasRgb(8, 14, 30, 220), CanvasRgb(14, 22, 42, 226));
  Panel(c, Box("BackTransparent"), 9, 3, CanvasRgb(206, 228, 255), CanvasRgb(10, 22, 44, 60), CanvasRgb(10, 22, 44, 80));
  // The title bar's hide button: a long rounded bar.
  Button(c, Box("StdButtonHide"), 56, kBlue);
  // Black and white boxes (the on-screen keyboard's keys and their highlight).
  Panel(c, Box("StdBlack"), 20, 3, CanvasRgb(90, 96, 110), CanvasRgb(10, 10, 14, 240), CanvasRgb(2, 2, 4, 240));
  Panel(c, Box("StdWhite"), 20, 3, CanvasRgb(200, 210, 226), CanvasRgb(255, 255, 255), CanvasRgb(226, 232, 242));
}

// Scroll thumbs and tracks.
void Scrolls(Canvas& c)
{
  const ButtonLook thumb = {CanvasRgb(190, 214, 244), CanvasRgb(92, 128, 182), CanvasRgb(232, 242, 255), CanvasRgb(255, 255, 255, 90)};
  Button(c, Box("StdScrollButton"), 26, thumb);
  Button(c, Box("StdVScrollButton"), 26, thumb);
  Field(c, Box("StdVScrollBack"), 14, CanvasRgb(64, 96, 146), CanvasRgb(8, 16, 34, 225), CanvasRgb(16, 28, 54, 225));
}

// Big arrows (camera directions): a blue disc with a white arrow; the states differ by tint only.
void BigArrows(Canvas& c)
{
  const struct
  {
    const char* name;
    float angle;
  } arrows[] = {{"BigArrowLeft", kPi},       {"BigArrowRight", 0},           {"BigArrowUp", -kPi / 2},
                {"BigArrowDown", kPi / 2}, {"BigArrowDownLeft", kPi * 0.75f}, {"BigArrowDownRight", kPi * 0.25f}};
  for (const auto& a : arrows)
  {
    const CanvasBox b = Box(a.name);
    const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) * 0.5f - 1.5f;
    c.FillDisc(cx, cy, r, CanvasFlat(CanvasRgb(210, 230, 255)));
    c.FillDisc(cx, cy, r - 5, CanvasRadial(cx - r * 0.3f, cy - r * 0.35f, r * 1.5f, CanvasRgb(96, 156, 232), CanvasRgb(18, 44, 98)));
    c.FillPolygon(Transform(kArrow, cx + 3, cy + 4, r * 0.78f, a.angle), CanvasFlat(CanvasRgb(0, 0, 0, 110)));
    c.FillPolygon(Transform(kArrow, cx, cy, r * 0.78f, a.angle), CanvasFlat(CanvasRgb(255, 255, 255)));
  }
}

// Small arrow buttons of choices, lists and scroll bars.
void SmallArrows(Canvas& c)
{
  const struct
  {
    const char* name;
    float angle;
  } arrows[] = {{"StdLeftArrow", kPi}, {"StdRightArrow", 0}, {"StdUpArrow", -kPi / 2}, {"StdDownArrow", kPi / 2}};
  for (const auto& a : arrows)
  {
    const CanvasBox b = Box(a.name);
    Button(c, b, 22, kBlue);
    const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
    c.FillPolygon(Transform(kTriangle, cx, cy, (b.x1 - b.x0) * 0.62f, a.angle), CanvasFlat(CanvasRgb(255, 255, 255)));
  }
}

// The tutorial's pointer: a bold amber arrow pointing left, with a dark edge.
void TutArrow(Canvas& c)
{
  const CanvasBox b = Box("TutArrow");
  const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f, s = (b.x1 - b.x0) * 0.76f;
  c.FillPolygon(Transform(kArrow, cx, cy, s * 1.1f, kPi), CanvasFlat(CanvasRgb(40, 20, 0)));
  c.FillPolygon(Transform(kArrow, cx, cy, s, kPi), CanvasVertical(b.y0, b.y1, CanvasRgb(255, 226, 90), CanvasRgb(255, 140, 20)));
}

// Statistics bars: three pieces each (left end, middle, right end), a bright and a calm one.
void Bars(Canvas& c)
{
  const CanvasBox a0 = Box("HbarEnd2"), a1 = Box("HbarEnd");
  const CanvasBox bar = {a0.x0 + 0.5f, a0.y0 + 2, a1.x1 - 0.5f, a0.y1 - 2};
  c.FillRoundBox(bar, 28, CanvasFlat(CanvasRgb(255, 232, 170)));
  const CanvasBox in = Inset(bar, 3);
  c.FillRoundBox(in, 25, CanvasVertical(in.y0, in.y1, CanvasRgb(255, 196, 70), CanvasRgb(222, 110, 20)));
  const CanvasBox b0 = Box("Hbar2End2"), b1 = Box("Hbar2End");
  const CanvasBox bar2 = {b0.x0 + 0.5f, b0.y0 + 2, b1.x1 - 0.5f, b0.y1 - 2};
  c.FillRoundBox(bar2, 26, CanvasFlat(CanvasRgb(170, 220, 255)));
  const CanvasBox in2 = Inset(bar2, 3);
  c.FillRoundBox(in2, 23, CanvasVertical(in2.y0, in2.y1, CanvasRgb(86, 170, 236), CanvasRgb(26, 88, 170)));
}

// A glowing line: white core, blue glow fading to the sides and towards both ends.
void GlowLine(Canvas& c, const CanvasBox& b, bool horizontal)
{
  const float len0 = horizontal ? b.x0 : b.y0, len1 = horizontal ? b.x1 : b.y1;
  const float across0 = horizontal ? b.y0 : b.x0, across1 = horizontal ? b.y1 : b.x1;
  const float mid = (across0 + across1) * 0.5f, half = (across1 - across0) * 0.5f, fade = (len1 - len0) * 0.08f;
  c.Fill(b,
         [&](float x, float y) {
           const float along = horizontal ? x : y, across = horizontal ? y : x;
           const float t = std::fabs(across - mid) / half;
           const float ends = std::min(1.0f, std::min(along - len0, len1 - along) / fade);
           return t > 1 || ends <= 0 ? 0.0f : ends;
         },
         [&](float x, float y) {
           const float t = std::fabs((horizontal ? y : x) - mid) / half;
           if (t < 0.35f)
             return CanvasRgb(236, 244, 255);
           return CanvasMix(CanvasRgb(130, 180, 246), CanvasRgb(60, 110, 200, 0), (t - 0.35f) / 0.65f);
         });
}

// The menu frame: top bar with an amber edge, glowing bottom stripe with its white core, the maker's logo.
void MenuFrame(Canvas& c)
{
  const CanvasBox top = Box("MenuTopBar");
  const CanvasBox t = {top.x0, top.y0, top.x1, top.y1};
  c.Clear(t, CanvasRgb(0, 0, 0, 0));
  c.FillRoundBox(t, 1, CanvasVertical(t.y0, t.y1 - 18, CanvasRgb(44, 78, 140), CanvasRgb(12, 24, 54)));
  c.FillRoundBox({t.x0, t.y0 + 2, t.x1, (t.y0 + t.y1) * 0.45f}, 1,
                 CanvasVertical(t.y0, (t.y0 + t.y1) * 0.45f, CanvasRgb(255, 255, 255, 40), CanvasRgb(255, 255, 255, 0)));
  c.FillRoundBox({t.x0, t.y1 - 18, t.x1, t.y1 - 9}, 1, CanvasVertical(t.y1 - 18, t.y1 - 9, CanvasRgb(255, 200, 90), CanvasRgb(230, 130, 30)));
  c.FillRoundBox({t.x0, t.y1 - 9, t.x1, t.y1}, 1, CanvasFlat(CanvasRgb(8, 14, 30)));

  const CanvasBox s = Box("MenuBottomStripe");
  const float mid = (Box("White").y0 + Box("White").y1) * 0.5f;
  c.Fill(s, [&](float, float) { return 1.0f; },
         [&](float, float y) {
           const float d = std::fabs(y - mid) / ((s.y1 - s.y0) * 0.5f);
           return CanvasMix(CanvasRgb(150, 200, 255), CanvasRgb(16, 34, 76), std::min(1.0f, d * 1.2f));
         });
  const CanvasBox w = Box("White");
  c.Clear({s.x0, w.y0 - 1, s.x1, w.y1 + 1}, CanvasRgb(255, 255, 255));

  GlowLine(c, Box("LineHorz"), true);
  GlowLine(c, Box("LineVert"), false);

  // The maker's name, squeezed so it keeps its shape at the logo button's 150 by 28 units.
  const float squeeze = (28.0f / 150.0f) / ((Box("MenuTopKrLogo").y1 - Box("MenuTopKrLogo").y0) /
                                            (Box("MenuTopKrLogo").x1 - Box("MenuTopKrLogo").x0));
  for (int state = 0; state < 2; ++state)
  {
    const CanvasBox b = Box("MenuTopKrLogo", state);
    const float cy = (b.y0 + b.y1) * 0.5f, h = b.y1 - b.y0;
    const float textW = c.TextWidth(kFont, "KORRIN", h * 0.5f, squeeze);
    const float ballR = h * 0.2f, gap = h * 0.12f;
    const float x0 = (b.x0 + b.x1) * 0.5f - (textW + gap + 2 * ballR * squeeze) * 0.5f;
    const float ballX = x0 + ballR * squeeze;
    std::vector<CanvasPoint> ball;
    for (int i = 0; i < 48; ++i)
      ball.push_back({std::cos(i * kPi / 24), std::sin(i * kPi / 24)});
    const CanvasColour ballColour = state ? CanvasRgb(255, 236, 150) : CanvasRgb(255, 170, 50);
    c.FillPolygon(Transform(ball, ballX, cy, ballR, 0, squeeze), CanvasFlat(ballColour));
    const float textX = x0 + 2 * ballR * squeeze + gap + textW * 0.5f;
    c.Text(kFont, "KORRIN", textX + 3, cy + 4, h * 0.5f, squeeze, CanvasFlat(CanvasRgb(0, 0, 0, 150)));
    c.Text(kFont, "KORRIN", textX, cy, h * 0.5f, squeeze,
           state ? CanvasVertical(cy - h * 0.25f, cy + h * 0.25f, CanvasRgb(255, 250, 214), CanvasRgb(255, 196, 80))
                 : CanvasVertical(cy - h * 0.25f, cy + h * 0.25f, CanvasRgb(255, 255, 255), CanvasRgb(176, 206, 246)));
  }
}

// The pointer: a white arrow with a dark edge, drawn 14 by 20 units from a 32 by 32 picture.
std::string Cursor()
{
  Canvas c(32, 32);
  const float sx = 32.0f / 14.0f, sy = 32.0f / 20.0f;
  const std::vector<CanvasPoint> shape = {{0, 0}, {0, 16.5f}, {4.4f, 12.9f}, {7.2f, 19.2f},
                                          {9.8f, 18.1f}, {7.1f, 11.9f}, {12.6f, 11.9f}};
  std::vector<CanvasPoint> outer, inner;
  for (const CanvasPoint& p : shape)
    outer.push_back({p.x * sx, p.y * sy});
  // The inside, pulled towards the arrow's middle so the dark edge shows all round.
  const CanvasPoint m = {4.6f, 10.5f};
  for (const CanvasPoint& p : shape)
    inner.push_back({(m.x + (p.x - m.x) * 0.78f) * sx, (m.y + (p.y - m.y) * 0.84f) * sy});
  c.FillPolygon(outer, CanvasFlat(CanvasRgb(10, 16, 30)));
  c.FillPolygon(inner, CanvasVertical(0, 32, CanvasRgb(255, 255, 255), CanvasRgb(196, 220, 250)));
  return c.EncodeTga();
}
}  // namespace

ZORVIK_DATAGEN(Skin)
{
  Canvas c(kSize, kSize);
  PushButtons(c);
  Fields(c);
  Panels(c);
  Scrolls(c);
  BigArrows(c);
  SmallArrows(c);
  TutArrow(c);
  Bars(c);
  MenuFrame(c);
  const std::string png = c.EncodePng();
  return !png.empty() && DataGenWrite(ctx, "Main/1210.dat", png) && DataGenWrite(ctx, "Main/1245.tga", Cursor());
}
