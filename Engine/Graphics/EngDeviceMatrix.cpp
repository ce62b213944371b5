// EngDeviceMatrix.cpp - camera matrices and picking (see EngDeviceMatrix.h).
#include "EngDeviceMatrix.h"

#include <cmath>
#include <cstring>

namespace
{
// Builds view, perspective and orthographic matrices, inverts a 4 by 4 matrix and finds the world
// point under a screen pixel. A point is a row vector multiplied from the left, so columns hold
// the view axes and row 3 holds the translation. Picking undoes the projection by dividing by its
// two scales, then uses the inverse of the view to turn the ray into world space. The functions
// share no state; results go through the out pointers.
_Vector3d Sub(const _Vector3d& a, const _Vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
_Vector3d Cross(const _Vector3d& a, const _Vector3d& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const _Vector3d& a, const _Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as it is, because dividing by its length would give NaN.
_Vector3d Normalised(const _Vector3d& v)
{
  float len = sqrtf(Dot(v, v));
  return len > 0.0f ? _Vector3d{v.x / len, v.y / len, v.z / len} : v;
}
}  // namespace

EngMatrix* EngDeviceMatrixLookAtRH(EngMatrix* out, const _Vector3d* eye, const _Vector3d* target,
                                   const _Vector3d* up)
{
  // z points from the target back to the eye, so what the camera sees has negative view z. With
  // eye (0,0,5), target (0,0,0) and up (0,1,0), z is (0,0,1), x is (1,0,0) and the target lands at
  // view z -5.
  _Vector3d z = Normalised(Sub(*eye, *target));
  _Vector3d x = Normalised(Cross(*up, z));
  // z and x are perpendicular and of unit length, so y needs no normalising.
  _Vector3d y = Cross(z, x);
  float (*m)[4] = out->m;
  m[0][0] = x.x, m[0][1] = y.x, m[0][2] = z.x, m[0][3] = 0.0f;
  m[1][0] = x.y, m[1][1] = y.y, m[1][2] = z.y, m[1][3] = 0.0f;
  m[2][0] = x.z, m[2][1] = y.z, m[2][2] = z.z, m[2][3] = 0.0f;
  // The negated dot products move the eye to the view's origin.
  m[3][0] = -Dot(x, *eye), m[3][1] = -Dot(y, *eye), m[3][2] = -Dot(z, *eye), m[3][3] = 1.0f;
  return out;
}

EngMatrix* EngDeviceMatrixPerspectiveFovRH(EngMatrix* out, float fov, float aspect, float nearZ, float farZ)
{
  // Clears m[3][3] too, so that w is exactly -z, the distance in front of the eye.
  memset(out->m, 0, sizeof(out->m));
  float yScale = 1.0f / tanf(fov / 2.0f);
  out->m[0][0] = yScale / aspect;
  out->m[1][1] = yScale;
  out->m[2][2] = farZ / (nearZ - farZ);
  out->m[2][3] = -1.0f;
  // With near 1 and far 101 this and m[2][2] are both -1.01: z = -1 gives depth 0, and z = -101
  // gives 101, divided by w = 101, so 1.
  out->m[3][2] = nearZ * farZ / (nearZ - farZ);
  return out;
}

EngMatrix* EngDeviceMatrixOrthoOffCenterLH(EngMatrix* out, float left, float right, float bottom, float top,
                                           float nearZ, float farZ)
{
  out->SetIdentity();
  // Left 0, right 640, bottom 480 and top 0 give x from -1 to 1, and y from 1 at the top to -1 at
  // 480. Opposite sides must differ, or the divisions have no finite result.
  out->m[0][0] = 2.0f / (right - left);
  out->m[1][1] = 2.0f / (top - bottom);
  out->m[2][2] = 1.0f / (farZ - nearZ);
  out->m[3][0] = (left + right) / (left - right);
  out->m[3][1] = (top + bottom) / (bottom - top);
  out->m[3][2] = nearZ / (nearZ - farZ);
  return out;
}

bool EngDeviceMatrixInverse(EngMatrix* out, const EngMatrix* matrix)
{
  // Cofactor expansion on the 16 elements (row-major), as a flat array.
  const float* m = &matrix->m[0][0];
  // Collected locally because later terms still read the source; out may therefore be the same
  // matrix.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // The first row times its own cofactors, which stand in the first column of inv. Twice the
  // identity has cofactor 8 and determinant 16, giving 0.5.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det == 0.0f)
    return false;
  float* o = &out->m[0][0];
  for (int i = 0; i < 16; ++i)
    o[i] = inv[i] / det;
  return true;
}

bool EngDevicePickOnPlane(const EngMatrix* projection, const EngMatrix* view, int screenWidth, int screenHeight,
                          int x, int y, float height, float* worldX, float* worldY)
{
  const float w = float(screenWidth), h = float(screenHeight);
  // Must come before the divisions below, which use these four values.
  if (screenWidth <= 0 || screenHeight <= 0 || projection->m[0][0] == 0.0f || projection->m[1][1] == 0.0f)
    return false;
  // The ray from the eye through the pixel, negated (only the line matters), in view space.
  const float vx = ((w - float(x)) * 2.0f / w - 1.0f) / projection->m[0][0];
  // Pixel rows count downwards. For a height of 480, y = 0 gives -1 and y = 480 gives 1 before the
  // scale, the negative of the usual screen coordinate.
  const float vy = -((h - float(y)) * 2.0f / h - 1.0f) / projection->m[1][1];
  EngMatrix inverse;
  if (!EngDeviceMatrixInverse(&inverse, view))
    return false;
  const float(*m)[4] = inverse.m;
  // The negated ray has view z 1, so row 2 is added unscaled. Row 3 is left out here, since a
  // direction has no position.
  const float dx = vx * m[0][0] + vy * m[1][0] + m[2][0];
  const float dy = vx * m[0][1] + vy * m[1][1] + m[2][1];
  const float dz = vx * m[0][2] + vy * m[1][2] + m[2][2];
  if (dz == 0.0f)
    return false;
  // Row 3 of the inverse is the eye's position. From (0,0,10) looking straight down, the centre
  // pixel gives dz = 1 and, for height 0, t = -10; t is negative in front of the eye because the
  // ray was negated.
  const float t = (height - m[3][2]) / dz;
  if (worldX)
    *worldX = dx * t + m[3][0];
  if (worldY)
    *worldY = dy * t + m[3][1];
  return true;
}
