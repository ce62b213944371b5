// EngTranslationCheck.cpp - the translation report in the log.
#include "EngTranslationCheck.h"

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngLanguagesTables.h"
#include "EngMemory.h"

#include <cstring>
#include <string>

namespace
{
// The joined English texts of one token are cut to this size, as the report always has.
constexpr size_t kJoinedSize = 512;

void BlankLine() { DebugRaw("%s", ""); }

// Writes its heading (and a blank line) before the first entry, and two blank lines after the last.
class ReportSection
{
public:
  // The heading pointer is kept, not copied, so it must outlive the section; the callers here pass
  // string literals.
  explicit ReportSection(const char* heading) : heading(heading) {}
  // The closing blank lines are written when the section goes out of scope, which is why the check
  // wraps each section in its own braces. A section without entries writes nothing at all.
  ~ReportSection()
  {
    if (!wrote)
      return;
    BlankLine();
    BlankLine();
  }
  void Line(const std::string& text)
  {
    if (!wrote)
    {
      DebugRaw("%s", heading);
      BlankLine();
      wrote = true;
    }
    DebugRaw("%s", text.c_str());
  }

private:
  const char* heading;
  bool wrote = false;
};

// Copies the escaped block into a string and frees the block at once, so callers have nothing to
// release. A failed conversion gives an empty text.
std::string Escaped(const std::string& text)
{
  char* escaped = EngLangChangeNewLinesToSlashNsInString(text.c_str(), 0);
  std::string result = escaped ? escaped : "";
  EngFree(escaped, 0, ENG_FN);
  return result;
}

bool Untranslated(const std::string& subText) { return subText.empty() || subText[0] == '^'; }

// Linear search in which the first match wins, so of a token defined twice only the earlier entry
// is compared.
const EngLangTextC* Find(const EngLangTable& table, const std::string& token)
{
  for (const auto& text : table)
    if (text->token == token)
      return text.get();
  return nullptr;
}

// "KEY=Text#Text2" with the English sub-texts, cut to fit the report's line size.
std::string JoinedLine(const EngLangTextC& text)
{
  std::string line = text.token + "=";
  for (size_t i = 0; i < text.subTexts.size(); ++i)
  {
    std::string part = (i ? "#" : "") + Escaped(text.subTexts[i]);
    // Reserves one character of the size for a terminator: with 500 characters in line and a part
    // of 20, 11 more are taken, which makes 511, and the remaining sub-texts are dropped.
    if (line.size() + part.size() >= kJoinedSize)
    {
      line.append(part, 0, kJoinedSize - 1 - line.size());
      break;
    }
    line += part;
  }
  return line;
}

// The number is the zero-based sub-text index, so the second sub-text of KEY is written as
// [KEY:1]=...
std::string SubTextLine(const std::string& token, size_t number, const std::string& text)
{
  return "[" + token + ":" + std::to_string(number) + "]=" + Escaped(text);
}

// Compares each entry with all earlier ones and writes a line per matching pair: a token defined
// twice gives one line, one defined three times gives 1 + 2 = 3.
void ReportDuplicates(const EngLangTable& table, const char* heading)
{
  ReportSection section(heading);
  for (size_t i = 1; i < table.size(); ++i)
  {
    const std::string& token = table[i]->token;
    if (token == "Language" || token == "FlagCountryCode")
      continue;
    for (size_t j = 0; j < i; ++j)
      if (table[j]->token == token)
        section.Line(token);
  }
}
}  // namespace

char* EngLangChangeNewLinesToSlashNsInString(const char* text, char quotes)
{
  if (!text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // The worst case is a text of line feeds only, where each character becomes two, plus the
  // terminator. A text of 3 characters gets 7 bytes.
  char* out = (char*)EngMalloc(unsigned(strlen(text) * 2 + 1), "EngLangChangeNewLinesToSlashNsInString", 0);
  if (!out)
    return nullptr;
  char* o = out;
  for (const char* p = text; *p; ++p)
  {
    if (*p == '\n')
    {
      *o++ = '\\';
      *o++ = 'n';
    }
    else if (*p == '\r')
      continue;
    else
      *o++ = (quotes && *p == '"') ? '\'' : *p;
  }
  *o = 0;
  return out;
}

void EngLangCheckTranslation()
{
  EngLangState& lang = EngLangGetState();
  BlankLine();
  DebugRaw("Checking translation...");
  BlankLine();
  BlankLine();
  const int saved = lang.current;
  if (saved < 0 || saved >= int(lang.languages.size()))
  {
    DebugRaw("Bad cur lang value %d (%d)", saved, int(lang.languages.size()));
    return;
  }
  if (EngLangCheckIfCurrentLangEnglish())
  {
    DebugNoteFn(2, ENG_FN, "Current language is English.");
    ReportDuplicates(lang.tables[0], "Duplicate texts in English file:");
    return;
  }

  // A deep copy is needed because tables[0] holds the current language, and the switch to English
  // below replaces its contents.
  EngLangTable translated;
  translated.reserve(lang.tables[0].size());
  for (const auto& text : lang.tables[0])
    translated.push_back(std::make_unique<EngLangTextC>(*text));

  // From here on every way out must set the saved language again, or the program would go on in
  // English.
  EngLanguagesSetCurrentLanguage(lang.english);
  if (!EngLangIsEnglish(lang.languages[size_t(lang.english)]))
  {
    DebugNoteFn(2, ENG_FN, "Language 0 is not English.");
    EngLanguagesSetCurrentLanguage(saved);
    return;
  }
  const EngLangTable& english = lang.tables[0];

  {
    ReportSection section("Missing texts:");
    for (const auto& text : english)
    {
      if (text->token.empty())
        continue;
      const EngLangTextC* ours = Find(translated, text->token);
      // A missing token, or one whose first sub-text begins with "^", is reported once as a whole.
      // An empty first sub-text passes this test and is reported below as number 0.
      if (!ours || ours->subTexts.empty() || ours->subTexts[0].compare(0, 1, "^") == 0)
      {
        section.Line(JoinedLine(*text));
        continue;
      }
      for (size_t i = 0; i < text->subTexts.size(); ++i)
        if (i >= ours->subTexts.size() || Untranslated(ours->subTexts[i]))
          section.Line(SubTextLine(text->token, i, text->subTexts[i]));
    }
  }
  {
    ReportSection section("Texts that don't exist:");
    for (const auto& text : translated)
    {
      const EngLangTextC* theirs = Find(english, text->token);
      if (!theirs)
      {
        section.Line(text->token + "=" + Escaped(text->subTexts.empty() ? "" : text->subTexts[0]));
        continue;
      }
      // Starts at the English count, so with 2 English and 4 translated sub-texts numbers 2 and 3
      // are listed.
      for (size_t i = theirs->subTexts.size(); i < text->subTexts.size(); ++i)
        section.Line(SubTextLine(text->token, i, text->subTexts[i]));
    }
  }
  // Must come before the language is set back, since english refers to the live table.
  ReportDuplicates(english, "Duplicate texts in English file:");
  ReportDuplicates(translated, "Duplicate texts in translated file:");

  EngLanguagesSetCurrentLanguage(saved);
  DebugRaw("Check complete.");
  BlankLine();
}
