// Canvas.cpp - the generated pictures' painter (see Canvas.h).
#include "Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <lodepng.h>

#include <algorithm>
#include <cmath>

namespace
{
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Signed distance from (px, py) to a rounded box (negative inside).
float RoundBoxDistance(const CanvasBox& b, float r, float px, float py)
{
  // The box is shrunk by r to an inner rectangle, the distance to that is measured, and r is taken
  // off again, which rounds the corners. For a box from 0 to 10 with r = 2, the point (11, 5) has
  // qx = 3 and qy = -3, giving 3 - 2 = 1; the centre gives -3 - 2 = -5.
  const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
  const float hx = (b.x1 - b.x0) * 0.5f - r, hy = (b.y1 - b.y0) * 0.5f - r;
  const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Counts the edges crossed on the way from the point towards +x; an odd count is inside, whichever
// way the corners run. A horizontal edge fails the first test, so the division never meets a zero
// height.
bool InsidePolygon(const std::vector<CanvasPoint>& p, float x, float y)
{
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}

unsigned char Byte(float v) { return (unsigned char)std::lround(Clamp01(v) * 255.0f); }

// One FreeType face for the life of the generator run.
struct Face
{
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  ~Face()
  {
    // The face goes first, since closing the library also destroys the faces it still owns.
    if (face)
      FT_Done_Face(face);
    if (library)
      FT_Done_FreeType(library);
  }
  // Reopens the font only when the file changes, but sets size and width scale on each call, as
  // both stay on the shared face from the previous text.
  bool Open(const std::string& fontFile, float capHeight, float xScale)
  {
    if (!library && FT_Init_FreeType(&library))
      return false;
    if (file != fontFile)
    {
      if (face)
        FT_Done_Face(face);
      face = nullptr;
      // Forgetting the name makes a later call try the file again if opening it fails here.
      file.clear();
      if (FT_New_Face(library, fontFile.c_str(), 0, &face))
        return false;
      file = fontFile;
    }
    // Capitals of this face stand about 0.73 of the em: size the em so they are capHeight tall.
    const FT_F26Dot6 em = FT_F26Dot6(std::lround(capHeight / 0.73f * 64.0f));
    // At 72 dpi a point is a pixel, and sizes count in 64ths: a capHeight of 14.6 gives an em of
    // 20 pixels, passed as 1280.
    if (FT_Set_Char_Size(face, 0, em, 72, 72))
      return false;
    // 16.16 fixed point, where 0x10000 is 1. The transform also applies to the glyphs' advances,
    // so measured widths include xScale.
    FT_Matrix m = {FT_Fixed(std::lround(xScale * 65536.0f)), 0, 0, 0x10000};
    FT_Set_Transform(face, &m, nullptr);
    return true;
  }
};

// TextWidth and Text share this face, so changing fonts from one call to the next opens a file
// each time.
Face& TheFace()
{
  static Face face;
  return face;
}
}  // namespace

CanvasColour CanvasRgb(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Does not clamp t; the gradients below do so before calling.
CanvasColour CanvasMix(const CanvasColour& a, const CanvasColour& b, float t)
{
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

CanvasPaint CanvasFlat(CanvasColour c)
{
  return [c](float, float) { return c; };
}

CanvasPaint CanvasVertical(float y0, float y1, CanvasColour top, CanvasColour bottom)
{
  // Flat colour continues beyond both ends: from 10 to 118, y = 64 is the even mix and y = 5 is
  // still top.
  return [=](float, float y) { return CanvasMix(top, bottom, Clamp01((y - y0) / (y1 - y0))); };
}

CanvasPaint CanvasRadial(float cx, float cy, float radius, CanvasColour centre, CanvasColour edge)
{
  return [=](float x, float y) {
    return CanvasMix(centre, edge, Clamp01(std::hypot(x - cx, y - cy) / radius));
  };
}

Canvas::Canvas(int width_, int height_) : width(width_), height(height_), pixels(size_t(width_) * height_, {0, 0, 0, 0}) {}

// Lays c over the pixel with colours not premultiplied by alpha, hence the division by outA. White
// at half coverage on an empty pixel stays white with alpha 0.5 instead of turning grey. Pixels
// outside the canvas are ignored.
void Canvas::Blend(int x, int y, const CanvasColour& c, float coverage)
{
  if (x < 0 || y < 0 || x >= width || y >= height)
    return;
  const float a = Clamp01(c.a * coverage);
  if (a <= 0)
    return;
  CanvasColour& d = pixels[size_t(y) * width + x];
  const float outA = a + d.a * (1 - a);
  if (outA <= 0)
    return;
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

// The painter behind the shapes: coverage gives each pixel's share from 0 to 1, paint its colour.
// Both are asked at the pixel's centre in canvas coordinates, so a gradient is placed on the
// canvas, not relative to the shape.
void Canvas::Fill(const CanvasBox& bounds, const std::function<float(float, float)>& coverage, const CanvasPaint& paint)
{
  // One pixel more on each side leaves room for soft edges; the limits then keep to the canvas.
  const int x0 = std::max(0, int(std::floor(bounds.x0)) - 1), x1 = std::min(width, int(std::ceil(bounds.x1)) + 1);
  const int y0 = std::max(0, int(std::floor(bounds.y0)) - 1), y1 = std::min(height, int(std::ceil(bounds.y1)) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
    {
      const float px = x + 0.5f, py = y + 0.5f;
      const float c = coverage(px, py);
      if (c > 0)
        Blend(x, y, paint(px, py), c);
    }
}

void Canvas::FillRoundBox(const CanvasBox& box, float radius, const CanvasPaint& paint)
{
  // The edge fades over one pixel: half covered at distance 0, full from 0.5 inside. Box sides at
  // whole coordinates therefore stay sharp, their nearest pixel centres being 0.5 away.
  Fill(box, [&](float x, float y) { return Clamp01(0.5f - RoundBoxDistance(box, radius, x, y)); }, paint);
}

void Canvas::StrokeRoundBox(const CanvasBox& box, float radius, float w, const CanvasPaint& paint)
{
  Fill(box,
       [&](float x, float y) {
         const float d = RoundBoxDistance(box, radius, x, y);
         // The shape minus itself shrunk by w, so the line lies wholly inside the outline. With w
         // = 3, d = -1 gives 1 - 0 and d = -4 gives 1 - 1.
         return Clamp01(0.5f - d) - Clamp01(0.5f - (d + w));
       },
       paint);
}

void Canvas::FillDisc(float cx, float cy, float r, const CanvasPaint& paint)
{
  // Same one-pixel fade as the box, with the distance taken from the circle.
  Fill({cx - r, cy - r, cx + r, cy + r}, [&](float x, float y) { return Clamp01(r + 0.5f - std::hypot(x - cx, y - cy)); },
       paint);
}

void Canvas::StrokeDisc(float cx, float cy, float r, float w, const CanvasPaint& paint)
{
  Fill({cx - r, cy - r, cx + r, cy + r},
       [&](float x, float y) {
         // As with the box, the line runs inward from r, so r is its outer radius.
         const float d = std::hypot(x - cx, y - cy) - r;
         return Clamp01(0.5f - d) - Clamp01(0.5f - (d + w));
       },
       paint);
}

void Canvas::FillPolygon(const std::vector<CanvasPoint>& points, const CanvasPaint& paint)
{
  if (points.size() < 3)
    return;
  CanvasBox b = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const CanvasPoint& p : points)
    b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
  Fill(b,
       [&](float x, float y) {
         // Sixteen samples per pixel, at 1/8, 3/8, 5/8 and 7/8 each way, stand in for a distance;
         // eight of them inside give 0.5.
         int in = 0;
         for (int sy = 0; sy < 4; ++sy)
           for (int sx = 0; sx < 4; ++sx)
             in += InsidePolygon(points, x - 0.5f + (sx + 0.5f) / 4, y - 0.5f + (sy + 0.5f) / 4);
         return in / 16.0f;
       },
       paint);
}

// Replaces pixels, alpha included, where the fills would blend. Fractions are cut off: an x1 of
// 10.7 ends with column 9.
void Canvas::Clear(const CanvasBox& box, CanvasColour c)
{
  for (int y = std::max(0, int(box.y0)); y < std::min(height, int(box.y1)); ++y)
    for (int x = std::max(0, int(box.x0)); x < std::min(width, int(box.x1)); ++x)
      pixels[size_t(y) * width + x] = c;
}

Canvas Canvas::Crop(int x, int y, int w, int h) const
{
  Canvas out(w, h);
  // What reaches past the right or lower border stays transparent.
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      if (x + col < width && y + row < height)
        out.pixels[size_t(row) * w + col] = Pixel(x + col, y + row);
  return out;
}

// Sums the advances in pixels, taking each byte as one character code. Returns 0 when the font
// cannot be set up, which Text treats as failure.
float Canvas::TextWidth(const std::string& fontFile, const std::string& text, float capHeight, float xScale)
{
  Face& f = TheFace();
  if (!f.Open(fontFile, capHeight, xScale))
    return 0;
  float w = 0;
  for (unsigned char ch : text)
    if (!FT_Load_Char(f.face, ch, FT_LOAD_DEFAULT))
      w += f.face->glyph->advance.x / 64.0f;
  return w;
}

// Centres the line on cx and its capitals on cy. Text without any width returns false.
bool Canvas::Text(const std::string& fontFile, const std::string& text, float cx, float cy, float capHeight,
                  float xScale, const CanvasPaint& paint)
{
  const float total = TextWidth(fontFile, text, capHeight, xScale);
  Face& f = TheFace();
  if (total <= 0 || !f.Open(fontFile, capHeight, xScale))
    return false;
  float penX = cx - total * 0.5f;
  // y grows downwards: cy = 100 and capHeight = 20 put the baseline at 110 and the capitals' tops
  // near 90.
  const float baseline = cy + capHeight * 0.5f;
  for (unsigned char ch : text)
  {
    // Skipped without moving the pen, just as TextWidth leaves it out, so the rest stays centred.
    if (FT_Load_Char(f.face, ch, FT_LOAD_RENDER))
      continue;
    const FT_GlyphSlot g = f.face->glyph;
    // Only the drawing position is rounded; penX keeps its fraction, so rounding errors do not add
    // up along the line. bitmap_top counts upwards from the baseline.
    const int left = int(std::lround(penX)) + g->bitmap_left, top = int(std::lround(baseline)) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col)
      {
        const unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
        if (v)
          Blend(left + int(col), top + int(row), paint(left + col + 0.5f, top + row + 0.5f), v / 255.0f);
      }
    penX += g->advance.x / 64.0f;
  }
  return true;
}

// Writes the rows from the top down as RGBA; an encoder error gives an empty string.
std::string Canvas::EncodePng() const
{
  std::vector<unsigned char> rgba;
  rgba.reserve(pixels.size() * 4);
  for (const CanvasColour& c : pixels)
  {
    rgba.push_back(Byte(c.r));
    rgba.push_back(Byte(c.g));
    rgba.push_back(Byte(c.b));
    rgba.push_back(Byte(c.a));
  }
  unsigned char* out = nullptr;
  size_t size = 0;
  if (lodepng_encode32(&out, &size, rgba.data(), unsigned(width), unsigned(height)))
    return {};
  // Copied first, because lodepng's buffer is the caller's to free.
  std::string bytes(reinterpret_cast<const char*>(out), size);
  free(out);
  return bytes;
}

std::string Canvas::EncodeTga() const
{
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  // Sizes are stored low byte first: a width of 512 becomes 0, 2.
  bytes[12] = char(width & 255);
  bytes[13] = char(width >> 8);
  bytes[14] = char(height & 255);
  bytes[15] = char(height >> 8);
  bytes[16] = 32;
  bytes[17] = 8;  // eight alpha bits, origin at the lower left
  // The origin set above is at the bottom, so the last row goes first; each pixel is stored as
  // blue, green, red, alpha.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
    {
      const CanvasColour& c = Pixel(x, y);
      bytes += char(Byte(c.b));
      bytes += char(Byte(c.g));
      bytes += char(Byte(c.r));
      bytes += char(Byte(c.a));
    }
  return bytes;
}
