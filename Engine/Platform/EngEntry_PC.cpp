// EngEntry_PC.cpp - the process entry of the game on Linux.
//
// The game reads its data through relative "Data/..." paths, so it runs in the folder that holds its
// data, installed or beside the program (EngDataFolder_PC.h), wherever it was started from. The
// command line is the arguments after the program name, joined by blanks.
// This file joins the engine to the game: it hands the engine the game's table (MainGetEngGame).
#include "EngDataFolder_PC.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngPlatform.h"

#include <string>

int main(int argc, char** argv)
{
  EngDataFolderUse_PC();
  std::string commandLine;
  for (int i = 1; i < argc; ++i)
  {
    if (i > 1)
      commandLine += ' ';
    commandLine += argv[i];
  }
  // The software renderer's thread count goes into the environment while the process has one thread;
  // the window sizes it before the driver reads it (EngDevice.h).
  EngDeviceChooseSoftwareRendererThreads();
  // The graphics driver loads on a worker while the game reads its settings.
  EngPlatformPreloadGLDriverStart();
  EngMainSetGame(&MainGetEngGame());
  const int result = EngWinMain(commandLine.c_str());
  EngPlatformPreloadGLDriverRelease();
  return result;
}
