// SoundFileNames.h - where the game's sound files are: "Data/Sounds/<name>_.wav" (match and umpire
// sounds) and "Data/Sounds/Mui/<name>_.wav" (the interface's), for the sound bank and the sound screen's
// test sound.
#pragma once

#include <string>

inline std::string SoundsGetFileName(const char* name) { return std::string("Data/Sounds/") + (name ? name : "") + "_.wav"; }
inline std::string SoundsGetMenuFileName(const char* name)
{
  return std::string("Data/Sounds/Mui/") + (name ? name : "") + "_.wav";
}
