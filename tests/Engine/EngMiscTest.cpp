// The small general services: dates, file-name pieces, text checks, random numbers, blends.
#include "EngBlend.h"
#include "EngDate.h"
#include "EngFileName.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "EngText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
_EngMiscDate Date(int y, int m, int d) { return _EngMiscDate{y, char(m), char(d)}; }

// An independent ISO 8601 week: the week of a date is the week of its Thursday, counted from the
// year's first Thursday.
int ReferenceIsoWeek(int y, int m, int d)
{
  // Days since 1970-01-01 (Howard Hinnant's days_from_civil).
  auto days = [](int yy, int mm, int dd) {
    yy -= mm <= 2;
    int era = (yy >= 0 ? yy : yy - 399) / 400;
    int yoe = yy - era * 400;
    int doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  int n = days(y, m, d);
  int isoWeekday = ((n % 7) + 7 + 3) % 7 + 1;  // 1970-01-01 was a Thursday; 1 = Monday
  int thursday = n - isoWeekday + 4;
  int ty = y + 1;
  while (days(ty, 1, 1) > thursday)
    --ty;
  return (thursday - days(ty, 1, 1)) / 7 + 1;
}
}  // namespace

// ---- Dates ---------------------------------------------------------------------------------------

TEST(MiscDates, DaysInMonth)
{
  struct Case
  {
    int month;
    unsigned year;
    int days;
  } cases[] = {{1, 2023, 31}, {2, 1900, 28}, {2, 2000, 29}, {2, 2023, 28}, {2, 2024, 29}, {2, 2100, 28},
               {4, 2023, 30}, {9, 2023, 30}, {12, 2023, 31}, {0, 2023, 0},  {13, 2023, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(EngMiscGetNumberOfDaysInMonth(char(c.month), c.year), c.days) << c.month << "/" << c.year;
  TestClearLog();
  EngMiscGetNumberOfDaysInMonth(13, 2023);
  EXPECT_TRUE(TestLogContains("Invalid month 13"));
}

TEST(MiscDates, IsoWeeksAcrossYearEnds)
{
  struct Case
  {
    int y, m, d, week;
  } cases[] = {{2021, 1, 1, 53},  {2024, 12, 31, 1}, {2021, 1, 4, 1},  {2020, 12, 31, 53},
               {2019, 12, 30, 1}, {2016, 1, 3, 53},  {2018, 1, 1, 1},  {2023, 1, 1, 52},
               {2026, 12, 31, 53}, {2027, 1, 1, 53}, {2010, 1, 3, 53}, {2008, 12, 29, 1}};
  for (const Case& c : cases)
  {
    _EngMiscDate date = Date(c.y, c.m, c.d);
    EXPECT_EQ(EngMiscGetWeekNumberForDateISO(&date), c.week) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(MiscDates, IsoWeekMatchesTheStandardOnEveryDay)
{
  for (int y = 2000; y <= 2030; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= EngMiscGetNumberOfDaysInMonth(char(m), unsigned(y)); ++d)
      {
        _EngMiscDate date = Date(y, m, d);
        ASSERT_EQ(EngMiscGetWeekNumberForDateISO(&date), ReferenceIsoWeek(y, m, d)) << y << "-" << m << "-" << d;
      }
}

TEST(MiscDates, PreviousDayAndWeekday)
{
  struct Case
  {
    _EngMiscDate from, to;
  } cases[] = {
    {Date(1900, 3, 1), Date(1900, 2, 28)},  // 1900 is no leap year
    {Date(2000, 3, 1), Date(2000, 2, 29)},  {Date(2020, 1, 1), Date(2019, 12, 31)},
    {Date(2023, 5, 1), Date(2023, 4, 30)},  {Date(2023, 6, 15), Date(2023, 6, 14)},
  };
  for (Case c : cases)
  {
    EngMiscGetPreviousDay(&c.from);
    EXPECT_EQ(c.from.year, c.to.year);
    EXPECT_EQ(c.from.month, c.to.month);
    EXPECT_EQ(c.from.day, c.to.day) << c.to.year << "-" << int(c.to.month);
  }
  TestClearLog();
  _EngMiscDate bad = Date(2023, 13, 1);
  EngMiscGetPreviousDay(&bad);
  EXPECT_TRUE(TestLogContains("Invalid date 2023:13:01"));

  _EngMiscDate monday = Date(2024, 1, 1), leapDay = Date(2000, 2, 29), sunday = Date(2023, 1, 1);
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&monday), 1);
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&leapDay), 2);
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(&sunday), 0);
  EXPECT_EQ(EngMiscGetDayOfWeekNumberForDate(nullptr), -1);
}

TEST(MiscDates, ValidityOrderAndStamps)
{
  _EngMiscDate leap = Date(2024, 2, 29), notLeap = Date(2023, 2, 29), old = Date(1899, 12, 31);
  EXPECT_TRUE(EngMiscIsDateValid(&leap, 1));
  TestClearLog();
  EXPECT_FALSE(EngMiscIsDateValid(&notLeap, 1));
  EXPECT_TRUE(TestLogContains("Invalid day 29 (28)."));
  EXPECT_FALSE(EngMiscIsDateValid(&old, 0));

  _EngMiscDate a = Date(2023, 12, 31), b = Date(2024, 1, 1);
  EXPECT_TRUE(EngMiscIsDateBeforeDate(&a, &b));
  EXPECT_TRUE(EngMiscIsDateAfterDate(&b, &a));
  EXPECT_FALSE(EngMiscIsDateAfterDate(&a, &a));

  _EngMiscDate march = Date(2024, 3, 1);
  EXPECT_EQ(EngMiscGetDayOfYearForDate(&march), 61);
  EXPECT_EQ(EngMiscGetDaysFromDate(&b), 1u + 2024u * 366u);
  _EngMiscDateAndTime t = {b, 2, 3, 0};
  EXPECT_EQ(EngMiscGetMinutesFromDateAndTime(&t), 3u + 2u * 60u + 1u * 1440u + 2024u * 527040u);
  // Day stamps sort in date order across a year end.
  EXPECT_LT(EngMiscGetDaysFromDate(&a), EngMiscGetDaysFromDate(&b));
}

// ---- File names and text -------------------------------------------------------------------------

TEST(MiscText, FileNamePieces)
{
  struct Case
  {
    const char* name;
    const char* extension;  // null: none
  } cases[] = {{"file.txt", "txt"}, {"a.b.c", "c"}, {".profile", nullptr}, {"name.", nullptr}, {"noext", nullptr}};
  for (const Case& c : cases)
  {
    const char* ext = EngMiscGetExtensionFromFilename(c.name);
    if (c.extension)
      EXPECT_STREQ(ext, c.extension) << c.name;
    else
      EXPECT_EQ(ext, nullptr) << c.name;
  }
  TestClearLog();
  EngMiscGetExtensionFromFilename(".profile");
  EXPECT_TRUE(TestLogContains("No extension in [.profile]."));

  char* base = EngMiscGetBasenameFromFilename("a.b.c");
  EXPECT_STREQ(base, "a.b");
  EngFree(base, 0, nullptr);

  int sep = 0, len = 0;
  EXPECT_STREQ(EngMiscGetFilenameInPathWithFilenameString("Data\\Main/file.dat", &sep, &len, 1), "file.dat");
  EXPECT_EQ(sep, 9);
  EXPECT_EQ(len, 18);
  // A separator at the very end is passed over.
  EXPECT_STREQ(EngMiscGetFilenameInPathWithFilenameString("a/b/", &sep, &len, 1), "b/");
  TestClearLog();
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("x", &sep, &len, 1), nullptr);
  EXPECT_TRUE(TestLogContains("Path too small"));
  EXPECT_EQ(EngMiscGetFilenameInPathWithFilenameString("plain", &sep, &len, 0), nullptr);
}

TEST(MiscText, LineReader)
{
  _EngMiscGetLineFromDataInfo info = {"one\ntwo\n", 0};
  char line[16];
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 1);
  EXPECT_STREQ(line, "one");
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 2);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 0);
  EXPECT_STREQ(line, "");

  // Carriage returns stay; a last line without a line feed; a line longer than the buffer is cut and
  // the next call starts after its line feed.
  info = {"a\r\nlonger line here\nend", 0};
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 1);
  EXPECT_STREQ(line, "a\r");
  char small[6];
  EXPECT_EQ(EngMiscGetLineFromData(&info, small, sizeof(small)), 1);
  EXPECT_STREQ(small, "longe");
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 1);
  EXPECT_STREQ(line, "end");
  EXPECT_EQ(EngMiscGetLineFromData(&info, line, sizeof(line)), 0);
}

TEST(MiscText, NumberStringAndEmailChecks)
{
  struct Email
  {
    const char* text;
    int maximum;
    bool valid;
  } emails[] = {{"a@b.c", 0, true},    {"a@.b", 0, true},     {"a@b@c.d", 0, false}, {"a b@c.d", 0, false},
                {"@b.c", 0, false},    {"ab@", 0, false},     {"a@bc", 0, false},    {"a@", 0, false},
                {"a@b.c", 5, false},   {"a@b.c", 6, true},    {"\xe9@b.c", 0, false}, {"a\t@b.c", 0, false},
                {"", 0, false}};
  for (const Email& e : emails)
    EXPECT_EQ(EngMiscIsEmailAddressValid(e.text, e.maximum), e.valid) << e.text;

  struct Number
  {
    const char* text;
    char allowMinus;
    bool number;
  } numbers[] = {{"123", 0, true}, {"-12", 1, true}, {"-12", 0, false}, {"-", 1, false},
                 {"", 0, false},   {"1a", 0, false}, {"1-", 1, false}};
  for (const Number& n : numbers)
    EXPECT_EQ(EngMiscIsStringANumber(n.text, n.allowMinus), n.number) << n.text;

  long value = 0;
  EXPECT_TRUE(EngMiscGetLongFromString("-42", &value));
  EXPECT_EQ(value, -42);
  TestClearLog();
  EXPECT_FALSE(EngMiscGetLongFromString("4x", &value));
  EXPECT_TRUE(TestLogContains("String is not valid."));
  EXPECT_FALSE(EngMiscGetLongFromString("99999999999999999999999", &value));
  EXPECT_TRUE(TestLogContains("Could not parse string."));

  EXPECT_TRUE(EngMiscIsStringValid("Abc 1.2,3-4", 1, 1, 1, 1));
  EXPECT_FALSE(EngMiscIsStringValid("Abc 1", 0, 1, 1, 1));
  EXPECT_FALSE(EngMiscIsStringValid("a_b", 1, 1, 1, 1));
  EXPECT_FALSE(EngMiscIsStringValid("", 1, 1, 1, 1));
}

TEST(MiscText, UrlEncodingUpperCaseAndSearches)
{
  struct Case
  {
    const char* in;
    const char* out;
  } cases[] = {{"a b", "a%20b"}, {"a/b", "a%2fb"}, {"A-z.0_9~", "A-z.0_9~"}, {"\xe9&=", "%e9%26%3d"}, {"", ""}};
  for (const Case& c : cases)
  {
    char* encoded = EngMiscURLEncode(c.in);
    EXPECT_STREQ(encoded, c.out);
    EngFree(encoded, 0, nullptr);
  }

  char text[] = "abc xyz \xe9\xf7\xf8\xfe\xff\x9a";
  EngMiscMakeStringUpperCase(text);
  EXPECT_STREQ(text, "ABC XYZ \xc9\xf7\xf8\xde\x9f\x9a");

  char lines[] = "text\r\n\n";
  EXPECT_TRUE(EngMiscRemoveTrailingNewLines(lines));
  EXPECT_STREQ(lines, "text");

  const char* hay = "key=<b>value</b>";
  EXPECT_STREQ(EngMiscMatchStringInString(hay, "<b>", 0), "<b>value</b>");
  EXPECT_STREQ(EngMiscMatchStringInString(hay, "<b>", 1), "value</b>");
  EXPECT_EQ(EngMiscMatchStringInString(hay, "<i>", 0), nullptr);

  // An end marker that closes the text is found too.
  struct Between
  {
    const char* text;
    const char* result;  // null: not found
  } between[] = {{"<a>x</a>", "x"}, {"<a>x</a>tail", "x"}, {"<a></a>", ""}, {"<a>x", nullptr}, {"x</a>", nullptr}};
  for (const Between& b : between)
  {
    char* found = EngMiscGetStringInBetweenStrings(b.text, "<a>", "</a>");
    if (b.result)
      EXPECT_STREQ(found, b.result) << b.text;
    else
      EXPECT_EQ(found, nullptr) << b.text;
    EngFree(found, 0, nullptr);
  }
}

// ---- Numbers, points and colours -----------------------------------------------------------------

TEST(MiscNumbers, MovementAndComparison)
{
  EXPECT_TRUE(EngMiscFloatsAlmostEqual(1000.0f, 1000.5f));
  EXPECT_FALSE(EngMiscFloatsAlmostEqual(1.0f, 1.01f));
  EXPECT_FALSE(EngMiscFloatsAlmostEqual(0.0001f, 0.0f));
  EXPECT_TRUE(EngMiscFloatsAlmostEqual(0.0f, 0.0f));

  float v = 0.0f;
  EXPECT_FALSE(EngMiscMoveFloatTowards(&v, 1.0f, 0.4f));
  EXPECT_FALSE(EngMiscMoveFloatTowards(&v, 1.0f, 0.4f));
  EXPECT_TRUE(EngMiscMoveFloatTowards(&v, 1.0f, 0.4f));
  EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(EngMiscMoveFloatTowards(&v, 1.0f, 0.4f));

  EngVector p = {0, 0, 0}, target = {4, 2, -1};
  float fraction = 0;
  EXPECT_FALSE(EngMiscMovePointTowards(&p, &target, 1.0f, &fraction));
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 0.5f);
  EXPECT_FLOAT_EQ(p.z, -0.25f);
  EXPECT_TRUE(EngMiscMovePointTowards(&p, &target, 10.0f, &fraction));
  EXPECT_EQ(fraction, 1.0f);
  EXPECT_EQ(p.x, 4.0f);

  float limited = 5.0f;
  EXPECT_EQ(*EngMiscLimitFloat(&limited, 0.0f, 2.0f), 2.0f);
}

TEST(MiscNumbers, Colours)
{
  struct Case
  {
    float r, g, b, h, s, v;
  } cases[] = {{1, 0, 0, 0, 1, 1},          {0, 1, 0, 1.0f / 3, 1, 1}, {0, 0, 1, 2.0f / 3, 1, 1},
               {1, 0, 1, 5.0f / 6, 1, 1},   {0.5f, 0.5f, 0.5f, 0.5f, 0, 0.5f}, {0, 0, 0, 0.5f, 0, 0}};
  for (const Case& c : cases)
  {
    float h, s, v;
    EngMiscConvertRGBToHSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(h, c.h, 1e-6) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
  }
  _ColourRGB colour = {1.0f, 0.5f, 0.0f};
  EngMiscDesaturateColour(&colour, 0.5f);
  EXPECT_FLOAT_EQ(colour.red, 0.5f);
  EXPECT_FLOAT_EQ(colour.green, 0.25f);
  EXPECT_FLOAT_EQ(colour.blue, 0.0f);
  TestClearLog();
  EngMiscDesaturateColour(&colour, 1.5f);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

// ---- Random numbers --------------------------------------------------------------------------------

TEST(MiscRandom, GridsAndRanges)
{
  EngMiscSeedRand(1234);
  for (int i = 0; i < 2000; ++i)
  {
    float half = EngMiscRandFloat(0.5f, 0);
    ASSERT_GE(half, 0.0f);
    ASSERT_LT(half, 0.5f);
    float steps = half * 10000.0f;
    ASSERT_NEAR(steps, std::round(steps), 1e-3) << half;

    float big = EngMiscRandFloat(250.0f, 0);
    ASSERT_EQ(big, std::floor(big));
    ASSERT_LE(big, 249.0f);

    float signedValue = EngMiscRandFloat(-3.0f, 1);
    ASSERT_LT(std::fabs(signedValue), 3.0f);

    int n = EngMiscRandIntBetween(5, 8, 0);
    ASSERT_GE(n, 5);
    ASSERT_LT(n, 8);
    int sign = EngMiscRandSign();
    ASSERT_TRUE(sign == 1 || sign == -1);
  }
  EXPECT_EQ(EngMiscRandFloat(0.0000001f, 0), 0.0f);
  EXPECT_EQ(EngMiscRandFloatBetween(3.0f, 3.0f, 0), 3.0f);
  EXPECT_EQ(EngMiscRandIntBetween(7, 2, 0), 7);
  EXPECT_FALSE(EngMiscRandChance(0));
  int trues = 0;
  for (int i = 0; i < 4000; ++i)
    trues += EngMiscRandChance(3);
  EXPECT_NEAR(trues / 4000.0, 0.75, 0.05);
}

// The prepared draw finds the remainder by multiplications: it must agree with the plain remainder
// for every draw, across grids and sizes up to the clamp, and a size with an empty grid draws nothing.
TEST(MiscRandom, PreparedDrawsMatchThePlainRemainder)
{
  struct Case
  {
    float max, steps;
  };
  const Case cases[] = {{0.005f, 1000000.0f}, {0.37f, 10000.0f}, {1.0f, 1000.0f}, {7.5f, 1000.0f},
                        {99.9f, 100.0f},      {150.0f, 1.0f},    {-2.5f, 1000.0f}, {3.0e9f, 1.0f}};
  for (const Case& c : cases)
  {
    const EngMiscRandBelow below(c.max);
    const double grid = std::trunc(double(std::fabs(c.max)) * double(c.steps));
    const EngUInt32 modulus = grid >= double(INT_MAX) ? EngUInt32(INT_MAX) : EngUInt32(grid);
    ASSERT_EQ(below.modulus, modulus) << c.max;
    for (int i = 0; i < 3000; ++i)
    {
      EngMiscSeedRand(unsigned(i * 7919 + 1));
      const float drawn = below();
      EngMiscSeedRand(unsigned(i * 7919 + 1));
      const EngUInt32 r = EngUInt32(EngMiscRand());
      ASSERT_EQ(drawn, float(r % modulus) * (1.0f / c.steps)) << c.max << " " << r;
      ASSERT_LT(drawn, std::fabs(c.max));
    }
  }
  for (float empty : {0.0f, 0.0000001f, std::nanf("")})
  {
    EngMiscSeedRand(3);
    const int next = EngMiscRand();
    EngMiscSeedRand(3);
    EXPECT_EQ(EngMiscRandBelow(empty)(), 0.0f);
    EXPECT_EQ(EngMiscRand(), next) << "an empty grid used a random number";
  }
}

// A burst draws the thread's sequence from a local and hands the state back when it ends.
TEST(MiscRandom, BurstDrawsTheSameSequence)
{
  EngMiscSeedRand(99);
  int expected[5];
  for (int& e : expected)
    e = EngMiscRand();
  const int after = EngMiscRand();
  EngMiscSeedRand(99);
  const EngMiscRandBelow below(0.5f);
  {
    EngMiscRandBurst burst;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(burst.Next(), expected[i]);
    EXPECT_EQ(below(burst), below.FromDraw(expected[4]));
  }
  EXPECT_EQ(EngMiscRand(), after);
}

// Working the sequence out ahead in side-by-side stretches gives the states the draws one by one reach,
// for short counts (drawn one by one), counts that split unevenly into stretches and long ones; the
// burst goes on from any of them.
TEST(MiscRandom, AheadGivesTheStatesOfTheDrawsInTurn)
{
  for (int count : {1, 7, 8, 13, 64, 255, 256, 257, 1000, 4096})
  {
    EngMiscSeedRand(unsigned(count) * 31u + 5u);
    std::vector<EngUInt64> states(static_cast<size_t>(count));
    {
      EngMiscRandBurst burst;
      burst.Ahead(states.data(), count);
      burst.MoveTo(states[size_t(count / 2)]);
    }
    const int afterHalf = EngMiscRand();
    EngMiscSeedRand(unsigned(count) * 31u + 5u);
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(EngMiscRandDrawOf(states[size_t(i)]), EngMiscRand()) << count << " " << i;
    EngMiscSeedRand(unsigned(count) * 31u + 5u);
    for (int i = 0; i <= count / 2; ++i)
      EngMiscRand();
    EXPECT_EQ(EngMiscRand(), afterHalf) << count;
  }
}

// A jump gives the state as many steps on as it was made for, and one taken twice twice as many, from
// states with few, many or all bits set, for counts from none to more than the bursts' own jumps.
TEST(MiscRandom, JumpsGoAsManyStepsOn)
{
  for (int count : {0, 1, 15, 64, 512, 1000})
  {
    const EngMiscRandJump jump(count);
    const EngMiscRandJump twice = jump.Twice();
    for (EngUInt64 x : {EngUInt64(1), EngUInt64(0x8000000000000000ULL), EngUInt64(0x0123456789abcdefULL),
                        ~EngUInt64(0)})
    {
      EngUInt64 stepped = x;
      for (int i = 0; i < count; ++i)
        EngMiscRandAdvance(stepped);
      EXPECT_EQ(jump(x), stepped) << count << " " << x;
      for (int i = 0; i < count; ++i)
        EngMiscRandAdvance(stepped);
      EXPECT_EQ(twice(x), stepped) << "twice " << count << " " << x;
    }
  }
}

// Lane starts are the states after whole lanes of draws (lengths 1 to the longest), and stepping the
// last lane by hand and moving there goes on where as many draws one by one go on.
TEST(MiscRandom, LaneStartsAreTheStatesAfterWholeLanes)
{
  for (int length : {1, 5, 64, 127, 4864, ENG_MISC_RAND_LANE_LONGEST})
  {
    EngMiscSeedRand(unsigned(length) + 17u);
    constexpr int LANES = 8;
    EngUInt64 starts[LANES];
    {
      EngMiscRandBurst burst;
      burst.LaneStarts(starts, LANES, length);
      EngUInt64 last = starts[LANES - 1];
      for (int i = 0; i < length; ++i)
        EngMiscRandAdvance(last);
      burst.MoveTo(last);
    }
    const int after = EngMiscRand();
    EngMiscSeedRand(unsigned(length) + 17u);
    EngUInt64 x = g_engMiscRandState;
    for (int l = 0; l < LANES; ++l)
    {
      EXPECT_EQ(starts[l], x) << length << " " << l;
      for (int i = 0; i < length; ++i)
        EngMiscRandAdvance(x);
    }
    EXPECT_EQ(EngMiscRandDrawOf([&] {
                EngMiscRandAdvance(x);
                return x;
              }()),
              after)
      << length;
  }
}

// ---- Blend variable and throb ----------------------------------------------------------------------

TEST(MiscBlend, OneCycleThroughThePhases)
{
  TestFakeClock clock;
  const double savedTime = EngMainTime;
  const float savedFrameTime = EngMainFrameTime;
  EngMainFrameTime = 0.1f;
  _EngMiscBlendVarStruct var;
  ASSERT_TRUE(EngMiscSetBlendVarDefaultValues(&var, 5.0f, 0.5, 10.0f, 0.2f));
  var.repeat = 0;
  int steps = 0, cycles = 0;
  float top = 0;
  bool sawHold = false;
  while (var.phase != 7 && steps < 200)
  {
    clock.Advance(0.1);
    EngMainUpdateTime();
    cycles += EngMiscUpdateBlendVar(&var);
    top = std::fmax(top, var.value);
    sawHold |= var.phase == 4;
    ++steps;
  }
  EngMainFrameTime = savedFrameTime;
  EngMainTime = savedTime;
  EXPECT_EQ(var.phase, 7);
  EXPECT_EQ(cycles, 1);
  EXPECT_EQ(top, 1.0f);
  EXPECT_TRUE(sawHold);
  EXPECT_EQ(var.value, 0.0f);
  // Rise 2 frames + hold 0.5 s + fall 1 frame + hold 0.2 s, plus the set-up steps.
  EXPECT_LT(steps, 20);
  EXPECT_TRUE(EngMiscUpdateBlendVar(&var));
}

TEST(MiscBlend, Throb)
{
  float angle = 0.0f;
  char done = 1;
  EXPECT_NEAR(EngMiscThrobUpdate(&angle, 0.0f, &done), 0.0f, 1e-6);
  EXPECT_EQ(done, 0);
  EXPECT_NEAR(EngMiscThrobUpdate(&angle, ENG_MATH_PI / 2, &done), 1.0f, 1e-6);  // angle pi
  EXPECT_EQ(done, 0);
  EngMiscThrobUpdate(&angle, ENG_MATH_PI / 2, &done);  // reaches 2 pi
  EXPECT_EQ(done, 1);
  angle = 3.9f * ENG_MATH_PI;
  EngMiscThrobUpdate(&angle, 0.3f, &done);  // passes 4 pi and wraps
  EXPECT_EQ(done, 1);
  EXPECT_LT(angle, ENG_MATH_PI);
  EXPECT_EQ(EngMiscThrobUpdate(nullptr, 1.0f, nullptr), 0.0f);
}

// A session draws from the seed given in ZORVIK_RANDOM_SEED (a run repeats its draws); without one, or
// with one that is not a number that fits, from the clock.
TEST(MiscRandom, ASessionTakesTheSeedOfTheEnvironment)
{
  const auto draws = [] {
    std::vector<int> v;
    for (int i = 0; i < 8; ++i)
      v.push_back(EngMiscRand());
    return v;
  };
  setenv("ZORVIK_RANDOM_SEED", "4242", 1);
  EXPECT_EQ(EngMiscSeedRandForSession(), 4242u);
  EXPECT_EQ(EngMiscSessionSeed(), 4242u);
  const std::vector<int> first = draws();
  EngMiscSeedRandForSession();
  EXPECT_EQ(draws(), first);
  EngMiscSeedRand(4242);
  EXPECT_EQ(draws(), first);
  for (const char* bad : {"", "12x", "-", "99999999999"})
  {
    setenv("ZORVIK_RANDOM_SEED", bad, 1);
    const unsigned seed = EngMiscSeedRandForSession();
    EXPECT_EQ(EngMiscSessionSeed(), seed) << bad;
    EngMiscSeedRand(seed);
    const std::vector<int> fromClock = draws();
    EngMiscSeedRand(seed);
    EXPECT_EQ(draws(), fromClock) << bad;
  }
  unsetenv("ZORVIK_RANDOM_SEED");
}

// The show's draws (animations, cameras, sounds, the interface) come from a sequence of their own:
// however many of them a run makes, the match's draws after a seed stay the same; the show's sequence
// repeats with the seed too, and scopes nest.
TEST(MiscRandom, TheShowsDrawsLeaveTheMatchsSequenceAlone)
{
  const auto matchDraws = [](int showDraws) {
    EngMiscSeedRand(77);
    std::vector<int> v;
    for (int i = 0; i < 3 * showDraws + 4; ++i)
    {
      if (i % 3 == 0 && i / 3 < showDraws)
      {
        const EngMiscShowRandScope show;
        EngMiscRandFloat(1.0f, 1);
        {
          const EngMiscShowRandScope nested;
          EngMiscRand();
        }
        EngMiscRandChance(2);
      }
      else
        v.push_back(EngMiscRand());
    }
    v.resize(4);
    return v;
  };
  EXPECT_EQ(matchDraws(0), matchDraws(1));
  EXPECT_EQ(matchDraws(0), matchDraws(50));

  const auto showDraws = [] {
    std::vector<int> v;
    const EngMiscShowRandScope show;
    for (int i = 0; i < 4; ++i)
      v.push_back(EngMiscRand());
    return v;
  };
  EngMiscSeedRand(77);
  const std::vector<int> show = showDraws();
  EngMiscSeedRand(77);
  EXPECT_EQ(showDraws(), show);
  EngMiscSeedRand(77);
  EXPECT_NE(show, matchDraws(0));  // two sequences, not one drawn twice
  // Seeding inside a scope seeds the same two sequences.
  {
    const EngMiscShowRandScope scope;
    EngMiscSeedRand(77);
  }
  EXPECT_EQ(showDraws(), show);
}
