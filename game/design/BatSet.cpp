// BatSet.cpp - the parts of a bat set, its ".ttb" file and the player's set files (see BatSet.h).
#include "BatSet.h"

#include "Bats.h"
#include "DesignFiles.h"
#include "DesignServices.h"
#include "EngMemory.h"

#include <cstring>
#include <string>

// Rows are indexed like _BatSet::Parts, so both must keep the same order. Sides, for example,
// covers x 192..223 and HSides x 224..255.
const _BatPartRect g_batPartRects[BAT_NUM_PARTS] = {
  {0, 0, 192, 192},     // Face
  {192, 0, 32, 192},    // Sides
  {0, 192, 192, 64},    // HFront
  {224, 0, 32, 144},    // HSides
  {192, 192, 64, 64},   // Join
  {224, 144, 32, 48},   // Base
};

namespace
{
constexpr int TTB_MAX_LINE = 1044;

_BatSet* PlayerSet(int index)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o || index < 0 || index >= BAT_NUM_SETS)
    return nullptr;
  return &o->BatsOptions.Sets[index];
}
}  // namespace

bool BatsWriteSetFile(const _BatSet* set, const char* path)
{
  // The key list is built over a writable record, so the const set is copied first and the keys
  // are made for the copy.
  _BatSet copy;
  memcpy(&copy, set, sizeof copy);
  return DesignWriteKeyFile(path, BatsBuildSetKeys(&copy));
}

bool BatsReadSetFile(_BatSet* set, const char* path)
{
  if (!DesignReadKeyFile(path, BatsBuildSetKeys(set), TTB_MAX_LINE))
    return false;
  BatsSanitiseSet(set);
  set->Changed = 0;
  return true;
}

bool BatsSaveSet(int index)
{
  _BatSet* set = PlayerSet(index);
  if (!set)
    return false;
  // The name is empty while the player has no file name, and then nothing is saved.
  const char* path = Bats::GetUserBatFileName(index);
  if (!path[0])
    return false;
  EngSafeStrcpy(set->FileName, path, sizeof set->FileName);
  if (!BatsWriteSetFile(set, set->FileName))
    return false;
  set->Changed = 0;
  return true;
}

bool BatsLoadSet(int index)
{
  _BatSet* set = PlayerSet(index);
  if (!set || !set->FileName[0])
    return false;
  // The path is copied out because FileName lies inside the record that the read is about to fill.
  const std::string path = set->FileName;
  return BatsReadSetFile(set, path.c_str());
}
