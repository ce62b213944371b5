// Main.h - the game's end of the engine's program protocol: creating, describing and destroying the
// game's program, and the first start-up step.
#pragma once

struct _EngCreateWindowParms;

// Encryption key, user-data folder and log, older files, start-up settings. Once per process.
void MainSetupMainSettings();
const char* MainGetTitle();
const char* MainGetTitleCapitals();
const char* MainGetWindowClassName();
const char* MainGetShortName();
float MainGetVersion();
_EngCreateWindowParms* MainGetCreateWindowParms();
