// CountriesTest.cpp - country look-ups, flag cells and the local country from the locale.
#include "Countries.h"

#include <gtest/gtest.h>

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
  for (const Case& c : cases)
  {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(CountryGetLocalCountryPos(), c.expected) << c.lcAll << " " << c.lang;
  }
  setenv("LANG", "pt_BR.UTF-8", 1);
  EXPECT_STREQ(CountryGetLocalCountryCode(), "BR");
  unsetenv("LC_ALL");
  if (savedLang)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
}
