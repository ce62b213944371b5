// DataGen.h - the data generator's registry and output helpers.
//
// Each generator is a function registered with ZORVIK_DATAGEN(name) in its own file. It writes through
// DataGenWrite, which leaves a file untouched when its bytes are unchanged, so a rebuild with nothing
// changed rewrites nothing. Output must be reproducible: seed any randomness with a constant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DataGenContext
{
  std::string dataDir;    // the build's Data folder
  std::string sourceDir;  // the source tree (small source files live in tools/datagen/)
};

typedef bool (*DataGenFunction)(const DataGenContext& ctx);

struct DataGenRegistrar
{
  DataGenRegistrar(const char* name, DataGenFunction fn);
};

#define ZORVIK_DATAGEN(name)                                          \
  static bool DataGen_##name(const DataGenContext& ctx);              \
  static DataGenRegistrar g_dataGenRegistrar_##name(#name, DataGen_##name); \
  static bool DataGen_##name(const DataGenContext& ctx)

// Writes bytes to Data/relativePath (folders made as needed) unless the file already holds them.
bool DataGenWrite(const DataGenContext& ctx, const std::string& relativePath, std::string_view bytes);
// Copies a file from the machine (a Debian package's file) into Data/relativePath.
bool DataGenCopy(const DataGenContext& ctx, const std::string& from, const std::string& relativePath);
