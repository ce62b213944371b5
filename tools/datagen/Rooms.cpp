// Rooms.cpp - the eleven room models (Data/Main/2000-2005.dat and 2010-2014.dat), written in metres x 100
// (the rooms load with scale 0.01) with the material texture names the scene maps to numbered files.
//
// Every room stands where the ball's room collisions put its walls: floor at -0.76, ceiling at 2.24
// where the room has one, box rooms with walls at x = +-4 and y = +-6.5, and the oval, round and hall
// rooms on their ellipses (the oval walls are built with their corners on the ellipse, so a wall is
// never more than a few millimetres inside it). Furniture keeps to the walls; pictures, doors and
// windows lie flat on them.
#include "DataGen.h"
#include "SceneGen.h"

namespace
{
constexpr float kFloor = -0.76f, kCeiling = 2.24f, kBoxX = 4.0f, kBoxY = 6.5f;
constexpr float kCell = 0.8f;  // tessellation of large surfaces, for the point lights

// ---- Building blocks -----------------------------------------------------------------------------
struct Walls
{
  uint32_t left, right, back, front;  // x = -hx, x = +hx, y = -hy, y = +hy
};

// Floor, ceiling (when ceiling >= 0 as a material) and four walls seen from inside.
void BoxShell(MeshBuilder* b, uint32_t floor, int ceiling, Walls w, float hx, float hy, float zf, float zc,
              float floorTile, float wallTile)
{
  b->Quad(floor, {-hx, -hy, zf}, {hx, -hy, zf}, {hx, hy, zf}, {-hx, hy, zf}, floorTile, kCell);
  if (ceiling >= 0)
    b->Quad(uint32_t(ceiling), {-hx, hy, zc}, {hx, hy, zc}, {hx, -hy, zc}, {-hx, -hy, zc}, floorTile, kCell);
  b->Quad(w.left, {-hx, -hy, zf}, {-hx, hy, zf}, {-hx, hy, zc}, {-hx, -hy, zc}, wallTile, kCell);
  b->Quad(w.right, {hx, hy, zf}, {hx, -hy, zf}, {hx, -hy, zc}, {hx, hy, zc}, wallTile, kCell);
  b->Quad(w.back, {hx, -hy, zf}, {-hx, -hy, zf}, {-hx, -hy, zc}, {hx, -hy, zc}, wallTile, kCell);
  b->Quad(w.front, {-hx, hy, zf}, {hx, hy, zf}, {hx, hy, zc}, {-hx, hy, zc}, wallTile, kCell);
}

enum Side
{
  LEFT,   // x = -hx, facing +x; along = y
  RIGHT,  // x = +hx, facing -x; along = -y
  BACK,   // y = -hy, facing +y; along = -x
  FRONT,  // y = +hy, facing -y; along = x
};

// A flat panel on a box wall, `inset` in front of it; along-wall position from u0 to u1 (as seen from
// inside, left to right) and heights z0..z1. Texture 0..1 over the panel (or tiled).
void Panel(MeshBuilder* b, uint32_t m, Side side, float hx, float hy, float u0, float u1, float z0, float z1,
           float inset = 0.01f, float tile = 0)
{
  auto at = [&](float u, float z) -> V3 {
    switch (side)
    {
    case LEFT: return {-hx + inset, -u, z};
    case RIGHT: return {hx - inset, u, z};
    case BACK: return {u, -hy + inset, z};
    default: return {-u, hy - inset, z};
    }
  };
  // Seen from inside, "left to right" runs u0 -> u1 in the wall's own frame.
  b->Quad(m, at(-u0, z0), at(-u1, z0), at(-u1, z1), at(-u0, z1), tile);
}

// An oval floor (or ceiling) in rings, for smooth lighting.
void OvalDisc(MeshBuilder* b, uint32_t m, float rx, float ry, float z, bool up, float tile, int rings = 6,
              int segments = 64)
{
  for (int r = 0; r < rings; ++r)
  {
    const float f0 = float(r) / rings, f1 = float(r + 1) / rings;
    b->Ring(m, 0, 0, rx * f0, ry * f0, rx * f1, ry * f1, z, segments, up, tile);
  }
}

// Radii for a polygon whose edge midpoints lie on the ellipse (so it never cuts inside it).
float Outer(float r, int segments) { return r / std::cos(kPi / segments); }

std::string Write(const MeshBuilder& b, const char* name) { return b.Write(name, 100.0f); }

XMaterial Lit(float r, float g, float bl, float emissive = 0)
{
  XMaterial m = MeshBuilder::Colour(r, g, bl);
  m.emissive = {r * emissive, g * emissive, bl * emissive};
  return m;
}

// ---- Room 0: games room ------------------------------------------------------------------------
// Fifteen materials; the fifteenth (the pot plants) is drawn blended.
std::string GamesRoom()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("JrFloor.jpg"));
  const uint32_t front = b.Material(MeshBuilder::Textured("JrFrontWall.bmp"));
  const uint32_t back = b.Material(MeshBuilder::Textured("JrBackWall.bmp"));
  const uint32_t left = b.Material(MeshBuilder::Textured("JrLeftWall.bmp"));
  const uint32_t right = b.Material(MeshBuilder::Textured("JrRightWall.bmp"));
  const uint32_t ceiling = b.Material(Lit(0.92f, 0.9f, 0.85f));
  const uint32_t skirting = b.Material(Lit(0.35f, 0.22f, 0.12f));
  const uint32_t felt = b.Material(Lit(0.1f, 0.5f, 0.2f));
  const uint32_t poolWood = b.Material(Lit(0.4f, 0.22f, 0.1f));
  const uint32_t arcade = b.Material(Lit(0.2f, 0.2f, 0.55f));
  const uint32_t screen = b.Material(Lit(0.3f, 0.9f, 0.6f, 0.8f));
  const uint32_t dart = b.Material(Lit(0.1f, 0.1f, 0.1f));
  const uint32_t lamp = b.Material(Lit(1.0f, 0.95f, 0.8f, 0.9f));
  const uint32_t sofa = b.Material(Lit(0.55f, 0.2f, 0.18f));
  const uint32_t plant = b.Material(MeshBuilder::Textured("JrTree.tga"));

  BoxShell(&b, floor, int(ceiling), {left, right, back, front}, kBoxX, kBoxY, kFloor, kCeiling, 1.0f, 1.5f);
  for (Side s : {LEFT, RIGHT, BACK, FRONT})
  {
    const float half = (s == LEFT || s == RIGHT) ? kBoxY : kBoxX;
    Panel(&b, skirting, s, kBoxX, kBoxY, -half, half, kFloor, kFloor + 0.12f);
  }
  // Pool table by the left wall, arcade cabinets by the right wall, a sofa at the back.
  b.Box(felt, {-3.7f, 2.4f, kFloor + 0.74f}, {-2.6f, 4.6f, kFloor + 0.8f});
  b.Box(poolWood, {-3.8f, 2.3f, kFloor + 0.6f}, {-2.5f, 4.7f, kFloor + 0.74f});
  for (float y : {2.45f, 4.55f})
    for (float x : {-3.7f, -2.6f})
      b.Box(poolWood, {x - 0.06f, y - 0.06f, kFloor}, {x + 0.06f, y + 0.06f, kFloor + 0.6f});
  for (float y : {2.0f, 3.0f, 4.0f})
  {
    b.Box(arcade, {3.3f, y - 0.35f, kFloor}, {4.0f, y + 0.35f, kFloor + 1.8f});
    Panel(&b, screen, RIGHT, kBoxX, kBoxY, -(y + 0.28f), -(y - 0.28f), kFloor + 1.1f, kFloor + 1.6f, 0.71f);
  }
  b.Box(sofa, {-1.5f, -6.5f, kFloor}, {1.5f, -5.7f, kFloor + 0.45f});
  b.Box(sofa, {-1.5f, -6.5f, kFloor + 0.45f}, {1.5f, -6.25f, kFloor + 0.95f});
  // The dartboard on the front wall: a disc standing up (rotate the ring into the wall plane).
  {
    MeshBuilder d;
    const uint32_t m = d.Material(Lit(0, 0, 0));
    d.Ring(m, 0, 0, 0, 0, 0.25f, 0.25f, 0, 24, true);
    for (auto& f : d.mesh.faces)
    {
      std::vector<V3> p, n;
      std::vector<std::array<float, 2>> uv;
      for (uint32_t i : f)
      {
        const V3 q = d.mesh.positions[i];
        p.push_back({2.2f + q[0], kBoxY - 0.02f, 1.4f + q[1]});
        n.push_back({0, -1, 0});
        uv.push_back(d.mesh.uvs[i]);
      }
      std::reverse(p.begin(), p.end());
      b.Poly(dart, p, n, uv);
    }
  }
  // Light panels flush with the ceiling.
  for (float y : {-2.5f, 2.5f})
    b.Quad(lamp, {-0.6f, y + 0.4f, kCeiling - 0.005f}, {0.6f, y + 0.4f, kCeiling - 0.005f},
           {0.6f, y - 0.4f, kCeiling - 0.005f}, {-0.6f, y - 0.4f, kCeiling - 0.005f});
  // Pot plants in the far corners: two crossed quads each, seen from both sides.
  for (float x : {-3.5f, 3.5f})
  {
    const float y = 6.0f, h = 1.4f, r = 0.45f;
    b.Quad(plant, {x - r, y, kFloor}, {x + r, y, kFloor}, {x + r, y, kFloor + h}, {x - r, y, kFloor + h});
    b.Quad(plant, {x + r, y + 0.001f, kFloor}, {x - r, y + 0.001f, kFloor}, {x - r, y + 0.001f, kFloor + h},
           {x + r, y + 0.001f, kFloor + h});
    b.Quad(plant, {x, y + r, kFloor}, {x, y - r, kFloor}, {x, y - r, kFloor + h}, {x, y + r, kFloor + h});
    b.Quad(plant, {x + 0.001f, y - r, kFloor}, {x + 0.001f, y + r, kFloor}, {x + 0.001f, y + r, kFloor + h},
           {x + 0.001f, y - r, kFloor + h});
  }
  return Write(b, "GamesRoom");
}

// ---- Room 1: marble hall -----------------------------------------------------------------------
std::string MarbleHall()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("DomeFloor.bmp"));
  const uint32_t walls = b.Material(MeshBuilder::Textured("DomeWalls.jpg"));
  const uint32_t marble = b.Material(MeshBuilder::Textured("DomeMarble.bmp"));
  const uint32_t roof = b.Material(MeshBuilder::Textured("DomeRoof.bmp"));
  const uint32_t rim = b.Material(MeshBuilder::Textured("DomeColRim.bmp"));
  const uint32_t floorRim = b.Material(MeshBuilder::Textured("DomeFloorRim.bmp"));
  const int n = 72;
  const float rx = Outer(5.37f, n), ry = Outer(6.94f, n);
  OvalDisc(&b, floor, rx, ry, kFloor, true, 1.2f);
  OvalDisc(&b, roof, rx, ry, kCeiling, false, 1.5f);
  b.Band(walls, 0, 0, rx, ry, kFloor, rx, ry, kCeiling, n, true, 1.5f, 1.5f, 0, 2 * kPi, 3);
  b.Band(floorRim, 0, 0, rx - 0.01f, ry - 0.01f, kFloor, rx - 0.01f, ry - 0.01f, kFloor + 0.25f, n, true, 0.5f, 0.25f);
  b.Band(rim, 0, 0, rx - 0.01f, ry - 0.01f, kCeiling - 0.2f, rx - 0.01f, ry - 0.01f, kCeiling, n, true, 0.5f, 0.2f);
  static const float kPillars[8][2] = {{-2.96f, 3.98f},  {-4.17f, 1.486f}, {-4.168f, -1.436f}, {-2.94f, -3.992f},
                                       {3.005f, 3.98f},  {4.177f, 1.486f}, {4.177f, -1.436f},  {3.026f, -3.992f}};
  for (const auto& p : kPillars)
  {
    b.Cylinder(rim, p[0], p[1], 0.38f, 0.38f, kFloor, kFloor + 0.15f, 16, false);
    b.Ring(rim, p[0], p[1], 0.3f, 0.3f, 0.38f, 0.38f, kFloor + 0.15f, 16, true);
    b.Band(marble, p[0], p[1], 0.3f, 0.3f, kFloor + 0.15f, 0.3f, 0.3f, 0.67f, 16, false, 0.6f, 0.6f);
    b.Ring(rim, p[0], p[1], 0.3f, 0.3f, 0.38f, 0.38f, 0.67f, 16, false);
    b.Band(rim, p[0], p[1], 0.38f, 0.38f, 0.67f, 0.38f, 0.38f, 0.8f, 16, false);
    b.Band(marble, p[0], p[1], 0.38f, 0.38f, 0.8f, 0.38f, 0.38f, kCeiling - 0.25f, 16, false, 0.6f, 0.6f);
    b.Band(rim, p[0], p[1], 0.38f, 0.38f, kCeiling - 0.25f, 0.5f, 0.5f, kCeiling, 16, false);
  }
  return Write(b, "MarbleHall");
}

// ---- Room 2: courtyard -------------------------------------------------------------------------
std::string Courtyard()
{
  MeshBuilder b;
  const uint32_t base = b.Material(MeshBuilder::Textured("CourtBase.bmp"));
  const uint32_t inner = b.Material(MeshBuilder::Textured("CourtInnerFloor.bmp"));
  const uint32_t outer = b.Material(MeshBuilder::Textured("CourtOuterFloor.bmp"));
  const uint32_t pillar = b.Material(MeshBuilder::Textured("CourtPillar.bmp"));
  const uint32_t wall = b.Material(MeshBuilder::Textured("CourtWallBack.bmp"));
  const uint32_t door = b.Material(MeshBuilder::Textured("CourtDoor.bmp"));
  const uint32_t sky = b.Material(Lit(0.05f, 0.08f, 0.2f, 1.0f));
  const uint32_t stars = b.Material(Lit(1, 1, 0.9f, 1.0f));
  const int n = 96;
  const float ring = 6.92f, wallR = Outer(8.17f, n), top = 3.6f, raised = -0.65f;
  OvalDisc(&b, inner, Outer(ring, n), Outer(ring, n), kFloor, true, 1.0f, 8, n);
  b.Band(base, 0, 0, Outer(ring, n), Outer(ring, n), kFloor, Outer(ring, n), Outer(ring, n), raised, n, false, 0.6f, 0.3f);
  b.Ring(outer, 0, 0, Outer(ring, n), Outer(ring, n), wallR, wallR, raised, n, true, 1.0f);
  b.Band(wall, 0, 0, wallR, wallR, raised, wallR, wallR, top, n, true, 1.2f, 1.2f, 0, 2 * kPi, 3);
  b.Ring(base, 0, 0, wallR, wallR, wallR + 0.4f, wallR + 0.4f, top, n, true, 0.5f);
  b.Band(base, 0, 0, wallR + 0.4f, wallR + 0.4f, top - 0.3f, wallR + 0.4f, wallR + 0.4f, top, n, false);
  // Half columns standing in the wall, and doors between them.
  for (int k = 0; k < 16; ++k)
  {
    const float a = 2 * kPi * (k + 0.5f) / 16;
    b.Cylinder(pillar, 8.17f * std::cos(a) * 1.035f, 8.17f * std::sin(a) * 1.035f, 0.3f, 0.3f, raised, top + 0.2f, 12);
  }
  for (int k : {0, 4, 8, 12})
  {
    const float a = 2 * kPi * k / 16;
    b.Band(door, 0, 0, wallR - 0.01f, wallR - 0.01f, raised, wallR - 0.01f, wallR - 0.01f, raised + 2.1f, 4, true, 0, 0,
           a - 0.075f, a + 0.075f);
  }
  // Night sky over the court, with a few stars.
  b.Sphere(sky, {0, 0, 0}, {30, 30, 24}, 24, 12, true, -0.05f);
  for (int k = 0; k < 60; ++k)
  {
    const float a = k * 2.399f, e = 0.25f + 0.7f * Noise(float(k), 0.3f, 256, 3);
    const V3 d = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    const V3 c = V3{d[0] * 29, d[1] * 29, d[2] * 23};
    const V3 u = Normalised(Cross(d, {0, 0, 1})) * 0.06f, v = Normalised(Cross(u, d)) * 0.06f;
    b.Poly(stars, {c - u - v, c - u + v, c + u + v, c + u - v}, {d * -1.0f, d * -1.0f, d * -1.0f, d * -1.0f},
           {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  }
  return Write(b, "Courtyard");
}

// ---- Room 3: back room (windows on the snowy night) ----------------------------------------------
std::string BackRoom()
{
  MeshBuilder b;
  const uint32_t doors = b.Material(MeshBuilder::Textured("NrDoors.bmp"));
  const uint32_t floor = b.Material(MeshBuilder::Textured("NrFloor.bmp"));
  const uint32_t pic = b.Material(MeshBuilder::Textured("NrPic.bmp"));
  const uint32_t pic2 = b.Material(MeshBuilder::Textured("NrPic2.bmp"));
  const uint32_t roof = b.Material(MeshBuilder::Textured("NrRoof.bmp"));
  const uint32_t wall = b.Material(MeshBuilder::Textured("NrWall.bmp"));
  const uint32_t windows = b.Material(MeshBuilder::Textured("NrWindows.bmp"));
  const uint32_t night = b.Material(Lit(0.03f, 0.05f, 0.12f, 1.0f));
  const uint32_t sill = b.Material(Lit(0.85f, 0.85f, 0.8f));
  const float hx = kBoxX, hy = kBoxY, z0 = 0.484f, z1 = 1.72f;
  b.Quad(floor, {-hx, -hy, kFloor}, {hx, -hy, kFloor}, {hx, hy, kFloor}, {-hx, hy, kFloor}, 1.2f, kCell);
  b.Quad(roof, {-hx, hy, kCeiling}, {hx, hy, kCeiling}, {hx, -hy, kCeiling}, {-hx, -hy, kCeiling}, 1.2f, kCell);
  b.Quad(wall, {hx, -hy, kFloor}, {-hx, -hy, kFloor}, {-hx, -hy, kCeiling}, {hx, -hy, kCeiling}, 1.5f, kCell);
  b.Quad(wall, {-hx, hy, kFloor}, {hx, hy, kFloor}, {hx, hy, kCeiling}, {-hx, hy, kCeiling}, 1.5f, kCell);
  // Side walls with two windows each, at y 2.1..4.55 on both sides of the middle.
  const float cuts[] = {-hy, -4.55f, -2.1f, 2.1f, 4.55f, hy};
  for (float sx : {-1.0f, 1.0f})
  {
    const float x = sx * hx;
    auto wallQuad = [&](float ya, float yb, float za, float zb) {
      if (sx < 0)
        b.Quad(wall, {x, ya, za}, {x, yb, za}, {x, yb, zb}, {x, ya, zb}, 1.5f, kCell);
      else
        b.Quad(wall, {x, yb, za}, {x, ya, za}, {x, ya, zb}, {x, yb, zb}, 1.5f, kCell);
    };
    for (int i = 0; i < 5; ++i)
    {
      const bool window = (i == 1 || i == 3);
      if (!window)
        wallQuad(cuts[i], cuts[i + 1], kFloor, kCeiling);
      else
      {
        wallQuad(cuts[i], cuts[i + 1], kFloor, z0);
        wallQuad(cuts[i], cuts[i + 1], z1, kCeiling);
        const float ya = cuts[i], yb = cuts[i + 1], depth = sx * 0.25f;
        // Reveal: sill, head and jambs, then the night beyond the glass, then the glazing bars.
        auto quad = [&](uint32_t m, V3 a, V3 c, V3 d, V3 e) {
          if (sx < 0)
            b.Quad(m, a, c, d, e);
          else
            b.Quad(m, e, d, c, a);
        };
        quad(sill, {x, ya, z0}, {x + depth, ya, z0}, {x + depth, yb, z0}, {x, yb, z0});
        quad(sill, {x, yb, z1}, {x + depth, yb, z1}, {x + depth, ya, z1}, {x, ya, z1});
        quad(sill, {x, ya, z1}, {x + depth, ya, z1}, {x + depth, ya, z0}, {x, ya, z0});
        quad(sill, {x, yb, z0}, {x + depth, yb, z0}, {x + depth, yb, z1}, {x, yb, z1});
        const float xo = x + sx * 0.6f;
        if (sx < 0)
          b.Quad(night, {xo, ya - 1, kFloor}, {xo, yb + 1, kFloor}, {xo, yb + 1, kCeiling + 1}, {xo, ya - 1, kCeiling + 1});
        else
          b.Quad(night, {xo, yb + 1, kFloor}, {xo, ya - 1, kFloor}, {xo, ya - 1, kCeiling + 1}, {xo, yb + 1, kCeiling + 1});
        const float xm = x + sx * 0.12f, ym = (ya + yb) / 2, zm = (z0 + z1) / 2;
        b.Box(windows, {xm - 0.02f, ym - 0.025f, z0}, {xm + 0.02f, ym + 0.025f, z1});
        b.Box(windows, {xm - 0.02f, ya, zm - 0.025f}, {xm + 0.02f, yb, zm + 0.025f});
      }
    }
  }
  // Glazed doors on the end walls (the snow shows through them) and pictures.
  Panel(&b, doors, FRONT, hx, hy, -0.6f, 0.6f, kFloor, 1.4f);
  Panel(&b, doors, BACK, hx, hy, -2.1f, -0.3f, kFloor, 1.7f);
  Panel(&b, doors, BACK, hx, hy, 0.3f, 2.1f, kFloor, 1.7f);
  Panel(&b, pic, FRONT, hx, hy, -3.0f, -1.6f, 0.6f, 1.6f);
  Panel(&b, pic2, FRONT, hx, hy, 1.6f, 3.0f, 0.6f, 1.6f);
  Panel(&b, pic, LEFT, hx, hy, -0.7f, 0.7f, 0.5f, 1.5f);
  Panel(&b, pic2, RIGHT, hx, hy, -0.7f, 0.7f, 0.5f, 1.5f);
  return Write(b, "BackRoom");
}

// ---- Room 4: garage ----------------------------------------------------------------------------
std::string Garage()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("GarStoneFloor.bmp"));
  const uint32_t bricks = b.Material(MeshBuilder::Textured("GarBricks.jpg"));
  const uint32_t doors = b.Material(MeshBuilder::Textured("GarDoors.bmp"));
  const uint32_t vent = b.Material(MeshBuilder::Textured("GarVent.bmp"));
  const uint32_t windows = b.Material(MeshBuilder::Textured("GarWindows.bmp"));
  const uint32_t roof = b.Material(MeshBuilder::Textured("GarRoof.bmp"));
  const uint32_t wood = b.Material(MeshBuilder::Textured("GarWood.bmp"));
  const uint32_t drum = b.Material(Lit(0.7f, 0.12f, 0.08f));
  const uint32_t tyre = b.Material(Lit(0.08f, 0.08f, 0.09f));
  BoxShell(&b, floor, int(roof), {bricks, bricks, bricks, bricks}, kBoxX, kBoxY, kFloor, kCeiling, 1.5f, 1.2f);
  Panel(&b, doors, FRONT, kBoxX, kBoxY, -2.2f, 2.2f, kFloor, 1.5f, 0.01f);
  Panel(&b, vent, BACK, kBoxX, kBoxY, 2.0f, 2.6f, 1.5f, 1.9f);
  for (Side s : {LEFT, RIGHT})
    for (float u : {-4.0f, 0.0f, 4.0f})
      Panel(&b, windows, s, kBoxX, kBoxY, u - 0.8f, u + 0.8f, 1.2f, 1.9f);
  // A workbench along the right wall with a shelf above it.
  b.Box(wood, {3.35f, -1.5f, kFloor + 0.85f}, {4.0f, 1.5f, kFloor + 0.9f}, 0.8f);
  for (float y : {-1.4f, 1.4f})
    b.Box(wood, {3.45f, y - 0.04f, kFloor}, {3.53f, y + 0.04f, kFloor + 0.85f});
  b.Box(wood, {3.75f, -1.5f, 1.2f}, {4.0f, 1.5f, 1.23f}, 0.8f);
  // Oil drums and a stack of tyres in the corners.
  for (float y : {-5.9f, -5.2f})
    b.Cylinder(drum, -3.55f, y, 0.3f, 0.3f, kFloor, kFloor + 0.9f, 16);
  for (int k = 0; k < 4; ++k)
    b.Cylinder(tyre, 3.45f, 5.95f, 0.35f, 0.35f, kFloor + k * 0.2f, kFloor + k * 0.2f + 0.19f, 16);
  return Write(b, "Garage");
}

// ---- Room 5: lost cave -------------------------------------------------------------------------
std::string LostCave()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("CaveFloor.jpg"));
  const uint32_t main = b.Material(MeshBuilder::Textured("CaveMain.jpg"));
  const uint32_t rock = b.Material(MeshBuilder::Textured("CaveRock.bmp"));
  const uint32_t crystal = b.Material(Lit(0.5f, 0.3f, 0.95f, 0.8f));
  const int n = 72;
  const float rx = Outer(6.0f, n), ry = Outer(7.32f, n);
  OvalDisc(&b, floor, rx, ry, kFloor, true, 1.5f, 8, n);
  // Upright walls well above the ball's reach, then the roof closing in.
  b.Band(main, 0, 0, rx, ry, kFloor, rx, ry, 3.0f, n, true, 2.0f, 2.0f, 0, 2 * kPi, 4);
  const float rise[][2] = {{1.0f, 3.0f}, {0.9f, 4.2f}, {0.72f, 5.1f}, {0.5f, 5.7f}, {0.25f, 6.0f}, {0.0f, 6.1f}};
  for (int i = 0; i + 1 < 6; ++i)
    b.Band(main, 0, 0, rx * rise[i][0], ry * rise[i][0], rise[i][1], rx * rise[i + 1][0] + 0.001f,
           ry * rise[i + 1][0] + 0.001f, rise[i + 1][1], n, true, 2.0f, 2.0f);
  // Boulders sunk into the wall foot (they stand out of it by a few centimetres at most), stalactites
  // high in the roof and glowing crystals on the wall.
  for (int k = 0; k < 14; ++k)
  {
    const float a = 2 * kPi * (k + 0.3f) / 14, r = 0.45f + 0.3f * Noise(float(k), 1.5f, 256, 8);
    const float cx = (6.0f + r - 0.03f) * std::cos(a), cy = (7.32f + r - 0.03f) * std::sin(a);
    b.Sphere(rock, {cx, cy, kFloor + r * 0.4f}, {r, r, r * 0.9f}, 10, 6);
  }
  for (int k = 0; k < 18; ++k)
  {
    const float a = 2 * kPi * k / 18 + 0.2f, f = 0.55f + 0.25f * (k % 3);
    const float x = 6.0f * f * std::cos(a), y = 7.32f * f * std::sin(a);
    b.Cylinder(rock, x, y, 0.01f, 0.18f, 3.6f + 0.2f * (k % 4), 5.6f - f * 1.2f, 8, false);
  }
  for (int k = 0; k < 10; ++k)
  {
    const float a = 2 * kPi * k / 10 + 0.15f;
    const float x = (rx - 0.02f) * std::cos(a), y = (ry - 0.02f) * std::sin(a);
    b.Cylinder(crystal, x, y, 0.06f, 0.0f, 0.4f + 0.1f * (k % 3), 0.9f + 0.15f * (k % 4), 6, false);
  }
  return Write(b, "LostCave");
}

// ---- Room 6: log cabin -------------------------------------------------------------------------
std::string LogCabin()
{
  MeshBuilder b;
  const uint32_t logs = b.Material(MeshBuilder::Textured("Cabin_WoodWall.bmp"));
  const uint32_t bricks = b.Material(MeshBuilder::Textured("Cabin_BrickLedge.bmp"));
  const uint32_t curtains = b.Material(MeshBuilder::Textured("Cabin_Curtains.bmp"));
  const uint32_t door = b.Material(MeshBuilder::Textured("Cabin_Door.bmp"));
  const uint32_t floor = b.Material(MeshBuilder::Textured("Cabin_FloorTile.jpg"));
  const uint32_t pic1 = b.Material(MeshBuilder::Textured("Cabin_Pic1.bmp"));
  const uint32_t pic2 = b.Material(MeshBuilder::Textured("Cabin_Pic2.bmp"));
  const uint32_t pic3 = b.Material(MeshBuilder::Textured("Cabin_Pic3.bmp"));
  const uint32_t fire = b.Material(Lit(1.0f, 0.45f, 0.1f, 1.0f));
  const uint32_t flame = b.Material(Lit(1.0f, 0.85f, 0.25f, 1.0f));
  const uint32_t soot = b.Material(Lit(0.05f, 0.04f, 0.04f));
  const uint32_t window = b.Material(Lit(0.1f, 0.15f, 0.3f, 0.6f));
  BoxShell(&b, floor, int(logs), {logs, logs, logs, logs}, kBoxX, kBoxY, kFloor, kCeiling, 0.8f, 1.2f);
  // Fireplace in the far wall: brick surround, hearth ledge and the fire.
  Panel(&b, bricks, FRONT, kBoxX, kBoxY, -1.2f, 1.2f, kFloor, kCeiling, 0.01f, 0.6f);
  // The hearth's opening: soot behind a bed of embers and tongues of flame, all flat on the wall.
  Panel(&b, soot, FRONT, kBoxX, kBoxY, -0.5f, 0.5f, kFloor + 0.15f, kFloor + 0.75f, 0.02f);
  Panel(&b, fire, FRONT, kBoxX, kBoxY, -0.42f, 0.42f, kFloor + 0.15f, kFloor + 0.25f, 0.03f);
  for (int k = 0; k < 7; ++k)
  {
    const float x = -0.36f + k * 0.12f, h = 0.22f + 0.14f * float((k * 5) % 3), y = kBoxY - 0.035f;
    const V3 n = {0, -1, 0};
    b.Poly(k % 2 ? flame : fire, {{x + 0.07f, y, kFloor + 0.2f}, {x, y, kFloor + 0.2f + h}, {x - 0.07f, y, kFloor + 0.2f}},
           {n, n, n}, {{0, 0}, {0.5f, 1}, {1, 0}});
  }
  b.Box(bricks, {-1.3f, kBoxY - 0.35f, kFloor}, {1.3f, kBoxY, kFloor + 0.15f}, 0.4f);
  Panel(&b, door, BACK, kBoxX, kBoxY, 1.5f, 2.5f, kFloor, 1.3f);
  for (Side s : {LEFT, RIGHT})
    for (float u : {-3.0f, 3.0f})
    {
      Panel(&b, window, s, kBoxX, kBoxY, u - 0.6f, u + 0.6f, 0.3f, 1.5f);
      Panel(&b, curtains, s, kBoxX, kBoxY, u - 0.95f, u - 0.55f, 0.1f, 1.75f, 0.03f);
      Panel(&b, curtains, s, kBoxX, kBoxY, u + 0.55f, u + 0.95f, 0.1f, 1.75f, 0.03f);
    }
  Panel(&b, pic1, LEFT, kBoxX, kBoxY, -0.6f, 0.6f, 0.6f, 1.5f);
  Panel(&b, pic2, RIGHT, kBoxX, kBoxY, -0.6f, 0.6f, 0.6f, 1.5f);
  Panel(&b, pic3, FRONT, kBoxX, kBoxY, -2.9f, -1.9f, 0.6f, 1.4f);
  Panel(&b, pic1, FRONT, kBoxX, kBoxY, 1.9f, 2.9f, 0.6f, 1.4f);
  return Write(b, "LogCabin");
}

// ---- Room 7: Japanese room (oval with a sloped bank below its upright wall) ----------------------
std::string JapaneseRoom()
{
  MeshBuilder b;
  const uint32_t door = b.Material(MeshBuilder::Textured("JpDoor.bmp"));
  const uint32_t floor = b.Material(MeshBuilder::Textured("JpFloor.bmp"));
  const uint32_t pic1 = b.Material(MeshBuilder::Textured("JpPic1.jpg"));
  const uint32_t pic2 = b.Material(MeshBuilder::Textured("JpPic2.jpg"));
  const uint32_t pic3 = b.Material(MeshBuilder::Textured("JpPic3.jpg"));
  const uint32_t wall = b.Material(MeshBuilder::Textured("JpWall.bmp"));
  const uint32_t wood = b.Material(MeshBuilder::Textured("JpWood.bmp"));
  const uint32_t ceiling = b.Material(Lit(0.85f, 0.78f, 0.62f));
  const int n = 72;
  const float rx = Outer(4.09f, n), ry = Outer(6.465f, n);
  // The ball meets the wall at these radii above 0.586 m; below, the wall leans outwards to
  // 1.975 m further out at the floor.
  const float slopeTop = 0.586f, spread = 1.975f;
  OvalDisc(&b, floor, rx + spread, ry + spread, kFloor, true, 0.9f, 8, n);
  b.Band(wood, 0, 0, rx + spread, ry + spread, kFloor, rx, ry, slopeTop, n, true, 1.0f, 1.0f, 0, 2 * kPi, 3);
  b.Band(wall, 0, 0, rx, ry, slopeTop, rx, ry, kCeiling, n, true, 1.0f, 0.83f, 0, 2 * kPi, 2);
  OvalDisc(&b, ceiling, rx, ry, kCeiling, false, 1.0f);
  b.Band(wood, 0, 0, rx - 0.01f, ry - 0.01f, kCeiling - 0.12f, rx - 0.01f, ry - 0.01f, kCeiling, n, true, 1.0f, 0.12f);
  // Sliding doors across both ends, scrolls on the long sides.
  for (float a : {kPi / 2, 3 * kPi / 2})
    b.Band(door, 0, 0, rx - 0.01f, ry - 0.01f, slopeTop, rx - 0.01f, ry - 0.01f, kCeiling - 0.12f, 8, true, 0, 0,
           a - 0.35f, a + 0.35f);
  const uint32_t scrolls[] = {pic1, pic2, pic3, pic2, pic3, pic1};
  const float angles[] = {0.0f, 0.45f, -0.45f, kPi, kPi + 0.45f, kPi - 0.45f};
  for (int k = 0; k < 6; ++k)
    b.Band(scrolls[k], 0, 0, rx - 0.015f, ry - 0.015f, 0.8f, rx - 0.015f, ry - 0.015f, 1.95f, 2, true, 0, 0,
           angles[k] - 0.07f, angles[k] + 0.07f);
  return Write(b, "JapaneseRoom");
}

// ---- Room 8: gym -------------------------------------------------------------------------------
std::string Gym()
{
  MeshBuilder b;
  const uint32_t backWall = b.Material(MeshBuilder::Textured("GymBackWall.bmp"));
  const uint32_t bench = b.Material(MeshBuilder::Textured("GymBench.bmp"));
  const uint32_t ceiling = b.Material(MeshBuilder::Textured("GymCeiling.bmp"));
  const uint32_t floor = b.Material(MeshBuilder::Textured("GymFloor.jpg"));
  const uint32_t frontWall = b.Material(MeshBuilder::Textured("GymFrontWall.bmp"));
  const uint32_t towel = b.Material(MeshBuilder::Textured("GymTowel.bmp"));
  const uint32_t walls = b.Material(MeshBuilder::Textured("GymWalls.bmp"));
  const uint32_t bars = b.Material(Lit(0.75f, 0.55f, 0.3f));
  const uint32_t lines = b.Material(Lit(0.9f, 0.85f, 0.2f));
  const uint32_t board = b.Material(Lit(0.95f, 0.95f, 0.95f));
  BoxShell(&b, floor, int(ceiling), {walls, walls, backWall, frontWall}, kBoxX, kBoxY, kFloor, kCeiling, 1.2f, 1.2f);
  // Court lines on the floor.
  const float zl = kFloor + 0.002f;
  b.Quad(lines, {-3.5f, -0.03f, zl}, {3.5f, -0.03f, zl}, {3.5f, 0.03f, zl}, {-3.5f, 0.03f, zl});
  for (float x : {-3.5f, 3.47f})
    b.Quad(lines, {x, -6.0f, zl}, {x + 0.03f, -6.0f, zl}, {x + 0.03f, 6.0f, zl}, {x, 6.0f, zl});
  b.Ring(lines, 0, 0, 1.2f, 1.2f, 1.25f, 1.25f, zl, 48, true);
  // Wall bars on the long walls, benches with a towel, a basketball board on the far wall.
  for (Side s : {LEFT, RIGHT})
    for (float u : {-5.0f, -4.4f, 4.4f, 5.0f})
    {
      Panel(&b, bars, s, kBoxX, kBoxY, u - 0.03f, u + 0.03f, kFloor, 1.9f, 0.05f);
      for (int k = 0; k < 10; ++k)
      {
        const float z = kFloor + 0.2f + k * 0.25f;
        if (z < 1.9f)
          Panel(&b, bars, s, kBoxX, kBoxY, u - 0.03f, u + 0.33f, z, z + 0.03f, 0.06f);
      }
    }
  for (float sx : {-1.0f, 1.0f})
  {
    const float x0 = sx < 0 ? -kBoxX : kBoxX - 0.3f, x1 = x0 + 0.3f;
    b.Box(bench, {x0, -2.5f, kFloor + 0.38f}, {x1, 2.5f, kFloor + 0.43f}, 0.5f);
    for (float y : {-2.3f, 2.3f})
      b.Box(bench, {x0 + 0.05f, y - 0.03f, kFloor}, {x1 - 0.05f, y + 0.03f, kFloor + 0.38f});
  }
  b.Box(towel, {-3.95f, 0.8f, kFloor + 0.43f}, {-3.72f, 1.2f, kFloor + 0.45f});
  Panel(&b, board, FRONT, kBoxX, kBoxY, -0.9f, 0.9f, 1.1f, 2.15f, 0.02f);
  Panel(&b, lines, FRONT, kBoxX, kBoxY, -0.3f, 0.3f, 1.3f, 1.7f, 0.025f);
  return Write(b, "Gym");
}

// ---- Room 9: stadium (an oval with tunnels at both ends, stands rising behind its wall) ----------
std::string Stadium()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("StStadiumFloor.jpg"));
  const uint32_t seats = b.Material(MeshBuilder::Textured("StBaseChairBack.jpg"));
  const uint32_t front = b.Material(MeshBuilder::Textured("StBaseFront.jpg"));
  const uint32_t plain = b.Material(MeshBuilder::Textured("StBasePlain.jpg"));
  const uint32_t top = b.Material(MeshBuilder::Textured("StBaseTop.jpg"));
  const uint32_t end1 = b.Material(MeshBuilder::Textured("StEndBlock.jpg"));
  const uint32_t end2 = b.Material(MeshBuilder::Textured("StEndBlock2.jpg"));
  const uint32_t gap = b.Material(MeshBuilder::Textured("StGapPlain.jpg"));
  const uint32_t lights = b.Material(Lit(1, 1, 0.9f, 1.0f));
  const int n = 96;
  const float rx = Outer(4.62f, n), ry = Outer(7.17f, n), wallTop = 3.0f, tunnelX = 1.19f, tunnelEnd = 10.0f;
  OvalDisc(&b, floor, rx, ry, kFloor, true, 2.0f, 8, n);
  // The wall stands everywhere except across the tunnel mouths (|x| < 1.19).
  const float gapAngle = std::acos(tunnelX / 4.62f);
  const float spans[][2] = {{-kPi / 2 + (kPi / 2 - gapAngle), kPi / 2 - (kPi / 2 - gapAngle)},
                            {kPi / 2 + (kPi / 2 - gapAngle), 3 * kPi / 2 - (kPi / 2 - gapAngle)}};
  for (const auto& s : spans)
  {
    b.Band(front, 0, 0, rx, ry, kFloor, rx, ry, 0.8f, 40, true, 2.0f, 1.56f, s[0], s[1]);
    b.Band(plain, 0, 0, rx, ry, 0.8f, rx, ry, wallTop, 40, true, 2.0f, 2.2f, s[0], s[1], 2);
  }
  // Over the tunnel mouths the wall continues above the tunnel's roof.
  const float mouth = 2.0f;
  for (float c : {kPi / 2, 3 * kPi / 2})
  {
    const float a0 = c - (kPi / 2 - gapAngle), a1 = c + (kPi / 2 - gapAngle);
    b.Band(plain, 0, 0, rx, ry, mouth, rx, ry, wallTop, 8, true, 2.0f, 2.2f, a0, a1);
  }
  // Tunnels: side walls, roof, floor and the end block.
  const float mouthY = 7.17f * std::sin(gapAngle) - 0.05f;
  for (float sy : {-1.0f, 1.0f})
  {
    const float y0 = sy * mouthY, y1 = sy * tunnelEnd;
    auto q = [&](uint32_t m, V3 a, V3 c, V3 d, V3 e) {
      if (sy > 0)
        b.Quad(m, a, c, d, e, 1.5f, kCell);
      else
        b.Quad(m, e, d, c, a, 1.5f, kCell);
    };
    q(floor, {-tunnelX, y0, kFloor}, {tunnelX, y0, kFloor}, {tunnelX, y1, kFloor}, {-tunnelX, y1, kFloor});
    q(gap, {tunnelX, y0, kFloor}, {tunnelX, y1, kFloor}, {tunnelX, y1, mouth}, {tunnelX, y0, mouth});
    q(gap, {-tunnelX, y1, kFloor}, {-tunnelX, y0, kFloor}, {-tunnelX, y0, mouth}, {-tunnelX, y1, mouth});
    q(sy > 0 ? end1 : end2, {-tunnelX, y1, kFloor}, {tunnelX, y1, kFloor}, {tunnelX, y1, mouth}, {-tunnelX, y1, mouth});
  }
  // The tunnels' roofs, seen from below.
  for (float sy : {-1.0f, 1.0f})
  {
    const float y0 = sy * mouthY, y1 = sy * tunnelEnd;
    if (sy > 0)
      b.Quad(gap, {-tunnelX, y1, mouth}, {tunnelX, y1, mouth}, {tunnelX, y0, mouth}, {-tunnelX, y0, mouth});
    else
      b.Quad(gap, {-tunnelX, y1, mouth}, {-tunnelX, y0, mouth}, {tunnelX, y0, mouth}, {tunnelX, y1, mouth});
  }
  // Stands: eight rows rising outwards from the wall's top.
  b.Ring(top, 0, 0, rx, ry, rx + 0.5f, ry + 0.5f, wallTop, n, true, 0.5f);
  for (int row = 0; row < 8; ++row)
  {
    const float r0 = 0.5f + row * 0.7f, z0 = wallTop + row * 0.45f;
    b.Band(seats, 0, 0, rx + r0, ry + r0, z0, rx + r0, ry + r0, z0 + 0.45f, n, true, 1.4f, 0.9f);
    b.Ring(top, 0, 0, rx + r0, ry + r0, rx + r0 + 0.7f, ry + r0 + 0.7f, z0 + 0.45f, n, true, 0.7f);
  }
  const float outer = 0.5f + 8 * 0.7f;
  b.Band(plain, 0, 0, rx + outer, ry + outer, wallTop + 8 * 0.45f, rx + outer, ry + outer, wallTop + 8 * 0.45f + 1.2f,
         n, true, 2.0f, 1.2f);
  // Floodlight masts behind the stands.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
    {
      const float x = sx * 9.5f, y = sy * 12.5f;
      b.Box(plain, {x - 0.2f, y - 0.2f, kFloor}, {x + 0.2f, y + 0.2f, 11.0f});
      b.Box(lights, {x - 1.2f, y - 0.3f, 11.0f}, {x + 1.2f, y + 0.3f, 12.2f});
    }
  return Write(b, "Stadium");
}

// ---- Room 10: living room ----------------------------------------------------------------------
std::string LivingRoom()
{
  MeshBuilder b;
  const uint32_t floor = b.Material(MeshBuilder::Textured("LivWoodFloor.jpg"));
  const uint32_t window = b.Material(MeshBuilder::Textured("LivWindow.jpg"));
  const uint32_t door = b.Material(MeshBuilder::Textured("LivDoor.bmp"));
  const uint32_t leather = b.Material(MeshBuilder::Textured("LivLeather.jpg"));
  const uint32_t fabric = b.Material(MeshBuilder::Textured("LivFabric.bmp"));
  const uint32_t pics[4] = {b.Material(MeshBuilder::Textured("LivPic1.bmp")), b.Material(MeshBuilder::Textured("LivPic2.bmp")),
                            b.Material(MeshBuilder::Textured("LivPic3.bmp")), b.Material(MeshBuilder::Textured("LivPic4.bmp"))};
  const uint32_t light = b.Material(MeshBuilder::Textured("LivLight.tga"));
  const uint32_t walls = b.Material(MeshBuilder::Textured("LivWalls.bmp"));
  const uint32_t tableTop = b.Material(MeshBuilder::Textured("LivTableTop.jpg"));
  const uint32_t ceiling = b.Material(Lit(0.95f, 0.93f, 0.88f));
  const uint32_t rug = b.Material(Lit(0.55f, 0.12f, 0.12f));
  const uint32_t skirting = b.Material(Lit(0.95f, 0.95f, 0.92f));
  BoxShell(&b, floor, int(ceiling), {walls, walls, walls, walls}, kBoxX, kBoxY, kFloor, kCeiling, 1.2f, 1.0f);
  for (Side s : {LEFT, RIGHT, BACK, FRONT})
  {
    const float half = (s == LEFT || s == RIGHT) ? kBoxY : kBoxX;
    Panel(&b, skirting, s, kBoxX, kBoxY, -half, half, kFloor, kFloor + 0.1f, 0.01f);
  }
  b.Quad(rug, {-2.2f, -3.6f, kFloor + 0.003f}, {2.2f, -3.6f, kFloor + 0.003f}, {2.2f, 3.6f, kFloor + 0.003f},
         {-2.2f, 3.6f, kFloor + 0.003f});
  Panel(&b, window, RIGHT, kBoxX, kBoxY, -1.5f, 1.5f, 0.1f, 1.8f);
  Panel(&b, door, LEFT, kBoxX, kBoxY, 3.5f, 4.5f, kFloor, 1.3f);
  Panel(&b, pics[0], FRONT, kBoxX, kBoxY, -2.8f, -1.8f, 0.5f, 1.4f);
  Panel(&b, pics[1], FRONT, kBoxX, kBoxY, 1.8f, 2.8f, 0.5f, 1.4f);
  Panel(&b, pics[2], LEFT, kBoxX, kBoxY, -1.0f, 0.2f, 0.5f, 1.3f);
  Panel(&b, pics[3], BACK, kBoxX, kBoxY, -0.6f, 0.6f, 0.5f, 1.4f);
  // Sofa against the far wall, an armchair, a sideboard and a standard lamp.
  b.Box(leather, {-1.4f, 5.7f, kFloor}, {1.4f, 6.5f, kFloor + 0.42f}, 0.5f);
  b.Box(leather, {-1.4f, 6.2f, kFloor + 0.42f}, {1.4f, 6.5f, kFloor + 0.95f}, 0.5f);
  for (float x : {-1.6f, 1.4f})
    b.Box(leather, {x, 5.7f, kFloor}, {x + 0.2f, 6.5f, kFloor + 0.62f}, 0.5f);
  b.Box(fabric, {-3.9f, -5.0f, kFloor}, {-3.1f, -4.2f, kFloor + 0.42f}, 0.5f);
  b.Box(fabric, {-3.9f, -5.0f, kFloor + 0.42f}, {-3.7f, -4.2f, kFloor + 0.9f}, 0.5f);
  b.Box(tableTop, {3.5f, 3.0f, kFloor + 0.75f}, {4.0f, 5.0f, kFloor + 0.8f}, 0.6f);
  b.Box(tableTop, {3.55f, 3.05f, kFloor}, {3.95f, 4.95f, kFloor + 0.75f}, 0.6f);
  b.Cylinder(skirting, 3.5f, -5.8f, 0.02f, 0.02f, kFloor, 0.7f, 8);
  b.Cylinder(light, 3.5f, -5.8f, 0.28f, 0.18f, 0.7f, 1.05f, 16, false);
  return Write(b, "LivingRoom");
}
}  // namespace

ZORVIK_DATAGEN(Rooms)
{
  return DataGenWrite(ctx, "Main/2000.dat", GamesRoom()) && DataGenWrite(ctx, "Main/2001.dat", MarbleHall()) &&
         DataGenWrite(ctx, "Main/2002.dat", Courtyard()) && DataGenWrite(ctx, "Main/2003.dat", BackRoom()) &&
         DataGenWrite(ctx, "Main/2004.dat", Garage()) && DataGenWrite(ctx, "Main/2005.dat", LostCave()) &&
         DataGenWrite(ctx, "Main/2010.dat", LogCabin()) && DataGenWrite(ctx, "Main/2011.dat", JapaneseRoom()) &&
         DataGenWrite(ctx, "Main/2012.dat", Gym()) && DataGenWrite(ctx, "Main/2013.dat", Stadium()) &&
         DataGenWrite(ctx, "Main/2014.dat", LivingRoom());
}
