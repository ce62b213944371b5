// MpSystemInterface.h - the main-thread face of the lobby: the small indicator hanging from the
// bottom-right corner over any screen while the player is logged in (status box with the number of
// players online, players coming online or going offline, the accept/reject popup of a connection
// request, short two-line messages, and a three-item menu), and the lobby screen 'mpNW''s widgets:
// which are enabled, its "Status" and "Info" texts, its three tables and its five game actions.
//
// It reads the lobby client through one copy of its state (MpLobbyState), refreshed by its owner
// each frame under the network control thread's lock, and leaves the lobby screen's presses as
// requests (MpLobbyRequests) for the lobby tick. Positions are in the 640 by 480 space; A is the
// screen ratio factor (horizontal sizes are multiplied by it). Main thread only.
#pragma once

#include "MWinTypes.h"
#include "MpLobbyState.h"
#include "NetworkControl.h"

#include <array>
#include <string>

class EngFont;
class EngTexture;
class MWin;
class MWinButton;
struct EngControllersAction;
class MWinTabPanel;

constexpr int MPSI_MAX_EVENTS = 10;
constexpr double MPSI_MESSAGE_TIME = 4;     // seconds a message stays
constexpr double MPSI_EVENT_HOLD = 3;       // seconds a player event holds before the oldest fades
constexpr double MPSI_BOX_OPEN_TIME = 5;    // seconds a fully open box stays open
constexpr float MPSI_STATUS_LABEL_TIME = 3;

// The eleven lobby-screen widgets the overlay drives, in its slots' order.
enum class LobbySlot : int
{
  Players, Games, CreateGame, JoinGame, Status, Info, Back, GamePlayers, GameInvite, GameStart, GameEnd, Count,
};

// A player coming online or going offline, as the box shows it.
// The overlay's settings: the session's, and the interface it draws with (the views').
struct MpsiSettings : NetworkOverlaySettings
{
  EngFont* font = nullptr;
  MWin* mwin = nullptr;
};

struct MpsiPlayerEvent
{
  char name[20];     // a name of 20 characters or more: its first 16 and "..."
  char country[3];
  char platform;
  char joined;       // 1 came online, 0 went offline
  char state;        // 0 fading in, 1 holding, 2 fading out
  double holdEnd;
  float alpha;
  float nameWidth;
};

class MpSystemInterface
{
public:
  // control may be null (tests of the tables); name prefixes the log lines ("MPSI" when none).
  MpSystemInterface(NetworkControl* control, const char* name, unsigned char verbosity);
  ~MpSystemInterface();
  MpSystemInterface(const MpSystemInterface&) = delete;
  MpSystemInterface& operator=(const MpSystemInterface&) = delete;

  // ---- The lobby client's state and the screen's requests ---------------------------------------
  MpLobbyState& State() { return state; }
  const MpLobbyState& State() const { return state; }
  MpLobbyRequests& Requests() { return requests; }

  // ---- Indicator ---------------------------------------------------------------------------------
  void ApplySettings(const NetworkOverlaySettings& settings, EngFont* font, MWin* mwin);
  // Once per frame: the indicator's box keeps to the settings' corner unless a button the screens show
  // lies under it (the frames' Help and Options at the bottom right); it then sits just left of them.
  void PlaceClearOfButtons();
  // Once per frame: the player events' and the message's times, then the box and status label.
  void TickListTexts();
  void TickAnimations();
  // A player coming online (joined 1) or going offline; dropped until the display values exist.
  void AddListText(const char* name, const char* country, char platform, char joined);
  // A message of a title and an optional text; a long title alone is split in two lines.
  void ShowMessage(const char* title, const char* text);
  void HideMessage() { messageShown = 0; }
  // The count as drawn: "%d", "99" from 100 on, empty when not shown (remade only when it changes).
  const char* CountText();
  void UpdateRenderVariables();
  void OpenStatusBox(char open, char immediately);
  char ToggleMenu();
  void MenuButtonPressed(int item);
  // kind 1 pointer moved, 2 mouse button; positions in window pixels.
  char ProcessInput(unsigned kind, float a, float b);
  // A controller's A, Y and directions: the status box's menu and the connection request's popup
  // (only released directions count); 1 when the overlay used the action.
  char ProcessControllerInput(const EngControllersAction* action);
  char CreateGraphics(char forced, const char* file);
  void DestroyGraphics();
  void Render();
  bool IsJoinRequestShown() const;
  // The lobby screen's Join button takes a press (a game listed and chosen, our player in the lobby).
  bool CanJoinGame() const;
  // Its Create button takes a press (no game of ours yet, our player in the lobby).
  bool CanCreateGame() const;
  // The player's answer to the connection request's popup, left as a request for the lobby thread.
  void AnswerConnectionRequest(bool accept);
  void ResetVars();
  // Back to the state of a new overlay (settings, widgets, events, box); the lobby's initial refresh.
  void InitVars();

  int GetNumEvents() const { return numEvents; }
  const MpsiPlayerEvent& GetEvent(int i) const { return events[i]; }
  bool IsMessageShown() const { return messageShown != 0; }
  const char* GetMessageLine(int n) const { return messageLines[n & 1]; }
  bool IsMenuOpen() const { return menuOpen != 0; }
  // The highlighted menu item (-1 none) and popup button (0 none, 1 Accept, 2 Reject).
  int GetHighlightedMenuItem() const;
  int GetHighlightedPopupButton() const { return hoverAccept ? 1 : hoverReject ? 2 : 0; }
  float GetBoxOpacity() const { return boxOpacity; }
  signed char GetBoxState() const { return boxState; }
  const _Dimension& GetStatusBoxRect() const { return statusBox; }
  const _Dimension& GetPopupButtonRect(bool acceptButton) const { return acceptButton ? accept : reject; }
  float GetStatusLabelTimer() const { return statusLabelTimer; }

  // ---- The lobby screen ---------------------------------------------------------------------------
  // The widgets of the lobby screen (any may be null); none forgets them all.
  void SetLobbyWidgets(const std::array<MWinButton*, size_t(LobbySlot::Count)>& widgets);
  MWinButton* Slot(LobbySlot s) const { return slots[size_t(s)]; }
  // The news ticker takes the Info label: the overlay leaves it alone until it is handed back.
  void ReleaseInfoLabel() { slots[size_t(LobbySlot::Info)] = nullptr; }
  // Which widgets are enabled and the info text, by the lobby state (offline, starting, hosting,
  // joined, in the lobby); with updateTables the three tables are rebuilt.
  void UpdateButtons(char refreshListsSoon, char updateTables);
  // The status label over the info label: shown for 3 s, a long text as long as it takes to read
  // (StatusLabelSeconds), fading in the last second; none hides it.
  void SetStausButtonText(const char* text);
  static float StatusLabelSeconds(const char* text);
  void UpdatePlayersList();
  void UpdateLobbyGamesList();
  void UpdateLobbyGameDetails();
  void ClearLobbyButtons();
  bool IsOurPlayerInLobby() const;
  // Set when a players table was set up: the lobby client is asked for fresh lists in 0.1 s.
  bool TakeListsRefreshRequest();

  bool CreateGamePressed();
  bool EndGamePressed();
  bool JoinGamePressed();
  bool InvitePressed();
  bool StartGamePressed();

  // Table cells (the overlay is each table's fill data).
  static const char* FillPlayersTabPanelCB(int row, int column, MWinTabPanel* panel);
  static const _ColourRGBA* PlayersColourCB(int row, int column, MWinTabPanel* panel);
  static const float* PlayersCellScaleCB(int row, int column, MWinTabPanel* panel);
  static const char* FillLobbyGamesTabPanelCB(int row, int column, MWinTabPanel* panel);
  static const char* FillLobbyGamePlayersTabPanelCB(int row, int column, MWinTabPanel* panel);
  static const _ColourRGBA* LobbyGamePlayersColourCB(int row, int column, MWinTabPanel* panel);

  // The text of a game-players status (status, result of the last join step).
  static const char* GamePlayerStatusText(int status, int joinResult);
  // A name as the games table shows it: 10 characters whole, longer ones as their first 8 and "..".
  static std::string ShortName(const std::string& name);

private:
  bool WidgetAlive(MWinButton* b);
  void SetupTabPanel(MWinTabPanel* panel);
  void SetInfoText(const char* text);
  const char* GameCellName(const MpLobbyGamePlayer& p, bool shorten);
  void RenderPlayersTableIcons();
  static void RenderPlayersTableIconsCB(MWinButton* button, const _Dimension* rect, int state, int value,
                                        void* context);
  bool PointerIn(const _Dimension& r) const;
  // The shared flag and platform-icon textures, made when missing; false when they cannot be.
  bool MakeSureOfIcons();
  // A connection request waits for the player and its popup is up: the lobby's status says so and the
  // request's own copy of the requester has arrived (the status can come a frame sooner). What is drawn,
  // what input reaches and what keeps the box open all ask this one question.
  bool RequestShown() const { return state.loginStatus == 3 && state.request.type != 0; }
  bool InputAllowed() const;

  NetworkControl* control;
  char name[32];
  unsigned char verbosity;
  MpLobbyState state;
  MpLobbyRequests requests;
  MpsiSettings settings;
  // The corner the settings ask for; settings.anchorX and anchorY hold where the box is placed.
  float cornerX = 640, cornerY = 480;
  std::array<MWinButton*, size_t(LobbySlot::Count)> slots{};

  char eventsSetUp = 0;
  char countText[32] = "";
  char shownCountFlag = char(255);
  int shownCount = -1;
  float statusLabelTimer = 0;
  MpsiPlayerEvent events[MPSI_MAX_EVENTS] = {};
  int numEvents = 0;
  char menuOpen = 0, pressedOnBox = 0;
  char hoverMenu[3] = {0, 0, 0};
  char hoverAccept = 0, hoverReject = 0, hoverPopup = 0;
  char messageShown = 0;
  double messageTime = 0;
  char messageLines[2][30] = {"", ""};
  char valuesComputed = 0;
  _Dimension statusBox = {0, 0, 0, 0}, icon = {0, 0, 0, 0}, popup = {0, 0, 0, 0}, accept = {0, 0, 0, 0},
             reject = {0, 0, 0, 0}, messageBox = {0, 0, 0, 0};
  _Dimension menuItems[3] = {};
  float countX = 0, countY = 0;
  signed char boxState = 0;
  float boxOpacity = 1;
  double boxCloseTime = 0;
  float pointerX = 0, pointerY = 0;
  bool listsRefreshWanted = false;
  bool wasLoggedIn = false;  // this lobby session was logged in once: a logged-out lobby is reconnecting
  std::string levelText;
  std::string cellText;
  float throb = 0;
  EngTexture* texture = nullptr;
  bool iconsFailed = false;  // the flags or icons could not be made: not tried again until CreateGraphics
};
