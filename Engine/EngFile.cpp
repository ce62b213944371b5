// EngFile.cpp - the file object and the whole-file helpers, on stdio and POSIX; the path layer is
// EngFilePaths.cpp.
//
// Index
//   1. EngFile: opening and closing
//   2. EngFile: atomic saving
//   3. EngFile: reading, writing, positions
//   4. Whole files and the file system
#include "EngFile.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngFileNative.h"
#include "EngServerLog.h"
#include "EngMemory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// ================================================================================================
// 1. EngFile: opening and closing
// ================================================================================================

EngFile::EngFile() = default;

EngFile::EngFile(const char* path, char write, char text)
{
  if (write)
    OpenForWriting(path, text);
  else
    OpenForReading(path, text, 1);
}

EngFile::~EngFile() { Close(); }

bool EngFile::OpenStream(const char* path, const char* mode, bool reading, char text)
{
  std::string native = EngFileNativePath(path);
  FILE* f = fopen(native.c_str(), mode);
  if (!f)
    return false;
  // Windows refuses to open a folder as a file; so do we (reading one would fail later with EISDIR).
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))
  {
    fclose(f);
    errno = EISDIR;
    return false;
  }
  stream = f;
  open = 1;
  forReading = reading ? 1 : 0;
  textMode = text ? 1 : 0;
  writeFailed = 0;
  return true;
}

bool EngFile::OpenForReading(const char* path, char text, char report)
{
  if (open)
  {
    DebugError(ENG_FN, "File was already opened [%s]", EngStringOrNone(path));
    Close();
  }
  if (!path || !path[0])
  {
    if (report)
      DebugError(ENG_FN, "No filename specified");
    return false;
  }
  if (OpenStream(path, "rbe", true, text))
    return true;
  if (report)
    DebugError(ENG_FN, "Could not open file <%s>", path);
  return false;
}

bool EngFile::CreateForWriting(const char* path, char text)
{
  if (!PrepareOpen(ENG_FN, path))
    return false;
  if (OpenStream(path, "wbe", false, text))
    return true;
  DebugError(ENG_FN, "Could not create file <%s>", path);
  return false;
}

bool EngFile::OpenForWriting(const char* path, char text)
{
  if (!PrepareOpen(ENG_FN, path))
    return false;
  if (OpenStream(path, "wbe", false, text))
    return true;
  DebugErrorSilent(ENG_FN, "Could not open or create file <%s>", path);
  return false;
}

bool EngFile::OpenForAppending(const char* path, char text)
{
  if (!PrepareOpen(ENG_FN, path))
    return false;
  if (OpenStream(path, "abe", false, text))
    return true;
  DebugError(ENG_FN, "Could not open or create file <%s>", path);
  return false;
}

// The checks every writing open starts with: a path, and an open file closed first.
bool EngFile::PrepareOpen(const char* fn, const char* path)
{
  if (!path || !path[0])
  {
    DebugError(fn, "No filename specified");
    return false;
  }
  if (open)
  {
    DebugError(fn, "File was already opened [%s]", path);
    Close();
  }
  return true;
}

void EngFile::Close()
{
  if (!tempPath.empty())
  {
    DebugError(ENG_FN, "Unfinished save of <%s> thrown away", savePath.c_str());
    DiscardSave();
    return;
  }
  if (stream)
    fclose(stream);
  stream = nullptr;
  open = forReading = textMode = writeFailed = 0;
}

// ================================================================================================
// 2. EngFile: atomic saving
// ================================================================================================

namespace
{
std::atomic<void (*)(const char* path)> g_saveFailed{nullptr};  // workers save too

void ReportSaveFailed(const char* path)
{
  if (auto handler = g_saveFailed.load())
    handler(path);
}

// "<target>.tmp<pid>_<n>": the name OpenForSaving gives its temporary. *pid is the saving process.
bool IsTemporaryName(const std::string& name, long* pid)
{
  size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0)
    return false;
  const char* p = name.c_str() + at + 4;
  char* end = nullptr;
  *pid = strtol(p, &end, 10);
  if (end == p || *end != '_' || !isdigit((unsigned char)end[1]))
    return false;
  for (p = end + 1; *p; ++p)
    if (!isdigit((unsigned char)*p))
      return false;
  return true;
}
}  // namespace

void EngFileSetSaveFailedHandler(void (*handler)(const char* path)) { g_saveFailed = handler; }

namespace
{
int RemoveTemporariesIn(const std::string& native, int depth)
{
  DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
  if (!dir)
    return 0;
  int removed = 0;
  while (dirent* e = readdir(dir))
  {
    long pid = 0;
    if (depth > 0 && e->d_name[0] != '.' && EngFileNativeIsFolder(native + "/" + e->d_name))
    {
      removed += RemoveTemporariesIn(native + "/" + e->d_name, depth - 1);
      continue;
    }
    // A save of a program still running (a second copy of the game) is left to finish.
    if (!IsTemporaryName(e->d_name, &pid) || (pid != getpid() && (kill(pid_t(pid), 0) == 0 || errno == EPERM)))
      continue;
    const std::string path = native + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
    {
      DebugInfo("Removed <%s>, left by a save that was interrupted", path.c_str());
      ++removed;
    }
  }
  closedir(dir);
  return removed;
}
}  // namespace

int EngFileRemoveLeftoverTemporaries(const char* folder)
{
  return folder && folder[0] ? RemoveTemporariesIn(EngFileNativePath(folder), 2) : 0;
}

bool EngFile::OpenForSaving(const char* path, char text, unsigned mode)
{
  if (!PrepareOpen(ENG_FN, path))
    return false;
  std::string target = EngFileNativePath(path);
  if (EngFileNativeIsFolder(target))
  {
    DebugError(ENG_FN, "Could not create file <%s>: a folder is in the way", path);
    ReportSaveFailed(path);
    return false;
  }
  if (EngFileGetState(path) == ENG_FILE_UNREADABLE)
  {
    DebugError(ENG_FN, "Will not save over <%s>: it is there but cannot be read", path);
    ReportSaveFailed(path);
    return false;
  }
  // The temporary sits in the target's folder, so the rename never crosses file systems. Its name ends
  // in neither the target's extension nor a known one, so listings by extension never offer it.
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  std::string temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
  {
    temp = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
  {
    DebugError(ENG_FN, "Could not create file <%s>: %s", path, strerror(errno));
    ReportSaveFailed(path);
    return false;
  }
  // The mode is set, not copied from the old file: an old file made unreadable must not make the new
  // one unreadable too, and a private file must not stay readable by all.
  fchmod(fd, mode_t(mode & 0777));
  stream = fdopen(fd, "wb");
  if (!stream)
  {
    ::close(fd);
    unlink(temp.c_str());
    DebugError(ENG_FN, "Could not create file <%s>", path);
    ReportSaveFailed(path);
    return false;
  }
  open = 1;
  forReading = 0;
  textMode = text ? 1 : 0;
  writeFailed = 0;
  savePath = target;
  tempPath = temp;
  return true;
}

void EngFile::DiscardSave()
{
  if (stream)
    fclose(stream);
  unlink(tempPath.c_str());
  stream = nullptr;
  open = forReading = textMode = writeFailed = 0;
  savePath.clear();
  tempPath.clear();
}

bool EngFile::FinishSaving()
{
  if (tempPath.empty() || !stream)
  {
    DebugError(ENG_FN, "File is not open for saving");
    return false;
  }
  const std::string target = savePath;
  // The stream's own error flag catches a failure no single call reported (a write that came up
  // short inside the buffer); the flush and fsync catch what is still on its way to the disk.
  bool ok = !writeFailed && !ferror(stream) && fflush(stream) == 0 && !ferror(stream) &&
            fsync(fileno(stream)) == 0;
  if (!ok)
  {
    DebugError(ENG_FN, "Could not write to file <%s>: %s", target.c_str(), strerror(errno));
    DiscardSave();
    ReportSaveFailed(target.c_str());
    return false;
  }
  int closed = fclose(stream);
  stream = nullptr;
  if (closed != 0 || rename(tempPath.c_str(), target.c_str()) != 0)
  {
    DebugError(ENG_FN, "Could not replace file <%s>: %s", target.c_str(), strerror(errno));
    DiscardSave();
    ReportSaveFailed(target.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string folder = target.substr(0, target.find_last_of('/') == std::string::npos ? 0 : target.find_last_of('/'));
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0)
  {
    fsync(dirFd);
    ::close(dirFd);
  }
  tempPath.clear();
  savePath.clear();
  open = forReading = textMode = writeFailed = 0;
  return true;
}

// ================================================================================================
// 3. EngFile: reading, writing, positions
// ================================================================================================

bool EngFile::Read(void* buffer, unsigned size, char report)
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not open");
    return false;
  }
  if (!forReading)
  {
    DebugError(ENG_FN, "File is not open for reading");
    return false;
  }
  if (!buffer)
  {
    DebugError(ENG_FN, "Nowhere to read to");
    return false;
  }
  size_t count = fread(buffer, 1, size, stream);
  if (count == 0)
  {
    if (report)
      DebugError(ENG_FN, "Could not read from file");
    return false;
  }
  if (count != size)
  {
    DebugError(ENG_FN, "Problem reading from file [ read %u not %u ]", unsigned(count), size);
    return false;
  }
  return true;
}

bool EngFile::ReadLine(char* buffer, unsigned size)
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not open");
    return false;
  }
  if (!forReading)
  {
    DebugError(ENG_FN, "File is not open for reading");
    return false;
  }
  if (!buffer)
  {
    DebugError(ENG_FN, "Nowhere to read to");
    return false;
  }
  if (size == 0)
    return false;
  return fgets(buffer, int(size), stream) != nullptr;
}

bool EngFile::Write(const void* data, unsigned size)
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not open");
    return false;
  }
  if (forReading)
  {
    DebugError(ENG_FN, "File is not open for writing");
    return false;
  }
  if (!data)
  {
    DebugError(ENG_FN, "Nowhere to write from");
    return false;
  }
  size_t count = fwrite(data, 1, size, stream);
  if (count == 0)
  {
    writeFailed = 1;
    DebugError(ENG_FN, "Could not write to file");
    return false;
  }
  // This platform translates no line ends, so text mode writes every byte as given: a short write
  // is a failure in both modes (a full disk or a size limit must never pass as a whole save).
  if (count != size)
  {
    writeFailed = 1;
    DebugError(ENG_FN, "Only wrote %u of %u bytes to file", unsigned(count), size);
    return false;
  }
  return true;
}

unsigned EngFile::FWrite(const void* data, unsigned size)
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not open");
    return 0;
  }
  if (forReading)
  {
    DebugError(ENG_FN, "File is not open for writing");
    return 0;
  }
  if (!data)
  {
    DebugError(ENG_FN, "Nowhere to write from");
    return 0;
  }
  size_t count = fwrite(data, 1, size, stream);
  if (count != size)
    writeFailed = 1;
  return unsigned(count);
}

bool EngFile::Printf(const char* format, ...)
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not open");
    return false;
  }
  if (forReading)
  {
    DebugError(ENG_FN, "File is not open for writing");
    return false;
  }
  // A buffer of our own rather than a shared static one: files are written from worker threads too.
  char text[2058];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format ? format : "", args);
  va_end(args);
  size_t len = strlen(text);
  if (len == 0)
    return true;
  if (!Write(text, unsigned(len)))
  {
    DebugError(ENG_FN, "Could not write to file");
    return false;
  }
  return true;
}

unsigned EngFile::GetSize()
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not opened");
    return 0;
  }
  off_t pos = ftello(stream);
  if (fseeko(stream, 0, SEEK_END) != 0)
  {
    DebugError(ENG_FN, "Problem getting size");
    return 0;
  }
  off_t end = ftello(stream);
  if (pos >= 0)
    fseeko(stream, pos, SEEK_SET);
  if (end < 0)
  {
    DebugError(ENG_FN, "Problem getting size");
    return 0;
  }
  // Sizes are 32-bit in this API: a larger file is refused rather than reported cut to its low bits.
  if (uint64_t(end) > UINT_MAX)
  {
    DebugError(ENG_FN, "File too large");
    return 0;
  }
  return unsigned(end);
}

bool EngFile::MoveToEnd()
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not opened");
    return false;
  }
  if (fseeko(stream, 0, SEEK_END) != 0)
  {
    DebugError(ENG_FN, "Error moving to end of file");
    return false;
  }
  return true;
}

bool EngFile::Rewind()
{
  if (!stream)
  {
    DebugError(ENG_FN, "File is not opened");
    return false;
  }
  if (fseeko(stream, 0, SEEK_SET) != 0)
  {
    DebugError(ENG_FN, "Error rewinding file");
    return false;
  }
  clearerr(stream);
  return true;
}

// ================================================================================================
// 4. Whole files and the file system
// ================================================================================================

EngFileState EngFileGetState(const char* path)
{
  if (!path || !path[0])
    return ENG_FILE_MISSING;
  struct stat st;
  // Only what cannot be there counts as missing; anything else (no permission to look, an I/O error)
  // may hide a file.
  if (stat(EngFileNativePath(path).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG))
    return ENG_FILE_MISSING;
  // A local file object (not a shared static one): worker threads ask too.
  EngFile file;
  return file.OpenForReading(path, 0, 0) ? ENG_FILE_READABLE : ENG_FILE_UNREADABLE;
}

bool EngFileExists(const char* path, char report)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  if (EngFileGetState(path) != ENG_FILE_MISSING)
    return true;
  if (report)
    DebugError(ENG_FN, "File not found: %s", path);
  return false;
}

bool EngFileDirectoryExists(const char* path)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  return EngFileNativeIsFolder(EngFileNativePath(path));
}

bool EngFilePathExists(const char* path) { return path && path[0] && EngFileNativeExists(EngFileNativePath(path)); }

unsigned EngFileGetFileSize(const char* path, char text)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return 0;
  }
  EngFile file;
  if (!file.OpenForReading(path, text, 1))
  {
    DebugError(ENG_FN, "Could not open file <%s>", path);
    return 0;
  }
  return file.GetSize();
}

// Copies source into an open saving file.
static bool CopyStream(EngFile* from, EngFile* to)
{
  char chunk[65536];
  FILE* in = from->GetStream();
  for (;;)
  {
    size_t n = fread(chunk, 1, sizeof(chunk), in);
    if (n > 0 && !to->Write(chunk, unsigned(n)))
      return false;
    if (n < sizeof(chunk))
      return !ferror(in);
  }
}

bool EngFileCopyFile(const char* source, const char* target, char failIfExists)
{
  if (!source || !source[0] || !target || !target[0])
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  if (strcmp(source, target) == 0)
  {
    DebugError(ENG_FN, "Files are the same <%s>", source);
    return false;
  }
  if (failIfExists && EngFileExists(target, 0))
  {
    DebugError(ENG_FN, "File <%s> exists", target);
    return false;
  }
  if (!EngFileExists(source, 0))
  {
    DebugError(ENG_FN, "File <%s> does not exist", source);
    return false;
  }
  // Copied into a temporary and renamed over the target: a failed copy leaves an existing target whole.
  // A copy of a private file (a profile's backup) stays private.
  struct stat st;
  const bool isPrivate = stat(EngFileNativePath(source).c_str(), &st) == 0 && (st.st_mode & 0044) == 0;
  EngFile in, out;
  bool ok = in.OpenForReading(source, 0, 1) &&
            out.OpenForSaving(target, 0, isPrivate ? ENG_FILE_MODE_PRIVATE : ENG_FILE_MODE_SHARED) &&
            CopyStream(&in, &out) && out.FinishSaving();
  if (!ok)
  {
    out.Close();
    DebugError(ENG_FN, "CopyFile failed (%s -> %s)", source, target);
    return false;
  }
  if (!EngFileExists(target, 0))
  {
    DebugError(ENG_FN, "File was not copied: <%s> to <%s>", source, target);
    return false;
  }
  return true;
}

bool EngFileMoveFile(const char* source, const char* target)
{
  if (!source || !source[0] || !target || !target[0])
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  if (EngFileExists(target, 0))
  {
    DebugError(ENG_FN, "File <%s> exists", target);
    return false;
  }
  if (!EngFileExists(source, 0))
  {
    DebugError(ENG_FN, "File <%s> does not exist", source);
    return false;
  }
  std::string from = EngFileNativePath(source), to = EngFileNativePath(target);
  if (rename(from.c_str(), to.c_str()) != 0 && errno == EXDEV && EngFileCopyFile(source, target, 1))
    unlink(from.c_str());
  if (!EngFileExists(target, 0))
  {
    DebugError(ENG_FN, "File was not moved: <%s> to <%s>", source, target);
    return false;
  }
  if (EngFileExists(source, 0))
  {
    DebugError(ENG_FN, "Existing file still exists: <%s> to <%s>", source, target);
    return false;
  }
  return true;
}

bool EngFileDelete(const char* path, char report)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  if (unlink(EngFileNativePath(path).c_str()) != 0)
  {
    if (report)
      DebugError(ENG_FN, "Deletion failed.");
    return false;
  }
  return true;
}

bool EngFileDeleteIfExists(const char* path, char report)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  if (!EngFileExists(path, 0))
    return true;
  return EngFileDelete(path, report);
}

bool EngFileSetAside(const char* path, const char* why)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  // why may quote the damaged file (a name read from it): its bytes are escaped, so that the log stays
  // text and no file can forge a line of it or move a terminal's cursor.
  const std::string said = ServerLogEscape(why ? why : "");
  const std::string shown = ServerLogEscape(path);
  for (int n = 1; n <= 9; ++n)
  {
    const std::string aside = std::string(path) + ".bad" + (n > 1 ? std::to_string(n) : std::string());
    if (EngFilePathExists(aside.c_str()))
      continue;
    if (EngFileMoveFile(path, aside.c_str()))
    {
      DebugError(ENG_FN, "%s: <%s> set aside as <%s>", said.c_str(), shown.c_str(), ServerLogEscape(aside).c_str());
      return true;
    }
    break;
  }
  DebugError(ENG_FN, "%s: <%s> could not be set aside and is left in place", said.c_str(), shown.c_str());
  return false;
}

bool EngFileCreateDirectory(const char* path, char report)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  std::string native = EngFileNativePath(path);
  if (mkdir(native.c_str(), 0777) != 0)
  {
    if (report)
      DebugError(ENG_FN, "Failed to create directory <%s>", path);
    return false;
  }
  if (!EngFileNativeIsFolder(native))
  {
    if (report)
      DebugError(ENG_FN, "Directory was not created <%s>", path);
    return false;
  }
  return true;
}

bool EngFileDeleteDirectory(const char* path)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No name specified");
    return false;
  }
  if (rmdir(EngFileNativePath(path).c_str()) != 0)
  {
    DebugError(ENG_FN, "Deletion failed.");
    return false;
  }
  return true;
}

bool EngFileOpenReadAndClose(const char* path, char text, void* buffer, unsigned size)
{
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No filename specified");
    return false;
  }
  EngFile file;
  if (!file.OpenForReading(path, text, 1))
  {
    DebugError(ENG_FN, "Could not open file <%s>", path);
    return false;
  }
  if (file.GetSize() != size)
  {
    DebugError(ENG_FN, "Invalid file size in <%s>", path);
    return false;
  }
  if (!file.Read(buffer, size, 1))
  {
    DebugError(ENG_FN, "Could not read from file <%s>", path);
    return false;
  }
  return true;
}

static bool SaveWholeFile(const char* fn, const char* path, char text, const void* data, unsigned size,
                          unsigned mode)
{
  if (!path || !path[0])
  {
    DebugError(fn, "No filename specified");
    return false;
  }
  EngFile file;
  if (!file.OpenForSaving(path, text, mode))
  {
    DebugError(fn, "Could not open file <%s>", path);
    return false;
  }
  // FinishSaving refuses (and reports) a save whose write failed.
  const bool wrote = size == 0 || file.Write(data, size);
  if (!file.FinishSaving() || !wrote)
  {
    DebugError(fn, "Could not write to file <%s>", path);
    return false;
  }
  return true;
}

bool EngFileOpenWriteAndClose(const char* path, char text, const void* data, unsigned size)
{
  return SaveWholeFile(ENG_FN, path, text, data, size, ENG_FILE_MODE_SHARED);
}

bool EngFileSaveAtomically(const char* path, const void* data, unsigned size, unsigned mode)
{
  return SaveWholeFile(ENG_FN, path, 0, data, size, mode);
}

void* EngFileReadFileContentsToMemory(const char* path, char text, unsigned extra, unsigned* sizeOut)
{
  if (sizeOut)
    *sizeOut = 0;
  if (!path || !path[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  if (!EngFileExists(path, 0))
  {
    DebugError(ENG_FN, "File does not exist <%s>", path);
    return nullptr;
  }
  EngFile file(path, 0, text);
  if (!file.IsOpen())
  {
    DebugError(ENG_FN, "Could not open file <%s>", path);
    return nullptr;
  }
  unsigned size = file.GetSize();
  if (size == 0)
  {
    DebugError(ENG_FN, "File is empty <%s>", path);
    return nullptr;
  }
  // The sum is checked: a file within extra + 1 bytes of the 32-bit limit must not wrap it to a
  // small block that the read then overruns.
  if (uint64_t(extra) + size + 1 > UINT_MAX)
  {
    DebugError(ENG_FN, "File too large <%s>", path);
    return nullptr;
  }
  char* block = (char*)EngMalloc(extra + size + 1, "EngFileReadFileContentsToMemory", 1);
  if (!block)
    return nullptr;
  if (!file.Read(block, size, 1))
  {
    EngFree(block, 0, ENG_FN);
    DebugError(ENG_FN, "Could not read file");
    return nullptr;
  }
  if (sizeOut)
    *sizeOut = extra + size;
  return block;
}

void EngFileOutputLastError(const char* name, const char* text, char givenCode, unsigned code, char silent)
{
  if (!givenCode)
    code = unsigned(errno);
  char shortName[256];
  DebugMakeNameFromDecoratedName(name ? name : "", shortName, sizeof(shortName));
  char buf[512];
  const char* systemText = strerror_r(int(code), buf, sizeof(buf));
  const char* what = text ? text : "";
  if (silent)
  {
    if (systemText && systemText[0])
      DebugErrorSilent(shortName, "%s: Error 0x%x: %s", what, code, systemText);
    else
      DebugErrorSilent(shortName, "%s: Unknown error 0x%x", what, code);
    return;
  }
  if (systemText && systemText[0])
    DebugError(shortName, "%s: Error 0x%x: %s", what, code, systemText);
  else
    DebugError(shortName, "%s: Unknown error 0x%x", what, code);
}
