// SceneModels.cpp - the models of the scene other than the rooms: table (1500), Blocks table (1501),
// stands (1540-1547), ball machine (1580), force field (1581), start-screen medallion (1582), trophy (1584),
// ball (1586), ball shadow (1587), net (1588), target disks (1589-1593) and the ball basket (1595).
//
// Each file is written in the units its loader scales: the table, stands and basket in centimetres
// (scale 0.01), the ball and shadow as spheres of radius 100 (scaled by the ball radius x 0.01), the
// disks and force field with radius 50 and 100 (scaled by their size x 0.01), the net as x -100..100,
// z 0..100 (scaled by the net's half length and height), the ball machine in its own box units.
#include "DataGen.h"
#include "SceneGen.h"

namespace
{
// The match's table (metres): kept here so the file does not depend on the game's headers.
constexpr float kHalfWidth = 76.25f, kHalfLength = 137.0f, kThickness = 4.0f, kFloor = -76.0f;

// A solid of revolution round the z axis through the profile points (radius, height), bottom up.
void Lathe(MeshBuilder* b, uint32_t material, const std::vector<std::array<float, 2>>& profile, int segments,
           float cx = 0, float cy = 0)
{
  for (size_t i = 0; i + 1 < profile.size(); ++i)
  {
    const auto& p = profile[i];
    const auto& q = profile[i + 1];
    if (q[1] > p[1])
      b->Band(material, cx, cy, p[0], p[0], p[1], q[0], q[0], q[1], segments, false);
    else if (q[1] == p[1] && q[0] != p[0])
      b->Ring(material, cx, cy, std::min(p[0], q[0]), std::min(p[0], q[0]), std::max(p[0], q[0]),
              std::max(p[0], q[0]), p[1], segments, q[0] < p[0]);
  }
}

// The table's top, its sides and its legs (materials 0 sides, 1 legs and frame, 2 the top). The top
// picture spans the whole top (u across the width, v along the length); sides and legs take the
// playing colour from inside its edge lines. With blocks set, the far half stands upright in the net
// plane (the Blocks wall).
std::string Table(bool blocks)
{
  MeshBuilder b;
  const uint32_t sides = b.Material(MeshBuilder::Colour(1, 1, 1, 20, 0.2f, "TableNewTex.bmp"));
  const uint32_t legs = b.Material(MeshBuilder::Colour(1, 1, 1, 20, 0.2f, "TableNewTex.bmp"));
  const uint32_t top = b.Material(MeshBuilder::Colour(1, 1, 1, 40, 0.3f, "TableNewTex.bmp"));
  const float W = kHalfWidth, L = kHalfLength, T = kThickness;
  // The table texture's layout (the table designer paints the same): the playing surface over the first
  // three quarters of v, the colour of the sides and legs in the last quarter.
  auto uvTop = [&](V3 p) -> std::array<float, 2> { return {(p[0] + W) / (2 * W), 0.75f * (L - p[1]) / (2 * L)}; };
  const std::array<float, 2> plain = {0.3f, 0.9f};  // inside the band of the sides' colour
  auto topQuad = [&](V3 a, V3 bb, V3 c, V3 d, V3 n, bool upright) {
    // Upright, the far half's picture keeps its orientation as if it had been folded up.
    auto uv = [&](V3 p) { return upright ? uvTop(V3{p[0], -p[2], 0}) : uvTop(p); };
    b.Poly(top, {a, bb, c, d}, {n, n, n, n}, {uv(a), uv(bb), uv(c), uv(d)});
  };
  auto slab = [&](float y0, float y1) {
    topQuad({-W, y0, 0}, {W, y0, 0}, {W, y1, 0}, {-W, y1, 0}, {0, 0, 1}, false);
    b.Box(sides, {-W, y0, -T}, {W, y1, 0}, 0, false, 1 << 5);
  };
  if (!blocks)
    slab(-L, L);
  else
  {
    slab(-L, 0);
    // The upright half: its playing face looks towards the near end (negative y).
    topQuad({-W, -0.01f, 0}, {W, -0.01f, 0}, {W, -0.01f, L}, {-W, -0.01f, L}, {0, -1, 0}, true);
    b.Box(sides, {-W, 0, 0}, {W, T, L}, 0, false, 1 << 2);
  }
  // Sides and legs take one texel of the sides' colour.
  for (size_t f = 0; f < b.mesh.faces.size(); ++f)
    if (b.mesh.faceMaterials[f] == sides)
      for (uint32_t i : b.mesh.faces[f])
        b.mesh.uvs[i] = plain;
  const size_t firstLegFace = b.mesh.faces.size();
  const float legX = W - 10, legY = blocks ? L * 0.5f : L - 25;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
    {
      if (blocks && sy > 0)
        b.Box(legs, {sx * legX - 2.5f, 2 - 2.5f, kFloor}, {sx * legX + 2.5f, 2 + 2.5f, -T}, 0, false, 1 << 5);
      else
        b.Box(legs, {sx * legX - 2.5f, sy * legY - 2.5f, kFloor}, {sx * legX + 2.5f, sy * legY + 2.5f, -T}, 0, false,
              1 << 5);
      b.Box(legs, {sx * legX - 6, sy * legY - 6, kFloor}, {sx * legX + 6, sy * legY + 6, kFloor + 2});  // foot
    }
  // The frame under the top.
  b.Box(legs, {-W + 5, -L + 8, -T - 6}, {-W + 8, L - 8, -T});
  b.Box(legs, {W - 8, -L + 8, -T - 6}, {W - 5, L - 8, -T});
  b.Box(legs, {-W + 5, -2, -T - 8}, {W - 5, 2, -T});
  for (size_t f = firstLegFace; f < b.mesh.faces.size(); ++f)
    for (uint32_t i : b.mesh.faces[f])
      b.mesh.uvs[i] = plain;
  return b.Write(blocks ? "BlocksTable" : "Table");
}

// The net (materials 0 posts and clamps, 1 the white top band, 2 the mesh). File units: x -100..100
// is the net's length, z 0..100 its height; y is scaled by a quarter of x.
std::string Net()
{
  MeshBuilder b;
  const uint32_t posts = b.Material(MeshBuilder::Colour(0.15f, 0.15f, 0.17f, 30, 0.5f));
  const uint32_t band = b.Material(MeshBuilder::Colour(0.95f, 0.95f, 0.95f, 10, 0.2f));
  const uint32_t mesh = b.Material(MeshBuilder::Colour(1, 1, 1, 0, 0, "Net1.tga"));
  const float x0 = -100, x1 = 100, top = 100, bandLow = 92;
  // Mesh both ways round: the net is seen from both ends of the table.
  b.Quad(mesh, {x0, 0, 0}, {x1, 0, 0}, {x1, 0, bandLow}, {x0, 0, bandLow}, 12);
  b.Quad(mesh, {x1, 0.1f, 0}, {x0, 0.1f, 0}, {x0, 0.1f, bandLow}, {x1, 0.1f, bandLow}, 12);
  b.Box(band, {x0, -2, bandLow}, {x1, 2, top});
  for (float s : {-1.0f, 1.0f})
  {
    const float inner = s * 100, outer = s * 104;
    b.Box(posts, {std::min(inner, outer), -8, -30}, {std::max(inner, outer), 8, top + 2});
    // The clamp over the table's side edge (the table's edge is at 83.3 of these units).
    const float edge = s * 80;
    b.Box(posts, {std::min(edge, inner), -10, 0}, {std::max(edge, inner), 10, 6});
    b.Box(posts, {std::min(edge, inner), -10, -32}, {std::max(edge, inner), 10, -26});
  }
  return b.Write("Net");
}

// Stands: what surrounds the table on the floor, by design number (materials 0 and 1 are the two
// parts the table designer colours, "Stand1.bmp" and "Stand2.bmp").
struct StandStyle
{
  float matX, matY;           // half sizes of the floor mat (0: none)
  float fenceX, fenceY;       // half sizes of the ring of barriers (0: none)
  float fenceHeight;          // barrier height above the floor
  bool posts;                 // barriers on posts (else solid panels)
  bool podium;                // a raised edge round the mat
};

constexpr StandStyle kStands[8] = {
  {150, 250, 0, 0, 0, false, false},    {0, 0, 260, 420, 60, false, false}, {170, 280, 260, 420, 55, false, false},
  {0, 0, 230, 380, 45, true, false},    {200, 300, 0, 0, 0, false, true},   {180, 300, 300, 470, 70, true, false},
  {120, 200, 240, 400, 50, false, true}, {210, 340, 280, 450, 65, false, false},
};

std::string Stand(const StandStyle& s)
{
  MeshBuilder b;
  const uint32_t partA = b.Material(MeshBuilder::Colour(1, 1, 1, 10, 0.2f, "Stand1.bmp"));
  const uint32_t partB = b.Material(MeshBuilder::Colour(1, 1, 1, 10, 0.2f, "Stand2.bmp"));
  const float floor = kFloor;
  if (s.matX > 0)
  {
    b.Box(partB, {-s.matX, -s.matY, floor}, {s.matX, s.matY, floor + 0.8f}, 40, false, 1 << 4, 60);
    if (s.podium)
    {
      b.Box(partA, {-s.matX - 10, -s.matY - 10, floor}, {-s.matX, s.matY + 10, floor + 5}, 20, false, 1 << 4);
      b.Box(partA, {s.matX, -s.matY - 10, floor}, {s.matX + 10, s.matY + 10, floor + 5}, 20, false, 1 << 4);
      b.Box(partA, {-s.matX, -s.matY - 10, floor}, {s.matX, -s.matY, floor + 5}, 20, false, 1 << 4);
      b.Box(partA, {-s.matX, s.matY, floor}, {s.matX, s.matY + 10, floor + 5}, 20, false, 1 << 4);
    }
  }
  if (s.fenceX > 0)
  {
    // Barriers along the sides and ends, open at the four corners for the players.
    const float h = s.fenceHeight, t = 3;
    auto panel = [&](V3 lo, V3 hi) {
      if (s.posts)
      {
        b.Box(partA, {lo[0], lo[1], floor + h - 8}, {hi[0], hi[1], floor + h}, 30);
        const bool alongX = hi[0] - lo[0] > hi[1] - lo[1];
        const float len = alongX ? hi[0] - lo[0] : hi[1] - lo[1];
        for (float d = 0; d <= len; d += 100)
        {
          const float px = alongX ? lo[0] + d : lo[0], py = alongX ? lo[1] : lo[1] + d;
          b.Box(partB, {px, py, floor}, {px + t, py + t, floor + h - 8});
        }
      }
      else
      {
        b.Box(partA, {lo[0], lo[1], floor}, {hi[0], hi[1], floor + h}, 40);
        b.Box(partB, {lo[0] - 1, lo[1] - 1, floor + h}, {hi[0] + 1, hi[1] + 1, floor + h + 4}, 40);
      }
    };
    const float gapX = s.fenceX * 0.55f, gapY = s.fenceY * 0.7f;
    panel({-s.fenceX, -gapY, 0}, {-s.fenceX + t, gapY, 0});
    panel({s.fenceX - t, -gapY, 0}, {s.fenceX, gapY, 0});
    panel({-gapX, -s.fenceY, 0}, {gapX, -s.fenceY + t, 0});
    panel({-gapX, s.fenceY - t, 0}, {gapX, s.fenceY, 0});
  }
  return b.Write("Stand");
}

std::string Ball()
{
  MeshBuilder b;
  const uint32_t m = b.Material(MeshBuilder::Colour(1, 1, 1, 20, 1, "Niceball.bmp"));
  b.Sphere(m, {0, 0, 0}, {100, 100, 100}, 16, 10);
  return b.Write("Ball");
}

// Loaded with y and z swapped and no winding reversal: written so.
std::string Shadow()
{
  MeshBuilder b;
  const uint32_t m = b.Material(MeshBuilder::Colour(0.01f, 0.01f, 0.01f));
  b.Ring(m, 0, 0, 0, 0, 100, 100, 0, 20, true);
  for (auto& p : b.mesh.positions)
    std::swap(p[1], p[2]);
  for (auto& n : b.mesh.normals)
    std::swap(n[1], n[2]);
  return b.Write("Shadow", 1, false);
}

// Target disks: rings of alternating colours, a different pair for each number.
std::string Disk(int number)
{
  static const Rgba kColours[5][2] = {
    {{0.9f, 0.1f, 0.1f}, {0.95f, 0.95f, 0.95f}}, {{0.1f, 0.4f, 0.9f}, {0.95f, 0.95f, 0.95f}},
    {{0.1f, 0.7f, 0.2f}, {0.95f, 0.95f, 0.3f}},  {{0.95f, 0.6f, 0.1f}, {0.2f, 0.2f, 0.2f}},
    {{0.6f, 0.2f, 0.8f}, {0.95f, 0.95f, 0.95f}},
  };
  MeshBuilder b;
  const Rgba a = kColours[number][0], c = kColours[number][1];
  const uint32_t ma = b.Material(MeshBuilder::Colour(a.r, a.g, a.b, 20, 0.4f));
  const uint32_t mb = b.Material(MeshBuilder::Colour(c.r, c.g, c.b, 20, 0.4f));
  const float z = 0.6f;
  for (int ring = 0; ring < 5; ++ring)
  {
    const float r0 = 50.0f * ring / 5, r1 = 50.0f * (ring + 1) / 5;
    b.Ring(ring % 2 ? mb : ma, 0, 0, r0, r0, r1, r1, z, 32, true);
  }
  b.Band(ma, 0, 0, 50, 50, 0, 50, 50, z, 32, false);
  return b.Write("Disk");
}

// A cup on a plinth (material 0 the bowl, 1 the handles, 2 the plinth).
std::string Trophy()
{
  MeshBuilder b;
  const uint32_t body = b.Material(MeshBuilder::Colour(1, 1, 1, 40, 1, "TourCupMain.jpg"));
  const uint32_t handles = b.Material(MeshBuilder::Colour(1, 1, 1, 40, 1, "TourCupHandle.bmp"));
  const uint32_t plinth = b.Material(MeshBuilder::Colour(0.12f, 0.08f, 0.05f, 10, 0.3f));
  Lathe(&b, body,
        {{0, 3}, {4, 3}, {3.5f, 4}, {1.2f, 5}, {1, 9}, {2, 10}, {5, 12}, {6.5f, 15}, {7, 19}, {7.2f, 20}, {6.8f, 20},
         {6.4f, 19}},
        24);
  b.Ring(body, 0, 0, 0, 0, 6.2f, 6.2f, 15, 24, true);  // the inside floor of the bowl
  b.Box(plinth, {-5, -5, 0}, {5, 5, 3});
  for (float s : {-1.0f, 1.0f})
  {
    // Each handle: a loop of small boxes in the xz plane.
    for (int k = 0; k < 8; ++k)
    {
      const float t = kPi * (k / 7.0f), r = 3.0f;
      const float x = s * (6.6f + r * std::sin(t)), z = 16 + r * std::cos(t) - 0.5f;
      b.Box(handles, {x - 0.6f, -0.6f, z - 0.6f}, {x + 0.6f, 0.6f, z + 0.6f});
    }
  }
  return b.Write("Trophy");
}

// A light dome round the bat (drawn added to the scene).
std::string ForceField()
{
  MeshBuilder b;
  const uint32_t m = b.Material(MeshBuilder::Colour(0.25f, 0.45f, 0.9f, 10, 0.5f));
  b.Sphere(m, {0, 0, 0}, {100, 40, 100}, 20, 12);
  return b.Write("ForceField");
}

// The ball machine: body (0), legs (1), hopper (2), the two lamps beside the nozzle (3, which the game
// throbs while the machine runs), nozzle (4). Units: one is 11 cm across, 17 high.
std::string BallMachine()
{
  MeshBuilder b;
  const uint32_t body = b.Material(MeshBuilder::Colour(1, 1, 1, 30, 0.6f, "Robot.jpg"));
  const uint32_t legs = b.Material(MeshBuilder::Colour(0.3f, 0.3f, 0.3f, 10, 0.3f));
  const uint32_t hopper = b.Material(MeshBuilder::Colour(0.95f, 0.55f, 0.1f, 20, 0.5f));
  const uint32_t lamps = b.Material(MeshBuilder::Colour(0.3f, 0.3f, 0.5f, 60, 0.9f));
  const uint32_t nozzle = b.Material(MeshBuilder::Colour(0.05f, 0.05f, 0.05f, 10, 0.3f));
  b.Box(body, {-1, -1, 0}, {1, 1, 1.6f});
  for (float sx : {-0.7f, 0.7f})
    b.Box(lamps, {sx - 0.15f, -1.05f, 1.15f}, {sx + 0.15f, -1.0f, 1.45f});
  b.Cylinder(nozzle, 0, -1.1f, 0.35f, 0.35f, 0.9f, 1.4f, 12);
  b.Box(nozzle, {-0.3f, -1.6f, 1.0f}, {0.3f, -1, 1.3f});
  Lathe(&b, hopper, {{0.6f, 1.6f}, {1.3f, 2.6f}, {1.4f, 2.7f}}, 16);
  for (int k = 0; k < 6; ++k)
    b.Sphere(hopper, {-0.6f + 0.25f * k, 0.2f * (k % 3) - 0.2f, 2.35f}, {0.3f, 0.3f, 0.3f}, 8, 6);
  for (float sx : {-0.8f, 0.8f})
    for (float sy : {-0.8f, 0.8f})
      b.Box(legs, {sx - 0.1f, sy - 0.1f, -0.6f}, {sx + 0.1f, sy + 0.1f, 0});
  return b.Write("BallMachine");
}

// The start screen's medallion (model units of 1.25 cm): a two-sided disc in the x-z plane, its faces
// towards -y and +y carrying the picture, with a gold edge.
std::string StartMedallion()
{
  MeshBuilder b;
  const uint32_t face = b.Material(MeshBuilder::Colour(1, 1, 1, 30, 0.35f, "StartEmblem.bmp"));
  const uint32_t edge = b.Material(MeshBuilder::Colour(0.85f, 0.65f, 0.25f, 30, 0.5f));
  constexpr float kRadius = 4.6f, kHalfThickness = 0.2f;
  b.Disc(face, 0, 0, kRadius, kRadius, kHalfThickness, 48, true);
  b.Disc(face, 0, 0, kRadius, kRadius, -kHalfThickness, 48, false);
  b.Band(edge, 0, 0, kRadius, kRadius, -kHalfThickness, kRadius, kRadius, kHalfThickness, 48, false);
  // Stood up: the faces look along y.
  for (auto& p : b.mesh.positions)
    p = {p[0], -p[2], p[1]};
  for (auto& n : b.mesh.normals)
    n = {n[0], -n[2], n[1]};
  return b.Write("StartMedallion");
}

// A basket of spare balls (centimetres).
std::string Basket()
{
  MeshBuilder b;
  const uint32_t wire = b.Material(MeshBuilder::Colour(0.3f, 0.3f, 0.32f, 20, 0.5f));
  const uint32_t balls = b.Material(MeshBuilder::Colour(1.0f, 0.55f, 0.15f, 20, 0.5f));  // loaded without texture names
  b.Band(wire, 0, 0, 15, 15, 0, 18, 18, 25, 16, false);
  b.Band(wire, 0, 0, 15, 15, 0, 18, 18, 25, 16, true);
  b.Ring(wire, 0, 0, 0, 0, 15, 15, 0.5f, 16, true);
  for (int k = 0; k < 12; ++k)
  {
    const float a = k * 2.4f, r = 3 + (k % 4) * 3.0f;
    b.Sphere(balls, {r * std::cos(a), r * std::sin(a), 21 + (k % 3) * 1.5f}, {2, 2, 2}, 8, 6);
  }
  return b.Write("Basket");
}
}  // namespace

ZORVIK_DATAGEN(SceneModels)
{
  bool ok = DataGenWrite(ctx, "Main/1500.dat", Table(false)) && DataGenWrite(ctx, "Main/1501.dat", Table(true)) &&
            DataGenWrite(ctx, "Main/1580.dat", BallMachine()) && DataGenWrite(ctx, "Main/1581.dat", ForceField()) &&
            DataGenWrite(ctx, "Main/1582.dat", StartMedallion()) && DataGenWrite(ctx, "Main/1584.dat", Trophy()) &&
            DataGenWrite(ctx, "Main/1586.dat", Ball()) && DataGenWrite(ctx, "Main/1587.dat", Shadow()) &&
            DataGenWrite(ctx, "Main/1588.dat", Net()) && DataGenWrite(ctx, "Main/1595.dat", Basket());
  char name[32];
  for (int i = 0; i < 8; ++i)
  {
    snprintf(name, sizeof(name), "Main/%d.dat", 1540 + i);
    ok = DataGenWrite(ctx, name, Stand(kStands[i])) && ok;
  }
  for (int i = 0; i < 5; ++i)
  {
    snprintf(name, sizeof(name), "Main/%d.dat", 1589 + i);
    ok = DataGenWrite(ctx, name, Disk(i)) && ok;
  }
  return ok;
}
