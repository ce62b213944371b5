// Program.h - the game's program object: the engine's callbacks as the game answers them.
#pragma once

#include "EngProgram.h"

class Program : public EngProgram
{
public:
  Program() = default;
  ~Program() override = default;

  char InitCB(char* commandLine) override;
  // The game runs the constant-frame-rate loop with the adaptive target.
  char PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms) override;
};
