// EngDirList.h - DirList: the listing of one directory, with a filter callback.
//
// Names are handed out in the engine's narrow text (Windows-1252), sorted without regard to case (as
// the game's Windows file system listed them), files and folders alike; "." never, ".." only when
// asked for. A name on disk that has no Windows-1252 form is left out (it could not be opened again).
//
// Life: closed -> OpenDir -> opened -> PrepareToGetFilenamesInDir -> listing (GetNextFilenameInDir
// until it gives an empty text) -> CleanupAfterGettingFilenamesInDir -> opened -> CloseDir -> closed.
#pragma once

#include <string>
#include <vector>

// Accepts (true) or skips (false) a name; index counts the names handed out so far in this listing.
typedef char (*DirListFilterCallback)(int index, const char* name, const char* directory, void* userData);

class DirList
{
public:
  DirList();
  ~DirList();
  DirList(const DirList&) = delete;
  DirList& operator=(const DirList&) = delete;

  // The directory must exist ("Directory does not exist [%s]" only with report). filter may be null.
  bool OpenDir(const char* directory, DirListFilterCallback filter, void* userData, char report);
  // Starts a listing of the opened directory.
  bool PrepareToGetFilenamesInDir();
  // The next accepted name (without its folder); an empty text at the end. Valid until the next call.
  const char* GetNextFilenameInDir();
  // The directory joined with name (owned by the list, valid until the next call); "" (logged) when
  // the joined path would be longer than the list's buffer: a cut path could name another file.
  const char* GetFilenameWithPath(const char* name);
  // Ends the listing; the directory stays opened.
  void CleanupAfterGettingFilenamesInDir();
  void CloseDir();
  void SetIncludeParentDir(char flag) { includeParent = flag ? 1 : 0; }
  // With exact names, names are handed out as they are on disk (UTF-8 bytes, none left out) and
  // GetFilenameWithPath gives an exact path (EngFileExactPath): for code that acts on the listed entry.
  void SetExactNames(char flag) { exactNames = flag ? 1 : 0; }

private:
  bool AllocBuffers(int pathLength);
  void FreeBuffers();

  std::string directory;       // as given (narrow text)
  std::string currentName;
  std::string pathWithName;
  void* userData = nullptr;
  char state = 0;              // 0 closed, 1 opened, 2 listing
  int bufferSize = 0;          // path length + 512: the longest joined path handed out
  int count = 0;               // names handed out in this listing
  std::vector<std::string> entries;  // the sorted listing being handed out
  size_t nextEntry = 0;
  char includeParent = 0;
  char exactNames = 0;
  DirListFilterCallback filter = nullptr;
};
