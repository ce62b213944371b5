// Fonts.cpp - the game's TrueType fonts, taken from Debian's ttf-bitstream-vera.
#include "DataGen.h"

ZORVIK_DATAGEN(Fonts)
{
  // The interface font is read as "Data/Main/VeraBd.ttf"; the others serve tests and tools.
  static const char* const kFonts[] = {"Vera.ttf", "VeraBd.ttf", "VeraMono.ttf"};
  bool ok = true;
  for (const char* f : kFonts)
    ok &= DataGenCopy(ctx, std::string("/usr/share/fonts/truetype/ttf-bitstream-vera/") + f,
                      std::string("Main/") + f);
  return ok;
}
