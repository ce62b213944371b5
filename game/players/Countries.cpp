// Countries.cpp - the country table and its look-ups, and the local country.
#include "Countries.h"

#include "EngDebug.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include <unistd.h>

// Translates between country numbers, names and two-letter codes, works out the player's own
// country and finds a country's flag in the flag picture. A country number is a row of one
// constant table, so the look-ups by number are plain indexing and those by name or code are
// linear searches for an exact match. A failed search gives -1, which the functions taking a
// number accept and answer with a placeholder or false. The local country comes from the locale
// variables first and from the system's time zone after that, and ends as a row of the same table.
char CountrySelectedCode[3] = {};

namespace
{
struct CountryRow
{
  // Also the search key of CountryGetCountryNumFromName, so changing a spelling here changes which
  // names are found.
  const char* name;
  // Two characters, matched with their case. England holds "GB", while Northern Ireland, Scotland
  // and Wales have "G2", "G3" and "G4", which are not ISO country codes.
  const char* code;
};
// Row = country number = flag cell, except New Caledonia, which flies the flag of France.
constexpr CountryRow countries[COUNTRY_NUM] = {
  {"Afghanistan", "AF"},
  {"Albania", "AL"},
  {"Algeria", "DZ"},
  {"American Samoa", "AS"},
  {"Andorra", "AD"},
  {"Angola", "AO"},
  {"Anguilla", "AI"},
  {"Antarctica", "AQ"},
  {"Antigua & Barbuda", "AG"},
  {"Argentina", "AR"},
  {"Armenia", "AM"},
  {"Aruba", "AW"},
  {"Australia", "AU"},
  {"Austria", "AT"},
  {"Azerbaijan", "AZ"},
  {"Bahamas", "BS"},
  {"Bahrain", "BH"},
  {"Bangladesh", "BD"},
  {"Barbados", "BB"},
  {"Belarus", "BY"},
  {"Belgium", "BE"},
  {"Belize", "BZ"},
  {"Benin", "BJ"},
  {"Bermuda", "BM"},
  {"Bhutan", "BT"},
  {"Bolivia", "BO"},
  {"Bosnia & Herzegovina", "BA"},
  {"Botswana", "BW"},
  {"Brazil", "BR"},
  {"Brunei", "BN"},
  {"Bulgaria", "BG"},
  {"Burkina Faso", "BF"},
  {"Burundi", "BI"},
  {"Cambodia", "KH"},
  {"Cameroon", "CM"},
  {"Canada", "CA"},
  {"Cape Verde", "CV"},
  {"Cayman Islands", "KY"},
  {"Central African Republic", "CF"},
  {"Chad", "TD"},
  {"Chile", "CL"},
  {"China", "CN"},
  {"Colombia", "CO"},
  {"Comoros", "KM"},
  {"Congo", "CG"},
  {"Congo, The Democratic Republic of The", "CD"},
  {"Cook Islands", "CK"},
  {"Costa Rica", "CR"},
  {"Cote d'Ivoire", "CI"},
  {"Croatia", "HR"},
  {"Cuba", "CU"},
  {"Cyprus", "CY"},
  {"Czech Republic", "CZ"},
  {"Denmark", "DK"},
  {"Djibouti", "DJ"},
  {"Dominica", "DM"},
  {"Dominican Republic", "DO"},
  {"Ecuador", "EC"},
  {"Egypt", "EG"},
  {"El Salvador", "SV"},
  {"England", "GB"},
  {"Equatorial Guinea", "GQ"},
  {"Eritrea", "ER"},
  {"Estonia", "EE"},
  {"Ethiopia", "ET"},
  {"Fiji", "FJ"},
  {"Finland", "FI"},
  {"France", "FR"},
  {"Gabon", "GA"},
  {"Gambia", "GM"},
  {"Georgia", "GE"},
  {"Germany", "DE"},
  {"Ghana", "GH"},
  {"Gibraltar", "GI"},
  {"Greece", "GR"},
  {"Greenland", "GL"},
  {"Grenada", "GD"},
  {"Guadeloupe", "GP"},
  {"Guam", "GU"},
  {"Guatemala", "GT"},
  {"Guinea", "GN"},
  {"Guinea-Bissau", "GW"},
  {"Guyana", "GY"},
  {"Haiti", "HT"},
  {"Honduras", "HN"},
  {"Hong Kong", "HK"},
  {"Hungary", "HU"},
  {"Iceland", "IS"},
  {"India", "IN"},
  {"Indonesia", "ID"},
  {"Iran", "IR"},
  {"Iraq", "IQ"},
  {"Ireland", "IE"},
  {"Isle of Man", "IM"},
  {"Israel", "IL"},
  {"Italy", "IT"},
  {"Jamaica", "JM"},
  {"Japan", "JP"},
  {"Jordan", "JO"},
  {"Kazakhstan", "KZ"},
  {"Kenya", "KE"},
  {"Kiribati", "KI"},
  {"Korea, Democratic People's Republic of", "KP"},
  {"Korea, Republic of", "KR"},
  {"Kuwait", "KW"},
  {"Kyrgyzstan", "KG"},
  {"Laos", "LA"},
  {"Latvia", "LV"},
  {"Lebanon", "LB"},
  {"Lesotho", "LS"},
  {"Liberia", "LR"},
  {"Libya", "LY"},
  {"Liechtenstein", "LI"},
  {"Lithuania", "LT"},
  {"Luxembourg", "LU"},
  {"Macao", "MO"},
  {"Macedonia", "MK"},
  {"Madagascar", "MG"},
  {"Malawi", "MW"},
  {"Malaysia", "MY"},
  {"Maldives", "MV"},
  {"Mali", "ML"},
  {"Malta", "MT"},
  {"Marshall Islands", "MH"},
  {"Martinique", "MQ"},
  {"Mauritania", "MR"},
  {"Mauritius", "MU"},
  {"Mexico", "MX"},
  {"Micronesia", "FM"},
  {"Moldova", "MD"},
  {"Monaco", "MC"},
  {"Mongolia", "MN"},
  {"Montenegro", "ME"},
  {"Montserrat", "MS"},
  {"Morocco", "MA"},
  {"Mozambique", "MZ"},
  {"Myanmar", "MM"},
  {"Namibia", "NA"},
  {"Nauru", "NR"},
  {"Nepal", "NP"},
  {"Netherlands", "NL"},
  {"Netherlands Antilles", "AN"},
  {"New Caledonia", "NC"},
  {"New Zealand", "NZ"},
  {"Nicaragua", "NI"},
  {"Niger", "NE"},
  {"Nigeria", "NG"},
  {"Northern Ireland", "G2"},
  {"Norway", "NO"},
  {"Oman", "OM"},
  {"Pakistan", "PK"},
  {"Palau", "PW"},
  {"Palestineian Territory, Occupied", "PS"},
  {"Panama", "PA"},
  {"Papua New Guinea", "PG"},
  {"Paraguay", "PY"},
  {"Peru", "PE"},
  {"Philippines", "PH"},
  {"Poland", "PL"},
  {"Portugal", "PT"},
  {"Puerto Rico", "PR"},
  {"Qatar", "QA"},
  {"Reunion", "RE"},
  {"Romania", "RO"},
  {"Russian Federation", "RU"},
  {"Rwanda", "RW"},
  {"St Kitts & Nevis", "KN"},
  {"St Lucia", "LC"},
  {"St Vincent & The Grenadines", "VC"},
  {"Samoa", "WS"},
  {"San Marino", "SM"},
  {"Sao Tome & Principe", "ST"},
  {"Saudi Arabia", "SA"},
  {"Scotland", "G3"},
  {"Senegal", "SN"},
  {"Serbia", "RS"},
  {"Seychelles", "SC"},
  {"Sierra Leone", "SL"},
  {"Singapore", "SG"},
  {"Slovakia", "SK"},
  {"Slovenia", "SI"},
  {"Solomon Islands", "SB"},
  {"Somalia", "SO"},
  {"South Africa", "ZA"},
  {"Spain", "ES"},
  {"Sri Lanka", "LK"},
  {"Sudan", "SD"},
  {"Suriname", "SR"},
  {"Swaziland", "SZ"},
  {"Sweden", "SE"},
  {"Switzerland", "CH"},
  {"Syria", "SY"},
  {"Taiwan", "TW"},
  {"Tajikistan", "TJ"},
  {"Tanzania", "TZ"},
  {"Thailand", "TH"},
  {"Timor-Leste", "TL"},
  {"Togo", "TG"},
  {"Tonga", "TO"},
  {"Trinidad & Tobago", "TT"},
  {"Tunisia", "TN"},
  {"Turkey", "TR"},
  {"Turkmenistan", "TM"},
  {"Turks & Caicos Islands", "TC"},
  {"Tuvalu", "TV"},
  {"Uganda", "UG"},
  {"Ukraine", "UA"},
  {"United Arab Emirates", "AE"},
  {"United States", "US"},
  {"Uruguay", "UY"},
  {"Uzbekistan", "UZ"},
  {"Vanuatu", "VU"},
  {"Vatican City", "VA"},
  {"Venezuela", "VE"},
  {"Viet Nam", "VN"},
  {"Virgin Islands, British", "VG"},
  {"Virgin Islands, U.S.", "VI"},
  {"Wales", "G4"},
  {"Western Sahara", "EH"},
  {"Yemen", "YE"},
  {"Zambia", "ZM"},
  {"Zimbabwe", "ZW"},
};
// Row numbers in the table above, counted from 0. A row inserted or removed before one of them
// shifts it, and the constant must follow.
constexpr int NEW_CALEDONIA = 142, FRANCE = 67, ENGLAND = 60;
constexpr const char* UNKNOWN_COUNTRY = "(Unknown Country)";

// The United Kingdom's number is accepted besides the table rows, so it has a flag although it has
// no row of its own. Other numbers outside the table give -1.
int FlagCellOf(int number)
{
  if (number == NEW_CALEDONIA)
    return FRANCE;
  if ((number >= 0 && number < COUNTRY_NUM) || number == COUNTRY_UNITED_KINGDOM)
    return number;
  return -1;
}
}  // namespace

int CountryGetNumCountries() { return COUNTRY_NUM; }

const char* CountryGetCountryCodeFromNum(int number)
{
  // The range test also catches -1, so the result of a failed look-up can be passed straight in.
  return number >= 0 && number < COUNTRY_NUM ? countries[number].code : "??";
}

const char* CountryGetCountryNameFromNum(int number)
{
  return number >= 0 && number < COUNTRY_NUM ? countries[number].name : UNKNOWN_COUNTRY;
}

// "UK" is not in the table and is answered before the search: as England's row, which holds "GB",
// or as the separate United Kingdom number. The flag only affects "UK"; "GB" finds England either
// way.
int CountryGetCountryNumFromCode(const char* code, bool ukAsGb)
{
  if (!code || !*code)
  {
    DebugError(ENG_FN, "Bad parameters.");
    return -1;
  }
  if (strcmp(code, "UK") == 0)
    return ukAsGb ? ENGLAND : COUNTRY_UNITED_KINGDOM;
  for (int i = 0; i < COUNTRY_NUM; ++i)
    if (strcmp(countries[i].code, code) == 0)
      return i;
  DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Code [%s] not found.", code);
  return -1;
}

const char* CountryGetCountryNameFromCode(const char* code)
{
  if (!code || !*code)
  {
    DebugError(ENG_FN, "Bad parameters.");
    return UNKNOWN_COUNTRY;
  }
  // Passing true turns "UK" into a real row, so its name comes out as "England". An unknown code
  // becomes -1 and so the unknown-country text.
  return CountryGetCountryNameFromNum(CountryGetCountryNumFromCode(code, true));
}

int CountryGetCountryNumFromName(const char* name)
{
  if (!name || !*name)
  {
    DebugError(ENG_FN, "Bad parameters.");
    return -1;
  }
  // The table has no row of this name, so it is mapped to England, as "UK" is when ukAsGb is true.
  if (strcmp(name, "United Kingdom") == 0)
    return ENGLAND;
  for (int i = 0; i < COUNTRY_NUM; ++i)
    if (strcmp(countries[i].name, name) == 0)
      return i;
  DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Name [%s] not found.", name);
  return -1;
}

namespace
{
// The bare table search, without the "UK" case and without a debug note. The local-country search
// uses it because a miss there only means trying the next source.
int PosOfCode(const char* code)
{
  for (int i = 0; i < COUNTRY_NUM; ++i)
    if (strcmp(countries[i].code, code) == 0)
      return i;
  return -1;
}

// The machine's time zone ("America/Argentina/Buenos_Aires"): TZ when it names one, else the zone
// /etc/localtime links to, else /etc/timezone. Empty when none is known.
std::string LocalTimeZone()
{
  // A leading colon is a permitted form of TZ and is dropped: ":Europe/Paris" gives
  // "Europe/Paris". A value that is set wins even when it names no place, such as "UTC".
  if (const char* tz = getenv("TZ"); tz && *tz)
    return std::string(tz[0] == ':' ? tz + 1 : tz);
  char link[512];
  // readlink does not terminate the text, so one byte is kept back for the zero written below. It
  // returns -1 when the path is no link, and the search goes on to /etc/timezone.
  const ssize_t n = readlink("/etc/localtime", link, sizeof link - 1);
  if (n > 0)
  {
    link[n] = 0;
    // Keeps what follows the zone directory: "/usr/share/zoneinfo/Europe/Paris" gives
    // "Europe/Paris".
    if (const char* at = strstr(link, "zoneinfo/"))
      return at + strlen("zoneinfo/");
  }
  std::ifstream file("/etc/timezone");
  std::string zone;
  // If the file cannot be opened this reads nothing and zone stays empty, which PosOfTimeZone
  // answers with -1.
  std::getline(file, zone);
  return zone;
}

// The country of a time zone by the system's zone tables (a zone of one country in zone.tab; the first
// of its countries in zone1970.tab); -1 when the zone is not a country's ("Etc/UTC") or no table is there.
int PosOfTimeZone(const std::string& zone)
{
  // Names without a slash, such as "UTC", are turned away before any file is read. "Etc/UTC" gets
  // past this test and fails by matching no line.
  if (zone.empty() || zone.find('/') == std::string::npos)
    return -1;
  for (const char* table : {"/usr/share/zoneinfo/zone.tab", "/usr/share/zoneinfo/zone1970.tab"})
  {
    std::ifstream file(table);
    for (std::string line; std::getline(file, line);)
    {
      // code(s) <tab> coordinates <tab> zone [<tab> comment]
      if (line.empty() || line[0] == '#')
        continue;
      // The zone is the third field, so it starts after the second tab. When the first tab is
      // missing, tab2 becomes npos as well and one test covers both cases.
      const size_t tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
      if (tab2 == std::string::npos || line.compare(tab2 + 1, zone.size(), zone) != 0)
        continue;
      // The comparison above only shows that the field begins with the zone. It must also end
      // there, at the end of the line or at the tab before a comment, or a longer zone name would
      // match.
      const size_t end = tab2 + 1 + zone.size();
      if (end != line.size() && line[end] != '\t')
        continue;
      // Takes the first code even where the field holds several separated by commas. If the table
      // has no such country, the search continues with the later lines and then the second file.
      const std::string code = line.substr(0, 2);
      const int pos = PosOfCode(code.c_str());
      if (pos >= 0)
        return pos;
    }
  }
  return -1;
}
}  // namespace

// Returns a table row or -1. The territory in the locale is tried first and the time zone only if
// that gives no known country.
int CountryGetLocalCountryPos()
{
  // The first locale variable that is set decides, as for the C library ("C" and "POSIX" name none).
  const char* locale = nullptr;
  // An empty variable counts as not set. The search stops at the first filled one, so LC_ALL=C
  // hides LANG=de_DE.UTF-8 and leaves the decision to the time zone.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = getenv(var); v && *v)
    {
      locale = v;
      break;
    }
  // language[_TERRITORY][.codeset][@modifier]
  if (const char* us = locale ? strchr(locale, '_') : nullptr)
  {
    // The second letter is read only if the first is not the terminator, so a locale ending in "_"
    // is not read past its end.
    char code[3] = {us[1], us[1] ? us[2] : char(0), 0};
    // Points just behind the letters taken. Using the length of code instead of 2 keeps it inside
    // the string when the territory is too short.
    const char* end = us + 1 + strlen(code);
    // "pt_BR.UTF-8" gives "BR" followed by a dot and is accepted. "es_419" gives "41" followed by
    // "9" and is rejected, as its territory is longer than two characters.
    bool whole = strlen(code) == 2 && (*end == 0 || *end == '.' || *end == '@');
    if (whole && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z')
    {
      if (const int pos = PosOfCode(code); pos >= 0)
        return pos;
    }
  }
  // A locale that names no country ("C.UTF-8" is common): the time zone often does.
  if (const int pos = PosOfTimeZone(LocalTimeZone()); pos >= 0)
    return pos;
  DebugNoteFn(DEBUG_MSG_NOTE, ENG_FN, "Could not get local country pos");
  return -1;
}

const char* CountryGetLocalCountryCode() { return CountryGetCountryCodeFromNum(CountryGetLocalCountryPos()); }

// Fills rect with left, top, right and bottom as fractions of the whole flag picture. On false
// rect is left untouched.
bool CountryGetFlagCell(int number, float rect[4])
{
  int cell = FlagCellOf(number);
  if (!rect || cell < 0)
    return false;
  // Cells are numbered along each row from the top left. New Caledonia's 142 has already become 67
  // here, so it gets the same rectangle as France.
  int row = cell / COUNTRY_FLAG_GRID, column = cell % COUNTRY_FLAG_GRID;
  // The grid is square, so a cell number of its side squared or more would lie below the picture.
  if (row >= COUNTRY_FLAG_GRID)
    return false;
  const float size = 1.0f / COUNTRY_FLAG_GRID;
  rect[0] = column * size;
  rect[1] = row * size;
  rect[2] = rect[0] + size;
  rect[3] = rect[1] + size;
  return true;
}
