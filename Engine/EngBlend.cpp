// EngBlend.cpp - values that move and blend: comparisons, limits, steps towards a target, colours,
// the blend variable and the throb wave (see EngBlend.h).
//
// Index
//   1. Numbers, points and colours
//   2. Blend variable and throb
#include "EngBlend.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Numbers, points and colours
// ================================================================================================

bool EngMiscFloatsAlmostEqual(float a, float b)
{
  // Settles two zeros here, so the divisor below is never zero.
  if (a == b)
    return true;
  // Near zero the test is strict: 0 against 0.0001 gives a ratio of 1 and counts as different.
  float divisor = b != 0.0f ? b : a;
  return fabsf((b - a) / divisor) < 0.001f;
}

float* EngMiscLimitFloat(float* value, float min, float max)
{
  if (!value)
    return nullptr;
  if (*value < min)
    *value = min;
  // Tested last, so max wins if the limits are crossed.
  if (*value > max)
    *value = max;
  return value;
}

bool EngMiscMoveFloatTowards(float* value, float target, float step)
{
  if (!value)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (*value == target)
    return true;
  // The step is a positive size; the side of the target picks its sign. Overshoot is cut to the
  // target, so from 0.9 a step of 0.25 towards 1 ends at exactly 1.
  if (*value < target)
  {
    *value += step;
    if (*value >= target)
    {
      *value = target;
      return true;
    }
  }
  else
  {
    *value -= step;
    if (*value <= target)
    {
      *value = target;
      return true;
    }
  }
  return false;
}

bool EngMiscMovePointTowards(EngVector* point, const EngVector* target, float step, float* fraction)
{
  if (!point || !target)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  float dx = target->x - point->x, dy = target->y - point->y, dz = target->z - point->z;
  // The step is measured on the longest axis, not along the line: from (0,0,0) to (4,2,0) a step
  // of 1 gives a fraction of 0.25 and lands on (1,0.5,0).
  float d = fmaxf(fabsf(dx), fmaxf(fabsf(dy), fabsf(dz)));
  if (d == 0.0f)
  {
    if (fraction)
      *fraction = 1.0f;
    return true;
  }
  float f = step / d;
  if (f > 1.0f)
    f = 1.0f;
  if (fraction)
    *fraction = f;
  // Copying the target avoids rounding that could leave the point just short of it.
  if (f == 1.0f)
  {
    *point = *target;
    return true;
  }
  point->x += dx * f;
  point->y += dy * f;
  point->z += dz * f;
  return false;
}

void EngMiscDesaturateColour(_ColourRGB* colour, float amount)
{
  if (!colour || amount < 0.0f || amount > 1.0f)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The smallest channel stays put and the others sink to it: (0.8,0.4,0.2) with amount 0.5
  // becomes (0.5,0.3,0.2).
  float m = fminf(colour->red, fminf(colour->green, colour->blue));
  colour->red = (colour->red - m) * (1.0f - amount) + m;
  colour->green = (colour->green - m) * (1.0f - amount) + m;
  colour->blue = (colour->blue - m) * (1.0f - amount) + m;
}

void EngMiscConvertRGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value)
{
  float hi = fmaxf(r, fmaxf(g, b));
  float lo = fminf(r, fminf(g, b));
  float range = hi - lo;
  float h = 0.5f;
  if (range != 0.0f)
  {
    // The largest channel picks a third of the colour circle, counted in sixths. Adding 6 keeps
    // reds that lean to blue from going negative: (1,0,0.5) gives 5.5, so hue 0.917.
    if (hi == r)
      h = (g - b) / range + (g < b ? 6.0f : 0.0f);
    else if (hi == g)
      h = (b - r) / range + 2.0f;
    else
      h = (r - g) / range + 4.0f;
    h /= 6.0f;
  }
  if (hue)
    *hue = h;
  if (saturation)
    *saturation = hi == 0.0f ? 0.0f : range / hi;
  if (value)
    *value = hi;
}

// ================================================================================================
// 2. Blend variable and throb
// ================================================================================================

bool EngMiscSetBlendVarDefaultValues(_EngMiscBlendVarStruct* var, float rise, double holdTop, float fall,
                                     float holdBottom)
{
  if (!var)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  *var = _EngMiscBlendVarStruct{};
  var->risePerSecond = rise;
  var->holdTop = holdTop;
  var->fallPerSecond = fall;
  var->holdBottom = holdBottom;
  var->highValue = 1.0f;
  var->repeat = 1;
  var->fall = 1;
  return true;
}

bool EngMiscUpdateBlendVar(_EngMiscBlendVarStruct* var)
{
  if (!var)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  const double now = EngMainTime;
  // Speed multiplies the rates and divides the waits, so 2 runs the cycle in about half the time.
  const float s = var->speed > 0.0f ? var->speed : 1.0f;
  const float t = EngMainFrameTime;
  // At most one phase change happens per call, so even zero waits take several frames.
  switch (var->phase)
  {
  case 0:
    var->value = var->startValue;
    var->waitEnd = now;
    var->phase = 1;
    break;
  case 1:
    var->waitEnd = now + var->delay / s;
    var->phase = 2;
    break;
  case 2:
    if (now > var->waitEnd)
      var->phase = 3;
    break;
  case 3:
    var->value += var->risePerSecond * s * t;
    if (var->value >= var->highValue)
    {
      var->value = var->highValue;
      var->waitEnd = now + var->holdTop / s;
      var->phase = 4;
    }
    break;
  case 4:
    // Without a fall, phase 6 tests the top's expired wait again; holdBottom is not used and the
    // value stays high.
    if (now > var->waitEnd)
      var->phase = var->fall ? 5 : 6;
    break;
  case 5:
    var->value -= var->fallPerSecond * s * t;
    if (var->value <= var->lowValue)
    {
      var->value = var->lowValue;
      var->waitEnd = now + double(var->holdBottom) / s;
      var->phase = 6;
    }
    break;
  case 6:
    if (now > var->waitEnd)
    {
      // Repeating re-enters at phase 1: the delay runs again, but the value is not reset to
      // startValue. Phase 7 is final and returns true on every call.
      var->phase = var->repeat ? 1 : 7;
      return true;
    }
    break;
  default:
    return true;
  }
  return false;
}

float EngMiscThrobUpdate(float* angle, float speed, char* cycleDone)
{
  if (cycleDone)
    *cycleDone = 0;
  if (!angle)
    return 0.0f;
  // Two full wave periods, so wrapping by this amount leaves the wave without a jump.
  constexpr float kFourPi = 2.0f * ENG_MATH_TWO_PI;
  float old = *angle;
  *angle += 2.0f * speed;
  bool done;
  if (*angle >= kFourPi)
  {
    *angle -= kFourPi;
    done = true;
  }
  else if (*angle < -ENG_MATH_HALF_PI)
  {
    *angle += kFourPi;
    done = true;
  }
  else
    done = *angle < old || (old < ENG_MATH_TWO_PI && *angle >= ENG_MATH_TWO_PI);
  if (cycleDone)
    *cycleDone = done;
  // Equals (1 - cos(angle)) / 2, so an angle of pi/2 gives 0.5.
  return (sinf(*angle + 3.0f * ENG_MATH_HALF_PI) + 1.0f) * 0.5f;
}
