// EngText.h - text checks and pieces: line reading of a text block, number and text checks, upper-casing,
// marker searches, URL encoding.
//
// Every function checks its arguments, reports misuse through the log and returns a neutral value.
// Narrow text is Windows-1252.
#pragma once

#include <cstddef>

// A text block read line by line; position is the index of the next unread character.
struct _EngMiscGetLineFromDataInfo
{
  const char* data;
  int position;
};

// ---- Text ---------------------------------------------------------------------------------------
// The first len characters of text in a new block (free with EngFree); null when memory fails.
char* EngMiscNewTextBlock(const char* text, size_t len, const char* tag);
// Copies the next line (without its line feed; a carriage return before it stays) into buffer, always
// terminated; a line longer than the buffer is cut, the position still moves past its line feed.
// 1: a line; 2: a line that ended the data; 0: nothing more (or bad arguments).
char EngMiscGetLineFromData(_EngMiscGetLineFromDataInfo* info, char* buffer, unsigned size);
// An optional leading "-" and digits only, within the range of long.
bool EngMiscGetLongFromString(const char* text, long* value);
bool EngMiscIsStringANumber(const char* text, char allowMinus);
// Non-empty; ASCII letters and digits, plus blank, ".", "," and "-" where allowed.
bool EngMiscIsStringValid(const char* text, char blank, char dot, char comma, char minus);
// One "@" with text before it and a "." after it; no blanks, control or non-ASCII characters; shorter
// than maximum when maximum is above 0.
bool EngMiscIsEmailAddressValid(const char* text, int maximum);
// In place: a..z and the accented lower-case letters of Windows-1252 become upper case.
void EngMiscMakeStringUpperCase(char* text);
// Removes the carriage returns and line feeds at the end; false for a null or empty text.
bool EngMiscRemoveTrailingNewLines(char* text);
// The first occurrence of search in text (with after set: the character after the occurrence).
const char* EngMiscMatchStringInString(const char* text, const char* search, char after);
// The text between the first start marker and the next end marker, in a new block (free with EngFree).
char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end);
// A new block (free with EngFree): letters, digits and "-._~" kept, every other byte "%xx" (lower case).
char* EngMiscURLEncode(const char* text);
char EngMiscHexDigit(int value);
