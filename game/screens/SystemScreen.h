// SystemScreen.h - the system screen 'mSYS': window or full screen, the full-screen mode and the
// anti-aliasing level, changed by the main window on its next tick.
#pragma once

#include <memory>

#include "EngResModes.h"
#include "SystemCollectionController.h"

class SystemCC : public SystemCollectionController
{
public:
  explicit SystemCC(MWinScreens* screens);
  ~SystemCC() override;
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // Brings the buttons in line with the choices: "Res" only in full screen, "Aa" only for a mode with
  // anti-aliasing entries, "Change" only when a choice differs from the display in use.
  void UpdateButtons();
  void ChangeCB();
  void Leave();
  bool IsChanged() const { return changed; }
  const _EngResMode* GetChosenMode() const { return chosen; }
  int GetChosenAA() const { return chosenAA; }

private:
  static const char* ModeStringsCB(int entry, MWinButton* button, void* user);
  static const char* ResStringsCB(int entry, MWinButton* button, void* user);
  static const char* AAStringsCB(int entry, MWinButton* button, void* user);
  static void ResChangeDoneCB(void* self);

  bool changed = false;
  bool startWindowed = true;
  int startRes = 0;
  int startAA = 0, chosenAA = 0;
  std::unique_ptr<EngResModes> modes;
  const _EngResMode* chosen = nullptr;
};
