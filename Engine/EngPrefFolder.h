// EngPrefFolder.h - the user-data folder (the preference folder): $XDG_DATA_HOME/Korrin/<name>, its
// sub-folders, file paths inside it, the log file placed in it and the copy of files from an older
// folder.
//
// Paths are returned in three shared buffers of 768 characters: A (main folder, desktop folder), B (sub
// folder, sub-sub folder, main folder with a file) and C (sub folder with a file). The next call writing
// the same buffer replaces the text, so callers copy what they keep. No function returns null: a
// failure gives "." or the nearest folder that worked, with a log line. Main thread only.
#pragma once

constexpr int PREF_FOLDER_MAX_PATH = 768;
constexpr int PREF_FOLDER_MAX_NAME = 128;  // names must be shorter than this

// An absent, empty or too long name is refused ("Invalid folder name") and clears the stored name.
void PrefFolderSetFolderName(const char* name);
// PrefFolderSetFolderName, then with startLog PrefFolderStartLog; returns the main folder (created).
// The fourth argument has no effect. The game's start-up: (name, 1, "LogFile.txt", 1, 0, 0).
const char* PrefFolderInit(const char* name, char startLog, const char* logFileName, char unused, int numGames,
                           char perGameLogs);
// Starts the log in the main folder (created): logFileName, or "LogFile.txt" without one. A log started
// earlier by this function is shut down first. Returns DebugInit's result.
char PrefFolderStartLog(const char* logFileName, int numGames, char perGameLogs);
// True while a log started by PrefFolderStartLog runs; the game's shut-down ends it.
char PrefFolderIsLogStarted();
// Shuts the log down when PrefFolderStartLog started it.
void PrefFolderShutdownLog();

// Buffer A. With create the folders are made as needed.
char* PrefFolderGetMainFolder(char create);
// Buffer A: the user's desktop folder.
char* PrefFolderGetDesktopFolder();
// Buffer B: main folder (created) + "/" + name. Empty name: the main folder (buffer A).
char* PrefFolderGetMainFolderWithFileAppended(const char* fileName);
// Buffer B: main folder (created) + "/" + name; a bad name or a failed creation gives the main folder.
// Names may hold several parts ("Users/Bob") but never a ".." part or a leading separator.
char* PrefFolderGetSubFolder(const char* subFolder, char create);
// Buffer C: the sub folder + "/" + name. Empty name: the sub folder (buffer B).
char* PrefFolderGetSubFolderWithFileAppended(const char* subFolder, const char* fileName, char create);
// Buffer B: sub folder + "/" + sub-sub name. Buffer A keeps the main folder.
char* PrefFolderGetSubSubFolder(const char* subFolder, const char* subSubFolder, char create);
// Copies (or only counts) the files of one folder whose names end with nameEnding (all names without
// one) into another. Returns the number of names handled.
int PrefFolderCopyFilesFromFolderToFolder(const char* fromFolder, const char* toFolder, const char* nameEnding,
                                          char overwrite, char countOnly);
