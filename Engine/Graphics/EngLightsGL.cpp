// EngLightsGL.cpp - the light system's state and how it reaches the device (see EngLights.h).
#include "EngLights.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngUtilsGL.h"

#include <cmath>

namespace
{
// The largest range a light can have: the square root of the largest float.
constexpr float kLargestRange = 1.8446743e19f;

// Holds each light twice: the values as the game gave them (dir..., point) and the device records
// built from those (directional, pointLight). Setters change the first kind, so a call made
// without a device is kept, and the records are built again from them whenever a light system is
// set up.
struct LightState
{
  char system = 0;
  // Kept equal to system (0, 1 or 2); the two are set together, and the loops over point lights
  // rely on it.
  int pointLightsInUse = 0;
  float dirDiffuse[4] = {0.8f, 0.8f, 0.8f, 0.0f};
  float dirAmbient[4] = {0, 0, 0, 0};
  float dirSpecular[4] = {0, 0, 0, 0};
  float dirDirection[3] = {0.0f, 1.0f, 5.0f};
  _EngLight directional = {};
  _EngLightsPointInfo point[2] = {};
  _EngLight pointLight[2] = {};
  // A dim grey until the game sets its own.
  EngUInt32 ambient = 0x00404040;
} g_lights;

_ColourRGBA Colour(const float* c) { return {c[0], c[1], c[2], c[3]}; }

// Writes four floats, so out must have room for them; the three-float direction is therefore
// assigned element by element instead. Colours set through here without d get alpha 0.
void Set(float* out, float a, float b, float c, float d = 0.0f)
{
  out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

void BuildDirectional()
{
  _EngLight& l = g_lights.directional;
  l = {};
  l.type = ENG_LIGHT_DIRECTIONAL;
  l.diffuse = Colour(g_lights.dirDiffuse);
  l.specular = Colour(g_lights.dirSpecular);
  l.ambient = Colour(g_lights.dirAmbient);
  const float* d = g_lights.dirDirection;
  float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero vector is passed on as it is, since dividing by its length would give NaN. The default
  // (0, 1, 5) has length 5.099 and becomes (0, 0.196, 0.981).
  l.direction = len > 0.0f ? _Vector3d{d[0] / len, d[1] / len, d[2] / len} : _Vector3d{d[0], d[1], d[2]};
}

}  // namespace

// Rebuilds the device light of description index.
static void EngLightsUpdatePointLightFromInfo_GL(int index)
{
  if (index < 0 || index > 1)
  {
    DebugError(ENG_FN, "Invalid parameter");
    return;
  }
  const _EngLightsPointInfo& info = g_lights.point[index];
  _EngLight& l = g_lights.pointLight[index];
  // Cleared first so that the falloff and cone angles of an earlier spot light do not stay behind
  // when the description now asks for a plain point light.
  l = {};
  l.type = info.spot ? ENG_LIGHT_SPOT : ENG_LIGHT_POINT;
  l.diffuse = Colour(info.diffuse);
  l.specular = Colour(info.specular);
  l.ambient = Colour(info.ambient);
  l.position = {info.x, info.y, info.z};
  // Only exactly -1 is replaced; another value, negative or not, goes through unchanged.
  l.range = info.range == -1.0f ? kLargestRange : info.range;
  l.attenuation0 = info.attenuation0;
  l.attenuation1 = info.attenuation1;
  l.attenuation2 = info.attenuation2;
  if (info.spot)
  {
    l.falloff = 1.0f;
    l.phi = info.outerCone;
    l.theta = info.innerCone;
  }
}

// A device call's result logged as the device's result check does (call name and its text).
static bool Sent(const char* function, const char* call, bool ok)
{
  return EngUtilsGL_ErrorCheck(function, call, ok ? unsigned(ENG_GL_OK) : unsigned(ENG_GL_ERR_INVALIDCALL));
}

// Point lights reach the device with z negated: the game gives their positions negated for the classic
// device, whose world it mirrors. Every road that sends a point light sends it the same way.
static bool SendPoint(EngDeviceGL* device, int index)
{
  // The sign is changed on a copy. Negating the stored record would flip z back on every second
  // send: a stored z of 10 must reach the device as -10 each time.
  _EngLight l = g_lights.pointLight[index];
  l.position.z = -l.position.z;
  return device->SetLight(index, &l);
}

// Shares device light 0 with the first point light, so SetLight overwrites whatever was there.
// Light 1 is switched off because it may still be on from the dual point system. The first failed
// call ends the setup.
static void EngLightsSetupDirectionalLight_GL(EngDeviceGL* device)
{
  BuildDirectional();
  if (!Sent(ENG_FN, "SetLight", device->SetLight(0, &g_lights.directional)))
    return;
  if (!Sent(ENG_FN, "LightEnable", device->LightEnable(0, true)) ||
      !Sent(ENG_FN, "LightEnable", device->LightEnable(1, false)))
    return;
  g_lights.system = 0;
}

static void EngLightsSetupPointLights_GL(EngDeviceGL* device)
{
  // Switches off the lights above the count: with one light in use this is light 1, with two the
  // loop does nothing.
  for (int i = g_lights.pointLightsInUse; i <= 1; ++i)
    device->LightEnable(i, false);
  for (int i = 0; i < g_lights.pointLightsInUse; ++i)
  {
    // Built again here because EngLightsSetDefaults_GL changes only the descriptions, which leaves
    // the device records behind them until this point.
    EngLightsUpdatePointLightFromInfo_GL(i);
    Sent(ENG_FN, "SetLight", SendPoint(device, i));
    Sent(ENG_FN, "LightEnable", device->LightEnable(i, true));
  }
  g_lights.system = g_lights.pointLightsInUse == 1 ? 1 : 2;
}

// Sends only while system 0 is in force, as device light 0 otherwise belongs to a point light.
// Values set meanwhile are not lost: they stay in the state and go out when the directional system
// is selected.
static void EngLightsUpdateDirectionalLight_GL()
{
  BuildDirectional();
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device)
    return;
  if (g_lights.system != 0)
  {
    DebugError(ENG_FN, "Directional Light System not setup");
    return;
  }
  Sent(ENG_FN, "SetLight", device->SetLight(0, &g_lights.directional));
}

char EngLightsGetLightSystem() { return g_lights.system; }
EngUInt32 EngLightsGetAmbientColour() { return g_lights.ambient; }

// Touches the state only; a device goes on using its earlier lights until
// EngLightsSetLightSystem_GL is called. The ambient colour is not reset.
void EngLightsSetDefaults_GL()
{
  g_lights.system = 0;
  g_lights.pointLightsInUse = 0;
  Set(g_lights.dirDiffuse, 0.8f, 0.8f, 0.8f);
  Set(g_lights.dirAmbient, 0, 0, 0);
  Set(g_lights.dirSpecular, 0, 0, 0);
  g_lights.dirDirection[0] = 0.0f, g_lights.dirDirection[1] = 1.0f, g_lights.dirDirection[2] = 5.0f;
  for (int i = 0; i < 2; ++i)
  {
    // The spot flag and cone angles are left as they are.
    _EngLightsPointInfo& p = g_lights.point[i];
    p.x = -10.0f * float(i), p.y = 10.0f, p.z = 10.0f;
    Set(p.diffuse, 0.8f, 0.8f, 0.8f);
    Set(p.ambient, 0, 0, 0);
    Set(p.specular, 0, 0, 0);
    p.attenuation0 = 1.0f, p.attenuation1 = 0.0f, p.attenuation2 = 0.0f;
    p.range = -1.0f;
  }
}

void EngLightsSetLightSystem_GL(int system)
{
  if (system < 0 || system > 2)
  {
    DebugError(ENG_FN, "Unknown light sytem (%d)", system);
    return;
  }
  // Stored before the device is looked up, so a choice made without one is remembered and reported
  // by EngLightsGetLightSystem, though it must be set again to reach a device made later.
  g_lights.system = char(system);
  g_lights.pointLightsInUse = system;
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device)
    return;
  if (system == 0)
    EngLightsSetupDirectionalLight_GL(device);
  else
    EngLightsSetupPointLights_GL(device);
  device->SetAmbient(g_lights.ambient);
}

void EngLightsSetDirectionalLightDirection_GL(float x, float y, float z)
{
  g_lights.dirDirection[0] = x, g_lights.dirDirection[1] = y, g_lights.dirDirection[2] = z;
  EngLightsUpdateDirectionalLight_GL();
}

void EngLightsSetDirectionalLightColours_GL(float dr, float dg, float db, float ar, float ag, float ab)
{
  Set(g_lights.dirDiffuse, dr, dg, db);
  Set(g_lights.dirAmbient, ar, ag, ab);
  EngLightsUpdateDirectionalLight_GL();
}

void EngLightsSetDirectionalLightSpecular_GL(float red, float green, float blue)
{
  Set(g_lights.dirSpecular, red, green, blue);
  EngLightsUpdateDirectionalLight_GL();
}

void EngLightsSetAmbientColour_GL(float red, float green, float blue)
{
  // Because channels are truncated, a grey of 0.25 (63.75) is stored as 0x003F3F3F, one step below
  // the starting 0x00404040.
  g_lights.ambient = EngDeviceGLPackColour(red, green, blue, 0.0f);
  if (EngDeviceGL* device = EngDeviceGLGetReady())
    device->SetAmbient(g_lights.ambient);
}

// Sends the records as last built and does not read the descriptions, so a changed description
// must go through EngLightsUpdatePointLightFromInfo_GL first. It does not switch lights on; that
// is done when the system is set up.
void EngLightsUpdatePointLight_GL(int index)
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device)
    return;
  // Slot 1 may be described while one light is in use: the description is stored, this message is
  // logged, and the light is sent once the dual system is selected.
  if (g_lights.system == 1 && index > 0)
  {
    DebugError(ENG_FN, "Dual Point Light System not setup");
    return;
  }
  if (g_lights.system != 1 && g_lights.system != 2)
  {
    DebugError(ENG_FN, "Point Light System not setup");
    return;
  }
  for (int i = 0; i < g_lights.pointLightsInUse; ++i)
    if (index == -1 || index == i)
      Sent(ENG_FN, "SetLight", SendPoint(device, i));
  // Reached by indices that matched nothing in the loop, such as -2, or 2 with both lights in use.
  if (index != -1 && (index < 0 || index >= g_lights.pointLightsInUse))
    DebugError(ENG_FN, "Bad Point light <%d>", index);
}

void EngLightsSetPointLightAttributesEx_GL(int index, const _EngLightsPointInfo* info)
{
  if (!info)
    return;
  if (index < 0 || index > 1)
  {
    DebugError(ENG_FN, "Invalid parameter");
    return;
  }
  // The order matters: copy, build, then send. The description holds no pointers, so the caller
  // may reuse or free it afterwards.
  g_lights.point[index] = *info;
  EngLightsUpdatePointLightFromInfo_GL(index);
  EngLightsUpdatePointLight_GL(index);
}
