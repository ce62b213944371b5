// BatMesh.h - the bat meshes: an oval blade of two rubber faces and an edge, and a square handle, in
// centimetres, the blade in the x-z plane (faces towards -y and +y). Every part takes its pixels from
// the one painted bat texture ("BatSurface.bmp"): the faces its upper-left three quarters, the edge
// and the handle the strips beside and below.
#pragma once

#include "XWriter.h"

struct BatShape
{
  float bladeHalfWidth;   // x radius of the blade
  float bladeHalfHeight;  // z radius of the blade
  float bladeHalfThickness;
  float handleHalfWidth;
  float handleHalfDepth;
  float handleLength;  // from just inside the blade's lower edge down
};

// The bat with its blade centred at (0, 0, bladeCentreZ).
XMesh BatMesh(const char* name, const BatShape& shape, float bladeCentreZ);
