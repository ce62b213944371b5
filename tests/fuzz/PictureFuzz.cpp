// PictureFuzz.cpp - libFuzzer target for picture decoding (EngDecodedImage): the pictures players pick
// for designs and avatars, account photos from the web and the bat textures inside replays. Any bytes
// are either refused with a reason or give a picture within the size asked for, every pixel readable.
// The same for a PNG read by rows (EngPngRows, the game's data pictures): every strip is read or fails
// with a reason.
#include "EngImageDecode.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The avatar's and the bat texture's limits, and a small one that most pictures exceed.
  for (int maxSide : {1024, 16})
  {
    EngDecodedImage image;
    if (!image.Decode(data, unsigned(size), maxSide))
    {
      FuzzCheck(image.Rgba() == nullptr && image.Reason() && image.Reason()[0]);
      continue;
    }
    FuzzCheck(image.Width() > 0 && image.Height() > 0 && image.Width() <= maxSide && image.Height() <= maxSide);
    unsigned sum = 0;
    const size_t bytes = size_t(image.Width()) * size_t(image.Height()) * 4;
    for (size_t i = 0; i < bytes; i += 97)
      sum += image.Rgba()[i];
    FuzzCheck(image.Rgba()[bytes - 1] == image.Rgba()[bytes - 1] && sum < 0xFFFFFFFFu);
  }
  for (int maxSide : {1024, 16})
  {
    EngPngRows rows;
    const EngPngRows::Opened opened = rows.Open(data, unsigned(size), maxSide);
    if (opened != EngPngRows::ROWS_READY)
    {
      FuzzCheck(rows.Width() == 0 && (opened == EngPngRows::ROWS_NOT_HERE || rows.Reason()[0]));
      continue;
    }
    FuzzCheck(rows.Width() > 0 && rows.Height() > 0 && rows.Width() <= maxSide && rows.Height() <= maxSide);
    const int strip = 7;
    std::vector<unsigned char> rgba(size_t(rows.Width()) * strip * 4);
    for (int y = 0; y < rows.Height(); y += strip)
      if (!rows.ReadRows(rgba.data(), std::min(strip, rows.Height() - y)))
      {
        FuzzCheck(rows.Reason()[0] != 0);
        break;
      }
  }
  return 0;
}
