// Main.cpp - creating, describing and destroying the game's program; the first start-up step.
#include "Main.h"

#include "ComputerData.h"
#include "EngBlend.h"
#include "EngDataFolder_PC.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngGoOnline.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "Program.h"
#include "Resolution.h"
#include "StartupDialogView.h"
#include "Updater.h"

#include <cstdio>
#include <malloc.h>
#include <new>
#include <string>

namespace
{
Program* g_mainProgram = nullptr;
bool g_settingsDone = false;
// The record's own defaults are the game's first request: centred, 1024 x 768 x 32, windowed, 60 Hz.
_EngCreateWindowParms g_windowParms;

// The older version's folder beside the program, and what is copied from it.
constexpr const char* kOlderFolder = "Zorvik V2 Lite";
struct OlderFiles
{
  const char* folder;
  const char* ending;
};
const OlderFiles kOlderFiles[] = {{"Users", ".usr"}, {"Replays", ".rep"}};

// The start-up's online steps, through the updater.
bool MainVersionCheck(int /*productNumber*/, float programVersion, int /*variant*/)
{
  return UpdaterCheckForNewVersion(UPDATER_PROGRAM_ID, programVersion);
}

ResolutionInternetTestResult MainInternetTest(char* message, int limit)
{
  return UpdaterInternetTest(message, limit) ? RESOLUTION_INTERNET_PASSED : RESOLUTION_INTERNET_FAILED;
}
}  // namespace

_EngCreateWindowParms* MainGetCreateWindowParms() { return &g_windowParms; }

const char* MainGetWebPageAddress(int type)
{
  static std::string address;
  if (type != 1 && type != 2)
    return nullptr;
  address = EngSettingsGetString(ENG_SETTING_WEB_SITE, ENG_SETTING_WEB_SITE_DEFAULT);
  while (!address.empty() && address.back() == '/')
    address.pop_back();
  address += type == 1 ? "/" : "/forums/";
  return address.c_str();
}

bool MainIsVersionSupported(float version)
{
  return EngMiscFloatsAlmostEqual(version, 3.0f) || EngMiscFloatsAlmostEqual(version, 2.3f);
}

void MainCopyOlderUserFiles(const char* programsFolder)
{
  DebugInfo("Checking for older user files...");
  if (!programsFolder || !programsFolder[0])
    return;
  std::string old = std::string(programsFolder) + "/" + kOlderFolder;
  for (const OlderFiles& f : kOlderFiles)
  {
    std::string from = old + "/" + f.folder;
    if (!EngFileDirectoryExists(from.c_str()))
      continue;
    DebugInfo("Copying old files from folder: %s", from.c_str());
    std::string to = PrefFolderGetSubFolder(f.folder, 1);
    PrefFolderCopyFilesFromFolderToFolder(from.c_str(), to.c_str(), f.ending, 0, 0);
  }
}

void MainSetupMainSettings()
{
  if (g_settingsDone)
    return;
  // The pass phrase of every encrypted file: a setting, with the game's own phrase as its default.
  EngSettingsLoad();
  GameFileEncryptionInit();

  PrefFolderSetFolderName(MainGetShortName());
  bool folderExisted = EngFileDirectoryExists(PrefFolderGetMainFolder(0));
  const char* folder = PrefFolderInit(MainGetShortName(), 1, "LogFile.txt", 1, 0, 0);
  EngMainSetUserDataFolder(folder);
  // Which data the game runs with: installed, or beside the program (the entry chose it).
  if (const EngDataFolder* data = EngDataFolderInUse_PC())
    DebugInfo("Game data: %s", EngDataFolderDescribe_PC(*data).c_str());

  if (!folderExisted)
  {
    char programs[PREF_FOLDER_MAX_PATH];
    if (EngMiscGetWindowsDirectory_PC(programs, sizeof(programs)))
      MainCopyOlderUserFiles(programs);
  }

  ResolutionSetupValues setup;
  setup.productNumber = 13;
  setup.variant = 0;
  setup.programVersion = MainGetVersion();
  setup.formatVersion = 2.5f;
  setup.webPage = MainGetWebPageAddress;
  setup.useStoredLanguage = 1;
  setup.extraBox = 0;
  setup.soundBox = setup.tableTextureBox = setup.roomTextureBox = 1;
  setup.extraInternetTest = nullptr;
  setup.tableTextureLevels = 1;
  setup.roomTextureLevels = 0;
  ResolutionSetup(setup);
  ResolutionLoadSettings();
  g_settingsDone = true;
}

void MainSetupOnlineServices()
{
  // Both online steps ask the player (the update offer, the internet test's boxes): an unattended
  // start leaves them out, so its check finds no update and the test waits for an attended start.
  ResolutionOnlineServices online;
  if (StartupDialogIsUnattended())
    DebugInfo("Unattended start: no version check or internet test");
  else
  {
    online.versionCheck = MainVersionCheck;
    online.internetTest = MainInternetTest;
  }
  ResolutionSetOnlineServices(online);
}

bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode)
{
  // Blocks of 128 KiB and more (decoded pictures, textures' copies, a room's meshes) are mapped on
  // their own and given back when freed. Left to itself the C library raises this bound to the largest
  // block freed so far, and a room's or a picture's memory then stays in the heap after it is gone
  // (bench/idle_memory_bench.sh: about 5 MiB more at every step of an idle run).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Fixing that bound also fixes the one for giving the heap's free top back at its default of
  // 128 KiB, and the GL driver's allocations in each draw then shrank and grew the heap several times a
  // frame (about 700 system calls and 7,000 page faults a second on the start screen, the game's thread
  // 2.6 ms a frame instead of 1.4). A free top of up to 1 MiB stays.
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  MainSetupMainSettings();
  g_mainProgram = new (std::nothrow) Program();
  return EngMainInitGameProgram(g_mainProgram, instance, commandLine, exitCode);
}

void MainDestroyMainProgram()
{
  if (g_mainProgram)
  {
    g_mainProgram->Shutdown();
    delete g_mainProgram;
    g_mainProgram = nullptr;
  }
  if (PrefFolderIsLogStarted())
    PrefFolderShutdownLog();
}

const EngGame& MainGetEngGame()
{
  static const EngGame game = {MainCreateAndInitMainProgram, MainDestroyMainProgram, MainGetWindowClassName,
                               MainGetTitle, MainGetCreateWindowParms};
  return game;
}
