// EngMemory.h - allocation tagged with its caller, and bounded string helpers.
//
// Every block allocated outside `new` comes from EngMalloc and goes back through EngFree. The caller's
// text ("Class::Method" or ENG_FN) names the owner when an allocation fails. Misuse is reported through
// the log and answered with null or nothing, never with a crash.
#pragma once

#include "EngTypes.h"

void* EngMalloc(unsigned size, const char* caller, char zeroFill);
// complain: a null pointer is reported ("EngFree: Zero size") instead of ignored.
void EngFree(void* block, char complain, const char* caller);
// On failure the old block is untouched and null is returned.
void* EngRealloc(void* block, unsigned size, const char* caller);
// A copy owned by the caller (free with EngFree). Null for a null text; an empty text gives null when
// complain is set (NVAL), else an empty copy.
char* EngMallocStringFromString(const char* text, char complain, const char* caller);
void EngCopyMemory(void* dest, const void* src, unsigned size);
void EngZeroMemory(void* dest, unsigned size);
// Copies at most size - 1 characters, zero-fills the rest of the size bytes, always terminates.
char* EngSafeStrcpy(char* dest, const char* src, unsigned size);
// Substring search; with wholeWord the match must end at a word end (only its end is tested).
const char* EngStrStr(const char* text, const char* search, char wholeWord);
char* EngStrStr(char* text, const char* search, char wholeWord);
const char* EngStrIStr(const char* text, const char* search, char wholeWord);
char* EngStrIStr(char* text, const char* search, char wholeWord);
// NUL, tab, line feed, carriage return, blank.
bool EngIsWordEnd(char c);
// The four characters of a code, highest byte first, in one static buffer overwritten by each call.
const char* EngIDToString(EngUInt32 id);
const char* EngStringOrNone(const char* text);
void EngSetColourRGBA(_ColourRGBA* colour, float red, float green, float blue, float alpha);
