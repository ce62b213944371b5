// TestPostgres.cpp - the tests' own PostgreSQL cluster.
#include "TestPostgres.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string Quote(const std::string& text)
{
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
  if (access((m_bin + "/initdb").c_str(), X_OK) != 0 || access((m_bin + "/pg_ctl").c_str(), X_OK) != 0)
  {
    m_why = "PostgreSQL's initdb and pg_ctl are not in " + m_bin + " (Debian's postgresql package)";
    return;
  }
  char folder[] = "/tmp/zorvik-pg-XXXXXX";
  if (!mkdtemp(folder))
  {
    m_why = "cannot make a temporary folder";
    return;
  }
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
  if (!Run(Quote(m_bin + "/pg_ctl") + " -D " + Quote(m_folder + "/data") + " -l " + Quote(m_folder + "/log") +
               " -w -t 30 -o " + Quote("-k " + m_folder + " -c listen_addresses='' -c fsync=off") + " start", &log))
  {
    m_why = "pg_ctl start failed: " + log;
    return;
  }
  m_running = true;
  // Should this program die without its destructors, a watcher stops the server once it is gone.
  std::string stop = m_asNobody ? "runuser -u nobody -- " : "";
  stop += Quote(m_bin + "/pg_ctl") + " -D " + Quote(m_folder + "/data") + " -m immediate stop; rm -rf " + Quote(m_folder);
  std::string watcher = "while kill -0 " + std::to_string(getpid()) + " 2>/dev/null && [ -d " + Quote(m_folder) +
                        " ]; do sleep 1; done; [ -d " + Quote(m_folder) + " ] && { " + stop + "; } >/dev/null 2>&1";
  system(("sh -c " + Quote(watcher) + " </dev/null >/dev/null 2>&1 &").c_str());
}

TestPostgres::~TestPostgres()
{
  if (m_running)
    Run(Quote(m_bin + "/pg_ctl") + " -D " + Quote(m_folder + "/data") + " -m immediate -w stop");
  if (!m_folder.empty())
    system(("rm -rf " + Quote(m_folder)).c_str());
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
  int status = pclose(pipe);
  if (output)
    *output = text;
  return status == 0;
}

std::string TestPostgres::NewDatabase()
{
  std::string name = "store" + std::to_string(++m_databases);
  std::string log;
  if (!Run(Quote(m_bin + "/createdb") + " -h " + Quote(m_folder) + " -U postgres " + name, &log))
    fprintf(stderr, "TestPostgres: createdb failed: %s\n", log.c_str());
  return "postgresql://postgres@/" + name + "?host=" + m_folder;
}

std::string TestPostgres::Missing() const
{
  return "postgresql://postgres@/nosuchdatabase?host=" + m_folder;
}

bool TestPostgres::Psql(const std::string& address, const std::string& sql) const
{
  return Run(Quote(m_bin + "/psql") + " -q -v ON_ERROR_STOP=1 " + Quote(address) + " -c " + Quote(sql));
}

TestPostgres& TestPostgres::Shared()
{
  // Destroyed at the program's exit, also when tests failed (and by its watcher after a crash).
  static TestPostgres cluster;
  return cluster;
}
