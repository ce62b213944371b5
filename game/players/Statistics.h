// Statistics.h - the player's statistics screens: 'tUIN' (the summary per game speed: level reached,
// games won, network level and wins) and 'tUST' (a sortable table of the results against each computer
// opponent), and two small button helpers the start, tutorial and network screens use.
//
// The statistics are player 1's UserStats in the running game. The two bytes after the ten speed records
// hold 'tUST''s choices: the game-type choice and the table's sort setting s = 5 x column + 21 +
// direction. The table's rows are rebuilt from the statistics on every entry and every change; the
// arithmetic is the plain StatisticsBuildRows so it can be checked without a window. Main thread only.
#pragma once

#include "EngTypes.h"
#include "User.h"

#include <string>
#include <vector>

class MWinButton;

constexpr int STATS_COLUMNS = 12;
// An empty cell's sort value: integers 0, fractions and averages this.
constexpr float STATS_EMPTY_FLOAT = -10000.0f;
constexpr int STATS_EMPTY_INT = 0;
constexpr int STATS_INT_OFFSET = 10000;
// The persons the table lists.
constexpr int STATS_FIRST_PERSON = 2;
constexpr int STATS_LAST_PERSON = 32;
// The sort setting of a value out of range: column 5, the table's own direction.
constexpr int STATS_DEFAULT_SORT = 45;

// One row of the opponent table.
struct StatsRow
{
  char rank[4];
  int person;
  int orderKey;             // 2 x person up to 16, 2 x person - 31 above
  std::string name;
  int played, won, lost;    // sort values: count + 10,000 (0 when empty)
  float wonFraction, pointsFraction, averagePoints, averageWinGap, averageLoseGap;  // -10,000 when empty
  int maxWinGap, maxLoseGap;
  char text[STATS_COLUMNS][16];  // columns 2 to 11 (0 and 1 are the rank and the name)
  _ColourRGBA nameColour, wonColour, pointsColour;
};

// Reads a stored sort setting: false (and column 5, direction -1) for a value out of range.
bool StatisticsDecodeSort(int setting, int* column, int* direction);
int StatisticsEncodeSort(int column, int direction);
// The colour of a fraction: white moved towards green (0.5 and above) or red by 2 x |f - 0.5|.
_ColourRGBA StatisticsFractionColour(float fraction);
// The rows of a speed record's game-type block (0 all games, 1 single matches, 2 league, 3
// tournament) for persons first to last, sorted by column and direction (0: largest numbers first,
// names ascending; 1 the reverse), ranked.
std::vector<StatsRow> StatisticsBuildRows(const UserSpeedStats& speed, int gameType, int first, int last, int column,
                                          int direction);
// The text of a level 0..7 ("user_level_strs"); null above 7.
const char* StatisticsLevelText(int level);

// Computes and sorts the table of 'tUST' and sets its row count.
void TUserStatsFill();
// The rows the table shows now.
const std::vector<StatsRow>& TUserStatsRows();

// The button's rectangle as whole numbers into those outputs given; nothing without a button.
void GetButtonRectInts(MWinButton* button, EngInt32* left, EngInt32* top, EngInt32* right, EngInt32* bottom);
// Reads the button's dimension and discards it.
void GetButtonDimensionDiscarded(MWinButton* button);
