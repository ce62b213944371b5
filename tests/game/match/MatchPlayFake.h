// MatchPlayFake.h - a match with its Play and services that stand in for the rest of the game: the
// players' options are fields, and every hook that the rules, bat control and the match step call is
// recorded by name, in order.
#pragma once

#include "EngMisc.h"
#include "EngMain.h"
#include "MatchServices.h"
#include "MatchStep.h"
#include "Play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

struct FakeServices : MatchServices
{
  // ---- What the hooks answer ----
  int forceField[2] = {0, 0};
  int pointsPerGame = 11;
  bool advancedServes = false;
  float advancedServe[ADVANCED_SERVE_VALUES] = {};
  bool spinControls[2] = {false, false};
  bool separatePower = false, separateSpin = false;
  int controlMode = 2;
  bool userMoved = true;
  int surface = 0;
  float batAngle = 0.0f;
  int replayLevel = 0;
  float shotAccuracy = 1.0f;
  bool paused = false, inputLocked = false, holdingInput = false, cameraAdjust = false, splitScreen = false;
  bool networkHost = true;
  int networkStartServer = 0;
  EngVector cameraEye{0.0f, -3.0f, 1.0f};
  char computerServeResult = 0;
  std::string userNames[2] = {"Alice", "Bob"};

  // ---- What the hooks were told ----
  std::vector<std::string> calls;
  std::vector<int> sounds;
  std::vector<char> gamesWon;
  std::vector<char> pointsSent;  // winner byte of each SendPointOver
  int playState = 0;
  int networkWinner = -1;

  void Note(const char* what, int arg = -1)
  {
    char text[64];
    if (arg >= 0)
      snprintf(text, sizeof text, "%s(%d)", what, arg);
    else
      snprintf(text, sizeof text, "%s", what);
    calls.push_back(text);
  }
  int Count(const std::string& what) const { return int(std::count(calls.begin(), calls.end(), what)); }

  void PlaySound(int slot, const EngVector&) override { sounds.push_back(slot); }

  int ForceField(char player) override { return forceField[int(player)]; }
  int PointsPerGame() override { return pointsPerGame; }
  bool AdvancedServesOn(char) override { return advancedServes; }
  void AdvancedServe(char, int, float out[ADVANCED_SERVE_VALUES]) override
  {
    std::copy(advancedServe, advancedServe + ADVANCED_SERVE_VALUES, out);
  }
  bool SpinControlsOn(char player) override { return spinControls[int(player)]; }
  bool SeparatePowerControls(char) override { return separatePower; }
  bool SeparateSpinControls(char) override { return separateSpin; }
  int BatSurfaceType(char) override { return surface; }
  float LoadedBatAngle(char) override { return batAngle; }
  int InstantReplayLevel() override { return replayLevel; }
  float ShotAccuracy(const EngVector&, float, float, int) override { return shotAccuracy; }
  void GetUserName(char player, char* out, int size) override
  {
    snprintf(out, size_t(size), "%s", userNames[int(player)].c_str());
  }
  void GetPersonName(int person, char* out, int size) override { snprintf(out, size_t(size), "Computer %d", person); }

  int ControlMode(char) override { return controlMode; }
  bool ControlModeIsUserMoved(char) override { return userMoved; }
  void ControlModeAutoMoveToReadyPos(char bat) override { Note("AutoMoveToReadyPos", bat); }
  bool ControlModeAutoMoveUpdate(char bat, char, float) override
  {
    Note("AutoMoveUpdate", bat);
    return true;
  }
  void ControlModeAutoMoveStart() override { Note("AutoMoveStart"); }
  void ControlModeAutoMoveResetAll() override { Note("AutoMoveResetAll"); }

  void ComputerTick() override { Note("ComputerTick"); }
  void ComputerMoveBat(char bat) override { Note("ComputerMoveBat", bat); }
  char ComputerServeTick(char bat) override
  {
    Note("ComputerServeTick", bat);
    return computerServeResult;
  }
  void ComputerRallyTick(char bat) override { Note("ComputerRallyTick", bat); }
  void ComputerTakeShot(char bat, float) override { Note("ComputerTakeShot", bat); }

  bool IsPaused() override { return paused; }
  bool IsInputLocked() override { return inputLocked; }
  bool IsHoldingInput() override { return holdingInput; }
  bool IsCameraAdjustMode() override { return cameraAdjust; }
  void CameraAdjust(float, float) override { Note("CameraAdjust"); }
  bool IsSplitScreen() override { return splitScreen; }
  void GetCameraView(int, EngVector* eye, EngVector* target) override
  {
    *eye = cameraEye;
    *target = {0.0f, 0.0f, 0.0f};
  }
  void EndDemo() override { Note("EndDemo"); }
  void PlayGameWonSequence(char winner) override { gamesWon.push_back(winner); }
  void StartInstantReplay() override { Note("StartInstantReplay"); }

  int NetworkStartServer() override { return networkStartServer; }
  bool IsNetworkHost() override { return networkHost; }
  void SendPointOver(const GameVariables&, char, char winner) override { pointsSent.push_back(winner); }
  void SetNetworkPlayState(int state) override { playState = state; }
  void SetNetworkGameWinner(int winner) override { networkWinner = winner; }
  void LeagueGameOver(int person, int, int) override { Note("LeagueGameOver", person); }
  void BlocksPointOver() override { Note("BlocksPointOver"); }
};

// A match (state 2) at 60 ticks a second with two human players, player 0 serving from its ready place.
struct PlayFixture : testing::Test
{
  MatchContext game;
  FakeServices services;
  Play play{&game};

  PlayFixture()
  {
    game.play = &play;
    MatchServicesInstall(&game, &services);
    game.gameState = GAME_STATE_MATCH;
    game.info.ready = 1;
    game.objects[OBJECT_BAT_0].kind = 0;
    game.objects[OBJECT_BAT_1].kind = 1;
    EngMainTime = 0.0;
    EngMainFrameTime = 1.0f / 60.0f;
    play.SetBatHeightSteps();
    EngMiscSeedRand(7);
  }
  ~PlayFixture() override { EngMainTime = 0.0; }

  GameVariables& Vars() { return game.vars; }
  Object& Bat(int p) { return game.objects[p]; }
  Object& Ball() { return *game.Ball(); }
  const BallPathHeader& Header() const { return play.path->header; }
  Object Start() const { return Header().start; }

  // Plays ticks of the match step until done() or the limit; returns the ticks played.
  template <typename Done>
  int Run(int limit, Done done)
  {
    int n = 0;
    while (n < limit && !done())
    {
      GameMatchStep(&game);
      ++n;
    }
    return n;
  }
};
