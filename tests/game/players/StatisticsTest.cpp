// StatisticsTest.cpp - the statistics table's rows (texts, sort values, colours, order) and the stored
// sort setting.
#include "Statistics.h"

#include "ComputerData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
void Set(UserSpeedStats& s, int person, int group, unsigned won, unsigned lost, unsigned pointsWon,
         unsigned pointsLost, unsigned maxWin = 0, unsigned sumWin = 0, unsigned maxLose = 0, unsigned sumLose = 0)
{
  s.Opponent[person].Group[group] = UserStatsGroup{won, lost, pointsWon, pointsLost, maxWin, sumWin, maxLose, sumLose};
}

const StatsRow* RowOf(const std::vector<StatsRow>& rows, int person)
{
  for (const StatsRow& r : rows)
    if (r.person == person)
      return &r;
  return nullptr;
}

// A row of one person: its name and order key as the table sees them.
StatsRow MakeKeyRow(int person)
{
  UserSpeedStats* one = new UserSpeedStats();
  one->Opponent[person].Group[0].Won = 1;
  StatsRow row = StatisticsBuildRows(*one, 0, person, person, 0, 0).at(0);
  delete one;
  return row;
}

std::vector<int> Order(const std::vector<StatsRow>& rows)
{
  std::vector<int> persons;
  for (const StatsRow& r : rows)
    persons.push_back(r.person);
  return persons;
}
}  // namespace

class StatisticsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    speed = std::make_unique<UserSpeedStats>();
    memset(speed.get(), 0, sizeof *speed);
    // The persons the tests use get no names (other tests of this program may have loaded the real
    // ones), so equal values fall through the names to the order keys.
    for (int person : kPersons)
    {
      kept[person] = PeopleGet(person);
      PersonRecord p = kept[person];
      p.name[0] = 0;
      PeopleSetRecord(person, p);
    }
  }
  void TearDown() override
  {
    for (int person : kPersons)
      PeopleSetRecord(person, kept[person]);
  }
  static constexpr int kPersons[] = {2, 3, 4, 5, 7, 9, 20};
  PersonRecord kept[33]{};
  std::unique_ptr<UserSpeedStats> speed;
};

TEST_F(StatisticsTest, ThreeWonOneLostFillsTheRow)
{
  Set(*speed, 3, 0, 3, 1, 40, 30, 5, 12, 4, 4);
  const std::vector<StatsRow> rows = StatisticsBuildRows(*speed, 0, 2, 32, 5, 0);
  ASSERT_EQ(rows.size(), 1u);
  const StatsRow& r = rows[0];
  EXPECT_STREQ(r.rank, "1");
  EXPECT_EQ(r.orderKey, 6);
  EXPECT_STREQ(r.text[2], "4");
  EXPECT_STREQ(r.text[3], "3");
  EXPECT_STREQ(r.text[4], "1");
  EXPECT_STREQ(r.text[5], "75.0%");
  EXPECT_STREQ(r.text[6], "57.1%");
  EXPECT_STREQ(r.text[7], "17.5");
  EXPECT_STREQ(r.text[8], "4.0");   // sum of winning margins / 3
  EXPECT_STREQ(r.text[9], "4.0");
  EXPECT_STREQ(r.text[10], "5");
  EXPECT_STREQ(r.text[11], "4");
  EXPECT_EQ(r.played, 10004);
  EXPECT_EQ(r.maxLoseGap, 10004);
  // Half-way from white to green, and the name takes the same colour.
  EXPECT_FLOAT_EQ(r.wonColour.red, 0.749f);
  EXPECT_FLOAT_EQ(r.wonColour.green, 1.0f);
  EXPECT_FLOAT_EQ(r.wonColour.blue, 0.749f);
  EXPECT_FLOAT_EQ(r.wonColour.alpha, 0.9f);
  EXPECT_EQ(memcmp(&r.nameColour, &r.wonColour, sizeof r.wonColour), 0);
}

TEST_F(StatisticsTest, EmptyCellsAndPersonsWithoutGames)
{
  Set(*speed, 4, 0, 0, 2, 0, 0, 0, 0, 11, 22);
  Set(*speed, 5, 2, 1, 0, 11, 0, 11, 11);  // league only
  std::vector<StatsRow> rows = StatisticsBuildRows(*speed, 0, 2, 32, 5, 0);
  ASSERT_EQ(rows.size(), 1u);  // person 5 played no game of this type
  const StatsRow& r = rows[0];
  EXPECT_STREQ(r.text[3], "0");
  EXPECT_STREQ(r.text[5], "0.0%");
  EXPECT_STREQ(r.text[6], "");  // no points at all
  EXPECT_STREQ(r.text[8], "");
  EXPECT_STREQ(r.text[10], "");
  EXPECT_STREQ(r.text[11], "11");
  EXPECT_EQ(r.maxWinGap, STATS_EMPTY_INT);
  EXPECT_EQ(r.averageWinGap, STATS_EMPTY_FLOAT);
  EXPECT_EQ(r.pointsFraction, STATS_EMPTY_FLOAT);
  EXPECT_FLOAT_EQ(r.wonColour.green, 0.25f);  // all lost: fully red
  rows = StatisticsBuildRows(*speed, 2, 2, 32, 5, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].person, 5);
  memset(speed.get(), 0, sizeof *speed);
  EXPECT_TRUE(StatisticsBuildRows(*speed, 0, 2, 32, 5, 0).empty());
}

TEST_F(StatisticsTest, SortingByColumnsAndDirections)
{
  Set(*speed, 2, 0, 1, 3, 20, 40);   // 25%
  Set(*speed, 20, 0, 3, 1, 40, 20);  // 75%, order key 9
  Set(*speed, 7, 0, 2, 3, 30, 30);   // 40%
  Set(*speed, 9, 0, 4, 4, 60, 60);   // 50%, played 8
  struct Case
  {
    int column, direction;
    std::vector<int> order;
  };
  const Case cases[] = {
    {5, 0, {20, 9, 7, 2}},  // largest first
    {5, 1, {2, 7, 9, 20}},
    {2, 0, {9, 7, 2, 20}},  // played 8, 5, 4, 4: the last two by name
    {0, 0, {2, 20, 7, 9}},  // order keys 4, 9 (person 20), 14, 18 ascending
    {0, 1, {9, 7, 20, 2}},
    {4, 0, {9, 2, 7, 20}},  // lost 4, 3, 3, 1: the threes by name
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.column << "/" << c.direction);
    const std::vector<StatsRow> rows = StatisticsBuildRows(*speed, 0, 2, 32, c.column, c.direction);
    std::vector<int> expected = c.order;
    // Equal rows go by name, then by order key: the names are the loaded persons' (or all empty).
    auto before = [](int a, int b) {
      const StatsRow ra = MakeKeyRow(a), rb = MakeKeyRow(b);
      return ra.name != rb.name ? ra.name < rb.name : ra.orderKey < rb.orderKey;
    };
    if (c.column == 2 && !before(2, 20))
      std::swap(expected[2], expected[3]);
    if (c.column == 4 && !before(2, 7))
      std::swap(expected[1], expected[2]);
    EXPECT_EQ(Order(rows), expected);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(std::string(rows[i].rank), std::to_string(i + 1));
  }
  // Persons outside the range asked for are left out.
  EXPECT_EQ(RowOf(StatisticsBuildRows(*speed, 0, 2, 6, 5, 0), 20), nullptr);
}

TEST_F(StatisticsTest, StoredSortSettingDecodes)
{
  struct Case
  {
    int setting;
    bool valid;
    int column, direction;
  };
  for (const Case& c : {Case{21, true, 0, 0}, Case{22, true, 0, 1}, Case{46, true, 5, 0}, Case{45, true, 5, -1},
                        Case{76, true, 11, 0}, Case{77, true, 11, 1}, Case{0, false, 5, -1}, Case{255, false, 5, -1},
                        Case{15, false, 5, -1}, Case{81, false, 5, -1}})
  {
    int column = 99, direction = 99;
    EXPECT_EQ(StatisticsDecodeSort(c.setting, &column, &direction), c.valid) << c.setting;
    EXPECT_EQ(column, c.column) << c.setting;
    EXPECT_EQ(direction, c.direction) << c.setting;
  }
  for (int column = 0; column < STATS_COLUMNS; ++column)
    for (int direction = 0; direction < 2; ++direction)
    {
      int c, d;
      ASSERT_TRUE(StatisticsDecodeSort(StatisticsEncodeSort(column, direction), &c, &d));
      EXPECT_EQ(c, column);
      EXPECT_EQ(d, direction);
    }
}

TEST_F(StatisticsTest, ButtonRectangleHelpersTakeNoButtonQuietly)
{
  EngInt32 left = 7;
  GetButtonRectInts(nullptr, &left, nullptr, nullptr, nullptr);
  EXPECT_EQ(left, 7);
  GetButtonDimensionDiscarded(nullptr);
}
