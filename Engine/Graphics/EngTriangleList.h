// EngTriangleList.h - a fixed number of independent triangles (three vertices each, none shared) in one
// vertex buffer, with an optional texture: the toolkit's shapes, the ball's trail and the aim guide.
//
// Every call acts only while the main back end is selected (device type 1) and otherwise does nothing and
// answers 0. Triangle i is vertices 3i, 3i + 1, 3i + 2. Drawing: DrawAll, or StartDrawing, any number of
// Draw runs, then AfterDrawing; transforms, render states and blending are the caller's.
#pragma once

#include "EngDeviceGL.h"
#include "EngTypes.h"

#include <vector>

class EngTexture;

// Vertex layouts (byte offsets fixed, the classic flexible-vertex layouts); normals are never written:
//   2 position 0, u 12, v 16 (20 bytes)          3 position 0, normal 12, u 24, v 28 (32)
//   4 position 0, normal 12, colour 24 (28)      5 position 0, colour 12, u 16, v 20 (24)
//   6 position 0, normal 12, colour 24, u 28, v 32 (36)
//   7 position 0, colour 12 (16)
enum _EngTriangleListType
{
  ETLT_POS_TEX = 2,
  ETLT_POS_NORM_TEX = 3,
  ETLT_POS_NORM_COL = 4,
  ETLT_POS_COL_TEX = 5,
  ETLT_POS_NORM_COL_TEX = 6,
  ETLT_POS_COL = 7,
};

class EngTriangleList
{
public:
  EngTriangleList() = default;
  ~EngTriangleList();

  // count triangles of the type; the texture (not owned) is drawn with them. Corners get texture
  // coordinates (0, 0), (0.5, 1), (1, 0) and white; positions stay unwritten. A count of 0 fails before
  // anything is destroyed; a bad type fails after the old triangles are gone.
  char Create(_EngTriangleListType type, EngTexture* texture, unsigned count);
  void Destroy();

  void SetPositions(unsigned triangle, float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
                    float z2);
  // Null corners: nothing.
  void SetPositionsP(unsigned triangle, const _Vector3d* p0, const _Vector3d* p1, const _Vector3d* p2);
  // x, y in 640 by 480 units to clip space (x / 320 - 1, 1 - y / 240), z unchanged: for drawing with
  // identity matrices.
  void SetPositionsRatioed(unsigned triangle, float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                           float y2, float z2);
  void SetTextureCoordinates(unsigned triangle, float u0, float v0, float u1, float v1, float u2, float v2);
  // Colour of the three corners (0..1; a negative component is refused with "Invalid values").
  void SetColour(unsigned triangle, float red, float green, float blue, float alpha);
  // Null: white.
  void SetColour(unsigned triangle, const _ColourRGBA* colour);
  // Colour of one corner (0..2); a triangle or corner out of range is refused.
  void SetVertexColour(unsigned triangle, unsigned corner, const _ColourRGBA* colour);
  // Nothing to do: every Set call writes the vertices.
  void DoneUpdating() {}

  void StartDrawing();
  // Draws count triangles from first (limited to the list).
  void Draw(unsigned first, unsigned count);
  void AfterDrawing();
  void DrawAll();

  char IsCreated() const { return created; }
  unsigned GetCount() const { return count; }
  // The vertices as laid out in memory (3 x count x stride bytes).
  const unsigned char* GetVertexData() const { return vertices.data(); }
  unsigned GetStride() const { return layout.stride; }

private:
  char Create_GL(_EngTriangleListType type, EngTexture* texture, unsigned count);
  void Destroy_GL();
  void SetPositionsP_GL(unsigned triangle, const _Vector3d* p0, const _Vector3d* p1, const _Vector3d* p2);
  void SetTextureCoordinates_GL(unsigned triangle, const float uv[6]);
  void SetColour_GL(unsigned triangle, float red, float green, float blue, float alpha);
  void SetVertexColour_GL(unsigned triangle, unsigned corner, const _ColourRGBA* colour);
  void StartDrawing_GL();
  void Draw_GL(unsigned first, unsigned count);
  void AfterDrawing_GL();
  void DrawAll_GL();
  bool CheckTriangle(unsigned triangle) const;

  char created = 0;
  _EngTriangleListType type = _EngTriangleListType(0);
  EngTexture* texture = nullptr;
  unsigned count = 0;
  EngTexture* bound = nullptr;  // the texture stage 0 holds on behalf of this list
  EngGLVertexArray array;
  _EngVertexLayout layout = {};
  std::vector<unsigned char> vertices;
};

// 1 when the main back end is selected.
char EngTriangleListIsAvailable();
