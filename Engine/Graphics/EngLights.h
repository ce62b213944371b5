// EngLights.h - the scene's light system: one directional light, one point light or two point lights,
// plus a global ambient colour. The state lives for the whole process and survives a new device; the
// game sets the light system again after one, which sends the lights and the ambient colour.
//
// Front-end calls act only while the main back end is selected (device type 1); they always update the
// state and send it when a device exists. The *_GL functions are their back end.
#pragma once

#include "EngTypes.h"

// A point-light description filled by the caller. Colours 0..1; range -1 means the largest range.
struct _EngLightsPointInfo
{
  float x, y, z;
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float attenuation0, attenuation1, attenuation2;
  float range;
  char spot;
  float outerCone, innerCone;  // radians
};

// Light system 0 (directional), diffuse 0.8 grey, no ambient or specular, direction (0, 1, 5); point
// description i at (-10 i, 10, 10), diffuse 0.8 grey, attenuation (1, 0, 0), range -1. Nothing is sent.
void EngLightsSetDefaults();
void EngLightsSetDirectionalLightSystem();
void EngLightsSetPointLightSystem();
void EngLightsSetDualPointLightSystem();
// Direction of travel of the light (normalised when sent).
void EngLightsSetDirectionalLightDirection(float x, float y, float z);
void EngLightsSetDirectionalLightColours(float diffuseRed, float diffuseGreen, float diffuseBlue, float ambientRed,
                                         float ambientGreen, float ambientBlue);
void EngLightsSetDirectionalLightSpecular(float red, float green, float blue);
void EngLightsSetAmbientColour(float red, float green, float blue);
void EngLightsSetAmbientLevel(float grey);
// Fill a caller's description (colour alphas 0); each returns info (null for null; unfilled with another
// back end).
_EngLightsPointInfo* EngLightsSetInfoPosition(_EngLightsPointInfo* info, float x, float y, float z);
_EngLightsPointInfo* EngLightsSetInfoColours(_EngLightsPointInfo* info, float diffuseRed, float diffuseGreen,
                                             float diffuseBlue, float ambientRed, float ambientGreen,
                                             float ambientBlue);
_EngLightsPointInfo* EngLightsSetInfoSpecular(_EngLightsPointInfo* info, float red, float green, float blue);
_EngLightsPointInfo* EngLightsSetInfoAttenuation(_EngLightsPointInfo* info, float a0, float a1, float a2);
// Copies the description into slot index (0 or 1) and updates that light.
void EngLightsSetPointLightAttributesEx(int index, const _EngLightsPointInfo* info);

// The light system in force (0, 1 or 2) and the ambient colour (0x00RRGGBB).
char EngLightsGetLightSystem();
EngUInt32 EngLightsGetAmbientColour();

// ---- Back end (it keeps the state) ----------------------------------------------------------------
void EngLightsSetDefaults_GL();
void EngLightsSetLightSystem_GL(int system);
void EngLightsSetDirectionalLightDirection_GL(float x, float y, float z);
void EngLightsSetDirectionalLightColours_GL(float dr, float dg, float db, float ar, float ag, float ab);
void EngLightsSetDirectionalLightSpecular_GL(float red, float green, float blue);
// Each channel times 255, truncated (clamped to 0..1 first), in the low three bytes; alpha 0.
void EngLightsSetAmbientColour_GL(float red, float green, float blue);
void EngLightsSetPointLightAttributesEx_GL(int index, const _EngLightsPointInfo* info);
// Sends point light index (-1: every light in use).
void EngLightsUpdatePointLight_GL(int index);
