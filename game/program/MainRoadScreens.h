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
#include <vector>

class MWin;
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
  // The scene tick behind the screen: the medallion stands at the start screen's place (the screen
  // manager parks it out of sight before every screen's scene tick).
  static void SetupScene();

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
  // The scene tick behind the screen: the opponent's bat stands at the screen's preview place.
  static void SetupScene();
  // The opponent's name, country, flag and statistics bars.
  void UpdateOpponent();
  // The screen's preview place of the opponent's bat.
  float preview[3] = {0.413f, -13.151f, 9.76f};  // the opponent bat's place in the scene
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

// The start screen's Player question (change player, view the account profile, or cancel); the
// two-player screen's New button asks it too.
void MainRoadAskPlayerOrProfile(MWin* mwin);
// The Network Game button: a failed firewall check in full screen is explained; with no server set
// (Options > Network Games > Server, or the address keys of Zorvik.cfg) it says where to set one; a
// player with an online
// account goes to the network screens (a message while this version has none); anyone else is asked to
// connect to an online account first. An account whose sign-in the service has ended is offered the
// sign-in again (its name filled in) instead of a lobby that would refuse it. A start that has only the
// account's saved sign-in asks the service first, off the main thread: "Contacting the server..." (with
// a Cancel) shows until MainRoadSignInCheckTick takes the answer and goes on.
void MainRoadNetworkGame(MWin* mwin);
// Each frame (the Game's tick): once the service answered Network Game's check of the sign-in, keeps the
// answer (also after a Cancel) and, while its note is still shown, closes it and goes on as Network Game
// does. True while the check is under way.
bool MainRoadSignInCheckTick(MWin* mwin);

// Player 2's entry in the two-player screen's list of stored players: the remembered name when it is in
// the list (the exact name first, else the last name that begins with it, as names are remembered
// shortened to 15 characters), otherwise the last player other than player 1, otherwise entry 0;
// -1 for an empty list.
int MainRoadPlayer2Entry(const std::vector<std::string>& names, const char* remembered, const char* player1);
// Fills the two-player screen's list with the stored players and loads the chosen player 2 (when it is
// not already the loaded one). False when there are no stored players or the choice cannot be loaded.
bool TwoPlayersGetUserForPlayer2();
// Loads a stored player as player 2 of the two-player match (remembered for the next visit): the
// player's options, controls and bat take part in the match.
bool TwoPlayersLoadPlayer2(const char* name);

