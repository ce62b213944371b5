// EngLights.cpp - the light system's front end: each call acts only with the main back end selected.
#include "EngLights.h"

#include "EngMain.h"

namespace
{
// Passes light settings on to the matching _GL functions and fills point-light records owned by
// the caller. Directional, ambient and light-system calls go straight through; a point light is
// first built in an _EngLightsPointInfo by the SetInfo calls, then handed over with its index by
// EngLightsSetPointLightAttributesEx. The device type is asked for again on each call, and a
// setting made under another device is dropped, not replayed later.
bool MainBackEnd() { return EngMainGetDeviceType() == ENG_DEVICE_MAIN; }

// out needs room for four floats; the fourth is overwritten with 0.
void SetColour(float* out, float red, float green, float blue)
{
  out[0] = red, out[1] = green, out[2] = blue, out[3] = 0.0f;
}
}  // namespace

void EngLightsSetDefaults()
{
  if (MainBackEnd())
    EngLightsSetDefaults_GL();
}

void EngLightsSetDirectionalLightSystem()
{
  if (MainBackEnd())
    EngLightsSetLightSystem_GL(0);
}

void EngLightsSetPointLightSystem()
{
  if (MainBackEnd())
    EngLightsSetLightSystem_GL(1);
}

void EngLightsSetDualPointLightSystem()
{
  if (MainBackEnd())
    EngLightsSetLightSystem_GL(2);
}

void EngLightsSetDirectionalLightDirection(float x, float y, float z)
{
  if (MainBackEnd())
    EngLightsSetDirectionalLightDirection_GL(x, y, z);
}

void EngLightsSetDirectionalLightColours(float dr, float dg, float db, float ar, float ag, float ab)
{
  if (MainBackEnd())
    EngLightsSetDirectionalLightColours_GL(dr, dg, db, ar, ag, ab);
}

void EngLightsSetDirectionalLightSpecular(float red, float green, float blue)
{
  if (MainBackEnd())
    EngLightsSetDirectionalLightSpecular_GL(red, green, blue);
}

void EngLightsSetAmbientColour(float red, float green, float blue)
{
  if (MainBackEnd())
    EngLightsSetAmbientColour_GL(red, green, blue);
}

// The back end check is the one in EngLightsSetAmbientColour; 0.5 gives (0.5, 0.5, 0.5).
void EngLightsSetAmbientLevel(float grey) { EngLightsSetAmbientColour(grey, grey, grey); }

_EngLightsPointInfo* EngLightsSetInfoPosition(_EngLightsPointInfo* info, float x, float y, float z)
{
  // The commas keep all three writes under the if; as separate statements, the last two would run
  // on a null info.
  if (info && MainBackEnd())
    info->x = x, info->y = y, info->z = z;
  return info;
}

_EngLightsPointInfo* EngLightsSetInfoColours(_EngLightsPointInfo* info, float dr, float dg, float db, float ar,
                                             float ag, float ab)
{
  if (info && MainBackEnd())
  {
    SetColour(info->diffuse, dr, dg, db);
    SetColour(info->ambient, ar, ag, ab);
  }
  return info;
}

_EngLightsPointInfo* EngLightsSetInfoSpecular(_EngLightsPointInfo* info, float red, float green, float blue)
{
  if (info && MainBackEnd())
    SetColour(info->specular, red, green, blue);
  return info;
}

// Touches the attenuation fields alone, so the SetInfo calls can come in any order.
_EngLightsPointInfo* EngLightsSetInfoAttenuation(_EngLightsPointInfo* info, float a0, float a1, float a2)
{
  if (info && MainBackEnd())
    info->attenuation0 = a0, info->attenuation1 = a1, info->attenuation2 = a2;
  return info;
}

void EngLightsSetPointLightAttributesEx(int index, const _EngLightsPointInfo* info)
{
  if (MainBackEnd())
    EngLightsSetPointLightAttributesEx_GL(index, info);
}
