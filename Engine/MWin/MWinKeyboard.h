// MWinKeyboard.h - the on-screen keyboard: a text popup typed with key buttons, for controller play.
//
// MWinKeyboard is the typing logic alone (input kinds, one-shot Shift, automatic capitals, Delete, the
// password mask), so it is tested without a screen; MWinPopupGetText_Mobile builds the popup around it
// from the generated layout (MWinKeyboardLayout.h) and places one push button per key.
#pragma once

#include "MWinTypes.h"

#include <string>

class MWinButton;

// Key codes of the two special keys (every other key sends its character).
constexpr int MWIN_KEYBOARD_SHIFT = 254;
constexpr int MWIN_KEYBOARD_DELETE = 255;

class MWinKeyboard
{
public:
  // kind: 0 text, 1 number, 2 IPv4 address, 3 text without spaces. The buffer (maxLength characters
  // plus the terminator) is edited in place; Shift starts on with automatic capitals.
  MWinKeyboard(char* buffer, int maxLength, int kind, char password, char capitals);

  // A key, Shift or Delete. True when the text or the Shift state changed.
  bool Press(int code);
  const char* GetText() const { return buffer; }
  bool IsShiftOn() const { return shift != 0; }
  int GetKind() const { return kind; }
  // The text as the text field shows it (one '*' per character with the password flag).
  std::string Shown() const;
  // The key rows of a kind (null for an unknown kind).
  static const char* const* Rows(int kind, int* count);

private:
  bool Accepts(char c) const;

  char* buffer;
  int maxLength;
  int kind;
  char password, capitals, shift;
};

// Options of the next text popup (reset when a keyboard opens).
void MWinPopupGetTextSetOptions(int kind, char password, char capitals);
// Called with 1 when Done is pressed (the keyboard has no cancel key).
typedef void (*MWinKeyboardDoneCallback)(char result, void* user);
// Opens the keyboard popup over the desktop. 0 when it could not be built.
char MWinPopupGetText_Mobile(MWin* mwin, const char* title, const char* message, char* buffer, int maxLength,
                             MWinKeyboardDoneCallback done, void* user);
// The text a button shows, masked with the password flag; a null button logs BAPA.
void MWinPopupGetTextSetButtonText_Mobile(MWinButton* button, const char* text);
// The keyboard shown now (null when none).
MWinKeyboard* MWinKeyboardGetCurrent();
// The keyboard's popup of this root has closed, whichever way: the keyboard forgets its caller's
// buffer and callback, so nothing writes into or reports to a caller that may be gone.
void MWinKeyboardPopupClosed(MWin* mwin);
