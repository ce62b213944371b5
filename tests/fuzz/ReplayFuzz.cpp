// ReplayFuzz.cpp - libFuzzer target for the .rep reader: any bytes either are refused (leaving nothing
// behind) or give a replay whose counts agree with what was read and that writes back to the same bytes.
// The bat textures it carries are decoded as the viewer decodes them (EngDecodedImage).
// Built with clang only (see README.md); the reader needs no engine services.
#include "EngImageDecode.h"
#include "FuzzCheck.h"
#include "ReplayFile.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (bool infoOnly : {true, false})
  {
    ReplayContents replay;
    std::string error;
    bool old = false;
    if (!ReplayFileParse(data, size, infoOnly, &replay, &old, &error))
    {
      FuzzCheck(!error.empty() && replay.shots.empty() && replay.texture[0].empty() && replay.texture[1].empty());
      continue;
    }
    FuzzCheck(memchr(replay.info.name[0], 0, REPLAY_NAME_SIZE) && memchr(replay.info.name[1], 0, REPLAY_NAME_SIZE));
    if (infoOnly)
    {
      FuzzCheck(replay.shots.empty());
      continue;
    }
    FuzzCheck(replay.shots.size() == size_t(replay.info.numShots) && replay.shots.size() <= REPLAY_MAX_SHOTS);
    for (int b = 0; b < 2; ++b)
    {
      FuzzCheck(!replay.texture[b].empty() && replay.texture[b].size() <= REPLAY_MAX_TEXTURE_BYTES);
      EngDecodedImage picture;
      if (picture.Decode(replay.texture[b].data(), unsigned(replay.texture[b].size()), 1024))
        FuzzCheck(picture.Width() <= 1024 && picture.Height() <= 1024 && picture.Rgba());
    }
    for (const ReplayShot& shot : replay.shots)
    {
      FuzzCheck(shot.samples.size() == size_t(shot.header.numSamples) && shot.samples.size() <= REPLAY_MAX_SAMPLES);
      FuzzCheck(shot.header.numEvents <= REPLAY_MAX_SOUND_EVENTS);
    }
    // A current file writes back as it was read (an older one is turned, so only its length agrees).
    const std::vector<EngUInt8> bytes = ReplayFileBytes(replay);
    FuzzCheck(bytes.size() <= size);
    if (!old)
      FuzzCheck(memcmp(bytes.data(), data, bytes.size()) == 0);
  }
  return 0;
}
