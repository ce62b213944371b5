// GameTestFixture.h - a whole Game on a program object, headless: its own screens (shown on request, on
// device type 0), intro, replay, logo, practice, tutorial and mini-games; a fake stands in for the
// engine's event pump and frame and logs the few steps whose parts need more than a headless game (the
// network match's step, the scene's and screens' passes) in their order; the engine clock driven by the
// test.
#pragma once

#include "../match/ComputerTestFixture.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "GameServices.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "Replay.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The engine clock of the tests: seconds set by the test.
inline double g_fakeNow = 0.0;
inline double FakeNow() { return g_fakeNow; }
inline void FakeSleep(unsigned ms) { g_fakeNow += ms / 1000.0; }
inline const EngClockSource FAKE_CLOCK = {FakeNow, FakeSleep};

// The device's event pump and frame faked; the remaining hooked steps logged by name.
struct LoggingParts : GameParts
{
  using GameParts::GameParts;
  std::vector<std::string> log;
  char eventsResult = 1;     // what ProcessEvents gives
  double frameSeconds = 0.0;  // how far each frame rendered now moves the fake clock

  void Log(const char* what) { log.emplace_back(what); }
  bool Logged(const std::string& what) const
  {
    for (const std::string& entry : log)
      if (entry == what)
        return true;
    return false;
  }

  char ProcessEvents() override { return eventsResult; }
  void RenderFrameNow(char timing, char noSwap) override
  {
    Log("RenderFrameNow");
    g_fakeNow += frameSeconds;
  }
  void NetworkMatchStep() override { Log("NetworkMatchStep"); }
  void SceneClear() override { Log("SceneClear"); }
  void SceneRender() override { Log("SceneRender"); }
  void ScreensRender(int pass) override { log.push_back("ScreensRender " + std::to_string(pass)); }
};

// A game made as the program makes it, the clock faked, 60 frames a second, every random draw seeded.
struct GameFixture : testing::Test
{
  // The device type is the process's: a fixture that chooses its own gets the one before back at its end,
  // after the game (whose meshes the type lets go) is gone.
  const _EngDeviceType deviceTypeBefore = EngMainGetDeviceType();
  Program program;
  EngFont font;  // not created: the interface lays its texts out without drawing them
  Game* game = nullptr;
  LoggingParts* parts = nullptr;

  GameFixture()
  {
    ComputerTestLoadData();
    g_fakeNow = 100.0;
    EngMainSetClockSource(&FAKE_CLOCK);
    EngMainFramesPerSecond = 60.0f;
    EngMainFrameTime = 1.0f / 60.0f;
    std::memset(EngKeyStates, 0, sizeof EngKeyStates);
    MakeGame();
  }
  // A new game (the old one deleted), as the program makes it.
  void MakeGame()
  {
    delete game;
    delete parts;
    game = new Game(&program, nullptr, 0);
    main_game = game;
    parts = new LoggingParts(game);
    game->SetParts(parts);
    game->GetMWin(0)->GetFonts()->AddUserFontPointer("Main", &font);
    game->InitPhysicsSettings();
    SimulateResetPlayMults();
    EngMiscSeedRand(5);
  }
  ~GameFixture() override
  {
    delete game;
    delete parts;
    main_game = nullptr;
    std::remove(OptionsGetFileName());  // the options a screen's close saved: the next test starts without
    EngMainSetClockSource(nullptr);
    std::memset(EngKeyStates, 0, sizeof EngKeyStates);
    EngProgram::SetMainDeviceType(deviceTypeBefore);
  }

  MatchContext& Match() { return game->match; }
  GameVariables& Vars() { return game->match.vars; }

  // A match of two persons (kind >= 2 a computer person) in state 2, set up and ready.
  void StartMatch(int person0, int person1, int state = GAME_STATE_MATCH)
  {
    Match().objects[OBJECT_BAT_0].kind = person0;
    Match().objects[OBJECT_BAT_1].kind = person1;
    game->SetGameState(state);
    game->SetupNewMatch();
    Match().info.ready = 1;
    game->SetTickRate(60.0f);
    // A new match swallows input for its first ticks; the tests press their keys at once.
    Match().info.inputSwallowCount = 0;
  }

  // A match of persons 4 and 12 started, its replay begun afresh with `shots` path shots from where the
  // ball stands, the hitters taking turns.
  ReplayClass* StartMatchWithShots(int shots)
  {
    StartMatch(4, 12);
    ReplayClass* replay = game->GetReplay();
    replay->InitForNewMatch();
    for (int shot = 0; shot < shots; ++shot)
      replay->NewPathShot(Match().objects[OBJECT_BALL], 0, char(shot & 1));
    return replay;
  }

  // The game's own screens on (headless), showing the last of these, each gone to from the one before
  // as the player goes; an empty list turns the screens off.
  void ShowScreens(const std::vector<EngUInt32>& stack)
  {
    ZorvikScreens* screens = game->GetScreens(0);
    if (stack.empty())
    {
      if (screens->IsOn())
        screens->End(1);
      return;
    }
    if (screens->IsOn())
      screens->GoToScreen(*stack.begin());
    else
    {
      screens->SetCurrentScreen(*stack.begin());
      screens->Start(0, 0);
    }
    for (auto it = stack.begin() + 1; it != stack.end(); ++it)
      screens->GoToScreen(*it);
  }
  // The intro scene took over on this screen (as its start type has it).
  bool IntroShows(EngUInt32 screen) { return game->GetGameState() == GAME_STATE_INTRO && CurrentScreen() == screen; }
  // The screen showing; 0 while the screens are off.
  EngUInt32 CurrentScreen()
  {
    ZorvikScreens* screens = game->GetScreens(0);
    return screens->IsOn() ? screens->GetCurrentScreen() : 0;
  }

  void Press(int key) { EngKeyStates[key] = 2; }
  void Release(int key) { EngKeyStates[key] = 0; }
};
