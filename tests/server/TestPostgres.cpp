// TestPostgres.cpp - the tests' own PostgreSQL cluster.
#include "TestPostgres.h"

#include "TestSpawn.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs a private PostgreSQL server for the tests. The constructor makes a folder, fills it with
// initdb, starts postgres and polls it, and sets m_running only once it answers; a step that fails
// leaves its reason in m_why and returns early. The client tools go through Run as shell lines,
// which is why paths, addresses and SQL pass through Quote first. They all reach the server by the
// socket in m_folder.
std::string Quote(const std::string& text)
{
  // A single quote can't be escaped inside single quotes, so each one closes the string, adds \'
  // and reopens it: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

TestPostgres::TestPostgres()
{
  const char* bin = getenv("ZORVIK_PG_BIN");
  m_bin = bin && *bin ? bin : "/usr/lib/postgresql/15/bin";
  if (access((m_bin + "/initdb").c_str(), X_OK) != 0 || access((m_bin + "/postgres").c_str(), X_OK) != 0)
  {
    m_why = "PostgreSQL's initdb and postgres are not in " + m_bin + " (Debian's postgresql package)";
    return;
  }
  char folder[] = "/tmp/zorvik-pg-XXXXXX";
  if (!mkdtemp(folder))
  {
    m_why = "cannot make a temporary folder";
    return;
  }
  // Set as soon as the folder exists, so the destructor removes it even when a later step fails.
  m_folder = folder;
  m_asNobody = geteuid() == 0;
  if (m_asNobody && (chown(folder, 65534, 65534) != 0 || chmod(folder, 0700) != 0))
  {
    m_why = "cannot hand the temporary folder to nobody";
    return;
  }
  std::string log;
  if (!Run(Quote(m_bin + "/initdb") + " -D " + Quote(m_folder + "/data") + " -U postgres --auth=trust -E UTF8 " +
               "--no-sync --no-instructions", &log))
  {
    m_why = "initdb failed: " + log;
    return;
  }
  // The server is this program's child, ended with it (TestSpawn's parent-death signal), however the
  // program ends; as nobody, setpriv asks for that signal again after the change of user, which drops it.
  std::vector<std::string> args;
  // setpriv replaces itself with postgres, so the pid in m_server is the server's own and Stop
  // signals it directly.
  if (m_asNobody)
    args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--pdeathsig", "KILL", "--"};
  args.insert(args.end(), {m_bin + "/postgres", "-D", m_folder + "/data", "-k", m_folder, "-c", "listen_addresses=",
                           "-c", "fsync=off"});
  TestSpawnOptions how;
  how.outPath = m_folder + "/log";
  how.errorsToo = true;
  m_server = TestSpawn(args, how);
  bool ready = false;
  for (int i = 0; i < 300 && m_server > 0 && !ready; i++)
  {
    // Reaps a server that exited early; -1 ends the loop and keeps Stop from signalling a pid that
    // is no longer ours.
    if (waitpid(m_server, nullptr, WNOHANG) == m_server)
      m_server = -1;
    else if (!(ready = Run(Quote(m_bin + "/pg_isready") + " -q -h " + Quote(m_folder))))
      usleep(100 * 1000);
  }
  if (!ready)
  {
    std::string log;
    Run("cat " + Quote(m_folder + "/log"), &log);
    m_why = "postgres did not start: " + log;
    Stop();
    return;
  }
  m_running = true;
  // Should this program die without its destructors, the server ends with it, and a watcher removes
  // its folder once it is gone.
  std::string stop = "rm -rf " + Quote(m_folder);
  // The loop also ends when the folder goes, so after a normal teardown the watcher quits within
  // about a second and removes nothing.
  std::string watcher = "while kill -0 " + std::to_string(getpid()) + " 2>/dev/null && [ -d " + Quote(m_folder) +
                        " ]; do sleep 1; done; [ -d " + Quote(m_folder) + " ] && { " + stop + "; } >/dev/null 2>&1";
  if (system(("sh -c " + Quote(watcher) + " </dev/null >/dev/null 2>&1 &").c_str()) != 0)
    fprintf(stderr, "TestPostgres: no watcher for %s: it stays should this program die\n", m_folder.c_str());
}

void TestPostgres::Stop()
{
  // The guard matters: kill with pid -1 would signal every process this user may signal.
  if (m_server > 0)
  {
    kill(m_server, SIGQUIT);  // its immediate shutdown
    // Waits for the exit, so the destructor doesn't delete the folder under a live server.
    waitpid(m_server, nullptr, 0);
  }
  m_server = -1;
  m_running = false;
}

TestPostgres::~TestPostgres()
{
  Stop();
  if (!m_folder.empty())
  {
    std::error_code failed;
    std::filesystem::remove_all(m_folder, failed);
    if (failed)
      fprintf(stderr, "TestPostgres: cannot remove %s: %s\n", m_folder.c_str(), failed.message().c_str());
  }
}

bool TestPostgres::Run(const std::string& command, std::string* output) const
{
  std::string line = (m_asNobody ? "runuser -u nobody -- sh -c " + Quote(command) : command) + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe)
    return false;
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe))
    text += buffer;
  // A wait status, zero only when the command exited with code 0.
  int status = pclose(pipe);
  if (output)
    *output = text;
  return status == 0;
}

std::string TestPostgres::NewDatabase()
{
  // Counts up from store1, so no name repeats within the cluster.
  std::string name = "store" + std::to_string(++m_databases);
  std::string log;
  if (!Run(Quote(m_bin + "/createdb") + " -h " + Quote(m_folder) + " -U postgres " + name, &log))
    fprintf(stderr, "TestPostgres: createdb failed: %s\n", log.c_str());
  // Returned even when createdb failed; the caller then meets the error on connecting.
  return "postgresql://postgres@/" + name + "?host=" + m_folder;
}

std::string TestPostgres::Missing() const
{
  return "postgresql://postgres@/nosuchdatabase?host=" + m_folder;
}

bool TestPostgres::Psql(const std::string& address, const std::string& sql) const
{
  // Several statements in one -c run as a single transaction unless the SQL has its own BEGIN or
  // COMMIT.
  return Run(Quote(m_bin + "/psql") + " -q -v ON_ERROR_STOP=1 " + Quote(address) + " -c " + Quote(sql));
}

TestPostgres& TestPostgres::Shared()
{
  // Destroyed at the program's exit, also when tests failed (and by its watcher after a crash).
  static TestPostgres cluster;
  return cluster;
}
