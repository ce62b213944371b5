// ReplayTest.cpp - a match between two computer persons recorded, saved, loaded and played back: the
// flights simulated again equal the recorded ones; the recorder's thinning and skipping; the kept match
// state; editing by points; names that could leave the replay folder.
#include "ComputerTestFixture.h"
#include "Replay.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace
{
// The replay role and the sound bank's events, answered by the replay under test.
struct ReplayServices : MatchReplay
{
  ReplayClass* replay = nullptr;
  void ReplayNewPathShot(const Object& start, char kind, char hitter) override
  {
    replay->NewPathShot(start, kind, hitter);
  }
  Object* ReplayBall() override { return replay->Ball(); }
  float ReplaySpeedFactor() override { return replay->SpeedFactor(); }
  void ReplayNoteHit(const EngVector& ball, const EngVector& bounce) override { replay->NoteLastShot(ball, bounce); }
  bool IsInstantReplayPlaying() override { return replay->IsLastShotPlaying(); }
};

struct ReplaySounds : MatchPresentation
{
  ReplayClass* replay = nullptr;
  void PlaySound(int slot, const EngVector&) override { replay->AddSoundEvent(slot); }
};

// What a recorded flight must come out as again.
struct Flight
{
  BallPathHeader header;
  std::vector<EngVector> positions;
};

Flight TakeFlight(const BallPath* path)
{
  Flight f;
  f.header = path->header;
  for (int i = 0; i < path->header.frameCount; ++i)
    f.positions.push_back(path->frames[i].position);
  return f;
}

void ExpectSameFlight(const Flight& a, const Flight& b, int shot)
{
  const BallPathHeader &x = a.header, &y = b.header;
  EXPECT_EQ(+x.frameCount, +y.frameCount) << "shot " << shot;
  EXPECT_EQ(+x.endFrame, +y.endFrame) << "shot " << shot;
  EXPECT_EQ(+x.endReason, +y.endReason) << "shot " << shot;
  EXPECT_EQ(0, std::memcmp(x.bounceFrame, y.bounceFrame, sizeof x.bounceFrame)) << "shot " << shot;
  EXPECT_EQ(+x.netFrame, +y.netFrame) << "shot " << shot;
  EXPECT_EQ(+x.missFrame, +y.missFrame) << "shot " << shot;
  EXPECT_EQ(+x.serveBounceFrame, +y.serveBounceFrame) << "shot " << shot;
  ASSERT_EQ(a.positions.size(), b.positions.size());
  EXPECT_EQ(0, std::memcmp(a.positions.data(), b.positions.data(), a.positions.size() * sizeof(EngVector)))
    << "shot " << shot;
}

struct ReplayFixture : ComputerMatchFixture
{
  ReplayServices replayServices;
  ReplaySounds replaySounds;
  ReplayClass replay{&game};

  ReplayFixture()
  {
    replayServices.replay = &replay;
    replaySounds.replay = &replay;
    MatchServicesInstall(&game, {.presentation = &replaySounds, .replay = &replayServices});
    PrefFolderSetFolderName("ReplayTests");
  }

  // Records a match of persons 4 and 12 for `points` points; the flights as they were struck, by shot.
  std::map<int, Flight> Record(int points)
  {
    StartMatch(4, 12);
    replay.InitForNewMatch();
    std::map<int, Flight> flights;
    int count = 0, played = 0;
    for (int tick = 0; tick < points * 5000 && played < points; ++tick)
    {
      const int before = Vars().points[0] + Vars().points[1];
      GameMatchStep(&game);
      replay.AddCurrentFrame(0);
      if (replay.Count() > count && replay.Contents().shots.back().IsPath())
        flights[replay.Count() - 1] = TakeFlight(play.path);
      count = replay.Count();
      played += Vars().points[0] + Vars().points[1] != before;
    }
    EXPECT_EQ(played, points);
    for (int b = 0; b < 2; ++b)
      replay.Contents().texture[b] = {'T', 'G', 'A', EngUInt8(b)};
    return flights;
  }
};

TEST_F(ReplayFixture, RecordedMatchSavedLoadedAndPlayedGivesTheSameFlightsAndTheSameFile)
{
  const std::map<int, Flight> flights = Record(3);
  ASSERT_GT(flights.size(), 3u);
  char name[REPLAY_NAME_SIZE];
  services.GetPersonName(12, name, sizeof name);
  EXPECT_EQ(ReplayInfoName(replay.Contents().info, 1), name);
  EXPECT_EQ(replay.Contents().info.batOwner[0], 4);

  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("match one", &path, 0));
  EngFileDeleteIfExists(path.c_str(), 0);
  std::string error;
  ASSERT_TRUE(replay.Save("match one", &error, 0)) << error;
  EXPECT_FALSE(replay.Save("match one", &error, 0));
  EXPECT_EQ(error, "File Already Exists");
  const std::string written = TestReadFile(path);

  ReplayClass loaded{&game};
  bool old = true;
  ASSERT_TRUE(loaded.Load("match one", &old, &error, nullptr)) << error;
  EXPECT_FALSE(old);
  ASSERT_EQ(loaded.Count(), replay.Count());
  ASSERT_TRUE(loaded.Save("match one", &error, 1)) << error;
  EXPECT_EQ(TestReadFile(path), written) << "a loaded replay saved again is the same file";

  // Every shot struck in the match simulated again from the file.
  replayServices.replay = &loaded;
  replaySounds.replay = &loaded;
  game.gameState = GAME_STATE_REPLAY;
  ASSERT_TRUE(loaded.Start(0));
  for (const auto& [index, flight] : flights)
  {
    loaded.SeekToIndex(index);
    ASSERT_EQ(loaded.CurrentIndex(), index);
    ExpectSameFlight(flight, TakeFlight(play.path), index);
  }

  // Played through from the start, the replay ends by itself and moves the replay ball.
  loaded.SeekToIndex(0);
  int ticks = 0;
  bool moved = false;
  const EngVector ball0 = loaded.Ball()->position;
  while (loaded.PlayTick() && ticks < 100000)
  {
    ++ticks;
    moved |= std::memcmp(&ball0, &loaded.Ball()->position, sizeof ball0) != 0;
  }
  EXPECT_LT(ticks, 100000);
  EXPECT_TRUE(moved);
  EXPECT_EQ(loaded.CurrentIndex(), loaded.Count() - 1);
}

TEST_F(ReplayFixture, WatchingFromAMatchGivesTheMatchBackAsItWas)
{
  Record(1);
  for (int i = 0; i < 40; ++i)
    GameMatchStep(&game);
  const GameVariables vars = game.vars;
  const Object ball = game.objects[OBJECT_BALL];
  const int bpi = play.bpi, shots = replay.Count();
  game.gameState = GAME_STATE_REPLAY;
  ASSERT_TRUE(replay.Start(0));
  for (int i = 0; i < 200 && replay.PlayTick(); ++i)
  {
  }
  game.gameState = GAME_STATE_MATCH;
  replay.Stop();
  EXPECT_EQ(0, std::memcmp(&vars, &game.vars, sizeof vars));
  EXPECT_EQ(0, std::memcmp(&ball.position, &game.objects[OBJECT_BALL].position, sizeof(EngVector)));
  EXPECT_EQ(play.bpi, bpi);
  EXPECT_EQ(replay.Count(), shots) << "rebuilding the match's path records nothing";
  TestClearLog();
  replay.RestoreState();
  EXPECT_TRUE(TestLogContains("State not saved"));
}

TEST_F(ReplayFixture, TheInstantReplayPlaysInSlowMotionEndsByItselfAndGivesTheMatchBack)
{
  Record(2);
  const GameVariables vars = game.vars;
  const int shots = replay.Count();
  // Seen from a serve, the last hit noted.
  replay.LastShotBegin();
  ASSERT_TRUE(replay.IsLastShotPlaying());
  EXPECT_EQ(game.gameState, GAME_STATE_LAST_SHOT_REPLAY);
  EXPECT_EQ(replay.GetSpeedIndex(), REPLAY_SPEED_INSTANT);
  EXPECT_FLOAT_EQ(replay.SpeedFactor(), 0.45f) << "slow motion at the default game speed (option 7)";
  int ticks = 0;
  while (replay.IsLastShotPlaying() && ticks < 20000)
  {
    replay.LastShotTick();
    ++ticks;
  }
  EXPECT_FALSE(replay.IsLastShotPlaying());
  EXPECT_LT(ticks, 20000);
  EXPECT_EQ(game.gameState, GAME_STATE_MATCH);
  EXPECT_EQ(replay.GetSpeedIndex(), REPLAY_SPEED_NORMAL);
  EXPECT_EQ(0, std::memcmp(&vars, &game.vars, sizeof vars));
  EXPECT_EQ(replay.Count(), shots);
  TestClearLog();
  replay.LastShotTick();
  EXPECT_TRUE(TestLogContains("Not setup"));

  // A shot button held ends it at the next tick, except in a network match, where it plays on.
  game.shot.pressed[0] = game.shot.pressed[1] = 0;
  for (int type : {GAME_TYPE_NETWORK, GAME_TYPE_SINGLE})
  {
    SCOPED_TRACE(type);
    game.gameType = type;
    replay.LastShotBegin();
    ASSERT_TRUE(replay.IsLastShotPlaying());
    replay.LastShotTick();
    ASSERT_TRUE(replay.IsLastShotPlaying());
    game.shot.pressed[1] = 2;
    replay.LastShotTick();
    EXPECT_EQ(replay.IsLastShotPlaying(), type == GAME_TYPE_NETWORK);
    game.shot.pressed[1] = 0;
    replay.LastShotEndIfPlaying();
  }
  EXPECT_EQ(game.gameState, GAME_STATE_MATCH);
}

TEST_F(ReplayFixture, UnchangedTicksAreSkippedAndAFullShotIsThinnedToItsEvenSamples)
{
  StartMatch(4, 12);
  replay.InitForNewMatch();
  game.vars.pathTick = -1;
  // Bats that do not move: a free segment keeps its first sample only.
  for (int i = 0; i < 5; ++i)
    replay.AddCurrentFrame(0);
  ASSERT_EQ(replay.Count(), 1);
  EXPECT_TRUE(replay.Contents().shots[0].IsFree());
  EXPECT_EQ(replay.Contents().shots[0].samples.size(), 1u);

  // A moving bat: 1000 samples, then the 1001st halves them (times 0, 2, 4 ... stay) and is appended.
  for (int i = 0; i < REPLAY_MAX_SAMPLES; ++i)
  {
    game.objects[OBJECT_BAT_0].position.x = 0.001f * float(i + 1);
    replay.AddCurrentFrame(0);
  }
  const ReplayShot& shot = replay.Contents().shots[0];
  ASSERT_EQ(shot.samples.size(), size_t(REPLAY_MAX_SAMPLES / 2 + 1));
  EXPECT_EQ(shot.samples[1].bat0[0], 0.002f);
  EXPECT_EQ(shot.samples.back().bat0[0], 0.001f * float(REPLAY_MAX_SAMPLES));
  EXPECT_EQ(shot.header.numSamples, int(shot.samples.size()));

  // The frames of a won game's closing scene make a serve-wait segment of their own, timed by its
  // ticks like a free one; it plays back with the ball hidden.
  for (int i = 0; i < 3; ++i)
  {
    game.objects[OBJECT_BAT_1].position.z = 0.01f * float(i + 1);
    replay.AddCurrentFrame(1);
  }
  ASSERT_EQ(replay.Count(), 2);
  const ReplayShot& wait = replay.Contents().shots[1];
  EXPECT_TRUE(wait.IsServeWait());
  ASSERT_EQ(wait.samples.size(), 3u);
  EXPECT_EQ(wait.samples[0].time, 0);
  EXPECT_GT(wait.samples[2].time, wait.samples[1].time);
  // Back to free play: a new free segment follows.
  replay.AddCurrentFrame(0);
  ASSERT_EQ(replay.Count(), 3);
  EXPECT_TRUE(replay.Contents().shots[2].IsFree());
}

TEST_F(ReplayFixture, EditingRemovesWholePointsAndKeepsOne)
{
  // Four points of two shots each.
  ReplayContents& c = replay.Contents();
  for (int p = 0; p < 4; ++p)
    for (int s = 0; s < 2; ++s)
    {
      c.shots.emplace_back();
      c.shots.back().header.points[0] = EngUInt8(p);
      c.shots.back().header.hitter = REPLAY_FREE;
    }
  game.gameState = GAME_STATE_REPLAY;
  replay.SeekToIndex(4);  // the third point
  EXPECT_EQ(replay.PointTotal(0), 2);
  ASSERT_TRUE(replay.EditPoint(-1));
  EXPECT_EQ(replay.Count(), 4);
  EXPECT_EQ(replay.PointTotal(-1), 2);
  EXPECT_FALSE(replay.EditPoint(-1)) << "no point before the first";
  ASSERT_TRUE(replay.EditPoint(1));
  EXPECT_EQ(replay.Count(), 2);
  EXPECT_FALSE(replay.EditPoint(0)) << "the last point stays";
}

TEST(ReplayNames, NamesThatCouldLeaveTheFolderAreRefused)
{
  PrefFolderSetFolderName("ReplayTests");
  std::string path;
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "/etc/passwd", "c:x"})
    EXPECT_FALSE(ReplayClass::PathForName(bad, &path, 0)) << bad;
  EXPECT_FALSE(ReplayClass::PathForName(std::string(200, 'a').c_str(), &path, 0));
  ASSERT_TRUE(ReplayClass::PathForName("Final 3-2", &path, 0));
  EXPECT_NE(path.find("/Replays/Final 3-2.rep"), std::string::npos);

  MatchContext game;
  ReplayClass replay{&game};
  replay.Contents().shots.resize(2);
  std::string error;
  EXPECT_FALSE(replay.Save("../escape", &error, 1));
  EXPECT_FALSE(replay.Save("", &error, 1));
  EXPECT_EQ(error, "Empty Filename");
  replay.Contents().shots.resize(1);
  EXPECT_FALSE(replay.Save("one", &error, 1));
  EXPECT_EQ(error, "Empty Replay");
}
// The viewer's load of a damaged file (here cut short) empties what it held and logs the refusal; a
// missing file is reported as such.
TEST(ReplayLoad, ADamagedFileOnDiskEmptiesTheReplayAndIsLogged)
{
  PrefFolderSetFolderName("ReplayTests");
  std::vector<EngUInt8> bytes = ReplayFileBytes(ReplayContents{});
  bytes.resize(bytes.size() / 2);
  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("damaged", &path, 1));
  TestWriteFile(path, std::string(bytes.begin(), bytes.end()));
  MatchContext game;
  ReplayClass replay{&game};
  replay.Contents().shots.resize(3);
  TestClearLog();
  std::string error;
  EXPECT_FALSE(replay.Load("damaged", nullptr, &error, nullptr));
  EXPECT_EQ(replay.Count(), 0);
  EXPECT_TRUE(TestLogContains("refused"));
  EXPECT_FALSE(replay.Load("missing", nullptr, &error, nullptr));
  EXPECT_EQ(error, "Could Not Open Replay File");
  std::remove(path.c_str());  // the replay viewer of later tests lists this folder
}
}  // namespace
