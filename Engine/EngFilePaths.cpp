// EngFilePaths.cpp - the path layer of the file code (EngFile.h): a game path to the native one,
// letters' case resolved on a case-sensitive file system, exact paths, and the checks of names and
// relative paths that come from outside.
#include "EngFile.h"

#include "EngCharset.h"
#include "EngFileNative.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>

// ================================================================================================
// The path layer
// ================================================================================================

namespace
{
// The entry of folder whose name equals name without regard to ASCII case; the lowest in byte order
// when several do, so the answer does not depend on the order of the folder on disk.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name, std::string* found)
{
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return false;
  bool any = false;
  while (dirent* e = readdir(dir))
  {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && (!any || strcmp(e->d_name, found->c_str()) < 0))
    {
      *found = e->d_name;
      any = true;
    }
  }
  closedir(dir);
  return any;
}

bool IsAscii(const std::string& s)
{
  return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// One part of a path as it is on disk: as given; else (for non-ASCII text) its UTF-8 form; else the
// entry that matches either without regard to case. A part found in none of these ways is named as
// given when that is UTF-8 already, else in UTF-8. *found tells whether it exists.
std::string ResolvePart(const std::string& folder, const std::string& part, bool* found)
{
  *found = true;
  if (part == "." || part == ".." || EngFileNativeExists(folder + part))
    return part;
  const bool ascii = IsAscii(part);
  const std::string utf8 = ascii ? part : EngCharsetCp1252ToUtf8(part);
  if (!ascii && EngFileNativeExists(folder + utf8))
    return utf8;
  std::string match;
  if (FindEntryIgnoringCase(folder, part, &match) || (!ascii && FindEntryIgnoringCase(folder, utf8, &match)))
    return match;
  *found = false;
  return (ascii || EngCharsetIsNonAsciiUtf8(part)) ? part : utf8;
}

// Narrow paths hold Windows-1252 names, while folders from the system (the user's home) arrive in
// UTF-8: each part is taken as it is on disk whichever form it came in.
std::string ResolvePath(const std::string& path)
{
  std::string resolved;
  size_t pos = 0;
  if (!path.empty() && path[0] == '/')
  {
    resolved = "/";
    pos = 1;
  }
  bool found = true;
  while (pos <= path.size())
  {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos)
      slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    if (!part.empty())
    {
      if (found)
        resolved += ResolvePart(resolved, part, &found);
      else
        resolved += (IsAscii(part) || EngCharsetIsNonAsciiUtf8(part)) ? part : EngCharsetCp1252ToUtf8(part);
    }
    if (slash < path.size())
      resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}
}  // namespace

std::string EngFileExactPath(const std::string& nativePath)
{
  if (nativePath.empty() || nativePath[0] == ENG_FILE_EXACT_MARK)
    return nativePath;
  return ENG_FILE_EXACT_MARK + nativePath;
}

std::string EngFileNativePath(const char* path)
{
  if (!path || !path[0])
    return std::string();
  if (path[0] == ENG_FILE_EXACT_MARK)
    return path + 1;
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (EngFileNativeExists(p))
    return p;
  return ResolvePath(p);
}

bool EngFileIsNameSafe(const char* name)
{
  if (!name || !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
    return false;
  for (const char* p = name; *p; ++p)
  {
    unsigned char c = (unsigned char)*p;
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':')
      return false;
  }
  return true;
}

bool EngFileIsRelativePathSafe(const char* path)
{
  if (!path || !path[0] || path[0] == '/' || path[0] == '\\')
    return false;
  const char* part = path;
  for (const char* p = path;; ++p)
  {
    const unsigned char c = (unsigned char)*p;
    if (c == 0 || c == '/' || c == '\\')
    {
      if (p - part == 2 && part[0] == '.' && part[1] == '.')
        return false;
      if (c == 0)
        return true;
      part = p + 1;
    }
    else if (c < 32 || c == 127 || c == ':')
      return false;
  }
}
