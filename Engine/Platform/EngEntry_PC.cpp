// EngEntry_PC.cpp - the process entry of the game on Linux.
//
// The game reads its data through relative "Data/..." paths, so it works from its own folder wherever
// it was started from. The command line is the arguments after the program name, joined by blanks.
// This file joins the engine to the game: it hands the engine the game's table (MainGetEngGame).
#include "EngMain.h"
#include "EngPlatform.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0)
  {
    exe[n] = 0;
    if (char* slash = strrchr(exe, '/'))
    {
      *slash = 0;
      if (chdir(exe[0] ? exe : "/") != 0)
        perror("chdir");
    }
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i)
  {
    if (i > 1)
      commandLine += ' ';
    commandLine += argv[i];
  }
  // The graphics driver loads on a worker while the game reads its settings.
  EngPlatformPreloadGLDriverStart();
  EngMainSetGame(&MainGetEngGame());
  const int result = EngWinMain(commandLine.c_str());
  EngPlatformPreloadGLDriverRelease();
  return result;
}
