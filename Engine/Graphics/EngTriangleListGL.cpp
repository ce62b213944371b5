// EngTriangleListGL.cpp - the triangle list on the GL device (see EngTriangleList.h).
#include "EngTriangleList.h"

#include "EngDebug.h"
#include "EngUtilsGL.h"

#include <cstring>

namespace
{
// Indexed by type - 2: stride, pre-transformed, offsets of normal, colour, specular, texture coordinates.
const _EngVertexLayout kTriangleLayouts[6] = {
  {20, 0, -1, -1, -1, 12}, {32, 0, 12, -1, -1, 24}, {28, 0, 12, 24, -1, -1},
  {24, 0, -1, 12, -1, 16}, {36, 0, 12, 24, -1, 28}, {16, 0, -1, 12, -1, -1},
};

// No list may need more than 2 GB of vertices.
constexpr unsigned kMaxBytes = 0x7FFFFFFFu;
}  // namespace

// Guards the setters against writing outside the vertex memory. Destroy_GL sets count to 0, so
// every number is refused after that.
bool EngTriangleList::CheckTriangle(unsigned triangle) const
{
  if (triangle < count)
    return true;
  DebugError(ENG_FN, "Invalid Triangle %u (num=%u)", triangle, count);
  return false;
}

char EngTriangleList::Create_GL(_EngTriangleListType newType, EngTexture* tex, unsigned newCount)
{
  if (!EngDeviceGLGetReady())
    return 0;
  // Only a warning: an existing list is replaced further down.
  if (created)
    DebugWarningFn(ENG_FN, "Warning - Already created");
  if (newCount == 0)
  {
    DebugError(ENG_FN, "Invalid num triangles");
    return 0;
  }
  Destroy_GL();
  if (newType < ETLT_POS_TEX || newType > ETLT_POS_COL)
  {
    DebugError(ENG_FN, "Invalid Type: %d", int(newType));
    return 0;
  }
  type = newType;
  // The table starts at type 2, so the range check above must come before this lookup.
  // ETLT_POS_COL_TEX (5) takes entry 3, with a stride of 24.
  layout = kTriangleLayouts[type - ETLT_POS_TEX];
  // Dividing the limit avoids a product that could wrap. With a stride of 36 a triangle takes 108
  // bytes, so at most 19884107 triangles are accepted.
  if (newCount > kMaxBytes / (3 * layout.stride))
  {
    DebugError(ENG_FN, "Invalid num triangles");
    return 0;
  }
  // Everything starts at zero, so positions and normals that are never set have a defined value.
  vertices.assign(size_t(newCount) * 3 * layout.stride, 0);
  if (!array.Create(layout, unsigned(vertices.size())))
  {
    EngUtilsGL_ErrorCheck(ENG_FN, "CreateVertexBuffer", ENG_GL_E_OUTOFMEMORY);
    vertices.clear();
    return 0;
  }
  // Both must be set before the loop, because the setters it calls return early unless created is
  // set and check the triangle against count.
  count = newCount;
  created = 1;
  const float uv[6] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f};
  for (unsigned t = 0; t < count; ++t)
  {
    SetTextureCoordinates_GL(t, uv);
    SetColour_GL(t, 1, 1, 1, 1);
  }
  // The texture's GL name is looked up at each draw, never kept: a reloaded texture or a new device
  // gives it another name, and a kept one would draw a dead or a foreign texture.
  texture = tex;
  return 1;
}

void EngTriangleList::Destroy_GL()
{
  array.Release();
  vertices.clear();
  created = 0;
  count = 0;
  // Forgets the bound texture so that a list created later does not take it for one still set on
  // the device.
  bound = nullptr;
}

void EngTriangleList::SetPositionsP_GL(unsigned triangle, const _Vector3d* p0, const _Vector3d* p1,
                                       const _Vector3d* p2)
{
  // A list that was not created is passed over silently, while a wrong triangle number is logged
  // by CheckTriangle.
  if (!created || !CheckTriangle(triangle) || !p0 || !p1 || !p2)
    return;
  // Position is at offset 0 in every layout, so no field offset is added. With a stride of 24,
  // triangle 2 starts at byte 144 and its corners lie at 144, 168 and 192.
  unsigned char* v = vertices.data() + size_t(triangle) * 3 * layout.stride;
  for (const _Vector3d* p : {p0, p1, p2})
  {
    const float xyz[3] = {p->x, p->y, p->z};
    memcpy(v, xyz, sizeof(xyz));
    v += layout.stride;
  }
  // Each setter that writes vertices ends this way, so the array knows its contents are out of
  // date when the next draw hands it the memory.
  array.MarkStale();
}

void EngTriangleList::SetTextureCoordinates_GL(unsigned triangle, const float uv[6])
{
  // A negative offset means the layout has no such field. The call is then ignored, which lets
  // Create_GL run the same loop for every type.
  if (!created || !CheckTriangle(triangle) || layout.texCoord < 0)
    return;
  unsigned char* v = vertices.data() + size_t(triangle) * 3 * layout.stride + layout.texCoord;
  for (int corner = 0; corner < 3; ++corner, v += layout.stride)
    memcpy(v, uv + 2 * corner, 2 * sizeof(float));
  array.MarkStale();
}

void EngTriangleList::SetColour_GL(unsigned triangle, float red, float green, float blue, float alpha)
{
  if (!created || !CheckTriangle(triangle))
    return;
  // Tested before the layout, so a negative component is reported even for types without a colour.
  if (red < 0 || green < 0 || blue < 0 || alpha < 0)
  {
    DebugError(ENG_FN, "Invalid values");
    return;
  }
  if (layout.diffuse < 0)
    return;
  const EngUInt32 packed = EngDeviceGLPackColour(red, green, blue, alpha);
  unsigned char* v = vertices.data() + size_t(triangle) * 3 * layout.stride + layout.diffuse;
  for (int corner = 0; corner < 3; ++corner, v += layout.stride)
    memcpy(v, &packed, 4);
  array.MarkStale();
}

void EngTriangleList::SetVertexColour_GL(unsigned triangle, unsigned corner, const _ColourRGBA* colour)
{
  // The callers keep the numbers in range; a wrong one must still not write outside the list.
  if (!created || !colour || layout.diffuse < 0 || !CheckTriangle(triangle))
    return;
  if (corner > 2)
  {
    DebugError(ENG_FN, "Invalid corner %u", corner);
    return;
  }
  const EngUInt32 packed = EngDeviceGLPackColour(colour->red, colour->green, colour->blue, colour->alpha);
  // With a stride of 24 and the colour at offset 12, corner 1 of triangle 2 is written at (2 * 3 +
  // 1) * 24 + 12 = 180.
  memcpy(vertices.data() + (size_t(triangle) * 3 + corner) * layout.stride + layout.diffuse, &packed, 4);
  array.MarkStale();
}

void EngTriangleList::StartDrawing_GL()
{
  // Makes the first Draw of a run set the texture again, since other code may have changed it
  // since the last run.
  if (created && EngDeviceGLGetReady())
    bound = nullptr;
}

void EngTriangleList::Draw_GL(unsigned first, unsigned n)
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  // first must be below count here, or the unsigned subtraction below would wrap to a huge number.
  if (!created || !device || first >= count)
    return;
  // Compared by subtraction because first + n could wrap. With 10 triangles, first 8 and n 5, two
  // are drawn.
  if (n > count - first)
    n = count - first;
  const unsigned glTexture = EngDeviceGLGetTextureName(texture);
  // Within a run the texture is set once and later Draw calls reuse it. Other code must therefore
  // not change the texture between them.
  if (glTexture && bound != texture)
  {
    device->SetTexture(glTexture);
    bound = texture;
  }
  else if (!glTexture && bound)
  {
    // The texture has lost its GL name since an earlier Draw of this run, so the rest is drawn
    // without one.
    device->SetTexture(0);
    bound = nullptr;
  }
  array.Draw(layout, vertices.data(), ENG_PRIM_TRIANGLE_LIST, first * 3, n * 3);
}

void EngTriangleList::AfterDrawing_GL()
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  // Tests texture rather than bound, so the device's texture is cleared even if no Draw took
  // place.
  if (texture && device)
    device->SetTexture(0);
  bound = nullptr;
}

// Sets and clears the texture itself and leaves bound alone, so it needs neither StartDrawing nor
// AfterDrawing around it.
void EngTriangleList::DrawAll_GL()
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!created || !device)
    return;
  const unsigned glTexture = EngDeviceGLGetTextureName(texture);
  if (glTexture)
    device->SetTexture(glTexture);
  array.Draw(layout, vertices.data(), ENG_PRIM_TRIANGLE_LIST, 0, count * 3);
  if (glTexture)
    device->SetTexture(0);
}
