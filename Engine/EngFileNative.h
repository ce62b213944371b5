// EngFileNative.h - what the path layer (EngFilePaths.cpp) and the file object (EngFile.cpp) both ask
// of a native path. Private to the engine's file code.
#pragma once

#include <string>
#include <sys/stat.h>

// Whether something (a dangling link too) is at path.
inline bool EngFileNativeExists(const std::string& path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Whether path is a folder, or a link to one.
inline bool EngFileNativeIsFolder(const std::string& path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
