// The network play level a game gives in its login's extra info, as the players list reads it back.
#include "MpSystem.h"

#include <gtest/gtest.h>

TEST(MpSystemPlayLevel, TheExtraInfoCarriesTheLevelAndABadOneGivesNone)
{
  for (int level = 0; level <= 7; ++level)
    EXPECT_EQ(MpSystemPlayLevelFromExtraInfo(MpSystemExtraInfoWithPlayLevel(level).c_str()), level + 1) << level;
  EXPECT_EQ(MpSystemExtraInfoWithPlayLevel(-1), "C");  // no player: as before
  const struct
  {
    const char* extra;
    int read;
  } cases[] = {{"C", 0}, {"", 0}, {nullptr, 0}, {"C L8", 0}, {"C L", 0}, {"C L12", 0}, {"C Lx", 0}, {"C L3 X", 4}};
  for (const auto& c : cases)
    EXPECT_EQ(MpSystemPlayLevelFromExtraInfo(c.extra), c.read) << (c.extra ? c.extra : "null");
}
