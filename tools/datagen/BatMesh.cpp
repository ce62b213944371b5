// BatMesh.cpp - the bat meshes (see BatMesh.h).
#include "BatMesh.h"

#include <algorithm>
#include <cmath>

// Builds the blade's two discs, the band around its edge and the four sides of the handle, then
// walks the finished faces once for their normals. A part added later has to come before that last
// loop, or its faces get none.
XMesh BatMesh(const char* name, const BatShape& shape, float bladeCentreZ)
{
  XMesh m;
  m.name = name;
  XMaterial surface;
  surface.texture = "BatSurface.bmp";
  surface.power = 20;
  surface.specular = {0.3f, 0.3f, 0.3f};
  m.materials = {surface};
  m.faceMaterials = {0};
  // Positions and uvs grow together, so one index serves both; a point that needs a second texture
  // coordinate has to be added again.
  auto vertex = [&m](float x, float y, float z, float u, float v) {
    m.positions.push_back({x, y, z});
    m.uvs.push_back({u, v});
    return uint32_t(m.positions.size() - 1);
  };
  // Takes the face by value, so reversing it leaves the caller's list alone.
  auto twoSided = [&m](std::vector<uint32_t> face) {
    m.faces.push_back(face);
    std::reverse(face.begin(), face.end());
    m.faces.push_back(face);
  };
  const float cx = 0, cz = bladeCentreZ, rx = shape.bladeHalfWidth, rz = shape.bladeHalfHeight,
              half = shape.bladeHalfThickness;
  const int segments = 32;
  for (float y : {-half, half})
  {
    // Centre and radius of 0.375 spread the disc over 0 to 0.75 of the picture both ways.
    const uint32_t centre = vertex(cx, y, cz, 0.375f, 0.375f);
    std::vector<uint32_t> ring;
    for (int i = 0; i < segments; ++i)
    {
      const float a = float(i) * 6.2831853f / float(segments);
      const float x = cx + rx * std::cos(a), z = cz + rz * std::sin(a);
      ring.push_back(vertex(x, y, z, 0.375f + 0.375f * std::cos(a), 0.375f - 0.375f * std::sin(a)));
    }
    // The modulo closes the disc: triangle 31 joins ring[31] to ring[0].
    for (int i = 0; i < segments; ++i)
      twoSided({centre, ring[size_t(i)], ring[size_t((i + 1) % segments)]});
  }
  for (int i = 0; i < segments; ++i)
  {
    const float a0 = float(i) * 6.2831853f / float(segments), a1 = float(i + 1) * 6.2831853f / float(segments);
    // The band has vertices of its own because v does not wrap: the last quad ends at 0.75 where
    // the first starts at 0.
    const float v0 = float(i) / float(segments) * 0.75f, v1 = float(i + 1) / float(segments) * 0.75f;
    const uint32_t p0 = vertex(cx + rx * std::cos(a0), -half, cz + rz * std::sin(a0), 0.75f, v0);
    const uint32_t p1 = vertex(cx + rx * std::cos(a1), -half, cz + rz * std::sin(a1), 0.75f, v1);
    const uint32_t p2 = vertex(cx + rx * std::cos(a1), half, cz + rz * std::sin(a1), 0.875f, v1);
    const uint32_t p3 = vertex(cx + rx * std::cos(a0), half, cz + rz * std::sin(a0), 0.875f, v0);
    twoSided({p0, p1, p2, p3});
  }
  // The handle starts 0.5 inside the blade so that no gap shows: with rz = 8, cz = 0 and a length
  // of 10 it runs from z = -7.5 to -17.5.
  const float hx = shape.handleHalfWidth, hy = shape.handleHalfDepth, top = cz - rz + 0.5f,
              bottom = top - shape.handleLength;
  for (float y : {-hy, hy})
    twoSided({vertex(-hx, y, top, 0, 0.75f), vertex(hx, y, top, 0.75f, 0.75f), vertex(hx, y, bottom, 0.75f, 1),
              vertex(-hx, y, bottom, 0, 1)});
  for (float x : {-hx, hx})
    twoSided({vertex(x, -hy, top, 0.875f, 0), vertex(x, hy, top, 1, 0), vertex(x, hy, bottom, 1, 0.5625f),
              vertex(x, -hy, bottom, 0.875f, 0.5625f)});
  // One flat normal per face, from its first three corners. The bats are loaded as written (no winding
  // reversal), so the copy of a two-sided face that shows is the one whose corners run clockwise seen
  // from outside: its normal is (c - a) x (b - a), pointing out of the bat.
  for (const std::vector<uint32_t>& face : m.faces)
  {
    const auto& a = m.positions[face[0]];
    const auto& b = m.positions[face[2]];
    const auto& c = m.positions[face[1]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The floor keeps a face without area from dividing by zero.
    const float length = std::max(1e-6f, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    m.normals.push_back({n[0] / length, n[1] / length, n[2] / length});
    m.normalFaces.push_back(std::vector<uint32_t>(face.size(), uint32_t(m.normals.size() - 1)));
  }
  return m;
}
