// GameMpMatch.h - the running game as the network match sees it (MpMatchGame): its match context,
// screens, intro scene, replay, sounds and bats. The Game owns one, with the network match's three
// objects (MpWorkings, MpControl, ZorvikMpGame), which it creates in its constructor; the game's match
// services answer the match rules' network operations through them (MpMatchServices).
//
// The pre-game hands a started match over with MpMatchBegin (MpControl.h) on these objects. Main thread
// only.
#pragma once

#include "MpMatchGame.h"

class Game;

class GameMpMatch : public MpMatchGame
{
public:
  explicit GameMpMatch(Game* game) : game(game) {}

  MatchContext* Match() override;
  EngUInt32 CurrentScreen() override;
  void GoToScreen(EngUInt32 screen) override;
  void IntroGameOver(char gameWon) override;
  void IntroStart(int type) override;
  void IntroEnd(int startType) override;
  void IntroPauseMatch() override;
  bool ScreenConnectionLost(EngUInt32 screen) override;
  void SetupNewMatch() override;
  void StartTimingGame() override;
  void LeaveNetworkMatch() override;
  int GameOverDelay() override;
  bool Is3DReady() override;
  bool LastShotReplayRunning() override;
  void LastShotReplayTick() override;
  void LastShotReplayEnd() override;
  void PlayGameWonSequence(char winner) override;
  void HideScoreText() override;
  void PlayHitSound(char player) override;
  void ResetShotRecord() override;
  void GetIndicators(float out[MPM_INDICATORS]) override;
  void SetOpponentIndicators(const float values[MPM_INDICATORS]) override;
  void SetOpponentBatAngle(float radians) override;
  int BatSync() override;
  // The set-up exchange is the pre-game screen's (MpPreGameScreen.h).
  bool GetBatDesign(MpBatDesignMsg* out) override;
  bool GetDetails(MpDetailsMsg* out) override;
  const char* BatTextureFile() override;
  void IncomingBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design) override;
  void IncomingBatTexture(const uint8_t* tga, uint32_t size) override;
  void OpponentGotBatTexture() override;
  void IncomingDetails(const MpDetailsMsg& details) override;
  void StartPress() override;
  void OpponentResume() override;
  void OpponentPlayAgain() override;
  void OpponentEndedGame() override;

private:
  Game* game;
};
