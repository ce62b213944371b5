// EngMath.h - the engine's small numeric toolkit: scalar helpers, 2-D and 3-D lengths, angles,
// rectangle interpolation, boxes and random points. EngMatrix (declared in EngTypes.h, methods in
// EngMath.cpp) is the 4 x 4 row-vector matrix of the whole 3-D scene.
//
// Conventions: angles in radians; a full turn is ENG_MATH_TWO_PI (2 pi as a float); points are row
// vectors multiplied from the left, (x, y, z, 1) x M, translation in elements 12, 13, 14.
#pragma once

#include "EngTypes.h"

// The scene's 3-D vector (also three rotation angles for the matrix builders).
typedef _Vector3d EngVector;

constexpr float ENG_MATH_PI = 3.1415927f;
constexpr float ENG_MATH_HALF_PI = 1.5707964f;
constexpr float ENG_MATH_TWO_PI = 6.2831855f;

// ---- Scalars -------------------------------------------------------------------------------------
int EngMathAbs(int value);
float EngMathFabs(float value);
// Raised to min first, then lowered to max (max wins when min > max).
int EngMathClamp(int value, int min, int max);
// Nearest integer; an exact half rounds towards zero (2.5 -> 2, -2.5 -> -2).
int EngMathRoundFloatToInt(float value);
int EngMathRoundDoubleToInt(double value);
// True when both are <= 0 or both are >= 0 (0 agrees with either sign).
char EngMathSameSign(float a, float b);

// ---- Lengths and distances -----------------------------------------------------------------------
float EngMathLength2d(float x, float y);
float EngMathLengthSquared2d(float x, float y);
float EngMathDistance2d(float x1, float y1, float x2, float y2);
float EngMathDistanceSquared2d(float x1, float y1, float x2, float y2);
float EngMathLength3d(const _Vector3d* v);
float EngMathLengthSquared3d(const _Vector3d* v);
// Divides by the length; a zero length or a null vector leaves it unchanged.
void EngMathNormalise3d(_Vector3d* v);

// ---- Angles --------------------------------------------------------------------------------------
// The angle of the vector (x, y) in [0, 2 pi).
float EngMathGetAngle(float x, float y);
// In place into [0, 2 pi); returns angle (null for null).
float* EngMathWrapAngle(float* angle);

// ---- Rectangles, boxes ---------------------------------------------------------------------------
// out = from + (to - from) x t per component (an exact copy of from when both are equal). False for a
// null out.
char EngMathInterpolateDimension(const _Dimension* from, const _Dimension* to, float t, _Dimension* out);
// An axis box: min x, max x, min y, max y, min z, max z.
// True as soon as one axis (x, y, z in turn) has min and max not both 0 and min <= max.
char EngMathIsBoxValid(const float* box);
// Each component EngMiscRandFloatBetween(min, max, 0) of its axis, x first.
void EngMathRandomPointInBox(_Vector3d* out, const float* box);
