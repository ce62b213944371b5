// MWinFonts.h - the toolkit's table of named fonts.
//
// Buttons, windows and the root's text drawing refer to fonts by number, which comes from a font id
// through GetFontNumFromID. The fonts are EngFont objects made by the game: its skin registers its font
// as "Main" with AddUserFontPointer. "MWIN_FONT_DEFAULT" is number -1 (the standard entry);
// "MWIN_FONT_NONE" and the empty id are -2 (no font: nothing is drawn). The table does not own the
// external fonts: the game keeps them alive while the interface runs.
#pragma once

#include "MWinTypes.h"

#include <memory>
#include <vector>

class EngFont;

class MWinFonts
{
public:
  // A null MWin is fatal ("Internal Error (MWinFonts)").
  explicit MWinFonts(MWin* mwin);
  ~MWinFonts();
  MWinFonts(const MWinFonts&) = delete;
  MWinFonts& operator=(const MWinFonts&) = delete;

  // An empty id: "No id specified", -2; otherwise AddFontPointer.
  int AddUserFontPointer(const char* id, EngFont* font);
  // Registers an external font and returns its number; -2 (logged) for a null font, an empty id or an
  // id already registered. A null id fills the standard entry (result 1).
  int AddFontPointer(const char* id, EngFont* font);
  // -2 for an empty id or "MWIN_FONT_NONE", -1 for "MWIN_FONT_DEFAULT", else the entry's number; an
  // unknown id logs "Font <%s> does not exist" and gives -2.
  int GetFontNumFromID(const char* id) const;
  // -1: the standard entry's font; a registered number: its font; anything else null.
  EngFont* GetFont(int number) const;
  // Marks the table loaded when every numbered entry holds a font; returns that.
  char CreateFonts();
  // Releases own fonts (external ones are left alone) and clears the loaded flag.
  void DestroyFonts();
  bool AreFontsLoaded() const { return loaded != 0; }
  int GetNumFonts() const { return int(entries.size()); }

private:
  struct Entry
  {
    char id[MWIN_ID_SIZE] = "";
    std::unique_ptr<EngFont> own;  // fonts the table made itself (none in the game)
    EngFont* external = nullptr;
    int state = 0;                 // 0 no font, 1 own, 2 external
    EngFont* Font() const { return state == 1 ? own.get() : state == 2 ? external : nullptr; }
  };

  MWin* mwin;
  char loaded = 0;
  Entry standard;
  std::vector<Entry> entries;
};
