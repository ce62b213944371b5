// Play.h - the match's play: the ball path (simulation, playback, saving), the ball's collisions with
// the table, net, Blocks wall and room, and (joined by their own files) bat hits, bat control and serve,
// and the rules.
//
// One Play per game, owned by it. The ball is never simulated tick by tick: a hit simulates its whole
// flight at once (BallPathSet) into the path buffer and each tick plays the frame that the time since
// the hit reaches (BallPathSetCurrentFrame). The frames and events are a pure function of the start
// state, kind, hitter, the Blocks game state and the spin keep setting: re-simulating gives the same
// bits (single-precision float code, no contraction, no fast maths).
#pragma once

#include "BallCollisions.h"
#include "BallPath.h"
#include "BatControl.h"
#include "MatchContext.h"

struct BallPathSim;

class Play
{
public:
  // Allocates the path buffer. game must outlive the Play; the Play becomes game->play unless the game
  // already has one.
  explicit Play(MatchContext* game);
  ~Play();
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  // ---- Ball path: storage (BallPath.cpp) ---------------------------------------------------------
  // Allocates the zero-filled buffer (freeing an old one) and resets the path state and saved storage.
  void BallPathInit();
  void BallPathFree();

  // ---- Ball path: simulation ---------------------------------------------------------------------
  // Simulates the flight from start (kind BALL_PATH_*, hitter 0 or 1) into the buffer with its events,
  // tells the replay recorder (game states 2, 3) and, for the local player's shot in a network match,
  // the opponent; playback starts at frame 0. The game's time base is left as it was.
  void BallPathSet(const Object* start, char kind, char hitter);
  // The same flight into the buffer with nothing told to anyone (no replay shot, no network message, no
  // trail reset): a stored path simulated again (a restored match, a demonstration flight).
  void BallPathResimulate(const Object* start, char kind, char hitter);
  // The frames now in the buffer came another way (a network peer's header, BallPathFromPeer.h): nothing
  // is owed of them and none of their frames is known to be a plain step.
  void BallPathFramesFromElsewhere() { ForgetPathNotes(false); }

  // ---- Ball path: playback -----------------------------------------------------------------------
  // bpi and bpni, the frames of this tick and the next, from the path tick counter and the scaled tick time.
  void BallPathCalcIndii();
  // Puts the ball on the current frame (or flies it freely after it met the room) and advances the
  // tick counter; with updateGameFlow the rules see the frames passed; at the end, the point is over.
  void BallPathSetCurrentFrame(char replaySpeed, char updateGameFlow);
  // Path inactive, path tick counter -1.
  void BallPathStop();
  bool IsBallPathActive() const { return pathActive == 1; }
  bool BallPathInUse() const { return pathActive > 0; }
  // False while the tick counter is 0 or more and bpni is below the frame count.
  bool HasBallPathEnded() const;
  // Sets the network playback rate from the time the shot takes to arrive and half the round trip.
  void BallPathCalcNetRate();

  // ---- Ball path: saving -------------------------------------------------------------------------
  // Keep the current path in the Play's own storage (refused while it holds one) / rebuild it from there
  // and free the storage ("No Ball Path Saved" unless quiet).
  void BallPathSave();
  void BallPathRestore(char quiet);
  // The same into and from a caller's storage (BAPA for null). Restoring simulates the path again
  // without side effects (BallPathResimulate).
  void BallPathSaveToStruct(BallPathStorage* storage) const;
  void BallPathRestoreFromStruct(const BallPathStorage* storage);

  // ---- Ball path: frames written when played -----------------------------------------------------
  // While on (a simulated game: nothing draws or records its frames), a path's last frames, the free
  // fall below the floor in which nothing more can happen, are written only when the playback reaches
  // them: the header is whole at once, and the frames the playback reads are the same bits. Turning it
  // off writes what is still owed.
  void BallPathWriteFallWhenPlayed(bool on);
  // The last frame e such that frames f + 1 .. e are written and each is the plain flight step of the
  // one before (BallFlightStepLanes; no test, collision or rolling on the way): f when there is none.
  int BallPathPlainStepsEnd(int f) const;

  // ---- Collisions (BallCollisions.cpp) -----------------------------------------------------------
  // Where the straight step from previous to current crossed the plane axis = plane (axis 0 x, 1 y, 2 z);
  // current itself when previous lies on the plane or the step runs parallel to it. out may be current.
  static void CrossingPoint(const EngVector* current, const EngVector* previous, int axis, float plane,
                            EngVector* out);
  // NET_RESULT_* of a net-plane crossing at (x, z).
  static char NetRegion(float x, float z);
  // TABLE_REGION_* of a table-plane crossing (the ball's x, y and z velocity).
  static char TableRegion(const Object* ball);
  // TABLE_REGION_* (0..2) of a Blocks-wall crossing (the ball's x and z).
  static char Table90Region(const Object* ball);
  // The net body takes 80 % of the y speed; the cord turns the ball by the depth of the contact.
  void CollideBallWithNet(Object* ball, char result);
  // Region 1 or 3: a bounce on z; 2: the edge band's deflection; 0: reported.
  void CollideBallWithTable(Object* ball, char region);
  // The Blocks wall: 1 a bounce on y; 2 its edge band.
  void CollideBallWithTable90(Object* ball, char region);
  // The edge band turns the ball by how far into the band it struck (0..99 %).
  void CollideBallWithTableEdge(Object* ball);
  // True when the ball met an end face of the table (its y speed reversed with the restitution).
  bool CollideBallWithTableEnd(Object* ball);
  // Reverse z (y) speed with the restitution, then the spin's effect on the bounce.
  void BounceBallZ(Object* ball);
  void BounceBallY(Object* ball);
  // A bounce turns side spin into x speed and top spin into y speed; the spin itself stays. The velocity
  // pointers may be null.
  static void ExchangeSpinOnBounce(float* spinX, float* spinY, float* spinZ, float* velocityX, float* velocityY);
  // The room's floor, ceiling and walls (the game's room). With testOnly nothing changes: true means the
  // place lies outside. Otherwise a hit halves the velocity, reverses the flipped components, may set the
  // path rolling and plays the ground sound.
  bool CollideBallWithRoom(EngVector* position, EngVector* velocity, EngVector* spin, char testOnly);
  // Room shapes: set the flags in hit; with testOnly only hit->hit.
  static void CollideBallWithOval(float radiusX, float radiusY, const EngVector* position,
                                  const EngVector* velocity, char testOnly, RoomHit* hit);
  static void CollideBallWithSlopedOval(const RoomCollisionInfo* room, const EngVector* position,
                                        const EngVector* velocity, char testOnly, RoomHit* hit);
  // The pillars change the velocity themselves (hit without flips).
  static void CollideBallWithPillars(const RoomCollisionInfo* room, const EngVector* position,
                                     EngVector* velocity, char testOnly, RoomHit* hit);
  static void CollideBallWithHall(const RoomCollisionInfo* room, const EngVector* position,
                                  const EngVector* velocity, char testOnly, RoomHit* hit);

  // ---- Bat hits (BatHits.cpp) --------------------------------------------------------------------
  // Each rally tick: whether the player's bat met the ball since the last tick (force field and rim
  // included), and the hit, touch or miss that follows.
  void BallBatCollision(char player);
  // A valid hit: the computer's return, or a human player's shot from the built-up input.
  void BatHitsBall(char player, float edgeAmount);
  // The new ball state of a human player's shot or serve (serve 1) from the shot and spin input; sets
  // its path, plays the hit sound and resets the input.
  void HitBall(char player, char serve, float edgeAmount);
  // A rim hit (edge 0..1) turns velocity by where on the rim the ball met the bat and takes 18 % (edge 0)
  // to 60 % (edge 1) of its forward speed.
  static void DeflectBallOffBatEdge(const Object* bat, const Object* ball, EngVector* velocity, float edge);
  // Each component x (1 - 0.6 x edge).
  static void ReduceSpinForBatEdge(EngVector* spin, float edge);
  // Mixes (x, y) by the camera angle a: x' = cos a x + sin a y, y' = sin a x + cos a y (not a rotation).
  // view 1: the second player's half of a split screen.
  void AlignToCamera(float* x, float* y, int view = 0);
  // The camera's angle in the x-y plane: atan(dx / dy) of eye - target; pi/2 when dy is 0.
  float GetCameraAngle(int view = 0);

  // ---- Bat control and serve (BatControl.cpp, Serve.cpp) -----------------------------------------
  // An axis event (axis 0 x, 1 y): absolute positions are kept for TickAxes, relative mouse motion is
  // applied at once. The invert code travels with the value.
  void MoveAxisFloat(char player, char axis, float value, char invert, char absolute);
  void PowerAxisFloat(char player, char axis, float value, char invert, char absolute);
  void SpinAxisFloat(char player, char axis, float value, char invert, char absolute);
  // A key (PLAY_KEY_*) held or released; a pad direction (PLAY_DIRECTION_*).
  void SetMoveKey(char player, char key, char held);
  void SetPowerKey(char player, char key, char held);
  void SetSpinKey(char player, char key, char held);
  void SetMoveDirection(char player, char direction);
  void SetPowerDirection(char player, char direction);
  void SetSpinDirection(char player, char direction);
  // Each tick: held keys, pads and absolute axes of both human players move bat, power and spin.
  void TickAxes();
  // Routes a movement (move 1) or power (move 0) delta to the bat, the shot input or the spin input.
  void MoveBat(char move, char player, float dx, float dy, char invertX, char invertY);
  // Builds power and aim (turning the bat); both 0 clears the prepared shot.
  void AddPower(char player, float forward, float aim);
  // Spin from the spin controls (the invert codes are not read).
  void MoveSpin(char player, float dx, float dy, char invertX, char invertY);
  // Builds top/back and side spin; both 0 clears the spin input.
  void AddSpin(char player, float topBack, float side);
  // Keeps a hand-moved bat on its side of the net (a server behind the end line) and inside the room;
  // a move that leaves the room goes back to (oldX, oldY).
  void ClampBat(char player, float oldX, float oldY);
  // A shot button (shot type 1..3) pressed or released; true when the press or release was taken.
  bool ShotButton(char player, char shotType, char pressed, char source);
  // The ball can no longer be struck by the player's bat (a bad player, reported, has passed). Inline:
  // the computer's bats ask it several times a tick.
  bool HasBallPassedBat(char player) const
  {
    if (player != 0 && player != 1)
      return ReportBadPassedPlayer(player);
    return BallPassedTestNow().Passed(game->objects[int(player)].position.y);
  }
  // The same test for a bat at y, with the ball's part taken once (for many places of a bat while the
  // ball stands still).
  struct BallPassedTest
  {
    bool playing;
    float by, vy;
    bool Passed(float y) const
    {
      const bool near = fabsf(by) - BAT_RADIUS <= fabsf(y);
      // Still in front of the bat, or coming towards it.
      const bool coming = (by <= y || vy < 0.0f) && (y <= by || vy > 0.0f);
      return !(playing && near && coming);
    }
  };
  BallPassedTest BallPassedTestNow() const
  {
    const Object& ball = game->objects[OBJECT_BALL];
    return {IsBallPathActive() && path && !path->header.roomHit, ball.position.y, ball.velocity.y};
  }
  // Each tick for a human bat: steps the bat's height towards the ball's (never below 0.195 over the table).
  void UpdateBatHeight(char player);
  // The height steps from the physics settings and the scaled tick time (after every tick-rate change).
  void SetBatHeightSteps();
  // One tick of a human server's serve (ready, ball circling, toss, hit); true on the tick it is struck.
  bool ServeTick(char player);
  // Bats to their serve places (which 0, 1 or 2 both); ready moves them behind their end lines.
  void PlaceBatsForServe(char which, char ready);
  // Clears the three input blocks.
  void ResetAxes();

  // ---- Rules and scoring (Rules.cpp) -------------------------------------------------------------
  // The events of frames bpi .. bpni - 1 of the current path: sounds, bounces, net and edge, the end of
  // the point; then the point itself when the path is over.
  void BallPathUpdateGameFlow();
  // Only the sounds of those events (the help screens' demonstrations).
  void BallPathPlayEventSounds();
  // Awards the point, changes the serve, ends the game, and sets up the next serve.
  void PointOver();
  // Whether the winner's (player's) last shot deserves an instant replay.
  bool IsShotWorthReplay(char player);
  // The next serve: phase serve, ball on the server's bat, the shot's records cleared.
  void ResetForPoint();
  // The first serve of a match.
  void ResetForMatch();
  // The network guest's point over from the host (player indices crosswise). A message with a field
  // out of range is refused (false) and changes nothing.
  bool MpIncomingPointOver(const GameVariables* received, char replay, char winner);

  // ---- State -------------------------------------------------------------------------------------
  MatchContext* game;                 // the owner
  int lastHandledFrame = 0;           // bpni of the last call of the game flow
  char pathSaved = 0;                 // savedPath holds a path
  BallPathStorage savedPath{};
  BallPath* path = nullptr;           // the path buffer, owned
  int pathHitter = -1;                // who struck the ball of the current path; -1 none
  int bpi = 0;                        // frame index of the current tick
  int bpni = 0;                       // frame index of the next tick
  Object startState;                  // given to the last BallPathSet
  char startKind = 0;
  int startHitter = 0;
  char serverAtStart = 0;             // the game variables' server and next hitter when the path was set
  char nextHitterAtStart = 0;
  char pathActive = 0;                // 1 from BallPathSet until BallPathStop
  EngVector bounceVector{};           // not read by the bounce code
  float bounceValue = 0.0f;
  float restitution = BALL_RESTITUTION;
  PlayInputBlock inputMove{};         // bat control: movement, power and spin input of both players
  PlayInputBlock inputPower{};
  PlayInputBlock inputSpin{};
  float batHeightStep = 1.5f / 60.0f;  // metres a tick (SetBatHeightSteps)
  float batHeightHalfStep = 0.75f / 60.0f;

private:
  // Reports a player other than 0 and 1 asked about (as every bat operation does); true.
  static bool ReportBadPassedPlayer(char player);
  // A path's frames still to be written: the free fall from frame next to frame last (BallPathSimulate).
  struct OwedFall
  {
    BallLanes p, v, w;   // the ball's moving parts after frame next - 1, in lanes
    BallLanes rotation;  // and its displayed rotation
    Object s;            // the rest of each frame (spin angles, matrix, kind)
    float dt, spinKeep;
    bool rolling;
    int next = 0, last = -1;  // nothing owed while next > last
  };
  // Writes the owed frames up to frame (all of them for BALL_PATH_MAX_FRAMES).
  void BallPathWriteOwedFrames(int frame);
  bool writeFallWhenPlayed = false;
  OwedFall owedFall;
  // The frames of the simulated path whose step was not plain (a test ran on them, or the ball rolled),
  // in order; past the last of them nothing is known once more were met than there is room for.
  static constexpr int MAX_TOUCHED_FRAMES = 64;
  EngInt32 touchedFrames[MAX_TOUCHED_FRAMES];
  int numTouchedFrames = 0;
  bool touchedFramesFull = true;  // nothing known before a path is simulated
  // Nothing owed and no touched frame noted: noting starts (a path is being simulated) or nothing is
  // known of the frames (they came another way).
  void ForgetPathNotes(bool noting)
  {
    owedFall.next = 0;
    owedFall.last = -1;
    numTouchedFrames = 0;
    touchedFramesFull = !noting;
  }
  void NoteTouchedFrame(int frame)
  {
    if (numTouchedFrames < MAX_TOUCHED_FRAMES)
      touchedFrames[numTouchedFrames++] = frame;
    else
      touchedFramesFull = true;
  }

  void BallPathSimulate(const Object* start, char kind);
  void BallPathNetTest(BallPathSim& sim);
  void BallPathTableTest(BallPathSim& sim);
  void BallPathWallTest(BallPathSim& sim);
  // Ends the point once: the first reason recorded stands.
  void BallPathRecordEnd(char reason, int frame);
};
