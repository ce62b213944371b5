// Program.cpp - the game's program object.
#include "Program.h"

#include "ComputerData.h"
#include "EngMain.h"
#include "EngPictureChooser.h"
#include "GetFileWin.h"

char Program::InitCB(char* commandLine)
{
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  // Pictures (the account's photo) are chosen through the game's own file chooser.
  EngPictureChooserSetFileChooserMaker([]() -> EngPictureFileChooser* { return new GetFileWin(); });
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
