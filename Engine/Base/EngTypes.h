// EngTypes.h - the engine's fixed-width integer names and the plain records every subsystem shares.
#pragma once

#include <cstdint>

typedef int8_t EngInt8;
typedef uint8_t EngUInt8;
typedef int16_t EngInt16;
typedef uint16_t EngUInt16;
typedef int32_t EngInt32;
typedef uint32_t EngUInt32;
typedef int64_t EngInt64;
typedef uint64_t EngUInt64;

// A four-character code held in 32 bits, first character in the highest byte ('STAR', 'OMEM').
constexpr EngUInt32 EngFourCC(const char (&s)[5])
{
  return (EngUInt32(EngUInt8(s[0])) << 24) | (EngUInt32(EngUInt8(s[1])) << 16) | (EngUInt32(EngUInt8(s[2])) << 8) |
         EngUInt32(EngUInt8(s[3]));
}

struct _Vector2d
{
  float x, y;
};

// In the 3-D scene z points up and y runs along the table.
struct _Vector3d
{
  float x, y, z;
};

// An interface rectangle in the 640 by 480 virtual space (also a JSON array of four numbers).
struct _Dimension
{
  float x, y, width, height;
};

// Each channel 0..1.
struct _ColourRGBA
{
  float red, green, blue, alpha;
};

struct _EngMiscDate
{
  int year;
  char month;  // 1..12
  char day;    // 1..31
};

// 4 by 4 matrix for row vectors (v' = v * M), translation in the last row, as Direct3D keeps them.
// m[r][c] is element 4r + c. The methods live in EngMath.cpp; each returns this matrix unless it says
// otherwise, and an absent argument leaves the matrix unchanged (or gives the identity for a builder).
struct EngMatrix
{
  float m[4][4];

  EngMatrix* SetIdentity();
  EngMatrix* CopyFrom(const EngMatrix* source);        // null source: copies nothing, returns null
  EngMatrix* CopyTo(EngMatrix* target) const;          // returns target; null target: null
  EngMatrix* Multiply(const EngMatrix* other);         // this = this x other
  EngMatrix* MultiplyLeft(const EngMatrix* other);     // this = other x this
  EngMatrix* SetRotationX(float angle);                // turns y towards z (radians)
  EngMatrix* SetRotationY(float angle);                // turns z towards x
  EngMatrix* SetRotationZ(float angle);                // turns x towards y
  EngMatrix* SetRotationYXZ(float x, float y, float z);  // RotY(y) x RotX(x) x RotZ(z)
  EngMatrix* SetRotationYXZ(const _Vector3d* angles);
  EngMatrix* SetRotationXYZ(float x, float y, float z);  // RotZ(-z) x RotY(-y) x RotX(-x)
  EngMatrix* SetRotationXYZ(const _Vector3d* angles);
  EngMatrix* SetScale(float x, float y, float z);
  EngMatrix* SetTranslation(float x, float y, float z);
  EngMatrix* SetTranslation(const _Vector3d* offset);
  // (x, y, z, 1) x M, divided by w when w is not 0. Returns out (null when out is null).
  _Vector3d* TransformPoint(float x, float y, float z, _Vector3d* out) const;
};
static_assert(sizeof(EngMatrix) == 64, "EngMatrix is 16 floats and nothing else");

// The graphics back end behind every front end. 0: none (drawing calls answer their defaults, as in
// logic tests); 1: the main back end (OpenGL here), the only one the game uses.
enum _EngDeviceType
{
  ENG_DEVICE_NONE = 0,
  ENG_DEVICE_MAIN = 1,
};
