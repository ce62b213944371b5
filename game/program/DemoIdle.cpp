// DemoIdle.cpp - the idle demo's timer, its start with two random computer players and its stop that
// puts the options, the match and the screen back as they were.
#include "DemoIdle.h"

#include "Camera.h"
#include "DemoScreen.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "MWin.h"
#include "PlayerOptions.h"
#include "Replay.h"
#include "SavedMatchState.h"
#include "Sounds.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
constexpr int DELAY_OPTIONS = 70;
constexpr int DELAY_START = 55;
constexpr int DELAY_NEVER = 30000;
constexpr int DELAY_OTHER = 40;
constexpr int CHECK_EVERY = 10;  // ticks skipped between two checks
constexpr int START_TYPE_IDLE_DEMO_RETURN = 12;
constexpr int END_TYPE_IDLE_DEMO = 10;

struct ScreenDelay
{
  const char* id;
  int delay;
};
// Screens with their own delay; every other screen waits DELAY_OTHER. The help, league, tournament,
// network and player screens are read or filled in at leisure: no demo there.
constexpr ScreenDelay SCREEN_DELAYS[] = {
  {"CAMS", DELAY_OPTIONS}, {"CTRL", DELAY_OPTIONS}, {"GRAP", DELAY_OPTIONS}, {"MUSC", DELAY_OPTIONS},
  {"OPTS", DELAY_OPTIONS}, {"SETT", DELAY_OPTIONS}, {"SOND", DELAY_OPTIONS}, {"SRVS", DELAY_OPTIONS},
  {"STAR", DELAY_START},
  {"HCRE", DELAY_NEVER}, {"HELP", DELAY_NEVER}, {"HSHT", DELAY_NEVER}, {"MTUT", DELAY_NEVER},
  {"lNEW", DELAY_NEVER}, {"lPLR", DELAY_NEVER}, {"lSCH", DELAY_NEVER}, {"lSEL", DELAY_NEVER},
  {"lSTN", DELAY_NEVER}, {"lUGM", DELAY_NEVER}, {"mpDC", DELAY_NEVER}, {"mpDS", DELAY_NEVER},
  {"mpNW", DELAY_NEVER}, {"mpOL", DELAY_NEVER}, {"mpSL", DELAY_NEVER}, {"tMAN", DELAY_NEVER},
  {"tNEW", DELAY_NEVER}, {"tSEL", DELAY_NEVER}, {"tUMT", DELAY_NEVER}, {"tUIN", DELAY_NEVER},
  {"tUST", DELAY_NEVER}, {"tmGO", DELAY_NEVER}, {"tmPG", DELAY_NEVER}, {"tmPU", DELAY_NEVER},
  {"uSEL", DELAY_NEVER}, {"uUSR", DELAY_NEVER},
};
// Screens where the timer running out re-arms the full delay instead of starting the demo.
constexpr const char* NO_START_SCREENS[] = {"SRVS", "MTUT", "HSHT"};

EngUInt32 ScreenId(const char* id)
{
  return (EngUInt32(EngUInt8(id[0])) << 24) | (EngUInt32(EngUInt8(id[1])) << 16) | (EngUInt32(EngUInt8(id[2])) << 8) |
         EngUInt32(EngUInt8(id[3]));
}

// What the idle demo changes and puts back.
struct SavedState
{
  EngUInt32 screen = 0;
  int gameState = 0;
  int gameType = 0;
  // The player's options, packed while the demo plays (the whole record is 719 KiB).
  OptionsPackedSnapshot options;
  MatchInfo info;
  EngUInt8 introChoices[OPTIONS_INTRO_BLOCK_SIZE] = {};
  SavedMatchState match;
  // The recording of the game played before (the game-over screen's View Replay): the demo's match
  // records over it, and the player may still want to watch or save it when they come back.
  ReplayContents replay;
  std::string batTextures[2];
};

double g_startTime = 0.0;
EngUInt32 g_timerScreen = 0;  // the screen whose delay the start time was set by
char g_fullDelay = 1;
EngInt8 g_checkCountdown = 0;
char g_running = 0;
std::unique_ptr<SavedState> g_saved;

Game* CurrentGame() { return main_game; }

EngUInt32 CurrentScreen(Game* game) { return game ? game->GetParts()->CurrentScreen() : 0; }

void SaveState(Game* game)
{
  if (!g_saved)
    g_saved = std::make_unique<SavedState>();
  SavedState& s = *g_saved;
  s.screen = CurrentScreen(game);
  s.gameState = game->GetGameState();
  s.gameType = game->GetGameType();
  s.options.Take();
  s.info = game->match.info;
  if (Intro* intro = game->GetIntro())
  {
    std::memcpy(s.introChoices, intro->Choices(), sizeof s.introChoices);
    intro->SetIdleDemoReturnScreen(s.screen);
  }
  else
    Design().GetIntroChoices(s.introChoices);
  game->SaveMatchState(&s.match);
  if (ReplayClass* replay = game->GetReplay())
  {
    s.replay = std::exchange(replay->Contents(), ReplayContents{});
    for (int b = 0; b < 2; ++b)
      s.batTextures[b] = replay->BatTextureFile(b);
  }
}

void RestoreState(Game* game)
{
  if (!g_saved)
    return;
  SavedState& s = *g_saved;
  if (Intro* intro = game->GetIntro())
    std::memcpy(intro->Choices(), s.introChoices, sizeof s.introChoices);
  else
    Design().SetIntroChoices(s.introChoices);
  game->match.info = s.info;
  s.options.Restore();
  game->RestoreMatchState(s.match);
  if (ReplayClass* replay = game->GetReplay())
  {
    replay->Clear();  // no playback position or noted shot of the demo's match stays
    replay->Contents() = std::move(s.replay);
    for (int b = 0; b < 2; ++b)
      replay->SetBatTextureFile(b, s.batTextures[b].c_str());
  }
  game->ApplyGameSpeed();
  game->SetGameState(s.gameState);
  game->SetGameType(s.gameType);
  game->RefreshScene(0);
}
}  // namespace

int DemoIdleDelayForScreen(EngUInt32 screen)
{
  for (const ScreenDelay& d : SCREEN_DELAYS)
    if (ScreenId(d.id) == screen)
      return d.delay;
  return DELAY_OTHER;
}

void DemoIdleResetTimer(char userActive)
{
  g_timerScreen = CurrentScreen(CurrentGame());
  int delay = DemoIdleDelayForScreen(g_timerScreen);
  if (userActive)
    g_fullDelay = 1;
  else if (!g_fullDelay)
    delay /= 2;
  g_startTime = EngMainGetTime() + delay;
}

void DemoIdleTick()
{
  Game* game = CurrentGame();
  if (!game || game->GetGameState() != GAME_STATE_INTRO)
    return;
  // A press that changes the screen (a click, Return) re-arms the timer for the screen it leaves: the
  // screen now showing sets its own delay.
  if (CurrentScreen(game) != g_timerScreen)
    DemoIdleResetTimer(0);
  if (g_checkCountdown > 0)
  {
    g_checkCountdown--;
    return;
  }
  g_checkCountdown = CHECK_EVERY;
  if (EngMainGetTime() < g_startTime)
    return;
  EngUInt32 screen = CurrentScreen(game);
  for (const char* id : NO_START_SCREENS)
    if (ScreenId(id) == screen)
    {
      DemoIdleResetTimer(1);
      return;
    }
  DemoIdleStart();
}

void DemoIdleStart()
{
  Game* game = CurrentGame();
  if (g_running || !game)
    return;
  MWin* mwin = game->GetMWin(1);
  PlayerOptions* options = Design().GetPlayerOptions(0);
  // No demo before a player is loaded (the new-player screen of a first start has options but no player).
  if ((mwin && mwin->IsPopupOn()) || !options || !*Design().GetPlayerFileName())
  {
    DemoIdleResetTimer(0);
    return;
  }
  SaveState(game);
  g_running = 1;
  Sounds::SetIdleDemoPlaying(true);

  // Two neighbouring computer persons of the middle levels, often of the second set.
  int first = EngMiscRandChance(5) ? 8 + EngMiscRand() % 6 : 4 + EngMiscRand() % 10;
  int second = first + 1 + EngMiscRand() % 3;
  if (EngMiscRandChance(1))
    std::swap(first, second);
  if (EngMiscRandChance(2))
    first += 16;
  if (EngMiscRandChance(2))
    second += 16;
  game->match.objects[OBJECT_BAT_0].kind = first;
  game->match.objects[OBJECT_BAT_1].kind = second;
  if (Intro* intro = game->GetIntro())
  {
    intro->SetPerson(0, first);
    intro->SetPerson(1, second);
  }
  else
  {
    EngUInt8 choices[OPTIONS_INTRO_BLOCK_SIZE];
    Design().GetIntroChoices(choices);
    choices[0] = EngUInt8(first);
    choices[1] = EngUInt8(second);
    Design().SetIntroChoices(choices);
  }

  game->match.vars.games[0] = game->match.vars.games[1] = 0;
  game->match.vars.matchLength = 1;
  game->SetGameType(GAME_TYPE_SINGLE);
  game->GetParts()->IntroEnsurePeopleOK(0, 0, 1);
  game->GetParts()->IntroEndAs(END_TYPE_IDLE_DEMO);
  options->Settings.GameSpeed = EngUInt8(3 + EngMiscRand() % 5);
  // The demo's camera: mostly one of the two changing views, else the view behind a bat.
  if (Camera* camera = game->GetCamera())
    camera->demoSettingIndex = EngMiscRandChance(2) ? EngMiscRand() % 2 : 2;
  game->ApplyGameSpeed();
  g_fullDelay = 0;
}

void DemoIdleStop()
{
  Game* game = CurrentGame();
  if (!g_running || !game)
    return;
  DemoIdleEnd();
  game->GetParts()->IntroStart(START_TYPE_IDLE_DEMO_RETURN);
  DemoIdleResetTimer(0);
}

void DemoIdleEnd()
{
  Game* game = CurrentGame();
  if (!g_running || !game)
    return;
  RestoreState(game);
  g_running = 0;
  Sounds::SetIdleDemoPlaying(false);
}

bool DemoIdleIsRunning() { return g_running != 0; }

void DemoIdleWithPlayersOwnValues(const std::function<void()>& save)
{
  const bool idle = g_running && g_saved;
  auto demoOptions = std::make_unique<OptionsRecord>();
  EngUInt8 demoChoices[OPTIONS_INTRO_BLOCK_SIZE] = {};
  Intro* intro = CurrentGame() ? CurrentGame()->GetIntro() : nullptr;
  if (idle)
  {
    OptionsSaveToStruct(demoOptions.get());
    if (intro)
      std::memcpy(demoChoices, intro->Choices(), sizeof demoChoices);
    else
      Design().GetIntroChoices(demoChoices);
    g_saved->options.Restore();
    if (intro)
      std::memcpy(intro->Choices(), g_saved->introChoices, sizeof demoChoices);
    else
      Design().SetIntroChoices(g_saved->introChoices);
  }
  PlayerOptions* options = Design().GetPlayerOptions(0);
  const EngUInt8 demoSpeed = options ? options->Settings.GameSpeed : 0;
  if (options && DemoCC::savedGameSpeed)
    options->Settings.GameSpeed = EngUInt8(DemoCC::savedGameSpeed - 1);
  save();
  if (options)
    options->Settings.GameSpeed = demoSpeed;
  if (idle)
  {
    OptionsRestoreFromStruct(demoOptions.get());
    if (intro)
      std::memcpy(intro->Choices(), demoChoices, sizeof demoChoices);
    else
      Design().SetIntroChoices(demoChoices);
  }
}
double DemoIdleGetStartTime() { return g_startTime; }
EngUInt32 DemoIdleReturnScreen() { return g_saved ? g_saved->screen : 0; }

void DemoIdleReset()
{
  g_startTime = 0.0;
  g_timerScreen = 0;
  g_fullDelay = 1;
  g_checkCountdown = 0;
  g_running = 0;
  g_saved.reset();
  Sounds::SetIdleDemoPlaying(false);
}

// ---- The game's calls -----------------------------------------------------------------------------
void GameParts::DemoIdleTick() { ::DemoIdleTick(); }
void GameParts::DemoIdleStop() { ::DemoIdleStop(); }
// At exit the Demo screen's borrowed game speed goes back to the player too, before the options are kept.
void GameParts::DemoIdleEnd()
{
  ::DemoIdleEnd();
  DemoCC::RestoreGameSpeed();
}
void GameParts::DemoSaveUser()
{
  if (game)
    ::DemoIdleWithPlayersOwnValues([this] { game->SaveUser(1); });
}
void GameParts::DemoIdleResetTimer(char moved) { ::DemoIdleResetTimer(moved); }
