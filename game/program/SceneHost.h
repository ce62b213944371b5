// SceneHost.h - what the scene (Meshes, Models, Camera, the render pass, the tables at play time and the
// match texts) needs of the running game, as one seam.
//
// The game object implements it: the nineteen model slots it owns, its match context (state, type,
// objects, room), the player's options the scene reads, the program clock and the table design in
// use. The defaults answer as a game with no options loaded would, so tests and benchmarks derive a
// small host and override only what they exercise.
#pragma once

#include "BallCollisions.h"
#include "Game.h"
#include "MatchContext.h"

#include <string>

class EngXfile;
class Models;
class Camera;
class Meshes;
class EngFont;
class ScenePass;
struct CameraSetting;
struct TableSceneDesign;

class SceneHost
{
public:
  virtual ~SceneHost() = default;

  // ---- Owned by the game ----
  virtual MatchContext& Match() = 0;
  // Slot 0..18; null for another number.
  virtual EngXfile* Model(int slot) = 0;
  // The placing of the slots; null until made.
  virtual Models* SceneModels() { return nullptr; }
  virtual Meshes* SceneMeshes() { return nullptr; }
  virtual Camera* SceneCamera() { return nullptr; }
  virtual ScenePass* Pass() { return nullptr; }

  // ---- Program ----
  // Frames a second as the program measures them (0 before the first frame).
  virtual float FrameRate() { return 60.0f; }
  // Seconds of a frame (the frame-time the animations advance by).
  virtual float FrameTime() { return 1.0f / 60.0f; }
  // Program clock in seconds.
  virtual double ProgramTime() { return 0.0; }
  // The interface (menus) is drawn over the scene.
  virtual bool InterfaceOn() { return false; }
  // Split-screen mode of two local players: 0 none, 1 over and under, 2 side by side.
  virtual int SplitScreenMode() { return 0; }
  // The game's camera-override flag and the watching flag (both players computer-controlled).
  virtual bool CameraOverride() { return false; }
  virtual bool Watching() { return false; }
  // The camera options screen edits the watch set (screen camera number -1).
  virtual bool EditingWatchSet() { return false; }

  // ---- Player's options ----
  // The room option (0..11) and its repair when out of range.
  virtual int RoomOption() { return Match().room; }
  virtual void SetRoomOption(int room) { Match().room = room; }
  // 0 low, else normal.
  virtual int RoomTexturesQuality() { return 1; }
  // The back-room snow option.
  virtual bool SnowOption() { return true; }
  // The camera settings of a view's player: play set (watch = false) or watch set, at its chosen
  // index; null when no player is loaded.
  virtual CameraSetting* PlayerCameraSetting(int view, bool watch) { return nullptr; }

  // ---- Tables at play time ----
  // The current table set's design as the scene uses it; null without a current set.
  virtual const TableSceneDesign* CurrentTableDesign() { return nullptr; }
  // The texture file of the current table (the designer's TGA); empty: the generated default.
  virtual std::string CurrentTableTexture() { return {}; }
  // Paints the current table's texture when it is not painted yet (before the table model loads).
  virtual void PrepareTableTexture() {}
  // The index of the current table set (the scene reloads the table when it changes).
  virtual int TableSetIndex() { return 0; }

  // ---- Drawing owned by other parts of the game (each checks for itself whether it draws) ----
  // The mini-games' and modes' own models: Disks, Blocks, the tutorial, practice (the ball machine).
  virtual void DrawModeModels() {}
  virtual void DrawBallTrail() {}
  // The aim guide's control indicator of a player.
  virtual void DrawAimIndicator(int player) {}
  // 2-D overlays: the logo (game state 1), the scene's sprites and whether they are on. scoreBox: where
  // the score box is drawn over the sprites this frame, null when it is not (the sprites keep clear of it).
  virtual bool SceneSpritesOn() { return true; }
  virtual void DrawLogo() {}
  virtual void DrawSprites(const _Dimension* scoreBox) {}
  // A match is played off screen (nothing of it is drawn).
  virtual bool SimulatingInBackground() { return Match().simulating != 0; }

  // ---- Match texts ----
  // The game's main font; null: no texts are drawn.
  virtual EngFont* MainFont() { return nullptr; }
  // The intro's colour of a player, 0..255 per channel.
  virtual void PlayerColour(int player, int rgb[3]) { rgb[0] = player ? 90 : 230; rgb[1] = player ? 150 : 80; rgb[2] = player ? 255 : 60; }
  // The player's score-box size options (multipliers of the box's width and height).
  virtual float ScoreBoxWidthOption() { return 1.0f; }
  virtual float ScoreBoxHeightOption() { return 1.0f; }
  // The mini-games' scores for the game-over texts.
  virtual int DisksScore() { return 0; }
  virtual long BlocksScore() { return 0; }
  virtual bool BlocksSetUp() { return false; }

  // ---- What the camera follows outside the match's own objects ----
  // The replay's bats (0, 1) and ball (2) in game states 4 and 5; the intro scene's in state 6; null:
  // the game's objects.
  virtual Object* ReplayObject(int which) { return nullptr; }
  virtual Object* IntroObject(int which) { return nullptr; }
  // While a ball path runs: its start point and its first bounce on the receiving side.
  virtual bool BallPathPoints(_Vector3d* start, _Vector3d* firstBounce) { return false; }
  // Practice: the ball machine's position.
  virtual _Vector3d BallMachinePosition() { return {0, TABLE_HALF_LENGTH, 0.3f}; }

  // ---- Bats (the bat designer loads them) ----
  // Loads player's bat model into slot 0 or 1; false when it cannot.
  virtual bool LoadPlayerModel(int player, bool force) { return false; }
};
