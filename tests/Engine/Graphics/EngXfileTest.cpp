// Meshes from .x files: the reader on hand-written fixtures and on damaged text, the loader's conversion,
// normals and sphere, the mesh object's load rules, materials and draw flags, and one lit cube under GL.
#include "EngXfile.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLights.h"
#include "EngProgram.h"

#include "GraphicsTestWindow.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
std::string Fixture(const char* name) { return TestSourceDir() + "/tests/Engine/Graphics/fixtures/" + name; }

// The generated cube and its texture.
std::string CubeDir() { return TestDataDir() + "/Test"; }

struct V3
{
  float x, y, z;
};

V3 Get3(const _EngXfileMesh& mesh, unsigned vertex, unsigned part)
{
  const float* f = mesh.Field(vertex, part);
  return f ? V3{f[0], f[1], f[2]} : V3{NAN, NAN, NAN};
}

testing::AssertionResult Near3(V3 got, V3 want)
{
  if (std::fabs(got.x - want.x) < 1e-5f && std::fabs(got.y - want.y) < 1e-5f && std::fabs(got.z - want.z) < 1e-5f)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                     << ", " << want.y << ", " << want.z << ")";
}

// One triangle with a normal, texture coordinates and one material: the base the damaged files are
// made from.
const char* const kTriangle = R"(xof 0303txt 0032
Mesh M {
 3;
 0.0;0.0;0.0;,
 0.0;1.0;0.0;,
 1.0;0.0;0.0;;
 1;
 3;0,1,2;;
 MeshNormals {
  1;
  0.0;0.0;-1.0;;
  1;
  3;0,0,0;;
 }
 MeshTextureCoords {
  3;
  0.0;1.0;,
  0.0;0.0;,
  1.0;0.0;;
 }
 MeshMaterialList {
  1;
  1;
  0;;
  Material {
   1.0;1.0;1.0;1.0;;
   0.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
  }
 }
}
)";

bool Parse(const std::string& text, _EngXfileMesh* mesh)
{
  return EngXfileReadFromMemory(text.data(), text.size(), "test.x", mesh);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// The same triangle without normals (format position + texture coordinates).
std::string TriangleWithoutNormals()
{
  const std::string text = kTriangle;
  const size_t from = text.find(" MeshNormals"), to = text.find(" MeshTextureCoords");
  return text.substr(0, from) + text.substr(to);
}
}  // namespace

// ================================================================================================
// The reader
// ================================================================================================
TEST(XfileReader, QuadAtTheTopLevelWithTemplatesSkippedObjectsAndAMaterialReference)
{
  _EngXfileMesh mesh;
  ASSERT_TRUE(EngXfileReadFromFile(Fixture("Quad.x").c_str(), &mesh));
  EXPECT_EQ(mesh.fvf, 0x112u);
  EXPECT_EQ(mesh.stride, 32u);
  ASSERT_EQ(mesh.VertexCount(), 4u);
  // One quad, fanned in file order.
  EXPECT_EQ(mesh.indices, (std::vector<EngUInt32>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh.attributes, (std::vector<EngUInt32>{0, 0}));
  EXPECT_TRUE(Near3(Get3(mesh, 2, ENG_XFVF_XYZ), {2, 2, 0}));
  EXPECT_TRUE(Near3(Get3(mesh, 3, ENG_XFVF_NORMAL), {0, 0, -1}));
  const float* uv = mesh.Field(2, ENG_XFVF_TEX1);
  EXPECT_EQ(uv[0], 1.0f);
  EXPECT_EQ(uv[1], 0.0f);
  ASSERT_EQ(mesh.materials.size(), 1u);
  const _EngXfileMaterial& m = mesh.materials[0];
  EXPECT_EQ(m.faceColour.red, 0.5f);
  EXPECT_EQ(m.faceColour.green, 0.25f);
  EXPECT_EQ(m.faceColour.alpha, 0.75f);
  EXPECT_EQ(m.power, 32.0f);
  EXPECT_EQ(m.emissive[2], 0.3f);
  EXPECT_EQ(m.textureName, "Textures\\Quad.png");

  _Vector3d centre;
  float radius;
  EngXfileComputeBoundingSphere(mesh, &centre, &radius);
  EXPECT_TRUE(Near3({centre.x, centre.y, centre.z}, {1, 1, 0}));
  EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-6f);
}

TEST(XfileReader, NestedFramesTransformTheirMeshesAndTheMergedMeshTakesEveryPart)
{
  _EngXfileMesh mesh;
  ASSERT_TRUE(EngXfileReadFromFile(Fixture("Frames.x").c_str(), &mesh));
  // Normals from the deep mesh, colours from the side mesh: the union, in the fixed byte order.
  EXPECT_EQ(mesh.fvf, ENG_XFVF_XYZ | ENG_XFVF_NORMAL | ENG_XFVF_DIFFUSE);
  EXPECT_EQ(mesh.stride, 28u);
  ASSERT_EQ(mesh.VertexCount(), 9u);
  // Deep: the inner frame's quarter turn and lift first, then the outer scale and shift.
  EXPECT_TRUE(Near3(Get3(mesh, 0, ENG_XFVF_XYZ), {10, 2, 10}));
  EXPECT_TRUE(Near3(Get3(mesh, 1, ENG_XFVF_XYZ), {8, 0, 10}));
  EXPECT_TRUE(Near3(Get3(mesh, 2, ENG_XFVF_XYZ), {10, 0, 10}));
  // The normal turns with the frames and stays a unit vector under the scale.
  EXPECT_TRUE(Near3(Get3(mesh, 0, ENG_XFVF_NORMAL), {0, 1, 0}));
  // Side: the outer frame only; no normals of its own; its one listed colour, white elsewhere.
  EXPECT_TRUE(Near3(Get3(mesh, 5, ENG_XFVF_XYZ), {10, 0, 2}));
  EXPECT_TRUE(Near3(Get3(mesh, 5, ENG_XFVF_NORMAL), {0, 0, 0}));
  auto colour = [&](unsigned v) {
    EngUInt32 c;
    memcpy(&c, mesh.vertices.data() + v * mesh.stride + 24, 4);
    return c;
  };
  EXPECT_EQ(colour(5), 0x7F00FF00u);
  EXPECT_EQ(colour(4), 0xFFFFFFFFu);
  EXPECT_EQ(colour(0), 0xFFFFFFFFu);
  // Loose: at the top level, untransformed.
  EXPECT_TRUE(Near3(Get3(mesh, 7, ENG_XFVF_XYZ), {0, 1, 0}));
  // Materials appended mesh by mesh; the loose mesh without a list gets a white one.
  ASSERT_EQ(mesh.materials.size(), 4u);
  EXPECT_EQ(mesh.attributes, (std::vector<EngUInt32>{0, 2, 3}));
  EXPECT_EQ(mesh.materials[2].faceColour.blue, 1.0f);
  EXPECT_EQ(mesh.materials[3].faceColour.red, 1.0f);
  EXPECT_EQ(mesh.indices, (std::vector<EngUInt32>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(XfileReader, OneVertexPerPositionAndNormalPair)
{
  // Two triangles sharing the edge 0-2 with a crease: each keeps its own normal there.
  const std::string text = R"(xof 0303txt 0032
Mesh Crease {
 4;
 0;0;0;, 0;1;0;, 1;1;0;, 1;0;1;;
 2;
 3;0,1,2;, 3;0,2,3;;
 MeshNormals {
  2;
  0;0;-1;, 0;1;0;;
  2;
  3;0,0,0;, 3;1,1,1;;
 }
 MeshTextureCoords { 4; 0;0;, 0;1;, 1;1;, 1;0;; }
}
)";
  _EngXfileMesh mesh;
  ASSERT_TRUE(Parse(text, &mesh));
  // Positions 0..3 first (each with the normal of its first use), then (0, n1) and (2, n1).
  ASSERT_EQ(mesh.VertexCount(), 6u);
  EXPECT_EQ(mesh.indices, (std::vector<EngUInt32>{0, 1, 2, 4, 5, 3}));
  EXPECT_TRUE(Near3(Get3(mesh, 0, ENG_XFVF_NORMAL), {0, 0, -1}));
  EXPECT_TRUE(Near3(Get3(mesh, 4, ENG_XFVF_NORMAL), {0, 1, 0}));
  EXPECT_TRUE(Near3(Get3(mesh, 5, ENG_XFVF_XYZ), {1, 1, 0}));
  // Texture coordinates follow the position.
  EXPECT_EQ(mesh.Field(5, ENG_XFVF_TEX1)[0], 1.0f);
  EXPECT_EQ(mesh.Field(5, ENG_XFVF_TEX1)[1], 1.0f);
  // Numbers written without decimals and elements across lines read alike.
  EXPECT_EQ(mesh.fvf, 0x112u);
}

TEST(XfileReader, RefusesDamagedFilesWithOneLine)
{
  const std::string base = kTriangle;
  std::string deep = base;
  for (int i = 0; i < 40; ++i)
    deep += "Frame F {\n";
  deep += std::string(40, '}');
  const struct
  {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
    {"binary", Replaced(base, "txt ", "bin "), "only text files"},
    {"not a .x file", Replaced(base, "xof ", "xyz "), "Not a .x file"},
    {"empty", "", "Not a .x file"},
    {"truncated", base.substr(0, base.size() / 2), "file ends"},
    {"unclosed mesh", base.substr(0, base.rfind('}')), "file ends inside a mesh"},
    {"vertex index", Replaced(base, "3;0,1,2;;", "3;0,1,3;;"), "vertex index 3 of 3 vertices"},
    {"normal index", Replaced(base, "3;0,0,0;;", "3;0,0,1;;"), "normal index 1 of 1 normals"},
    {"material index", Replaced(base, "  0;;", "  1;;"), "material index 1 of 1 materials"},
    {"vertex count too large", Replaced(base, " 3;\n 0.0", " 4;\n 0.0"), "count too large"},
    {"vertex count too small", Replaced(base, " 3;\n 0.0", " 2;\n 0.0"), "count too small"},
    {"face count too large", Replaced(base, " 1;\n 3;0,1,2", " 2;\n 3;0,1,2"), "count too large"},
    {"corner count too large", Replaced(base, "3;0,1,2;;", "4;0,1,2;;"), "count too large"},
    {"two corners", Replaced(base, "3;0,1,2;;", "2;0,1;;"), "face 0 has 2 corners"},
    {"normal faces", Replaced(base, "3;0,0,0;;", "4;0,0,0,0;;"), "normal faces (1) do not match"},
    {"texture coordinates", Replaced(base, "  3;\n  0.0;1.0", "  2;\n  0.0;1.0"), "2 texture coordinates for 3"},
    {"material count", Replaced(base, "  1;\n  1;\n  0;;", "  2;\n  1;\n  0;;"), "material list of 2 materials holds 1"},
    {"material reference", Replaced(base, "  Material {", "  { Nope }\n  Material {"), "unknown material <Nope>"},
    {"two normals", Replaced(base, " MeshTextureCoords", " MeshNormals { 0;; 0;; }\n MeshTextureCoords"),
     "two MeshNormals"},
    {"no faces", "xof 0303txt 0032\nMesh M { 3; 0;0;0;, 0;1;0;, 1;0;0;; 0;; }", "No faces"},
    {"letters for a number", Replaced(base, "0.0;1.0;0.0;,", "0.0;1.x;0.0;,"), "number expected"},
    {"infinite number", Replaced(base, "0.0;1.0;0.0;,", "0.0;1e999;0.0;,"), "number expected"},
    {"huge count", Replaced(base, " 3;\n 0.0", " 4000000000;\n 0.0"), "larger than the rest of the file"},
    {"open string", Replaced(base, "0.0;0.0;0.0;;\n  }", "0.0;0.0;0.0;;\n TextureFilename { \"a.png; }\n  }"),
     "unterminated text"},
    {"deep frames", deep, "nested deeper than 32"},
  };
  for (const auto& c : cases)
  {
    TestClearLog();
    _EngXfileMesh mesh;
    mesh.fvf = 99;
    EXPECT_FALSE(Parse(c.text, &mesh)) << c.what;
    EXPECT_TRUE(TestLogContains(c.line)) << c.what << ": " << testing::PrintToString(TestLogLines());
    EXPECT_EQ(mesh.fvf, 0u) << c.what;
    EXPECT_EQ(mesh.VertexCount(), 0u) << c.what;
  }
  // The base itself reads, so every refusal above is its change's doing.
  _EngXfileMesh mesh;
  EXPECT_TRUE(Parse(base, &mesh));
}

// ================================================================================================
// The loader's operations
// ================================================================================================
TEST(XfileMesh, ConversionAppliesEachStepInItsOrder)
{
  const float quarter = 1.5707964f;
  struct Case
  {
    const char* what;
    _XfileConvert convert;
    float scale[3];
    V3 position2, normal2;  // vertex 2 starts at (1, 0, 0) with normal (0, 0, -1), u, v (1, 0)
    float u, v;
    EngUInt32 secondIndex;
  };
  _XfileConvert none = {};
  _XfileConvert flips = {};
  flips.flipU = flips.flipV = 1;
  _XfileConvert turn = {};
  turn.turnOver = 1;
  _XfileConvert order0 = {};
  order0.angleX = order0.angleZ = quarter;
  _XfileConvert order1 = order0;
  order1.rotationOrder = 1;
  // Turned (x to y), y negated, scaled, y and z swapped: a swap before the scale would give -4.
  _XfileConvert chain = {};
  chain.angleZ = quarter;
  chain.negatePositionY = 1;
  chain.negateNormalZ = 1;
  chain.swapPositionYZ = chain.swapNormalYZ = chain.swapUV = 1;
  const Case cases[] = {
    {"identity record", none, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}, 1, 0, 1},
    {"scale leaves the normal", none, {2, 3, 4}, {2, 0, 0}, {0, 0, -1}, 1, 0, 1},
    {"u and v flipped", flips, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}, 0, 1, 1},
    {"turned over", turn, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}, 1, 0, 2},
    {"order 0 turns about z first", order0, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, 1, 0, 1},
    {"order 1 turns about x first", order1, {1, 1, 1}, {0, 1, 0}, {-1, 0, 0}, 1, 0, 1},
    {"negate, scale, then swap", chain, {2, 3, 4}, {0, 0, -3}, {0, 1, 0}, 0, 1, 1},
  };
  for (const Case& c : cases)
  {
    _EngXfileMesh mesh;
    ASSERT_TRUE(Parse(kTriangle, &mesh));
    EngMatrix rotation;
    EngXfileRotationMatrix(&c.convert, &rotation);
    ASSERT_TRUE(EngXfileConvertMesh(&mesh, rotation, &c.convert, c.scale[0], c.scale[1], c.scale[2], "test"))
      << c.what;
    EXPECT_TRUE(Near3(Get3(mesh, 2, ENG_XFVF_XYZ), c.position2)) << c.what;
    EXPECT_TRUE(Near3(Get3(mesh, 2, ENG_XFVF_NORMAL), c.normal2)) << c.what;
    EXPECT_NEAR(mesh.Field(2, ENG_XFVF_TEX1)[0], c.u, 1e-6f) << c.what;
    EXPECT_NEAR(mesh.Field(2, ENG_XFVF_TEX1)[1], c.v, 1e-6f) << c.what;
    EXPECT_EQ(mesh.indices[1], c.secondIndex) << c.what;
  }

  // Only position + normal (+ texture coordinates) can be converted.
  TestClearLog();
  _EngXfileMesh bare;
  ASSERT_TRUE(Parse(TriangleWithoutNormals(), &bare));
  EngMatrix identity;
  identity.SetIdentity();
  EXPECT_FALSE(EngXfileConvertMesh(&bare, identity, nullptr, 2, 2, 2, "test"));
  EXPECT_TRUE(TestLogContains("Unknown FVF [0x102]- cannot apply scale"));
}

TEST(XfileMesh, NormalsAreComputedForAFileWithoutThem)
{
  _EngXfileMesh mesh;
  ASSERT_TRUE(Parse(TriangleWithoutNormals(), &mesh));
  EXPECT_EQ(mesh.fvf, 0x102u);
  EngXfileComputeNormals(&mesh);
  EXPECT_EQ(mesh.fvf, 0x112u);
  EXPECT_EQ(mesh.stride, 32u);
  // Corners running clockwise seen from -z: the normal points to -z.
  for (unsigned v = 0; v < 3; ++v)
    EXPECT_TRUE(Near3(Get3(mesh, v, ENG_XFVF_NORMAL), {0, 0, -1}));
  EXPECT_TRUE(Near3(Get3(mesh, 2, ENG_XFVF_XYZ), {1, 0, 0}));
  EXPECT_EQ(mesh.Field(0, ENG_XFVF_TEX1)[1], 1.0f);

  _Vector3d centre;
  float radius;
  EngXfileComputeBoundingSphere(mesh, &centre, &radius);
  EXPECT_TRUE(Near3({centre.x, centre.y, centre.z}, {1.0f / 3, 1.0f / 3, 0}));
  EXPECT_NEAR(radius, std::sqrt(5.0f) / 3, 1e-6f);
}

TEST(XfileMesh, SortingByMaterialKeepsTheOrderWithinEachSubset)
{
  _EngXfileMesh mesh;
  mesh.materials.resize(3);
  mesh.indices = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  mesh.attributes = {2, 0, 2, 0, 0};
  const std::vector<_EngXfileSubset> subsets = EngXfileSortByAttribute(&mesh);
  ASSERT_EQ(subsets.size(), 3u);
  EXPECT_EQ(subsets[0].firstTriangle, 0u);
  EXPECT_EQ(subsets[0].triangleCount, 3u);
  EXPECT_EQ(subsets[1].triangleCount, 0u);
  EXPECT_EQ(subsets[2].firstTriangle, 3u);
  EXPECT_EQ(subsets[2].triangleCount, 2u);
  EXPECT_EQ(mesh.indices, (std::vector<EngUInt32>{1, 1, 1, 3, 3, 3, 4, 4, 4, 0, 0, 0, 2, 2, 2}));
  EXPECT_EQ(mesh.attributes, (std::vector<EngUInt32>{0, 0, 0, 2, 2}));
}

// ================================================================================================
// The mesh object (textures are made in memory; no device)
// ================================================================================================
class XfileObject : public TextureMemory
{
};

TEST_F(XfileObject, TheGeneratedCubeLoadsWithItsFramesMaterialsAndSubsets)
{
  EngXfile cube;
  ASSERT_TRUE(cube.LoadFromFile(CubeDir().c_str(), "Cube.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                nullptr));
  EXPECT_TRUE(cube.IsLoaded());
  ASSERT_EQ(cube.GetNumMaterials(), 2u);
  const _EngXfileMesh* mesh = cube.GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->fvf, 0x112u);
  // 8 corners with 6 face normals: 24 vertices; 6 quads: 12 triangles, 8 on the sides, 4 at the ends.
  EXPECT_EQ(mesh->VertexCount(), 24u);
  ASSERT_EQ(cube.GetSubsets().size(), 2u);
  EXPECT_EQ(cube.GetSubsets()[0].triangleCount, 8u);
  EXPECT_EQ(cube.GetSubsets()[1].firstTriangle, 8u);
  EXPECT_EQ(cube.GetSubsets()[1].triangleCount, 4u);
  // The frames put it at -0.5..0.5 on x and y, 0..1 on z.
  _Vector3d centre;
  float radius;
  cube.GetBoundingSphere(&centre, &radius);
  EXPECT_TRUE(Near3({centre.x, centre.y, centre.z}, {0, 0, 0.5f}));
  EXPECT_NEAR(radius, std::sqrt(0.75f), 1e-6f);
  // Ambient follows diffuse; the textured material has its texture, the other none.
  _EngMaterial m;
  ASSERT_TRUE(cube.GetMaterial(0, &m));
  EXPECT_EQ(m.ambient.red, m.diffuse.red);
  EXPECT_EQ(m.diffuse.red, 0.8f);
  EXPECT_EQ(m.power, 10.0f);
  EXPECT_EQ(m.specular.alpha, 1.0f);
  EngTexture* texture = nullptr;
  EXPECT_TRUE(cube.GetPartMaterialTexture(0, &texture));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 8);
  EXPECT_FALSE(cube.GetPartMaterialTexture(1, &texture));

  cube.Destroy();
  EXPECT_FALSE(cube.IsLoaded());
  EXPECT_EQ(cube.GetNumMaterials(), 0u);
  EXPECT_EQ(cube.GetMesh(), nullptr);
}

TEST_F(XfileObject, FileNamesTextureNamesAndConversionRules)
{
  EngXfile mesh;
  EXPECT_FALSE(mesh.LoadFromFile(nullptr, nullptr, 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("No filename"));
  const std::string name512(512, 'a'), name511(511, 'a');
  EXPECT_FALSE(mesh.LoadFromFile(nullptr, name512.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Invalid filename <"));
  TestClearLog();
  EXPECT_FALSE(mesh.LoadFromFile(nullptr, name511.c_str(), 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(TestLogContains("Invalid filename"));
  EXPECT_TRUE(TestLogContains("File does not exist <aaaa"));

  // The quad's stored texture name joined to the path (its "\" read as a folder separator).
  const std::string dir = TestMakeTempDir("xfile");
  TestWriteFile(dir + "/Quad.x", TestReadFile(Fixture("Quad.x")));
  EngFileCreateDirectory((dir + "/Textures").c_str(), 1);
  WritePng(dir + "/Textures/Quad.png", 4, 4, QuadrantImage());
  struct Seen
  {
    int calls = 0, material = -1;
    std::string path, stored;
    const char* answer = nullptr;
  } seen;
  auto callback = [](EngXfile* owner, int material, const char* path, const char* stored, void* user, void*,
                     void*) -> const char* {
    Seen* s = static_cast<Seen*>(user);
    ++s->calls;
    s->material = material;
    s->path = path ? path : "";
    s->stored = stored;
    return s->answer;
  };
  ASSERT_TRUE(mesh.LoadFromFile(dir.c_str(), "Quad.x", 1, 1, 1, nullptr, 1, 2, callback, &seen, nullptr, nullptr));
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.material, 0);
  EXPECT_EQ(seen.path, dir);
  EXPECT_EQ(seen.stored, "Textures\\Quad.png");
  EngTexture* texture = nullptr;
  EXPECT_TRUE(mesh.GetPartMaterialTexture(0, &texture));

  // A replaced name that does not load leaves the material untextured and the mesh loaded.
  TestClearLog();
  seen.answer = "Missing.png";
  ASSERT_TRUE(mesh.LoadFromFile(dir.c_str(), "Quad.x", 1, 1, 1, nullptr, 1, 2, callback, &seen, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Could not load texture <Missing.png>"));
  EXPECT_FALSE(mesh.GetPartMaterialTexture(0, &texture));

  // A stored name may not leave the mesh's folder.
  TestClearLog();
  TestWriteFile(dir + "/Escape.x", Replaced(TestReadFile(Fixture("Quad.x")), "Textures\\Quad.png", "..\\..\\secret.png"));
  ASSERT_TRUE(mesh.LoadFromFile(dir.c_str(), "Escape.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Unsafe texture name <..\\..\\secret.png>"));

  // Without normals: a scale cannot be applied, but a plain load computes them.
  TestWriteFile(dir + "/Bare.x", TriangleWithoutNormals());
  TestClearLog();
  EXPECT_FALSE(mesh.LoadFromFile(dir.c_str(), "Bare.x", 0.01f, 0.01f, 0.01f, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr));
  EXPECT_TRUE(TestLogContains("Unknown FVF [0x102]- cannot apply scale"));
  EXPECT_FALSE(mesh.IsLoaded());
  EXPECT_EQ(mesh.GetNumMaterials(), 0u);
  ASSERT_TRUE(mesh.LoadFromFile(dir.c_str(), "Bare.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(mesh.GetMesh()->fvf, 0x112u);

  // A scaled load scales positions (and the sphere), never normals.
  ASSERT_TRUE(mesh.LoadFromFile(CubeDir().c_str(), "Cube.x", 0.01f, 0.01f, 0.01f, nullptr, 0, 0, nullptr, nullptr,
                                nullptr, nullptr));
  float radius;
  mesh.GetBoundingSphere(nullptr, &radius);
  EXPECT_NEAR(radius, 0.01f * std::sqrt(0.75f), 1e-7f);
  EXPECT_NEAR(Get3(*mesh.GetMesh(), 0, ENG_XFVF_NORMAL).x, -1.0f, 1e-6f);
}

TEST_F(XfileObject, MaterialSettersAndDrawFlagsWithoutADevice)
{
  EngXfile cube;
  // Nothing loaded: no materials, nothing drawn.
  EXPECT_FALSE(cube.DrawSubsets(-1, 0, 0, 1, 1, nullptr, nullptr));
  EXPECT_TRUE(cube.SetMaterialTextureFromFile(0, "x.png", 0, 0, 1));
  EXPECT_FALSE(cube.SetMaterialTextureFromFile(0, "x.png", 0, 0, 0));
  EXPECT_TRUE(TestLogContains("No m_materials"));
  ASSERT_TRUE(cube.LoadFromFile(CubeDir().c_str(), "Cube.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                nullptr));

  cube.SetMaterialColour(1, 0.1f, 0.2f, 0.3f);
  cube.SetMaterialSpecularColour(1, 0.4f, 0.5f, 0.6f, 7);
  cube.SetAllMaterialsTransparency(0.25f);
  _EngMaterial m;
  ASSERT_TRUE(cube.GetMaterial(1, &m));
  EXPECT_EQ(m.diffuse.green, 0.2f);
  EXPECT_EQ(m.ambient.blue, 0.3f);
  EXPECT_EQ(m.diffuse.alpha, 0.25f);
  EXPECT_EQ(m.ambient.alpha, 0.25f);
  EXPECT_EQ(m.specular.red, 0.4f);
  EXPECT_EQ(m.specular.alpha, 1.0f);
  EXPECT_EQ(m.power, 7.0f);
  TestClearLog();
  cube.SetMaterialColour(2, 1, 1, 1);
  EXPECT_TRUE(TestLogContains("Model only has 2 m_materials [2]"));

  // Replacing only where a texture exists: the untextured material stays untextured.
  EXPECT_TRUE(cube.SetMaterialTextureFromFile(1, (TestDataDir() + "/Test/CubeTex.png").c_str(), 0, 0, 1));
  EngTexture* texture = nullptr;
  EXPECT_FALSE(cube.GetPartMaterialTexture(1, &texture));
  EXPECT_TRUE(cube.SetMaterialTextureFromFile(1, (TestDataDir() + "/Test/CubeTex.png").c_str(), 0, 0, 0));
  EXPECT_TRUE(cube.GetPartMaterialTexture(1, &texture));
  EXPECT_TRUE(cube.SetMaterialTextureFromFile(1, nullptr, 0, 0, 0));
  EXPECT_FALSE(cube.GetPartMaterialTexture(1, &texture));
  EXPECT_FALSE(cube.SetMaterialTextureFromFile(0, "Nowhere.png", 0, 0, 0));
  EXPECT_TRUE(TestLogContains("Could not load texture <Nowhere.png> for model"));

  // Subset 2 of two materials draws nothing, and the "after" flags still clear what was set.
  char textureSet = 9, materialSet = 9;
  EXPECT_TRUE(cube.DrawSubsets(2, 1, 1, 1, 1, &textureSet, &materialSet));
  EXPECT_EQ(textureSet, 0);
  EXPECT_EQ(materialSet, 0);
  EXPECT_TRUE(cube.DrawSubsets(2, 1, 1, 0, 0, &textureSet, &materialSet));
  EXPECT_EQ(textureSet, 1);
  EXPECT_EQ(materialSet, 1);
}

// The table's top, sides and legs name one picture: it is loaded once and held once.
TEST_F(XfileObject, MaterialsNamingOnePictureShareOneTextureUntilOneIsGivenItsOwn)
{
  const std::string dir = TestMakeTempDir("xfile-shared");
  std::string painted = WritePng(dir + "/Painted.png", 4, 4, QuadrantImage());
  auto callback = [](EngXfile*, int, const char*, const char*, void* user, void*, void*) -> const char* {
    return static_cast<std::string*>(user)->c_str();
  };
  EngXfile table;
  ASSERT_TRUE(table.LoadFromFile(nullptr, (TestDataDir() + "/Main/1500.dat").c_str(), 1, 1, 1, nullptr, 1, 2,
                                 callback, &painted, nullptr, nullptr));
  ASSERT_EQ(table.GetNumMaterials(), 3u);
  EngTexture* shown[3] = {};
  for (int m = 0; m < 3; ++m)
    ASSERT_TRUE(table.GetPartMaterialTexture(m, &shown[m])) << m;
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_EQ(shown[2], shown[0]);

  // Another picture for one material leaves the others theirs; taking one's picture away, too.
  ASSERT_TRUE(table.SetMaterialTextureFromFile(1, (TestDataDir() + "/Test/CubeTex.png").c_str(), 0, 0, 0));
  EngTexture* own = nullptr;
  ASSERT_TRUE(table.GetPartMaterialTexture(1, &own));
  EXPECT_NE(own, shown[0]);
  EXPECT_EQ(own->GetWidth(), 8);
  ASSERT_TRUE(table.SetMaterialTextureFromFile(0, nullptr, 0, 0, 0));
  EXPECT_FALSE(table.GetPartMaterialTexture(0, &own));
  EngTexture* kept = nullptr;
  ASSERT_TRUE(table.GetPartMaterialTexture(2, &kept));
  EXPECT_EQ(kept, shown[0]);
  EXPECT_TRUE(kept->IsCreated());
  EXPECT_EQ(kept->GetWidth(), 4);

  // Materials naming different pictures keep a texture each.
  struct Pictures
  {
    std::string first, second;
  } pictures{painted, WritePng(dir + "/Other.png", 2, 2, std::vector<unsigned char>(16, 200))};
  auto perMaterial = [](EngXfile*, int material, const char*, const char*, void* user, void*, void*) -> const char* {
    const Pictures* p = static_cast<const Pictures*>(user);
    return material == 2 ? p->second.c_str() : p->first.c_str();
  };
  ASSERT_TRUE(table.LoadFromFile(nullptr, (TestDataDir() + "/Main/1500.dat").c_str(), 1, 1, 1, nullptr, 1, 2,
                                 perMaterial, &pictures, nullptr, nullptr));
  for (int m = 0; m < 3; ++m)
    ASSERT_TRUE(table.GetPartMaterialTexture(m, &shown[m])) << m;
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_NE(shown[2], shown[0]);
  EXPECT_EQ(shown[2]->GetWidth(), 2);
}

// Texture names stored in meshes (and pictures) go through the file layer's check.
TEST(XfileFrontEnd, StoredTextureNamesMayNotLeaveTheirFolder)
{
  const struct
  {
    const char* name;
    bool safe;
  } names[] = {
    {"Stand1.bmp", true},     {"Textures\\Quad.png", true}, {"a/b/c.png", true},     {"..a.png", true},
    {"", false},              {"/etc/passwd", false},       {"\\share\\x.bmp", false}, {"C:\\x.bmp", false},
    {"../x.png", false},      {"a\\..\\..\\x.png", false}, {"a/..", false},          {"a\tb.png", false},
  };
  for (const auto& n : names)
    EXPECT_EQ(EngFileIsRelativePathSafe(n.name), n.safe) << n.name;
  EXPECT_FALSE(EngFileIsRelativePathSafe(nullptr));
}

TEST(XfileFrontEnd, WithoutTheMainBackEndNothingLoads)
{
  if (!EngProgram::SetMainDeviceType(ENG_DEVICE_NONE))
    GTEST_SKIP() << "a window of this process fixes the device type";
  EngXfile cube;
  EXPECT_FALSE(cube.LoadFromFile(CubeDir().c_str(), "Cube.x", 1, 1, 1, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr));
  EXPECT_FALSE(cube.IsLoaded());
  EXPECT_EQ(cube.GetNumMaterials(), 0u);
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);

  TestClearLog();
  EngXfileDatFilesHaveType(5);
  EXPECT_TRUE(TestLogContains("Invalid type"));
  EngXfileDatFilesHaveType(1);
  EXPECT_EQ(EngXfileGetDatFilesType(), 1);
  EXPECT_FALSE(EngTurnOnCropRatioed(nullptr));
}

// ================================================================================================
// Drawing
// ================================================================================================
TEST_F(GraphicsGL, XfileCubeDrawnLitCoversItsPlaceAndNothingElse)
{
  // The file is left-handed; one reflection (here of x) puts it into the scene's right-handed frame with
  // its front faces still clockwise on screen, as the game's conversion records do.
  _XfileConvert mirror = {};
  mirror.negatePositionX = mirror.negateNormalX = 1;
  EngXfile cube;
  ASSERT_TRUE(cube.LoadFromFile(CubeDir().c_str(), "Cube.x", 1, 1, 1, &mirror, 0, 0, nullptr, nullptr, nullptr,
                                nullptr));
  EngLightsSetDefaults();
  EngLightsSetDirectionalLightSystem();
  EngLightsSetDirectionalLightDirection(-1, 2, -1.5f);  // from behind the camera, down onto the cube
  EngLightsSetDirectionalLightColours(1, 1, 1, 0, 0, 0);
  EngLightsSetAmbientLevel(0.1f);

  device->SetClearColour(0.2f, 0.4f, 0.6f);
  const _Vector3d eye = {2.5f, -5, 3}, target = {0, 0, 0.5f};
  device->SetViewMatrixLookAt(&eye, &target);
  device->SetPerspectiveAspect(320.0f / 240.0f, true);
  ASSERT_TRUE(device->BeginRendering());
  device->ClearScreen();
  device->TurnOnLighting();
  device->SetTransformMatrix(nullptr);
  cube.Draw();
  device->EndRendering();
  device->SwapBuffers();

  const std::vector<unsigned char> frame = GraphicsTestWindow::Frame();
  const Rgb background = {51, 102, 153};
  int lit = 0, red = 0, outside = 0;
  for (int y = 0; y < GraphicsTestWindow::kHeight; ++y)
    for (int x = 0; x < GraphicsTestWindow::kWidth; ++x)
    {
      const Rgb p = GraphicsTestWindow::Pixel(frame, x, y);
      const bool cubePixel = !Near(p, background, 2);
      // The cube's sphere (radius 0.87 at 6.3 units) covers well under a quarter of the height.
      const bool near = std::abs(x - 160) < 70 && std::abs(y - 120) < 70;
      if (cubePixel && !near)
        ++outside;
      if (cubePixel && p.r > 120 && p.g > 120)
        ++lit;
      if (cubePixel && p.r > 100 && p.g < 40 && p.b < 40)
        ++red;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_FALSE(Near(GraphicsTestWindow::Pixel(frame, 160, 120), background, 2));
  // The lit sides (grey material, textured) and the top (red material) are both in view.
  EXPECT_GT(lit, 200);
  EXPECT_GT(red, 50);
  // Drawing left no texture or special material behind.
  EXPECT_EQ(gl->GetTexture(), 0u);
}
