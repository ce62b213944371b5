// ScoreOrderCases.h - scores in the one rank order (EngScoreOrder.h), each after the one before it by
// a single rule: the values in turn, then the name's ties that a database's collation or a locale
// would break otherwise. The function, the local list and both stores of the web service are each
// tested to put them back in this order from any other.
#pragma once

#include <cstdint>

struct ScoreOrderCase
{
  int64_t v1, v2, v3, v4;
  const char* name;
};

inline constexpr ScoreOrderCase kScoreOrderCases[] = {
    {900, 5, 0, 0, "Zoe"},
    {500, 1, 0, 0, "Zoe"},       // the first value higher, then the second lower
    {500, 2, 9, 0, "Zoe"},       // then the third higher
    {500, 2, 1, 7, "Zoe"},       // then the fourth higher
    {500, 2, 1, 3, "9lives"},    // then the name: digits before letters
    {500, 2, 1, 3, "Al"},        // a beginning before what goes on
    {500, 2, 1, 3, "alan"},      // A-Z as a-z ("alan" before "Bob", though 'B' < 'a')
    {500, 2, 1, 3, "Bob"},       // one name in two cases: the capital first
    {500, 2, 1, 3, "bob"},
    {500, 2, 1, 3, "Zoe"},
    {500, 2, 1, 3, "\xc3\x89mile"},  // "Emile" with an accent: after every ASCII name, not folded
    {500, 2, 1, 3, "\xc3\xa9mile"},  // its small letter after the capital, byte by byte
};
