// FuzzCheck.h - the check every fuzz target makes: a broken promise stops the run as a crash would.
#pragma once

inline void FuzzCheck(bool condition)
{
  if (!condition)
    __builtin_trap();
}
