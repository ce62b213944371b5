// EngDeviceSettings.cpp - the choice of device settings (see EngDeviceSettings.h).
#include "EngDeviceSettings.h"

#include "EngResModes.h"

int EngDeviceSamplesForAntiAliasing(int type, int quality, int maxSamples)
{
  int wanted = 0;
  if (type == 1)
    wanted = 2 << (quality < 0 ? 0 : quality > 3 ? 3 : quality);  // quality levels 0..3: 2, 4, 8, 16
  else if (type >= 2 && type <= 16)
    wanted = type;
  if (wanted > maxSamples)
    wanted = maxSamples;
  return wanted >= 2 ? wanted : 0;
}

int EngDeviceSwapIntervalForPresentation(int presentationChoice) { return presentationChoice == 2 ? 0 : 1; }

bool EngDeviceFindValidSettings(_EngDeviceSettings* out, const _EngDeviceSettings* request, int maxSamples,
                                int presentationChoice)
{
  if (!out || !request || request->width <= 0 || request->height <= 0)
    return false;
  _EngDeviceSettings s = *request;
  EngResModes modes;
  if (s.windowed)
  {
    // A window never exceeds the desktop; without a mode list the request stands.
    s.refreshRate = 0;
    if (modes.IsSetup())
    {
      const _EngResMode* desktop = modes.GetWindowedMode();
      if (desktop->width > 0 && s.width > desktop->width)
        s.width = desktop->width;
      if (desktop->height > 0 && s.height > desktop->height)
        s.height = desktop->height;
      if (s.bitsPerPixel <= 0)
        s.bitsPerPixel = desktop->bitsPerPixel;
    }
  }
  else
  {
    int bits = s.bitsPerPixel > 0 ? s.bitsPerPixel : 32, fourth = 0;
    if (!modes.IsSetup() || !modes.GetClosestFullScreenModeToMode(&s.width, &s.height, &bits, &fourth))
      return false;
    s.bitsPerPixel = bits;
  }
  if (s.bitsPerPixel <= 0)
    s.bitsPerPixel = 32;
  // More samples than GL can do are lowered rather than refused: the start-up dialog offers fixed counts.
  s.samples = request->samples > maxSamples ? maxSamples : request->samples;
  if (s.samples < 2)
    s.samples = 0;
  s.swapInterval = EngDeviceSwapIntervalForPresentation(presentationChoice);
  *out = s;
  return true;
}
