// TestMeshes.cpp - the meshes the tests and the mesh viewer start from: Data/Test/Cube.x, a cube with two
// materials inside a nested frame, and its texture Data/Test/CubeTex.png.
//
// The cube's mesh spans -1..1 on every axis; its frame "CubeFrame" halves it and the outer frame
// "Root" lifts it by 0.5 on z, so the loaded cube spans -0.5..0.5 on x and y and 0..1 on z. Its four
// sides use material 0 (light grey, textured), its bottom and top material 1 (red, untextured).
#include "DataGen.h"
#include "XWriter.h"

#include <lodepng.h>

namespace
{
// An 8 x 8 checker of white and light grey squares of 2 x 2 pixels, opaque.
std::string CheckerPng()
{
  std::vector<unsigned char> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
    {
      const unsigned char v = ((x / 2 + y / 2) & 1) ? 200 : 255;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  unsigned char* png = nullptr;
  size_t size = 0;
  if (lodepng_encode32(&png, &size, rgba.data(), 8, 8) != 0)
    return {};
  std::string bytes(reinterpret_cast<const char*>(png), size);
  free(png);
  return bytes;
}
}  // namespace

ZORVIK_DATAGEN(TestMeshes)
{
  XMaterial sides;
  sides.diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
  sides.power = 10;
  sides.specular = {0.5f, 0.5f, 0.5f};
  sides.texture = "CubeTex.png";
  XMaterial ends;
  ends.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};

  XFrame inner;
  inner.name = "CubeFrame";
  inner.matrix = XScaling(0.5f, 0.5f, 0.5f);
  inner.meshes.push_back(XMakeBox("Cube", {-1, -1, -1}, {1, 1, 1}, {0, 0, 0, 0, 1, 1}, {sides, ends}));
  XFrame root;
  root.name = "Root";
  root.matrix = XTranslation(0, 0, 0.5f);
  root.children.push_back(inner);

  const std::string png = CheckerPng();
  return !png.empty() && DataGenWrite(ctx, "Test/Cube.x", XWriteFile({root})) &&
         DataGenWrite(ctx, "Test/CubeTex.png", png);
}
