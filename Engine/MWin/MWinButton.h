// MWinButton.h - the toolkit's one widget class.
//
// One class serves every kind of control; the kind (_MWinButtonType) is chosen at construction and most
// operations switch on it. Kinds with more behaviour derive from it and override some of the nineteen
// virtual operations (MWinHorzScrollbar, MWinColour, MWinFrameButton here; the vertical scroll bar,
// script text and tab panel elsewhere). Buttons live in a group of a window (MWinGroup owns them); every
// screen layout creates its buttons through MWinWindow::AddButton and then sets font, colours,
// alignment and texts.
//
// The class is split over files by concept:
//   MWinButton.cpp       construction, geometry and layout, focus, tick, the registered variable
//   MWinButtonText.cpp   texts, fonts, colours, texture buttons and custom textures, visibility
//   MWinButtonInput.cpp  press callbacks and the press path, pointer, key, controller and stick input
//   MWinButtonDraw.cpp   drawing of every kind's frame and of the plain kinds, crops
//   MWinButtonPicture.cpp  attached pictures and textures
//   MWinCheckbox.cpp     checkbox and choice
//   MWinList.cpp         drop-down list
//   MWinPanel.cpp        panel (scrolling multi-row list)
//   MWinTextEdit.cpp     text edit
//
// A press may change the screen, which removes the button's collection. The toolkit keeps removed
// objects alive until its outermost dispatch returns, and every delivery remembers the button by ids
// and looks it up again afterwards, so nothing touches a removed button. Every kind operation that runs
// the press path (Notify) returns at once when the button went away.
//
// Texts are Windows-1252. Indexes handed in by callers (entries, positions, rows) are checked; an index
// out of range is logged and changes nothing.
#pragma once

#include "EngDebug.h"
#include "MWinTypes.h"

#include <string>
#include <vector>

class EngFont;
class EngPicture;
class EngTexture;

// Drawn over one panel row after its background: the row rectangle, its texture state, the entry.
typedef void (*MWinPanelRowCallback)(MWinButton* button, const _Dimension* row, int state, int entry, void* context);

// The entry texts of a choice, list or panel, copied when they are set: callers hand in arrays and
// strings of their own that may be gone by the time the entries are drawn.
struct MWinEntryTexts
{
  // Copies count texts (a null entry stays null); the array of the copies, or null for null texts.
  const char** Copy(int count, const char* const* texts);
  std::vector<std::string> strings;
  std::vector<const char*> pointers;
};

// Replace the system clipboard for the text edits (tests); null restores it.
typedef bool (*MWinClipboardCopy)(const char* text);
typedef bool (*MWinClipboardPaste)(char* buffer, int size);
void MWinSetClipboardFunctions(MWinClipboardCopy copy, MWinClipboardPaste paste);

// What a text edit accepts.
enum MWinTextEditKind
{
  MWIN_TEXTEDIT_ANY = 0,
  MWIN_TEXTEDIT_NUMBER = 1,    // an optional leading '-', digits and one '.'
  MWIN_TEXTEDIT_ADDRESS = 2,   // an IPv4 address: digits in groups of at most three, single '.'s between
  MWIN_TEXTEDIT_NO_SPACES = 3,
};

// The program variable a button keeps up to date.
enum _MWinVariableKind
{
  MWIN_VAR_NONE = 0,
  MWIN_VAR_CHAR = 1,
  MWIN_VAR_INT = 3,
  MWIN_VAR_USHORT = 5,        // text edit
  MWIN_VAR_FLOAT = 10,        // scroll bars
  MWIN_VAR_FLOAT_TRIPLE = 12, // colour chooser
  MWIN_VAR_CHAR_BUFFER = 13,  // text edit
};

struct _MWinRegisteredVariable
{
  int kind = MWIN_VAR_NONE;
  char* charVar = nullptr;
  int* intVar = nullptr;
  int intMultiplier = 1;
  unsigned short* ushortVar = nullptr;
  float* floatVar = nullptr;
  float floatMultiplier = 1.0f;
  float* floatTriple = nullptr;
  char* charBuffer = nullptr;
  int charBufferSize = 0;     // bytes of the buffer, terminator included
};

// An open drop-down list's geometry (640 by 480 units; -1 for the parts that are not shown).
struct _MWinListGeometry
{
  int firstShown = -1, endShown = -1;  // entry rows listed: first .. end - 1
  int highlighted = 0, anchor = 0;     // the highlighted entry; the entry drawn at the button's own row
  float columnTop = -1, columnHeight = 0;
  float topCapY = -1, topCapHeight = 0, bottomCapY = -1, bottomCapHeight = 0;
  float highlightY = 0;
  char moreAbove = 0, moreBelow = 0;   // entries hidden above / below: an arrow row is shown there
  float upRowY = -1, upRowHeight = 0, downRowY = -1, downRowHeight = 0;
  int scroll = 0;                      // rows scrolled since opening (negative: up)
  int stepDelay = 400;                 // milliseconds between auto-scroll steps
  double openTime = 0;
  float openX = 0, openY = 0;          // the button's screen position when opened
};

// A panel's scroll-bar geometry (640 by 480 units).
struct _MWinPanelGeometry
{
  float rowHeight = 0;
  char hasScrollBar = 0;
  float textWidth = 0;
  float barX = 0, barY = 0, barWidth = 0, barHeight = 0;
  float thumbX = 0, thumbWidth = 0, thumbY = 0, thumbLength = 0, naturalThumbLength = 0;
  float trackTop = 0, trackBottom = 0, trackLength = 0;
};

class MWinButton
{
public:
  // Windows virtual-key codes the kinds take besides those of _MWinKey.
  enum NavKey
  {
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
  };

  // The main window's key-state table says the key is held (Shift, Ctrl, Alt).
  static bool IsKeyHeld(int key);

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
  // After every change of the rectangles: a panel recounts its rows; asks for a redraw.
  virtual void DimensionChanged();
  // For an active, enabled, visible button: the controller highlight, then the kind's timed work (text
  // edit cursor blink, list auto-scroll, attached picture animation). True when something changed.
  virtual char Tick();
  // Background, text and extra render callback inside the crop (nothing off screen or invisible).
  virtual void Render();
  // Pointer button (0 primary) down or up over the button. A release after a press runs the callbacks.
  virtual char HandleMouseButton(int button, char down, int unused);
  // Checkbox toggles, panel activates its entry; others false.
  virtual char HandleDoubleClick(int button);
  // Forgets a pending press.
  virtual void CancelPress();
  // List hover and panel thumb drag.
  virtual char HandleMouseMove();
  virtual char HandleMouseWheel(int steps);
  // By kind; keys the kind does not take go to the key callback.
  virtual char HandleKeyDown(int key);
  // A typed Windows-1252 character (text edit).
  virtual char HandleChar(unsigned char character);
  virtual char HandleKeyUp(int key);
  virtual char ProcessControllerInput(const _MWinControllerInputData* data);
  // Stick x, y in -1..1 (negative y is up); steps at most once per repeat interval.
  virtual char HandleControllerRightStickInput(const _Vector2d* stick);
  // True while the button holds the input for itself (an edit being edited, an open list, a dragged
  // panel thumb).
  virtual char IsCapturingInput();
  virtual void GainFocus();
  // Ends editing, closes an open list without choosing, ends a drag.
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
  // The interface scale the button's window lays out with (1, 1 unless it lays out in a virtual size).
  float InterfaceScaleX() const;
  float InterfaceScaleY() const;
  // The arrows drawn at the ends (choice in arrow mode, scroll bars).
  void SetArrows(char left, char right);
  bool HasLeftArrow() const { return leftArrow != 0; }
  bool HasRightArrow() const { return rightArrow != 0; }
  // The data handed to the fill callbacks of list, choice and panel.
  void SetFillCallbackData(void* data) { fillData = data; }
  // Makes this button a part of another (not in any window's lists): it is found by that button's ids
  // and its presses also reach its own callback under a window controller (colour chooser bars).
  void SetPartOf(MWinButton* owner) { parent = owner; }
  void* GetFillCallbackData() const { return fillData; }

  // ---- Geometry ----------------------------------------------------------------------------------
  // Layout rectangle relative to the window (a negative w or h takes the layout's default size).
  void SetDimension(float x, float y, float w, float h);
  void SetDimension(int x, int y, int w, int h) { SetDimension(float(x), float(y), float(w), float(h)); }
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

  // ---- Texts and language tokens (MWinButtonText.cpp) --------------------------------------------
  // Unbinds a language token. A text of 512 characters or more is kept whole and logged.
  void SetText(const char* text);
  void SetText2(const char* text);
  void SetTexts(const char* first, const char* second);
  // Formatted, cut at 510 characters.
  char SetTextf(const char* format, ...) ENG_PRINTF(2, 3);
  // Text n (0 or 1); null when empty ("No text present...").
  const char* GetTextP(int n = 0) const;
  const char* GetTextP2() const { return GetTextP(1); }
  bool HasText(int n = 0) const;
  // The text shown (token sub-text or own text); "" when none. Never null.
  const char* GetShownText(int n) const;
  // Binds the texts to a language token (its sub-texts 0 and 1); an unknown or over-long token unbinds.
  char SetTextLanguageToken(const char* token);
  void ReloadLanguageToken();
  bool IsTextFromToken() const { return textFromToken != 0; }
  int GetNumSubTexts() const { return textFromToken ? subTextCount : 0; }
  // Sub-text n of the bound token; null when none is bound or n is out of range.
  const char* GetSubText(int n) const;
  // Width of text 0 in the button's font and scale (0 for word wrap, no text or no font).
  float GetTextWidth();
  // Line count and height of a word-wrapped text 0 laid out in the screen rectangle (0 otherwise).
  char GetMultilineTextSize(int* lines, float* height);

  // ---- Font, colours, scale ------------------------------------------------------------------------
  // "MWIN_FONT_DEFAULT" -1, "MWIN_FONT_NONE" -2, else the registered font; unknown: default and false.
  char SetFont(const char* fontId);
  int GetFontNum() const { return fontNum; }
  EngFont* GetFont() const;
  // Negative components keep their value; turns multiplier mode 1 into 2 (the multiplier then tints
  // only the background).
  void SetTextColour(float red, float green, float blue, float alpha);
  void SetTextColourRGB(float red, float green, float blue) { SetTextColour(red, green, blue, -1.0f); }
  void SetTextColourRGBA(const _ColourRGBA* colour);
  // Alpha only; the multiplier mode stays.
  void SetTextAlpha(float alpha);
  const _ColourRGBA& GetTextColour() const { return textColour; }
  void SetTextScale(float x, float y);
  // Null: 1, 1.
  void SetTextScaleP(const _Vector2d* scale);
  void GetTextScale(float* x, float* y) const;
  // relative: the text scale also follows the units per pixel of the window size; check only logs.
  void SetTextScaleRelative(char relative, char check);
  void SetTextAlign(int align);
  int GetTextAlign() const { return textAlign; }
  void SetWordWrap(char on);
  void SetShrinkToFit(char on) { shrinkToFit = on; }
  void SetColourMultiplier(float red, float green, float blue, float alpha);
  // Null turns the multiplier off.
  void SetColourMultiplierP(const _ColourRGBA* colour);
  char GetColourMultiplierMode() const { return multiplierMode; }
  const _ColourRGBA& GetColourMultiplier() const { return multiplier; }
  void SetAlpha(float alpha);

  // ---- Looks -------------------------------------------------------------------------------------
  // A texture-button id of the store, "MWIN_TEXBUT_DEFAULT" (the kind's standard one) or
  // "MWIN_TEXBUT_NONE"; false when the id is empty or not found.
  char SetBackTexButToTexBut(const char* texButId);
  void ClearTexBut();
  int GetTexButIndex() const { return texBut; }
  const char* GetTexButID() const { return texButId; }
  const char* GetFontID() const { return fontId; }
  // The program's own texture for a state (-1: state 0), drawn from the given texture coordinates in
  // the colour; replaces the texture button. The texture is not owned. Other states keep theirs.
  char SetCustomTexture(int state, EngTexture* texture, char unused, float left, float top, float right, float bottom,
                        float red, float green, float blue, float alpha);
  // The whole texture, white, for state 0.
  void SetCustomTextureWhole(EngTexture* texture);
  // The custom states hold the program's textures: nothing to load.
  char CreateCustomTexBut() { return 1; }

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

  // ---- Press path (MWinButtonInput.cpp) ----------------------------------------------------------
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
  // the same button still exists under them. The toolkit's own deliveries keep their record on the
  // stack, so a press inside a press cannot overwrite it.
  void FillStillExistsCheckInfo(int slot);
  char DoWeStillExist(int slot);

  // ---- Drawing (MWinButtonDraw.cpp) --------------------------------------------------------------
  // The title-bar buttons, drawn by their window: no visibility test, no crop.
  void RenderNoCrop();
  void RenderBack(int state);
  void RenderText(int state);
  // The open list of a drop-down list, drawn by its group after all its buttons.
  void RenderOpenList() { ListRenderOpen(GetTextureState()); }
  // The background of a state over a rectangle (texture button or custom texture, tinted by the
  // multiplier when on).
  void DrawBack(int state, const _Dimension* rect);
  // Crop to the draw rectangle (a label without texture button is not cropped).
  char TurnOnCrop();
  void TurnOffCrop();
  // Crop to a rectangle clipped at the top left to the window, or (null) to the window; false without a
  // device or window, true without cropping when the root's crop is off.
  char TurnOnCropRect(float x, float y, float w, float h);
  char TurnOnCropRect(const _Dimension* rect);
  char TurnOnCropToWindow() { return TurnOnCropRect(nullptr); }
  // The font's scale and colour for this button's text.
  void PrepareFont(EngFont* font);
  // The text lines (one or two, or the token's sub-texts) in a rectangle (null: the screen rectangle).
  void DrawTextLines(const _Dimension* rect = nullptr);

  // ---- Registered variable (MWinButton.cpp) ------------------------------------------------------
  // Null unbinds (kind 0).
  char RegisterCharVariable(char* variable);
  // A multiplier of 0 is refused ("ID: %s - 0 val passed as mult").
  char RegisterIntVariable(int* variable, int multiplier);
  char RegisterFloatVariable(float* variable, float multiplier);
  char RegisterFloatTripleVariable(float* rgb);
  const _MWinRegisteredVariable& GetRegisteredVariable() const { return variable; }

  // ---- Checkbox (MWinCheckbox.cpp) ---------------------------------------------------------------
  char CheckboxIsChecked() const { return checkbox.state; }
  // A state other than 0 or 1 is refused ("Invalid check parameter: %d"). A bound char or int variable
  // follows; with notify the press path runs with the new state.
  void CheckboxSet(char state, char notify);
  void CheckboxRegisterCharVariable(char* variable, char notify);

  // ---- Choice (MWinCheckbox.cpp) -----------------------------------------------------------------
  // The texts are copied.
  void ChoiceSetStrings(int count, const char** texts);
  void ChoiceSetStringsCallback(int count, MWinFillCallback fill, void* user);
  void ChoiceSetStringsLanguageToken(int count, const char* token);
  // -1 (nothing selected) .. count - 1; notify 0 never, 1 always, 2 when the entry changed.
  void ChoiceSetSel(int entry, char notify);
  void ChoiceSetSelNoCallback(int entry) { ChoiceSetSel(entry, 0); }
  int ChoiceGetSel() const { return choice.selected; }
  int ChoiceGetNumEntries() const { return choice.count; }
  void ChoiceRegisterCharVariable(char* variable, char notify);
  // Arrow mode shows one entry between a left and a right arrow; otherwise every entry is a segment.
  void ChoiceSetArrowMode(char on);
  // The entry's text (fill callback, array or token sub-text); "" for -1 or an entry out of range.
  const char* ChoiceGetEntryText(int entry);

  // ---- Drop-down list (MWinList.cpp) -------------------------------------------------------------
  void ListSetStrings(int count, const char** texts);
  void ListSetStringsCallback(int count, MWinFillCallback fill, void* user);
  void ListSetStringsLanguageToken(int count, const char* token);
  void ListSetPos(int pos, char notify);
  void ListSetPosNoCallback(int pos) { ListSetPos(pos, 0); }
  int ListGetPos() const;
  int ListGetNumEntries() const { return list.count; }
  // Null for a position out of range ("Bad pos %d (%d)").
  const char* ListGetStringAtPos(int pos);
  void ListRegisterCharVariable(char* variable);
  void ListRegisterIntVariable(int* variable);
  void ListUpdateFromVariable() { ListSetPosFromVariable(0); }
  void ListSetPosFromVariable(char notify);
  bool ListIsOpen() const { return active && type == MWIN_BUTTON_LIST && listOpen; }
  // The highlighted entry while open, -1 when closed.
  int ListGetHighlighted() const;
  const _MWinListGeometry& ListGetGeometry() const { return list.geometry; }
  void ListOpen();
  void ListClose(char choose, char notify);
  // Clamped to the entries; false when it did not change. Reports list event 0.
  char ListSetHighlighted(int entry, char setAnchor);
  void ListMoveHighlight(int delta);
  char ListCalcOpenListVariables();
  void ListRenderOpen(int state);

  // ---- Panel (MWinPanel.cpp) ---------------------------------------------------------------------
  // perPage: rows shown; 0 or less: as many as fit the default button height (-2: 0.66 of it).
  void PanelSetStrings(int count, int perPage, const char** texts);
  void PanelSetStringsCallback(int count, int perPage, MWinFillCallback fill, void* user);
  void PanelSetMultiSelection(char multi, char toggleMode);
  void PanelAllowNoSelection() { panel.allowNoSelection = 1; }
  void PanelSetShowSelection(char on) { panel.showSelection = on; }
  // how: 0 the program or Enter, 1 the pointer, 2 a key or the controller. notify 0 none, 1 selection,
  // 2 activation.
  void PanelSetPos(int entry, char notify, char how);
  int PanelGetPos() const { return panel.selected; }
  char PanelIsSelected(int entry) const;
  void PanelSetSelected(int entry, char on);
  int PanelGetNumSelected() const;
  int PanelGetNthSelected(int n) const;
  int PanelGetNumEntries() const { return panel.count; }
  int PanelGetEntriesPerPage() const { return panel.perPage; }
  // First and one past the last entry on the page; false when no row is shown.
  char PanelGetVisibleRange(int* first, int* end) const;
  int PanelGetNumVisible() const;
  // The rectangle of row n of the page; of an entry (false when it is not on the page).
  char PanelGetRowDimension(int row, _Dimension* out) const;
  char PanelGetEntryDimension(int entry, _Dimension* out) const;
  float PanelGetScroll() const { return panel.scroll; }
  void PanelSetScroll(float scroll);
  void PanelScrollToSelected();
  void PanelSetEntryColour(int entry, const _ColourRGBA* colour);
  void PanelSetExtraRenderCallback(MWinPanelRowCallback callback, void* context);
  void PanelSetTextOffset(int offset) { panel.textOffset = offset; }
  void PanelRegisterIntVariable(int* variable, char notify);
  void PanelClear();
  void PanelUpdateNumPerPageVar(int perPage);
  void PanelRecalc();
  const _MWinPanelGeometry& PanelGetGeometry() const { return panel.geometry; }
  const char* PanelGetEntryText(int entry);

  // ---- Attached pictures (MWinButtonPicture.cpp) ---------------------------------------------------
  // Not owned; drawn over the background of the kinds drawn by the plain path.
  char PictureAttachPictureToButton(EngPicture* picture, char animate);
  char PictureAttachTextureToButton(EngTexture* texture, char blendingType);
  void PictureDetach();
  // Margins in percent of the screen rectangle at the time of the call.
  void PictureSetMarginsPercent(float left, float top, float right, float bottom);
  char PictureSetTextureCoordinates(float left, float top, float right, float bottom);
  char PictureSetTextureCoordinatesP(const _Dimension* coords);
  int PictureGetKind() const { return picture.kind; }

  // ---- Text edit (MWinTextEdit.cpp) --------------------------------------------------------------
  // Maximum text length (at most 511).
  void TextEditSetLength(int length);
  void TextEditSetMaxLength(int length) { TextEditSetLength(length); }
  int TextEditGetMaxLength() const { return textEdit.maxLength; }
  void TextEditSetText(const char* text);
  void TextEditSetNumber(int number);
  void TextEditSetInputKind(int kind) { textEdit.inputKind = kind; }
  void TextEditSetPassword() { textEdit.password = 1, textEdit.autoCapitals = 0; }
  void TextEditSetAutoCapitals() { textEdit.autoCapitals = 1; }
  void TextEditSetClearOnEdit() { textEdit.clearOnEdit = 1; }
  void TextEditSetReportChanges() { textEdit.reportChanges = 1; }
  void TextEditSetupNoSpaces(const char* text, int length);
  // The variable receives the text when editing ends. length / size counts the terminator.
  void TextEditRegisterIntVariable(int* variable, int length);
  void TextEditRegisterUShortVariable(unsigned short* variable, int length);
  void TextEditRegisterCharVariable(char* buffer, int size);
  // While editing the edit buffer, else text 0 (null when empty).
  const char* TextEditGetTextP();
  char TextEditHasText();
  const char* TextEditGetTextOrEmpty();
  int TextEditGetNumber();
  char TextEditIsEditing() const { return textEditing; }
  // Editing mode: 0 not, 1 keys and pointer, 2 through the text-entry popup.
  bool TextEditIsOn() const { return type == MWIN_BUTTON_TEXTEDIT && textEdit.editMode != 0; }
  // Editing through a text popup (the desktop's or the on-screen keyboard): the popup ends the edit.
  bool TextEditIsInPopup() const { return type == MWIN_BUTTON_TEXTEDIT && textEdit.editMode == 2; }
  // The field is going: a text popup still editing its copy of the text is closed first.
  void TextEditForgetPopup();
  int TextEditGetCursor() const { return textEdit.cursor; }
  void TextEditTurnOnEditing(int mode);
  // reason 0 ended, 1 Enter, 2 accepted in the popup: the edited text becomes the button's text and the
  // bound variable's value; the press path reports the reason.
  void TextEditTurnOffEditing(char reason = 0);
  void TextEditHandleMousePress();
  void TextEditMoveCursorToButtonAndTurnOnEditing();
  void TextEditPopupDoneCB(char ok);
  void TextEditUpdateCursor();
  char TextEditHandleKeyDown(int key);
  char TextEditHandleKeyDownUChar(unsigned char c);

  // ---- Attention wobble --------------------------------------------------------------------------
  void SetWobble(float value) { wobble = value; }
  float GetWobble() const { return wobble; }

protected:
  // Where the button is by ids, to check after a callback that it still exists.
  struct IdRecord
  {
    char collectionId[MWIN_ID_SIZE];
    char windowId[MWIN_ID_SIZE];
    char buttonId[MWIN_ID_SIZE];
    MWin* mwin;
  };
  void CaptureIds(IdRecord* record) const;
  // The root finds this very button under the ids (hold a MWin::DispatchGuard across the callback, so
  // the check reads memory that is still the button's).
  bool StillExists(const IdRecord& record) const;
  // The press path for a kind's report; false when the button went away (do not touch it then).
  bool Notify(_MWinButtonCallbackInfo* info);
  // The entry-source setters' checks, logged under fn: "invalid num <count>" ("invalid num entries
  // <count>" with countNamesEntries) below minCount, then "Null <what>" without a source.
  bool EntrySourceOk(const char* fn, int count, int minCount, bool countNamesEntries, bool haveSource,
                     const char* what) const;
  // A scroll bar's report: the position and whether its thumb is being dragged (only with callbacks).
  void NotifyScroll(double position, char dragging);
  // LoseFocus; false when the report it made removed the button (do not touch it then).
  bool LoseFocusAndSurvive();
  // The button has a window; logs "No parent" under fn otherwise.
  bool HasParentWindow(const char* fn) const;
  // Text colour for drawing: the multiplier and the disabled alpha applied as the looks rule.
  _ColourRGBA TextColourForDrawing() const;
  void RequestRender() const;
  // Writes value into a bound char or int variable.
  void WriteChoiceVariable(int value);
  // The value of a bound char or int variable (0 without one).
  int ReadChoiceVariable() const;
  // The text of entry from a fill callback, an array or a token's sub-texts ("" when none).
  const char* EntryText(int entry, int count, MWinFillCallback fill, const char** array, char tokenMode);
  // A texture drawn over a rectangle in 640 by 480 units (the recorder sees texture button -1).
  void DrawTexture(EngTexture* texture, const _Dimension& rect, const float* uv, const _ColourRGBA& colour,
                   int state);

  // The entries of a choice, list or panel (selection and position 0, active).
  void ChoiceSetSource(int count, MWinFillCallback fill, const char** texts, char tokenMode);
  void ListSetSource(int count, MWinFillCallback fill, const char** texts, char tokenMode);
  void PanelSetSource(int count, int perPage, MWinFillCallback fill, const char** texts);
  // The button is a list; logs "button %s not a list" under fn otherwise.
  bool ListCheck(const char* fn) const;

  // Kind parts of the virtual operations.
  char ListHandleMouseButton(char down);
  char ListHandleMouseMove();
  char ListHandleWheel(int steps);
  char ListHandleKeyDown(int key);
  char ListTick();
  void ListRenderBack(int state);
  void ListRenderText();
  char CheckboxHandleMouseButton(char down);
  char CheckboxHandleKeyDown(int key);
  void CheckboxRenderBox(int state);
  void CheckboxRenderText();
  char ChoiceHandleMouseButton(char down);
  char ChoiceHandleKeyDown(int key);
  int ChoiceGetItemFromMousePos(char clamp);
  void ChoiceUpdateArrows();
  void ChoiceRenderBack(int state);
  void ChoiceRenderText();
  char PanelHandleMouseButton(char down);
  char PanelHandleMouseMove();
  char PanelHandleWheel(int steps);
  char PanelHandleKeyDown(int key);
  char PanelHandleDoubleClick();
  void PanelRenderBack(int state);
  void PanelRenderText();
  char TextEditTick();
  void TextEditRenderText();
  void TextEditRenderPassword(const _Dimension& rect);
  char TextEditCharAllowed(unsigned char c) const;
  void TextEditReportChange();
  void PictureRender(int state);
  char PictureTick();
  char ControllerToKey(const _MWinControllerInputData* data);
  char StickStep(int key, float component, double interval);

  // ---- Fields (the kind blocks follow the shared ones) ---------------------------------------------
  unsigned char aliveMarker = 0;
  unsigned short stamp = 0, stampCheck = 0;
  char active = 0, focused = 0, pressed = 0, enabled = 0, visible = 0, navigable = 0, onScreen = 0;
  char textEditing = 0;   // text edit kind: editing
  char listOpen = 0;      // list kind: the column is open
  MWinButtonCallback callbackA = nullptr;
  MWinPlainCallback callbackPlain = nullptr;
  MWinPlainDataCallback callbackPlainData = nullptr;
  MWinButtonCallbackB callbackB = nullptr;
  void* callbackData = nullptr;
  int callbackArgA = 0, callbackArgB = 0;
  char callbackSet = 0;
  MWinWheelCallback wheelCallback = nullptr;
  MWinButtonKeyCallback keyCallback = nullptr;
  _MWinRegisteredVariable variable;
  char captureState = 0;  // non-zero while a thumb is dragged
  float dragAnchor = 0;
  char leftArrow = 0, rightArrow = 0;
  char pressOnDown = 0;
  MWinExtraRenderCallback extraRender = nullptr;
  int extraRenderValue = 0;
  void* extraRenderContext = nullptr;
  void* fillData = nullptr;
  MWinButton* parent = nullptr;  // the button this one is a part of (not in any window's lists)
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
  char customTexturesOn = 0;
  struct CustomState
  {
    float uv[4] = {0, 0, 1, 1};
    _ColourRGBA colour = {1, 1, 1, 1};
    EngTexture* texture = nullptr;
  } customStates[MWIN_NUM_TEXTURE_STATES];
  char fontId[MWIN_ID_SIZE] = "";
  int fontNum = -1;
  char textAlign = MWIN_ALIGN_CENTRE;
  char wordWrap = 0;
  char shrinkToFit = 0;
  float textInset = 0;
  float wobble = 0;

  struct
  {
    char state = 0;
    float textEndX = 0;  // where the centred text ended at the last draw
  } checkbox;
  struct
  {
    char arrowMode = 0;
    int selected = 0;
    int count = 0;
    MWinFillCallback fill = nullptr;
    const char** texts = nullptr;  // into ownTexts, or null
    MWinEntryTexts ownTexts;
    char tokenMode = 0;
  } choice;
  struct
  {
    int position = 0;
    int count = 0;
    MWinFillCallback fill = nullptr;
    const char** texts = nullptr;  // into ownTexts, or null
    MWinEntryTexts ownTexts;
    char tokenMode = 0;
    char stepping = 0;  // a closed list is applying a step key (no recursion)
    _MWinListGeometry geometry;
  } list;
  struct
  {
    char allowNoSelection = 0;
    int selected = 0;
    int rangeAnchor = 0;
    std::vector<char> flags;  // multi-selection: one per entry
    int count = 0;
    int perPage = 0;
    char perPageMode = 1;     // 0 fixed, 1 from the default button height, 2 from 0.66 of it
    char multi = 0, toggleMode = 0;
    char showSelection = 1;
    MWinFillCallback fill = nullptr;
    const char** texts = nullptr;  // into ownTexts, or null
    MWinEntryTexts ownTexts;
    MWinPanelRowCallback rowCallback = nullptr;
    void* rowContext = nullptr;
    float scroll = 0;
    int textOffset = 0;
    std::vector<_ColourRGBA> colours;  // per entry, made on first use
    _MWinPanelGeometry geometry;
  } panel;
  struct
  {
    int kind = 0;  // 0 nothing, 2 a picture, 4 + b a texture drawn with blending type b
    EngTexture* texture = nullptr;
    EngPicture* picture = nullptr;
    char animate = 0;
    char uvOn = 0;
    float uv[4] = {0, 0, 1, 1};
    char marginsOn = 0;
    float margins[4] = {0, 0, 0, 0};
  } picture;
  struct
  {
    char cursorShown = 0;
    int editMode = 0;
    std::string buffer;        // the text being edited
    int cursor = 0;
    int maxLength = 511;
    int inputKind = MWIN_TEXTEDIT_ANY;
    char clearOnEdit = 0, reportChanges = 0, password = 0, autoCapitals = 0;
    std::vector<char> popupBuffer;  // the text-entry popup edits this in place
  } textEdit;
};
