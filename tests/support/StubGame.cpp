// StubGame.cpp - the game's program protocol for engine tests (see StubGame.h).
#include "StubGame.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngProgram.h"

namespace
{
EngProgram* g_stubProgram = nullptr;
EngProgram* MakePlain() { return new EngProgram(); }
}  // namespace

EngProgram* (*StubGame::factory)() = MakePlain;
_EngCreateWindowParms StubGame::windowParms;
int StubGame::destroyCalls = 0;

void StubGame::Reset()
{
  factory = MakePlain;
  windowParms = _EngCreateWindowParms();
  windowParms.width = 320;
  windowParms.height = 240;
  destroyCalls = 0;
}

bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode)
{
  g_stubProgram = StubGame::factory();
  return EngMainInitGameProgram(g_stubProgram, instance, commandLine, exitCode);
}

void MainDestroyMainProgram()
{
  ++StubGame::destroyCalls;
  if (!g_stubProgram)
    return;
  g_stubProgram->Shutdown();
  delete g_stubProgram;
  g_stubProgram = nullptr;
}

const char* MainGetWindowClassName() { return "StubClass"; }
const char* MainGetTitle() { return "Stub"; }
_EngCreateWindowParms* MainGetCreateWindowParms() { return &StubGame::windowParms; }

namespace
{
const EngGame g_stubGame = {MainCreateAndInitMainProgram, MainDestroyMainProgram, MainGetWindowClassName,
                            MainGetTitle, MainGetCreateWindowParms};
// Engine tests run the stand-in: it is the engine's game from the start of the process.
const bool g_stubInstalled = (EngMainSetGame(&g_stubGame), true);
}  // namespace
