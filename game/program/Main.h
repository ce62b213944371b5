// Main.h - the game's end of the engine's program protocol: creating, describing and destroying the
// game's program, and the first start-up step.
#pragma once

#include "ProgramIdentity.h"

struct _EngCreateWindowParms;

// Encryption key, user-data folder and log, older files, start-up settings. Once per process.
void MainSetupMainSettings();
// The start-up's version check and internet test, through the updater; left out when nobody is there
// to answer them (see StartupDialogIsUnattended). Called by the program's start-up before the check.
void MainSetupOnlineServices();
// The engine's program protocol (the engine reaches them through MainGetEngGame's table): make the
// game's Program and run its Init; shut it down and delete it.
bool MainCreateAndInitMainProgram(void* instance, const char* commandLine, int* exitCode);
void MainDestroyMainProgram();
// The game's names and version: MainGetTitle, MainGetShortName, MainGetVersion ... (ProgramIdentity.h).
// The window request: 1024 x 768 windowed at first; the start-up settings fill it before the window.
_EngCreateWindowParms* MainGetCreateWindowParms();
// Type 1: the game's home page; 2: its forum page; any other type: null.
const char* MainGetWebPageAddress(int type);
// True for the versions whose player files the game reads (3.0 and 2.3).
bool MainIsVersionSupported(float version);
// Copies the player and replay files of the older version's folder (beside the program) into the
// user-data folder. Called by the first start-up step only when the user-data folder is new.
void MainCopyOlderUserFiles(const char* programsFolder);
