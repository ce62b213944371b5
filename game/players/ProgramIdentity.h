// ProgramIdentity.h - the game's names and version: the window title, the user-data folder's and the
// lobby's short name, and the program and data version the player files record.
#pragma once

inline const char* MainGetTitle() { return "Zorvik Lite"; }               // the window title
inline const char* MainGetTitleCapitals() { return "ZORVIK LITE"; }
inline const char* MainGetWindowClassName() { return "ZorvikLiteClass"; }
inline const char* MainGetShortName() { return "ZorvikLite"; }            // the user-data folder and the lobby
inline float MainGetVersion() { return 3.0f; }                            // program and data version
