// FuzzStandIns.cpp - the log for the fuzz targets built on the engine's own file, text, JSON, sound
// and encryption code: each message is formatted (so a bad format argument shows under the
// sanitizers) and dropped (shown with ZORVIK_FUZZ_LOG). Fatal errors and failed assertions stop the run as a crash would.
// Also the engine's clock, which stands still.
#include "EngDebug.h"
#include "EngMain.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
// ZORVIK_FUZZ_LOG set: the messages go to the error output (to see why a crashing input went where
// it did).
void Format(const char* fmt, va_list args)
{
  char text[2048];
  vsnprintf(text, sizeof text, fmt, args);
  static const bool show = getenv("ZORVIK_FUZZ_LOG") != nullptr;
  if (show)
    fprintf(stderr, "log: %s\n", text);
}
}  // namespace

// The clock stands still; it lives here, in the library of EngBlend.cpp that reads it, so any linker finds it.
double EngMainTime = 0.0;
float EngMainFrameTime = 1.0f / 60.0f;

#define FUZZ_DROP(fmt)   \
  va_list args;          \
  va_start(args, fmt);   \
  Format(fmt, args);     \
  va_end(args)

void DebugError(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugErrorCode(const char*, EngUInt32) {}
bool DebugCheck(bool cond, const char*, const char* fmt, ...)
{
  if (!cond)
  {
    FUZZ_DROP(fmt);
  }
  return cond;
}
void DebugWarningFn(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugWarningName(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugInfo(const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugInfoFn(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
bool DebugInfoTimed(double*, double, const char* fmt, ...)
{
  FUZZ_DROP(fmt);
  return false;
}
void DebugGameInfoFn(int, const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugNote(_DebugNoteType, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugNoteFn(_DebugNoteType, const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugRaw(const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugErrorSilent(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugInfoQuickAlt(const char*, const char* fmt, ...) { FUZZ_DROP(fmt); }
void DebugFatal(const char*, const char* fmt, ...)
{
  FUZZ_DROP(fmt);
  abort();
}
void DebugAssert(bool cond, const char*, const char* fmt, ...)
{
  if (!cond)
  {
    FUZZ_DROP(fmt);
    abort();
  }
}
void DebugAssertName(bool cond, const char*, const char* fmt, ...)
{
  if (!cond)
  {
    FUZZ_DROP(fmt);
    abort();
  }
}

const char* DebugGetErrorString(EngUInt32) { return "error"; }

const char* DebugMakeNameFromDecoratedName(const char* decorated, char* out, int size)
{
  snprintf(out, size_t(size), "%s", decorated ? decorated : "");
  return out;
}
