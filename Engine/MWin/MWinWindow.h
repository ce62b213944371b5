// MWinWindow.h - a rectangle of the interface inside a collection, holding groups of buttons.
//
// A window has an optional title bar above its rectangle (title text and the two standard buttons
// "STD_HIDE" and "STD_EXTRA"), a background texture button, and the buttons the screen's layout adds.
// Geometry is kept in the 640 by 480 virtual space (and scaled when the window follows the interface
// scale). It names its escape, default and focus buttons and may hold the controller that receives the
// presses of its buttons.
//
// Input (MWinWindowInput.cpp): the toolkit has no separate keyboard focus. The focus is the button under
// the pointer; moving the focus with keys or a controller moves the pointer onto the chosen button's
// centre. Hit tests, focus search and delivery go from the last added button back to the first, through
// the groups from the current one back to the first, so the topmost button wins.
#pragma once

#include "MWinTypes.h"

#include <vector>

class EngTexture;
class MWinColour;
class MWinFrameButton;
class MWinHorzScrollbar;
class MWinScriptButton;
class MWinTabPanel;

typedef char (*MWinWindowBackPressCallback)(MWinWindow* window, int user);
typedef char (*MWinWindowKeyCallback)(int key, MWinWindow* window);

class MWinWindow
{
public:
  // Built by MWinCollection::AddWindow. A null MWin is fatal ("No mw"); a null description takes the
  // defaults ("No info passed in").
  MWinWindow(MWin* mwin, const char* id, MWinCollection* collection, const _MWinWindowCreateInfo* info);
  // Deletes the groups (with their buttons) and the two standard buttons.
  ~MWinWindow();
  MWinWindow(const MWinWindow&) = delete;
  MWinWindow& operator=(const MWinWindow&) = delete;

  // ---- Graphics ----------------------------------------------------------------------------------
  char CreateGraphics();
  void DestroyGraphics();

  // ---- Buttons (forwarded to the current group; NSTP and null without one) ------------------------
  MWinButton* AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y, float w,
                        float h);
  MWinButton* AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y, float w,
                        float h, MWinButtonCallback callback, int a, int b);
  // The kinds with classes of their own (colour chooser, frame button, horizontal scroll bar).
  MWinColour* AddColour(const char* id, const char* texButId, const char* text, float x, float y, float w, float h);
  MWinFrameButton* AddFrameButton(const char* id, const char* texButId, const char* text, float x, float y, float w,
                                  float h);
  MWinHorzScrollbar* AddHorzScrollbar(const char* id, const char* texButId, const char* text, float x, float y,
                                      float w, float h);
  // A table of columns and rows (kind 15) and a formatted text (kind 14) in the current group.
  MWinTabPanel* AddTabPanel(const char* id, const char* texButId, float x, float y, float w, float h);
  MWinScriptButton* AddScriptButton(const char* id, const char* texButId, float x, float y, float w, float h);
  // Every group removes its buttons; every group but the first is deleted.
  void RemoveAllButtons();
  MWinGroup* GetFirstGroup() const { return groups.empty() ? nullptr : groups.front(); }
  MWinGroup* GetCurrentGroup() const { return currentGroup; }
  const std::vector<MWinGroup*>& GetGroups() const { return groups; }
  // Told by a group after a button was added or removed.
  void ButtonsChanged();

  // ---- Look-up -----------------------------------------------------------------------------------
  // The hide button, the extra button, the escape button, then every group's buttons; "No Button ID" for
  // an empty id and "Button <%s> not found in window <%s> of collection <%s>" (when report).
  MWinButton* GetButtonFromID(const char* id, char report);
  // Counting from 0 across the groups ("Button %d not found.").
  MWinButton* GetNthButton(int n);
  MWinButton* GetFirstButton();
  int GetNumButtons() const;
  // The button holding the focus (topmost first, groups from the current back to the first); with
  // focusableOnly only one that can take the focus. Null for a hidden window.
  MWinButton* GetActiveButton(char focusableOnly);
  MWinButton* GetEscapeButton() const { return escapeButton; }
  MWinButton* GetDefaultButton() const { return defaultButton; }
  MWinButton* GetFocusButton() const { return focusButton; }
  MWinButton* GetHideButton() const { return hideButton; }
  MWinButton* GetExtraButton() const { return extraButton; }
  // The drawn rectangle (without the title bar).
  void GetDimension(_Dimension* out) const;
  const _Dimension* GetDimensionP() const { return &drawn; }
  const _Dimension* GetTitleTextArea() const { return &titleTextArea; }
  const char* GetID() const { return id; }
  MWinCollection* GetCollection() const { return collection; }
  MWin* GetMWin() const { return mwin; }
  int GetUserValue() const { return info.userValue; }
  bool IsModal() const { return info.userValue == MWIN_WINDOW_MODAL; }
  bool HasTitleBar() const { return info.hasTitleBar != 0; }
  const char* GetTitle() const { return info.title; }
  // The virtual size of the window's button layout (0, 0: buttons are placed as given).
  float GetVirtualWidth() const { return virtualWidth; }
  float GetVirtualHeight() const { return virtualHeight; }
  bool IsCreatedOk() const { return createdOk != 0; }

  // ---- Setters -------------------------------------------------------------------------------------
  // Also makes this window its collection's escape window.
  void SetEscapeButton(MWinButton* button);
  void SetDefaultButton(MWinButton* button) { defaultButton = button; }
  void SetFocusButton(MWinButton* button) { focusButton = button; }
  // Forgets a button that is being removed (escape, default, focus, wobble).
  void ForgetButton(MWinButton* button);
  void SetController(MWinCollectionController* controller);
  void ClearController() { hasController = 0; }
  // mustExist: a missing controller is fatal.
  MWinCollectionController* GetController(char mustExist) const;
  // w and h at least 1; with a title bar y at least the title height.
  void SetDimension(float x, float y, float w, float h);
  void SetPosition(float x, float y);
  void ResetDimension() { SetDimension(x, y, w, h); }
  void SetTitleText(const char* text);
  void SetTitleToken(const char* token);
  char SetTitleTexBut(const char* id);
  char SetBackTexBut(const char* id);
  char SetHideTexBut(const char* id);
  char SetExtraTexBut(const char* id);
  // "MWIN_FONT_DEFAULT" -1, "MWIN_FONT_NONE" -2, else the font's number; store keeps the id.
  char SetTitleFont(const char* id, char store);
  void SetColour(float red, float green, float blue, float alpha);
  void SetColour(const _ColourRGBA* colour);
  void SetTextScale(float x, float y);
  void SetTitleAlign(int align) { titleAlign = align; }
  // Turns the colour override on with this alpha (1 while the override is off leaves it off).
  void SetAlpha(float alpha);
  void SetKeyDownCallback(MWinWindowKeyCallback callback) { keyCallback = callback; }
  void SetBackPressCallback(MWinWindowBackPressCallback callback) { backPressCallback = callback; }
  void SetHideCallback(MWinPlainDataCallback callback, void* data);
  void SetExtraCallback(MWinPlainDataCallback callback, void* data);
  // 0, 0 turns the window's virtual layout off.
  void SetVirtualSize(float width, float height);
  void Show();
  void Hide();
  bool IsShown() const { return shown != 0; }
  // The collection's input window.
  void Activate();
  void Deactivate() { active = 0; }
  bool IsActive() const { return active != 0; }
  bool IsPressConsumed() const { return pressConsumed != 0; }
  void SetPressConsumed(char on) { pressConsumed = on; }
  // Makes or removes the title-bar buttons the description asks for, and places them.
  void UpdateHideAndExtraButtons(char recreateHide, char recreateExtra, char unused);
  void RemoveExtraButton();
  void ReloadLanguageTexts();
  // Moves the shown, enabled buttons of the null-terminated list so their bounding box is centred.
  void CenterGroupOfButtons(MWinButton** list, char horizontal, char vertical);
  // Spaces the shown buttons of the list evenly (at least three of them).
  void SpaceGroupOfButtons(MWinButton** list, char horizontal, char vertical);
  // The layout record of the collection's layout (the root's current one without a collection).
  const _MWinLayoutSettings* GetScreenLayout() const;
  float GetTitleHeight() const;

  // ---- Frame work ----------------------------------------------------------------------------------
  char Render();
  // When shown: every enabled button ticks; true when any reported a change.
  char Tick();
  void TickButtonWobble();
  void ResetButtonWobble();
  // Re-applies the rectangle and re-lays out the title bar and the buttons.
  void Relayout();

  // ---- Input (MWinWindowInput.cpp) -----------------------------------------------------------------
  char HandleButtonPressed(int button, int down, int c, int d);
  char HandleMouseMove();
  char HandleDoubleClick(int button);
  char HandleMouseWheel(int delta);
  char HandleKeyDown(int key);
  char HandleChar(int character);
  char HandleKeyUp(int key);
  char ProcessControllerInput(const _MWinControllerInputData* data);
  // Queue the escape (else the hide) button's press; queue the default button's press.
  char HandleEscape();
  char HandleEnter();
  // Moves the focus to the nearest focusable button in the direction; false without one.
  char MoveToButtonNearCursor(MWinButton* from, signed char dx, signed char dy);
  // Puts the pointer on the button's centre (the next pointer move gives it the focus).
  void MoveMouseToButton(MWinButton* button);
  // Queues a press of one of this window's buttons in the root's one-slot queue.
  char SendButtonCallCallbackMessage(MWinButton* button, char report);
  // The pointer is over the drawn rectangle or the title bar.
  bool IsMouseOverWindow() const;
  bool IsPointerOver() const { return IsMouseOverWindow(); }
  // A drag of the window is in progress.
  bool IsMovingOrScrolling() const { return dragging != 0; }
  char IsActiveButtonCapturing();
  // Cancels pending presses and makes capturing buttons lose the focus.
  void CancelPressesAndCaptures();

private:
  void UpdateAreas();
  int LookUpTexBut(const char* id, int standardNumber, char* stored, int* index);
  // Title-bar buttons that are enabled and shown.
  bool StdButtonUsable(MWinButton* button) const;
  // Runs a title-bar button's press; false when the window or collection went away meanwhile.
  void PressStdButton(MWinButton* button);
  // Tab order helpers: the buttons in order across groups.
  std::vector<MWinButton*> AllButtons() const;
  char FocusNextInTabOrder(bool backwards);

  MWin* mwin;
  char createdOk = 0;
  MWinButton* hideButton = nullptr;
  MWinButton* extraButton = nullptr;
  char extraButtonSize = 0;  // 0 full, 1 80 %, 2 60 %
  char active = 0, shown = 0;
  char dragging = 0;
  float dragPointerX = 0, dragPointerY = 0, dragWindowX = 0, dragWindowY = 0;
  MWinWindowBackPressCallback backPressCallback = nullptr;
  MWinPlainDataCallback hideCallback = nullptr, extraCallback = nullptr;
  void* hideCallbackData = nullptr;
  void* extraCallbackData = nullptr;
  MWinWindowKeyCallback keyCallback = nullptr;
  MWinCollectionController* controller = nullptr;
  char hasController = 0;
  char wobbleOn = 1;
  MWinButton* wobbleButton = nullptr;
  float wobbleValue = 0;
  char id[MWIN_ID_SIZE] = "";
  MWinCollection* collection;
  std::vector<MWinGroup*> groups;
  MWinGroup* currentGroup = nullptr;
  _MWinWindowCreateInfo info;
  int titleTokenNum = -1;
  _ColourRGBA titleColour = {0, 0, 0, 1};
  float titleScaleX = 1, titleScaleY = 1;
  int titleAlign = 0;
  int titleTexBut = -1, hideTexBut = -1, extraTexBut = -1, backTexBut = -1;
  int titleFont = -1;
  float x = 0, y = 0, w = 0, h = 0;
  _Dimension drawn = {0, 0, 0, 0};
  _Dimension titleArea = {0, 0, 0, 0}, titleTextArea = {0, 0, 0, 0};
  _Dimension contentArea = {0, 0, 0, 0};
  char scaled = 0;
  MWinButton* escapeButton = nullptr;
  MWinButton* defaultButton = nullptr;
  MWinButton* focusButton = nullptr;
  char colourOverride = 0;
  _ColourRGBA colour = {1, 1, 1, 1};
  float virtualWidth = 0, virtualHeight = 0;
  char pressConsumed = 0;
};
