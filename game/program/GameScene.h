// GameScene.h - the scene's host in the running game: answers the scene's questions (SceneHost) from the
// Game, and owns the render pass; the camera sets are read from the players' options.
#pragma once

#include "Camera.h"
#include "SceneHost.h"
#include "ScenePass.h"

class Game;

class GameScene : public SceneHost
{
public:
  explicit GameScene(Game* game);

  MatchContext& Match() override;
  EngXfile* Model(int slot) override;
  Models* SceneModels() override;
  Meshes* SceneMeshes() override;
  Camera* SceneCamera() override;
  ScenePass* Pass() override { return &pass; }
  float FrameRate() override;
  float FrameTime() override;
  double ProgramTime() override;
  bool InterfaceOn() override;
  // The two-player screen's split-view choice while the match it started runs (1 over and under, 2 side
  // by side; the choice's entries are in that order).
  int SplitScreenMode() override;
  bool CameraOverride() override;
  bool Watching() override;
  // The first player's Back Room Snow option (on while no player is loaded) and the start-up settings'
  // room texture level.
  bool SnowOption() override;
  int RoomTexturesQuality() override;
  float ScoreBoxWidthOption() override;
  float ScoreBoxHeightOption() override;
  CameraSetting* PlayerCameraSetting(int view, bool watch) override;
  EngFont* MainFont() override;
  // Player 1's current table design and its painted texture (TablesScene.h); the default table while no
  // player's options are loaded, the generated top while the design is not painted yet.
  const TableSceneDesign* CurrentTableDesign() override;
  std::string CurrentTableTexture() override;
  void PrepareTableTexture() override;
  int TableSetIndex() override;
  Object* ReplayObject(int which) override;
  Object* IntroObject(int which) override;
  void PlayerColour(int player, int rgb[3]) override;
  bool BlocksSetUp() override;
  long BlocksScore() override;
  int DisksScore() override;
  bool BallPathPoints(_Vector3d* start, _Vector3d* firstBounce) override;
  void DrawModeModels() override;
  void DrawBallTrail() override;
  void DrawAimIndicator(int player) override;
  _Vector3d BallMachinePosition() override;
  bool SceneSpritesOn() override;
  void DrawLogo() override;
  void DrawSprites(const _Dimension* scoreBox) override;
  // The bat the player holds: a replay's, the network opponent's, the player's own design or the computer
  // person's (the kind of the player's bat object), then its model into the player's slot.
  bool LoadPlayerModel(int player, bool force) override;

  // The F1..F12 choice of a player's play set (or, while watching, the watch set).
  void StoreChoice(char player, char watching, int index);
  // The camera options screen edits the sets in place: player 1's sets, the F-key choices, and which
  // set the camera shows while it is edited.
  // They live in each player's options; the scene's own sets serve while no player is loaded.
  CameraSetting* PlaySet(int p);
  CameraSetting* WatchSet(int p);
  int* ChoiceIndex(char player, char watching);
  bool EditingWatchSet() override;

private:
  Game* game;
  ScenePass pass;
  CameraSetting playSet[2][CAMERA_SET_SIZE]{};
  CameraSetting watchSet[2][CAMERA_SET_SIZE]{};
  int playIndex[2] = {0, 0}, watchIndex[2] = {0, 0};
};
