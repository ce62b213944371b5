// TestStoreCase.cpp - the store cases' engine: a folder of its own for SQLite, a database of the tests'
// own cluster for PostgreSQL (apart from TestPostgres.cpp, which the benchmarks take without GoogleTest).
#include "TestPostgres.h"

#include "TestSupport.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

void TestStoreCase::SetUp()
{
  if (!Postgres())
  {
    folder = TestMakeTempDir("WebStore");
    address = "sqlite:" + folder + "/web.sqlite";
    return;
  }
  TestPostgres& pg = TestPostgres::Shared();
  if (!pg.Available())
  {
    const char* ci = getenv("CI");
    if (ci && std::string(ci) == "true")
      FAIL() << "CI needs the PostgreSQL cases: " << pg.Why();
    GTEST_SKIP() << "PostgreSQL cases skipped: " << pg.Why();
  }
  address = pg.NewDatabase();
}

void TestStoreCase::Sql(const std::string& sql)
{
  if (Postgres())
  {
    ASSERT_TRUE(TestPostgres::Shared().Psql(address, sql)) << sql;
    return;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/web.sqlite").c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << why;
}
