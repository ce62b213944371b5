// MWinButton.h - the toolkit's one widget class.
//
// One class serves every kind of control; the kind (_MWinButtonType) is chosen at construction and most
// operations switch on it. Kinds with more behaviour derive from it and override some of the nineteen
// virtual operations. Buttons live in a group of a window (MWinGroup owns them); every screen layout
// creates its buttons through MWinWindow::AddButton and then sets font, colours, alignment and texts.
//
// This is the core every kind shares: identity, geometry and layout, texts and looks, focus, the press
// path to the window controller's ButtonsCallback or the button's own callback, and the drawing of the
// plain kinds (push button, label, title-bar button). The kind-specific blocks grow here as the kinds
// are built.
//
// A press may change the screen, which removes the button's collection. The toolkit keeps removed
// objects alive until its outermost dispatch returns, and every delivery remembers the button by ids
// and looks it up again afterwards (DoWeStillExist), so nothing touches a removed button.
#pragma once

#include "EngDebug.h"
#include "MWinTypes.h"

#include <string>

class EngFont;

class MWinButton
{
public:
  // Called by the group's add operations (which link the button), by subclasses and by the window for
  // its title-bar buttons. A missing root, group or window is fatal ("No mw", "No Group", "No Window").
  MWinButton(MWin* mwin, const char* id, MWinGroup* group, int type, const char* texButId, const char* text, float x,
             float y, float w, float h);
  virtual ~MWinButton();
  MWinButton(const MWinButton&) = delete;
  MWinButton& operator=(const MWinButton&) = delete;

  // ---- Virtual operations, in slot order --------------------------------------------------------
  // Relayout; true.
  virtual char CreateGraphics();
  virtual void DestroyGraphics() {}
  // After every change of the rectangles: asks for a redraw.
  virtual void DimensionChanged();
  // For an active, enabled, visible button: hands the controller highlight to the root when focused.
  virtual char Tick();
  // Background, text and extra render callback inside the crop (nothing off screen or invisible).
  virtual void Render();
  // Pointer button (0 primary) down or up over the button. A release after a press runs the callbacks.
  virtual char HandleMouseButton(int button, char down, int unused);
  virtual char HandleDoubleClick(int button);
  // Forgets a pending press.
  virtual void CancelPress();
  virtual char HandleMouseMove();
  virtual char HandleMouseWheel(int steps);
  // Push buttons take Enter and Space; other keys go to the key callback.
  virtual char HandleKeyDown(int key);
  virtual char HandleChar(unsigned char character);
  virtual char HandleKeyUp(int key);
  virtual char ProcessControllerInput(const _MWinControllerInputData* data);
  virtual char HandleControllerRightStickInput(const _Vector2d* stick);
  // True while the button holds the input for itself (an edit being edited, an open list).
  virtual char IsCapturingInput();
  virtual void GainFocus();
  virtual void LoseFocus();

  // ---- Identity and state ------------------------------------------------------------------------
  // The validity stamp is intact (an integrity check of the object, not a test for freed memory).
  char IsAlive() const;
  const char* GetID() const { return id; }
  int GetType() const { return type; }
  MWin* GetMWin() const { return mwin; }
  MWinWindow* GetWindow() const { return window; }
  MWinGroup* GetGroup() const { return group; }
  bool IsActive() const { return active != 0; }
  bool IsFocused() const { return focused != 0; }
  bool IsPressed() const { return pressed != 0; }
  bool IsEnabled() const { return enabled != 0; }
  bool IsVisible() const { return visible != 0; }
  bool IsNavigable() const { return navigable != 0; }
  void SetNavigable(char on) { navigable = on; }
  bool IsOnScreen() const { return onScreen != 0; }
  void SetPressOnDown(char on) { pressOnDown = on; }
  // 3 disabled, 2 pressed, 1 focused, 0 normal.
  int GetTextureState() const;
  // Enabled, visible, navigable and of a kind that takes the focus (not a label or frame; a push button
  // only with a callback or a window controller).
  bool CanTakeFocus();
  // The scaled layout record of the button's collection (the root's current one without a collection).
  const _MWinLayoutSettings* GetLayoutSettings() const;

  // ---- Geometry ----------------------------------------------------------------------------------
  // Layout rectangle relative to the window (a negative w or h takes the layout's default size).
  void SetDimension(float x, float y, float w, float h);
  void SetDimensionP(const _Dimension* rect);
  void SetPos(float x, float y);
  void SetY(float y);
  void SetHeight(float h);
  void Reposition() { SetPos(layoutRect.x, layoutRect.y); }
  // Recomputes the screen and draw rectangles from the layout rectangle and the window.
  void Relayout();
  bool GetDimension(_Dimension* out) const;
  bool GetScreenDimension(_Dimension* out) const;
  const _Dimension* GetDimensionP() const { return &layoutRect; }
  const _Dimension* GetScreenDimensionP() const { return &screenRect; }
  const _Dimension* GetDrawDimensionP() const { return &drawRect; }
  // The pointer (in 640 by 480 units) lies on the screen rectangle.
  bool IsPointerOver() const;
  // Puts the pointer on the centre of the screen rectangle (through the window).
  void MoveMouseToButton();

  // ---- Texts, font, colours ------------------------------------------------------------------------
  void SetText(const char* text);
  void SetText2(const char* text);
  void SetTexts(const char* first, const char* second);
  // Formatted, cut at 510 characters.
  char SetTextf(const char* format, ...) ENG_PRINTF(2, 3);
  // Text n (0 or 1); null when empty ("No text present...").
  const char* GetTextP(int n = 0) const;
  bool HasText(int n = 0) const;
  // Binds the texts to a language token (its sub-texts 0 and 1); an unknown or over-long token unbinds.
  char SetTextLanguageToken(const char* token);
  void ReloadLanguageToken();
  // "MWIN_FONT_DEFAULT" -1, "MWIN_FONT_NONE" -2, else the registered font; unknown: default and false.
  char SetFont(const char* fontId);
  int GetFontNum() const { return fontNum; }
  EngFont* GetFont() const;
  // Negative components keep their value; turns multiplier mode 1 into 2 (the multiplier then tints
  // only the background).
  void SetTextColour(float red, float green, float blue, float alpha);
  void SetTextColourRGBA(const _ColourRGBA* colour);
  void SetTextScale(float x, float y);
  // relative: the text scale also follows the units per pixel of the window size; check only logs.
  void SetTextScaleRelative(char relative, char check);
  void SetTextAlign(int align) { textAlign = char(align); }
  void SetWordWrap(char on) { wordWrap = on; }
  void SetColourMultiplier(float red, float green, float blue, float alpha);
  void SetColourMultiplierP(const _ColourRGBA* colour);
  char GetColourMultiplierMode() const { return multiplierMode; }
  void SetAlpha(float alpha);

  // ---- Looks -------------------------------------------------------------------------------------
  // A texture-button id of the store, "MWIN_TEXBUT_DEFAULT" (the kind's standard one) or
  // "MWIN_TEXBUT_NONE"; false when the id is empty or not found.
  char SetBackTexButToTexBut(const char* texButId);
  void ClearTexBut();
  int GetTexButIndex() const { return texBut; }

  // ---- Visibility and focus ----------------------------------------------------------------------
  void Show() { visible = 1; }
  // Loses the focus first.
  void Hide();
  // Re-evaluates the pointer over the window's buttons when shown and under the pointer.
  void Enable();
  void Disable();
  char SetDefaultButtonForParentWindow();
  char SetEscapeButtonForParentWindow();
  char SetFocusButtonForParentWindow();
  char IsHideButtonOfParentWindow() const;

  // ---- Press path ------------------------------------------------------------------------------------
  // check: refuse ("Use controller") when the window has a controller.
  char SetCallback(MWinButtonCallback callback, int a, int b, char check);
  char SetCallback(MWinButtonCallbackB callback, int a, int b, void* data, char check);
  // Always refused for a window with a controller.
  char SetPlainCallback(MWinPlainDataCallback callback, void* data);
  char SetPlainCallback(MWinPlainCallback callback);
  void ClearCallbacks();
  void SetKeyCallback(MWinButtonKeyCallback callback) { keyCallback = callback; }
  void SetWheelCallback(MWinWheelCallback callback) { wheelCallback = callback; }
  void SetExtraRenderCallback(MWinExtraRenderCallback callback, int value, void* context);
  void FillCallbackInfo(_MWinButtonCallbackInfo* info) const;
  // The window has a controller or a press callback is set.
  char HasCallback() const;
  // Delivers a press: to the window controller's ButtonsCallback when there is one, else to the set
  // callback. False when nothing took it or the button no longer exists afterwards.
  char CallCallbacks(_MWinButtonCallbackInfo* info = nullptr);
  // Remember this button by ids in a slot (0 keys, 1 panel keys, 2 presses, 3 free) and check later that
  // the same button still exists under them.
  void FillStillExistsCheckInfo(int slot);
  char DoWeStillExist(int slot);

  // ---- Kind queries the window and desktop ask -------------------------------------------------------
  // A drop-down list whose list is open.
  bool ListIsOpen() const { return type == MWIN_BUTTON_LIST && listOpen; }
  bool TextEditIsOn() const { return type == MWIN_BUTTON_TEXTEDIT && textEditing; }
  void TextEditTurnOffEditing() { textEditing = 0; }
  // The attention wobble the window hands round (drawn by kinds that show it).
  void SetWobble(float value) { wobble = value; }
  float GetWobble() const { return wobble; }

  // ---- Drawing ---------------------------------------------------------------------------------------
  // The title-bar buttons, drawn by their window: no visibility test, no crop.
  void RenderNoCrop();
  void RenderBack(int state);
  void RenderText(int state);
  // The open list of a drop-down list, drawn by its group after all its buttons (the list kind's part).
  void RenderOpenList() {}
  // The background of a state over a rectangle (texture button, tinted by the multiplier when on).
  void DrawBack(int state, const _Dimension* rect);
  char TurnOnCrop();
  void TurnOffCrop();
  // The font's scale and colour for this button's text.
  void PrepareFont(EngFont* font);

protected:
  // Text colour for drawing: the multiplier and the disabled alpha applied as the looks rule.
  _ColourRGBA TextColourForDrawing() const;
  void DrawTextLines();
  void RequestRender() const;

  // ---- Fields (kind-specific blocks follow the shared ones) ----------------------------------------------
  unsigned char aliveMarker = 0;
  unsigned short stamp = 0, stampCheck = 0;
  char active = 0, focused = 0, pressed = 0, enabled = 0, visible = 0, navigable = 0, onScreen = 0;
  char textEditing = 0;   // text edit kind
  char listOpen = 0;      // list kind
  MWinButtonCallback callbackA = nullptr;
  MWinPlainCallback callbackPlain = nullptr;
  MWinPlainDataCallback callbackPlainData = nullptr;
  MWinButtonCallbackB callbackB = nullptr;
  void* callbackData = nullptr;
  int callbackArgA = 0, callbackArgB = 0;
  char callbackSet = 0;
  MWinWheelCallback wheelCallback = nullptr;
  MWinButtonKeyCallback keyCallback = nullptr;
  char captureState = 0;
  char pressOnDown = 0;
  MWinExtraRenderCallback extraRender = nullptr;
  int extraRenderValue = 0;
  void* extraRenderContext = nullptr;
  std::string texts[2];
  char textFromToken = 0;
  char token[64] = "";
  int tokenNum = -1;
  int subTextCount = 0;
  char id[MWIN_ID_SIZE] = "";
  MWin* mwin = nullptr;
  MWinWindow* window = nullptr;
  MWinGroup* group = nullptr;
  _Dimension layoutRect = {0, 0, 0, 0};
  _Dimension screenRect = {0, 0, 0, 0};
  _Dimension drawRect = {0, 0, 0, 0};
  int type = -1;
  float textScaleX = 1, textScaleY = 1;
  char textScaleRelative = 0;
  _ColourRGBA textColour = {0, 0, 0, 1};
  char multiplierMode = 0;  // 0 off, 1 on, 2 on and the text colour set since
  _ColourRGBA multiplier = {1, 1, 1, 1};
  char texButId[MWIN_ID_SIZE] = "";
  int texBut = -1;
  char defaultTexBut = 0;
  char fontId[MWIN_ID_SIZE] = "";
  int fontNum = -1;
  char textAlign = MWIN_ALIGN_CENTRE;
  char wordWrap = 0;
  char shrinkToFit = 0;
  float textInset = 0;
  float wobble = 0;
};
