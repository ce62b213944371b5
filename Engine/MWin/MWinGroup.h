// MWinGroup.h - the list of buttons of one window.
//
// Every window makes one group when it is constructed; its buttons are created, kept, drawn and deleted
// through groups. The window's Add operations forward here. Buttons are kept in creation order: drawing
// and ticking walk from the first to the last, hit tests from the last (topmost) back to the first.
// The group owns its buttons.
#pragma once

#include "MWinTypes.h"

#include <vector>

class MWinColour;
class MWinFrameButton;
class MWinHorzScrollbar;

class MWinGroup
{
public:
  // A null MWin is fatal ("No mw").
  MWinGroup(MWin* mwin, MWinWindow* window);
  // Deletes the buttons from the last to the first.
  ~MWinGroup();
  MWinGroup(const MWinGroup&) = delete;
  MWinGroup& operator=(const MWinGroup&) = delete;

  // A plain MWinButton of the kind (kinds 4, 5, 13 and 15 log "Use individual class buttons instead" and
  // are still made plain). Null on failure (OMEM).
  MWinButton* AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y, float w,
                        float h);
  // The same with its own press callback and the two ints handed to it.
  MWinButton* AddButton(const char* id, int type, const char* texButId, const char* text, float x, float y, float w,
                        float h, MWinButtonCallback callback, int a, int b);
  // The kinds with classes of their own: colour chooser (11), frame button (17), horizontal scroll bar
  // (4). Null on failure (OMEM).
  MWinColour* AddColour(const char* id, const char* texButId, const char* text, float x, float y, float w, float h);
  MWinFrameButton* AddFrameButton(const char* id, const char* texButId, const char* text, float x, float y, float w,
                                  float h);
  MWinHorzScrollbar* AddHorzScrollbar(const char* id, const char* texButId, const char* text, float x, float y,
                                      float w, float h);
  // Run before each creation: 0 (NSTP) without a window, else 1.
  char PreAddButton(const char* id, int type, float* rect);
  // Appends a button made by a subclass's own add operation (or by a caller) and tells the window.
  void CompleteAddButton(MWinButton* button);
  // Unlinks and deletes the button (deletion waits while the toolkit is dispatching); "Button <%s> not
  // in window <%s>" and 0 when it is not in this group.
  char RemoveButton(MWinButton* button);
  void RemoveAllButtons();

  int GetNumButtons() const { return int(buttons.size()); }
  MWinButton* GetButton(int n) const { return n >= 0 && n < int(buttons.size()) ? buttons[n] : nullptr; }
  MWinButton* GetFirstButton() const { return buttons.empty() ? nullptr : buttons.front(); }
  MWinButton* GetLastButton() const { return buttons.empty() ? nullptr : buttons.back(); }
  // Position in the group's list, -1 when the button is not in it.
  int IndexOf(const MWinButton* button) const;
  MWinWindow* GetWindow() const { return window; }

  bool IsShown() const { return shown != 0; }
  void SetShown(char on) { shown = on; }
  bool IsEnabled() const { return enabled != 0; }
  void SetEnabled(char on) { enabled = on; }

  // Every button's graphics; 1 only when all succeeded.
  char CreateGraphics();
  void DestroyGraphics();
  void ReloadLanguageTexts();
  void RelayoutButtons();
  // The buttons in list order, then the open lists over them. Always 1.
  char Render();

private:
  MWin* mwin;
  MWinWindow* window;
  char enabled = 1, shown = 1;
  std::vector<MWinButton*> buttons;
};

// The button that many places further along its group's list (hidden ones included); 0 gives the button
// itself. Null (logged) for a null button, a negative count or a list that ends too early.
MWinButton* MWinGetNextButton(MWinButton* button, int ahead);
