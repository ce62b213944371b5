// WebStoreTest.cpp - the web service's store, case by case, on both engines: SQLite in a file of a
// temporary folder and PostgreSQL in a cluster of the test's own.
#include "TestPostgres.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebServiceCore.h"
#include "WebStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
class StoreCase : public TestStoreCase
{
protected:
  static StoredAccount Account(const std::string& name, const std::string& email)
  {
    StoredAccount a;
    a.name = name;
    a.email = email;
    a.country = "FR";
    a.salt = webcodec::RandomBytes(16);
    a.passwordKey = webcodec::RandomBytes(32);
    a.iterations = 5;
    return a;
  }
};

TEST_P(StoreCase, Accounts)
{
  auto store = Open();
  EXPECT_EQ(store->SchemaVersion(), WEB_STORE_SCHEMA_VERSION);
  StoredAccount bob = Account("Bob", "bob@example.com");
  ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
  EXPECT_GT(bob.id, 0);
  StoredAccount again = Account("Bob", "other@example.com"), sameMail = Account("Rob", "bob@example.com");
  EXPECT_EQ(store->CreateAccount(&again), CreateResult::NameTaken);
  EXPECT_EQ(store->CreateAccount(&sameMail), CreateResult::EmailTaken);
  // Accounts without an address or provider id do not clash on the empty text.
  StoredAccount a = Account("A", ""), b = Account("B", "");
  EXPECT_EQ(store->CreateAccount(&a), CreateResult::Created);
  EXPECT_EQ(store->CreateAccount(&b), CreateResult::Created);
  EXPECT_FALSE(store->FindByEmail(""));
  EXPECT_FALSE(store->FindByExtraId(""));

  auto found = store->FindByEmail("bob@example.com");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "Bob");
  EXPECT_EQ(found->salt, bob.salt);  // bytes of every value survive the round trip
  EXPECT_EQ(found->passwordKey, bob.passwordKey);
  found->country = "DE";
  found->extraId = "F_77";
  found->status = 1;
  store->UpdateAccount(*found);
  EXPECT_EQ(store->FindByExtraId("F_77")->country, "DE");
  EXPECT_EQ(store->FindById(bob.id)->status, 1);

  // One rename, to a free name.
  EXPECT_FALSE(store->Rename(bob.id, "A"));
  EXPECT_TRUE(store->Rename(bob.id, "Robert"));
  EXPECT_FALSE(store->Rename(bob.id, "Bobby"));
  EXPECT_FALSE(store->FindByName("Bob"));
  EXPECT_TRUE(store->FindByName("Robert")->renamed);
  store->AddProduct(bob.id, "Zorvik");
  store->AddProduct(bob.id, "Zorvik");
  EXPECT_EQ(store->Products(bob.id), std::vector<std::string>{"Zorvik"});
  // Outside text is a value, never SQL.
  StoredAccount evil = Account("x'); DROP TABLE accounts; --", "");
  EXPECT_EQ(store->CreateAccount(&evil), CreateResult::Created);
  EXPECT_TRUE(store->FindByName("x'); DROP TABLE accounts; --"));
  EXPECT_TRUE(store->FindByName("Robert"));
}

TEST_P(StoreCase, Tokens)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", ""), ann = Account("Ann", "");
  store->CreateAccount(&bob);
  store->CreateAccount(&ann);
  store->AddToken("session-1", bob.id, TokenKind::Session, 2000);
  store->AddToken("renewal-1", bob.id, TokenKind::Renewal, 2000);
  store->AddToken("session-2", ann.id, TokenKind::Session, 2000);
  EXPECT_EQ(store->TokenAccount("session-1", TokenKind::Session, 1000), bob.id);
  EXPECT_FALSE(store->TokenAccount("session-1", TokenKind::Renewal, 1000));  // a token of the other kind
  EXPECT_FALSE(store->TokenAccount("session-1", TokenKind::Session, 2000));  // expired
  EXPECT_FALSE(store->TokenAccount("", TokenKind::Session, 1000));
  store->RevokeTokens(bob.id, TokenKind::Session);
  EXPECT_FALSE(store->TokenAccount("session-1", TokenKind::Session, 1000));
  EXPECT_EQ(store->TokenAccount("renewal-1", TokenKind::Renewal, 1000), bob.id);
  EXPECT_EQ(store->TokenAccount("session-2", TokenKind::Session, 1000), ann.id);
  store->RemoveToken("renewal-1");
  EXPECT_FALSE(store->TokenAccount("renewal-1", TokenKind::Renewal, 1000));
  if (!Postgres())
  {
    // Kept as digests: the token's text is nowhere in the file.
    store.reset();
    std::string bytes = TestReadFile(folder + "/web.sqlite") + TestReadFile(folder + "/web.sqlite-wal");
    EXPECT_EQ(bytes.find("session-2"), std::string::npos);
  }
}

TEST_P(StoreCase, ScoresAndAvatars)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", ""), ann = Account("Ann", "");
  store->CreateAccount(&bob);
  store->CreateAccount(&ann);
  auto score = [&](const StoredAccount& a, int64_t v1, int64_t v2, int64_t day) {
    StoredScore s;
    s.program = 41;
    s.set = 7;
    s.accountId = a.id;
    s.name = a.name;
    s.country = "GB";
    s.v1 = v1;
    s.v2 = v2;
    s.day = day;
    return s;
  };
  EXPECT_TRUE(store->SubmitScore(score(bob, 500, 3, 100)));
  EXPECT_FALSE(store->SubmitScore(score(bob, 500, 3, 101)));  // as good: kept as it was
  EXPECT_FALSE(store->SubmitScore(score(bob, 400, 0, 101)));
  EXPECT_TRUE(store->SubmitScore(score(bob, 500, 2, 102)));  // fewer of the second value wins
  EXPECT_TRUE(store->SubmitScore(score(ann, 900, 9, 50)));
  auto all = store->Scores(41, 7, 0, 0, 10);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Ann");
  EXPECT_EQ(all[1].v2, 2);
  EXPECT_EQ(all[1].day, 102);
  EXPECT_EQ(store->Scores(41, 7, 60, 0, 10).size(), 1u);  // a range from day 60
  EXPECT_EQ(store->Scores(41, 7, 0, 1, 10)[0].name, "Bob");
  EXPECT_TRUE(store->Scores(41, 8, 0, 0, 10).empty());

  std::string picture("\x89PNG\0\r\n\x1a", 8);
  picture += std::string(3000, '\0') + "end";
  store->SetAvatar(bob.id, "png", picture);
  EXPECT_EQ(store->Avatar("Bob", "png"), picture);
  EXPECT_EQ(store->FindById(bob.id)->avatarExt, "png");
  EXPECT_FALSE(store->Avatar("Bob", "jpg"));
  store->SetAvatar(bob.id, "jpg", "jpeg bytes");
  EXPECT_EQ(store->Avatar("Bob", "jpg"), "jpeg bytes");
  EXPECT_FALSE(store->Avatar("Bob", "png"));
  EXPECT_FALSE(store->Avatar("Ann", "jpg"));

  store->SetRating(bob.id, "Zorvik", "", 2, StoredRating{3, 10, 6, 4});
  auto rating = store->Rating(bob.id, "Zorvik", "", 2);
  ASSERT_TRUE(rating);
  EXPECT_EQ(rating->won, 6);
  EXPECT_FALSE(store->Rating(bob.id, "Zorvik", "", 3));
}

// Each member of an account, a score and a rating comes back as it was stored (the rows are read
// column by column into the records).
TEST_P(StoreCase, EveryFieldComesBackAsStored)
{
  auto store = Open();
  StoredAccount a = Account("Cleo", "cleo@example.com");
  a.extraId = "G_12";
  ASSERT_EQ(store->CreateAccount(&a), CreateResult::Created);
  a.status = 1;
  a.iterations = 7;
  store->UpdateAccount(a);
  ASSERT_TRUE(store->Rename(a.id, "Clio"));
  store->SetAvatar(a.id, "jpg", "bytes");
  std::optional<StoredAccount> back = store->FindById(a.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, a.id);
  EXPECT_EQ(back->name, "Clio");
  EXPECT_EQ(back->email, a.email);
  EXPECT_EQ(back->country, a.country);
  EXPECT_EQ(back->extraId, a.extraId);
  EXPECT_EQ(back->avatarExt, "jpg");
  EXPECT_EQ(back->status, 1);
  EXPECT_TRUE(back->renamed);
  EXPECT_EQ(back->salt, a.salt);
  EXPECT_EQ(back->passwordKey, a.passwordKey);
  EXPECT_EQ(back->iterations, 7);

  StoredScore s;
  s.program = 41;
  s.set = 9;
  s.accountId = a.id;
  s.userId = 3;
  s.name = "Clio";
  s.country = "IT";
  s.extraId = "G_12";
  s.platform = "L";
  s.v1 = 11, s.v2 = 12, s.v3 = 13, s.v4 = 14;
  s.f[0] = 21, s.f[1] = 22, s.f[2] = 23, s.f[3] = 24;
  s.day = 20000;
  ASSERT_TRUE(store->SubmitScore(s));
  s.v4 = 13;
  EXPECT_FALSE(store->SubmitScore(s)) << "worse on the last value only";
  std::vector<StoredScore> scores = store->Scores(41, 9, 0, 0, 10);
  ASSERT_EQ(scores.size(), 1u);
  const StoredScore& got = scores[0];
  EXPECT_EQ(got.program, 41);
  EXPECT_EQ(got.set, 9);
  EXPECT_EQ(got.accountId, a.id);
  EXPECT_EQ(got.userId, 3);
  EXPECT_EQ(got.name, "Clio");
  EXPECT_EQ(got.country, "IT");
  EXPECT_EQ(got.extraId, "G_12");
  EXPECT_EQ(got.platform, "L");
  EXPECT_EQ((std::vector<int64_t>{got.v1, got.v2, got.v3, got.v4}), (std::vector<int64_t>{11, 12, 13, 14}));
  EXPECT_EQ((std::vector<int>(got.f, got.f + 4)), (std::vector<int>{21, 22, 23, 24}));
  EXPECT_EQ(got.day, 20000);

  store->SetRating(a.id, "Zorvik", "Hall", 1, StoredRating{4, 30, 17, 13});
  std::optional<StoredRating> rating = store->Rating(a.id, "Zorvik", "Hall", 1);
  ASSERT_TRUE(rating);
  EXPECT_EQ((std::vector<int64_t>{rating->level, rating->played, rating->won, rating->lost}),
            (std::vector<int64_t>{4, 30, 17, 13}));
}

TEST_P(StoreCase, RestartKeepsEverything)
{
  int64_t id = 0;
  {
    auto store = Open();
    StoredAccount bob = Account("Bob", "b@example.com");
    store->CreateAccount(&bob);
    id = bob.id;
    store->AddToken("t", id, TokenKind::Renewal, 5000);
    store->SetAvatar(id, "png", "picture");
  }
  auto store = Open();
  EXPECT_EQ(store->SchemaVersion(), WEB_STORE_SCHEMA_VERSION);
  EXPECT_EQ(store->FindByName("Bob")->id, id);
  EXPECT_EQ(store->TokenAccount("t", TokenKind::Renewal, 1), id);
  EXPECT_EQ(store->Avatar("Bob", "png"), "picture");
  StoredAccount ann = Account("Ann", "");
  store->CreateAccount(&ann);
  EXPECT_GT(ann.id, id);
}

// Two service processes (two stores on one database) making accounts at once, some with the same
// names: every distinct name is made exactly once.
TEST_P(StoreCase, ConcurrentWriters)
{
  auto first = Open();
  auto second = Open();
  std::atomic<int> created{0};
  auto writer = [&](WebStore* store, int from) {
    for (int i = 0; i < 20; i++)
    {
      StoredAccount a = Account("P" + std::to_string(from + i), "");
      for (int attempt = 0; attempt < 50; attempt++)
      {
        try
        {
          if (store->CreateAccount(&a) == CreateResult::Created)
            created++;
          break;
        }
        catch (const StoreBusy&)  // the other writer held the lock past the wait: as a client would, again
        {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        catch (const StoreError&)  // the other writer made the same name between check and insert
        {
          break;
        }
      }
    }
  };
  std::thread a(writer, first.get(), 0), b(writer, second.get(), 10);
  a.join();
  b.join();
  EXPECT_EQ(created.load(), 30);
  for (int i = 0; i < 30; i++)
    EXPECT_TRUE(first->FindByName("P" + std::to_string(i))) << i;
}

// A database another process holds locked: the store answers busy (the service: "X NODB") and
// writes nothing; once the lock goes, everything works again.
TEST_P(StoreCase, LockedDatabaseAnswersBusy)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", "");
  store->CreateAccount(&bob);
  WebServiceOptions options;
  options.passwordIterations = 10;
  WebServiceCore service(Open(), options);
  sqlite3* sqliteLock = nullptr;
  PGconn* pgLock = nullptr;
  if (Postgres())
  {
    pgLock = PQconnectdb(address.c_str());
    ASSERT_EQ(PQstatus(pgLock), CONNECTION_OK);
    PQclear(PQexec(pgLock, "BEGIN; LOCK TABLE accounts IN ACCESS EXCLUSIVE MODE"));
  }
  else
  {
    ASSERT_EQ(sqlite3_open((folder + "/web.sqlite").c_str(), &sqliteLock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(sqliteLock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  StoredAccount ann = Account("Ann", "");
  EXPECT_THROW(store->CreateAccount(&ann), StoreBusy);
  // A registration (SQLite's readers go on reading beside a writer; its writers wait, then give up).
  std::string form = "ac=1&un=" + webcodec::Base64Encode("Cyd") + "&ph=" +
                     webcodec::Base64Encode("ab" + webcodec::Sha256("secret") + "cd") + "&cc=GB";
  EXPECT_EQ(service.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "127.0.0.1"}).body, "X NODB");
  if (pgLock)
  {
    PQclear(PQexec(pgLock, "ROLLBACK"));
    PQfinish(pgLock);
  }
  else
  {
    sqlite3_exec(sqliteLock, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(sqliteLock);
  }
  EXPECT_FALSE(store->FindByName("Ann"));
  EXPECT_FALSE(store->FindByName("Cyd"));
  EXPECT_EQ(service.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "127.0.0.1"}).body.substr(0, 2), "Y ");
  EXPECT_EQ(store->CreateAccount(&ann), CreateResult::Created);
}

// A database of a newer service is refused, untouched.
TEST_P(StoreCase, NewerSchemaIsRefused)
{
  {
    auto store = Open();
    StoredAccount bob = Account("Bob", "");
    store->CreateAccount(&bob);
  }
  Sql("UPDATE schema_version SET version = 99");
  try
  {
    Open();
    FAIL() << "opened a schema of a newer service";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("newer than this service"), std::string::npos) << e.what();
  }
  Sql("UPDATE schema_version SET version = " + std::to_string(WEB_STORE_SCHEMA_VERSION));
  EXPECT_TRUE(Open()->FindByName("Bob"));
}

// Sender counts: counted by kind and subject within a time, taken up to a limit, forgotten by age;
// expired tokens purged. (A token lookup at an earlier time would still find a token not removed.)
TEST_P(StoreCase, SenderEventsAndPurges)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", "");
  store->CreateAccount(&bob);
  store->AddEvents(SenderEvent::SignInFailure, {"a:1.2.3.4", "n:7"}, 100);
  store->AddEvents(SenderEvent::SignInFailure, {"a:1.2.3.4"}, 200);
  EXPECT_EQ(store->CountEvents(SenderEvent::SignInFailure, "a:1.2.3.4", 0), 2);
  EXPECT_EQ(store->CountEvents(SenderEvent::SignInFailure, "a:1.2.3.4", 150), 1);
  EXPECT_EQ(store->CountEvents(SenderEvent::SignInFailure, "n:7", 0), 1);
  EXPECT_EQ(store->CountEvents(SenderEvent::Registration, "a:1.2.3.4", 0), 0);  // another kind
  EXPECT_TRUE(store->TakeEvent(SenderEvent::Report, "n:7", 0, 2, 300));
  EXPECT_TRUE(store->TakeEvent(SenderEvent::Report, "n:7", 0, 2, 301));
  EXPECT_FALSE(store->TakeEvent(SenderEvent::Report, "n:7", 0, 2, 302));
  EXPECT_EQ(store->CountEvents(SenderEvent::Report, "n:7", 0), 2);
  EXPECT_TRUE(store->TakeEvent(SenderEvent::Report, "n:7", 301, 2, 303));  // one of them is out of the window

  store->ForgetEvents(SenderEvent::SignInFailure, 150);
  EXPECT_EQ(store->CountEvents(SenderEvent::SignInFailure, "a:1.2.3.4", 0), 1);
  EXPECT_EQ(store->CountEvents(SenderEvent::SignInFailure, "n:7", 0), 0);
  EXPECT_EQ(store->CountEvents(SenderEvent::Report, "n:7", 0), 3);  // other kinds keep theirs

  store->AddToken("old", bob.id, TokenKind::Session, 1000);
  store->AddToken("new", bob.id, TokenKind::Renewal, 5000);
  store->PurgeTokens(1000);
  EXPECT_FALSE(store->TokenAccount("old", TokenKind::Session, 1));
  EXPECT_EQ(store->TokenAccount("new", TokenKind::Renewal, 1), bob.id);
}

// Names are one account's when they differ only in case: the store refuses the second, whatever
// the service checked before. A store of the older schema with such names keeps the oldest account's
// name and renames the others within the game's rule, each free to rename once more.
TEST_P(StoreCase, NamesAreUniqueWithoutCase)
{
  int64_t first = 0;
  {
    auto store = Open();
    StoredAccount bob = Account("Bob", ""), lower = Account("bob", ""), ann = Account("Ann", "");
    ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
    EXPECT_EQ(store->CreateAccount(&lower), CreateResult::NameTaken);
    ASSERT_EQ(store->CreateAccount(&ann), CreateResult::Created);
    EXPECT_FALSE(store->Rename(ann.id, "BOB"));
    EXPECT_TRUE(store->NameTaken("bOB"));
    EXPECT_FALSE(store->NameTaken("bOB", bob.id));  // its own name in another case
    EXPECT_FALSE(store->NameTaken("Bobby"));
    first = bob.id;
  }
  // Back to the older schema with three lookalikes, as the older service let them in.
  Sql("DROP INDEX accounts_name_folded");
  Sql("DROP TABLE sender_events");
  Sql("DROP INDEX tokens_expires");
  Sql("INSERT INTO accounts (name, renamed) VALUES ('bob', 1)");
  Sql("INSERT INTO accounts (name, renamed) VALUES ('BOB The Long Name x', 1)");
  Sql("INSERT INTO accounts (name, renamed) VALUES ('BOB', 1)");
  Sql("UPDATE schema_version SET version = 1");
  auto store = Open();
  EXPECT_EQ(store->SchemaVersion(), WEB_STORE_SCHEMA_VERSION);
  EXPECT_EQ(store->FindByName("Bob")->id, first);
  EXPECT_TRUE(store->FindByName("BOB The Long Name x"));  // not a lookalike
  auto second = store->FindById(first + 2), third = store->FindById(first + 4);
  ASSERT_TRUE(second && third);
  EXPECT_EQ(second->name, "bob " + std::to_string(first + 2));
  EXPECT_EQ(third->name, "BOB " + std::to_string(first + 4));
  EXPECT_FALSE(second->renamed);
  EXPECT_TRUE(store->Rename(second->id, "Robert"));
  StoredAccount again = Account("BOB", "");
  EXPECT_EQ(store->CreateAccount(&again), CreateResult::NameTaken);
}

TEST_STORE_ENGINES(StoreCase);

// ---- Engine-specific failures --------------------------------------------------------------------
TEST(WebStore, DamagedSqliteFileIsRefusedUntouched)
{
  std::string folder = TestMakeTempDir("WebStoreDamaged");
  std::string garbage(8192, '\0');
  for (size_t i = 0; i < garbage.size(); i++)
    garbage[i] = char(i * 7 + 3);
  TestWriteFile(folder + "/web.sqlite", garbage);
  try
  {
    OpenWebStore("sqlite", folder);
    FAIL() << "opened a damaged file";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find(folder + "/web.sqlite"), std::string::npos) << e.what();
  }
  EXPECT_EQ(TestReadFile(folder + "/web.sqlite"), garbage);
}

TEST(WebStore, UnreachablePostgresIsAClearError)
{
  TestPostgres& pg = TestPostgres::Shared();
  if (!pg.Available())
    GTEST_SKIP() << pg.Why();
  try
  {
    OpenWebStore(pg.Missing(), "");
    FAIL() << "opened a missing database";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
  }
  EXPECT_THROW(OpenWebStore("mysql://x", ""), StoreError);
}

TEST(WebStore, BackupIsACompleteCopy)
{
  std::string folder = TestMakeTempDir("WebStoreBackup");
  auto store = OpenWebStore("sqlite", folder);
  StoredAccount bob;
  bob.name = "Bob";
  store->CreateAccount(&bob);
  store->SetAvatar(bob.id, "png", "picture");
  store->Backup(folder + "/copy.sqlite");
  auto copy = OpenWebStore("sqlite:" + folder + "/copy.sqlite", "");
  EXPECT_EQ(copy->Avatar("Bob", "png"), "picture");
  EXPECT_EQ(copy->SchemaVersion(), WEB_STORE_SCHEMA_VERSION);
}
}  // namespace
