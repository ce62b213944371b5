// EngParticlesGL.cpp - the particle system's quads on the GL device.
//
// The classic way was one locked single-quad buffer and one draw per particle. Here every live
// particle's quad goes into one buffer (two triangles each, in the winding the quad's strip order gives)
// and the whole system is one draw: the same picture, without a draw call per particle.
#include "EngParticles.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngTexture.h"
#include "EngUtilsGL.h"

#include <cstring>

namespace
{
// Position, colour, u, v.
const _EngVertexLayout kLayout = {24, 0, -1, 12, -1, 16};
constexpr unsigned kVerticesPerQuad = 6;

struct QuadVertex
{
  float x, y, z;
  EngUInt32 colour;
  float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "the vertex layout of the particle quads");
}  // namespace

char EngParticles::CreateGraphics()
{
  if (maxParticles <= 0)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return 1;
  if (!EngDeviceGLGetReady())
    return 0;
  if (array.Exists())
  {
    DebugError(ENG_FN, "buffer already exists.");
    array.Release();
  }
  vertices.assign(size_t(maxParticles) * kVerticesPerQuad * sizeof(QuadVertex), 0);
  if (!array.Create(kLayout, unsigned(vertices.size())))
  {
    vertices.clear();
    return EngUtilsGL_ErrorCheck(ENG_FN, "CreateVertexBuffer", ENG_GL_E_OUTOFMEMORY);
  }
  return 1;
}

void EngParticles::DestroyGraphics()
{
  array.Release();
  vertices.clear();
  drawn = 0;
}

void EngParticles::Render_GL(float alphaScale)
{
  if (!array.Exists())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!device)
    return;
  if (parms.texture)
    parms.texture->SetGLDeviceTextureToTexture();

  QuadVertex* out = reinterpret_cast<QuadVertex*>(vertices.data());
  drawn = 0;
  for (int i = 0; i < maxParticles; ++i)
  {
    _EngParticle& p = pool[i];
    p.colour.alpha = p.plainColour.alpha = p.fadingIn ? p.fadeInAlpha : p.alpha;
    if (p.age <= -1.0f)
      continue;
    const float alpha = alphaScale == 1.0f ? p.colour.alpha : p.colour.alpha * alphaScale;
    EngUInt32 colour;
    if (parms.blendMode == 1)  // premultiplied, whatever the use-colours byte says
      colour = EngDeviceGLPackColour(p.colour.red * alpha, p.colour.green * alpha, p.colour.blue * alpha, alpha);
    else if (parms.useColours)
      colour = EngDeviceGLPackColour(p.colour.red, p.colour.green, p.colour.blue, alpha);
    else
      colour = EngDeviceGLPackColour(1, 1, 1, alpha);

    // The strip order 0, 1, 2, 3; the depth flag chooses which diagonal corners are 1 and 2.
    const float x = p.position.x, y = p.position.y, z = p.position.z, h = p.size / 2.0f;
    QuadVertex q[4] = {{x - h, y + h, z, colour, 1, 0}, {}, {}, {x + h, y - h, z, colour, 0, 1}};
    if (parms.depthFlag)
    {
      q[1] = {x + h, y + h, z, colour, 0, 0};
      q[2] = {x - h, y - h, z, colour, 1, 1};
    }
    else
    {
      q[1] = {x - h, y - h, z, colour, 1, 1};
      q[2] = {x + h, y + h, z, colour, 0, 0};
    }
    if (parms.spinValid)
    {
      EngMatrix spin;
      EngParticlesYawPitchRoll(&spin, p.spinRates.x * p.age, p.spinRates.y * p.age, p.spinRates.z * p.age);
      for (QuadVertex& c : q)
      {
        _Vector3d t;
        spin.TransformPoint(c.x - x, c.y - y, c.z - z, &t);
        c.x = x + t.x, c.y = y + t.y, c.z = z + t.z;
      }
    }
    // A strip's second triangle runs 2, 1, 3 so both keep the winding of the first.
    const int order[kVerticesPerQuad] = {0, 1, 2, 2, 1, 3};
    for (int k : order)
      *out++ = q[k];
    ++drawn;
  }
  if (drawn)
  {
    array.MarkStale();
    array.Draw(kLayout, vertices.data(), ENG_PRIM_TRIANGLE_LIST, 0, drawn * kVerticesPerQuad);
  }
  if (parms.texture)
    device->SetNoTexture();
}
