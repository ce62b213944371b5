// MWinCollection.h - one screen's set of windows.
//
// Created only by MWinDesktop::AddCollection, which makes the newest collection the active one. A
// collection keeps one window list per layout (only the current layout's is used); windows are kept in
// the order they were added and at most one is current (the input window). A shown window of kind 1 is
// modal: while one is shown, only modal windows take input.
#pragma once

#include "MWinTypes.h"

#include <memory>
#include <vector>

class EngTexture;

typedef char (*MWinCollectionKeyHook)(int key, void* user);

class MWinCollection
{
public:
  // A null MWin is fatal ("Internal Error (MWinCollection)"). Starts inactive and valid.
  MWinCollection(MWin* mwin, const char* id, MWinDesktop* desktop);
  // Deletes every window of every layout and the background texture.
  ~MWinCollection();
  MWinCollection(const MWinCollection&) = delete;
  MWinCollection& operator=(const MWinCollection&) = delete;

  // ---- Activation and layout ---------------------------------------------------------------------
  // Deactivates every other collection, then marks this one active.
  void Activate();
  // Every window of the current layout stops being current; marks this one inactive.
  void Deactivate();
  bool IsActive() const { return active != 0; }
  bool IsValid() const { return valid != 0; }
  // Own layout index (an active collection is deactivated before and activated after).
  void SetScreenLayout(int layout);
  int GetScreenLayoutNum() const;
  const char* GetID() const { return id; }
  MWin* GetMWin() const { return mwin; }
  MWinDesktop* GetDesktop() const { return desktop; }
  bool HasModal() const { return hasModal != 0; }
  bool GetPopupSavedActive() const { return popupSavedActive != 0; }
  void SetPopupSavedActive(char on) { popupSavedActive = on; }
  // Windows follow the interface scale (off unless set before the windows are added).
  void SetScaled(char on) { scaled = on; }
  bool IsScaled() const { return scaled != 0; }

  // ---- Windows -----------------------------------------------------------------------------------
  // Refuses ("Window with id [%s] already exists.", null) an id already used in the layout; the new
  // window is appended and made current.
  MWinWindow* AddWindow(const char* id, const _MWinWindowCreateInfo* info);
  // Deletes the current layout's windows (deletion waits while the toolkit is dispatching).
  void RemoveAllWindows();
  MWinWindow* GetWindowFromID(const char* id, char report) const;
  MWinWindow* GetNthWindow(int n) const;
  int GetNumWindows() const;
  // The current layout's windows in list order.
  const std::vector<MWinWindow*>& GetWindows() const;
  // The first current window; its current window or its only one.
  MWinWindow* GetCurrentWindow() const;
  MWinWindow* GetCurrentOrOnlyWindow() const;
  // Makes the window current and every other not current.
  void MakeCurrent(MWinWindow* window);
  MWinWindow* GetEscapeWindow() const { return escapeWindow; }
  void SetEscapeWindow(MWinWindow* window) { escapeWindow = window; }
  // Forgets a window that is being removed.
  void ForgetWindow(MWinWindow* window);

  // ---- Background --------------------------------------------------------------------------------
  // The file is loaded by CreateBgTexture (when the graphics are made).
  void SetBgTexture(const char* file, char option1, char option2);
  char CreateBgTexture();
  char CreateGraphics();
  void DestroyGraphics();

  // ---- Input -------------------------------------------------------------------------------------
  // After windows were added, removed, shown or hidden: re-layout, modal rules, current window.
  void WindowsChanged();
  void SelectWindowUnderPointer();
  void SetKeyDownHook(MWinCollectionKeyHook hook, void* user);
  char ButtonPressed(int button, int pressed, int flag);
  char ButtonDoubleClicked(int button);
  char MouseMove();
  char MouseWheelMoved(int amount);
  char HandleKeyDown(int key);
  char KeyDownChar(int ch);
  char KeyUp(int key);
  char ProcessControllerInput(const _MWinControllerInputData* data);
  // Moves the pointer to the centre of the nearest window beyond it in the direction; 0 without one.
  char MoveToWindowNearCursor(signed char dx, signed char dy);
  void MoveMouseToWindowCentre(MWinWindow* window);

  // ---- Frame work --------------------------------------------------------------------------------
  char Tick();
  // Background, windows that are not current, the current one, then the modal ones the same way.
  void Render();

private:
  // The layout index checked ("Invalid screen layout %d", reset to 0).
  int CheckedLayout();
  std::vector<MWinWindow*>& Windows();
  // The pointer-move selection of the current window (forced makes the window-under-pointer rule apply).
  void SelectByPointer(bool forced);

  char active = 0;
  char bgFile[256] = "";
  char bgOption1 = 0, bgOption2 = 0;
  std::unique_ptr<EngTexture> bgTexture;
  char valid = 0;
  int layout = 0;
  char ownLayout = 0;
  char hasModal = 0;
  MWinCollectionKeyHook keyHook = nullptr;
  void* keyHookUser = nullptr;
  MWin* mwin;
  MWinDesktop* desktop;
  char id[MWIN_ID_SIZE] = "";
  std::vector<MWinWindow*> windows[MWIN_NUM_LAYOUTS];
  char popupSavedActive = 0;
  MWinWindow* escapeWindow = nullptr;
  char scaled = 0;
};
