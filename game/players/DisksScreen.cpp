// DisksScreen.cpp - the Disks set-up and high-score screen 'DISK': game speed, disk size, the first
// opponent, and the local and world lists of the current score set.
#include "DisksCollectionController.h"

#include "CommonCC.h"
#include "DesignServices.h"
#include "Disks.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "PlayersScene.h"
#include "MatchContext.h"
#include "MWin.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "ScoresScreen.h"
#include "Sprites.h"
#include "TUser.h"
#include "MenuScreens.h"

namespace
{
using W = DisksW;

// Shared by the callbacks below. StartingCB attaches it to the score lists of the running Disks,
// and it keeps using them until DisksScreenRelease detaches it, which has to happen before those
// lists are destroyed.
ScoresScreen g_table;
// The list shown (0 local, 1 world) and its period.
unsigned char g_which = 0, g_range = SCORES_RANGE_YEAR;

bool RefreshDisksLists()
{
  Disks* disks = RunningPlayers().DisksGame();
  // The set is worked out from the present options at each call, so a changed speed or disk size
  // leads to other lists.
  return disks && disks->GetScores().CheckInstances(DisksCurrentScoreSet(), _ScoresRange(g_range), ScoresCurrentPlayer(RunningGame()));
}

// A stored disk option outside 0..3: "Bad diff val." and 0.
int CheckedDiskOption()
{
  PlayerOptions* o = RunningPlayers().Player1Options();
  if (!o)
    return 0;
  if (o->DisksDifficulty >= DISKS_NUM_OPTIONS)
  {
    DebugError("DisksScreen", "Bad diff val.");
    o->DisksDifficulty = 0;
  }
  return o->DisksDifficulty;
}

CommonCC* Frame(MWinScreens* screens) { return static_cast<MenuScreens*>(screens)->GetCommonCC(); }
const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringOrDefault(token, fallback); }
}  // namespace

void DisksScreenRelease() { g_table.Detach(); }

void DisksCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  // The frame and its buttons come before the check for a Disks object, so the player can still
  // leave the screen when there is none.
  frame->SetupMenuButtonsAndTitle(Text("DISKS", "Disks"), 0, 0);
  frame->AddStartButton(nullptr, &DisksStartGame);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &DisksBackToMainMenu, 1);
  Disks* disks = RunningPlayers().DisksGame();
  if (!disks)
    return;

  const ScoresScreenWidgets w = ScoresScreenWidgetsOf<W>(this);
  g_table.Attach(&disks->GetScores(), &g_which, &g_range, &RefreshDisksLists, w);
  g_table.Start();
  if (EngDeviceGetCurrent())
    PlatformCreateGraphics();
  // The choices below are the player's options.
  if (!DesignGetOptions(0))
    return;

  PlayersScene& scene = RunningPlayers();
  const bool intro = scene.HasIntro();
  if (intro)
    scene.IntroEnsurePeopleOK(1, 0, 0);
  SettingsSetupGameSpeedButtons(nullptr, nullptr, Get(W::GameSpeed), 2, true, -1, true);
  if (MWinButton* list = Get(W::Difficulty))
  {
    list->ListSetStringsLanguageToken(DISKS_NUM_OPTIONS, "Disks_DifficultyList");
    list->ListSetPosNoCallback(CheckedDiskOption());
  }
  if (intro)
  {
    // The opponent is put back to the first of the row: person 9 gives 2, person 20 gives 17.
    const int first = scene.IntroPerson(1) < 17 ? 2 : 17;
    if (MWinButton* set = Get(W::OpponentSet))
      scene.IntroComputerSetChoiceInit(set, 1);
    scene.IntroComputerNameChange(first, 1);
    scene.IntroUpdateSceneForScreen(0);
  }
  // Filled last, when the disk option that helps to pick the score set has been checked.
  g_table.Fill();
}

void DisksCollectionController::TickCB() { g_table.Tick(RunningTickTime()); }

void DisksCollectionController::RenderCB(int pass)
{
  if (pass == 1)
    g_table.Render();
}

char DisksCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  Disks* disks = RunningPlayers().DisksGame();
  if (button == Get(W::GameSpeed))
  {
    SettingsGameSpeedChangedCB(button->GetMWin(), info, 1, 0);
    // The last added score belongs to the set of the old speed, so it is forgotten before the
    // table shows another set. A new difficulty does the same.
    if (disks)
      disks->GetScores().ClearLastAddedLocalScore();
    g_table.Refresh();
    return 1;
  }
  if (button == Get(W::Difficulty))
  {
    PlayerOptions* o = RunningPlayers().Player1Options();
    const int pos = button->ListGetPos();
    // Choosing the present entry again changes nothing and keeps the last added score.
    if (o && pos != o->DisksDifficulty)
    {
      if (pos < 0 || pos >= DISKS_NUM_OPTIONS)
        DebugError("DisksScreen", "Bad diff val.");
      // A position outside the list is reported and stored as 0, so the option stays a valid row.
      o->DisksDifficulty = static_cast<EngUInt8>(pos >= 0 && pos < DISKS_NUM_OPTIONS ? pos : 0);
      if (disks)
        disks->GetScores().ClearLastAddedLocalScore();
      g_table.Refresh();
    }
    return 1;
  }
  if (button == Get(W::OpponentSet))
  {
    RunningPlayers().IntroComputerNameChange(button->ChoiceGetSel() != 0 ? 17 : 2, 1);
    return 1;
  }
  if (button == Get(W::ScoresInfo))
  {
    button->GetMWin()->PopupMessageNoTitle(Text("Disks_ScoresInfoMsg", ""));
    return 1;
  }
  // The table gets its turn after the screen's own choices. What it does not take goes to the
  // common frame, except the two widgets below, whose presses end here.
  if (g_table.HandleButton(button))
    return 1;
  if (button == Get(W::DbgDelete) || button == Get(W::Info))
    return 1;
  return Frame(screens)->ButtonsCallback(button, info);
}
