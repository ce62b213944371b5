// MatchServices.h - what the ball path, bat control, bat hits, the rules and the match step need of the
// rest of the game, as one interface per role: the players' options, the computer opponent, the time
// base and input, the scene and camera, texts and sounds, the replay, the network match and the
// competitions.
//
// A match context holds one MatchServices: a pointer to each role. The game fills every role with its
// own (game/program/GameServices.h); a test double implements only the role it stands in for and
// installs it alone (MatchServicesInstall), the other roles keep their defaults. Each role's defaults
// let a match run without the rest of the game (tests, a match simulated off screen): human bats moved
// by hand, no computer opponent, 11-point games, no camera turn, nothing shown, sent or recorded.
// "Player" and "bat" are indices 0 and 1 (player 0 at negative y). Main thread only.
#pragma once

#include "GameVariables.h"
#include "MatchContext.h"

class EngControllers;
struct GuideOptions;
struct Object;
struct ReplayBat;
struct ReplayContents;

// The five sensitivities of a player's controls, each already multiplied by the Overall one.
enum _MatchSensitivity
{
  SENSITIVITY_MOVE = 0,
  SENSITIVITY_SHOT_POWER = 1,
  SENSITIVITY_SHOT_SIDE = 2,
  SENSITIVITY_SPIN_Y = 3,  // top and back spin
  SENSITIVITY_SPIN_X = 4,  // side spin
  NUM_SENSITIVITIES = 5,
};

// The six floats of an advanced serve (the serves options): [0] vertical speed, [1] the toss height
// negated, [3] spin, [5] forward base speed; the others are the options screen's.
constexpr int ADVANCED_SERVE_VALUES = 6;

// ---- The players' options and names ------------------------------------------------------------------
class MatchOptions
{
public:
  virtual ~MatchOptions() = default;
  virtual int PointsPerGame() { return 11; }         // 11 or 21
  virtual int ForceField(char player) { return 0; }  // 0 off, 1 small, 2 big
  virtual bool AdvancedServesOn(char player) { return false; }
  // The player's advanced serve for a shot type (0..3) into out; zeros by default.
  virtual void AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES]);
  virtual bool SpinControlsOn(char player) { return false; }  // the control mode with spin controls
  // SENSITIVITY_*; the defaults are the default device settings (Overall 1, Move 6, the others 1).
  virtual float Sensitivity(char player, int which);
  // Power (option 1) and spin (option 2) have controls of their own on a device the player uses.
  virtual bool SeparatePowerControls(char player) { return false; }
  virtual bool SeparateSpinControls(char player) { return false; }
  virtual int BatSurfaceType(char player) { return 0; }
  virtual float LoadedBatAngle(char player) { return 0.0f; }  // radians
  virtual bool UmpireSoundOn() { return false; }
  virtual int InstantReplayLevel() { return 0; }  // 0 off .. 5
  virtual int InstantReplayFor() { return 1; }    // 1: human players' shots only
  // The controls screen's "changed" flag of the player's options.
  virtual void ClearControlsChanged(char player) {}
  // The first player's game-speed option 0..9; fallback while the game has none to give.
  virtual int GameSpeedOption(int fallback) { return fallback; }
  // The loaded first player's ball-trail setting (1 off .. 101); fallback while no player is loaded.
  virtual int TrailSetting(int fallback) { return fallback; }
  // The loaded first player's aim-guide options into *options; left as they are while none is loaded.
  virtual void AimGuideOptions(GuideOptions* options) {}
  // The player's control mode 0..3 (2 and 3 move the bat by hand; 3 has the spin controls).
  virtual int ControlMode(char player) { return 2; }
  // A human player's name ("" when the player has no profile); out holds size characters with the
  // terminator.
  virtual void GetUserName(char player, char* out, int size);
  // The name the player's own files are kept under: the player's name, except for the second bat of
  // the first player's own profile, whose shown name ("<name> (2)") a real player may also have; its
  // files are kept as "<first player's name>_2", which no player's name can be ('_' is refused) and
  // which goes with the first player's files when that player is deleted.
  virtual void GetUserFileName(char player, char* out, int size) { GetUserName(player, out, size); }
  // Whether the player's name is their own, so files may be kept under it (false while the first
  // player's name is only the stand-in of a player not loaded yet).
  virtual bool UserNameIsKnown(char player) { return true; }
};

// ---- The computer opponent, the control modes' automatic bat movement, simulated matches ------------
class MatchComputer
{
public:
  virtual ~MatchComputer() = default;
  // A computer person's name (2..32); out holds size characters with the terminator.
  virtual void GetPersonName(int person, char* out, int size);
  virtual bool ControlModeIsUserMoved(char bat) { return true; }
  virtual bool ControlModeIsAtReadyPos(char bat) { return true; }
  virtual void ControlModeAutoMoveToReadyPos(char bat) {}
  virtual bool ControlModeAutoMoveUpdate(char bat, char swing, float speed) { return true; }
  virtual void ControlModeAutoMoveStart() {}
  virtual void ControlModeAutoMoveResetAll() {}
  virtual void ComputerTick() {}
  virtual void ComputerMoveBat(char bat) {}
  // One tick of a computer serve; non-zero on the tick the serve is struck.
  virtual char ComputerServeTick(char bat) { return 0; }
  virtual void ComputerRallyTick(char bat) {}
  // Resets the computer bats' per-shot state (drawMoveWait: draw a new move wait).
  virtual void ComputerResetForPoint(char drawMoveWait) {}
  // The computer's return of the ball at its bat (a new path).
  virtual void ComputerTakeShot(char bat, float edgeAmount) {}
  // The computer player at bat starts preparing the return of the shot just struck.
  virtual void ComputerPrepareReturn(char bat) {}
  // How hard a shot was to play, 0 (hardest) .. 1, from the hitter's bat position, the first bounce
  // and the shot type (the computer's shot accuracy); the replay rating scales it.
  virtual float ShotAccuracy(const EngVector& batPosition, float bounceX, float bounceY, int shotType)
  {
    return 1.0f;
  }
  virtual void SimulationPointWon(char winner) {}
  virtual void SimulationGameWon(char winner) {}
};

// ---- The game's time base and input ---------------------------------------------------------------
class MatchTimeAndInput
{
public:
  virtual ~MatchTimeAndInput() = default;
  // Takes up the measured frame rate when the hold flag allows it.
  virtual void UpdateTickRate() {}
  // Sets the tick rate (ticks a second) and the tick times that follow from it and the game speed.
  virtual void SetTickRate(float rate) {}
  // The game speed of the first player's option again (the tutorial's own in the tutorial), after a
  // replay played at speeds of its own.
  virtual void ApplyGameSpeed() {}
  // Polls the input devices (while an instant replay holds the match, its shot buttons cut it short).
  virtual void PollInput() {}
  // Swallows input for ticks ticks in mode (the game keys' reset).
  virtual void ResetInputState(int ticks, char mode) {}
  virtual bool IsInputLocked() { return false; }   // bat movement and power are ignored
  virtual bool IsHoldingInput() { return false; }  // shot buttons are ignored
  virtual void DemoIdleResetTimer() {}
  // Ends a demo match (an idle demo goes back to the start screen).
  virtual void EndDemo() {}
  // The menus' controller layer, which gives its controllers up while a match takes them.
  virtual EngControllers* MenuControllers() { return nullptr; }
};

// ---- The scene, the camera and the trail ----------------------------------------------------------
class MatchScene
{
public:
  virtual ~MatchScene() = default;
  // The mode in which mouse movement and shot buttons adjust the camera.
  virtual bool IsCameraAdjustMode() { return false; }
  virtual void CameraAdjust(float dx, float dy) {}
  virtual void CameraShotButton(char player, char shotType, char pressed) {}
  // Two players on one computer with a split screen.
  virtual bool IsSplitScreen() { return false; }
  // The camera's eye and target for a view (0; 1 the second player's half of a split screen); by
  // default straight behind player 0's end.
  virtual void GetCameraView(int view, EngVector* eye, EngVector* target);
  // The view being drawn now (0; 1 while a split screen's second half is drawn).
  virtual int DrawnView() { return 0; }
  // The objects as they are drawn (a playing replay's); null: the context's own.
  virtual const Object* DisplayedObjects() { return nullptr; }
  // The scene's models follow the objects again (after an instant replay moved its own).
  virtual void RefreshScene() {}
  // The table design the scene shows: the first player's table set, 0..49.
  virtual int SceneTableDesign() { return 0; }
  // The scene shows this table design and room from now on (both kept in the first player's options,
  // as a match's scene is); with load their models are loaded and the camera and lights refreshed at
  // once, else the scene takes them at its next refresh.
  virtual void ShowSceneDesign(int tableDesign, int room, bool load) {}
  // A game was won: the game-won sequence, then (after the competitions are told) the game-over scene.
  virtual void PlayGameWonSequence(char winner) {}
  virtual void StartGameOverScene() {}
  // Hides the force-field models of the game-won sequence.
  virtual void HideWonSequenceModels() {}
  // The ball trail starts again with a new path / is hidden / follows play at factor x the game speed
  // (the instant replay's slow motion; 1 after it).
  virtual void ResetTrail() {}
  virtual void HideTrail() {}
  virtual void TrailGameSpeed(float factor) {}
};

// ---- Texts and sounds -------------------------------------------------------------------------------
class MatchPresentation
{
public:
  virtual ~MatchPresentation() = default;
  // A sound bank slot at a place in the scene.
  virtual void PlaySound(int slot, const EngVector& at) {}
  // The volume of a sound bank slot for its next play (0..1).
  virtual void SetSoundVolume(int slot, float volume) {}
  virtual void RefreshScoreText() {}
  // The score box shows these names and points, the second player's over the first's (a replay's score).
  virtual void ShowNamesAndScores(const char* name1, int points1, const char* name0, int points0) {}
  virtual void HideMatchTexts() {}
};

// ---- The replay: recording, playback and the instant replay ---------------------------------------
class MatchReplay
{
public:
  virtual ~MatchReplay() = default;
  // A new shot starts (told in game states 2 and 3, never while simulating).
  virtual void ReplayNewPathShot(const Object& start, char kind, char hitter) {}
  // The ball object shown in game states 4 and 5; null means the game's ball.
  virtual Object* ReplayBall() { return nullptr; }
  // How much of the free flight after a room hit is kept at the current replay speed (1: all).
  virtual float ReplaySpeedFactor() { return 1.0f; }
  // A shot was returned: the ball's position and the returned path's first receiving bounce.
  virtual void ReplayNoteHit(const EngVector& ball, const EngVector& firstBounce) {}
  virtual void StartInstantReplay() {}
  virtual bool IsInstantReplayPlaying() { return false; }
  // Sets up the instant replay's camera for the shot struck at hit whose first bounce is at bounce.
  virtual void InstantReplayCamera(const EngVector& hit, const EngVector& bounce) {}
  // The bat a player plays with now, as a recorded replay keeps it, into *out; false while the player
  // has no bat chosen (nothing to record).
  virtual bool ReplayBatOf(int bat, ReplayBat* out) { return false; }
  // A loaded replay's bats (their designs, their textures written out) handed to the scene's bats for
  // playback; false when a texture cannot be written.
  virtual bool ReplayBatsGive(const ReplayContents& replay) { return true; }
};

// ---- The network match ------------------------------------------------------------------------------
class MatchNetwork
{
public:
  virtual ~MatchNetwork() = default;
  virtual int NetworkStartServer() { return 0; }
  virtual bool IsNetworkHost() { return true; }
  virtual bool IsNetworkStateOk() { return true; }
  // winner: the game's winner + 1, 0 when the game goes on.
  virtual void SendPointOver(const GameVariables& vars, char replay, char winner) {}
  virtual void SetNetworkPlayState(int state) {}  // 1 waiting, 7 replay
  virtual void SetNetworkGameWinner(int winner) {}
  virtual void NetworkSetupForNewMatch() {}
  // The header of a path the local player struck, for the opponent.
  virtual void SendCondensedBallPath(const BallPathHeader& header) {}
  // The measured round-trip time in milliseconds; 0 when unknown.
  virtual float NetworkRoundTripMs() { return 0.0f; }
  // The factor that slows the playback of the local player's own shot (1: none).
  virtual float GetNetPlaybackRate() { return 1.0f; }
  virtual void SetNetPlaybackRate(float rate) {}
};

// ---- Competitions and mini-games --------------------------------------------------------------------
class MatchCompetitions
{
public:
  virtual ~MatchCompetitions() = default;
  virtual void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints) {}
  virtual void TournamentGameOver(int winnerPerson) {}
  virtual void BlocksWallHit() {}
  virtual void BlocksPointOver() {}
  // False when the turn passes to the next player and the point ends here.
  virtual bool DisksCheckBounce(float x, float y) { return true; }
  virtual void DisksPointOver() {}
  virtual void DisksStartNewMatch() {}
};

// Serves the context with roles: each role given replaces the context's, each null one keeps it
// (MatchServicesReset restores the defaults of all).
void MatchServicesInstall(MatchContext* game, const MatchServices& roles);
void MatchServicesReset(MatchContext* game);
// The context's roles, every one set (the defaults where none was installed); the defaults for null.
const MatchServices* MatchServicesOf(const MatchContext* game);

// The match is put aside (the pause screen's scene or the replay viewer): bat input does nothing.
bool MatchIsPaused(const MatchContext* game);
