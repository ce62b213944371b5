// Camera matrices and picking, without a device.
#include "EngDeviceMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The result is the point after the division by w. The perspective test needs this: z = -11 gives
// 12.1 - 1.1 = 11 with w = 11, and only the quotient is depth 1.
_Vector3d Through(const EngMatrix& m, float x, float y, float z)
{
  _Vector3d out;
  m.TransformPoint(x, y, z, &out);
  return out;
}
}  // namespace

TEST(DeviceMatrix, PerspectiveIsRightHandedWithDepthZeroToOne)
{
  EngMatrix p;
  EngDeviceMatrixPerspectiveFovRH(&p, 3.14159265f / 2.0f, 2.0f, 1.0f, 11.0f);
  // Half of 90 degrees has the tangent 1, so the y scale is 1 and the x scale is 1 over the aspect
  // of 2. The depth scale is 11 / (1 - 11) = -1.1, and the depth offset is that times the near
  // distance of 1.
  EXPECT_FLOAT_EQ(p.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(p.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(p.m[2][2], -1.1f);
  EXPECT_FLOAT_EQ(p.m[2][3], -1.0f);
  EXPECT_FLOAT_EQ(p.m[3][2], -1.1f);
  EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
  // The near plane lands on depth 0, the far one on 1 (in front of the camera is -z).
  EXPECT_NEAR(Through(p, 0, 0, -1).z, 0.0f, 1e-6f);
  EXPECT_NEAR(Through(p, 0, 0, -11).z, 1.0f, 1e-6f);
}

TEST(DeviceMatrix, LookAtKeepsZUp)
{
  EngMatrix v;
  const _Vector3d eye = {0, -10, 0}, target = {0, 0, 0}, up = {0, 0, 1};
  EngDeviceMatrixLookAtRH(&v, &eye, &target, &up);
  _Vector3d t = Through(v, 0, 0, 0);
  EXPECT_NEAR(t.z, -10.0f, 1e-5f);  // straight ahead
  _Vector3d above = Through(v, 0, 0, 1);
  EXPECT_NEAR(above.y, 1.0f, 1e-5f);  // up on screen
  _Vector3d right = Through(v, 1, 0, 0);
  EXPECT_NEAR(right.x, 1.0f, 1e-5f);
}

TEST(DeviceMatrix, InverseAndOrtho)
{
  EngMatrix m, inv, product;
  m.SetRotationYXZ(0.3f, -0.7f, 1.1f);
  EngMatrix t;
  m.Multiply(t.SetTranslation(1, 2, 3));
  ASSERT_TRUE(EngDeviceMatrixInverse(&inv, &m));
  // Multiply works in place, so a copy is used and m stays as it was.
  product = m;
  product.Multiply(&inv);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
  EngMatrix singular;
  // A y scale of 0 flattens space and makes the determinant 0, so there is no inverse.
  singular.SetScale(1, 0, 1);
  EXPECT_FALSE(EngDeviceMatrixInverse(&inv, &singular));

  EngMatrix o;
  EngDeviceMatrixOrthoOffCenterLH(&o, 0, 640, 0, 480, -1, 1);
  // Depth -1 to 1 is mapped to 0 to 1, so z = 0 lands halfway, at 0.5.
  _Vector3d low = Through(o, 0, 0, 0), high = Through(o, 640, 480, 1);
  EXPECT_NEAR(low.x, -1, 1e-6f);
  EXPECT_NEAR(low.y, -1, 1e-6f);
  EXPECT_NEAR(low.z, 0.5f, 1e-6f);
  EXPECT_NEAR(high.x, 1, 1e-6f);
  EXPECT_NEAR(high.y, 1, 1e-6f);
  EXPECT_NEAR(high.z, 1, 1e-6f);
}

TEST(DeviceMatrix, PickingFindsTheProjectedPointAndRefusesParallelRays)
{
  const int w = 200, h = 150;
  EngMatrix proj, view, both;
  EngDeviceMatrixPerspectiveFovRH(&proj, 0.7853982f, float(w) / float(h), 0.01f, 100.0f);
  const _Vector3d eye = {1, -8, 6}, target = {0, 0, 0}, up = {0, 0, 1};
  EngDeviceMatrixLookAtRH(&view, &eye, &target, &up);
  // View first, then projection: points are row vectors, multiplied from the left.
  both = view;
  both.Multiply(&proj);
  for (const _Vector3d& p : {_Vector3d{0, 0, 0.5f}, _Vector3d{2, 1, 0.5f}, _Vector3d{-1.5f, -2, 0.5f}})
  {
    _Vector3d ndc = Through(both, p.x, p.y, p.z);
    // Pixel rows count downwards while y in the projection points up, hence 1 - y. Rounding to
    // whole pixels loses some of the position, which is why the results below may be 0.1 off.
    int px = int(lroundf((ndc.x + 1) / 2 * w)), py = int(lroundf((1 - ndc.y) / 2 * h));
    float x = 0, y = 0;
    ASSERT_TRUE(EngDevicePickOnPlane(&proj, &view, w, h, px, py, 0.5f, &x, &y));
    EXPECT_NEAR(x, p.x, 0.1f);
    EXPECT_NEAR(y, p.y, 0.1f);
  }

  const _Vector3d level = {0, -10, 0};
  EngDeviceMatrixLookAtRH(&view, &level, &target, &up);
  float x = 42, y = 43;
  // The camera stands at height 0 and looks level, so the middle ray runs within the plane z = 0
  // and never crosses it. The outputs must keep 42 and 43.
  EXPECT_FALSE(EngDevicePickOnPlane(&proj, &view, w, h, w / 2, h / 2, 0.0f, &x, &y));
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 43);
  // A width of 0 is refused; no pixel can be turned into a ray on a screen without width.
  EXPECT_FALSE(EngDevicePickOnPlane(&proj, &view, 0, h, 1, 1, 0.0f, &x, &y));
}
