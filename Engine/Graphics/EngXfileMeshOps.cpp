// EngXfileMeshOps.cpp - the operations of the mesh loader on a mesh the reader made (EngXfileMesh.cpp):
// conversion, bounding sphere, normals, subsets.
#include "EngXfileMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "EngDebug.h"

// The length test skips the division for a zero vector, which would otherwise turn into NaNs. For
// example (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
void EngXfileNormalise(float v[3])
{
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0.0f)
    for (int i = 0; i < 3; ++i)
      v[i] /= len;
}

// ================================================================================================
// Operations
// ================================================================================================
void EngXfileRotationMatrix(const _XfileConvert* convert, EngMatrix* out)
{
  // Set before the null check, so a caller without a conversion record still gets a usable matrix.
  out->SetIdentity();
  if (!convert)
    return;
  const float x = convert->angleX, y = convert->angleY, z = convert->angleZ;
  EngMatrix r;
  // Each call puts its rotation to the left of the product. With row vectors the leftmost factor
  // acts first, so the last call made below is the first turn a vertex takes.
  auto front = [&](float angle, EngMatrix* (EngMatrix::*set)(float)) {
    if (angle != 0.0f)
      out->MultiplyLeft((r.*set)(angle));
  };
  if (convert->rotationOrder == 0)
  {
    // Builds Z * Y * X, so the calls run in the reverse of the order in which a vertex is turned.
    front(x, &EngMatrix::SetRotationX);
    front(y, &EngMatrix::SetRotationY);
    front(z, &EngMatrix::SetRotationZ);
  }
  else
  {
    front(z, &EngMatrix::SetRotationZ);
    front(y, &EngMatrix::SetRotationY);
    front(x, &EngMatrix::SetRotationX);
  }
}

bool EngXfileConvertMesh(_EngXfileMesh* mesh, const EngMatrix& rotation, const _XfileConvert* convert, float scaleX,
                         float scaleY, float scaleZ, const char* caller)
{
  if (convert && convert->turnOver)
  {
    if (mesh->TriangleCount() == 0)
    {
      DebugError(caller, "No faces");
      return false;
    }
    // Swapping the last two corners turns (0, 1, 2) into (0, 2, 1): the winding reverses while the
    // first corner stays in place.
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
      std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);
  }
  // The format must equal one of these two exactly; a mesh that also carries a colour is refused.
  const unsigned withUV = ENG_XFVF_XYZ | ENG_XFVF_NORMAL | ENG_XFVF_TEX1, plain = ENG_XFVF_XYZ | ENG_XFVF_NORMAL;
  if (mesh->fvf != withUV && mesh->fvf != plain)
  {
    DebugError(caller, "Unknown FVF [0x%x]- cannot apply scale", mesh->fvf);
    return false;
  }
  const bool hasUV = mesh->fvf == withUV;
  const bool scale = scaleX != 1.0f || scaleY != 1.0f || scaleZ != 1.0f;
  const unsigned count = mesh->VertexCount();
  for (unsigned v = 0; v < count; ++v)
  {
    float* p = mesh->Field(v, ENG_XFVF_XYZ);
    float* n = mesh->Field(v, ENG_XFVF_NORMAL);
    float* uv = hasUV ? mesh->Field(v, ENG_XFVF_TEX1) : nullptr;
    if (convert && uv)
    {
      // Flips come before the u/v swap at the end of the loop, so flipU acts on the u stored in
      // the file. With flipU and swapUV, (0.25, 0.5) becomes (0.75, 0.5) and then (0.5, 0.75).
      if (convert->flipU)
        uv[0] = 1.0f - uv[0];
      if (convert->flipV)
        uv[1] = 1.0f - uv[1];
    }
    _Vector3d t;
    rotation.TransformPoint(p[0], p[1], p[2], &t);
    p[0] = t.x, p[1] = t.y, p[2] = t.z;
    // The normal goes through the same point transform as the position, so a translation in the
    // matrix would shift it too. It is not brought back to length 1 afterwards.
    rotation.TransformPoint(n[0], n[1], n[2], &t);
    n[0] = t.x, n[1] = t.y, n[2] = t.z;
    if (convert)
    {
      const char negP[3] = {convert->negatePositionX, convert->negatePositionY, convert->negatePositionZ};
      const char negN[3] = {convert->negateNormalX, convert->negateNormalY, convert->negateNormalZ};
      for (int i = 0; i < 3; ++i)
      {
        if (negP[i])
          p[i] = -p[i];
      }
      for (int i = 0; i < 3; ++i)
      {
        if (negN[i])
          n[i] = -n[i];
      }
    }
    // Negation and scale use the axes as they are before the y/z swap. With negatePositionZ,
    // scaleY 2 and swapPositionYZ, (1, 2, 3) becomes (1, 2, -3), (1, 4, -3) and finally (1, -3,
    // 4).
    if (scale)
    {
      p[0] *= scaleX;
      p[1] *= scaleY;
      p[2] *= scaleZ;
    }
    if (convert)
    {
      if (convert->swapPositionYZ)
        std::swap(p[1], p[2]);
      if (convert->swapNormalYZ)
        std::swap(n[1], n[2]);
      if (uv && convert->swapUV)
        std::swap(uv[0], uv[1]);
    }
  }
  return true;
}

// Two passes, since the distances need the finished centre. The sphere encloses the vertices but
// need not be the smallest: x values 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do.
void EngXfileComputeBoundingSphere(const _EngXfileMesh& mesh, _Vector3d* centre, float* radius)
{
  *centre = {0, 0, 0};
  *radius = 0;
  const unsigned count = mesh.VertexCount();
  if (count == 0)
    return;
  // Summed in double so that rounding does not build up over many vertices.
  double sum[3] = {0, 0, 0};
  for (unsigned v = 0; v < count; ++v)
  {
    const float* p = mesh.Field(v, ENG_XFVF_XYZ);
    for (int i = 0; i < 3; ++i)
      sum[i] += p[i];
  }
  *centre = {float(sum[0] / count), float(sum[1] / count), float(sum[2] / count)};
  float largest = 0;
  for (unsigned v = 0; v < count; ++v)
  {
    const float* p = mesh.Field(v, ENG_XFVF_XYZ);
    const float dx = p[0] - centre->x, dy = p[1] - centre->y, dz = p[2] - centre->z;
    // Compares squared distances, leaving a single square root for the end.
    largest = std::max(largest, dx * dx + dy * dy + dz * dz);
  }
  *radius = std::sqrt(largest);
}

void EngXfileComputeNormals(_EngXfileMesh* mesh)
{
  if (mesh->fvf & ENG_XFVF_NORMAL)
    return;
  // Re-lay the vertices with a normal after the position.
  _EngXfileMesh old = std::move(*mesh);
  // The format and stride must be in place before the Field calls below, which look up vertices in
  // the new layout.
  mesh->fvf = old.fvf | ENG_XFVF_NORMAL;
  mesh->stride = EngXfileVertexSize(mesh->fvf);
  mesh->indices = std::move(old.indices);
  mesh->attributes = std::move(old.attributes);
  mesh->materials = std::move(old.materials);
  const unsigned count = old.VertexCount();
  mesh->vertices.assign(size_t(count) * mesh->stride, 0);
  for (unsigned v = 0; v < count; ++v)
  {
    const unsigned char* from = old.vertices.data() + size_t(v) * old.stride;
    unsigned char* to = mesh->vertices.data() + size_t(v) * mesh->stride;
    memcpy(to, from, 12);
    // The normal fills bytes 12 to 23, so whatever followed the position moves on by 12 bytes. For
    // a position-only format the length is 0.
    memcpy(to + 24, from + 12, old.stride - 12);  // colour and texture coordinates keep their order
  }
  // Sum of the unit normals of the triangles at each vertex, then normalised.
  std::vector<float> sum(size_t(count) * 3, 0.0f);
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
  {
    const float* a = mesh->Field(mesh->indices[t], ENG_XFVF_XYZ);
    const float* b = mesh->Field(mesh->indices[t + 1], ENG_XFVF_XYZ);
    const float* c = mesh->Field(mesh->indices[t + 2], ENG_XFVF_XYZ);
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // Cross product e1 x e2. Corners (0, 0, 0), (0, 1, 0), (1, 0, 0) give (0, 0, -1).
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    // Unit length before summing gives each triangle equal weight whatever its area; a degenerate
    // triangle adds zero.
    EngXfileNormalise(n);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        sum[size_t(mesh->indices[t + k]) * 3 + i] += n[i];
  }
  for (unsigned v = 0; v < count; ++v)
  {
    float* n = mesh->Field(v, ENG_XFVF_NORMAL);
    memcpy(n, &sum[size_t(v) * 3], 12);
    // A vertex no triangle uses has a zero sum and keeps a zero normal.
    EngXfileNormalise(n);
  }
}

// Relies on one attribute per triangle, as indices are moved in groups of three by attribute
// position.
std::vector<_EngXfileSubset> EngXfileSortByAttribute(_EngXfileMesh* mesh)
{
  const size_t materials = mesh->materials.size();
  std::vector<_EngXfileSubset> subsets(materials, _EngXfileSubset{0, 0});
  // A counting sort: stable, and linear in the triangles. Numbers beyond the materials (none come from
  // the reader) are kept at the end, in no subset.
  std::vector<size_t> start(materials + 2, 0);
  // Counts are stored one slot up, so the running sum turns start[m] into the first triangle of
  // material m. Attributes 1, 0, 1 with two materials count to {0, 1, 2, 0} and sum to {0, 1, 3,
  // 3}, giving subsets (0, 1) and (1, 2).
  for (EngUInt32 a : mesh->attributes)
    ++start[std::min<size_t>(a, materials) + 1];
  for (size_t i = 1; i < start.size(); ++i)
    start[i] += start[i - 1];
  // Must run before the placing loop, which advances the start values.
  for (size_t m = 0; m < materials; ++m)
    subsets[m] = {unsigned(start[m]), unsigned(start[m + 1] - start[m])};
  std::vector<EngUInt32> indices(mesh->indices.size()), attributes(mesh->attributes.size());
  for (size_t t = 0; t < mesh->attributes.size(); ++t)
  {
    // Takes the next free place of this material; going through the triangles in order keeps the
    // sort stable.
    const size_t to = start[std::min<size_t>(mesh->attributes[t], materials)]++;
    attributes[to] = mesh->attributes[t];
    memcpy(&indices[to * 3], &mesh->indices[t * 3], 3 * sizeof(EngUInt32));
  }
  mesh->indices = std::move(indices);
  mesh->attributes = std::move(attributes);
  return subsets;
}
