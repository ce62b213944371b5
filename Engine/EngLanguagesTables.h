// EngLanguagesTables.h - the language system's records and module state, shared by EngLanguages.cpp
// and the translation check (EngTranslationCheck.cpp) only.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One token with its sub-texts (numbered from 0). Held by pointer so that the texts handed out keep
// their address while the table grows.
struct EngLangTextC
{
  std::string token;
  std::vector<std::string> subTexts;
};

typedef std::vector<std::unique_ptr<EngLangTextC>> EngLangTable;

struct EngLangInfoC
{
  std::string englishName;   // the file name without ".txt"
  std::string ownName;       // "Language=" (at most 63 characters)
  std::string displayName;   // display copy of the English name
  std::string flagCountry;   // "FlagCountryCode=" (at most 2 characters)
};

struct EngLangState
{
  char setupState = 0;                // 0 not set up; 1 languages found; 2 texts loaded
  std::vector<EngLangInfoC> languages;
  int current = -1;
  int english = 0;                    // the language whose file is "English.txt" (0 when none)
  char currentIsEnglish = 0;
  std::vector<std::string> textsPaths;
  EngLangTable tables[2];             // 0: current language (+ English copies); 1: English for the fallback
  int tableInUse = 0;
};

EngLangState& EngLangGetState();
EngLangTable& EngLangTableInUse();

// Loads (or with headerOnly only names) language number from every texts folder into the table in use.
char EngLangParseLanguage(int number, char headerOnly);
char EngLangParseLanguageFile(const char* path, int number, char headerOnly);
void EngLangClearTexts(EngLangTable* table);
// Whether a language is the English one by its names.
bool EngLangIsEnglish(const EngLangInfoC& info);

