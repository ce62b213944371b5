// EngXfile.cpp - the mesh's front end: each call acts only with the main back end selected.
#include "EngXfile.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"

namespace
{
char g_datFilesType = 0;
}  // namespace

EngXfile::~EngXfile() { Destroy(); }

bool EngXfile::LoadFromFile(const char* path, const char* name, float scaleX, float scaleY, float scaleZ,
                            const _XfileConvert* convert, char alpha, char alphaType,
                            EngXfileTextureNameCallback callback, void* user1, void* user2, void* user3, char, char,
                            char)
{
  return EngMainIsMainBackEnd() && EngXfileGL::LoadFromFile(path, name, scaleX, scaleY, scaleZ, convert, alpha, alphaType,
                                                   callback, user1, user2, user3);
}

bool EngXfile::IsLoaded() { return EngMainIsMainBackEnd() && EngXfileGL::IsLoaded(); }

void EngXfile::Draw()
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::Draw();
}

bool EngXfile::DrawSubsets(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                           char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut, int)
{
  return EngMainIsMainBackEnd() && EngXfileGL::DrawSubsets(subset, textureIsSet, materialIsSet, clearTextureAfter,
                                                  defaultMaterialAfter, textureIsSetOut, materialIsSetOut);
}

void EngXfile::ClearDrawStates(char clearTexture, char defaultMaterial)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::ClearDrawStates(clearTexture, defaultMaterial);
}

unsigned EngXfile::GetNumMaterials() { return EngMainIsMainBackEnd() ? EngXfileGL::GetNumMaterials() : 0; }

bool EngXfile::GetPartMaterialTexture(int material, EngTexture** out)
{
  return EngMainIsMainBackEnd() && EngXfileGL::GetPartMaterialTexture(material, out);
}

void EngXfile::SetMaterialColour(int material, float red, float green, float blue)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetMaterialColour(material, red, green, blue);
}

void EngXfile::SetAllMaterialsColour(float red, float green, float blue)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetAllMaterialsColour(red, green, blue);
}

void EngXfile::SetMaterialSpecularColour(int material, float red, float green, float blue, float power)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetMaterialSpecularColour(material, red, green, blue, power);
}

void EngXfile::SetAllMaterialsSpecularColour(float red, float green, float blue, float power)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetAllMaterialsSpecularColour(red, green, blue, power);
}

void EngXfile::SetMaterialTransparency(int material, float alpha)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetMaterialTransparency(material, alpha);
}

void EngXfile::SetAllMaterialsTransparency(float alpha)
{
  if (EngMainIsMainBackEnd())
    EngXfileGL::SetAllMaterialsTransparency(alpha);
}

bool EngXfile::SetMaterialTextureFromFile(int material, const char* file, char alpha, char alphaType,
                                          char onlyReplace)
{
  return EngMainIsMainBackEnd() && EngXfileGL::SetMaterialTextureFromFile(material, file, alpha, alphaType, onlyReplace);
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
