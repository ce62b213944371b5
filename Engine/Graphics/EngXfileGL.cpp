// EngXfileGL.cpp - the mesh on the GL device (see EngXfileGL.h).
//
//   1. Loading
//   2. Drawing
//   3. Materials and their textures
//   4. Destroy and inspection
#include "EngXfileGL.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngUtilsGL.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace
{
_EngVertexLayout LayoutOf(const _EngXfileMesh& mesh)
{
  return {mesh.stride, 0, mesh.Offset(ENG_XFVF_NORMAL), mesh.Offset(ENG_XFVF_DIFFUSE), -1, mesh.Offset(ENG_XFVF_TEX1)};
}

// The subsets by the squared diagonal of their triangles' bounding box, smallest first; an empty subset
// counts as size 0.
std::vector<unsigned> SubsetsBySize(const _EngXfileMesh& mesh, const std::vector<_EngXfileSubset>& subsets)
{
  std::vector<float> size(subsets.size(), 0.0f);
  for (size_t s = 0; s < subsets.size(); ++s)
  {
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool any = false;
    const size_t first = size_t(subsets[s].firstTriangle) * 3, end = first + size_t(subsets[s].triangleCount) * 3;
    for (size_t i = first; i < end && i < mesh.indices.size(); ++i)
    {
      const float* p = mesh.Field(mesh.indices[i], ENG_XFVF_XYZ);
      if (!p)
        continue;
      for (int k = 0; k < 3; ++k)
      {
        // The first position found sets both corners of the box. Growing it from the zeros above
        // would stretch the box to the origin for a part that lies away from it.
        low[k] = any ? std::min(low[k], p[k]) : p[k];
        high[k] = any ? std::max(high[k], p[k]) : p[k];
      }
      any = true;
    }
    // The squared length orders the boxes just as the length would, without a square root: a flat
    // 3 by 4 box gives 9 + 16 = 25.
    for (int k = 0; k < 3; ++k)
      size[s] += (high[k] - low[k]) * (high[k] - low[k]);
  }
  std::vector<unsigned> order(subsets.size());
  for (size_t s = 0; s < order.size(); ++s)
    order[s] = unsigned(s);
  std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return size[a] < size[b]; });
  return order;
}
}  // namespace

// ================================================================================================
// 1. Loading
// ================================================================================================
bool EngXfileGL::LoadFromFile(const char* path, const char* name, float scaleX, float scaleY, float scaleZ,
                              const _XfileConvert* convert, char alpha, char alphaType,
                              EngXfileTextureNameCallback callback, void* user1, void* user2, void* user3)
{
  // The name is checked before Destroy, so a null, empty or overlong name leaves the mesh loaded
  // earlier in place. After Destroy, a failure leaves the object empty.
  if (!name)
  {
    DebugError(ENG_FN, "No filename");
    return false;
  }
  const size_t length = strlen(name);
  if (length == 0 || length > ENG_XFILE_MAX_NAME)
  {
    DebugError(ENG_FN, "Invalid filename <%s>", name);
    return false;
  }
  Destroy();
  const std::string joined = path ? std::string(path) + "/" + name : std::string(name);
  // A name of 300 characters passes the first test, but behind a path of 300 and the slash it
  // makes 601, over the limit of 511.
  if (joined.size() > ENG_XFILE_MAX_NAME)
  {
    DebugError(ENG_FN, "Invalid filename <%s>", joined.c_str());
    return false;
  }
  if (!EngFileExists(joined.c_str(), 0))
  {
    DebugError(ENG_FN, "File does not exist <%s>", joined.c_str());
    return false;
  }
  _EngXfileMesh mesh;
  // The bool becomes a GL code so that it can go through the shared error check. On failure
  // Destroy drops the materials and textures that a partly finished load has already stored.
  if (!EngUtilsGL_ErrorCheck(ENG_FN, "LoadMesh_GL",
                             LoadMesh_GL(path, joined.c_str(), scaleX, scaleY, scaleZ, convert, alpha, alphaType,
                                         callback, user1, user2, user3, &mesh)
                               ? ENG_GL_OK
                               : ENG_GL_E_FAIL))
  {
    Destroy();
    return false;
  }
  return CompleteLoadingOfMesh_GL(&mesh);
}

bool EngXfileGL::LoadMesh_GL(const char* path, const char* joined, float scaleX, float scaleY, float scaleZ,
                             const _XfileConvert* convert, char alpha, char alphaType,
                             EngXfileTextureNameCallback callback, void* user1, void* user2, void* user3,
                             _EngXfileMesh* mesh)
{
  EngMatrix rotation;
  EngXfileRotationMatrix(convert, &rotation);
  if (!EngXfileReadFromFile(joined, mesh))
    return false;

  if (materials)
    DebugError(ENG_FN, "mesh m_materials not null");
  numMaterials = unsigned(mesh->materials.size());
  materials.reset(new (std::nothrow) _EngMaterial[numMaterials]());
  if (!materials)
  {
    DebugError(ENG_FN, "Out of memory (m_materials)");
    return false;
  }
  if (textures)
    DebugError(ENG_FN, "mesh m_textures not null");
  textures.reset(new (std::nothrow) std::shared_ptr<EngTexture>[numMaterials]);
  if (!textures)
  {
    DebugError(ENG_FN, "Out of memory (m_textures)");
    return false;
  }
  // An entry stays empty when its material has no picture or the picture failed to load, so a
  // later material does not share it.
  std::vector<std::string> files(numMaterials);
  for (unsigned i = 0; i < numMaterials; ++i)
  {
    const _EngXfileMaterial& from = mesh->materials[i];
    _EngMaterial& m = materials[i];
    m.diffuse = from.faceColour;
    m.ambient = from.faceColour;
    m.specular = {from.specular[0], from.specular[1], from.specular[2], 1.0f};
    m.emissive = {from.emissive[0], from.emissive[1], from.emissive[2], 1.0f};
    m.power = from.power;
    // A material without a picture gets an empty texture object, not null, so drawing and the
    // setters can call IsCreated without a null test. A picture that cannot be loaded does not
    // fail the mesh: the result is not looked at, and the material is drawn untextured.
    if (from.textureName.empty())
      textures[i] = std::make_shared<EngTexture>();
    else
      LoadMaterialTexture(int(i), path, from.textureName, alpha, alphaType, callback, user1, user2, user3, &files);
  }

  if (convert || scaleX != 1.0f || scaleY != 1.0f || scaleZ != 1.0f)
  {
    if (!EngXfileConvertMesh(mesh, rotation, convert, scaleX, scaleY, scaleZ, ENG_FN))
      return false;
  }
  // The sphere is computed after the conversion, so its centre and radius describe the mesh as it
  // is drawn, in its scaled size.
  EngXfileComputeBoundingSphere(*mesh, &sphereCentre, &sphereRadius);
  EngXfileComputeNormals(mesh);
  return true;
}

bool EngXfileGL::LoadMaterialTexture(int material, const char* path, const std::string& stored, char alpha,
                                     char alphaType, EngXfileTextureNameCallback callback, void* user1, void* user2,
                                     void* user3, std::vector<std::string>* files)
{
  // The empty texture goes in first, so each early return below leaves the material with an object
  // that can be asked IsCreated.
  textures[material] = std::make_shared<EngTexture>();
  std::string file;
  // A file name from the callback is used exactly as returned: path is not put before it and the
  // relative path test is not applied. That test is for the name stored in the mesh file.
  const char* replaced = callback ? callback(owner, material, path, stored.c_str(), user1, user2, user3) : nullptr;
  if (replaced)
    file = replaced;
  else if (!EngFileIsRelativePathSafe(stored.c_str()))  // data: it may not name a file outside the folder
  {
    DebugError(ENG_FN, "Unsafe texture name <%s>", stored.c_str());
    return false;
  }
  else
    file = path ? std::string(path) + "/" + stored : stored;
  if (file.size() > ENG_XFILE_MAX_TEXTURE_NAME)
  {
    DebugError(ENG_FN, "Texture name too long <%.64s...>", file.c_str());
    return false;
  }
  // A model often names one picture for several materials (the table's top, sides and legs): one
  // texture serves them all, its image and GL copy held once.
  for (int earlier = 0; earlier < material; ++earlier)
    if ((*files)[size_t(earlier)] == file && textures[earlier]->IsCreated())
    {
      // Sharing raises the pointer's use count above 1, which is how SetMaterialTextureFromFile
      // later knows that it must not change this texture in place. The name is recorded here as
      // well, so a third material can match either entry.
      textures[material] = textures[earlier];
      (*files)[size_t(material)] = file;
      return true;
    }
  if (!textures[material]->LoadFromFileUsingExt(file.c_str(), alpha, alphaType, 3, 0))
  {
    DebugError(ENG_FN, "Could not load texture <%s>", file.c_str());
    return false;
  }
  (*files)[size_t(material)] = file;
  return true;
}

// The classic loader tried three optimisations in turn; ordering by material is all the drawing needs.
bool EngXfileGL::CompleteLoadingOfMesh_GL(_EngXfileMesh* mesh)
{
  // Sorting has to come first: the size order, the drawn copy and the draw ranges all rely on
  // indices in subset order. SubsetsBySize must also run before the move, which takes the contents
  // out of *mesh.
  record.subsets = EngXfileSortByAttribute(mesh);
  record.bySize = SubsetsBySize(*mesh, record.subsets);
  record.mesh = std::move(*mesh);
  record.layout = LayoutOf(record.mesh);
  const _EngXfileMesh& m = record.mesh;
  // The indices are expanded into a plain vertex list, one full vertex per corner: 100 triangles
  // with a stride of 32 take 100 x 3 x 32 = 9600 bytes. A vertex used by several triangles is
  // copied for each of them.
  record.drawn.resize(m.indices.size() * m.stride);
  for (size_t i = 0; i < m.indices.size(); ++i)
    memcpy(&record.drawn[i * m.stride], &m.vertices[size_t(m.indices[i]) * m.stride], m.stride);
  record.array.Release();
  record.exists = 1;
  loaded = 1;
  return true;
}

// ================================================================================================
// 2. Drawing
// ================================================================================================
int EngXfileGL::DrawMeshData_GL(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                                char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut)
{
  // The two state flags carry what is set on the device from call to call: the caller passes in
  // what the previous call handed out, and the steps below update them. Without a ready device or
  // a mesh the drawing is skipped, but the clean-up and the out flags are still handled.
  EngDeviceGL* device = EngDeviceGLGetReady();
  int result = -1;
  if (device && record.exists)
  {
    if (!record.array.Exists() && !record.array.Create(record.layout, unsigned(record.drawn.size())))
      EngUtilsGL_ErrorCheck(ENG_FN, "CreateVertexBuffer", ENG_GL_E_OUTOFMEMORY);
    for (unsigned j = 0; j < numMaterials; ++j)
    {
      if (subset >= 0 && unsigned(subset) != j)
        continue;
      device->SetMaterial(&materials[j]);
      materialIsSet = 1;
      // The device's texture is cleared only when textureIsSet says one is there, which saves
      // calls over a run of untextured materials. A caller that passes 0 while a texture is set
      // leaves it set for them.
      if (textures[j]->IsCreated())
      {
        textures[j]->SetGLDeviceTextureToTexture();
        textureIsSet = 1;
      }
      else if (textureIsSet)
      {
        device->SetNoTexture();
        textureIsSet = 0;
      }
      // Ranges are given in vertices, not triangles: a subset of 5 triangles starting at triangle
      // 20 draws 15 vertices from vertex 60.
      if (j < record.subsets.size() && record.subsets[j].triangleCount)
        record.array.Draw(record.layout, record.drawn.data(), ENG_PRIM_TRIANGLE_LIST,
                          record.subsets[j].firstTriangle * 3, record.subsets[j].triangleCount * 3);
    }
    result = 0;
  }
  // The clean-up asks for the device again through EngDeviceGLGet, since the pointer above can be
  // null when the device is not ready. The flag drops to 0 even if there is no device at all.
  if (materialIsSet && defaultMaterialAfter)
  {
    if (EngDeviceGL* any = EngDeviceGLGet())
      any->SetMaterialToDefault();
    materialIsSet = 0;
  }
  if (textureIsSet && clearTextureAfter)
  {
    if (EngDeviceGL* any = EngDeviceGLGet())
      any->SetNoTexture();
    textureIsSet = 0;
  }
  if (textureIsSetOut)
    *textureIsSetOut = textureIsSet;
  if (materialIsSetOut)
    *materialIsSetOut = materialIsSet;
  return result;
}

void EngXfileGL::Draw()
{
  if (record.exists)
    DrawMeshData_GL(-1, 0, 0, 1, 1, nullptr, nullptr);
}

bool EngXfileGL::DrawSubsets(int subset, char textureIsSet, char materialIsSet, char clearTextureAfter,
                             char defaultMaterialAfter, char* textureIsSetOut, char* materialIsSetOut)
{
  // Without a mesh the out flags are not written, so the caller must keep its own values. With one
  // the result is true even when no device was ready to draw.
  if (!record.exists)
    return false;
  DrawMeshData_GL(subset, textureIsSet, materialIsSet, clearTextureAfter, defaultMaterialAfter, textureIsSetOut,
                  materialIsSetOut);
  return true;
}

void EngXfileGL::ClearDrawStates(char clearTexture, char defaultMaterial)
{
  EngDeviceGL* device = EngDeviceGLGet();
  if (!device)
    return;
  if (clearTexture)
    device->SetNoTexture();
  if (defaultMaterial)
    device->SetMaterialToDefault();
}

// ================================================================================================
// 3. Materials and their textures
// ================================================================================================
bool EngXfileGL::CheckMaterial(int material, const char* caller) const
{
  if (!materials)
  {
    DebugError(caller, "No m_materials");
    return false;
  }
  if (material < 0 || unsigned(material) >= numMaterials)
  {
    DebugError(caller, "Model only has %u m_materials [%d]", numMaterials, material);
    return false;
  }
  return true;
}

bool EngXfileGL::GetPartMaterialTexture(int material, EngTexture** out)
{
  if (!materials)
    return false;
  if (!CheckMaterial(material, ENG_FN) || !textures[material]->IsCreated())
    return false;
  // The pointer is borrowed: the mesh keeps owning the texture and lets go of it in Destroy, which
  // a new load also runs.
  if (out)
    *out = textures[material].get();
  return true;
}

void EngXfileGL::SetMaterialColour(int material, float red, float green, float blue)
{
  if (!CheckMaterial(material, ENG_FN))
    return;
  // Alpha is left alone, so a transparency set earlier survives a colour change.
  _EngMaterial& m = materials[material];
  m.diffuse.red = m.ambient.red = red;
  m.diffuse.green = m.ambient.green = green;
  m.diffuse.blue = m.ambient.blue = blue;
}

void EngXfileGL::SetAllMaterialsColour(float red, float green, float blue)
{
  for (unsigned i = 0; materials && i < numMaterials; ++i)
    SetMaterialColour(int(i), red, green, blue);
}

void EngXfileGL::SetMaterialSpecularColour(int material, float red, float green, float blue, float power)
{
  if (!CheckMaterial(material, ENG_FN))
    return;
  materials[material].specular = {red, green, blue, 1.0f};
  materials[material].power = power;
}

void EngXfileGL::SetAllMaterialsSpecularColour(float red, float green, float blue, float power)
{
  for (unsigned i = 0; materials && i < numMaterials; ++i)
    SetMaterialSpecularColour(int(i), red, green, blue, power);
}

void EngXfileGL::SetMaterialTransparency(int material, float alpha)
{
  if (!CheckMaterial(material, ENG_FN))
    return;
  materials[material].diffuse.alpha = alpha;
  materials[material].ambient.alpha = alpha;
}

void EngXfileGL::SetAllMaterialsTransparency(float alpha)
{
  for (unsigned i = 0; materials && i < numMaterials; ++i)
    SetMaterialTransparency(int(i), alpha);
}

bool EngXfileGL::SetMaterialTextureFromFile(int material, const char* file, char alpha, char alphaType,
                                            char onlyReplace)
{
  // With onlyReplace, a model without materials and a material without a picture both count as
  // done: there is nothing to replace, so the result is true and nothing is logged.
  if (!materials && onlyReplace)
    return true;
  if (!CheckMaterial(material, ENG_FN))
    return false;
  if (onlyReplace && !textures[material]->IsCreated())
    return true;
  // A texture shared with other materials stays theirs: this one gets a texture of its own.
  if (textures[material].use_count() > 1)
    textures[material] = std::make_shared<EngTexture>();
  EngTexture& texture = *textures[material];
  // The old picture goes before the new one is read, so a failed load leaves the material
  // untextured. A null or empty file name stops after this step and serves to remove the picture.
  texture.Destroy();
  if (!file || !file[0])
    return true;
  if (!texture.LoadFromFileUsingExt(file, alpha, alphaType, 3, 0))
  {
    DebugError(ENG_FN, "Could not load texture <%s> for model", file);
    return false;
  }
  return true;
}

// ================================================================================================
// 4. Destroy and inspection
// ================================================================================================
void EngXfileGL::Destroy()
{
  // numMaterials gives the length of textures, so it may be reset only after this loop.
  if (textures)
    for (unsigned i = 0; i < numMaterials; ++i)
      if (textures[i])
        textures[i]->Destroy();
  textures.reset();
  materials.reset();
  record.array.Release();
  record.mesh = _EngXfileMesh();
  record.subsets.clear();
  record.bySize.clear();
  record.drawn.clear();
  record.drawn.shrink_to_fit();
  record.exists = 0;
  loaded = 0;
  numMaterials = 0;
  sphereCentre = {0, 0, 0};
  sphereRadius = 0;
}

void EngXfileGL::GetBoundingSphere(_Vector3d* centre, float* radius) const
{
  if (centre)
    *centre = sphereCentre;
  if (radius)
    *radius = sphereRadius;
}

bool EngXfileGL::GetMaterial(int material, _EngMaterial* out) const
{
  if (!materials || material < 0 || unsigned(material) >= numMaterials || !out)
    return false;
  *out = materials[material];
  return true;
}
