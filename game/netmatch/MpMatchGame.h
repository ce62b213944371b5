// MpMatchGame.h - the two seams of the network match: what it needs of the game (MpMatchGame, filled by
// the Game object, which ties the network game to the match), and how its messages reach the opponent
// (MpMatchLink, filled by the pre-game control, which carries them as its FROM_GAME code 'c'; or by
// MpMatchPeerLink, MpMatchLink.h, over a connected peer).
//
// Starting a match (what the pre-game hands over, MpMatchStart): the link, whether this game hosts
// (runs the pre-game server: player 0), and the first server the host drew (-1: draw now). The agreed
// settings (speed, points per game, replay, force fields) are the game's, read through its
// MatchServices; the match control needs none of them. See MpMatchBegin (MpControl.h).
//
// Every operation has a default that does nothing, so a match runs with only the match context given.
// Main thread only.
#pragma once

#include "MatchContext.h"
#include "MpMatchWire.h"

#include <cstdint>

class MpMatchGame
{
public:
  virtual ~MpMatchGame() = default;

  // The match the network match plays (its game state, variables, objects and Play). Never null.
  virtual MatchContext* Match() = 0;

  // ---- Screens and the intro scene ----------------------------------------------------------------
  virtual EngUInt32 CurrentScreen() { return 0; }
  virtual void GoToScreen(EngUInt32 screen) {}
  // The intro's game-over handling (gameWon 1: a game was won; 0: the match was broken off).
  virtual void IntroGameOver(char gameWon) {}
  virtual void IntroStart(int type) {}
  // start type 3 starts the network match, 12 returns to it after a pause.
  virtual void IntroEnd(int startType) {}
  virtual void IntroPauseMatch() {}
  // The screen shown is told the connection was lost; false when it is not a network match screen.
  virtual bool ScreenConnectionLost(EngUInt32 screen) { return false; }

  // ---- The game around the match ------------------------------------------------------------------
  // Game::SetupNewMatch: resets the match; in a network match the first server is MpControl's.
  virtual void SetupNewMatch() {}
  virtual void StartTimingGame() {}
  // Game type 0, game state 6, pending match flags and game-over delay cleared, session ended, match
  // reset, then the start screen.
  virtual void LeaveNetworkMatch() {}
  virtual int GameOverDelay() { return 0; }
  virtual bool Is3DReady() { return true; }
  virtual bool LastShotReplayRunning() { return false; }
  virtual void LastShotReplayTick() {}
  virtual void LastShotReplayEnd() {}
  virtual void PlayGameWonSequence(char winner) {}
  virtual void HideScoreText() {}
  virtual void PlayHitSound(char player) {}
  // The game's record of the shot (the replay's shot record) reset at a toss; its flag cleared at a serve.
  virtual void ResetShotRecord() {}
  virtual void ClearShotRecordFlag() {}
  virtual void SetOpponentBatAngle(float radians) {}
  // The local player's bat-sync option (0..100; 80 by default).
  virtual int BatSync() { return 80; }
  // The local player's five aim-guide values and the opponent's as received.
  virtual void GetIndicators(float out[MPM_INDICATORS]) {}
  virtual void SetOpponentIndicators(const float values[MPM_INDICATORS]) {}

  // ---- What the set-up and the screens send and receive ------------------------------------------
  virtual bool GetBatDesign(MpBatDesignMsg* out) { return false; }
  virtual bool GetDetails(MpDetailsMsg* out) { return false; }
  // The bat texture file of player 0 ("" when there is none).
  virtual const char* BatTextureFile() { return ""; }
  // design null: the message had the wrong length (name and version still given).
  virtual void IncomingBatDesign(const char* name, uint32_t version, const MpBatDesignWire* design) {}
  virtual void IncomingBatTexture(const uint8_t* tga, uint32_t size) {}
  virtual void OpponentGotBatTexture() {}
  virtual void IncomingDetails(const MpDetailsMsg& details) {}
  virtual void StartPress() {}
  virtual void OpponentResume() {}
  virtual void OpponentPlayAgain() {}
  virtual void OpponentEndedGame() {}
};

class MpMatchLink
{
public:
  virtual ~MpMatchLink() = default;
  // One whole match message (envelope and payload) to player 0 or 1; false when it cannot go.
  virtual bool SendToPlayer(int player, const uint8_t* message, uint32_t size) = 0;
  // The player is still in the session.
  virtual bool HasPlayer(int player) = 0;
};

// What the pre-game hands over when both players pressed Start (MpMatchBegin).
struct MpMatchStart
{
  MpMatchLink* link = nullptr;
  char host = 0;          // 1: this game runs the pre-game server (player 0)
  char startServer = -1;  // host: its draw (-1: draw now); guest: the host's draw as received
};
