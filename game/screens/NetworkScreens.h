// NetworkScreens.h - the behaviour of the lobby's three screens (layouts in NetworkLayouts.h):
//   'mpNW' NetworkCC    the lobby: players online, lobby games, the current game, news and chat; what
//                       the widgets show is filled by the lobby overlay and chat of the session's network
//                       control, to which every press is handed;
//   'mpOL' MpOptionsCC  the player's network settings, passed on to the network control when one runs;
//   'mpSL' MpSelectCC   the kind of lobby to enter: competitive, casual or a private room.
// The screen manager makes and registers the three controllers (ZorvikScreens rows).
#pragma once

#include "NetworkControl.h"
#include "NetworkLayouts.h"
#include "NetworkPopups.h"

#include <memory>

class NetworkControl;
struct MpNetworkSettings;

// ---- 'mpNW' ---------------------------------------------------------------------------------------
class NetworkCC : public NetworkCollectionController, public NetworkLobbyScreen
{
public:
  explicit NetworkCC(MWinScreens* screens) : NetworkCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // NetworkLobbyScreen
  void RemoveWindows() override;
  void SetTitle(const char* title) override;

  // The news lines on the "Info" label, one after another (each 5 s: fades in from 1.5 s of its
  // phase to 2, holds until 7.5, then drops to a quarter and fades out until 8); the label goes back to
  // the overlay after the last line. A single line is shown for one slower round (NewsPhaseStep).
  void TickMessageLines(NetworkControl* control);
  // The news line's text alpha at a phase (the phase grows 1.6 a second).
  static float NewsAlpha(float phase);
  // How far a news line's phase moves in a frame of dt seconds: 1.6 a second (5 s a line), a news of a
  // single line three times slower (15 s); not at all while the status label covers the Info label
  // (as "Login Successful." does when the news arrives), so that every line is seen for its time.
  static float NewsPhaseStep(float dt, size_t lines, bool covered);

private:
  NetworkControl* Control(const char* caller, bool report);
  // The screen's own popups (help texts, the help page, sleep), made on the first press.
  NetworkPopups& Popups();

  std::unique_ptr<NetworkPopups> popups;
};

// ---- 'mpOL' ---------------------------------------------------------------------------------------
class MpOptionsCC : public MpOptionsCollectionController
{
public:
  explicit MpOptionsCC(MWinScreens* screens) : MpOptionsCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // Fills the controls from the loaded player's settings while 'mpOL' is current; otherwise nothing
  // ("Not in online screen." unless quiet).
  void UpdateButtons(char quiet);
  // Binds the controls to these settings (the loaded player's when the screen fills itself).
  void FillControls(MpNetworkSettings* settings);

private:
  // Applies the typed port (limited, stored, the network control told) when apply is set; always
  // shows the port and the two ports the game uses.
  void PortStep(bool apply);
  // Applies the typed Server when apply is set and it changed (a malformed one is refused with a popup
  // and not kept; a good or empty one is saved in Config.dat, the lobby's remembered address is
  // forgotten and a login in progress starts again); always shows the Server kept. False when refused.
  bool ServerStep(bool apply);
  void AutoLoginChanged();
  NetworkControl* Control();

  MpNetworkSettings* settings = nullptr;  // the settings the controls are bound to
};

// ---- 'mpSL' ---------------------------------------------------------------------------------------
class MpSelectCC : public MpSelectCollectionController
{
public:
  explicit MpSelectCC(MWinScreens* screens) : MpSelectCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // The room name as typed last (kept between visits; emptied when refused).
  const char* GetRoomName() const { return roomName; }
  // The check of a typed room name (the text popup's done step): result 1 only.
  void RoomNameEntered(char result);

  // Whether the account service runs competitive lobbies (told by the account layer at sign-in).
  static void SetCompetitiveModeOn(bool on);
  static bool IsCompetitiveModeOn();

private:
  bool HasAccount();
  void StartSession(int gameType, const char* room);
  void Popup(const char* token);

  char roomName[64] = "";
};
