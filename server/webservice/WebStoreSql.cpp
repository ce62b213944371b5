// WebStoreSql.cpp - the store's schema, its migrations and its statements.
#include "WebStoreSql.h"

#include "EngAccountRules.h"
#include "EngScoreOrder.h"
#include "WebCodec.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace
{
// Connections of one service process to a PostgreSQL store.
constexpr int kPostgresConnections = 4;

int64_t Number(const std::optional<std::string>& cell)
{
  return cell ? strtoll(cell->c_str(), nullptr, 10) : 0;
}

std::string Text(const std::optional<std::string>& cell)
{
  return cell ? *cell : std::string();
}

// One column of a record's rows: its name in the SELECT and the member it fills. A NULL cell reads as
// 0 or ""; a hex column holds bytes written as hex digits (not hex: ""). The table is the one place
// that says which column is read into which member, so the SELECT and the reading keep in step.
template <class R>
struct Column
{
  const char* name;
  std::variant<int64_t R::*, int R::*, bool R::*, std::string R::*, std::pair<int (R::*)[4], int>> member;
  bool hex = false;
};

template <class R, size_t N>
std::string ColumnList(const Column<R> (&columns)[N])
{
  std::string list;
  for (const Column<R>& c : columns)
    list += (list.empty() ? "" : ", ") + std::string(c.name);
  return list;
}

// The record a row of "SELECT <ColumnList(columns)> ..." holds, over what record already has.
template <class R, size_t N>
R ReadRow(const SqlRow& row, const Column<R> (&columns)[N], R record = R())
{
  for (size_t i = 0; i < N; i++)
  {
    const std::optional<std::string>& cell = row[i];
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, std::string R::*>)
            record.*member = columns[i].hex ? webcodec::FromHex(Text(cell)).value_or("") : Text(cell);
          else if constexpr (std::is_same_v<M, bool R::*>)
            record.*member = Number(cell) != 0;
          else if constexpr (std::is_same_v<M, int R::*>)
            record.*member = int(Number(cell));
          else if constexpr (std::is_same_v<M, int64_t R::*>)
            record.*member = Number(cell);
          else
            (record.*member.first)[member.second] = int(Number(cell));
        },
        columns[i].member);
  }
  return record;
}

using A = StoredAccount;
const Column<A> kAccountColumns[] = {
    {"id", &A::id},          {"name", &A::name},         {"email", &A::email},
    {"country", &A::country}, {"extra_id", &A::extraId}, {"avatar_ext", &A::avatarExt},
    {"status", &A::status},   {"renamed", &A::renamed},  {"salt", &A::salt, true},
    {"password_key", &A::passwordKey, true},              {"iterations", &A::iterations},
    {"password_hash", &A::passwordHash},
};

using S = StoredScore;
const Column<S> kScoreColumns[] = {
    {"account_id", &S::accountId}, {"user_id", &S::userId},     {"name", &S::name}, {"country", &S::country},
    {"extra_id", &S::extraId},     {"platform", &S::platform},  {"v1", &S::v1},     {"v2", &S::v2},
    {"v3", &S::v3},                {"v4", &S::v4},              {"f1", std::pair{&S::f, 0}},
    {"f2", std::pair{&S::f, 1}},   {"f3", std::pair{&S::f, 2}}, {"f4", std::pair{&S::f, 3}},
    {"day", &S::day},
};


using G = StoredRating;
const Column<G> kRatingColumns[] = {{"level", &G::level}, {"played", &G::played}, {"won", &G::won}, {"lost", &G::lost}};

std::string TokenDigest(const std::string& token)
{
  return webcodec::Hex(webcodec::Sha256(token));
}

// Whether a submitted score ("excluded", the upsert's new row) is better than the account's kept one
// ("scores"): its values rank before (EngScoreCompareValues below 0: the first higher, the second
// lower, the third and the fourth higher), compared as rows, which both engines do term by term.
constexpr const char* kNewScoreIsBetter =
    "(excluded.v1, -excluded.v2, excluded.v3, excluded.v4) > (scores.v1, -scores.v2, scores.v3, scores.v4)";

// Schema steps: step n brings version n - 1 to n. "$ID" and "$BLOB" become the engine's types.
const std::vector<std::vector<std::string>> kMigrations = {
    {
        "CREATE TABLE accounts (id $ID, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL DEFAULT '', "
        "country TEXT NOT NULL DEFAULT '', extra_id TEXT NOT NULL DEFAULT '', avatar_ext TEXT NOT NULL DEFAULT '', "
        "status INTEGER NOT NULL DEFAULT 0, renamed INTEGER NOT NULL DEFAULT 0, salt TEXT NOT NULL DEFAULT '', "
        "password_key TEXT NOT NULL DEFAULT '', iterations INTEGER NOT NULL DEFAULT 0, created BIGINT NOT NULL DEFAULT 0)",
        "CREATE UNIQUE INDEX accounts_email ON accounts (email) WHERE email <> ''",
        "CREATE UNIQUE INDEX accounts_extra_id ON accounts (extra_id) WHERE extra_id <> ''",
        "CREATE TABLE products (account_id BIGINT NOT NULL, product TEXT NOT NULL, PRIMARY KEY (account_id, product))",
        "CREATE TABLE tokens (digest TEXT PRIMARY KEY, account_id BIGINT NOT NULL, kind INTEGER NOT NULL, "
        "expires BIGINT NOT NULL)",
        "CREATE INDEX tokens_account ON tokens (account_id, kind)",
        "CREATE TABLE avatars (account_id BIGINT PRIMARY KEY, ext TEXT NOT NULL, bytes $BLOB NOT NULL)",
        "CREATE TABLE scores (program INTEGER NOT NULL, set_id BIGINT NOT NULL, account_id BIGINT NOT NULL, "
        "user_id INTEGER NOT NULL, name TEXT NOT NULL, country TEXT NOT NULL, extra_id TEXT NOT NULL, "
        "platform TEXT NOT NULL, v1 BIGINT NOT NULL, v2 BIGINT NOT NULL, v3 BIGINT NOT NULL, v4 BIGINT NOT NULL, "
        "f1 INTEGER NOT NULL, f2 INTEGER NOT NULL, f3 INTEGER NOT NULL, f4 INTEGER NOT NULL, day BIGINT NOT NULL, "
        "PRIMARY KEY (program, set_id, account_id))",
        "CREATE INDEX scores_order ON scores (program, set_id, v1 DESC, v2, v3 DESC, v4 DESC)",
        "CREATE TABLE ratings (account_id BIGINT NOT NULL, program TEXT NOT NULL, room TEXT NOT NULL, "
        "game_type INTEGER NOT NULL, level INTEGER NOT NULL, played BIGINT NOT NULL, won BIGINT NOT NULL, "
        "lost BIGINT NOT NULL, PRIMARY KEY (account_id, program, room, game_type))",
        "CREATE TABLE reports (id $ID, kind TEXT NOT NULL, account_id BIGINT NOT NULL, body TEXT NOT NULL, "
        "at BIGINT NOT NULL)",
    },
    // What one sender may cost (SenderEvent), expired tokens found by their time, and names unique
    // when folded to lower case. Of existing accounts whose names differ only in case the oldest keeps
    // its name; each later one is renamed to its name's first 12 characters, a blank and its number
    // (within the game's 19 characters) and may rename itself once more. Should such a name be taken
    // as well, the index below fails and the store is refused at start with that line, untouched.
    {
        "CREATE TABLE sender_events (kind INTEGER NOT NULL, subject TEXT NOT NULL, at BIGINT NOT NULL)",
        "CREATE INDEX sender_events_subject ON sender_events (kind, subject, at)",
        "CREATE INDEX sender_events_at ON sender_events (kind, at)",
        "CREATE INDEX tokens_expires ON tokens (expires)",
        "UPDATE accounts SET name = substr(name, 1, 12) || ' ' || id, renamed = 0 WHERE EXISTS "
        "(SELECT 1 FROM accounts o WHERE lower(o.name) = lower(accounts.name) AND o.id < accounts.id)",
        "CREATE UNIQUE INDEX accounts_name_folded ON accounts (lower(name))",
    },
    // Passwords in Argon2id (libsodium's text form); the PBKDF2 columns stay for accounts not signed
    // in since.
    {
        "ALTER TABLE accounts ADD COLUMN password_hash TEXT NOT NULL DEFAULT ''",
    },
    // An account's scores counted against its bound of sets.
    {
        "CREATE INDEX scores_account ON scores (account_id)",
    },
    // Names unique by their lookalike-folded form (EngAccountNameKey), which "$NAME_KEYS" fills in for
    // every account: of accounts whose names fold alike the oldest keeps its name, each later one is
    // renamed as in the second step (and may rename itself once more). Should such a name be taken as
    // well, the index fails and the store is refused at start with that line, untouched.
    {
        "ALTER TABLE accounts ADD COLUMN name_key TEXT NOT NULL DEFAULT ''",
        "$NAME_KEYS",
        "CREATE UNIQUE INDEX accounts_name_lookalike ON accounts (name_key)",
    },
    // Reports an operator has read (ZorvikWebService --reports); those already stored count as unread.
    {
        "ALTER TABLE reports ADD COLUMN read INTEGER NOT NULL DEFAULT 0",
        "CREATE INDEX reports_unread ON reports (read, id)",
    },
};

std::string NameKey(const std::string& name)
{
  return EngAccountNameKey(name.data(), name.size());
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}
}  // namespace

// ---- Connections and transactions ----------------------------------------------------------------
void ThrowForSqlState(const std::string& state, const std::string& text)
{
  if (state == "23505")
    throw StoreConflict(text);
  // Serialisation failures and deadlocks: the transaction was rolled back whole and may run again.
  if (state == "40001" || state == "40P01")
    throw StoreRetry(text);
  // Lock waits and statements past their time, a server going down or refusing more connections, a
  // connection lost: try again later.
  if (state.empty() || state == "55P03" || state == "57014" || state == "53300" || state.rfind("08", 0) == 0 ||
      state.rfind("57P", 0) == 0)
    throw StoreBusy(text);
  throw StoreError(text);
}

namespace
{
// How long an operation waits for a free connection before it is answered as busy: longer than a
// statement may run (the PostgreSQL connection's statement_timeout), so that only a store whose every
// connection is stuck gets that answer.
constexpr auto kConnectionWait = std::chrono::seconds(8);
// A transaction the database refused for a concurrent one runs again this often at most, after a wait
// of a few milliseconds that grows with each attempt and is drawn at random, so that the two
// transactions that met do not meet again.
constexpr int kTransactionAttempts = 5;
constexpr int kRetryWaitMilliseconds = 8;
// Rows the purge removes in one statement: a few milliseconds of the store's one SQLite connection,
// far within PostgreSQL's statement_timeout, however many rows expired at once.
constexpr int kPurgeBatch = 2000;

// The connection each thread holds, by pool (a thread holds at most one of a pool).
thread_local std::vector<std::pair<const SqlConnectionPool*, SqlConnection*>> t_held;

void WaitBeforeRetry(int attempt)
{
  thread_local std::minstd_rand random(std::random_device{}());
  const int most = kRetryWaitMilliseconds * attempt;
  std::this_thread::sleep_for(std::chrono::milliseconds(most / 2 + int(random() % unsigned(most))));
}
}  // namespace

void SqlConnectionPool::Add(std::unique_ptr<SqlConnection> connection)
{
  m_free.push_back(connection.get());
  m_all.push_back(std::move(connection));
}

void SqlConnectionPool::lock()
{
  std::unique_lock<std::mutex> hold(m_mutex);
  if (!m_returned.wait_for(hold, kConnectionWait, [this] { return !m_free.empty(); }))
    throw StoreBusy("every connection to the database is busy");
  t_held.emplace_back(this, m_free.back());
  m_free.pop_back();
}

void SqlConnectionPool::unlock()
{
  for (auto it = t_held.begin(); it != t_held.end(); ++it)
    if (it->first == this)
    {
      {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_free.push_back(it->second);
      }
      t_held.erase(it);
      m_returned.notify_one();
      return;
    }
}

SqlConnection* SqlConnectionPool::Held() const
{
  for (const auto& [pool, connection] : t_held)
    if (pool == this)
      return connection;
  return nullptr;
}

template <typename F>
auto SqlWebStore::Transaction(F work)
{
  for (int attempt = 1;; attempt++)
  {
    try
    {
      return TransactionOnce(work);
    }
    catch (const StoreRetry&)
    {
      if (attempt >= kTransactionAttempts)
        throw;
    }
    WaitBeforeRetry(attempt);
  }
}

template <typename F>
auto SqlWebStore::TransactionOnce(F& work)
{
  m_db->Begin();
  try
  {
    if constexpr (std::is_void_v<decltype(work())>)
    {
      work();
      m_db->Run("COMMIT");
    }
    else
    {
      auto result = work();
      m_db->Run("COMMIT");
      return result;
    }
  }
  catch (...)
  {
    try
    {
      m_db->Run("ROLLBACK");
    }
    catch (...)
    {
    }
    throw;
  }
}

SqlWebStore::SqlWebStore(std::vector<std::unique_ptr<SqlConnection>> connections)
{
  for (auto& connection : connections)
    m_lock.Add(std::move(connection));
  Migrate();
}

int SqlWebStore::VersionLocked()
{
  auto rows = m_db->Run("SELECT version FROM schema_version");
  return rows.empty() ? 0 : int(Number(rows[0][0]));
}

void SqlWebStore::Migrate()
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  Transaction([&] {
    m_db->LockSchema();
    m_db->Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = VersionLocked();
    if (version > int(kMigrations.size()))
      throw StoreError("the database's schema is version " + std::to_string(version) + ", newer than this service's " +
                       std::to_string(kMigrations.size()) + ": refusing to touch it");
    for (int step = version; step < int(kMigrations.size()); step++)
      for (const std::string& statement : kMigrations[size_t(step)])
        if (statement == "$NAME_KEYS")
          FillNameKeys();
        else
          m_db->Run(Replace(Replace(statement, "$ID", m_db->IdColumn()), "$BLOB", m_db->BlobType()));
    if (version == 0)
      m_db->Run("INSERT INTO schema_version (version) VALUES (?1)", {int64_t(kMigrations.size())});
    else if (version < int(kMigrations.size()))
      m_db->Run("UPDATE schema_version SET version = ?1", {int64_t(kMigrations.size())});
  });
}

void SqlWebStore::FillNameKeys()
{
  std::set<std::string> taken;
  for (const SqlRow& row : m_db->Run("SELECT id, name FROM accounts ORDER BY id"))
  {
    const int64_t id = Number(row[0]);
    std::string name = Text(row[1]), key = NameKey(name);
    if (taken.count(key))
    {
      name = name.substr(0, 12) + " " + std::to_string(id);
      key = NameKey(name);
      m_db->Run("UPDATE accounts SET name = ?2, name_key = ?3, renamed = 0 WHERE id = ?1", {id, name, key});
    }
    else
      m_db->Run("UPDATE accounts SET name_key = ?2 WHERE id = ?1", {id, key});
    taken.insert(key);
  }
}

int SqlWebStore::SchemaVersion()
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return VersionLocked();
}

std::optional<StoredAccount> SqlWebStore::FindWhere(const std::string& column, const SqlParam& value)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  // column is one of this file's own names, never outside text.
  const std::string compared = column == "lower(name)" ? "lower(?1)" : "?1";
  auto rows =
      m_db->Run("SELECT " + ColumnList(kAccountColumns) + " FROM accounts WHERE " + column + " = " + compared, {value});
  if (rows.empty())
    return std::nullopt;
  return ReadRow(rows[0], kAccountColumns);
}

std::optional<StoredAccount> SqlWebStore::FindById(int64_t id) { return FindWhere("id", id); }
// Without case: one name in any case is one account's (accounts_name_folded).
std::optional<StoredAccount> SqlWebStore::FindByName(const std::string& name) { return FindWhere("lower(name)", name); }

bool SqlWebStore::NameTaken(const std::string& name, int64_t exceptId)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return !m_db->Run("SELECT 1 FROM accounts WHERE name_key = ?1 AND id <> ?2", {NameKey(name), exceptId}).empty();
}

std::optional<StoredAccount> SqlWebStore::FindByEmail(const std::string& email)
{
  return email.empty() ? std::nullopt : FindWhere("email", email);
}

std::optional<StoredAccount> SqlWebStore::FindByExtraId(const std::string& extraId)
{
  return extraId.empty() ? std::nullopt : FindWhere("extra_id", extraId);
}

CreateResult SqlWebStore::CreateAccount(StoredAccount* a)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return Transaction([&] {
    if (!m_db->Run("SELECT 1 FROM accounts WHERE name_key = ?1", {NameKey(a->name)}).empty())
      return CreateResult::NameTaken;
    if (!a->email.empty() && !m_db->Run("SELECT 1 FROM accounts WHERE email = ?1", {a->email}).empty())
      return CreateResult::EmailTaken;
    auto rows = m_db->Run(
        "INSERT INTO accounts (name, email, country, extra_id, avatar_ext, status, renamed, salt, password_key, "
        "iterations, created, password_hash, name_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) "
        "RETURNING id",
        {a->name, a->email, a->country, a->extraId, a->avatarExt, a->status, int(a->renamed), webcodec::Hex(a->salt),
         webcodec::Hex(a->passwordKey), a->iterations, int64_t(time(nullptr)), a->passwordHash, NameKey(a->name)});
    a->id = rows.empty() ? 0 : Number(rows[0][0]);
    return CreateResult::Created;
  });
}

void SqlWebStore::UpdateAccount(const StoredAccount& a)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("UPDATE accounts SET email = ?2, country = ?3, extra_id = ?4, status = ?5, salt = ?6, password_key = ?7, "
            "iterations = ?8, password_hash = ?9 WHERE id = ?1",
            {a.id, a.email, a.country, a.extraId, a.status, webcodec::Hex(a.salt), webcodec::Hex(a.passwordKey),
             a.iterations, a.passwordHash});
}

bool SqlWebStore::Rename(int64_t id, const std::string& newName)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return Transaction([&] {
    if (!m_db->Run("SELECT 1 FROM accounts WHERE name_key = ?1 AND id <> ?2", {NameKey(newName), id}).empty())
      return false;
    return !m_db->Run("UPDATE accounts SET name = ?2, name_key = ?3, renamed = 1 WHERE id = ?1 AND renamed = 0 "
                      "RETURNING id",
                      {id, newName, NameKey(newName)})
                .empty();
  });
}

void SqlWebStore::AddProduct(int64_t id, const std::string& product)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("INSERT INTO products (account_id, product) VALUES (?1, ?2) ON CONFLICT DO NOTHING", {id, product});
}

std::vector<std::string> SqlWebStore::Products(int64_t id)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  std::vector<std::string> out;
  for (const SqlRow& r : m_db->Run("SELECT product FROM products WHERE account_id = ?1 ORDER BY product", {id}))
    out.push_back(Text(r[0]));
  return out;
}

void SqlWebStore::AddToken(const std::string& token, int64_t accountId, TokenKind kind, int64_t expires, int keep)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  const std::string digest = TokenDigest(token);
  Transaction([&] {
    // Adders for one account take turns, so two at once cannot each leave the other's extra behind.
    if (keep > 0)
      m_db->LockKey("tokens " + std::to_string(accountId) + " " + std::to_string(int(kind)));
    m_db->Run("INSERT INTO tokens (digest, account_id, kind, expires) VALUES (?1, ?2, ?3, ?4)",
              {digest, accountId, int(kind), expires});
    // Of the others, the keep - 1 that expire last stay (tokens of one kind expire in the order they
    // were issued).
    if (keep > 0)
      m_db->Run("DELETE FROM tokens WHERE account_id = ?1 AND kind = ?2 AND digest <> ?3 AND digest NOT IN "
                "(SELECT digest FROM tokens WHERE account_id = ?1 AND kind = ?2 AND digest <> ?3 "
                "ORDER BY expires DESC, digest LIMIT ?4)",
                {accountId, int(kind), digest, keep - 1});
  });
}

int SqlWebStore::CountTokens(int64_t accountId, TokenKind kind)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return int(Number(
      m_db->Run("SELECT count(*) FROM tokens WHERE account_id = ?1 AND kind = ?2", {accountId, int(kind)})[0][0]));
}

std::optional<int64_t> SqlWebStore::TokenAccount(const std::string& token, TokenKind kind, int64_t now)
{
  if (token.empty())
    return std::nullopt;
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("SELECT account_id FROM tokens WHERE digest = ?1 AND kind = ?2 AND expires > ?3",
                        {TokenDigest(token), int(kind), now});
  if (rows.empty())
    return std::nullopt;
  return Number(rows[0][0]);
}

std::optional<StoredAccount> SqlWebStore::SessionAccount(const std::string& token, int64_t now)
{
  if (token.empty())
    return std::nullopt;
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  // The account's columns are named alone: none of them is a column of tokens.
  auto rows = m_db->Run("SELECT " + ColumnList(kAccountColumns) +
                            " FROM tokens JOIN accounts ON accounts.id = tokens.account_id "
                            "WHERE tokens.digest = ?1 AND tokens.kind = ?2 AND tokens.expires > ?3",
                        {TokenDigest(token), int(TokenKind::Session), now});
  if (rows.empty())
    return std::nullopt;
  return ReadRow(rows[0], kAccountColumns);
}

void SqlWebStore::RemoveToken(const std::string& token)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("DELETE FROM tokens WHERE digest = ?1", {TokenDigest(token)});
}

std::optional<int64_t> SqlWebStore::TakeToken(const std::string& token, TokenKind kind, int64_t now)
{
  if (token.empty())
    return std::nullopt;
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("DELETE FROM tokens WHERE digest = ?1 AND kind = ?2 AND expires > ?3 RETURNING account_id",
                        {TokenDigest(token), int(kind), now});
  if (rows.empty())
    return std::nullopt;
  return Number(rows[0][0]);
}

void SqlWebStore::RevokeTokens(int64_t accountId, TokenKind kind)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("DELETE FROM tokens WHERE account_id = ?1 AND kind = ?2", {accountId, int(kind)});
}

int64_t SqlWebStore::InBatches(const std::string& statement, std::vector<SqlParam> params)
{
  params.emplace_back(kPurgeBatch);
  int64_t removed = 0;
  for (;;)
  {
    std::lock_guard<SqlConnectionPool> hold(m_lock);
    const size_t rows = m_db->Run(Replace(statement, "$ROW", m_db->RowId()), params).size();
    removed += int64_t(rows);
    if (rows < size_t(kPurgeBatch))
      return removed;
  }
}

int64_t SqlWebStore::PurgeTokens(int64_t now)
{
  return InBatches("DELETE FROM tokens WHERE digest IN (SELECT digest FROM tokens WHERE expires <= ?1 LIMIT ?2) "
                   "RETURNING 1",
                   {now});
}

// ---- Sender events ---------------------------------------------------------------------------------
int SqlWebStore::CountEvents(SenderEvent kind, const std::string& subject, int64_t since)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return int(Number(m_db->Run("SELECT count(*) FROM sender_events WHERE kind = ?1 AND subject = ?2 AND at > ?3",
                              {int(kind), subject, since})[0][0]));
}

void SqlWebStore::AddEvents(SenderEvent kind, const std::vector<std::string>& subjects, int64_t at)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  Transaction([&] {
    for (const std::string& subject : subjects)
      m_db->Run("INSERT INTO sender_events (kind, subject, at) VALUES (?1, ?2, ?3)", {int(kind), subject, at});
  });
}

bool SqlWebStore::TakeEvent(SenderEvent kind, const std::string& subject, int64_t since, int limit, int64_t at)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  return Transaction([&] {
    // Takers of one subject count and add in turn; those of other subjects never wait for them.
    m_db->LockKey("sender_events " + std::to_string(int(kind)) + " " + subject);
    auto rows = m_db->Run("SELECT count(*) FROM sender_events WHERE kind = ?1 AND subject = ?2 AND at > ?3",
                          {int(kind), subject, since});
    if (Number(rows[0][0]) >= limit)
      return false;
    m_db->Run("INSERT INTO sender_events (kind, subject, at) VALUES (?1, ?2, ?3)", {int(kind), subject, at});
    return true;
  });
}

void SqlWebStore::GiveBackEvent(SenderEvent kind, const std::string& subject, int64_t at)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  const std::string row = m_db->RowId();
  m_db->Run("DELETE FROM sender_events WHERE " + row + " IN (SELECT " + row +
                " FROM sender_events WHERE kind = ?1 AND subject = ?2 AND at = ?3 LIMIT 1)",
            {int(kind), subject, at});
}

int64_t SqlWebStore::ForgetEvents(SenderEvent kind, int64_t before)
{
  return InBatches("DELETE FROM sender_events WHERE $ROW IN (SELECT $ROW FROM sender_events WHERE kind = ?1 AND "
                   "at <= ?2 LIMIT ?3) RETURNING 1",
                   {int(kind), before});
}

void SqlWebStore::SetAvatar(int64_t accountId, const std::string& ext, const std::string& bytes)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  Transaction([&] {
    m_db->Run("INSERT INTO avatars (account_id, ext, bytes) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (account_id) DO UPDATE SET ext = excluded.ext, bytes = excluded.bytes",
              {accountId, ext, SqlParam::Blob(bytes)});
    m_db->Run("UPDATE accounts SET avatar_ext = ?2 WHERE id = ?1", {accountId, ext});
  });
}

std::optional<std::string> SqlWebStore::Avatar(const std::string& name, const std::string& ext)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("SELECT v.bytes FROM avatars v JOIN accounts a ON a.id = v.account_id "
                        "WHERE a.name = ?1 AND v.ext = ?2",
                        {name, ext});
  if (rows.empty() || !rows[0][0])
    return std::nullopt;
  return *rows[0][0];
}

ScoreSubmission SqlWebStore::SubmitScore(const StoredScore& s, int maxLists)
{
  // One statement: the row is written only when it is new or better, decided under the row's own lock
  // (a submission of another account never waits for it, nor conflicts with it). A set new to the
  // account is taken only below its bound of sets (submissions of one account racing for its last
  // free set may pass it by a few, never by more than run at once).
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  const bool kept =
      !m_db
           ->Run("INSERT INTO scores (program, set_id, account_id, user_id, name, country, extra_id, platform, v1, v2, "
                 "v3, v4, f1, f2, f3, f4, day) SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                 "?15, ?16, ?17 WHERE EXISTS (SELECT 1 FROM scores WHERE program = ?1 AND set_id = ?2 AND account_id = ?3) "
                 "OR (SELECT count(*) FROM scores WHERE account_id = ?3) < CAST(?18 AS BIGINT) "
                 "ON CONFLICT (program, set_id, account_id) DO UPDATE SET user_id = "
                 "excluded.user_id, name = excluded.name, country = excluded.country, extra_id = excluded.extra_id, "
                 "platform = excluded.platform, v1 = excluded.v1, v2 = excluded.v2, v3 = excluded.v3, v4 = "
                 "excluded.v4, f1 = excluded.f1, f2 = excluded.f2, f3 = excluded.f3, f4 = excluded.f4, day = "
                 "excluded.day WHERE " + std::string(kNewScoreIsBetter) + " RETURNING 1",
                 {s.program, s.set, s.accountId, s.userId, s.name, s.country, s.extraId, s.platform, s.v1, s.v2, s.v3,
                  s.v4, s.f[0], s.f[1], s.f[2], s.f[3], s.day, int64_t(maxLists)})
                .empty();
  if (kept)
    return ScoreSubmission::Kept;
  // Not written: the account's score of the set was as good, or the set was one too many.
  const bool hasSet = !m_db
                           ->Run("SELECT 1 FROM scores WHERE program = ?1 AND set_id = ?2 AND account_id = ?3",
                                 {s.program, s.set, s.accountId})
                           .empty();
  return hasSet ? ScoreSubmission::NotBetter : ScoreSubmission::TooManyLists;
}

std::vector<StoredScore> SqlWebStore::Scores(int program, int64_t set, int64_t fromDay, int first, int count)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("SELECT " + ColumnList(kScoreColumns) +
                            " FROM scores WHERE program = ?1 AND set_id = ?2 AND day >= ?3 "
                            "ORDER BY " + std::string(ENG_SCORE_ORDER_SQL) + ", account_id LIMIT ?4 OFFSET ?5",
                        {program, set, fromDay, count, first});
  StoredScore ofTheSet;
  ofTheSet.program = program;
  ofTheSet.set = set;
  std::vector<StoredScore> out;
  for (const SqlRow& r : rows)
    out.push_back(ReadRow(r, kScoreColumns, ofTheSet));
  return out;
}

std::optional<StoredRating> SqlWebStore::Rating(int64_t accountId, const std::string& program, const std::string& room,
                                                int gameType)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("SELECT " + ColumnList(kRatingColumns) +
                            " FROM ratings WHERE account_id = ?1 AND program = ?2 AND room = ?3 AND game_type = ?4",
                        {accountId, program, room, gameType});
  if (rows.empty())
    return std::nullopt;
  return ReadRow(rows[0], kRatingColumns);
}

void SqlWebStore::SetRating(int64_t accountId, const std::string& program, const std::string& room, int gameType,
                            const StoredRating& r)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("INSERT INTO ratings (account_id, program, room, game_type, level, played, won, lost) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (account_id, program, room, game_type) DO UPDATE SET "
            "level = excluded.level, played = excluded.played, won = excluded.won, lost = excluded.lost",
            {accountId, program, room, gameType, r.level, r.played, r.won, r.lost});
}

void SqlWebStore::AddReport(const std::string& kind, int64_t accountId, const std::string& text, int64_t at)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("INSERT INTO reports (kind, account_id, body, at) VALUES (?1, ?2, ?3, ?4)", {kind, accountId, text, at});
}

namespace
{
constexpr const char* kReportRows = "SELECT r.id, r.kind, r.account_id, a.name, r.body, r.at FROM reports r "
                                    "LEFT JOIN accounts a ON a.id = r.account_id ";

StoredReport ReadReport(const SqlRow& row)
{
  return StoredReport{Number(row[0]), Text(row[1]), Number(row[2]), Text(row[3]), Text(row[4]), Number(row[5])};
}
}  // namespace

std::vector<StoredReport> SqlWebStore::UnreadReports()
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  std::vector<StoredReport> reports;
  for (const SqlRow& row : m_db->Run(std::string(kReportRows) + "WHERE r.read = 0 ORDER BY r.id DESC", {}))
    reports.push_back(ReadReport(row));
  return reports;
}

std::optional<StoredReport> SqlWebStore::Report(int64_t id)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run(std::string(kReportRows) + "WHERE r.id = ?1", {id});
  if (rows.empty())
    return std::nullopt;
  return ReadReport(rows[0]);
}

int64_t SqlWebStore::CountUnreadReports()
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  auto rows = m_db->Run("SELECT COUNT(*) FROM reports WHERE read = 0", {});
  return rows.empty() ? 0 : Number(rows[0][0]);
}

void SqlWebStore::MarkReportsRead(int64_t throughId)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Run("UPDATE reports SET read = 1 WHERE read = 0 AND id <= ?1", {throughId});
}

void SqlWebStore::Backup(const std::string& path)
{
  std::lock_guard<SqlConnectionPool> hold(m_lock);
  m_db->Backup(path);
}

namespace
{
bool IsPostgres(const std::string& spec)
{
  return spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0;
}

// The SQLite file (or ":memory:") that spec names.
std::string SqlitePath(const std::string& spec, const std::string& dataFolder)
{
  if (spec == ":memory:")
    return spec;
  if (spec.rfind("sqlite:", 0) == 0)
    return spec.substr(7);
  if (spec.empty() || spec == "sqlite")
    return dataFolder + "/web.sqlite";
  throw StoreError("unknown store <" + spec + "> (want sqlite, sqlite:PATH or postgresql://...)");
}
}  // namespace

std::string RestoreWebStore(const std::string& spec, const std::string& dataFolder, const std::string& backup)
{
  if (IsPostgres(spec))
    throw StoreError("PostgreSQL stores are restored with pg_restore (or psql), not --restore");
  const std::string path = SqlitePath(spec, dataFolder);
  if (path == ":memory:")
    throw StoreError("a store in memory has nothing to restore");
  std::string done = RestoreSqlite(backup, path);
  OpenWebStore("sqlite:" + path, dataFolder);
  return done;
}

std::unique_ptr<WebStore> OpenWebStore(const std::string& spec, const std::string& dataFolder)
{
  if (IsPostgres(spec))
  {
    // A few connections: a statement that waits on a lock holds one, the others go on answering.
    std::vector<std::unique_ptr<SqlConnection>> connections;
    for (int i = 0; i < kPostgresConnections; i++)
      connections.push_back(OpenPostgres(spec));
    return std::make_unique<SqlWebStore>(std::move(connections));
  }
  const std::string path = SqlitePath(spec, dataFolder);
  std::vector<std::unique_ptr<SqlConnection>> connections;
  connections.push_back(OpenSqlite(path));
  return std::make_unique<SqlWebStore>(std::move(connections));
}
