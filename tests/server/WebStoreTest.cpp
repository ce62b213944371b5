// WebStoreTest.cpp - the web service's store, case by case, on both engines: SQLite in a file of a
// temporary folder and PostgreSQL in a cluster of the test's own.
#include "AccountWeb.h"
#include "EngMemory.h"
#include "EngScoreOrder.h"
#include "ScoreOrderCases.h"
#include "TestPostgres.h"
#include "TestSupport.h"
#include "WebCodec.h"
#include "WebServiceCore.h"
#include "WebStore.h"
#include "WebStoreSql.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace
{
class StoreCase : public TestStoreCase
{
protected:
  static constexpr int kAnyLists = 1 << 30;  // no bound of sets that these cases reach
  static constexpr ScoreSubmission kKept = ScoreSubmission::Kept, kNotBetter = ScoreSubmission::NotBetter;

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
  // A score of program 41 in set with the values of the order's case c.
  static StoredScore CaseScore(const ScoreOrderCase& c, int64_t set, int64_t accountId, const std::string& name)
  {
    StoredScore s;
    s.program = 41;
    s.set = set;
    s.accountId = accountId;
    s.name = name;
    s.v1 = c.v1;
    s.v2 = c.v2;
    s.v3 = c.v3;
    s.v4 = c.v4;
    return s;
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
  EXPECT_EQ(store->SubmitScore(score(bob, 500, 3, 100), kAnyLists), kKept);
  EXPECT_EQ(store->SubmitScore(score(bob, 500, 3, 101), kAnyLists), kNotBetter);  // as good: kept as it was
  EXPECT_EQ(store->SubmitScore(score(bob, 400, 0, 101), kAnyLists), kNotBetter);
  EXPECT_EQ(store->SubmitScore(score(bob, 500, 2, 102), kAnyLists), kKept);  // fewer of the second value wins
  EXPECT_EQ(store->SubmitScore(score(ann, 900, 9, 50), kAnyLists), kKept);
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

// An account has scores in a bounded number of sets: a new set past the bound is refused, while the
// sets it has keep taking better scores and other accounts are not held back by it.
TEST_P(StoreCase, AnAccountsScoresStayWithinItsBoundOfSets)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", ""), ann = Account("Ann", "");
  store->CreateAccount(&bob);
  store->CreateAccount(&ann);
  constexpr int kLists = 3;
  for (int64_t set = 1; set <= kLists; set++)
    ASSERT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[1], set, bob.id, bob.name), kLists), kKept) << set;
  EXPECT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[0], 4, bob.id, bob.name), kLists),
            ScoreSubmission::TooManyLists);
  EXPECT_TRUE(store->Scores(41, 4, 0, 0, 10).empty());
  EXPECT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[0], 2, bob.id, bob.name), kLists), kKept);  // better
  EXPECT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[2], 3, bob.id, bob.name), kLists), kNotBetter);
  EXPECT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[0], 4, ann.id, ann.name), kLists), kKept);
  EXPECT_EQ(store->Scores(41, 2, 0, 0, 10).at(0).v1, kScoreOrderCases[0].v1);
}

// The world list comes back in the scores' one rank order, its ties too (ScoreOrderCases.h: the same
// table the game's local list is held to), submitted in the reverse order; neither engine's collation
// decides a tie.
TEST_P(StoreCase, WorldListRanksTiesInTheOneOrder)
{
  auto store = Open();
  const size_t n = std::size(kScoreOrderCases);
  for (size_t i = n; i-- > 0;)
  {
    StoredAccount a = Account("Player" + std::to_string(i), "");
    store->CreateAccount(&a);
    ASSERT_EQ(store->SubmitScore(CaseScore(kScoreOrderCases[i], 11, a.id, kScoreOrderCases[i].name), kAnyLists),
              kKept)
        << i;
  }
  std::vector<StoredScore> all = store->Scores(41, 11, 0, 0, 100);
  ASSERT_EQ(all.size(), n);
  for (size_t i = 0; i < n; i++)
    EXPECT_EQ(all[i].name, kScoreOrderCases[i].name) << i;
  // A page begins where the one before ended.
  std::vector<StoredScore> page = store->Scores(41, 11, 0, 7, 2);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].name, kScoreOrderCases[7].name);
}

// An account keeps the better of two scores by the one rank order of values (EngScoreCompareValues),
// whichever comes first: every pair of the order's cases, each in a set of its own.
TEST_P(StoreCase, AScoreIsKeptOnlyWhenItsValuesRankBefore)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", "");
  store->CreateAccount(&bob);
  const size_t n = std::size(kScoreOrderCases);
  for (size_t first = 0; first < n; first++)
    for (size_t second = 0; second < n; second++)
    {
      const int64_t set = int64_t(first * n + second);
      const ScoreOrderCase &a = kScoreOrderCases[first], &b = kScoreOrderCases[second];
      ASSERT_EQ(store->SubmitScore(CaseScore(a, set, bob.id, bob.name), kAnyLists), kKept);
      const bool better = EngScoreCompareValues({b.v1, b.v2, b.v3, b.v4, {}}, {a.v1, a.v2, a.v3, a.v4, {}}) < 0;
      EXPECT_EQ(store->SubmitScore(CaseScore(b, set, bob.id, bob.name), kAnyLists), better ? kKept : kNotBetter)
          << first << " then " << second;
      const StoredScore kept = store->Scores(41, set, 0, 0, 1).at(0);
      const ScoreOrderCase& wanted = better ? b : a;
      EXPECT_EQ(std::tie(kept.v1, kept.v2, kept.v3, kept.v4), std::tie(wanted.v1, wanted.v2, wanted.v3, wanted.v4));
    }
}

// Players submitting scores and filing reports at once, as at a busy hour, through two service
// processes of one store: every request is answered, none as a database down. (PostgreSQL once ran
// each submission and each report's count serialisable, whose read locks cover index pages and whole
// small tables: two players' requests were refused as a conflict with each other, past every retry.)
TEST_P(StoreCase, PlayersAskingAtOnceAreAllAnswered)
{
  WebServiceOptions options;
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 8192;
  options.reportsPerAccount = 1000;
  WebServiceCore first(Open(), options), second(Open(), options);
  constexpr int kPlayers = 16, kRounds = 40;
  std::vector<std::string> tokens;
  for (int p = 0; p < kPlayers; p++)
  {
    ASSERT_TRUE(first.AddAccount("Player" + std::to_string(p), "secret", "", "GB", 1));
    tokens.push_back(first.IssueToken(first.Store().FindByName("Player" + std::to_string(p))->id));
  }
  std::mutex lock;
  std::map<std::string, int> answers;
  std::vector<std::thread> players;
  for (int p = 0; p < kPlayers; p++)
    players.emplace_back([&, p] {
      WebServiceCore& service = p % 2 ? second : first;
      auto ask = [&](WebScriptId script, const nlohmann::ordered_json& o) {
        std::string body = *webcodec::EncodePayload(WebScriptKey(script), o.dump() + std::string(1, '\0'));
        return service.Handle(WebRequest{"POST", WebScriptPath(script), "", body, "127.0.0.1"}).body;
      };
      const std::string name = "Player" + std::to_string(p);
      for (int i = 0; i < kRounds; i++)
      {
        std::string score = ask(WS_SCORES, {{"ac", "Sub"}, {"prog", 41}, {"gver", 300}, {"set", 1003},
                                            {"uid", 1}, {"name", name}, {"v1", 1000 + i}, {"v2", 0}, {"v3", 0},
                                            {"v4", 0}, {"f1", 0}, {"f2", 0}, {"f3", 0}, {"f4", 0},
                                            {"plat", "W"}, {"tk", tokens[size_t(p)]}});
        std::string report = i % 4 ? "Y ok" : ask(WS_UPDATE_STATS, {{"reporter", name}, {"quitter", "Someone"},
                                                                    {"tk", tokens[size_t(p)]}});
        std::lock_guard<std::mutex> hold(lock);
        answers["score: " + score]++;
        answers["report: " + report]++;
      }
    });
  for (std::thread& t : players)
    t.join();
  EXPECT_EQ(answers, (std::map<std::string, int>{{"report: Y ok", kPlayers * kRounds},
                                                  {"score:  A OK", kPlayers * kRounds}}));
  EXPECT_EQ(first.Store().Scores(41, 1003, 0, 0, 100).size(), size_t(kPlayers));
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
  ASSERT_EQ(store->SubmitScore(s, kAnyLists), kKept);
  s.v4 = 13;
  EXPECT_EQ(store->SubmitScore(s, kAnyLists), kNotBetter) << "worse on the last value only";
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
// names: every distinct name is made exactly once, and no write is refused (the store runs a
// transaction the database refused for the other again; a client's "try again" is not needed).
TEST_P(StoreCase, ConcurrentWriters)
{
  auto first = Open();
  auto second = Open();
  std::atomic<int> created{0}, refused{0};
  auto writer = [&](WebStore* store, int from) {
    for (int i = 0; i < 20; i++)
    {
      StoredAccount a = Account("P" + std::to_string(from + i), "");
      try
      {
        if (store->CreateAccount(&a) == CreateResult::Created)
          created++;
      }
      catch (const StoreConflict&)  // the other writer made the same name between check and insert
      {
      }
      catch (const StoreBusy& e)
      {
        refused++;
        ADD_FAILURE() << e.what();
      }
    }
  };
  std::thread a(writer, first.get(), 0), b(writer, second.get(), 10);
  a.join();
  b.join();
  EXPECT_EQ(refused.load(), 0);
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
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 8192;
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
    // The service's upkeep may be purging at its start: the lock is taken once that is done.
    sqlite3_busy_timeout(sqliteLock, 20000);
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
  // Back to the older schema with three lookalikes, as the older service let them in (and before the
  // passwords' Argon2id column and the scores' index by account, the steps after).
  Sql("DROP INDEX reports_unread");
  Sql("ALTER TABLE reports DROP COLUMN read");
  Sql("DROP INDEX accounts_name_lookalike");
  Sql("ALTER TABLE accounts DROP COLUMN name_key");
  Sql("DROP INDEX scores_account");
  Sql("ALTER TABLE accounts DROP COLUMN password_hash");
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

// Whether a session of the PostgreSQL database waits on a lock, within two seconds (asked of a
// connection of its own).
bool SomeoneWaitsOnALock(const std::string& address)
{
  PGconn* watcher = PQconnectdb(address.c_str());
  bool waiting = false;
  for (int i = 0; i < 200 && !waiting && PQstatus(watcher) == CONNECTION_OK; i++)
  {
    PGresult* r = PQexec(watcher, "SELECT count(*) FROM pg_locks WHERE NOT granted");
    waiting = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) != "0";
    PQclear(r);
    if (!waiting)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PQfinish(watcher);
  return waiting;
}

// Names that look alike in the game's font are one name: case, I/l/1, O/0 and runs of blanks. A
// store of the schema before keeps its oldest account of each lookalike set and renames the others.
TEST_P(StoreCase, NamesAreUniqueByTheirLookalikeForm)
{
  int64_t blue = 0;
  {
    auto store = Open();
    for (const char* name : {"Blue", "Top Spin", "Olaf"})
    {
      StoredAccount a = Account(name, "");
      ASSERT_EQ(store->CreateAccount(&a), CreateResult::Created) << name;
      if (blue == 0)
        blue = a.id;
    }
    for (const char* lookalike : {"BIue", "B1ue", "bLUE", "Top  Spin", "top   SPIN", "0laf", "OLAF", "0IAF"})
    {
      StoredAccount a = Account(lookalike, "");
      EXPECT_EQ(store->CreateAccount(&a), CreateResult::NameTaken) << lookalike;
      EXPECT_TRUE(store->NameTaken(lookalike)) << lookalike;
    }
    for (const char* other : {"Blu", "Bluest", "TopSpin", "Olaf2"})
      EXPECT_FALSE(store->NameTaken(other)) << other;
    EXPECT_FALSE(store->Rename(blue, "0LAF"));
    EXPECT_FALSE(store->NameTaken("BIUE", blue));  // its own name, looking alike
    // Found by name in any case (sign-in, the operator's commands), never by a lookalike.
    EXPECT_EQ(store->FindByName("blue")->id, blue);
    EXPECT_EQ(store->FindByName("TOP SPIN")->name, "Top Spin");
    EXPECT_FALSE(store->FindByName("BIue"));
  }
  // The schema before, with lookalikes an older service let in (and before reports were marked read:
  // a report kept then waits unread).
  Sql("DROP INDEX reports_unread");
  Sql("ALTER TABLE reports DROP COLUMN read");
  Sql("DROP INDEX accounts_name_lookalike");
  Sql("ALTER TABLE accounts DROP COLUMN name_key");
  Sql("INSERT INTO accounts (name, renamed) VALUES ('BIue', 1)");
  Sql("INSERT INTO accounts (name, renamed) VALUES ('Top  Spin', 1)");
  Sql("INSERT INTO reports (kind, account_id, body, at) VALUES ('player', 1, '{}', 5)");
  Sql("UPDATE schema_version SET version = 4");
  auto store = Open();
  EXPECT_EQ(store->SchemaVersion(), WEB_STORE_SCHEMA_VERSION);
  EXPECT_EQ(store->CountUnreadReports(), 1);
  EXPECT_EQ(store->FindByName("Blue")->id, blue);
  auto renamed = store->FindById(blue + 3);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->name, "BIue " + std::to_string(blue + 3));
  EXPECT_FALSE(renamed->renamed);
  EXPECT_EQ(store->FindById(blue + 4)->name, "Top  Spin " + std::to_string(blue + 4));
  StoredAccount again = Account("B1UE", "");
  EXPECT_EQ(store->CreateAccount(&again), CreateResult::NameTaken);
}

// ---- Takers at once ----------------------------------------------------------------------------
// Runs take(store, i) for i in 0..15 on 16 threads at once, half of them through a second store of the
// same database (another service process).
template <class F>
void SixteenAtOnce(WebStore* one, WebStore* other, F take)
{
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; i++)
    threads.emplace_back([&, i] {
      ready++;
      while (ready.load() < 16)
        std::this_thread::yield();
      take(i % 2 ? other : one, i);
    });
  for (std::thread& t : threads)
    t.join();
}

// Sixteen takers of one account's last few events at once, from two processes: exactly the bound is
// taken, each time; an event given back is free for the next taker.
TEST_P(StoreCase, TakersAtOnceNeverPassTheBound)
{
  auto one = Open(), other = Open();
  for (int round = 0; round < 8; round++)
  {
    const std::string subject = "n:" + std::to_string(round);
    ASSERT_TRUE(one->TakeEvent(SenderEvent::Report, subject, 0, 5, 100));  // the bound's first two are gone
    ASSERT_TRUE(one->TakeEvent(SenderEvent::Report, subject, 0, 5, 100));
    std::atomic<int> taken{0};
    SixteenAtOnce(one.get(), other.get(), [&](WebStore* store, int i) {
      if (store->TakeEvent(SenderEvent::Report, subject, 0, 5, 200 + i))
        taken++;
    });
    EXPECT_EQ(taken.load(), 3) << "round " << round;
    EXPECT_EQ(one->CountEvents(SenderEvent::Report, subject, 0), 5) << "round " << round;
  }
  one->GiveBackEvent(SenderEvent::Report, "n:0", 100);  // one of two alike rows
  EXPECT_EQ(one->CountEvents(SenderEvent::Report, "n:0", 0), 4);
  EXPECT_TRUE(other->TakeEvent(SenderEvent::Report, "n:0", 0, 5, 300));
  EXPECT_FALSE(other->TakeEvent(SenderEvent::Report, "n:0", 0, 5, 301));
}

// An account holds a few live tokens of a kind: a new one replaces the one expiring first, also when
// many are added at once from two processes; other accounts and kinds keep theirs.
TEST_P(StoreCase, AnAccountHoldsItsBoundOfTokens)
{
  auto one = Open(), other = Open();
  StoredAccount bob = Account("Bob", ""), ann = Account("Ann", "");
  ASSERT_EQ(one->CreateAccount(&bob), CreateResult::Created);
  ASSERT_EQ(one->CreateAccount(&ann), CreateResult::Created);
  one->AddToken("ann", ann.id, TokenKind::Renewal, 9000, 5);
  one->AddToken("bob session", bob.id, TokenKind::Session, 9000, 5);
  for (int i = 0; i < 20; i++)
    one->AddToken("r" + std::to_string(i), bob.id, TokenKind::Renewal, 1000 + i, 5);
  EXPECT_EQ(one->CountTokens(bob.id, TokenKind::Renewal), 5);
  EXPECT_FALSE(one->TokenAccount("r14", TokenKind::Renewal, 0));
  EXPECT_EQ(one->TokenAccount("r15", TokenKind::Renewal, 0), bob.id);
  // The new one stays even when it expires before the others (a clock set back).
  one->AddToken("early", bob.id, TokenKind::Renewal, 500, 5);
  EXPECT_EQ(one->TokenAccount("early", TokenKind::Renewal, 0), bob.id);
  EXPECT_EQ(one->CountTokens(bob.id, TokenKind::Renewal), 5);
  SixteenAtOnce(one.get(), other.get(), [&](WebStore* store, int i) {
    store->AddToken("at once " + std::to_string(i), bob.id, TokenKind::Renewal, 2000 + i, 5);
  });
  EXPECT_EQ(one->CountTokens(bob.id, TokenKind::Renewal), 5);
  EXPECT_EQ(one->TokenAccount("ann", TokenKind::Renewal, 0), ann.id);
  EXPECT_EQ(one->TokenAccount("bob session", TokenKind::Session, 0), bob.id);
}

// The purge removes whatever piled up, a batch a statement, and nothing live.
TEST_P(StoreCase, ThePurgeRemovesAPileInBatches)
{
  auto store = Open();
  StoredAccount bob = Account("Bob", "");
  ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
  store->AddToken("live", bob.id, TokenKind::Session, 5000);
  store->AddEvents(SenderEvent::Report, {"n:1"}, 5000);
  const std::string rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) ";
  Sql(rows + "INSERT INTO tokens (digest, account_id, kind, expires) SELECT 'd' || i, 1, 0, 10 FROM n");
  Sql(rows + "INSERT INTO sender_events (kind, subject, at) SELECT 4, 'n:1', 10 FROM n");
  EXPECT_EQ(store->PurgeTokens(10), 4500);
  EXPECT_EQ(store->ForgetEvents(SenderEvent::Report, 10), 4500);
  EXPECT_EQ(store->TokenAccount("live", TokenKind::Session, 0), bob.id);
  EXPECT_EQ(store->CountEvents(SenderEvent::Report, "n:1", 0), 1);
  EXPECT_EQ(store->PurgeTokens(10), 0);
}

// ---- The store's failures, planted in its driver ---------------------------------------------------
// What the planted driver raises: the first `times` statements containing `match` fail with the
// database's SQLSTATE `state` as the real driver reports it ("lost": the connection itself is ended,
// by the server, before the statement: PostgreSQL only).
struct PlantedFaults
{
  std::mutex lock;
  std::string match, state;
  int times = 0, raised = 0;
  void Plant(const std::string& statement, const std::string& sqlState, int count = 1)
  {
    std::lock_guard<std::mutex> hold(lock);
    match = statement;
    state = sqlState;
    times = count;
    raised = 0;
  }
  // The state to raise for sql (empty: none).
  std::string Due(const std::string& sql)
  {
    std::lock_guard<std::mutex> hold(lock);
    if (times <= 0 || sql.find(match) == std::string::npos)
      return "";
    times--;
    raised++;
    return state;
  }
};

// The store's real connection with the planted faults in front of it.
class PlantedConnection final : public SqlConnection
{
public:
  PlantedConnection(std::unique_ptr<SqlConnection> real, std::shared_ptr<PlantedFaults> faults)
      : m_real(std::move(real)), m_faults(std::move(faults))
  {
  }
  const char* Engine() const override { return m_real->Engine(); }
  std::vector<SqlRow> Execute(const std::string& sql, const std::vector<SqlParam>& params) override
  {
    const std::string state = m_faults->Due(sql);
    if (state == "lost")
      m_real->Execute("SELECT pg_terminate_backend(pg_backend_pid())", {});  // throws as the server goes
    else if (!state.empty())
      ThrowForSqlState(state, "planted " + state);
    return m_real->Execute(sql, params);
  }
  void Begin() override { m_real->Begin(); }
  std::string IdColumn() const override { return m_real->IdColumn(); }
  std::string BlobType() const override { return m_real->BlobType(); }
  void Backup(const std::string& path) override { m_real->Backup(path); }
  void LockSchema() override { m_real->LockSchema(); }
  void LockKey(const std::string& key) override { m_real->LockKey(key); }
  std::string RowId() const override { return m_real->RowId(); }

private:
  std::unique_ptr<SqlConnection> m_real;
  std::shared_ptr<PlantedFaults> m_faults;
};

class StoreFaults : public StoreCase
{
protected:
  // A store over one planted connection to the case's database.
  std::unique_ptr<WebStore> OpenPlanted()
  {
    Open();  // the schema, made without faults
    std::vector<std::unique_ptr<SqlConnection>> connections;
    connections.push_back(std::make_unique<PlantedConnection>(
        Postgres() ? OpenPostgres(address) : OpenSqlite(folder + "/web.sqlite"), faults));
    return std::make_unique<SqlWebStore>(std::move(connections));
  }
  std::shared_ptr<PlantedFaults> faults = std::make_shared<PlantedFaults>();
};

// A transaction the database refused for a concurrent one (a serialisation failure, a deadlock) runs
// again, whole: the operation succeeds and its work is done once. Refused at every attempt, it fails
// as busy, with nothing written.
TEST_P(StoreFaults, ARefusedTransactionRunsAgainWhole)
{
  auto store = OpenPlanted();
  StoredAccount bob = Account("Bob", "");
  ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
  faults->Plant("INSERT INTO sender_events", "40001");
  EXPECT_TRUE(store->TakeEvent(SenderEvent::Report, "n:1", 0, 5, 100));
  EXPECT_EQ(faults->raised, 1);
  EXPECT_EQ(store->CountEvents(SenderEvent::Report, "n:1", 0), 1);
  faults->Plant("UPDATE accounts SET name", "40P01", 2);
  EXPECT_TRUE(store->Rename(bob.id, "Robert"));
  EXPECT_EQ(faults->raised, 2);
  faults->Plant("INSERT INTO tokens", "40001", 1000);
  EXPECT_THROW(store->AddToken("t", bob.id, TokenKind::Renewal, 5000, 5), StoreBusy);
  EXPECT_GT(faults->raised, 1);
  EXPECT_LT(faults->raised, 10);  // a few attempts, not for ever
  faults->Plant("", "", 0);
  EXPECT_EQ(store->CountTokens(bob.id, TokenKind::Renewal), 0);
}

// Each failure of the database reaches the service as the store's failure of its kind, with nothing
// of the failed transaction kept, and the store answers again once it passes.
TEST_P(StoreFaults, FailuresLeaveNothingHalfDone)
{
  struct Fault
  {
    const char* state;
    bool busy;  // StoreBusy (passes) or StoreError
  };
  const Fault table[] = {{"53100", false},  // the disk is full
                         {"55P03", true},   // a lock waited on past lock_timeout
                         {"57014", true},   // a statement past statement_timeout
                         {"08006", true}};  // the connection failed
  auto store = OpenPlanted();
  int n = 0;
  for (const Fault& f : table)
  {
    StoredAccount a = Account("Player" + std::to_string(n++), "");
    faults->Plant("INSERT INTO accounts", f.state);
    try
    {
      store->CreateAccount(&a);
      ADD_FAILURE() << f.state << " was not raised";
    }
    catch (const StoreBusy&)
    {
      EXPECT_TRUE(f.busy) << f.state;
    }
    catch (const StoreError&)
    {
      EXPECT_FALSE(f.busy) << f.state;
    }
    EXPECT_FALSE(store->FindByName(a.name)) << f.state;
    EXPECT_EQ(store->CreateAccount(&a), CreateResult::Created) << f.state;  // the store goes on
  }
}

// PostgreSQL ends the connection inside a transaction: the transaction fails as busy and is never
// finished statement by statement on a new session; the next operation makes the connection again.
TEST_P(StoreFaults, AConnectionLostInATransactionEndsItWhole)
{
  if (!Postgres())
    GTEST_SKIP() << "SQLite's connection is a file: it cannot be lost";
  auto store = OpenPlanted();
  StoredAccount bob = Account("Bob", "");
  ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
  store->AddToken("old", bob.id, TokenKind::Renewal, 1000, 1);
  // The new token is in; the server goes before the old one is removed.
  faults->Plant("DELETE FROM tokens", "lost");
  EXPECT_THROW(store->AddToken("new", bob.id, TokenKind::Renewal, 2000, 1), StoreBusy);
  EXPECT_EQ(faults->raised, 1);
  EXPECT_FALSE(store->TokenAccount("new", TokenKind::Renewal, 0));
  EXPECT_EQ(store->TokenAccount("old", TokenKind::Renewal, 0), bob.id);
  store->AddToken("new", bob.id, TokenKind::Renewal, 2000, 1);
  EXPECT_EQ(store->TokenAccount("new", TokenKind::Renewal, 0), bob.id);
  EXPECT_EQ(store->CountTokens(bob.id, TokenKind::Renewal), 1);
}

// The service over a failing store answers that its database is down, and gives back what it took
// from the sender's bounds for the work that failed.
TEST_P(StoreFaults, TheServiceAnswersDownAndGivesItsCountsBack)
{
  WebServiceOptions options;
  options.passwordPasses = 1;
  options.passwordMemoryBytes = 8192;
  options.upkeepThread = false;
  WebServiceCore service(OpenPlanted(), options);
  ASSERT_TRUE(service.AddAccount("Bob", "secret", "", "GB", 1));
  auto ask = [&](const std::string& form) {
    return service.Handle(WebRequest{"POST", WebScriptPath(WS_ACCOUNTS), "", form, "203.0.113.5"}).body;
  };
  auto base64 = [](const std::string& text) { return webcodec::Base64Encode(text); };
  char* game = Account_GetPasswordHashFromPassword("secret");  // the game's password proof
  const std::string proof = "&ph=" + std::string(game);
  EngFree(game, 0, "test");
  faults->Plant("INSERT INTO accounts", "53100");  // the disk is full
  EXPECT_EQ(ask("ac=1&un=" + base64("Ann") + proof), "X NODB");
  EXPECT_EQ(faults->raised, 1);
  EXPECT_EQ(service.Store().CountEvents(SenderEvent::Registration, "a:203.0.113.5", 0), 0);
  faults->Plant("INSERT INTO tokens", "55P03");  // the session's token waited on a lock too long
  EXPECT_EQ(ask("ac=2&un=" + base64("Bob") + proof), "X NODB");
  EXPECT_EQ(faults->raised, 1);
  EXPECT_EQ(service.Store().CountEvents(SenderEvent::SignInFailure, "a:203.0.113.5", 0), 0);
  EXPECT_EQ(service.Store().CountEvents(SenderEvent::AccountGuess, "n:1", 0), 0);
  EXPECT_EQ(ask("ac=2&un=" + base64("Bob") + proof).compare(0, 4, "Y 1 "), 0);
}

// A statement that waits on a lock another process holds holds up only its own request: the others of
// the process go on through the store's other connections (PostgreSQL; SQLite's readers never wait on
// a writer).
TEST_P(StoreCase, AWaitingStatementHoldsUpOnlyItsOwnRequest)
{
  if (!Postgres())
    GTEST_SKIP() << "one SQLite connection: its readers go on beside a writer in the file anyway";
  auto store = Open();
  StoredAccount bob = Account("Bob", "");
  ASSERT_EQ(store->CreateAccount(&bob), CreateResult::Created);
  PGconn* locker = PQconnectdb(address.c_str());
  ASSERT_EQ(PQstatus(locker), CONNECTION_OK);
  PQclear(PQexec(locker, "BEGIN; LOCK TABLE ratings IN ACCESS EXCLUSIVE MODE"));
  std::atomic<bool> answered{false};
  std::thread rating([&] {
    try
    {
      store->SetRating(bob.id, "Zorvik", "Hall", 1, StoredRating{});
    }
    catch (const StoreBusy&)  // the lock outlasted the connection's lock_timeout
    {
    }
    answered = true;
  });
  const bool waiting = SomeoneWaitsOnALock(address);
  EXPECT_TRUE(store->FindByName("Bob"));
  EXPECT_TRUE(waiting);
  // A lookup that waited for the rating's connection would come after the rating's 3-s lock time-out.
  EXPECT_FALSE(answered.load()) << "the rating did not wait on the lock, or the lookup waited for it";
  PQclear(PQexec(locker, "ROLLBACK"));
  rating.join();
  PQfinish(locker);
}

TEST_STORE_ENGINES(StoreCase);
TEST_STORE_ENGINES(StoreFaults);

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
// ---- Start and restore ---------------------------------------------------------------------------
namespace
{
std::string Integrity(const std::string& path)
{
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "?";
          return 1;  // the first line is enough
        },
        &answer, nullptr);
  sqlite3_close(db);
  return answer;
}

void CopyBytes(const std::string& from, const std::string& to)
{
  std::ofstream(to, std::ios::binary | std::ios::trunc) << std::ifstream(from, std::ios::binary).rdbuf();
}
}  // namespace

// The restore an operator makes after a crash: the backup goes in place of the store while the crashed
// run's write-ahead log still lies beside it. Copied over the store by hand, the backup gets the log's
// pages replayed into it (the name's index then disagrees with the table; quick_check does not see it).
// --restore sets the log aside: every account of the backup is there and found by its name.
TEST(WebStore, RestoreBesideAStaleWriteAheadLogKeepsEveryAccount)
{
  const std::string folder = TestMakeTempDir("WebStoreRestore");
  const std::string path = folder + "/web.sqlite", backup = folder + "/backup.sqlite";
  {
    auto store = OpenWebStore("sqlite", folder);
    auto add = [&](const std::string& name) {
      StoredAccount a;
      a.name = name;
      a.passwordHash = std::string(200, 'h');  // a few accounts to a page
      store->CreateAccount(&a);
    };
    for (int i = 0; i < 40; i++)
      add("Kept" + std::to_string(i));
    store->Backup(backup);
    // After the backup: some pages reach the file (a checkpoint), the last ones are only in the log.
    for (int i = 0; i < 20; i++)
      add("Later" + std::to_string(i));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (int i = 20; i < 40; i++)
      add("Later" + std::to_string(i));
    // A run that dies now leaves its log: the copy is what it would leave.
    CopyBytes(path + "-wal", folder + "/crashed-wal");
    // A restore under a running service is refused, the store untouched.
    try
    {
      RestoreWebStore("sqlite", folder, backup);
      ADD_FAILURE() << "restored under a running service";
    }
    catch (const StoreError& e)
    {
      EXPECT_NE(std::string(e.what()).find("stop it first"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(store->FindByName("Later3"));
  }
  CopyBytes(folder + "/crashed-wal", path + "-wal");
  struct stat st{};
  ASSERT_EQ(stat((path + "-wal").c_str(), &st), 0);
  ASSERT_GT(st.st_size, 0);

  // The copy by hand: at start the log left beside the file has the whole file checked, and the broken
  // index refuses it.
  const std::string byHand = TestMakeTempDir("WebStoreRestoreByHand");
  CopyBytes(backup, byHand + "/web.sqlite");
  CopyBytes(folder + "/crashed-wal", byHand + "/web.sqlite-wal");
  try
  {
    OpenWebStore("sqlite", byHand);
    ADD_FAILURE() << "served a backup with a stale log replayed into it";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
  }

  // A damaged backup is refused, nothing changed.
  std::string damaged = TestReadFile(backup);
  for (size_t i = 4096; i < 8192 && i < damaged.size(); i++)
    damaged[i] = char(i * 13);
  TestWriteFile(folder + "/damaged.sqlite", damaged);
  EXPECT_THROW(RestoreWebStore("sqlite", folder, folder + "/damaged.sqlite"), StoreError);
  EXPECT_EQ(stat((path + "-wal").c_str(), &st), 0);

  const std::string done = RestoreWebStore("sqlite", folder, backup);
  const std::string keptAs = path + ".before-restore-";
  ASSERT_NE(done.find(keptAs), std::string::npos) << done;
  EXPECT_EQ(Integrity(path), "ok");
  auto store = OpenWebStore("sqlite", folder);
  for (int i = 0; i < 40; i++)
    EXPECT_TRUE(store->FindByName("Kept" + std::to_string(i))) << i;
  EXPECT_FALSE(store->FindByName("Later3"));
  StoredAccount again;
  again.name = "Kept7";
  EXPECT_EQ(store->CreateAccount(&again), CreateResult::NameTaken);
  EXPECT_EQ(Integrity(path), "ok");
  // The store it replaced is kept beside it, with the commits of its log.
  const size_t at = done.find(keptAs);
  auto before = OpenWebStore("sqlite:" + done.substr(at, done.find(';', at) - at), "");
  EXPECT_TRUE(before->FindByName("Kept3"));
  EXPECT_TRUE(before->FindByName("Later39"));
}

// A store file that exists but is empty (a failed copy) or that the service cannot write is refused at
// start with a line that says so, never taken as a new store or served answering every change as down.
TEST(WebStore, EmptyOrReadOnlyStoreIsRefusedAtStart)
{
  // In /tmp itself, where nobody (below) reaches it; removed whichever way the test ends.
  char made[] = "/tmp/zorvik-webstart-XXXXXX";
  ASSERT_TRUE(mkdtemp(made));
  const std::string folder = made, path = folder + "/web.sqlite";
  struct Remove
  {
    std::string folder;
    ~Remove() { std::filesystem::remove_all(folder); }
  } remove{folder};
  TestWriteFile(path, "");
  try
  {
    OpenWebStore("sqlite", folder);
    ADD_FAILURE() << "took an empty file as a new store";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("is empty"), std::string::npos) << e.what();
  }
  EXPECT_EQ(TestReadFile(path), "");
  ASSERT_EQ(unlink(path.c_str()), 0);
  {
    auto store = OpenWebStore("sqlite", folder);
    StoredAccount a;
    a.name = "Bob";
    store->CreateAccount(&a);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The file's mode holds for the service's user, not for root: as root, the check runs as nobody,
  // who then owns the folder and the file.
  const bool root = geteuid() == 0;
  if (root)
  {
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534) == 0 && chown(path.c_str(), 65534, 65534) == 0, true);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(3);
    try
    {
      OpenWebStore("sqlite", folder);
      _exit(1);  // served
    }
    catch (const StoreError& e)
    {
      _exit(std::string(e.what()).find("cannot be written") != std::string::npos ? 0 : 2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: served a read-only store; 2: refused it with another reason";
}
}  // namespace
