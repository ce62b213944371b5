// EngResModes_PC.cpp - display modes from SDL.
#include "EngResModes.h"

#include <SDL.h>

namespace
{
int BitsOf(Uint32 format)
{
  // A 24-bit depth in a 32-bit pixel is what the game calls a 32-bit mode.
  int bits = SDL_BITSPERPIXEL(format);
  return bits == 24 && SDL_BYTESPERPIXEL(format) == 4 ? 32 : bits;
}

bool VideoUp()
{
  return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
}  // namespace

int RealListModes(_EngResMode* out, int max)
{
  if (!VideoUp())
    return 0;
  int n = SDL_GetNumDisplayModes(0), count = 0;
  for (int i = 0; i < n && count < max; ++i)
  {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0)
      continue;
    out[count++] = _EngResMode{m.w, m.h, BitsOf(m.format), int(m.format), 0, {}};
  }
  return count;
}

bool RealDesktopMode(_EngResMode* out)
{
  SDL_DisplayMode m;
  if (!VideoUp() || SDL_GetDesktopDisplayMode(0, &m) != 0)
    return false;
  *out = _EngResMode{m.w, m.h, BitsOf(m.format), int(m.format), 0, {}};
  return true;
}

// Multisampling lives in the engine's own frame buffer, which the GL back end makes at 2, 4 or 8 samples.
int RealSampleCounts(int* out, int max)
{
  static const int kCounts[] = {2, 4, 8};
  int n = 0;
  for (int c : kCounts)
    if (n < max)
      out[n++] = c;
  return n;
}
