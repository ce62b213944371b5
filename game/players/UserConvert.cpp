// UserConvert.cpp - player files of the older version: reading, unscrambling and converting them into
// the current record. UserClass::LoadUser keeps the old file as the backup and writes the result.
#include "User.h"

#include "EngBlend.h"
#include "EngDebug.h"
#include "EngFile.h"

#include <cstring>
#include <memory>

namespace
{
// The older record's layout: byte offsets of its fields in the unscrambled file.
constexpr unsigned V2_NAME = 4, V2_NAME_SIZE = 16;
// Directly follows the 16-byte name (4 + 16 = 20) and takes 4 bytes, up to UserStats at 24.
constexpr unsigned V2_PLAY_TIME = 20;
// These 12 bytes lie inside the ShotPracticeSettings block, which runs from 786400 to 786463, so
// they are copied with that section and once more on their own.
constexpr unsigned V2_ROBOT_POS = 786424;
constexpr unsigned V2_CAMERA_CHOICES = 786488;

// The scrambling's key byte of position i: (i / divisor + base) mod 256.
constexpr unsigned SCRAMBLE_DIVISOR = 7;
// Position 14 has the key byte 14 / 7 + 90 = 92, and the key repeats after 7 * 256 = 1792 bytes.
constexpr unsigned SCRAMBLE_BASE = 0x5A;

// The sections that kept their size, in file order: (name, old offset, new offset, size).
struct V2Section
{
  // Used just for the error message when the sizes differ.
  const char* name;
  unsigned oldOffset;
  // Counted from the start of UserInfo, not from PlayerOptions.
  unsigned newOffset;
  unsigned size;
};
// The literal 51768 has to equal the offset of PlayerOpts in UserInfo, since newOffset counts from
// the record's start. Old bytes 51608 to 56599 and 785368 to 786399 belong to no row and are not
// carried over.
constexpr V2Section v2Sections[] = {
  {"UserStats", 24, offsetof(UserInfo, Stats), sizeof(UserStats)},
  {"GraphicsOptions", 51468, 51768 + offsetof(PlayerOptions, GraphicsOptions), sizeof(_GraphicsOptions)},
  {"SoundOptions", 51480, 51768 + offsetof(PlayerOptions, SoundOptions), sizeof(_SoundOptions)},
  {"MusicOptions", 51488, 51768 + offsetof(PlayerOptions, MusicOptions), sizeof(_MusicOptions)},
  {"Serves", 56600, 51768 + offsetof(PlayerOptions, Serves), sizeof(_Serves)},
  {"Settings", 56704, 51768 + offsetof(PlayerOptions, Settings), sizeof(_Settings)},
  {"MpSettings", 56740, 51768 + offsetof(PlayerOptions, MpSettings), sizeof(_MpSettings)},
  {"TablesOptions", 56808, 51768 + offsetof(PlayerOptions, TablesOptions), sizeof(_TablesOptions)},
  {"BatsOptions", 499124, 51768 + offsetof(PlayerOptions, BatsOptions), sizeof(_BatsOptions)},
  {"ShotPracticeSettings", 786400, 51768 + offsetof(PlayerOptions, ShotPracticeSettings),
   sizeof(_ShotPracticeSettings)},
  {"ModeSettings", 786464, 51768 + offsetof(PlayerOptions, ModeSettings), sizeof(_ModeSettings)},
};
// The older format's sizes of the same sections (the gaps between the offsets above).
constexpr unsigned v2SectionSizes[] = {51444, 12, 8, 120, 104, 36, 68, 442316, 286244, 64, 24};
// Rows and sizes are paired by index, so a section added to one table needs its size at the same
// place in the other.
static_assert(std::size(v2Sections) == std::size(v2SectionSizes));
// Pins the targets of the 12-byte copies that bypass the table: RobotPosMax starts right after the
// 12 bytes of RobotPosMin (785680 + 12 = 785692).
static_assert(offsetof(UserInfo, PlayerOpts) + offsetof(PlayerOptions, RobotPosMin) == 785680 &&
                offsetof(UserInfo, PlayerOpts) + offsetof(PlayerOptions, RobotPosMax) == 785692 &&
                offsetof(UserInfo, PlayerOpts) + offsetof(PlayerOptions, CameraChoiceA) == 785888,
              "robot position and camera choices of the converted record");
}  // namespace

// Each plain byte is the key minus the stored byte, modulo 256. At position 14 a stored 100 gives
// 92 - 100 = -8, hence 248. Applying it twice restores the input, so the same routine would also
// scramble.
void UserUnscrambleData_V2(unsigned char* bytes, unsigned length)
{
  for (unsigned i = 0; i < length; ++i)
    bytes[i] = (unsigned char)((i / SCRAMBLE_DIVISOR + SCRAMBLE_BASE - bytes[i]) & 0xFF);
}

char UserIsVersion_V2(float version) { return EngMiscFloatsAlmostEqual(version, USER_FILE_VERSION_V2) ? 1 : 0; }

// Compares before copying, so a mismatch leaves the target untouched. A current struct that grows
// makes the conversion fail here instead of filling its fields from shifted bytes.
char CopyStructIfTheSameSize(void* target, const void* source, int targetSize, int sourceSize,
                             const char* sectionName)
{
  if (targetSize != sourceSize)
  {
    DebugError(ENG_FN, "Not the same size: %s", sectionName);
    return 0;
  }
  memcpy(target, source, size_t(targetSize));
  return 1;
}

// The buffer must hold USER_V2_FILE_SIZE bytes. On success it contains the unscrambled record,
// ready for UserConvertUserData_V2.
char UserReadFile_V2(const char* path, EngUInt8* buffer)
{
  unsigned size = EngFileGetFileSize(path, 0);
  // The conversion reads at fixed offsets, so just the exact size is accepted.
  if (size != USER_V2_FILE_SIZE)
  {
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Convert: Size is %lu not %lu: %s", (unsigned long)size,
                (unsigned long)USER_V2_FILE_SIZE, path);
    return 0;
  }
  memset(buffer, 0, USER_V2_FILE_SIZE);
  if (!EngFileOpenReadAndClose(path, 0, buffer, USER_V2_FILE_SIZE))
    return 0;
  UserUnscrambleData_V2(buffer, USER_V2_FILE_SIZE);
  float version;
  // The version is readable only after unscrambling. A file that has the right size by chance but
  // another content is turned away by this check.
  memcpy(&version, buffer, 4);
  if (!UserIsVersion_V2(version))
  {
    DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Convert: Incompatible version (%.3f) in file: %s", double(version), path);
    return 0;
  }
  return 1;
}

// Expects unscrambled data. Fields not written here keep what the caller put in the record, and a
// failing section returns 0 with the record already partly filled.
char UserConvertUserData_V2(const EngUInt8* old, UserInfo* record)
{
  if (!old || !record)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  EngUInt8* out = reinterpret_cast<EngUInt8*>(record);
  // The record still carries the older version number when this function returns.
  memcpy(&record->Version, old, 4);
  // One byte more than the old field and zeroed, so a name that fills all 16 bytes is still
  // terminated.
  char name[V2_NAME_SIZE + 1] = {};
  memcpy(name, old + V2_NAME, V2_NAME_SIZE);
  memset(record->Name, 0, sizeof(record->Name));
  strncpy(record->Name, name, USER_NAME_SIZE - 1);
  memcpy(&record->PlayTime, old + V2_PLAY_TIME, 4);
  for (size_t i = 0; i < std::size(v2Sections); ++i)
  {
    const V2Section& s = v2Sections[i];
    if (!CopyStructIfTheSameSize(out + s.newOffset, old + s.oldOffset, int(s.size), int(v2SectionSizes[i]), s.name))
      return 0;
  }
  memcpy(&record->PlayerOpts.CameraChoiceA, old + V2_CAMERA_CHOICES, 12);
  // The old format has one robot position where the record has a range, so both ends get the same
  // point.
  memcpy(record->PlayerOpts.RobotPosMin, old + V2_ROBOT_POS, 12);
  memcpy(record->PlayerOpts.RobotPosMax, old + V2_ROBOT_POS, 12);
  return 1;
}

// The record arrives untyped, so its size is compared with UserInfo before the cast.
char UserConvertUserFile_V2(const char* playerName, const char* path, void* record, unsigned recordSize,
                            void* context)
{
  (void)context;
  if (!playerName || !path || !record)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (recordSize != sizeof(UserInfo))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  DebugInfoFn(ENG_FN, "Trying to convert user '%s'...", playerName);
  // On the heap, because the old record is more than 786,000 bytes long.
  std::unique_ptr<EngUInt8[]> old(new EngUInt8[USER_V2_FILE_SIZE]);
  if (!UserReadFile_V2(path, old.get()) || !UserConvertUserData_V2(old.get(), static_cast<UserInfo*>(record)))
    return 0;
  DebugInfoFn(ENG_FN, "Converted user '%s' OK.", playerName);
  return 1;
}
