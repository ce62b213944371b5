// EngServerLog.h - the servers' log lines: the web service, the lobby server, the facilitator and
// zorvik-server write every line through here.
//
// A line is "YYYY-MM-DD HH:MM:SS <who><text>" in UTC, written whole with one call and flushed, so lines
// of several threads never mix and a line is in the journal before the process can die. Every control
// byte of the text is escaped (a line feed as "\n", others as "\xNN", the C1 controls of UTF-8 as
// "\u0080".."\u009f"), and so is a backslash ("\\"): names, paths and other text a client sent can neither
// forge a line nor move a terminal's cursor, and an escaped line reads back unambiguously.
//
// A busy day stays readable: ServerLog and ServerLogV write the first 20 lines of each format (each place
// in the code) in a minute, then count the rest and write one line of how many were held back, at the
// first line after the minute or at ServerLogFlush. ServerLogText, for text that is ready, is not held
// back: its callers summarise their own lines. ServerLogTally turns one line an event (a request answered)
// into one line a minute of counts by kind.
#pragma once

#include "EngDebug.h"  // ENG_PRINTF

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The line to out (stdout or stderr); who is the server's prefix ("Lobby> ", "ZorvikWebService: ").
void ServerLog(FILE* out, const char* who, const char* format, ...) ENG_PRINTF(3, 4);
// The same with the arguments of a caller's own printf-like function.
void ServerLogV(FILE* out, const char* who, const char* format, va_list args);
// The same for a text that is ready.
void ServerLogText(FILE* out, const char* who, std::string_view text);
// text with its control bytes escaped as ServerLog writes them.
std::string ServerLogEscape(std::string_view text);
// Writes the counts of the lines held back so far (at a stop, so that none is lost).
void ServerLogFlush();

// Events counted by kind and written as one line a minute: "<title>: <total> (<kind> <count>, ...)". The
// kinds are the caller's few fixed names (never text a client chose, which would grow the counts). Safe
// from several threads.
class ServerLogTally
{
public:
  ServerLogTally(FILE* out, const char* who, std::string title);
  // Counts one event; writes the line when a minute has passed since the last.
  void Count(const std::string& kind);
  // Writes the line of what is counted now (at a stop).
  void Flush();

private:
  void WriteLocked();
  FILE* m_out;
  const char* m_who;
  std::string m_title;
  std::mutex m_lock;
  std::map<std::string, long> m_counts;
  std::time_t m_start;
};
