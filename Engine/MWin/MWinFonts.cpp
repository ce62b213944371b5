// MWinFonts.cpp - the toolkit's table of named fonts.
#include "MWinFonts.h"

#include "EngDebug.h"
#include "EngFont.h"

#include <cstring>

// Maps font ids to numbers and numbers to EngFont pointers. Registration puts the caller's font in
// the first slot without an id, or in a new slot at the end, and the slot's index is the number
// handed back. GetFontNumFromID finds that number again from the id, and GetFont turns it into the
// pointer. The standard font sits outside the vector and is reached as -1.
MWinFonts::MWinFonts(MWin* mwin_) : mwin(mwin_) { DebugAssert(mwin != nullptr, ENG_FN, "Internal Error (MWinFonts)"); }

MWinFonts::~MWinFonts()
{
  DestroyFonts();
  entries.clear();
}

int MWinFonts::AddUserFontPointer(const char* id, EngFont* font)
{
  if (MWinIsIDEmpty(id))
  {
    DebugError(ENG_FN, "No id specified");
    return -2;
  }
  return AddFontPointer(id, font);
}

int MWinFonts::AddFontPointer(const char* id, EngFont* font)
{
  if (!font)
  {
    DebugError(ENG_FN, "No font passed in");
    return -2;
  }
  if (!id)
  {
    MWinCopyID(standard.id, "MWIN_STANDARD_FONT");
    standard.external = font;
    standard.state = 2;
    // The 1 only reports success and is not a font number; this font is fetched with -1.
    return 1;
  }
  if (!id[0])
  {
    DebugError(ENG_FN, "Empty id");
    return -2;
  }
  for (const Entry& e : entries)
    if (MWinCompareID(e.id, id))
    {
      DebugError(ENG_FN, "Font <%s> already created", id);
      return -2;
    }
  // The number is an index into the vector, so slots are filled or appended and never shifted.
  size_t n = 0;
  while (n < entries.size() && entries[n].id[0])
    ++n;
  if (n == entries.size())
    entries.emplace_back();
  Entry& e = entries[n];
  if (e.state != 0)
  {
    DebugError(ENG_FN, "Font is already loaded");
    return -2;
  }
  if (!MWinCopyID(e.id, id))
    return -2;
  e.external = font;
  e.state = 2;
  return int(n);
}

int MWinFonts::GetFontNumFromID(const char* id) const
{
  if (MWinIsIDEmpty(id) || strcmp(id, MWIN_FONT_NONE) == 0)
    return -2;
  if (strcmp(id, MWIN_FONT_DEFAULT) == 0)
    return -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (MWinCompareID(entries[i].id, id))
      return int(i);
  DebugError(ENG_FN, "Font <%s> does not exist", id);
  return -2;
}

EngFont* MWinFonts::GetFont(int number) const
{
  if (number == -1)
    return standard.Font();
  if (number < 0 || number >= int(entries.size()))
    return nullptr;
  return entries[number].Font();
}

char MWinFonts::CreateFonts()
{
  char all = 1;
  // An empty table counts as loaded, and a missing standard font does not change the result.
  for (const Entry& e : entries)
    if (!e.Font())
      all = 0;
  loaded = all;
  return loaded;
}

void MWinFonts::DestroyFonts()
{
  for (Entry& e : entries)
    if (e.state == 1 && e.own)
      e.own->Destroy();
  if (standard.state == 1 && standard.own)
    standard.own->Destroy();
  loaded = 0;
}
