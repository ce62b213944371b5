// TextFileFuzz.cpp - libFuzzer target for the text-file readers: any bytes, read as a file in each of
// the four encodings (and by its byte-order mark), give lines of narrow text up to the end without
// reading out of bounds, and a file written back from those lines reads back as the same lines.
#include "EngTextFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

const std::string& Folder()
{
  static const std::string folder = []
  {
    // Saves end in fsync: a folder in memory keeps the runs fast.
    std::string name = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/zorvik-textfuzz-XXXXXX";
    Check(mkdtemp(name.data()) != nullptr);
    return name;
  }();
  return folder;
}

std::vector<std::string> ReadAll(const std::string& path, int encoding, int bufferSize, bool* ok)
{
  std::vector<std::string> lines;
  TextFile file;
  *ok = file.Open(path.c_str(), TEXTFILE_READ, encoding, bufferSize) == 0;
  if (!*ok)
    return lines;
  std::string line;
  int usedDefault = 0;
  // A line per call; a file of n bytes cannot hold more than n + 1 lines.
  for (size_t guard = 0; file.ReadLine(&usedDefault, &line) == 0; ++guard)
  {
    Check(guard < (1u << 20));
    lines.push_back(line);
  }
  file.Close();
  return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = Folder() + "/input.txt";
  FILE* f = fopen(path.c_str(), "wb");
  Check(f && fwrite(data, 1, size, f) == size && fclose(f) == 0);

  for (int encoding : {TEXTFILE_DETECT, TEXTFILE_ANSI, TEXTFILE_UTF16LE, TEXTFILE_UTF16BE, TEXTFILE_UTF8})
  {
    bool ok = false;
    // A tiny buffer makes every line and every character cross a refill.
    std::vector<std::string> lines = ReadAll(path, encoding, 3, &ok);
    if (!ok)
      continue;
    for (const std::string& l : lines)
      Check(l.find('\n') == std::string::npos);
    Check(ReadAll(path, encoding, 0, &ok) == lines);

    // Narrow lines written as UTF-8 read back unchanged (a line's carriage return is dropped on reading).
    const std::string copy = Folder() + "/copy.txt";
    TextFile out;
    Check(out.Open(copy.c_str(), TEXTFILE_WRITE, TEXTFILE_UTF8, 0) == 0 && out.WriteBOM() == 0);
    std::vector<std::string> expect;
    for (const std::string& l : lines)
    {
      std::string clean;
      for (char c : l)
        if (c != '\r' && c != 0)
          clean += c;
      expect.push_back(clean);
      Check(out.WriteString(clean.c_str()) == 0 && out.WriteString("\n") == 0);
    }
    Check(out.Close() == 0);
    Check(ReadAll(copy, TEXTFILE_DETECT, 0, &ok) == expect && ok);
  }
  return 0;
}
