// EngDebug.h - the log: every function reports what goes wrong (and much of what goes right) here.
//
// A report names its function: pass ENG_FN, which the log turns into "Method@Class" (or the bare name of
// a free function). Lines are "( %s )    %s" after the code's prefix; the table keeps the last 200
// messages and every message is appended to the log file at once, so the file is whole when the
// program dies. The log is locked: worker threads report too.
#pragma once

#include "EngTypes.h"

#define ENG_FN __PRETTY_FUNCTION__

#if defined(__GNUC__)
#define ENG_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define ENG_PRINTF(f, a)
#endif

enum _DebugMsgCode
{
  DEBUG_MSG_WARNING = 0,
  DEBUG_MSG_ERROR = 1,
  DEBUG_MSG_EXIT = 2,
  DEBUG_MSG_POPUP = 3,
  DEBUG_MSG_INFO = 4,
  DEBUG_MSG_NOTE = 5,
  DEBUG_MSG_RAW = 6,
};

typedef int _DebugNoteType;

// Four-letter error codes (first character in the highest byte); DebugGetErrorString gives their texts.
enum _EngErrorCode : EngUInt32
{
  ALEX = EngFourCC("ALEX"), ALSU = EngFourCC("ALSU"), BAPA = EngFourCC("BAPA"), CACN = EngFourCC("CACN"),
  DNEX = EngFourCC("DNEX"), EXOC = EngFourCC("EXOC"), FILL = EngFourCC("FILL"), IER2 = EngFourCC("IER2"),
  IERR = EngFourCC("IERR"), LODF = EngFourCC("LODF"), NAVL = EngFourCC("NAVL"), NIMP = EngFourCC("NIMP"),
  NLOD = EngFourCC("NLOD"), NOGM = EngFourCC("NOGM"), NSTP = EngFourCC("NSTP"), NVAL = EngFourCC("NVAL"),
  NVER = EngFourCC("NVER"), OMEM = EngFourCC("OMEM"), OPFA = EngFourCC("OPFA"), STEX = EngFourCC("STEX"),
  UNKN = EngFourCC("UNKN"), UPDT = EngFourCC("UPDT"),
};

constexpr int DEBUG_MAX_MESSAGES = 200;
constexpr int DEBUG_MAX_GAMES = 4;

// ---- Reporters ---------------------------------------------------------------------------------
void DebugError(const char* fn, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugErrorCode(const char* fn, EngUInt32 code);
// Logs an error when cond is false; returns cond. The name is used unchanged.
bool DebugCheck(bool cond, const char* name, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugWarningFn(const char* fn, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugWarningName(const char* name, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugInfo(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugInfoFn(const char* fn, const char* fmt, ...) ENG_PRINTF(2, 3);
// Logs only when the engine time has reached *next; then *next = time + interval and true.
bool DebugInfoTimed(double* next, double interval, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugNote(_DebugNoteType note, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugNoteFn(_DebugNoteType note, const char* fn, const char* fmt, ...) ENG_PRINTF(3, 4);
// No prefix, and no time prefix in the file.
void DebugRaw(const char* fmt, ...) ENG_PRINTF(1, 2);
void DebugGameError(int game, const char* fn, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugGameInfoFn(int game, const char* fn, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugGameInfo(int game, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugGameNote(_DebugNoteType note, int game, const char* fn, const char* fmt, ...) ENG_PRINTF(4, 5);
// Ends the program with the "INTERNAL PROGRAM ERROR" box and exit code -1.
void DebugFatal(const char* name, const char* fmt, ...) ENG_PRINTF(2, 3);
// When cond is false: logs "EXITING DUE TO FOLLOWING ERROR:" and the error, shows it and exits with -1.
void DebugAssert(bool cond, const char* fn, const char* fmt, ...) ENG_PRINTF(3, 4);
void DebugAssertName(bool cond, const char* name, const char* fmt, ...) ENG_PRINTF(3, 4);
// Format the text and drop it.
void DebugErrorSilent(const char* name, const char* fmt, ...) ENG_PRINTF(2, 3);
void DebugInfoQuickAlt(const char* name, const char* fmt, ...) ENG_PRINTF(2, 3);

// ---- Set-up and queries ------------------------------------------------------------------------
// Empty or null name: "ErrorLog.txt". A name of 512 characters or more is refused ("Filename too long").
bool DebugSetLogFilename(const char* name, bool deleteExisting);
bool DebugInit(const char* logFileName, bool deleteExisting, int numGames, bool perGameFiles);
bool DebugSetGameName(int game, const char* name);
const char* DebugGetGameName(int game);
const char* DebugGetGamePrefix(int game);
int DebugGetGamePrefixLength(int game);
void DebugShutdown();
bool DebugIsSetup();
// Empties the table; the next line starts new files.
void DebugClearLog();
const char* DebugGetLogFilename();
int DebugGetNumMessages();
const char* DebugGetMessageText(int index);
int DebugGetMessageCode(int index);
const char* DebugGetErrorString(EngUInt32 code);
// Turns a compiler function name ("?Lock@EngMutex@@QAEDXZ" or "char EngMutex::Lock(int)") into
// "Lock@EngMutex"; a plain name is returned unchanged. Writes into buf (size bytes, always terminated).
const char* DebugMakeNameFromDecoratedName(const char* decorated, char* buf, int size);

// ---- The program around the log ------------------------------------------------------------------
// What the log needs of the program it runs in. The engine's main installs its own (EngMain.cpp); a
// program without the engine (the servers) keeps the defaults: lines stamped 0, never quitting, no box,
// and a fatal report ends the process (exit code 255) once it is written.
struct DebugProgramHooks
{
  double (*time)() = nullptr;     // the program's time in seconds, callable from any thread
  bool (*running)() = nullptr;    // a program object exists: it ends the process after a fatal report
  bool (*quitting)() = nullptr;   // the program is ending: fatal reports are dropped
  void (*forceExit)(const char* caption, const char* text) = nullptr;  // shows the box and shuts down
  void (*exit)(int code) = nullptr;                                     // ends the process
};
void DebugSetProgramHooks(const DebugProgramHooks& hooks);

// For tests only: forget the fatal-in-progress state and every flag, as at process start.
void DebugResetForTests();
