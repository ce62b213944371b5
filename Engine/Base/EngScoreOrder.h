// EngScoreOrder.h - the one rank order of high scores, shared by the game's local lists
// (game/players/ScoresLocal.cpp) and the web service, which keeps an account's best score by it and
// serves its world lists in it (server/webservice/WebStoreSql.cpp), so that a list reads the same
// wherever it was sorted.
//
// A score ranks before another by its values (the first higher, the second lower, the third and the
// fourth higher), then by its name with the letters A-Z taken as a-z, byte by byte (a name that is the
// beginning of another first), then by the name's own bytes ("Bob" before "bob"). Nothing follows a
// locale or a database's collation.
#pragma once

#include <cstdint>
#include <string_view>

struct EngScoreRank
{
  int64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
  std::string_view name;
};

// Below 0 when a's values rank before b's, above 0 when after, 0 when they are the same (the name aside).
int EngScoreCompareValues(const EngScoreRank& a, const EngScoreRank& b);
// Whether a ranks before b: the values, then the name as above.
bool EngScoreRanksBefore(const EngScoreRank& a, const EngScoreRank& b);

// The same order as SQL ORDER BY terms over columns v1..v4 and name, for SQLite and PostgreSQL alike:
// lower() folds only A-Z under the "C" collation (SQLite's lower() never folds more), and "C" compares
// bytes (the SQLite store defines it so). Ties beyond these are one name's: the caller may add a key.
inline constexpr const char* ENG_SCORE_ORDER_SQL =
    "v1 DESC, v2, v3 DESC, v4 DESC, lower(name COLLATE \"C\") COLLATE \"C\", name COLLATE \"C\"";
