// ReplayFile.cpp - the .rep format: parsing with every count checked before it is trusted, and writing.
#include "ReplayFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The bytes of a file with a read position; every read is checked against what is left.
struct Reader
{
  // The bytes are borrowed, not copied, so the caller's buffer must outlive the Reader.
  const EngUInt8* data;
  size_t size;
  size_t at = 0;

  // Cannot wrap below zero, because at moves forward only after a length has been checked against
  // what is left.
  size_t Left() const { return size - at; }
  bool Read(void* out, size_t n)
  {
    // Comparing n with the remainder avoids computing at + n, which could overflow for a huge n. A
    // refused read leaves both at and out untouched.
    if (n > Left())
      return false;
    if (n == 0)  // an empty vector's data() may be null
      return true;
    std::memcpy(out, data + at, n);
    at += n;
    return true;
  }
};

bool Finite(const float* v, int n)
{
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i]))
      return false;
  return true;
}

// The search stops at the field's 100 bytes, so a name that fills them without a zero is refused
// instead of being read past its end.
bool NameTerminated(const char* name) { return std::memchr(name, 0, REPLAY_NAME_SIZE) != nullptr; }

bool ReadTexture(Reader& in, std::vector<EngUInt8>* texture)
{
  EngUInt32 n = 0;
  // An empty texture is refused as the game refuses to write one.
  if (!in.Read(&n, sizeof n) || n == 0 || n > REPLAY_MAX_TEXTURE_BYTES || n > in.Left())
    return false;
  // n is already known to fit in the remaining bytes, so the allocation can never exceed the size
  // of the input.
  texture->assign(in.data + in.at, in.data + in.at + n);
  in.at += n;
  return true;
}

// Version 2.241 had z pointing down.
void TurnOldShot(ReplayShot* shot)
{
  shot->header.startPosition[2] = -shot->header.startPosition[2];
  shot->header.startVelocity[2] = -shot->header.startVelocity[2];
  for (ReplaySample& s : shot->samples)
  {
    s.bat0[2] = -s.bat0[2];
    s.bat1[2] = -s.bat1[2];
    // In a free segment extra[5] is the sign byte of the ball's z, so turning the axis swaps 0 and
    // 2; any other value is kept. Path shots and serve waits hold bat rotations in these bytes,
    // which must not be swapped.
    if (shot->IsFree())
      s.extra[5] = s.extra[5] == 0 ? 2 : s.extra[5] == 2 ? 0 : s.extra[5];
  }
}

bool ReadShot(Reader& in, bool old, ReplayShot* shot)
{
  ReplayShotHeader& h = shot->header;
  if (!in.Read(&h, sizeof h))
    return false;
  if (h.kind > 2 || (h.hitter > 1 && h.hitter != REPLAY_SERVE_WAIT && h.hitter != REPLAY_FREE))
    return false;
  // numEvents is unsigned and needs only an upper limit. It must be checked before the loop below
  // uses it to index the ten-entry events array.
  if (h.numSamples < 0 || h.numSamples > REPLAY_MAX_SAMPLES || h.numEvents > REPLAY_MAX_SOUND_EVENTS || h.length < 0 ||
      h.length > REPLAY_MAX_SHOT_LENGTH)
    return false;
  if (!Finite(h.startPosition, 3) || !Finite(h.startVelocity, 3) || !Finite(h.startSpin, 3))
    return false;
  for (int e = 0; e < h.numEvents; ++e)
    if (h.events[e].slot >= REPLAY_RECORDED_SOUND_SLOTS)
      return false;
  // With numSamples held to 0..1000 the product is at most 1000 x 36 = 36000 bytes, so it cannot
  // overflow.
  const size_t bytes = size_t(h.numSamples) * sizeof(ReplaySample);
  if (bytes > in.Left())
    return false;
  shot->samples.resize(size_t(h.numSamples));
  if (!in.Read(shot->samples.data(), bytes))
    return false;
  for (const ReplaySample& s : shot->samples)
    if (!Finite(s.bat0, 3) || !Finite(s.bat1, 3) || s.time < 0 || s.time > REPLAY_MAX_SHOT_LENGTH)
      return false;
  // Turned last, once the shot is fully read and checked; negating a finite number keeps it
  // finite.
  if (old)
    TurnOldShot(shot);
  return true;
}

// Clears whatever was parsed so far, so a caller never sees half a replay, and returns false so
// that callers can return its result directly.
bool Fail(ReplayContents* out, std::string* error, const std::string& text)
{
  *out = ReplayContents{};
  if (error)
    *error = text;
  return false;
}

void Append(std::vector<EngUInt8>* bytes, const void* data, size_t n)
{
  const EngUInt8* p = static_cast<const EngUInt8*>(data);
  bytes->insert(bytes->end(), p, p + n);
}
}  // namespace

bool ReplayFileParse(const EngUInt8* data, size_t size, bool infoOnly, ReplayContents* out, bool* oldVersion,
                     std::string* error)
{
  *out = ReplayContents{};
  if (oldVersion)
    *oldVersion = false;
  Reader in{data, size};
  float version = 0.0f;
  if (!in.Read(&version, sizeof version))
    return Fail(out, error, "Problem reading version information from replay file");
  // Exact float comparison works here because the file stores the same 32-bit value as the
  // constant.
  const bool old = version == REPLAY_OLD_VERSION;
  if (version != REPLAY_VERSION && !old)
  {
    char text[128];
    std::snprintf(text, sizeof text, "Incompatible Replay version (%2.3f - expecting %2.3f)", double(version),
                  double(REPLAY_VERSION));
    return Fail(out, error, text);
  }
  // Set as soon as the version is accepted, so it can be true even when a later part of the file
  // fails.
  if (oldVersion)
    *oldVersion = old;

  ReplayInfo& info = out->info;
  if (!in.Read(&info, sizeof info))
    return Fail(out, error, infoOnly ? "Could Not Read Replay From File [rep_info]" : "Could Not Read Replay From File");
  // A NaN fails all three comparisons and is refused along with out-of-range speeds.
  const bool speedKnown = info.gameSpeed == 0.0f ||
                          (info.gameSpeed >= REPLAY_MIN_GAME_SPEED && info.gameSpeed <= REPLAY_MAX_GAME_SPEED);
  if (!NameTerminated(info.name[0]) || !NameTerminated(info.name[1]) || !speedKnown)
    return Fail(out, error, "Corrupt Replay");
  // numShots has not been checked at this point; with infoOnly it is just the number the file
  // claims.
  if (infoOnly)
    return true;

  if (!in.Read(out->batDesign, sizeof out->batDesign))
    return Fail(out, error, "Problem reading bat designs from the replay file");
  for (int b = 0; b < 2; ++b)
    if (!ReadTexture(in, &out->texture[b]))
      return Fail(out, error, "Problem reading bat textures from replay file");

  if (info.numShots == 0)
    return Fail(out, error, "Empty Replay.");
  // Every shot takes at least its header: a count the remaining bytes cannot hold is damage, found
  // before anything is allocated for it.
  if (info.numShots < 0 || info.numShots > REPLAY_MAX_SHOTS ||
      size_t(info.numShots) > in.Left() / sizeof(ReplayShotHeader))
    return Fail(out, error, "Could Not Read Replay Data From File");
  // The count is now bounded by the input: 1360 bytes left, for example, allow at most 10 headers
  // of 136 bytes. Bytes after the last shot are ignored.
  out->shots.resize(size_t(info.numShots));
  for (ReplayShot& shot : out->shots)
    if (!ReadShot(in, old, &shot))
      return Fail(out, error, "Could Not Read Replay Data From File");
  return true;
}

// Applies none of the parser's limits: the caller must supply non-empty textures and values in
// range for the result to be readable again.
std::vector<EngUInt8> ReplayFileBytes(const ReplayContents& contents)
{
  std::vector<EngUInt8> bytes;
  const float version = REPLAY_VERSION;
  Append(&bytes, &version, sizeof version);
  ReplayInfo info = contents.info;
  info.numShots = EngInt32(contents.shots.size());
  Append(&bytes, &info, sizeof info);
  Append(&bytes, contents.batDesign, sizeof contents.batDesign);
  for (int b = 0; b < 2; ++b)
  {
    const EngUInt32 n = EngUInt32(contents.texture[b].size());
    Append(&bytes, &n, sizeof n);
    Append(&bytes, contents.texture[b].data(), n);
  }
  for (const ReplayShot& shot : contents.shots)
  {
    // A copy, so the sample count can be taken from the vector while contents stays unchanged.
    ReplayShotHeader h = shot.header;
    h.numSamples = EngInt32(shot.samples.size());
    Append(&bytes, &h, sizeof h);
    Append(&bytes, shot.samples.data(), shot.samples.size() * sizeof(ReplaySample));
  }
  return bytes;
}

std::string ReplayInfoName(const ReplayInfo& info, int player)
{
  // The mask keeps the index at 0 or 1 for any player value; 2 gives the first name.
  const char* name = info.name[player & 1];
  return std::string(name, strnlen(name, REPLAY_NAME_SIZE));
}
