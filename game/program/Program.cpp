// Program.cpp - the game's program object.
#include "Program.h"

#include "EngMain.h"

char Program::InitCB(char* commandLine)
{
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  return 1;
}

char Program::PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms)
{
  SetMainLoopType(0);
  ConstantFrameRateLoopSetAdaptive();
  return 1;
}
