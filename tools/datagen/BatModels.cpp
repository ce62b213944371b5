// BatModels.cpp - the four bat models a design can choose (Data/Main/1561, 1563, 1565, 1567): the blade
// centred on the bat object's position (the point the match hits the ball with), the handle below it.
// Sizes in centimetres; the game loads them at a scale of 0.01.
#include "BatMesh.h"
#include "DataGen.h"

ZORVIK_DATAGEN(BatModels)
{
  const struct
  {
    const char* file;
    const char* name;
    BatShape shape;
  } models[] = {
    {"Main/1561.dat", "BatClassic", {7.5f, 8.0f, 0.6f, 1.5f, 1.2f, 10.0f}},   // the usual shakehand bat
    {"Main/1563.dat", "BatWide", {8.0f, 8.2f, 0.65f, 1.7f, 1.3f, 9.5f}},      // a broader blade, flared grip
    {"Main/1565.dat", "BatPenhold", {7.2f, 7.6f, 0.55f, 1.3f, 1.1f, 7.5f}},   // short handle, rounder head
    {"Main/1567.dat", "BatLong", {7.3f, 8.6f, 0.6f, 1.45f, 1.15f, 11.0f}},    // a taller blade, long handle
  };
  bool ok = true;
  for (const auto& model : models)
  {
    XFrame frame;
    frame.name = model.name;
    frame.meshes.push_back(BatMesh(model.name, model.shape, 0.0f));
    ok = ok && DataGenWrite(ctx, model.file, XWriteFile({frame}));
  }
  return ok;
}
