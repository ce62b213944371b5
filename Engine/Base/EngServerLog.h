// EngServerLog.h - the servers' log lines: the web service, the lobby server, the facilitator and
// zorvik-server write every line through here.
//
// A line is "YYYY-MM-DD HH:MM:SS <who><text>" in UTC, written whole with one call and flushed, so lines
// of several threads never mix and a line is in the journal before the process can die. Every control
// byte of the text is escaped (a line feed as "\n", others as "\xNN", the C1 controls of UTF-8 as
// "\u0080".."\u009f"), and so is a backslash ("\\"): names, paths and other text a client sent can neither
// forge a line nor move a terminal's cursor, and an escaped line reads back unambiguously.
#pragma once

#include "EngDebug.h"  // ENG_PRINTF

#include <cstdarg>
#include <cstdio>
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
