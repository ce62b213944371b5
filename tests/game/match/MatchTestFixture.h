// MatchTestFixture.h - a match context with its Play, and fakes of the roles that record what the physics
// told the rest of the game.
//
// Fields of the packed records (path header, game variables) are compared as `+h.field`: gtest binds
// its arguments by reference, and a reference to an unaligned field is undefined.
#pragma once

#include "MatchServices.h"
#include "Play.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

// What the ball path told the replay, the network match, the trail and the sound bank.
struct RecordingReplay : MatchReplay
{
  int replayShots = 0;
  Object* replayBall = nullptr;
  float replayFactor = 1.0f;
  void ReplayNewPathShot(const Object&, char, char) override { ++replayShots; }
  Object* ReplayBall() override { return replayBall; }
  float ReplaySpeedFactor() override { return replayFactor; }
};

struct RecordingNetwork : MatchNetwork
{
  int sent = 0;
  BallPathHeader lastSent{};
  float roundTripMs = 0.0f;
  float playbackRate = 1.0f;
  int rateSets = 0;
  void SendCondensedBallPath(const BallPathHeader& header) override
  {
    ++sent;
    lastSent = header;
  }
  float NetworkRoundTripMs() override { return roundTripMs; }
  float GetNetPlaybackRate() override { return playbackRate; }
  void SetNetPlaybackRate(float rate) override
  {
    playbackRate = rate;
    ++rateSets;
  }
};

struct RecordingTrail : MatchScene
{
  int trailResets = 0;
  void ResetTrail() override { ++trailResets; }
};

struct RecordingSounds : MatchPresentation
{
  std::vector<int> sounds;
  void PlaySound(int slot, const EngVector&) override { sounds.push_back(slot); }
};

inline Object MakeBall(EngVector position, EngVector velocity, EngVector spin = {})
{
  Object ball;
  ball.position = position;
  ball.velocity = velocity;
  ball.spin = spin;
  return ball;
}

// A game in a match (state 2) at 60 ticks a second, speed 1, with its Play and recording roles.
struct MatchFixture : testing::Test
{
  MatchContext game;
  RecordingReplay replay;
  RecordingNetwork network;
  RecordingTrail trail;
  RecordingSounds sounds;
  Play play{&game};

  MatchFixture()
  {
    game.play = &play;
    MatchServicesInstall(&game, {.scene = &trail, .presentation = &sounds, .replay = &replay, .network = &network});
    game.gameState = GAME_STATE_MATCH;
  }

  const BallPathHeader& Header() const { return play.path->header; }
  const Object& Frame(int i) const { return play.path->frames[i]; }

  void Shoot(const Object& start, char kind, char hitter) { play.BallPathSet(&start, kind, hitter); }

  // Frames 0..last of two paths hold the same bits.
  static bool SameFrames(const BallPath* a, const BallPath* b, int last)
  {
    return std::memcmp(a->frames, b->frames, sizeof(Object) * size_t(last + 1)) == 0;
  }
};
