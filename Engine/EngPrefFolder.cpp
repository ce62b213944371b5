// EngPrefFolder.cpp - the user-data folder, its sub-folders, the log file in it, and file migration.
#include "EngPrefFolder.h"

#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The maker's folder under the user's application-data folder; every game of the maker shares it.
constexpr const char* kMakerFolder = "Korrin";
constexpr const char* kDefaultLogName = "LogFile.txt";
constexpr const char* kFallbackFileName = "Temp.dat";

char g_folderName[PREF_FOLDER_MAX_NAME];
char g_bufferA[PREF_FOLDER_MAX_PATH];
char g_bufferB[PREF_FOLDER_MAX_PATH];
char g_bufferC[PREF_FOLDER_MAX_PATH];
char g_logStarted;

bool NameOk(const char* name) { return name && name[0] && strlen(name) < size_t(PREF_FOLDER_MAX_NAME); }

// A name joined to a folder of ours must stay inside it: no leading separator and no ".." part.
bool StaysInside(const char* name)
{
  if (name[0] == '/' || name[0] == '\\')
    return false;
  for (const char* p = name; *p;)
  {
    size_t len = strcspn(p, "/\\");
    if (len == 2 && p[0] == '.' && p[1] == '.')
      return false;
    p += len;
    if (*p)
      ++p;
  }
  return true;
}

char* Join(char* buffer, const char* folder, const char* name)
{
  // folder may be buffer itself, so join through a copy. A path that does not fit is refused, never
  // cut (a cut path can name another file): the folder itself is answered, where no file can be
  // opened or saved.
  std::string joined = std::string(folder) + "/" + name;
  if (joined.size() >= size_t(PREF_FOLDER_MAX_PATH))
  {
    DebugError("Join@PrefFolder", "Path too long <%s/%s>", folder, name);
    joined = folder;
  }
  snprintf(buffer, PREF_FOLDER_MAX_PATH, "%s", joined.c_str());
  return buffer;
}

// A file name fit to append: too long or leaving the folder becomes the fallback name.
const char* FileNameToUse(const char* fn, const char* fileName)
{
  if (strlen(fileName) >= size_t(PREF_FOLDER_MAX_NAME))
  {
    DebugError(fn, "Filename too long");
    return kFallbackFileName;
  }
  if (!StaysInside(fileName))
  {
    DebugError(fn, "Invalid file name <%s>", fileName);
    return kFallbackFileName;
  }
  return fileName;
}

// Makes sure the folder in buffer exists (with create); on failure buffer falls back to fallback.
void EnsureFolder(const char* fn, char* buffer, const char* fallback, char create)
{
  if (!create || EngFileDirectoryExists(buffer) || EngFileCreateDirectory(buffer, 1))
    return;
  DebugError(fn, "Could not create directory <%s>", buffer);
  std::string keep(fallback);
  snprintf(buffer, PREF_FOLDER_MAX_PATH, "%s", keep.c_str());
}
}  // namespace

void PrefFolderSetFolderName(const char* name)
{
  if (!NameOk(name))
  {
    DebugError(ENG_FN, "Invalid folder name");
    g_folderName[0] = 0;
    return;
  }
  EngSafeStrcpy(g_folderName, name, sizeof(g_folderName));
}

const char* PrefFolderInit(const char* name, char startLog, const char* logFileName, char, int numGames,
                           char perGameLogs)
{
  PrefFolderSetFolderName(name);
  if (startLog)
    PrefFolderStartLog(logFileName, numGames, perGameLogs);
  return PrefFolderGetMainFolder(1);
}

char PrefFolderStartLog(const char* logFileName, int numGames, char perGameLogs)
{
  std::string path = PrefFolderGetMainFolder(1);
  path += "/";
  path += (logFileName && logFileName[0]) ? logFileName : kDefaultLogName;
  PrefFolderShutdownLog();
  bool ok = DebugInit(path.c_str(), true, numGames, perGameLogs != 0);
  g_logStarted = ok ? 1 : 0;
  return ok;
}

char PrefFolderIsLogStarted() { return g_logStarted; }

void PrefFolderShutdownLog()
{
  if (!g_logStarted)
    return;
  DebugShutdown();
  g_logStarted = 0;
}

char* PrefFolderGetMainFolder(char create)
{
  if (!g_folderName[0])
  {
    DebugError(ENG_FN, "Folder name is empty");
    return strcpy(g_bufferA, ".");
  }
  if (create)
  {
    if (!EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(kMakerFolder, g_folderName, g_bufferA,
                                                                 PREF_FOLDER_MAX_PATH))
    {
      DebugError(ENG_FN, "Could not create/get directory");
      return strcpy(g_bufferA, ".");
    }
  }
  else if (!EngMiscGetUserApplicationDataSubSubDirectory(kMakerFolder, g_folderName, g_bufferA, PREF_FOLDER_MAX_PATH))
  {
    DebugError(ENG_FN, "Could not get directory");
    return strcpy(g_bufferA, ".");
  }
  return g_bufferA;
}

char* PrefFolderGetDesktopFolder()
{
  if (!EngMiscGetDesktopDirectory(g_bufferA, PREF_FOLDER_MAX_PATH))
  {
    DebugError(ENG_FN, "Could not get directory");
    return strcpy(g_bufferA, ".");
  }
  return g_bufferA;
}

char* PrefFolderGetMainFolderWithFileAppended(const char* fileName)
{
  if (!fileName || !fileName[0])
  {
    DebugError(ENG_FN, "No file specified");
    return PrefFolderGetMainFolder(1);
  }
  const char* name = FileNameToUse(ENG_FN, fileName);
  return Join(g_bufferB, PrefFolderGetMainFolder(1), name);
}

char* PrefFolderGetSubFolder(const char* subFolder, char create)
{
  const char* main = PrefFolderGetMainFolder(1);
  if (!NameOk(subFolder) || !StaysInside(subFolder))
  {
    DebugError(ENG_FN, "Invalid sub folder name");
    return strcpy(g_bufferB, main);
  }
  Join(g_bufferB, main, subFolder);
  EnsureFolder(ENG_FN, g_bufferB, main, create);
  return g_bufferB;
}

char* PrefFolderGetSubFolderWithFileAppended(const char* subFolder, const char* fileName, char create)
{
  if (!fileName || !fileName[0])
  {
    DebugError(ENG_FN, "No file specified");
    return PrefFolderGetSubFolder(subFolder, create);
  }
  const char* name = FileNameToUse(ENG_FN, fileName);
  return Join(g_bufferC, PrefFolderGetSubFolder(subFolder, create), name);
}

char* PrefFolderGetSubSubFolder(const char* subFolder, const char* subSubFolder, char create)
{
  if (!NameOk(subFolder) || !NameOk(subSubFolder) || !StaysInside(subFolder) || !StaysInside(subSubFolder))
  {
    DebugError(ENG_FN, "Invalid sub or sub sub folder name");
    return strcpy(g_bufferB, PrefFolderGetMainFolder(1));
  }
  // The sub folder is kept in a local copy, not in buffer A: a main-folder pointer a caller holds must
  // not start naming another folder.
  std::string sub = PrefFolderGetSubFolder(subFolder, create);
  Join(g_bufferB, sub.c_str(), subSubFolder);
  EnsureFolder(ENG_FN, g_bufferB, sub.c_str(), create);
  return g_bufferB;
}

int PrefFolderCopyFilesFromFolderToFolder(const char* fromFolder, const char* toFolder, const char* nameEnding,
                                          char overwrite, char countOnly)
{
  if (!fromFolder || (!countOnly && (!toFolder || !toFolder[0])))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!EngFileDirectoryExists(fromFolder))
    return 0;
  if (!countOnly && !EngFileDirectoryExists(toFolder))
  {
    DebugError(ENG_FN, "To folder does not exist: %s", toFolder);
    return 0;
  }
  DirList list;
  if (!list.OpenDir(fromFolder, nullptr, nullptr, 1) || !list.PrepareToGetFilenamesInDir())
    return 0;
  const size_t endLen = nameEnding ? strlen(nameEnding) : 0;
  int count = 0;
  for (const char* name = list.GetNextFilenameInDir(); name[0]; name = list.GetNextFilenameInDir())
  {
    size_t len = strlen(name);
    if (endLen && (len <= endLen || strcmp(name + len - endLen, nameEnding) != 0))
      continue;
    if (!countOnly)
    {
      std::string from = std::string(fromFolder) + "/" + name;
      std::string to = std::string(toFolder) + "/" + name;
      if (overwrite || !EngFileExists(to.c_str(), 0))
        EngFileCopyFile(from.c_str(), to.c_str(), !overwrite);
    }
    count++;
  }
  list.CleanupAfterGettingFilenamesInDir();
  list.CloseDir();
  return count;
}
