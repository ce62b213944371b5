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
// gives "GB"), else from the time zone (TZ, else the zone of /etc/localtime: "America/Argentina/Cordoba"
// gives "AR" by the system's zone table); -1 when none is known.
int CountryGetLocalCountryPos();
// "??" when unknown.
const char* CountryGetLocalCountryCode();

// The flag cell of a number as left, top, right, bottom in texture units; false for a number without
// a flag (negative, 222, above 223) or a missing rectangle.
bool CountryGetFlagCell(int number, float rect[4]);

// The code chosen on the country screen (two letters), empty until one is chosen.
extern char CountrySelectedCode[3];

// =====================================================================================================
// The flags picture and drawing flags (CountriesFlags.cpp)
// =====================================================================================================
class EngTexture;
struct _Dimension;

// Called with the chosen code and the user data when the country screen continues.
typedef void (*CountryContinueCallback)(const char* code, void* user);

// Once at start-up: the flags file (0 the 512 file, else the 1024 one), whether the country screen
// releases the flags picture when it continues, its continue callback and its vertical shifts.
void CountrySetup(char resolution, char destroyAfterContinue, CountryContinueCallback callback, void* user,
                  float topShift, float bottomShift);
// None (null) makes the country screen go back to the screen that opened it.
void CountrySetContinueCallback(CountryContinueCallback callback, void* user);
CountryContinueCallback CountryGetContinueCallback(void** user);
char CountryGetDestroyAfterContinue();
void CountryGetShifts(float* top, float* bottom);
// "Data/Common/CountryFlags1024.png" or "...512.png" ("Not setup." and the 512 file before CountrySetup).
const char* CountryGetFlagsFilename();
// Loads the flags picture (true when it already is); false without the file.
bool CountryCreateGraphics();
void CountryDestroyGraphics();
EngTexture* CountryGetFlagsTexture();
// Draws number's flag in the rectangle (640 x 480 units); nothing without the picture or a flag.
bool CountryDrawFlag(int number, const _Dimension* rect);
// The same with the colour 1, 1, 1, alpha, which stays set until CountryResetFlagColour.
bool CountryDrawFlagWithAlpha(int number, const _Dimension* rect, float alpha);
void CountryResetFlagColour();
// Flag width (25 x the screen width factor), height change (-4) and gap (5).
void CountryGetFlagSize(float* width, float* heightChange, float* gap);
// Just right of the rectangle / inside the right end of a button.
void CountryDrawFlagRightOfRect(int number, const _Dimension* rect);
void CountryDrawFlagOnRightSideOfButton(int number, const _Dimension* rect, float rightMargin);
