// Match texts: the score box's lines and layout, and the sizes, places and colours of the centred
// match texts.
#include "MatchTexts.h"
#include "SceneTestHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Checks the match text functions against a stand-alone scene host, with no drawing surface needed
// for the layout checks. The fixture's tests fill in the host's match data or pass texts directly,
// call the layout or update function, then read back line counts, texts, sizes and colours. The
// score box is kept by the Texts functions rather than by the host, so it outlives a test and has
// to be hidden before the next one. The shadow and pulse tests need no host, as those functions
// work only on their arguments.
class MatchTextsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    TextsHide();
    TestClearLog();
    strcpy(host.match.info.player1Name, "Anna");
    strcpy(host.match.info.player2Name, "Bartholomew");
  }
  SceneTestHost host;
};
}  // namespace

TEST_F(MatchTextsTest, ScoreBoxLines)
{
  TextsSet(&host, "Anna", "3", "Bart", "5", 0);
  EXPECT_EQ(TextsLineCount(), 2);
  // Without either text of line 1 the box hides and keeps its texts.
  TextsSet(&host, nullptr, nullptr, "Other", "1", 0);
  EXPECT_EQ(TextsLineCount(), 0);
  EXPECT_STREQ(TextsGetText(0, 0), "Anna");
  EXPECT_STREQ(TextsGetText(1, 1), "5");
  // Name 1 without name 2: one line.
  TextsSetNamesAndScores(&host, "Solo", 7, nullptr, 0, 0);
  EXPECT_EQ(TextsLineCount(), 1);
  EXPECT_STREQ(TextsGetText(0, 1), "7");
  // Texts longer than 63 characters are cut.
  const std::string longName(80, 'x');
  TextsSet(&host, longName.c_str(), nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(strlen(TextsGetText(0, 0)), 63u);
}

TEST_F(MatchTextsTest, ScoreFollowsTheMatchExceptInReplaysTheIntroAndBlocks)
{
  // Unequal points make a swapped pair of lines visible: index 1, Bartholomew with 9, is expected
  // on the upper line and index 0, Anna with 4, below.
  host.match.vars.points[0] = 4;
  host.match.vars.points[1] = 9;
  for (int state : {GAME_STATE_REPLAY, GAME_STATE_LAST_SHOT_REPLAY, GAME_STATE_INTRO, GAME_STATE_BLOCKS})
  {
    host.match.gameState = state;
    TextsUpdateScore(&host);
    EXPECT_EQ(TextsLineCount(), 0) << state;
  }
  host.match.gameState = GAME_STATE_MATCH;
  TextsUpdateScore(&host);
  ASSERT_EQ(TextsLineCount(), 2);
  EXPECT_STREQ(TextsGetText(0, 0), "Bartholomew");
  EXPECT_STREQ(TextsGetText(0, 1), "9");
  EXPECT_STREQ(TextsGetText(1, 0), "Anna");
  EXPECT_STREQ(TextsGetText(1, 1), "4");
  float colour[4];
  int want[3];
  // The upper line takes the colour of player index 1, the same index as its name; the 0 to 255
  // channels come back as 0 to 1.
  host.PlayerColour(1, want);
  TextsGetColour(0, colour);
  EXPECT_FLOAT_EQ(colour[0], want[0] / 255.0f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(MatchTextsTest, BoxLayoutRefusesOneLineOfTwoParts)
{
  TextsSet(&host, "Anna", "3", nullptr, nullptr, 0);
  float factor = 0;
  EXPECT_FALSE(TextsLayoutBox(&host, 800, 600, 1.25f, 1.25f, &factor));
  EXPECT_TRUE(TestLogContains("1 Strings with 2 Parts not supported"));
  TextsSet(&host, "Anna", "3", "Bartholomew", "10", 0);
  ASSERT_TRUE(TextsLayoutBox(&host, 800, 600, 1.25f, 1.25f, &factor));
  // The factor must grow with the text: only the second name changes, from 11 to 21 characters.
  float wider = 0;
  TextsSet(&host, "Anna", "3", "Bartholomew the Great", "10", 0);
  ASSERT_TRUE(TextsLayoutBox(&host, 800, 600, 1.25f, 1.25f, &wider));
  EXPECT_GT(wider, factor);
}

TEST_F(MatchTextsTest, VersusTextSizes)
{
  host.match.info.showVsCounter = 10;
  host.match.vars.matchLength = 1;
  strcpy(host.match.info.player1Name, "ABCDEFGHIJKLMNO");  // 15 characters
  std::vector<MatchTextLine> lines = TextsLayoutMatchTexts(&host, 0.5f);
  ASSERT_EQ(lines.size(), 3u);
  // The longer name sets one character width for both names: 15 characters go with the divisor 19,
  // so s is about 20.12 even for the 11 letters of "Bartholomew". The amplitude 0.5 is taken off
  // the names' width and height, while the middle line stays at exactly half size.
  const float s = 637.0f / 19.0f * 3.0f / 5.0f;
  EXPECT_EQ(lines[0].text, "Bartholomew");
  EXPECT_FLOAT_EQ(lines[0].width, s - 0.5f);
  EXPECT_FLOAT_EQ(lines[0].height, 47.7f - 0.5f);
  EXPECT_FLOAT_EQ(lines[0].y, 120);
  EXPECT_FLOAT_EQ(lines[1].width, 0.5f * s);
  EXPECT_FLOAT_EQ(lines[1].height, 23.85f);
  EXPECT_FLOAT_EQ(lines[2].y, 360);

  // Best of five: the title, the games and the names either side of "VS".
  host.match.vars.matchLength = 5;
  host.match.vars.games[0] = 2;
  host.match.vars.games[1] = 1;
  lines = TextsLayoutMatchTexts(&host, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].text.find(" 5 "), std::string::npos);
  EXPECT_EQ(lines[1].text, "2  -  1");
  EXPECT_EQ(lines[1].g, 194);
  EXPECT_FLOAT_EQ(lines[2].x, 160);
  EXPECT_FLOAT_EQ(lines[4].x, 480);
}

TEST_F(MatchTextsTest, WinnerTexts)
{
  host.match.info.showWinnerCountdown = 10;
  host.match.info.winner = 1;
  host.match.vars.points[0] = 6;
  host.match.vars.points[1] = 11;
  std::vector<MatchTextLine> lines = TextsLayoutMatchTexts(&host, 0);
  ASSERT_EQ(lines.size(), 3u);
  // Index 1 is the winner here, so its 11 points come before the loser's 6.
  EXPECT_EQ(lines[2].text, "11 - 6");
  EXPECT_FLOAT_EQ(lines[0].y, 120);
  EXPECT_FLOAT_EQ(lines[2].height, 19.08f);
  // Disks: game over with a score, or completed.
  host.match.gameType = GAME_TYPE_DISKS;
  lines = TextsLayoutMatchTexts(&host, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[1].y, 320);
  // With winner still 1 the disks game gave two lines, the second for the score; winner 0 leaves a
  // single line.
  host.match.info.winner = 0;
  lines = TextsLayoutMatchTexts(&host, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].g, 182);
  // Neither flag: nothing, and the query answers false.
  host.match.info.showWinnerCountdown = 0;
  EXPECT_TRUE(TextsLayoutMatchTexts(&host, 0).empty());
  EXPECT_FALSE(TextsDrawMatchTexts(&host, 1));
  host.match.info.showVsCounter = 1;
  EXPECT_TRUE(TextsDrawMatchTexts(&host, 1));
}

TEST(MatchTextsShadow, DarkColoursGetAGreyShadow)
{
  // The grey is 192 / 255. All three channels must be below 32 for it: a single channel at 32
  // already gives 0.
  EXPECT_FLOAT_EQ(TextsShadowGrey(31, 31, 31), 0.752941f);
  EXPECT_FLOAT_EQ(TextsShadowGrey(32, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(TextsShadowGrey(200, 200, 230), 0.0f);
}

TEST(MatchTextsPulse, GrowsToTwoThenShrinksToZero)
{
  float amplitude = 0;
  signed char direction = 1;
  // The amplitude moves by 3 per unit of time, so 0.5 gives 1.5. The next step passes 2 and turns
  // the direction, and a step of 1.0 then brings it down to 0, where it turns again.
  TextsAdvancePulse(&amplitude, &direction, 0.5f);
  EXPECT_FLOAT_EQ(amplitude, 1.5f);
  TextsAdvancePulse(&amplitude, &direction, 0.5f);
  EXPECT_EQ(direction, -1);
  TextsAdvancePulse(&amplitude, &direction, 1.0f);
  EXPECT_FLOAT_EQ(amplitude, 0.0f);
  EXPECT_EQ(direction, 1);
  // A long frame is clamped.
  TextsAdvancePulse(&amplitude, &direction, 10.0f);
  // Unclamped, this step would add 30. The result of 4 also shows that 2 is where the direction
  // turns, not a cap on the amplitude.
  EXPECT_FLOAT_EQ(amplitude, 4.0f);
}
