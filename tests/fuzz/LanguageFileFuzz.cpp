// LanguageFileFuzz.cpp - libFuzzer target for the language files. The first byte chooses which file of
// a texts folder the rest becomes: the English file (the game's fallback, read as narrow text) or a
// translation (UTF-8, checked against English after loading). The other file is a small valid one.
// Whatever the bytes, the loader starts or refuses, every text it answers is terminated, and every
// token and sub-text can be asked for.
#include "EngLanguages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

void Write(const std::string& path, const void* data, size_t size)
{
  FILE* f = fopen(path.c_str(), "wb");
  Check(f && fwrite(data, 1, size, f) == size && fclose(f) == 0);
}

const std::string& Folder()
{
  static const std::string folder = []
  {
    // Under TMPDIR when set (run_fuzz.sh keeps it in memory).
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-langfuzz-XXXXXX";
    Check(mkdtemp(name.data()) != nullptr);
    return name;
  }();
  return folder;
}

constexpr char kEnglish[] = "Language=English\nFlagCountryCode=GB\nMisc_Yes=Yes\nMisc_Pair=One#Two##Three\n";
constexpr char kDeutsch[] = "Language=Deutsch\nFlagCountryCode=DE\nMisc_Yes=Ja\nMisc_Pair=Eins#Zwei\n";

void AskEverything()
{
  for (const char* token : {"Misc_Yes", "Misc_Pair", "Language", "Missing_Token", ""})
  {
    int subTexts = 0;
    int number = EngLanguagesGetTokenNumAndNumSubTextsForToken(token, &subTexts);
    for (int sub = -1; sub <= subTexts; ++sub)
      Check(strlen(EngLanguagesGetStringOrDefault(token, sub, "")) < 1u << 24);
    if (number >= 0)
      Check(strlen(EngLanguagesGetTokenName(number)) < 1u << 24);
  }
  for (int number = -1; number < 64; ++number)
  {
    Check(strlen(EngLanguagesGetString(number)) < 1u << 24);
    Check(strlen(EngLanguagesGetTokenName(number)) < 1u << 24);
  }
  for (int language = 0; language < EngLanguagesGetNumLanguages(); ++language)
  {
    Check(strlen(EngLanguagesGetLanguageName(language)) < 1u << 24);
    Check(strlen(EngLanguagesGetLanguageFlagCountryCode(language)) < 1u << 24);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const bool fuzzEnglish = data[0] & 1;
  const std::string& folder = Folder();
  if (fuzzEnglish)
  {
    Write(folder + "/English.txt", data + 1, size - 1);
    Write(folder + "/Deutsch.txt", kDeutsch, sizeof kDeutsch - 1);
  }
  else
  {
    Write(folder + "/English.txt", kEnglish, sizeof kEnglish - 1);
    Write(folder + "/Deutsch.txt", data + 1, size - 1);
  }
  if (EngLanguagesInit(folder.c_str(), "Deutsch", 0) && EngLanguagesInitFinished())
  {
    AskEverything();
    EngLanguagesSetCurrentLanguage("English");
    AskEverything();
  }
  EngLanguagesExit();
  return 0;
}
