// EngLanguages.cpp - language files, the token tables and the text lookups.
//
// The file format, one line at a time (every other line is skipped without a message):
//   - 1 to 4095 characters, not beginning with ";" (comment) or "[" (section header);
//   - the first "=" at position 1..63: the key is the text before it without blanks at its end;
//   - the value follows the "=" and its blanks; it is split into sub-texts at every single "#";
//     in each sub-text "\n" becomes a line feed and the first "##" becomes "#";
//   - "Language=" and "FlagCountryCode=" name the language (and stay ordinary tokens too).
// Files with a byte-order mark are read in their encoding; translations without one may be UTF-8,
// which is turned into the engine's narrow text line by line (NarrowLine).
//
// Index
//   1. State and small helpers
//   2. Parsing
//   3. Start-up and shut-down
//   4. Languages
//   5. Lookups
//   6. String builders
#include "EngLanguages.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngDirList.h"
#include "EngFile.h"
#include "EngLanguagesTables.h"
#include "EngMemory.h"
#include "EngTextFile.h"
#include "EngTranslationCheck.h"

#include <cstring>
#include <strings.h>

// ================================================================================================
// 1. State and small helpers
// ================================================================================================

namespace
{
constexpr int kMaxLineLength = 4095;
constexpr int kMaxKeyLength = 63;
constexpr int kMaxOwnNameLength = 63;
constexpr int kFlagCodeLength = 2;
constexpr const char* kEnglish = "English";
constexpr const char* kCommonTextsPath = "Data\\Common\\CommonTexts";

// The one state behind these functions. setupState is 0 before start-up, 1 after EngLanguagesInit,
// when text folders may still be added, and 2 after EngLanguagesInitFinished, when texts may be
// parsed. tables[0] holds the texts of the current language, tables[1] the English ones, filled on
// first need.
EngLangState g_lang;

// Also false for -1, the value that current has while no language is chosen.
bool ValidLanguage(int number) { return number >= 0 && number < int(g_lang.languages.size()); }

// Language files: "*.txt" names of 5 to 59 characters.
char LanguageFileFilter(int, const char* name, const char*, void*)
{
  // Five characters is the shortest name with something before ".txt", and checking the length
  // first keeps name + len - 4 inside the string. The suffix is compared case-sensitively, so
  // "German.TXT" is not listed.
  size_t len = strlen(name);
  return len >= 5 && len <= 59 && strcmp(name + len - 4, ".txt") == 0;
}

std::string TrimHeaderValue(std::string value, size_t maxLength)
{
  // The cut comes before the trimming, so blanks that the cut leaves at the end go too.
  if (value.size() > maxLength)
    value.resize(maxLength);
  while (!value.empty() && strchr("\r\n \t", value.back()))
    value.pop_back();
  return value;
}

// Where the first "=" of a line stands when the line is one to take; -1 otherwise.
int TakenLineEquals(const std::string& line)
{
  if (line.empty() || int(line.size()) > kMaxLineLength || line[0] == ';' || line[0] == '[')
    return -1;
  // Position 0 would mean an empty key. With the limit of 63, an "=" at index 63 is taken and one
  // at 64 is not. Only the first "=" counts, so the value may contain more of them.
  size_t eq = line.find('=');
  if (eq == std::string::npos || eq < 1 || eq > size_t(kMaxKeyLength))
    return -1;
  return int(eq);
}

// Turns one piece of a value into its final text: the six characters A\n##B become A, a line feed,
// "#" and B. A backslash before anything but "n", or at the very end, stays as it is.
std::string SubTextFromRaw(const std::string& raw)
{
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i)
  {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n')
    {
      out += '\n';
      ++i;
    }
    else
      out += raw[i];
  }
  size_t pair = out.find("##");
  if (pair != std::string::npos)
    out.erase(pair, 1);
  return out;
}

// Splits at every "#" that has no "#" on either side.
std::vector<std::string> SplitSubTexts(const std::string& value)
{
  // "One#Two##3#Four" gives "One", "Two#3" and "Four": the marks at 7 and 8 touch each other and
  // are passed over, those at 3 and 10 split. An empty value still gives one empty part, so
  // sub-text 0 exists for each parsed token.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i)
  {
    if (value[i] != '#' || (i > 0 && value[i - 1] == '#') || (i + 1 < value.size() && value[i + 1] == '#'))
      continue;
    // The piece is cut from the raw value and unescaped afterwards. Turning "##" into "#" before
    // splitting would create a single mark that then splits the text.
    parts.push_back(SubTextFromRaw(value.substr(start, i - start)));
    start = i + 1;
  }
  parts.push_back(SubTextFromRaw(value.substr(start)));
  return parts;
}

// eq must be the position TakenLineEquals returned for this same line. "Greet  =  Hello#Bye" with
// eq 7 gives the token "Greet" and the sub-texts "Hello" and "Bye". Only spaces are dropped around
// the "="; tabs, and blanks at the end of the value, are kept.
std::unique_ptr<EngLangTextC> ParseTextLine(const std::string& line, int eq)
{
  auto text = std::make_unique<EngLangTextC>();
  text->token = line.substr(0, size_t(eq));
  while (!text->token.empty() && text->token.back() == ' ')
    text->token.pop_back();
  size_t valueStart = size_t(eq) + 1;
  while (valueStart < line.size() && line[valueStart] == ' ')
    ++valueStart;
  text->subTexts = SplitSubTexts(line.substr(valueStart));
  return text;
}

// A line of a translation as narrow text: a well-formed UTF-8 line with non-ASCII characters is
// converted (characters without a narrow form become "?"); any other line is narrow text already.
std::string NarrowLine(const std::string& line)
{
  if (!EngCharsetIsNonAsciiUtf8(line))
    return line;
  return EngCharsetUtf8ToCp1252(line);
}

// A linear, case-sensitive search in which the first match wins. Since folders are parsed in the
// order they were added, a token from an earlier folder hides the same token from a later one. The
// token must not be null.
int FindToken(const EngLangTable& table, const char* token)
{
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i]->token == token)
      return int(i);
  return -1;
}

// The fallback gives the current table its own copy, so clearing either table leaves the other's
// entries alone.
std::unique_ptr<EngLangTextC> CopyText(const EngLangTextC& text) { return std::make_unique<EngLangTextC>(text); }
}  // namespace

EngLangState& EngLangGetState() { return g_lang; }
// The parser and the lookups reach the texts through this function, which lets EnsureEnglishTexts
// fill table 1 with the ordinary parser by changing tableInUse for a moment.
EngLangTable& EngLangTableInUse() { return g_lang.tables[g_lang.tableInUse]; }

// Both names must match: englishName comes from the file name and ownName from the "Language="
// line, so an English.txt that names itself otherwise does not count as English here.
bool EngLangIsEnglish(const EngLangInfoC& info) { return info.englishName == kEnglish && info.ownName == kEnglish; }

void EngLangClearTexts(EngLangTable* table)
{
  if (table)
    table->clear();
}

// ================================================================================================
// 2. Parsing
// ================================================================================================

char EngLangParseLanguageFile(const char* path, int number, char headerOnly)
{
  // Does one of two jobs: with headerOnly it fills the names in the language's entry and stops
  // early; without it, it appends the file's tokens to the table in use. The number is used as an
  // index unchecked, so the caller must have validated it.
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_DETECT, 0) != 0)
  {
    DebugError(ENG_FN, "Could not open file <%s>", path);
    return 0;
  }
  EngLangInfoC& info = g_lang.languages[size_t(number)];
  // Translations may be written in UTF-8 without a byte-order mark; English is plain narrow text.
  const bool convert = info.englishName != kEnglish;
  std::string line;
  int usedDefault = 0;
  if (headerOnly)
  {
    // Both entries are needed for success. One that was found stays stored even when the other is
    // missing and 0 is returned.
    bool haveName = false, haveCode = false;
    while (file.ReadLine(&usedDefault, &line) == 0)
    {
      if (TakenLineEquals(line) < 0)
        continue;
      // Here the "=" must follow the key directly: "Language =X" is not recognised as the header,
      // though the full parse takes it as a token "Language".
      if (line.compare(0, 9, "Language=") == 0)
      {
        // Converting before cutting makes the 63 count narrow characters, so the cut cannot fall
        // inside a multi-byte UTF-8 sequence.
        info.ownName = TrimHeaderValue(NarrowLine(line.substr(9)), kMaxOwnNameLength);
        haveName = true;
      }
      else if (line.compare(0, 16, "FlagCountryCode=") == 0)
      {
        info.flagCountry = TrimHeaderValue(line.substr(16), kFlagCodeLength);
        haveCode = true;
      }
      if (haveName && haveCode)
        return 1;
    }
    if (!haveName)
      DebugError(ENG_FN, "Could not get language name.");
    if (!haveCode)
      DebugError(ENG_FN, "No FlagCountryCode entry.");
    return 0;
  }
  EngLangTable& table = EngLangTableInUse();
  // Lines are appended and the table is not cleared here, so the files of several folders add up
  // in one table. A file without a single usable line still counts as success.
  while (file.ReadLine(&usedDefault, &line) == 0)
  {
    if (convert)
    {
      if (line.empty())
        continue;
      // Conversion comes before TakenLineEquals so that the line and key limits count narrow
      // characters: a key of 40 two-byte letters is 80 bytes in the file but passes as 40.
      line = NarrowLine(line);
    }
    int eq = TakenLineEquals(line);
    if (eq >= 0)
      table.push_back(ParseTextLine(line, eq));
  }
  return 1;
}

char EngLangParseLanguage(int number, char headerOnly)
{
  // The header pass is let through in any state because EngLanguagesInit runs it while setupState
  // is still 0. Texts must wait for state 2, when the list of folders is complete.
  if ((!headerOnly && g_lang.setupState != 2) || g_lang.textsPaths.empty())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (!ValidLanguage(number))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  // Cleared once before the loop, not per file, so that the folders' texts accumulate. The header
  // pass clears the table as well.
  EngLangClearTexts(&EngLangTableInUse());
  const std::string name = g_lang.languages[size_t(number)].englishName;
  for (const std::string& folder : g_lang.textsPaths)
  {
    if (folder.empty() || name.empty())
      continue;
    std::string path = folder + "/" + name + ".txt";
    // A folder without a readable file for this language ends the parse with 0. Texts already
    // taken from earlier folders stay in the table, and later folders are not read.
    if (!EngLangParseLanguageFile(path.c_str(), number, headerOnly))
      return 0;
    if (headerOnly)
      break;  // names and codes come from the first folder
  }
  return 1;
}

// ================================================================================================
// 3. Start-up and shut-down
// ================================================================================================

char EngLanguagesInit(const char* directory, const char* defaultLanguage, char englishOnly)
{
  // A second start is logged and then carried out from scratch: the old languages and texts are
  // dropped first.
  if (g_lang.setupState != 0)
  {
    DebugErrorCode(ENG_FN, ALSU);
    EngLanguagesExit();
  }
  // -1 marks "wanted language not found yet" and is tested after the listing. english stays 0 when
  // there is no English.txt, so the first listed language then takes its place.
  g_lang.current = -1;
  g_lang.languages.clear();
  g_lang.textsPaths.clear();
  g_lang.english = 0;
  const char* wanted = (defaultLanguage && defaultLanguage[0]) ? defaultLanguage : kEnglish;

  if (!directory)
  {
    // Without a directory there is one built-in English entry and no text folder, so parsing texts
    // is refused until a folder has been added.
    g_lang.languages.push_back({kEnglish, "", kEnglish, ""});
    g_lang.current = 0;
  }
  else
  {
    if (!EngFileDirectoryExists(directory))
    {
      DebugError(ENG_FN, "Languages directory does not exist <%s>", directory);
      EngLanguagesExit();
      return 0;
    }
    DirList list;
    if (!list.OpenDir(directory, LanguageFileFilter, nullptr, 1) || !list.PrepareToGetFilenamesInDir())
    {
      DebugError(ENG_FN, "dir_list.OpenDir() failed");
      EngLanguagesExit();
      return 0;
    }
    // An empty name marks the end of the listing.
    for (const char* name = list.GetNextFilenameInDir(); name[0]; name = list.GetNextFilenameInDir())
    {
      if (englishOnly && strcmp(name, "English.txt") != 0)
        continue;
      // Drops ".txt", so "German.txt" becomes "German". The spelling of the file name must be
      // kept, because EngLangParseLanguage builds the path from it again.
      std::string english(name, strlen(name) - 4);
      g_lang.languages.push_back({english, "", english, ""});
      const int number = int(g_lang.languages.size()) - 1;
      // The wanted name ignores case, so "german" selects "German.txt", whereas the English entry
      // below must match exactly.
      if (strcasecmp(english.c_str(), wanted) == 0)
        g_lang.current = number;
      if (english == kEnglish)
        g_lang.english = number;
    }
    list.CleanupAfterGettingFilenamesInDir();
    list.CloseDir();
    if (g_lang.languages.empty())
    {
      DebugError(ENG_FN, "No language files found in directory <%s>", directory);
      EngLanguagesExit();
      return 0;
    }
  }

  if (g_lang.current < 0)
  {
    // The English file, wherever the listing puts it (a language sorting before "English" must not
    // become the default).
    g_lang.current = g_lang.english;
    const char* chosen = g_lang.languages[size_t(g_lang.current)].englishName.c_str();
    if (defaultLanguage && defaultLanguage[0])
      DebugError(ENG_FN, "Could not find default language <%s> - using language %d <%s>", defaultLanguage,
                 g_lang.current, chosen);
    else
      DebugError(ENG_FN, "Could not find default language - using language %d <%s>", g_lang.current, chosen);
  }

  if (directory)
  {
    // Has to come before the header pass, since EngLangParseLanguage refuses to run while there
    // are no folders.
    if (!EngLanguagesAddTextsPath(directory))
    {
      EngLanguagesExit();
      return 0;
    }
    for (size_t i = 0; i < g_lang.languages.size(); ++i)
    {
      // A language whose header is incomplete is logged but stays in the list, and start-up goes
      // on.
      if (!EngLangParseLanguage(int(i), 1))
        DebugError(ENG_FN, "Failed to get language name <%ls>",
                   EngCharsetCp1252ToWide(g_lang.languages[i].englishName).c_str());
    }
  }
  // Must follow the header pass, because the comparison uses the own name read there.
  EngLangCheckIfCurrentLangEnglish();
  g_lang.setupState = 1;
  return 1;
}

char EngLanguagesAddTextsPath(const char* folder)
{
  if (!folder || !EngFileDirectoryExists(folder))
  {
    DebugError(ENG_FN, "Languages directory does not exist <%s>", EngStringOrNone(folder));
    return 0;
  }
  for (const std::string& path : g_lang.textsPaths)
  {
    // Paths are compared as plain text, so the same folder written with and without a closing
    // slash counts as two.
    if (path == folder)
    {
      DebugError(ENG_FN, "Path already present <%s>", folder);
      return 0;
    }
  }
  g_lang.textsPaths.push_back(folder);
  return 1;
}

char EngLanguagesInitAddExtraTextsPath(const char* folder)
{
  // Folders may be added this way only between EngLanguagesInit and EngLanguagesInitFinished, so
  // that the first full parse reads them all.
  if (g_lang.setupState != 1)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return EngLanguagesAddTextsPath(folder);
}

char EngLanguagesInitAddCommonTextsPath() { return EngLanguagesInitAddExtraTextsPath(kCommonTextsPath); }

char EngLanguagesInitFinished()
{
  if (g_lang.setupState != 1)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // The state must change before the parse, which refuses texts in any state but 2. It stays 2
  // even when the parse fails and 0 is returned.
  g_lang.setupState = 2;
  char ok = EngLangParseLanguage(g_lang.current, 0);
  if (g_lang.current != g_lang.english)
    EngLangCheckTranslation();
  return ok;
}

// Also called by EngLanguagesInit to undo a start that failed halfway. Names and texts handed out
// earlier as pointers are no longer valid afterwards.
void EngLanguagesExit()
{
  EngLangClearTexts(&g_lang.tables[0]);
  EngLangClearTexts(&g_lang.tables[1]);
  g_lang.languages.clear();
  g_lang.textsPaths.clear();
  g_lang.tableInUse = 0;
  g_lang.current = -1;
  g_lang.english = 0;
  g_lang.currentIsEnglish = 0;
  g_lang.setupState = 0;
}

// ================================================================================================
// 4. Languages
// ================================================================================================

int EngLanguagesGetNumLanguages() { return int(g_lang.languages.size()); }

// True as soon as a language is listed, which is already so before EngLanguagesInitFinished has
// loaded any texts.
char EngLanguagesIsSetup() { return !g_lang.languages.empty(); }

int EngLanguagesGetEnglishLanguageNumber() { return g_lang.english; }

int EngLanguagesGetCurrentLanguageNumber()
{
  if (g_lang.languages.empty())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (!ValidLanguage(g_lang.current))
  {
    DebugError(ENG_FN, "Bad cur lang %d.", g_lang.current);
    // This call resets a bad current number to 0, so the 0 returned next agrees with the state.
    EngLangCheckIfCurrentLangEnglish();
    return 0;
  }
  return g_lang.current;
}

// Refreshes the cached flag that the lookups use to decide on the English fallback, so it must run
// after current or a language's names change. An empty list counts as English, which turns the
// fallback off.
char EngLangCheckIfCurrentLangEnglish()
{
  if (g_lang.languages.empty())
  {
    g_lang.currentIsEnglish = 1;
    return 1;
  }
  if (!ValidLanguage(g_lang.current))
  {
    DebugError(ENG_FN, "Bad cur lang value %d (%d)", g_lang.current, int(g_lang.languages.size()));
    g_lang.current = 0;
  }
  g_lang.currentIsEnglish = EngLangIsEnglish(g_lang.languages[size_t(g_lang.current)]) ? 1 : 0;
  return g_lang.currentIsEnglish;
}

char EngLanguagesSetCurrentLanguage(int number)
{
  if (!ValidLanguage(number))
  {
    DebugError(ENG_FN, "Bad lang num %d.", number);
    return 0;
  }
  // Choosing the current language again succeeds without reloading, so token numbers and text
  // pointers stay valid.
  if (number == g_lang.current)
    return 1;
  // From here on, token numbers and text pointers obtained earlier no longer hold. English texts
  // already loaded into table 1 survive the switch.
  EngLangClearTexts(&EngLangTableInUse());
  g_lang.current = number;
  EngLangCheckIfCurrentLangEnglish();
  // The new language stays selected even if its texts cannot be parsed and 0 is returned.
  return EngLangParseLanguage(number, 0);
}

char EngLanguagesSetCurrentLanguage(const char* englishName)
{
  if (g_lang.languages.empty())
    return 0;
  // A null name skips the loop and ends in the error below.
  for (size_t i = 0; englishName && i < g_lang.languages.size(); ++i)
    if (strcasecmp(g_lang.languages[i].englishName.c_str(), englishName) == 0)
      return EngLanguagesSetCurrentLanguage(int(i));
  DebugError(ENG_FN, "Language does not exist: <%ls>", EngCharsetCp1252ToWide(EngStringOrNone(englishName)).c_str());
  return 0;
}

static const EngLangInfoC* LanguageOrNull(int number)
{
  return ValidLanguage(number) ? &g_lang.languages[size_t(number)] : nullptr;
}

const char* EngLanguagesGetCurrentLanguageName()
{
  const EngLangInfoC* info = LanguageOrNull(g_lang.current);
  return info ? info->ownName.c_str() : "";
}

const char* EngLanguagesGetCurrentLanguageEnglishName()
{
  const EngLangInfoC* info = LanguageOrNull(g_lang.current);
  return info ? info->displayName.c_str() : "";
}

const char* EngLanguagesGetCurrentLanguageFlagCountryCode()
{
  const EngLangInfoC* info = LanguageOrNull(g_lang.current);
  return info ? info->flagCountry.c_str() : "";
}

const char* EngLanguagesGetLanguageName(int number)
{
  const EngLangInfoC* info = LanguageOrNull(number);
  return info ? info->ownName.c_str() : "";
}

const char* EngLanguagesGetLanguageFlagCountryCode(int number)
{
  const EngLangInfoC* info = LanguageOrNull(number);
  return info ? info->flagCountry.c_str() : "";
}

// Returns 1 only when the name was changed. The buffer must have room for 64 characters, the size
// given to the copy.
char EngLanguagesSetLangNameStringToEnglish(char* name, char keepIfSet, char noteIfEmpty)
{
  if (!name)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (name[0] && keepIfSet)
    return 0;
  if (!name[0] && noteIfEmpty)
    DebugNoteFn(2, ENG_FN, "String empty.");
  if (strcmp(name, kEnglish) == 0)
    return 0;
  EngSafeStrcpy(name, kEnglish, 64);
  return 1;
}

// ================================================================================================
// 5. Lookups
// ================================================================================================

// Loads the English texts into table 1 on first need; false when there are none.
static bool EnsureEnglishTexts()
{
  if (!g_lang.tables[1].empty())
    return true;
  DebugInfo("Loading english texts");
  // The parser writes to the table in use, so table 1 is switched in for the parse and table 0
  // back afterwards. The parse result is ignored: what counts is whether any texts arrived, even
  // if a later folder failed. If none did, the next need tries again.
  const int saved = g_lang.current;
  g_lang.tableInUse = 1;
  g_lang.current = g_lang.english;
  EngLangParseLanguage(g_lang.english, 0);
  g_lang.current = saved;
  g_lang.tableInUse = 0;
  return !g_lang.tables[1].empty();
}

// Returns the token's index in the table in use, or -1. The number holds until that table is
// cleared, as on a change of language.
int EngLanguagesGetTokenNumForToken(const char* token, int subText, char fallback)
{
  if (!token || !token[0])
  {
    DebugError(ENG_FN, "Invalid token name");
    return -1;
  }
  EngLangTable& table = EngLangTableInUse();
  int found = FindToken(table, token);
  if (found >= 0)
  {
    // A token that exists but lacks this sub-text fails at once; the English fallback is for
    // tokens missing altogether.
    if (subText < 0 || subText >= int(table[size_t(found)]->subTexts.size()))
    {
      DebugError(ENG_FN, "Invalid sub text num %d for token <%s>", subText, token);
      return -1;
    }
    return found;
  }
  if (!fallback)
    return -1;
  // The fallback needs a current language other than English and table 0 in use.
  if (!g_lang.currentIsEnglish && g_lang.tableInUse == 0 && g_lang.current != g_lang.english &&
      ValidLanguage(g_lang.current))
  {
    DebugNoteFn(2, ENG_FN, "Token <%s:%d> not translated", token, subText);
    if (!EnsureEnglishTexts())
    {
      DebugError(ENG_FN, "No english texts.");
      return -1;
    }
    int english = FindToken(g_lang.tables[1], token);
    if (english >= 0 && subText >= 0 && subText < int(g_lang.tables[1][size_t(english)]->subTexts.size()))
    {
      // The English entry is appended to the current table, so with 200 entries it becomes number
      // 200 and earlier numbers keep their meaning. Later lookups find it directly, without
      // another note in the log. The reference still means table 0, as it was bound before the
      // English texts were loaded.
      table.push_back(CopyText(*g_lang.tables[1][size_t(english)]));
      return int(table.size()) - 1;
    }
  }
  DebugError(ENG_FN, "Token not found [%s].", token);
  return -1;
}

// The second argument is the fallback switch, not a sub-text number; the sub-text is 0.
int EngLanguagesGetTokenNumForToken(const char* token, char fallback)
{
  return EngLanguagesGetTokenNumForToken(token, 0, fallback);
}

// Looks in the table in use without trying English. The count is set to 0 first, so it is defined
// on failure too.
int EngLanguagesGetTokenNumAndNumSubTextsForToken(const char* token, int* numSubTexts)
{
  if (numSubTexts)
    *numSubTexts = 0;
  if (!token || !token[0])
  {
    DebugError(ENG_FN, "Invalid token");
    return -1;
  }
  EngLangTable& table = EngLangTableInUse();
  int found = FindToken(table, token);
  if (found < 0)
  {
    DebugError(ENG_FN, "Could not find token [%s]", token);
    return -1;
  }
  if (numSubTexts)
    *numSubTexts = int(table[size_t(found)]->subTexts.size());
  return found;
}

const char* EngLanguagesGetTokenName(int tokenNum)
{
  EngLangTable& table = EngLangTableInUse();
  if (!ValidLanguage(g_lang.current) || tokenNum < 0 || tokenNum >= int(table.size()))
    return "";
  return table[size_t(tokenNum)]->token.c_str();
}

// Gives an empty string, not null, for a bad number. The pointer stays valid until the table is
// cleared.
const char* EngLanguagesGetString(int tokenNum, int subText)
{
  EngLangTable& table = EngLangTableInUse();
  if (tokenNum < 0 || tokenNum >= int(table.size()))
  {
    DebugError(ENG_FN, "Token <%d> does not exist", tokenNum);
    return "";
  }
  const EngLangTextC& text = *table[size_t(tokenNum)];
  if (subText < 0 || subText >= int(text.subTexts.size()))
  {
    DebugError(ENG_FN, "Sub text num <%d> does not exist in token <%s>", subText, text.token.c_str());
    return "";
  }
  return text.subTexts[size_t(subText)].c_str();
}

const char* EngLanguagesGetString(int tokenNum) { return EngLanguagesGetString(tokenNum, 0); }

const char* EngLanguagesGetString(const char* token, int subText)
{
  // Allows the fallback, so an untranslated token yields its English text.
  int num = EngLanguagesGetTokenNumForToken(token, subText, 1);
  if (num < 0)
  {
    DebugError(ENG_FN, "Token <%s:%d> not found", token ? token : "(none)", subText);
    return "";
  }
  return EngLanguagesGetString(num, subText);
}

const char* EngLanguagesGetString(const char* token) { return EngLanguagesGetString(token, 0); }

const char* EngLanguagesGetStringOrDefault(const char* token, int subText, const char* def)
{
  if (!EngLanguagesIsSetup())
    return def;
  // No fallback: a token missing from the current language gives def rather than the English text.
  // A token that exists with an empty text gives the empty string, not def.
  int num = EngLanguagesGetTokenNumForToken(token, subText, 0);
  return num < 0 ? def : EngLanguagesGetString(num, subText);
}

const char* EngLanguagesGetStringOrDefault(const char* token, const char* def)
{
  return EngLanguagesGetStringOrDefault(token, 0, def);
}

char EngLangTokenExists(const char* token, int subText)
{
  if (!EngLanguagesIsSetup())
    return 0;
  // Tests the current table only, which includes English entries that an earlier fallback copied
  // into it.
  return EngLanguagesGetTokenNumForToken(token, subText, 0) >= 0;
}

char EngLangTokenExists(const char* token) { return EngLangTokenExists(token, 0); }

// ================================================================================================
// 6. String builders
// ================================================================================================

// The text with the first %1, %2 and %3 replaced once each by their arguments (when given).
static std::string FillPlaceholders(const char* text, const char* const args[3])
{
  std::string out;
  bool used[3] = {false, false, false};
  for (const char* p = text; *p; ++p)
  {
    // "%1 of %2, %1" with "3" and "10" gives "3 of 10, %1", as the second %1 is already used up. A
    // placeholder whose argument is null stays in the text. Inserted arguments are not scanned, so
    // a "%2" inside the first one is kept literally.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '3')
    {
      int n = p[1] - '1';
      if (args[n] && !used[n])
      {
        out += args[n];
        used[n] = true;
        ++p;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

char* EngLanguagesAllocAndSetStringFromTokenWith3Args(const char* token, const char* first, const char* second,
                                                      const char* third)
{
  if (!token || !first)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  const char* text = EngLanguagesGetString(token);
  // A missing token and an empty text both arrive here as an empty string and give null.
  if (!text[0])
    return nullptr;
  const char* args[3] = {first, second, third};
  return EngMallocStringFromString(FillPlaceholders(text, args).c_str(), 0,
                                   "EngLanguagesAllocAndSetStringFromTokenWith3Args");
}

char* EngLanguagesAllocAndSetStringFromTokenWithArg(const char* token, const char* first)
{
  return EngLanguagesAllocAndSetStringFromTokenWith3Args(token, first, nullptr, nullptr);
}

char EngLanguagesSetStringFromTokenWith2Args(const char* token, const char* first, const char* second, char* output,
                                             int outputSize)
{
  if (!token || !first || !output)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const char* text = EngLanguagesGetString(token);
  if (!text[0])
    return 0;
  const int textLen = int(strlen(text)), firstLen = int(strlen(first)), secondLen = second ? int(strlen(second)) : 0;
  // Each argument goes in at most once, so the three lengths together bound the result, and the
  // strict comparison leaves room for the terminator. The placeholders are counted too: "Hi %1"
  // with "Bob" needs an outputSize of 9, since 5 < 9 - 3, though the result takes 7 bytes. On
  // refusal the output is left untouched.
  if (textLen >= outputSize - firstLen - secondLen)
  {
    DebugError(ENG_FN, "Lengths not ok (%d > %d - %d - %d)", textLen, outputSize, firstLen, secondLen);
    return 0;
  }
  const char* args[3] = {first, second, nullptr};
  // The cast cannot turn a negative size into a huge one: the text has at least one character
  // here, so the check above has already refused sizes of zero or less.
  EngSafeStrcpy(output, FillPlaceholders(text, args).c_str(), unsigned(outputSize));
  return 1;
}

char EngLanguagesSetStringFromTokenWithArg(const char* token, const char* first, char* output, int outputSize)
{
  return EngLanguagesSetStringFromTokenWith2Args(token, first, nullptr, output, outputSize);
}
