// TableSet.cpp - the player's table sets and their files, and the ready-made picture lists (see
// TableSet.h).
//
// Contents
//   1. Table set files of the player
//   2. Ready-made picture lists
#include "TableSet.h"

#include "DesignFiles.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
constexpr int TTT_MAX_LINE = 1043;
// One buffer shared by all calls of TablesGetSetFileName: the next call overwrites the path, so a
// caller that keeps it must copy it, as TablesResetSet does.
char g_setFileName[DESIGN_PATH_SIZE];

// Gives load, save and reset one common check: null when the options are absent or index is
// outside 0..49. The pointer leads into the options record itself, so whatever is written through
// it changes the player's data at once.
_TableSet* PlayerSet(int index)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o || index < 0 || index >= TABLE_NUM_SETS)
    return nullptr;
  return &o->TablesOptions.Sets[index];
}
}  // namespace

// =====================================================================================================
// 1. Table set files of the player
// =====================================================================================================
bool TablesWriteSetFile(const _TableSet* set, const char* path)
{
  // The key table is built over a set that can be written to, because reading fills the set
  // through the same table. The const set is therefore copied, and the copy must live until the
  // write returns.
  _TableSet copy;
  memcpy(&copy, set, sizeof copy);
  return DesignWriteKeyFile(path, TablesBuildSetKeys(&copy));
}

bool TablesReadSetFile(_TableSet* set, const char* path)
{
  // A failed read returns before Changed is cleared, so unsaved edits stay marked.
  if (!DesignReadKeyFile(path, TablesBuildSetKeys(set), TTT_MAX_LINE))
    return false;
  // Must follow the read: text lengths and choice values come from a file anyone can edit, and
  // later code uses them as strings and selectors.
  TablesSanitiseSet(set);
  set->Changed = 0;
  return true;
}

const char* TablesGetSetFileName(int index)
{
  // Emptied first, so that without a player name the caller gets "" and not the path of an earlier
  // call.
  g_setFileName[0] = 0;
  const char* name = Design().GetPlayerFileName();
  if (!name[0])
    return g_setFileName;
  // Files count from 1: index 0 gives "_Table_01.ttt", index 49 gives "_Table_50.ttt".
  snprintf(g_setFileName, sizeof g_setFileName, "%s/%s_Table_%02d.ttt", PrefFolderGetSubFolder("Tables", 1), name,
           index + 1);
  return g_setFileName;
}

bool TablesLoadSet(int index)
{
  _TableSet* set = PlayerSet(index);
  if (!set || !set->FileName[0])
    return false;
  // The copy keeps the path stable while the read writes into the record that holds FileName.
  const std::string path = set->FileName;
  return TablesReadSetFile(set, path.c_str());
}

bool TablesSaveSet(int index)
{
  _TableSet* set = PlayerSet(index);
  if (!set)
    return false;
  const char* path = TablesGetSetFileName(index);
  if (!path[0])
    return false;
  // FileName is set before writing and keeps the new path even if the write fails; Changed is
  // cleared only after success.
  EngSafeStrcpy(set->FileName, path, sizeof set->FileName);
  if (!TablesWriteSetFile(set, set->FileName))
    return false;
  set->Changed = 0;
  return true;
}

bool TablesGetCurrentSet(_TableSet** set)
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o || !set)
    return false;
  _TablesOptions& t = o->TablesOptions;
  // The repair is made in the options themselves, so a bad index such as 50 or -1 is logged once
  // and the call still succeeds with set 0.
  if (t.CurrentSet < 0 || t.CurrentSet >= TABLE_NUM_SETS)
  {
    DebugError(ENG_FN, "Invalid table type %d (max: %d", t.CurrentSet, TABLE_NUM_SETS);
    t.CurrentSet = 0;
  }
  *set = &t.Sets[t.CurrentSet];
  return true;
}

bool TablesGetCurrentSetDesign(_TableDesign** design)
{
  _TableSet* set = nullptr;
  if (!design || !TablesGetCurrentSet(&set))
    return false;
  *design = &set->Design;
  return true;
}

bool TablesResetSet(int index, bool fromUserFile)
{
  _TableSet* set = PlayerSet(index);
  if (!set)
    return false;
  const std::string userFile = TablesGetSetFileName(index);
  if (fromUserFile && !userFile.empty() && EngFileExists(userFile.c_str(), 0))
  {
    // The result of this read is final: if it fails, the defaults below are not tried.
    EngSafeStrcpy(set->FileName, userFile.c_str(), sizeof set->FileName);
    return TablesReadSetFile(set, set->FileName);
  }
  snprintf(set->FileName, sizeof set->FileName, "Data/Design/Tables/Default_Table_%02d.ttt", index + 1);
  bool ok;
  if (EngFileExists(set->FileName, 0))
    ok = TablesReadSetFile(set, set->FileName);
  else
  {
    EngSafeStrcpy(set->FileName, "Data/Design/Tables/New_Table.ttt", sizeof set->FileName);
    ok = TablesReadSetFile(set, set->FileName);
    // Comes after the read so that it replaces the name the shared template may have brought:
    // index 9 becomes "Table 10".
    snprintf(set->Name, sizeof set->Name, "Table %d", index + 1);
  }
  // With this file gone, a later reset with fromUserFile gets the default too. FileName goes on
  // naming the default file until TablesSaveSet points it at the player's own.
  if (!userFile.empty())
    EngFileDeleteIfExists(userFile.c_str(), 0);
  // Needed here as well because TablesReadSetFile clears the flag only when it succeeds.
  set->Changed = 0;
  return ok;
}

void TablesResetAllSets()
{
  PlayerOptions* o = DesignGetOptions(0);
  if (!o)
    return;
  for (int i = 0; i < TABLE_NUM_SETS; ++i)
  {
    // Keys absent from a file keep their old values, so without zeroing, parts of the previous
    // design could show through.
    memset(&o->TablesOptions.Sets[i], 0, sizeof(_TableSet));
    // Passing true means a set file the player has saved is loaded again and kept; only sets
    // without one take the default.
    TablesResetSet(i, true);
  }
  o->TablesOptions.RandomTable = 1;
  o->TablesOptions.CurrentSet = 0;
}

// =====================================================================================================
// 2. Ready-made picture lists
// =====================================================================================================
namespace
{
// Owns the pointer array and each entry, all allocated separately. Null entries mean the list is
// not built, which is what the setup functions test.
struct _PictureList
{
  _TableTexture** entries = nullptr;
  int count = 0;
};
_PictureList g_textures;  // "Data/Design/Textures", "Tex_"
_PictureList g_logos;     // "Data/Design/Logos", "Logo_"

_PictureList& List(bool logoList) { return logoList ? g_logos : g_textures; }

// Entries go before the array that points to them. Resetting both fields lets the list be built
// again and makes look-ups find nothing meanwhile.
void FreeList(_PictureList& list)
{
  for (int i = 0; i < list.count; ++i)
    EngFree(list.entries[i], 0, ENG_FN);
  EngFree(list.entries, 0, ENG_FN);
  list.entries = nullptr;
  list.count = 0;
}

struct _PrefixFilter
{
  const char* prefix;
};

// Files whose names begin with the prefix, whatever its case (the Windows search did not tell case).
char PrefixFilterCB(int, const char* name, const char* directory, void* user)
{
  const char* prefix = static_cast<const _PrefixFilter*>(user)->prefix;
  return strncasecmp(name, prefix, strlen(prefix)) == 0 ? 1 : 0;
}
}  // namespace

// "Tex_DarkWood2.tga" with prefix "Tex_" loses its extension, then four characters, and becomes
// "Dark Wood 2". The prefix is removed by length without being compared. The result lies in a
// static buffer that the next call overwrites.
const char* TablesMakeDesignTextureName(const char* prefix, const char* fileName, int length)
{
  static char out[64];
  if (!prefix || !prefix[0] || !fileName || !fileName[0])
    return "XXX";
  std::string name = fileName;
  // The limit counts from the start of the whole string, folder included, because it is applied
  // before the folder is dropped.
  if (length > 0 && size_t(length) < name.size())
    name.resize(size_t(length));
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos)
    name.erase(0, slash + 1);
  // A name without an extension keeps its whole text.
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos)
    name.resize(dot);
  const size_t prefixLength = strlen(prefix);
  if (name.size() < prefixLength)
    return "XXX2";
  name.erase(0, prefixLength);
  if (name.size() > 31)
    name.resize(31);
  std::string spaced;
  for (size_t i = 0; i < name.size(); ++i)
  {
    const char c = name[i];
    const bool capitalOrDigit = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '8');
    // The unsigned cast makes bytes above 127, such as those of accented letters, count as lower
    // case; as signed characters they would be negative and get no blank.
    if (i > 0 && capitalOrDigit && (unsigned char)name[i - 1] >= 'a')
      spaced += ' ';
    spaced += c;
  }
  // A second cut is needed because the inserted blanks can push a 31-character name past the limit
  // again.
  if (spaced.size() > 31)
    spaced.resize(31);
  EngSafeStrcpy(out, spaced.c_str(), sizeof out);
  return out;
}

bool TablesSetupDesignTexturesDoSetup(_TableTexture*** listOut, const char* folder, const char* prefix, int* count)
{
  if (!listOut || !folder || !prefix || !prefix[0] || !count)
  {
    DebugError(ENG_FN, "Parameters error");
    return false;
  }
  // Overwriting a built list would lose its memory, so it has to be freed first. Both outputs are
  // written only at the very end, on success.
  if (*listOut)
  {
    DebugError(ENG_FN, "List already setup");
    return false;
  }
  // One pass into a growing array: a file added while listing cannot overrun anything.
  _PrefixFilter filter = {prefix};
  DirList dir;
  if (!dir.OpenDir(folder, PrefixFilterCB, &filter, 0) || !dir.PrepareToGetFilenamesInDir())
  {
    DebugError(ENG_FN, "Could not do find : <%s/%s*.*>", folder, prefix);
    return false;
  }
  std::vector<_TableTexture*> entries;
  for (const char* name = dir.GetNextFilenameInDir(); name && name[0]; name = dir.GetNextFilenameInDir())
  {
    const std::string path = std::string(folder) + "/" + name;
    // A path of 256 characters or more is skipped, since a shortened one would name a different
    // file. Folders whose names match the prefix are skipped too.
    if (path.size() >= sizeof(_TableTexture::path) || EngFileDirectoryExists(path.c_str()))
      continue;
    auto* entry = static_cast<_TableTexture*>(EngMalloc(sizeof(_TableTexture), "Tables::DesignTexture", 1));
    if (!entry)
    {
      DebugError(ENG_FN, "No memory [2]");
      // Entries gathered so far are still sorted and handed out, giving a shorter list.
      break;
    }
    // Limited to 32 although the field holds 64, because designs store the name in
    // DESIGN_NAME_SIZE characters and look it up by exact match.
    EngSafeStrcpy(entry->name, TablesMakeDesignTextureName(prefix, name, 0), 32);
    EngSafeStrcpy(entry->path, path.c_str(), sizeof entry->path);
    entries.push_back(entry);
  }
  dir.CleanupAfterGettingFilenamesInDir();
  dir.CloseDir();
  if (entries.empty())
  {
    DebugError(ENG_FN, "No files found");
    return false;
  }
  // Plain byte order: capitals sort before small letters, and "Wood 10" before "Wood 2". Equal
  // names keep their listing order, and look-ups by name find the first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const _TableTexture* a, const _TableTexture* b) { return strcmp(a->name, b->name) < 0; });
  auto** list = static_cast<_TableTexture**>(
    EngMalloc(unsigned(entries.size() * sizeof(_TableTexture*)), "Tables::DesignTextures", 0));
  if (!list)
  {
    DebugError(ENG_FN, "No memory");
    for (_TableTexture* entry : entries)
      EngFree(entry, 0, ENG_FN);
    return false;
  }
  std::copy(entries.begin(), entries.end(), list);
  *listOut = list;
  *count = int(entries.size());
  return true;
}

// Each list is tested by itself, so one that failed to build is tried again on the next call
// without touching the other.
void TablesSetupDesignTextures()
{
  if (!g_textures.entries)
    TablesSetupDesignTexturesDoSetup(&g_textures.entries, "Data/Design/Textures", "Tex_", &g_textures.count);
  if (!g_logos.entries)
    TablesSetupDesignTexturesDoSetup(&g_logos.entries, "Data/Design/Logos", "Logo_", &g_logos.count);
}

// True means a build was attempted, not that it succeeded.
bool TablesSetupDesignTexturesIfNeeded()
{
  if (g_textures.entries && g_logos.entries)
    return false;
  TablesSetupDesignTextures();
  return true;
}

void TablesFreeDesignTextures()
{
  FreeList(g_textures);
  FreeList(g_logos);
}

int TablesGetDesignTextureCount(bool logoList) { return List(logoList).count; }

// 0 is also the index of the first entry, so the result alone does not tell whether the name was
// found.
int TablesGetDesignTextureIndex(bool logoList, const char* name)
{
  const _PictureList& list = List(logoList);
  if (!name || !name[0])
    return 0;
  for (int i = 0; i < list.count; ++i)
    if (strcmp(list.entries[i]->name, name) == 0)
      return i;
  return 0;
}

// The path points into the list entry and is valid only until TablesFreeDesignTextures.
const char* TablesGetDesignTextureFile(bool logoList, const char* name)
{
  const _PictureList& list = List(logoList);
  if (!name || !name[0])
    return "";
  for (int i = 0; i < list.count; ++i)
    if (strcmp(list.entries[i]->name, name) == 0)
      return list.entries[i]->path;
  return "";
}

// For a bad index out keeps its old text, so the caller should give it a value beforehand.
void TablesCopyDesignTextureName(bool logoList, int index, char* out)
{
  const _PictureList& list = List(logoList);
  if (out && index >= 0 && index < list.count)
    EngSafeStrcpy(out, list.entries[index]->name, DESIGN_NAME_SIZE);
}

void TablesInitBrowseFolder()
{
  PlayerOptions* o = DesignGetOptions(0);
  // A folder already stored is kept, so the browser reopens where the player left it.
  if (!o || o->TablesOptions.BrowseFolder[0])
    return;
  EngMiscGetDocumentsDirectory(o->TablesOptions.BrowseFolder, int(sizeof o->TablesOptions.BrowseFolder));
}
