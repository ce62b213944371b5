// GameParts.cpp - the defaults of the calls into the game's parts that reach the engine.
#include "GameParts.h"

#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"

char GameParts::ProcessEvents()
{
  EngProgram* program = EngMainGetProgram();
  return program ? program->ProcessEvents() : 0;
}

void GameParts::RenderFrameNow(char present) { EngMiscRenderFrameNow(1, present, present ? 0 : 1); }
