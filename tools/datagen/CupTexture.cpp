// CupTexture.cpp - the sparkle of the trophy's particle effect: Data/Main/3258.dat (a TGA).
//
// 64 by 64 pixels, white, whose alpha is a soft round glow with a faint four-pointed star through its
// centre, so each particle reads as a small twinkle; the effect tints it by the particle's colour.
// Uncompressed 32-bit TGA, origin at the lower left.
#include "DataGen.h"

#include <algorithm>
#include <cmath>
#include <string>

ZORVIK_DATAGEN(CupTexture)
{
  constexpr int kSize = 64;
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = bytes[14] = char(kSize);
  bytes[16] = 32;
  bytes[17] = 8;
  for (int row = 0; row < kSize; ++row)
    for (int x = 0; x < kSize; ++x)
    {
      const float u = (float(x) + 0.5f) / kSize - 0.5f, v = (float(row) + 0.5f) / kSize - 0.5f;
      const float d = std::sqrt(u * u + v * v) / 0.5f;
      const float glow = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The star's rays: thin along both axes, fading towards the edge.
      const float ray = std::max(std::exp(-std::fabs(u) * 60.0f), std::exp(-std::fabs(v) * 60.0f)) *
                        std::clamp(1.0f - d * 1.1f, 0.0f, 1.0f);
      const float a = std::clamp(glow * glow * glow + 0.6f * ray, 0.0f, 1.0f);
      bytes += char(255);
      bytes += char(255);
      bytes += char(255);
      bytes += char(int(std::lround(255.0f * a)));
    }
  return DataGenWrite(ctx, "Main/3258.dat", bytes);
}
