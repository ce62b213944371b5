// ControlsScreen.h - the controls screen 'CTRL': which controllers a player uses, which key, button,
// axis or hat serves each of the 26 play actions, each axis's dead zone and inversion, the extra power
// and spin controls and the sensitivities. It edits the player's controller configuration (Input) in
// place and writes the player's controller file when it is left or reset.
//
// A redefinition waits inside the button callback (at most about 2.25 s) for an element of the current
// device, with the interface's own input off; the keys the game keeps for itself are refused.
// Main thread only.
#pragma once

#include "ControlsCollectionController.h"
#include "Input.h"

class ControlsCC : public ControlsCollectionController
{
public:
  explicit ControlsCC(MWinScreens* screens);
  ~ControlsCC() override;

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // The player (0 or 1) the screen sets up; any other value is reported and player 0 is taken. With
  // nameInTitle the titles name the player.
  static void SetUser(int player, bool nameInTitle);
  static int GetUser();
  // Spin controls exist only in that player's professional control mode (3).
  static bool AreSpinControlsOn(int player);
  // The sensitivity of the player's current controller times its overall sensitivity.
  static float GetMoveSensitivity(int player);
  static float GetShotPowerSensitivity(int player);
  static float GetShotSideSensitivity(int player);
  static float GetSpinYSensitivity(int player);
  static float GetSpinXSensitivity(int player);
  // The warning the control-mode screen shows before mouse play.
  static void ShowMouseWarning(MWin* mwin);

  // The configuration the screen edits: the game's Input unless one is given (null: the game's again).
  static void UseInput(Input* input);
  // Called at every waiting step of a redefinition before the device is polled (tests type there).
  static void SetRedefineWaitHook(void (*hook)(int step, void* user), void* user);

  // The control index of a mapping button, -1 for another button.
  int ControlOf(const MWinButton* button) const;
  MWinButton* MappingButton(int control) const;
  // Starts the redefinition of a control (what a press of its mapping button does).
  void MappingCB(int control);
  void BackCB();

private:
  struct AxisButtons;
  static void RedefineElementCB(int device, int element, const _EngInputEvent* event, void* data);
  static void AfterDeadZonePopupCB(MWin* mwin, char result, void* user);
  static void AfterInvertMoveCB(MWin* mwin, char result, void* user);
  static void AfterInvertPowerCB(MWin* mwin, char result, void* user);
  static void AfterResetCB(MWin* mwin, char result, void* user);

  InputPlayTable* Table() const;
  InputPlayEntry* Current() const;
  int NumDevices() const;
  bool IsKeyboard() const;
  bool IsMouse() const;
  void SelectController();
  void EnsureOneActive();
  void UpdateButtons();
  void WriteMappingTexts();
  void WriteTitle();
  void FillSensitivities();
  void StoreSensitivity(int slider);
  void DeadZoneCB(int control);
  void InvertCB(int control);
  bool CheckAxisControl(int control, int* element, int* controlType);
  void FinishInvert();
  void Message(const char* title, const char* text);

  int openedController = 0;
  // A running redefinition.
  bool waiting = false;
  int gotElement = -1;
  int gotKind = 0;
  int expectedKind = 0;
  // The dead-zone and invert questions.
  int questionControl = -1;
  int questionElement = -1;
  int questionType = 0;
  bool invertMoving = false;
  bool invertPower = false;
  char deadZoneText[8] = "";
  bool fillingSliders = false;
};
