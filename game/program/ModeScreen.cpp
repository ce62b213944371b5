// ModeScreen.cpp - the control-mode screen (see ModeScreen.h).
#include "ModeScreen.h"

#include "CommonCC.h"
#include "ControlModes.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "Game.h"
#include "MWin.h"
#include "MWinWindow.h"
#include "PlayerOptions.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using W = ModeW;

namespace
{
// Stage value written once the set-up is over. It matches neither stage 1 nor stage 2, so the
// screen then shows no guidance and locks nothing.
constexpr char kSetupDone = 99;

ModeCollectionController* Screen() { return ModeCollectionController::singleton; }
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
const char* ModeName(int mode) { return EngLanguagesGetStringOrDefault("ControlModesList", mode, ""); }
char SetupStage() { return main_game ? main_game->modeSetupStage : 0; }

// Falls back to mode 1 when there are no options or the stored mode is out of range, so the result
// can index the mode flags and the mode list without another check.
int PlayerMode()
{
  const PlayerOptions* options = DesignGetOptions(0);
  if (!options)
    return 1;
  const int mode = options->ModeSettings.ControlMode;
  return mode < 0 || mode >= NUM_CONTROL_MODES ? 1 : mode;
}

// Which flag of the mode each aspect label follows (-1: always the player's).
constexpr int kAspectFlag[4] = {0, 1, -1, 2};
// Indexed by aspect - 1, in step with kAspectFlag. Shot power, the third, has flag -1 and so stays
// enabled in every mode.
constexpr W kAspectLabels[4] = {W::BatMovement, W::ShotSelect, W::ShotPower, W::ShotSpin};

// Rereads the mode from the options, so a new choice has to be stored before this is called.
// Buttons the screen lacks are skipped.
void UpdateModeTexts()
{
  ModeCollectionController* s = Screen();
  if (!s)
    return;
  const int mode = PlayerMode();
  char text[256];
  snprintf(text, sizeof text, "%s %s", ModeName(mode), Text("ControlModeTutorial"));
  if (MWinButton* b = s->Get(W::Test))
    b->SetText(text);
  snprintf(text, sizeof text, "%s %s", ModeName(mode), Text("SETTINGS"));
  if (MWinButton* b = s->Get(W::ModeDetailsTitle))
    b->SetText(text);
  for (int aspect = 1; aspect <= 4; ++aspect)
  {
    MWinButton* b = s->Get(kAspectLabels[aspect - 1]);
    if (!b)
      continue;
    const char* token = ModeAspectToken(mode, aspect);
    // Only the disabled token gets a readable default; the other tokens serve as their own
    // fallback.
    b->SetText(EngLanguagesGetStringOrDefault(token, 0, std::strcmp(token, "Common_Disabled") == 0 ? "Disabled" : token));
    if (ModeAspectEnabled(mode, aspect))
      b->Enable();
    else
      b->Disable();
  }
}

// Writes the choice straight into player 0's options. The comparison uses the raw stored value,
// not PlayerMode: with 7 stored the list shows mode 1, and picking mode 1 still stores 1.
void ModeListCB(MWin*, _MWinButtonCallbackInfo* info, int, int)
{
  if (!info || info->listEvent != 1)
    return;
  PlayerOptions* options = DesignGetOptions(0);
  if (!options || info->listPos < 0 || info->listPos >= NUM_CONTROL_MODES)
    return;
  if (info->listPos == options->ModeSettings.ControlMode)
    return;
  options->ModeSettings.ControlMode = info->listPos;
  UpdateModeTexts();
}

void TutorialCB()
{
  if (Screen() && Screen()->GetScreens())
    static_cast<ZorvikScreens*>(Screen()->GetScreens())->GoToScreen(SCREEN_MTUT);
}

void ControlsInfoCB()
{
  if (Screen())
    Screen()->GetMWin()->PopupMessage(Text("Common_Warning"), Text("Controls_AlternativeMouseControlMsg"));
}
}  // namespace

// A cleared flag reads "Automatic" for movement but "Common_Disabled" for the other aspects. For
// example, aspect 4 looks up flag column 2 of the mode. Arguments out of range give
// "UserControlled", which agrees with the true that ModeAspectEnabled returns for them.
const char* ModeAspectToken(int mode, int aspect)
{
  if (mode < 0 || mode >= NUM_CONTROL_MODES || aspect < 1 || aspect > 4)
    return "UserControlled";
  const int flag = kAspectFlag[aspect - 1];
  if (flag < 0)
    return "UserControlled";
  if (CONTROL_MODE_FLAGS[mode][flag])
    return "UserControlled";
  return aspect == 1 ? "Automatic" : "Common_Disabled";
}

bool ModeAspectEnabled(int mode, int aspect)
{
  if (mode < 0 || mode >= NUM_CONTROL_MODES || aspect < 1 || aspect > 4)
    return true;
  const int flag = kAspectFlag[aspect - 1];
  return flag < 0 || CONTROL_MODE_FLAGS[mode][flag] != 0;
}

void ModeScreenBack()
{
  // Marked before the screen changes, so whatever runs during the change already sees the set-up
  // as done.
  if (main_game && main_game->modeSetupStage == 2)
    main_game->modeSetupStage = kSetupDone;
  // The game can call this without this screen's controller, in which case the screens come from
  // main_game instead.
  if (Screen() && Screen()->GetScreens())
    static_cast<ZorvikScreens*>(Screen()->GetScreens())->GoBack();
  else if (main_game)
    if (ZorvikScreens* screens = main_game->GetScreens(1))
      screens->GoBack();
}

// Connects the buttons, builds the frame, fills in the texts and list, and applies the set-up
// stage last, because UpdateModeTexts and the list setup come before the locks that the stage puts
// on buttons.
void ModeCollectionController::StartingCB(void*)
{
  if (MWinWindow* window = GetWindowP())
    window->ClearController();
  if (MWinButton* b = Get(W::Mode))
    b->SetCallback(&ModeListCB, 0, 0, 0);
  if (MWinButton* b = Get(W::Test))
    b->SetPlainCallback(&TutorialCB);
  if (MWinButton* b = Get(W::TrackPadInfo))
    b->SetPlainCallback(&ControlsInfoCB);

  CommonCC* frame = static_cast<ZorvikScreens*>(screens)->GetCommonCC();
  frame->SetupMenuButtonsAndTitle(Text("ControlMode"), 0, 1);
  frame->AddBackButton(nullptr, &ModeScreenBack);

  char text[256];
  snprintf(text, sizeof text, "%s:", Text("ControlMode"));
  if (MWinButton* b = Get(W::ModeText))
    b->SetText(text);
  if (MWinButton* b = Get(W::Test); b && b->GetWindow())
    b->GetWindow()->SetFocusButton(b);
  if (MWinButton* b = Get(W::Mode))
  {
    b->ListSetStringsLanguageToken(NUM_CONTROL_MODES, "ControlModesList");
    // Set without the callback, so showing the stored mode does not count as a choice by the
    // player. The strings go in first, so the position refers to a filled list.
    b->ListSetPosNoCallback(PlayerMode());
  }
  UpdateModeTexts();

  // Hidden first on each start, so hints from an earlier visit in another stage do not remain. The
  // stage branches below show only what they need.
  for (W id : {W::NewUserMsg2, W::NewUserMsg4, W::TutArrow2, W::TrackPadInfo})
    if (MWinButton* b = Get(id))
      b->Hide();
  const char stage = SetupStage();
  if (stage == 1)
  {
    if (MWinButton* b = Get(W::NewUserMsg2))
      b->Show();
    if (MWinButton* b = Get(W::TutArrow2))
      b->Show();
    // The mode is locked in stage 1 while the tutorial button stays usable, which leaves the
    // tutorial as the way on.
    if (MWinButton* b = Get(W::Mode))
      b->Disable();
  }
  else if (stage == 2)
  {
    if (MWinButton* b = Get(W::NewUserMsg4))
    {
      b->Show();
      // Centres the message on a screen 640 wide and keeps its height: a width of 300 gives x =
      // 170.
      b->SetPos((640 - b->GetDimensionP()->width) / 2, b->GetDimensionP()->y);
    }
    if (MWinButton* b = Get(W::Mode))
      b->Disable();
    if (MWinButton* b = Get(W::Test))
      b->Disable();
  }
}

void ModeCollectionController::TickCB()
{
  // The first-time set-up points at the tutorial button with a throbbing arrow.
  if (SetupStage() != 1)
    return;
  if (MWinButton* arrow = Get(W::TutArrow2))
  {
    const double t = EngMainTime;
    // The fourth factor swings between 0.6 (sine at -1) and 1.0 (sine at 1). One cycle takes 2 pi
    // / 6, about 1.05 units of EngMainTime.
    arrow->SetColourMultiplier(1, 1, 1, float(0.6 + 0.4 * (0.5 + 0.5 * std::sin(t * 6.0))));
  }
}

void ModeCollectionController::RenderCB(int) {}
// Nothing to handle here, as StartingCB gives the buttons their own callbacks.
char ModeCollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }
