// Replay.h - ReplayClass: every match recorded shot by shot as it is played, played back by simulating
// each shot's ball path again, saved to and loaded from .rep files, and the instant replay of the last
// shot.
//
// A ball path is a pure function of its start state (Play.h), so a shot keeps only that start state and
// the bats' motion, sampled once a tick and indexed by path frame; between shots "free" segments keep
// the ball and bats moving freely and "serve-wait" segments the wait before a serve. Playback re-runs
// Play::BallPathSet on each shot, moving the seventeen replay objects (bats, ball) that the scene draws
// in game states 4 and 5, and the re-simulated flights equal the recorded ones bit for bit.
//
// The shots are kept in order in a vector (the playback position is an index), so seeking is direct.
//
// Sections: recording (states 2 and 3), playback (state 4), the match state kept while a replay is
// watched from a match, editing, the .rep file (ReplayFile.h), the instant replay (state 5).
// What lies beyond the match (the time base, the score box, the bats' designs and textures, the camera,
// the trail) it reaches through its context's MatchServices. Main thread only.
#pragma once

#include "BallPath.h"
#include "MatchContext.h"
#include "ReplayFile.h"

#include <string>

// Replay speeds: snail, slow, normal, fast, zippy, and the instant replay's slow motion.
constexpr int REPLAY_NUM_SPEEDS = 6;
constexpr int REPLAY_SPEED_INSTANT = 5;
constexpr int REPLAY_SPEED_NORMAL = 2;
constexpr int REPLAY_MAX_USER_SPEED = 4;
// The folder of the user-data folder that holds the .rep files.
constexpr const char* REPLAY_FOLDER = "Replays";
// Longest name a player may give a replay (without ".rep").
constexpr int REPLAY_MAX_FILE_NAME = 199;

// A player's bat as a recorded replay keeps it (MatchServices::ReplayBatOf).
struct ReplayBat
{
  bool haveDesign = false;
  EngUInt8 design[REPLAY_BAT_DESIGN_SIZE]{};
  std::string textureFile;  // the texture whose bytes a saved replay takes
  int model = 0;            // the loaded bat model, surface and angle (radians) of a human player
  int surface = 0;
  float angle = 0.0f;
};

class ReplayClass
{
public:
  // A replay on a match context; null serves only reading a file's info.
  explicit ReplayClass(MatchContext* match);
  ReplayClass(const ReplayClass&) = delete;
  ReplayClass& operator=(const ReplayClass&) = delete;

  // ---- Recording ---------------------------------------------------------------------------------
  // Frees the shots and describes the new match in the info (game type, bat owners, names, scene,
  // bats); nothing is noted for the instant replay.
  void InitForNewMatch();
  // The table design, room and game speed into the info.
  void UpdateInfoScene();
  // Closes the current shot (its length) and appends a path shot with this start state.
  void NewPathShot(const Object& start, char kind, char hitter);
  // One bat sample of this tick (states 2 and 3; serveWait: the wait before a serve).
  void AddCurrentFrame(char serveWait);
  // A sound of slots 0..19 at the current path frame.
  void AddSoundEvent(int slot);
  // The shot just struck (ball position, its first bounce) for the instant replay.
  void NoteLastShot(const EngVector& ball, const EngVector& bounce);
  void Clear();
  // At least one complete shot before the current one.
  bool IsReplayAvailable() const { return Count() > 1; }

  // ---- Playback ----------------------------------------------------------------------------------
  // anchor 0: a loaded replay; 1 or 2: the instant replay from that noted shot. Keeps the match state.
  // False when the replay cannot be shown ("User in slot 2 only").
  bool Start(char anchor);
  // Ends playback and gives the match state back.
  void Stop();
  // One tick of playback; false at the end.
  bool PlayTick();
  void PlayStartShot();
  bool AdvanceShot();
  void NextShot();
  void PreviousShot();
  void GoToLastShot();
  // The playback index becomes index (clamped to the shots), its shot is started when it changed.
  void SeekToIndex(int index);
  // Plays the current shot silently up to 60 % of its length.
  void SkipIntoShot();
  // Game speed = the replay's game speed x the factor of the replay speed.
  void ApplySpeed();
  void SetSpeedIndex(int index);
  int GetSpeedIndex() const { return speedIndex; }
  void SetPaused(char on) { paused = on ? 1 : 0; }
  char IsPaused() const { return paused; }
  // The factor of the current replay speed.
  float SpeedFactor() const;

  // ---- The match state kept while watching ---------------------------------------------------------
  void SaveState();
  void RestoreState();
  void RestoreStateIfSaved();
  bool IsStateSaved() const { return stateSaved; }

  // ---- Editing a loaded replay -------------------------------------------------------------------
  // The points total (both players' points) of the current shot, -1 without one; which: 0 current,
  // -1 the first shot's, 1 the last shot's.
  int PointTotal(int which) const;
  // Removes shots by point (a run of shots with the same points total): 1 every shot after the current
  // point, 0 the current point, -1 the points before it. False when nothing could be removed.
  bool EditPoint(int which);

  // ---- The .rep file -----------------------------------------------------------------------------
  // Writes the replay in memory to Replays/<name>.rep (atomically). error gets the reason on failure.
  bool Save(const char* name, std::string* error, char overwrite);
  // Loads Replays/<name>.rep. With info only the version and info are read into *info (and the replay
  // in memory is emptied). oldVersion and info may be null.
  bool Load(const char* name, bool* oldVersion, std::string* error, ReplayInfo* info);
  // The same on a whole path (a file already chosen).
  bool LoadFile(const char* path, bool* oldVersion, std::string* error, ReplayInfo* info);
  // The texture file whose bytes a recorded replay keeps for a bat (set by whoever loads the bats).
  void SetBatTextureFile(int bat, const char* path);
  const std::string& BatTextureFile(int bat) const { return batTextureFile[bat & 1]; }
  // The full path of Replays/<name>.rep in out; false (and nothing made) for a name that could leave
  // the folder or is too long.
  static bool PathForName(const char* name, std::string* out, char create);

  // ---- Instant replay ----------------------------------------------------------------------------
  void LastShotBegin();
  void LastShotTick();
  void LastShotEnd();
  void LastShotEndIfPlaying();
  bool IsLastShotPlaying() const { return lastShotPlaying; }
  void HoldGameForReplay();

  // ---- Access ------------------------------------------------------------------------------------
  int Count() const { return int(data.shots.size()); }
  // Ticks recorded into the tail segment after its first (a free or serve-wait segment grows by one a tick).
  int TailSegmentTicks() const { return recordTicks; }
  int CurrentIndex() const { return current; }
  const ReplayShot* CurrentShot() const { return Valid(current) ? &data.shots[size_t(current)] : nullptr; }
  ReplayContents& Contents() { return data; }
  const ReplayContents& Contents() const { return data; }
  Object* Objects() { return objects; }
  Object* Ball() { return &objects[OBJECT_BALL]; }

private:
  struct SavedState
  {
    int gameType = 0;
    Object objects[NUM_OBJECTS];
    GameVariables vars{};
    ShotState shot{};
    MatchInfo info{};
    BallPathStorage path{};
    char pathActive = 0;
    int pathHitter = -1;
    int bpi = 0, bpni = 0;
    float tickRate = 0, tickTime = 0, scaledTickDt = 0, gameSpeed = 0;
    char hold = 0;
    // The scene a loaded replay replaced with its own (sceneTaken set): given back when playback stops.
    bool sceneTaken = false;
    int tableDesign = 0, room = 0;
  };

  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ReplayShot* Tail() { return data.shots.empty() ? nullptr : &data.shots.back(); }
  ReplayShot* Current() { return Valid(current) ? &data.shots[size_t(current)] : nullptr; }
  // ticks x 500 x tick time x game speed, truncated: a segment's time in path frames.
  int SegmentTime(int ticks) const;
  ReplayShot* AppendShot(EngUInt8 hitter);
  void MakeSample(const ReplayShot& shot, ReplaySample* out) const;
  void ApplySample(const ReplayShot& shot, const ReplaySample& sample);
  // Samples (and, with sounds, one sound event) due by time.
  void AdvanceSamples(const ReplayShot& shot, int time, bool sounds);
  void SetHold(char hold);
  // The bats' designs, textures and (for human players) model, surface and angle from the players' bats.
  void TakeBats();

  MatchContext* match;
  ReplayContents data;
  std::string batTextureFile[2];

  // Recording.
  int recordTicks = 0;              // ticks of the tail segment
  ReplaySample lastSample{};
  bool haveLastSample = false;

  // Playback.
  Object objects[NUM_OBJECTS];
  int current = -1;
  int playTicks = 0;                // ticks played of the current segment
  int nextSample = 0;
  int nextSound = 0;
  char fromAnchor = 0;
  int shownPoints[2] = {-1, -1};   // the score the score box shows during playback
  int speedIndex = REPLAY_SPEED_NORMAL;
  char paused = 0;
  float instantFactor = 1.0f;

  // Instant replay anchors: [0] older, [1] newer.
  EngVector hitPosition[2]{};
  EngVector bouncePosition[2]{};
  int anchorIndex[2] = {-1, -1};
  bool lastShotNoted = false;
  bool lastShotPlaying = false;
  // The contents came from a file (not this match's recording): playback shows the file's own scene.
  bool fromFile = false;
  int keptState = 0;
  int keptSpeedIndex = REPLAY_SPEED_NORMAL;
  char keptPaused = 0;
  char keptHold = 0;
  int endCountdown = 0;

  bool stateSaved = false;
  SavedState saved;
};
