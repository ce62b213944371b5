// Main.cpp - creating, describing and destroying the game's program; the first start-up step.
#include "Main.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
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
  const char* folder = PrefFolderInit(MainGetShortName(), 1, "LogFile.txt", 1, 0, 0);
  EngMainSetUserDataFolder(folder);
  g_settingsDone = true;
}

bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode)
{
  MainSetupMainSettings();
  g_mainProgram = new (std::nothrow) Program();
  if (!g_mainProgram)
  {
    DebugError(ENG_FN, "No memory");
    *exitCode = -1;
    return false;
  }
  char r = g_mainProgram->Init(instance, commandLine);
  if (r < 0)
  {
    *exitCode = 0;
    return false;
  }
  if (r == 0)
  {
    DebugError(ENG_FN, "Init Failed");
    *exitCode = -1;
    return false;
  }
  return true;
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
