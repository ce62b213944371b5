// MatchContext.h - what the match-play code needs of the running game: the time base, the game state
// and type, the seventeen objects and the match records, and its links to the rest of the game.
//
// The game owns one MatchContext and hands it to its parts (`Play` keeps it as its owner). Everything
// here is plain data that the physics reads and writes directly; nothing here touches a platform.
// The links (MatchLinks) are how the physics tells the replay recorder, the network match, the trail,
// the sound bank and the rules what happened; each is optional, so the physics also runs alone (tests,
// off-screen look-ahead).
#pragma once

#include "GameVariables.h"
#include "MatchRecords.h"
#include "MatchStateRecord.h"
#include "Object.h"

class MatchServices;
class Play;
struct BallPathHeader;
struct SavedMatchState;

// Game states.
enum
{
  GAME_STATE_NONE = 0,
  GAME_STATE_LOGO = 1,
  GAME_STATE_MATCH = 2,
  GAME_STATE_NETWORK_MATCH = 3,
  GAME_STATE_REPLAY = 4,
  GAME_STATE_LAST_SHOT_REPLAY = 5,
  GAME_STATE_INTRO = 6,
  GAME_STATE_IDLE_DEMO = 7,
  GAME_STATE_BLOCKS = 8,
  GAME_STATE_PRACTICE = 9,
  GAME_STATE_TUTORIAL = 10,
};

// Games of a match whose first server is remembered.
constexpr int MATCH_MAX_GAMES = 50;

// Game types.
enum
{
  GAME_TYPE_SINGLE = 0,
  GAME_TYPE_NETWORK = 1,
  GAME_TYPE_TWO_PLAYERS = 2,
  GAME_TYPE_LEAGUE = 3,
  GAME_TYPE_TOURNAMENT = 4,
  GAME_TYPE_DISKS = 5,
  GAME_TYPE_BLOCKS = 6,
  GAME_TYPE_DEMO = 7,
  GAME_TYPE_REPLAY_FILE = 8,
  GAME_TYPE_REPLAY_LAST_MATCH = 9,
  GAME_TYPE_REPLAY_TOURNAMENT = 10,
  GAME_TYPE_REPLAY_LEAGUE = 11,
};

// The rest of the game as the ball physics sees it. The defaults do nothing.
class MatchLinks
{
public:
  virtual ~MatchLinks() = default;

  // Replay recorder: a new shot starts (told in game states 2 and 3, never while simulating).
  virtual void ReplayNewPathShot(const Object& start, char kind, char hitter) {}
  // Replay: the ball object shown in game states 4 and 5; null means the game's ball.
  virtual Object* ReplayBall() { return nullptr; }
  // Replay: how much of the free flight after a room hit is kept at the current replay speed (1: all).
  virtual float ReplaySpeedFactor() { return 1.0f; }

  // Network match: the header of a path the local player struck, for the opponent.
  virtual void SendCondensedBallPath(const BallPathHeader& header) {}
  // Network match: the measured round-trip time in milliseconds; 0 when unknown.
  virtual float NetworkRoundTripMs() { return 0.0f; }
  // Network match: the factor that slows the playback of the local player's own shot (1: none).
  virtual float GetNetPlaybackRate() { return 1.0f; }
  virtual void SetNetPlaybackRate(float rate) {}

  // The ball trail starts again with a new path.
  virtual void ResetTrail() {}
  // A sound bank slot at a place in the scene.
  virtual void PlaySound(int slot, const EngVector& at) {}

  // Rules: playback reached the frames [fromFrame, toFrame) of the current path.
  virtual void BallPathUpdateGameFlow(int fromFrame, int toFrame) {}
  // Rules: the current path has been played to its end.
  virtual void PointOver() {}
};

struct MatchContext
{
  // ---- Time base ----
  float tickRate = 60.0f;            // ticks a second
  float tickTime = 1.0f / 60.0f;     // seconds a tick
  float scaledTickDt = 1.0f / 60.0f; // tick time x game speed
  float gameSpeed = 1.0f;

  int gameState = GAME_STATE_NONE;   // GAME_STATE_*
  int gameType = GAME_TYPE_SINGLE;   // GAME_TYPE_*
  char simulating = 0;               // a match is played off screen: no replay recording, no sound
  int room = 0;                      // the room option: index of ROOM_COLLISION_TABLE
  int logId = 0;                     // the game's identity in the log

  Object objects[NUM_OBJECTS];
  GameVariables vars;
  ShotState shot;
  MatchInfo info;
  PhysicsSettings physics;
  float serveHoverAngle = 0.0f;      // radians, the ball circling in front of a server's bat

  MatchStateRecord* computer = nullptr;  // the computer opponent's state; saved with a match when set
  Play* play = nullptr;                  // ball path, collisions, serve, rules
  MatchLinks* links = nullptr;           // null: nothing is told
  MatchServices* services = nullptr;     // the rest of the game for bat control, rules and match step
                                         // (MatchServices.h); null: defaults
  // By number of games already played in the match: the player who served first in that game, -1
  // unset. Kept with the game, not with a saved match, so the serve alternates after a resume too.
  EngInt8 firstServers[MATCH_MAX_GAMES] = {-1};
  char holdTickRate = 0;                 // the tick rate is not re-measured while set (serve to rally end)

  Object* Ball() { return &objects[OBJECT_BALL]; }
  // The links, or ones that do nothing.
  MatchLinks* Links() const;

  // Copies the game variables, the computer's state, the shot state, the match-in-progress flag and
  // objects 0 to 3 into out, and lets Play store the ball path. BAPA for a null out.
  void SaveMatchState(SavedMatchState* out) const;
  // The reverse: records first, then Play rebuilds the path by simulating it again, then objects 0 to 3.
  void RestoreMatchState(const SavedMatchState& saved);
};
