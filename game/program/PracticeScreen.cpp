// PracticeScreen.cpp - the practice set-up screen (see PracticeScreen.h).
#include "PracticeScreen.h"

#include "BallCollisions.h"
#include "CommonCC.h"
#include "DesignServices.h"
#include "EngLanguages.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "MWin.h"
#include "MWinWindow.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "Practice.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <algorithm>

using W = PracticeW;

namespace
{
// The machine's size, its lowest place over the floor and its height: the room's measures.
constexpr float kMachineHalfWidth = 0.114375f;
constexpr float kMachineDepth = 0.1096f;
constexpr float kMachineHeight = 0.16775f;

// These accessors return pointers into the options, so one table row serves both for reading a
// value into a bar and for storing it back. A w of 0 picks the minimum, anything else the maximum.
float* TargetWidth(PlayerOptions* o, int w) { return w ? &o->ShotPracticeSettings.MaxWidth : &o->ShotPracticeSettings.MinWidth; }
float* TargetLength(PlayerOptions* o, int w) { return w ? &o->ShotPracticeSettings.MaxLength : &o->ShotPracticeSettings.MinLength; }
float* TopSpin(PlayerOptions* o, int w) { return w ? &o->ShotPracticeSettings.MaxTopSpin : &o->ShotPracticeSettings.MinTopSpin; }
float* SideSpin(PlayerOptions* o, int w) { return w ? &o->ShotPracticeSettings.MaxSideSpin : &o->ShotPracticeSettings.MinSideSpin; }
float* RobotX(PlayerOptions* o, int w) { return w ? &o->RobotPosMax[0] : &o->RobotPosMin[0]; }
float* RobotY(PlayerOptions* o, int w) { return w ? &o->RobotPosMax[1] : &o->RobotPosMin[1]; }
float* RobotZ(PlayerOptions* o, int w) { return w ? &o->RobotPosMax[2] : &o->RobotPosMin[2]; }

// The row number is the pair's identity: kResets names rows by it and the bar callbacks get it as
// their first argument, so a row added or moved here must be followed there. The robot's x range
// is narrowed by half the machine's width on each side, which keeps the whole machine within the
// table's width.
const PracticeBarPair kPairs[PRACTICE_BAR_PAIRS] = {
  {W::ShotXMin, W::ShotXMax, -TABLE_HALF_WIDTH, TABLE_HALF_WIDTH, 0, 0, &TargetWidth},
  {W::ShotYMin, W::ShotYMax, TABLE_HALF_LENGTH / 3, TABLE_HALF_LENGTH, 0, 0, &TargetLength},
  {W::ShotTBSpinMin, W::ShotTBSpinMax, -1, 1, 0.5f, 0.1f, &TopSpin},
  {W::ShotLRSpinMin, W::ShotLRSpinMax, -1, 1, 0.5f, 0.1f, &SideSpin},
  {W::RobotXPosMin, W::RobotXPosMax, kMachineHalfWidth - TABLE_HALF_WIDTH, TABLE_HALF_WIDTH - kMachineHalfWidth, 0, 0,
   &RobotX},
  {W::RobotYPosMin, W::RobotYPosMax, -TABLE_HALF_LENGTH, TABLE_HALF_LENGTH - 3 * kMachineDepth, 0, 0, &RobotY},
  {W::RobotZPosMin, W::RobotZPosMax, kMachineHeight / 5, kMachineHeight, 0, 0, &RobotZ},
};

// The reset buttons and the pair each sets to 0, 0.
struct ResetButton
{
  W button;
  int pair;
};
// Only a pair whose range contains 0 can stand here. Target length and robot height both start
// above 0.
const ResetButton kResets[] = {
  {W::ShotXReset, 0}, {W::ShotTBSpinReset, 2}, {W::ShotLRSpinReset, 3}, {W::RobotXPosCentre, 4}};

// The screen object may not exist yet, so the lookups below pass on null and their callers test
// for it.
PracticeCollectionController* Screen() { return PracticeCollectionController::singleton; }
MWinHorzScrollbar* Bar(W id) { return Screen() ? Screen()->Get<MWinHorzScrollbar>(id) : nullptr; }
MWinButton* Button(W id) { return Screen() ? Screen()->Get(id) : nullptr; }
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
Intro* TheIntro() { return main_game ? main_game->GetIntro() : nullptr; }

void GoTo(EngUInt32 id)
{
  if (Screen() && Screen()->GetScreens())
    static_cast<ZorvikScreens*>(Screen()->GetScreens())->GoToScreen(id);
}

// The range is set before the value, which is a position within it. The number of decimals then
// follows the small step: the spin bars' 0.1 shows one, a step of 0.014 shows two.
void SetupBar(MWinHorzScrollbar* bar, float lo, float hi, float big, float small, float value)
{
  if (!bar)
    return;
  // A big step of 0 asks for derived steps. The robot speed bar, 0.1 to 1.5, gets 0.14 and 0.014.
  if (big > 0)
    bar->SetRangeFloat(lo, hi, big, small);
  else
    bar->SetRangeFloat(lo, hi, (hi - lo) / 10, (hi - lo) / 100);
  bar->SetPosFloat(value, 0);
  // The caption with the value after it, in as many decimals as a small step needs (fewer letters to
  // squeeze beside the knob).
  bar->SetAutoTextFloat(1, bar->GetSmallStep() >= 0.1 ? 1 : 2, 1, 1.0f, 0);
}

// A bar of pair a moved (b 0: the minimum, 1: the maximum): the other follows when they crossed.
void BarMovedCB(MWin*, _MWinButtonCallbackInfo*, int a, int b)
{
  // StartingCB hands over the row number and which end the bar is; the number is checked because
  // it indexes kPairs.
  if (a < 0 || a >= PRACTICE_BAR_PAIRS)
    return;
  const PracticeBarPair& p = kPairs[a];
  MWinHorzScrollbar* moved = Bar(b ? p.maxBar : p.minBar);
  MWinHorzScrollbar* other = Bar(b ? p.minBar : p.maxBar);
  if (!moved || !other)
    return;
  // With the minimum moved to 0.6 and the maximum at 0.4, the result is 0.6 and the maximum
  // follows. With the minimum at 0.2 the result is 0.4 and nothing is set.
  const float value = PracticeFollowBar(b == 0, moved->GetPosFloat(), other->GetPosFloat());
  if (value != other->GetPosFloat())
    other->SetPosFloat(value, 0);
}

void ResetPairCB(MWin*, _MWinButtonCallbackInfo*, int a, int)
{
  if (a < 0 || a >= PRACTICE_BAR_PAIRS)
    return;
  // Both ends go to 0, so they can't cross and the pair allows a single value. The options keep
  // the old values until PracticeStoreControls runs.
  if (MWinHorzScrollbar* bar = Bar(kPairs[a].minBar))
    bar->SetPosFloat(0, 0);
  if (MWinHorzScrollbar* bar = Bar(kPairs[a].maxBar))
    bar->SetPosFloat(0, 0);
}

// The order matters: the bars go into the options, the options into the machine's settings, and
// then practice is set up. Applying before storing would give the machine the values from before
// the player's last changes.
void ShotCB()
{
  PracticeStoreControls();
  PracticeApplyOptionsToMachine(DesignGetOptions(0));
  if (main_game)
    main_game->GetParts()->PracticeSetup();
  if (Intro* intro = TheIntro())
    intro->End(INTRO_END_BALL_MACHINE, 1);
}

void SoloCB()
{
  const PlayerOptions* options = DesignGetOptions(0);
  // Solo play needs a control mode above 1. With a lower mode, or without options, the player gets
  // the message and stays on this screen with nothing stored.
  if (options && options->ModeSettings.ControlMode > 1)
  {
    PracticeStoreControls();
    if (Intro* intro = TheIntro())
      intro->End(INTRO_END_BLOCKS, 1);
    return;
  }
  if (Screen())
    Screen()->GetMWin()->PopupMessage(EngLanguagesGetStringOrDefault("Common_Sorry", 0, "Sorry"), Text("OnlyAdvancedControlModesMsg"));
}

void HelpCB()
{
  // StartingCB refills the bars from the options when the screen is shown again, so changes not
  // stored here would be lost on the way back.
  PracticeStoreControls();
  GoTo(SCREEN_HELP);
}

void OptionsCB()
{
  PracticeStoreControls();
  GoTo(SCREEN_OPTS);
}

void MainMenuCB()
{
  PracticeStoreControls();
  if (Intro* intro = TheIntro())
    intro->EnsurePeopleOK(1, 0, 0);
  // The match is marked as no longer in progress before the start screen comes up.
  if (main_game)
    main_game->match.info.inProgress = 0;
  GoTo(SCREEN_STAR);
}
}  // namespace

// An index outside the table gives the nearest row: -1 gives the first and 9 the last.
const PracticeBarPair& PracticeGetBarPair(int pair) { return kPairs[std::clamp(pair, 0, PRACTICE_BAR_PAIRS - 1)]; }

// The formula is its own inverse, so both directions share it: bar 1.5 is stored as 0.1, and a
// stored 0.1 shows as 1.5.
float PracticeRobotSpeedStored(float bar) { return 1.6f - bar; }
float PracticeRobotSpeedBar(float stored) { return 1.6f - stored; }

float PracticeFollowBar(bool movedMinimum, float moved, float other)
{
  // Equal values count as not crossed, so the other bar keeps its value.
  if (movedMinimum)
    return moved > other ? moved : other;
  return moved < other ? moved : other;
}

void PracticeStoreControls()
{
  PlayerOptions* options = DesignGetOptions(0);
  // The first target bar stands for all the controls: without it the options are left alone.
  // Further down, each missing control just leaves its own option unchanged.
  if (!options || !Screen() || !Bar(W::ShotXMin))
    return;
  for (const PracticeBarPair& p : kPairs)
    for (int which = 0; which < 2; ++which)
      if (MWinHorzScrollbar* bar = Bar(which ? p.maxBar : p.minBar))
        *p.field(options, which) = bar->GetPosFloat();
  if (MWinHorzScrollbar* bar = Bar(W::RobotSpeed))
    options->ShotPracticeSettings.RobotSpeed = PracticeRobotSpeedStored(bar->GetPosFloat());
  _ShotPracticeSettings& s = options->ShotPracticeSettings;
  if (MWinButton* b = Button(W::ShotSmash))
    s.Smash = b->CheckboxIsChecked() ? 1 : 0;
  if (MWinButton* b = Button(W::ShotFast))
    s.Fast = b->CheckboxIsChecked() ? 1 : 0;
  if (MWinButton* b = Button(W::ShotLob))
    s.Lob = b->CheckboxIsChecked() ? 1 : 0;
}

void PracticeApplyOptionsToMachine(const PlayerOptions* options)
{
  // The machine's settings are replaced as a whole, and null options leave them as they were.
  if (options)
    PracticeGetSettings() = PracticeSettingsFromOptions(*options);
}

void PracticeCollectionController::StartingCB(void*)
{
  if (MWinWindow* window = GetWindowP())
    window->ClearController();
  // The loop index goes into each callback as the pair number, with 0 for the minimum bar and 1
  // for the maximum, which is how BarMovedCB finds the partner.
  for (int i = 0; i < PRACTICE_BAR_PAIRS; ++i)
  {
    if (MWinButton* b = Get(kPairs[i].minBar))
      b->SetCallback(&BarMovedCB, i, 0, 0);
    if (MWinButton* b = Get(kPairs[i].maxBar))
      b->SetCallback(&BarMovedCB, i, 1, 0);
  }
  for (const ResetButton& r : kResets)
    if (MWinButton* b = Get(r.button))
      b->SetCallback(&ResetPairCB, r.pair, 0, 0);
  if (MWinButton* b = Get(W::Shot))
  {
    b->SetPlainCallback(&ShotCB);
    if (b->GetWindow())
      b->GetWindow()->SetFocusButton(b);
  }
  if (MWinButton* b = Get(W::Solo))
    b->SetPlainCallback(&SoloCB);

  CommonCC* frame = static_cast<ZorvikScreens*>(screens)->GetCommonCC();
  // The window has no controller: the frame's buttons call their actions themselves.
  frame->SetupMenuButtonsAndTitle(Text("PRACTICE"), 0, 1);
  frame->AddHelpAndOptionButtons(&HelpCB, &OptionsCB);
  frame->AddMainMenuButton(nullptr, &MainMenuCB, 1);

  if (Intro* intro = TheIntro())
    intro->EnsurePeopleOK(0, 0, 0);

  // Callbacks and menu buttons are already in place here, so without options the player can still
  // leave the screen; only the values stay unfilled.
  PlayerOptions* options = DesignGetOptions(0);
  if (!options)
    return;
  for (const PracticeBarPair& p : kPairs)
    for (int which = 0; which < 2; ++which)
      SetupBar(Get<MWinHorzScrollbar>(which ? p.maxBar : p.minBar), p.lo, p.hi, p.big, p.small,
               *p.field(options, which));
  // The bar runs opposite to the stored value: a stored 0.6 appears as 1.0, and
  // PracticeStoreControls turns it back.
  SetupBar(Get<MWinHorzScrollbar>(W::RobotSpeed), 0.1f, 1.5f, 0, 0,
           PracticeRobotSpeedBar(options->ShotPracticeSettings.RobotSpeed));
  if (MWinButton* b = Get(W::ShotSmash))
    b->CheckboxSet(options->ShotPracticeSettings.Smash ? 1 : 0, 0);
  if (MWinButton* b = Get(W::ShotFast))
    b->CheckboxSet(options->ShotPracticeSettings.Fast ? 1 : 0, 0);
  if (MWinButton* b = Get(W::ShotLob))
    b->CheckboxSet(options->ShotPracticeSettings.Lob ? 1 : 0, 0);
  // PracticeStoreControls doesn't read this bar back, unlike the others filled here.
  SettingsSetupGameSpeedButtons(Get<MWinHorzScrollbar>(W::GameSpeed), nullptr, nullptr, 2, true, -1, false);
}

void PracticeCollectionController::TickCB() {}
void PracticeCollectionController::RenderCB(int) {}
char PracticeCollectionController::ButtonsCallback(MWinButton*, _MWinButtonCallbackInfo*) { return 0; }
