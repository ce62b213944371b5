// SystemScreen.cpp - the system screen (see SystemScreen.h).
#include "SystemScreen.h"

#include "CommonCC.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "MenuScreens.h"
#include "PlayersScene.h"
#include "ResolutionRecord.h"
#include "ZorvikScreenIds.h"

namespace
{
// Lets the player pick window or full screen, a full-screen mode and an anti-aliasing level, and
// asks the main window for the change. StartingCB records the display in use in the start fields
// and fills the lists; after each choice ButtonsCallback runs UpdateButtons, which compares the
// widgets with those fields and sets changed. ChangeCB turns the choice into a request for the
// window's next tick and then leaves. The pointer chosen comes from modes, so the two are dropped
// together, and the string callbacks must cope with both being null.
const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringOrDefault(token, fallback); }
}  // namespace

SystemCC::SystemCC(MWinScreens* screens) : SystemCollectionController(screens) {}
SystemCC::~SystemCC() = default;

// Entry 1 is the window and any other entry full screen. UpdateButtons and ChangeCB test the
// selection against the same 1, so the numbering must change in all three places.
const char* SystemCC::ModeStringsCB(int entry, MWinButton*, void*)
{
  return entry == 1 ? Text("Startup_Windowed", "Windowed") : Text("Startup_Fullscreen", "Fullscreen");
}

const char* SystemCC::ResStringsCB(int entry, MWinButton*, void* user)
{
  // The user pointer is the controller given to ListSetStringsCallback. Once Leave has dropped
  // modes, a late call gets an empty string instead of reading a dead list.
  SystemCC* self = static_cast<SystemCC*>(user);
  const char* text = self && self->modes ? self->modes->GetFullScreenResModeEntryAsString(entry) : nullptr;
  return text ? text : "";
}

const char* SystemCC::AAStringsCB(int entry, MWinButton*, void* user)
{
  // The entries belong to the chosen mode, so chosen must be set before the list is filled;
  // UpdateButtons does it in that order.
  SystemCC* self = static_cast<SystemCC*>(user);
  const char* text = self && self->modes && self->chosen ? self->modes->GetAAEntryForModeAsString(self->chosen, entry)
                                                         : nullptr;
  return text ? text : "";
}

void SystemCC::StartingCB(void*)
{
  if (CommonCC* frame = static_cast<MenuScreens*>(screens)->GetCommonCC())
    frame->SetupMenuButtons(0, 0, 0, 0);
  // Without the game's window there is no display to change.
  if (!EngMainGetMainWindow())
  {
    modes.reset();
    chosen = nullptr;
    for (SystemW id : {SystemW::Res, SystemW::FreqText, SystemW::Freq, SystemW::Aa, SystemW::AaInfo, SystemW::Change})
      if (MWinButton* b = Get(id))
        b->Hide();
    return;
  }
  // The settings are brought up to date before they are read below, since the start values that
  // decide whether something changed come from them.
  ResolutionUpdateSettingsFromCurrent();
  ResolutionSaveSettings();
  modes = std::make_unique<EngResModes>();
  if (!modes->IsSetup())
  {
    DebugError("SystemCC::StartingCB", "No modes.");
    modes.reset();
  }
  const ResolutionSettings* settings = ResolutionGetSettings();
  // Without settings the screen assumes a window.
  startWindowed = !settings || settings->windowed != 0;
  if (MWinButton* mode = Get(SystemW::Mode))
  {
    mode->ChoiceSetStringsCallback(2, &SystemCC::ModeStringsCB, this);
    mode->ChoiceSetSelNoCallback(startWindowed ? 1 : 0);
  }
  startRes = 0;
  if (modes)
  {
    // In a window the current display says nothing about the preferred full-screen mode, so the
    // stored size and depth pick the list entry. In full screen the mode in use picks it.
    if (startWindowed && settings)
      startRes = modes->GetFullscreenModeNumberFromSettings(settings->fullScreenWidth, settings->fullScreenHeight,
                                                            settings->fullScreenBits);
    else
      startRes = modes->GetFullScreenModeNumberForCurrentFullscreenMode();
    // A negative number means no entry matched; the first mode is taken so that GetMode and the
    // list get a valid start position.
    if (startRes < 0)
      startRes = 0;
    if (MWinButton* res = Get(SystemW::Res))
    {
      res->ListSetStringsCallback(modes->GetNumModes(), &SystemCC::ResStringsCB, this);
      res->ListSetPosNoCallback(startRes);
    }
    chosen = startWindowed ? modes->GetWindowedMode() : modes->GetMode(startRes);
  }
  else
    chosen = nullptr;
  // The anti-aliasing in use: the entry of the stored sample count of the display in use (0 when none).
  startAA = 0;
  if (modes && chosen && settings)
  {
    // The setting stores a type while the list works with indexes. With types 0, 2, 4 and a stored
    // 4, startAA becomes 2; without a match it stays 0. The loop runs to the end, so of several
    // entries with the same type the last one wins.
    const int type = startWindowed ? settings->windowAAType : settings->fullScreenAAType;
    for (int i = 0; i < chosen->numAA; i++)
      if (chosen->aa[i].type == type)
        startAA = i;
  }
  // Both must be equal before UpdateButtons runs, or the untouched screen would already count as
  // changed.
  chosenAA = startAA;
  UpdateButtons();
  if (MWinButton* back = Get(SystemW::Back))
    if (GetWindowP())
      GetWindowP()->SetEscapeButton(back);
}

// Works out changed from scratch on each call, so going back to the starting choices hides
// "Change" again. It reads mode and resolution from the widgets, but the anti-aliasing from
// chosenAA.
void SystemCC::UpdateButtons()
{
  MWinButton* res = Get(SystemW::Res);
  MWinButton* aa = Get(SystemW::Aa);
  MWinButton* change = Get(SystemW::Change);
  if (!modes)
  {
    DebugError("SystemCC::UpdateButtons", "No modes.");
    for (MWinButton* b : {res, aa, change, Get(SystemW::Freq), Get(SystemW::FreqText)})
      if (b)
        b->Hide();
    return;
  }
  MWinButton* modeButton = Get(SystemW::Mode);
  const bool windowed = modeButton ? modeButton->ChoiceGetSel() == 1 : startWindowed;
  changed = windowed != startWindowed;
  const int resPos = res ? res->ListGetPos() : startRes;
  if (res)
    windowed ? res->Hide() : res->Show();
  // The resolution counts only when the display was and stays full screen: starting at entry 3 and
  // picking 5 is a change. A switch to or from a window has already set changed above.
  if (!windowed && !startWindowed && resPos != startRes)
    changed = true;
  chosen = windowed ? modes->GetWindowedMode() : modes->GetMode(resPos);
  // The refresh rate is the display's own: the list holds only "Default" (a display may report no rates
  // at all) and stays hidden.
  if (MWinButton* freq = Get(SystemW::Freq))
  {
    freq->ListSetStringsLanguageToken(1, "Startup_FrequencyDefault");
    freq->Hide();
  }
  if (MWinButton* freqText = Get(SystemW::FreqText))
    freqText->Hide();
  const int numAA = chosen ? modes->GetNumAAEntriesForMode(chosen) : 0;
  if (numAA <= 1)
  {
    chosenAA = 0;
    if (aa)
      aa->Hide();
  }
  else
  {
    // A new mode may have fewer levels than the old one: index 4 in a list of 3 becomes 2. The
    // lower index is kept, so returning to the longer list does not bring 4 back.
    if (chosenAA >= numAA)
      chosenAA = numAA - 1;
    if (aa)
    {
      aa->ListSetStringsCallback(numAA, &SystemCC::AAStringsCB, this);
      aa->ListSetPosNoCallback(chosenAA);
      aa->Show();
    }
  }
  if (chosenAA != startAA)
    changed = true;
  if (change)
    changed ? change->Show() : change->Hide();
}

// Runs when the window has finished the change. It finds the screens through the running game
// instead of the pointer passed in, so it does not depend on the controller still existing. The
// screen is started again only if it is the one showing, so that it reads the new display.
void SystemCC::ResChangeDoneCB(void*)
{
  MenuScreens* screens = RunningPlayers().Screens();
  if (screens && screens->IsOn() && screens->GetCurrentScreen() == SCREEN_mSYS)
    screens->Start(1, 1);
}

void SystemCC::ChangeCB()
{
  EngWindow* window = EngMainGetMainWindow();
  if (!changed || !window || !chosen)
    return;
  const ResolutionSettings* settings = ResolutionGetSettings();
  MWinButton* modeButton = Get(SystemW::Mode);
  const bool windowed = modeButton ? modeButton->ChoiceGetSel() == 1 : startWindowed;
  // The request starts zeroed, so the anti-aliasing fields stay 0 if chosenAA is outside the
  // mode's entries.
  _EngWindowResChangeSettings request{};
  request.valid = 1;
  request.windowed = windowed ? 1 : 0;
  // A window takes its size and depth from the stored settings, not from chosen; without settings
  // the chosen mode's values are used.
  if (windowed && settings)
  {
    request.width = settings->windowWidth;
    request.height = settings->windowHeight;
    request.bitsPerPixel = settings->windowBits;
  }
  else
  {
    request.width = chosen->width;
    request.height = chosen->height;
    request.bitsPerPixel = chosen->bitsPerPixel;
  }
  request.x = settings ? settings->windowX : -1;
  request.y = settings ? settings->windowY : -1;
  if (chosenAA >= 0 && chosenAA < chosen->numAA)
  {
    request.antiAliasingType = chosen->aa[chosenAA].type;
    request.antiAliasingQuality = chosen->aa[chosenAA].quality;
  }
  window->ChangeDeviceResolutionOnNextTick(&request, &SystemCC::ResChangeDoneCB, this);
  // Leave clears chosen, so it must come after the request has been filled.
  Leave();
}

void SystemCC::Leave()
{
  modes.reset();
  chosen = nullptr;
  if (screens)
    static_cast<MenuScreens*>(screens)->GoBack();
}

// Returns 1 for a button handled here and 0 for any other.
char SystemCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(SystemW::Mode) || button == Get(SystemW::Res))
  {
    UpdateButtons();
    return 1;
  }
  if (button == Get(SystemW::Aa))
  {
    if (button->ListGetPos() != chosenAA)
    {
      // The new position is stored before UpdateButtons, which writes chosenAA back into the list
      // and would otherwise undo the player's choice.
      chosenAA = button->ListGetPos();
      UpdateButtons();
    }
    return 1;
  }
  if (button == Get(SystemW::AaInfo))
  {
    button->GetMWin()->PopupMessage(Text("Startup_Antialiasing", "Anti-Aliasing"),
                                    Text("Startup_AntialiasingMessage_Desired", ""));
    return 1;
  }
  if (button == Get(SystemW::Change))
  {
    ChangeCB();
    return 1;
  }
  if (button == Get(SystemW::Back))
  {
    Leave();
    return 1;
  }
  return 0;
}
