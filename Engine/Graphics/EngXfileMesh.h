// EngXfileMesh.h - a mesh in memory as the .x loader hands it to the drawing code: our reader of the
// text .x format and the operations the loader runs on what it read (conversion, bounding sphere,
// normals, sorting into subsets). Nothing here needs a device, so all of it is tested headless.
//
// What the reader makes of a file (the results the mesh code relies on):
// - every Mesh of the file (at the top level or inside Frames) merged into one mesh, each transformed by
//   the product of its enclosing FrameTransformMatrix values (row-vector matrices, innermost first);
//   the file's coordinates and winding are kept as they stand (left-handed, clockwise front faces);
// - polygons fan-triangulated in file order: (0, 1, 2), (0, 2, 3), ...;
// - with MeshNormals, one vertex per distinct (position, normal) pair: vertex i of a mesh is position i
//   with the normal of its first corner, further pairs follow in order of first use; texture
//   coordinates and colours follow the position;
// - the vertex format: position (+ normal with MeshNormals) (+ colour with MeshVertexColors) (+ one pair
//   of texture coordinates with MeshTextureCoords), in that byte order; meshes merged with different
//   parts get the union, missing parts zero (a missing colour white);
// - MeshMaterialList: one material number per triangle (a list shorter than the faces repeats its last
//   entry); materials of later meshes are appended; a mesh without a list gets one white material;
// - templates, Header, animation, skinning and any other object the game does not use are skipped.
// Refused with one log line naming the file and line: a header other than text .x, truncated text,
// indices or material numbers out of range, counts that disagree with the data that follows, faces of
// fewer than three corners, numbers that are not finite, nesting deeper than 32, no triangles at all.
#pragma once

#include "EngTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// Parts of a vertex (the flexible-vertex-format bits); a vertex always has a position.
constexpr unsigned ENG_XFVF_XYZ = 0x002;      // 3 floats
constexpr unsigned ENG_XFVF_NORMAL = 0x010;   // 3 floats
constexpr unsigned ENG_XFVF_DIFFUSE = 0x040;  // 32-bit colour, alpha, red, green, blue from the top byte down
constexpr unsigned ENG_XFVF_TEX1 = 0x100;     // u, v

// The conversion applied while loading: fields in their classic order, one-byte flags unless stated.
struct _XfileConvert
{
  char negateNormalX, negateNormalY, negateNormalZ;
  char negatePositionX, negatePositionY, negatePositionZ;
  // 0: each vertex turned about z first, then y, then x; any other value x first, then y, then z.
  char rotationOrder;
  float angleX, angleY, angleZ;  // radians
  char swapPositionYZ, swapNormalYZ, swapUV;
  char flipU, flipV;  // u becomes 1 - u; v likewise
  char turnOver;      // reverse every triangle's winding
};

// A material as the file gives it.
struct _EngXfileMaterial
{
  _ColourRGBA faceColour;  // the diffuse colour
  float power;
  float specular[3];  // red, green, blue
  float emissive[3];
  std::string textureName;  // as stored in the file (empty: none)
};

// Triangles of one material after EngXfileSortByAttribute.
struct _EngXfileSubset
{
  unsigned firstTriangle, triangleCount;
};

struct _EngXfileMesh
{
  unsigned fvf = 0;     // ENG_XFVF_* bits
  unsigned stride = 0;  // bytes per vertex (EngXfileVertexSize of fvf)
  std::vector<unsigned char> vertices;
  std::vector<EngUInt32> indices;     // three per triangle
  std::vector<EngUInt32> attributes;  // one material number per triangle
  std::vector<_EngXfileMaterial> materials;

  unsigned VertexCount() const { return stride ? unsigned(vertices.size() / stride) : 0; }
  unsigned TriangleCount() const { return unsigned(indices.size() / 3); }
  // Byte offset of a part within a vertex; -1 when the format lacks it.
  int Offset(unsigned part) const;
  // The floats of a part of vertex i (position, normal or texture coordinates); null when absent.
  float* Field(unsigned vertex, unsigned part);
  const float* Field(unsigned vertex, unsigned part) const;
};

// ---- Reading -------------------------------------------------------------------------------------
// The largest .x file read (the game's meshes are a few hundred kilobytes).
constexpr unsigned ENG_XFILE_MAX_FILE_SIZE = 64u << 20;

// Parses size bytes of a .x file; name only labels the log lines. False (logged, out emptied) on refusal.
bool EngXfileReadFromMemory(const char* bytes, size_t size, const char* name, _EngXfileMesh* out);
// Reads the file through the file layer and parses it.
bool EngXfileReadFromFile(const char* path, _EngXfileMesh* out);

// ---- Operations -----------------------------------------------------------------------------------
// Bytes per vertex of a format (0 for a format without position).
unsigned EngXfileVertexSize(unsigned fvf);
// The rotation of a conversion record (identity for null): each angle that is not 0 multiplies its
// rotation in front of the product so far, taking x, y, z in that order for order 0, else z, y, x; so
// for order 0 a vertex turns about z first.
void EngXfileRotationMatrix(const _XfileConvert* convert, EngMatrix* out);
// Converts every vertex (and with turnOver every triangle) as the loader does: u and v flips, rotation
// of position and normal as points, negations, scale of the position only, then the y/z and u/v swaps.
// Refused ("Unknown FVF [0x%x]- cannot apply scale") unless the format is position + normal (+ one pair
// of texture coordinates), and ("No faces") for a mesh without triangles. Logged under caller.
bool EngXfileConvertMesh(_EngXfileMesh* mesh, const EngMatrix& rotation, const _XfileConvert* convert, float scaleX,
                         float scaleY, float scaleZ, const char* caller);
// Centre = the mean of the vertices, radius = the largest distance from it (0 and 0 without vertices).
void EngXfileComputeBoundingSphere(const _EngXfileMesh& mesh, _Vector3d* centre, float* radius);
// Adds a normal to a format without one: each vertex gets the normalised mean of the unit normals of the
// triangles using it (a face's normal faces the side from which its corners run clockwise).
void EngXfileComputeNormals(_EngXfileMesh* mesh);
// Scales v (three floats) to length 1; a zero vector stays zero.
void EngXfileNormalise(float v[3]);
// Orders the triangles by material number (keeping their order within a material) and returns one
// subset per material; a material without triangles gets an empty subset.
std::vector<_EngXfileSubset> EngXfileSortByAttribute(_EngXfileMesh* mesh);
