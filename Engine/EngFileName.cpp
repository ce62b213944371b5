// EngFileName.cpp - the pieces of a file name: extension, base name, name in a path (see EngFileName.h).
#include "EngFileName.h"

#include "EngDebug.h"
#include "EngText.h"

#include <cstring>

// The dot that starts an extension: the last one, neither first nor last character.
static const char* ExtensionDot(const char* name, const char* fn)
{
  if (!name || !name[0])
  {
    DebugError(fn, "No filename.");
    return nullptr;
  }
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name || dot[1] == 0)
  {
    DebugError(fn, "No extension in [%s].", name);
    return nullptr;
  }
  return dot;
}

// The result points into name itself, so it lives only as long as that text; "a.tar.gz" gives
// "gz".
const char* EngMiscGetExtensionFromFilename(const char* name)
{
  const char* dot = ExtensionDot(name, ENG_FN);
  return dot ? dot + 1 : nullptr;
}

// The length dot - name leaves out the dot: "a.tar.gz" passes 5 characters, "a.tar".
char* EngMiscGetBasenameFromFilename(const char* name)
{
  const char* dot = ExtensionDot(name, ENG_FN);
  if (!dot)
    return nullptr;
  return EngMiscNewTextBlock(name, size_t(dot - name), "EngMiscGetBasenameFromFilename");
}

const char* EngMiscGetFilenameInPathWithFilenameString(const char* path, int* separatorIndex, int* length,
                                                       char report)
{
  // Both outputs are set before the checks, so a failed call still leaves -1 as the index.
  if (separatorIndex)
    *separatorIndex = -1;
  if (length)
    *length = 0;
  if (!path || !path[0])
  {
    if (report)
      DebugError(ENG_FN, "No path");
    return nullptr;
  }
  int len = int(strlen(path));
  if (length)
    *length = len;
  if (len < 2)
  {
    if (report)
      DebugError(ENG_FN, "Path too small");
    return nullptr;
  }
  // Starting at len - 2 skips a trailing separator, so the returned name has at least one
  // character: "a/b/" gives index 1 and "b/".
  for (int i = len - 2; i >= 0; --i)
  {
    if (path[i] == '/' || path[i] == '\\')
    {
      if (separatorIndex)
        *separatorIndex = i;
      return path + i + 1;
    }
  }
  // A bare file name without a separator ends here as a failure, with *length already holding its
  // full length.
  if (report)
    DebugError(ENG_FN, "No path/filename found");
  return nullptr;
}
