// TestPostgres.h - a PostgreSQL cluster of the test's own, in a temporary folder, on a Unix socket there.
//
// Made with initdb and started as this program's child from /usr/lib/postgresql/15/bin (or
// $ZORVIK_PG_BIN), as "nobody" when the tests run as root (PostgreSQL refuses to run as root). Stopped
// and removed when the object goes, also after a failed test, and ended with the program however it
// ends. Available() is false, with Why() saying so, when the binaries
// are missing (the tests then skip, except under CI=true where they fail).
#pragma once

#include "WebStore.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>

class TestPostgres
{
public:
  TestPostgres();
  ~TestPostgres();
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;

  bool Available() const { return m_running; }
  const std::string& Why() const { return m_why; }
  // A new, empty database of the cluster; its store address ("postgresql://...").
  std::string NewDatabase();
  // The address of a database that does not exist.
  std::string Missing() const;
  // Runs SQL in the database of address through psql; false when psql failed.
  bool Psql(const std::string& address, const std::string& sql) const;

  // The one cluster of the test program (made at first use).
  static TestPostgres& Shared();

private:
  bool Run(const std::string& command, std::string* output = nullptr) const;
  // Stops the server (an immediate shutdown) when it runs.
  void Stop();

  std::string m_bin, m_folder, m_why;
  bool m_running = false, m_asNobody = false;
  pid_t m_server = -1;  // the postgres server, this program's child
  int m_databases = 0;
};

// The tests of the web service's store, on each engine: a store address fresh for each test, opened as
// often as a test wants (a restart, a second service process). "sqlite": a file in a temporary folder;
// "postgresql": a new database of the shared cluster (skipped without one, except under CI=true).
struct TestStoreEngine
{
  const char* name;
};

class TestStoreCase : public ::testing::TestWithParam<TestStoreEngine>
{
protected:
  void SetUp() override;
  std::unique_ptr<WebStore> Open() { return OpenWebStore(address, folder); }
  bool Postgres() const { return std::string(GetParam().name) == "postgresql"; }
  // Runs SQL on the store beside the service (the tests' own changes to a schema or a row).
  void Sql(const std::string& sql);

  std::string folder, address;
};

// Instantiates a TestStoreCase suite on both engines.
#define TEST_STORE_ENGINES(suite)                                                                             \
  INSTANTIATE_TEST_SUITE_P(Engines, suite,                                                                    \
                           ::testing::Values(TestStoreEngine{"sqlite"}, TestStoreEngine{"postgresql"}),        \
                           [](const ::testing::TestParamInfo<TestStoreEngine>& info) { return std::string(info.param.name); })
