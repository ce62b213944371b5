// EngDebug.cpp - the log.
//
//   1. State: the message table, file names, game sessions
//   2. Names and error texts
//   3. Adding a message and appending it to the file
//   4. Reporters
//   5. Set-up and queries
#include "EngDebug.h"

#include "EngMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

// ================================================================================================
// 1. State
// ================================================================================================

namespace
{
// Formats reports into lines, keeps the newest in a fixed table and appends each accepted line to
// a file. The reporters that keep their text build one string, many with a function or game name
// in front, and hand it to DebugAddString, which takes the lock, stores the line and calls
// AppendMessageToFile. DebugInit chooses the files and the game names; lines said before it are
// written again once it has set up the log. Fatal reports and failed asserts leave through the
// exit hooks, called after DebugAddString or AssertFailed has let go of the lock.
DebugProgramHooks g_hooks;  // constant-initialised: a program may install its own before main

double ProgramTime() { return g_hooks.time ? g_hooks.time() : 0.0; }
bool ProgramRunning() { return g_hooks.running && g_hooks.running(); }
bool ProgramQuitting() { return g_hooks.quitting && g_hooks.quitting(); }
// Without a hook this does nothing, and the caller goes on to ProgramExit.
void ProgramForceExit(const char* caption, const char* text)
{
  if (g_hooks.forceExit)
    g_hooks.forceExit(caption, text);
}
// The engine's exit returns on a worker thread (the thread then ends itself); without it the process ends.
void ProgramExit(int code)
{
  if (g_hooks.exit)
    return g_hooks.exit(code);
  // _exit runs no exit handlers and flushes no stdio buffers, so open streams are written out
  // first.
  fflush(nullptr);
  _exit(code);
}
}  // namespace

// Replaces the whole set: a hook left null in hooks goes back to its default. The copy is made
// without the log's lock, so it belongs before the start of threads that report.
void DebugSetProgramHooks(const DebugProgramHooks& hooks) { g_hooks = hooks; }

namespace
{
constexpr int kFormatSize = 512;       // a reporter's formatted text: at most 511 characters
constexpr int kTruncateAt = 483;       // texts this long or longer are cut ...
constexpr int kTruncateKeep = 462;     // ... to this many characters and kTruncatedMark
constexpr int kLineSize = 542;         // a stored line: at most 541 characters
constexpr char kTruncatedMark[] = " ... (TRUNCATED)";
// A cut text: a code's prefix and a space before it still leave it whole within a stored line.
constexpr int kCutSize = kTruncateKeep + int(sizeof(kTruncatedMark));
constexpr int kFileNameSize = 512;
const char* const kDefaultLogName = "ErrorLog.txt";
const char* const kLogsRemoved = "--- LOGS REMOVED ---";

// text holds the line with its code's prefix but without the time, which AppendMessageToFile puts
// in front when it writes the file.
struct DebugMessage
{
  signed char game;  // -1: no game
  char text[kLineSize];
  int code;
  _DebugNoteType note;
  double time;
};

// The three strings come from malloc and are owned here; FreeGames releases them. prefix is the
// name followed by ": ", prefixLength counts it without the terminator, and fileName stays null
// unless each game has its own file.
struct DebugGame
{
  char* name;
  char* prefix;
  int prefixLength;
  char* fileName;
  char recreate;
};

struct DebugState
{
  DebugMessage messages[DEBUG_MAX_MESSAGES];
  // Also the index of the next free slot: DebugAddString trims the table as soon as it is full, so
  // between calls count stays below DEBUG_MAX_MESSAGES.
  int count = 0;
  char logFileName[kFileNameSize] = "ErrorLog.txt";
  char nameWasSet = 0;
  // While set, the next write opens the main log with "wb" and so empties it; a successful open
  // clears the flag, and later lines are appended.
  char recreate = 1;
  char timePrefix = 1;
  DebugGame games[DEBUG_MAX_GAMES] = {};
  int numGames = 0;
  char perGameFiles = 0;
  char setup = 0;
  char inWrite = 0;
  // Once set, DebugAddString drops every further report, so an error raised during the shut-down
  // cannot start another one from there. It stays set until DebugResetForTests.
  char fatalInProgress = 0;
  char assertInProgress[2] = {0, 0};
  int linesBeforeSetup = 0;  // the newest lines said before DebugInit, written to its log when it opens
};

DebugState g_debug;
// Worker threads report too: the table, the count and the file are shared.
std::recursive_mutex g_debugLock;

// Indexed by _DebugMsgCode, so the order must follow the enum. The last entry stands for
// DEBUG_MSG_RAW, whose text DebugAddString stores without a prefix or the joining blank.
const char* const kCodePrefix[] = {"<WARNING>", " <ERROR> ", " <EXIT>  ", " <POPUP> ", " : ", " * ", ""};

struct ErrorText
{
  EngUInt32 code;
  const char* text;
};
const ErrorText kErrorTexts[] = {
  {ALEX, "Already exists."}, {ALSU, "Already setup."},        {BAPA, "Bad parameters."},
  {CACN, "Cannot call now."}, {DNEX, "Does not exist."},      {EXOC, "An exception occurred."},
  {FILL, "Function not present."}, {IER2, "Internal error 2."}, {IERR, "Internal error."},
  {LODF, "Load failed."},     {NAVL, "Not available."},       {NIMP, "Not implemented."},
  {NLOD, "Not loaded."},      {NOGM, "No game."},             {NSTP, "Not setup."},
  {NVAL, "Not valid."},       {NVER, "Not verified."},        {OMEM, "Out of memory."},
  {OPFA, "Operation failed."}, {STEX, "Still exists."},       {UNKN, "(Unknown)"},
  {UPDT, "Needs updating."},
};

// numGames is 0 until DebugInit sets it, so before that every game number fails here, and game
// reports go to the main log without a prefix.
bool ValidGame(int game) { return game >= 0 && game < g_debug.numGames; }

// Walks all slots, not just numGames of them; free accepts the null pointers of unused ones.
// Resetting each slot nulls its pointers, so a second call frees nothing twice.
void FreeGames()
{
  for (DebugGame& g : g_debug.games)
  {
    free(g.name);
    free(g.prefix);
    free(g.fileName);
    g = DebugGame{};
  }
}

// The log's own allocations never go through EngMalloc: a failure there would report into the log.
char* DupString(const char* s)
{
  size_t n = strlen(s) + 1;
  char* p = static_cast<char*>(malloc(n));
  if (p)
    memcpy(p, s, n);
  return p;
}

// ================================================================================================
// 2. Names and error texts
// ================================================================================================

// Cuts a GCC function signature ("char EngMutex::Lock(int)") down to "Lock@EngMutex".
void NameFromSignature(const char* sig, char* buf, int size)
{
  const char* end = strchr(sig, '(');
  if (!end)
    end = sig + strlen(sig);
  // The qualified name starts after the last blank outside template brackets (the return type).
  const char* start = sig;
  // The scan runs backwards from the '(', so '>' opens a bracket level and '<' closes it. In "void
  // Box<int, char>::Put(int)" the blank after the comma lies at depth 1 and is passed over; the
  // one after "void" is at depth 0, and the name starts at "Box".
  int depth = 0;
  for (const char* p = end; p > sig; --p)
  {
    char c = p[-1];
    if (c == '>')
      ++depth;
    else if (c == '<')
      --depth;
    else if ((c == ' ' || c == '*' || c == '&') && depth == 0)
    {
      start = p;
      break;
    }
  }
  // Split at the last two "::" outside template brackets.
  const char* sep[2] = {nullptr, nullptr};
  depth = 0;
  for (const char* p = start; p + 1 < end; ++p)
  {
    if (*p == '<')
      ++depth;
    else if (*p == '>')
      --depth;
    else if (depth == 0 && p[0] == ':' && p[1] == ':')
    {
      // The pair slides along, so at the end it holds the last two separators. For "void
      // A::B::C(int)" they are the ones before B and before C, which gives "C@B"; scopes further
      // out are left off.
      sep[0] = sep[1];
      sep[1] = p;
      ++p;
    }
  }
  if (!sep[1])
  {
    snprintf(buf, size, "%.*s", int(end - start), start);
    return;
  }
  // With a single separator the class begins where the qualified name does, as in
  // "EngMutex::Lock".
  const char* classStart = sep[0] ? sep[0] + 2 : start;
  snprintf(buf, size, "%.*s@%.*s", int(end - (sep[1] + 2)), sep[1] + 2, int(sep[1] - classStart), classStart);
}

// ================================================================================================
// 3. Adding a message
// ================================================================================================

void AppendMessageToFile(int index, bool timePrefix)
{
  // The caller holds the lock, but it is recursive and would let this same thread in again; the
  // flag makes DebugAddString drop a report raised while the file is being written.
  g_debug.inWrite = 1;
  const DebugMessage& m = g_debug.messages[index];
  const char* name = g_debug.logFileName;
  char* recreate = &g_debug.recreate;
  // A line goes to its game's own file when there is one, otherwise to the main log. Each file has
  // its own recreate flag, so emptying one leaves the others alone.
  if (g_debug.perGameFiles && ValidGame(m.game) && g_debug.games[int(m.game)].fileName)
  {
    name = g_debug.games[int(m.game)].fileName;
    recreate = &g_debug.games[int(m.game)].recreate;
  }
  // The first line for a file empties it and later ones are appended. The flag is cleared once the
  // open has worked, so after a failed open the next line tries again to start the file afresh.
  FILE* f = fopen(name, *recreate ? "wb" : "ab");
  if (f)
  {
    *recreate = 0;
    if (timePrefix)
      fprintf(f, "%.1f | %s\n", m.time, m.text);
    else
      fprintf(f, "%s\n", m.text);
    fclose(f);
  }
  else
  {
    // A log that cannot be written (a folder in its place, no permission, a full disk) is said once,
    // where support can still see it.
    static bool told = false;
    if (!told)
      fprintf(stderr, "Zorvik: cannot write the log <%s>: %s; no log is kept\n", name, strerror(errno));
    told = true;
  }
  g_debug.inWrite = 0;
}

// Every kept line passes through here. text is inserted with "%s", so percent signs in it stay as
// they are. A DEBUG_MSG_EXIT line also ends the program, though the call can still return when the
// exit hook does.
void DebugAddString(int game, const char* text, int code, _DebugNoteType note)
{
  // Declared outside the locked block because text may point into cut, which is gone when that
  // block ends, while the box is shown after it.
  char boxText[kLineSize];
  {
    std::lock_guard<std::recursive_mutex> lock(g_debugLock);
    // The range check on code keeps the index into kCodePrefix valid. Empty texts are dropped as
    // well, so a caller who wants a blank line has to send " ".
    if (g_debug.fatalInProgress || g_debug.inWrite || !text || code < 0 || code > DEBUG_MSG_RAW || !text[0])
      return;

    char cut[kCutSize];
    size_t len = strlen(text);
    // A text of 482 characters stays whole; one of 500 becomes its first 462 and the 16 of the
    // mark, 478 in all. The longest prefix and its blank add 10, well within the 541 of a stored
    // line.
    if (len >= size_t(kTruncateAt))
    {
      snprintf(cut, sizeof(cut), "%.*s%s", kTruncateKeep, text, kTruncatedMark);
      text = cut;
    }

    DebugMessage& m = g_debug.messages[g_debug.count];
    // Numbers outside -1 to 3 become -1, which sends the line to the main log.
    m.game = (game >= -1 && game < DEBUG_MAX_GAMES) ? (signed char)game : -1;
    m.code = code;
    m.note = note;
    m.time = ProgramTime();  // lines come from worker threads too
    if (code == DEBUG_MSG_RAW)
      snprintf(m.text, sizeof(m.text), "%s", text);
    else
      snprintf(m.text, sizeof(m.text), "%s %s", kCodePrefix[code], text);
    g_debug.count++;
    AppendMessageToFile(g_debug.count - 1, g_debug.timePrefix && code != DEBUG_MSG_RAW);
    // Counts how many of the newest entries DebugInit has to write again. With 7 entries stored
    // and 3 counted, it writes those at index 4 to 6.
    if (!g_debug.setup)
      g_debug.linesBeforeSetup = std::min(g_debug.linesBeforeSetup + 1, g_debug.count);

    if (g_debug.count >= DEBUG_MAX_MESSAGES)
    {
      // Of 200 entries the newest 100 move to the front, and the marker overwrites the oldest of
      // these, so 99 lines survive. The marker is stored in the table without being written to the
      // file, and linesBeforeSetup is held to 99 so that DebugInit does not write it either.
      constexpr int keep = DEBUG_MAX_MESSAGES / 2;
      memmove(&g_debug.messages[0], &g_debug.messages[keep], sizeof(DebugMessage) * keep);
      DebugMessage& marker = g_debug.messages[0];
      marker.game = -1;
      marker.code = DEBUG_MSG_RAW;
      marker.note = 0;
      snprintf(marker.text, sizeof(marker.text), "%s", kLogsRemoved);
      g_debug.count = keep;
      g_debug.linesBeforeSetup = std::min(g_debug.linesBeforeSetup, keep - 1);
    }

    if (code != DEBUG_MSG_EXIT)
      return;
    // Set under the lock and after the fatal line is in the file: set earlier, it would not stop
    // this line, but other threads' reports have to be shut out before the lock is released.
    g_debug.fatalInProgress = 1;
    const char* exitTag = strstr(text, "<EXIT> ");
    snprintf(boxText, sizeof(boxText), "%s", exitTag ? exitTag + 7 : text);
  }
  // Outside the lock: the shut-down below may run on this thread while others still report.
  ProgramForceExit("INTERNAL PROGRAM ERROR", boxText);
  ProgramExit(-1);
}

// buf must hold kFormatSize characters; a longer text is cut at 511. A null fmt gives an empty
// text.
void VFormat(char* buf, const char* fmt, va_list args)
{
  vsnprintf(buf, kFormatSize, fmt ? fmt : "", args);
}

// Common path of the reporters that put a name in front. lineFormat must take two strings, the
// name first and then the text. decorated says whether fn is a compiler's function name to be
// shortened or a name to use unchanged; a null fn gives an empty name either way.
void AddNamed(int game, const char* fn, bool decorated, int code, _DebugNoteType note, const char* lineFormat,
              const char* fmt, va_list args)
{
  char text[kFormatSize];
  VFormat(text, fmt, args);
  char name[256];
  if (decorated)
    DebugMakeNameFromDecoratedName(fn, name, sizeof(name));
  else
    snprintf(name, sizeof(name), "%s", fn ? fn : "");
  // Room for 511 characters of text, 255 of name and the brackets around it, so joining them loses
  // nothing; a long line is cut later, in DebugAddString, where it gets its mark.
  char line[kFormatSize + 300];
  snprintf(line, sizeof(line), lineFormat, name, text);
  DebugAddString(game, line, code, note);
}

// which is 0 for DebugAssert and 1 for DebugAssertName. The first failure of a kind sets its flag
// under the lock and ends the program; a later one of that kind, such as one met during the
// shut-down, returns to its caller. The error is logged as DEBUG_MSG_ERROR, so the box and the
// exit are called from here and not from DebugAddString.
void AssertFailed(int which, const char* name, const char* text)
{
  {
    std::lock_guard<std::recursive_mutex> lock(g_debugLock);
    if (g_debug.assertInProgress[which])
      return;
    g_debug.assertInProgress[which] = 1;
  }
  // A single blank and not an empty text, which DebugAddString would drop.
  DebugAddString(-1, " ", DEBUG_MSG_RAW, 0);
  DebugAddString(-1, "EXITING DUE TO FOLLOWING ERROR:", DEBUG_MSG_RAW, 0);
  DebugAddString(-1, " ", DEBUG_MSG_RAW, 0);
  char line[kFormatSize + 300];
  snprintf(line, sizeof(line), "( %s )    %s", name, text);
  DebugAddString(-1, line, DEBUG_MSG_ERROR, 0);
  char box[kFormatSize + 320];
  snprintf(box, sizeof(box), "Reason:\n\n%s", line);
  ProgramForceExit("INTERNAL PROGRAM ERROR", box);
  ProgramExit(-1);
}
}  // namespace

// ================================================================================================
// 2. Names and error texts (public)
// ================================================================================================

const char* DebugMakeNameFromDecoratedName(const char* decorated, char* buf, int size)
{
  if (!buf || size <= 0)
    return "";
  buf[0] = 0;
  if (!decorated)
    return buf;
  // A name with "@@" or a leading '?' is cut at the "@@" and loses the '?'. Failing that, a '('
  // marks a full signature for NameFromSignature, and anything else is copied, shortened if buf is
  // too small.
  const char* at = strstr(decorated, "@@");
  if (at || decorated[0] == '?')
  {
    const char* start = decorated[0] == '?' ? decorated + 1 : decorated;
    const char* end = at ? at : start + strlen(start);
    snprintf(buf, size, "%.*s", int(end - start), start);
  }
  else if (strchr(decorated, '('))
    NameFromSignature(decorated, buf, size);
  else
    snprintf(buf, size, "%s", decorated);
  return buf;
}

const char* DebugGetErrorString(EngUInt32 code)
{
  // A plain search, so the order of the table does not matter; a code without an entry gives "?",
  // not null.
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code)
      return e.text;
  return "?";
}

// ================================================================================================
// 4. Reporters
// ================================================================================================
#define DEBUG_FORWARD(call) \
  va_list args;             \
  va_start(args, fmt);      \
  call;                     \
  va_end(args)

// DEBUG_FORWARD declares args in the block where it stands, so it fits once in a block, and it
// needs the last named parameter to be called fmt.
void DebugError(const char* fn, const char* fmt, ...)
{
  DEBUG_FORWARD(AddNamed(-1, fn, true, DEBUG_MSG_ERROR, 0, "( %s )    %s", fmt, args));
}

void DebugErrorCode(const char* fn, EngUInt32 code)
{
  // The text goes in as an argument of "%s" and not as the format itself.
  DebugError(fn, "%s", DebugGetErrorString(code));
}

bool DebugCheck(bool cond, const char* name, const char* fmt, ...)
{
  if (!cond)
  {
    DEBUG_FORWARD(AddNamed(-1, name, false, DEBUG_MSG_ERROR, 0, "( %s )    %s", fmt, args));
  }
  return cond;
}

void DebugWarningFn(const char* fn, const char* fmt, ...)
{
  DEBUG_FORWARD(AddNamed(-1, fn, true, DEBUG_MSG_WARNING, 0, "( %s )    %s", fmt, args));
}

void DebugWarningName(const char* name, const char* fmt, ...)
{
  DEBUG_FORWARD(AddNamed(-1, name, false, DEBUG_MSG_WARNING, 0, "( %s )    %s", fmt, args));
}

void DebugInfo(const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  DebugAddString(-1, text, DEBUG_MSG_INFO, 0);
}

void DebugInfoFn(const char* fn, const char* fmt, ...)
{
  DEBUG_FORWARD(AddNamed(-1, fn, true, DEBUG_MSG_INFO, 0, "%s > %s", fmt, args));
}

bool DebugInfoTimed(double* next, double interval, const char* fmt, ...)
{
  const double now = ProgramTime();  // the internet worker logs through this
  // Tested before formatting, so a call that comes too early costs little. With an interval of 5,
  // a call at time 12 logs and sets *next to 17, and one at 14 does nothing. The next time counts
  // from now, so missed intervals are not made up for. *next is the caller's and is not covered by
  // the log's lock.
  if (!next || now < *next)
    return false;
  *next = now + interval;
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  DebugAddString(-1, text, DEBUG_MSG_INFO, 0);
  return true;
}

void DebugNote(_DebugNoteType note, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  DebugAddString(-1, text, DEBUG_MSG_NOTE, note);
}

void DebugNoteFn(_DebugNoteType note, const char* fn, const char* fmt, ...)
{
  DEBUG_FORWARD(AddNamed(-1, fn, true, DEBUG_MSG_NOTE, note, "%s > %s", fmt, args));
}

void DebugRaw(const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  DebugAddString(-1, text, DEBUG_MSG_RAW, 0);
}

void DebugGameError(int game, const char* fn, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char name[256];
  DebugMakeNameFromDecoratedName(fn, name, sizeof(name));
  char line[kFormatSize + 400];
  // For a game number that is not set up the prefix is empty, and the line begins with the
  // function's name.
  snprintf(line, sizeof(line), "%s%s > %s", DebugGetGamePrefix(game), name, text);
  DebugAddString(game, line, DEBUG_MSG_ERROR, 0);
}

void DebugGameInfoFn(int game, const char* fn, const char* fmt, ...)
{
  char name[256];
  DebugMakeNameFromDecoratedName(fn, name, sizeof(name));
  const char* prefix = DebugGetGamePrefix(game);
  // The name has at most 255 characters, so it takes a long game name to get here. The line is
  // then dropped whole, since the cut in DebugAddString would leave nothing of its text.
  if (strlen(prefix) + strlen(name) >= 508)
    return;
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char line[kFormatSize + 400];
  snprintf(line, sizeof(line), "%s%s > %s", prefix, name, text);
  DebugAddString(game, line, DEBUG_MSG_INFO, 0);
}

void DebugGameInfo(int game, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char line[kFormatSize + 300];
  snprintf(line, sizeof(line), "%s%s", DebugGetGamePrefix(game), text);
  DebugAddString(game, line, DEBUG_MSG_INFO, 0);
}

void DebugGameNote(_DebugNoteType note, int game, const char* fn, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char line[kFormatSize + 400];
  if (!fn)
    snprintf(line, sizeof(line), "%s%s", DebugGetGamePrefix(game), text);
  else
  {
    char name[256];
    DebugMakeNameFromDecoratedName(fn, name, sizeof(name));
    // Without a valid game the name and its ": " are both left out, so the line does not start
    // with a lone colon.
    if (ValidGame(game))
      snprintf(line, sizeof(line), "%s: %s > %s", DebugGetGameName(game), name, text);
    else
      snprintf(line, sizeof(line), "%s > %s", name, text);
  }
  DebugAddString(game, line, DEBUG_MSG_NOTE, note);
}

void DebugFatal(const char* name, const char* fmt, ...)
{
  // A program that is already ending drops the report, so callers must be ready for DebugFatal to
  // return.
  if (ProgramQuitting())
    return;
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char line[kFormatSize + 300];
  if (name && name[0])
    snprintf(line, sizeof(line), "( %s )     %s", name, text);
  else
    snprintf(line, sizeof(line), "%s", text);
  // Before the program object exists (during the start-up settings) a fatal condition still ends the
  // process: carrying on past it would run on broken state.
  DebugAddString(-1, line, DEBUG_MSG_EXIT, 0);
  // Reached when the exit hook has returned, or when DebugAddString dropped the line because a
  // fatal report was already in progress.
  if (!ProgramRunning())
    ProgramExit(-1);
}

void DebugAssert(bool cond, const char* fn, const char* fmt, ...)
{
  if (cond)
    return;
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  char name[256];
  DebugMakeNameFromDecoratedName(fn, name, sizeof(name));
  AssertFailed(0, name, text);
}

void DebugAssertName(bool cond, const char* name, const char* fmt, ...)
{
  if (cond)
    return;
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
  AssertFailed(1, name ? name : "", text);
}

void DebugErrorSilent(const char* name, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
}

void DebugInfoQuickAlt(const char* name, const char* fmt, ...)
{
  char text[kFormatSize];
  DEBUG_FORWARD(VFormat(text, fmt, args));
}

// ================================================================================================
// 5. Set-up and queries
// ================================================================================================

bool DebugSetLogFilename(const char* name, bool deleteExisting)
{
  // The lock must be recursive: DebugError below takes it again on this thread, and DebugInit
  // calls this function while holding it.
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  bool ok = true;
  if (!name || !name[0])
    snprintf(g_debug.logFileName, sizeof(g_debug.logFileName), "%s", kDefaultLogName);
  else if (strlen(name) >= size_t(kFileNameSize))
  {
    // The default name is put in place before the error is reported, so that the report itself has
    // a file to go to.
    snprintf(g_debug.logFileName, sizeof(g_debug.logFileName), "%s", kDefaultLogName);
    DebugError(ENG_FN, "Filename too long");
    ok = false;
  }
  else
  {
    snprintf(g_debug.logFileName, sizeof(g_debug.logFileName), "%s", name);
    g_debug.nameWasSet = 1;
  }
  // The flag is still set only if the main log has not been opened since the start or the last
  // clear. Once it has been, as by the error above, the file is kept and this run's lines with it.
  if (g_debug.recreate && deleteExisting)
    unlink(g_debug.logFileName);
  return ok;
}

bool DebugInit(const char* logFileName, bool deleteExisting, int numGames, bool perGameFiles)
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  // A second DebugInit starts over. The warning is logged while the old set-up still stands, so it
  // is not counted among the lines to be written again below.
  if (g_debug.setup)
  {
    DebugWarningFn(ENG_FN, "Already setup.");
    DebugShutdown();
  }
  DebugSetLogFilename(logFileName, deleteExisting);
  // A count outside 1 to DEBUG_MAX_GAMES means no games at all; it is not clamped to the nearest
  // limit.
  if (numGames < 1 || numGames > DEBUG_MAX_GAMES)
    numGames = 0;
  g_debug.numGames = numGames;
  g_debug.perGameFiles = perGameFiles ? 1 : 0;

  // "base_N.ext" beside the log file.
  char base[kFileNameSize];
  // "logs/run.txt" is split by ending the copy at the dot, offset 8, while ext points past the
  // same dot in the untouched original: game 0 gets "logs/run_0.txt". A dot before the last slash
  // belongs to a folder and does not count.
  snprintf(base, sizeof(base), "%s", g_debug.logFileName);
  const char* ext = "";
  char* dot = strrchr(base, '.');
  char* slash = strrchr(base, '/');
  if (dot && (!slash || dot > slash))
  {
    *dot = 0;
    ext = g_debug.logFileName + (dot - base) + 1;
  }
  for (int i = 0; i < numGames; ++i)
  {
    DebugGame& g = g_debug.games[i];
    g.recreate = 1;
    if (perGameFiles)
    {
      char fileName[kFileNameSize + 16];
      snprintf(fileName, sizeof(fileName), "%s_%d.%s", base, i, ext);
      g.fileName = DupString(fileName);
      if (!g.fileName)
        return false;
      if (deleteExisting && g.recreate)
        unlink(g.fileName);
    }
    char name[32];
    snprintf(name, sizeof(name), "Game %d", i);
    g.name = DupString(name);
    snprintf(name, sizeof(name), "Game %d: ", i);
    g.prefix = DupString(name);
    if (!g.name || !g.prefix)
      return false;
    g.prefixLength = int(strlen(g.prefix));
  }
  g_debug.setup = 1;
  // What was said before the log had its place (the settings file is read first) opens the new log.
  for (int i = std::max(0, g_debug.count - g_debug.linesBeforeSetup); i < g_debug.count; ++i)
    AppendMessageToFile(i, g_debug.timePrefix && g_debug.messages[i].code != DEBUG_MSG_RAW);
  // These lines have now been written to the chosen log; the count starts again so that a later
  // DebugInit does not repeat them.
  g_debug.linesBeforeSetup = 0;
  return true;
}

bool DebugSetGameName(int game, const char* name)
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  if (!ValidGame(game))
  {
    DebugError("DebugSetGameName", "Bad game num %d (%d).", game, g_debug.numGames);
    return false;
  }
  char def[32];
  if (!name)
  {
    snprintf(def, sizeof(def), "Game %d", game);
    name = def;
  }
  DebugGame& g = g_debug.games[game];
  // Pointers handed out earlier by DebugGetGameName or DebugGetGamePrefix for this game are no
  // longer valid from here on.
  free(g.name);
  free(g.prefix);
  g.name = DupString(name);
  // Two characters for ": " and one for the terminator: "Ann" needs 6 bytes, and its prefix "Ann:
  // " has length 5.
  size_t n = strlen(name) + 3;
  g.prefix = static_cast<char*>(malloc(n));
  if (!g.name || !g.prefix)
    return false;
  snprintf(g.prefix, n, "%s: ", name);
  g.prefixLength = int(n - 1);
  return true;
}

// This getter and the next give "" and not null for an unknown game, so the reporters can pass the
// result straight to strlen or "%s".
const char* DebugGetGameName(int game) { return ValidGame(game) && g_debug.games[game].name ? g_debug.games[game].name : ""; }
const char* DebugGetGamePrefix(int game) { return ValidGame(game) && g_debug.games[game].prefix ? g_debug.games[game].prefix : ""; }
int DebugGetGamePrefixLength(int game) { return ValidGame(game) ? g_debug.games[game].prefixLength : 0; }

// Logging goes on afterwards: the stored lines, the main log's name and its recreate flag are
// kept. Lines said from now on go to the main log and count as said before set-up, so the next
// DebugInit writes them again.
void DebugShutdown()
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  if (!g_debug.setup)
    return;
  FreeGames();
  g_debug.numGames = 0;
  g_debug.perGameFiles = 0;
  g_debug.setup = 0;
}

bool DebugIsSetup() { return g_debug.setup != 0; }

// No file is touched here; each is emptied when its next line is written. linesBeforeSetup counts
// entries of the table, so it has to go to zero together with count.
void DebugClearLog()
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  g_debug.count = 0;
  g_debug.linesBeforeSetup = 0;
  g_debug.recreate = 1;
  for (DebugGame& g : g_debug.games)
    g.recreate = 1;
}

const char* DebugGetLogFilename() { return g_debug.logFileName; }
// The kept lines are read under the log's lock: other threads (a lobby thread ending, a server's
// workers) add lines while a reader walks them.
int DebugGetNumMessages()
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  return g_debug.count;
}

// The pointer leads into the table itself and the lock is released on return. Trimming moves the
// entries, so the same index or pointer may later show another line.
const char* DebugGetMessageText(int index)
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  if (index < 0 || index >= g_debug.count)
    return nullptr;
  return g_debug.messages[index].text;
}

int DebugGetMessageCode(int index)
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  // No message code is negative, so -1 cannot be mistaken for one.
  if (index < 0 || index >= g_debug.count)
    return -1;
  return g_debug.messages[index].code;
}

// The program's hooks stay installed, and no file is removed; with recreate set, the next line
// starts the default log afresh.
void DebugResetForTests()
{
  std::lock_guard<std::recursive_mutex> lock(g_debugLock);
  FreeGames();
  g_debug.count = 0;
  g_debug.linesBeforeSetup = 0;
  g_debug.numGames = 0;
  g_debug.perGameFiles = 0;
  g_debug.setup = 0;
  g_debug.inWrite = 0;
  g_debug.fatalInProgress = 0;
  g_debug.assertInProgress[0] = g_debug.assertInProgress[1] = 0;
  g_debug.recreate = 1;
  g_debug.nameWasSet = 0;
  snprintf(g_debug.logFileName, sizeof(g_debug.logFileName), "%s", kDefaultLogName);
}
