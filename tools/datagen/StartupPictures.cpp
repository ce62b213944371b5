// StartupPictures.cpp - the pictures of the start-up settings dialog: its banner (a table-tennis table
// under a night-blue sky with the game's name) and the five language flags, as PNG files under
// Data/Common/Startup/. Every pixel is averaged from 4 x 4 samples so edges come out smooth.
#include "DataGen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Rgb
{
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A picture made by a colour function over (x, y) in pixels.
struct Picture
{
  int width, height;
  std::vector<float> rgb;  // 0..1
  Picture(int w, int h) : width(w), height(h), rgb(size_t(w) * h * 3, 0.0f) {}

  void Paint(const std::function<Rgb(float x, float y)>& colour)
  {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        Rgb sum = {0, 0, 0};
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
          {
            Rgb c = colour(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
          }
        float* p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = sum.r / 16;
        p[1] = sum.g / 16;
        p[2] = sum.b / 16;
      }
  }

  // Blends colour over the picture with a coverage of 0..255 at (x, y).
  void Blend(int x, int y, Rgb colour, float coverage)
  {
    if (x < 0 || y < 0 || x >= width || y >= height)
      return;
    float* p = &rgb[(size_t(y) * width + x) * 3];
    p[0] += (colour.r - p[0]) * coverage;
    p[1] += (colour.g - p[1]) * coverage;
    p[2] += (colour.b - p[2]) * coverage;
  }

  std::string Png() const
  {
    std::vector<unsigned char> bytes(size_t(width) * height * 3);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = (unsigned char)std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f);
    unsigned char* png = nullptr;
    size_t size = 0;
    if (lodepng_encode24(&png, &size, bytes.data(), unsigned(width), unsigned(height)) != 0)
      return "";
    std::string out(reinterpret_cast<char*>(png), size);
    free(png);
    return out;
  }
};

// Distance from (x, y) to the line through (x0, y0) and (x1, y1).
float LineDistance(float x, float y, float x0, float y0, float x1, float y1)
{
  float dx = x1 - x0, dy = y1 - y0;
  return std::fabs(dy * (x - x0) - dx * (y - y0)) / std::sqrt(dx * dx + dy * dy);
}

// ---- Banner -------------------------------------------------------------------------------------
constexpr int kBannerWidth = 460, kBannerHeight = 96;

Rgb BannerColour(float x, float y)
{
  const Rgb skyTop = {0.05f, 0.09f, 0.22f}, skyBottom = {0.10f, 0.30f, 0.45f};
  Rgb c = Mix(skyTop, skyBottom, y / kBannerHeight);
  // The table in perspective on the right: a green top with white edges and centre line, and its net.
  const float left = 250, right = 440, top = 40, bottom = 84, slant = 28;
  if (y >= top && y <= bottom)
  {
    float t = (y - top) / (bottom - top);
    float l = left + slant * (1 - t), r = right - slant * (1 - t);
    if (x >= l && x <= r)
    {
      c = Mix(Rgb{0.05f, 0.42f, 0.28f}, Rgb{0.08f, 0.55f, 0.36f}, t);
      float mid = (l + r) / 2;
      if (x - l < 1.6f || r - x < 1.6f || y - top < 1.2f || bottom - y < 1.6f || std::fabs(x - mid) < 0.7f)
        c = {0.95f, 0.95f, 0.95f};
      float netY = top + (bottom - top) * 0.45f;
      if (std::fabs(y - netY) < 1.0f)
        c = {0.85f, 0.85f, 0.90f};
    }
  }
  // Legs under the table.
  if (y > 84 && y < 96 && (std::fabs(x - 262) < 2 || std::fabs(x - 428) < 2))
    c = {0.15f, 0.15f, 0.18f};
  // The ball in flight with a faint trail, lit from the top left.
  const float bx = 300, by = 22, radius = 7;
  float d = std::hypot(x - bx, y - by);
  if (d < radius)
  {
    float light = 1.0f - 0.35f * std::hypot(x - (bx - 2.5f), y - (by - 2.5f)) / radius;
    c = Mix(Rgb{0.80f, 0.35f, 0.05f}, Rgb{1.0f, 0.72f, 0.30f}, std::clamp(light, 0.0f, 1.0f));
  }
  else if (x > 262 && x < bx && y > 10)
  {
    float along = (x - 262) / (bx - 262);
    float trail = LineDistance(x, y, 262, 40, bx, by);
    if (trail < 2.5f * along)
      c = Mix(c, Rgb{1.0f, 0.8f, 0.5f}, 0.35f * along);
  }
  return c;
}

// Draws text with the game's bold face at (x, baseline), white with a soft dark shadow.
bool DrawTitle(Picture* picture, const char* text, int x, int baseline, int pixels)
{
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0)
    return false;
  FT_Face face;
  bool ok = FT_New_Face(library, "/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf", 0, &face) == 0;
  if (ok)
  {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    for (int pass = 0; pass < 2 && ok; ++pass)
    {
      int pen = x + (pass == 0 ? 2 : 0), base = baseline + (pass == 0 ? 2 : 0);
      Rgb colour = pass == 0 ? Rgb{0.0f, 0.0f, 0.05f} : Rgb{1.0f, 1.0f, 1.0f};
      float strength = pass == 0 ? 0.6f : 1.0f;
      for (const char* p = text; *p && ok; ++p)
      {
        if (FT_Load_Char(face, FT_ULong((unsigned char)*p), FT_LOAD_RENDER) != 0)
        {
          ok = false;
          break;
        }
        FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
          for (unsigned col = 0; col < g->bitmap.width; ++col)
          {
            float coverage = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
            if (coverage > 0)
              picture->Blend(pen + g->bitmap_left + int(col), base - g->bitmap_top + int(row), colour,
                             coverage * strength);
          }
        pen += int(g->advance.x >> 6);
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ok;
}

// ---- Flags --------------------------------------------------------------------------------------
constexpr int kFlagWidth = 48, kFlagHeight = 32;

struct Flag
{
  const char* language;
  std::function<Rgb(float x, float y)> colour;
};

const Rgb kWhite = {1, 1, 1}, kRed = {0.80f, 0.08f, 0.14f}, kBlue = {0.0f, 0.14f, 0.49f};

Rgb Stripes3(float t, Rgb a, Rgb b, Rgb c) { return t < 1.0f / 3 ? a : t < 2.0f / 3 ? b : c; }

Rgb UnionFlag(float x, float y)
{
  const float w = kFlagWidth, h = kFlagHeight;
  float diagonal = std::min(LineDistance(x, y, 0, 0, w, h), LineDistance(x, y, 0, h, w, 0));
  float cx = std::fabs(x - w / 2), cy = std::fabs(y - h / 2);
  if (cx < 2.7f || cy < 2.7f)
    return kRed;
  if (cx < 5.3f || cy < 5.3f)
    return kWhite;
  // The red diagonals sit off-centre, turning around the flag (counter-changed).
  bool upperLeftQuarter = (x < w / 2) == (y < h / 2);
  float side = (y - h / 2) * (upperLeftQuarter ? 1 : -1) - (x - w / 2) * h / w * (upperLeftQuarter ? 1 : -1);
  if (diagonal < 1.6f && ((x < w / 2) ? side < 0 : side > 0))
    return kRed;
  if (diagonal < 3.2f)
    return kWhite;
  return kBlue;
}

const Flag kFlags[] = {
  {"English", UnionFlag},
  {"French", [](float x, float) { return Stripes3(x / kFlagWidth, kBlue, kWhite, Rgb{0.93f, 0.16f, 0.22f}); }},
  {"German", [](float, float y) { return Stripes3(y / kFlagHeight, Rgb{0.05f, 0.05f, 0.05f}, Rgb{0.87f, 0.0f, 0.0f}, Rgb{1.0f, 0.81f, 0.0f}); }},
  {"Italian", [](float x, float) { return Stripes3(x / kFlagWidth, Rgb{0.0f, 0.57f, 0.27f}, kWhite, Rgb{0.81f, 0.17f, 0.22f}); }},
  {"Spanish", [](float, float y) {
     float t = y / kFlagHeight;
     return t < 0.25f || t >= 0.75f ? Rgb{0.67f, 0.08f, 0.11f} : Rgb{0.95f, 0.75f, 0.0f};
   }},
};

// A thin dark frame keeps a white stripe visible against a light dialog.
void Frame(Picture* picture)
{
  for (int x = 0; x < picture->width; ++x)
  {
    picture->Blend(x, 0, Rgb{0.2f, 0.2f, 0.2f}, 0.6f);
    picture->Blend(x, picture->height - 1, Rgb{0.2f, 0.2f, 0.2f}, 0.6f);
  }
  for (int y = 1; y < picture->height - 1; ++y)
  {
    picture->Blend(0, y, Rgb{0.2f, 0.2f, 0.2f}, 0.6f);
    picture->Blend(picture->width - 1, y, Rgb{0.2f, 0.2f, 0.2f}, 0.6f);
  }
}
}  // namespace

ZORVIK_DATAGEN(StartupPictures)
{
  Picture banner(kBannerWidth, kBannerHeight);
  banner.Paint(BannerColour);
  if (!DrawTitle(&banner, "ZORVIK LITE", 18, 56, 34))
  {
    fprintf(stderr, "ZorvikData: the banner's title could not be drawn\n");
    return false;
  }
  std::string png = banner.Png();
  bool ok = !png.empty() && DataGenWrite(ctx, "Common/Startup/Banner.png", png);
  for (const Flag& flag : kFlags)
  {
    Picture picture(kFlagWidth, kFlagHeight);
    picture.Paint(flag.colour);
    Frame(&picture);
    png = picture.Png();
    ok = ok && !png.empty() && DataGenWrite(ctx, std::string("Common/Startup/Flag_") + flag.language + ".png", png);
  }
  return ok;
}
