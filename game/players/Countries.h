// Countries.h - the countries a player can come from: the table (English name, two-letter code, flag
// cell), its look-ups, the local country and the flags picture (16 x 16 cells).
//
// A country's number is its row (0..221). Number 223 is the United Kingdom as a whole: no row, a flag
// (cell 223). Look-ups are exact and case-sensitive; "UK" is read as "GB" and "United Kingdom" as
// "England" where noted.
#pragma once

constexpr int COUNTRY_NUM = 222;
constexpr int COUNTRY_UNITED_KINGDOM = 223;  // the flag of the United Kingdom as a whole
constexpr int COUNTRY_FLAG_GRID = 16;        // the flags picture is 16 x 16 cells

int CountryGetNumCountries();
// "??" outside 0..221.
const char* CountryGetCountryCodeFromNum(int number);
// "(Unknown Country)" outside 0..221.
const char* CountryGetCountryNameFromNum(int number);
const char* CountryGetCountryNameFromCode(const char* code);
// "UK" gives 223, or the number of "GB" with ukAsGb; -1 for an unknown or missing code.
int CountryGetCountryNumFromCode(const char* code, bool ukAsGb);
int CountryGetCountryNumFromName(const char* name);
// The local country from the locale's territory (LC_ALL, else LC_MESSAGES, else LANG: "en_GB.UTF-8"
// gives "GB"); -1 when none is known.
int CountryGetLocalCountryPos();
// "??" when unknown.
const char* CountryGetLocalCountryCode();

// The flag cell of a number as left, top, right, bottom in texture units; false for a number without
// a flag (negative, 222, above 223) or a missing rectangle.
bool CountryGetFlagCell(int number, float rect[4]);

// The code chosen on the country screen (two letters), empty until one is chosen.
extern char CountrySelectedCode[3];
