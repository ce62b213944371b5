// CountriesTest.cpp - country look-ups, flag cells and the local country from the locale.
#include "Countries.h"
#include "EngTypes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <lodepng.h>

#include <cstdlib>
#include <set>
#include <vector>
#include <string>

TEST(CountriesTest, LookUpsByCodeNameAndNumber)
{
  EXPECT_EQ(CountryGetNumCountries(), 222);
  EXPECT_STREQ(CountryGetCountryCodeFromNum(0), "AF");
  EXPECT_STREQ(CountryGetCountryNameFromNum(221), "Zimbabwe");
  EXPECT_STREQ(CountryGetCountryCodeFromNum(222), "??");
  EXPECT_STREQ(CountryGetCountryNameFromNum(-1), "(Unknown Country)");
  EXPECT_EQ(CountryGetCountryNumFromCode("UK", false), 223);
  EXPECT_EQ(CountryGetCountryNumFromCode("UK", true), 60);
  EXPECT_STREQ(CountryGetCountryNameFromCode("UK"), "England");
  EXPECT_EQ(CountryGetCountryNumFromCode("gb", true), -1);  // case-sensitive
  EXPECT_EQ(CountryGetCountryNumFromCode("", true), -1);
  EXPECT_EQ(CountryGetCountryNumFromCode(nullptr, true), -1);
  EXPECT_STREQ(CountryGetCountryNameFromCode("XX"), "(Unknown Country)");
  EXPECT_EQ(CountryGetCountryNumFromName("United Kingdom"), 60);
  EXPECT_EQ(CountryGetCountryNumFromName("Wales"), 217);
  EXPECT_EQ(CountryGetCountryNumFromName("wales"), -1);
  // Every code is unique and maps back to its row.
  std::set<std::string> codes;
  for (int i = 0; i < CountryGetNumCountries(); ++i)
  {
    EXPECT_TRUE(codes.insert(CountryGetCountryCodeFromNum(i)).second) << i;
    EXPECT_EQ(CountryGetCountryNumFromCode(CountryGetCountryCodeFromNum(i), false), i);
    EXPECT_EQ(CountryGetCountryNumFromName(CountryGetCountryNameFromNum(i)), i);
  }
}

TEST(CountriesTest, FlagCells)
{
  float r[4], france[4];
  ASSERT_TRUE(CountryGetFlagCell(67, france));
  ASSERT_TRUE(CountryGetFlagCell(142, r));  // New Caledonia flies France's flag
  EXPECT_EQ(std::vector<float>(r, r + 4), std::vector<float>(france, france + 4));
  ASSERT_TRUE(CountryGetFlagCell(223, r));  // the United Kingdom: row 13, column 15
  EXPECT_FLOAT_EQ(r[0], 15 / 16.0f);
  EXPECT_FLOAT_EQ(r[1], 13 / 16.0f);
  EXPECT_FLOAT_EQ(r[2], 1.0f);
  EXPECT_FLOAT_EQ(r[3], 14 / 16.0f);
  for (int n : {-1, 222, 224})
    EXPECT_FALSE(CountryGetFlagCell(n, r)) << n;
  EXPECT_FALSE(CountryGetFlagCell(0, nullptr));
}

TEST(CountriesTest, LocalCountryFromTheLocale)
{
  struct Case
  {
    const char* lcAll;
    const char* lang;
    int expected;
  } cases[] = {
    {"", "de_DE.UTF-8", 71},
    {"", "en_GB", 60},
    {"fr_FR@euro", "de_DE.UTF-8", 67},
    {"", "C", -1},
    {"", "en_XX.UTF-8", -1},
    {"", "en_gb", -1},
    {"", "", -1},
  };
  const char* savedLang = getenv("LANG");
  std::string saved = savedLang ? savedLang : "";
  unsetenv("LC_MESSAGES");
  setenv("TZ", "UTC", 1);  // a time zone of no country: the locale alone decides
  for (const Case& c : cases)
  {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(CountryGetLocalCountryPos(), c.expected) << c.lcAll << " " << c.lang;
  }
  setenv("LANG", "pt_BR.UTF-8", 1);
  EXPECT_STREQ(CountryGetLocalCountryCode(), "BR");

  // A locale without a country ("C.UTF-8", common on Linux): the time zone's country, by the system's
  // zone table; the locale's country goes first.
  if (std::ifstream("/usr/share/zoneinfo/zone.tab"))
  {
    const struct
    {
      const char* lang;
      const char* tz;
      const char* code;
    } zones[] = {
      {"C.UTF-8", "America/Argentina/Buenos_Aires", "AR"},
      {"C.UTF-8", ":Europe/Berlin", "DE"},
      {"C", "Etc/UTC", "??"},
      {"C", "America/Argentina", "??"},
      {"en_GB.UTF-8", "America/Argentina/Buenos_Aires", "GB"},
    };
    for (const auto& z : zones)
    {
      setenv("LANG", z.lang, 1);
      setenv("TZ", z.tz, 1);
      EXPECT_STREQ(CountryGetLocalCountryCode(), z.code) << z.lang << " " << z.tz;
    }
  }
  unsetenv("TZ");
  unsetenv("LC_ALL");
  if (savedLang)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
}

// The generated flags: every flag of the table is in its cell and no two flags look the same at the
// size they are drawn; cell 222 stays empty.
TEST(CountriesTest, FlagsPictureHasOneDistinctFlagPerCell)
{
  for (const char* file : {"/Common/CountryFlags512.png", "/Common/CountryFlags1024.png"})
  {
    std::vector<unsigned char> rgba;
    unsigned w = 0, h = 0;
    ASSERT_EQ(lodepng::decode(rgba, w, h, TestDataDir() + file), 0u) << file;
    ASSERT_EQ(w, h);
    ASSERT_EQ(w % 16, 0u);
    const unsigned cell = w / 16;
    // A coarse 8 x 5 sample of each flag's colours, quantised so anti-aliasing does not matter.
    std::set<std::string> seen;
    for (int f = 0; f < 224; ++f)
    {
      float r[4];
      std::string sample;
      for (int sy = 0; sy < 5; ++sy)
        for (int sx = 0; sx < 8; ++sx)
        {
          unsigned x = (f % 16) * cell + cell * (2 * sx + 1) / 16;
          unsigned y = (f / 16) * cell + cell / 5 + (cell * 3 / 5) * (2 * sy + 1) / 10;
          const unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
          for (int c = 0; c < 4; ++c)
            sample += char(p[c] / 64);
        }
      if (f == 222)
      {
        EXPECT_EQ(sample, std::string(sample.size(), '\0')) << "cell 222 is empty";
        continue;
      }
      if (f < 222)
      {
        ASSERT_TRUE(CountryGetFlagCell(f, r));
      }
      if (f == 142)
        continue;  // New Caledonia is shown with France's cell
      EXPECT_TRUE(seen.insert(sample).second) << file << ": flag " << f << " looks like another";
    }
  }
}

// The flags file by the set-up's resolution, the continue callback, and drawing without the picture.
TEST(CountriesTest, FlagsSetUpAndDrawingWithoutThePicture)
{
  CountrySetup(0, 1, nullptr, nullptr, 10, 5);
  EXPECT_STREQ(CountryGetFlagsFilename(), "Data/Common/CountryFlags512.png");
  float top = 0, bottom = 0;
  CountryGetShifts(&top, &bottom);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 5);
  EXPECT_EQ(CountryGetDestroyAfterContinue(), 1);

  static std::string chosen;
  int marker = 0;
  CountrySetup(1, 0, [](const char* code, void*) { chosen = code; }, &marker, 0, 0);
  EXPECT_STREQ(CountryGetFlagsFilename(), "Data/Common/CountryFlags1024.png");
  void* user = nullptr;
  CountryContinueCallback callback = CountryGetContinueCallback(&user);
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(user, &marker);
  callback("NZ", user);
  EXPECT_EQ(chosen, "NZ");
  CountrySetContinueCallback(nullptr, nullptr);
  EXPECT_EQ(CountryGetContinueCallback(&user), nullptr);

  // Without the picture nothing is drawn, whatever the number.
  CountryDestroyGraphics();
  const _Dimension rect = {10, 10, 30, 20};
  for (int number : {0, 60, 222, 223, -1, 300})
    EXPECT_FALSE(CountryDrawFlag(number, &rect)) << number;
  EXPECT_FALSE(CountryDrawFlag(0, nullptr));
  float w = 0, change = 0, gap = 0;
  CountryGetFlagSize(&w, &change, &gap);
  EXPECT_EQ(change, -4);
  EXPECT_EQ(gap, 5);
  EXPECT_GT(w, 0);
}
