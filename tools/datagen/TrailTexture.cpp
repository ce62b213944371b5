// TrailTexture.cpp - the ball trail's sprite: Data/Main/1246.tga.
//
// 32 by 32 pixels, white, whose alpha is a soft round glow centred where the trail's triangle has its
// middle (texture coordinates (0, 0.8), (0.9, 0.8), (0.45, 0): centre about (0.45, 0.53)), so each
// point of the trail reads as a small fading spark rather than a hard-edged triangle. The trail tints
// it by its own colour. Uncompressed 32-bit TGA, origin at the lower left.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <string>

ZORVIK_DATAGEN(TrailTexture)
{
  constexpr int kSize = 32;
  constexpr float kCentreU = 0.45f, kCentreV = 0.53f, kRadius = 0.36f;
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = bytes[14] = char(kSize);
  bytes[16] = 32;
  bytes[17] = 8;
  // Rows bottom first; texture v counts from the top.
  for (int row = kSize - 1; row >= 0; --row)
    for (int x = 0; x < kSize; ++x)
    {
      const float u = (float(x) + 0.5f) / kSize, v = (float(row) + 0.5f) / kSize;
      const float d = std::sqrt((u - kCentreU) * (u - kCentreU) + (v - kCentreV) * (v - kCentreV)) / kRadius;
      const float glow = std::clamp(1.0f - d, 0.0f, 1.0f);
      const int alpha = int(std::lround(255.0f * glow * glow * (3.0f - 2.0f * glow)));
      bytes += char(255);
      bytes += char(255);
      bytes += char(255);
      bytes += char(alpha);
    }
  return DataGenWrite(ctx, "Main/1246.tga", bytes);
}
