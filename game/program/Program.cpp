// Program.cpp - the game's program object.
#include "Program.h"

#include "ComputerData.h"
#include "EngMain.h"

char Program::InitCB(char* commandLine)
{
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  // Without the computer players' data nothing can be played: refuse to start (a failing exit).
  if (!ComputerDataInit())
    return 0;
  return 1;
}

char Program::PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms)
{
  SetMainLoopType(0);
  ConstantFrameRateLoopSetAdaptive();
  return 1;
}
