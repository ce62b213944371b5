// ComputerShotsAvx2.cpp - the computer's choice on processors with AVX2 (with FMA and POPCNT): the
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
namespace avx2
{
#define VECTOR_TARGET "avx2,fma,popcnt"
#define VECTOR_BITS 256
#define VECTOR_PATH COMPUTER_PATH_AVX2
#define VECTOR_STRETCH 1
#include "ComputerShotsVectors-inl.h"
#undef VECTOR_TARGET
#undef VECTOR_BITS
#undef VECTOR_STRETCH
#undef VECTOR_PATH
}  // namespace avx2
}  // namespace

const Kernels ComputerShotsPaths::AVX2_KERNELS = avx2::KERNELS;
