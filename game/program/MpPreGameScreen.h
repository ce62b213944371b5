// MpPreGameScreen.h - the network pre-game screen 'tmPG' (ZorvikMpPreGameCC) over its layout
// ZorvikMpPreGame: both players side by side (this game's player on the left), the exchange of bat
// designs, bat textures and details through the network match's messages (MpWorkings), the settings
// both must agree on (game speed, length, instant replay), the Start presses, the chat and the way out.
//
// It is also the game's owner of the pre-game control's callbacks (MpPreGameControl): it registers them
// when a session reaches the pre-game (SetupCallbacks) and answers them. The control is the session's
// (GamePreGame); the screen asks the session for it each time and keeps no pointer of its own. The match starts when both
// players pressed Start and agree: the control's StartGame hands over and the start-game callback
// begins the network match on the session's link (MpMatchBegin).
//
// Set-up states (MpControlState, game/netmatch/MpControl.h): the host goes 2 -> 4 -> 3 -> 5 -> 6 and the
// guest 2 -> 3 -> 4 -> 5 -> 6, so the host's bat texture travels first. Main thread only.
#pragma once

#include "MpMatchWire.h"
#include "MpPreGameProtocol.h"
#include "MpPreGamePopups.h"
#include "ZorvikMpPreGameCollectionController.h"

#include <memory>
#include <string>

class Game;
class MpPreGameControl;

class ZorvikMpPreGameCC : public ZorvikMpPreGameCollectionController
{
public:
  explicit ZorvikMpPreGameCC(MWinScreens* screens) : ZorvikMpPreGameCollectionController(screens) { ResetVars(); }
  // The game's pre-game screen (null before the screens exist).
  static ZorvikMpPreGameCC* Of(Game* game);

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int pass) override;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // ---- Entry points -------------------------------------------------------------------------------
  // A session reaches the pre-game: the control's callbacks, avatars and resume off, chat sizes.
  bool SetupCallbacks(MpPreGameControl* control);
  // The local player quits the session from outside (the network game): the control exits.
  void LocalPlayerQuittingCB();
  void LocalPlayerSuspendedCB(char suspended);
  // What MpWorkings hands over from the opponent.
  void IncomingOpponentsBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design);
  void IncomingOpponentsBatTexture(const uint8_t* data, uint32_t size);
  void OpponentGotBatTexture();
  void IncomingOpponentsDetails(const MpDetailsMsg& details);
  // local 1: our Start; 0: the opponent's START_PRESS.
  void StartPressed(char local);
  // What MpWorkings sends of ours.
  bool GetBatDesign(MpBatDesignMsg* out);
  bool GetDetails(MpDetailsMsg* out);
  const char* BatTextureFile();
  bool HasOpponentBatTexture() const;
  void RttTick();
  void DoUpdate();
  void RequestUpdate();

  // ---- State (tests read it) ----------------------------------------------------------------------
  char active = 0;
  char iconsFailed = 0;  // the flags or platform pictures could not be loaded: not tried again
  char localStartPressed = 0;
  char opponentStartPressed = 0;
  char haveOpponentDetails = 0;
  char opponentTextureArrived = 0;    // written and tested in this session
  MpDetailsMsg opponent;               // the opponent's details as they arrived
  _MpPgServerVars serverVars;          // the host's record (host byte order)
  char opponentNameFromBat[MPM_NAME_CHARS + 1] = "";
  // The flag (country code) and platform shown over a column (0: this game's player, 1: the opponent)
  // of the session's control; empty where nothing is known.
  struct ShownIdentity
  {
    std::string country;
    char platform = 0;
  };
  static ShownIdentity Identity(const MpPreGameControl* control, int column);

private:
  void ResetVars();
  void ClearOpponentDetails();
  void RestartBatExchange();
  void SetupIntroPlayers();
  void StartCB();
  void QuitCB();
  void ChatCB();
  void SettingChanged(bool updateDisplay);
  void BeginMatch();
  void ShowLocalColumn(bool known);
  void ShowOpponentColumn(bool known);
  const char* StatusToken(bool* startEnabled, bool* beginNow);

  // The control's callbacks (user data: this screen).
  static void InitAndStartScreenCB(MpPreGameControl*, void*);
  static void SetupButtonsCB(MpPreGameControl*, void*);
  static void UpdateButtonsCB(MpPreGameControl*, void*);
  static void ClearButtonsCB(MpPreGameControl*, void*);
  static bool GetOrFillServerVarsCB(MpPreGameControl*, char get, std::vector<uint8_t>* data, void*);
  static void FillPlayerSettingsCB(MpPreGameControl*, std::vector<uint8_t>* out, void*);
  static bool StartGameCB(MpPreGameControl*, void*);
  static void ReturnToScreenCB(MpPreGameControl*, void*);
  static void GraphicsCB(MpPreGameControl*, char created, void*);
  static char IsLocalPlayerIdleCB(MpPreGameControl*, char reset, void*);
  static void GameEndedFromPlayerLeavingCB(MpPreGameControl*, int player, int reason, void*);
  static void DisconnectedFromGameCB(MpPreGameControl*, int reason, const char* message, void*);
  static bool GameMsgCB(MpPreGameControl*, char forServer, int sender, const uint8_t* data, uint32_t length, void*);

  char alertPending = 0;
  char updatePending = 0;
  char introPlayersPending = 0;
  char beginPending = 0;
  double nextSetupRequest = 0;
  double nextRtt = 0;
  int opponentLevel = 0;
  std::unique_ptr<MpPreGamePopups> popups;  // the resume's questions, made with the first session
};
