// XWriter.cpp - text .x output (see XWriter.h).
#include "XWriter.h"

#include <cstdio>

namespace
{
// Writes fixed notation with six decimals, no exponent: 0.5 becomes 0.500000, and a size below
// half a millionth comes out as zero. No separator is added, so each caller supplies the one its
// place in the text needs.
void Number(std::string* out, float value)
{
  char text[32];
  snprintf(text, sizeof(text), "%.6f", double(value));
  out->append(text);
}

void Indent(std::string* out, int depth) { out->append(size_t(depth) * 2, ' '); }

// Elements separated by ",", each on its own line, the list ended by ";": "a;b;c;,\n ... a;b;c;;".
template <class Element, class Write>
void WriteArray(std::string* out, int depth, const std::vector<Element>& elements, Write write)
{
  Indent(out, depth);
  // The count has its own ";" ahead of the elements. An empty list gives just "0;", as the loop
  // then writes nothing.
  out->append(std::to_string(elements.size()) + ";\n");
  for (size_t i = 0; i < elements.size(); ++i)
  {
    Indent(out, depth);
    write(elements[i]);
    out->append(i + 1 < elements.size() ? ",\n" : ";\n");
  }
}

// Every float ends in ";", the last one too, so {1, 0} gives "1.000000;0.000000;". The separator
// the caller adds next then yields the ";," or ";;" seen in the output.
template <size_t N>
void WriteFloats(std::string* out, const std::array<float, N>& v)
{
  for (float f : v)
  {
    Number(out, f);
    out->push_back(';');
  }
}

// The corner count comes first, then the corners: {0, 4, 6, 2} gives "4;0,4,6,2;". Normal faces
// use the same form.
void WriteFace(std::string* out, const std::vector<uint32_t>& corners)
{
  out->append(std::to_string(corners.size()) + ";");
  for (size_t i = 0; i < corners.size(); ++i)
  {
    out->append(std::to_string(corners[i]));
    out->push_back(i + 1 < corners.size() ? ',' : ';');
  }
}

void Open(std::string* out, int depth, const std::string& head)
{
  Indent(out, depth);
  out->append(head + " {\n");
}

void Close(std::string* out, int depth)
{
  Indent(out, depth);
  out->append("}\n");
}

void WriteMaterial(std::string* out, int depth, const XMaterial& m)
{
  Open(out, depth, "Material");
  // Each member on its own line, ended by ";" (a colour's own floats each end in ";" before it).
  auto member = [&](auto write) {
    Indent(out, depth + 1);
    write();
    out->append(";\n");
  };
  // These four values carry no names in the text, so a reader knows them only by position and
  // their order must stay.
  member([&] { WriteFloats(out, m.diffuse); });
  member([&] { Number(out, m.power); });
  member([&] { WriteFloats(out, m.specular); });
  member([&] { WriteFloats(out, m.emissive); });
  if (!m.texture.empty())
  {
    Open(out, depth + 1, "TextureFilename");
    Indent(out, depth + 2);
    out->append("\"" + m.texture + "\";\n");
    Close(out, depth + 1);
  }
  Close(out, depth);
}

void WriteMesh(std::string* out, int depth, const XMesh& mesh)
{
  Open(out, depth, "Mesh " + mesh.name);
  WriteArray(out, depth + 1, mesh.positions, [&](const std::array<float, 3>& p) { WriteFloats(out, p); });
  WriteArray(out, depth + 1, mesh.faces, [&](const std::vector<uint32_t>& f) { WriteFace(out, f); });
  if (!mesh.normals.empty())
  {
    Open(out, depth + 1, "MeshNormals");
    WriteArray(out, depth + 2, mesh.normals, [&](const std::array<float, 3>& n) { WriteFloats(out, n); });
    WriteArray(out, depth + 2, mesh.normalFaces, [&](const std::vector<uint32_t>& f) { WriteFace(out, f); });
    Close(out, depth + 1);
  }
  if (!mesh.uvs.empty())
  {
    Open(out, depth + 1, "MeshTextureCoords");
    WriteArray(out, depth + 2, mesh.uvs, [&](const std::array<float, 2>& uv) { WriteFloats(out, uv); });
    Close(out, depth + 1);
  }
  if (!mesh.materials.empty())
  {
    Open(out, depth + 1, "MeshMaterialList");
    Indent(out, depth + 2);
    // Two counts follow each other here: the number of materials, then, from WriteArray, the
    // number of face entries. A box with two materials writes "2;" and then "6;".
    out->append(std::to_string(mesh.materials.size()) + ";\n");
    WriteArray(out, depth + 2, mesh.faceMaterials, [&](uint32_t m) { out->append(std::to_string(m)); });
    // Written in list order, because the face entries above refer to materials by their place in
    // this list.
    for (const XMaterial& m : mesh.materials)
      WriteMaterial(out, depth + 2, m);
    Close(out, depth + 1);
  }
  Close(out, depth);
}

void WriteFrame(std::string* out, int depth, const XFrame& frame)
{
  Open(out, depth, "Frame " + frame.name);
  Open(out, depth + 1, "FrameTransformMatrix");
  Indent(out, depth + 2);
  for (size_t i = 0; i < frame.matrix.size(); ++i)
  {
    Number(out, frame.matrix[i]);
    // The sixteenth number gets ";" to end the array, and the ";" after the loop ends the matrix
    // member, giving ";;".
    out->push_back(i + 1 < frame.matrix.size() ? ',' : ';');
  }
  out->append(";\n");
  Close(out, depth + 1);
  for (const XMesh& mesh : frame.meshes)
    WriteMesh(out, depth + 1, mesh);
  // Children are nested inside this frame's braces, so their matrices apply on top of this one.
  for (const XFrame& child : frame.children)
    WriteFrame(out, depth + 1, child);
  Close(out, depth);
}
}  // namespace

XMatrix XTranslation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// An odd number of negative factors mirrors the mesh and so reverses the winding of its faces.
XMatrix XScaling(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

// Each lo must be below its hi: swapping one axis would turn the windings and normals inwards.
XMesh XMakeBox(const std::string& name, std::array<float, 3> lo, std::array<float, 3> hi,
               const std::array<uint32_t, 6>& faceMaterials, const std::vector<XMaterial>& materials)
{
  XMesh mesh;
  mesh.name = name;
  for (uint32_t i = 0; i < 8; ++i)
  {
    // Corner 5 is binary 101, so it takes hi x, lo y and hi z.
    mesh.positions.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    mesh.uvs.push_back({(i & 1) ? 1.0f : 0.0f, (i & 2) ? 0.0f : 1.0f});
  }
  // Each quad runs clockwise seen from outside: (b - a) x (c - a) points out of the box.
  mesh.faces = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // In the same order as the faces: face 0 uses corners 0, 4, 6 and 2, all with bit 0 clear, so it
  // lies at lo x and faces -x.
  mesh.normals = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  // All four corners of face f use normal f, which keeps the box's edges sharp although the faces
  // share positions.
  for (uint32_t f = 0; f < 6; ++f)
    mesh.normalFaces.push_back({f, f, f, f});
  mesh.faceMaterials.assign(faceMaterials.begin(), faceMaterials.end());
  mesh.materials = materials;
  return mesh;
}

std::string XWriteFile(const std::vector<XFrame>& frames)
{
  // The header's fields are four characters each, so the space after "xof" and the one after "txt"
  // belong to it.
  std::string out = "xof 0303txt 0032\n";
  for (const XFrame& frame : frames)
  {
    out.push_back('\n');
    WriteFrame(&out, 0, frame);
  }
  return out;
}
