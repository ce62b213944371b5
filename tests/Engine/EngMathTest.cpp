// Scalar helpers, angles, boxes and the row-vector matrices of the scene.
#include "EngMath.h"
#include "EngRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Compares with an absolute tolerance, since the sine and cosine of a float quarter turn do not
// come out as exact zeros and ones.
void ExpectPoint(const _Vector3d& p, float x, float y, float z, float tolerance = 1e-5f)
{
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

void ExpectMatrix(const EngMatrix& a, const EngMatrix& b, float tolerance = 1e-5f)
{
  // A mismatch is reported by its row-major number: m[2][3] is element 11.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r * 4 + c;
}

EngMatrix Identity()
{
  EngMatrix m;
  m.SetIdentity();
  return m;
}
}  // namespace

TEST(MathScalars, RoundingClampAndSigns)
{
  // An exact half is not rounded away from zero: 2.5 gives 2 and -2.5 gives -2, while 2.51 already
  // gives 3.
  struct Round
  {
    float in;
    int out;
  } rounds[] = {{2.5f, 2}, {-2.5f, -2}, {2.51f, 3}, {2.6f, 3}, {-2.6f, -3}, {-0.4f, 0}, {0.0f, 0}, {7.49f, 7}};
  for (const Round& r : rounds)
  {
    EXPECT_EQ(EngMathRoundFloatToInt(r.in), r.out) << r.in;
    EXPECT_EQ(EngMathRoundDoubleToInt(double(r.in)), r.out) << r.in;
  }
  // With the limits the wrong way round, the upper one wins.
  EXPECT_EQ(EngMathClamp(5, 10, 3), 3);
  EXPECT_EQ(EngMathClamp(-5, 0, 10), 0);
  EXPECT_EQ(EngMathAbs(-4), 4);
  // Zero counts as having the same sign as either side.
  EXPECT_TRUE(EngMathSameSign(0.0f, -1.0f));
  EXPECT_TRUE(EngMathSameSign(0.0f, 1.0f));
  EXPECT_FALSE(EngMathSameSign(-1.0f, 1.0f));
}

TEST(MathScalars, AnglesAndLengths)
{
  // Angles run from the positive x axis towards positive y and stay within one positive turn, so
  // (0, -1) gives three quarters of a turn and not minus a quarter. The point (0, 0) has no
  // direction and gives 0.
  struct Angle
  {
    float x, y, angle;
  } angles[] = {{0, 0, 0},           {1, 0, 0},          {0, 1, 1.5707964f},  {-1, 0, 3.1415927f},
                {0, -1, 4.712389f},  {1, 1, 0.7853982f}, {-1, 1, 2.3561945f}, {-1, -1, 3.926991f},
                {1, -1, 5.4977871f}};
  for (const Angle& a : angles)
    EXPECT_NEAR(EngMathGetAngle(a.x, a.y), a.angle, 1e-6) << a.x << "," << a.y;

  float w = -0.5f;
  EXPECT_NEAR(*EngMathWrapAngle(&w), 5.7831855f, 1e-6);
  // A full turn wraps to exactly 0, so the upper end of the range is excluded.
  w = ENG_MATH_TWO_PI;
  EXPECT_EQ(*EngMathWrapAngle(&w), 0.0f);
  EXPECT_EQ(EngMathWrapAngle(nullptr), nullptr);

  EXPECT_EQ(EngMathLength2d(3, 4), 5.0f);
  // The differences are 3 and 4, so 9 + 16 = 25 with no root taken.
  EXPECT_EQ(EngMathDistanceSquared2d(1, 1, 4, 5), 25.0f);
  _Vector3d v = {2, 3, 6};
  EXPECT_EQ(EngMathLength3d(&v), 7.0f);
  EngMathNormalise3d(&v);
  EXPECT_NEAR(EngMathLength3d(&v), 1.0f, 1e-6);
  // A vector without length must stay zero; dividing by its length would give NaN and fail the
  // comparison.
  _Vector3d zero = {0, 0, 0};
  EngMathNormalise3d(&zero);
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(MathScalars, DimensionsAndBoxes)
{
  _Dimension from = {0, 0, 100, 50}, to = {10, 20, 200, 50}, out;
  EXPECT_TRUE(EngMathInterpolateDimension(&from, &to, 0.5f, &out));
  EXPECT_EQ(out.x, 5.0f);
  EXPECT_EQ(out.y, 10.0f);
  EXPECT_EQ(out.width, 150.0f);
  EXPECT_EQ(out.height, 50.0f);
  EXPECT_FALSE(EngMathInterpolateDimension(&from, &to, 0.5f, nullptr));

  // The six numbers are a low and a high value for each axis. One axis with low below high is
  // enough: {-1, 1, 5, 2, 0, 0} passes on x although y runs from 5 down to 2.
  struct Box
  {
    float b[6];
    bool valid;
  } boxes[] = {{{0, 0, 1, 2, 0, 0}, true}, {{3, 1, 0, 0, 0, 0}, false}, {{0, 0, 0, 0, 0, 0}, false},
               {{-1, 1, 5, 2, 0, 0}, true}, {{0, 0, 0, 0, -2, -1}, true}};
  for (const Box& b : boxes)
    EXPECT_EQ(EngMathIsBoxValid(b.b), b.valid);

  EngMiscSeedRand(7);
  const float box[6] = {-1, 1, 2, 3, 10, 10};
  for (int i = 0; i < 200; ++i)
  {
    _Vector3d p;
    EngMathRandomPointInBox(&p, box);
    ASSERT_GE(p.x, -1.0f);
    ASSERT_LT(p.x, 1.0f);
    ASSERT_GE(p.y, 2.0f);
    ASSERT_LT(p.y, 3.0f);
    // An axis whose ends are equal yields exactly that value, whereas the other axes include the
    // low end and exclude the high one.
    ASSERT_EQ(p.z, 10.0f);
  }
}

TEST(MathMatrix, RotationsTurnPointsByTheirAngle)
{
  const float q = ENG_MATH_HALF_PI;
  // Positive quarter turns carry x to y about Z, y to z about X, and z to x about Y; the other
  // rows check a negative angle, a half turn and a negative result.
  struct Case
  {
    char axis;
    float angle;
    _Vector3d in, out;
  } cases[] = {
    {'Z', q, {1, 0, 0}, {0, 1, 0}},   {'X', q, {0, 1, 0}, {0, 0, 1}},  {'Y', q, {0, 0, 1}, {1, 0, 0}},
    {'Z', -q, {0, 1, 0}, {1, 0, 0}},  {'X', ENG_MATH_PI, {0, 1, 0}, {0, -1, 0}}, {'Y', q, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases)
  {
    EngMatrix m;
    if (c.axis == 'X')
      m.SetRotationX(c.angle);
    else if (c.axis == 'Y')
      m.SetRotationY(c.angle);
    else
      m.SetRotationZ(c.angle);
    _Vector3d p;
    ASSERT_EQ(m.TransformPoint(c.in.x, c.in.y, c.in.z, &p), &p);
    ExpectPoint(p, c.out.x, c.out.y, c.out.z);
  }
}

TEST(MathMatrix, ProductsAndTheTwoRotationOrders)
{
  const float x = 0.3f, y = -1.1f, z = 2.0f;
  EngMatrix rx, ry, rz, expected, built;

  // YXZ: about Y first, then X, then Z.
  built.SetRotationYXZ(x, y, z);
  // The setters and Multiply return the matrix they changed, which allows the chain. With row
  // vectors the leftmost factor acts first, so each Multiply appends a later rotation.
  expected.SetRotationY(y)->Multiply(rx.SetRotationX(x))->Multiply(rz.SetRotationZ(z));
  ExpectMatrix(built, expected);
  _Vector3d angles = {x, y, z};
  EngMatrix fromVector;
  ExpectMatrix(*fromVector.SetRotationYXZ(&angles), built);

  // XYZ is RotZ(-z) RotY(-y) RotX(-x), the inverse of RotX(x) RotY(y) RotZ(z).
  built.SetRotationXYZ(x, y, z);
  expected.SetRotationZ(-z)->Multiply(ry.SetRotationY(-y))->Multiply(rx.SetRotationX(-x));
  ExpectMatrix(built, expected);
  EngMatrix forward;
  forward.SetRotationX(x)->Multiply(ry.SetRotationY(y))->Multiply(rz.SetRotationZ(z));
  ExpectMatrix(*forward.Multiply(&built), Identity());
  EngMatrix onlyZ;
  // With only z set, the result is the rotation by -0.7, which shows the reversed sign directly.
  ExpectMatrix(*built.SetRotationXYZ(0, 0, 0.7f), *onlyZ.SetRotationZ(-0.7f));
  ExpectMatrix(*built.SetRotationXYZ(nullptr), Identity());

  // A rotation times its opposite is the identity, from either side.
  EngMatrix a, b;
  a.SetRotationY(0.9f);
  ExpectMatrix(*a.Multiply(b.SetRotationY(-0.9f)), Identity());
  a.SetRotationX(0.4f);
  ExpectMatrix(*a.MultiplyLeft(b.SetRotationX(-0.4f)), Identity());

  // Row vectors: scale first, then translate, with the product in that order.
  EngMatrix scale, move;
  // Each coordinate is scaled and then moved: 1 * 2 + 10 = 12. The opposite order would give (1 +
  // 10) * 2 = 22.
  scale.SetScale(2, 3, 4)->Multiply(move.SetTranslation(10, 20, 30));
  _Vector3d p;
  scale.TransformPoint(1, 1, 1, &p);
  ExpectPoint(p, 12, 23, 34);

  // A product may be taken with itself.
  EngMatrix twice;
  twice.SetRotationZ(0.25f);
  // The argument is also the matrix being overwritten, so the product must not read elements it
  // has already replaced. Two turns of 0.25 must equal one of 0.5.
  twice.Multiply(&twice);
  EngMatrix half;
  ExpectMatrix(twice, *half.SetRotationZ(0.5f));
  EXPECT_EQ(twice.Multiply(nullptr), &twice);
}

TEST(MathMatrix, TranslationCopiesAndProjection)
{
  EngMatrix t;
  _Vector3d p, offset = {10, 20, 30};
  t.SetTranslation(&offset)->TransformPoint(1, 2, 3, &p);
  ExpectPoint(p, 11, 22, 33);
  EXPECT_EQ(t.TransformPoint(1, 2, 3, nullptr), nullptr);

  EngMatrix copy;
  EXPECT_EQ(copy.CopyFrom(&t), &copy);
  ExpectMatrix(copy, t);
  // A null source gives null, unlike Multiply, which returns its own matrix for a null argument.
  EXPECT_EQ(copy.CopyFrom(nullptr), nullptr);
  EngMatrix target;
  EXPECT_EQ(t.CopyTo(&target), &target);
  ExpectMatrix(target, t);

  // A projection whose fourth column is (0, 0, -1, 0) divides by -z.
  EngMatrix proj = Identity();
  proj.m[2][3] = -1.0f;
  // Clearing this element removes the constant 1 from w, leaving w = -z. For z = -2 that is w = 2,
  // so (2, 4, -2) becomes (1, 2, -1).
  proj.m[3][3] = 0.0f;
  proj.TransformPoint(2, 4, -2, &p);
  ExpectPoint(p, 1, 2, -1);
  // w = 0 leaves the point undivided.
  proj.TransformPoint(2, 4, 0, &p);
  ExpectPoint(p, 2, 4, 0);
}
