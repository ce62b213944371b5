// EngMath.cpp - scalar helpers, angles, boxes and the EngMatrix methods.
//
// Index
//   1. Scalars
//   2. Lengths and angles
//   3. Rectangles and boxes
//   4. EngMatrix
#include "EngMath.h"

#include "EngRandom.h"

#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Scalars
// ================================================================================================

int EngMathAbs(int value) { return value < 0 ? -value : value; }

float EngMathFabs(float value) { return fabsf(value); }

int EngMathClamp(int value, int min, int max)
{
  // The max test runs after the min test, so a reversed range ends at max: value 5 with min 8 and
  // max 3 is raised to 8 and then lowered to 3.
  if (value < min)
    value = min;
  if (value > max)
    value = max;
  return value;
}

// Halves go towards zero: the interface positions built on this expect 2.5 -> 2 and -2.5 -> -2.
int EngMathRoundDoubleToInt(double value)
{
  // trunc cuts towards zero and frac keeps the sign of value, so -2.7 gives -2 and -0.7, and the
  // second test moves it to -3. Both tests are strict, which leaves an exact half at the truncated
  // number.
  double whole = trunc(value);
  double frac = value - whole;
  if (frac > 0.5)
    whole += 1.0;
  else if (frac < -0.5)
    whole -= 1.0;
  return int(whole);
}

// Widening a float to double is exact, so both versions round the same value alike.
int EngMathRoundFloatToInt(float value) { return EngMathRoundDoubleToInt(double(value)); }

char EngMathSameSign(float a, float b) { return (a <= 0.0f && b <= 0.0f) || (a >= 0.0f && b >= 0.0f); }

// ================================================================================================
// 2. Lengths and angles
// ================================================================================================

float EngMathLengthSquared2d(float x, float y) { return x * x + y * y; }
float EngMathLength2d(float x, float y) { return sqrtf(EngMathLengthSquared2d(x, y)); }
float EngMathDistance2d(float x1, float y1, float x2, float y2) { return EngMathLength2d(x2 - x1, y2 - y1); }
float EngMathDistanceSquared2d(float x1, float y1, float x2, float y2)
{
  return EngMathLengthSquared2d(x2 - x1, y2 - y1);
}

// Null counts as a zero vector. EngMathLength3d and EngMathNormalise3d pass their pointer on
// unchecked and rely on this.
float EngMathLengthSquared3d(const _Vector3d* v) { return v ? v->x * v->x + v->y * v->y + v->z * v->z : 0.0f; }
float EngMathLength3d(const _Vector3d* v) { return sqrtf(EngMathLengthSquared3d(v)); }

void EngMathNormalise3d(_Vector3d* v)
{
  float len = EngMathLength3d(v);
  // The zero test keeps the divisions below from turning the vector into NaN.
  if (!v || len == 0.0f)
    return;
  v->x /= len;
  v->y /= len;
  v->z /= len;
}

float* EngMathWrapAngle(float* angle)
{
  if (!angle)
    return nullptr;
  // Moves by whole turns, so the number of steps grows with the distance from the range: -7 needs
  // two additions and ends near 5.566.
  while (*angle < 0.0f)
    *angle += ENG_MATH_TWO_PI;
  while (*angle >= ENG_MATH_TWO_PI)
    *angle -= ENG_MATH_TWO_PI;
  return angle;
}

float EngMathGetAngle(float x, float y)
{
  // The axes are answered directly because y / x cannot be used for x == 0. The zero vector has no
  // direction and gets 0; straight down the negative y axis is three quarter turns.
  if (x == 0.0f)
  {
    if (y == 0.0f)
      return 0.0f;
    return y > 0.0f ? ENG_MATH_HALF_PI : 4.712389f;
  }
  if (y == 0.0f)
    return x > 0.0f ? 0.0f : ENG_MATH_PI;
  // atan only covers the half plane x > 0, so the signs restore the quadrant: (-1, 1) gives -pi/4
  // and, with pi added, 3 pi/4; (1, -1) gives -pi/4 and, with a full turn added, 7 pi/4.
  float a = float(atan(double(y) / double(x)));
  if (x < 0.0f)
    a += ENG_MATH_PI;
  else if (y < 0.0f)
    a += ENG_MATH_TWO_PI;
  // A tiny negative angle plus a full turn can round to exactly ENG_MATH_TWO_PI; the wrap makes
  // that 0 and keeps the range half open.
  EngMathWrapAngle(&a);
  return a;
}

// ================================================================================================
// 3. Rectangles and boxes
// ================================================================================================

char EngMathInterpolateDimension(const _Dimension* from, const _Dimension* to, float t, _Dimension* out)
{
  if (!out || !from || !to)
    return 0;
  if (from->x == to->x && from->y == to->y && from->width == to->width && from->height == to->height)
  {
    *out = *from;
    return 1;
  }
  // t is not clamped: from 10 to 20 gives 15 at t 0.5 and 30 at t 2. Each line reads and writes a
  // single component, so out may be the same rectangle as from or to.
  out->x = from->x + (to->x - from->x) * t;
  out->y = from->y + (to->y - from->y) * t;
  out->width = from->width + (to->width - from->width) * t;
  out->height = from->height + (to->height - from->height) * t;
  return 1;
}

char EngMathIsBoxValid(const float* box)
{
  if (!box)
    return 0;
  for (int axis = 0; axis < 3; ++axis)
  {
    float lo = box[axis * 2], hi = box[axis * 2 + 1];
    // An axis with both ends 0 counts as unset. One usable axis is enough: x from 3 to 1 does not
    // reject a box whose y runs from 5 to 5.
    if (!(lo == 0.0f && hi == 0.0f) && lo <= hi)
      return 1;
  }
  return 0;
}

void EngMathRandomPointInBox(_Vector3d* out, const float* box)
{
  if (!out || !box)
    return;
  // Separate statements fix the order of the draws, so the same random state gives the same point.
  // An axis whose min is not below its max yields its min.
  out->x = EngMiscRandFloatBetween(box[0], box[1], 0);
  out->y = EngMiscRandFloatBetween(box[2], box[3], 0);
  out->z = EngMiscRandFloatBetween(box[4], box[5], 0);
}

// ================================================================================================
// 4. EngMatrix
// ================================================================================================

EngMatrix* EngMatrix::SetIdentity()
{
  memset(m, 0, sizeof(m));
  m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
  return this;
}

// A null source leaves this matrix unchanged and answers null, unlike Multiply, which answers
// this; a chained call has to allow for that.
EngMatrix* EngMatrix::CopyFrom(const EngMatrix* source)
{
  if (!source)
    return nullptr;
  memcpy(m, source->m, sizeof(m));
  return this;
}

EngMatrix* EngMatrix::CopyTo(EngMatrix* target) const
{
  if (!target)
    return nullptr;
  memcpy(target->m, m, sizeof(m));
  return target;
}

// r = a x b from copies of both, so r may be either operand.
static void MatrixProduct(const EngMatrix& a0, const EngMatrix& b0, EngMatrix* r)
{
  const EngMatrix a = a0, b = b0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r->m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

// Appends other: with row vectors the point goes through the present matrix first and through
// other second. Null changes nothing, as an identity would.
EngMatrix* EngMatrix::Multiply(const EngMatrix* other)
{
  if (other)
    MatrixProduct(*this, *other, this);
  return this;
}

// Prepends other, so it acts on the point before everything this matrix already holds.
EngMatrix* EngMatrix::MultiplyLeft(const EngMatrix* other)
{
  if (other)
    MatrixProduct(*other, *this, this);
  return this;
}

// A turn by angle that takes axis a towards axis b (x towards y for Z, y towards z for X, z towards x
// for Y).
static EngMatrix* SetAxisRotation(EngMatrix* m, int a, int b, float angle)
{
  const float c = cosf(angle), s = sinf(angle);
  // The identity supplies the axis that stays fixed and the empty translation. Row a is where axis
  // a goes: a quarter turn about Z makes row 0 (0, 1, 0), so the point (1, 0, 0) lands on (0, 1,
  // 0).
  m->SetIdentity();
  m->m[a][a] = c;
  m->m[a][b] = s;
  m->m[b][a] = -s;
  m->m[b][b] = c;
  return m;
}

EngMatrix* EngMatrix::SetRotationX(float angle) { return SetAxisRotation(this, 1, 2, angle); }
EngMatrix* EngMatrix::SetRotationY(float angle) { return SetAxisRotation(this, 2, 0, angle); }
EngMatrix* EngMatrix::SetRotationZ(float angle) { return SetAxisRotation(this, 0, 1, angle); }

EngMatrix* EngMatrix::SetRotationYXZ(float x, float y, float z)
{
  // Each Multiply appends, so a point turns about Y, then X, then Z. rot is scratch space that
  // each Set call overwrites completely.
  EngMatrix rot;
  SetRotationY(y);
  Multiply(rot.SetRotationX(x));
  return Multiply(rot.SetRotationZ(z));
}

EngMatrix* EngMatrix::SetRotationYXZ(const _Vector3d* angles)
{
  return angles ? SetRotationYXZ(angles->x, angles->y, angles->z) : SetIdentity();
}

EngMatrix* EngMatrix::SetRotationXYZ(float x, float y, float z)
{
  // The product is written out to save the matrix multiplications. The turning sense is opposite
  // to SetRotationX, Y and Z: with only z set, m[0][1] is -sin z where SetRotationZ has +sin z.
  // For row vectors the result equals Rz(-z) x Ry(-y) x Rx(-x), so it cannot be exchanged for
  // SetRotationYXZ by reordering the angles.
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  m[0][0] = cz * cy;
  m[0][1] = sy * sx * cz - sz * cx;
  m[0][2] = sy * cx * cz + sz * sx;
  m[0][3] = 0.0f;
  m[1][0] = sz * cy;
  m[1][1] = sy * sx * sz + cz * cx;
  m[1][2] = sy * cx * sz - cz * sx;
  m[1][3] = 0.0f;
  m[2][0] = -sy;
  m[2][1] = cy * sx;
  m[2][2] = cy * cx;
  m[2][3] = 0.0f;
  m[3][0] = m[3][1] = m[3][2] = 0.0f;
  m[3][3] = 1.0f;
  return this;
}

EngMatrix* EngMatrix::SetRotationXYZ(const _Vector3d* angles)
{
  return angles ? SetRotationXYZ(angles->x, angles->y, angles->z) : SetIdentity();
}

EngMatrix* EngMatrix::SetScale(float x, float y, float z)
{
  SetIdentity();
  m[0][0] = x;
  m[1][1] = y;
  m[2][2] = z;
  return this;
}

EngMatrix* EngMatrix::SetTranslation(float x, float y, float z)
{
  SetIdentity();
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  return this;
}

EngMatrix* EngMatrix::SetTranslation(const _Vector3d* offset)
{
  return offset ? SetTranslation(offset->x, offset->y, offset->z) : SetIdentity();
}

_Vector3d* EngMatrix::TransformPoint(float x, float y, float z, _Vector3d* out) const
{
  if (!out)
    return nullptr;
  float rx = m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0];
  float ry = m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1];
  float rz = m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2];
  float w = m[0][3] * x + m[1][3] * y + m[2][3] * z + m[3][3];
  // Matrices built from rotations, scales and translations give w = 1, and the division changes
  // nothing; it matters for a projection. With w = 0 the undivided values are returned.
  if (w != 0.0f)
  {
    rx /= w;
    ry /= w;
    rz /= w;
  }
  out->x = rx;
  out->y = ry;
  out->z = rz;
  return out;
}
