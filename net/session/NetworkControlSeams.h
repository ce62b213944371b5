// NetworkControlSeams.h - what the network control and its parts share with the game and the screens:
// the worker's states, the lobby screen and lobby views as the control drives them, what the session
// tells the player (the screens open the popups), the game host, the session's callbacks and log switches.
#pragma once

#include "EngTypes.h"

#include <functional>
#include <memory>
#include <string>

class MpSystem;
class NetworkControl;
struct EngControllersAction;
struct _Dimension;

// One line of a chat, as a player report reads it.
struct NetworkChatLine
{
  std::string name, text;
};

// The worker thread's states (its state machine is in NetworkControlThread.h).
enum _NetworkControlThreadState
{
  NCT_STATE_LOGGED_OUT = 0,
  NCT_STATE_NEED_LOGIN = 1,
  NCT_STATE_LOGGED_IN = 2,
  NCT_STATE_LOGIN_FAILED = 3,
  NCT_STATE_AWAIT_EXIT = 4,
};

// ================================================================================================
// 1. Seams
// ================================================================================================

// The lobby screen 'mpNW' as the network control sees it. The screen's controller (NetworkCC) fills
// it and attaches itself with NetworkControl::StartingCB each time the screen is entered; it stays
// attached until the control leaves the lobby (RemoveLobbyWindows calls RemoveWindows and detaches).
class NetworkLobbyScreen
{
public:
  virtual ~NetworkLobbyScreen() = default;
  // Removes the screen's collection from the desktop (or its windows) and forgets every widget
  // reference; the next visit builds the collection again.
  virtual void RemoveWindows() = 0;
  // The title of the screen's window (SetLobbyTitle); nothing without a window.
  virtual void SetTitle(const char* title) = 0;
};

// What UpdateInterface hands the overlay, in the order the overlay takes it.
struct NetworkOverlaySettings
{
  const char* textureFile = "";  // the lobby picture
  char showCount = 0;            // the player's show_num_online
  float anchorX = 640.0f, anchorY = 480.0f;
  float openAlpha = 0.8f;
  float countColour[4] = {0.7f, 0.6f, 0.4f, 1.0f};
  char boxEnabled = 1;
  float closedAlpha = 0.3f;
  void (*drawCB)(_Dimension*, const char*, short, void*) = nullptr;  // handed on, never called
  void* drawCBData = nullptr;
  float textScaleX = 1.0f, textScaleY = 1.0f, textOffsetY = 0.0f;  // the Normal layout
};

// The lobby overlay (MpSystemInterface) and the lobby chat panel (MpChat) as the network control
// drives them. The screens layer makes one for every lobby thread, with that thread's lobby client;
// the control owns it and deletes it with the thread. Both sides of this seam and the lobby screen
// belong to the screens layer, so the views may reach the screen's own class behind
// NetworkLobbyScreen for its widgets. Main thread only.
class NetworkLobbyViews
{
public:
  virtual ~NetworkLobbyViews() = default;

  // ---- Overlay -----------------------------------------------------------------------------------
  virtual void OverlayTick() = 0;
  virtual void OverlayRender() = 0;
  virtual char OverlayProcessInput(unsigned kind, float a, float b) = 0;
  // An action of kind 18 on the lobby screen is consumed by the caller and reaches here as
  // OverlayButtonAction; every other action comes through OverlayProcessControllerInput.
  virtual char OverlayProcessControllerInput(EngControllersAction* action) = 0;
  virtual void OverlayButtonAction(EngControllersAction* action) = 0;
  virtual void OverlayResolutionChanged() = 0;  // the render variables
  // (Re)creates the overlay's graphics from the picture; false when they could not be made.
  virtual char OverlayCreateGraphics(const char* imagePath) = 0;
  virtual void OverlayDestroyGraphics() = 0;
  // Clears the eleven lobby-screen widget slots and, with a screen, fills them from it (Players, Games,
  // CreateGame, JoinGame, Status, Info, the window's Back, GamePlayers, GameInvite, GameStart, GameEnd).
  virtual void OverlaySetLobbyScreen(NetworkLobbyScreen* screen) = 0;
  virtual void OverlayApplySettings(const NetworkOverlaySettings& settings) = 0;
  virtual void OverlayUpdateRenderVariables() = 0;
  virtual void OverlayRefresh() = 0;
  // The news ticker takes the Info label over: the overlay stops writing to it.
  virtual void OverlayReleaseInfoLabel() = 0;
  virtual bool OverlayIsJoinRequestShown() = 0;

  // ---- Chat (may be deleted before the overlay) --------------------------------------------------
  virtual bool HasChat() = 0;
  virtual void ChatTick() = 0;
  virtual void ChatRender() = 0;
  virtual char ChatProcessInput(unsigned kind, float a, float b) = 0;
  virtual void ChatResolutionChanged() = 0;
  // Names the local player, installs the send callback (no local echo: the server echoes every line).
  virtual void ChatSetup(const char* userName, void (*send)(const char* name, const char* text, void* data),
                         void* data) = 0;
  // Removes the send callback and the widgets, forgets the player's name.
  virtual void ChatClearPlayerName() = 0;
  // The lobby screen's chat widgets (ChatTexts, ChatEntry, ChatSend) with a screen, none without.
  virtual void ChatSetButtons(NetworkLobbyScreen* screen) = 0;
  virtual void ChatIncomingText(const char* name, const char* text) = 0;
  virtual void DeleteChat() = 0;
};

// How a player report ended, as the player is told (SessionReports).
enum class NetworkReportOutcome
{
  AlreadyReported,  // the same player again
  NoChatToReport,   // a report of words without a line of the player's
  NoImage,          // a report of the bat picture without one
  ImageNotLoaded,
  TooLarge,         // larger than any report the game sends (detail: its size)
  NotSent,          // the service could not be reached
  NoAnswer,         // the service answered nothing
  SignInRefused,    // the service no longer accepts the reporter's sign-in
  ServerBusy,       // the service could not store it now
  Refused,          // the service could not read it or took it as too large (detail: the size sent)
  ServerMessage,    // the service's own words ("M " and a text)
  Reported,
  NotCompleted,     // any other answer (detail: the answer)
};

// What the session tells the player or asks of them, and the interface's state it reads first. The
// session says what happened; the screens open the popups and own their texts (game/screens'
// NetworkPopups). A callback handed here is called once, on the main thread, when the player answered.
// What became of the open lobby game the player hosted when the lobby server was lost.
enum class NetworkGameAgain
{
  None,    // the player hosted none
  Listed,  // made again: listed again for the other players
  Closed,  // it could not be made again
};

class NetworkPrompts
{
public:
  virtual ~NetworkPrompts() = default;

  // ---- The interface's state ---------------------------------------------------------------------
  virtual bool InterfaceOn() = 0;
  virtual bool PopupShown() = 0;
  virtual void ClosePopup() = 0;  // the popup shown, if any
  virtual bool TextEditActive() = 0;

  // ---- The lobby server --------------------------------------------------------------------------
  // After the server was lost (only when no popup is shown but the news of the loss), with what became
  // of the player's hosted game.
  virtual void LoggedInAgain(NetworkGameAgain game) = 0;
  virtual void LoginFailed(const char* message) = 0;
  virtual void LobbyServerLost() = 0;
  // The server's custom message of this login (number 1 a notice that closes itself, 2 and 3 a message,
  // any other an error) with its title; withLink adds "Go Online". closed(answer) is called when a
  // message (not a notice) closes and answers the address to open, empty for none.
  virtual void CustomMessage(int number, const char* title, const char* text, bool withLink,
                             std::function<std::string(char answer)> closed) = 0;

  // ---- Ports -------------------------------------------------------------------------------------
  // "Opening Ports..." with a Cancel button, which calls cancelled.
  virtual void OpeningPorts(std::function<void()> cancelled) = 0;
  // The home router did not map the port in time.
  virtual void PortNotOpened(int port) = 0;

  // ---- Player reports ----------------------------------------------------------------------------
  // The panel of reasons (rows texts, row 0 cancels); chosen(answer, row) when it closes.
  virtual void AskReportReason(int rows, const char* (*rowText)(int row), std::function<void(char answer, int row)> chosen) = 0;
  // reason: the reason's text as the panel listed it (null before one was chosen); detail: the
  // service's words for ServerMessage, the size for TooLarge and Refused, the answer for NotCompleted.
  virtual void ReportOutcome(NetworkReportOutcome outcome, const char* reason, const char* detail) = 0;
};

// What the network control needs of the game and its screens (the game link fills it).
class NetworkControlHost
{
public:
  virtual ~NetworkControlHost() = default;
  virtual const char* GameName() = 0;       // thread and log names
  virtual const char* GameTitle() = 0;      // the report's "gn"
  virtual const char* GameShortName() = 0;  // the help page's "game"
  virtual float GameVersion() = 0;          // 3.0
  virtual char PlatformLetter() = 0;
  // The toolkit and the screen manager.
  virtual bool ScreensOn() = 0;
  virtual EngUInt32 CurrentScreenId() = 0;
  virtual void GotoScreen(EngUInt32 screen) = 0;
  virtual void GoBackScreen() = 0;
  virtual EngUInt32 StartScreenId() = 0;
  // The network options screen exists: its buttons follow the lobby state (MpOptionsCC::UpdateButtons).
  virtual void UpdateOnlineOptionsButtons() = 0;
  // The overlay and chat for a new lobby thread; null when they could not be made.
  virtual std::unique_ptr<NetworkLobbyViews> CreateLobbyViews(NetworkControl* control, MpSystem* lobbyClient) = 0;
};

// The four callbacks of the session's game link, with their common user data.
struct NetworkControlCallbacks
{
  void (*goToScreen)(char toLobby, char toOptions, void* data) = nullptr;
  void (*gotOldVersion)(void* data) = nullptr;
  char (*canUseLoginNow)(void* data) = nullptr;
  void (*onlineOptionsDone)(void* data) = nullptr;
  void* data = nullptr;
};

// The ten log switches, in the constructor's order.
struct NetworkControlLogSwitches
{
  char peer = 0;            // the peer layer; also the lobby client's lobby option flag
  char lobbyClient = 0;     // lobby client verbosity
  char lobbyLog = 0;        // the lobby client's lobby log flag
  char overlay = 0;
  char unused = 0;
  char chat = 0;
  char portMapping = 0;
  char threadEngine = 0;    // the engine thread's verbosity
  char thread = 0;          // "NCT>" lines
  char own = 0;             // "NC>" lines
};

// The lobby screen 'mpNW' is current (with the screens on).
bool NetworkOnLobbyScreen(NetworkControlHost* game);

// The network control's own log lines ("NC>"), written when on.
void NetworkControlLogOwn(char on, const char* format, ...);
