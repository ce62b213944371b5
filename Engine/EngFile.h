// EngFile.h - the engine's file object and whole-file helpers; the one file layer of the game.
//
// Paths: every path given here is in the engine's narrow text with "\" or "/" between folders (the game
// builds "Data\Main\..." as Windows did). The layer turns "\" into "/", converts the name to UTF-8, and
// when the path does not exist as named looks each part up without regard to case, as the game's
// Windows file names expect. EngFileNativePath gives that path for code that must call the system.
//
// Saving: files the player keeps are written by EngFileSaveAtomically (or EngFile::OpenForSaving +
// EngFile::FinishSaving): the bytes go to a temporary file in the same folder, are flushed to the disk
// and the temporary is renamed over the old file, so a crash or a full disk never leaves a half-written
// file. EngFileOpenWriteAndClose and EngFileCopyFile save this way too.
//
// Failures are logged under the operation's name and returned as false, 0 or null.
#pragma once

#include <cstdio>
#include <string>

// Modes of saved files: the player's profile and online account (e-mail, session) only for the player;
// everything else readable by all, as a new file would be.
constexpr unsigned ENG_FILE_MODE_SHARED = 0644;
constexpr unsigned ENG_FILE_MODE_PRIVATE = 0600;

class EngFile
{
public:
  EngFile();
  // Opens at once: with write through OpenForWriting, else through OpenForReading with report.
  EngFile(const char* path, char write, char text);
  ~EngFile();
  EngFile(const EngFile&) = delete;
  EngFile& operator=(const EngFile&) = delete;

  // An open file is closed first (logged). text: text mode (no newline translation on this platform).
  bool OpenForReading(const char* path, char text, char report);
  bool OpenForReading(const char* path, char text) { return OpenForReading(path, text, 0); }
  // Creates or empties the file ("Could not create file <%s>" on failure).
  bool CreateForWriting(const char* path, char text);
  // As CreateForWriting, but a failure leaves no log line.
  bool OpenForWriting(const char* path, char text);
  bool OpenForAppending(const char* path, char text);
  // Writes go to a temporary file beside path; FinishSaving puts it in place. Closing without
  // FinishSaving (or after a failed write) throws the temporary away and leaves the old file as it was.
  // The saved file gets exactly mode (ENG_FILE_MODE_*), whatever the old file had. A path where
  // something is that cannot be read (no permission, a folder) is never saved over: what is there may
  // be the player's only copy.
  bool OpenForSaving(const char* path, char text, unsigned mode = ENG_FILE_MODE_SHARED);
  // Flushes to the disk and renames the temporary over the target; closes the file. True only when the
  // complete file is in place.
  bool FinishSaving();
  // Harmless on a closed file.
  void Close();

  bool IsOpen() const { return open != 0; }
  // Exactly size bytes; a count of 0 is reported only with report.
  bool Read(void* buffer, unsigned size, char report);
  // One line as fgets reads it: at most size - 1 characters, the newline kept, terminated.
  bool ReadLine(char* buffer, unsigned size);
  bool Write(const void* data, unsigned size);
  // Writes and returns the count the stream accepted, unchecked.
  unsigned FWrite(const void* data, unsigned size);
  // Formatted text, cut to 2057 characters. An empty result writes nothing and succeeds.
  bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The length in bytes; the position is kept.
  unsigned GetSize();
  bool MoveToEnd();
  bool Rewind();
  // The stream, for readers that need the C library directly (null when closed).
  FILE* GetStream() const { return stream; }

private:
  bool PrepareOpen(const char* fn, const char* path);
  bool OpenStream(const char* path, const char* mode, bool forReading, char text);
  void DiscardSave();

  char open = 0;
  char forReading = 0;
  char textMode = 0;
  FILE* stream = nullptr;
  char writeFailed = 0;     // a write of a saving file failed: FinishSaving refuses
  std::string savePath;     // the target of OpenForSaving (native), empty otherwise
  std::string tempPath;     // its temporary file
};

// ---- Paths -----------------------------------------------------------------------------------------
// The path as the file system names it (see the top of this file). Never fails: a part that cannot be
// found is kept as named.
std::string EngFileNativePath(const char* path);
// An exact path: the path as the system names it (UTF-8 bytes, "/" between folders), marked so that
// this layer takes it unchanged, with no "\" conversion, no character conversion and no search without
// case. A name read from a listing is handed on this way, so what is checked and acted on is the entry
// that was listed (a listed name may hold "\" or differ from another only in case).
std::string EngFileExactPath(const std::string& nativePath);
// The mark an exact path starts with: a control character, which no name a player types or a data file
// holds may contain (EngFileIsNameSafe and EngFileIsRelativePathSafe refuse them).
constexpr char ENG_FILE_EXACT_MARK = '\x01';
inline bool EngFileIsExactPath(const char* path) { return path && path[0] == ENG_FILE_EXACT_MARK; }
// True for a single file or folder name that cannot leave its folder: not empty, not "." or "..", and
// without "/", "\", ":" or control characters. Names built from player input must pass it.
bool EngFileIsNameSafe(const char* name);
// True for a relative path (folders and a name, "/" or "\" between them) that cannot leave the folder it
// is joined to: not empty, not absolute, no drive (":"), no ".." part, no control characters. Paths read
// from data files (texture names inside meshes and pictures) must pass it.
bool EngFileIsRelativePathSafe(const char* path);

// ---- Whole files and the file system ---------------------------------------------------------------
// True when something is at path: a file, a folder, or an entry that cannot even be examined. A file
// that cannot be read exists: readers must not take it for a missing file and save over it.
bool EngFileExists(const char* path, char report);
enum EngFileState
{
  ENG_FILE_MISSING = 0,
  ENG_FILE_READABLE = 1,    // a file that opens for reading
  ENG_FILE_UNREADABLE = 2,  // there, but not a file that opens for reading (permission, folder, I/O)
};
EngFileState EngFileGetState(const char* path);
bool EngFileDirectoryExists(const char* path);
// True when anything (a file, a folder, a link, even a dangling one) is at path.
bool EngFilePathExists(const char* path);
// 0 on failure.
unsigned EngFileGetFileSize(const char* path, char text);
// An existing target is replaced only once the copy is complete.
bool EngFileCopyFile(const char* source, const char* target, char failIfExists);
// The target must not exist; true when the target exists and the source no longer does.
bool EngFileMoveFile(const char* source, const char* target);
bool EngFileDelete(const char* path, char report);
// True when the file is gone (also when it never existed).
bool EngFileDeleteIfExists(const char* path, char report);
// Fails for an existing folder (logged only with report).
bool EngFileCreateDirectory(const char* path, char report);
// Moves a damaged file out of the way as "<path>.bad" ("<path>.bad2" .. ".bad9" while older ones are
// there, so an earlier damaged copy is never replaced): nothing the player saved is lost, and the next
// save starts a new file. Logs once why and what was done. False when the file could not be moved: it
// then stays where it is.
bool EngFileSetAside(const char* path, const char* why);
// Removes an empty folder.
bool EngFileDeleteDirectory(const char* path);
// Reads a whole file that must be exactly size bytes long.
bool EngFileOpenReadAndClose(const char* path, char text, void* buffer, unsigned size);
// Saves data as the whole file (atomically, as EngFileSaveAtomically).
bool EngFileOpenWriteAndClose(const char* path, char text, const void* data, unsigned size);
// The project's one atomic save: data becomes the whole file at path or, on any failure, the old file
// stays untouched. The temporary file is flushed to the disk before the rename.
bool EngFileSaveAtomically(const char* path, const void* data, unsigned size, unsigned mode = ENG_FILE_MODE_SHARED);
// Called (on the saving thread) with the path of every save that failed after its checks: the target is
// in the way or unreadable, the temporary cannot be made, or the bytes did not reach the disk (a full
// disk). The game tells the player; null removes the handler.
void EngFileSetSaveFailedHandler(void (*handler)(const char* path));
// Removes the temporary files that saves in folder (and its sub-folders) left behind when the program
// was killed before their rename ("<name>.tmp<pid>_<n>", see OpenForSaving); those of a program still
// running are left. Returns how many went.
int EngFileRemoveLeftoverTemporaries(const char* folder);
// The whole file in a new block of extra + size + 1 bytes, zero after the data (text arrives
// terminated); *sizeOut = extra + size. Free with EngFree. Null on failure.
void* EngFileReadFileContentsToMemory(const char* path, char text, unsigned extra, unsigned* sizeOut);
// Logs the system's text for an error code (the thread's errno unless givenCode) under name.
void EngFileOutputLastError(const char* name, const char* text, char givenCode, unsigned code, char silent);
