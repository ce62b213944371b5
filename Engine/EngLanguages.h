// EngLanguages.h - language files and the texts of the interface.
//
// Every text the interface shows is a token looked up here in the current language; a token the
// translation lacks takes the English text (loaded on demand and copied into the current table on
// first use, with one note in the log). Texts may have several sub-texts and the placeholders %1, %2
// and %3 that the string builders fill in.
//
// Files: one per language and per texts folder, "<folder>/<English name>.txt", lines "KEY=Text#Text2"
// (see EngLanguages.cpp for the format). Languages are the *.txt files of the first folder, in sorted
// order; the English language is the file "English.txt" wherever it sorts. Start-up:
// EngLanguagesInit("Data/Texts", name, 0), EngLanguagesInitAddCommonTextsPath(),
// EngLanguagesInitFinished(). Main thread only. Texts handed out stay valid until the language
// changes or EngLanguagesExit.
#pragma once

// ---- Start-up and shut-down ----------------------------------------------------------------------
// Finds the languages in directory (null: English only, without texts), makes defaultLanguage
// (compared without case; English when null or not found) current and reads every language's own name
// and flag country code. With englishOnly only "English.txt" counts.
char EngLanguagesInit(const char* directory, const char* defaultLanguage, char englishOnly);
// Registers a further texts folder; only between EngLanguagesInit and EngLanguagesInitFinished.
char EngLanguagesInitAddExtraTextsPath(const char* folder);
// Registers "Data\Common\CommonTexts".
char EngLanguagesInitAddCommonTextsPath();
char EngLanguagesAddTextsPath(const char* folder);
// Loads the current language's texts (and checks a translation against English in the log).
char EngLanguagesInitFinished();
void EngLanguagesExit();

// ---- Languages -------------------------------------------------------------------------------------
int EngLanguagesGetNumLanguages();
// At least one language.
char EngLanguagesIsSetup();
int EngLanguagesGetCurrentLanguageNumber();
// The number of the English language (the file "English.txt"; 0 when there is none).
int EngLanguagesGetEnglishLanguageNumber();
// Loads that language's texts; true at once for the current one.
char EngLanguagesSetCurrentLanguage(int number);
char EngLanguagesSetCurrentLanguage(const char* englishName);
// Empty texts for a number out of range or without a current language.
const char* EngLanguagesGetCurrentLanguageName();
const char* EngLanguagesGetCurrentLanguageEnglishName();
const char* EngLanguagesGetCurrentLanguageFlagCountryCode();
const char* EngLanguagesGetLanguageName(int number);
const char* EngLanguagesGetLanguageFlagCountryCode(int number);
// Sets and returns whether the current language is English.
char EngLangCheckIfCurrentLangEnglish();
// Puts "English" into a 64-character name buffer unless keepIfSet and it holds a name already.
char EngLanguagesSetLangNameStringToEnglish(char* name, char keepIfSet, char noteIfEmpty);

// ---- Texts -----------------------------------------------------------------------------------------
// The token's number, or -1; with fallback a token missing from a translation is taken from English.
int EngLanguagesGetTokenNumForToken(const char* token, int subText, char fallback);
int EngLanguagesGetTokenNumForToken(const char* token, char fallback);
int EngLanguagesGetTokenNumAndNumSubTextsForToken(const char* token, int* numSubTexts);
const char* EngLanguagesGetTokenName(int tokenNum);
// The text (with the English fallback); an empty text and a log line when missing.
const char* EngLanguagesGetString(const char* token, int subText);
const char* EngLanguagesGetString(const char* token);
const char* EngLanguagesGetString(int tokenNum, int subText);
const char* EngLanguagesGetString(int tokenNum);
// The text when the token exists in the current table (no fallback, no log line), else def.
const char* EngLanguagesGetStringOrDefault(const char* token, const char* def);
const char* EngLanguagesGetStringOrDefault(const char* token, int subText, const char* def);
// False when no language is set up; no fallback.
char EngLangTokenExists(const char* token);
char EngLangTokenExists(const char* token, int subText);
// The token's first text with the first %1, %2, %3 replaced by the arguments (each once; null
// arguments leave their placeholder). A new block (free with EngFree); null on failure.
char* EngLanguagesAllocAndSetStringFromTokenWith3Args(const char* token, const char* first, const char* second,
                                                      const char* third);
char* EngLanguagesAllocAndSetStringFromTokenWithArg(const char* token, const char* first);
// The same into output (outputSize bytes); false when the text may not fit.
char EngLanguagesSetStringFromTokenWith2Args(const char* token, const char* first, const char* second, char* output,
                                             int outputSize);
char EngLanguagesSetStringFromTokenWithArg(const char* token, const char* first, char* output, int outputSize);
