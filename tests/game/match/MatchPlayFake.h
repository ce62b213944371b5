// MatchPlayFake.h - a match with its Play and a fake for each role of the rest of the game: the players'
// options are fields, and every call that the rules, bat control and the match step make is recorded by
// name, in order.
#pragma once

#include "EngMain.h"
#include "EngRandom.h"
#include "MatchServices.h"
#include "MatchStep.h"
#include "Play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// What the fakes were told, by name, in order (shared by the roles that note calls).
struct CallLog
{
  std::vector<std::string> calls;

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
};

// The players' options as fields.
struct FakeOptions : MatchOptions
{
  int forceField[2] = {0, 0};
  int pointsPerGame = 11;
  bool advancedServes = false;
  float advancedServe[ADVANCED_SERVE_VALUES] = {};
  bool spinControls[2] = {false, false};
  int controlMode = 2;
  int surface = 0;
  int replayLevel = 0;
  std::string userNames[2] = {"Alice", "Bob"};

  int ForceField(char player) override { return forceField[int(player)]; }
  int PointsPerGame() override { return pointsPerGame; }
  bool AdvancedServesOn(char) override { return advancedServes; }
  void AdvancedServe(char, int, float out[ADVANCED_SERVE_VALUES]) override
  {
    std::copy(advancedServe, advancedServe + ADVANCED_SERVE_VALUES, out);
  }
  bool SpinControlsOn(char player) override { return spinControls[int(player)]; }
  int BatSurfaceType(char) override { return surface; }
  int InstantReplayLevel() override { return replayLevel; }
  int ControlMode(char) override { return controlMode; }
  void GetUserName(char player, char* out, int size) override
  {
    snprintf(out, size_t(size), "%s", userNames[int(player)].c_str());
  }
};

// The computer opponent and the control modes' automatic movement, noted.
struct FakeComputer : MatchComputer
{
  explicit FakeComputer(CallLog& log) : log(log) {}
  CallLog& log;
  bool userMoved = true;
  float shotAccuracy = 1.0f;
  char computerServeResult = 0;

  void GetPersonName(int person, char* out, int size) override { snprintf(out, size_t(size), "Computer %d", person); }
  bool ControlModeIsUserMoved(char) override { return userMoved; }
  void ControlModeAutoMoveToReadyPos(char bat) override { log.Note("AutoMoveToReadyPos", bat); }
  bool ControlModeAutoMoveUpdate(char bat, char, float) override
  {
    log.Note("AutoMoveUpdate", bat);
    return true;
  }
  void ControlModeAutoMoveStart() override { log.Note("AutoMoveStart"); }
  void ControlModeAutoMoveResetAll() override { log.Note("AutoMoveResetAll"); }
  void ComputerTick() override { log.Note("ComputerTick"); }
  void ComputerMoveBat(char bat) override { log.Note("ComputerMoveBat", bat); }
  char ComputerServeTick(char bat) override
  {
    log.Note("ComputerServeTick", bat);
    return computerServeResult;
  }
  void ComputerRallyTick(char bat) override { log.Note("ComputerRallyTick", bat); }
  void ComputerTakeShot(char bat, float) override { log.Note("ComputerTakeShot", bat); }
  float ShotAccuracy(const EngVector&, float, float, int) override { return shotAccuracy; }
};

// The game's input locks and the demo's end.
struct FakeLocks : MatchTimeAndInput
{
  explicit FakeLocks(CallLog& log) : log(log) {}
  CallLog& log;
  bool inputLocked = false, holdingInput = false;

  bool IsInputLocked() override { return inputLocked; }
  bool IsHoldingInput() override { return holdingInput; }
  void EndDemo() override { log.Note("EndDemo"); }
};

// The camera, the split screen and the game-won sequence.
struct FakeScene : MatchScene
{
  explicit FakeScene(CallLog& log) : log(log) {}
  CallLog& log;
  bool cameraAdjust = false, splitScreen = false;
  EngVector cameraEye{0.0f, -3.0f, 1.0f};
  std::vector<char> gamesWon;

  bool IsCameraAdjustMode() override { return cameraAdjust; }
  void CameraAdjust(float, float) override { log.Note("CameraAdjust"); }
  bool IsSplitScreen() override { return splitScreen; }
  void GetCameraView(int, EngVector* eye, EngVector* target) override
  {
    *eye = cameraEye;
    *target = {0.0f, 0.0f, 0.0f};
  }
  void PlayGameWonSequence(char winner) override { gamesWon.push_back(winner); }
};

// The sound bank's slots as played.
struct FakeSounds : MatchPresentation
{
  std::vector<int> played;
  void PlaySound(int slot, const EngVector&) override { played.push_back(slot); }
};

struct FakeReplay : MatchReplay
{
  explicit FakeReplay(CallLog& log) : log(log) {}
  CallLog& log;
  void StartInstantReplay() override { log.Note("StartInstantReplay"); }
};

// The network match's answers and what it was told.
struct FakeNetwork : MatchNetwork
{
  bool networkHost = true;
  int networkStartServer = 0;
  std::vector<char> pointsSent;  // winner byte of each SendPointOver
  int playState = 0;
  int networkWinner = -1;

  int NetworkStartServer() override { return networkStartServer; }
  bool IsNetworkHost() override { return networkHost; }
  void SendPointOver(const GameVariables&, char, char winner) override { pointsSent.push_back(winner); }
  void SetNetworkPlayState(int state) override { playState = state; }
  void SetNetworkGameWinner(int winner) override { networkWinner = winner; }
};

struct FakeCompetitions : MatchCompetitions
{
  explicit FakeCompetitions(CallLog& log) : log(log) {}
  CallLog& log;
  void LeagueGameOver(int person, int, int) override { log.Note("LeagueGameOver", person); }
  void BlocksPointOver() override { log.Note("BlocksPointOver"); }
};

// A match (state 2) at 60 ticks a second with two human players, player 0 serving from its ready place.
struct PlayFixture : testing::Test
{
  MatchContext game;
  CallLog log;
  FakeOptions options;
  FakeComputer computer{log};
  FakeLocks input{log};
  FakeScene scene{log};
  FakeSounds sounds;
  FakeReplay replay{log};
  FakeNetwork network;
  FakeCompetitions competitions{log};
  Play play{&game};

  PlayFixture()
  {
    game.play = &play;
    MatchServicesInstall(&game, {&options, &computer, &input, &scene, &sounds, &replay, &network, &competitions});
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
