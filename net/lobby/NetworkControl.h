// NetworkControl.h - the main-thread half of the lobby: one object per network session (Mp).
//
// The lobby client (MpSystem) lives on a worker thread (NetworkControlThread); this object creates
// and destroys that thread, asks it to log in and out through request flags, and receives its events
// through the "FromThread" operations, which only record them under this object's mutex. Each
// main-thread tick then acts on what was recorded: port opening before a login, the login itself,
// failures and the server's notices, the thread's state, and the hand-over of a joined lobby game to
// the pre-game negotiation. The object also owns the lobby's views (overlay and chat, made by the
// screens layer through NetworkControlHost::CreateLobbyViews), which live exactly as long as the
// thread. Sleep mode, player reports and the network help page are states and popups of this object.
//
// Threads. Everything here runs on the main thread except the operations that end in "FromThread"
// and ThreadStateChanged, which the worker calls. The main thread never waits on the network: the
// worker publishes into a private record and hands it over under a short lock; the main thread's
// tick only try-locks and retries on the next frame. The mutex is held for a few statements at a time
// by either side, never across a network wait. Ending a session never waits either: the worker is
// retired (NetworkControlThread::Retire) and finished on a thread of its own, the port mapping's thread
// ends on the port mapping's background thread, and a peer's goodbye runs on a thread of its own.
//
// Sections
//   1. Seams: the lobby screen, the lobby views, the game
//   2. NetworkControl
#pragma once

#include "EngThread.h"
#include "EngTypes.h"
#include "MpSounds.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EngFont;
class MWin;
class MWinButton;
class Mp;
class MpSystem;
class NetworkControl;
class NetworkControlThread;
struct EngControllersAction;
struct MpSystemClock;
struct _Dimension;
struct _MpSystemConnectedGame;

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
  EngFont* font = nullptr;
  MWin* mwin = nullptr;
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

// ================================================================================================
// 2. NetworkControl
// ================================================================================================
class NetworkControl
{
public:
  // connectionState values.
  enum
  {
    CONNECTION_NONE = 0,
    CONNECTION_COMPLETE = 1,   // the worker finished a lobby game connection
    CONNECTION_HANDED_OVER = 2,
    CONNECTION_STARTED = 3,
  };
  // pendingScreen values.
  enum
  {
    PENDING_SCREEN_NONE = 0,
    PENDING_SCREEN_LOBBY = 1,
    PENDING_SCREEN_OPTIONS = 2,
  };

  // Fatal checks: a game host ("No game_p"), a font ("No font_p") and a toolkit root ("No mwin_p").
  // showNumOnline and autoLogin point into the player's network settings and outlive this object.
  NetworkControl(NetworkControlHost* game, Mp* mp, EngFont* font, MWin* mwin, const NetworkControlCallbacks& callbacks,
                 EngUInt32 startScreenId, EngUInt32 optionsScreenId, unsigned char* showNumOnlineOption,
                 unsigned char* autoLoginOption, char oldNetworkSystemFlag, EngUInt16 localPort,
                 const char* lobbyImagePath, void (*drawCB)(_Dimension*, const char*, short, void*), void* drawCBData,
                 void (*playSoundCB)(_MpSystemSoundType, void*), void* playSoundCBData,
                 const NetworkControlLogSwitches& logSwitches);
  // Exit, then the queues.
  ~NetworkControl();
  NetworkControl(const NetworkControl&) = delete;
  NetworkControl& operator=(const NetworkControl&) = delete;

  // ---- Called by the session (main thread) ------------------------------------------------------
  // Once per frame; true when the control consumed the game's tick (asleep).
  char Tick();
  void Exit();
  // Forgets the external ports, so that the next login maps them again.
  void FinalExit();
  char CreateGraphics();
  void DestroyGraphics();
  void Render();
  char ProcessInput(unsigned kind, float a, float b);
  char ProcessControllerInput(EngControllersAction* action);
  void ResolutionChanged();
  char IsLoggedIn();
  // The lobby client belongs to the worker: the main thread reaches it by posting work, done at the
  // start of the worker's next tick (dropped without a thread, or once the thread stopped); the lobby
  // screen's requests travel this way.
  MpSystem* GetMpSystem();
  void PostToLobbyClient(std::function<void(MpSystem*)> work);
  // The clock of the lobby clients of threads made from now on (tests run it faster); the machine's
  // steady clock by default.
  void SetLobbyClientClock(const MpSystemClock& clock);
  NetworkLobbyViews* GetLobbyViews() { return views.get(); }

  // ---- Requests from screens and the game (main thread) -----------------------------------------
  void RequestLogin();
  void RequestLogout();
  // The lobby server was lost (the client's own attempt to log in again failed): the player is told and
  // the game logs in again every this many seconds until the server answers (the tests' time is short).
  void SetLoginAgainDelay(double seconds) { loginAgainDelay = seconds; }
  bool IsWaitingToLogInAgain() const { return loginAgainPending || loggingInAgain; }
  void StartAutoLoginShortly();
  void UpdateInterface();
  void OnlineOptionsDone();
  void PortChangedFromOptions(int port);
  char CanUserLogin();
  void GotoOptionsScreenCB();
  void GotoListScreen();
  // The lobby screen is entered (its controller attaches itself here; not owned).
  void StartingCB(NetworkLobbyScreen* screen);
  // UpdateInterface, then RequestLogin (entering the lobby screen always asks for a login).
  void RefreshAndRequestLogin();
  void SetLobbyTitle();
  void UpdateInLobbyScreenFlag();
  void RemoveLobbyWindows();
  // Leaves the lobby screen for the start screen (network screens) or the previous screen; without
  // stayLoggedIn a logout is requested too.
  void LeaveLobbyScreen(char stayLoggedIn);
  // The lobby screen's Back button: refused while asleep; closes a popup; leaves, staying logged in.
  void BackCB();
  void ShowPlayersHelp();
  void ShowChatHelp();
  // "Chat visible": the chat and toolkit exist, the screens are on, 'mpNW' is current, and evenWhileEditing
  // or no text edit is active.
  char IsChatVisible(char evenWhileEditing);
  NetworkLobbyScreen* GetLobbyScreen() const { return screen; }

  // ---- The lobby state the screens read (main thread) --------------------------------------------
  // The news lines shown one after another on the lobby screen's Info label; a news text of more than
  // one line ends with an empty line.
  const std::vector<std::string>& GetMessageLines() const { return messageLines; }
  void ClearMessageLines() { messageLines.clear(); }
  // The news ticker's state, kept here and advanced by the lobby screen (TickMessageLines).
  struct NewsTicker
  {
    char shown = 0;    // the line at index is on the label
    int index = 0;
    float phase = 0.0f;
  };
  NewsTicker& GetNewsTicker() { return ticker; }
  // The last login failure's text (the popup's text).
  const char* GetLoginMessage() const { return loginMessage; }
  // -1 when the mutex is busy.
  int GetConnectionState();
  _NetworkControlThreadState GetThreadState();
  char IsThreadCreated() const { return threadCreated; }
  // Seconds between the worker's ticks (0 without a thread).
  double GetWorkerTickInterval() const;

  // ---- Player reports and the help page (main thread) -------------------------------------------
  // The pre-game screen's report button: checks and stores the pending report, opens the reason panel.
  // imageCB returns the reported player's bat picture file (setting its byte when the name must be
  // released with EngFree afterwards), or null.
  void ReportPlayerExternal(EngUInt16 userId, const char* userName, signed char numPlayers, const char* playerName,
                            const char* (*imageCB)(char* release, void* data), void* imageCBData);
  void AfterReportPlayerSelectedCB(char answer);
  static const char* GetReportReasonText(int row);
  void AfterReportReasonSelectedCB(char answer);
  // Builds and sends one report; true when the service accepted it or answered with a message.
  char DoReportPlayer(signed char reasonCode);
  void ClearExternalReport();
  void AskGoToHelpPage();
  void AfterHelpPopupCB(char answer);
  // The help page's address (at most 127 characters).
  std::string HelpPageUrl();

  // ---- Sleep mode (main thread, except RequestWakeUp and WakeUpIfAsleepFromThread) ---------------
  void SleepCB();
  void ShowSleepHelp();
  char GoToSleep();
  char DoWakeUp();
  void DoSleepingTick();
  static void MinimizedTickAndRenderCB_Static(char tick, char render, void* data);
  void MinimizedTickAndRenderCB(char tick, char render);
  void HandleWindowWasMinimized(char minimised);
  char IsAsleep();
  char RequestWakeUp(char windowRestored);
  char IsAsleepFlag() const { return asleep.load(); }

  // ---- Called by the worker thread (NetworkControlThread's callbacks) ----------------------------
  void UserLoggedInOrOutFromThread(char loggedOut);
  void GotoListScreenFromThread();
  void IncomingChatTextFromThread(const char* name, const char* text);
  void QueueSoundFromThread(_MpSystemSoundType sound);
  void WakeUpIfAsleepFromThread();
  _MpSystemConnectedGame* GetConnectedGameForStartingFromThread(char get, char release, char clear);
  void ConnectionCompleteFromThread();
  void ThreadStateChanged();
  // Published by the main thread each frame for the worker's automatic login.
  bool AutoLoginWantedForThread() const { return autoLoginWanted.load(); }
  bool LoginAllowedForThread() const { return loginAllowed.load(); }

  // Called back by the pre-game negotiation (or at once when the hand-over fails).
  void GameHasStartedCB(char ok);
  static void GameHasStartedCB_Static(char ok, void* data);

  // The custom message numbers 3 and 5 are shown once in the program's run (tests start a new run).
  static void ResetOncePerRunMessages();

private:
  char LockMutex();
  char TryLockMutex();
  void UnlockMutex();
  char CreateThread(const char* caller);
  char CreateThreadIfNeeded(const char* caller);
  void DestroyThread(const char* caller, char logout);
  char DoLogin(const char* caller, char automatic);
  char IsLocalPortOpened();
  char UpdateThreadsDetails();
  void GotoOptionsScreen();
  void UserLoggedInOrOut(char loggedOut);
  void PlaySounds(const std::deque<int>& sounds);
  void ShowChatLines(const std::deque<std::pair<std::string, std::string>>& lines);
  void HandOverConnectedGame();
  void ActOnThreadState();
  void TakeNewsAndCustomMessage();
  static void AfterLoginMessagePopupCB_Static(MWin* root, char answer, void* data);
  void AfterLoginMessagePopupCB(char answer);
  static void SendChatText_Static(const char* name, const char* text, void* data);
  void SendChatText(const char* name, const char* text);
  static void PortPopupCancelled_Static(MWin* root, char answer, void* data);
  static void PortErrorPopup_Static(MWin* root, char answer, void* data);
  static void AfterReportReasonSelectedCB_Static(MWin* root, char answer, void* data);
  static void AfterHelpPopupCB_Static(MWin* root, char answer, void* data);
  static const char* ReportReasonRow_Static(int row, MWinButton* button, void* data);
  void PublishForThread();
  bool OnLobbyScreen();
  void LogOwn(const char* format, ...);

  EngMutex mutex;
  std::atomic<pthread_t> mutexHolder{};
  std::atomic<char> mutexHeld{0};
  std::atomic<char> handOverActive{0};
  std::atomic<char> threadStateChanged{0};
  char loginFailed = 0;                // under the mutex
  int connectionState = CONNECTION_NONE;  // under the mutex
  char autoLoginPending = 0;
  char loginAgainPending = 0;  // the lobby server was lost: a login at loginAgainTime
  char loggingInAgain = 0;     // that login is under way (a failure waits for the next, without a popup)
  double loginAgainTime = 0.0;
  double loginAgainDelay = 15.0;
  void LobbyServerLost();
  double autoLoginTime = 0.0;
  char loginRequested = 0, logoutRequested = 0;
  int reportReasonChoice = -1;
  int* reportReasonChoicePointer = &reportReasonChoice;  // the reason panel writes through it
  char pendingScreen = PENDING_SCREEN_NONE;  // under the mutex
  std::atomic<char> asleep{0};
  char restoreFullScreen = 0;
  char wakeRequested = 0, wakeWindowRestored = 0;  // under the mutex
  char sleepTransition = 0;
  char minimisedHookSet = 0;  // the program's minimised hook is ours (removed by waking and Exit)
  char threadCreated = 0;
  unsigned char* showNumOnlineOption;
  unsigned char* autoLoginOption;
  double portDeadline = 0.0;
  char portOpeningCancelled = 0;
  char oldNetworkSystemFlag;
  EngUInt16 localPort;
  EngUInt16 externalPorts[2] = {0, 0};
  char portPopupShown = 0;
  EngUInt32 startScreenId, optionsScreenId;
  char lobbyImagePath[128] = "";
  std::deque<int> soundQueue;  // under the mutex
  std::deque<std::pair<std::string, std::string>> chatQueue;  // under the mutex
  void (*drawCB)(_Dimension*, const char*, short, void*);
  void* drawCBData;
  char loginMessage[128] = "";  // under the mutex
  std::vector<std::string> messageLines;
  NewsTicker ticker;
  EngUInt16 reportUserId = 0;
  char reportUserName[65] = "";
  signed char reportNumPlayers = 0;
  char reportPlayerName[65] = "";
  const char* (*reportImageCB)(char*, void*) = nullptr;
  void* reportImageCBData = nullptr;
  char loggedInOrOutEvent = 0;  // under the mutex (0 none, else the value plus 1)
  char customMessageShown = 0;  // once per login
  char handOverResult = -1;     // GameHasStartedCB's answer while the hand-over held the mutex
  NetworkControlLogSwitches log;
  NetworkControlHost* game;
  Mp* mp;
  EngFont* font;
  MWin* mwin;
  NetworkControlCallbacks callbacks;
  void (*playSoundCB)(_MpSystemSoundType, void*);
  void* playSoundCBData;
  NetworkLobbyScreen* screen = nullptr;
  std::unique_ptr<NetworkLobbyViews> views;
  std::unique_ptr<NetworkControlThread> thread;
  std::unique_ptr<MpSystemClock> lobbyClientClock;  // null: the steady clock
  std::atomic<bool> autoLoginWanted{false};
  std::atomic<bool> loginAllowed{false};
};
