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
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;
  // The last main-menu choice's button (1 one player .. 9 demo); null for another value.
  MWinButton* ButtonOfChoice(int choice) const;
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

// The name of the player the game takes when nobody is loaded: the last player of the start-up settings
// when that name is acceptable and its profile exists, else the computer's user name when acceptable
// and free (an existing profile of that name is then loaded), else "Player". lastPlayer and systemName
// may be null or empty; exists answers whether a profile of a name exists.
std::string MainRoadDefaultPlayerName(const char* lastPlayer, const char* systemName, bool (*exists)(const char*));
// Until the player screens choose or make the player, the start screen needs one: loads the last
// player, else the profile of the default name, else creates and saves a new profile of that name with
// the local country, and hands it to the game. True when a player is loaded afterwards.
bool MainRoadEnsurePlayer();
