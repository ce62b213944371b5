// TestDigest.h - a 64-bit digest of values, bit for bit, for tests that compare a computation with a
// recorded table of its results (the computer's decisions, simulated ball paths).
#pragma once

#include "EngMath.h"

#include <cstddef>
#include <cstdint>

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
