// CommonCC.cpp - the menu frame's behaviour (see CommonCC.h).
//
// Index
//   1. The frame's buttons and their build step
//   2. Set-up at the start of a screen
//   3. The Add operations
//   4. Presses and actions
#include "CommonCC.h"

#include "EngDebug.h"
#include "EngGoOnline.h"
#include "EngMisc.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "ZorvikScreenIds.h"

#include <cstring>

// ================================================================================================
// 1. The frame's buttons
// ================================================================================================
namespace
{
// In build order: the top bar, the logo, the stripe, the faint debug button, the title, then the five
// actions. Back stands over Help and Options: a screen shows either Back or the Help and Options pair.
const CommonCCFrameButton kFrame[] = {
  {"MenuTopBar", MWIN_BUTTON_LABEL, "MenuTopBar", "", nullptr, 0, 0, 640, 40},
  {"MenuTopKrLogo", MWIN_BUTTON_PUSH, "MenuTopKrLogo", "", nullptr, 480, 6, 150, 28},
  {"MenuBottomStripe", MWIN_BUTTON_LABEL, "MenuBottomStripe", "", nullptr, 0, 415, 640, 8},
  {"Debug", MWIN_BUTTON_PUSH, "Go", "Debug", nullptr, 409.93f, 439, 52.95f, 22},
  {"Title", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "UNSET TITLE", nullptr, 3, 9, 415, 23},
  {"Start", MWIN_BUTTON_PUSH, "Start", "Start Game", "START_GAME", 245, 435, 150, 32},
  {"Help", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Help", "HELP", 480, 435, 72, 32},
  {"Options", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Options", "OPTIONS", 558, 435, 72, 32},
  {"Back", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Back", "BACK", 520, 435, 72, 32},
  {"MainMenu", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Main Menu", "MAIN_MENU", 10, 435, 150, 32},
};
// The count follows the table, but the order is tied elsewhere too: StyleFrameButton picks styles
// by index and AddMainWinWindowButtonsToWindowNormal pairs each entry with a member pointer. A new
// entry needs its place in all three.
constexpr int kFrameButtons = int(sizeof(kFrame) / sizeof(kFrame[0]));

// Texts: white and slightly transparent on the buttons, larger and left-aligned in the title.
void StyleFrameButton(MWinButton* b, int index)
{
  b->SetFont("Main");
  // Indices 0 to 2 are the top bar, the logo and the stripe. Their text is empty, so scale and
  // alignment are left alone.
  if (index < 3)
  {
    b->SetTextColour(0, 0, 0, 1);
    return;
  }
  if (index == 4)
  {
    b->SetTextColour(1, 1, 1, 0.8f);
    b->SetTextScale(1.3f, 1.3f);
    b->SetTextAlign(0);
    return;
  }
  b->SetTextColour(1, 1, 1, 0.8f);
  b->SetTextScale(1, 1);
  b->SetTextAlign(1);
  if (index == 3)
    b->SetColourMultiplier(1, 1, 1, 0.235f);
}

// The pointer is null when the window could not make that button, so the frame can run with a part
// missing.
void ShowButton(MWinButton* b)
{
  if (b)
    b->Show();
}
void HideButton(MWinButton* b)
{
  if (b)
    b->Hide();
}
}  // namespace

CommonCC::CommonCC(MWinScreens* screens_)
{
  SetScreens(screens_);
  title[0] = 0;
}

// Builds the frame in the given window and returns 1 only when every button was made. A failed one
// leaves its pointer null and the loop goes on, so the rest of the frame still works.
char CommonCC::AddMainWinWindowButtonsToWindowNormal(MWinWindow* w)
{
  if (!w)
  {
    DebugError(ENG_FN, "No window");
    return 0;
  }
  // Same order as kFrame: entry i of the table is stored through slots[i]. Swapping two here would
  // make a press on one button run the action of another.
  MWinButton** slots[kFrameButtons] = {&topBar, &logo,  &bottomStripe, &debug, &titleButton,
                                       &start,  &help,  &options,      &back,  &mainMenu};
  char ok = 1;
  for (int i = 0; i < kFrameButtons; ++i)
  {
    const CommonCCFrameButton& f = kFrame[i];
    MWinButton* b = w->AddButton(f.id, f.kind, f.texBut, f.text, f.x, f.y, f.w, f.h);
    *slots[i] = b;
    if (!b)
    {
      ok = 0;
      continue;
    }
    StyleFrameButton(b, i);
    // Only the five action buttons carry a language token. The title has none because
    // AddTitleButtonOnly sets its text for each screen.
    if (f.token)
      b->SetTextLanguageToken(f.token);
  }
  if (!ok)
    DebugError(ENG_FN, "Could not add button(s) to window");
  return ok;
}

// Nothing is created here beyond the check of root: the frame has no collection of its own, and
// SetupMenuButtons later adds its buttons to the current screen's window.
char CommonCC::CreateCollection(MWin* root)
{
  if (!root)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  return 1;
}

// Forgets the pointers without deleting anything. The stored actions stay until the next
// SetupMenuButtons clears them.
void CommonCC::RemoveVars()
{
  collection = nullptr;
  window = nullptr;
  topBar = logo = bottomStripe = debug = titleButton = start = help = options = back = mainMenu = nullptr;
  onTitle = onStart = onMainMenu = onBack = onHelp = onOptions = nullptr;
}

// ================================================================================================
// 2. Set-up at the start of a screen
// ================================================================================================
void CommonCC::SetupMenuButtons(char keepHeader, char keepBottom, char showLogo, char own)
{
  // Both error returns come before any member is changed. A successful call must come before the
  // Add operations, since it makes new buttons, hides the actions and empties what was stored for
  // them.
  if (!mwin || !mwin->IsOn())
  {
    DebugError(ENG_FN, "MWin not on");
    return;
  }
  // The current screen's collection is the desktop's first: a screen change deletes every other one.
  const auto& collections = mwin->GetDesktop()->GetCollections();
  MWinCollection* first = collections.empty() ? nullptr : collections.front();
  if (!first || first->GetWindows().empty())
  {
    DebugError(ENG_FN, "No window");
    return;
  }
  ownCallbacks = own;
  collection = first;
  window = first->GetWindows().front();
  // The result is not needed here: a missing button is a null pointer, which the steps below test
  // for.
  AddMainWinWindowButtonsToWindowNormal(window);

  // With own set, the buttons call the static callbacks directly with this object as their value.
  // Without it the screen receives the presses and has to pass them to ButtonsCallback, as DemoCC
  // does.
  if (own)
  {
    window->ClearController();
    const struct
    {
      MWinButton* button;
      void (*action)(void*);
    } plain[] = {{start, StartCB_Static}, {mainMenu, MainMenuCB_Static}, {back, BackCB_Static},
                 {options, OptionsCB_Static}, {help, HelpCB_Static}, {logo, LogoCB_Static}};
    for (const auto& p : plain)
      if (p.button)
        p.button->SetPlainCallback(p.action, this);
  }
  // With the header kept, an unwanted logo is disabled and not hidden; without the header, bar,
  // logo and title are all hidden.
  if (keepHeader)
  {
    if (logo && !showLogo)
      logo->Disable();
  }
  else
  {
    HideButton(topBar);
    HideButton(logo);
    HideButton(titleButton);
  }
  if (!keepBottom)
    HideButton(bottomStripe);

  // Every action starts hidden, and the Add operations show just those the screen asks for.
  for (MWinButton* b : {start, help, options, back, mainMenu, debug})
    HideButton(b);
  // An action left from the screen before could call back with a value that belongs to that
  // screen. The on... pointers are cleared as well because AddBackButton and
  // AddHelpAndOptionButtons read them to detect a clash.
  helpAction = optionsAction = backAction = mainMenuAction = startAction = Action();
  onTitle = onStart = onMainMenu = onBack = onHelp = onOptions = nullptr;
}

void CommonCC::SetupMenuButtonsAndTitle(const char* text, char showLogo, char own)
{
  SetupMenuButtons(1, 1, showLogo, own);
  AddTitleButtonOnly(text);
}

void CommonCC::AddTitleButtonOnly(const char* text)
{
  // The length must stay below the buffer size to leave room for the closing zero. A longer title
  // is refused, not cut, and the old one stays.
  if (!text || strlen(text) >= sizeof(title))
  {
    DebugError(ENG_FN, "Invalid title");
    return;
  }
  // The text is copied first because the upper-casing works in place and must not touch the
  // caller's string.
  memcpy(title, text, strlen(text) + 1);
  EngMiscMakeStringUpperCase(title);
  if (titleButton)
    titleButton->SetText(title);
  onTitle = titleButton;
}

// ================================================================================================
// 3. The Add operations
// ================================================================================================
void CommonCC::AddStartButton(const char* text, ValueCallback callback, void* value)
{
  // Start has no default screen to go to, unlike the other actions, so a null callback is refused
  // and the button stays hidden.
  if (!callback)
  {
    DebugError(ENG_FN, "No callback");
    return;
  }
  ShowButton(start);
  // A null text keeps the label the button was built with.
  if (start && text)
    start->SetText(text);
  startAction = {nullptr, callback, value};
  onStart = start;
  if (start)
    start->SetFocusButtonForParentWindow();
}

void CommonCC::AddStartButton(const char* text, PlainCallback callback)
{
  if (!callback)
  {
    DebugError(ENG_FN, "No callback");
    return;
  }
  ShowButton(start);
  if (start && text)
    start->SetText(text);
  startAction = {callback, nullptr, nullptr};
  onStart = start;
  if (start)
    start->SetFocusButtonForParentWindow();
}

void CommonCC::AddBackButton(const char* text, ValueCallback callback, void* value)
{
  // Back covers x 520 to 592, which overlaps Help (480 to 552) and Options (558 to 630). The clash
  // is only reported; the button is shown all the same.
  if (onHelp || onOptions)
    DebugError(ENG_FN, "Option or Help button already on");
  ShowButton(back);
  if (back)
  {
    back->SetEscapeButtonForParentWindow();
    if (text)
      back->SetText(text);
  }
  // A null callback is allowed: the action is then empty and BackCB goes back one screen.
  backAction = {nullptr, callback, callback ? value : nullptr};
  onBack = back;
}

void CommonCC::AddBackButton(const char* text, PlainCallback callback)
{
  if (onHelp || onOptions)
    DebugError(ENG_FN, "Option or Help button already on");
  ShowButton(back);
  if (back)
  {
    back->SetEscapeButtonForParentWindow();
    if (text)
      back->SetText(text);
  }
  backAction = {callback, nullptr, nullptr};
  onBack = back;
}

void CommonCC::AddHelpAndOptionButtons(ValueCallback helpCB, ValueCallback optionsCB, void* value)
{
  if (onBack)
    DebugError(ENG_FN, "Back button already on");
  ShowButton(help);
  ShowButton(options);
  // Each of the two may be null on its own. The Demo screen passes no help callback, so its Help
  // press falls through to the help screen while Options runs its own function.
  helpAction = {nullptr, helpCB, helpCB ? value : nullptr};
  optionsAction = {nullptr, optionsCB, optionsCB ? value : nullptr};
  onHelp = help;
  onOptions = options;
}

void CommonCC::AddHelpAndOptionButtons(PlainCallback helpCB, PlainCallback optionsCB)
{
  if (onBack)
    DebugError(ENG_FN, "Back button already on");
  ShowButton(help);
  ShowButton(options);
  helpAction = {helpCB, nullptr, nullptr};
  optionsAction = {optionsCB, nullptr, nullptr};
  onHelp = help;
  onOptions = options;
}

void CommonCC::AddMainMenuButton(const char* text, ValueCallback callback, void* value, char escape)
{
  ShowButton(mainMenu);
  if (mainMenu)
  {
    // Back has first claim on the Escape key. If Back is added after this call, AddBackButton asks
    // for the key itself.
    if (escape && !onBack)
      mainMenu->SetEscapeButtonForParentWindow();
    if (text)
      mainMenu->SetText(text);
  }
  mainMenuAction = {nullptr, callback, callback ? value : nullptr};
  onMainMenu = mainMenu;
}

void CommonCC::AddMainMenuButton(const char* text, PlainCallback callback, char escape)
{
  ShowButton(mainMenu);
  if (mainMenu)
  {
    if (escape && !onBack)
      mainMenu->SetEscapeButtonForParentWindow();
    if (text)
      mainMenu->SetText(text);
  }
  mainMenuAction = {callback, nullptr, nullptr};
  onMainMenu = mainMenu;
}

bool CommonCC::HasStartCallback() const { return startAction.plain || startAction.withValue; }

// ================================================================================================
// 4. Presses and actions
// ================================================================================================
bool CommonCC::Action::Run() const
{
  // Each Add operation fills at most one of the two callbacks. False means that neither is set,
  // which tells the caller to use its default.
  if (plain)
  {
    plain();
    return true;
  }
  if (withValue)
  {
    withValue(value);
    return true;
  }
  return false;
}

// Returns 1 when the press was one of the frame's actions or the logo, and 0 otherwise, so that a
// screen can tell whether it was dealt with.
char CommonCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  // With own callbacks the presses should arrive through the static functions, so one arriving
  // here is logged, yet still carried out.
  if (ownCallbacks)
    DebugErrorCode(ENG_FN, IERR);
  if (!button)
    return 0;
  const struct
  {
    MWinButton* button;
    void (CommonCC::*action)();
  } actions[] = {{start, &CommonCC::StartCB},     {mainMenu, &CommonCC::MainMenuCB}, {back, &CommonCC::BackCB},
                 {options, &CommonCC::OptionsCB}, {help, &CommonCC::HelpCB},         {logo, &CommonCC::LogoCB}};
  for (const auto& a : actions)
    if (a.button && a.button == button)
    {
      (this->*a.action)();
      return 1;
    }
  return 0;
}

void CommonCC::StartCB()
{
  if (!startAction.Run())
    DebugError(ENG_FN, "No callback setup");
}

// The stored action wins; going back is the default when the screen gave none. MainMenuCB, HelpCB
// and OptionsCB follow the same pattern with a fixed screen each.
void CommonCC::BackCB()
{
  if (!backAction.Run() && screens)
    screens->GoBack();
}

void CommonCC::MainMenuCB()
{
  if (!mainMenuAction.Run() && screens)
    screens->GotoScreen(SCREEN_STAR, nullptr);
}

void CommonCC::HelpCB()
{
  if (!helpAction.Run() && screens)
    screens->GotoScreen(SCREEN_HELP, nullptr);
}

void CommonCC::OptionsCB()
{
  if (!optionsAction.Run() && screens)
    screens->GotoScreen(SCREEN_OPTS, nullptr);
}

// The logo has no Add operation and no stored action, so its press does the same on every screen.
void CommonCC::LogoCB() { VariousGoToWebsitePage(mwin, "Exit game and go online?", nullptr, 1, 1, 1, 1); }
