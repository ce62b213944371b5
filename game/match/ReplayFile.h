// ReplayFile.h - a recorded match as data, and the .rep file that keeps it.
//
// A replay holds the match's description (ReplayInfo), the two bats' designs and texture files, and
// every recorded shot: the ball's start state (the flight itself is simulated again on playback), the
// bats' motion sampled each tick, and the sounds to play again. ReplayClass (Replay.h) records and
// plays these; this file only turns them into bytes and back.
//
// The file (plain, little-endian, no gaps): float32 version (3.0; 2.241 also read) | ReplayInfo (232) |
// two bat designs (2 x 52) | per bat uint32 n and n bytes of its texture file | per shot a 136-byte
// header and 36 bytes a sample. Version 2.241 files have z pointing down: reading turns it.
//
// A .rep file comes from outside (players share them): the reader checks every count against the
// bytes that are really there and against the format's limits before it allocates, refuses names
// without a terminator, unknown shot kinds and hitters, event slots outside the sound bank's recorded
// range and non-finite numbers, and reports the first fault in words. It depends on nothing but the
// standard library, so the fuzz target builds it alone.
#pragma once

#include "EngTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr float REPLAY_VERSION = 3.0f;
constexpr float REPLAY_OLD_VERSION = 2.241f;
constexpr int REPLAY_NAME_SIZE = 100;
constexpr int REPLAY_MAX_SAMPLES = 1000;
constexpr int REPLAY_MAX_SOUND_EVENTS = 10;
constexpr int REPLAY_MAX_SHOTS = 60000;
constexpr int REPLAY_BAT_DESIGN_SIZE = 52;
// A bat texture is a picture of at most 1024 x 1024 pixels of 4 bytes with its file header; larger
// claims are damage.
constexpr EngUInt32 REPLAY_MAX_TEXTURE_BYTES = 4u * 1024u * 1024u + 4096u;
// The match speeds a replay can hold: the game's own, 0.24 to 1.23, times the viewer's slowest and
// fastest playing factors (0.25 and 2.5: a replay saved while viewed), with slack; 0 when never set
// (played at 1). Any other is damage, whose playback would turn out-of-range products into ints.
constexpr float REPLAY_MIN_GAME_SPEED = 0.05f;
constexpr float REPLAY_MAX_GAME_SPEED = 4.0f;
// The longest shot or segment, and the latest sample time, in the shot's time units (500 a second times
// the game speed): more than an hour of waiting to serve.
constexpr EngInt32 REPLAY_MAX_SHOT_LENGTH = 3000000;
// Sound slots a shot records (the sound bank records slots 0..19 only).
constexpr int REPLAY_RECORDED_SOUND_SLOTS = 20;

// Hitter values of segments that are not ball paths.
constexpr EngUInt8 REPLAY_SERVE_WAIT = 254;
constexpr EngUInt8 REPLAY_FREE = 255;

#pragma pack(push, 1)
struct ReplayInfo
{
  EngInt32 gameType;
  EngUInt8 batOwner[2];              // 0 or 1 a human player, 2 and up a computer person
  char name[2][REPLAY_NAME_SIZE];    // zero-terminated
  EngUInt8 tableDesign;
  EngUInt8 room;
  EngInt16 zero;
  EngUInt8 batSurface[2];            // 0 for a computer person
  EngUInt8 batModel[2];
  EngUInt8 unused[2];
  EngInt32 batAngle[2];              // whole degrees
  float gameSpeed;                   // the speed multiplier of the match
  EngInt32 numShots;
};

struct ReplaySoundEvent
{
  EngInt32 frame;
  EngUInt8 slot;
  EngUInt8 unused[3];
};

// A bat sample: the time (path frame, or for a segment its ticks x 500 x tick time x speed), both
// bats' positions, and six bytes: the bats' rotations x 30 (path shots, serve waits) or, in a free
// segment, the ball's |x|, |y|, |z| x 100 and three sign bytes (0 negative, 2 zero or positive).
struct ReplaySample
{
  EngInt32 time;
  float bat0[3];
  float bat1[3];
  EngUInt8 extra[6];
  EngUInt8 unused[2];
};

struct ReplayShotHeader
{
  float startPosition[3];
  float startVelocity[3];
  float startSpin[3];
  EngUInt8 kind;                     // BALL_PATH_*
  EngUInt8 hitter;                   // 0, 1, REPLAY_SERVE_WAIT or REPLAY_FREE
  EngUInt8 unused1[2];
  EngInt32 length;
  EngUInt8 points[2];
  EngUInt8 unused2[2];
  EngInt32 numSamples;               // 0..1000
  ReplaySoundEvent events[REPLAY_MAX_SOUND_EVENTS];
  EngUInt8 numEvents;                // 0..10
  EngUInt8 unused3[3];
};
#pragma pack(pop)

static_assert(sizeof(ReplayInfo) == 232 && offsetof(ReplayInfo, name) == 6 && offsetof(ReplayInfo, tableDesign) == 206 &&
                offsetof(ReplayInfo, zero) == 208 && offsetof(ReplayInfo, batSurface) == 210 &&
                offsetof(ReplayInfo, batModel) == 212 && offsetof(ReplayInfo, batAngle) == 216 &&
                offsetof(ReplayInfo, gameSpeed) == 224 && offsetof(ReplayInfo, numShots) == 228,
              "ReplayInfo is a 232-byte format");
static_assert(sizeof(ReplaySample) == 36 && offsetof(ReplaySample, extra) == 28, "a sample is 36 bytes");
static_assert(sizeof(ReplayShotHeader) == 136 && offsetof(ReplayShotHeader, kind) == 36 &&
                offsetof(ReplayShotHeader, length) == 40 && offsetof(ReplayShotHeader, points) == 44 &&
                offsetof(ReplayShotHeader, numSamples) == 48 && offsetof(ReplayShotHeader, events) == 52 &&
                offsetof(ReplayShotHeader, numEvents) == 132,
              "the shot header is a 136-byte format");

// One recorded shot or segment: its header (numSamples kept equal to samples.size()) and samples.
struct ReplayShot
{
  ReplayShotHeader header{};
  std::vector<ReplaySample> samples;

  bool IsPath() const { return header.hitter <= 1; }
  bool IsFree() const { return header.hitter == REPLAY_FREE; }
  bool IsServeWait() const { return header.hitter == REPLAY_SERVE_WAIT; }
};

// Everything a .rep file holds.
struct ReplayContents
{
  ReplayInfo info{};
  EngUInt8 batDesign[2][REPLAY_BAT_DESIGN_SIZE]{};
  std::vector<EngUInt8> texture[2];   // each bat's whole texture file
  std::vector<ReplayShot> shots;
};

// Reads a .rep file's bytes. With infoOnly only the version and the info are read (the viewer's list).
// On failure out is left empty and error holds the reason in the game's words; oldVersion (may be
// null) tells a 2.241 file, whose z axis has been turned.
bool ReplayFileParse(const EngUInt8* data, size_t size, bool infoOnly, ReplayContents* out, bool* oldVersion,
                     std::string* error);
// The bytes of a version 3.0 file; info.numShots is written as the shot count.
std::vector<EngUInt8> ReplayFileBytes(const ReplayContents& contents);
// The name as the info holds it (up to the terminator, which a parsed info always has).
std::string ReplayInfoName(const ReplayInfo& info, int player);
