// EngXfileGL.h - the GL back end of a mesh loaded from a .x file (the front end, EngXfile, derives from
// it and forwards every call while the main back end is selected).
//
// Loading reads the file with our own reader (EngXfileMesh.h), applies the caller's conversion and
// scale once in memory, computes the bounding sphere (and normals when the file has none), loads one
// texture per picture file (materials naming the same file share it; one given its own picture later
// gets a texture of its own) and orders the triangles by material. Drawing sets each material and its texture
// on the device and draws that material's triangles (its subset). The drawn copy is one GL vertex array
// holding three vertices per triangle in subset order, so each subset is one contiguous range; it is
// made at the first draw and again after the device was re-created (loading needs no device).
#pragma once

#include "EngDeviceGL.h"
#include "EngTexture.h"
#include "EngXfileMesh.h"

#include <memory>
#include <vector>

class EngXfile;

// Lets the caller replace the texture file of a material: (mesh, material number, path given to the
// load (may be null), texture name stored in the file, user 1, user 2, user 3) -> the file to load, or
// null for the standard name (path / stored name).
typedef const char* (*EngXfileTextureNameCallback)(EngXfile* owner, int material, const char* path,
                                                   const char* storedName, void* user1, void* user2, void* user3);

// Longest joined mesh file name and material texture name accepted.
constexpr unsigned ENG_XFILE_MAX_NAME = 511;
constexpr unsigned ENG_XFILE_MAX_TEXTURE_NAME = 1023;

// The drawn mesh: the triangles in material order, one subset per material, and its GL copy.
struct _SMeshData
{
  char exists = 0;
  _EngXfileMesh mesh;
  std::vector<_EngXfileSubset> subsets;
  _EngVertexLayout layout = {};
  std::vector<unsigned char> drawn;  // three vertices per triangle, subset order
  std::vector<unsigned> bySize;      // subset numbers, smallest bounding box first
  EngGLVertexArray array;
};

class EngXfileGL
{
public:
  explicit EngXfileGL(EngXfile* owner) : owner(owner) {}
  virtual ~EngXfileGL() { Destroy(); }
  EngXfileGL(const EngXfileGL&) = delete;
  EngXfileGL& operator=(const EngXfileGL&) = delete;

  // path (may be null) joined with "/" to name; see EngXfile::LoadFromFile.
  bool LoadFromFile(const char* path, const char* name, float scaleX, float scaleY, float scaleZ,
                    const _XfileConvert* convert, char alpha, char alphaType, EngXfileTextureNameCallback callback,
                    void* user1, void* user2, void* user3);
  bool IsLoaded() const { return loaded != 0; }
  void Draw();
  // Draws material subset (all when negative) with the state flags described at EngXfile::DrawSubsets.
  // -1 without a device or drawn mesh (the "after" flags still applied), else 0.
  int DrawMeshData_GL(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                      char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut);
  bool DrawSubsets(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                   char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut);
  void ClearDrawStates(char clearTexture, char defaultMaterial);
  unsigned GetNumMaterials() const { return numMaterials; }
  bool GetPartMaterialTexture(int material, EngTexture** out);
  void SetMaterialColour(int material, float red, float green, float blue);
  void SetAllMaterialsColour(float red, float green, float blue);
  void SetMaterialSpecularColour(int material, float red, float green, float blue, float power);
  void SetAllMaterialsSpecularColour(float red, float green, float blue, float power);
  void SetMaterialTransparency(int material, float alpha);
  void SetAllMaterialsTransparency(float alpha);
  bool SetMaterialTextureFromFile(int material, const char* file, char alpha, char alphaType, char onlyReplace);
  void Destroy();

  // ---- Inspection (tools and tests) --------------------------------------------------------------
  void GetBoundingSphere(_Vector3d* centre, float* radius) const;
  // The material as the device receives it; false for a number out of range.
  bool GetMaterial(int material, _EngMaterial* out) const;
  // The mesh in memory after conversion, in material order (null when not loaded).
  const _EngXfileMesh* GetMesh() const { return record.exists ? &record.mesh : nullptr; }
  const std::vector<_EngXfileSubset>& GetSubsets() const { return record.subsets; }
  // Every subset number, ordered by the diagonal of its triangles' bounding box, smallest first (equal
  // sizes in material order). Drawn in this order, the small parts of a shell such as a room (its
  // furniture, pictures and rugs) come before the large surfaces behind them, whose hidden fragments
  // then fail the depth test before they are shaded.
  const std::vector<unsigned>& GetSubsetsBySize() const { return record.bySize; }

private:
  bool LoadMesh_GL(const char* path, const char* joined, float scaleX, float scaleY, float scaleZ,
                   const _XfileConvert* convert, char alpha, char alphaType, EngXfileTextureNameCallback callback,
                   void* user1, void* user2, void* user3, _EngXfileMesh* mesh);
  bool CompleteLoadingOfMesh_GL(_EngXfileMesh* mesh);
  // Loads the material's texture, or shares that of an earlier material in files (the file each
  // material's texture was loaded from, this load's) that named the same file.
  bool LoadMaterialTexture(int material, const char* path, const std::string& stored, char alpha, char alphaType,
                           EngXfileTextureNameCallback callback, void* user1, void* user2, void* user3,
                           std::vector<std::string>* files);
  bool CheckMaterial(int material, const char* caller) const;

  char loaded = 0;
  EngXfile* owner;
  _SMeshData record;
  unsigned numMaterials = 0;
  std::unique_ptr<std::shared_ptr<EngTexture>[]> textures;  // one per material, shared by same files
  std::unique_ptr<_EngMaterial[]> materials;
  _Vector3d sphereCentre = {0, 0, 0};
  float sphereRadius = 0;
};
