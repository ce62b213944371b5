// StubGame.h - a stand-in for the game's program in engine tests: each test installs a factory for
// its own EngProgram subclass, and the engine's start-up calls it as it would call the game.
#pragma once

#include "EngWindow.h"

class EngProgram;

// The game's program protocol as the stand-in answers it (installed with EngMainSetGame at start-up).
bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode);
void MainDestroyMainProgram();
const char* MainGetWindowClassName();
const char* MainGetTitle();
_EngCreateWindowParms* MainGetCreateWindowParms();

struct StubGame
{
  // Makes the program (null: "No memory"). Reset to a plain EngProgram by Reset().
  static EngProgram* (*factory)();
  static _EngCreateWindowParms windowParms;
  static int destroyCalls;
  static void Reset();
};
