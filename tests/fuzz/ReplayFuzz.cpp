// ReplayFuzz.cpp - libFuzzer target for the .rep reader: any bytes either are refused (leaving nothing
// behind) or give a replay whose counts agree with what was read and that writes back to the same bytes.
// Built with clang only (see README.md); the reader needs no engine services.
#include "ReplayFile.h"

#include <cstdint>
#include <cstring>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (bool infoOnly : {true, false})
  {
    ReplayContents replay;
    std::string error;
    bool old = false;
    if (!ReplayFileParse(data, size, infoOnly, &replay, &old, &error))
    {
      Check(!error.empty() && replay.shots.empty() && replay.texture[0].empty() && replay.texture[1].empty());
      continue;
    }
    Check(memchr(replay.info.name[0], 0, REPLAY_NAME_SIZE) && memchr(replay.info.name[1], 0, REPLAY_NAME_SIZE));
    if (infoOnly)
    {
      Check(replay.shots.empty());
      continue;
    }
    Check(replay.shots.size() == size_t(replay.info.numShots) && replay.shots.size() <= REPLAY_MAX_SHOTS);
    for (int b = 0; b < 2; ++b)
      Check(!replay.texture[b].empty() && replay.texture[b].size() <= REPLAY_MAX_TEXTURE_BYTES);
    for (const ReplayShot& shot : replay.shots)
    {
      Check(shot.samples.size() == size_t(shot.header.numSamples) && shot.samples.size() <= REPLAY_MAX_SAMPLES);
      Check(shot.header.numEvents <= REPLAY_MAX_SOUND_EVENTS);
    }
    // A current file writes back as it was read (an older one is turned, so only its length agrees).
    const std::vector<EngUInt8> bytes = ReplayFileBytes(replay);
    Check(bytes.size() <= size);
    if (!old)
      Check(memcmp(bytes.data(), data, bytes.size()) == 0);
  }
  return 0;
}
