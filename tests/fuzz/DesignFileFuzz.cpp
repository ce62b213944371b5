// DesignFileFuzz.cpp - libFuzzer target for the design-file reader: any text read as a table set or a
// bat set leaves every text field terminated and every value the sanitiser allows, and the file written
// from it reads back to the same file (a second save changes nothing). Built with clang only (see
// README.md); the engine services the reader calls are replaced by stand-ins at the end of this file.
#include "BatSet.h"
#include "DesignFiles.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "TableSet.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

template <size_t N>
void CheckTerminated(const char (&text)[N])
{
  Check(memchr(text, 0, N) != nullptr);
}

void CheckRegion(const _TableRegion& r)
{
  CheckTerminated(r.ImageTexture);
  CheckTerminated(r.ImageFile);
  CheckTerminated(r.LogoTexture);
  CheckTerminated(r.LogoFile);
  Check(r.GradType <= 10 && r.ImageType <= 2 && r.LogoType <= 2 && r.LinesCentre <= 3 && r.LinesInnerBlur <= 2);
  for (float f : {r.MainCol[0], r.GradStrength, r.LinesThickness, r.LogoDim[0], r.LogoDim[3], r.ImageTrans})
    Check(std::isfinite(f) && f >= 0 && f <= 1);
}

template <class Set, class Build, class Sanitise>
void RoundTrip(std::string_view text, int maxLine, Build build, Sanitise sanitise)
{
  static Set set, again;
  memset(&set, 0, sizeof set);
  DesignReadKeys(text, build(&set), maxLine, "fuzz");
  sanitise(&set);
  const std::string first = DesignWriteKeys(build(&set));
  memset(&again, 0, sizeof again);
  DesignReadKeys(first, build(&again), maxLine, "fuzz again");
  sanitise(&again);
  Check(DesignWriteKeys(build(&again)) == first);
  if constexpr (std::is_same_v<Set, _TableSet>)
  {
    CheckTerminated(set.Name);
    CheckRegion(set.Design.Top);
    CheckRegion(set.Design.Sides);
    Check(set.Design.BlendType <= 5);
  }
  else
  {
    CheckTerminated(set.Name);
    Check(std::isfinite(set.Design.Rotation));
    for (const _BatPart& p : set.Parts)
    {
      CheckTerminated(p.ImageFile);
      CheckTerminated(p.LogoFile);
      Check(p.GradType <= 10 && p.ImageTransPart <= 2 && std::isfinite(p.Trans));
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<_TableSet>(text, 1043, TablesBuildSetKeys, TablesSanitiseSet);
  RoundTrip<_BatSet>(text, 1044, BatsBuildSetKeys, BatsSanitiseSet);
  return 0;
}

// ---- Stand-ins for the engine services the reader uses ---------------------------------------------
// The log: each message is formatted (so a bad format argument shows) and dropped.
void DebugError(const char* fn, const char* fmt, ...)
{
  char text[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  (void)fn;
}

// Files are never touched here: the fuzzer hands bytes to DesignReadKeys.
bool EngFileSaveAtomically(const char*, const void*, unsigned, unsigned) { return false; }
EngFile::EngFile() {}
EngFile::~EngFile() {}
bool EngFile::OpenForReading(const char*, char, char) { return false; }
unsigned EngFile::GetSize() { return 0; }
bool EngFile::Read(void*, unsigned, char) { return false; }
