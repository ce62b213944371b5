// BlocksScreen.cpp - the Blocks set-up and high-score screen 'BLSC': game speed (each speed has its own
// score set), the room, and the local and world lists of the current speed.
#include "BlocksCollectionController.h"

#include "BlocksGame.h"
#include "CommonCC.h"
#include "DesignServices.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "MatchContext.h"
#include "MWin.h"
#include "OptionsControls.h"
#include "PlayerOptions.h"
#include "ScoresScreen.h"
#include "PlayersScene.h"
#include "Sprites.h"
#include "MenuScreens.h"

namespace
{
using W = BlocksW;

// Holds pointers into g_settings from Attach until Detach, so both live at file scope and outlast
// a single callback.
ScoresScreen g_table;
// The first two bytes are the choices the table works on directly. The whole block is loaded in
// StartingCB and handed back from TickCB and ButtonsCallback.
unsigned char g_settings[BlocksScores::kSettingsSize];
// The score set now on show, kept so that a speed callback which leaves the set unchanged causes
// no refresh.
unsigned g_set = 0;

// Given to the table as its refresh callback. The settings go in first because the list check
// reads the period from them.
bool RefreshBlocksLists()
{
  BlocksGetScores().SetSettings(g_settings);
  return BlocksCheckScoreLists(RunningGame());
}

CommonCC* Frame(MWinScreens* screens) { return static_cast<MenuScreens*>(screens)->GetCommonCC(); }
const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringOrDefault(token, fallback); }
}  // namespace

void BlocksScreenRelease() { g_table.Detach(); }

// The order matters: the choices are loaded and repaired before the table gets their addresses,
// and Fill comes last. Without player options the method returns early, so the speed buttons, the
// room list and Fill are skipped.
void BlocksCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("BLOCKS_HIGH_SCORES", "BLOCKS HIGH SCORES"), 0, 0);
  frame->AddStartButton(nullptr, &BlocksStartGame);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &BlocksBackToMainMenu, 1);

  Design().GetBlocksSettings(g_settings);
  ScoresScreen::RepairChoices(&g_settings[0], &g_settings[1]);
  g_set = BlocksScoreSet(SettingsGetGameSpeed());
  const ScoresScreenWidgets w = ScoresScreenWidgetsOf<W>(this);
  g_table.Attach(&BlocksGetScores(), &g_settings[0], &g_settings[1], &RefreshBlocksLists, w);
  g_table.Start();
  if (EngDeviceGetCurrent())
    PlatformCreateGraphics();
  // The choices below are the player's options.
  if (!DesignGetOptions(0))
    return;
  SettingsSetupGameSpeedButtons(nullptr, nullptr, Get(W::GameSpeed), 2, true, -1, true);
  if (MWinButton* rooms = Get(W::RoomList))
    SettingsInitRoomTypeList(rooms);
  g_table.Fill();
}

void BlocksCollectionController::TickCB()
{
  g_table.Tick(RunningTickTime());
  // Runs after the table's tick, so a choice changed during that tick is stored at once.
  Design().SetBlocksSettings(g_settings);
}

void BlocksCollectionController::RenderCB(int pass)
{
  if (pass == 1)
    g_table.Render();
}

// Returns 1 for a button dealt with here; the rest go on to the shared frame.
char BlocksCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(W::GameSpeed))
  {
    SettingsGameSpeedChangedCB(button->GetMWin(), info, 1, 0);
    const unsigned set = BlocksScoreSet(SettingsGetGameSpeed());
    // Moving from speed 3 to speed 4 changes the set from 4 to 5.
    if (set != g_set)
    {
      g_set = set;
      BlocksGetScores().ClearLastAddedLocalScore();
      g_table.Refresh();
    }
    return 1;
  }
  if (button == Get(W::GameSpeedInfo))
  {
    button->GetMWin()->PopupMessageNoTitle(
      Text("Blocks_GameSpeedInfo", "Each game speed has its own set of scores."));
    return 1;
  }
  if (g_table.HandleButton(button))
  {
    Design().SetBlocksSettings(g_settings);
    return 1;
  }
  // These are swallowed here, so the frame's handler does not see them.
  if (button == Get(W::RoomList) || button == Get(W::DbgDelete) || button == Get(W::Info))
    return 1;
  return Frame(screens)->ButtonsCallback(button, info);
}
