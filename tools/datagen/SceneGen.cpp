// SceneGen.cpp - the image helpers of the scene generators (see SceneGen.h).
#include "SceneGen.h"

#include <lodepng.h>

// Turns an image's float pixels into PNG bytes and makes repeatable tiling noise, where Fractal
// layers Noise calls and Noise blends Hash values from a cell's four corners.
std::string Image::Png() const
{
  std::vector<unsigned char> rgba;
  rgba.reserve(px.size() * 4);
  auto byte = [](float v) { return (unsigned char)std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  for (const Rgba& c : px)
    rgba.insert(rgba.end(), {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
  std::vector<unsigned char> png;
  // A failed encode yields an empty string, so callers must check for that.
  if (lodepng::encode(png, rgba, unsigned(w), unsigned(h)) != 0)
    return {};
  return std::string(png.begin(), png.end());
}

namespace
{
float Hash(int x, int y, uint32_t seed)
{
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0xffffff);
}
}  // namespace

float Noise(float x, float y, int period, uint32_t seed)
{
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = x - float(xi), fy = y - float(yi);
  // The second modulo wraps negative corners too: with period 4, -1 becomes 3. Period must be
  // positive.
  auto corner = [&](int cx, int cy) { return Hash(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = corner(xi, yi), b = corner(xi + 1, yi), c = corner(xi, yi + 1), d = corner(xi + 1, yi + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fractal(float x, float y, int period, uint32_t seed, int octaves)
{
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o)
  {
    sum += Noise(x, y, period, seed + uint32_t(o) * 17u) * amp;
    weight += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    // Doubling the period along with x and y keeps every octave repeating over the same input
    // distance.
    period *= 2;
  }
  // Four octaves weigh 1.875 in total; zero octaves would divide 0 by 0.
  return sum / weight;
}
