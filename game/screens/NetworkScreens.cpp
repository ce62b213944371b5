// NetworkScreens.cpp - the lobby ('mpNW'), network options ('mpOL') and game type select ('mpSL')
// screens (see NetworkScreens.h).
//
// Sections
//   1. Shared
//   2. The lobby screen
//   3. Network options
//   4. Game type select
#include "NetworkScreens.h"

#include "Account.h"
#include "Config.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngSettings.h"
#include "LobbyViews.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinScreens.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "MpOptions.h"
#include "MpSystem.h"
#include "NetworkGame.h"
#include "ResolutionRecord.h"
#include "ScreensScene.h"
#include "User.h"
#include "ZorvikScreenIds.h"

#include <cstdio>
#include <cstring>
#include <string>

// ================================================================================================
// 1. Shared
// ================================================================================================
namespace
{
// Drives the lobby, the network options and the game type select. Each press arrives at a screen's
// ButtonsCallback, which compares the button with its widgets and then acts itself or hands on to
// the lobby views, the network control or the network game link. The network control is looked up
// anew for each use and can be null: the lobby's start and presses then leave the screen, while
// the options still edit the player's settings. On the options screen FillControls has to run
// first, because the port and auto login steps work on the settings pointer it keeps.
const char* Text(const char* token) { return EngLanguagesGetString(token); }

// A null window or text is skipped without a report, so callers pass both on untested.
void PopupText(MWin* mwin, const char* text)
{
  if (mwin && text)
    mwin->PopupMessageNoTitle(text);
}

// Null when no user is loaded; UpdateButtons then reports an error code and binds nothing.
MpNetworkSettings* PlayerSettings(Game* game)
{
  UserClass* user = PlayersOf(game).User();
  return user ? MpOptionsGet(&user->GetInfo()->Options) : nullptr;
}

// The screen id counts only while the manager is started.
bool IsCurrent(MWinScreens* screens, EngUInt32 id) { return screens && screens->IsStarted() && screens->GetCurrentScreen() == id; }
}  // namespace

// ================================================================================================
// 2. The lobby screen
// ================================================================================================
NetworkPopups& NetworkCC::Popups()
{
  // The popups are tied to the root window they were made with. When GetMWin() gives another one
  // they are made again, so a reference from an earlier call must not be kept.
  if (!popups || popups->Root() != GetMWin())
    popups = std::make_unique<NetworkPopups>(GetMWin());
  return *popups;
}

// With report set, a missing control is logged under the caller's name and the screen goes back.
// The tick passes false, or it would log and go back on each frame without a control.
NetworkControl* NetworkCC::Control(const char* caller, bool report)
{
  NetworkControl* control = ScreensOf(game).Control();
  if (!control && report)
  {
    DebugErrorCode(caller, IERR);
    if (screens)
      screens->GoBack();
  }
  return control;
}

void NetworkCC::StartingCB(void*)
{
  NetworkControl* control = Control(ENG_FN, true);
  if (!control)
    return;
  // Reports are made from the pre-game screen; this screen never shows its button.
  if (MWinButton* report = Get(NetworkW::ReportPlayer))
    report->Hide();
  // Until the lobby's overlay and chat fill them (after the login), the tables are empty ones of one
  // column: a table that was never set up has no rows per page to draw.
  for (NetworkW table : {NetworkW::Players, NetworkW::Games, NetworkW::GamePlayers, NetworkW::ChatTexts})
    if (auto* panel = Get<MWinTabPanel>(table); panel && !panel->IsSetUp())
      panel->SetEntryCallback(0, 1, 0, [](int, int, MWinTabPanel*) { return ""; });
  // The news line shown on a lobby screen left before is put on this one's Info label again (it kept
  // its layout's "No Info." while the ticker took the line as shown).
  control->news.GetTicker().shown = 0;
  // The control's own start comes last, when the tables can be drawn and the ticker is ready to
  // show its line again.
  control->StartingCB(this);
}

void NetworkCC::RemoveWindows()
{
  // The desktop removal needs the collection's ID, so it comes before RemoveVars, which runs even
  // when there is no desktop left.
  if (collection && mwin && mwin->GetDesktop())
    mwin->GetDesktop()->RemoveCollection(collection->GetID());
  RemoveVars();
}

void NetworkCC::SetTitle(const char* title)
{
  // A null title leaves the one already shown.
  if (window && title)
    window->SetTitleText(title);
}

// Piecewise by phase, tested in rising order, so each branch may rely on the limits before it. The
// result runs from 0 to 1, and the caller scales it for the label.
float NetworkCC::NewsAlpha(float p)
{
  if (p < 1.5f)
    return 0;
  // The factor 2 stretches the half unit of phase to the full range: 1.75 gives 0.5, and 2.0 would
  // give 1, where the next branch takes over.
  if (p < 2.0f)
    return (p - 1.5f) * 2;
  if (p < 7.5f)
    return 1;
  // Half, not double: the text drops to a quarter at 7.5 and fades out from there.
  if (p < 8.0f)
    return (8 - p) * 0.5f;
  return 0;
}

// The caller adds the result to the ticker's phase. A frame of 0.05 s moves it by 0.08 with
// several lines, and by about 0.027 with one line.
float NetworkCC::NewsPhaseStep(float dt, size_t lines, bool covered)
{
  if (covered)
    return 0;
  return dt * (lines == 1 ? 1.6f / 3 : 1.6f);
}

void NetworkCC::TickCB()
{
  if (NetworkControl* control = Control(ENG_FN, false))
    TickMessageLines(control);
}

// Works as a small state machine over the ticker: put the line up, advance its phase, and at phase
// 8 go to the next line or end the news. The ticker belongs to the control's news and not to this
// screen, so index and phase outlast a change of screen.
void NetworkCC::TickMessageLines(NetworkControl* control)
{
  const std::vector<std::string>& lines = control->news.Lines();
  MWinButton* info = Get(NetworkW::Info);
  if (lines.empty() || !info)
    return;
  SessionNews::Ticker& t = control->news.GetTicker();
  LobbyViews* views = LobbyViews::Of(control);
  if (!t.shown)
  {
    // Only the first line takes the Info label from the overlay; the following lines find it
    // already released.
    if (t.index == 0 && views)
      views->OverlayReleaseInfoLabel();
    info->SetBackTexButToTexBut("Black2");
    info->SetColourMultiplier(1, 1, 1, 0.6f);
    // The new text starts invisible, and NewsAlpha brings it in.
    info->SetTextAlpha(0);
    info->SetText(lines[size_t(t.index) < lines.size() ? size_t(t.index) : 0].c_str());
    t.shown = 1;
  }
  // While the overlay's status timer runs the step is 0, so the line waits at its phase. Without
  // views nothing counts as covering it.
  t.phase += NewsPhaseStep(EngMainFrameTime, lines.size(), views && views->Overlay().GetStatusLabelTimer() > 0);
  // The curve's 1 becomes a text alpha of 0.6, and the quarter at phase 7.5 becomes 0.15.
  info->SetTextAlpha(NewsAlpha(t.phase) * 0.6f);
  if (t.phase < 8.0f)
    return;
  // The index is raised before the test. With two lines the first pass gives 1 and goes on, the
  // second gives 2 and ends the news.
  if (size_t(++t.index) >= lines.size())
  {
    // Back to 0, so that the next news starts at its first line and releases the label again.
    t.index = 0;
    control->news.ClearLines();
    info->SetText("");
    info->SetBackTexButToTexBut("MWIN_TEXBUT_NONE");
    info->SetColourMultiplier(1, 1, 1, 0.7f);
    info->SetTextAlpha(0.8f);
    if (views)
    {
      // The overlay is given this screen again before its buttons are updated, so the label does
      // not stay blank after the news.
      views->OverlaySetLobbyScreen(this);
      views->Overlay().UpdateButtons(0, 0);
    }
  }
  // Runs after each line, the last one too. With shown at 0, the next tick that finds lines sets
  // the label up afresh.
  t.phase = 0;
  t.shown = 0;
}

// Returns 1 for a press dealt with here and otherwise the views' own answer. The control is asked
// for first, so without one even a help button leads back out of the screen.
char NetworkCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  NetworkControl* control = Control(ENG_FN, true);
  if (!control || !button)
    return 0;
  // Leaving goes through the control's BackCB and not straight to the screen manager. The help
  // page popup below gets a function that looks the control up when called, so it holds no pointer
  // that could go stale.
  if (window && button == window->GetHideButton())
    control->BackCB();
  else if (window && button == window->GetExtraButton())
    Popups().AskGoToHelpPage([this] { return Control(ENG_FN, false); });
  else if (button == Get(NetworkW::Sleep))
    Popups().Sleep(control);
  else if (button == Get(NetworkW::SleepInfo))
    Popups().ShowSleepHelp();
  else if (button == Get(NetworkW::PlayersInfo))
    Popups().ShowPlayersHelp();
  else if (button == Get(NetworkW::ChatInfo))
    Popups().ShowChatHelp();
  else
  {
    // What is not a window button or one of the screen's own popups belongs to the lobby views;
    // without them the press counts as not handled.
    LobbyViews* views = LobbyViews::Of(control);
    if (!views)
      return 0;
    return views->HandleLobbyButton(this, button, info);
  }
  return 1;
}

// ================================================================================================
// 3. Network options
// ================================================================================================
namespace
{
// The "?" buttons and their texts.
struct OptionsHelp
{
  MpOptionsW button;
  const char* text;
};
// ButtonsCallback searches this table, so another help button needs only a row here besides its
// widget. The texts are shown as they stand, not looked up as language tokens.
const OptionsHelp kOptionsHelp[] = {
  {MpOptionsW::PortsCloseInfo,
   "Turning this option on closes any ports opened by the game when the game exits.\n\nOpening and closing ports "
   "can cause delays when logging in and when exiting.\n\nThis is turned off by default."},
  {MpOptionsW::PortInfo,
   "This is the port number used for network games connections, and normally does not need to be changed."},
  {MpOptionsW::ShowInfo, "These options control what is shown in the network games indicator box when you are "
                         "logged in to the network games system."},
  {MpOptionsW::ServerInfo,
   "The machine that runs the network game's servers, as its operator gives it: a name such as "
   "play.example.org, or with the web port and scheme, such as http://play.example.org:2995. Empty: no server."},
  {MpOptionsW::AutoLoginInfo, "Turning this option logs you in to the network games system on startup, enabling "
                              "you to receive network game requests at any time."},
};
}  // namespace

// Unlike the lobby's lookup this one reports nothing: having no network control is a normal state
// here, and each caller tests for null.
NetworkControl* MpOptionsCC::Control() { return ScreensOf(game).Control(); }

void MpOptionsCC::StartingCB(void*) { UpdateButtons(0); }

// Checks the screen, the widgets and the player in this order before anything is bound. Only the
// first failure can be silenced by quiet.
void MpOptionsCC::UpdateButtons(char quiet)
{
  if (!IsCurrent(screens, SCREEN_mpOL))
  {
    if (!quiet)
      DebugError(ENG_FN, "Not in online screen.");
    return;
  }
  MpNetworkSettings* s = PlayerSettings(game);
  // The Port button stands for the whole layout: without it the widgets have not been created.
  if (!Get(MpOptionsW::Port))
  {
    DebugError(ENG_FN, "Buttons not setup.");
    return;
  }
  if (!s)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  FillControls(s);
  if (NetworkControl* control = Control())
    control->UpdateInterface();
}

void MpOptionsCC::FillControls(MpNetworkSettings* s)
{
  MWinButton* port = Get(MpOptionsW::Port);
  if (!s || !port)
    return;
  // Kept for PortStep, AutoLoginChanged and ServerStep, so it must be set before the two display
  // steps at the end. The controls point into the same settings: after a change of player they
  // have to be filled again.
  settings = s;
  port->TextEditSetMaxLength(6);
  // Registers the address of the setting itself, so a choice writes its value without help from
  // ButtonsCallback. The settings must therefore outlive the binding. A missing widget is skipped.
  auto bind = [](MWinButton* b, const char* list, int count, unsigned char* value) {
    if (!b)
      return;
    b->ChoiceSetStringsLanguageToken(count, list);
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(value), 0);
  };
  bind(Get(MpOptionsW::PortsClose), "Common_NoYesList", 2, &s->close_ports_on_exit);
  // Not bound like the others: a change has to pass through AutoLoginChanged, which may start a
  // login. Filling the control uses the call without callback, so that it does not count as a
  // change.
  if (MWinButton* autoLogin = Get(MpOptionsW::AutoLogin))
  {
    autoLogin->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
    autoLogin->ChoiceSetSelNoCallback(s->auto_login ? 1 : 0);
  }
  bind(Get(MpOptionsW::ShowOnline), "Common_NoYesList", 2, &s->show_players_online);
  bind(Get(MpOptionsW::ShowOffline), "Common_NoYesList", 2, &s->show_players_offline);
  bind(Get(MpOptionsW::ShowNumOnline), "Common_NoYesList", 2, &s->show_num_online);
  bind(Get(MpOptionsW::Sounds), "NetworkOptions_SoundsList", 3, &s->connection_sounds);
  const ResolutionSettings* startup = ResolutionGetSettings();
  // The sounds choice can be used only when the startup settings have sound on; missing settings
  // count as off.
  EnableIf(Get(MpOptionsW::Sounds), startup && startup->soundOn);
  if (MWinButton* chat = Get(MpOptionsW::ChatSounds))
    bind(chat, "Common_OffOnList", 2, &s->chat_sounds);
  else
    DebugError(ENG_FN, "No mwinMpOptionsMainWinChatSoundsChoice button");
  // Both steps only display here. Applying the port would request a logout each time the screen is
  // filled.
  PortStep(false);
  ServerStep(false);
}

bool MpOptionsCC::ServerStep(bool apply)
{
  MWinButton* field = Get(MpOptionsW::Server);
  // No field means nothing to refuse, so the caller may still close the screen.
  if (!field)
    return true;
  ConfigSettings* config = ConfigGetSettings();
  // One less than the buffer, to leave room for the terminating zero.
  field->TextEditSetMaxLength(int(sizeof(config->server)) - 1);
  if (apply)
  {
    const std::string text = field->TextEditGetTextOrEmpty();
    EngServerField parsed;
    // Empty text passes without parsing, because it means no server. The parse serves only as a
    // check; the text is stored as typed.
    if (!text.empty() && !EngServerFieldParse(text, &parsed))
    {
      // At most 64 characters of the typed text reach the log.
      DebugInfo("Server not taken: <%.64s>", text.c_str());
      PopupText(mwin, "This is not a server address. Enter the name the server's operator gave you, such as "
                      "play.example.org, play.example.org:2995 or http://play.example.org:2995.");
      // Leaves before the field is rewritten, so the player can correct the typed text.
      return false;
    }
    else if (text != config->server)
    {
      // Reached only when the text differs from the stored one, so closing the screen with an
      // untouched field neither saves nor logs out. The new server is in place before the login is
      // started again.
      ConfigSetServer(text.c_str());
      ConfigSaveSettings();
      // The lobby address a login found through the old server is no longer the one to try.
      if (settings)
        settings->server_ip[0] = 0;
      if (NetworkControl* control = Control())
      {
        // Read before the logout request, which may change the answer. A player who was not logged
        // in is not logged in by the change.
        const bool wasLoggedIn = control->worker.IsLoggedIn() != 0;
        control->RequestLogout();
        if (wasLoggedIn)
          control->login.StartAutoLoginShortly();
      }
    }
  }
  // Shows what the configuration holds, whether or not something was applied.
  field->TextEditSetText(config->server);
  return true;
}

// Needs FillControls to have run; without bound settings or a Port button it does nothing.
void MpOptionsCC::PortStep(bool apply)
{
  MpNetworkSettings* s = settings;
  MWinButton* port = Get(MpOptionsW::Port);
  if (!s || !port)
    return;
  if (apply)
  {
    // Stored even when no network control runs, so the choice is not lost.
    s->local_port = MpOptionsPortFromText(port->TextEditGetTextOrEmpty());
    if (NetworkControl* control = Control())
    {
      const bool wasLoggedIn = control->worker.IsLoggedIn() != 0;
      control->RequestLogout();
      // The port is passed on after the logout request and before the new login is scheduled.
      control->ports.PortChanged(int(s->local_port));
      if (wasLoggedIn)
        control->login.StartAutoLoginShortly();
    }
  }
  // Shows the number kept, which can differ from the typed text.
  port->TextEditSetNumber(s->local_port);
  // The NAT test opens the next port as well.
  char ports[32];
  // A port of 3000 gives "3000 and 3001.". The buffer also holds the longest case: two 32-bit
  // numbers of 11 characters, 6 characters of text and the final zero make 29 of 32.
  snprintf(ports, sizeof(ports), "%d and %d.", int(s->local_port), int(s->local_port) + 1);
  if (MWinButton* text = Get(MpOptionsW::PortsText2))
    text->SetText(ports);
}

void MpOptionsCC::AutoLoginChanged()
{
  MpNetworkSettings* s = settings;
  MWinButton* choice = Get(MpOptionsW::AutoLogin);
  if (!s || !choice)
    return;
  // Written by hand, as this choice is not bound to its setting; the selection is reduced to 0 or
  // 1.
  s->auto_login = choice->ChoiceGetSel() ? 1 : 0;
  if (NetworkControl* control = Control())
  {
    control->UpdateInterface();
    // Switching it off leaves a running login alone.
    if (s->auto_login)
      control->login.StartAutoLoginShortly();
  }
}

char MpOptionsCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  // Get can give null for a missing widget, so a null button must not reach the comparisons below,
  // where it would match.
  if (!button)
    return 0;
  for (const OptionsHelp& h : kOptionsHelp)
    if (button == Get(h.button))
    {
      PopupText(mwin, h.text);
      return 1;
    }
  if (button == Get(MpOptionsW::AutoLogin))
  {
    AutoLoginChanged();
    return 1;
  }
  // These choices change what the interface shows or plays, so a running control is told at once.
  // The other bound choices, closing ports and chat sounds, have no branch and end in the return
  // of 0.
  for (MpOptionsW w : {MpOptionsW::ShowOnline, MpOptionsW::ShowOffline, MpOptionsW::ShowNumOnline, MpOptionsW::Sounds})
    if (button == Get(w))
    {
      // The choice already wrote its value.
      if (NetworkControl* control = Control())
        control->UpdateInterface();
      return 1;
    }
  if (button == Get(MpOptionsW::Port))
  {
    PortStep(true);
    return 1;
  }
  if (button == Get(MpOptionsW::Server))
  {
    // The result is not needed: a refusal has already shown its popup, and the screen stays open
    // either way.
    ServerStep(true);
    return 1;
  }
  // Closing applies the Server field once more, which catches text typed but never confirmed.
  if (window && button == window->GetHideButton())
  {
    // A Server that is not an address keeps the screen open with its explanation.
    if (!ServerStep(true))
      return 1;
    // A running control decides what follows the options. Without one the screen goes back, but
    // only if it is still the current one.
    if (NetworkControl* control = Control())
      control->OnlineOptionsDone();
    else if (IsCurrent(screens, SCREEN_mpOL))
      screens->GoBack();
    return 1;
  }
  return 0;
}

// ================================================================================================
// 4. Game type select
// ================================================================================================
namespace
{

// Plain function for the text popup; self is the MpSelectCC pointer that ButtonsCallback passed
// in, and the cast relies on exactly that type.
void RoomNameEnteredCB(MWin*, char result, void* self) { static_cast<MpSelectCC*>(self)->RoomNameEntered(result); }
}  // namespace

// The lobby session owns the mode: the select screen's button and the lobby's title follow the one value.
void MpSelectCC::SetCompetitiveModeOn(bool on) { MpSystemSetCompetitiveModeOn(on); }
bool MpSelectCC::IsCompetitiveModeOn() { return MpSystemIsCompetitiveModeOn(); }

// With competitive mode off the layout is reduced: the first button becomes the plain network
// game, the casual row is hidden and the private row moves up. With it on, the rows stay where the
// layout put them.
void MpSelectCC::StartingCB(void*)
{
  MWinButton* competitive = Get(MpSelectW::Competitive);
  if (!IsCompetitiveModeOn())
  {
    if (competitive)
      competitive->SetTextLanguageToken("Network_NetworkGame");
    for (MpSelectW w : {MpSelectW::Casual, MpSelectW::CasualInfo})
      if (MWinButton* b = Get(w))
        b->Hide();
    MWinButton* competitiveInfo = Get(MpSelectW::CompetitiveInfo);
    MWinButton* priv = Get(MpSelectW::Private);
    MWinButton* privInfo = Get(MpSelectW::PrivateInfo);
    _Dimension top, d;
    // The move needs all four widgets and the first row's position; if one is missing, the rows
    // keep their places.
    if (window && competitive && competitiveInfo && priv && privInfo && competitive->GetDimension(&top))
    {
      // The private row takes the casual row's place under the first row.
      for (MWinButton* b : {priv, privInfo})
        if (b->GetDimension(&d))
          b->SetDimension(d.x, top.y + top.height + 20, d.width, d.height);
      // The list is passed without a count and ends with a null entry. Centring comes after the
      // move, so it works with the new positions.
      MWinButton* group[] = {competitive, competitiveInfo, priv, privInfo, nullptr};
      window->CenterGroupOfButtons(group, 1, 1);
    }
  }
  if (MWinButton* custom = Get(MpSelectW::Custom))
    custom->Hide();
  if (competitive)
    competitive->SetFocusButtonForParentWindow();
}

// A missing user, a missing account object and an account not yet set up all end in the same
// popup. Callers just stop on false.
bool MpSelectCC::HasAccount()
{
  UserClass* user = PlayersOf(game).User();
  Account* account = user ? user->GetAccount() : nullptr;
  if (account && account->HasAccount())
    return true;
  Popup("NetworkSelect_NeedAccountFirst");
  return false;
}

void MpSelectCC::Popup(const char* token) { PopupText(mwin, Text(token)); }

// The old session is removed before the new one is set up on the same link. Public game types pass
// an empty room name; without a link nothing happens.
void MpSelectCC::StartSession(int gameType, const char* room)
{
  NetworkGame* link = ScreensOf(game).Link();
  if (!link)
    return;
  link->RemoveNow();
  link->Setup(gameType, room, 1);
}

void MpSelectCC::RoomNameEntered(char result)
{
  // Any other result leaves the typed name as it is and starts nothing.
  if (result != 1)
    return;
  // The popup was given roomName itself to fill, so the check reads the member. A null answer
  // means the name can be used.
  if (const char* problem = MpRoomNameProblem(roomName))
  {
    if (mwin)
      mwin->PopupError(problem);
    // A refused name is emptied for the next try (an empty one stays empty).
    roomName[0] = 0;
    return;
  }
  StartSession(MP_GAME_TYPE_PRIVATE, roomName);
}

char MpSelectCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo*)
{
  if (!button)
    return 0;
  // Read once, so a single press is judged by one mode throughout.
  const bool competitiveMode = IsCompetitiveModeOn();
  if (button == Get(MpSelectW::Competitive))
  {
    // A press refused for want of an account still returns 1, since the popup has answered it.
    if (HasAccount())
      StartSession(MP_GAME_TYPE_COMPETITIVE, "");
  }
  else if (button == Get(MpSelectW::Casual))
  {
    // StartingCB hides this button while the mode is off, so a press in that state is reported as
    // an error.
    if (!competitiveMode)
      DebugErrorCode(ENG_FN, IERR);
    else if (HasAccount())
      StartSession(MP_GAME_TYPE_CASUAL, "");
  }
  else if (button == Get(MpSelectW::Private))
  {
    if (mwin)
    {
      mwin->PopupGetTextSetOptions(0, 0, 1);
      // Typing goes straight into roomName, and RoomNameEnteredCB later gets this pointer, so the
      // controller must live as long as the popup. MP_ROOM_NAME_SIZE must not exceed the 64
      // characters of roomName; the one held back is for the terminating zero.
      mwin->PopupGetText(Text("NetworkSelect_TypeRoomName"), Text("NetworkSelect_AllPlayerUseSameRoomName"), roomName,
                         MP_ROOM_NAME_SIZE - 1, &RoomNameEnteredCB, this);
    }
  }
  else if (button == Get(MpSelectW::Custom))
  {
  }
  else if (button == Get(MpSelectW::CompetitiveInfo))
    Popup(competitiveMode ? "NetworkSelect_CompetitiveGameInfo" : "NetworkSelect_NormalGameInfo");
  else if (button == Get(MpSelectW::CasualInfo))
  {
    if (!competitiveMode)
      DebugErrorCode(ENG_FN, IERR);
    else
      Popup("NetworkSelect_CasualGameInfo");
  }
  else if (button == Get(MpSelectW::PrivateInfo))
    Popup("NetworkSelect_PrivateGameInfo");
  else if (window && button == window->GetHideButton())
    screens->GoBack();
  else
    return 0;
  return 1;
}
