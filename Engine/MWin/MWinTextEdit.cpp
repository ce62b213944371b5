// MWinTextEdit.cpp - the one-line text field. It shows its text like a label; while editing it keeps
// its own edit buffer with a blinking cursor, takes typed Windows-1252 characters (the window turns the
// platform's UTF-8 text input into them), checks them against its input kind, and pastes from and
// copies to the clipboard. Editing ends with Enter, Escape, a click outside or the loss of the focus;
// the edited text then becomes the button's text and the bound variable's value. When a game
// controller is the device in use, a press opens the toolkit's text-entry popup instead.
//
// A password field never puts its text on the clipboard, and control characters are never inserted.
//
//   1. Text, length and bound variables
//   2. Editing on and off
//   3. Keys and characters
//   4. Blink and drawing
#include "MWinButton.h"

#include "EngClipboard.h"
#include "EngDebug.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDraw.h"
#include "MWinPopups.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kKeyV = 'V';
constexpr unsigned char kCharCopy = 3;   // Ctrl+C as a character
constexpr unsigned char kCharPaste = 22; // Ctrl+V as a character
constexpr int kMaxLength = 511;
constexpr double kBlinkInterval = 0.3;

// The last cursor blink of any text edit.
double g_blinkTime = 0.0;

// The text edit waiting for the text-entry popup, by ids (the popup may outlive it).
MWinButton* g_popupEdit = nullptr;
char g_popupCollection[MWIN_ID_SIZE], g_popupWindow[MWIN_ID_SIZE], g_popupButton[MWIN_ID_SIZE];

MWinClipboardCopy g_clipboardCopy = nullptr;
MWinClipboardPaste g_clipboardPaste = nullptr;


bool CopyToClipboard(const char* text)
{
  return g_clipboardCopy ? g_clipboardCopy(text) : VariousCopyClipboardFromString(text);
}

bool PasteFromClipboard(char* buffer, int size)
{
  return g_clipboardPaste ? g_clipboardPaste(buffer, size) : VariousPasteClipboardToString(buffer, size);
}

void PopupDone(MWin* mwin, char result, void*)
{
  MWinButton* edit = g_popupEdit;
  g_popupEdit = nullptr;
  // The field is looked up again: its screen may have gone while the popup was shown.
  if (edit && mwin && mwin->GetButtonFromIDs(g_popupCollection, g_popupWindow, g_popupButton, 0) == edit)
    edit->TextEditPopupDoneCB(result == MWIN_POPUP_RESULT_OK ? 1 : 0);
}
}  // namespace

void MWinSetClipboardFunctions(MWinClipboardCopy copy, MWinClipboardPaste paste)
{
  g_clipboardCopy = copy;
  g_clipboardPaste = paste;
}

// ================================================================================================
// 1. Text, length and bound variables
// ================================================================================================
void MWinButton::TextEditSetLength(int length)
{
  if (length > kMaxLength)
  {
    DebugError(ENG_FN, "Length too long: %d", length);
    length = kMaxLength;
  }
  textEdit.maxLength = length;
  active = 1;
}

void MWinButton::TextEditSetText(const char* text)
{
  if (!text)
  {
    SetText(nullptr);
    return;
  }
  std::string copy = text;
  if (textEdit.maxLength >= 0 && copy.size() > size_t(textEdit.maxLength))
    copy.resize(size_t(textEdit.maxLength));
  SetText(copy.c_str());
  textEdit.cursor = std::max(0, std::min(textEdit.cursor, textEdit.maxLength - 1));
}

void MWinButton::TextEditSetNumber(int number)
{
  char text[32];
  snprintf(text, sizeof(text), "%d", number);
  TextEditSetText(text);
  textEdit.inputKind = MWIN_TEXTEDIT_NUMBER;
}

void MWinButton::TextEditSetupNoSpaces(const char* text, int length)
{
  TextEditSetLength(length);
  TextEditSetText(text);
  textEdit.inputKind = MWIN_TEXTEDIT_NO_SPACES;
}

void MWinButton::TextEditRegisterIntVariable(int* var, int length)
{
  if (!var)
    return;
  variable = _MWinRegisteredVariable();
  variable.kind = MWIN_VAR_INT;
  variable.intVar = var;
  TextEditSetLength(length - 1);
  TextEditSetNumber(*var);
}

void MWinButton::TextEditRegisterUShortVariable(unsigned short* var, int length)
{
  if (!var)
    return;
  variable = _MWinRegisteredVariable();
  variable.kind = MWIN_VAR_USHORT;
  variable.ushortVar = var;
  TextEditSetLength(length - 1);
  TextEditSetNumber(*var);
}

void MWinButton::TextEditRegisterCharVariable(char* buffer, int size)
{
  if (!buffer || size < 1)
    return;
  variable = _MWinRegisteredVariable();
  variable.kind = MWIN_VAR_CHAR_BUFFER;
  variable.charBuffer = buffer;
  variable.charBufferSize = size;
  TextEditSetLength(size - 1);
  // Read no further than the buffer, whatever it holds.
  TextEditSetText(std::string(buffer, strnlen(buffer, size_t(size))).c_str());
}

const char* MWinButton::TextEditGetTextP()
{
  if (textEditing)
    return textEdit.buffer.c_str();
  return texts[0].empty() ? nullptr : texts[0].c_str();
}

char MWinButton::TextEditHasText()
{
  if (textEditing)
    return 1;
  return !texts[0].empty();
}

const char* MWinButton::TextEditGetTextOrEmpty()
{
  const char* text = TextEditGetTextP();
  return text ? text : "";
}

int MWinButton::TextEditGetNumber()
{
  const char* text = TextEditGetTextP();
  int number = 0;
  if (!text || sscanf(text, "%d", &number) != 1)
    return 0;
  return number;
}

// ================================================================================================
// 2. Editing on and off
// ================================================================================================
void MWinButton::TextEditTurnOnEditing(int mode)
{
  if (textEditing)
    return;
  if (textEdit.maxLength <= 0)
  {
    DebugError(ENG_FN, "Length not set");
    return;
  }
  textEdit.editMode = mode;
  if (textEdit.clearOnEdit)
    SetText("");
  // A text of the full length is edited too (it is not dropped); a longer one is cut to the length.
  textEdit.buffer = texts[0].substr(0, size_t(textEdit.maxLength));
  textEdit.cursor = int(textEdit.buffer.size());
  textEditing = 1;
  MWinPlaySound(MWIN_SOUND_SELECT);
  // The field holds the focus first, so the window's pointer check that follows keeps it here.
  GainFocus();
  if (window)
  {
    if (MWinCollection* collection = window->GetCollection())
      collection->Activate();
    window->Activate();
  }
  RequestRender();
}

void MWinButton::TextEditTurnOffEditing(char reason)
{
  if (!textEditing)
    return;
  if (int(textEdit.buffer.size()) > textEdit.maxLength)
    textEdit.buffer.resize(size_t(std::max(textEdit.maxLength, 0)));
  SetText(textEdit.buffer.c_str());
  textEdit.buffer.clear();
  textEdit.editMode = 0;
  textEdit.cursor = 0;
  textEdit.cursorShown = 0;
  pressed = 0;
  textEditing = 0;
  if (variable.kind == MWIN_VAR_CHAR_BUFFER && variable.charBuffer)
    EngSafeStrcpy(variable.charBuffer, texts[0].c_str(), unsigned(variable.charBufferSize));
  else if (variable.kind == MWIN_VAR_INT && variable.intVar)
    *variable.intVar = TextEditGetNumber();
  else if (variable.kind == MWIN_VAR_USHORT && variable.ushortVar)
    *variable.ushortVar = (unsigned short)TextEditGetNumber();
  if (reason)
    MWinPlaySound(MWIN_SOUND_SELECT);
  RequestRender();
  MWin* root = mwin;
  if (visible && HasCallback())
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.textEditEvent = (unsigned char)reason;
    Notify(&info);
  }
  root->ButtonsChanged();
}

void MWinButton::TextEditUpdateCursor()
{
  if (!textEditing)
    return;
  SetText(textEdit.buffer.c_str());
}

void MWinButton::TextEditHandleMousePress()
{
  if (!mwin->IsControllerInUse())
  {
    if (!textEditing)
    {
      TextEditTurnOnEditing(1);
      return;
    }
    if (!IsPointerOver())
    {
      TextEditTurnOffEditing(0);
      return;
    }
    // The cursor goes before the first character whose left part reaches the pointer.
    const _MWinLayoutSettings* layout = GetLayoutSettings();
    EngFont* font = GetFont();
    const int length = int(textEdit.buffer.size());
    int cursor = length;
    if (font && layout)
    {
      PrepareFont(font);
      const float px = mwin->GetPointerX();
      for (int k = 0; k < length; ++k)
        if (screenRect.x + layout->listTextMargin + font->GetStringWidth(textEdit.buffer.substr(0, size_t(k)).c_str()) >=
            px)
        {
          cursor = k;
          break;
        }
    }
    textEdit.cursor = std::max(0, std::min(cursor, std::min(length, textEdit.maxLength)));
    TextEditUpdateCursor();
    return;
  }
  if (textEditing || mwin->IsPopupOn())
  {
    DebugError(ENG_FN, "Not handling mouse press.");
    return;
  }
  TextEditTurnOnEditing(2);
  if (!textEditing)
    return;
  // The popup edits its own copy of the text; it is taken only when the popup is accepted.
  textEdit.popupBuffer.assign(size_t(textEdit.maxLength) + 3, 0);
  memcpy(textEdit.popupBuffer.data(), textEdit.buffer.c_str(), textEdit.buffer.size());
  g_popupEdit = this;
  IdRecord record;
  CaptureIds(&record);
  memcpy(g_popupCollection, record.collectionId, MWIN_ID_SIZE);
  memcpy(g_popupWindow, record.windowId, MWIN_ID_SIZE);
  memcpy(g_popupButton, record.buttonId, MWIN_ID_SIZE);
  mwin->PopupGetTextSetOptions(textEdit.inputKind, textEdit.password, textEdit.autoCapitals);
  // The popup's user data marks it as the text edits' own (see TextEditForgetPopup).
  if (!mwin->PopupGetText(nullptr, nullptr, textEdit.popupBuffer.data(), textEdit.maxLength, PopupDone,
                          &g_popupEdit))
  {
    g_popupEdit = nullptr;
    TextEditTurnOffEditing(0);
  }
}

void MWinButton::TextEditForgetPopup()
{
  if (g_popupEdit != this)
    return;
  g_popupEdit = nullptr;
  // The popup (or the on-screen keyboard) writes into this field's copy of the text: closed when it is
  // still the one shown.
  if (mwin && mwin->IsPopupOn() && mwin->GetPopupState().user == &g_popupEdit)
    mwin->PopupCloseIfOn();
}

void MWinButton::TextEditPopupDoneCB(char ok)
{
  char reason = 0;
  if (ok == 1)
  {
    if (textEdit.maxLength <= 0 || textEdit.popupBuffer.empty())
      DebugErrorCode(ENG_FN, NSTP);
    else
    {
      const char* text = textEdit.popupBuffer.data();
      textEdit.buffer.assign(text, strnlen(text, size_t(textEdit.maxLength)));
      reason = 2;
    }
  }
  textEdit.popupBuffer.clear();
  TextEditTurnOffEditing(reason);
}

void MWinButton::TextEditMoveCursorToButtonAndTurnOnEditing()
{
  if (!window)
  {
    DebugError(ENG_FN, "No window.");
    return;
  }
  window->MoveMouseToButton(this);
  TextEditTurnOnEditing(1);
}

// ================================================================================================
// 3. Keys and characters
// ================================================================================================
void MWinButton::TextEditReportChange()
{
  if (!textEdit.reportChanges || !visible || !HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.textEditEvent = 255;
  Notify(&info);
}

char MWinButton::TextEditHandleKeyDown(int key)
{
  if (!textEditing)
  {
    if (key != MWIN_KEY_ENTER)
      return 0;
    TextEditTurnOnEditing(1);
    return 1;
  }
  std::string& text = textEdit.buffer;
  int& cursor = textEdit.cursor;
  switch (key)
  {
  case MWIN_KEY_BACKSPACE:
  case kKeyDelete:
  {
    const int at = key == MWIN_KEY_BACKSPACE ? cursor - 1 : cursor;
    if (at < 0 || at >= int(text.size()))
      return 1;
    text.erase(size_t(at), 1);
    cursor = std::min(at, int(text.size()));
    TextEditUpdateCursor();
    MWinPlaySound(MWIN_SOUND_KEY);
    TextEditReportChange();
    return 1;
  }
  case MWIN_KEY_ENTER: TextEditTurnOffEditing(1); return 1;
  case MWIN_KEY_ESCAPE: TextEditTurnOffEditing(0); return 1;
  case kKeyHome:
  case kKeyEnd:
  case kKeyLeft:
  case kKeyRight:
    if (key == kKeyHome)
      cursor = 0;
    else if (key == kKeyEnd)
      cursor = int(text.size());
    else if (key == kKeyLeft && cursor > 0)
      --cursor;
    else if (key == kKeyRight && cursor < int(text.size()))
      ++cursor;
    TextEditUpdateCursor();
    MWinPlaySound(MWIN_SOUND_KEY);
    return 1;
  case kKeyUp:
  case kKeyDown: return 1;
  case kKeyV:
    if (!IsKeyHeld(MWIN_KEY_CONTROL))
      return 0;
    // The paste itself arrives as a character.
    DebugInfoFn(ENG_FN, "PASTE");
    return 1;
  default: return 0;
  }
}

char MWinButton::TextEditCharAllowed(unsigned char c) const
{
  const std::string& text = textEdit.buffer;
  const int at = textEdit.cursor;
  // Control characters are never part of a one-line text.
  if (c < 32 || c == 127)
    return 0;
  switch (textEdit.inputKind)
  {
  case MWIN_TEXTEDIT_NUMBER:
    if (c == '-')
      return text.empty();
    if (c == '.')
      return text.find('.') == std::string::npos;
    return std::isdigit(c) != 0;
  case MWIN_TEXTEDIT_ADDRESS:
  {
    // The cursor may stand anywhere: both neighbours count, and the digits on both sides of it.
    const bool dotBefore = at > 0 && text[size_t(at - 1)] == '.';
    const bool dotAfter = at < int(text.size()) && text[size_t(at)] == '.';
    if (c == '.')
      return at > 0 && !dotBefore && !dotAfter;
    if (!std::isdigit(c))
      return 0;
    // At most three digits in a part.
    int run = 0;
    for (int i = at - 1; i >= 0 && std::isdigit((unsigned char)text[size_t(i)]); --i)
      ++run;
    for (int i = at; i < int(text.size()) && std::isdigit((unsigned char)text[size_t(i)]); ++i)
      ++run;
    return run < 3;
  }
  case MWIN_TEXTEDIT_NO_SPACES: return c != ' ' && c != '\t';
  default: return 1;
  }
}

char MWinButton::TextEditHandleKeyDownUChar(unsigned char c)
{
  if (!textEditing)
    return 0;
  if (textEdit.maxLength <= 0)
  {
    DebugError(ENG_FN, "No text length");
    return 0;
  }
  // Keys the key handler takes arrive as these characters too.
  if (c == MWIN_KEY_BACKSPACE || c == MWIN_KEY_TAB || c == MWIN_KEY_ENTER || c == MWIN_KEY_ESCAPE)
    return 0;
  const bool ctrl = IsKeyHeld(MWIN_KEY_CONTROL), plain = !IsKeyHeld(MWIN_KEY_SHIFT) && !IsKeyHeld(MWIN_KEY_ALT);
  if ((c == kCharPaste || (c == 'v' && ctrl)) && plain)
  {
    EngKeyStates[MWIN_KEY_CONTROL] = 0;
    const int room = textEdit.maxLength - textEdit.cursor;
    if (room > 0)
    {
      std::vector<char> pasted(size_t(room) + 1, 0);
      if (PasteFromClipboard(pasted.data(), room + 1))
        for (const char* p = pasted.data(); *p; ++p)
        {
          const unsigned char ch = (unsigned char)*p;
          if (int(textEdit.buffer.size()) >= textEdit.maxLength || !TextEditCharAllowed(ch))
            continue;
          textEdit.buffer.insert(size_t(textEdit.cursor), 1, char(ch));
          ++textEdit.cursor;
        }
    }
    TextEditUpdateCursor();
    MWinPlaySound(MWIN_SOUND_KEY);
    TextEditReportChange();
    return 1;
  }
  if ((c == kCharCopy || (c == 'c' && ctrl)) && plain)
  {
    // A password stays out of the clipboard, where any program could read it.
    if (!textEdit.password)
      CopyToClipboard(textEdit.buffer.c_str());
    return 1;
  }
  MWinPlaySound(MWIN_SOUND_KEY);
  if (int(textEdit.buffer.size()) >= textEdit.maxLength)
    return 1;
  if (!TextEditCharAllowed(c))
    return 0;
  textEdit.buffer.insert(size_t(textEdit.cursor), 1, char(c));
  textEdit.cursor = std::min(textEdit.cursor + 1, int(textEdit.buffer.size()));
  TextEditUpdateCursor();
  TextEditReportChange();
  return 1;
}

// ================================================================================================
// 4. Blink and drawing
// ================================================================================================
char MWinButton::TextEditTick()
{
  if (textEdit.editMode == 0)
  {
    if (textEdit.cursorShown)
    {
      textEdit.cursorShown = 0;
      RequestRender();
    }
    return 0;
  }
  if (!pressed)
  {
    pressed = 1;
    RequestRender();
  }
  if (!MWinCanDraw() || EngMainTime < g_blinkTime + kBlinkInterval)
    return 0;
  textEdit.cursorShown = !textEdit.cursorShown;
  g_blinkTime = EngMainTime;
  TextEditUpdateCursor();
  return 1;
}

void MWinButton::TextEditRenderPassword(const _Dimension& rect)
{
  const std::string stars(GetShownText(0)[0] ? strlen(GetShownText(0)) : 0, '*');
  if (!stars.empty())
    mwin->DrawTextInDimension(fontNum, textAlign, textInset, &rect, nullptr, stars.c_str(), 0, 0, 0);
}

void MWinButton::TextEditRenderText()
{
  if (textEdit.password)
    TextEditRenderPassword(screenRect);
  else
    DrawTextLines();
  if (!textEditing || !textEdit.cursorShown)
    return;
  EngFont* font = GetFont();
  if (!font)
    return;
  // Where character number "cursor" starts, with the alignment the text was drawn with.
  const std::string shown = textEdit.password ? std::string(textEdit.buffer.size(), '*') : textEdit.buffer;
  const float margin = textInset * EngInterfaceScaleX;
  const float whole = font->GetStringWidth(shown.c_str());
  const float before = font->GetStringWidth(shown.substr(0, size_t(textEdit.cursor)).c_str());
  float x;
  if (textAlign == MWIN_ALIGN_LEFT)
    x = screenRect.x + margin + before;
  else if (textAlign == MWIN_ALIGN_RIGHT)
    x = screenRect.x + screenRect.width - margin - whole + before;
  else
    x = screenRect.x + screenRect.width * 0.5f - whole * 0.5f + before;
  x = std::min(x, screenRect.x + screenRect.width);
  // The cursor: an "I" in the text colour at 0.6 of its alpha, half as tall again as the text.
  _ColourRGBA colour = TextColourForDrawing();
  colour.alpha *= 0.6f;
  float sx = textScaleX * InterfaceScaleX(), sy = textScaleY * InterfaceScaleY();
  if (const _MWinLayoutSettings* layout = GetLayoutSettings(); layout && layout->fontScaleX > 0 && layout->fontScaleY > 0)
  {
    sx *= layout->fontScaleX;
    sy *= layout->fontScaleY * 1.5f;
  }
  font->SetScale(sx, sy);
  font->SetColour(&colour);
  const float w = font->GetStringWidth("I") + 2.0f;
  mwin->DrawTextInXYWH(fontNum, MWIN_ALIGN_CENTRE, 0.0f, x - w * 0.5f, screenRect.y, w, screenRect.height, "I");
  PrepareFont(font);
  RequestRender();
}
