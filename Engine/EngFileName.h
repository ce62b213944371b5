// EngFileName.h - the pieces of a file name: its extension, its base name, the name at the end of a path.
//
// Every function checks its arguments, reports misuse through the log and returns a neutral value.
// Narrow text is Windows-1252.
#pragma once

// ---- File names ---------------------------------------------------------------------------------
// The text after the last "." when that dot is neither the first nor the last character; else null.
const char* EngMiscGetExtensionFromFilename(const char* name);
// The text before that dot in a new block (free with EngFree); null on the same failures.
char* EngMiscGetBasenameFromFilename(const char* name);
// The text after the last "/" or "\" (a separator at the very end is passed over); the separator's
// index and the path's length are returned through the pointers (each may be null). Null on failure,
// logged only with report.
const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* separatorIndex, int* length,
                                                       char report);
