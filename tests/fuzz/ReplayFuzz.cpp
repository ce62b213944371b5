// ReplayFuzz.cpp - libFuzzer target for the .rep reader and the replay's playback: any bytes either are
// refused (leaving nothing behind) or give a replay whose counts agree with what was read and that writes
// back to the same bytes. The bat textures it carries are decoded as the viewer decodes them
// (EngDecodedImage), and the replay is played back on a bare match as the viewer plays it: from the
// start, a bounded number of ticks (each path shot's flight simulated again from its start state), then
// a jump, the next and previous shots, a skip into a shot and the edits by points, in a mix the input's
// bytes choose. Built with clang only (see README.md).
#include "EngImageDecode.h"
#include "FuzzCheck.h"
#include "MatchContext.h"
#include "Play.h"
#include "Replay.h"
#include "ReplayFile.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// Ticks of playback an input gets: a few shots' worth at the viewer's speeds, and a run stays fast.
constexpr int PLAYBACK_TICKS = 600;

// What a player can do in the viewer, as the input's last bytes choose; every position is checked.
void PlayBack(ReplayContents&& contents, const uint8_t* data, size_t size)
{
  // A fresh match for every input, so a crash reproduces from its input alone.
  const auto match = std::make_unique<MatchContext>();
  const auto play = std::make_unique<Play>(match.get());
  match->play = play.get();
  match->gameState = GAME_STATE_REPLAY;
  ReplayClass replay{match.get()};
  replay.Contents() = std::move(contents);
  const int count = replay.Count();
  if (!replay.Start(0))
    return;
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  replay.SetSpeedIndex(choice % REPLAY_NUM_SPEEDS);
  for (int tick = 0; tick < PLAYBACK_TICKS; ++tick)
  {
    FuzzCheck(replay.CurrentIndex() >= -1 && replay.CurrentIndex() < count);
    if (tick == PLAYBACK_TICKS / 2)
    {
      switch ((choice >> 3) % 6)
      {
      case 0: replay.SeekToIndex(size > 1 ? data[size - 2] : 0); break;
      case 1: replay.NextShot(); break;
      case 2: replay.PreviousShot(); break;
      case 3: replay.SkipIntoShot(); break;
      case 4: replay.GoToLastShot(); break;
      default: replay.SetPaused(1); break;
      }
    }
    if (!replay.PlayTick())
      break;
  }
  replay.EditPoint(int(choice % 3) - 1);
  FuzzCheck(replay.Count() <= count && replay.CurrentIndex() < replay.Count());
  replay.Stop();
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
    PlayBack(std::move(replay), data, size);
  }
  return 0;
}
