// TestDigest.h - a 64-bit digest of values, bit for bit, for tests that compare a computation with a
// recorded table of its results (the computer's decisions, simulated ball paths).
#pragma once

#include "EngMath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// FNV-1a over the bytes of the values given.
struct TestDigest
{
  uint64_t value = 1469598103934665603ull;
  void Add(const void* data, size_t size)
  {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
      value = (value ^ p[i]) * 1099511628211ull;
  }
  void Add(float f) { Add(&f, sizeof f); }
  void Add(const EngVector& v)
  {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(int i) { Add(&i, sizeof i); }
};

// The digests as the source of a recorded table, two a line (printed when a table no longer matches).
inline std::string TestDigestTable(const std::vector<uint64_t>& digests)
{
  std::string table;
  for (size_t i = 0; i < digests.size(); ++i)
  {
    char line[40];
    std::snprintf(line, sizeof line, "0x%016llxull,%s", static_cast<unsigned long long>(digests[i]),
                  i % 2 == 1 ? "\n" : " ");
    table += line;
  }
  return table;
}
