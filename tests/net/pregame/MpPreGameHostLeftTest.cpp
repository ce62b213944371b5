// MpPreGameHostLeftTest.cpp - a guest whose host left with a word (the match-over screen's "Main Menu
// (Disconnect)", the pre-game's Quit) is told once and then left alone: its watch neither judges the
// gone host's silence nor tries to reconnect, so the player stays where the word put them until they
// leave themselves (a session left running once pulled a player from the main menu into "You got
// disconnected from the host." more than a minute later).
#include "MpPreGameFixture.h"

namespace
{
class PreGameHostLeft : public PreGameSession
{
};
}  // namespace

TEST_F(PreGameHostLeft, AGuestWhoseHostLeftWaitsForItsPlayerNotForTheHost)
{
  ConnectAndNegotiate(2);
  C(0).watch.LeaveNow(MP_PG_LEFT_LEFT_SCREEN);
  sides[0]->ticking = false;
  C(0).Exit();  // the word goes out, then the host's peer closes
  ASSERT_TRUE(Pump([&] { return sides[1]->endedPlayer == 0; }, 10));
  EXPECT_EQ(sides[1]->endedReason, MP_PG_LEFT_LEFT_SCREEN);
  TestClearLog();
  Advance(100, 1.0);  // four times the silence the watch allows a host
  EXPECT_EQ(sides[1]->disconnectedCalls, 0);
  EXPECT_FALSE(C(1).watch.IsLocalDisconnected());
  for (const std::string& line : TestLogLines())
  {
    EXPECT_EQ(line.find("No ping received"), std::string::npos) << line;
    // (The game's own word that it will not reconnect may come after the clear: that one is right.)
    if (line.find("not reconnecting") == std::string::npos)
    {
      EXPECT_EQ(line.find("reconnect"), std::string::npos) << line;
    }
    EXPECT_EQ(line.find("<ERROR>"), std::string::npos) << line;
  }
  // The player's own Quit still ends it, with no message of a lost connection, and its word that cannot
  // reach the gone host is no error either.
  TestClearLog();
  C(1).watch.LocalPlayerLeft(MP_PG_LEFT_LEFT_SCREEN);
  Advance(3);
  EXPECT_EQ(sides[1]->disconnectedCalls, 1);
  EXPECT_EQ(sides[1]->disconnectedReason, MP_PG_LEFT_LEFT_SCREEN);
  EXPECT_TRUE(TestLogContains("the host has gone"));
  for (const std::string& line : TestLogLines())
    if (line.find("<ERROR>") != std::string::npos)
    {
      EXPECT_EQ(line.find("send"), std::string::npos) << line;
    }
}
