// CommonCC.cpp - the menu frame's behaviour (see CommonCC.h).
//
// Index
//   1. Construction
//   2. Set-up at the start of a screen
//   3. The Add operations
//   4. Presses and actions
#include "CommonCC.h"

#include "EngDebug.h"
#include "EngText.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinWindow.h"
#include "ZorvikScreenIds.h"

#include <cstring>

// ================================================================================================
// 1. Construction
// ================================================================================================
namespace
{
// Takes null because a frame button's pointer is null when the build step could not make that
// widget, so callers need no test of their own.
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

CommonCC::CommonCC(MWinScreens* screens_, PlainCallback logo) : CommonCollectionController(screens_), logoAction(logo)
{
  // The array has no initialiser, so it is ended here; GetTitle gives an empty string until
  // AddTitleButtonOnly accepts a title.
  title[0] = 0;
}

void CommonCC::RemoveVars()
{
  // The base clears the collection, window and widget table. The on... pointers are copies of
  // those widget pointers, so they must go at the same time or they would outlive the widgets. The
  // stored actions stay until the next SetupMenuButtons.
  CommonCollectionController::RemoveVars();
  onTitle = onStart = onMainMenu = onBack = onHelp = onOptions = nullptr;
}

// ================================================================================================
// 2. Set-up at the start of a screen
// ================================================================================================
void CommonCC::SetupMenuButtons(char keepHeader, char keepBottom, char showLogo, char own)
{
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
  // No member has changed before this point, so a set-up that fails one of the checks above leaves
  // the frame as it was.
  ownCallbacks = own;
  collection = first;
  window = first->GetWindows().front();
  // Adds the ten frame widgets to a window the screen's own layout built, after the widgets
  // already in it. The result is not looked at: a widget that failed has a null pointer, and each
  // use below allows for that.
  AddMainWinWindowButtonsToWindowNormal(window);
  MWinButton *start = GetStartButton(), *help = GetHelpButton(), *options = GetOptionsButton(),
             *back = GetBackButton(), *mainMenu = GetMainMenuButton(), *logo = GetLogo();

  if (own)
  {
    window->ClearController();
    const struct
    {
      MWinButton* button;
      void (*action)(void*);
    } plain[] = {{start, StartCB_Static}, {mainMenu, MainMenuCB_Static}, {back, BackCB_Static},
                 {options, OptionsCB_Static}, {help, HelpCB_Static}, {logo, LogoCB_Static}};
    // The static callbacks cast their user pointer straight back to CommonCC, so it must be this
    // object and nothing else.
    for (const auto& p : plain)
      if (p.button)
        p.button->SetPlainCallback(p.action, this);
  }
  if (keepHeader)
  {
    // showLogo counts only when the header is kept; without the header the logo is hidden whatever
    // showLogo says.
    if (logo && !showLogo)
      logo->Disable();
  }
  else
  {
    HideButton(GetTopBar());
    HideButton(logo);
    HideButton(GetTitleButton());
  }
  if (!keepBottom)
    HideButton(GetBottomStripe());

  // Every action button starts hidden and its Add operation shows it again. No Add operation shows
  // the debug button, so it stays hidden.
  for (MWinButton* b : {start, help, options, back, mainMenu, GetDebugButton()})
    HideButton(b);
  // Empty actions mean the default behaviour. Without this reset a callback stored by the previous
  // screen would still run on this one. The on... pointers below matter too, since AddBack,
  // AddHelpAndOptions and AddMainMenu test them.
  helpAction = optionsAction = backAction = mainMenuAction = startAction = Action();
  onTitle = onStart = onMainMenu = onBack = onHelp = onOptions = nullptr;
  mainMenuScaleKept = false;  // the buttons were made anew at their own sizes
}

// The set-up must come first: it makes the title button anew, so a text set before it would be on
// the old button.
void CommonCC::SetupMenuButtonsAndTitle(const char* text, char showLogo, char own)
{
  SetupMenuButtons(1, 1, showLogo, own);
  AddTitleButtonOnly(text);
}

void CommonCC::AddTitleButtonOnly(const char* text)
{
  // The array must also hold the closing zero, so 254 characters are accepted and 255 are refused.
  if (!text || strlen(text) >= sizeof(title))
  {
    DebugError(ENG_FN, "Invalid title");
    return;
  }
  // The capitals are made in the stored copy, so the caller's string is untouched and GetTitle
  // returns the capitals.
  memcpy(title, text, strlen(text) + 1);
  EngMiscMakeStringUpperCase(title);
  if (MWinButton* titleButton = GetTitleButton())
    titleButton->SetText(title);
  onTitle = GetTitleButton();
}

// ================================================================================================
// 3. The Add operations
// ================================================================================================
// Each Add operation has a plain-callback form and a user-value form; both store one Action, which
// replaces whatever form the button had before.
CommonCC::Action CommonCC::Plain(PlainCallback callback) { return {callback, nullptr, nullptr}; }
// A null callback drops the value as well, so the action is all zero and Run reports it as the
// default.
CommonCC::Action CommonCC::WithValue(ValueCallback callback, void* value)
{
  return {nullptr, callback, callback ? value : nullptr};
}

void CommonCC::AddStartButton(const char* text, ValueCallback callback, void* value)
{
  AddStart(text, WithValue(callback, value));
}
void CommonCC::AddStartButton(const char* text, PlainCallback callback) { AddStart(text, Plain(callback)); }

void CommonCC::AddStart(const char* text, const Action& action)
{
  // Start has no default screen to go to, so a missing callback is refused before the button is
  // shown or the earlier action replaced.
  if (!action.plain && !action.withValue)
  {
    DebugError(ENG_FN, "No callback");
    return;
  }
  MWinButton* start = GetStartButton();
  ShowButton(start);
  if (start && text)
    start->SetText(text);
  // Stored even when the button could not be made, so HasStartCallback answers by the action and
  // not by the widget.
  startAction = action;
  onStart = start;
  if (start)
    start->SetFocusButtonForParentWindow();
}

void CommonCC::AddBackButton(const char* text, ValueCallback callback, void* value)
{
  AddBack(text, WithValue(callback, value));
}
void CommonCC::AddBackButton(const char* text, PlainCallback callback) { AddBack(text, Plain(callback)); }

void CommonCC::AddBack(const char* text, const Action& action)
{
  // Back shares its place with the other two: it covers x 520 to 592, Help 480 to 552 and Options
  // 558 to 630, all at y 435. The clash is only reported; Back is still added.
  if (onHelp || onOptions)
    DebugError(ENG_FN, "Option or Help button already on");
  MWinButton* back = GetBackButton();
  ShowButton(back);
  if (back)
  {
    // A Back added after Main Menu claims the escape key here; one added before it keeps the key
    // through the onBack test in AddMainMenu.
    back->SetEscapeButtonForParentWindow();
    if (text)
      back->SetText(text);
  }
  backAction = action;
  onBack = back;
}

void CommonCC::AddHelpAndOptionButtons(ValueCallback helpCB, ValueCallback optionsCB, void* value)
{
  AddHelpAndOptions(WithValue(helpCB, value), WithValue(optionsCB, value));
}
void CommonCC::AddHelpAndOptionButtons(PlainCallback helpCB, PlainCallback optionsCB)
{
  AddHelpAndOptions(Plain(helpCB), Plain(optionsCB));
}

void CommonCC::AddHelpAndOptions(const Action& helpCB, const Action& optionsCB)
{
  // The same clash as in AddBack, seen from the other side, and again only reported.
  if (onBack)
    DebugError(ENG_FN, "Back button already on");
  ShowButton(GetHelpButton());
  ShowButton(GetOptionsButton());
  helpAction = helpCB;
  optionsAction = optionsCB;
  onHelp = GetHelpButton();
  onOptions = GetOptionsButton();
}

void CommonCC::AddMainMenuButton(const char* text, ValueCallback callback, void* value, char escape)
{
  AddMainMenu(text, WithValue(callback, value), escape);
}
void CommonCC::AddMainMenuButton(const char* text, PlainCallback callback, char escape)
{
  AddMainMenu(text, Plain(callback), escape);
}

void CommonCC::AddMainMenu(const char* text, const Action& action, char escape)
{
  MWinButton* mainMenu = GetMainMenuButton();
  ShowButton(mainMenu);
  if (mainMenu)
  {
    if (escape && !onBack)
      mainMenu->SetEscapeButtonForParentWindow();
    if (text)
      mainMenu->SetText(text);
  }
  mainMenuAction = action;
  onMainMenu = mainMenu;
}

void CommonCC::SetMainMenuCaption(const char* first, const char* second)
{
  MWinButton* button = GetMainMenuButton();
  if (!button)
    return;
  // The toolkit sets two lines a fixed distance above and below the middle: at the frame's size they
  // would reach past the button's edges.
  constexpr float kTwoLineScale = 0.75f;
  float sx = 1, sy = 1;
  button->GetTextScale(&sx, &sy);
  // The button's own scale is read once per set-up, before it is ever reduced. From a scale of 1,
  // two lines are drawn at 0.75; reading the scale again at the next two-line caption would give
  // 0.5625, and a single line could not return to 1.
  if (!mainMenuScaleKept)
  {
    mainMenuScale[0] = sx;
    mainMenuScale[1] = sy;
    mainMenuScaleKept = true;
  }
  if (second && second[0])
  {
    button->SetTexts(first, second);
    button->SetTextScale(mainMenuScale[0] * kTwoLineScale, mainMenuScale[1] * kTwoLineScale);
  }
  else
  {
    // The empty second text removes the lower line left by an earlier two-line caption.
    button->SetTexts(first, "");
    button->SetTextScale(mainMenuScale[0], mainMenuScale[1]);
  }
}

bool CommonCC::HasStartCallback() const { return startAction.plain || startAction.withValue; }

// ================================================================================================
// 4. Presses and actions
// ================================================================================================
bool CommonCC::Action::Run() const
{
  // Plain and WithValue fill at most one of the two forms, so the order of these tests decides
  // nothing. False tells the caller that no callback ran and that its default is due.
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

char CommonCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (ownCallbacks)
    DebugErrorCode(ENG_FN, IERR);
  if (!button)
    return 0;
  // Built at each press because the widget pointers change with every set-up. The top bar, stripe,
  // title and debug button are not in it, so a press on one of them returns 0.
  const struct
  {
    MWinButton* button;
    void (CommonCC::*action)();
  } actions[] = {{GetStartButton(), &CommonCC::StartCB},     {GetMainMenuButton(), &CommonCC::MainMenuCB},
                 {GetBackButton(), &CommonCC::BackCB},       {GetOptionsButton(), &CommonCC::OptionsCB},
                 {GetHelpButton(), &CommonCC::HelpCB},       {GetLogo(), &CommonCC::LogoCB}};
  for (const auto& a : actions)
    if (a.button && a.button == button)
    {
      (this->*a.action)();
      // The action may have changed the screen, so the table's pointers are not looked at again
      // after it.
      return 1;
    }
  return 0;
}

void CommonCC::StartCB()
{
  if (!startAction.Run())
    DebugError(ENG_FN, "No callback setup");
}

void CommonCC::BackCB()
{
  // The default runs only when no callback was stored; without a screen manager the press then
  // does nothing. Main Menu, Help and Options follow the same pattern.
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

void CommonCC::LogoCB()
{
  // This action comes from the constructor and is not reset by SetupMenuButtons, so it serves
  // every screen.
  if (logoAction)
    logoAction();
}
