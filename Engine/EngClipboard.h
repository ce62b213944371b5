// EngClipboard.h - copying text to and pasting text from the system clipboard (the text edit button).
//
// The engine's narrow text (Windows-1252) is converted to and from the clipboard's UTF-8; a character
// with no narrow form is pasted as "?". Both need the main window. Main thread only.
#pragma once

// False for a null (logged) or empty text, or when the clipboard cannot be written.
bool VariousCopyClipboardFromString(const char* text);
// The clipboard's text cut to size - 1 characters, terminated. False when there is no text.
bool VariousPasteClipboardToString(char* buffer, int size);

// ---- Back end (EngClipboard_PC.cpp) ---------------------------------------------------------------
bool EngClipboardSetUtf8_PC(const char* utf8);
// False when the clipboard holds no text; *ownedUtf8 is a heap copy (free with EngFree).
bool EngClipboardGetUtf8_PC(char** ownedUtf8);
