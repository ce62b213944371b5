// EngScoreOrder.cpp - the rank order of high scores (EngScoreOrder.h).
#include "EngScoreOrder.h"

namespace
{
// Compares two scores field by field and returns at the first difference. Names are read only when
// all four values tie, first folded and then raw, so only identical records tie.
unsigned char FoldLetter(char c)
{
  // The unsigned cast makes bytes from 0x80 up sort after ASCII, whether char is signed or not.
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

int CompareNames(std::string_view a, std::string_view b, bool fold)
{
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++)
  {
    const unsigned char x = fold ? FoldLetter(a[i]) : static_cast<unsigned char>(a[i]);
    const unsigned char y = fold ? FoldLetter(b[i]) : static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // The shared part is equal here, so the shorter name goes first: "Bob" before "Bobby".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
}  // namespace

int EngScoreCompareValues(const EngScoreRank& a, const EngScoreRank& b)
{
  if (a.v1 != b.v1)
    return a.v1 > b.v1 ? -1 : 1;
  if (a.v2 != b.v2)
    return a.v2 < b.v2 ? -1 : 1;
  if (a.v3 != b.v3)
    return a.v3 > b.v3 ? -1 : 1;
  if (a.v4 != b.v4)
    return a.v4 > b.v4 ? -1 : 1;
  return 0;
}

bool EngScoreRanksBefore(const EngScoreRank& a, const EngScoreRank& b)
{
  if (int values = EngScoreCompareValues(a, b))
    return values < 0;
  if (int folded = CompareNames(a.name, b.name, true))
    return folded < 0;
  return CompareNames(a.name, b.name, false) < 0;
}
