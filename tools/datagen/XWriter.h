// XWriter.h - writes meshes as text .x files, the format the game's mesh loader reads.
//
// A file is a list of frames, each with a matrix (row vectors, translation in the last row), meshes and
// child frames. Coordinates are written as the game reads them: left-handed, and a face's corners run
// clockwise when seen from its front. Every mesh the game loads with a scale or a conversion must have
// normals and texture coordinates (XMakeBox gives both). Numbers are written with six decimals in the C
// locale, so the output is the same on every run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct XMaterial
{
  std::array<float, 4> diffuse = {1, 1, 1, 1};  // red, green, blue, alpha
  float power = 0;
  std::array<float, 3> specular = {0, 0, 0};
  std::array<float, 3> emissive = {0, 0, 0};
  std::string texture;  // file name stored in the mesh (empty: none)
};

struct XMesh
{
  std::string name;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::vector<uint32_t>> faces;        // corners (position numbers) of each polygon
  std::vector<std::array<float, 3>> normals;       // empty: no normals written
  std::vector<std::vector<uint32_t>> normalFaces;  // normal numbers, one list per face, same corner counts
  std::vector<std::array<float, 2>> uvs;           // empty, or one pair per position
  std::vector<uint32_t> faceMaterials;             // one per face (or a single one for every face)
  std::vector<XMaterial> materials;                // empty: no material list written
};

typedef std::array<float, 16> XMatrix;

struct XFrame
{
  std::string name;
  XMatrix matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<XMesh> meshes;
  std::vector<XFrame> children;
};

XMatrix XTranslation(float x, float y, float z);
XMatrix XScaling(float x, float y, float z);

// A box from lo to hi: 8 corners (corner i takes hi on x for bit 0, on y for bit 1, on z for bit 2),
// 6 quads in the order -x, +x, -y, +y, -z, +z with one outward normal each, texture coordinates per
// corner (u from x, v from y with v = 0 at hi y), and faceMaterials[f] for face f.
XMesh XMakeBox(const std::string& name, std::array<float, 3> lo, std::array<float, 3> hi,
               const std::array<uint32_t, 6>& faceMaterials, const std::vector<XMaterial>& materials);

// The whole text of a .x file (header "xof 0303txt 0032") holding the frames.
std::string XWriteFile(const std::vector<XFrame>& frames);
