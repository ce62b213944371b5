// EngDeviceSettings.h - the choice of device settings for a requested mode: what a Linux display offers
// of the classic adapter enumeration. There is one adapter and one device kind; what is left to choose
// is the size (windowed: the request within the desktop; full screen: the closest display mode), the
// colour depth, the multisample count (within what GL can do) and the swap interval.
#pragma once

struct _EngDeviceSettings
{
  char windowed;
  int width, height;
  int bitsPerPixel;  // 16 or 32 (24 is kept for a 24-bit mode)
  int refreshRate;   // 0 in a window
  int samples;       // 0: no multisampling; else 2..16 (EngDeviceSamplesForAntiAliasing)
  int swapInterval;  // 0 immediate, 1 waits for the vertical blank
};

// Samples of an anti-aliasing choice of the window (type 0 none, 1 non-maskable with quality levels,
// 2..16 samples), limited to maxSamples (no multisampling when that is below 2).
int EngDeviceSamplesForAntiAliasing(int type, int quality, int maxSamples);

// The swap interval of the window's presentation choice (2 immediate, others wait for the blank).
int EngDeviceSwapIntervalForPresentation(int presentationChoice);

// Valid settings for a request. Full screen: the display mode closest to the request (least width plus
// height difference, same colour depth first; an exact size wins) from the display's modes
// (EngResModes); windowed: the request limited to the desktop. Samples above maxSamples are lowered to
// it. False ("Could not find valid settings"
// is the caller's to log) when a full-screen request finds no mode or the request has no size.
bool EngDeviceFindValidSettings(_EngDeviceSettings* out, const _EngDeviceSettings* request, int maxSamples,
                                int presentationChoice);
