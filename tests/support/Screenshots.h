// Screenshots.h - what the tests that look at the game's pictures share: the order of lines in a log,
// colours counted in a saved PNG, pixels read at a position of the interface's 640 by 480 space (from a
// PNG or from a frame read back from the window), light (text) pixels in a rectangle, and a window's
// picture saved into the build folder.
#pragma once

#include "EngDevice.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Every line in order in the log (each after the previous one); the log is shown when one is missing.
inline void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
  size_t at = 0;
  for (const std::string& line : lines)
  {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n" << log;
    at = found + line.size();
  }
}

// The number of different colours of a PNG, counted up to limit (0 when the file cannot be read).
inline size_t CountColours(const std::string& file, size_t limit = 256)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return 0;
  std::set<unsigned> colours;
  for (size_t i = 0; i < size_t(w) * h && colours.size() < limit; ++i)
    colours.insert(rgba[i * 4] << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2]);
  free(rgba);
  return colours.size();
}

// A pixel of the blue table in any room's light (the darkest rooms show it at a third of the brightness).
inline bool TableBluePixel(int r, int g, int b) { return b > 60 && b > r + 40 && b > g + 20; }

// The share of a PNG's pixels inside a rectangle (fractions of the picture) that are the blue or green
// of the default tables a match picks from, however dimly the room drawn at random lights them (the
// darkest rooms show the blue table at about a third of the lightest's brightness); -1 when the file
// cannot be read.
inline double TableShare(const std::string& file, double left, double top, double right, double bottom)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return -1;
  size_t all = 0, table = 0;
  for (unsigned y = unsigned(top * h); y < unsigned(bottom * h); y += 3)
    for (unsigned x = unsigned(left * w); x < unsigned(right * w); x += 3)
    {
      const unsigned char* p = rgba + (size_t(y) * w + x) * 4;
      ++all;
      const bool blue = TableBluePixel(p[0], p[1], p[2]);
      const bool green = p[1] > 60 && p[1] > p[0] + 30 && p[1] > p[2] + 15;
      table += blue || green;
    }
  free(rgba);
  return all ? double(table) / double(all) : 0.0;
}

// A saved screenshot (red, green, blue, alpha rows from the top), read at positions of 640 by 480 units.
struct ShotPng
{
  std::vector<unsigned char> rgba;
  unsigned w = 0, h = 0;
  bool Load(const std::string& file)
  {
    unsigned char* data = nullptr;
    if (lodepng_decode32_file(&data, &w, &h, file.c_str()) != 0)
      return false;
    rgba.assign(data, data + size_t(w) * h * 4);
    free(data);
    return true;
  }
  // The interface is the largest 4:3 rectangle centred in the picture: its pixels per unit and corner.
  float Scale() const { return std::min(float(w) / 640, float(h) / 480); }
  float PixelX(float x) const { return (float(w) - 640 * Scale()) / 2 + x * Scale(); }
  float PixelY(float y) const { return (float(h) - 480 * Scale()) / 2 + y * Scale(); }
  // The pixel at (x, y) in units.
  const unsigned char* At(float x, float y) const
  {
    const unsigned px = std::min(w - 1, unsigned(PixelX(x))), py = std::min(h - 1, unsigned(PixelY(y)));
    return &rgba[(size_t(py) * w + px) * 4];
  }
  // The different colours sampled every 3 units inside the box from (x0, y0) to (x1, y1).
  size_t Colours(float x0, float y0, float x1, float y1) const
  {
    std::set<unsigned> colours;
    for (float y = y0; y < y1; y += 3)
      for (float x = x0; x < x1; x += 3)
      {
        const unsigned char* p = At(x, y);
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      }
    return colours.size();
  }
  // Light (text) pixels inside a rectangle of units, every pixel of the picture counted.
  int LightPixels(float x, float y, float width, float height) const
  {
    int n = 0;
    for (unsigned py = unsigned(PixelY(y)); py < unsigned(PixelY(y + height)) && py < h; py++)
      for (unsigned px = unsigned(PixelX(x)); px < unsigned(PixelX(x + width)) && px < w; px++)
      {
        const unsigned char* p = &rgba[(size_t(py) * w + px) * 4];
        n += p[0] > 170 && p[1] > 170 && p[2] > 170;
      }
    return n;
  }
  // The positions sampled every unit inside the box whose colours differ between a and b.
  static int Differences(const ShotPng& a, const ShotPng& b, float x0, float y0, float x1, float y1)
  {
    int n = 0;
    for (float y = y0; y < y1; y += 1)
      for (float x = x0; x < x1; x += 1)
      {
        const unsigned char *p = a.At(x, y), *q = b.At(x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30)
          ++n;
      }
    return n;
  }
};

// A frame read back from a window of width by height pixels (blue, green, red, alpha; EngDevice's
// ReadFrame), read at positions of 640 by 480 units.
struct ShotFrame
{
  const std::vector<unsigned char>& pixels;
  int width, height;
  // Red, green, blue at (x, y) in units.
  std::array<int, 3> Pixel(float x, float y) const
  {
    const float scale = std::min(float(width) / 640, float(height) / 480);
    const int px = std::min(width - 1, int((float(width) - 640 * scale) / 2 + x * scale));
    const int py = std::min(height - 1, int((float(height) - 480 * scale) / 2 + y * scale));
    const unsigned char* p = pixels.data() + (size_t(py) * width + size_t(px)) * 4;
    return {p[2], p[1], p[0]};
  }
  // Pixels near white (text) inside a rectangle of units, sampled every 0.8 units.
  int LightPixels(float x0, float y0, float w, float h) const
  {
    int n = 0;
    for (float y = y0; y < y0 + h; y += 0.8f)
      for (float x = x0; x < x0 + w; x += 0.8f)
      {
        const auto p = Pixel(x, y);
        n += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    return n;
  }
};

// Saves what the device shows as <build folder>/<folder>/<name>.png (a picture of an earlier run is
// removed first, so a failed capture leaves none).
inline void SaveShot(EngDevice* device, const char* folder, const char* name)
{
  const std::string dir = std::string(ZORVIK_BUILD_DIR) + "/" + folder;
  std::filesystem::create_directories(dir);
  const std::string shot = dir + "/" + name + ".png";
  std::filesystem::remove(shot);
  EXPECT_TRUE(device->SaveScreenCaptureToFile(shot.c_str(), 4, false)) << shot;
}
