// EngXfile.cpp - the mesh's front end: each call acts only with the main back end selected.
#include "EngXfile.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"

namespace
{
bool MainBackEnd() { return EngMainGetDeviceType() == ENG_DEVICE_MAIN; }

char g_datFilesType = 0;
}  // namespace

EngXfile::~EngXfile() { Destroy(); }

bool EngXfile::LoadFromFile(const char* path, const char* name, float scaleX, float scaleY, float scaleZ,
                            const _XfileConvert* convert, char alpha, char alphaType,
                            EngXfileTextureNameCallback callback, void* user1, void* user2, void* user3, char, char,
                            char)
{
  return MainBackEnd() && EngXfileGL::LoadFromFile(path, name, scaleX, scaleY, scaleZ, convert, alpha, alphaType,
                                                   callback, user1, user2, user3);
}

bool EngXfile::IsLoaded() { return MainBackEnd() && EngXfileGL::IsLoaded(); }

void EngXfile::Draw()
{
  if (MainBackEnd())
    EngXfileGL::Draw();
}

bool EngXfile::DrawSubsets(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                           char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut, int)
{
  return MainBackEnd() && EngXfileGL::DrawSubsets(subset, textureIsSet, materialIsSet, clearTextureAfter,
                                                  defaultMaterialAfter, textureIsSetOut, materialIsSetOut);
}

void EngXfile::ClearDrawStates(char clearTexture, char defaultMaterial)
{
  if (MainBackEnd())
    EngXfileGL::ClearDrawStates(clearTexture, defaultMaterial);
}

unsigned EngXfile::GetNumMaterials() { return MainBackEnd() ? EngXfileGL::GetNumMaterials() : 0; }

bool EngXfile::GetPartMaterialTexture(int material, EngTexture** out)
{
  return MainBackEnd() && EngXfileGL::GetPartMaterialTexture(material, out);
}

void EngXfile::SetMaterialColour(int material, float red, float green, float blue)
{
  if (MainBackEnd())
    EngXfileGL::SetMaterialColour(material, red, green, blue);
}

void EngXfile::SetAllMaterialsColour(float red, float green, float blue)
{
  if (MainBackEnd())
    EngXfileGL::SetAllMaterialsColour(red, green, blue);
}

void EngXfile::SetMaterialSpecularColour(int material, float red, float green, float blue, float power)
{
  if (MainBackEnd())
    EngXfileGL::SetMaterialSpecularColour(material, red, green, blue, power);
}

void EngXfile::SetAllMaterialsSpecularColour(float red, float green, float blue, float power)
{
  if (MainBackEnd())
    EngXfileGL::SetAllMaterialsSpecularColour(red, green, blue, power);
}

void EngXfile::SetMaterialTransparency(int material, float alpha)
{
  if (MainBackEnd())
    EngXfileGL::SetMaterialTransparency(material, alpha);
}

void EngXfile::SetAllMaterialsTransparency(float alpha)
{
  if (MainBackEnd())
    EngXfileGL::SetAllMaterialsTransparency(alpha);
}

bool EngXfile::SetMaterialTextureFromFile(int material, const char* file, char alpha, char alphaType,
                                          char onlyReplace)
{
  return MainBackEnd() && EngXfileGL::SetMaterialTextureFromFile(material, file, alpha, alphaType, onlyReplace);
}

void EngXfile::Destroy()
{
  // Whatever the device type: memory is given back in every case.
  EngXfileGL::Destroy();
}

void EngXfileDatFilesHaveType(char kind)
{
  if (kind < 1 || kind > 4)
  {
    DebugError(ENG_FN, "Invalid type");
    return;
  }
  g_datFilesType = kind;
}

char EngXfileGetDatFilesType() { return g_datFilesType; }

bool EngTurnOnCropRatioed(float x, float y, float width, float height)
{
  EngDevice* device = EngDeviceGetCurrent();
  return device && device->TurnOnCropFullScreen(x, y, width, height);
}

bool EngTurnOnCropRatioed(const _Dimension* rect)
{
  return rect && EngTurnOnCropRatioed(rect->x, rect->y, rect->width, rect->height);
}
