// CountriesFlags.cpp - the flags picture (one image, 16 x 16 cells) and the drawing of one flag, and
// the module settings the country screen keeps (continue callback, shifts).
#include "Countries.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngTexture.h"
#include "EngTypes.h"
#include "EngWindow.h"

namespace
{
// Keeps one shared flags image, draws single cells of it and holds the settings that the country
// screen reads back. CountrySetup fills the module record, and CountrySetContinueCallback can
// later replace its callback and user data. CountryCreateGraphics loads the image whose name the
// record's resolution selects; while no image is loaded, drawing returns false. The placing
// helpers work out a rectangle beside or inside another one and hand it to CountryDrawFlag, which
// looks up the cell and draws it.
struct CountryModule
{
  // Must stay a signed type: CountryGetFlagsFilename tests for below 0, and where plain char is
  // unsigned, -1 would read as 255 and select the 1024 file.
  signed char resolution = -1;  // -1 until CountrySetup
  char destroyAfterContinue = 1;
  CountryContinueCallback callback = nullptr;
  void* user = nullptr;
  float topShift = 0, bottomShift = 0;
  double nextComplaint = 0;
};
CountryModule module;

// The flags picture lives for the whole run; its image comes and goes with the graphics.
EngTexture& Flags()
{
  // Built on the first call and the same object ever after, so the pointer from
  // CountryGetFlagsTexture outlives any destroying and reloading of the image.
  static EngTexture texture("Country Flags");
  return texture;
}
}  // namespace

void CountrySetup(char resolution, char destroyAfterContinue, CountryContinueCallback callback, void* user,
                  float topShift, float bottomShift)
{
  module.resolution = resolution ? 1 : 0;
  module.destroyAfterContinue = destroyAfterContinue;
  module.callback = callback;
  module.user = user;
  module.topShift = topShift;
  module.bottomShift = bottomShift;
}

void CountrySetContinueCallback(CountryContinueCallback callback, void* user)
{
  module.callback = callback;
  module.user = user;
}

CountryContinueCallback CountryGetContinueCallback(void** user)
{
  if (user)
    *user = module.user;
  return module.callback;
}

char CountryGetDestroyAfterContinue() { return module.destroyAfterContinue; }

void CountryGetShifts(float* top, float* bottom)
{
  if (top)
    *top = module.topShift;
  if (bottom)
    *bottom = module.bottomShift;
}

const char* CountryGetFlagsFilename()
{
  if (module.resolution < 0)
  {
    DebugError(ENG_FN, "Not setup.");
    // Settling on 0 makes the complaint appear once. A later CountrySetup still changes the name,
    // but an image already loaded stays until it is destroyed.
    module.resolution = 0;
  }
  return module.resolution ? "Data/Common/CountryFlags1024.png" : "Data/Common/CountryFlags512.png";
}

bool CountryCreateGraphics()
{
  EngTexture& flags = Flags();
  if (flags.IsCreated())
    return true;
  const char* file = CountryGetFlagsFilename();
  if (!file || !*file)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  if (!EngFileExists(file, 0))
  {
    DebugError(ENG_FN, "Flags texture file does not exist <%s>", file);
    return false;
  }
  return flags.LoadFromFile(file, 1, 2, 0);
}

void CountryDestroyGraphics() { Flags().Destroy(); }

EngTexture* CountryGetFlagsTexture() { return &Flags(); }

bool CountryDrawFlag(int number, const _Dimension* rect)
{
  float cell[4];
  EngTexture& flags = Flags();
  // The range test lets 222 through; CountryGetFlagCell is what refuses it.
  if (!rect || number < 0 || number > COUNTRY_UNITED_KINGDOM || !flags.IsCreated() || !CountryGetFlagCell(number, cell))
    return false;
  flags.PositionRatioed(rect);
  flags.DrawPart(cell[0], cell[1], cell[2], cell[3]);
  return true;
}

bool CountryDrawFlagWithAlpha(int number, const _Dimension* rect, float alpha)
{
  // The colour belongs to the shared texture, so it is set even if no flag gets drawn and tints
  // later flags too.
  Flags().SetColour(1, 1, 1, alpha);
  return CountryDrawFlag(number, rect);
}

void CountryResetFlagColour() { Flags().SetColour(1, 1, 1, 1); }

void CountryGetFlagSize(float* width, float* heightChange, float* gap)
{
  if (!width || !heightChange || !gap)
    return;
  *width = 25.0f;
  *heightChange = -4;
  *gap = 5;
}

void CountryDrawFlagRightOfRect(int number, const _Dimension* rect)
{
  if (!rect || number < 0)
    return;
  float width, change, gap;
  CountryGetFlagSize(&width, &change, &gap);
  // A rectangle at x 100, y 50, 200 wide and 30 high gives a flag at x 305, y 52.5, 25 wide and 26
  // high: the lost height is split between top and bottom.
  const _Dimension flag = {rect->x + rect->width + gap, rect->y - change / 2 + 0.5f, width, rect->height + change};
  CountryDrawFlag(number, &flag);
}

void CountryDrawFlagOnRightSideOfButton(int number, const _Dimension* rect, float rightMargin)
{
  if (!rect)
  {
    DebugError(ENG_FN, "No dimension.");
    return;
  }
  if (number < 0)
  {
    DebugInfoTimed(&module.nextComplaint, 2.0, "ERROR: CountryDrawFlagOnRightSideOfButton: Invalid cnum %d.", number);
    return;
  }
  float width, change, gap;
  CountryGetFlagSize(&width, &change, &gap);
  // With x 100, width 200 and a margin of 10 the flag starts at 260 and ends at 285, gap plus
  // margin short of the right end.
  const _Dimension flag = {rect->x + rect->width - width - gap - rightMargin, rect->y - change / 2 + 0.5f, width,
                           rect->height + change};
  CountryDrawFlag(number, &flag);
}
