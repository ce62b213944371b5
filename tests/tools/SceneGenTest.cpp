// SceneGenTest.cpp - the data generator's mesh builder: a disc cut into ears covers its rim polygon
// exactly once, facing the side asked for, with the picture spread over it as a ring's fan spreads it.
#include "SceneGen.h"

#include <gtest/gtest.h>

namespace
{
// Twice the signed area of a triangle's shadow on the x-y plane (positive counter-clockwise from +z).
float DoubleArea(const V3& a, const V3& b, const V3& c) { return Cross(b - a, c - a)[2]; }

TEST(SceneGen, DiscCoversItsRimOnceFacingTheSideAsked)
{
  constexpr float cx = 1.5f, cy = -2.0f, rx = 4.0f, ry = 2.5f, z = 0.75f;
  for (int segments : {3, 4, 5, 6, 7, 12, 20, 48, 49})
    for (bool up : {true, false})
    {
      SCOPED_TRACE(testing::Message() << segments << " segments, " << (up ? "up" : "down"));
      MeshBuilder b;
      b.Disc(7, cx, cy, rx, ry, z, segments, up);
      const auto& mesh = b.mesh;
      // A triangulation of a convex polygon: n - 2 triangles, whose areas add up to the polygon's.
      ASSERT_EQ(int(mesh.faces.size()), segments - 2);
      const float rim = 0.5f * float(segments) * rx * ry * std::sin(2 * kPi / float(segments));
      float area = 0;
      for (size_t f = 0; f < mesh.faces.size(); ++f)
      {
        const auto& face = mesh.faces[f];
        ASSERT_EQ(face.size(), 3u);
        EXPECT_EQ(mesh.faceMaterials[f], 7u);
        const float twice = DoubleArea(mesh.positions[face[0]], mesh.positions[face[1]], mesh.positions[face[2]]);
        EXPECT_GT(up ? twice : -twice, 0.0f) << "triangle " << f << " faces the wrong way";
        area += std::fabs(twice) * 0.5f;
        for (size_t k = 0; k < 3; ++k)
        {
          const V3& p = mesh.positions[face[k]];
          const V3& n = mesh.normals[mesh.normalFaces[f][k]];
          EXPECT_FLOAT_EQ(p[2], z);
          // Every corner lies on the rim, and the normal is the face's.
          EXPECT_NEAR((p[0] - cx) * (p[0] - cx) / (rx * rx) + (p[1] - cy) * (p[1] - cy) / (ry * ry), 1.0f, 1e-5f);
          EXPECT_EQ(n, (V3{0, 0, up ? 1.0f : -1.0f}));
          const auto& uv = mesh.uvs[face[k]];
          EXPECT_NEAR(uv[0], 0.5f + (p[0] - cx) / rx * 0.5f, 1e-6f);
          EXPECT_NEAR(uv[1], 0.5f - (p[1] - cy) / ry * 0.5f, 1e-6f);
        }
      }
      EXPECT_NEAR(area, rim, rim * 1e-5f);
    }
}
}  // namespace
