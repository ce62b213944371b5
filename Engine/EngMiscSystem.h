// EngMiscSystem.h - popups, waiting, the user's folders and the desktop.
//
// The _PC functions are the platform back ends (EngMiscSystem_PC.cpp, on SDL and POSIX).
#pragma once

#include "EngProcessors.h"  // EngMiscAllowedCpus

enum _EngMiscPopupType
{
  ENG_POPUP_NONE = 0,
  ENG_POPUP_PLAIN = 1,
  ENG_POPUP_WARNING = 2,
  ENG_POPUP_ERROR = 3,
};

// ---- Popups -------------------------------------------------------------------------------------
void EngMiscSetPopupMessage(int kind, const char* caption, const char* text);
bool EngMiscIsPopupMessageSet();
// Popups wait for the window's messages to drain once a main window has existed.
void EngMiscNoteMainWindowCreated();
bool EngMiscMainWindowExisted();
// Shows the stored popup (after storing any texts given). With a device it first closes the program.
void EngMiscShowPopupMessage(int kind, const char* caption, const char* text);
void EngMiscGetPopupMessage(int* kind, const char** caption, const char** text);
void EngMiscShowMessageBox_PC(int kind, const char* caption, const char* text);
// Yes/No box: 1 Yes, 0 No.
int EngMiscAskYesNo_PC(const char* caption, const char* text);
// Tests replace the boxes (they would wait for a click): the handler gets kind (4 = Yes/No question)
// and returns the answer. Null restores the real boxes.
void EngMiscSetMessageBoxHandler(int (*handler)(int kind, const char* caption, const char* text));
// Opens a file or web page with the desktop's opener (xdg-open, no shell).
bool EngMiscOpenWithDesktop_PC(const char* target);

// ---- Waiting ------------------------------------------------------------------------------------
void EngMiscDrainMessages(double seconds);
// Seconds since this process was started (to 1 / 100 s); -1 when the system does not say.
double EngMiscSecondsSinceProcessStart();
void EngMiscSleep(double seconds);
void EngMiscSleepWithTimeUpdates(double seconds);
// False as soon as a quit message is processed.
bool EngMiscSleepAndProcessMessages(double seconds);
bool EngMiscHasTimeElapsed(double* next, double interval);
void EngMiscRenderFrameNow(char render, char timing, char noSwap);

// ---- Folders, desktop, user ---------------------------------------------------------------------
// Buffers must hold at least 256 characters (BAPA otherwise).
bool EngMiscGetUserApplicationDataDirectory(char* buffer, int size);
bool EngMiscGetUserApplicationDataDirectory_PC(char* buffer, int size);
bool EngMiscGetUserLocalApplicationDataDirectory_PC(char* buffer, int size);
bool EngMiscGetDocumentsDirectory(char* buffer, int size);
bool EngMiscGetDocumentsDirectory_PC(char* buffer, int size);
bool EngMiscGetDesktopDirectory(char* buffer, int size);
bool EngMiscGetDesktopDirectory_PC(char* buffer, int size);
// The user's home folder ($HOME, else the account's).
bool EngMiscGetHomeDirectory(char* buffer, int size);
bool EngMiscGetHomeDirectory_PC(char* buffer, int size);
bool EngMiscGetUserPhotosFolder(char* buffer, int size);
bool EngMiscGetUserPhotosFolder_PC(char* buffer, int size);
bool EngMiscGetWindowsDirectory_PC(char* buffer, int size);
bool EngMiscGetDownloadsDirectory(char* buffer, int size);
bool EngMiscGetUserApplicationDataSubDirectory(const char* name, char* buffer, int size);
bool EngMiscGetUserApplicationDataSubSubDirectory(const char* name, const char* subname, char* buffer, int size);
bool EngMiscCreateUserApplicationDataSubDirectoryIfNeeded(const char* name, char* buffer, int size);
bool EngMiscCreateUserApplicationDataSubSubDirectoryIfNeeded(const char* name, const char* subname, char* buffer,
                                                             int size);
bool EngMiscGetDesktopDimensions(int* left, int* top, int* width, int* height, char workArea, char currentScreen);
bool EngMiscGetDefaultUsersName(char* buffer, int size);
bool EngMiscGetCurrentDirectory(char* buffer, int size);
// The folder queries' buffer rule (at least 256 characters), reported as BAPA under fn.
bool EngMiscFolderBufferOk(const char* fn, char* buffer, int size);
