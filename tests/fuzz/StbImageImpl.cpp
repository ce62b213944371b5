// StbImageImpl.cpp - stb_image's decoders compiled into the picture targets with the fuzzer's coverage
// and the sanitizers (the game links Debian's libstb, which the fuzzer could neither see into nor check).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
