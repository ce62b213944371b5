// MWinDraw.cpp - the toolkit's path to the device, and the recorder that replaces it in logic tests.
#include "MWinDraw.h"

#include "EngDevice.h"
#include "EngMain.h"

namespace
{
MWinDrawRecorder* g_recorder = nullptr;
}  // namespace

void MWinSetDrawRecorder(MWinDrawRecorder* recorder) { g_recorder = recorder; }
MWinDrawRecorder* MWinGetDrawRecorder() { return g_recorder; }

EngDevice* MWinGetDrawDevice()
{
  // An installed recorder hides the device, so code that asks for the device through here gets
  // null while recording.
  if (g_recorder || EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return nullptr;
  EngDevice* device = EngDeviceGetCurrent();
  return device && device->IsCreated() ? device : nullptr;
}

bool MWinCanDraw() { return g_recorder || MWinGetDrawDevice(); }

bool MWinCropOn(const _Dimension& rect)
{
  if (g_recorder)
  {
    g_recorder->Crop(&rect);
    return true;
  }
  EngDevice* device = MWinGetDrawDevice();
  if (!device)
    return false;
  return device->IsViewportFullScreen() ? device->TurnOnCropFullScreen(&rect) : device->TurnOnCrop(&rect);
}

void MWinCropOff()
{
  if (g_recorder)
    g_recorder->Crop(nullptr);
  else if (EngDevice* device = MWinGetDrawDevice(); device && device->IsCropOn())
    device->TurnOffCrop();
}

void MWinDim(float amount)
{
  if (g_recorder)
    g_recorder->Dim(amount);
  else if (EngDevice* device = MWinGetDrawDevice())
    device->DimScreen(amount);
}

// The device is kept for the destructor, so the restore goes to the same one even if a recorder is
// installed meanwhile. With no device, both do nothing.
MWinDrawState::MWinDrawState() : device(MWinGetDrawDevice())
{
  if (!device)
    return;
  begunHere = device->BeginRenderingIfNotStarted();
  // Must be read before EnableBlendingType(0), or the destructor would put back the interface's
  // own blending.
  device->GetBlendingState(&blendOn, &blendSource, &blendDestination);
  zWasOn = device->TurnOffZBufferIfOn();
  prepared2D = device->PrepareFor2DIfNotPrepared(true);
  device->EnableBlendingType(0);
}

MWinDrawState::~MWinDrawState()
{
  if (!device)
    return;
  device->SetAlphaBlending(blendOn != 0, blendSource, blendDestination);
  // Each flag records whether the constructor made that change, so a nested MWinDrawState leaves
  // 2-D mode and rendering on for the outer one, which undoes them when it ends.
  if (prepared2D)
    device->RestoreAfter2D();
  if (zWasOn)
    device->TurnOnZBuffer();
  if (begunHere)
    device->EndRendering();
}
