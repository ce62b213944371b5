// OptionScreenKit.h - small helpers the option and designer screens share: showing controls, binding
// sliders and colour pickers to a player's option fields, the menu frame of a screen, moving a group of
// controls under a divider, and the picture browser of the designers.
#pragma once

#include "CommonCC.h"
#include "EngLanguages.h"
#include "DesignScene.h"
#include "GetFileWin.h"
#include "LayoutFamily.h"
#include "MWin.h"
#include "MenuScreens.h"
#include "MWinButton.h"
#include "MWinColourChooser.h"
#include "MWinHorzScrollbar.h"
#include "TableSet.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OptionScreenKit
{
// The token's text, or the English text when the languages do not have it.
inline const char* Text(const char* token, const char* english)
{
  return EngLanguagesGetStringOrDefault(token, english);
}

// The screens' own (LayoutFamily.h).
using ::EnableIf;
using ::ShowIf;

// The game's screen manager behind a controller (null when it has none).
inline MenuScreens* Manager(const MWinCollectionController* c) { return MenuScreensOf(c); }

// The menu frame with the title set; null without a manager.
inline CommonCC* SetupFrame(const MWinCollectionController* c, const char* title)
{
  MenuScreens* manager = Manager(c);
  CommonCC* common = manager ? manager->GetCommonCC() : nullptr;
  if (common)
    common->SetupMenuButtonsAndTitle(title, 0, 0);
  return common;
}

// A button the screen does not handle is the frame's.
inline char PassToFrame(const MWinCollectionController* c, MWinButton* button, _MWinButtonCallbackInfo* info)
{
  MenuScreens* manager = Manager(c);
  CommonCC* common = manager ? manager->GetCommonCC() : nullptr;
  return common ? common->ButtonsCallback(button, info) : 0;
}

// The intro scene set up again for the current screen (nothing without a game).
inline void UpdateSceneForScreen()
{
  SceneBehind().UpdateForScreen();
}

// A slider over [min, max] bound to a float, showing its value with the decimals given (after its own
// name with keepName: sliders without a label of their own).
inline void BindFloatSlider(MWinHorzScrollbar* slider, float* value, float min, float max, int decimals,
                            bool keepName = false)
{
  if (!slider)
    return;
  slider->SetRangeFloat(min, max, 0, 0);
  slider->RegisterFloatVariable(value, 1.0f, 0);
  slider->SetAutoTextFloat(1, char(decimals), keepName ? 1 : 0, 1.0f, 0);
}

inline void BindColour(MWinColour* colour, float* rgb)
{
  if (colour)
    colour->RegisterFloatVariable(rgb);
}

inline void BindChoice(MWinButton* choice, int count, const char* const* texts, EngUInt8* value)
{
  if (!choice)
    return;
  choice->ChoiceSetStrings(count, const_cast<const char**>(texts));
  choice->ChoiceRegisterCharVariable(reinterpret_cast<char*>(value), 0);
}

inline void BindChoiceToken(MWinButton* choice, int count, const char* token, EngUInt8* value)
{
  if (!choice)
    return;
  choice->ChoiceSetStringsLanguageToken(count, token);
  choice->ChoiceRegisterCharVariable(reinterpret_cast<char*>(value), 0);
}

// A choice or list reports a change only once a row was chosen (not while it is being browsed).
inline bool RowChosen(const _MWinButtonCallbackInfo* info)
{
  return !info || !info->button || info->button->GetType() != MWIN_BUTTON_LIST || info->listEvent == 1;
}

// A slider or colour picker still being dragged: the change is not final yet.
inline bool StillMoving(const _MWinButtonCallbackInfo* info) { return info && info->dragging; }

// The part of a path after its last "/" or "\".
inline const char* FileNamePart(const char* path)
{
  if (!path)
    return "";
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\')
      name = p + 1;
  return name;
}

// Moves the widgets [first, last] of a layout by one offset so that the first sits 8 units right of and
// 10 units below the divider's corner (whole units), and enables them.
template <class Layout, class Id>
void PlaceGroupUnder(const Layout* layout, Id first, Id last, const MWinButton* divider)
{
  MWinButton* head = layout ? layout->Get(first) : nullptr;
  if (!head || !divider)
    return;
  const _Dimension* d = divider->GetDimensionP();
  const _Dimension* h = head->GetDimensionP();
  const float dx = float(int(d->x + 8 - h->x)), dy = float(int(d->y + d->height + 10 - h->y));
  for (int i = int(first); i <= int(last); ++i)
    if (MWinButton* b = layout->Get(Id(i)))
    {
      const _Dimension* r = b->GetDimensionP();
      b->SetPos(r->x + dx, r->y + dy);
      b->Enable();
      b->Show();
    }
}

// A list of the ready-made pictures (or logos) positioned at the entry named name ("---" when there
// are none).
inline void DesignFillPictureList(MWinButton* list, bool logos, const char* name)
{
  if (!list)
    return;
  const int count = TablesGetDesignTextureCount(logos);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
  {
    char buffer[DESIGN_NAME_SIZE] = "";
    TablesCopyDesignTextureName(logos, i, buffer);
    names.emplace_back(buffer);
  }
  if (names.empty())
    names.emplace_back("---");
  std::vector<const char*> texts;
  for (const std::string& n : names)
    texts.push_back(n.c_str());
  list->ListSetStrings(int(texts.size()), texts.data());
  list->ListSetPosNoCallback(TablesGetDesignTextureIndex(logos, name));
}

// The designers' picture browser: the in-game file chooser, made on first use, for pictures.
class PictureBrowser
{
public:
  using Finish = void (*)(bool chosen, const char* path, const char* folder, void* user);
  PictureBrowser() { Live().push_back(this); }
  ~PictureBrowser() { std::erase(Live(), this); }
  PictureBrowser(const PictureBrowser&) = delete;
  PictureBrowser& operator=(const PictureBrowser&) = delete;
  // Every browser's chooser closed: before the interface that holds their widgets goes (the program's end
  // with a chooser still open; the browsers themselves live until the program's statics go).
  static void CloseAll()
  {
    for (PictureBrowser* b : Live())
      b->Close();
  }
  bool Open(MWin* mwin, const char* title, const char* folder, Finish finish, void* user)
  {
    if (!mwin)
      return false;
    if (!window)
      window = std::make_unique<GetFileWin>();
    done = finish;
    doneUser = user;
    static const char* const kTypes[10] = {"jpg", "gif", "png", "tga", "bmp", nullptr};
    // Browsing on: the quick folders, the sub-folders and the Up entry (without them a folder holding no
    // picture is a dead end).
    return window->StartGetFile(mwin, title, folder, 1, 0, &PictureBrowser::Finished, this, kTypes) != 0;
  }
  void Tick()
  {
    if (window && window->IsOpen())
      window->Tick();
  }
  // Only outside the chooser's own callbacks (the screen's Back).
  void Close() { window.reset(); }

private:
  static void Finished(GetFile*, char event, void* user)
  {
    auto* self = static_cast<PictureBrowser*>(user);
    if (!self || !self->done || event == 2)
      return;
    const bool chosen = event == 1 && self->window && self->window->GetFilename()[0];
    self->done(chosen, chosen ? self->window->GetFilename() : "", self->window ? self->window->GetLastDir() : "",
               self->doneUser);
  }
  static std::vector<PictureBrowser*>& Live()
  {
    static std::vector<PictureBrowser*> live;
    return live;
  }
  std::unique_ptr<GetFileWin> window;
  Finish done = nullptr;
  void* doneUser = nullptr;
};
}  // namespace OptionScreenKit
