// EngDeviceMatrix.h - the camera matrices of the device and picking, as pure functions on EngMatrix
// (row vectors, translation in the last row). They give the same matrices as the classic D3DX helpers
// of the same names, which the game's camera and font code were written against.
#pragma once

#include "EngTypes.h"

// Right-handed view from eye towards target with the given up direction. Returns out.
EngMatrix* EngDeviceMatrixLookAtRH(EngMatrix* out, const _Vector3d* eye, const _Vector3d* target,
                                   const _Vector3d* up);
// Right-handed perspective: y scale = cot(fov / 2), x scale = y scale / aspect, depth 0..1 between near
// and far. fov in radians. Returns out.
EngMatrix* EngDeviceMatrixPerspectiveFovRH(EngMatrix* out, float fov, float aspect, float nearZ, float farZ);
// Left-handed orthographic projection of the box left..right, bottom..top, near..far. Returns out.
EngMatrix* EngDeviceMatrixOrthoOffCenterLH(EngMatrix* out, float left, float right, float bottom, float top,
                                           float nearZ, float farZ);
// out = the inverse of m; false (out unchanged) when m is singular.
bool EngDeviceMatrixInverse(EngMatrix* out, const EngMatrix* m);

// The point of the plane z = height seen through the pixel (x, y) of a screen width by height pixels,
// for a projection and a view. False (outputs untouched) for an empty screen, a projection without
// scale, a singular view or a ray parallel to the plane. Each output may be null.
bool EngDevicePickOnPlane(const EngMatrix* projection, const EngMatrix* view, int screenWidth, int screenHeight,
                          int x, int y, float height, float* worldX, float* worldY);
