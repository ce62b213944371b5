// MatchContext.h - what the match-play code needs of the running game: the time base, the game state
// and type, the seventeen objects and the match records, and its links to the rest of the game.
//
// The game owns one MatchContext and hands it to its parts (`Play` keeps it as its owner). Everything
// here is plain data that the physics reads and writes directly; nothing here touches a platform.
// The services (MatchServices.h) are how the match asks and tells the rest of the game, role by role;
// each role has defaults, so the physics also runs alone (tests, off-screen look-ahead).
#pragma once

#include "GameVariables.h"
#include "MatchRecords.h"
#include "MatchStateRecord.h"
#include "Object.h"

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

// The roles of the rest of the game a match is served by (MatchServices.h); every one is set.
class MatchOptions;
class MatchComputer;
class MatchTimeAndInput;
class MatchScene;
class MatchPresentation;
class MatchReplay;
class MatchNetwork;
class MatchCompetitions;
struct MatchServices
{
  MatchOptions* options = nullptr;
  MatchComputer* computer = nullptr;
  MatchTimeAndInput* input = nullptr;
  MatchScene* scene = nullptr;
  MatchPresentation* presentation = nullptr;
  MatchReplay* replay = nullptr;
  MatchNetwork* network = nullptr;
  MatchCompetitions* competitions = nullptr;
};
// Every role at its defaults: a match without the rest of the game.
MatchServices MatchServicesDefaults();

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
  MatchServices services = MatchServicesDefaults();  // the rest of the game (MatchServices.h)
  // By number of games already played in the match: the player who served first in that game, -1
  // unset. Kept with the game, not with a saved match, so the serve alternates after a resume too.
  EngInt8 firstServers[MATCH_MAX_GAMES] = {-1};
  char holdTickRate = 0;                 // the tick rate is not re-measured while set (serve to rally end)

  Object* Ball() { return &objects[OBJECT_BALL]; }

  // Copies the game variables, the computer's state, the shot state, the match-in-progress flag and
  // objects 0 to 3 into out, and lets Play store the ball path. BAPA for a null out.
  void SaveMatchState(SavedMatchState* out) const;
  // The reverse: records first, then Play rebuilds the path by simulating it again, then objects 0 to 3.
  void RestoreMatchState(const SavedMatchState& saved);
};
