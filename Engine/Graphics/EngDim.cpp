// EngDim.cpp - screen dimming: one black, semi-transparent quad over the whole frame, drawn on request
// (EngDevice::DimScreen) or each frame while a persistent dimming is on (StartDim / RedoDimScreen).
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngMain.h"
#include "EngVertexBufferGL.h"

namespace
{
// The quad lives for the whole process; its buffer is made on first use and goes with the device.
EngVertexBufferGL g_dimQuad("Dim");
char g_dimCreated = 0;
char g_dimOn = 0;
float g_dimLevel = 1.0f;  // the share of the picture that stays visible

}  // namespace

char EngDimCreateVertexBuffer_GL()
{
  if (g_dimCreated)
    return 1;
  if (!g_dimQuad.Create(EVBT_POS_COL_2D, nullptr))
  {
    DebugError(ENG_FN, "Could not create VB");
    return 0;
  }
  g_dimCreated = 1;
  return 1;
}

// Dimming off and the quad released (the device's release calls it too).
void EngDimEnd_GL()
{
  g_dimOn = 0;
  g_dimQuad.Destroy();
  g_dimCreated = 0;
}

void EngDevice::DimScreen(float amount)
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!EngMainIsMainBackEnd() || !EngDeviceGetCurrent() || !device)
    return;
  EngDimCreateVertexBuffer_GL();
  // The frame follows the window's size: the quad is fitted again (nothing is written when unchanged).
  g_dimQuad.SetPositionsRatioed(0, 0, 640, 480);
  amount = amount < 0.0f ? 0.0f : amount > 1.0f ? 1.0f : amount;
  g_dimQuad.SetColour(0, 0, 0, amount);
  // The caller's blending comes back as it was; the single saved slot stays free for the caller.
  char on = 0;
  int source = 0, destination = 0;
  device->GetBlendingState(&on, &source, &destination);
  device->EnableBlendingType(0);
  g_dimQuad.Draw();
  device->SetAlphaBlending(on != 0, source, destination);
}

void EngDevice::StartDim(float level)
{
  if (!EngMainIsMainBackEnd())
    return;
  g_dimOn = 1;
  g_dimLevel = level;
}

void EngDevice::RedoDimScreen()
{
  if (EngMainIsMainBackEnd() && g_dimOn)
    DimScreen(1.0f - g_dimLevel);
}

void EngDevice::EndDim()
{
  if (EngMainIsMainBackEnd())
    EngDimEnd_GL();
}

bool EngDevice::IsDimOn() { return EngMainIsMainBackEnd() && g_dimOn; }
