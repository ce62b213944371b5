// DemoScreen.h - the Demo screen ('CPLY'): the player picks two computer players, the room and the demo's
// game speed, and watches them play one game. The player's own game speed is borrowed for the match and
// given back when the screen starts again, when a demo match ends, or when the program ends.
// Main thread only.
#pragma once

#include "DemoCollectionController.h"

// A stored demo player outside the computer persons 2..32 becomes the side's default (left 7, right 11).
int DemoValidPlayer(int stored, int side);

class DemoCC : public DemoCollectionController
{
public:
  explicit DemoCC(MWinScreens* screens) : DemoCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  void StartDemoCB();
  void OptionsCB();
  void MainMenuCB();
  static void StartDemoCB_Static(void* self) { static_cast<DemoCC*>(self)->StartDemoCB(); }
  static void OptionsCB_Static(void* self) { static_cast<DemoCC*>(self)->OptionsCB(); }
  static void MainMenuCB_Static(void* self) { static_cast<DemoCC*>(self)->MainMenuCB(); }
  // Gives a borrowed game speed back to the player.
  static void RestoreGameSpeed();
  // The scene behind the screen, on every scene tick: the intro scene's two bats in their places.
  static void SetupScene();
  void UpdatePanels();
  // The player's game speed plus one while a demo borrows it (0: nothing borrowed).
  static unsigned char savedGameSpeed;

private:
  void InitNameList(MWinButton* list, int player);
};
