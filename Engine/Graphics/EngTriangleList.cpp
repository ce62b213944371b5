// EngTriangleList.cpp - the triangle list's front end: each call acts only with the main back end selected.
#include "EngTriangleList.h"

#include "EngMain.h"
#include "EngWindow.h"

// Forwards the public calls of the triangle list to their _GL counterparts, testing the selected
// back end on each call instead of remembering it. With another back end selected, calls change
// nothing and Create answers 0. The convenience forms convert their arguments and go through the
// basic setters, so the test sits in one place for each kind of data.
char EngTriangleListIsAvailable() { return EngMainIsMainBackEnd() ? 1 : 0; }

EngTriangleList::~EngTriangleList() { Destroy(); }

char EngTriangleList::Create(_EngTriangleListType newType, EngTexture* tex, unsigned newCount)
{
  return EngMainIsMainBackEnd() ? Create_GL(newType, tex, newCount) : 0;
}

void EngTriangleList::Destroy()
{
  // With another back end selected the list is not torn down: it keeps its triangles and still
  // reports itself as created.
  if (EngMainIsMainBackEnd())
    Destroy_GL();
}

void EngTriangleList::SetPositions(unsigned triangle, float x0, float y0, float z0, float x1, float y1, float z1,
                                   float x2, float y2, float z2)
{
  const _Vector3d p0 = {x0, y0, z0}, p1 = {x1, y1, z1}, p2 = {x2, y2, z2};
  // The corners are locals, which is enough because SetPositionsP_GL copies the coordinates before
  // it returns.
  SetPositionsP(triangle, &p0, &p1, &p2);
}

void EngTriangleList::SetPositionsP(unsigned triangle, const _Vector3d* p0, const _Vector3d* p1, const _Vector3d* p2)
{
  if (EngMainIsMainBackEnd())
    SetPositionsP_GL(triangle, p0, p1, p2);
}

void EngTriangleList::SetPositionsRatioed(unsigned triangle, float x0, float y0, float z0, float x1, float y1,
                                          float z1, float x2, float y2, float z2)
{
  // Interface units to the window's clip space.
  const auto cx = [](float x) { return EngInterfaceToPixelX(x) * 2.0f / float(EngScreenWidth) - 1.0f; };
  // Pixel rows count downwards while clip space points up, hence the reversed sign. In a window
  // 720 pixels high, pixel row 180 becomes 1 - 360 / 720 = 0.5.
  const auto cy = [](float y) { return 1.0f - EngInterfaceToPixelY(y) * 2.0f / float(EngScreenHeight); };
  SetPositions(triangle, cx(x0), cy(y0), z0, cx(x1), cy(y1), z1, cx(x2), cy(y2), z2);
}

void EngTriangleList::SetTextureCoordinates(unsigned triangle, float u0, float v0, float u1, float v1, float u2,
                                            float v2)
{
  // Packed as u, v pairs in corner order, which is how SetTextureCoordinates_GL steps through
  // them.
  const float uv[6] = {u0, v0, u1, v1, u2, v2};
  if (EngMainIsMainBackEnd())
    SetTextureCoordinates_GL(triangle, uv);
}

void EngTriangleList::SetColour(unsigned triangle, float red, float green, float blue, float alpha)
{
  if (EngMainIsMainBackEnd())
    SetColour_GL(triangle, red, green, blue, alpha);
}

void EngTriangleList::SetColour(unsigned triangle, const _ColourRGBA* colour)
{
  if (colour)
    SetColour(triangle, colour->red, colour->green, colour->blue, colour->alpha);
  else
    SetColour(triangle, 1, 1, 1, 1);
}

void EngTriangleList::SetVertexColour(unsigned triangle, unsigned corner, const _ColourRGBA* colour)
{
  if (EngMainIsMainBackEnd())
    SetVertexColour_GL(triangle, corner, colour);
}

void EngTriangleList::StartDrawing()
{
  if (EngMainIsMainBackEnd())
    StartDrawing_GL();
}

void EngTriangleList::Draw(unsigned first, unsigned n)
{
  if (EngMainIsMainBackEnd())
    Draw_GL(first, n);
}

void EngTriangleList::AfterDrawing()
{
  if (EngMainIsMainBackEnd())
    AfterDrawing_GL();
}

void EngTriangleList::DrawAll()
{
  if (EngMainIsMainBackEnd())
    DrawAll_GL();
}
