// EngDirList.cpp - directory listings on POSIX readdir, sorted.
#include "EngDirList.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngFile.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace
{
// Lists one directory in a fixed, case-blind order and hands the names out one at a time through
// an optional filter. Preparing reads and sorts the whole folder in memory, so files that come or
// go during the walk do not change it. The state field enforces the order of calls, and joined
// paths are available whether or not a listing is running.
unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 32) : c; }

// Byte order of the upper-cased names, then of the names themselves, so equal-looking names keep a
// fixed order.
bool NameLess(const std::string& a, const std::string& b)
{
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
  {
    // Only a to z are folded, so an accented letter keeps its own byte; the unsigned type sorts
    // bytes above 127 after ASCII.
    unsigned char x = UpperAscii((unsigned char)a[i]), y = UpperAscii((unsigned char)b[i]);
    if (x != y)
      return x < y;
  }
  if (a.size() != b.size())
    return a.size() < b.size();
  // Reached when the names differ at most in ASCII case: "File" comes before "file".
  return a < b;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

DirList::DirList() = default;

DirList::~DirList() { FreeBuffers(); }

bool DirList::AllocBuffers(int pathLength)
{
  FreeBuffers();
  if (pathLength <= 0)
  {
    DebugError(ENG_FN, "Invalid path len");
    return false;
  }
  bufferSize = pathLength + 512;
  return true;
}

void DirList::FreeBuffers()
{
  directory.clear();
  currentName.clear();
  pathWithName.clear();
  entries.clear();
  nextEntry = 0;
  bufferSize = 0;
}

bool DirList::OpenDir(const char* dir, DirListFilterCallback filterCB, void* data, char report)
{
  // Closed until every check has passed, so a failed OpenDir also ends whatever was open before.
  state = 0;
  if (!dir || !dir[0])
  {
    DebugError(ENG_FN, "Invalid Path Passed In");
    return false;
  }
  // This clears the list's own strings, so dir must not be a text the same list handed out.
  if (!AllocBuffers(int(strlen(dir))))
    return false;
  if (!EngFileDirectoryExists(dir))
  {
    if (report)
      DebugError(ENG_FN, "Directory does not exist [%s]", dir);
    FreeBuffers();
    return false;
  }
  directory = dir;
  filter = filterCB;
  userData = data;
  count = 0;
  state = 1;
  return true;
}

bool DirList::PrepareToGetFilenamesInDir()
{
  if (state == 0 || bufferSize == 0)
  {
    DebugError(ENG_FN, "Directory not opened - call DirList::OpenDir() first.");
    return false;
  }
  if (state == 2)
  {
    DebugError(ENG_FN, "Error - get filenames in progress");
    return false;
  }
  count = 0;
  entries.clear();
  nextEntry = 0;
  std::string native = EngFileNativePath(directory.c_str());
  if (DIR* d = opendir(native.c_str()))
  {
    while (dirent* e = readdir(d))
    {
      bool lossy = false;
      std::string name = exactNames ? std::string(e->d_name) : EngCharsetUtf8ToCp1252(e->d_name, '?', &lossy);
      // An empty name is dropped because callers would take it for the end of the listing.
      if (!lossy && !name.empty())
        entries.push_back(std::move(name));
    }
    closedir(d);
  }
  std::sort(entries.begin(), entries.end(), NameLess);
  state = 2;
  return true;
}

const char* DirList::GetNextFilenameInDir()
{
  if (state != 2)
  {
    DebugError(ENG_FN, "Call DirList::PrepareToGetFilenamesInDir() first.");
    return "";
  }
  while (nextEntry < entries.size())
  {
    const std::string& name = entries[nextEntry++];
    if (name == "." || (name == ".." && !includeParent))
      continue;
    // count rises only for accepted names: if the first is refused, the second is also offered
    // with index 0.
    if (filter && !filter(count, name.c_str(), directory.c_str(), userData))
      continue;
    currentName = name;
    count++;
    return currentName.c_str();
  }
  return "";
}

const char* DirList::GetFilenameWithPath(const char* name)
{
  if (state == 0 || bufferSize == 0)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return "";
  }
  if (!name || !name[0])
  {
    DebugError(ENG_FN, "No filename");
    return "";
  }
  // "\" or a folder that already ends in a separator joins without another one.
  pathWithName = directory;
  // back() needs a non-empty string, which holds because OpenDir refuses an empty path.
  if (!IsSeparator(directory.back()))
    pathWithName += '/';
  pathWithName += name;
  // The limit leaves room for an ending zero: a 20-character folder gives 532, so 531 characters
  // still pass.
  if (pathWithName.size() >= size_t(bufferSize))
  {
    DebugError(ENG_FN, "Path too long <%s>", name);
    pathWithName.clear();
    return "";
  }
  // Only the folder goes through EngFileNativePath; the name, with any joining slash, is appended
  // with the bytes it has on disk.
  if (exactNames)
    pathWithName = EngFileExactPath(EngFileNativePath(directory.c_str()) + pathWithName.substr(directory.size()));
  return pathWithName.c_str();
}

void DirList::CleanupAfterGettingFilenamesInDir()
{
  if (state != 2)
  {
    DebugError(ENG_FN, "Not getting files in dir");
    return;
  }
  entries.clear();
  nextEntry = 0;
  // Back to opened, which lets PrepareToGetFilenamesInDir run again with the same folder and
  // filter.
  state = 1;
}

void DirList::CloseDir()
{
  FreeBuffers();
  state = 0;
}
