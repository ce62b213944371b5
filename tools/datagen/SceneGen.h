// SceneGen.h - shared tools of the scene generators (Rooms.cpp, SceneModels.cpp, SceneTextures.cpp):
// a mesh builder that works in the game's own coordinates and an image toolkit for procedural textures.
//
// Mesh builder conventions. Geometry is given as the game sees it after loading: right-handed, z up,
// metres (or the file's own units for models loaded with a scale). A face is given with its corners
// counter-clockwise seen from the side that shows; every model of the scene is loaded with the
// conversion that reverses the winding, which turns that into the clockwise front faces the device keeps.
// (A mesh loaded without that reversal, the ball shadow, is written with MeshBuilder::Write(.., false).)
#pragma once

#include "XWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

typedef std::array<float, 3> V3;

inline V3 operator+(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V3 operator-(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V3 operator*(V3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline V3 Cross(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
inline float Length(V3 a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
inline V3 Normalised(V3 a)
{
  const float l = Length(a);
  return l > 0 ? a * (1.0f / l) : V3{0, 0, 1};
}

constexpr float kPi = 3.14159265358979f;

// Builds one mesh from faces grouped by material.
class MeshBuilder
{
public:
  // Adds a material; returns its number.
  uint32_t Material(const XMaterial& m)
  {
    materials.push_back(m);
    return uint32_t(materials.size() - 1);
  }
  static XMaterial Colour(float r, float g, float b, float power = 0, float spec = 0, const std::string& tex = "",
                          float alpha = 1)
  {
    XMaterial m;
    m.diffuse = {r, g, b, alpha};
    m.power = power;
    m.specular = {spec, spec, spec};
    m.texture = tex;
    return m;
  }
  static XMaterial Textured(const std::string& tex) { return Colour(1, 1, 1, 0, 0, tex); }

  // A polygon (3 or 4 corners, counter-clockwise from the visible side) with one normal per corner.
  void Poly(uint32_t material, const std::vector<V3>& p, const std::vector<V3>& n, const std::vector<std::array<float, 2>>& uv)
  {
    std::vector<uint32_t> face, nface;
    for (size_t i = 0; i < p.size(); ++i)
    {
      face.push_back(uint32_t(mesh.positions.size()));
      mesh.positions.push_back(p[i]);
      mesh.uvs.push_back(uv[i]);
      nface.push_back(uint32_t(mesh.normals.size()));
      mesh.normals.push_back(n[i]);
    }
    mesh.faces.push_back(face);
    mesh.normalFaces.push_back(nface);
    mesh.faceMaterials.push_back(material);
  }

  // A flat quad a, b, c, d (counter-clockwise from the visible side), tessellated into cells of about
  // `cell` units (so point lights light it smoothly); texture coordinates are the corners' distances
  // along a->b and a->d divided by tile (or 0..1 with tile 0).
  void Quad(uint32_t material, V3 a, V3 b, V3 c, V3 d, float tile = 0, float cell = 0)
  {
    const V3 n = Normalised(Cross(b - a, d - a));
    const float lu = Length(b - a), lv = Length(d - a);
    const int nu = cell > 0 ? std::max(1, int(std::ceil(lu / cell))) : 1;
    const int nv = cell > 0 ? std::max(1, int(std::ceil(lv / cell))) : 1;
    auto at = [&](int i, int j) {
      const float s = float(i) / nu, t = float(j) / nv;
      const V3 ab = a + (b - a) * s, dc = d + (c - d) * s;
      return ab + (dc - ab) * t;
    };
    auto uv = [&](int i, int j) -> std::array<float, 2> {
      const float s = float(i) / nu, t = float(j) / nv;
      if (tile <= 0)
        return {s, 1 - t};
      return {s * lu / tile, -t * lv / tile};
    };
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j)
        Poly(material, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, {n, n, n, n},
             {uv(i, j), uv(i + 1, j), uv(i + 1, j + 1), uv(i, j + 1)});
  }

  // An axis-aligned box seen from outside (inside: seen from within); faces in `skip` (bit per face
  // -x, +x, -y, +y, -z, +z) are left out.
  void Box(uint32_t material, V3 lo, V3 hi, float tile = 0, bool inside = false, int skip = 0, float cell = 0)
  {
    const float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
    struct F
    {
      V3 a, b, c, d;
    } f[6] = {
      {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}},  // -x
      {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},  // +x
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // -y
      {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},  // +y
      {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}},  // -z
      {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // +z
    };
    for (int i = 0; i < 6; ++i)
    {
      if (skip & (1 << i))
        continue;
      if (inside)
        Quad(material, f[i].d, f[i].c, f[i].b, f[i].a, tile, cell);
      else
        Quad(material, f[i].a, f[i].b, f[i].c, f[i].d, tile, cell);
    }
  }

  // A band between two ellipses (radii rx0, ry0 at z0 and rx1, ry1 at z1) round (cx, cy), seen from
  // inside (the room's walls) or outside (pillars, cups). Only angles in [a0, a1) are built.
  void Band(uint32_t material, float cx, float cy, float rx0, float ry0, float z0, float rx1, float ry1, float z1,
            int segments, bool inside, float tileU = 0, float tileV = 0, float a0 = 0, float a1 = 2 * kPi,
            int rows = 1)
  {
    for (int s = 0; s < segments; ++s)
    {
      const float t0 = a0 + (a1 - a0) * s / segments, t1 = a0 + (a1 - a0) * (s + 1) / segments;
      for (int r = 0; r < rows; ++r)
      {
        const float f0 = float(r) / rows, f1 = float(r + 1) / rows;
        auto p = [&](float t, float f) -> V3 {
          const float rx = rx0 + (rx1 - rx0) * f, ry = ry0 + (ry1 - ry0) * f;
          return {cx + rx * std::cos(t), cy + ry * std::sin(t), z0 + (z1 - z0) * f};
        };
        auto n = [&](float t) -> V3 {
          // Outward normal of the band: the ellipse's direction tilted by the band's slope.
          const float dr = ((rx0 - rx1) + (ry0 - ry1)) * 0.5f, dz = z1 - z0;
          const V3 o = Normalised(V3{std::cos(t) * dz, std::sin(t) * dz, dr});
          return inside ? o * -1.0f : o;
        };
        auto uv = [&](float t, float f) -> std::array<float, 2> {
          const float u = tileU > 0 ? t * (rx0 + ry0) * 0.5f / tileU : (t - a0) / (a1 - a0);
          const float v = tileV > 0 ? -(z0 + (z1 - z0) * f) / tileV : 1 - f;
          return {u, v};
        };
        const V3 A = p(t0, f0), B = p(t1, f0), C = p(t1, f1), D = p(t0, f1);
        if (inside)
          Poly(material, {B, A, D, C}, {n(t1), n(t0), n(t0), n(t1)}, {uv(t1, f0), uv(t0, f0), uv(t0, f1), uv(t1, f1)});
        else
          Poly(material, {A, B, C, D}, {n(t0), n(t1), n(t1), n(t0)}, {uv(t0, f0), uv(t1, f0), uv(t1, f1), uv(t0, f1)});
      }
    }
  }

  // The picture spread over an ellipse round (cx, cy) with radii rx, ry: its rim touches the picture's edges.
  static std::array<float, 2> SpreadUv(V3 q, float cx, float cy, float rx, float ry)
  {
    rx = std::max(rx, 1e-6f), ry = std::max(ry, 1e-6f);
    return {0.5f + (q[0] - cx) / rx * 0.5f, 0.5f - (q[1] - cy) / ry * 0.5f};
  }

  // A flat elliptic disc round (cx, cy) at height z, facing up or down, its rim cut into `segments`,
  // with the picture spread over it (SpreadUv). Its triangles are ears cut off the rim, ring by
  // ring (each other corner's ear, then the same again round the corners left), not a fan from the
  // centre: the software renderer shades a 4 x 4 block of pixels once for every triangle that touches
  // it, and the inside edges come to half the length of a fan's spokes. Lit at its corners, it has no
  // corner at the centre: for a large disc seen close up, which its lights do not pick out.
  void Disc(uint32_t material, float cx, float cy, float rx, float ry, float z, int segments, bool up)
  {
    const V3 n = {0, 0, up ? 1.0f : -1.0f};
    std::vector<V3> corner;
    for (int s = 0; s < segments; ++s)
    {
      const float t = 2 * kPi * s / segments;
      corner.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t), z});
    }
    auto uv = [&](V3 q) { return SpreadUv(q, cx, cy, rx, ry); };
    auto triangle = [&](V3 a, V3 b, V3 c) {
      if (up)
        Poly(material, {a, b, c}, {n, n, n}, {uv(a), uv(b), uv(c)});
      else
        Poly(material, {a, c, b}, {n, n, n}, {uv(a), uv(c), uv(b)});
    };
    while (corner.size() > 3)
    {
      std::vector<V3> left;
      const size_t count = corner.size();
      for (size_t i = 0; i < count; i += 2)
      {
        left.push_back(corner[i]);
        if (i + 1 < count)
          triangle(corner[i], corner[i + 1], corner[(i + 2) % count]);
      }
      corner.swap(left);
    }
    if (corner.size() == 3)
      triangle(corner[0], corner[1], corner[2]);
  }

  // A flat ring (or disc with inner radius 0) at height z between two ellipses, facing up or down.
  void Ring(uint32_t material, float cx, float cy, float rxIn, float ryIn, float rxOut, float ryOut, float z,
            int segments, bool up, float tile = 0)
  {
    const V3 n = {0, 0, up ? 1.0f : -1.0f};
    for (int s = 0; s < segments; ++s)
    {
      const float t0 = 2 * kPi * s / segments, t1 = 2 * kPi * (s + 1) / segments;
      auto p = [&](float t, float rx, float ry) -> V3 { return {cx + rx * std::cos(t), cy + ry * std::sin(t), z}; };
      auto uv = [&](V3 q) -> std::array<float, 2> {
        if (tile > 0)
          return {q[0] / tile, -q[1] / tile};
        return SpreadUv(q, cx, cy, rxOut, ryOut);
      };
      const V3 A = p(t0, rxIn, ryIn), B = p(t0, rxOut, ryOut), C = p(t1, rxOut, ryOut), D = p(t1, rxIn, ryIn);
      if (rxIn <= 0 && ryIn <= 0)
      {
        if (up)
          Poly(material, {A, B, C}, {n, n, n}, {uv(A), uv(B), uv(C)});
        else
          Poly(material, {A, C, B}, {n, n, n}, {uv(A), uv(C), uv(B)});
      }
      else if (up)
        Poly(material, {A, B, C, D}, {n, n, n, n}, {uv(A), uv(B), uv(C), uv(D)});
      else
        Poly(material, {D, C, B, A}, {n, n, n, n}, {uv(D), uv(C), uv(B), uv(A)});
    }
  }

  // A sphere (or ellipsoid) round c, seen from outside (or inside), with smooth normals.
  void Sphere(uint32_t material, V3 c, V3 r, int slices, int stacks, bool inside = false, float zMinFraction = -1)
  {
    for (int i = 0; i < stacks; ++i)
    {
      const float p0 = kPi * (float(i) / stacks - 0.5f), p1 = kPi * (float(i + 1) / stacks - 0.5f);
      if (std::sin(p1) < zMinFraction)
        continue;
      for (int j = 0; j < slices; ++j)
      {
        const float t0 = 2 * kPi * j / slices, t1 = 2 * kPi * (j + 1) / slices;
        auto dir = [&](float p, float t) -> V3 { return {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), std::sin(p)}; };
        auto pos = [&](V3 d) -> V3 { return {c[0] + d[0] * r[0], c[1] + d[1] * r[1], c[2] + d[2] * r[2]}; };
        auto nrm = [&](V3 d) -> V3 {
          V3 n = Normalised(V3{d[0] / r[0], d[1] / r[1], d[2] / r[2]});
          return inside ? n * -1.0f : n;
        };
        auto uv = [&](float p, float t) -> std::array<float, 2> { return {t / (2 * kPi), 0.5f - p / kPi}; };
        const V3 a = dir(p0, t0), b = dir(p0, t1), cc = dir(p1, t1), d = dir(p1, t0);
        if (inside)
          Poly(material, {pos(b), pos(a), pos(d), pos(cc)}, {nrm(b), nrm(a), nrm(d), nrm(cc)},
               {uv(p0, t1), uv(p0, t0), uv(p1, t0), uv(p1, t1)});
        else
          Poly(material, {pos(a), pos(b), pos(cc), pos(d)}, {nrm(a), nrm(b), nrm(cc), nrm(d)},
               {uv(p0, t0), uv(p0, t1), uv(p1, t1), uv(p1, t0)});
      }
    }
  }

  // A vertical cylinder (or cone with r0 != r1) from z0 to z1 with caps.
  void Cylinder(uint32_t material, float cx, float cy, float r0, float r1, float z0, float z1, int segments,
                bool caps = true)
  {
    Band(material, cx, cy, r0, r0, z0, r1, r1, z1, segments, false);
    if (caps)
    {
      Ring(material, cx, cy, 0, 0, r1, r1, z1, segments, true);
      Ring(material, cx, cy, 0, 0, r0, r0, z0, segments, false);
    }
  }

  // The whole .x file: one frame holding the mesh, positions multiplied by scale. With reverse set the
  // corners are written in the order given (for the reversing conversion); otherwise turned round.
  std::string Write(const std::string& name, float scale = 1, bool forReversingLoad = true) const
  {
    XMesh out = mesh;
    out.name = name;
    out.materials = materials;
    for (auto& p : out.positions)
      p = p * scale;
    if (!forReversingLoad)
    {
      for (auto& f : out.faces)
        std::reverse(f.begin(), f.end());
      for (auto& f : out.normalFaces)
        std::reverse(f.begin(), f.end());
    }
    XFrame frame;
    frame.name = name + "Frame";
    frame.meshes.push_back(out);
    return XWriteFile({frame});
  }

  XMesh mesh;
  std::vector<XMaterial> materials;
};

// ---- Images -----------------------------------------------------------------------------------
struct Rgba
{
  float r, g, b, a = 1;
};
inline Rgba Mix(Rgba x, Rgba y, float t)
{
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba Shade(Rgba x, float s) { return {x.r * s, x.g * s, x.b * s, x.a}; }

struct Image
{
  int w, h;
  std::vector<Rgba> px;
  Image(int width, int height, Rgba fill = {0, 0, 0, 1}) : w(width), h(height), px(size_t(width) * height, fill) {}
  Rgba& at(int x, int y) { return px[size_t(((y % h) + h) % h) * w + ((x % w) + w) % w]; }
  void Rect(int x0, int y0, int x1, int y1, Rgba c)
  {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        at(x, y) = c;
  }
  // PNG bytes (the loader reads the kind from the content whatever the file's extension).
  std::string Png() const;
};

// Smooth value noise in 0..1, tiling with period `period` cells, reproducible for a seed.
float Noise(float x, float y, int period, uint32_t seed);
// Sum of octaves of Noise, 0..1.
float Fractal(float x, float y, int period, uint32_t seed, int octaves = 4);
