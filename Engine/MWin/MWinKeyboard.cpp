// MWinKeyboard.cpp - typing rules of the on-screen keyboard, and its popup.
//
// Index: 1. Typing rules  2. Popup state  3. Opening and key placement  4. Key presses
#include "MWinKeyboard.h"

#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinKeyboardLayout.h"
#include "MWinWindow.h"

#include <cctype>
#include <cstring>
#include <memory>

// ================================================================================================
// 1. Typing rules
// ================================================================================================
MWinKeyboard::MWinKeyboard(char* buffer_, int maxLength_, int kind_, char password_, char capitals_)
  : buffer(buffer_), maxLength(maxLength_), kind(kind_), password(password_), capitals(capitals_), shift(capitals_)
{
}

// PlaceKeys lays its buttons out from these strings, one position per character, so a row's length
// sets its width. Letters are stored as capitals; Press lowers them when Shift is off. An unknown
// kind gives null and a count of 0.
const char* const* MWinKeyboard::Rows(int kind, int* count)
{
  // The four spaces in the last row stand for one wide space key: PlaceKeys makes a button at the
  // first and skips the other three.
  static const char* const kText[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL!", ",ZXCVBNM.?", "-+'    &$%"};
  static const char* const kNoSpaces[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL@", "_ZXCVBNM,.", "!#$%&'+-=^"};
  static const char* const kNumber[] = {"123", "456", "789", ".0-"};
  static const char* const kAddress[] = {"123", "456", "789", ".0"};
  switch (kind)
  {
  case 0: *count = 5; return kText;
  case 3: *count = 5; return kNoSpaces;
  case 1: *count = 4; return kNumber;
  case 2: *count = 4; return kAddress;
  default: *count = 0; return nullptr;
  }
}

// Typing appends at the end, so the rules look at the text so far and never at a cursor. The
// buffer must not be null here; Press has tested it.
bool MWinKeyboard::Accepts(char c) const
{
  const int length = int(strlen(buffer));
  const bool digit = c >= '0' && c <= '9';
  if (kind == 1)
  {
    // A minus is taken as the first character: "-5" can be typed, "5-" cannot.
    if (c == '-')
      return length == 0;
    if (c == '.')
      return strchr(buffer, '.') == nullptr;
    return digit;
  }
  if (kind == 2)
  {
    // A dot must follow a digit, so neither a leading dot nor ".." can be typed.
    if (c == '.')
      return length > 0 && buffer[length - 1] != '.';
    if (!digit)
      return false;
    int run = 0;
    // Counts the digits since the last dot. With "192.16" the run is 2 and another digit fits;
    // with "192.168" it is 3 and a dot has to come next.
    for (int i = length - 1; i >= 0 && buffer[i] >= '0' && buffer[i] <= '9'; --i)
      ++run;
    return run < 3;
  }
  return true;
}

// Edits the caller's buffer in place and keeps it terminated after each change. A refused key
// returns false and leaves both text and Shift as they were.
bool MWinKeyboard::Press(int code)
{
  if (!buffer)
    return false;
  int length = int(strlen(buffer));
  if (code == MWIN_KEYBOARD_SHIFT)
  {
    shift = !shift;
    return true;
  }
  if (code == MWIN_KEYBOARD_DELETE)
  {
    if (length == 0)
      return false;
    // Shift is dropped first and then set again if the next letter would start the text or follow
    // a dot: deleting the b of "a.b" leaves "a." with Shift on.
    shift = 0;
    buffer[--length] = 0;
    if (kind == 0 && capitals && (length == 0 || buffer[length - 1] == '.'))
      shift = 1;
    return true;
  }
  char c = char(code);
  // The terminator needs a place of its own: with maxLength 3, "ab" still takes a character at
  // index 2 and the zero at index 3, while "abc" is refused.
  if (length >= maxLength || !Accepts(c))
    return false;
  if ((kind == 0 || kind == 3) && isalpha((unsigned char)c) && !shift)
    c = char(tolower((unsigned char)c));
  // This comes after the case conversion, which still needs the old Shift state. A space does not
  // use Shift up, and for kind 3 Shift stays on after a letter.
  if (kind == 0 && c != ' ')
    shift = 0;  // one-shot
  buffer[length] = c;
  buffer[length + 1] = 0;
  // Must follow the one-shot reset, or a dot would lose the Shift it asks for. With capitals on,
  // the keys H, I, space, T give "Hi T".
  if (kind == 0 && capitals && (c == '.' || c == ' '))
    shift = 1;
  return true;
}

std::string MWinKeyboard::Shown() const
{
  if (!buffer)
    return "";
  return password && buffer[0] ? std::string(strlen(buffer), '*') : std::string(buffer);
}

// ================================================================================================
// 2. Popup state
// ================================================================================================
namespace
{
class KeyInputCC : public KeyInputCollectionController
{
};

// What one open popup needs, replaced or cleared as a whole. It owns the controller and the typing
// logic; the root and the user pointer are borrowed, as is the buffer inside the keyboard.
struct KeyboardState
{
  std::unique_ptr<KeyInputCC> controller;
  std::unique_ptr<MWinKeyboard> keyboard;
  MWinKeyboardDoneCallback done = nullptr;
  void* user = nullptr;
  MWin* mwin = nullptr;
};
KeyboardState state;
// Options wait here between MWinPopupGetTextSetOptions and the next opening, which copies them and
// sets them back to 0.
int optionKind = 0;
char optionPassword = 0, optionCapitals = 0;

// Shows the Shift state by tinting the Shift button and relabelling the letter keys. Key codes
// stay capitals; the captions alone change case.
void UpdateCaptions()
{
  if (!state.controller || !state.keyboard || !state.controller->window)
    return;
  const bool on = state.keyboard->IsShiftOn();
  if (MWinButton* shift = state.controller->Shift)
  {
    if (on)
      shift->SetColourMultiplier(0.498f, 1, 0.498f, 1);
    else
      shift->SetColourMultiplier(0.8f, 0.8f, 0.8f, 1);
  }
  // Arrays rather than pointers to literals, because the loop writes the letter into them. The id
  // must match the "KEY_" ids PlaceKeys builds.
  char id[] = "KEY_A", text[] = "A";
  for (char c = 'A'; c <= 'Z'; ++c)
  {
    id[4] = c;
    // The number and address kinds have no letter keys, so a lookup without a result is normal.
    if (MWinButton* key = state.controller->window->GetButtonFromID(id, 0))
    {
      text[0] = on ? c : char(tolower(c));
      key->SetText(text);
    }
  }
}

// Shared callback of the character keys, Shift and Delete; code is the number given to
// SetCallback. The result of Press is not used, so a refused key also refreshes the field and
// plays the sound.
void KeyPressed(MWin*, _MWinButtonCallbackInfo*, int code, int, void*)
{
  if (!state.controller || !state.controller->Text || !state.keyboard)
    return;
  state.keyboard->Press(code);
  MWinButton* field = state.controller->Text;
  field->SetText(state.keyboard->Shown().c_str());
  field->SetColourMultiplier(1, 1, 1, 1);
  field->SetTextColour(1, 1, 1, 1);
  UpdateCaptions();
  MWinPlaySound(MWIN_SOUND_KEY);
}

void DonePressed(MWin*, _MWinButtonCallbackInfo*, int, int, void*)
{
  // Everything is read before the popup closes: closing removes the collection of this button.
  MWin* mwin = state.mwin;
  const MWinKeyboardDoneCallback done = state.done;
  void* user = state.user;
  // Clearing comes before closing, so MWinKeyboardPopupClosed finds nothing left to clear for this
  // root. It also comes before the caller's callback, which may open a new keyboard without its
  // state being wiped afterwards.
  state = KeyboardState();
  if (mwin)
    mwin->PopupCloseIfOn();
  if (done)
    done(1, user);
}
}  // namespace

MWinKeyboard* MWinKeyboardGetCurrent() { return state.keyboard.get(); }

void MWinKeyboardPopupClosed(MWin* mwin)
{
  // The comparison keeps a popup closing on one root from dropping a keyboard that belongs to
  // another.
  if (state.mwin == mwin)
    state = KeyboardState();
}

void MWinPopupGetTextSetOptions(int kind, char password, char capitals)
{
  optionKind = kind;
  optionPassword = password;
  optionCapitals = capitals;
}

void MWinPopupGetTextSetButtonText_Mobile(MWinButton* button, const char* text)
{
  if (!button)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // While a keyboard exists its own text wins and the text argument is ignored, so a password
  // shows as asterisks from the first display on.
  if (state.keyboard)
    button->SetText(state.keyboard->Shown().c_str());
  else
    button->SetText(text);
}

// ================================================================================================
// 3. Opening and key placement
// ================================================================================================
namespace
{
// Places the key buttons of the kind inside the key area; false for an unknown kind.
bool PlaceKeys(MWinWindow* window, MWinButton* area, int kind)
{
  int rowCount = 0;
  const char* const* rows = MWinKeyboard::Rows(kind, &rowCount);
  if (!rows)
  {
    DebugError(ENG_FN, "Bad row type");
    return false;
  }
  const _Dimension* a = area->GetDimensionP();
  // With the layout's area of 440 x 205 at (100, 137.5), the usable part is 430 x 195 starting at
  // (105, 142.5).
  const float margin = 5, x0 = a->x + margin, y0 = a->y + 5, w = a->width - 2 * margin, h = a->height - 10;
  const bool text = kind == 0 || kind == 3;
  const int columns = text ? 10 : 3;
  const float gap = 6, vgap = 6;
  // A gap is taken off per column and per row, one more than lies between the keys; centring
  // shares out the spare. For text in a 430 x 195 space: 430 / 10 - 6 = 37 wide and 195 / 5 - 6 =
  // 33 high.
  const float keyW = w / float(columns) - gap, keyH = h / float(rowCount) - vgap;
  const float blockH = float(rowCount) * keyH + float(rowCount - 1) * vgap;
  float y = y0 + (h - blockH) * 0.5f;
  for (int r = 0; r < rowCount; ++r, y += keyH + vgap)
  {
    const int n = int(strlen(rows[r]));
    const float rowW = float(n) * keyW + float(n - 1) * gap;
    // Centring is done row by row, so the two keys of ".0" sit in the middle under rows of three.
    float x = x0 + (w - rowW) * 0.5f;
    for (int k = 0; k < n; ++k, x += keyW + gap)
    {
      const char c = rows[r][k];
      // The loop header still advances x, so the keys after the space keep their columns.
      if (c == ' ' && (kind == 3 || (k > 0 && rows[r][k - 1] == ' ')))
        continue;  // the wide space key covers the following positions
      const bool space = c == ' ';
      char id[8] = "KEY_";
      id[4] = c;
      const char caption[2] = {c, 0};
      // Each key takes the key area's looks: its texture button, font and text colour.
      const char* texBut = area->GetTexButIndex() >= 0 && area->GetTexButID()[0] ? area->GetTexButID()
                                                                                : MWIN_TEXBUT_DEFAULT;
      // The space key spans four keys and the three gaps between them: 4 * 37 + 3 * 6 = 166 for
      // keys 37 wide.
      MWinButton* key = window->AddButton(id, MWIN_BUTTON_PUSH, texBut, space ? "Space" : caption, x, y,
                                          space ? 4 * keyW + 3 * gap : keyW, keyH);
      if (!key)
        continue;
      if (area->GetFontID()[0])
        key->SetFont(area->GetFontID());
      key->SetTextColourRGBA(&area->GetTextColour());
      key->SetTextAlign(MWIN_ALIGN_CENTRE);
      key->SetTextScale(space ? 1.1f * 0.75f : 1.1f, space ? 1.1f * 0.75f : 1.1f);
      key->SetCallback(KeyPressed, (unsigned char)c, 0, nullptr, 0);
    }
  }
  return true;
}
}  // namespace

// Returns as soon as the popup stands; the typed text is reported later through done. The buffer
// must stay valid until the popup closes, since each key press writes straight into it.
char MWinPopupGetText_Mobile(MWin* mwin, const char* title, const char* message, char* buffer, int maxLength,
                             MWinKeyboardDoneCallback done, void* user)
{
  if (!mwin || !buffer)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  const int kind = optionKind;
  const char password = optionPassword, capitals = optionCapitals;
  // Reset before anything can fail further down, so these options cannot leak into a later popup.
  MWinPopupGetTextSetOptions(0, 0, 0);
  MWinCollection* popup = mwin->PopupBegin("MKeyInput");
  if (!popup)
    return 0;
  if (state.controller)
  {
    DebugError(ENG_FN, "Controller already created");
    state.controller.reset();
  }
  state.controller = std::make_unique<KeyInputCC>();
  state.keyboard = std::make_unique<MWinKeyboard>(buffer, maxLength, kind, password, capitals);
  state.mwin = mwin;
  state.done = done;
  state.user = user;
  KeyInputCC* cc = state.controller.get();
  MWinWindow* window = cc->AddMainWinWindowToCollectionNormal(popup);
  // The layout returns its window even if some buttons could not be made, so the ones used below
  // are tested here. Bg is not used and not tested.
  if (!window || !cc->Title || !cc->Message || !cc->Text || !cc->KeysBack || !cc->Done || !cc->Shift || !cc->Del)
    return 0;
  // The layout made the controller the window's own. DonePressed destroys that controller before
  // the popup closes, so the window must not go on referring to it.
  window->SetController(nullptr);

  // Labels: hidden ones give their room to the text field (and, with neither, to the keys).
  const bool hasTitle = title && title[0], hasMessage = message && message[0];
  const float titleH = cc->Title->GetDimensionP()->height, messageH = cc->Message->GetDimensionP()->height;
  auto moveUp = [](MWinButton* b, float dy) { b->SetPos(b->GetDimensionP()->x, b->GetDimensionP()->y - dy); };
  if (hasTitle)
    cc->Title->SetText(title);
  if (hasMessage)
    cc->Message->SetText(message);
  if (hasTitle && !hasMessage)
  {
    cc->Message->Hide();
    // Half the message height centres the field in the freed space: from y 90 it goes to 70,
    // between the title's end at 50 and its own old end at 130.
    moveUp(cc->Text, messageH * 0.5f);
  }
  else if (!hasTitle && hasMessage)
  {
    cc->Title->Hide();
    moveUp(cc->Message, titleH);
    moveUp(cc->Text, titleH * 0.5f);
  }
  else if (!hasTitle && !hasMessage)
  {
    cc->Title->Hide();
    cc->Message->Hide();
    // Taken before the field moves: 90 - 10 = 80. The field goes to the title's place and the key
    // area grows from 205 to 285 high. PlaceKeys reads that area, so it has to run later.
    const float dy = cc->Text->GetDimensionP()->y - cc->Title->GetDimensionP()->y;
    moveUp(cc->Text, dy);
    const _Dimension* k = cc->KeysBack->GetDimensionP();
    cc->KeysBack->SetDimension(k->x, k->y - dy, k->width, k->height + dy);
  }
  MWinPopupGetTextSetButtonText_Mobile(cc->Text, buffer);
  cc->Done->SetCallback(DonePressed, 0, 0, nullptr, 0);
  cc->Shift->SetCallback(KeyPressed, MWIN_KEYBOARD_SHIFT, 0, nullptr, 0);
  cc->Del->SetCallback(KeyPressed, MWIN_KEYBOARD_DELETE, 0, nullptr, 0);
  if (!PlaceKeys(window, cc->KeysBack, kind))
    return 0;
  if (kind == 1 || kind == 2)
    cc->Shift->Hide();
  // The key area has done its work once the keys have copied its rectangle and looks.
  cc->KeysBack->Hide();
  // PlaceKeys labels letters with capitals; this lowers them when the keyboard starts with Shift
  // off.
  UpdateCaptions();
  // The popup is complete: the buttons are known to the root and the pointer goes to the focus button.
  mwin->PopupCompleteSetup(nullptr, nullptr);
  return 1;
}
