// MpSystemInterfaceShared.h - small helpers the lobby overlay's two sources share (not for other users).
#pragma once

#include "EngMain.h"
#include "EngProgram.h"
#include "EngWindow.h"

namespace MpsiShared
{
// The screen ratio factor: horizontal sizes in the 640 by 480 space are multiplied by it.
inline float A() { return EngInterfaceScaleX > 0 ? EngInterfaceScaleX : 1; }

inline void RequestFrame()
{
  if (EngProgram* program = EngMainGetProgram())
    program->RequestRender();
}
}  // namespace MpsiShared
