// ComputerShotsSse4.cpp - the computer's choice on processors with SSE4.2 (with POPCNT): the
// kernels of ComputerShotsVectors-inl.h compiled for it (ComputerShotsPaths.h).
#include "ComputerShotsPaths.h"

#include "BallCollisions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <immintrin.h>
#include <limits>

using namespace ComputerShotsPaths;

namespace
{
namespace sse4
{
#define VECTOR_TARGET "sse4.2,popcnt"
#define VECTOR_BITS 128
#define VECTOR_PATH COMPUTER_PATH_SSE4
#define VECTOR_STRETCH 0
#include "ComputerShotsVectors-inl.h"
#undef VECTOR_TARGET
#undef VECTOR_BITS
#undef VECTOR_STRETCH
#undef VECTOR_PATH
}  // namespace sse4
}  // namespace

const Kernels ComputerShotsPaths::SSE4_KERNELS = sse4::KERNELS;
