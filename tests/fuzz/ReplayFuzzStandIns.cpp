// ReplayFuzzStandIns.cpp - the engine pieces the match's code links to beyond what ReplayFuzz builds:
// the game log, the user-data folder and the computer's search (the clock is fuzz_engine's,
// FuzzStandIns.cpp). ReplayFuzz plays back on a bare match, so none of these does anything that
// matters here.
#include "ComputerPowerSearch.h"
#include "EngDebug.h"
#include "EngPrefFolder.h"

void DebugGameError(int, const char*, const char*, ...) {}
void DebugGameInfo(int, const char*, ...) {}
// No replay is saved and no bat texture written here: no folder.
char* PrefFolderGetSubFolder(const char*, char) { return nullptr; }

// A new match is never set up here.
void ComputerPowerSearchReset() {}
