// EngBlend.h - values that move and blend: comparisons, limits, steps towards a target, colours,
// the blend variable that rises, holds and falls once a frame, and the throb wave.
//
// Every function checks its arguments, reports misuse through the log and returns a neutral value.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

// Each channel 0..1.
struct _ColourRGB
{
  float red, green, blue;
};

// A value that rises, holds, falls and holds again, stepped once a frame by EngMiscUpdateBlendVar.
struct _EngMiscBlendVarStruct
{
  float speed;            // 0 or less counts as 1
  float startValue;
  float lowValue;
  float highValue;
  float risePerSecond;
  float fallPerSecond;
  double delay;           // seconds before the first rise
  double holdTop;         // seconds at the top
  float holdBottom;       // seconds at the bottom
  char phase;             // 0..7
  double waitEnd;         // engine time the current wait ends
  char repeat;
  char fall;
  float value;            // the current value
};

// ---- Numbers, points and colours -----------------------------------------------------------------
// Equal, or a relative difference (to b; to a when b is 0) below 0.001.
bool EngMiscFloatsAlmostEqual(float a, float b);
// In place: raised to min, then lowered to max. Returns value.
float* EngMiscLimitFloat(float* value, float min, float max);
// Moves value by step towards target; true (and value = target) when it reaches or passes it.
bool EngMiscMoveFloatTowards(float* value, float target, float step);
// Moves the point towards target by step along its largest axis difference, all axes in proportion;
// fraction (may be null) receives the part of the way moved (at most 1). True when it arrived.
bool EngMiscMovePointTowards(EngVector* point, const EngVector* target, float step, float* fraction);
// Moves each channel towards the smallest one by amount (0..1).
void EngMiscDesaturateColour(_ColourRGB* colour, float amount);
// Hue, saturation and value each 0..1; a grey colour gets hue 0.5.
void EngMiscConvertRGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value);

// ---- Blend variable and throb --------------------------------------------------------------------
// Clears the record and sets the four values, high value 1, repeat and fall on.
bool EngMiscSetBlendVarDefaultValues(_EngMiscBlendVarStruct* var, float rise, double holdTop, float fall,
                                     float holdBottom);
// One step a frame (engine time and frame time); true once a cycle is done.
bool EngMiscUpdateBlendVar(_EngMiscBlendVarStruct* var);
// Advances the angle by 2 x speed within [-pi/2, 4 pi); returns a 0..1 wave (0 at angle 0, 1 at pi).
// cycleDone (may be null) is set when the angle wrapped, went back or crossed 2 pi.
float EngMiscThrobUpdate(float* angle, float speed, char* cycleDone);
