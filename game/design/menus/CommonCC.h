// CommonCC.h - the menu frame around every menu screen: the top bar with the maker's logo and the
// screen's title, the bottom stripe, and up to five action buttons (Start, Help, Options, Back, Main
// Menu).
//
// One object, owned by the screen manager (ZorvikScreens::GetCommonCC). A screen's StartingCB calls
// SetupMenuButtonsAndTitle (or SetupMenuButtons): the frame's buttons join the screen's main window,
// every action is turned off and the title is set; the screen then turns on the actions it wants with
// the Add operations, each with the default behaviour (null callback) or its own callback. A press
// reaches ButtonsCallback through the screen's own ButtonsCallback (which passes on what it does not
// handle), or, when the frame was set up with its own callbacks, through the buttons' plain callbacks.
#pragma once

#include "CommonCollectionController.h"

class MWinButton;
class MWinCollection;
class MWinWindow;

// The frame's widgets come from its layout (CommonCollectionController): the top bar, the maker's logo,
// the stripe, a faint debug button, the title, then Start, Help, Options, Back and Main Menu.
class CommonCC : public CommonCollectionController
{
public:
  typedef void (*PlainCallback)();
  typedef void (*ValueCallback)(void* value);

  // logo: what a press on the maker's logo does (the game asks whether to leave for the maker's home
  // page); null: nothing.
  explicit CommonCC(MWinScreens* screens, PlainCallback logo = nullptr);

  // ---- Set-up, at every start of a screen ------------------------------------------------------------
  // Adds the frame to the current screen's main window ("MWin not on", "No window": nothing happens);
  // keepHeader keeps the top bar, logo and title (the logo disabled unless showLogo), keepBottom the
  // stripe; every action is turned off. ownCallbacks: the buttons call the actions themselves and the
  // window loses its controller.
  void SetupMenuButtons(char keepHeader, char keepBottom, char showLogo, char ownCallbacks);
  void SetupMenuButtonsAndTitle(const char* title, char showLogo, char ownCallbacks);
  // Sets the title, in capitals (null or 255 characters and more: "Invalid title", no change).
  void AddTitleButtonOnly(const char* title);

  // ---- Actions (text null keeps the button's text) ---------------------------------------------------
  // Start needs a callback ("No callback": nothing changes); it becomes the window's focus button.
  void AddStartButton(const char* text, ValueCallback callback, void* value);
  void AddStartButton(const char* text, PlainCallback callback);
  // Back becomes the window's escape button; a null callback goes back to the previous screen.
  void AddBackButton(const char* text, ValueCallback callback, void* value);
  void AddBackButton(const char* text, PlainCallback callback);
  // Null callbacks go to 'HELP' and 'OPTS'; the value serves both.
  void AddHelpAndOptionButtons(ValueCallback help, ValueCallback options, void* value);
  void AddHelpAndOptionButtons(PlainCallback help, PlainCallback options);
  // A null callback goes to 'STAR'; escape makes it the escape button unless Back is shown.
  void AddMainMenuButton(const char* text, ValueCallback callback, void* value, char escape);
  void AddMainMenuButton(const char* text, PlainCallback callback, char escape);
  bool HasStartCallback() const;

  // ---- The actions themselves ------------------------------------------------------------------------
  void StartCB();
  void BackCB();
  void MainMenuCB();
  void HelpCB();
  void OptionsCB();
  // The logo's action given to the constructor.
  void LogoCB();
  static void StartCB_Static(void* self) { static_cast<CommonCC*>(self)->StartCB(); }
  static void BackCB_Static(void* self) { static_cast<CommonCC*>(self)->BackCB(); }
  static void MainMenuCB_Static(void* self) { static_cast<CommonCC*>(self)->MainMenuCB(); }
  static void HelpCB_Static(void* self) { static_cast<CommonCC*>(self)->HelpCB(); }
  static void OptionsCB_Static(void* self) { static_cast<CommonCC*>(self)->OptionsCB(); }
  static void LogoCB_Static(void* self) { static_cast<CommonCC*>(self)->LogoCB(); }

  // ---- Controller operations -------------------------------------------------------------------------
  // The layout's pointers, and the actions turned on for the current screen.
  void RemoveVars() override;
  void StartingCB(void* data) override {}
  void TickCB() override {}
  void RenderCB(int pass) override {}
  // Runs the action of a frame button (true), false for any other button. IERR is reported (and the
  // press still handled) when the frame has its own callbacks.
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // ---- Inspection ------------------------------------------------------------------------------------
  const char* GetTitle() const { return title; }
  MWinButton* GetTopBar() const { return Get(CommonW::MenuTopBar); }
  MWinButton* GetLogo() const { return Get(CommonW::MenuTopKrLogo); }
  MWinButton* GetBottomStripe() const { return Get(CommonW::MenuBottomStripe); }
  MWinButton* GetDebugButton() const { return Get(CommonW::Debug); }
  MWinButton* GetTitleButton() const { return Get(CommonW::Title); }
  MWinButton* GetStartButton() const { return Get(CommonW::Start); }
  MWinButton* GetHelpButton() const { return Get(CommonW::Help); }
  MWinButton* GetOptionsButton() const { return Get(CommonW::Options); }
  MWinButton* GetBackButton() const { return Get(CommonW::Back); }
  MWinButton* GetMainMenuButton() const { return Get(CommonW::MainMenu); }
  // The main-menu button's caption: one line, or two ("Quit" over "(Disconnect)") drawn smaller so that
  // both stay inside the button.
  void SetMainMenuCaption(const char* first, const char* second = nullptr);
  // The current screen's window the frame joined (null before the screen set the frame up).
  MWinWindow* GetMainWindow() const { return window; }

private:
  // One action's stored callback: the plain form, or the user-value form with its value; all zero means
  // the default.
  struct Action
  {
    PlainCallback plain = nullptr;
    ValueCallback withValue = nullptr;
    void* value = nullptr;
    bool Run() const;
  };
  static Action Plain(PlainCallback callback);
  static Action WithValue(ValueCallback callback, void* value);
  void AddStart(const char* text, const Action& action);
  void AddBack(const char* text, const Action& action);
  void AddHelpAndOptions(const Action& help, const Action& options);
  void AddMainMenu(const char* text, const Action& action, char escape);

  Action helpAction, optionsAction, backAction, mainMenuAction, startAction;
  PlainCallback logoAction = nullptr;
  char ownCallbacks = 0;
  char title[255];
  // The buttons turned on for the current screen (null when off).
  float mainMenuScale[2] = {1, 1};  // the main-menu button's own text scale (SetMainMenuCaption)
  bool mainMenuScaleKept = false;
  MWinButton *onTitle = nullptr, *onStart = nullptr, *onMainMenu = nullptr, *onBack = nullptr, *onHelp = nullptr,
             *onOptions = nullptr;
};
