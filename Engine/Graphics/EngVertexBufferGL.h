// EngVertexBufferGL.h - one quad (four vertices drawn as a strip of two triangles) in one of nine vertex
// layouts: the drawing quad of every texture, font glyph and of the screen dimming. Back-end code only
// (there is no device-independent front end).
//
// The quad remembers the last rectangle, texture coordinates, colour and normal it was given and rewrites
// its vertices only when one changes. Vertex order: 0 lower left, 1 upper left, 2 lower right, 3 upper
// right (in the picture's own orientation); texture coordinates (left, top, right, bottom) follow it:
// 0 (left, bottom), 1 (left, top), 2 (right, bottom), 3 (right, top).
#pragma once

#include "EngDeviceGL.h"
#include "EngTypes.h"

#include <string>

class EngTexture;

// Vertex layouts; byte offsets inside one vertex are fixed (the classic flexible-vertex layouts):
//   1 position 0, u 12, v 16 (20 bytes)             2 position 0, normal 12, u 24, v 28 (32)
//   3 position 0, colour 12, u 16, v 20 (24)        4 position 0, normal 12, colour 24, u 28, v 32 (36)
//   5 position 0, normal 12, colour 24, specular 28, u 32, v 36 (40)
//   6 position 0, colour 12 (16)
//   7 x, y, z, rhw 0, u 16, v 20 (24)               8 x, y, z, rhw 0, colour 16, u 20, v 24 (28)
//   9 x, y, z, rhw 0, colour 16 (20)
// Types 7 to 9 are in screen pixels (pre-transformed); 1 to 6 are 3-D. Specular is never written.
enum _EngVertexBufferType
{
  EVBT_NONE = 0,
  EVBT_POS_TEX = 1,
  EVBT_POS_NORM_TEX = 2,
  EVBT_POS_COL_TEX = 3,
  EVBT_POS_NORM_COL_TEX = 4,
  EVBT_POS_NORM_COL_SPEC_TEX = 5,
  EVBT_POS_COL = 6,
  EVBT_POS_TEX_2D = 7,
  EVBT_POS_COL_TEX_2D = 8,
  EVBT_POS_COL_2D = 9,
};

class EngVertexBufferGL
{
public:
  // Not created; a non-null id names the buffer.
  explicit EngVertexBufferGL(const char* id = nullptr);
  ~EngVertexBufferGL();

  // Makes the quad on the device (false without one, or for a type outside 1..9 after destroying any
  // earlier quad). Texture coordinates (0, 0, 1, 1), white, normal (0, 0, -1); positions stay unwritten.
  // The texture (not owned) is bound while drawing.
  char Create(_EngVertexBufferType type, EngTexture* texture);
  // Releases the buffer; every remembered value becomes unset. The id stays.
  void Destroy();
  // Replaces the id (null or empty: none).
  void SetID(const char* id);
  const char* GetID() const { return id.empty() ? nullptr : id.c_str(); }

  // A flat rectangle: 3-D types on the plane z = 0 with y pointing up (corners (x, -y) to
  // (x + width, -(y + height))); 2-D types in pixels, half a pixel outside the rectangle on every side.
  void SetPositions(float x, float y, float width, float height);
  void SetPositions(const _Dimension* rect);
  // 640 by 480 units scaled by the screen's ratios.
  void SetPositionsRatioed(float x, float y, float width, float height);
  // A quad on an axis plane between the corners A and B: 0 the plane z = A.z, 1 y = A.y, 2 x = A.x.
  // 3-D types only.
  void SetPositions3dVec3(char plane, const _Vector3d* a, const _Vector3d* b);
  void SetTextureCoordinates(float left, float top, float right, float bottom);
  void ResetTextureCoordinates() { SetTextureCoordinates(0, 0, 1, 1); }
  // Colour of the four corners (0..1); a negative red, green or blue keeps the last colour and sets
  // only the alpha.
  void SetColour(float red, float green, float blue, float alpha);
  void SetNormal(float x, float y, float z);
  // Draws the strip with the states in force.
  void Draw();

  char IsCreated() const { return created; }
  _EngVertexBufferType GetType() const { return type; }
  unsigned GetStride() const { return layout.stride; }
  // The four vertices as laid out in memory (4 x stride bytes).
  const unsigned char* GetVertexData() const { return vertices; }

private:
  void Forget();
  void PutPosition(int vertex, float x, float y, float z);

  _EngVertexBufferType type = EVBT_NONE;
  std::string id;
  EngGLVertexArray array;
  unsigned texture = 0;
  _EngVertexLayout layout = {};
  float rect[4], coords[4], colour[4], normal[3];
  _Vector3d cornerA, cornerB;
  signed char plane = -1;
  char created = 0;
  unsigned char vertices[4 * 40] = {};
};
