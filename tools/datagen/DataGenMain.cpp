// DataGenMain.cpp - runs every registered generator: ZorvikData <output Data folder>.
#include "DataGen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// Generators add themselves to a shared list through static registrars before main starts, and
// main then calls them in list order with one context. Their output goes through DataGenWrite,
// which compares it with the file on disk and replaces that file only when the bytes differ.
// DataGenCopy feeds the same path from an existing file. A false return travels back up to main,
// which turns it into the exit code.
struct Entry
{
  const char* name;
  DataGenFunction fn;
};

std::vector<Entry>& Registry()
{
  // A function-local static is built on first call, so registrars in other source files can use it
  // whatever order their static initialisers run in.
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

DataGenRegistrar::DataGenRegistrar(const char* name, DataGenFunction fn) { Registry().push_back({name, fn}); }

bool DataGenWrite(const DataGenContext& ctx, const std::string& relativePath, std::string_view bytes)
{
  // Each file has one maker: a second write of a path in one run means two generators claim the same
  // file number, and whichever ran last would silently stand in for the other.
  static std::set<std::string> written;
  if (!written.insert(relativePath).second)
  {
    fprintf(stderr, "ZorvikData: %s is written twice (two generators claim it)\n", relativePath.c_str());
    return false;
  }
  fs::path path = fs::path(ctx.dataDir) / relativePath;
  std::error_code ec;
  // Comparing sizes first avoids reading a file that cannot match.
  if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size())
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (old.str() == bytes)
      return true;
  }
  // An error here is not tested; the open below then fails and reports it.
  fs::create_directories(path.parent_path(), ec);
  // The temporary sits beside the target, so the rename stays within one folder and a failed write
  // leaves the old file in place.
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
    {
      fprintf(stderr, "ZorvikData: cannot write %s\n", tmp.c_str());
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec)
  {
    fprintf(stderr, "ZorvikData: cannot rename to %s: %s\n", path.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

bool DataGenCopy(const DataGenContext& ctx, const std::string& from, const std::string& relativePath)
{
  std::ifstream in(from, std::ios::binary);
  if (!in)
  {
    fprintf(stderr, "ZorvikData: missing %s\n", from.c_str());
    return false;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  return DataGenWrite(ctx, relativePath, bytes.str());
}

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: ZorvikData <Data folder>\n");
    return 2;
  }
  DataGenContext ctx{argv[1], ZORVIK_SOURCE_DIR};
  int failures = 0;
  // A failure does not stop the loop, so one run reports all failing generators.
  for (const Entry& e : Registry())
  {
    if (!e.fn(ctx))
    {
      fprintf(stderr, "ZorvikData: generator %s failed\n", e.name);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
