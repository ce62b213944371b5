// GameFuzzStandIns.cpp - stand-ins for what the game's readers call beyond themselves (the interface's
// messages, the engine's clock). Messages are dropped; the clock stands still.
#include "EngDebug.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
#include "MWin.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

double EngMainTime = 0.0;
float EngMainFrameTime = 1.0f / 60.0f;
double EngMainGetTime() { return EngMainTime; }
bool EngMainThreadHadFatalError() { return false; }
// The log stays the fuzz targets' dropping one (FuzzStandIns.cpp); no file is started.
bool DebugInit(const char*, bool, int, bool) { return true; }
void DebugShutdown() {}
bool DebugInfoTimed(double*, double, const char*, ...) { return false; }

char MWin::IsOn() const { return 0; }
char MWin::PopupMessage(const char*, const char*) { return 0; }
char MWin::PopupMessageNoTitle(const char*) { return 0; }
char MWin::PopupFlashMessage(const char*, const char*) { return 0; }
char MWin::PopupMessageForTime(const char*, const char*, double, char) { return 0; }

// The user-data folder: the folder FuzzGameHome made (given by its whole path as the folder's name).
namespace
{
std::string g_folder = ".";
char g_pathB[PREF_FOLDER_MAX_PATH];
char g_pathC[PREF_FOLDER_MAX_PATH];

char* Joined(char* buffer, const std::string& a, const char* b)
{
  snprintf(buffer, PREF_FOLDER_MAX_PATH, "%s%s%s", a.c_str(), b && *b ? "/" : "", b ? b : "");
  return buffer;
}
}  // namespace

void PrefFolderSetFolderName(const char* name) { g_folder = name ? name : "."; }
char* PrefFolderGetMainFolder(char) { return Joined(g_pathB, g_folder, nullptr); }
char* PrefFolderGetMainFolderWithFileAppended(const char* fileName) { return Joined(g_pathB, g_folder, fileName); }
char* PrefFolderGetSubFolder(const char* subFolder, char create)
{
  Joined(g_pathB, g_folder, subFolder);
  if (create)
    mkdir(g_pathB, 0700);
  return g_pathB;
}
char* PrefFolderGetSubFolderWithFileAppended(const char* subFolder, const char* fileName, char create)
{
  return Joined(g_pathC, PrefFolderGetSubFolder(subFolder, create), fileName);
}
