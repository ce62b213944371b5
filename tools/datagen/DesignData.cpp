// DesignData.cpp - the bat and table designs the game ships (Data/Design/Bats, Data/Design/Tables), and
// the ready-made pictures and logos the designers offer (Data/Design/Textures, Data/Design/Logos).
//
// The design files are written by the game's own writer, so they are always in format and load without
// a log line. Pictures are painted here from code: wood grains, rubber pimples, a carbon weave, and
// logos drawn light on black (the designs use them with their black parts transparent).
#include "DataGen.h"

#include "BatSet.h"
#include "DesignFiles.h"
#include "TableSet.h"
#include "XWriter.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// ---- Pictures ---------------------------------------------------------------------------------------
struct Rgba
{
  float r, g, b, a;
};

// A repeatable value 0..1 for a cell: the generator never uses a random source.
float Hash(int x, int y, int seed)
{
  unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise, smooth between cells of the given size.
float Noise(float x, float y, float cell, int seed)
{
  const float fx = x / cell, fy = y / cell;
  const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  const float tx = fx - float(ix), ty = fy - float(iy);
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

std::string Png(int w, int h, const std::function<Rgba(float, float)>& shade, int samples = 1)
{
  std::vector<unsigned char> rgba;
  rgba.reserve(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      Rgba sum = {0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx)
        {
          const Rgba c = shade(float(x) + (float(sx) + 0.5f) / float(samples),
                               float(y) + (float(sy) + 0.5f) / float(samples));
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
        }
      const float n = float(samples * samples);
      for (float v : {sum.r / n, sum.g / n, sum.b / n, sum.a / n})
        rgba.push_back((unsigned char)std::clamp(int(v * 255.0f + 0.5f), 0, 255));
    }
  unsigned char* png = nullptr;
  size_t size = 0;
  if (lodepng_encode32(&png, &size, rgba.data(), unsigned(w), unsigned(h)) != 0)
    return {};
  std::string bytes(reinterpret_cast<const char*>(png), size);
  free(png);
  return bytes;
}

// Wood along y: growth rings bent by noise, fine grain and a little colour variation.
std::function<Rgba(float, float)> Wood(Rgba base, int seed)
{
  return [=](float x, float y) {
    const float bend = 9.0f * Noise(x, y, 40.0f, seed) + 3.0f * Noise(x, y, 9.0f, seed + 1);
    const float ring = 0.5f + 0.5f * std::sin((x + bend) * 0.55f);
    const float grain = 0.93f + 0.07f * Noise(x * 6.0f, y * 0.4f, 4.0f, seed + 2);
    const float k = (0.82f + 0.18f * ring * ring) * grain;
    return Rgba{base.r * k, base.g * k, base.b * k, 1.0f};
  };
}

// Rubber pimples: round grey dots on black, in rows offset by half a dot.
Rgba Pimples(float x, float y)
{
  const float pitch = 8.0f;
  const int row = int(y / pitch);
  const float ox = row % 2 ? pitch / 2 : 0;
  const float cx = std::fmod(x + ox, pitch) - pitch / 2, cy = std::fmod(y, pitch) - pitch / 2;
  const float d = std::sqrt(cx * cx + cy * cy);
  const float v = d < 2.6f ? 0.45f - 0.08f * d : 0.0f;
  return {v, v, v, 1.0f};
}

// A two-by-two twill of dark fibres.
Rgba Carbon(float x, float y)
{
  const int cx = int(x / 8.0f), cy = int(y / 8.0f);
  const bool across = ((cx + cy) & 1) != 0;
  const float t = across ? std::fmod(y, 8.0f) / 8.0f : std::fmod(x, 8.0f) / 8.0f;
  const float v = 0.10f + 0.16f * std::sin(t * 3.14159f);
  return {v, v, v * 1.05f, 1.0f};
}

// ---- Logos (light shapes on black) ---------------------------------------------------------------
bool InPolygon(float x, float y, const std::vector<std::pair<float, float>>& p)
{
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].second > y) != (p[j].second > y) &&
        x < (p[j].first - p[i].first) * (y - p[i].second) / (p[j].second - p[i].second) + p[i].first)
      in = !in;
  return in;
}

Rgba Star(float x, float y)
{
  static std::vector<std::pair<float, float>> points;
  if (points.empty())
    for (int i = 0; i < 10; ++i)
    {
      const float angle = -1.5708f + float(i) * 3.14159f / 5.0f;
      const float r = i % 2 ? 22.0f : 56.0f;
      points.push_back({64.0f + r * std::cos(angle), 66.0f + r * std::sin(angle)});
    }
  return InPolygon(x, y, points) ? Rgba{1.0f, 0.85f, 0.2f, 1.0f} : Rgba{0, 0, 0, 1};
}

Rgba Ring(float x, float y)
{
  const float d = std::hypot(x - 64.0f, y - 64.0f);
  if (d > 40.0f && d < 56.0f)
    return {1, 1, 1, 1};
  if (d < 24.0f)
    return {0.9f, 0.15f, 0.1f, 1};
  return {0, 0, 0, 1};
}

// The game's initial: a bold Z of three strokes.
Rgba Zed(float x, float y)
{
  const bool top = y > 18 && y < 38 && x > 18 && x < 110;
  const bool bottom = y > 90 && y < 110 && x > 18 && x < 110;
  const std::vector<std::pair<float, float>> diagonal = {{86, 38}, {110, 38}, {42, 90}, {18, 90}};
  return top || bottom || InPolygon(x, y, diagonal) ? Rgba{1, 1, 1, 1} : Rgba{0, 0, 0, 1};
}

// ---- Designs ---------------------------------------------------------------------------------------
void Colour(float* out, float r, float g, float b)
{
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

void Copy(char* out, const char* text, size_t size) { snprintf(out, size, "%s", text); }

struct BatLook
{
  const char* name;
  float face[3];
  float sides[3];
  const char* handleWood;  // ready-made picture of the handle
  const char* logo;        // ready-made logo on the face ("" none)
  int model;
  EngUInt8 active;
};

const BatLook g_bats[] = {
  {"Classic Red", {0.78f, 0.06f, 0.05f}, {0.04f, 0.04f, 0.04f}, "Wood", "Zorvik", 0, 1},
  {"Classic Black", {0.06f, 0.06f, 0.06f}, {0.70f, 0.05f, 0.05f}, "Wood", "Zorvik", 1, 1},
  {"Blue Spin", {0.08f, 0.25f, 0.75f}, {0.05f, 0.05f, 0.05f}, "Dark Wood", "Star", 2, 0},
  {"Green Attack", {0.10f, 0.55f, 0.18f}, {0.05f, 0.05f, 0.05f}, "Wood", "Ring", 3, 0},
  {"Pink Defence", {0.90f, 0.35f, 0.55f}, {0.10f, 0.10f, 0.10f}, "Wood", "Star", 0, 0},
  {"Carbon", {0.12f, 0.12f, 0.14f}, {0.75f, 0.60f, 0.10f}, "Dark Wood", "", 1, 0},
};

_BatSet MakeBat(const BatLook& look)
{
  _BatSet set;
  memset(&set, 0, sizeof set);
  Copy(set.Name, look.name, sizeof set.Name);
  set.Active = look.active;
  _BatDesignMain& d = set.Design;
  d.ModelNum = EngUInt8(look.model);
  Colour(d.ModelCol, 1, 1, 1);
  Colour(d.ModelShine, 0.35f, 0.35f, 0.35f);
  d.ModelShine[3] = 90.0f;
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    _BatPart& p = set.Parts[i];
    p.Trans = 1.0f;
    p.ImageTrans = 1.0f;
    p.LogoTrans = 1.0f;
    p.LogoDim[2] = p.LogoDim[3] = 1.0f;
  }
  // Face: the rubber, with its pimples showing faintly and the logo low on the blade.
  _BatPart& face = set.Parts[0];
  Colour(face.Col, look.face[0], look.face[1], look.face[2]);
  face.ImageType = 2;
  Copy(face.ImageTexture, "Pimples", sizeof face.ImageTexture);
  face.ImageTrans = 0.35f;
  face.ImageTransPart = 1;
  face.GradType = 3;
  Colour(face.GradCol1, 0.22f, 0.22f, 0.22f);
  Colour(face.GradCol2, 0.17f, 0.17f, 0.17f);
  face.GradStrength = 0.5f;
  if (look.logo[0])
  {
    face.LogoType = 2;
    Copy(face.LogoTexture, look.logo, sizeof face.LogoTexture);
    face.LogoDim[0] = 0.5f;
    face.LogoDim[1] = 0.85f;
    face.LogoDim[2] = 0.22f;
    face.LogoDim[3] = 0.22f;
    face.LogoTrans = 0.9f;
    face.LogoTransPart = 1;
  }
  // Sides: the edge tape.
  Colour(set.Parts[1].Col, look.sides[0], look.sides[1], look.sides[2]);
  // Handle front, handle sides, join and base: wood.
  for (int i = 2; i < BAT_NUM_PARTS; ++i)
  {
    _BatPart& p = set.Parts[i];
    Colour(p.Col, 0.62f, 0.42f, 0.22f);
    p.ImageType = 2;
    Copy(p.ImageTexture, i == 4 ? "Dark Wood" : look.handleWood, sizeof p.ImageTexture);
  }
  return set;
}

struct TableLook
{
  const char* name;
  float top[3];
  float lines[3];
  const char* logo;
  EngUInt8 active;
};

const TableLook g_tables[] = {
  {"Classic Blue", {0.07f, 0.22f, 0.46f}, {0.97f, 0.97f, 0.97f}, "", 1},
  {"Classic Green", {0.05f, 0.34f, 0.20f}, {0.97f, 0.97f, 0.97f}, "", 1},
  {"Tournament Blue", {0.04f, 0.14f, 0.36f}, {0.97f, 0.97f, 0.97f}, "Zorvik", 1},
  {"Night Black", {0.06f, 0.06f, 0.07f}, {0.95f, 0.80f, 0.20f}, "Star", 0},
  {"Club Red", {0.50f, 0.07f, 0.06f}, {0.97f, 0.97f, 0.97f}, "Ring", 0},
  {"Slate Grey", {0.24f, 0.26f, 0.28f}, {0.97f, 0.97f, 0.97f}, "", 0},
};

_TableSet MakeTable(const TableLook& look)
{
  _TableSet set;
  memset(&set, 0, sizeof set);
  Copy(set.Name, look.name, sizeof set.Name);
  set.Active = look.active;
  _TableDesign& d = set.Design;
  for (_TableRegion* r : {&d.Top, &d.Sides})
  {
    Colour(r->MainCol, look.top[0], look.top[1], look.top[2]);
    Colour(r->MainShineCol, 0.25f, 0.25f, 0.25f);
    r->MainShinePower = 30.0f;
    r->MainTrans = 1.0f;
    r->ImageTrans = 1.0f;
    r->LogoTrans = 1.0f;
    r->LogoDim[2] = 0.2f;
    r->LogoDim[3] = 0.2f;
    Colour(r->LinesCol, look.lines[0], look.lines[1], look.lines[2]);
    r->LinesThickness = 0.02f;  // the 2 cm white edge of a real table
    r->LinesTrans = 1.0f;
  }
  // The top: a light sheen in the middle, white edges and the centre line, soft at their inner edges.
  d.Top.GradType = 4;
  Colour(d.Top.GradCol1, 0.19f, 0.19f, 0.19f);
  Colour(d.Top.GradCol2, 0.215f, 0.215f, 0.215f);
  d.Top.GradStrength = 0.6f;
  d.Top.LinesOn = 1;
  d.Top.LinesCentre = 1;
  d.Top.LinesInnerBlur = 1;
  if (look.logo[0])
  {
    d.Top.LogoType = 2;
    Copy(d.Top.LogoTexture, look.logo, sizeof d.Top.LogoTexture);
    d.Top.LogoDim[0] = 0.85f;
    d.Top.LogoDim[1] = 0.08f;
    d.Top.LogoDim[2] = 0.12f;
    d.Top.LogoDim[3] = 0.1f;
    d.Top.LogoTrans = 0.8f;
    d.Top.LogoTransPart = 1;
  }
  // The sides a shade darker than the top.
  for (int c = 0; c < 3; ++c)
    d.Sides.MainCol[c] = look.top[c] * 0.8f;
  Colour(d.NetTopCol, 0.97f, 0.97f, 0.97f);
  Colour(d.NetNettingCol, 0.08f, 0.08f, 0.10f);
  Colour(d.NetPostsCol, 0.15f, 0.15f, 0.18f);
  d.NetNettingTrans = 0.85f;
  Colour(d.NetSpec, 0.3f, 0.3f, 0.3f);
  d.NetSpecPower = 40.0f;
  d.StandModel = 1;
  Colour(d.StandCol1, 0.16f, 0.16f, 0.18f);
  Colour(d.StandSpec1, 0.4f, 0.4f, 0.4f);
  d.StandSpec1Power = 60.0f;
  Colour(d.StandCol2, 0.30f, 0.30f, 0.32f);
  Colour(d.StandSpec2, 0.4f, 0.4f, 0.4f);
  d.StandSpec2Power = 60.0f;
  d.StandTrans = 1.0f;
  return set;
}

// ---- A bat for previews and tests ------------------------------------------------------------------
// A blade (an ellipse 15 x 16 cm) on a handle (3 x 10 cm), in centimetres as the bat models are (they
// load at scale 0.01), standing in the x-z plane. One material whose texture "BatSurface.bmp" the game
// replaces by the painted bat texture; the texture coordinates follow the parts' rectangles: both faces
// of the blade take the Face, its rim the Sides, the handle's front and back HFront, its sides HSides.
// Every face is written in both windings, so the bat shows from either side whatever the culling.
XMesh PreviewBat()
{
  XMesh m;
  m.name = "PreviewBat";
  XMaterial surface;
  surface.texture = "BatSurface.bmp";
  surface.power = 20;
  surface.specular = {0.3f, 0.3f, 0.3f};
  m.materials = {surface};
  m.faceMaterials = {0};
  auto vertex = [&m](float x, float y, float z, float u, float v) {
    m.positions.push_back({x, y, z});
    m.uvs.push_back({u, v});
    return uint32_t(m.positions.size() - 1);
  };
  auto twoSided = [&m](std::vector<uint32_t> face) {
    m.faces.push_back(face);
    std::reverse(face.begin(), face.end());
    m.faces.push_back(face);
  };
  const float cx = 0, cz = 18, rx = 7.5f, rz = 8, half = 0.6f;
  const int segments = 32;
  for (float y : {-half, half})
  {
    const uint32_t centre = vertex(cx, y, cz, 0.375f, 0.375f);
    std::vector<uint32_t> ring;
    for (int i = 0; i < segments; ++i)
    {
      const float a = float(i) * 6.2831853f / float(segments);
      const float x = cx + rx * std::cos(a), z = cz + rz * std::sin(a);
      ring.push_back(vertex(x, y, z, 0.375f + 0.375f * std::cos(a), 0.375f - 0.375f * std::sin(a)));
    }
    for (int i = 0; i < segments; ++i)
      twoSided({centre, ring[size_t(i)], ring[size_t((i + 1) % segments)]});
  }
  for (int i = 0; i < segments; ++i)
  {
    const float a0 = float(i) * 6.2831853f / float(segments), a1 = float(i + 1) * 6.2831853f / float(segments);
    const float v0 = float(i) / float(segments) * 0.75f, v1 = float(i + 1) / float(segments) * 0.75f;
    const uint32_t p0 = vertex(cx + rx * std::cos(a0), -half, cz + rz * std::sin(a0), 0.75f, v0);
    const uint32_t p1 = vertex(cx + rx * std::cos(a1), -half, cz + rz * std::sin(a1), 0.75f, v1);
    const uint32_t p2 = vertex(cx + rx * std::cos(a1), half, cz + rz * std::sin(a1), 0.875f, v1);
    const uint32_t p3 = vertex(cx + rx * std::cos(a0), half, cz + rz * std::sin(a0), 0.875f, v0);
    twoSided({p0, p1, p2, p3});
  }
  const float hx = 1.5f, hy = 1.2f, top = 10.5f;
  for (float y : {-hy, hy})
    twoSided({vertex(-hx, y, top, 0, 0.75f), vertex(hx, y, top, 0.75f, 0.75f), vertex(hx, y, 0, 0.75f, 1),
              vertex(-hx, y, 0, 0, 1)});
  for (float x : {-hx, hx})
    twoSided({vertex(x, -hy, top, 0.875f, 0), vertex(x, hy, top, 1, 0), vertex(x, hy, 0, 1, 0.5625f),
              vertex(x, -hy, 0, 0.875f, 0.5625f)});
  // One flat normal per face, from its first three corners.
  for (const std::vector<uint32_t>& face : m.faces)
  {
    const auto& a = m.positions[face[0]];
    const auto& b = m.positions[face[1]];
    const auto& c = m.positions[face[2]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::max(1e-6f, std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]));
    m.normals.push_back({n[0] / length, n[1] / length, n[2] / length});
    m.normalFaces.push_back(std::vector<uint32_t>(face.size(), uint32_t(m.normals.size() - 1)));
  }
  return m;
}

bool WriteBat(const DataGenContext& ctx, const std::string& file, _BatSet set)
{
  return DataGenWrite(ctx, "Design/Bats/" + file, DesignWriteKeys(BatsBuildSetKeys(&set)));
}

bool WriteTable(const DataGenContext& ctx, const std::string& file, _TableSet set)
{
  return DataGenWrite(ctx, "Design/Tables/" + file, DesignWriteKeys(TablesBuildSetKeys(&set)));
}
}  // namespace

ZORVIK_DATAGEN(DesignData)
{
  bool ok = true;
  const struct
  {
    const char* path;
    std::string png;
  } pictures[] = {
    {"Design/Textures/Tex_Wood.png", Png(128, 128, Wood({0.78f, 0.56f, 0.32f, 1}, 11))},
    {"Design/Textures/Tex_DarkWood.png", Png(128, 128, Wood({0.42f, 0.25f, 0.13f, 1}, 23))},
    {"Design/Textures/Tex_Pimples.png", Png(64, 64, Pimples, 2)},
    {"Design/Textures/Tex_Carbon.png", Png(64, 64, Carbon, 2)},
    {"Design/Logos/Logo_Zorvik.png", Png(128, 128, Zed, 3)},
    {"Design/Logos/Logo_Star.png", Png(128, 128, Star, 3)},
    {"Design/Logos/Logo_Ring.png", Png(128, 128, Ring, 3)},
  };
  for (const auto& picture : pictures)
    ok = ok && !picture.png.empty() && DataGenWrite(ctx, picture.path, picture.png);

  const int numBats = int(sizeof g_bats / sizeof g_bats[0]);
  for (int i = 0; i < numBats; ++i)
  {
    char file[32];
    snprintf(file, sizeof file, "Default_Bat_%02d.ttb", i + 1);
    ok = ok && WriteBat(ctx, file, MakeBat(g_bats[i]));
  }
  ok = ok && WriteBat(ctx, "New_Bat.ttb", MakeBat({"New Bat", {0.78f, 0.06f, 0.05f}, {0.04f, 0.04f, 0.04f}, "Wood",
                                                   "", 0, 0}));
  const int numTables = int(sizeof g_tables / sizeof g_tables[0]);
  for (int i = 0; i < numTables; ++i)
  {
    char file[32];
    snprintf(file, sizeof file, "Default_Table_%02d.ttt", i + 1);
    ok = ok && WriteTable(ctx, file, MakeTable(g_tables[i]));
  }
  ok = ok && WriteTable(ctx, "New_Table.ttt", MakeTable({"New Table", {0.07f, 0.22f, 0.46f}, {0.97f, 0.97f, 0.97f},
                                                         "", 0}));
  XFrame bat;
  bat.name = "Bat";
  bat.meshes.push_back(PreviewBat());
  ok = ok && DataGenWrite(ctx, "Test/DesignBat.x", XWriteFile({bat}));
  return ok;
}
