// EngXfile.h - a mesh loaded from a DirectX .x file (text format) and drawn material by material.
//
// On loading the mesh can be converted (rotated, axes negated or swapped, texture coordinates flipped or
// swapped, triangles turned over) and scaled into the game's coordinates; each material gets one texture
// whose file a callback may replace; normals are computed when the file has none, and the bounding
// sphere is kept. The game draws a mesh whole or by subsets (one per material) and changes colours,
// specular colour and transparency of its materials at run time.
//
// Every call acts only while the main back end is selected (device type 1) and otherwise does nothing
// and answers false, 0 or null. Loading itself needs no device (the drawn copy is made at the first
// draw), so meshes load in tests without a window. See EngXfileMesh.h for what the reader accepts.
#pragma once

#include "EngXfileGL.h"

class EngXfile : public EngXfileGL
{
public:
  // Empty, not loaded; the owner handed to the texture-name callback is this mesh.
  EngXfile() : EngXfileGL(this) {}
  ~EngXfile() override;

  // Loads path/name (or name alone without a path; at most 511 characters): "No filename", "Invalid
  // filename <%s>", "File does not exist <%s>" or the reader's refusal, each false and not loaded.
  // With a conversion record or a scale other than 1 the vertices are converted (format position,
  // normal and optionally one pair of texture coordinates only). alpha and alphaType go to every
  // material texture (EngTexture::LoadFromFileUsingExt). The last three flags are not used.
  bool LoadFromFile(const char* path, const char* name, float scaleX, float scaleY, float scaleZ,
                    const _XfileConvert* convert, char alpha, char alphaType, EngXfileTextureNameCallback callback,
                    void* user1, void* user2, void* user3, char unused1 = 0, char unused2 = 0, char unused3 = 0);
  bool IsLoaded();
  // Every subset with its material and texture; afterwards no texture and the default material.
  void Draw();
  // Draws one subset (all when negative; none for a number beyond the materials). textureIsSet and
  // materialIsSet say what the caller has left on the device, so consecutive draws skip resetting it;
  // the "after" flags clear the texture / set the default material when set; the outputs (may be null)
  // receive the flags as they end. False without a loaded mesh.
  bool DrawSubsets(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                   char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut, int unused = 0);
  // With a device object: empties texture stage 0 and/or sets the default material.
  void ClearDrawStates(char clearTexture, char defaultMaterial);
  unsigned GetNumMaterials();
  // The texture of a material when it has one (out receives it).
  bool GetPartMaterialTexture(int material, EngTexture** out);
  // Diffuse and ambient red, green, blue; alphas stay.
  void SetMaterialColour(int material, float red, float green, float blue);
  void SetAllMaterialsColour(float red, float green, float blue);
  // Specular (red, green, blue, 1) and power.
  void SetMaterialSpecularColour(int material, float red, float green, float blue, float power);
  void SetAllMaterialsSpecularColour(float red, float green, float blue, float power);
  // Diffuse and ambient alpha.
  void SetMaterialTransparency(int material, float alpha);
  void SetAllMaterialsTransparency(float alpha);
  // Replaces a material's texture with a file (null or empty: none). With onlyReplace, a material
  // without a texture keeps none and the call succeeds.
  bool SetMaterialTextureFromFile(int material, const char* file, char alpha, char alphaType, char onlyReplace);
  // Textures, materials and mesh released; not loaded.
  void Destroy();
};

// The kind (1 bmp, 2 tga, 3 jpg, 4 png) of mesh texture files named "*.dat"; another value logs
// "Invalid type" and changes nothing. Kept for the game's set-up; every kind loads alike (the image
// kind is read from the file's content).
void EngXfileDatFilesHaveType(char kind);
char EngXfileGetDatFilesType();
// EngDevice::TurnOnCropFullScreen on the current device (640 by 480 units); false without one or for a
// null rectangle.
bool EngTurnOnCropRatioed(float x, float y, float width, float height);
bool EngTurnOnCropRatioed(const _Dimension* rect);
