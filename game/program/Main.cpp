// Main.cpp - creating, describing and destroying the game's program; the first start-up step.
#include "Main.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
#include "EngSettings.h"
#include "ComputerData.h"
#include "EngWindow.h"
#include "Program.h"

#include <new>

namespace
{
Program* g_mainProgram = nullptr;
bool g_settingsDone = false;
_EngCreateWindowParms g_windowParms;
}  // namespace

const char* MainGetTitle() { return "Zorvik Lite"; }
const char* MainGetTitleCapitals() { return "ZORVIK LITE"; }
const char* MainGetWindowClassName() { return "ZorvikLiteClass"; }
const char* MainGetShortName() { return "ZorvikLite"; }
float MainGetVersion() { return 3.0f; }
_EngCreateWindowParms* MainGetCreateWindowParms() { return &g_windowParms; }

void MainSetupMainSettings()
{
  if (g_settingsDone)
    return;
  // The pass phrase of every encrypted file: a setting, with the game's own phrase as its default.
  EngSettingsLoad();
  GameFileEncryptionInit();
  const char* folder = PrefFolderInit(MainGetShortName(), 1, "LogFile.txt", 1, 0, 0);
  EngMainSetUserDataFolder(folder);
  g_settingsDone = true;
}

bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode)
{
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
