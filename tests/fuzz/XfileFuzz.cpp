// XfileFuzz.cpp - libFuzzer target for the .x reader: any bytes either are refused or give a mesh whose
// every index, material number and size agrees with itself, and the loader's operations on that mesh
// stay in bounds. Built with clang only (see README.md); the engine services the reader calls are
// replaced by the small stand-ins at the end of this file.
#include "EngXfileMesh.h"
#include "FuzzCheck.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngRandom.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  _EngXfileMesh mesh;
  if (!EngXfileReadFromMemory(reinterpret_cast<const char*>(data), size, "fuzz.x", &mesh))
  {
    FuzzCheck(mesh.vertices.empty() && mesh.indices.empty() && mesh.fvf == 0);
    return 0;
  }
  FuzzCheck(mesh.stride == EngXfileVertexSize(mesh.fvf) && mesh.stride > 0);
  FuzzCheck(mesh.vertices.size() % mesh.stride == 0);
  FuzzCheck(mesh.indices.size() == size_t(mesh.TriangleCount()) * 3 && mesh.TriangleCount() > 0);
  FuzzCheck(mesh.attributes.size() == mesh.TriangleCount());
  for (EngUInt32 index : mesh.indices)
    FuzzCheck(index < mesh.VertexCount());
  for (EngUInt32 attribute : mesh.attributes)
    FuzzCheck(attribute < mesh.materials.size());

  _Vector3d centre;
  float radius;
  EngXfileComputeBoundingSphere(mesh, &centre, &radius);
  const std::vector<_EngXfileSubset> subsets = EngXfileSortByAttribute(&mesh);
  size_t covered = 0;
  for (const _EngXfileSubset& s : subsets)
  {
    FuzzCheck(s.firstTriangle == covered);
    covered += s.triangleCount;
  }
  FuzzCheck(covered == mesh.TriangleCount());
  EngXfileComputeNormals(&mesh);
  FuzzCheck(mesh.fvf & ENG_XFVF_NORMAL);
  _XfileConvert convert = {};
  convert.angleY = 0.5f;
  convert.turnOver = convert.flipV = convert.swapPositionYZ = 1;
  EngMatrix rotation;
  EngXfileRotationMatrix(&convert, &rotation);
  EngXfileConvertMesh(&mesh, rotation, &convert, 0.01f, 0.01f, 0.01f, "fuzz");
  return 0;
}

// ---- Stand-ins for the engine services the reader uses ---------------------------------------------
// The log: each message is formatted (so a bad format argument shows) and dropped.
void DebugError(const char* fn, const char* fmt, ...)
{
  char text[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  (void)fn;
}

void DebugErrorCode(const char* fn, EngUInt32 code) { (void)fn, (void)code; }

void EngFree(void* block, char complain, const char* caller)
{
  (void)complain, (void)caller;
  free(block);
}

// Files are never read here: the fuzzer hands bytes to EngXfileReadFromMemory.
unsigned EngFileGetFileSize(const char*, char) { return 0; }
void* EngFileReadFileContentsToMemory(const char*, char, unsigned, unsigned*) { return nullptr; }

float EngMiscRandFloatBetween(float min, float, char) { return min; }
