// MainRoadScreens.h - the behaviour of the screens on the way from the main menu into a match and back:
// the start screen ('STAR'), the one-player match screen ('SING') and the pause screen ('PAUS'), whose
// controllers derive from their layouts and are made by the screen manager; the game-over ('GOVR') and
// two-player ('TWOP') screens fill their layouts' behaviour slots in MainRoadScreens.cpp.
// Main thread only.
#pragma once

#include "PauseCollectionController.h"
#include "SinglesCollectionController.h"
#include "StartupCollectionController.h"

#include <string>

class ZorvikScreens;

class StartupCC : public StartupCollectionController
{
public:
  explicit StartupCC(MWinScreens* screens) : StartupCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // The last main-menu choice's button (1 one player .. 9 demo); null for another value.
  MWinButton* ButtonOfChoice(int choice) const;

private:
  // A player without a country goes to the country screen at the first tick (not while this screen
  // is still being started).
  bool needsCountry = false;
};

class SinglesCC : public SinglesCollectionController
{
public:
  explicit SinglesCC(MWinScreens* screens) : SinglesCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  static void StartCB();
  void UpdateOpponent();
  // The screen's preview place of the opponent's bat.
  float preview[3] = {0.0f, -13.048f, 9.756f};
};

class PauseCC : public PauseCollectionController
{
public:
  explicit PauseCC(MWinScreens* screens) : PauseCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
};

// The last main-menu choice stored in player 1's options (1..9; 0 without a player).
int MainRoadLastChoice();
// Starts the next game of a one-player or two-player match from the game-over screen.
void GameOverStartCB();
// A stored opponent person outside 2..32 becomes 4.
int MainRoadValidOpponent(int stored);

