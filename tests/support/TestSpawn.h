// TestSpawn.h - how a test starts a program (a server, a game, an X server): as posix_spawn would, but
// tied to the test. Header only, with nothing of the test framework: the bench starts the lobby server
// through it too.
//
// A test stops what it starts, in its destructors; but a test program that crashes, trips a sanitizer,
// calls _exit or is killed by CTest's time-out runs no destructor, and its servers would run on for
// good, holding ports and processors. So the child asks the kernel for SIGKILL when the thread that
// started it ends (PR_SET_PDEATHSIG), and checks at once that this program had not already ended
// before it asked. The signal follows the starting THREAD: a program started on a worker thread must
// be stopped before that thread ends (the tests start their servers from the test's own thread).
#pragma once

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Where the child's output goes (by default where this program's goes), and how it ends with the test.
struct TestSpawnOptions
{
  std::string folder;       // the folder it starts in ("": this program's)
  std::string inPath;       // a file its standard input reads ("": this program's)
  int outFd = -1;           // a descriptor its standard output goes to (-1: outPath, or this program's)
  std::string outPath;      // else a file it goes to, created when missing
  bool append = false;      // outPath is appended to, not emptied
  bool errorsToo = false;   // its standard error goes where its standard output goes
  std::string errorsPath;   // else a file its standard error goes to ("": this program's)
  int keepFd = -1;          // a descriptor of this program the child inherits as it is (close-on-exec cleared)
  int deathSignal = SIGKILL;  // what it is sent when the starting thread ends (SIGTERM lets an X server tidy up)
};

// The program's path: one naming a folder as it is, a bare name looked up on the PATH (as posix_spawnp
// does; done before the fork, where the child may call nothing but plain system calls). "" when absent.
inline std::string TestSpawnResolve(const std::string& program)
{
  if (program.find('/') != std::string::npos)
    return program;
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t at = 0; at <= folders.size();)
  {
    const size_t end = folders.find(':', at) == std::string::npos ? folders.size() : folders.find(':', at);
    const std::string candidate = (end > at ? folders.substr(at, end - at) : std::string(".")) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    at = end + 1;
  }
  return "";
}

// Opens path for a child's output (close-on-exec: the child's dup2 keeps its own copy).
inline int TestSpawnOpen(const std::string& path, bool append)
{
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

// Starts args[0] (a path, or a name on the PATH) with args, in envp (nullptr: this program's
// environment). The child's pid, or -1 with errno set when it could not be started (the program was
// missing or could not be run; an output file could not be opened).
inline pid_t TestSpawn(const std::vector<std::string>& args, const TestSpawnOptions& options = {},
                       char* const* envp = nullptr)
{
  if (args.empty())
  {
    errno = EINVAL;
    return -1;
  }
  const std::string program = TestSpawnResolve(args[0]);
  if (program.empty())
  {
    errno = ENOENT;
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Files are opened here, where a failure can be told; the child only moves descriptors.
  int out = options.outFd, err = -1, in = -1;
  std::vector<int> opened;
  if (!options.inPath.empty())
    opened.push_back(in = open(options.inPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (out < 0 && !options.outPath.empty())
    opened.push_back(out = TestSpawnOpen(options.outPath, options.append));
  if (!options.errorsToo && !options.errorsPath.empty())
    opened.push_back(err = TestSpawnOpen(options.errorsPath, false));
  const auto closeOpened = [&opened] {
    const int error = errno;
    for (int fd : opened)
      if (fd >= 0)
        close(fd);
    errno = error;
  };
  // The child reports a failed exec through this pipe; a successful one closes it.
  int report[2] = {-1, -1};
  if (std::find(opened.begin(), opened.end(), -1) != opened.end() || pipe2(report, O_CLOEXEC) != 0)
  {
    closeOpened();
    return -1;
  }
  const pid_t parent = getpid();
  const int deathSignal = options.deathSignal, keep = options.keepFd;
  const bool errorsToo = options.errorsToo;
  const char* folder = options.folder.empty() ? nullptr : options.folder.c_str();
  const pid_t pid = fork();
  if (pid == 0)
  {
    // Only plain system calls from here to the exec: another thread may have held any lock at the fork.
    int error = 0;
    if (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent)
      _exit(127);  // the test program ended before the signal was asked for
    if ((folder && chdir(folder) != 0) || (in >= 0 && dup2(in, 0) < 0) || (out >= 0 && dup2(out, 1) < 0) || (errorsToo && dup2(1, 2) < 0) || (err >= 0 && dup2(err, 2) < 0) ||
        (keep >= 0 && fcntl(keep, F_SETFD, 0) < 0))
      error = errno;
    else
    {
      execve(program.c_str(), argv.data(), envp ? envp : environ);
      error = errno;
    }
    (void)!write(report[1], &error, sizeof(error));
    _exit(127);
  }
  const int forkError = errno;
  close(report[1]);
  closeOpened();
  if (pid < 0)
  {
    close(report[0]);
    errno = forkError;
    return -1;
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR)
  {
  }
  close(report[0]);
  if (got == ssize_t(sizeof(error)))
  {
    waitpid(pid, nullptr, 0);
    errno = error;
    return -1;
  }
  return pid;
}
