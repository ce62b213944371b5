// EngVertexBufferGL.cpp - the drawing quad (see EngVertexBufferGL.h).
#include "EngVertexBufferGL.h"

#include "EngDebug.h"
#include "EngWindow.h"

#include <cstring>

namespace
{
// Indexed by type: stride, pre-transformed, then the offsets of normal, colour, specular and texture
// coordinates (those of the classic flexible-vertex layouts).
const _EngVertexLayout kLayouts[10] = {
  {0, 0, -1, -1, -1, -1},  {20, 0, -1, -1, -1, 12}, {32, 0, 12, -1, -1, 24}, {24, 0, -1, 12, -1, 16},
  {36, 0, 12, 24, -1, 28}, {40, 0, 12, 24, 28, 32}, {16, 0, -1, 12, -1, -1}, {24, 1, -1, -1, -1, 16},
  {28, 1, -1, 16, -1, 20}, {20, 1, -1, 16, -1, -1},
};

constexpr float kUnset = -1.0f;
}  // namespace

EngVertexBufferGL::EngVertexBufferGL(const char* name)
{
  Forget();
  SetID(name);
}

EngVertexBufferGL::~EngVertexBufferGL() { Destroy(); }

void EngVertexBufferGL::SetID(const char* name) { id = name ? name : ""; }

void EngVertexBufferGL::Forget()
{
  type = EVBT_NONE;
  layout = kLayouts[0];
  texture = 0;
  for (float* v : {rect, coords, colour})
    v[0] = v[1] = v[2] = v[3] = kUnset;
  normal[0] = normal[1] = normal[2] = kUnset;
  cornerA = cornerB = {kUnset, kUnset, kUnset};
  plane = -1;
  created = 0;
}

char EngVertexBufferGL::Create(_EngVertexBufferType newType, EngTexture* tex)
{
  if (!EngDeviceGLGetReady())
    return 0;
  if (created)
    DebugWarningFn(ENG_FN, "Warning - Already created");
  Destroy();
  if (newType < EVBT_POS_TEX || newType > EVBT_POS_COL_2D)
  {
    DebugError(ENG_FN, "Invalid Type: %d", int(newType));
    return 0;
  }
  type = newType;
  layout = kLayouts[type];
  memset(vertices, 0, sizeof(vertices));
  if (!array.Create(layout, 4 * layout.stride))
  {
    DebugError(ENG_FN, "CreateVertexBuffer: could not make the vertex buffer");
    return 0;
  }
  created = 1;
  if (layout.pretransformed)
    for (int v = 0; v < 4; ++v)
    {
      const float rhw = 1.0f;
      memcpy(vertices + v * layout.stride + 12, &rhw, 4);
    }
  ResetTextureCoordinates();
  if (layout.diffuse >= 0)
    SetColour(1, 1, 1, 1);
  if (layout.normal >= 0)
    SetNormal(0, 0, -1);
  plane = -1;
  texture = 0;
  if (tex)
  {
    texture = EngDeviceGLGetTextureName(tex);
    if (!texture)
      DebugError(ENG_FN, "Could not get GL texture.");
  }
  return 1;
}

void EngVertexBufferGL::Destroy()
{
  array.Release();
  Forget();
}

void EngVertexBufferGL::PutPosition(int vertex, float x, float y, float z)
{
  const float p[3] = {x, y, z};
  memcpy(vertices + vertex * layout.stride, p, sizeof(p));
}

void EngVertexBufferGL::SetPositions(float x, float y, float width, float height)
{
  if (!created)
    return;
  if (plane == -1 && rect[0] == x && rect[1] == y && rect[2] == width && rect[3] == height)
    return;
  if (!layout.pretransformed)
  {
    PutPosition(0, x, -(y + height), 0);
    PutPosition(1, x, -y, 0);
    PutPosition(2, x + width, -(y + height), 0);
    PutPosition(3, x + width, -y, 0);
  }
  else
  {
    // Half a pixel outside the rectangle: pixel centres lie on integer coordinates.
    PutPosition(0, x - 0.5f, y + height + 0.5f, 0);
    PutPosition(1, x - 0.5f, y - 0.5f, 0);
    PutPosition(2, x + width + 0.5f, y + height + 0.5f, 0);
    PutPosition(3, x + width + 0.5f, y - 0.5f, 0);
  }
  rect[0] = x, rect[1] = y, rect[2] = width, rect[3] = height;
  plane = -1;
  array.MarkStale();
}

void EngVertexBufferGL::SetPositions(const _Dimension* r)
{
  if (r)
    SetPositions(r->x, r->y, r->width, r->height);
}

void EngVertexBufferGL::SetPositionsRatioed(float x, float y, float width, float height)
{
  SetPositions(EngInterfaceToPixelX(x), EngInterfaceToPixelY(y), width * EngScreenRatioX, height * EngScreenRatioY);
}

void EngVertexBufferGL::SetPositions3dVec3(char newPlane, const _Vector3d* a, const _Vector3d* b)
{
  if (!created || !a || !b)
    return;
  if (plane == newPlane && !memcmp(&cornerA, a, sizeof(*a)) && !memcmp(&cornerB, b, sizeof(*b)))
    return;
  if (layout.pretransformed)
    DebugError(ENG_FN, "Not supported for 2D Textures (%d) (could be upgraded if needed)", int(type) - 6);
  else if (newPlane == 0)
  {
    PutPosition(0, b->x, a->y, a->z);
    PutPosition(1, b->x, b->y, a->z);
    PutPosition(2, a->x, a->y, a->z);
    PutPosition(3, a->x, b->y, a->z);
  }
  else if (newPlane == 1)
  {
    PutPosition(0, b->x, a->y, a->z);
    PutPosition(1, b->x, a->y, b->z);
    PutPosition(2, a->x, a->y, a->z);
    PutPosition(3, a->x, a->y, b->z);
  }
  else if (newPlane == 2)
  {
    PutPosition(0, a->x, b->y, a->z);
    PutPosition(1, a->x, b->y, b->z);
    PutPosition(2, a->x, a->y, a->z);
    PutPosition(3, a->x, a->y, b->z);
  }
  cornerA = *a;
  cornerB = *b;
  plane = newPlane;
  array.MarkStale();
}

void EngVertexBufferGL::SetTextureCoordinates(float left, float top, float right, float bottom)
{
  if (!created || layout.texCoord < 0)
    return;
  if (coords[0] == left && coords[1] == top && coords[2] == right && coords[3] == bottom)
    return;
  const float uv[4][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
  for (int v = 0; v < 4; ++v)
    memcpy(vertices + v * layout.stride + layout.texCoord, uv[v], sizeof(uv[v]));
  coords[0] = left, coords[1] = top, coords[2] = right, coords[3] = bottom;
  array.MarkStale();
}

void EngVertexBufferGL::SetColour(float red, float green, float blue, float alpha)
{
  if (!created || layout.diffuse < 0)
    return;
  const bool newRgb = red >= 0 && green >= 0 && blue >= 0;
  if (!newRgb)
  {
    // Only the alpha changes; a component never set counts as 1.
    for (int i = 0; i < 3; ++i)
      if (colour[i] < 0)
        colour[i] = 1.0f;
    red = colour[0], green = colour[1], blue = colour[2];
  }
  const EngUInt32 packed = EngDeviceGLPackColour(red, green, blue, alpha);
  for (int v = 0; v < 4; ++v)
    memcpy(vertices + v * layout.stride + layout.diffuse, &packed, 4);
  if (newRgb)
    colour[0] = red, colour[1] = green, colour[2] = blue;
  colour[3] = alpha;
  array.MarkStale();
}

void EngVertexBufferGL::SetNormal(float x, float y, float z)
{
  if (!created || layout.normal < 0 || (normal[0] == x && normal[1] == y && normal[2] == z))
    return;
  const float n[3] = {x, y, z};
  for (int v = 0; v < 4; ++v)
    memcpy(vertices + v * layout.stride + layout.normal, n, sizeof(n));
  normal[0] = x, normal[1] = y, normal[2] = z;
  array.MarkStale();
}

void EngVertexBufferGL::Draw()
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!created || !array.Exists() || !device)
    return;
  if (device->DrawQuad(layout, vertices, texture))
    return;
  if (texture)
    device->SetTexture(texture);
  array.Draw(layout, vertices, ENG_PRIM_TRIANGLE_STRIP, 0, 4);
  if (texture)
    device->SetTexture(0);
}
