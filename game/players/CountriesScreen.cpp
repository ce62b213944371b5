// CountriesScreen.cpp - the country screen 'mCTY': the list of countries with their flags; its continue
// stores the chosen code (CountrySelectedCode) and hands it to the continue callback, or goes back to
// the screen that opened it.
#include "Countries.h"
#include "UserScreens.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "MWin.h"
#include "MenuScreens.h"

#include <algorithm>
#include <cstring>

namespace
{
// Runs the country screen: fills the list, places the widgets, draws flags beside the visible rows
// and takes the choice. StartingCB prepares the list and loads the flags picture that RenderCB
// draws from. ButtonsCallback leads both the Continue button and the list's own event to
// ContinueCB, which stores the code and leaves the screen. List entry and country number are the
// same value throughout, so a row position serves directly for name, flag and code.
const char* CountryListTextCB(int entry, MWinButton*, void*)
{
  return entry >= 0 && entry < COUNTRY_NUM ? CountryGetCountryNameFromNum(entry) : "";
}

// Flag sizes by layout (0 Normal, 1..4 phones and tablets): width, largest height, height change.
constexpr float kFlagWidth[5] = {20, 70, 40, 45, 30};
constexpr float kFlagHeight[5] = {20, 35, 40, 22, 30};
constexpr float kFlagChange[5] = {-1, 4, 4, 4, 4};
}  // namespace

void CountryCC::StartingCB(void*)
{
  MWinButton* list = Get(CountryW::Country);
  if (!list)
  {
    DebugErrorCode(ENG_FN, EngFourCC("DNEX"));
    return;
  }
  list->PanelSetStringsCallback(COUNTRY_NUM, 10, CountryListTextCB, nullptr);
  // The list's text starts right of the flags.
  list->PanelSetTextOffset(int(kFlagWidth[0]) + 6);
  int local = CountryGetLocalCountryPos();
  if (CountrySelectedCode[0])
    local = std::max(local, CountryGetCountryNumFromCode(CountrySelectedCode, false));
  // Without a local country nothing is chosen for the player: Continue then asks for a choice.
  list->PanelAllowNoSelection();
  list->PanelSetPos(local, 0, 0);
  if (local >= 0)
    list->PanelScrollToSelected();
  // This order, not that of the enum, gives the index into remembered: 0 Title, 1 Country, 2 Note,
  // 3 Continue. The placing below relies on it.
  const CountryW order[4] = {CountryW::Title, CountryW::Country, CountryW::Note, CountryW::Continue};
  // Positions are read once, before any shift is applied. Reading them again on a later entry
  // would add the shifts twice: a title at 18 with a top shift of 10 would go to 28, then 38.
  if (firstEntry)
  {
    for (int i = 0; i < 4; ++i)
      if (MWinButton* b = Get(order[i]))
      {
        remembered[i][0] = b->GetDimensionP()->y;
        remembered[i][1] = b->GetDimensionP()->height;
      }
    firstEntry = 0;
  }
  float top = 0, bottom = 0;
  CountryGetShifts(&top, &bottom);
  if (top != 0 || bottom != 0)
  {
    auto place = [&](CountryW w, float y, float h) {
      if (MWinButton* b = Get(w))
      {
        const _Dimension* d = b->GetDimensionP();
        b->SetDimension(d->x, y, d->width, h);
      }
    };
    place(CountryW::Title, remembered[0][0] + top, remembered[0][1]);
    // The top edge moves down by top and the bottom edge up by bottom. From y 50 and height 323,
    // shifts of 10 and 20 give y 60 and height 293, so the list ends at 353 instead of 373, and
    // the note below moves up by the same 20.
    place(CountryW::Country, remembered[1][0] + top, remembered[1][1] - top - bottom);
    place(CountryW::Note, remembered[2][0] - bottom, remembered[2][1]);
    place(CountryW::Continue, remembered[3][0] - bottom, remembered[3][1]);
  }
  // Needed on every entry because ContinueCB may have released the picture; if it is still loaded
  // this returns at once. A failure only costs the flags, as the list works without them.
  CountryCreateGraphics();
  if (MWinButton* note = Get(CountryW::Note))
  {
    // An empty noteText switches the note off, while a null one selects the language string.
    if (noteText && !*noteText)
      note->Disable();
    else
      note->SetText(noteText ? noteText
                             : EngLanguagesGetStringOrDefault("Country_Note", "Your country is used for online scores."));
  }
}

void CountryCC::RenderCB(int pass)
{
  if (pass == 0)
    UserScreensDrawBackdrop(mwin);
  MWinButton* list = Get(CountryW::Country);
  EngDevice* device = EngDeviceGetCurrent();
  if (pass != 1 || !device || !list || !list->IsVisible() || list->PanelGetNumVisible() < 1)
    return;
  // Only a call that itself switched to 2D switches back, so a caller already drawing in 2D keeps
  // its state. The early returns come before this point, which keeps the pair balanced.
  const bool prepared = device->PrepareFor2DIfNeeded(true);
  device->EnableBlendingType(0);
  const int layout = 0;
  const float A = kFlagWidth[layout], B = kFlagHeight[layout], C = kFlagChange[layout];
  int first = 0, end = 0;
  _Dimension row;
  if (list->PanelGetVisibleRange(&first, &end) && list->PanelGetEntryDimension(first, &row))
  {
    // The height limit comes from the first visible row and serves for all rows. With a row height
    // of 30, H is 20 and the flag is drawn 19 high, starting 5 below the row's top.
    const float H = std::min(row.height, B);
    for (int n = first; n < end && n < COUNTRY_NUM; ++n)
      if (list->PanelGetEntryDimension(n, &row))
      {
        // Inside the list's left edge, before the entry's text.
        const _Dimension flag = {row.x + 3, row.y + row.height / 2 + C / 2 + 0.5f - H / 2, A, C + H};
        CountryDrawFlag(n, &flag);
      }
  }
  device->DisableBlending();
  if (prepared)
    device->RestoreAfter2D();
}

char CountryCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(CountryW::Continue))
    ContinueCB();
  else if (button == Get(CountryW::Country))
  {
    // Other list events are reported as handled too, but do nothing.
    if (info && info->panelEvent == 1)
      ContinueCB();
  }
  else
    return 0;
  return 1;
}

void CountryCC::ContinueCB()
{
  MWinButton* list = Get(CountryW::Country);
  if (!list)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  const int selected = list->PanelGetPos();
  // Reached with -1 when nothing is selected. The stored code and the picture are left as they
  // were, and the player stays on the screen.
  if (selected < 0 || selected >= COUNTRY_NUM)
  {
    if (mwin)
      mwin->PopupMessage(nullptr, EngLanguagesGetStringOrDefault("Country_PleaseSelectACountryFirst",
                                                                 "Please select a country first"));
    return;
  }
  // strncpy writes no terminator after copying two characters, so the zeroed third byte is what
  // ends the string.
  memset(CountrySelectedCode, 0, sizeof(CountrySelectedCode));
  strncpy(CountrySelectedCode, CountryGetCountryCodeFromNum(selected), 2);
  // Happens before the callback, so a callback that draws flags must load the picture again first.
  if (CountryGetDestroyAfterContinue())
    CountryDestroyGraphics();
  void* user = nullptr;
  if (CountryContinueCallback callback = CountryGetContinueCallback(&user))
    callback(CountrySelectedCode, user);
  else if (MenuScreens* manager = dynamic_cast<MenuScreens*>(screens))
    manager->GoBack();
}
