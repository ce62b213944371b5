// MWin.h - the root of the interface toolkit, one per program.
//
// MWin owns the desktop with every collection, window and button, the interface texture store, the font
// table, an optional background image, the settings with the five layout records, the single queued
// button message, the controller-mode state with its focus highlight, and the popup state. It receives
// the program's input events, controller actions and stick positions, routes them to the desktop, ticks
// the desktop once a frame and draws it when the game's render asks. Coordinates are 640 by 480 units.
//
// Removal during dispatch: every entry point (input, tick, render, a press delivery) counts as a
// dispatch. Collections, windows and buttons removed while a dispatch runs are unlinked at once (no
// look-up or walk finds them again) but deleted only when the outermost dispatch returns, so a callback
// may change the screen while the objects that called it are still on the stack.
//
// Index of MWin.cpp:
//   1. Sound and scale helpers        5. Controller input and highlight
//   2. Construction and life cycle    6. Queued message and look-ups
//   3. Deferred removal               7. Layouts and settings
//   4. Pointer and input routing      8. Tick, rendering and text
// The popups are in MWinPopups.cpp, the colour chooser's graphics in MWinColourChooser.cpp.
#pragma once

#include "MWinPopups.h"
#include "MWinTypes.h"

#include <memory>
#include <vector>

class EngFont;
class EngTexture;
class MWinFonts;
class MWinTextures;

class MWin
{
public:
  // ---- Construction and life cycle ------------------------------------------------------------------
  // Creates the desktop, the texture store and the font table (each a fatal check), applies the default
  // settings and layouts, and installs the controller hooks.
  explicit MWin(Game* game);
  ~MWin();
  MWin(const MWin&) = delete;
  MWin& operator=(const MWin&) = delete;

  // Turns the interface on ("MWin already on" when on): input allowed, graphics made when a device
  // exists, layout chosen. Returns 1.
  char Startup();
  // Turns it off ("MWin not on" when off): popup closed, collections removed, graphics released, queue
  // emptied, pointer (-1, -1). Returns 1.
  char Shutdown();
  char IsOn() const;
  // Textures, fonts, every collection's graphics and the background image (only while on).
  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();
  // Background mode 3: loads the background image (mode 1 when it cannot be loaded).
  char CreateBgClearImage();

  // A second screen manager is fatal ("Screens already set").
  void SetScreens(MWinScreens* screens);
  // Forgets the screen manager when it goes (not owned).
  void ForgetScreens(MWinScreens* gone);
  // "No screens" when none is set.
  MWinScreens* GetScreens() const;
  EngUInt32 GetCurrentScreenNum() const;
  EngUInt32 GetPreviousScreenNum() const;
  // allowNull 0: a missing game is fatal.
  Game* GetGame(char allowNull) const;
  MWinDesktop* GetDesktop() const { return desktop.get(); }
  MWinTextures* GetTextures() const { return textures.get(); }
  MWinFonts* GetFonts() const { return fonts.get(); }

  // ---- Deferred removal -----------------------------------------------------------------------------
  // Marks a dispatch (nested calls count); when the outermost one ends, removed objects are deleted.
  class DispatchGuard
  {
  public:
    explicit DispatchGuard(MWin* mwin);
    ~DispatchGuard();
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

  private:
    MWin* mwin;
  };
  // Deletes the object now, or when the outermost dispatch ends. The caller has unlinked it already.
  void Retire(MWinButton* button);
  void Retire(MWinWindow* window);
  void Retire(MWinCollection* collection);
  bool IsDispatching() const { return dispatchDepth > 0; }

  // ---- Input ----------------------------------------------------------------------------------------
  // The program's input event: 1 pointer moved to (a, b) pixels, 2 button a pressed (b non-zero) or
  // released, 3 double click of a, 4 wheel by a, 5 key a down, 6 key up, 7 character a. Non-zero when
  // the interface used it; 0 while off or input is disallowed and for other kinds.
  char ProcessInput(unsigned kind, float a, float b);
  // The pointer at (x, y) pixels: stored in 640 by 480 units and dispatched.
  char MouseMove(float x, float y);
  char ButtonPressed(int button, int pressed, int flag);
  char ButtonDoubleClicked(int button);
  char MouseWheelMoved(int amount);
  char KeyDown(int key);
  char KeyDownChar(int ch);
  char KeyUp(int key);
  // One controller action (BAPA for null). Directions switch to controller mode.
  char ProcessControllerInput(const _MWinControllerInputData* data);
  // The left stick drives the pointer (steps under a pixel ignored); the right stick goes to the active
  // button.
  void ProcessControllerSticks(const _Vector2d* left, const _Vector2d* right, float speed);
  // Disallowing twice logs "Already disallowed.".
  void AllowInput(char allow);
  void AllowKeyInput(char allow) { keyInputAllowed = allow; }
  char IsKeyInputAllowed() const { return keyInputAllowed; }
  // After buttons were added, removed, shown, hidden or moved: re-scales the layouts, refreshes the
  // pointer and hover states, re-selects the collection under the pointer and asks for a render.
  void ButtonsChanged();
  // In controller mode: the pointer onto the button of the current window that should hold the focus.
  void MoveMouseToFocusButton();
  // A shown window of an active collection has a button capturing input (a text edit being edited).
  char IsTextEditActive() const;

  // ---- Pointer --------------------------------------------------------------------------------------
  float GetPointerX() const { return pointerX; }
  float GetPointerY() const { return pointerY; }
  // Moves the system pointer to (x, y) in 640 by 480 units (the platform then reports the move). Pointer
  // moves made here never end controller mode.
  void MovePointerTo(float x, float y);
  // Replaces asking the main window where the pointer is (x, y in 640 by 480 units).
  typedef void (*PointerGetCallback)(float* x, float* y, void* user1, void* user2);
  void SetPointerPositionCallback(PointerGetCallback callback, void* user1, void* user2);
  // Replaces moving the main window's pointer (headless programs and tests).
  typedef void (*PointerSetCallback)(float x, float y, void* user);
  void SetPointerMoveCallback(PointerSetCallback callback, void* user);
  bool IsControllerMode() const { return controllerMode != 0; }
  // A controller direction was used (here or by something drawn over the interface, such as the lobby
  // overlay): the interface follows the controller until the pointer moves well away.
  void EnterControllerMode();
  bool IsControllerInUse() const { return controllerInUse != 0; }
  const _Vector2d& GetControllerAnchor() const { return anchor; }
  // The main window's cursor-was-set report: pointer moves by the program keep controller mode.
  void CursorWasSet();

  // ---- Queued button message ---------------------------------------------------------------------------
  // One press kept by ids until the next tick; "ID(s) invalid" / "Queue not empty" and 0 otherwise.
  char AddMessageToQueue(const char* collectionId, const char* windowId, const char* buttonId, int message);
  char ProcessQueueMessages();
  void RemoveAnyQueuedMessagesForButton(MWinButton* button, MWinWindow* window, MWinCollection* collection);
  bool HasQueuedMessage() const { return messageCount != 0; }

  // ---- Look-ups (report: log a miss) ------------------------------------------------------------------
  MWinCollection* GetCollectionFromID(const char* id, char report) const;
  MWinWindow* GetWindowFromIDs(const char* collectionId, const char* windowId, char report) const;
  MWinButton* GetButtonFromIDs(const char* collectionId, const char* windowId, const char* buttonId,
                               char report) const;

  // ---- Layouts and settings ------------------------------------------------------------------------------
  // The scaled record of the current layout, or of the given one.
  const _MWinLayoutSettings* GetScreenLayout() const { return &scaledLayouts[layoutIndex]; }
  const _MWinLayoutSettings* GetScreenLayout(int index) const;
  int GetLayoutIndex() const { return layoutIndex; }
  void SelectScreenLayout();
  void SetScreenLayout(int index);
  void ScaleLayouts();
  void SetScaleLayouts(char on) { scaleLayouts = on; }
  void GetSettings(_MWinSettings* out) const;
  void SetSettings(const _MWinSettings* in);
  const _MWinGeneralSettings& GetGeneralSettings() const { return settings.general; }
  void GetVirtualSize(float* width, float* height) const;
  void AllWindowsChanged();
  void ReloadLanguageTexts();
  // While 0, RenderMain and RenderPopups draw nothing.
  void SetRenderEnabled(char on) { renderEnabled = on; }
  char IsCropOn() const { return cropOn; }
  void SetCrop(char on) { cropOn = on; }

  // ---- Popups (MWinPopups.cpp) ------------------------------------------------------------------
  // Each kind returns 1 when the popup is shown; title and message may be null. A popup is refused while
  // the interface is off ("MWin is not on") or another popup is shown ("Popup already on"). The done
  // callback runs after the popup has closed, with the _MWinPopupResult of the button pressed.
  char PopupMessage(const char* title, const char* message);
  char PopupMessageNoTitle(const char* message);
  char PopupMessageWithCB(const char* title, const char* message, MWinPopupDoneCallback done, void* user);
  // In the error colour; the title is "Common_Error" (else "Error") unless given.
  char PopupError(const char* message);
  char PopupErrorWithTitle(const char* title, const char* message);
  char PopupErrorWithCB(const char* title, const char* message, MWinPopupDoneCallback done, void* user);
  char PopupOkCancel(const char* title, const char* message, MWinPopupDoneCallback done, void* user);
  // Yes 1, No 0.
  char PopupYesNo(const char* title, const char* message, MWinPopupDoneCallback done, void* user);
  // Yes 1, No 2, Cancel 0.
  char PopupYesNoCancel(const char* title, const char* message, MWinPopupDoneCallback done, void* user);
  // No buttons: the caller closes it (PopupCloseIfOn).
  char PopupMessageNoButtons(const char* title, const char* message);
  // Shown for two rendered frames, then closed (blocks).
  char PopupFlashMessage(const char* title, const char* message);
  // Shown for the time, rendering frames itself; with fade (over 0.2 s) it fades in and out (blocks).
  char PopupMessageForTime(const char* title, const char* message, double seconds, char fade);
  // A text edit over buffer, which holds at least maxLength + 1 bytes and is edited in place; OK and
  // Cancel. Enter in the edit presses OK.
  char PopupGetText(const char* title, const char* message, char* buffer, int maxLength, MWinPopupDoneCallback done,
                    void* user);
  // A list of entries from fill (rows: rows per page) of width x height units; **selection is the
  // selected entry, kept up to date. An activated entry (Enter, double click) presses OK.
  char PopupPanel(const char* title, const char* message, int entries, int rows, float width, float height,
                  MWinFillCallback fill, char withOk, int** selection, MWinPopupPanelCallback panelCallback,
                  MWinPopupDoneCallback done, void* user);
  bool IsPopupOn() const { return popupOn != 0; }
  // Closes a shown popup without its done callback; 1 if one was shown.
  char PopupCloseIfOn();
  // Texts for the next popup's buttons (null keeps the standard text).
  void PopupSetButtonTexts(const char* ok, const char* cancel);
  void PopupSetButtonTexts3(const char* ok, const char* no, const char* cancel);
  void PopupSetNextAsError() { popup.nextIsError = 1; }
  // The shown popup closes by itself after seconds (0 or less: never).
  void PopupSetAutoClose(double seconds);
  // Popup buttons 1.5 times as wide from now on.
  void PopupSetLargeButtons();
  // Empty ids and negative values keep the current ones. Colours in the order red, blue, green, alpha.
  void PopupSetStyle(const char* windowTexBut, const char* titleTexBut, const char* titleFont,
                     const char* buttonTexBut, const char* buttonFont, float buttonRed, float buttonBlue,
                     float buttonGreen, float buttonAlpha, float buttonScaleX, float buttonScaleY, float windowRed,
                     float windowBlue, float windowGreen, float windowAlpha, float titleScaleX, float titleScaleY,
                     int titleAlign);
  // Options for the next text entry: input kind (MWinTextEditKind), password, automatic capitals.
  void PopupGetTextSetOptions(int inputKind, char password, char capitals);
  const _MWinPopupState& GetPopupState() const { return popup; }
  MWinCollection* GetPopupCollection() const;
  MWinWindow* GetPopupWindow() const;
  // The steps every kind is built from: the collection (collections saved and deactivated, desktop
  // dimmed), the window with its label and buttons, and the completion (callback, focus).
  MWinCollection* PopupCreateCollection();
  // Saves and deactivates the collections, dims the desktop and adds the popup collection on top.
  MWinCollection* PopupBegin(const char* collectionId);
  char PopupSetupDefaultButtons(const char* title, const char* message, char okKind, char cancelKind, char third,
                                char fourth, float extraWidth, float extraHeight);
  char PopupCompleteSetup(MWinPopupDoneCallback done, void* user);
  // Removes the popup and gives the collections back their active state and current windows.
  char PopupCloseCollection();
  void PopupStyleButton(MWinButton* button);
  void PopupSetAlpha(float alpha);
  // A popup button was pressed: close, then the done callback.
  void PopupButtonPressed(int result);

  // ---- Colour chooser graphics (MWinColourChooser.cpp) ----------------------------------------------
  // The three bar textures (256 by 32) and every chooser's pictures.
  char ColourCreateGraphics();
  void ColourDestroyGraphics();

  // ---- Tick and rendering ----------------------------------------------------------------------------
  // Throb; the queued message (a tick that delivers it ticks nothing else); else the desktop.
  char Tick();
  char RenderMain();
  char RenderPopups();
  void RenderControllerHighlight();
  void SetControllerHighlight(MWinButton* button, const _Dimension* area);
  void ClearHighlightButton() { highlightButton = nullptr; }
  MWinButton* GetHighlightButton() const { return highlightButton; }
  bool IsHighlightActive() const { return highlightActive != 0; }
  char DrawOutline(const _Dimension* area, const _ColourRGBA* colour);
  char DrawOutlineXYWH(float x, float y, float w, float h, const _ColourRGBA* colour);
  // One line of text vertically centred in an area; fit shrinks it to the width. align 0 left, 1 centre,
  // 2 right; the margin is scaled by the interface scale; offset (may be null) moves the area.
  void DrawTextInArea(int font, int align, float margin, float x, float y, float w, float h, const float* offset,
                      const char* text, int extra, char pure2d, char fit);
  void DrawTextInDimension(int font, int align, float margin, const _Dimension* area, const float* offset,
                           const char* text, int extra, char pure2d, char fit);
  void DrawTextInXYWH(int font, int align, float margin, float x, float y, float w, float h, const char* text);
  void DrawMultilineTextInArea(int font, int align, float margin, const _Dimension* area, const float* offset,
                               const char* text, char pure2d);
  char IsPointerInArea(const _Dimension* area, const float* offset) const;
  void RequestRender() const;

private:
  friend class DispatchGuard;
  void FlushRetired();
  void ApplyDefaultSettings();
  // The popups the engine's browser hand-off borrows (on) or gives back (off).
  void PopupRegisterWithEngine(char on);
  // Closes the shown popup when its auto-close time has come.
  void PopupCheckAutoClose();
  EngFont* FontForText(int font) const;
  static void CursorWasSet_Static(char before, void* data);

  Game* game;
  char queuedCollection[MWIN_ID_SIZE] = "", queuedWindow[MWIN_ID_SIZE] = "", queuedButton[MWIN_ID_SIZE] = "";
  int queuedMessage = 0;
  int messageCount = 0;
  char inputAllowed = 0;
  char keyInputAllowed = 1;
  int layoutIndex = 0;
  char renderEnabled = 1;
  char cropOn = 1;
  MWinScreens* screens = nullptr;
  char controllerMode = 0;
  _Vector2d anchor = {-1, -1};
  char highlightRequested = 0, highlightActive = 0;
  float throbAngle = 180.0f;
  _ColourRGBA highlightColour = {1, 1, 1, 1};
  _Dimension highlightArea = {0, 0, 0, 0};
  MWinButton* highlightButton = nullptr;
  char controllerInUse = 0;
  char insideControllerDispatch = 0;
  char cursorCallbackRegistered = 0;
  PointerGetCallback pointerGet = nullptr;
  void* pointerGetUser1 = nullptr;
  void* pointerGetUser2 = nullptr;
  PointerSetCallback pointerSet = nullptr;
  void* pointerSetUser = nullptr;
  char popupOn = 0;
  char popupCollectionId[MWIN_ID_SIZE] = "";
  _MWinPopupState popup;
  _MWinSettings settings;
  _MWinLayoutSettings scaledLayouts[MWIN_NUM_LAYOUTS];
  char on = 0;
  std::unique_ptr<MWinDesktop> desktop;
  std::unique_ptr<MWinTextures> textures;
  std::unique_ptr<MWinFonts> fonts;
  std::unique_ptr<EngTexture> bgTexture;
  float pointerX = -1, pointerY = -1;
  char textureLoadMode = 2;
  _Vector2d virtualSizes[MWIN_NUM_LAYOUTS];
  char scaleLayouts = 1;
  int dispatchDepth = 0;
  // Removed objects waiting for the outermost dispatch to end, in the order they were removed.
  struct Retired
  {
    MWinButton* button;
    MWinWindow* window;
    MWinCollection* collection;
  };
  std::vector<Retired> retired;
};

// ---- Toolkit-wide helpers ------------------------------------------------------------------------------
typedef void (*MWinSoundCallback)(_MWinSoundEvent event, int argument, void* user);
// Replacing an installed callback logs "Sound callback was already set." (null removes it).
void MWinSetSoundPlayCallback(MWinSoundCallback callback, void* user);
// Event 3 passes the hover counter (0..4, then round again); the others 0.
void MWinPlaySound(_MWinSoundEvent event);
// pos + (size - s x size) / 2 with s the horizontal (vertical) interface scale: keeps scaled content
// centred.
float MWinScaleCentreOffsetX(float pos, float size);
float MWinScaleCentreOffsetY(float pos, float size);
