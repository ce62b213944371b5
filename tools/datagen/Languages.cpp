// Languages.cpp - the language files: every file under tools/datagen/texts/ goes to the same place under
// Data/ ("Texts/English.txt", "Common/CommonTexts/English.txt", ...).
//
// A language file may also have a folder of the same name beside it ("Texts/English/"): its files are
// appended to the language file in name order, so each area of the game keeps its tokens in a file of its
// own ("Texts/English/Screens.txt") and the one language file is assembled here.
//
// The sources are UTF-8. English files are stored in the game's narrow text (Windows-1252), which is
// how the game reads English; translations stay UTF-8, which the game converts itself. Each file is
// checked as the game will read it, so a line the game would skip without a word, or a token defined
// twice for one language, fails the build instead.
#include "DataGen.h"

#include "EngCharset.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The game's rules for a line it takes: 1..4095 characters, not a comment or section, "=" at 1..63.
bool IsTokenLine(const std::string& line, std::string* key)
{
  if (line.empty() || line.size() > 4095 || line[0] == ';' || line[0] == '[')
    return false;
  size_t eq = line.find('=');
  if (eq == std::string::npos || eq < 1 || eq > 63)
    return false;
  *key = line.substr(0, eq);
  while (!key->empty() && key->back() == ' ')
    key->pop_back();
  return true;
}

bool CheckLines(const std::string& name, const std::string& text, std::set<std::string>* tokens)
{
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(in, line))
  {
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::string key;
    if (line.empty() || line[0] == ';' || line[0] == '[')
      continue;
    if (!IsTokenLine(line, &key))
    {
      fprintf(stderr, "ZorvikData: %s:%d: not a token line: %s\n", name.c_str(), number, line.c_str());
      ok = false;
    }
    else if (key != "Language" && key != "FlagCountryCode" && !tokens->insert(key).second)
    {
      fprintf(stderr, "ZorvikData: %s:%d: token defined twice: %s\n", name.c_str(), number, key.c_str());
      ok = false;
    }
  }
  return ok;
}
}  // namespace

ZORVIK_DATAGEN(Languages)
{
  const fs::path root = fs::path(ctx.sourceDir) / "tools" / "datagen" / "texts";
  // Language files and their fragment folders; a fragment is a .txt file whose folder has a .txt sibling.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".txt" &&
        !fs::exists(entry.path().parent_path().string() + ".txt"))
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  const auto readAll = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (!text.empty() && text.back() != '\n')
      text += '\n';
    return text;
  };

  bool ok = !files.empty();
  std::map<std::string, std::set<std::string>> tokensByLanguage;
  for (const fs::path& file : files)
  {
    std::string text = readAll(file);
    fs::path fragmentDir = file;
    fragmentDir.replace_extension();
    if (fs::is_directory(fragmentDir))
    {
      std::vector<fs::path> fragments;
      for (const auto& entry : fs::directory_iterator(fragmentDir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
          fragments.push_back(entry.path());
      std::sort(fragments.begin(), fragments.end());
      for (const fs::path& fragment : fragments)
        text += readAll(fragment);
    }
    const std::string relative = fs::relative(file, root).generic_string();
    const std::string language = file.stem().string();
    if (language == "English")
    {
      bool lossy = false;
      text = EngCharsetUtf8ToCp1252(text, '?', &lossy);
      if (lossy)
      {
        fprintf(stderr, "ZorvikData: %s holds characters Windows-1252 does not have\n", relative.c_str());
        ok = false;
      }
    }
    ok &= CheckLines(relative, text, &tokensByLanguage[language]);
    ok &= DataGenWrite(ctx, relative, text);
  }
  return ok;
}
