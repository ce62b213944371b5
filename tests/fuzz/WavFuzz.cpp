// WavFuzz.cpp - libFuzzer target for the WAV reader: any bytes either are refused with a known result
// or give a format and a data block that lie wholly inside the bytes.
#include "EngWav.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (bool needData : {true, false})
  {
    EngWavInfo info;
    memset(&info, 0xAB, sizeof info);
    const _EngWavResult result = EngWavParse(data, size, needData, &info);
    if (!EngWavResultText(result))
      __builtin_trap();
    if (result != ENG_WAV_OK)
      continue;
    if (info.data)
    {
      if (info.data < data || info.data + info.dataSize > data + size)
        __builtin_trap();
      // Every byte of the block is read, so the sanitizer sees any overrun.
      volatile uint8_t sum = 0;
      for (uint32_t i = 0; i < info.dataSize; ++i)
        sum = uint8_t(sum + info.data[i]);
    }
    else if (needData)
      __builtin_trap();
  }
  return 0;
}
