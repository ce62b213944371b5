// MWinScreens.h - the toolkit's screen switcher, base of the game's screen manager.
//
// Puts the toolkit's rules around the screen stack (EngScreens): closes a popup before a change, removes
// every collection of the desktop between the old screen and the new one, gives the subclass four hooks,
// and can fade the picture out and in (0.15 s each way) around each change. One per program, registered
// with the root at construction so every controller reaches it through MWin::GetScreens.
#pragma once

#include "MWinTypes.h"

class EngScreens;

class MWinScreens
{
public:
  // Fatal for a null root ("No m_mwinp"); fade: wrap every change in a fade.
  MWinScreens(MWin* mwin, char fade);
  virtual ~MWinScreens();
  MWinScreens(const MWinScreens&) = delete;
  MWinScreens& operator=(const MWinScreens&) = delete;

  // ---- Hooks, in slot order ---------------------------------------------------------------------
  // Registers every screen.
  virtual char CreateAllScreens() { return 1; }
  // The new screen is current, its collection not built yet.
  virtual void PreChanging() {}
  virtual void PostChanging(EngUInt32 current) {}

  // ---- Operations (each reports NSTP without a screen stack) --------------------------------------
  char AddScreen(EngUInt32 id, MWinCollectionController* controller);
  // Removes all screens, installs the change callbacks and runs CreateAllScreens.
  char SetupAllScreens();
  void RemoveAllScreens();
  void Start(signed char turnOn, char fadeOut, char fadeIn);
  void StartScreen(EngUInt32 id, signed char turnOn);
  void End(signed char turnOff);
  // Closes a shown popup first; data reaches the new controller's StartingCB.
  void GotoScreen(EngUInt32 id, void* data);
  void GoBack();
  void ReloadCurrentScreen();
  EngUInt32 GetCurrentScreen() const;
  EngUInt32 GetPreviousScreen() const;
  char SetCurrentScreen(EngUInt32 id);
  // The root is on and the screens are on.
  bool IsOn() const;
  bool IsStarted() const;
  void Render(int pass);
  bool Tick();

  MWin* GetMWin() const { return mwin; }
  EngScreens* GetEngScreens() const { return screens; }
  bool IsFading() const { return fade != 0; }

  // Draws the fade (direction -1 out, +1 in) over duration seconds in its own frames; nothing when the
  // frame rate is 1 or less or there is no device.
  static void Fade(int direction, float duration);

private:
  static void PreChangingCB_Static(MWin* mwin, void* data);
  static int PostChangingCB_Static(MWin* mwin, void* data);
  void PreChangingCB();
  int PostChangingCB();
  void FadeOut();
  void FadeIn();

  EngScreens* screens = nullptr;
  char fade;
  MWin* mwin;
};

// Length of each half of a screen fade, seconds.
constexpr float MWIN_SCREEN_FADE_TIME = 0.15f;
