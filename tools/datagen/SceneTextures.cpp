// SceneTextures.cpp - the textures of the rooms and scene models: procedural pictures, one table row per
// numbered file. Files named .dat or .tga hold PNG bytes; the loader reads the kind from the content.
// Rooms' second (low quality) textures are the same pictures at half the size.
#include "DataGen.h"
#include "SceneGen.h"

#include <functional>

namespace
{
// Paints each texture from code as a square of the requested size and writes it as a numbered
// file. The pattern functions loop over the texels and mix a base colour with seeded noise. Rows()
// binds each file number to a Painter, a pattern with its colours, counts and seed already chosen,
// so only the size is left to pass. The generator at the end runs that table at 128 texels, again
// at 64 for rows with a low-quality number, then writes the net, score box, medallion and default
// table separately. Nothing is shared between pictures, so their order does not matter, but
// changing a seed or constant changes the written file.
typedef std::function<Image(int)> Painter;

// Takes channels as 0..255 and returns them as 0..1, so C(255, 0, 0) is {1, 0, 0, 1}. Alpha
// defaults to opaque; pictures with clear parts pass 0 for it.
Rgba C(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// ---- Patterns (n = size in pixels; every pattern tiles) -----------------------------------------
Image Planks(int n, Rgba wood, int rows, uint32_t seed, float seam = 0.45f)
{
  Image im(n, n);
  const int ph = n / rows;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const int row = y / ph;
      // One noise value per row slides its boards sideways, so the end joints of neighbouring rows
      // do not line up. The modulo below wraps a board leaving on the right back in on the left.
      const int shift = int(Noise(float(row), 0.5f, 64, seed) * n);
      const int px = (x + shift) % n;
      // The integer division px / (n / 2) is done before the cast and yields 0 or 1, so a whole
      // board gets a single tone instead of a gradient.
      const float tone = 0.8f + 0.35f * Noise(float(row) * 3.1f, float(px / (n / 2)), 64, seed + 5);
      // The steps are small along the board (0.03) and large across it (0.6), which stretches the
      // noise into long fibres.
      const float grain = Fractal(px * 0.03f, y * 0.6f, 16, seed + 9, 3);
      Rgba c = Shade(wood, tone * (0.78f + 0.4f * grain));
      // One texel at the start of each row and of each board becomes the gap. A seam of 1 leaves
      // it at the board's own shade, which is how Door gets a surface without gaps.
      if (y % ph == 0 || px % (n / 2) == 0)
        c = Shade(c, seam);
      im.at(x, y) = c;
    }
  return im;
}

// Checkerboard of count by count tiles with a one-texel grout line on the left and top of each
// tile. At n = 128 and count 4 a tile is 32 texels, so texel (40, 10) is in column 1, row 0; the
// sum is odd and it takes colour b.
Image Tiles(int n, Rgba a, Rgba b, int count, Rgba grout, uint32_t seed)
{
  Image im(n, n);
  const int t = n / count;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const bool odd = ((x / t) + (y / t)) & 1;
      Rgba c = Shade(odd ? b : a, 0.9f + 0.2f * Fractal(x * 0.05f, y * 0.05f, 8, seed, 3));
      if (x % t == 0 || y % t == 0)
        c = grout;
      im.at(x, y) = c;
    }
  return im;
}

// Running bond with bricks twice as long as they are high. For n = 128 and 8 rows a brick is 32 by
// 16 texels and odd courses are moved by 16.
Image Bricks(int n, Rgba brick, Rgba mortar, int rows, uint32_t seed)
{
  Image im(n, n);
  const int bh = n / rows, bw = bh * 2;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const int row = y / bh;
      const int xx = x + ((row & 1) ? bw / 2 : 0);
      // Brick column and course are whole numbers here, so the noise gives each brick one tone;
      // the finer Fractal below varies the surface within it.
      const float tone = 0.75f + 0.45f * Noise(float(xx / bw) * 1.7f, float(row) * 1.3f, 64, seed);
      Rgba c = Shade(brick, tone * (0.85f + 0.3f * Fractal(x * 0.1f, y * 0.1f, 16, seed + 3, 3)));
      // The joint is 2 texels at any size, so in a 64 texel copy it takes up twice the share of
      // the picture that it does at 128.
      if (y % bh < 2 || xx % bw < 2)
        c = Shade(mortar, 0.9f + 0.2f * Noise(x * 0.3f, y * 0.3f, 64, seed + 7));
      im.at(x, y) = c;
    }
  return im;
}

// Veins run where a diagonal sine wave, bent by turbulence, crosses zero. With a whole-number
// scale the wave completes whole periods across the picture, so opposite edges meet; a larger
// scale gives more veins.
Image Marble(int n, Rgba base, Rgba vein, uint32_t seed, float scale = 1)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = float(x) / n, v = float(y) / n;
      // The coordinates run from 0 to 4 and the noise period is 4 as well; change one without the
      // other and the turbulence no longer matches at the edges.
      const float turb = Fractal(u * 4, v * 4, 4, seed, 5);
      const float s = std::fabs(std::sin((u + v) * kPi * 2 * scale + turb * 6));
      // The power below 1 lifts small values quickly, which keeps the veins thin: s = 0.1 already
      // gives about 0.45 and s = 0.5 about 0.79 of the way to the base colour.
      im.at(x, y) = Mix(vein, base, std::pow(s, 0.35f));
    }
  return im;
}

// Mottled surface whose brightness swings by contrast around the base: 0.06 gives factors from
// 0.94 to 1.06 for noise from 0 to 1. A smaller period makes larger blotches.
Image Stone(int n, Rgba base, float contrast, uint32_t seed, int period = 8)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      // Coordinates are scaled by period / n, so the picture spans exactly one noise period and
      // the 64 texel copy samples the same blotches as the 128 one.
      const float f = Fractal(float(x) * period / n, float(y) * period / n, period, seed, 5);
      im.at(x, y) = Shade(base, 1 - contrast + 2 * contrast * f);
    }
  return im;
}

// Vertical stripes, where count is the number of colour pairs, not of stripes. With n = 128 and
// count 4 a pair is 32 texels: 0..15 take b and 16..31 take a. Since s / 2 is a divisor, n must be
// at least twice count.
Image Stripes(int n, Rgba a, Rgba b, int count, uint32_t seed)
{
  Image im(n, n);
  const int s = n / count;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      im.at(x, y) = Shade((x / (s / 2)) & 1 ? a : b, 0.94f + 0.08f * Noise(x * 0.2f, y * 0.2f, 64, seed));
  return im;
}

// Horizontal logs, rounded by shading alone: half a sine wave over each log's height is dark at
// the joints and bright in the middle.
Image Logs(int n, Rgba wood, int count, uint32_t seed)
{
  Image im(n, n);
  const int lh = n / count;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float t = float(y % lh) / lh;
      const float round = std::sin(t * kPi);
      const float grain = Fractal(x * 0.02f, y * 0.5f, 16, seed, 3);
      // The square root widens the lit part of the log. Before the grain, the factor goes from
      // 0.35 at the joint to 1.1 at mid-height.
      im.at(x, y) = Shade(wood, (0.35f + 0.75f * std::sqrt(round)) * (0.8f + 0.35f * grain));
    }
  return im;
}

// A framed landscape (or abstract) picture: frame colour, then sky, sun and hills from the seed.
Image Picture(int n, uint32_t seed, Rgba frame, Rgba sky, Rgba land, Rgba sun)
{
  Image im(n, n);
  // At 128 texels the frame is 12 wide, and the landscape is painted over the whole square first
  // and then covered by it.
  const int border = n / 10;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = float(x) / n, v = float(y) / n;
      Rgba c = Mix(sky, Shade(sky, 1.5f), v);
      // v grows downwards, so a texel belongs to a hill when its v is greater than the hill line.
      // The seed shifts the phase of the sines, giving each picture its own skyline.
      const float hill1 = 0.55f + 0.12f * std::sin(u * 7 + seed) + 0.05f * std::sin(u * 17 + seed * 3);
      const float hill2 = 0.7f + 0.08f * std::sin(u * 5 + seed * 2 + 1);
      const float du = u - (0.3f + 0.4f * Noise(float(seed), 0, 64, seed)), dv = v - 0.3f;
      // The tests run from back to front and later ones overwrite earlier ones: sun, far hill,
      // darker near hill, frame. Moving the sun below the hills would put it in front of them. Its
      // radius is the root of 0.008, about 0.09 of the picture.
      if (du * du + dv * dv < 0.008f)
        c = sun;
      if (v > hill1)
        c = Shade(land, 0.7f + 0.3f * Fractal(u * 8, v * 8, 8, seed, 3));
      if (v > hill2)
        c = Shade(land, 0.45f + 0.3f * Fractal(u * 8, v * 8, 8, seed + 1, 3));
      if (x < border || y < border || x >= n - border || y >= n - border)
        c = Shade(frame, 0.75f + 0.35f * Noise(x * 0.5f, y * 0.5f, 64, seed + 2));
      else if (x < border + 2 || y < border + 2 || x >= n - border - 2 || y >= n - border - 2)
        c = Shade(frame, 0.4f);
      im.at(x, y) = c;
    }
  return im;
}

// Glass panes, brighter at the top, divided by bars of n / 16 texels but at least 2.
Image Window(int n, Rgba frame, Rgba glass, int cols, int rows)
{
  Image im(n, n);
  const int fw = std::max(2, n / 16);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float v = float(y) / n;
      Rgba c = Mix(Shade(glass, 1.3f), glass, v);
      // The modulo tests put a bar only at the left and top of each pane. The last two tests close
      // the right and bottom edges: for n = 128 and 2 columns, bars start at 0 and 64, and the
      // closing one covers 120..127.
      if (x % (n / cols) < fw || y % (n / rows) < fw || x >= n - fw || y >= n - fw)
        c = frame;
      im.at(x, y) = c;
    }
  return im;
}

// Shades two raised panels and a handle onto a plain board surface made by Planks. The panels
// multiply what is already there, so the grain still shows through them.
Image Door(int n, Rgba wood, uint32_t seed)
{
  Image im = Planks(n, wood, 1, seed, 1.0f);
  const int m = n / 8;
  for (int p = 0; p < 2; ++p)
  {
    // For n = 128 the margin is 16, the panels cover rows 16..47 and 80..111, and the rail between
    // them is 32 high.
    const int y0 = m + p * (n / 2), y1 = y0 + n / 2 - 2 * m;
    for (int y = y0; y < y1; ++y)
      for (int x = m; x < n - m; ++x)
      {
        const bool edge = x < m + 3 || y < y0 + 3 || x >= n - m - 3 || y >= y1 - 3;
        im.at(x, y) = Shade(im.at(x, y), edge ? 0.6f : 1.1f);
      }
  }
  // At 128 texels the handle is placed around rows 60 to 68, on the rail between the panels,
  // ending where their right edge is.
  im.Rect(n - m - n / 12, n / 2 - n / 32, n - m, n / 2 + n / 32, C(210, 180, 80));
  return im;
}

// Cloth made of 2 by 2 texel checks in two colours. The check size is fixed in texels, so a larger
// n gives more threads, not thicker ones.
Image Weave(int n, Rgba a, Rgba b, uint32_t seed)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const bool over = ((x / 2) + (y / 2)) & 1;
      im.at(x, y) = Shade(over ? a : b, 0.85f + 0.2f * Noise(x * 0.4f, y * 0.4f, 64, seed));
    }
  return im;
}

// Stand seen from the front: eight seats across, rows of them up the picture, with concrete
// showing in the gaps.
Image Seats(int n, Rgba seat, Rgba concrete, int rows, uint32_t seed)
{
  Image im(n, n);
  const int rh = n / rows, sw = n / 8;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const int ry = y % rh, sx = x % sw;
      Rgba c = Shade(concrete, 0.85f + 0.2f * Noise(x * 0.3f, y * 0.3f, 64, seed));
      // Leaves the steps and gaps as concrete. For n = 128 and 4 rows a seat cell is 16 by 32
      // texels, and the seat fills columns 2..13 and rows 7..24 of it.
      if (ry > rh / 5 && ry < rh * 4 / 5 && sx > 1 && sx < sw - 2)
      {
        // A spectator now and then, otherwise an empty seat.
        const float who = Noise(float(x / sw) * 7.3f, float(y / rh) * 3.1f, 64, seed + 1);
        c = Shade(seat, 0.7f + 0.4f * float(ry) / rh);
        // who is the same for all texels of a seat, so a seat is either wholly taken or wholly
        // empty. The mix factor is only 0 or 1, a hard cut: in a 32 texel row, 7..14 become the
        // head and 15..24 the clothes.
        if (who > 0.62f)
          c = Mix(C(230, 190, 150), C(40, 60, 160), float(ry) / rh > 0.45f ? 1.0f : 0.0f);
      }
      im.at(x, y) = c;
    }
  return im;
}

// Horizontal metal slats, each shaded by half a sine wave from 0.55 at its upper edge to 1.15 in
// the middle.
Image Slats(int n, Rgba metal, int count)
{
  Image im(n, n);
  const int s = n / count;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      im.at(x, y) = Shade(metal, 0.55f + 0.6f * std::sin(float(y % s) / s * kPi));
  return im;
}

// Paper panes behind 2 texel wooden bars. Unlike Window, it adds no closing bar on the right; when
// the picture is repeated, the left bar of the next copy does that.
Image Lattice(int n, Rgba paper, Rgba wood, int cols, int rows)
{
  Image im(n, n, paper);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      im.at(x, y) = Shade(paper, 0.95f + 0.06f * Noise(x * 0.5f, y * 0.5f, 64, 3));
      if (x % (n / cols) < 2 || y % (n / rows) < 2)
        im.at(x, y) = wood;
    }
  return im;
}

// Straw matting with dark cloth borders of n / 16 texels on the left and right.
Image Tatami(int n, uint32_t seed)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      // The comparison counts as 0 or 1, so each third row is brighter by 0.15 and reads as a
      // woven ridge.
      Rgba c = Shade(C(196, 190, 120), 0.85f + 0.15f * ((y % 3) == 0) + 0.1f * Noise(x * 0.5f, y * 0.1f, 64, seed));
      if (x < n / 16 || x >= n - n / 16)
        c = C(40, 50, 40);
      im.at(x, y) = c;
    }
  return im;
}

// Six full sine waves across the width form the folds, with factors from 0.4 to 1. The whole
// number of waves lets the left and right edges join.
Image Curtains(int n, Rgba cloth)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      im.at(x, y) = Shade(cloth, 0.7f + 0.3f * std::sin(float(x) / n * kPi * 12));
  return im;
}

// Scatters n flakes over a clear background. The positions come from seeded noise, not from a
// random generator, so each run gives the same picture.
Image Snow(int n, uint32_t seed)
{
  Image im(n, n, C(0, 0, 0, 0));
  for (int i = 0; i < n; ++i)
  {
    // The noise value is stretched over seven picture widths and wrapped back into one, which
    // spreads the flakes even where noise values cluster. The result is a valid column only for
    // noise that is not negative.
    const int x = int(Noise(float(i) * 1.37f, 0.3f, 1024, seed) * n * 7) % n;
    const int y = int(Noise(float(i) * 2.11f, 0.7f, 1024, seed + 1) * n * 7) % n;
    const float s = 0.5f + Noise(float(i), 9.1f, 1024, seed + 2);
    im.at(x, y) = {s, s, s, 1};
    if (s > 1.1f)
    {
      im.at(x + 1, y) = im.at(x, y + 1) = {s * 0.6f, s * 0.6f, s * 0.6f, 1};
    }
  }
  return im;
}

// A pot plant on a clear background: drawn with alpha.
Image Tree(int n)
{
  Image im(n, n, C(0, 0, 0, 0));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = float(x) / n - 0.5f, v = float(y) / n;
      // Adding 5 moves the horizontal noise coordinate from -5..5 to 0..10.
      const float leaf = Fractal(u * 10 + 5, v * 10, 16, 77, 4);
      // d is 0 at the centre of the crown and 1 on an ellipse about 0.35 wide and 0.36 high to
      // each side.
      const float d = u * u / 0.12f + (v - 0.38f) * (v - 0.38f) / 0.13f;
      // The threshold climbs from 0.38 in the middle to 0.58 at the rim, so the crown is dense
      // inside and breaks up into single leaves outside.
      if (d < 1 && leaf > 0.38f + 0.2f * d)
        im.at(x, y) = Shade(C(60, 140, 50), 0.5f + 0.7f * leaf);
      else if (std::fabs(u) < 0.025f && v > 0.5f && v < 0.8f)
        im.at(x, y) = C(90, 60, 30);
      else if (v >= 0.8f && std::fabs(u) < 0.14f - (v - 0.8f) * 0.25f)
        im.at(x, y) = Shade(C(170, 80, 40), 0.8f + 0.3f * (0.14f - std::fabs(u)) / 0.14f);
    }
  return im;
}

// Lamp glow that fades from the centre, with k = 1 there and 0 from half a picture away. Outside
// that circle it is still tinted with alpha 0.55, not clear. Blue falls a little further than red
// and green, which makes the rim warmer.
Image Glow(int n, Rgba c)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
      const float k = std::max(0.0f, 1 - std::sqrt(u * u + v * v) * 2);
      im.at(x, y) = {c.r * (0.6f + 0.4f * k), c.g * (0.6f + 0.4f * k), c.b * (0.5f + 0.5f * k), 0.55f + 0.45f * k};
    }
  return im;
}

// The net's mesh: clear holes between white strings, finer with more detail.
Image Net(int n, int detail)
{
  Image im(n, n, C(0, 0, 0, 0));
  // Evaluated left to right, so the multiplication by n comes before the division by 64. The lower
  // limit of 3 only takes effect from detail 6 on.
  const int cell = std::max(3, 16 >> (detail / 2)) * n / 64;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (x % cell < std::max(1, n / 64) || y % cell < std::max(1, n / 64))
        im.at(x, y) = C(235, 235, 240, 230);
  return im;
}

// Pimpled rubber: one bright dot in each 8 by 8 texel cell.
Image Rubber(int n, Rgba c)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = float(x % 8) - 3.5f, v = float(y % 8) - 3.5f;
      // Offsets from the cell centre are 0.5, 1.5, 2.5 and 3.5. The corner at 1.5, 1.5 gives 4.5
      // and is inside, while 2.5, 0.5 gives 6.5 and is outside, so the dot is the middle 4 by 4
      // texels.
      im.at(x, y) = Shade(c, u * u + v * v < 6 ? 1.15f : 0.85f);
    }
  return im;
}

// Nearly plain ball skin with a dashed band round the middle: four dashes with equal gaps, each an
// eighth of the width, so the pattern also continues over the side edges.
Image Ball(int n, Rgba base, Rgba band)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      Rgba c = Shade(base, 0.95f + 0.05f * Noise(x * 0.2f, y * 0.2f, 64, 2));
      const float v = float(y) / n;
      if (std::fabs(v - 0.5f) < 0.03f && (x / (n / 8)) % 2 == 0)
        c = band;
      im.at(x, y) = c;
    }
  return im;
}

// The start screen's medallion seen from above: a table with its lines and net on a warm wooden floor
// inside a gold rim, a red and a black bat at the two ends and the ball in flight (u across, v along
// the table). Every texel averages four samples so the edges stay smooth when the medallion fills the
// screen.
Image Emblem(int n)
{
  const Rgba rim = C(226, 170, 60), rimDark = C(150, 100, 30), floorIn = C(150, 88, 52), floorOut = C(86, 46, 30);
  const Rgba table = C(24, 78, 160), line = C(245, 245, 245), net = C(40, 40, 46), red = C(205, 30, 30);
  const Rgba black = C(35, 35, 40), wood = C(190, 140, 85), ball = C(252, 250, 240);
  // Tests a box given by its centre (cu, cv) and half sizes (hu, hv), edges included.
  auto inBox = [](float u, float v, float cu, float cv, float hu, float hv) {
    return std::fabs(u - cu) <= hu && std::fabs(v - cv) <= hv;
  };
  // Writes the bat's colour to out and returns true only where the bat covers the point; otherwise
  // out is untouched. dir is the side of the blade the handle is on. The handle starts 0.10 from
  // the centre, just inside the blade's radius of 0.105, so no gap shows between them.
  auto bat = [&](float u, float v, float cu, float cv, float dir, Rgba face, Rgba* out) {
    const float du = u - cu, dv = v - cv;
    const float r = std::sqrt(du * du + dv * dv);
    if (r <= 0.105f)
      *out = r > 0.095f ? wood : face;
    else if (inBox(u, v, cu, cv + dir * 0.16f, 0.025f, 0.06f))
      *out = wood;
    else
      return false;
    return true;
  };
  // Returns the colour at a point, with u and v from -1 to 1. The layers are painted from the
  // floor upwards, each overwriting c, so the order of the blocks decides what lies on top.
  auto sample = [&](float u, float v) -> Rgba {
    const float r = std::sqrt(u * u + v * v);
    // This also catches the corners of the square, where r exceeds 1, so they take the rim's gold
    // and stay opaque.
    if (r > 0.93f)
      return r > 0.965f && r < 0.975f ? rimDark : Shade(rim, 0.85f + 0.15f * std::cos((r - 0.93f) * 40));
    Rgba c = Mix(floorIn, floorOut, std::min(1.0f, r / 0.93f));
    c = Shade(c, 0.92f + 0.08f * Noise((u + 1) * 20, (v + 1) * 3, 64, 77));
    // The table's shadow, the top with its white edges and centre line, the net across the middle.
    if (inBox(u, v, 0.03f, -0.03f, 0.26f, 0.46f))
      c = Shade(c, 0.55f);
    if (inBox(u, v, 0, 0, 0.25f, 0.45f))
    {
      // Insetting the box by 0.015 leaves the white edge, and the strip within 0.005 of u = 0
      // becomes the centre line.
      c = inBox(u, v, 0, 0, 0.235f, 0.435f) && std::fabs(u) > 0.005f ? table : line;
      c = Shade(c, 0.95f + 0.05f * Noise((u + 1) * 30, (v + 1) * 30, 64, 78));
    }
    // The net is wider than the table (0.29 against 0.25), so its ends stick out past both sides.
    if (inBox(u, v, 0, 0, 0.29f, 0.012f))
      c = std::fabs(v) < 0.004f ? line : net;
    Rgba b;
    // The second bat is only tested where the first one missed, so b holds the colour of the one
    // that was hit.
    if (bat(u, v, 0.2f, -0.58f, -1, red, &b) || bat(u, v, -0.17f, 0.6f, 1, black, &b))
      c = b;
    // The ball and its shadow on the table.
    const float bu = u - 0.08f, bv = v - 0.22f;
    if ((bu + 0.03f) * (bu + 0.03f) + (bv + 0.03f) * (bv + 0.03f) < 0.035f * 0.035f)
      c = Shade(c, 0.6f);
    if (bu * bu + bv * bv < 0.035f * 0.035f)
      c = Shade(ball, 1.0f - 0.25f * std::sqrt(bu * bu + bv * bv) / 0.035f);
    return c;
  };
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      Rgba sum{0, 0, 0, 0};
      for (int k = 0; k < 4; ++k)
      {
        // The low bit of k picks the left or right quarter point of the texel and the high bit the
        // upper or lower one. v is flipped because image rows run down while v points up.
        const float u = ((x + 0.25f + 0.5f * (k & 1)) / n) * 2 - 1;
        const float v = 1 - ((y + 0.25f + 0.5f * (k >> 1)) / n) * 2;
        const Rgba c = sample(u, v);
        sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4, sum.a + c.a / 4};
      }
      im.at(x, y) = sum;
    }
  return im;
}

// Polished metal with two vertical highlights, at a quarter and three quarters of the width. The
// cube narrows them, and the noise, slow along y, adds faint streaks.
Image Metal(int n, Rgba c)
{
  Image im(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      const float u = float(x) / n;
      im.at(x, y) = Shade(c, 0.55f + 0.7f * std::pow(std::fabs(std::sin(u * kPi * 2)), 3) +
                                 0.05f * Noise(x * 0.3f, y * 0.03f, 64, 4));
    }
  return im;
}

// Panelled casing: a four by four grid of plates with a rivet dot near each plate corner. The dark
// panel and the red lamp are drawn last because they must cover the grid lines.
Image Robot(int n)
{
  Image im = Stone(n, C(150, 160, 175), 0.06f, 31);
  const int p = n / 4;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
    {
      if (x % p == 0 || y % p == 0)
        im.at(x, y) = C(70, 75, 85);
      if ((x % p == 4 || x % p == p - 4) && (y % p == 4 || y % p == p - 4))
        im.at(x, y) = C(230, 230, 230);
    }
  im.Rect(n / 4 + 4, n / 2 + 4, n * 3 / 4 - 4, n * 3 / 4 - 4, C(30, 30, 35));
  im.Rect(n / 8, n / 8, n / 8 + n / 16, n / 8 + n / 16, C(240, 60, 40));
  return im;
}

// The table's top as the scene maps it: u across the width, v along the length; white edge lines of
// 2 cm and the 3 mm centre line on the playing colour; the outer rim of the picture colours the sides.
Image DefaultTable(Rgba colour)
{
  // The layout the table mesh and the table designer share: the playing surface in the first three
  // quarters of the rows, the sides' colour in the last quarter.
  const int w = 256, h = 512, top = h * 3 / 4;
  Image im(w, h);
  const float line = 0.02f;
  for (int y = top; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.at(x, y) = Shade(colour, 0.8f);
  for (int y = 0; y < top; ++y)
    for (int x = 0; x < w; ++x)
    {
      // Texel centres are converted to metres on a 1.525 by 2.74 table. A texel is about 6 mm
      // across the width, so the 2 cm edge line covers three columns.
      const float u = (x + 0.5f) / w * 1.525f, v = (y + 0.5f) / top * 2.74f;
      Rgba c = Shade(colour, 0.95f + 0.08f * Noise(x * 0.1f, y * 0.1f, 64, 5));
      const bool edge = u < line || u > 1.525f - line || v < line || v > 2.74f - line;
      // The tolerance is 6 mm on each side of the middle, which takes in columns 127 and 128 and
      // keeps the line symmetric.
      const bool centre = std::fabs(u - 0.7625f) < 0.003f * 2;
      if (edge || centre)
        c = C(245, 245, 245);
      im.at(x, y) = c;
    }
  return im;
}

Image Blank(int w, int h)
{
  return Image(w, h, C(0, 0, 0, 0));
}

// One table entry: a file number, its extension and the painter that draws it.
struct Row
{
  int number;
  const char* ext;  // "dat" or "tga"
  // The copy is written with the extension .dat whatever ext says; the "tga" rows in the table
  // have no copy.
  int lowNumber;    // the room's low-quality copy, 0 = none
  Painter paint;
};

// Builds the table of numbered textures. The painters capture by value because they run after this
// function has returned, when local colours such as darkWood no longer exist. A row may scale the
// size it is given: Tree and Snow paint at n * 2, so 256 for a request of 128.
std::vector<Row> Rows()
{
  const Rgba white = C(240, 240, 240), darkWood = C(110, 70, 40), lightWood = C(200, 150, 95);
  return {
    // Games room (room 0): painted walls with a dado rail look, a wooden floor, a pot plant.
    {2100, "dat", 2106, [=](int n) { return Stripes(n, C(190, 60, 55), C(170, 50, 48), 4, 1); }},
    {2101, "dat", 2107, [=](int n) { return Stripes(n, C(60, 110, 150), C(50, 95, 135), 4, 2); }},
    {2102, "dat", 2108, [=](int n) { return Stone(n, C(215, 190, 120), 0.06f, 3); }},
    {2103, "dat", 2109, [=](int n) { return Stone(n, C(215, 190, 120), 0.06f, 4); }},
    {2104, "dat", 2110, [=](int n) { return Planks(n, C(170, 115, 65), 8, 5); }},
    {2105, "tga", 0, [=](int n) { return Tree(n * 2); }},
    // Marble hall (room 1).
    {2120, "dat", 0, [=](int n) { return Tiles(n, C(220, 215, 205), C(70, 70, 80), 4, C(40, 40, 40), 6); }},
    {2121, "dat", 2127, [=](int n) { return Marble(n, C(215, 205, 185), C(150, 130, 110), 7); }},
    {2122, "dat", 0, [=](int n) { return Marble(n, C(235, 235, 230), C(120, 120, 130), 8, 2); }},
    {2123, "dat", 2126, [=](int n) { return Tiles(n, C(210, 200, 170), C(190, 180, 150), 2, C(150, 120, 60), 9); }},
    {2124, "dat", 0, [=](int n) { return Metal(n, C(200, 160, 70)); }},
    {2125, "dat", 0, [=](int n) { return Marble(n, C(90, 40, 40), C(40, 10, 10), 10); }},
    // Courtyard (room 2).
    {2140, "dat", 0, [=](int n) { return Bricks(n, C(180, 170, 150), C(120, 115, 100), 4, 11); }},
    {2141, "dat", 2146, [=](int n) { return Tiles(n, C(160, 150, 130), C(150, 140, 122), 8, C(100, 95, 85), 12); }},
    {2142, "dat", 0, [=](int n) { return Stone(n, C(120, 125, 100), 0.15f, 13); }},
    {2143, "dat", 0, [=](int n) { return Marble(n, C(225, 220, 205), C(180, 170, 150), 14, 3); }},
    {2144, "dat", 0, [=](int n) { return Bricks(n, C(185, 110, 70), C(200, 190, 170), 8, 15); }},
    {2145, "dat", 0, [=](int n) { return Door(n, C(100, 60, 30), 16); }},
    // Back room (room 3).
    {2160, "dat", 0, [=](int n) { return Window(n, C(90, 60, 40), C(20, 30, 60), 2, 3); }},
    {2161, "dat", 0, [=](int n) { return Planks(n, C(120, 80, 50), 6, 17); }},
    {2162, "dat", 0, [=](int n) { return Picture(n, 3, C(140, 110, 40), C(80, 120, 190), C(70, 120, 60), C(255, 230, 120)); }},
    {2163, "dat", 0, [=](int n) { return Picture(n, 9, C(60, 40, 30), C(200, 110, 80), C(90, 80, 70), C(255, 250, 200)); }},
    {2164, "dat", 0, [=](int n) { return Planks(n, C(150, 120, 90), 4, 18); }},
    {2165, "dat", 0, [=](int n) { return Stripes(n, C(140, 150, 110), C(125, 135, 98), 8, 19); }},
    {2166, "dat", 0, [=](int n) { return Window(n, C(230, 230, 225), C(15, 25, 55), 2, 2); }},
    {2167, "dat", 0, [=](int n) { return Snow(n * 2, 20); }},
    // Garage (room 4).
    {2180, "dat", 2187, [=](int n) { return Stone(n, C(135, 135, 130), 0.12f, 21, 16); }},
    {2181, "dat", 0, [=](int n) { return Bricks(n, C(150, 70, 50), C(170, 165, 155), 8, 22); }},
    {2182, "dat", 0, [=](int n) { return Slats(n, C(150, 160, 165), 16); }},
    {2183, "dat", 0, [=](int n) { return Slats(n, C(90, 95, 100), 8); }},
    {2184, "dat", 0, [=](int n) { return Window(n, C(60, 60, 60), C(90, 110, 120), 4, 2); }},
    {2185, "dat", 0, [=](int n) { return Slats(n, C(120, 120, 115), 4); }},
    {2186, "dat", 0, [=](int n) { return Planks(n, lightWood, 4, 23); }},
    // Lost cave (room 5).
    {2220, "dat", 2223, [=](int n) { return Stone(n, C(110, 95, 75), 0.25f, 24); }},
    {2221, "dat", 2224, [=](int n) { return Stone(n, C(95, 85, 80), 0.35f, 25, 4); }},
    {2222, "dat", 0, [=](int n) { return Stone(n, C(120, 110, 100), 0.3f, 26, 4); }},
    // Log cabin (room 6).
    {2300, "dat", 0, [=](int n) { return Logs(n, C(165, 110, 60), 4, 27); }},
    {2301, "dat", 0, [=](int n) { return Bricks(n, C(160, 80, 55), C(90, 85, 80), 6, 28); }},
    {2302, "dat", 0, [=](int n) { return Curtains(n, C(160, 40, 40)); }},
    {2303, "dat", 0, [=](int n) { return Door(n, C(120, 75, 40), 29); }},
    {2304, "dat", 2308, [=](int n) { return Tiles(n, C(150, 90, 60), C(130, 75, 50), 4, C(80, 70, 60), 30); }},
    {2305, "dat", 0, [=](int n) { return Picture(n, 5, C(90, 60, 30), C(120, 170, 220), C(60, 110, 50), C(255, 255, 230)); }},
    {2306, "dat", 0, [=](int n) { return Picture(n, 11, C(90, 60, 30), C(240, 160, 90), C(50, 70, 90), C(255, 240, 150)); }},
    {2307, "dat", 0, [=](int n) { return Picture(n, 17, C(90, 60, 30), C(170, 190, 210), C(200, 200, 210), C(255, 255, 255)); }},
    // Japanese room (room 7).
    {2320, "dat", 0, [=](int n) { return Lattice(n, C(235, 228, 205), C(90, 60, 35), 4, 6); }},
    {2321, "dat", 0, [=](int n) { return Tatami(n, 31); }},
    {2322, "dat", 0, [=](int n) { return Picture(n, 2, C(40, 30, 25), C(230, 220, 190), C(60, 60, 60), C(200, 40, 30)); }},
    {2323, "dat", 0, [=](int n) { return Picture(n, 7, C(40, 30, 25), C(225, 215, 185), C(90, 120, 90), C(200, 40, 30)); }},
    {2324, "dat", 0, [=](int n) { return Picture(n, 13, C(40, 30, 25), C(220, 210, 180), C(70, 70, 110), C(220, 80, 60)); }},
    {2325, "dat", 0, [=](int n) { return Lattice(n, C(240, 235, 215), C(100, 70, 40), 2, 3); }},
    {2326, "dat", 0, [=](int n) { return Planks(n, C(140, 95, 55), 4, 32); }},
    // Gym (room 8).
    {2340, "dat", 2347, [=](int n) { return Bricks(n, C(200, 200, 190), C(170, 170, 160), 8, 33); }},
    {2341, "dat", 0, [=](int n) { return Planks(n, C(190, 140, 80), 2, 34); }},
    {2342, "dat", 0, [=](int n) { return Tiles(n, C(225, 225, 220), C(215, 215, 210), 4, C(150, 150, 150), 35); }},
    {2343, "dat", 2348, [=](int n) { return Planks(n, C(215, 165, 100), 8, 36, 0.8f); }},
    {2344, "dat", 2349, [=](int n) { return Stripes(n, C(40, 90, 160), C(35, 80, 145), 2, 37); }},
    {2345, "dat", 0, [=](int n) { return Weave(n, C(240, 240, 250), C(200, 200, 230), 38); }},
    {2346, "dat", 0, [=](int n) { return Bricks(n, C(215, 215, 205), C(180, 180, 170), 8, 39); }},
    // Stadium (room 9).
    {2360, "dat", 2368, [=](int n) { return Stripes(n, C(70, 130, 60), C(60, 115, 52), 4, 40); }},
    {2361, "dat", 0, [=](int n) { return Seats(n, C(200, 40, 40), C(120, 120, 125), 4, 41); }},
    {2362, "dat", 0, [=](int n) { return Stripes(n, C(30, 60, 140), C(230, 230, 230), 2, 42); }},
    {2363, "dat", 0, [=](int n) { return Stone(n, C(140, 140, 145), 0.08f, 43); }},
    {2364, "dat", 0, [=](int n) { return Stone(n, C(180, 180, 185), 0.05f, 44); }},
    {2365, "dat", 0, [=](int n) { return Seats(n, C(40, 60, 200), C(120, 120, 125), 4, 45); }},
    {2366, "dat", 0, [=](int n) { return Seats(n, C(230, 200, 40), C(120, 120, 125), 4, 46); }},
    {2367, "dat", 0, [=](int n) { return Stone(n, C(100, 100, 105), 0.08f, 47); }},
    // Living room (room 10).
    {2380, "dat", 2392, [=](int n) { return Planks(n, C(150, 95, 55), 6, 48); }},
    {2381, "dat", 0, [=](int n) { return Window(n, white, C(110, 160, 220), 2, 2); }},
    {2382, "dat", 0, [=](int n) { return Door(n, C(235, 230, 220), 49); }},
    {2383, "dat", 0, [=](int n) { return Stone(n, C(110, 60, 35), 0.12f, 50, 16); }},
    {2384, "dat", 0, [=](int n) { return Weave(n, C(80, 110, 90), C(70, 95, 80), 51); }},
    {2385, "dat", 0, [=](int n) { return Picture(n, 4, C(200, 170, 80), C(100, 150, 210), C(80, 140, 70), C(255, 240, 160)); }},
    {2386, "dat", 0, [=](int n) { return Picture(n, 8, darkWood, C(250, 180, 120), C(60, 60, 90), C(255, 250, 220)); }},
    {2387, "dat", 0, [=](int n) { return Picture(n, 12, darkWood, C(180, 210, 230), C(150, 150, 160), C(255, 255, 255)); }},
    {2388, "dat", 0, [=](int n) { return Picture(n, 15, C(200, 170, 80), C(30, 40, 80), C(40, 40, 50), C(250, 250, 200)); }},
    {2389, "tga", 0, [=](int n) { return Glow(n, C(255, 230, 170)); }},
    {2390, "dat", 2393, [=](int n) { return Stripes(n, C(225, 210, 180), C(215, 198, 168), 4, 52); }},
    {2391, "dat", 0, [=](int n) { return Planks(n, C(90, 55, 35), 2, 53); }},
    // Scene models.
    {3100, "dat", 0, [=](int n) { return Rubber(n, C(200, 30, 30)); }},
    {3251, "dat", 0, [=](int n) { return Ball(n, C(250, 250, 245), C(230, 120, 30)); }},
    {3252, "dat", 0, [=](int n) { return Metal(n, C(230, 185, 70)); }},
    {3253, "dat", 0, [=](int n) { return Metal(n, C(215, 170, 60)); }},
    {3254, "dat", 0, [=](int n) { return Metal(n, C(205, 210, 220)); }},
    {3255, "dat", 0, [=](int n) { return Metal(n, C(180, 185, 195)); }},
    {3256, "dat", 0, [=](int n) { return Ball(n, C(250, 140, 40), C(255, 255, 255)); }},
    {3257, "dat", 0, [=](int n) { return Robot(n); }},
  };
}
}  // namespace

// Writes all the pictures and returns false if a write failed. Each write stands before "&& ok",
// so it still runs after an earlier failure; swapping the operands would skip the remaining files.
ZORVIK_DATAGEN(SceneTextures)
{
  bool ok = true;
  char name[64];
  for (const Row& row : Rows())
  {
    snprintf(name, sizeof(name), "Main/%d.%s", row.number, row.ext);
    ok = DataGenWrite(ctx, name, row.paint(128).Png()) && ok;
    if (row.lowNumber)
    {
      snprintf(name, sizeof(name), "Main/%d.dat", row.lowNumber);
      // The picture is painted anew at 64, not scaled down, so features fixed in texels, such as
      // seams and mortar, come out relatively larger.
      ok = DataGenWrite(ctx, name, row.paint(64).Png()) && ok;
    }
  }
  for (int detail = 0; detail < 5; ++detail)
  {
    snprintf(name, sizeof(name), "Main/%d.tga", 3200 + detail);
    // The sizes are 64, 64, 128, 128 and 256. Because both the size and the mesh use detail / 2,
    // details 0 and 1 are the same picture, as are 2 and 3.
    ok = DataGenWrite(ctx, name, Net(64 << (detail / 2), detail).Png()) && ok;
  }
  // The score box is drawn into a texture of this size; the file only gives the size.
  ok = DataGenWrite(ctx, "Main/3250.dat", Blank(512, 128).Png()) && ok;
  // The start screen's medallion, large: it fills most of the screen.
  ok = DataGenWrite(ctx, "Main/3259.dat", Emblem(512).Png()) && ok;
  // The table top used until a table design has painted its own.
  ok = DataGenWrite(ctx, "Main/3110.dat", DefaultTable(C(20, 70, 140)).Png()) && ok;
  return ok;
}
