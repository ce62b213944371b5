// MpMatchScreens.h - the network match's paused screen 'tmPU' and match-over screen 'tmGO': their
// behaviour over the layouts ZorvikMpGamePaused and ZorvikMpGameOver, both framed by CommonCC.
//
// Paused: only the pausing player can resume; each game counts its own three seconds, then returns to
// the match. Both players pressing End Game return both games to the pre-game screen. Match over: both
// players asking to play again return both to the pre-game screen; the replay of the match can be
// saved under a name typed here (a bare file name: no folder separators and no "..").
// Main thread only.
#pragma once

#include "EngTypes.h"
#include "ZorvikMpGameOverCollectionController.h"
#include "ZorvikMpGamePausedCollectionController.h"

class Game;

class ZorvikMpGameOverCC : public ZorvikMpGameOverCollectionController
{
public:
  explicit ZorvikMpGameOverCC(MWinScreens* screens) : ZorvikMpGameOverCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  // local 1: our Play Again button; 0: the opponent's PLAY_AGAIN.
  void PlayAgain(char local);
  void PlayAgainCB();
  void MainMenuCB();
  void SaveReplayCB();
  void SaveReplayCancelCB();
  void SaveReplayOkCB();
  void RequestUpdate() { updatePending = 1; }
  void DoUpdate();

  char panelOpen = 0;
  char localAsked = 0;
  char opponentAsked = 0;
  char connectionLossShown = 0;
  char replayName[201] = "";
  char alertPending = 0;
  char updatePending = 0;
  char agreementCheckPending = 0;
};

class ZorvikMpGamePausedCC : public ZorvikMpGamePausedCollectionController
{
public:
  explicit ZorvikMpGamePausedCC(MWinScreens* screens) : ZorvikMpGamePausedCollectionController(screens) {}
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override;

  void ResumeCB();
  // local 1: our Resume button; 0: the opponent's RESUME.
  void StartResumeCountdown(char local);
  void EndGameCB();
  void OpponentEndedGame();
  void EndGameNow();
  void RequestUpdate() { updatePending = 1; }
  void DoUpdate();

  char countdownRunning = 0;
  EngUInt32 countdownStart = 0;  // engine clock, ms
  char connectionLossShown = 0;
  char opponentResumed = 0;
  char updatePending = 0;
  char localEnded = 0;
  char opponentEnded = 0;
  char entered = 0;
};

// A replay name the player typed may become a file name: not empty, no folder separator, no "..".
bool MpMatchReplayNameIsSafe(const char* name);
// The opponent left a running match in which the local player leads with at least 5 points (the
// match's counting flag): the game is ours and goes into the statistics, once however often asked.
// 0 not awarded, 1 awarded, 2 awarded with a level gained.
int MpMatchAwardAbandonedGame(Game* game);

// What the network match tells the screens (GameMpMatch): false when the screen is none of the
// network match's.
bool MpMatchScreensConnectionLost(Game* game, EngUInt32 screen);
void MpMatchScreensOpponentResume(Game* game);
void MpMatchScreensOpponentPlayAgain(Game* game);
void MpMatchScreensOpponentEndedGame(Game* game);
