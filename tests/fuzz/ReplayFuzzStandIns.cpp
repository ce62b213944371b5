// ReplayFuzzStandIns.cpp - the engine pieces the match's code links to beyond what ReplayFuzz builds:
// its clock, the game log and the user-data folder. ReplayFuzz plays back on a bare match, so none of
// these does anything that matters here.
#include "ComputerPowerSearch.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngPrefFolder.h"

double EngMainTime = 0.0;
float EngMainFrameTime = 1.0f / 60.0f;

void DebugGameError(int, const char*, const char*, ...) {}
void DebugGameInfo(int, const char*, ...) {}
// No replay is saved and no bat texture written here: no folder.
char* PrefFolderGetSubFolder(const char*, char) { return nullptr; }

// A new match is never set up here.
void ComputerPowerSearchReset() {}
